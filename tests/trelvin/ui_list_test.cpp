// Lists and list boxes: where items go, searching, selection by mouse and
// keys with type-ahead on the driven clock, the scroll bar and
// auto-scrolling, drop-down tracking, a list deleted by its own
// notification, and how list boxes look.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "qList.h"
#include "qSlider.h"
#include "ui_fixture.h"

namespace ui_list_test {

using namespace qSh;

namespace {

class ListTest : public UiClockTest {
 public:
  // A list box in a dialog, holding the texts in order (ids 1, 2, ...).
  qListCtl* list(std::vector<char const*> const& texts, unsigned long attributes = 0,
                 qRect<short> const& bounds = {20, 40, 200, 120}) {
    if (!dialog_) dialog_ = dialog({50, 50, 400, 300});
    auto* l = new qListCtl(10, dialog_, 0, bounds, attributes, qColorSpec(0u), nullptr);
    unsigned long id = 0;
    for (char const* text : texts) l->insert(++id, text, nullptr, -1);
    pass();
    return l;
  }
  static std::vector<std::string> texts(qList const* l) {
    std::vector<std::string> all;
    for (int i = 0; i < l->numItems(); ++i) all.push_back(l->getItem(i)->text);
    return all;
  }
  // The display point in the middle of the item's row.
  static qPoint<short> rowPoint(qList* l, int pos) {
    qRect<short> client = l->clientArea();
    int y = client.top() + (pos - l->getFirstVis()) * l->getItemHeight() + l->getItemHeight() / 2;
    qPoint<short> p(static_cast<short>(client.left() + 10), static_cast<short>(y));
    l->parentToDisplay(p);
    return p;
  }
  // A display point some pixels below the list's client area, beside it.
  static qPoint<short> belowList(qList* l, short by) {
    qRect<short> client = l->clientArea();
    qPoint<short> p(static_cast<short>(client.left() + 10), static_cast<short>(client.bottom() + by));
    l->parentToDisplay(p);
    return p;
  }
  static void press(qKbdEvent::qVirtkey k) { key(k); }
  // The key of a lower-case letter.
  static qKbdEvent::qVirtkey letter(char c) { return static_cast<qKbdEvent::qVirtkey>(qKbdEvent::vkA + (c - 'a')); }
  RecordingDialog* dialog_ = nullptr;
};

}  // namespace

TEST_F(ListTest, ItemsGoWhereThePositionOrTheSortOrderSays) {
  qListCtl* l = list({"one", "two", "three"});
  EXPECT_EQ(l->insert(4, "before last", nullptr, -2), 2);
  EXPECT_EQ(l->insert(5, "appended", nullptr, 10), 4);
  EXPECT_EQ(l->insert(6, "first", nullptr, 0), 0);
  EXPECT_EQ(texts(l), (std::vector<std::string>{"first", "one", "two", "before last", "three", "appended"}));
  // Removing counts from the end for negative positions.
  l->removeItem(-1);
  l->removeItem(0);
  EXPECT_EQ(texts(l), (std::vector<std::string>{"one", "two", "before last", "three"}));
  // Sorted lists ignore letter case, and a text equal but for case goes
  // before the one already there.
  qListCtl* sorted = list({"pear", "Apple", "banana"}, qList::attrSorted, {240, 40, 120, 120});
  sorted->insert(4, "apple", nullptr, -1);
  EXPECT_EQ(texts(sorted), (std::vector<std::string>{"apple", "Apple", "banana", "pear"}));
  // The selected item stays selected as others go in front of it.
  sorted->selectItem(3);  // banana
  sorted->insert(5, "aardvark", nullptr, -1);
  EXPECT_EQ(sorted->getSelected(), 3u);
  EXPECT_EQ(sorted->getSelectedPos(), 3);
  sorted->removeItem(0);
  EXPECT_EQ(sorted->getSelectedPos(), 2);
}

TEST_F(ListTest, SearchesStartAfterTheGivenItemAndWrapAround) {
  qListCtl* l = list({"Bob", "Ann", "Bill", "Bert", "Ben"});
  struct row {
    char const* text;
    int start;
    bool prefix, caseSensitive;
    int found;
  };
  row const rows[] = {
      {"b", 3, true, false, 4},      // Ben after Bert
      {"b", 4, true, false, 0},      // wraps to Bob
      {"ann", 1, false, false, 1},   // the start itself, on the second pass
      {"ann", 1, false, true, -1},   // letter case counts
      {"Bi", -1, true, true, 2},     // from the first item
      {"B", 99, true, true, 0},      // a start past the end begins at the first
      {"Bertram", -1, true, false, -1},
  };
  for (row const& r : rows)
    EXPECT_EQ(l->itemPosition(r.text, r.start, r.prefix, r.caseSensitive), r.found) << r.text << " from " << r.start;
  EXPECT_EQ(l->itemPosition(5ul, 4), 4);
  EXPECT_EQ(l->itemPosition(42ul, -1), -1);
  EXPECT_EQ(l->idAtPosition(7), 0u);
  EXPECT_EQ(l->getItemText(42), nullptr);
}

TEST_F(ListTest, TypingSelectsByTheTypedPrefixWithinHalfASecond) {
  qListCtl* l = list({"Apple", "Bob", "Bill", "Bert", "Bimbo", "Ben"});
  l->grabFocus();
  l->selectItem(2);  // Bob
  press(letter('b'));
  EXPECT_EQ(l->getSelectedPos(), 2);  // Bill, the next after Bob
  passAfter(200);
  press(letter('i'));  // "bi" from Bill on
  EXPECT_EQ(l->getSelectedPos(), 2);
  passAfter(200);
  press(letter('m'));  // "bim"
  EXPECT_EQ(l->getSelectedPos(), 4);
  passAfter(600);
  press(letter('b'));  // too late to extend: the next item starting with b
  EXPECT_EQ(l->getSelectedPos(), 5);
  // Each typed selection told the owner.
  EXPECT_EQ(std::count(log.begin(), log.end(), std::pair<unsigned long, int>(10, qList::evSelChanged)), 4);
}

// Within half a second of a typed letter, a letter typed after another key
// searches from the current item itself, so the item stays when it fits.
TEST_F(ListTest, ALetterSoonAfterAnotherKeySearchesFromTheCurrentItem) {
  qListCtl* l = list({"Apple", "Bob", "Bill"});
  l->grabFocus();
  l->selectItem(1);  // Apple
  press(letter('b'));
  EXPECT_EQ(l->getSelectedPos(), 1);  // Bob
  passAfter(100);
  press(qKbdEvent::vkDown);  // Bill; the typed letters are forgotten
  passAfter(100);
  press(letter('b'));
  EXPECT_EQ(l->getSelectedPos(), 2);  // Bill itself starts with b
  passAfter(600);
  press(letter('b'));  // too late: the next item after Bill that starts with b
  EXPECT_EQ(l->getSelectedPos(), 1);
}

// The dotted focus mark on the first row of a list with nothing chosen
// goes again when another control takes the focus.
TEST_F(ListTest, TheFocusMarkGoesWithTheFocus) {
  qListCtl* l = list({"one", "two", "three"});
  qPushButton* other = push(dialog_, 2, {250, 40, 60, 24});
  auto looks = [l] {
    std::vector<uint32_t> pixels;
    qPoint<short> corner = l->getPosition();
    l->parentToDisplay(corner);
    for (short y = 0; y < l->getSize().height(); ++y)
      for (short x = 0; x < l->getSize().width(); ++x)
        pixels.push_back(frameAt(short(corner.x() + x), short(corner.y() + y)).getRGB());
    return pixels;
  };
  pass();
  std::vector<uint32_t> unfocused = looks();
  l->grabFocus();
  pass();
  EXPECT_NE(looks(), unfocused);
  other->grabFocus();
  pass();
  EXPECT_EQ(looks(), unfocused);
}

TEST_F(ListTest, ClicksSelectAndDoubleClicksActivate) {
  qListCtl* l = list({"zero", "one", "two"});
  click(rowPoint(l, 1));
  EXPECT_EQ(l->getSelected(), 2u);
  EXPECT_EQ(log, (reports{{10, qList::evSelChanged}, {10, qList::evSelChanged}, {10, qList::evSelDone}}));
  log.clear();
  move(rowPoint(l, 1));
  display().pressButton(qMouseEvent::leftDown, true);
  display().pressButton(qMouseEvent::leftUp);
  EXPECT_EQ(log, (reports{{10, qList::evActivated}}));
  // A right click reports the item it was on.
  log.clear();
  move(rowPoint(l, 2));
  display().pressButton(qMouseEvent::rightDown);
  display().pressButton(qMouseEvent::rightUp);
  EXPECT_EQ(log, (reports{{10, qList::evRightClick}}));
  EXPECT_EQ(l->getClicked(), 3u);
}

TEST_F(ListTest, KeysMoveTheSelectionOnlyOnceThereIsOne) {
  std::vector<char const*> many;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("item " + std::to_string(i));
  for (auto const& n : names) many.push_back(n.c_str());
  qListCtl* l = list(many);
  l->grabFocus();
  press(qKbdEvent::vkDown);
  EXPECT_EQ(l->getSelectedPos(), -1);
  press(qKbdEvent::vkPageDown);
  int page = l->getLastVis() - l->getFirstVis();
  EXPECT_EQ(l->getSelectedPos(), page - 1);
  press(qKbdEvent::vkDown);
  EXPECT_EQ(l->getSelectedPos(), page);
  // The selection stays in view.
  EXPECT_LE(l->getFirstVis(), page);
  EXPECT_GE(l->getLastVis(), page);
  press(qKbdEvent::vkPageDown);
  press(qKbdEvent::vkPageDown);
  press(qKbdEvent::vkPageDown);
  press(qKbdEvent::vkPageDown);
  EXPECT_EQ(l->getSelectedPos(), 29);
  log.clear();
  press(qKbdEvent::vkReturn);
  press(qKbdEvent::vkSpace);
  EXPECT_EQ(log, (reports{{10, qList::evActivated}, {10, qList::evSelDone}}));
}

TEST_F(ListTest, TheScrollBarComesWithTheFirstItemThatDoesNotFit) {
  qListCtl* l = list({"fits"});
  int fit = l->clientArea().height() / l->getItemHeight();
  for (int i = 1; i < fit; ++i) l->insert(unsigned(i + 1), "fits", nullptr, -1);
  pass();
  EXPECT_TRUE(!l->internalGetScroll() || !l->internalGetScroll()->isVisible());
  l->insert(99, "one too many", nullptr, -1);
  pass();
  qScrollBar* bar = l->internalGetScroll();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->getMax(), 1);
  EXPECT_EQ(bar->getId(), qList::kScrollBarId);
  // Its arrow scrolls the list, and the list takes the focus back after.
  bar->internalCalcLayout();
  qPoint<short> arrow = bar->internalParts().incr.getPos();
  arrow += qPoint<short>(3, 3);
  bar->parentToDisplay(arrow);
  click(arrow);
  EXPECT_EQ(l->getFirstVis(), 1);
  EXPECT_TRUE(l->hasFocus());
}

TEST_F(ListTest, HoldingThePointerBelowTheListScrollsItEvery200Ms) {
  std::vector<std::string> names;
  std::vector<char const*> many;
  for (int i = 0; i < 20; ++i) names.push_back("row " + std::to_string(i));
  for (auto const& n : names) many.push_back(n.c_str());
  qListCtl* l = list(many);
  move(rowPoint(l, 0));
  down();
  move(belowList(l, 5));
  EXPECT_EQ(l->getFirstVis(), 0);
  passAfter(200);
  EXPECT_EQ(l->getFirstVis(), 1);
  passAfter(100);
  EXPECT_EQ(l->getFirstVis(), 1);
  passAfter(100);
  EXPECT_EQ(l->getFirstVis(), 2);
  // Back over an item the scrolling stops.
  move(rowPoint(l, 3));
  passAfter(400);
  EXPECT_EQ(l->getFirstVis(), 2);
  up();
  EXPECT_EQ(l->getSelectedPos(), 3);
}

// Over a row that cannot be chosen the pointer is back over the list all
// the same: the scrolling stops there too.
TEST_F(ListTest, HoldingThePointerOverADisabledRowOrASeparatorStopsTheScrolling) {
  for (uint16_t bits : {qLItem::attrDisabled, qLItem::attrSeparator}) {
    std::vector<std::string> names;
    std::vector<char const*> many;
    for (int i = 0; i < 20; ++i) names.push_back("row " + std::to_string(i));
    for (auto const& n : names) many.push_back(n.c_str());
    qListCtl* l = list(many);
    l->setItemAttrib(3, bits);
    move(rowPoint(l, 0));
    down();
    move(belowList(l, 5));
    passAfter(200);
    passAfter(200);
    ASSERT_EQ(l->getFirstVis(), 2) << bits;
    move(rowPoint(l, 3));
    for (int step = 0; step < 3; ++step) {
      passAfter(200);
      EXPECT_EQ(l->getFirstVis(), 2) << "item bits " << bits << " after " << (step + 1) * 200 << " ms";
    }
    up();
    delete l;
  }
}

TEST_F(ListTest, ADropDownListStaysOpenAfterTheReleaseThatOpenedItAndCancelsOutside) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  auto* drop = new qListCtl(20, d, 0, {100, 100, 150, 80}, qList::attrPopupMode, qColorSpec(0u), nullptr);
  for (char const* text : {"red", "green", "blue"}) drop->insert(drop->numItems() + 1, text, nullptr, -1);
  EXPECT_EQ(drop->getParent(), &display());
  EXPECT_EQ(drop->getPriority(), qList::kPopupPriority);
  // The press that opens it lands elsewhere; its release over empty space
  // keeps the list open and tracking.
  move({60, 400});
  drop->setVisible(true);
  drop->grabFocus();
  pass();
  up();
  EXPECT_TRUE(drop->isVisible());
  EXPECT_TRUE(log.empty());
  // Pressing on an item and releasing outside cancels.
  move(rowPoint(drop, 1));
  down();
  move({60, 400});
  up();
  EXPECT_FALSE(drop->isVisible());
  EXPECT_EQ(log.back(), (std::pair<unsigned long, int>(20, qList::evCancelled)));
  // Opened again, a release on an item chooses it.
  log.clear();
  drop->setVisible(true);
  drop->grabFocus();
  move(rowPoint(drop, 2));
  down();
  up();
  EXPECT_FALSE(drop->isVisible());
  EXPECT_EQ(drop->getSelected(), 3u);
  EXPECT_EQ(log.back(), (std::pair<unsigned long, int>(20, qList::evSelDone)));
}

TEST_F(ListTest, AListDeletedByItsOwnNotificationIsLeftAlone) {
  // Each way of notifying, with the owner deleting the whole dialog on it.
  struct row {
    char const* what;
    int code;
    void (*act)(qListCtl*);
  };
  row const rows[] = {
      {"a click", qList::evSelChanged, [](qListCtl* l) { click(rowPoint(l, 1)); }},
      {"the end of the click", qList::evSelDone, [](qListCtl* l) { click(rowPoint(l, 1)); }},
      {"Return", qList::evActivated, [](qListCtl* l) { l->grabFocus(); key(qKbdEvent::vkReturn); }},
      {"type-ahead", qList::evSelChanged, [](qListCtl* l) { l->grabFocus(); key(letter('t')); }},
      {"the wheel", qList::evSelChanged,
       [](qListCtl* l) {
         l->selectItem(1);
         move(rowPoint(l, 0));
         display().wheel(-1);
       }},
  };
  for (row const& r : rows) {
    dialog_ = nullptr;
    log.clear();
    qListCtl* l = list({"one", "two", "three"});
    dialog_->deleteOn = r.code;
    r.act(l);
    EXPECT_EQ(qDialog::getActive(), nullptr) << r.what;
    EXPECT_EQ(log.back().second, r.code) << r.what;
    pass();
  }
}

TEST_F(ListTest, TheWheelMovesTheSelectionAndScrollsTheList) {
  std::vector<std::string> names;
  std::vector<char const*> many;
  for (int i = 0; i < 20; ++i) names.push_back("line " + std::to_string(i));
  for (auto const& n : names) many.push_back(n.c_str());
  qListCtl* l = list(many);
  click(rowPoint(l, 0));
  display().wheel(-3);  // three notches of three lines toward the user
  EXPECT_EQ(l->getSelectedPos(), 9);
  EXPECT_GT(l->getFirstVis(), 0);
  display().wheel(1);
  EXPECT_EQ(l->getSelectedPos(), 6);
}

TEST_F(ListTest, ListBoxesInTheirStatesMatchTheirGoldenPicture) {
  dialog_ = new RecordingDialog(log, {10, 10, 620, 300}, 0);
  dialog_->setText("List boxes");
  dialog_->setVisible(true);
  std::vector<char const*> fruit = {"Apple", "Apricot", "Banana", "Cherry", "Damson", "Elderberry", "Fig", "Grape",
                                    "Kiwi", "Lemon"};
  // Focused with a selection; without the focus (dimmed selection);
  // empty with the focus; multiple selection; disabled.
  qListCtl* focused = list(fruit, 0, {20, 40, 140, 120});
  focused->selectItem(3);
  qListCtl* unfocused = list(fruit, 0, {170, 40, 140, 120});
  unfocused->selectItem(2);
  qListCtl* empty = list({}, 0, {320, 40, 130, 60});
  qListCtl* multi = list(fruit, qList::attrMultiple, {460, 40, 140, 120});
  for (int pos : {1, 2, 5}) multi->selectItemAtPos(pos, qList::select, false, false);
  qListCtl* off = list({"Disabled", "list", "box"}, 0, {20, 180, 140, 80});
  off->selectItem(2);
  off->setEnabled(false);
  (void)unfocused;
  (void)empty;
  focused->grabFocus();
  pass();
  golden::expectMatches(*display().frame(), "ui_lists");
}

TEST_F(ListTest, EscapeInAListBoxIsLeftToTheDialog) {
  qListCtl* l = list({"one", "two", "three"});
  click(rowPoint(l, 0));
  display().wheel(-1);
  log.clear();
  key(qKbdEvent::vkEscape);
  EXPECT_EQ(log, (reports{{100, qDialog::evClose}}));
}

TEST_F(ListTest, DraggingInAMultipleSelectionListPaintsTheStateOfTheFirstItem) {
  std::vector<std::string> names;
  std::vector<char const*> many;
  for (int i = 0; i < 30; ++i) names.push_back("row " + std::to_string(i));
  for (auto const& n : names) many.push_back(n.c_str());
  qListCtl* l = list(many, qList::attrMultiple);
  auto selected = [l] {
    std::vector<int> on;
    for (int i = 0; i < l->numItems(); ++i)
      if (l->getItem(i)->isSelected()) on.push_back(i);
    return on;
  };
  // The press turns its item on; moving on paints the rows passed over.
  move(rowPoint(l, 1));
  down();
  EXPECT_EQ(selected(), (std::vector<int>{1}));
  move(rowPoint(l, 2));
  move(rowPoint(l, 3));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  // Moving back leaves the painted rows as they are.
  move(rowPoint(l, 2));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  // Below the list it scrolls a row every 200 ms, painting each row that
  // comes into view.
  int last = l->getLastVis();
  move(belowList(l, 10));
  passAfter(200);
  passAfter(200);
  EXPECT_EQ(l->getFirstVis(), 2);
  std::vector<int> painted{1, 2, 3};
  for (int i = last + 1; i <= l->getLastVis(); ++i) painted.push_back(i);
  EXPECT_EQ(selected(), painted);
  log.clear();
  up();
  EXPECT_EQ(log, (reports{{10, qList::evSelDone}}));
  EXPECT_EQ(display().getCapture(), nullptr);
  passAfter(400);
  EXPECT_EQ(l->getFirstVis(), 2);  // the release stopped the scrolling
  // A press on a row that is on turns it off, and the drag turns rows off.
  move(rowPoint(l, 3));
  down();
  move(rowPoint(l, 4));
  move(rowPoint(l, 5));
  up();
  std::vector<int> left{1, 2};
  for (int i : painted)
    if (i > 5) left.push_back(i);
  EXPECT_EQ(selected(), left);
}

}  // namespace ui_list_test
