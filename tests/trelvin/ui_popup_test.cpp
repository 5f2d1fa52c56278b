// Popup menus: their items and natural size, where showMenu puts them on
// the display, tracking the pointer and the keys, menus read from
// definitions, menus and owners deleted while the menu reports, and how a
// menu looks in its states.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogCompiler.h"
#include "golden.h"
#include "qCompTheme.h"
#include "qError.h"
#include "qFont.h"
#include "qPopup.h"
#include "qSlider.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace ui_popup_test {

using namespace qSh;

namespace {

using report = std::pair<unsigned long, int>;

class PopupTest : public UiClockTest {
 public:
  // A menu owned by a dialog, with the items (an empty text: a separator);
  // item ids count from 1, separators included.
  qPopup* menu(std::vector<char const*> const& texts) {
    if (!dialog_) dialog_ = dialog({50, 50, 300, 200});
    auto* m = new qPopup(30, dialog_, 0, qColorSpec(0u), nullptr);
    unsigned long id = 0;
    for (char const* text : texts) {
      ++id;
      if (!*text)
        m->insertSeparator(-1);
      else
        m->insert(id, text, nullptr, -1);
    }
    return m;
  }
  // The display point in the middle of the item's row of a shown menu.
  static qPoint<short> itemPoint(qPopup* m, int pos) {
    qRect<short> client = m->clientArea();
    int y = client.top();
    for (int i = m->getFirstVis(); i < pos; ++i) y += m->getItem(i)->size.height();
    return {static_cast<short>(client.left() + 10), static_cast<short>(y + m->getItem(pos)->size.height() / 2)};
  }
  // Opens the menu as a right press at the point opens it: the button is
  // still down when the menu appears.
  static void openWithPress(qPopup* m, qPoint<short> at) {
    move(at);
    display().pressButton(qMouseEvent::rightDown);
    m->showMenu(qPopup::leftAtPoint | qPopup::topAtPoint, at);
    pass();
  }
  static void rightUp() { display().pressButton(qMouseEvent::rightUp); }
  // The reports that end a menu (2, 3 and 4), in order; the owner also
  // hears 1 whenever the pointer moves over the menu, and 7 as the menu
  // gives up the keyboard.
  std::vector<int> endings() const {
    std::vector<int> codes;
    for (auto [id, code] : log)
      if (code == qList::evSelDone || code == qList::evCancelled || code == qList::evActivated) codes.push_back(code);
    return codes;
  }
  RecordingDialog* dialog_ = nullptr;
};

}  // namespace

TEST_F(PopupTest, AMenuStartsHiddenOnTheDisplayAndSizesItselfToItsItems) {
  qPopup* m = menu({"Copy", "Cut", "", "Find|^F"});
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(m->getParent(), &display());
  EXPECT_EQ(m->getOwner(), dialog_);
  EXPECT_EQ(m->getPriority(), qList::kPopupPriority);
  EXPECT_EQ(m->getCtlType(), qCtl::ctPopup);
  // The separator is 4 pixels high and has no id.
  qLItem* separator = m->getItem(2);
  EXPECT_EQ(separator->id, 0u);
  EXPECT_EQ(separator->attrib & qLItem::attrSeparator, qLItem::attrSeparator);
  EXPECT_EQ(separator->size.height(), 4);
  // Text items: the font height plus a margin of 3 above and below; the
  // shortcut widens its item by three spaces and the shortcut text.
  qFont* font = m->getFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(m->getItem(0)->size.height(), font->getHeight() + 6);
  int check = font->getWidth("\x80", 1, 0);
  EXPECT_EQ(m->getItem(3)->size.width(),
            2 * check + font->getWidth("Find", 4, 1) + font->getWidth("   ", 3, 0) + font->getWidth("\x82" "F", 2, 1) + 6);
  int widest = 0, height = 4;
  for (int i = 0; i < m->numItems(); ++i) {
    widest = std::max<int>(widest, m->getItem(i)->size.width());
    height += m->getItem(i)->size.height();
  }
  EXPECT_EQ(m->getMenuWidth(), widest + 4);
  EXPECT_EQ(m->getMenuHeight(), height);
  // Checking an item by id, and the position of a separator put in front.
  m->checkMenuItem(2, true);
  EXPECT_TRUE(m->isItemChecked(2));
  EXPECT_FALSE(m->isItemChecked(1));
  m->checkMenuItem(2, false);
  EXPECT_FALSE(m->isItemChecked(2));
  EXPECT_EQ(m->insertSeparator(0), 0);
  EXPECT_EQ(m->numItems(), 5);
}

TEST_F(PopupTest, ShowMenuPlacesTheMenuByItsFlagsWithinTheDisplay) {
  qPopup* m = menu({"Copy", "Cut", "Paste", "Find"});
  m->showMenu(0, {0, 0});
  short w = m->getSize().width(), h = m->getSize().height();
  m->setVisible(false);
  ASSERT_EQ(w, m->getMenuWidth());
  ASSERT_EQ(h, m->getMenuHeight());
  struct row {
    char const* what;
    int flags;
    qPoint<short> point;
    qPoint<short> placed;
  };
  row const rows[] = {
      {"left and top at the point", 0x11, {100, 120}, {100, 120}},
      {"right edge at the point", 0x12, {300, 120}, {static_cast<short>(300 - w), 120}},
      {"centred", 0x13, {300, 120}, {static_cast<short>(300 - w / 2), 120}},
      {"above the point", 0x21, {100, 300}, {100, static_cast<short>(300 - h)}},
      {"unknown flags put the edges at 0", 0x00, {100, 300}, {0, 0}},
      {"towards the middle from the top half", 0x41, {100, 100}, {100, 100}},
      {"the middle itself counts as the top half", 0x41, {100, 240}, {100, 240}},
      {"towards the middle from the bottom half", 0x41, {100, 241}, {100, static_cast<short>(241 - h)}},
      {"10 pixels from the right edge", 0x21, {630, 300}, {static_cast<short>(640 - w), static_cast<short>(300 - h)}},
      {"left of the display", 0x12, {5, 100}, {0, 100}},
      {"above the display", 0x21, {100, 5}, {100, 0}},
      {"below the display", 0x11, {100, 470}, {100, static_cast<short>(480 - h)}},
  };
  for (row const& r : rows) {
    m->showMenu(r.flags, r.point);
    EXPECT_EQ(m->getPosition(), r.placed) << r.what;
    EXPECT_EQ(m->getSize(), qSize<short>(w, h)) << r.what;
    EXPECT_TRUE(m->isVisible()) << r.what;
    m->setVisible(false);
  }
}

TEST_F(PopupTest, AMenuTallerThanTheDisplayOpensAtTheTopWithAScrollBar) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("Item " + std::to_string(i));
  std::vector<char const*> texts;
  for (auto const& n : names) texts.push_back(n.c_str());
  qPopup* m = menu(texts);
  ASSERT_GT(m->getMenuHeight(), 480);
  m->showMenu(0x11, {100, 300});
  EXPECT_EQ(m->getBounds(), qRect<short>(100, 0, static_cast<short>(m->getMenuWidth()), 480));
  ASSERT_NE(m->internalGetScroll(), nullptr);
  EXPECT_TRUE(m->internalGetScroll()->isVisible());
  EXPECT_GT(m->getInset().right(), 16);
  EXPECT_TRUE(m->isLastPartial() || m->getLastVis() < 39);
  // The keys scroll the menu to an item out of view.
  for (int i = 0; i < 40; ++i) key(qKbdEvent::vkDown);
  EXPECT_EQ(m->getSelectedPos(), 39);
  EXPECT_GT(m->getFirstVis(), 0);
  // Shown again, it starts from the top with nothing highlighted.
  m->setVisible(false);
  m->showMenu(0x11, {100, 300});
  EXPECT_EQ(m->getFirstVis(), 0);
  EXPECT_EQ(m->getSelectedPos(), -1);
}

TEST_F(PopupTest, TheMenuFollowsThePointerAndChoosesOnlyEnabledItems) {
  qPopup* m = menu({"Copy", "Cut", "", "Paste", "Find"});
  m->enableItem(4, false);  // Paste
  openWithPress(m, {200, 100});
  // The release of the opening press over empty space keeps it open.
  rightUp();
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(endings().empty());
  // Hovering highlights an item and tells the owner; over the separator
  // or the disabled item nothing is highlighted.
  log.clear();
  move(itemPoint(m, 1));
  EXPECT_EQ(m->getSelected(), 2u);
  EXPECT_EQ(log, (reports{{30, qList::evSelChanged}}));
  move(itemPoint(m, 2));
  EXPECT_EQ(m->getSelectedPos(), -1);
  move(itemPoint(m, 3));
  EXPECT_EQ(m->getSelectedPos(), -1);
  // A click on the disabled item chooses nothing: it counts as a click
  // beside the items and cancels the menu.
  log.clear();
  down();
  up();
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(endings(), std::vector<int>{qList::evCancelled});
  EXPECT_EQ(m->getSelectedPos(), -1);
  // A click on an item chooses it.
  log.clear();
  openWithPress(m, {200, 100});
  rightUp();
  move(itemPoint(m, 4));
  down();
  up();
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(m->getSelected(), 5u);
  EXPECT_EQ(log.back(), report(30, qList::evSelDone));
  EXPECT_EQ(display().getCapture(), nullptr);
  // Opened again: a press and release outside cancels it.
  log.clear();
  openWithPress(m, {200, 100});
  rightUp();
  click({20, 400});
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(log.back(), report(30, qList::evCancelled));
  EXPECT_EQ(m->getSelectedPos(), -1);
}

TEST_F(PopupTest, TheKeysSkipSeparatorsAndDisabledItems) {
  qPopup* m = menu({"Copy", "", "Cut", "Paste"});
  m->enableItem(3, false);  // Cut
  m->showMenu(0x11, {200, 100});
  struct row {
    qKbdEvent::qVirtkey key;
    int selected;
  };
  for (row r : {row{qKbdEvent::vkDown, 0}, row{qKbdEvent::vkDown, 3}, row{qKbdEvent::vkDown, 3},
                row{qKbdEvent::vkUp, 0}}) {
    key(r.key);
    EXPECT_EQ(m->getSelectedPos(), r.selected);
  }
  log.clear();
  key(qKbdEvent::vkReturn);
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(endings(), std::vector<int>{qList::evActivated});
  EXPECT_EQ(m->getSelected(), 1u);
  // Up from nothing highlighted starts at the last item; Escape cancels.
  m->showMenu(0x11, {200, 100});
  key(qKbdEvent::vkUp);
  EXPECT_EQ(m->getSelectedPos(), 3);
  log.clear();
  key(qKbdEvent::vkEscape);
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(endings(), std::vector<int>{qList::evCancelled});
}

TEST_F(PopupTest, AMenuDeletedByItsOwnerWhileReportingIsLeftAlone) {
  // Each report, with the owner deleting the menu on it.
  class deletingOwner : public qDialog {
   public:
    deletingOwner() : qDialog(200, 0, {50, 50, 300, 200}, "Owner", 0, qColorSpec(0xFFC5C5C5), nullptr) {}
    bool handleCtlEvent(qCtl* sender, int code) override {
      if (code == deleteOn && sender == menu) {
        delete menu;
        menu = nullptr;
      }
      return true;
    }
    qPopup* menu = nullptr;
    int deleteOn = -1;
  };
  struct row {
    char const* what;
    int code;
    void (*act)(qPopup*);
  };
  row const rows[] = {
      {"hovering", qList::evSelChanged, [](qPopup* m) { move(itemPoint(m, 1)); }},
      {"choosing", qList::evSelDone, [](qPopup* m) { click(itemPoint(m, 1)); }},
      {"Return", qList::evActivated, [](qPopup*) { key(qKbdEvent::vkDown); key(qKbdEvent::vkReturn); }},
      {"Escape", qList::evCancelled, [](qPopup*) { key(qKbdEvent::vkEscape); }},
      {"a click outside", qList::evCancelled, [](qPopup*) { click({10, 470}); }},
  };
  for (row const& r : rows) {
    auto* owner = new deletingOwner;
    owner->setVisible(true);
    owner->menu = new qPopup(31, owner, 0, qColorSpec(0u), nullptr);
    for (char const* text : {"One", "Two", "Three"}) owner->menu->insert(owner->menu->numItems() + 1, text, nullptr, -1);
    owner->deleteOn = r.code;
    owner->menu->showMenu(0x11, {300, 200});
    pass();
    r.act(owner->menu);
    EXPECT_EQ(owner->menu, nullptr) << r.what;
    EXPECT_EQ(display().getCapture(), nullptr) << r.what;
    EXPECT_TRUE(display().getModalList().empty()) << r.what;
    pass();
    delete owner;
  }
}

TEST_F(PopupTest, AMenuWhoseOwnerIsGoneReportsToNobody) {
  qPopup* m = menu({"One", "Two"});
  delete dialog_;
  dialog_ = nullptr;
  EXPECT_EQ(m->getOwner(), nullptr);
  m->showMenu(0x11, {200, 100});
  click(itemPoint(m, 0));
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(m->getSelected(), 1u);
  EXPECT_TRUE(log.empty());
  delete m;
}

namespace {

class PopupDefinitionTest : public PopupTest {
 public:
  void SetUp() override {
    PopupTest::SetUp();
    folder_ = userRoot() / "popups";
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    archive_.reset();
    PopupTest::TearDown();
  }
  // An archive whose entry 0 is the compiled menu definition.
  qSuitCase& archiveOf(std::string const& text) {
    std::vector<uint8_t> bytes = dialogc::compile(text);
    std::string name = (folder_ / ("menu" + std::to_string(++archives_) + ".sui")).string();
    {
      qSuitCasePacker packer(name.c_str());
      packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::menu);
      packer.commit();
    }
    archive_ = std::make_unique<qSuitCase>(name.c_str());
    return *archive_;
  }
  std::filesystem::path folder_;
  std::unique_ptr<qSuitCase> archive_;
  int archives_ = 0;
};

}  // namespace

TEST_F(PopupDefinitionTest, AMenuFromADefinitionHasItsIdColourThemeAndItems) {
  dialog_ = dialog({50, 50, 300, 200});
  auto* m = new qPopup(archiveOf("version 1\nmenu id=77 colour=0xFF8899AA\n"
                                 "item id=1 text=\"Open\"\nseparator\nitem id=3 text=\"Close\"\n"),
                       0, dialog_);
  EXPECT_EQ(m->getId(), 77u);
  EXPECT_EQ(m->getColor(), qColorSpec(0xFF8899AA));
  EXPECT_EQ(m->getTheme(), qCtl::stdTheme);
  EXPECT_FALSE(m->isVisible());
  ASSERT_EQ(m->numItems(), 3);
  EXPECT_EQ(m->getItem(1)->attrib & qLItem::attrSeparator, qLItem::attrSeparator);
  EXPECT_GT(m->getMenuWidth(), 0);
  // The separator is skipped by the keys and the menu reports to the dialog.
  m->showMenu(0x11, {100, 100});
  key(qKbdEvent::vkDown);
  key(qKbdEvent::vkDown);
  EXPECT_EQ(m->getSelected(), 3u);
  key(qKbdEvent::vkReturn);
  EXPECT_EQ(log.back(), report(77, qList::evActivated));
  delete m;
  // The default composite theme.
  m = new qPopup(archiveOf("menu theme=default\nitem id=1 text=\"One\"\n"), 0, dialog_);
  EXPECT_TRUE(qCompTheme::isCompTheme(m->getTheme()));
  delete m;
}

TEST_F(PopupDefinitionTest, AnUnusableDefinitionBuildsNoMenu) {
  int layers = displayLayers();
  qSuitCase& archive = archiveOf("menu font=table:0\nitem id=1 text=\"One\"\n");
  try {
    new qPopup(archive, 0, nullptr);
    ADD_FAILURE() << "a menu was built";
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Menu def missing external font!");
  }
  EXPECT_THROW(new qPopup(archive, 5, nullptr), qShellError);
  pass();
  EXPECT_EQ(displayLayers(), layers);
  EXPECT_TRUE(display().getModalList().empty());
}

// One menu is open at a time: opening one takes the pointer from another,
// which cancels it. Hence two pictures.
TEST_F(PopupTest, MenusInTheirStatesMatchTheirGoldenPictures) {
  dialog_ = dialog({10, 10, 400, 300});
  dialog_->setText("Menus");
  // Mnemonics, shortcuts, a disabled item, a separator, a checked item and
  // the item under the pointer.
  qPopup* edit = menu({"~Copy|^C", "Cu~t|^X", "~Paste|^V", "", "~Find|^F", "Word wrap"});
  edit->enableItem(3, false);
  edit->checkMenuItem(6, true);
  edit->showMenu(0x11, {60, 60});
  move(itemPoint(edit, 1));
  pass();
  golden::expectMatches(*display().frame(), "ui_popup_menus");
  edit->setVisible(false);
  // A menu in its own colour, too tall for the display, scrolled by the
  // keys to its checked item.
  auto* sizes = new qPopup(40, dialog_, 0, qColorSpec(0xFF6699CC), nullptr);
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("Size " + std::to_string(i * 2));
  for (auto const& name : names) sizes->insert(sizes->numItems() + 1, name.c_str(), nullptr, -1);
  sizes->checkMenuItem(25, true);
  sizes->showMenu(0x12, {500, 200});
  for (int i = 0; i < 25; ++i) key(qKbdEvent::vkDown);
  move({20, 400});
  pass();
  golden::expectMatches(*display().frame(), "ui_popup_scrolled");
}

}  // namespace ui_popup_test
