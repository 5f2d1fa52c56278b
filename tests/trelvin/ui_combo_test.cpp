// Combo boxes on the headless display with scripted mouse and keys:
// completion while typing, list-only stepping, where and how far the list
// opens, closing it by choosing or cancelling, and how combo boxes look.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "qComboCtl.h"
#include "qFont.h"
#include "qTheme.h"
#include "ui_fixture.h"

namespace ui_combo_test {

using namespace qSh;

namespace {

// The fixture gives this id to each combo box it builds, so codes() can tell their reports from
// those of other controls.
constexpr unsigned long kCombo = 30;

// Supplies one dialog per test, created on first use, and helpers that turn parts of a combo box
// into display points for scripted clicks. Expected events are compared against log, which combo()
// empties after its setup.
class ComboTest : public UiClockTest {
 public:
  // Later calls return the same dialog, so a test may move it first and then build combo boxes in
  // it.
  RecordingDialog* dlg() {
    if (!dlg_) dlg_ = dialog({20, 20, 400, 300});
    return dlg_;
  }
  // A focused combo box holding the texts (ids 1, 2, ...).
  qComboCtl* combo(std::vector<char const*> const& texts, unsigned long attributes = 0,
                   qRect<short> const& bounds = {20, 40, 200, 24}) {
    auto* c = new qComboCtl(kCombo, dlg(), 0, bounds, attributes, qColorSpec(0xFF000000u), qColorSpec(0u), nullptr);
    // Ids start at 1 because getSelected() answers 0 when nothing is selected.
    unsigned long id = 0;
    for (char const* text : texts) c->insert(++id, text, nullptr, -1);
    // Focus goes to the newest box, so in a test with several the last one built receives the
    // keys.
    dlg()->setFocus(c);
    pass();
    // Drops anything reported during setup, so a test's expected events start with its own first
    // action.
    log.clear();
    return c;
  }
  // The virtual key is vkA whatever the text; the characters passed along are what gets inserted.
  // The release carries none.
  static void type(char const* chars) {
    display().typeKey(true, qKbdEvent::vkA, chars, qEvent::kqNone);
    display().typeKey(false, qKbdEvent::vkA, {}, qEvent::kqNone);
  }
  static std::string selectedPart(qComboCtl* c) {
    int start = 0, length = 0;
    c->internalGetEdit()->getSelect(start, length);
    // A start equal to the text's length yields an empty string, as after "Aprx"; a start beyond
    // it would make substr throw.
    return std::string(c->getText()).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  }
  // The middle of the drop button, on the display.
  static qPoint<short> dropButton(qComboCtl* c) {
    auto* data = dynamic_cast<tdatCombo*>(c->getThemeData());
    EXPECT_NE(data, nullptr);
    // Without combo theme data the check above has already failed the test; the empty rectangle
    // lets the helper finish without dereferencing null.
    qRect<short> b = data ? data->button : qRect<short>();
    qPoint<short> p(static_cast<short>(b.left() + b.width() / 2), static_cast<short>(b.top() + b.height() / 2));
    c->parentToDisplay(p);
    return p;
  }
  // The middle of a row of the open list, on the display.
  static qPoint<short> row(qComboCtl* c, int pos) {
    cbList* l = c->internalGetList();
    qRect<short> client = l->clientArea();
    // pos counts from 0 over the whole list, unlike the ids, and must be scrolled into view. With
    // rows 15 high and nothing scrolled, pos 1 gives top + 15 + 7, the middle of the second row.
    int y = client.top() + (pos - l->getFirstVis()) * l->getItemHeight() + l->getItemHeight() / 2;
    qPoint<short> p(static_cast<short>(client.left() + 10), static_cast<short>(y));
    l->parentToDisplay(p);
    return p;
  }

 private:
  RecordingDialog* dlg_ = nullptr;
};

using events = std::vector<int>;
// Keeps the order of the reports. Boxes built in the same test share the id, so their events come
// out mixed in one sequence.
events codes(reports const& log) {
  events all;
  for (auto const& [id, code] : log)
    if (id == kCombo) all.push_back(code);
  return all;
}

}  // namespace

TEST_F(ComboTest, TypingCompletesFromTheFirstItemThatBeginsWithTheText) {
  struct step {
    char const* typed;
    char const* text;
    char const* selected;
  };
  qComboCtl* c = combo({"Apple", "Apricot", "Banana"});
  key(qKbdEvent::vkBackspace);  // the focus selected the (empty) text
  // Matching ignores case and takes over the item's spelling: "a" becomes "Apple" with "pple"
  // selected. Typing "r" over "ple" leaves "Apr", which now fits "Apricot"; "Aprx" fits nothing
  // and stays as typed.
  step const steps[] = {
      {"a", "Apple", "pple"},
      // Each key replaces the completed part.
      {"p", "Apple", "ple"},
      {"r", "Apricot", "icot"},
      {"x", "Aprx", ""},
  };
  for (step const& s : steps) {
    log.clear();
    type(s.typed);
    EXPECT_STREQ(c->getText(), s.text) << s.typed;
    EXPECT_EQ(selectedPart(c), s.selected) << s.typed;
    EXPECT_EQ(codes(log), (events{qComboCtl::evChanged, qComboCtl::evChosen})) << s.typed;
  }
  // Typing "x" matched no item, yet the selection stays on "Apricot". Setting an unmatched text
  // with setText() clears it instead.
  EXPECT_EQ(c->getSelected(), 2u);  // the last completion's item
}

TEST_F(ComboTest, DeletingDoesNotCompleteAgainSoTheTextCanBeShortened) {
  qComboCtl* c = combo({"Apple", "Apricot"});
  type("a");
  type("p");
  ASSERT_STREQ(c->getText(), "Apple");
  key(qKbdEvent::vkBackspace);  // removes the completed "ple"
  EXPECT_STREQ(c->getText(), "Ap");
  // Two more strokes must empty "Ap". Had the first deletion completed again, the text would be
  // back at "Apple" here.
  key(qKbdEvent::vkBackspace);
  key(qKbdEvent::vkBackspace);
  EXPECT_STREQ(c->getText(), "");
}

TEST_F(ComboTest, WithoutCompletionEachKeystrokeOnlyReportsTheChange) {
  qComboCtl* c = combo({"Apple", "Apricot"}, qComboCtl::attrNoCompletion);
  type("a");
  type("p");
  // Still lower case, since no item's spelling has replaced the typed letters.
  EXPECT_STREQ(c->getText(), "ap");
  EXPECT_EQ(codes(log), (events{1, 2, 1, 2}));
}

TEST_F(ComboTest, AListOnlyComboStepsThroughTheItemsWithTheKeys) {
  qComboCtl* c = combo({"Apple", "Apricot", "Banana", "Cherry"}, qComboCtl::attrListOnly);
  c->selectItem(1);
  EXPECT_STREQ(c->getText(), "Apple");
  log.clear();
  key(qKbdEvent::vkDown);
  EXPECT_STREQ(c->getText(), "Apricot");
  EXPECT_EQ(codes(log), (events{qComboCtl::evChanged, qComboCtl::evChosen}));
  // A letter selects by type-ahead.
  log.clear();
  // Type-ahead is driven with the letter's own key, vkA + 2 for "c", where type() would send vkA.
  // The selection jumps from "Apricot" past "Banana".
  display().typeKey(true, static_cast<qKbdEvent::qVirtkey>(qKbdEvent::vkA + ('c' - 'a')), "c", qEvent::kqNone);
  EXPECT_STREQ(c->getText(), "Cherry");
  EXPECT_EQ(codes(log), (events{qComboCtl::evChanged, qComboCtl::evChosen}));
  // The text cannot be typed over.
  EXPECT_TRUE(c->internalGetEdit()->getTrueAttrib() & qEnhEditCtl::attrReadOnly);
}

TEST_F(ComboTest, TheListOpensFiveRowsHighWithTheItemBeforeTheSelectionOnTop) {
  qComboCtl* c = combo({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"});
  c->selectItem(4);
  c->internalShowList();
  cbList* l = c->internalGetList();
  EXPECT_TRUE(l->isVisible());
  // Id 4 sits at position 3, so the first visible position is 2, "Three".
  EXPECT_EQ(l->getFirstVis(), 2);
  int fontHeight = app().getDefaultFont()->getHeight();
  // Eight items still give five rows: with a font 15 high, 6 + 5 * 15 = 81. The width is the box's
  // 200 less 4.
  EXPECT_EQ(l->getSize(), (qSize<short>(196, static_cast<short>(6 + 5 * fontHeight))));
  // selectItem() ran after combo() emptied the log, so this also shows that selecting from code
  // reports nothing.
  EXPECT_EQ(codes(log), (events{qComboCtl::evOpening, qComboCtl::evOpened}));
  // Just below the edit part, at its left edge.
  qPoint<short> edit = c->internalGetEdit()->getPosition();
  // Positions are relative to the parent, while the list is placed in display coordinates, so the
  // edit part's corner is converted before comparing.
  c->internalGetEdit()->parentToDisplay(edit);
  EXPECT_EQ(l->getPosition(), (qPoint<short>(edit.x(), static_cast<short>(edit.y() + c->internalGetEdit()->getSize().height()))));
  // With no items the list is one row high.
  qComboCtl* empty = combo({}, 0, {20, 80, 200, 24});
  empty->internalShowList();
  EXPECT_EQ(empty->internalGetList()->getSize().height(), 6 + fontHeight);
}

TEST_F(ComboTest, NearTheBottomOfTheDisplayTheListOpensAbove) {
  // Puts the box's top at 380 + 60 = 440 on the display.
  dlg()->setPosition({20, 380});
  qComboCtl* c = combo({"One", "Two", "Three"}, 0, {20, 60, 200, 24});
  c->internalShowList();
  cbList* l = c->internalGetList();
  qPoint<short> edit = c->internalGetEdit()->getPosition();
  c->internalGetEdit()->parentToDisplay(edit);
  // The list's bottom edge touches the top of the edit part.
  EXPECT_EQ(l->getPosition().y(), edit.y() - l->getSize().height());
}

TEST_F(ComboTest, AClickOnTheButtonOpensTheListAndAClickOnAnItemChoosesIt) {
  qComboCtl* c = combo({"Red", "Green", "Blue"});
  click(dropButton(c));
  ASSERT_TRUE(c->isListOpen());
  EXPECT_EQ(codes(log), (events{qComboCtl::evOpening, qComboCtl::evOpened}));
  pass();
  log.clear();
  click(row(c, 1));
  EXPECT_FALSE(c->isListOpen());
  EXPECT_STREQ(c->getText(), "Green");
  EXPECT_EQ(c->getSelected(), 2u);
  // evClosed precedes evChosen, so the list is already shut when the choice is reported.
  EXPECT_EQ(codes(log), (events{qComboCtl::evChanged, qComboCtl::evClosed, qComboCtl::evChosen}));
  EXPECT_TRUE(c->hasFocus());
  // The button again opens it; once more closes it.
  log.clear();
  click(dropButton(c));
  click(dropButton(c));
  EXPECT_FALSE(c->isListOpen());
  // Closing with the button chooses nothing, hence no evChanged or evChosen.
  EXPECT_EQ(codes(log), (events{qComboCtl::evOpening, qComboCtl::evOpened, qComboCtl::evClosed}));
}

TEST_F(ComboTest, EscapeClosesTheListAndRestoresTheSelectionThatMatchesTheText) {
  qComboCtl* c = combo({"Red", "Green", "Blue"});
  c->setText("Green");
  EXPECT_EQ(c->getSelected(), 2u);
  c->internalShowList();
  // The list needs the focus for the Down key to move its selection, here from id 2 to 3.
  c->internalGetList()->grabFocus();
  key(qKbdEvent::vkDown);
  EXPECT_EQ(c->getSelected(), 3u);
  log.clear();
  key(qKbdEvent::vkEscape);
  EXPECT_FALSE(c->isListOpen());
  EXPECT_EQ(codes(log), (events{qComboCtl::evClosed}));
  // The selection is found again from the text, which still reads "Green", undoing the step to
  // "Blue".
  EXPECT_EQ(c->getSelected(), 2u);
  EXPECT_STREQ(c->getText(), "Green");
  // A text no item has leaves nothing selected.
  c->setText("Purple");
  EXPECT_EQ(c->getSelected(), 0u);
}

TEST_F(ComboTest, DisablingClosesAnOpenListAndDeletingTheComboTakesItsList) {
  qComboCtl* c = combo({"Red", "Green"});
  c->internalShowList();
  log.clear();
  c->setEnabled(false);
  EXPECT_FALSE(c->isListOpen());
  EXPECT_EQ(codes(log), (events{qComboCtl::evClosed}));
  EXPECT_FALSE(c->internalGetEdit()->isEnabled());
  c->setEnabled(true);
  c->internalShowList();
  // Counted while the list is open. The list is a display layer of its own and the box lies inside
  // the dialog, so deleting the box must lower the count by exactly one.
  int before = displayLayers();
  delete c;
  pass();
  EXPECT_EQ(displayLayers(), before - 1);  // the list left the display with it
  key(qKbdEvent::vkDown);                  // nothing modal is left behind
}

TEST_F(ComboTest, RightAndCentredExcludeEachOtherAndReachTheEditPart) {
  qComboCtl* c = combo({}, qComboCtl::attrRight);
  // Reads the edit part's attributes afresh on every call, reduced to the two alignment bits, so
  // equality with one of them proves the other is off.
  auto engine = [&] { return c->internalGetEdit()->getTrueAttrib() & (qEnhEditCtl::attrRight | qEnhEditCtl::attrCentred); };
  EXPECT_EQ(engine(), qEnhEditCtl::attrRight);
  c->setAttrib(qComboCtl::attrCentred);
  EXPECT_EQ(engine(), qEnhEditCtl::attrCentred);
  EXPECT_EQ(c->getAttrib() & 0x6, qComboCtl::attrCentred);
  c->clearAttrib(qComboCtl::attrCentred);
  // Clearing the centring does not bring back the earlier right alignment.
  EXPECT_EQ(engine(), 0u);
}

TEST_F(ComboTest, ComboBoxesInTheirStatesMatchTheirGoldenPicture) {
  RecordingDialog* d = dlg();
  d->setText("Combo boxes");
  qComboCtl* plain = combo({"Apple", "Apricot", "Banana"}, 0, {20, 40, 160, 24});
  plain->setText("Banana");
  qComboCtl* off = combo({"Disabled"}, 0, {20, 76, 160, 24});
  off->selectItem(1);
  off->setEnabled(false);
  qComboCtl* listOnly = combo({"List only", "Second"}, qComboCtl::attrListOnly, {20, 112, 160, 24});
  listOnly->selectItem(1);
  qComboCtl* open = combo({"One", "Two", "Three", "Four", "Five", "Six", "Seven"}, qComboCtl::attrRight,
                          {200, 40, 160, 24});
  open->selectItem(3);
  // Opened last, because building another box would move the focus away from this one.
  click(dropButton(open));
  pass();
  golden::expectMatches(*display().frame(), "ui_combo_boxes");
}

}  // namespace ui_combo_test
