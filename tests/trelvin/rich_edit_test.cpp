// The rich text edit control driven as a person drives it: keystroke
// scripts give text and selection, the clipboard holds what other programs
// see, find runs both ways, the mouse selects and drags.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "qEnhEditCtl.h"
#include "qFileSystem.h"
#include "qFont.h"
#include "qFrameworkDialogs.h"
#include "qHTMLDrawState.h"
#include "qHTMLNode.h"
#include "qPopup.h"
#include "qSlider.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace rich_edit_test {

using namespace qSh;

namespace {

constexpr uint32_t kMulti = qEnhEditCtl::attrMultiLine;
constexpr uint32_t kSingle = 0;
constexpr qColorSpec kRed(0xFFFF0000u), kBlue(0xFF0000FFu), kYellow(0xFFFFFF00u);

// An edit control that counts the find-finished messages.
class TestEdit : public qEnhEditCtl {
 public:
  using qEnhEditCtl::qEnhEditCtl;
  // Replaces the base handling, so a search that runs out only raises the counter and opens no
  // notice. The test of the notice itself creates a plain qEnhEditCtl for this reason.
  void FindDone() override { ++findDone; }
  int findDone = 0;
};

struct step {
  qKbdEvent::qVirtkey key;
  qEvent::keyQualState keys;
  std::string chars;
};

// A script is words: a key name with optional prefixes S- (Shift) and C-
// (Control), or 'text' typed as the characters of one key press.
std::vector<step> parseScript(std::string const& script) {
  // Names match exactly and case matters. The letter keys are offsets from vkA, such as vkA + 21
  // for v, which assumes the letter codes are consecutive; a new letter in a script needs its own
  // row here.
  static const std::pair<char const*, qKbdEvent::qVirtkey> kNames[] = {
      {"Left", qKbdEvent::vkLeft},   {"Right", qKbdEvent::vkRight},   {"Up", qKbdEvent::vkUp},
      {"Down", qKbdEvent::vkDown},   {"Home", qKbdEvent::vkHome},     {"End", qKbdEvent::vkEnd},
      {"Back", qKbdEvent::vkBackspace}, {"Del", qKbdEvent::vkDelete}, {"Ret", qKbdEvent::vkReturn},
      {"PgUp", qKbdEvent::vkPageUp}, {"PgDn", qKbdEvent::vkPageDown},
      {"a", qKbdEvent::vkA}, {"c", qKbdEvent::qVirtkey(qKbdEvent::vkA + 2)}, {"v", qKbdEvent::qVirtkey(qKbdEvent::vkA + 21)},
      {"x", qKbdEvent::qVirtkey(qKbdEvent::vkA + 23)},
  };
  std::vector<step> steps;
  std::istringstream in(script);
  std::string word;
  while (in >> word) {
    if (word.front() == '\'') {
      // Drops the two quotes and sends the rest as one press, so '3a' is a single event with two
      // characters. The stream splits at blanks, so quoted text cannot contain one. vkA is only a
      // carrier: with no qualifier the control acts on the characters.
      steps.push_back({qKbdEvent::vkA, qEvent::kqNone, word.substr(1, word.size() - 2)});
      continue;
    }
    int keys = 0;
    // CS-Home: the dash is at index 2, the prefix CS sets Shift and Control, and erasing three
    // characters leaves Home. A word that ends in its first dash is not split.
    if (auto dash = word.find('-'); dash != std::string::npos && dash + 1 < word.size()) {
      for (char prefix : word.substr(0, dash))
        keys |= prefix == 'S' ? qEvent::kqShift : qEvent::kqControl | qEvent::kqControlBase;
      word.erase(0, dash + 1);
    }
    qKbdEvent::qVirtkey key = qKbdEvent::vkNone;
    for (auto const& [name, k] : kNames)
      if (word == name) key = k;
    EXPECT_NE(key, qKbdEvent::vkNone) << word;
    steps.push_back({key, qEvent::keyQualState(keys), {}});
  }
  return steps;
}

// Fixture that puts edit controls into one dialog and drives them through the display instead of
// calling their key and mouse handlers directly. Key scripts reach whichever control has the
// focus; edit() gives it to the control it makes.
class RichEditTest : public UiTest {
 public:
  TestEdit* edit(char const* text, uint32_t attributes, qRect<short> bounds = {10, 30, 280, 94},
                 qColorSpec colour = qColorSpec(0xFFFFFFFFu)) {
    if (!dlg) dlg = dialog({20, 20, 300, 160});
    // A layer made without width takes its children's size: the control
    // starts a pixel wide at least.
    qRect<short> made(bounds.left(), bounds.top(), std::max<short>(bounds.width(), 1), bounds.height());
    auto* e = new TestEdit(7, dlg, 0, made, text, qColorSpec(0xFF000000u), attributes, colour, nullptr);
    // The theme's frame and scroll bar lie around the text area the test
    // gives: laid out once, the control knows them.
    e->internalCalcLayout();
    qInset<short> in = e->getInset();
    // The bounds passed in name the text area, so the outer rectangle grows by the insets: with a
    // left inset of 3, a text area at 10 starts the control at 7 and adds 3 to its width. The
    // exact text widths in the line tests depend on this.
    e->setBounds({static_cast<short>(bounds.left() - in.left()), static_cast<short>(bounds.top() - in.top()),
                  static_cast<short>(bounds.width() + in.left() + in.right()),
                  static_cast<short>(bounds.height() + in.top() + in.bottom())});
    e->internalCalcLayout();
    // Focus comes last because typed keys go to the focused control. A one-line control selects
    // all its text on gaining focus, so tests set their own selection after edit() returns.
    dlg->setFocus(e);
    return e;
  }
  static void run(std::string const& script) {
    for (step const& s : parseScript(script)) {
      // The press carries the characters and the release none, so each step types its text once.
      display().typeKey(true, s.key, s.chars, s.keys);
      display().typeKey(false, s.key, {}, s.keys);
    }
  }
  // The display position of a point of the text area.
  static qPoint<short> inText(TestEdit* e, short x, short y) {
    qInset<short> in = e->getInset();
    return at(e, static_cast<short>(in.left() + x), static_cast<short>(in.top() + y));
  }
  // Puts the anchor at one offset and the caret at another, with the keys.
  static void select(TestEdit* e, int anchor, int caret) {
    // setSelect takes a start and a length and cannot say on which end the caret sits, so the
    // selection is grown with Shift and the arrows. Anchor 4 and caret 1 send S-Left three times:
    // start 1, length 3, caret at 1. Equal offsets run neither loop.
    e->setSelect(anchor, 0);
    for (int i = anchor; i < caret; ++i) run("S-Right");
    for (int i = anchor; i > caret; --i) run("S-Left");
  }
  static std::string clipboard() {
    std::string text;
    return app().GetClipboard(text) ? text : "<none>";
  }
  static int width(char const* text) { return app().getDefaultFont()->getWidth(text, static_cast<int>(strlen(text)), 0); }
  RecordingDialog* dlg = nullptr;
};

// One keystroke case: the starting text and selection, the script, then the expected text and
// selection. Offsets count characters from the start of the text, with a line break as one; start
// is the lower end whatever the direction, and caretAt tells which end the caret holds.
struct scriptCase {
  char const* name;
  char const* text;
  uint32_t attributes;
  int anchor, caret;
  char const* script;
  char const* expectedText;
  int start, length, caretAt;
};

void PrintTo(scriptCase const& c, std::ostream* out) { *out << c.name; }

class KeystrokeScripts : public RichEditTest, public testing::WithParamInterface<scriptCase> {};

TEST_P(KeystrokeScripts, GiveTextAndSelection) {
  scriptCase const& c = GetParam();
  TestEdit* e = edit(c.text, c.attributes);
  select(e, c.anchor, c.caret);
  run(c.script);
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_STREQ(e->getText(), c.expectedText);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(length, c.length);
  EXPECT_EQ(e->caretOffset(), c.caretAt);
}

constexpr uint32_t kUpper = qEnhEditCtl::attrUpperCase, kDigits = qEnhEditCtl::attrDigitsOnly,
                   kReadOnly = qEnhEditCtl::attrReadOnly;

// Vertical moves use the current column and do not remember a longer one. In abcdef, ab, abcdef
// the lines start at 0, 7 and 10: Down from 5 lands at 9, the end of ab, and Down again at 10 + 2
// = 12, not at 15. Crossing the anchor swaps the ends: with anchor 9, S-Up moves the caret from 10
// to 3 and selects 3 to 9. A digits-only control drops a whole press that contains a letter, so
// '3a' adds nothing and '4' does. Case names become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    RichEdit, KeystrokeScripts,
    testing::Values(
        scriptCase{"TypingReplacesTheSelection", "abcdefgh", kMulti, 2, 5, "'X'", "abXfgh", 3, 0, 3},
        scriptCase{"ShiftLeftSelectsOneLeft", "abcdef", kMulti, 3, 3, "S-Left", "abcdef", 2, 1, 2},
        scriptCase{"ShiftLeftTwiceExtends", "abcdef", kMulti, 3, 3, "S-Left S-Left", "abcdef", 1, 2, 1},
        scriptCase{"ShiftRightSelectsOneRight", "abcdef", kMulti, 3, 3, "S-Right", "abcdef", 3, 1, 4},
        scriptCase{"ShiftLeftShrinksAtTheCaret", "abcdef", kMulti, 1, 4, "S-Left", "abcdef", 1, 2, 3},
        scriptCase{"ShiftRightPastTheAnchorSwaps", "abcdef", kMulti, 3, 2, "S-Right S-Right", "abcdef", 3, 1, 4},
        scriptCase{"LeftCollapsesToTheStart", "abcdef", kMulti, 2, 5, "Left", "abcdef", 2, 0, 2},
        scriptCase{"RightCollapsesToTheEnd", "abcdef", kMulti, 5, 2, "Right", "abcdef", 5, 0, 5},
        scriptCase{"LeftStopsAtTheStart", "abc", kMulti, 0, 0, "Left Left", "abc", 0, 0, 0},
        scriptCase{"RightStopsAtTheEnd", "abc", kMulti, 3, 3, "Right", "abc", 3, 0, 3},
        scriptCase{"ControlShiftHomeKeepsTheFarEnd", "abcdefghij", kMulti, 8, 5, "CS-Home", "abcdefghij", 0, 8, 0},
        scriptCase{"ControlShiftEndFromTheAnchor", "abcdefghij", kMulti, 2, 2, "CS-End", "abcdefghij", 2, 8, 10},
        scriptCase{"ControlHomeCollapses", "abcdefghij", kMulti, 4, 6, "C-Home", "abcdefghij", 0, 0, 0},
        scriptCase{"HomeAndEndOfTheLine", "one two\nthree", kMulti, 10, 10, "Home", "one two\nthree", 8, 0, 8},
        scriptCase{"EndStopsBeforeTheLineBreak", "one two\nthree", kMulti, 1, 1, "End", "one two\nthree", 7, 0, 7},
        scriptCase{"ShiftHomeSelectsToTheLineStart", "one two\nthree", kMulti, 10, 10, "S-Home", "one two\nthree", 8, 2, 8},
        scriptCase{"DownKeepsTheColumnWhereItCan", "abcdef\nab\nabcdef", kMulti, 5, 5, "Down", "abcdef\nab\nabcdef", 9, 0, 9},
        scriptCase{"DownTwiceLandsOnTheShortColumn", "abcdef\nab\nabcdef", kMulti, 5, 5, "Down Down", "abcdef\nab\nabcdef", 12, 0, 12},
        scriptCase{"UpFromTheLastLine", "abcdef\nab\nabcdef", kMulti, 12, 12, "Up Up", "abcdef\nab\nabcdef", 2, 0, 2},
        scriptCase{"ShiftDownSelectsALine", "abcdef\nabcdef", kMulti, 2, 2, "S-Down", "abcdef\nabcdef", 2, 7, 9},
        scriptCase{"ShiftUpPastTheAnchorSwaps", "abcdef\nabcdef", kMulti, 9, 10, "S-Up", "abcdef\nabcdef", 3, 6, 3},
        scriptCase{"ControlRightSkipsWords", "one two  three", kMulti, 0, 0, "C-Right C-Right", "one two  three", 7, 0, 7},
        scriptCase{"ControlLeftSkipsBlanksThenAWord", "one two  three", kMulti, 14, 14, "C-Left C-Left", "one two  three", 4, 0, 4},
        scriptCase{"ControlShiftLeftSelectsAWord", "one two  three", kMulti, 14, 14, "CS-Left", "one two  three", 9, 5, 9},
        scriptCase{"ControlLeftAtALineStartGoesUp", "one\ntwo", kMulti, 4, 4, "C-Left", "one\ntwo", 0, 0, 0},
        scriptCase{"BackspaceDeletesBefore", "abcdef", kMulti, 3, 3, "Back", "abdef", 2, 0, 2},
        scriptCase{"BackspaceAtTheStartDoesNothing", "abc", kMulti, 0, 0, "Back", "abc", 0, 0, 0},
        scriptCase{"BackspaceDeletesTheSelection", "abcdef", kMulti, 1, 4, "Back", "aef", 1, 0, 1},
        scriptCase{"DeleteDeletesAfter", "abcdef", kMulti, 3, 3, "Del", "abcef", 3, 0, 3},
        scriptCase{"DeleteAtTheEndDoesNothing", "abc", kMulti, 3, 3, "Del", "abc", 3, 0, 3},
        scriptCase{"DeleteRemovesTheSelection", "abcdef", kMulti, 4, 1, "Del", "aef", 1, 0, 1},
        scriptCase{"ReturnBreaksAMultiLineText", "abcd", kMulti, 2, 2, "Ret 'x'", "ab\nxcd", 4, 0, 4},
        scriptCase{"ReturnDoesNothingInOneLine", "abcd", kSingle, 2, 2, "Ret", "abcd", 2, 0, 2},
        scriptCase{"UpperCaseAttribute", "ab", kMulti | kUpper, 2, 2, "'c' 'd'", "abCD", 4, 0, 4},
        scriptCase{"DigitsOnlyDropsALetterEvent", "12", kMulti | kDigits, 2, 2, "'3a' '4'", "124", 3, 0, 3},
        scriptCase{"ReadOnlyTakesNoTyping", "abc", kMulti | kReadOnly, 1, 1, "'x' Back Del", "abc", 1, 0, 1},
        scriptCase{"ControlCharactersAreDropped", "ab", kMulti, 2, 2, "'\x01\x7f'", "ab", 2, 0, 2},
        scriptCase{"ControlASelectsEverything", "one\ntwo", kMulti, 2, 2, "C-a", "one\ntwo", 0, 7, 7},
        scriptCase{"ControlAInOneLine", "abcdef", kSingle, 3, 3, "C-a", "abcdef", 0, 6, 6},
        scriptCase{"ControlAOfNothing", "", kSingle, 0, 0, "C-a", "", 0, 0, 0},
        scriptCase{"TypingReplacesAllSelected", "abcdef", kSingle, 3, 3, "C-a 'X'", "X", 1, 0, 1},
        scriptCase{"BackspaceRemovesAllSelected", "abcdef", kSingle, 1, 1, "C-a Back", "", 0, 0, 0},
        scriptCase{"DeleteRemovesAllSelected", "abcdef", kSingle, 6, 6, "C-a Del", "", 0, 0, 0},
        scriptCase{"ReadOnlyTextCanBeSelected", "abc", kMulti | kReadOnly, 1, 1, "C-a", "abc", 0, 3, 3}),
    [](testing::TestParamInfo<scriptCase> const& info) { return std::string(info.param.name); });

TEST_F(RichEditTest, TypingSendsTextChangedThenKeyHandled) {
  TestEdit* e = edit("abcdefgh", kMulti);
  select(e, 2, 5);
  log.clear();
  run("'X'");
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evTextChanged}, {7, qEnhEditCtl::evKeyHandled}}));
}

TEST_F(RichEditTest, ACaretKeyReportsAHandledKeyAndNoTextChange) {
  TestEdit* e = edit("abc", kMulti);
  e->setSelect(1, 0);
  log.clear();
  run("Right");
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evKeyHandled}}));
}

TEST_F(RichEditTest, AParentThatDeletesTheControlOnTheChangeStopsTheKey) {
  TestEdit* e = edit("abc", kMulti);
  e->setSelect(3, 0);
  // The dialog deletes the control while its own key handling is still on the stack. A trailing
  // evKeyHandled would mean the control went on after its deletion, so evTextChanged must be the
  // last entry; e must not be used after this run.
  dlg->deleteOn = qEnhEditCtl::evTextChanged;
  run("'x'");
  EXPECT_EQ(log.back(), (std::pair<unsigned long, int>{7, qEnhEditCtl::evTextChanged}));
}

// ------------------------------------------------------------ lines

struct linesCase {
  char const* name;
  char const* text;
  uint32_t attributes;
  char const* fitting;  // the text area is exactly this wide
  std::vector<int32_t> lines;
};

void PrintTo(linesCase const& c, std::ostream* out) { *out << c.name; }

class LineBreaking : public RichEditTest, public testing::WithParamInterface<linesCase> {};

TEST_P(LineBreaking, GivesTheLineStarts) {
  linesCase const& c = GetParam();
  // Without a fitting text the area is 200 pixels, wide enough that these cases break only at line
  // ends. With one, the area has exactly its width, so a text that just fits must not be broken
  // early.
  short w = c.fitting ? static_cast<short>(width(c.fitting)) : 200;
  TestEdit* e = edit(c.text, c.attributes, {10, 30, w, 90});
  EXPECT_EQ(e->internalGetLines(), c.lines);
}

// A line keeps the break that ends it: in ab, CR, LF, cd the second line starts at 4, after both
// characters. In the width of "abc def " the text breaks at 8, after the blank. A word wider than
// the area is cut every three characters: 0, 3, 6, 9. The empty fitting text gives an area of one
// pixel, where each line still takes one character, so breaking advances. Text ending in a line
// break gets a further line that starts at the text's length, 3.
INSTANTIATE_TEST_SUITE_P(
    RichEdit, LineBreaking,
    testing::Values(linesCase{"EmptyTextHasNoLines", "", kMulti, nullptr, {}},
                    linesCase{"CarriageReturnLineFeedStaysOnItsLine", "ab\r\ncd", kMulti, nullptr, {0, 4}},
                    linesCase{"LoneCarriageReturnBreaks", "ab\rcd", kMulti, nullptr, {0, 3}},
                    linesCase{"BreakAfterTheBlankThatFollowsAWord", "abc def ghi", kMulti, "abc def ", {0, 8}},
                    linesCase{"AWordTooWideIsCut", "abcabcabcab", kMulti, "abc", {0, 3, 6, 9}},
                    linesCase{"ANarrowAreaKeepsOneCharacterALine", "abc", kMulti, "", {0, 1, 2}},
                    linesCase{"OneLineControlsBreakOnlyAtLineEnds", "abc def ghi\njk", kSingle, "abc", {0, 12}},
                    linesCase{"AFinalLineBreakOpensAnEmptyLine", "ab\n", kMulti, nullptr, {0, 3}}),
    [](testing::TestParamInfo<linesCase> const& info) { return std::string(info.param.name); });

TEST_F(RichEditTest, APositionAtAWrappedLineStartIsTheEndOfTheLineBefore) {
  TestEdit* e = edit("abc def ghi", kMulti, {10, 30, static_cast<short>(width("abc def ")), 90});
  e->setSelect(8, 0);
  int startColumn, startLine, endColumn, endLine;
  e->getSelect(startColumn, startLine, endColumn, endLine);
  EXPECT_EQ(std::vector<int>({startColumn, startLine, endColumn, endLine}), std::vector<int>({8, 0, 8, 0}));
  e->setSelect(12, 0);  // past the end: limited
  e->getSelect(startColumn, startLine, endColumn, endLine);
  EXPECT_EQ(std::vector<int>({startColumn, startLine}), std::vector<int>({3, 1}));
}

// ------------------------------------------------------------ colour runs

struct runView {
  uint32_t text, background;
  int start, length;
  bool operator==(runView const&) const = default;
};
std::ostream& operator<<(std::ostream& out, runView const& r) {
  return out << std::hex << r.text << "/" << r.background << std::dec << "@" << r.start << "+" << r.length;
}

std::vector<runView> runsOf(qEnhEditCtl const& e) {
  std::vector<runView> out;
  for (auto const& r : e.colorRuns()) out.push_back({r.text.getRGB(), r.background.getRGB(), r.start, r.length});
  return out;
}

TEST_F(RichEditTest, AColouredInsertionMakesARunThatLaterEditsMove) {
  TestEdit* e = edit("abcd", kMulti);
  e->insertText("xy", 2, 0, kRed);
  EXPECT_EQ(runsOf(*e), (std::vector<runView>{{kRed.getRGB(), 0, 2, 2}}));
  e->insertText("z", 0, 0);
  EXPECT_EQ(runsOf(*e), (std::vector<runView>{{kRed.getRGB(), 0, 3, 2}}));
  // The run covers 3 and 4. From inside it the next change of colour is its end, 5; from 0 it is
  // the start, 3; beyond it there is none. The end is exclusive, so GetColor(5) returns false and
  // leaves the colour at 0.
  EXPECT_EQ(e->GetNextColorPosition(4), 5);
  EXPECT_EQ(e->GetNextColorPosition(0), 3);
  EXPECT_EQ(e->GetNextColorPosition(6), qEnhEditCtl::noNextColor);
  qColorSpec text, background;
  EXPECT_TRUE(e->GetColor(3, text, background));
  EXPECT_EQ(text, kRed);
  EXPECT_FALSE(e->GetColor(5, text, background));
  EXPECT_EQ(text.getRGB(), 0u);
}

struct runCase {
  char const* name;
  int pos, replaced;
  char const* inserted;
  qColorSpec color;
  std::vector<runView> runs;
};

void PrintTo(runCase const& c, std::ostream* out) { *out << c.name; }

class ColourRunEdits : public RichEditTest, public testing::WithParamInterface<runCase> {};

// "abcdefghij" with a red run over c-f (2 to 6) and a blue one over i-j (8 to 10).
TEST_P(ColourRunEdits, SplitMoveOrDropRuns) {
  runCase const& c = GetParam();
  // Position -1 appends, so the text grows piece by piece and only the coloured pieces leave runs.
  // The check on the text guards the offsets that the cases count from.
  TestEdit* e = edit("ab", kMulti);
  e->insertText("cdef", -1, 0, kRed);
  e->insertText("gh", -1, 0);
  e->insertText("ij", -1, 0, kBlue);
  ASSERT_STREQ(e->getText(), "abcdefghij");
  e->insertText(c.inserted, c.pos, c.replaced, c.color);
  EXPECT_EQ(runsOf(*e), c.runs);
}

constexpr uint32_t R = 0xFFFF0000u, B = 0xFF0000FFu, Y = 0xFFFFFF00u;
// Text after the replaced range moves by inserted minus removed characters. Replacing 2 characters
// at 3 with X shifts by -1: red 2 to 6 leaves a head at 2 of length 1 and a tail, once at 5, now
// at 4; blue goes from 8 to 7. Replacing 1 to 4 with XY keeps the red tail 4 to 6, now at 3. An
// insertion exactly at a run's start pushes the run, and one at its end leaves it as it is, so
// plain text does not join a run at its edge.
INSTANTIATE_TEST_SUITE_P(
    RichEdit, ColourRunEdits,
    testing::Values(
        runCase{"InsertBeforeMovesBoth", 0, 0, "XY", 0u, {{R, 0, 4, 4}, {B, 0, 10, 2}}},
        runCase{"InsertInsideARunSplitsIt", 4, 0, "XY", 0u, {{R, 0, 2, 2}, {R, 0, 6, 2}, {B, 0, 10, 2}}},
        runCase{"ReplaceInsideARunSplitsIt", 3, 2, "X", 0u, {{R, 0, 2, 1}, {R, 0, 4, 1}, {B, 0, 7, 2}}},
        runCase{"AColouredInsertInsideARunSitsBetweenItsParts", 4, 0, "X", kYellow,
                {{R, 0, 2, 2}, {Y, 0, 4, 1}, {R, 0, 5, 2}, {B, 0, 9, 2}}},
        runCase{"ReplacingTheRunsEndCutsIt", 4, 3, "", 0u, {{R, 0, 2, 2}, {B, 0, 5, 2}}},
        runCase{"ReplacingTheRunsStartKeepsItsTail", 1, 3, "XY", 0u, {{R, 0, 3, 2}, {B, 0, 7, 2}}},
        runCase{"ARunInsideTheReplacedRangeGoes", 1, 6, "", 0u, {{B, 0, 2, 2}}},
        runCase{"InsertAtARunStartPushesIt", 8, 0, "X", 0u, {{R, 0, 2, 4}, {B, 0, 9, 2}}},
        runCase{"InsertAtARunEndLeavesIt", 6, 0, "X", 0u, {{R, 0, 2, 4}, {B, 0, 9, 2}}}),
    [](testing::TestParamInfo<runCase> const& info) { return std::string(info.param.name); });

TEST_F(RichEditTest, AColouredBackgroundAloneTakesTheTextColour) {
  TestEdit* e = edit("ab", kMulti);
  // The text colour passed is 0, yet the run stores the control's own opaque black, so a run with
  // only a background still has a drawable text colour.
  e->insertText("cd", -1, 0, 0u, kYellow);
  EXPECT_EQ(runsOf(*e), (std::vector<runView>{{0xFF000000u, Y, 2, 2}}));
}

// ------------------------------------------------------------ text limit, setText

TEST_F(RichEditTest, TheTextLimitCutsWithAnEventAndSetTextCutsSilently) {
  TestEdit* e = edit("abcde", kMulti);
  log.clear();
  e->setTextLimit(3);
  EXPECT_STREQ(e->getText(), "abc");
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evTextChanged}}));
  log.clear();
  e->setText("vwxyz");
  EXPECT_STREQ(e->getText(), "vwx");
  EXPECT_TRUE(log.empty());
  e->setSelect(1, 1);
  // The text vwx is already at the limit of 3. Replacing one character frees one place, so only
  // the 1 of 123 goes in, and the return value counts the characters inserted.
  EXPECT_EQ(e->insertText("123", 1, 1), 1);
  EXPECT_STREQ(e->getText(), "v1x");
  e->setTextLimit(-5);
  EXPECT_EQ(e->GetTextLimit(), 0);
}

TEST_F(RichEditTest, SetTextResetsSelectionScrollAndRuns) {
  TestEdit* e = edit("abc", kMulti);
  e->insertText("red", -1, 0, kRed);
  e->setSelect(2, 3);
  // Null counts as empty text. The coloured run and the selection refer to offsets that no longer
  // exist, so both have to go with the old text.
  e->setText(nullptr);
  EXPECT_STREQ(e->getText(), "");
  EXPECT_TRUE(e->colorRuns().empty());
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);
}

TEST_F(RichEditTest, AppendingMovesTheCaretUnlessALongerSelectionExists) {
  TestEdit* e = edit("abc", kMulti);
  e->setSelect(3, 0);
  // An append with the caret at the end and nothing selected carries the caret along, from 3 to 5.
  // With 0 to 5 selected, the next append leaves the selection as it is, so arriving lines do not
  // undo it.
  e->insertText("de", -1, 0);
  EXPECT_EQ(e->caretOffset(), 5);
  e->setSelect(0, 5);
  e->insertText("fg", -1, 0);
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 5);
}

// ------------------------------------------------------------ clipboard

struct clipCase {
  char const* name;
  char const* text;
  uint32_t attributes;
  int anchor, caret;
  char const* clipboardBefore;  // null: empty
  char const* script;
  char const* expectedText;
  char const* expectedClipboard;
  int caretAt;
  int beeps;
};

void PrintTo(clipCase const& c, std::ostream* out) { *out << c.name; }

class ClipboardScripts : public RichEditTest, public testing::WithParamInterface<clipCase> {};

TEST_P(ClipboardScripts, CopyCutAndPaste) {
  clipCase const& c = GetParam();
  TestEdit* e = edit(c.text, c.attributes);
  select(e, c.anchor, c.caret);
  if (c.clipboardBefore) app().SetClipboard(c.clipboardBefore);
  int beeps = platform().beepCount();
  run(c.script);
  EXPECT_STREQ(e->getText(), c.expectedText);
  EXPECT_EQ(clipboard(), c.expectedClipboard);
  EXPECT_EQ(e->caretOffset(), c.caretAt);
  EXPECT_EQ(platform().beepCount() - beeps, c.beeps);
}

constexpr uint32_t kPassword = qEnhEditCtl::attrPassword;
// Pasting into one line drops leading line breaks and turns the inner ones into blanks: one, two,
// three join to 13 characters. A digits-only control skips to the first digits and stops after
// them, so ab12cd34 pastes 12; without a digit nothing is pasted and it beeps, as it does for an
// empty clipboard or a read-only control. A password copies one star per character. Copying from
// read-only text puts the caret at the right end, so anchor 4 and caret 1 finish at 4. A read-only
// cut changes neither text nor clipboard and is silent.
INSTANTIATE_TEST_SUITE_P(
    RichEdit, ClipboardScripts,
    testing::Values(
        clipCase{"CopyLeavesTheText", "abcdef", kMulti, 1, 4, nullptr, "C-c", "abcdef", "bcd", 4, 0},
        clipCase{"CutRemovesTheSelection", "abcdef", kMulti, 4, 1, nullptr, "C-x", "aef", "bcd", 1, 0},
        clipCase{"PasteReplacesTheSelection", "abcdef", kMulti, 1, 4, "XY", "C-v", "aXYef", "XY", 3, 0},
        clipCase{"PasteKeepsLinesInMultiLine", "ab", kMulti, 1, 1, "1\n2", "C-v", "a1\n2b", "1\n2", 4, 0},
        clipCase{"OneLinePasteJoinsLinesWithSpaces", "", kSingle, 0, 0, "\n\none\ntwo\nthree", "C-v",
                 "one two three", "\n\none\ntwo\nthree", 13, 0},
        clipCase{"DigitsOnlyPasteKeepsTheFirstDigits", "", kMulti | kDigits, 0, 0, "ab12cd34", "C-v", "12",
                 "ab12cd34", 2, 0},
        clipCase{"DigitsOnlyPasteWithoutDigitsBeeps", "5", kMulti | kDigits, 1, 1, "abc", "C-v", "5", "abc", 1, 1},
        clipCase{"PasteFromAnEmptyClipboardBeeps", "ab", kMulti, 1, 1, nullptr, "C-v", "ab", "<none>", 1, 1},
        clipCase{"PasswordCopiesStars", "secret", kMulti | kPassword, 0, 3, nullptr, "C-c", "secret", "***", 3, 0},
        clipCase{"ReadOnlyCutDoesNothing", "abcdef", kMulti | kReadOnly, 1, 4, nullptr, "C-x", "abcdef", "<none>", 4, 0},
        clipCase{"ReadOnlyCopyCollapsesToTheEnd", "abcdef", kMulti | kReadOnly, 4, 1, nullptr, "C-c", "abcdef",
                 "bcd", 4, 0},
        clipCase{"ReadOnlyPasteBeeps", "abc", kMulti | kReadOnly, 1, 1, "x", "C-v", "abc", "x", 1, 1},
        clipCase{"CopyOfNothingLeavesTheClipboard", "abc", kMulti, 1, 1, "old", "C-c", "abc", "old", 1, 0}),
    [](testing::TestParamInfo<clipCase> const& info) { return std::string(info.param.name); });

// Other programs see the clipboard as UTF-8 with CR LF line ends; the
// control's text is one byte a character in the framework's code page.
TEST_F(RichEditTest, TheClipboardSpeaksUtf8ToOtherPrograms) {
  TestEdit* e = edit("caf\xE9\nna\xEFve \x80", kMulti);
  e->setSelect(0, e->textLength());
  run("C-c");
  // The single byte E9 becomes the two bytes C3 A9 outside, byte 80 the three bytes of U+221A, and
  // the line break CR LF.
  EXPECT_EQ(platform().platformClipboard(), std::optional<std::string>("caf\xC3\xA9\r\nna\xC3\xAFve \xE2\x88\x9A"));

  // The literals are split because a hex escape takes every hex digit that follows: without the
  // gap the b and e of ber would join \x9C. On the way in CR LF becomes one line break, U+00DC the
  // byte DC, U+2318 the byte 81, and the euro sign, which the code page lacks, a question mark.
  platform().setPlatformClipboard("\xC3\x9C" "ber\r\n\xE2\x82\xAC" "5 \xE2\x8C\x98");
  e->setText("");
  run("C-v");
  EXPECT_STREQ(e->getText(), "\xDC" "ber\n?5 \x81");
}

struct utf8Case {
  char const* name;
  std::string platform;
  std::string text;
};

void PrintTo(utf8Case const& c, std::ostream* out) { *out << c.name; }

class ClipboardDecoding : public RichEditTest, public testing::WithParamInterface<utf8Case> {};

TEST_P(ClipboardDecoding, UnknownOrBrokenCharactersBecomeQuestionMarks) {
  platform().setPlatformClipboard(GetParam().platform);
  EXPECT_EQ(clipboard(), GetParam().text);
}

// Each character outside the code page gives one question mark, not one per byte: a three-byte and
// a four-byte character give two. In broken input each rejected byte gives its own, so the
// overlong C0 AF gives two. CR LF becomes a line break while a lone CR stays. Bytes 80 and 81
// stand for signs, so the code points U+0080 and U+0081 have no place and become question marks;
// U+0082 maps to its own byte.
INSTANTIATE_TEST_SUITE_P(
    RichEdit, ClipboardDecoding,
    testing::Values(utf8Case{"Ascii", "plain\r\ntext\r", "plain\ntext\r"},
                    utf8Case{"OutsideTheCodePage", "\xE2\x82\xAC\xF0\x9F\x98\x80", "??"},
                    utf8Case{"StrayContinuationAndBadLead", "a\x80" "b\xFF", "a?b?"},
                    utf8Case{"CutShort", "ok\xC3", "ok?"},
                    utf8Case{"Overlong", "\xC0\xAF", "??"},
                    utf8Case{"TheSignBytesOwnNoCodePoints", "\xC2\x80\xC2\x81\xC2\x82", "??\x82"}),
    [](testing::TestParamInfo<utf8Case> const& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ find

TEST_F(RichEditTest, FindRunsBothWaysAndFoldsCase) {
  TestEdit* e = edit("xxabxxAB", kMulti);
  e->setSelect(8, 0);
  struct findStep {
    bool forward;
    int start, length, findDone;
  };
  // The control starts with the caret at 8, after AB. Backwards it finds 6, then 2, then nothing:
  // the selection stays at 2 and findDone rises to 1. Forwards from there it finds 6, then runs
  // out again, so there is no wrapping round either way. findDone is the running total, not the
  // count of one step.
  std::vector<findStep> steps = {{false, 6, 2, 0}, {false, 2, 2, 0}, {false, 2, 2, 1},
                                 {true, 6, 2, 1},  {true, 6, 2, 2}};
  for (findStep const& s : steps) {
    if (s.forward)
      e->FindNext("ab", false);
    else
      e->FindPrev("ab", false);
    int start = -1, length = -1;
    e->getSelect(start, length);
    EXPECT_EQ(std::vector<int>({start, length, e->findDone}), std::vector<int>({s.start, s.length, s.findDone}))
        << (s.forward ? "next" : "previous");
  }
}

TEST_F(RichEditTest, NoFurtherMatchShowsTheFinishedNotice) {
  dlg = dialog({20, 20, 300, 160});
  // A plain control rather than TestEdit, whose FindDone would keep the notice from opening.
  auto* e = new qEnhEditCtl(7, dlg, 0, {10, 30, 280, 94}, "xxab", qColorSpec(0xFF000000u), kMulti,
                            qColorSpec(0xFFFFFFFFu), nullptr);
  EXPECT_TRUE(e->FindNext("ab", false));
  EXPECT_EQ(displayLayers(), 1);
  EXPECT_FALSE(e->FindNext("ab", false));
  auto* notice = dynamic_cast<QFindDoneDlg*>(qDialog::getActive());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(displayLayers(), 2);
  key(qKbdEvent::vkReturn);
  EXPECT_EQ(displayLayers(), 1);
}

TEST_F(RichEditTest, FindStringEdges) {
  EXPECT_EQ(qEnhEditCtl::FindString("abc", "abcd"), -1);
  EXPECT_EQ(qEnhEditCtl::FindString("xAbC", "abc"), 1);
  EXPECT_EQ(qEnhEditCtl::FindString("\xE9\xC9", "\xC9"), 1);  // only a-z fold
  // The offset limits where a match may begin: it must lie before it. Offset 0 leaves nothing, 1
  // allows the match at 0, one past the end acts like the end, and a negative one finds nothing.
  EXPECT_EQ(qEnhEditCtl::FindStringReverse("ab", 0, "ab"), -1);
  EXPECT_EQ(qEnhEditCtl::FindStringReverse("ab", 1, "ab"), 0);
  EXPECT_EQ(qEnhEditCtl::FindStringReverse("ab", 99, "ab"), 0);
  EXPECT_EQ(qEnhEditCtl::FindStringReverse("ab", -3, "ab"), -1);
}

TEST_F(RichEditTest, FindScrollsTheMatchIntoView) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\n";
  text += "needle";
  TestEdit* e = edit(text.c_str(), kMulti);
  EXPECT_EQ(e->internalGetFirstRow(), 0);
  EXPECT_TRUE(e->FindNext("NEEDLE", false));
  EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - e->GetVisibleRows());
}

// ------------------------------------------------------------ focus and scroll state

TEST_F(RichEditTest, OneLineControlSelectsAllOnFocusAndReportsFocusChanges) {
  dlg = dialog({20, 20, 300, 160});
  // edit() would give the new control the focus itself, so this test builds it by hand and parks
  // the focus on another control first; the change to e then happens after the log is cleared.
  auto* other = push(dlg, 1, {10, 130, 60, 20});
  dlg->setFocus(other);
  auto* e = new TestEdit(7, dlg, 0, {10, 30, 200, 20}, "hello", qColorSpec(0xFF000000u), kSingle,
                         qColorSpec(0xFFFFFFFFu), nullptr);
  log.clear();
  dlg->setFocus(e);
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 5);
  EXPECT_NE(e->getCarat(), nullptr);
  EXPECT_TRUE(e->hasFocus());
  dlg->setFocus(other);
  EXPECT_EQ(e->getCarat(), nullptr);
  EXPECT_FALSE(e->hasFocus());
  EXPECT_EQ(log, (reports{{7, qEnhEditCtl::evFocusGained}, {7, qEnhEditCtl::evFocusLost}}));
}

TEST_F(RichEditTest, TheVerticalBarIsEnabledOnlyForTextLongerThanTheArea) {
  TestEdit* e = edit("short", kMulti);
  qScrollBar* bar = e->internalGetVScroll();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getId(), qEnhEditCtl::vScrollId);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->isEnabled());
  std::string text;
  for (int i = 0; i < 20; ++i) text += "row\n";
  e->setText(text.c_str());
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->getPageIncr(), e->GetVisibleRows());
  EXPECT_EQ(e->GetVisibleRows(), 94 / app().getDefaultFont()->getHeight());
  // The bar's value is the first visible row, so its range ends where the last line reaches the
  // bottom of the area.
  EXPECT_EQ(bar->getMax(), e->internalGetNumLines() - e->GetVisibleRows());
  ASSERT_NE(e->internalGetHScroll(), nullptr);
  EXPECT_EQ(e->internalGetHScroll()->getId(), qEnhEditCtl::hScrollId);
  EXPECT_FALSE(e->internalGetHScroll()->isVisible());
  e->setText("short");
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->getValue(), 0);
}

TEST_F(RichEditTest, OnlyMultiLineControlsWithTheirOwnBarsHaveBars) {
  for (uint32_t attributes : {kSingle, kMulti | qEnhEditCtl::attrNoScrollBars}) {
    TestEdit* e = edit("text", attributes);
    EXPECT_EQ(e->internalGetVScroll(), nullptr) << attributes;
    EXPECT_EQ(e->internalGetHScroll(), nullptr) << attributes;
  }
  // Giving up its own bars later hides the ones it had.
  TestEdit* e = edit("text", kMulti);
  e->setAttrib(qEnhEditCtl::attrNoScrollBars);
  ASSERT_NE(e->internalGetVScroll(), nullptr);
  EXPECT_FALSE(e->internalGetVScroll()->isVisible());
}

// A control sized by its window's layout after it was made (as the lobby's
// panes are) lays its text out again at the new width, with its bar along
// the new right edge, plain text and page alike.
TEST_F(RichEditTest, ASizedControlLaysItsTextOutAgainWithTheBarAlongItsNewEdge) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  for (std::string const& text : {words, "<html><body>" + words + "</body></html>"}) {
    TestEdit* e = edit(text.c_str(), kMulti | qEnhEditCtl::attrReadOnly, {10, 30, 60, 40});
    pass();
    int narrow = e->internalGetNumLines();
    e->setBounds({4, 24, 280, 120});
    pass();
    qScrollBar* bar = e->internalGetVScroll();
    ASSERT_NE(bar, nullptr) << text;
    // The bar is 16 pixels wide with a margin of 3: it starts at 280 - 19 = 261 and ends at 277,
    // and its height is 120 less 3 above and 3 below.
    EXPECT_EQ(bar->getBounds(), qRect<short>(280 - 19, 3, 16, 120 - 6)) << text;
    EXPECT_LT(e->internalGetNumLines(), narrow) << text;
    EXPECT_LE(e->textArea().right(), bar->getBounds().left()) << text;
    delete e;
  }
}

// The bar is clicked as a person clicks it: its arrows step a line, its
// track pages, its thumb drags; each moves the view and leaves the selection.
TEST_F(RichEditTest, ClicksOnTheBarScrollTheText) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "row\n";
  // Narrower than the dialog, so that the bar along its right edge is inside.
  TestEdit* e = edit(text.c_str(), kMulti, {10, 30, 250, 94});
  e->setSelect(2, 1);
  qScrollBar* bar = e->internalGetVScroll();
  ASSERT_NE(bar, nullptr);
  short height = bar->getSize().height();
  int rows = e->GetVisibleRows();
  // The points are measured from the bar's ends. From row 0 the down arrow gives 1, a click in the
  // track adds a page, 1 + rows, and the up arrow takes one back, rows.
  click(at(bar, 8, static_cast<short>(height - 4)));  // the down arrow
  EXPECT_EQ(e->internalGetFirstRow(), 1);
  click(at(bar, 8, static_cast<short>(height - 24)));  // the track below the thumb
  EXPECT_EQ(e->internalGetFirstRow(), 1 + rows);
  click(at(bar, 8, 4));  // the up arrow
  EXPECT_EQ(e->internalGetFirstRow(), rows);
  qRect<short> thumb = bar->internalParts().thumb;
  // The thumb is taken 3 pixels below its top and pulled down close to the lower arrow, which
  // brings the view to its last position.
  move(at(bar, 8, static_cast<short>(thumb.top() + 3)));
  down();
  move(at(bar, 8, static_cast<short>(height - 18)));
  up();
  EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - rows);
  EXPECT_EQ(bar->getValue(), e->internalGetFirstRow());
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(std::vector<int>({start, length}), std::vector<int>({2, 1}));
}

TEST_F(RichEditTest, WithoutOwnBarsTheParentHearsOfEveryScrollChange) {
  TestEdit* e = edit("short", kMulti | qEnhEditCtl::attrNoScrollBars);
  EXPECT_FALSE(e->EnableScrollCallback(true));
  log.clear();
  e->insertText("more", -1, 0);
  EXPECT_FALSE(log.empty());
  for (auto const& [id, code] : log) EXPECT_EQ(code, qEnhEditCtl::evScrollChanged);
  EXPECT_EQ(e->internalGetVScroll(), nullptr);
  EXPECT_EQ(e->internalGetHScroll(), nullptr);
}

TEST_F(RichEditTest, PageDownAndUpMoveTheViewNotTheSelection) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "row\n";
  TestEdit* e = edit(text.c_str(), kMulti);
  e->setSelect(1, 0);
  int rows = e->GetVisibleRows();
  run("PgDn");
  EXPECT_EQ(e->internalGetFirstRow(), rows);
  run("PgDn PgDn PgDn PgDn PgDn");
  EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - rows);
  run("PgUp");
  EXPECT_EQ(e->internalGetFirstRow(), e->internalGetNumLines() - 2 * rows);
  EXPECT_EQ(e->caretOffset(), 1);
}

TEST_F(RichEditTest, AOneLineControlScrollsSidewaysToTheCaret) {
  std::string text(60, 'w');
  TestEdit* e = edit(text.c_str(), kSingle, {10, 30, 100, 20});
  run("C-End");
  int first = e->internalGetFirstCol();
  EXPECT_GT(first, 0);
  EXPECT_LE(width(text.substr(first).c_str()), 100);
  run("C-Home");
  EXPECT_EQ(e->internalGetFirstCol(), 0);
}

// ------------------------------------------------------------ mouse

TEST_F(RichEditTest, AClickPlacesTheCaretAndADragSelects) {
  TestEdit* e = edit("abcdef", kMulti);
  // The right edge of ab lies between b and c, so the press lands at offset 2; the release after
  // abcde is offset 5, giving a length of 3 with the caret at the moving end.
  short x = static_cast<short>(width("ab"));
  move(inText(e, x, 2));
  down();
  move(inText(e, static_cast<short>(width("abcde")), 2));
  up();
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(e->caretOffset(), 5);
  EXPECT_FALSE(e->isTracking());
}

TEST_F(RichEditTest, ADoubleClickSelectsEverything) {
  TestEdit* e = edit("abc def", kMulti);
  click(inText(e, 4, 4));
  display().pressButton(qMouseEvent::leftDown, true);
  up();
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(length, 7);
}

TEST_F(RichEditTest, DraggingBelowTheControlScrollsALineEvery40Milliseconds) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "row\n";
  TestEdit* e = edit(text.c_str(), kMulti);
  platform().setCurTime(1000);
  move(inText(e, 2, 2));
  down();
  move(inText(e, 2, 120));  // below the control
  int caretBefore = e->caretOffset();
  // The pointer stays still below the area; only time passes. Each 40 ms and one pass of the event
  // loop scroll a single line, and the caret follows so that the selection grows.
  for (int tick = 1; tick <= 3; ++tick) {
    platform().advanceTime(40);
    platform().postMessage([] {});
    app().handleEvent();
    EXPECT_EQ(e->internalGetFirstRow(), tick);
  }
  EXPECT_GT(e->caretOffset(), caretBefore);
  up();
  platform().advanceTime(40);
  platform().postMessage([] {});
  app().handleEvent();
  EXPECT_EQ(e->internalGetFirstRow(), 3);
}

// ------------------------------------------------------------ drawing

// A chat pane as the lobby fills it: each line appended with the speaker in
// a colour of its own, the host's news on a coloured background, text that
// looks like markup shown as typed; the pane follows the newest line and
// shows a selection across two lines inverted.
TEST_F(RichEditTest, AChatPaneOfColouredLinesMatchesItsGoldenPicture) {
  // The pane takes the dialog's colour, as a dialog definition's pane does.
  TestEdit* pane = edit("", qEnhEditCtl::ConvertTextAttributes(0), {10, 30, 260, 94}, qColorSpec(0u));
  dlg->setText("Chat");
  constexpr qColorSpec kAnn(0xFF0000C0u), kBob(0xFF008000u), kHost(0xFFC00000u), kNews(0xFFFFF0A0u);
  struct {
    qColorSpec colour;
    char const* who;
    char const* says;
    qColorSpec paper;
  } const lines[] = {
      {kAnn, "Ann: ", "hello everyone", 0u},
      {kBob, "Bob: ", "hi Ann, the five-line machine paid 400 coins just now", 0u},
      {kHost, "Host: ", "the progressive jackpot is now 12,345.67", kNews},
      {kAnn, "Ann: ", "<b> is not bold here", 0u},
      {kBob, "Bob: ", "thanks, spinning again", 0u},
      {kAnn, "Ann: ", "which machine pays the most?", 0u},
      {kHost, "Host: ", "table 3 opens at nine", kNews},
  };
  for (auto const& line : lines) {
    // The break goes before each line but the first, without colour, so the text does not end in
    // an empty line that the view would follow.
    if (pane->textLength() > 0) pane->insertText("\n", -1, 0);
    pane->insertText(line.who, -1, 0, line.colour);
    // Paper of 0 has no alpha and means no background; such words get no run at all. On coloured
    // paper the text colour is passed along with it.
    pane->insertText(line.says, -1, 0, line.paper.getAlpha() ? pane->getTextColor() : qColorSpec(0u), line.paper);
  }
  std::string text = pane->getText();
  int from = static_cast<int>(text.find("spinning")), to = static_cast<int>(text.find(" pays"));
  pane->setSelect(from, to - from);
  pass();
  // The newest line is in view and the bar can scroll back to the first.
  int rows = pane->internalGetNumLines();
  EXPECT_EQ(pane->internalGetFirstRow(), rows - pane->GetVisibleRows());
  ASSERT_NE(pane->internalGetVScroll(), nullptr);
  EXPECT_TRUE(pane->internalGetVScroll()->isEnabled());
  golden::expectMatches(*display().frame(), "rich_edit_chat_pane");
}

// ------------------------------------------------------------ parsed page

std::list<QHTMLNode*>* parsed(char const* markup) {
  // Returns a list on the heap; the caller hands it to SetHTML, which takes over the list and its
  // nodes. A parse that fails shows up as a failed expectation here.
  auto* nodes = new std::list<QHTMLNode*>;
  QHTMLParse parser;
  EXPECT_TRUE(parseHTML(*nodes, parser, markup, true));
  return nodes;
}

// The control owns the page it is given: replacing or disposing of it, or
// deleting the control, frees every node (the leak checker watches).
TEST_F(RichEditTest, AParsedPageTurnsTheControlIntoAPageViewUntilDisposed) {
  TestEdit* e = edit("plain", kMulti | qEnhEditCtl::attrReadOnly);
  EXPECT_FALSE(e->IsHTML());
  std::list<QHTMLNode*>* first = parsed("<html><body><p>one</p></body></html>");
  e->SetHTML(first);
  EXPECT_TRUE(e->IsHTML());
  EXPECT_EQ(e->getHTML(), first);
  e->SetHTML(first);  // the same page again is kept, not freed
  EXPECT_EQ(e->getHTML(), first);
  EXPECT_FALSE(first->empty());

  // Plain-text editing leaves a page alone.
  EXPECT_EQ(e->insertText("x", 0, 0), 0);
  e->removeText(0, 2);
  EXPECT_STREQ(e->getText(), "plain");

  // Replacing frees the first page, so first must not be used from here on.
  e->SetHTML(parsed("<html><body>two</body></html>"));
  EXPECT_NE(e->getHTML(), nullptr);
  e->DisposeHTML();
  EXPECT_FALSE(e->IsHTML());
  EXPECT_TRUE(e->internalGetLines().empty());
  e->DisposeHTML();  // twice is harmless

  e->SetHTML(parsed("<html><body>three</body></html>"));
  // Deleted with a page still set, so the destructor has to free it.
  delete e;
}

TEST_F(RichEditTest, ThePageHidesTheCaret) {
  TestEdit* e = edit("plain", kMulti);
  ASSERT_NE(e->getCarat(), nullptr);
  EXPECT_TRUE(e->getCarat()->isVisible());
  e->SetHTML(parsed("<html><body>page</body></html>"));
  EXPECT_FALSE(e->getCarat()->isVisible());
}

}  // namespace

// ------------------------------------------------------------ pages and history

namespace {

// Fixture with an archive of five entries, numbered from 0 in the order they are added. Entry 1 is
// stored as data rather than page text, so opening it must be refused. The directory joins the
// search path, and pages are then opened by bare archive name.
class RichPagesTest : public RichEditTest {
 public:
  void SetUp() override {
    RichEditTest::SetUp();
    std::string path = (userRoot() / "pages.sui").string();
    {
      qSuitCasePacker packer(path.c_str());
      for (char const* page : {"first page", "not a page", "xx needle yy", "third page", "fourth page"}) {
        auto type = std::string(page) == "not a page" ? tocEntry::data : tocEntry::pageText;
        packer.add(page, static_cast<uint32_t>(strlen(page)), type);
      }
      packer.commit();
    }
    qDir root(userRoot().string().c_str());
    app().addSearchDirectory(root);
    e = edit("start", kSingle);
    log.clear();
  }
  TestEdit* e = nullptr;
};

TEST_F(RichPagesTest, ASearchInThePageNameSelectsTheMatch) {
  // The part after # names an anchor and the part after ? a text to find. NEEDLE matches needle
  // without regard to case, at offset 3 with length 6.
  e->OpenHTMLPage("pages.sui#top?NEEDLE", 2, true);
  EXPECT_STREQ(e->getText(), "xx needle yy");
  int start = -1, length = -1;
  e->getSelect(start, length);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(e->GetHTMLentryNum(), 2);
  uint32_t both = qEnhEditCtl::attrMultiLine | qEnhEditCtl::attrReadOnly;
  EXPECT_EQ(e->getTrueAttrib() & both, both);
  EXPECT_EQ(log.back(), (std::pair<unsigned long, int>{7, qEnhEditCtl::evPageOpened}));
}

TEST_F(RichPagesTest, OpeningANewPageDropsTheForwardHistory) {
  e->OpenHTMLPage("pages.sui", 0, true);
  // An empty name, or one with only an anchor, stays in the archive that is open. After the third
  // call the history holds 0, 2, 3.
  e->OpenHTMLPage("", 2, true);
  e->OpenHTMLPage("#x", 3, true);
  EXPECT_FALSE(e->CanGoForward());
  e->GoBack();
  EXPECT_STREQ(e->getText(), "xx needle yy");
  e->GoBack();
  EXPECT_STREQ(e->getText(), "first page");
  EXPECT_FALSE(e->CanGoBack());
  EXPECT_TRUE(e->CanGoForward());
  e->GoForward();
  EXPECT_STREQ(e->getText(), "xx needle yy");
  e->GoBack();
  // At entry 0 with 2 and 3 still ahead, a new page cuts off what lies forward: the history
  // becomes 0, 4, hence the size of 2.
  e->OpenHTMLPage("", 4, true);
  EXPECT_STREQ(e->getText(), "fourth page");
  EXPECT_FALSE(e->CanGoForward());
  EXPECT_EQ(e->history().size(), 2u);
}

TEST_F(RichPagesTest, GoingBackRestoresTheScrollPosition) {
  std::string longPage;
  for (int i = 0; i < 40; ++i) longPage += "line\n";
  std::string path = (userRoot() / "long.sui").string();
  {
    qSuitCasePacker packer(path.c_str());
    packer.add(longPage.data(), static_cast<uint32_t>(longPage.size()), tocEntry::pageText);
    packer.add("short", 5, tocEntry::pageText);
    packer.commit();
  }
  e->OpenHTMLPage("long.sui", 0, true);
  ASSERT_TRUE(e->SetFirstRow(7));
  e->OpenHTMLPage("", 1, true);
  EXPECT_EQ(e->internalGetFirstRow(), 0);
  e->GoBack();
  EXPECT_EQ(e->internalGetFirstRow(), 7);
  EXPECT_EQ(e->internalGetVScroll()->getValue(), 7);
}

struct badPageCase {
  char const* name;
  int entry;
};

// Page names reach the control from links in pages; none of these may open
// anything beyond an archive on the search path, nor change the text.
TEST_F(RichPagesTest, BadNamesAndEntriesLeaveTheTextAlone) {
  std::string outside = (userRoot() / "pages.sui").string();
  // The first case has no archive open that an empty name could refer to. The next ones try a
  // parent directory, an absolute path and an absent archive. The last ones name a good archive
  // but the data entry, one past the last entry 4, and a negative one.
  std::vector<badPageCase> cases = {
      {"", 0},         {"../pages.sui", 0}, {outside.c_str(), 0}, {"missing.sui", 0},
      {"pages.sui", 1}, {"pages.sui", 5},   {"pages.sui", -1},
  };
  for (auto const& c : cases) {
    e->OpenHTMLPage(c.name, c.entry, true);
    EXPECT_STREQ(e->getText(), "start") << c.name << " " << c.entry;
  }
  EXPECT_TRUE(log.empty());
}

// ------------------------------------------------------------ HTML pages

// A control that remembers the pages it was asked to open; the standard
// theme lays out each page's text, as it does for any read-only multi-line
// control whose text is a page.
class PageEdit : public TestEdit {
 public:
  using TestEdit::TestEdit;
  void OpenHTMLPage(std::string const& name, int entry, bool newPage) override {
    // Recorded before the base class runs, so refused pages are listed too. A link without an
    // archive name shows as an empty name, such as /2.
    opened.push_back(name + "/" + std::to_string(entry));
    qEnhEditCtl::OpenHTMLPage(name, entry, newPage);
  }
  std::vector<std::string> opened;
};

class RichHtmlPagesTest : public RichEditTest {
 public:
  void SetUp() override {
    RichEditTest::SetUp();
    std::string rows;
    for (int i = 0; i < 30; ++i) rows += "<p>row</p>";
    // Five entries for the page searches: 0, 2 and 3 are pages with a body, 1 is stored as data,
    // and 4 is page text without a body tag. The thirty rows in entry 2 put the anchor mid well
    // below the first screen.
    pages = {
        "<html><body><p>Start</p><a href=\"2\">go on</a></body></html>",
        "not a page",
        "<html><body><p>Second <b>page</b></p>" + rows + "<a name=mid></a><p>tail page</p></body></html>",
        "<HTML><Body bgcolor=x>  Jackpot\n\t wins  <i>here</i></BODY>trailing",
        "no body here",
    };
    std::string path = (userRoot() / "help.sui").string();
    {
      qSuitCasePacker packer(path.c_str());
      for (std::string const& page : pages)
        packer.add(page.data(), static_cast<uint32_t>(page.size()),
                   page == "not a page" ? tocEntry::data : tocEntry::pageText);
      packer.commit();
    }
    qDir root(userRoot().string().c_str());
    app().addSearchDirectory(root);
    dlg = dialog({20, 20, 300, 160});
    // These bounds are the outer ones, unlike those given to edit(), so points on the page are
    // taken from textArea().
    e = new PageEdit(7, dlg, 0, {10, 30, 280, 94}, "", qColorSpec(0xFF000000u), kMulti | qEnhEditCtl::attrReadOnly,
                     qColorSpec(0xFFFFFFFFu), nullptr);
    e->OpenHTMLPage("help.sui", 0, true);
    log.clear();
  }
  // Idle passes until the page search ends (a bounded number).
  void searchToTheEnd() {
    for (int pass = 0; pass < 20 && e->isSearchingPages(); ++pass) app().handleEvent();
    EXPECT_FALSE(e->isSearchingPages());
  }
  // For a page the four numbers are points in page pixels, not columns and lines, and all zero
  // means nothing is selected.
  std::vector<int> selection() const {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    e->getSelect(x1, y1, x2, y2);
    return {x1, y1, x2, y2};
  }
  // The display point of a page point, with the view at the top.
  qPoint<short> pagePoint(int x, int y) const {
    qRect<short> area = e->textArea();
    return at(e, static_cast<short>(area.left() + x), static_cast<short>(area.top() + y));
  }
  std::vector<std::string> pages;
  PageEdit* e = nullptr;
};

TEST_F(RichHtmlPagesTest, PageTextIsTheBodyOutsideTagsWithBlanksJoined) {
  struct pageTextCase {
    int entry;
    bool found;
    char const* text;
  };
  // Tags vanish without leaving a blank, so Start and go on run together. In entry 3 the tag names
  // match in any case, runs of blanks and line breaks become one blank, the leading ones go, and
  // the text after the closing body tag is left out. Entries 1 and 4 have no page text, and 5 and
  // -1 do not exist; for these the string stays empty.
  std::vector<pageTextCase> cases = {
      {0, true, "Startgo on"}, {1, false, ""}, {3, true, "Jackpot wins here"}, {4, false, ""},
      {5, false, ""},          {-1, false, ""},
  };
  for (auto const& c : cases) {
    std::string text;
    EXPECT_EQ(e->GetPageText(text, c.entry), c.found) << c.entry;
    EXPECT_EQ(text, c.text) << c.entry;
  }
  struct stepCase {
    bool forward;
    int from;
    bool found;
    int reached;
  };
  // Forwards from 0 skips the data entry 1 and reaches 2. From 3 only entry 4 is left, which has
  // no body, so the call fails and entry keeps its old value.
  std::vector<stepCase> steps = {{true, 0, true, 2}, {true, 2, true, 3}, {true, 3, false, 3},
                                 {false, 3, true, 2}, {false, 2, true, 0}, {false, 0, false, 0}};
  for (auto const& s : steps) {
    std::string text;
    int entry = s.from;
    bool found = s.forward ? e->GetNextPageText(text, entry) : e->GetPrevPageText(text, entry);
    EXPECT_EQ(std::vector<int>({found, entry}), std::vector<int>({s.found, s.reached}))
        << (s.forward ? "next from " : "previous from ") << s.from;
  }
}

TEST_F(RichHtmlPagesTest, FindInAPageSelectsTheMatchAndCollectsItsText) {
  ASSERT_TRUE(e->IsHTML());
  EXPECT_TRUE(e->FindNext("GO ON", false));
  std::vector<int> first = selection();
  EXPECT_GT(first[2], first[0]);
  EXPECT_TRUE(e->ShouldCopyHTML());
  EXPECT_FALSE(e->FindNext("go on", false));
  EXPECT_EQ(e->findDone, 1);
  // Nothing selected: backwards from the end of the page.
  e->OpenHTMLPage("", 0, true);
  EXPECT_EQ(selection(), std::vector<int>({0, 0, 0, 0}));
  EXPECT_TRUE(e->FindPrev("go on", false));
  EXPECT_EQ(selection(), first);
}

TEST_F(RichHtmlPagesTest, AFindThatFailsGoesOnThroughTheOtherPages) {
  // False only says that this page has no match. The true asks for the other pages, which are
  // searched in later passes of the event loop.
  EXPECT_FALSE(e->FindNext("jackpot", true));
  EXPECT_TRUE(e->isSearchingPages());
  EXPECT_FALSE(e->FindNext("jackpot", true));  // one search at a time
  searchToTheEnd();
  // Entry 1 is data and entry 2 lacks the word, so the search stops at 3, opens it and selects the
  // match; findDone stays 0, as it only counts searches that find nothing.
  EXPECT_EQ(e->GetHTMLentryNum(), 3);
  EXPECT_STREQ(e->getText(), pages[3].c_str());
  EXPECT_NE(selection(), std::vector<int>({0, 0, 0, 0}));
  EXPECT_EQ(e->findDone, 0);
  // Backwards, past the page that is no page, to the first.
  EXPECT_FALSE(e->FindPrev("start", true));
  searchToTheEnd();
  EXPECT_EQ(e->GetHTMLentryNum(), 0);
  EXPECT_EQ(e->findDone, 0);
  // Nowhere: the search runs out and says so once.
  EXPECT_FALSE(e->FindNext("nowhere", true));
  searchToTheEnd();
  EXPECT_EQ(e->GetHTMLentryNum(), 0);
  EXPECT_EQ(e->findDone, 1);
}

// A right press over a page opens the same menu as over plain text; a page
// is never cut.
TEST_F(RichHtmlPagesTest, ARightClickOnAPageOpensTheMenu) {
  platform().setPlatformClipboard("x");
  e->SetSelectedHTMLText("Start");
  move(pagePoint(4, 4));
  display().pressButton(qMouseEvent::rightDown);
  display().pressButton(qMouseEvent::rightUp);
  qPopup* menu = e->getContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(menu->isItemEnabled(qEnhEditCtl::menuCopy));
  EXPECT_FALSE(menu->isItemEnabled(qEnhEditCtl::menuCut));
  EXPECT_TRUE(menu->isItemEnabled(qEnhEditCtl::menuFind));
  key(qKbdEvent::vkEscape);
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(RichHtmlPagesTest, ClosingTheFindDialogEndsItsPageSearch) {
  ASSERT_TRUE(e->HandleFind());
  QFindDlg* find = e->getFindDialog();
  ASSERT_NE(find, nullptr);
  e->FindNext("jackpot", true);
  ASSERT_TRUE(e->isSearchingPages());
  qCtl* close = find->getCtl(QFindDlg::closeId);
  ASSERT_NE(close, nullptr);
  click(at(close, 4, 4));
  EXPECT_EQ(e->getFindDialog(), nullptr);
  EXPECT_FALSE(e->isSearchingPages());
  searchToTheEnd();
  EXPECT_EQ(e->GetHTMLentryNum(), 0);
  EXPECT_EQ(e->findDone, 0);
}

TEST_F(RichHtmlPagesTest, DeletingTheControlEndsItsPageSearch) {
  e->FindNext("jackpot", true);
  ASSERT_TRUE(e->isSearchingPages());
  // The search is still pending here. The passes below give a leftover idle job the chance to run,
  // which would then reach into the deleted control.
  delete e;
  for (int pass = 0; pass < 2; ++pass) {
    platform().postMessage([] {});
    app().handleEvent();
  }
}

TEST_F(RichHtmlPagesTest, ANamedAnchorScrollsToTheTopOfTheView) {
  e->OpenHTMLPage("help.sui#mid", 2, true);
  int content = e->internalGetNumLines();
  ASSERT_GT(content, e->GetVisibleRows());
  int anchor = QHTMLNode::FindIDPosition(e->getHTML()->front(), "mid");
  ASSERT_GT(anchor, 0);
  // The anchor goes to the top row unless too little text lies below it; then the view stops at
  // its last position, content less the visible rows.
  EXPECT_EQ(e->internalGetFirstRow(), std::min(anchor, content - e->GetVisibleRows()));
  EXPECT_EQ(e->internalGetVScroll()->getValue(), e->internalGetFirstRow());
  // Not as a new page (going back), or an id the page lacks: no jump.
  e->OpenHTMLPage("help.sui#mid", 2, false);
  EXPECT_EQ(e->internalGetFirstRow(), 0);
  e->OpenHTMLPage("help.sui#nowhere", 2, true);
  EXPECT_EQ(e->internalGetFirstRow(), 0);
}

TEST_F(RichHtmlPagesTest, AClickOnALinkOpensItsPage) {
  ASSERT_EQ(e->getLinks().size(), 1u);
  // Copied, not referenced: the click below opens another page and the list's records go with the
  // old one.
  HTMLLinkRec const link = *e->getLinks().front();
  EXPECT_EQ(e->IsOverLink(pagePoint(link.x + 1, link.y + 1)), e->getLinks().front());
  EXPECT_EQ(e->IsOverLink(pagePoint(link.x + 1, link.y + link.height + 2)), nullptr);
  click(pagePoint(link.x + 1, link.y + 1));
  EXPECT_EQ(e->GetHTMLentryNum(), 2);
  EXPECT_EQ(e->opened.back(), "/2");
  EXPECT_EQ(selection(), std::vector<int>({0, 0, 0, 0}));
  EXPECT_TRUE(e->CanGoBack());
  // The old page's links went with it.
  EXPECT_TRUE(e->getLinks().empty());
  e->DisposeHTML();
  EXPECT_TRUE(e->getLinks().empty());
}

// A press moved by less than four pixels (across plus down) is still a
// click; from four on it is a drag that selects and follows no link.
TEST_F(RichHtmlPagesTest, ADragBeginsFourPixelsFromThePress) {
  HTMLLinkRec const link = *e->getLinks().front();
  move(pagePoint(link.x + 1, link.y + 1));
  down();
  // From the press at +1, +1 this is 2 across and 1 down, 3 in all: still a click. The next move
  // is 4 across and none down, which reaches the limit.
  move(pagePoint(link.x + 3, link.y + 2));
  EXPECT_FALSE(e->ShouldCopyHTML());
  EXPECT_EQ(selection()[0], selection()[2]);
  move(pagePoint(link.x + 5, link.y + 1));
  EXPECT_TRUE(e->ShouldCopyHTML());
  std::vector<int> dragged = selection();
  EXPECT_EQ(dragged[2] - dragged[0], 4);
  up();
  EXPECT_EQ(e->GetHTMLentryNum(), 0);
  EXPECT_EQ(selection(), dragged);
}

}  // namespace

}  // namespace rich_edit_test
