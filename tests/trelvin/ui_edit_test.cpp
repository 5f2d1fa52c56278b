// Edit fields, text displays and numeric fields driven with scripted keys
// on the headless display and the driven clock: the edit field's own
// attribute encoding, stepping and typing a number within its range, where
// the theme puts the caret and the text, and how they look.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "golden.h"
#include "qEditCtl.h"
#include "qFont.h"
#include "qNumEdit.h"
#include "qSlider.h"
#include "ui_fixture.h"

namespace ui_edit_test {

using namespace qSh;

namespace {

constexpr qColorSpec kInk(0xFF000000u);
// The comparisons look at the low eight bits alone, so other bits a control may carry in its
// attributes do not disturb them.
constexpr uint32_t kLowBits = 0xFF;

// Gives the tests one shared dialog, built on the first call of dlg(), and puts their controls
// into it. Tests that run through rows delete the control at the end of each row, because the next
// one takes the same id and the same place.
class EditTest : public UiClockTest {
 public:
  RecordingDialog* dlg() {
    if (!dlg_) dlg_ = dialog({20, 20, 400, 300});
    return dlg_;
  }
  // The attributes are in qEditCtl's own encoding, not the engine's. Tests that need engine bits
  // build a qEnhEditCtl directly.
  qEditCtl* edit(char const* text, unsigned long attributes, qRect<short> bounds = {10, 30, 200, 26}) {
    return new qEditCtl(10, dlg(), 0, bounds, text, kInk, attributes, qColorSpec(0u), nullptr);
  }
  // A numeric field from minimum to maximum, focused.
  qNumEdit* number(int value, int maximum, int minimum, int increment = 1, int bigIncrement = 3) {
    // The constructor takes the value first, then the maximum, then the minimum; swapped bounds
    // would still compile.
    auto* n = new qNumEdit(20, dlg(), 0, {10, 30, 80, 24}, kInk, increment, bigIncrement, value, maximum, minimum,
                           qColorSpec(0u), nullptr);
    // Something else to take the focus with Tab.
    push(dlg(), 21, {10, 70, 80, 24});
    dlg()->setFocus(n);
    // Drops whatever building and focusing reported, so a test sees just the reports its own keys
    // cause.
    log.clear();
    return n;
  }
  // The key code is vkA whatever the text: the field takes its characters from the string that
  // comes with the key-down, so digits can be typed this way too.
  static void type(char const* chars) {
    display().typeKey(true, qKbdEvent::vkA, chars, qEvent::kqNone);
    display().typeKey(false, qKbdEvent::vkA, {}, qEvent::kqNone);
  }
  static int textWidth(char const* text) {
    return app().getDefaultFont()->getWidth(text, static_cast<int>(std::strlen(text)), 0);
  }

 private:
  RecordingDialog* dlg_ = nullptr;
};

}  // namespace

// The given bits are translated on the way in, and getAttrib translates them back, while
// getTrueAttrib shows what the engine holds. For example 0x09 is 0x01, right-aligned, plus 0x08,
// digits only; it is reported as 0x09 again but stored as the engine's two bits.
TEST_F(EditTest, EditBitsAreReportedInTheirOwnEncodingAndStoredAsEngineBits) {
  struct row {
    unsigned long given;
    uint32_t reported, stored;
  };
  row const rows[] = {
      {0x01, 0x01, qEnhEditCtl::attrRight},
      // A multi-line password field reports the engine's multi-line bit too.
      {0x22, 0x62, qEnhEditCtl::attrPassword | qEnhEditCtl::attrMultiLine},
      {0x09, 0x09, qEnhEditCtl::attrRight | qEnhEditCtl::attrDigitsOnly},
      {0x14, 0x14, qEnhEditCtl::attrUpperCase | qEnhEditCtl::attrReadOnly},
      {0x80, 0x80, qEnhEditCtl::attrNoScrollBars},
  };
  for (row const& r : rows) {
    qEditCtl* e = edit("text", r.given);
    EXPECT_EQ(e->getAttrib() & kLowBits, r.reported) << std::hex << r.given;
    EXPECT_EQ(e->getTrueAttrib() & kLowBits, r.stored) << std::hex << r.given;
    delete e;
  }
}

TEST_F(EditTest, ClearingTakesTheLowBitsAsEngineBits) {
  // 0x02 is the engine's centring bit: the password stays.
  qEditCtl* e = edit("abc", qEditCtl::editPassword);
  // The qualified call goes past the edit encoding and adds the engine's centring bit beside the
  // password bit. The two calls of clearAttrib then remove one each: 0x02 the centring, 0x04 the
  // password.
  e->qEnhEditCtl::setAttrib(qEnhEditCtl::attrCentred);
  e->clearAttrib(0x02);
  EXPECT_EQ(e->getTrueAttrib() & kLowBits, qEnhEditCtl::attrPassword);
  e->clearAttrib(0x04);
  EXPECT_EQ(e->getTrueAttrib() & kLowBits, 0u);
  // Setting goes through the edit encoding again.
  e->setAttrib(qEditCtl::editReadOnly);
  EXPECT_EQ(e->getTrueAttrib() & kLowBits, qEnhEditCtl::attrReadOnly);
}

TEST_F(EditTest, ATextDisplayIsReadOnlyAndMultiLineWhateverItIsGiven) {
  auto* t = new qTextCtl(11, dlg(), 0, {10, 30, 200, 60}, "shown", kInk, 0, qColorSpec(0u), nullptr);
  EXPECT_EQ(t->getCtlType(), qCtl::ctText);
  EXPECT_EQ(t->getTrueAttrib() & kLowBits, qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine);
  dlg()->setFocus(t);
  type("x");
  EXPECT_STREQ(t->getText(), "shown");
}

TEST_F(EditTest, StepKeysKeepTheNumberInItsRange) {
  qNumEdit* n = number(9, 10, 0);
  struct row {
    qKbdEvent::qVirtkey key;
    qEvent::keyQualState keys;
    int value, event;
  };
  // The rows build on each other and cannot be reordered. From 9 the small step is 1 and the big
  // one 3, in a range of 0 to 10: Page Up takes 0 to 3, Shift+Up 3 to 6, Down 6 to 5, Shift+Down 5
  // to 2. Page Down then asks for -1 and stops at 0, but still reports evPageDown; evMinimum
  // belongs to Shift+Page Down.
  row const rows[] = {
      {qKbdEvent::vkUp, qEvent::kqNone, 10, qNumEdit::evStepUp},
      // At the maximum the step still reports.
      {qKbdEvent::vkUp, qEvent::kqNone, 10, qNumEdit::evStepUp},
      {qKbdEvent::vkPageDown, qEvent::kqShift, 0, qNumEdit::evMinimum},
      {qKbdEvent::vkPageUp, qEvent::kqNone, 3, qNumEdit::evPageUp},
      {qKbdEvent::vkUp, qEvent::kqShift, 6, qNumEdit::evPageUp},
      {qKbdEvent::vkDown, qEvent::kqNone, 5, qNumEdit::evStepDown},
      {qKbdEvent::vkDown, qEvent::kqShift, 2, qNumEdit::evPageDown},
      {qKbdEvent::vkPageDown, qEvent::kqNone, 0, qNumEdit::evPageDown},
      {qKbdEvent::vkPageUp, qEvent::kqShift, 10, qNumEdit::evMaximum},
  };
  for (row const& r : rows) {
    log.clear();
    key(r.key, r.keys);
    EXPECT_EQ(n->getValue(), r.value) << r.key << " " << r.keys;
    EXPECT_EQ(std::string(n->internalGetEdit()->getText()), std::to_string(r.value));
    EXPECT_EQ(log, (reports{{20, r.event}})) << r.key << " " << r.keys;
  }
}

TEST_F(EditTest, TheArrowsStepTheValueAndConfirmIt) {
  qNumEdit* n = number(4, 10, 0);
  pass();
  qMiniScroll* arrows = n->internalGetMini();
  arrows->internalCalcLayout();
  qRect<short> incr = arrows->internalParts().incr;
  // The part lies in the numeric field's coordinates, the arrows' parent.
  qPoint<short> p(static_cast<short>(incr.left() + incr.width() / 2), static_cast<short>(incr.top() + incr.height() / 2));
  // Changes p in place into display coordinates, which click() takes. Unlike a step with the keys,
  // a click on an arrow also reports evConfirmed.
  arrows->parentToDisplay(p);
  click(p);
  EXPECT_EQ(n->getValue(), 5);
  EXPECT_STREQ(n->internalGetEdit()->getText(), "5");
  EXPECT_EQ(log, (reports{{20, qNumEdit::evStepUp}, {20, qNumEdit::evConfirmed}}));
}

TEST_F(EditTest, ATypedNumberCountsLimitedAndTheFieldShowsItOnLeaving) {
  struct row {
    char const* name;
    int value, maximum, minimum;
    char const* typed;
    int held;            // the value while the field still shows what was typed
    char const* shown;   // the field's text once the focus left
  };
  // The value is limited after each digit, while the text stays as typed until the focus leaves.
  // Typing 12 into a range of 10 to 20 passes through 1, which counts as 10, before it reaches 12.
  // Eleven nines do not overflow but count as the maximum.
  row const rows[] = {
      {"above the maximum", 5, 20, 0, "25", 20, "20"},
      {"below the minimum while typing, then inside", 15, 20, 10, "12", 12, "12"},
      {"below the minimum", 15, 20, 10, "3", 10, "10"},
      {"too many digits for an int", 5, 100, 0, "99999999999", 100, "100"},
  };
  for (row const& r : rows) {
    qNumEdit* n = number(r.value, r.maximum, r.minimum);
    // The focus selects the whole field, so the first digit replaces it.
    for (char const* c = r.typed; *c; ++c) {
      char one[2] = {*c, 0};
      type(one);
    }
    EXPECT_EQ(n->getValue(), r.held) << r.name;
    EXPECT_STREQ(n->internalGetEdit()->getText(), r.typed) << r.name;
    key(qKbdEvent::vkTab);
    EXPECT_STREQ(n->internalGetEdit()->getText(), r.shown) << r.name;
    EXPECT_EQ(n->getValue(), r.held) << r.name;
    // Steps go on from the limited value.
    dlg()->setFocus(n);
    // The step starts from the limited value, not from the typed digits: 25 was held as 20 and
    // goes to 19, while 3 was held as 10, the minimum, and stays there.
    key(qKbdEvent::vkDown);
    EXPECT_EQ(n->getValue(), std::max(r.minimum, r.held - 1)) << r.name;
    delete n;
    // number() adds a button 21 on each call. Without this the buttons of earlier rows would pile
    // up in the dialog and the id would no longer name one control.
    delete dlg()->getCtl(21);
  }
}

TEST_F(EditTest, TypingReportsAChangedValueAndConfirmsEachKey) {
  number(5, 100, 0);
  type("4");
  type("2");
  // Each digit: the value changed (7), then the key was handled (8).
  EXPECT_EQ(log, (reports{{20, qNumEdit::evTyped},
                          {20, qNumEdit::evConfirmed},
                          {20, qNumEdit::evTyped},
                          {20, qNumEdit::evConfirmed}}));
  log.clear();
  // 42 lies inside the range, so leaving the field has nothing to correct and reports the lost
  // focus alone.
  key(qKbdEvent::vkTab);
  EXPECT_EQ(log, (reports{{20, qNumEdit::evFocusLost}}));
}

TEST_F(EditTest, AnEmptiedFieldTakesTheMinimumWhenLeft) {
  qNumEdit* n = number(7, 10, 2);
  // One Backspace is enough, because the focus has selected the whole field. An empty field has no
  // number to limit, so leaving it falls back to the minimum.
  key(qKbdEvent::vkBackspace);
  EXPECT_STREQ(n->internalGetEdit()->getText(), "");
  key(qKbdEvent::vkTab);
  EXPECT_STREQ(n->internalGetEdit()->getText(), "2");
  EXPECT_EQ(n->getValue(), 2);
}

TEST_F(EditTest, NewBoundsLimitTheValueAndSetValueStoresItAsItIs) {
  qNumEdit* n = number(8, 10, 0);
  n->setMax(5);
  EXPECT_EQ(n->getValue(), 5);
  EXPECT_STREQ(n->internalGetEdit()->getText(), "5");
  n->setMin(7);  // the bounds cross: the maximum wins
  EXPECT_EQ(n->getValue(), 5);
  // setMax and setMin limit the value they find, but setValue does not: 42 is stored and shown
  // although limit(42) gives 5. A caller that wants a value in range has to pass it through
  // limit() first.
  n->setValue(42);
  EXPECT_EQ(n->getValue(), 42);
  EXPECT_STREQ(n->internalGetEdit()->getText(), "42");
  EXPECT_EQ(n->limit(42), 5);
  // Setting it is no typing.
  EXPECT_TRUE(log.empty());
}

// Both attributes are needed, read-only and multi-line. Leading declarations that open with "<!"
// are skipped, however many there are in these rows; the first tag after them must be html, in
// whatever letter case. A html tag further in, as after body, does not count.
TEST_F(EditTest, OnlyAReadOnlyMultiLineControlWhoseFirstTagIsHtmlIsAPage) {
  struct row {
    uint32_t attributes;
    char const* text;
    bool html;
  };
  constexpr uint32_t display = qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine;
  row const rows[] = {
      {display, "<!DOCTYPE page><HTML><body>x</body></HTML>", true},
      {qEnhEditCtl::attrReadOnly, "<!DOCTYPE page><HTML><body>x</body></HTML>", false},
      {display, "<body><html></html></body>", false},
      {display, "<!a><!b><HtMl>", true},
      {display, "plain text", false},
      {display, "<htm>", false},
  };
  for (row const& r : rows) {
    auto* e = new qEnhEditCtl(12, dlg(), 0, {10, 30, 200, 60}, "", kInk, r.attributes, qColorSpec(0u), nullptr);
    // The text to judge is passed in, so the control itself is built empty and serves for its
    // attributes.
    EXPECT_EQ(qCtl::stdTheme->isHTML(e, r.text), r.html) << r.text;
    delete e;
  }
}

TEST_F(EditTest, TheCaretStandsWhereTheTextAndItsJustificationSay) {
  struct row {
    char const* name;
    char const* text;
    uint32_t attributes;
    int caret;  // offset, or -1 for the end
    // The caret's x in the control as a function of the text area.
    int (*expectedX)(qRect<short> const& area, char const* text);
  };
  row const rows[] = {
      {"empty, left", "", 0, 0, [](qRect<short> const& a, char const*) { return a.left() - 1; }},
      {"empty, right", "", qEnhEditCtl::attrRight, 0, [](qRect<short> const& a, char const*) { return a.right() - 3; }},
      {"empty, centred", "", qEnhEditCtl::attrCentred, 0,
       [](qRect<short> const& a, char const*) { return a.left() + a.width() / 2 - 1; }},
      {"centred text, caret before it", "Centre", qEnhEditCtl::attrCentred, 0,
       [](qRect<short> const& a, char const* t) { return a.left() + (a.width() - textWidth(t)) / 2 - 1; }},
      {"right-aligned, caret inside", "Right", qEnhEditCtl::attrRight, 2,
       [](qRect<short> const& a, char const* t) { return a.right() - textWidth(t) + textWidth("Ri") - 1; }},
      {"left, caret at the end", "Left", 0, -1,
       [](qRect<short> const& a, char const* t) { return a.left() + textWidth(t) - 1; }},
  };
  for (row const& r : rows) {
    auto* e = new qEnhEditCtl(12, dlg(), 0, {10, 30, 200, 26}, r.text, kInk, r.attributes, qColorSpec(0u), nullptr);
    dlg()->setFocus(e);
    // A selection of length 0 is a bare caret at that offset.
    e->setSelect(r.caret < 0 ? static_cast<int>(std::strlen(r.text)) : r.caret, 0);
    pass();
    ASSERT_NE(e->getCarat(), nullptr) << r.name;
    qRect<short> area = e->textArea();
    qRect<short> caret = e->getCarat()->getBounds();
    EXPECT_EQ(caret.left(), r.expectedX(area, r.text)) << r.name;
    EXPECT_EQ(caret.top(), area.top()) << r.name;
    EXPECT_EQ(caret.width(), 2) << r.name;
    EXPECT_EQ(caret.height(), app().getDefaultFont()->getHeight()) << r.name;
    delete e;
  }
}

TEST_F(EditTest, APasswordFieldShowsOneStarPerCharacter) {
  // The same field twice, one holding a password and one the stars
  // themselves: their pixels agree.
  qEditCtl* secret = edit("hello", qEditCtl::editPassword, {10, 30, 160, 26});
  qEditCtl* stars = edit("*****", 0, {10, 70, 160, 26});
  (void)secret;
  (void)stars;
  pass();
  qBitmap const& frame = *display().frame();
  int differing = 0;
  qPoint<short> corner = dlg()->getPosition();
  for (short y = 0; y < 26; ++y)
    for (short x = 0; x < 160; ++x) {
      qPoint<short> a(static_cast<short>(corner.x() + 10 + x), static_cast<short>(corner.y() + 30 + y));
      // The second field has the same size and lies 40 pixels lower, at 70 instead of 30, so each
      // pixel is compared with the one 40 below it.
      qPoint<short> b(a.x(), static_cast<short>(a.y() + 40));
      differing += frame.getPixel(a) != frame.getPixel(b);
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(EditTest, ALongTextDisplayGetsAWorkingScrollBarAndTheLayoutMakesRoomForIt) {
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "Line " + std::to_string(i) + "\n";
  auto* tall = new qTextCtl(11, dlg(), 0, {10, 30, 200, 80}, lines.c_str(), kInk, 0, qColorSpec(0u), nullptr);
  // Both displays have a bar. Whether the text overflows decides just if the bar is enabled:
  // twenty lines do not fit into 80 pixels, one line does.
  auto* shortText = new qTextCtl(12, dlg(), 0, {220, 30, 150, 80}, "One line", kInk, 0, qColorSpec(0u), nullptr);
  ASSERT_NE(tall->internalGetVScroll(), nullptr);
  ASSERT_NE(shortText->internalGetVScroll(), nullptr);
  EXPECT_TRUE(tall->internalGetVScroll()->isEnabled());
  EXPECT_FALSE(shortText->internalGetVScroll()->isEnabled());
  // A text display's thin frame: 2 + 1 on each side, and the bar's width on the right.
  EXPECT_EQ(tall->getInset(),
            qInset<short>(3, 3, static_cast<short>(3 + tall->internalGetVScroll()->getSize().width()), 3));
  // A bordered one-line field: no bar.
  EXPECT_EQ(edit("x", 0)->getInset(), qInset<short>(6, 6, 4, 6));
}

TEST_F(EditTest, ClicksOnATextDisplaysScrollBarScrollItsLines) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "Line " + std::to_string(i) + "\n";
  auto* text = new qTextCtl(11, dlg(), 0, {10, 30, 200, 100}, lines.c_str(), kInk, 0, qColorSpec(0u), nullptr);
  pass();
  // The bar stands inside the thin frame (3 pixels) on the right, as wide
  // as the inset leaves beside the frame; its arrows are square.
  short frame = 3, bar = static_cast<short>(text->getInset().right() - frame);
  ASSERT_GT(bar, 0);
  // The middle of the bar. With a bar 15 wide x is 200 - 3 - 7 = 190, the down arrow is clicked at
  // y = 90, and the track at 80 and 20, each just inside the arrow next to it.
  short x = static_cast<short>(text->getSize().width() - frame - bar / 2);
  short bottom = static_cast<short>(text->getSize().height() - frame);
  auto clickAt = [&](short y) {
    click(at(text, x, y));
    pass();
  };
  clickAt(static_cast<short>(bottom - bar / 2));  // the down arrow
  EXPECT_EQ(text->internalGetFirstRow(), 1);
  clickAt(static_cast<short>(frame + bar / 2));  // the up arrow
  EXPECT_EQ(text->internalGetFirstRow(), 0);
  clickAt(static_cast<short>(bottom - bar - 2));  // the track below the thumb
  int afterPage = text->internalGetFirstRow();
  EXPECT_GT(afterPage, 1);
  // This relies on the page click before it: that moved the thumb down and left free track under
  // the up arrow.
  clickAt(static_cast<short>(frame + bar + 2));  // the track above the thumb
  EXPECT_LT(text->internalGetFirstRow(), afterPage);
}

TEST_F(EditTest, EditTextAndNumericFieldsInTheirStatesMatchTheirGoldenPicture) {
  RecordingDialog* d = dlg();
  d->setText("Edit fields");
  qColorSpec inherit(0u);
  new qEditCtl(1, d, 0, {10, 30, 180, 26}, "Plain field", kInk, 0, inherit, nullptr);
  auto* off = new qEditCtl(2, d, 0, {10, 62, 180, 26}, "Disabled field", kInk, 0, inherit, nullptr);
  off->setEnabled(false);
  new qEditCtl(3, d, 0, {10, 94, 180, 26}, "secret", kInk, qEditCtl::editPassword, inherit, nullptr);
  new qEditCtl(4, d, 0, {10, 126, 180, 26}, "Right", kInk, qEditCtl::editRight, inherit, nullptr);
  auto* focused = new qEditCtl(5, d, 0, {10, 158, 180, 26}, "Caret here", kInk, 0, inherit, nullptr);
  new qEditCtl(6, d, 0, {10, 190, 180, 26}, "READ ONLY", kInk, qEditCtl::editReadOnly, inherit, nullptr);
  auto* coloured =
      new qTextCtl(7, d, 0, {200, 30, 190, 90}, "", kInk, qEnhEditCtl::attrCentred, inherit, nullptr);
  // The text is put together in runs because the constructor takes one text colour and one
  // background for the whole text.
  coloured->insertText("A text display ", -1, 0);
  coloured->insertText("in red", -1, 0, qColorSpec(0xFFC00000u));
  coloured->insertText(" and ", -1, 0);
  coloured->insertText("on yellow", -1, 0, kInk, qColorSpec(0xFFFFFF00u));
  coloured->insertText(", centred and broken into lines.", -1, 0);
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += "Row " + std::to_string(i) + "\n";
  new qTextCtl(8, d, 0, {200, 126, 190, 60}, lines.c_str(), kInk, 0, inherit, nullptr);
  new qNumEdit(9, d, 0, {200, 192, 80, 24}, kInk, 1, 10, 42, 100, 0, inherit, nullptr);
  auto* offNumber = new qNumEdit(10, d, 0, {290, 192, 80, 24}, kInk, 1, 10, 7, 100, 0, inherit, nullptr);
  offNumber->setEnabled(false);
  d->setFocus(focused);
  focused->setSelect(5, 0);
  pass();
  // Compared before the multi-line field is added. The second picture shows the same dialog, so a
  // change to the controls above alters both.
  golden::expectMatches(*display().frame(), "ui_edit_controls");
  // A selection across two lines of a multi-line field, inverted.
  auto* multi = new qEditCtl(11, d, 0, {10, 222, 180, 60}, "First line\nSecond line", kInk,
                             qEditCtl::editMultiLine, inherit, nullptr);
  d->setFocus(multi);
  // Ten characters from offset 6: "line", the line break, which counts as one, and "Secon". The
  // selection therefore ends inside the second line.
  multi->setSelect(6, 10);
  pass();
  golden::expectMatches(*display().frame(), "ui_edit_selection");
}

}  // namespace ui_edit_test
