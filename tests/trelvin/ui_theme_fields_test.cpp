// Text controls, numeric fields, popup menus and combo boxes in the
// composite theme (drawn from the theme archive's frames, rows and fonts)
// and in the image theme (drawn from the pictures the program gives them):
// their insets, fonts, item sizes, kept pictures and how they look.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "../../trelvin/source/ui/compThemeData.h"
#include "qComboCtl.h"
#include "qEditCtl.h"
#include "qFont.h"
#include "qHTMLNode.h"
#include "qList.h"
#include "qNumEdit.h"
#include "qPopup.h"
#include "qSlider.h"
#include "theme_fixture.h"

namespace ui_theme_fields_test {

using namespace qSh;
using namespace theme_fixture;

namespace {

constexpr qColorSpec kInk(0xFF202020);

compEdtThemeData* editData(qCtl* ctl) { return dynamic_cast<compEdtThemeData*>(ctl->getThemeData()); }
compComboTDat* comboData(qCtl* ctl) { return dynamic_cast<compComboTDat*>(ctl->getThemeData()); }

// The composite themes a person meets, with the ink their text is shown in
// and the name their golden pictures end with.
struct themeLook {
  char const* archive;  // null: the default theme
  qColorSpec ink;
  std::string name;
};
themeLook const kLooks[] = {{nullptr, kInk, "composite"}, {"theme2.sui", qColorSpec(0xFF1B1D21), "lobby"}};

// The middle of the control on the display.
qColorSpec middlePixel(qCtl* ctl) {
  qPoint<short> p(short(ctl->getSize().width() / 2), short(ctl->getSize().height() / 2));
  p += ctl->getPosition();
  ctl->parentToDisplay(p);
  return DisplayTest::display().frame()->getPixel(p);
}

class ThemeFieldsTest : public ThemePartsTest {
 public:
  qEditCtl* edit(qCompLayer* parent, qRect<short> const& bounds, char const* text, unsigned long attributes = 0) {
    return new qEditCtl(9, parent, 0, bounds, text, kInk, attributes, theme());
  }
  // The font of an entry of the default archive, for its measures.
  qFont* entryFont(int index) const { return theme()->getSuitCase()->loadFont(index, false); }
  // The look's theme with a reference for the caller.
  qTheme* themeOf(themeLook const& look) {
    if (look.archive) return qTheme::create(new qSuitCase((binFolder() / look.archive).string().c_str()));
    theme()->use();
    return theme();
  }
  // A dialog of the theme with a title bar, on the grey-blue background.
  RecordingDialog* titledDialog(qTheme* with, qRect<short> const& bounds, char const* title) {
    display().setBgColor(qColorSpec(0xFF3A4A5C));
    auto* d = new RecordingDialog(log, bounds, 0);
    d->setText(title);
    d->setTheme(with);
    return d;
  }
  // A combo box of the theme holding the texts (ids 1, 2, ...).
  static qComboCtl* combo(qCompLayer* parent, qRect<short> const& bounds, std::vector<char const*> const& texts,
                          qTheme* with, unsigned long attributes = 0, qColorSpec ink = kInk) {
    auto* c = new qComboCtl(40, parent, 0, bounds, attributes, ink, with);
    unsigned long id = 0;
    for (char const* text : texts) c->insert(++id, text, nullptr, -1);
    return c;
  }
  // A menu of the theme owned by the dialog; an empty text is a separator.
  qPopup* menu(qCompLayer* parent, std::vector<char const*> const& texts, qTheme* with) {
    auto* m = new qPopup(30, parent, 0, with);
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
};

}  // namespace

// ------------------------------------------------------------ composite edit fields

TEST_F(ThemeFieldsTest, CompositeEditFieldsSitInsideTheFrameAndShowPlainTextInThePlainFont) {
  RecordingDialog* d = themedDialog();
  qEditCtl* field = edit(d, {20, 40, 200, 28}, "Reel 5");
  pass();
  short left = entrySize(qCompTheme::eEditFrame + 1).width(), top = entrySize(qCompTheme::eEditFrame + 7).height();
  short right = entrySize(qCompTheme::eEditFrame + 5).width(), bottom = entrySize(qCompTheme::eEditFrame + 3).height();
  ASSERT_GT(left, 0);
  EXPECT_EQ(field->getInset(), qInset<short>(short(left + 2), short(top + 2), short(right + 2), short(bottom + 2)));
  compEdtThemeData* data = editData(field);
  ASSERT_NE(data, nullptr);
  // The plain-text font stands in; the control's own one is kept.
  EXPECT_TRUE(data->replaced);
  ASSERT_NE(data->ownFont, nullptr);
  EXPECT_NE(field->getFont(), data->ownFont);
  // A page is laid out as HTML in the control's own font; plain text put in
  // its place takes the plain font, and the own one is kept for later.
  auto* page = new qTextCtl(10, d, 0, {20, 80, 200, 60}, "<html><body>Paytable</body></html>", kInk, 0, theme());
  pass();
  EXPECT_TRUE(page->IsHTML());
  EXPECT_FALSE(editData(page)->replaced);
  qFont* own = page->getFont();
  ASSERT_NE(own, nullptr);
  page->setText("Paytable");
  page->internalCalcLayout();
  EXPECT_FALSE(page->IsHTML());
  EXPECT_TRUE(editData(page)->replaced);
  EXPECT_NE(page->getFont(), own);
  EXPECT_EQ(editData(page)->ownFont, own);
}

// A field of one line as low as a combo box or lower still shows its whole
// line: the frame gives up rows, not the font its descenders.
TEST_F(ThemeFieldsTest, OneLineFieldsLeaveTheirFontRoomWhateverTheirHeight) {
  for (themeLook const& r : kLooks) {
    qTheme* theme = themeOf(r);
    RecordingDialog* d = titledDialog(theme, {40, 40, 300, 270}, "Fields");
    for (short height : {20, 22, 24, 28, 40}) {
      auto* field = new qEditCtl(1, d, 0, {20, 40, 200, height}, "Cherry", r.ink, 0, theme);
      auto* fruit = combo(d, {20, 100, 200, height}, {"Cherry"}, theme, 0, r.ink);
      fruit->selectItem(1);
      pass();
      for (qCtl* ctl : {static_cast<qCtl*>(field), static_cast<qCtl*>(fruit->internalGetEdit())}) {
        qInset<short> in = ctl->getInset();
        int inside = ctl->getSize().height() - in.top() - in.bottom();
        EXPECT_GE(inside, ctl->getFont()->getHeight()) << r.name << " height " << height;
        EXPECT_GE(in.top(), 0);
        EXPECT_GE(in.bottom(), 0);
      }
      delete field;
      delete fruit;
    }
    delete d;
    theme->release();
    pass();
  }
}

// Rows end at the list's bottom edge, never cut by it; a selected row of a
// list with the focus stands on the accent bar.
TEST_F(ThemeFieldsTest, ListRowsAreWholeAndTheSelectionIsOnTheAccentBar) {
  struct look {
    themeLook const& theme;
    qColorSpec accent;
  } looks[] = {{kLooks[0], qColorSpec(0xFF2F6FDE)}, {kLooks[1], qColorSpec(0xFFE0A526)}};
  for (look const& r : looks) {
    qTheme* theme = themeOf(r.theme);
    RecordingDialog* d = titledDialog(theme, {40, 40, 300, 270}, "Lists");
    d->setVisible(true);
    for (short height : {97, 103, 110}) {
      auto* list = new qListCtl(2, d, 0, {20, 40, 170, height}, 0, theme);
      for (int i = 1; i <= 20; ++i) list->insert(unsigned(i), ("Machine " + std::to_string(i)).c_str(), nullptr, -1);
      list->grabFocus();
      list->selectItem(2);
      pass();
      qInset<short> in = list->getInset();
      int inside = list->getSize().height() - in.top() - in.bottom();
      short row = list->internalGetItems().at(0)->size.height();
      ASSERT_GT(row, 0);
      EXPECT_EQ(inside % row, 0) << r.theme.name << " height " << height;
      qRect<short> client = list->clientArea();
      qPoint<short> onBar(short(client.right() - 12), short(client.top() + row + row / 2));
      EXPECT_TRUE(near(display().frame()->getPixel(onDisplay(list, onBar)), r.accent))
          << r.theme.name << " " << std::hex << display().frame()->getPixel(onDisplay(list, onBar)).getRGB();
      delete list;
    }
    delete d;
    theme->release();
    pass();
  }
}

TEST_F(ThemeFieldsTest, CompositeEditPicturesByStateAreKeptUntilTheSizeChanges) {
  RecordingDialog* d = themedDialog();
  qEditCtl* field = edit(d, {20, 40, 200, 28}, "");
  qEditCtl* tinted = edit(d, {20, 80, 200, 60}, "", qEditCtl::editMultiLine);
  pass();
  compEdtThemeData* data = editData(field);
  ASSERT_NE(data, nullptr);
  qBitmap* normal = data->pictures[0];
  ASSERT_NE(normal, nullptr);
  // Each look shows its centre piece: plain 47, tinted 48 (attribute
  // 0x20), disabled 49.
  EXPECT_TRUE(near(middlePixel(field), stripColour(qCompTheme::eEditCentre, 0)));
  EXPECT_TRUE(near(middlePixel(tinted), stripColour(qCompTheme::eEditCentreTinted, 0)));
  field->setEnabled(false);
  pass();
  EXPECT_EQ(data->pictures[0], normal) << "the other state's picture is kept";
  EXPECT_NE(data->pictures[2], nullptr);
  EXPECT_TRUE(near(middlePixel(field), stripColour(qCompTheme::eEditCentreDisabled, 0)));
  field->setSize({180, 28});
  field->internalCalcLayout();
  EXPECT_EQ(data->pictures[0], nullptr);
  EXPECT_EQ(data->pictures[2], nullptr);
}

TEST_F(ThemeFieldsTest, CompositeNumericFieldsGiveTheArrowsTheMiniScrollsWidth) {
  RecordingDialog* d = themedDialog();
  auto* number = new qNumEdit(20, d, 0, {20, 40, 90, 26}, kInk, theme(), 1, 10, 5, 100, 0);
  pass();
  short arrows = entrySize(qCompTheme::eMiniScroll).width();
  ASSERT_GT(arrows, 0);
  EXPECT_EQ(number->getInset(), qInset<short>());
  EXPECT_EQ(number->internalGetEdit()->getBounds(), qRect<short>(0, 0, short(90 - arrows), 26));
  EXPECT_EQ(number->internalGetMini()->getBounds(), qRect<short>(short(90 - arrows), 0, arrows, 26));
  // The arrows still step the value.
  click(middleOf(number->internalGetMini(), number->internalGetMini()->internalParts().incr));
  pass();
  EXPECT_EQ(number->getValue(), 6);
}

// ------------------------------------------------------------ composite popup menus

TEST_F(ThemeFieldsTest, CompositeMenusSizeTheirItemsWithoutMarginsInsideTheFrame) {
  RecordingDialog* d = themedDialog();
  qPopup* m = menu(d, {"Copy|^C", "", "Paste"}, theme());
  m->showMenu(0x11, {100, 100});
  pass();
  qFont* font = entryFont(qCompTheme::eMenuFont);
  ASSERT_NE(font, nullptr);
  short left = entrySize(qCompTheme::eMenuFrame + 1).width(), top = entrySize(qCompTheme::eMenuFrame + 7).height();
  short right = entrySize(qCompTheme::eMenuFrame + 5).width(), bottom = entrySize(qCompTheme::eMenuFrame + 3).height();
  EXPECT_EQ(m->getInset(), qInset<short>(left, top, right, bottom));
  short check = short(font->getWidth("\x80", 1, 0));
  std::string shortcut = std::string("   ") + '\x82' + "C";
  short copyWidth = short(2 * check + font->getWidth("Copy", 4, 0) + font->getWidth(shortcut.c_str(), 5, 0));
  EXPECT_EQ(m->getItem(0)->size, qSize<short>(copyWidth, short(font->getHeight() + 2)));
  EXPECT_EQ(m->getItem(1)->size, qSize<short>(8, 4));
  EXPECT_EQ(theme()->calcListItemHeight(m, nullptr), short(font->getHeight() + 2));
  EXPECT_EQ(m->getSize(), qSize<short>(short(copyWidth + left + right),
                                       short(2 * (font->getHeight() + 2) + 4 + top + bottom)));
  font->release();
}

TEST_F(ThemeFieldsTest, CompositeMenuRowsShowTheirStatesBackgroundAndSeparatorLines) {
  RecordingDialog* d = themedDialog();
  qPopup* m = menu(d, {"Spin", "", "Collect", "Gamble"}, theme());
  m->enableItem(4, false);
  m->showMenu(0x11, {100, 100});
  move({0, 0});
  pass();
  qRect<short> client = m->clientArea();
  auto rowAt = [&](int pos) {
    short y = client.top();
    for (int i = 0; i < pos; ++i) y = short(y + m->getItem(i)->size.height());
    return qRect<short>(client.left(), y, client.width(), m->getItem(pos)->size.height());
  };
  // The left edge of each row, away from its text.
  auto edgePixel = [&](int pos, short dy) {
    qRect<short> r = rowAt(pos);
    return display().frame()->getPixel({short(r.left() + 1), short(r.top() + dy)});
  };
  qRect<short> separator = rowAt(1);
  auto lineAt = [&](short dy) {
    return display().frame()->getPixel({short(separator.left() + separator.width() / 2), short(separator.top() + dy)});
  };
  struct row {
    char const* what;
    qColorSpec shown, wanted;
  } rows[] = {
      {"a plain row", edgePixel(0, 2), stripColour(qCompTheme::eMenuRows, 0)},
      {"the separator's upper line", lineAt(1), stripColour(qCompTheme::eMenuColours, 2)},
      {"the separator's lower line", lineAt(2), stripColour(qCompTheme::eMenuColours, 0)},
  };
  for (row const& r : rows) EXPECT_TRUE(near(r.shown, r.wanted)) << r.what;
  // The row under the pointer is selected and shows the selected picture.
  move({short(client.left() + 10), short(rowAt(2).top() + 3)});
  pass();
  EXPECT_TRUE(near(edgePixel(2, 2), stripColour(qCompTheme::eMenuRows + 1, 0)));
  EXPECT_TRUE(near(edgePixel(0, 2), stripColour(qCompTheme::eMenuRows, 0)));
}

// ------------------------------------------------------------ composite combo boxes

TEST_F(ThemeFieldsTest, CompositeCombosPutTheFieldBesideTheDropButtonAndSizeTheListByItsRows) {
  RecordingDialog* d = themedDialog();
  short button = entrySize(qCompTheme::eComboButton).width();
  ASSERT_GT(button, 0);
  qFont* rowFont = entryFont(qCompTheme::eListFont);
  ASSERT_NE(rowFont, nullptr);
  // The list shows one row when empty and five at most.
  struct row {
    int items;
    int rows;
  } rows[] = {{0, 1}, {3, 3}, {5, 5}, {8, 5}};
  short y = 20;
  for (row const& r : rows) {
    std::vector<char const*> texts(std::size_t(r.items), "Reel");
    qComboCtl* c = combo(d, {30, y, 180, 26}, texts, theme());
    c->internalCalcLayout();
    EXPECT_EQ(c->getInset(), qInset<short>());
    EXPECT_EQ(c->internalGetEdit()->getBounds(), qRect<short>(0, 0, short(180 - button), 26));
    ASSERT_NE(comboData(c), nullptr);
    EXPECT_EQ(comboData(c)->button, qRect<short>(short(180 - button), 0, button, 26)) << "in the combo's own coordinates";
    cbList* list = c->internalGetList();
    qInset<short> in = list->getInset();
    EXPECT_GT(in.top(), 0) << "the list is laid out in the composite frame first";
    EXPECT_EQ(list->getSize(), qSize<short>(180, short(in.top() + in.bottom() + rowFont->getHeight() * r.rows)))
        << r.items << " items";
    y = short(y + 40);
  }
  rowFont->release();
}

TEST_F(ThemeFieldsTest, CompositeComboButtonsShowTheirStateAndAreHitOnlyWhereTheButtonIs) {
  RecordingDialog* d = themedDialog();
  qComboCtl* c = combo(d, {30, 40, 180, 26}, {"Red", "Green", "Blue"}, theme());
  pass();
  compComboTDat* data = comboData(c);
  ASSERT_NE(data, nullptr);
  qRect<short> button = data->button;
  button += c->getPosition();
  qPoint<short> inButton(short(button.left() + button.width() / 2), short(button.top() + button.height() / 2));
  qPoint<short> inField(short(c->getPosition().x() + 10), inButton.y());
  EXPECT_EQ(theme()->htestCombo(c, inButton), qCtl::hitCtl);
  EXPECT_EQ(theme()->htestCombo(c, inField), qCtl::hitNone);
  // The edge of the button, away from its arrow, shows the picture of the
  // state: normal, pressed while the list is open, disabled.
  qPoint<short> edge(3, short(button.height() / 2));
  auto shows = [&](int state) {
    qBitmap* picture = data->pictures[state];
    qPoint<short> at = edge;
    at += button.getPos();
    return picture && near(display().frame()->getPixel(onDisplay(c, at)), picture->getPixel(edge));
  };
  EXPECT_TRUE(shows(0));
  qBitmap* normal = data->pictures[0];
  click(onDisplay(c, inButton));
  ASSERT_TRUE(c->isListOpen());
  pass();
  EXPECT_TRUE(shows(1)) << "pressed while the list is open";
  EXPECT_FALSE(near(data->pictures[0]->getPixel(edge), data->pictures[1]->getPixel(edge)));
  key(qKbdEvent::vkEscape);
  EXPECT_FALSE(c->isListOpen());
  c->setEnabled(false);
  pass();
  EXPECT_TRUE(shows(2));
  EXPECT_EQ(data->pictures[0], normal) << "the other states' pictures are kept";
  // A new button rectangle drops them.
  c->setSize({200, 30});
  c->internalCalcLayout();
  for (qBitmap* picture : data->pictures) EXPECT_EQ(picture, nullptr);
  EXPECT_EQ(data->button.getSize(), qSize<short>(button.width(), 30));
}

// ------------------------------------------------------------ image theme

TEST_F(ThemeFieldsTest, ImageEditFieldsShowTheirPictureAndTheirTextInsideTheInset) {
  RecordingDialog* d = themedDialog();
  qBitmap* slot = plate(160, 30, 0xFF2E6B4A);
  qEditCtl* field = edit(d, {20, 40, 100, 20}, "");
  field->setImage(slot);
  field->setTheme(qCtl::stdImgTheme);
  field->setInset({8, 7, 8, 7});
  qEditCtl* bare = edit(d, {20, 100, 100, 24}, "");
  bare->setTheme(qCtl::stdImgTheme);
  pass();
  EXPECT_EQ(field->getSize(), qSize<short>(160, 30)) << "the picture gives the size";
  EXPECT_EQ(field->getInset(), qInset<short>(8, 7, 8, 7)) << "the program's inset stands";
  EXPECT_TRUE(near(middlePixel(field), qColorSpec(0xFF2E6B4A)));
  // Text is drawn over the picture, inside the inset.
  field->setText("WWWW");
  pass();
  qPoint<short> corner = field->getPosition();
  field->parentToDisplay(corner);
  int inked = 0, outside = 0;
  for (short y = 0; y < 30; ++y)
    for (short x = 0; x < 160; ++x) {
      bool ink = near(display().frame()->getPixel({short(corner.x() + x), short(corner.y() + y)}), kInk);
      bool inside = x >= 8 && x < 152 && y >= 7 && y < 23;
      (inside ? inked : outside) += ink;
    }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(outside, 0);
  // Without a picture: a black outline. Disabled: the grey overlay.
  qPoint<short> bareCorner = bare->getPosition();
  bare->parentToDisplay(bareCorner);
  EXPECT_TRUE(near(display().frame()->getPixel(bareCorner), qColorSpec(0xFF000000)));
  field->setText("");
  field->setEnabled(false);
  pass();
  EXPECT_FALSE(near(middlePixel(field), qColorSpec(0xFF2E6B4A)));
  slot->release();
}

TEST_F(ThemeFieldsTest, ImageMenusTakeTheirPicturesSizeAndStandardItems) {
  RecordingDialog* d = themedDialog();
  qPopup* m = menu(d, {"Spin", "", "Collect"}, qCtl::stdImgTheme);
  qBitmap* card = plate(140, 90, 0xFF1E5A3A);
  m->setImage(card);
  m->setInset({6, 6, 6, 6});
  m->internalCalcLayout();
  EXPECT_EQ(m->getSize(), qSize<short>(140, 90));
  EXPECT_EQ(m->getInset(), qInset<short>(6, 6, 6, 6));
  // Items keep the standard size, margins included.
  qSize<short> standard;
  qCtl::stdTheme->calcPopupItemSize(m->getItem(0), m->getFont(), standard);
  EXPECT_EQ(m->getItem(0)->size, standard);
  EXPECT_EQ(m->getItem(1)->size, qSize<short>(8, 4));
  card->release();
}

TEST_F(ThemeFieldsTest, ImageCombosTakeTheirPicturesSizeAndPlaceTheirPartsAtIt) {
  RecordingDialog* d = themedDialog();
  qBitmap* card = plate(150, 30, 0xFF1E5A3A);
  qComboCtl* pictured = combo(d, {20, 40, 100, 20}, {"Spin"}, qCtl::stdImgTheme);
  pictured->setImage(card);
  pictured->internalCalcLayout();
  qComboCtl* bare = combo(d, {20, 100, 120, 24}, {"Spin"}, qCtl::stdImgTheme);
  bare->internalCalcLayout();
  // Both are placed by the standard rule: inset 2, a square button inside it.
  struct row {
    qComboCtl* combo;
    qSize<short> size;
  } rows[] = {{pictured, {150, 30}}, {bare, {120, 24}}};
  for (row const& r : rows) {
    short side = short(r.size.height() - 4);
    EXPECT_EQ(r.combo->getSize(), r.size);
    EXPECT_EQ(r.combo->getInset(), qInset<short>(2, 2, 2, 2));
    EXPECT_EQ(r.combo->internalGetEdit()->getBounds(), qRect<short>(2, 2, short(r.size.width() - 4 - side), side));
    auto* data = dynamic_cast<tdatCombo*>(r.combo->getThemeData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->button.getSize(), qSize<short>(side, side));
  }
  // Where the drop button lies the picture alone shows; a press there opens
  // the list, the picture being opaque.
  pass();
  auto* data = dynamic_cast<tdatCombo*>(pictured->getThemeData());
  ASSERT_NE(data, nullptr);
  qPoint<short> button = middleOf(pictured, data->button);
  EXPECT_TRUE(near(display().frame()->getPixel(button), qColorSpec(0xFF1E5A3A)));
  click(button);
  EXPECT_TRUE(pictured->isListOpen());
  card->release();
}

// ------------------------------------------------------------ what a person sees

// Edit fields in their looks (focused, several lines, disabled) and a numeric field; then an open menu
// with a shortcut, a disabled item, a separator, a checked item and the
// item under the pointer.
TEST_F(ThemeFieldsTest, FieldsAndMenusInTheCompositeThemes) {
  for (themeLook const& r : kLooks) {
    qTheme* theme = themeOf(r);
    RecordingDialog* d = titledDialog(theme, {40, 40, 300, 270}, "Fields");
    auto* name = new qEditCtl(1, d, 0, {20, 40, 200, 28}, "Lucky Sevens", r.ink, 0, theme);
    new qEditCtl(2, d, 0, {20, 80, 200, 64}, "Three lines of\nnotes about\nthe machine", r.ink,
                 qEditCtl::editMultiLine | qEnhEditCtl::attrNoScrollBars, theme);
    auto* off = new qEditCtl(3, d, 0, {20, 156, 200, 28}, "Disabled", r.ink, 0, theme);
    off->setEnabled(false);
    new qNumEdit(4, d, 0, {20, 196, 90, 26}, r.ink, theme, 1, 10, 25, 100, 0);
    d->setVisible(true);
    name->grabFocus();
    move({0, 0});
    pass();
    expectAreaMatches(d->getBounds(), ("ui_fields_" + r.name).c_str());
    qPopup* m = menu(d, {"~Copy|^C", "Cu~t|^X", "~Paste|^V", "", "~Find|^F", "Word wrap"}, theme);
    m->enableItem(3, false);
    m->checkMenuItem(6, true);
    m->showMenu(0x11, {120, 90});
    qRect<short> client = m->clientArea();
    move({short(client.left() + 10), short(client.top() + m->getItem(0)->size.height() + 3)});
    pass();
    expectAreaMatches(m->getBounds(), ("ui_menu_" + r.name).c_str());
    delete d;
    theme->release();
    pass();
  }
}

// Multi-line fields whose text is longer than they are: the scroll bar
// stands inside the frame's right edge, at the top and scrolled down by
// real clicks on its arrow, and in a disabled field (the bar stays
// enabled there: it follows the text, not the field).
TEST_F(ThemeFieldsTest, MultiLineFieldsWithTheirScrollBarInTheCompositeThemes) {
  std::string notes;
  for (char const* line : {"Reel one holds", "three sevens,", "two bars", "and a cherry;", "reel two", "the same", "less one bar;",
                           "reel three", "is all cherries."})
    notes += std::string(line) + "\n";
  notes.pop_back();
  for (themeLook const& r : kLooks) {
    qTheme* theme = themeOf(r);
    RecordingDialog* d = titledDialog(theme, {40, 40, 480, 150}, "Notes");
    qRect<short> places[] = {{20, 40, 140, 90}, {170, 40, 140, 90}, {320, 40, 140, 90}};
    qEditCtl* fields[3];
    for (int i = 0; i < 3; ++i)
      fields[i] = new qEditCtl(unsigned(i + 1), d, 0, places[i], notes.c_str(), r.ink, qEditCtl::editMultiLine, theme);
    d->setVisible(true);
    pass();
    qScrollBar* bar = fields[1]->internalGetVScroll();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    for (int step = 0; step < 6; ++step) {
      click(middleOf(bar, bar->internalParts().incr));
      pass();
    }
    EXPECT_EQ(bar->getValue(), bar->getMax());
    fields[2]->setEnabled(false);
    move({0, 0});
    pass();
    expectAreaMatches(d->getBounds(), ("ui_notes_" + r.name).c_str());
    delete d;
    theme->release();
    pass();
  }
}

// Combo boxes closed, focused, disabled and list-only; then one of them
// with its list open, in both composite themes.
TEST_F(ThemeFieldsTest, CombosInTheCompositeThemes) {
  for (themeLook const& r : kLooks) {
    qTheme* theme = themeOf(r);
    RecordingDialog* d = titledDialog(theme, {40, 40, 420, 220}, "Combo boxes");
    qComboCtl* closed = combo(d, {20, 40, 170, 28}, {"Apple", "Apricot", "Banana"}, theme, 0, r.ink);
    closed->setText("Banana");
    qComboCtl* focused = combo(d, {20, 80, 170, 28}, {"Three reels", "Five reels"}, theme, 0, r.ink);
    focused->selectItem(2);
    qComboCtl* off = combo(d, {20, 120, 170, 28}, {"Disabled"}, theme, 0, r.ink);
    off->selectItem(1);
    off->setEnabled(false);
    qComboCtl* listOnly = combo(d, {20, 160, 170, 28}, {"List only", "Second"}, theme, qComboCtl::attrListOnly, r.ink);
    listOnly->selectItem(1);
    qComboCtl* open = combo(d, {220, 40, 170, 28}, {"One", "Two", "Three", "Four", "Five", "Six", "Seven"}, theme,
                            0, r.ink);
    open->selectItem(4);
    d->setVisible(true);
    focused->grabFocus();
    move({0, 0});
    pass();
    expectAreaMatches(d->getBounds(), ("ui_combo_" + r.name).c_str());
    // A click on the drop button opens the list with the button pressed.
    qRect<short> button = comboData(open)->button;
    button += open->getPosition();
    click(onDisplay(open, {short(button.left() + button.width() / 2), short(button.top() + button.height() / 2)}));
    ASSERT_TRUE(open->isListOpen());
    pass();
    qRect<short> area = d->getBounds();
    area |= open->internalGetList()->getBounds();
    expectAreaMatches(area, ("ui_combo_open_" + r.name).c_str());
    open->setEnabled(false);  // closes the list
    delete d;
    theme->release();
    pass();
  }
}

}  // namespace ui_theme_fields_test
