// The rich text edit control's behaviour: the selection, the keyboard, the
// mouse with drag scrolling, the clipboard and find in plain text.

#include <algorithm>
#include <cctype>

#include "qApp.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qEvent.h"
#include "qFrameworkDialogs.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\n' || c == '\r'; }
// The letter must be a capital, since its distance from 'A' is added to vkA: 'C' gives vkA + 2.
constexpr qKbdEvent::qVirtkey letterKey(char letter) {
  return qKbdEvent::qVirtkey(qKbdEvent::vkA + (letter - 'A'));
}
// Folds ASCII letters only; other bytes come back as they are. Both the find functions and typing
// under attrUpperCase rely on it.
char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares without regard to ASCII case. There is no bounds check here, so the caller must make
// sure that at + pattern.size() does not pass the end of text.
bool matchesAt(std::string const& text, std::size_t at, std::string const& pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (foldCase(text[at + i]) != foldCase(pattern[i])) return false;
  return true;
}

}  // namespace

// ------------------------------------------------------------ positions

int qEnhEditCtl::offsetOf(int line, int column) const {
  if (lineStarts_.empty()) return 0;
  line = std::clamp(line, 0, static_cast<int>(lineStarts_.size()) - 1);
  return std::clamp(lineStarts_[line] + column, 0, textLength());
}

// A position at the start of a wrapped line is drawn at the end of the
// line before it; after a line break it belongs to the new line.
void qEnhEditCtl::pointOf(int offset, int& line, int& column) const {
  line = column = 0;
  if (lineStarts_.empty()) return;
  // Finds the first line starting after the offset; the line before that one holds it. With starts
  // 0, 5 and 9, offset 6 stops at 9, so the line is 1 and the column 1.
  auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  line = static_cast<int>(after - lineStarts_.begin()) - 1;
  if (line < 0) line = 0;
  char const* text = getText();
  if (line > 0 && offset == lineStarts_[line] && !isLineBreak(text[offset - 1])) --line;
  column = offset - lineStarts_[line];
}

// Counts the characters before the line's trailing breaks, so a caret placed at this column stays
// in front of the break. A line number out of range gives 0.
int qEnhEditCtl::visibleLength(int line) const {
  if (line < 0 || line >= static_cast<int>(lineStarts_.size())) return 0;
  char const* text = getText();
  int start = lineStarts_[line], end = lineEnd(line);
  while (end > start && isLineBreak(text[end - 1])) --end;
  return end - start;
}

// Unlike visibleLength, this keeps any trailing break characters in the count.
int qEnhEditCtl::GetLineLength(int line) const {
  if (line < 0 || line >= static_cast<int>(lineStarts_.size())) return 0;
  return lineEnd(line) - lineStarts_[line];
}

// ------------------------------------------------------------ selection

void qEnhEditCtl::getSelect(int& start, int& length) const {
  // Anchor and caret may be in either order; the result is the lower offset and the distance.
  // Anchor 9 and caret 4 give start 4, length 5.
  start = length = 0;
  if (lineStarts_.empty()) return;
  int anchor = anchorOffset(), caret = caretOffset();
  start = std::min(anchor, caret);
  length = std::abs(anchor - caret);
}

void qEnhEditCtl::getSelect(int& startColumn, int& startLine, int& endColumn, int& endLine) const {
  startColumn = anchorColumn_;
  startLine = anchorLine_;
  endColumn = caretColumn_;
  endLine = caretLine_;
  // SwapSelection takes the line before the column, while this function's own parameters have the
  // column first. The swap works on the copies, so anchor and caret keep their roles.
  SwapSelection(startLine, startColumn, endLine, endColumn);
}

// Puts two points in text order, by line and then by column, and tells whether it had to swap
// them. Equal points count as ordered.
bool qEnhEditCtl::SwapSelection(int& line1, int& column1, int& line2, int& column2) {
  if (line1 < line2 || (line1 == line2 && column1 <= column2)) return false;
  std::swap(line1, line2);
  std::swap(column1, column2);
  return true;
}

void qEnhEditCtl::setSelect(int start, int length) {
  // A page's points are pixels, not offsets: it can only be cleared.
  if (lineStarts_.empty() || IsHTML()) {
    anchorColumn_ = anchorLine_ = caretColumn_ = caretLine_ = 0;
    // HandleCopy takes a page's text from here, so after clearing there is nothing left to copy.
    selectedHTMLText_.clear();
    setDirty();
    return;
  }
  int textEnd = textLength();
  start = std::clamp(start, 0, textEnd);
  // The length is cut to what remains after the start: in a text of 10, start 8 with length 5
  // selects 2 characters.
  length = std::clamp(length, 0, textEnd - start);
  setPoints(start, start + length);
}

// Takes offsets and stores them as line and column. An offset at a wrap therefore lands at the end
// of the upper line; a caller that needs column 0 of the lower line must use moveCaretPoint.
void qEnhEditCtl::setPoints(int anchor, int caret) {
  pointOf(anchor, anchorLine_, anchorColumn_);
  pointOf(caret, caretLine_, caretColumn_);
  caretAtEnd_ = caret >= anchor;
  setDirty();
}

void qEnhEditCtl::moveCaret(int offset, bool extend) {
  offset = std::clamp(offset, 0, textLength());
  // The anchor is read before setPoints overwrites it. Without extend both points meet at the
  // offset, which leaves an empty selection.
  setPoints(extend ? anchorOffset() : offset, offset);
}

// Stores the point as given, without clamping, so the caller must pass a line and column that
// exist. This is the way to put the caret at column 0 of a wrapped line.
void qEnhEditCtl::moveCaretPoint(int line, int column, bool extend) {
  caretLine_ = line;
  caretColumn_ = column;
  if (!extend) {
    anchorLine_ = line;
    anchorColumn_ = column;
  }
  // Must come after both points are set, because it compares their new offsets. An empty selection
  // counts as having its caret at the end.
  caretAtEnd_ = caretOffset() >= anchorOffset();
  setDirty();
}

// ------------------------------------------------------------ caret keys

// A page has no caret: its caret keys scroll the view and leave the
// selection where it is.
bool qEnhEditCtl::HandleLeft(qKbdEvent const& event) {
  return IsHTML() ? scrollPage(scrollLeft) : stepCharacter(event, -1);
}

bool qEnhEditCtl::HandleRight(qKbdEvent const& event) {
  return IsHTML() ? scrollPage(scrollRight) : stepCharacter(event, 1);
}

bool qEnhEditCtl::HandleUp(qKbdEvent const& event) { return IsHTML() ? scrollPage(scrollUp) : stepLine(event, -1); }

bool qEnhEditCtl::HandleDown(qKbdEvent const& event) {
  return IsHTML() ? scrollPage(scrollDown) : stepLine(event, 1);
}

bool qEnhEditCtl::scrollPage(scrollDirection direction) {
  scrollStep(direction);
  setDirty();
  return true;
}

// Home shows the top of a page, End its bottom (the scroll bars' update
// that follows every key keeps the view within the page).
bool qEnhEditCtl::scrollPageTo(bool bottom) {
  // The bottom leaves one row spare below the last: 100 rows with 30 visible give a first row of
  // 71. Content shorter than the view stays at 0.
  firstRow_ = bottom ? std::max(0, internalGetNumLines() + 1 - visibleRows_) : 0;
  setDirty();
  return true;
}

// Without Shift a selection collapses to its edge in the direction;
// otherwise the caret moves one character.
bool qEnhEditCtl::stepCharacter(qKbdEvent const& event, int direction) {
  bool shift = event.getKbdState() & qEvent::kqShift;
  // With Control the step is a word, and the selection's edges play no part: both word moves start
  // from the caret.
  if (event.getKbdState() & qEvent::kqControl) return direction < 0 ? WordLeft(shift) : WordRight(shift);
  int start = 0, length = 0;
  getSelect(start, length);
  if (!shift && length > 0)
    moveCaret(direction < 0 ? start : start + length, false);
  else
    moveCaret(caretOffset() + direction, shift);
  keepOffsetVisible(caretOffset());
  return true;
}

// One line up or down from the caret (Shift) or from the selection's edge
// in the direction, keeping the column as far as the line is long.
bool qEnhEditCtl::stepLine(qKbdEvent const& event, int direction) {
  if (lineStarts_.empty()) return true;
  bool shift = event.getKbdState() & qEvent::kqShift;
  int startColumn, startLine, endColumn, endLine;
  getSelect(startColumn, startLine, endColumn, endLine);
  // With Shift the caret end moves and the anchor stays. Without it, Up leaves from the first line
  // of the selection and Down from the last.
  int line = shift ? caretLine_ : direction < 0 ? startLine : endLine;
  int column = shift ? caretColumn_ : direction < 0 ? startColumn : endColumn;
  line = std::clamp(line + direction, 0, static_cast<int>(lineStarts_.size()) - 1);
  // The column is cut to the new line's length and the old one is not remembered: from column 10
  // through a line of 4 characters, the next step starts at column 4.
  moveCaretPoint(line, std::min(column, visibleLength(line)), shift);
  keepOffsetVisible(caretOffset());
  return true;
}

bool qEnhEditCtl::HandleHome(qKbdEvent const& event) {
  if (IsHTML()) return scrollPageTo(false);
  bool shift = event.getKbdState() & qEvent::kqShift;
  if (event.getKbdState() & qEvent::kqControl) return StartOfText(shift);
  if (lineStarts_.empty()) return true;
  int startColumn, startLine, endColumn, endLine;
  getSelect(startColumn, startLine, endColumn, endLine);
  // Uses a point rather than an offset, since moveCaret would show the start of a wrapped line at
  // the end of the line above.
  moveCaretPoint(shift ? caretLine_ : startLine, 0, shift);
  keepOffsetVisible(caretOffset());
  return true;
}

bool qEnhEditCtl::HandleEnd(qKbdEvent const& event) {
  if (IsHTML()) return scrollPageTo(true);
  bool shift = event.getKbdState() & qEvent::kqShift;
  if (event.getKbdState() & qEvent::kqControl) return EndOfText(shift);
  if (lineStarts_.empty()) return true;
  // visibleLength stops before the line break, so End does not run over into the next line.
  moveCaretPoint(caretLine_, visibleLength(caretLine_), shift);
  keepOffsetVisible(caretOffset());
  return true;
}

// Moves to the start of the word before the caret, looking at one line at a time. At column 0 it
// first goes to the end of the previous line, then on to that line's last word in the same key
// press.
bool qEnhEditCtl::WordLeft(bool extend) {
  if (lineStarts_.empty()) return true;
  int line = caretLine_;
  if (caretColumn_ == 0 && line > 0) {
    --line;
    // Extends whatever the caller asked, so that the anchor survives this intermediate move. The
    // final moveCaretPoint decides whether the anchor follows.
    moveCaretPoint(line, visibleLength(line), true);
  }
  char const* text = getText();
  int lineStart = lineStarts_[line];
  // Read after the possible jump to the previous line. Blanks are passed first, then the word: in
  // "one two  " offset 9 goes to 7 and then to 4.
  int at = caretOffset();
  while (at > lineStart && isBlank(text[at - 1])) --at;
  while (at > lineStart && !isBlank(text[at - 1])) --at;
  moveCaretPoint(line, at - lineStart, extend);
  keepOffsetVisible(caretOffset());
  return true;
}

// Moves past blanks and then to the end of the next word: in "one two" offset 0 goes to 3, then to
// 7. At the end of a line it continues with the first word of the next.
bool qEnhEditCtl::WordRight(bool extend) {
  if (lineStarts_.empty()) return true;
  int line = caretLine_;
  int lastLine = static_cast<int>(lineStarts_.size()) - 1;
  if (caretColumn_ >= visibleLength(line) && line < lastLine) {
    ++line;
    moveCaretPoint(line, 0, true);
  }
  char const* text = getText();
  int lineStart = lineStarts_[line];
  int lineEnd = lineStart + visibleLength(line);
  // Keeps the scan within this line's visible part, so neither loop reads a line break as part of
  // a word.
  int at = std::clamp(caretOffset(), lineStart, lineEnd);
  while (at < lineEnd && isBlank(text[at])) ++at;
  while (at < lineEnd && !isBlank(text[at])) ++at;
  moveCaretPoint(line, at - lineStart, extend);
  keepOffsetVisible(caretOffset());
  return true;
}

// Extending keeps the anchor, so the selection reaches from the far end of
// the old selection to the text's edge.
bool qEnhEditCtl::StartOfText(bool extend) {
  moveCaret(0, extend);
  keepOffsetVisible(0);
  return true;
}

bool qEnhEditCtl::EndOfText(bool extend) {
  moveCaret(textLength(), extend);
  keepOffsetVisible(textLength());
  return true;
}

// ------------------------------------------------------------ editing keys

bool qEnhEditCtl::HandleDelete() {
  // False makes handleKbd offer the key to HandleChar, which refuses a control that is not
  // editable as well.
  if (!isEditable()) return false;
  int start = 0, length = 0;
  getSelect(start, length);
  // Nothing follows the caret, yet the key counts as handled.
  if (length == 0 && start >= textLength()) return true;
  // The control may be destroyed during removeText. After that only the watch, which lives on the
  // stack, may be consulted; no member may be touched.
  deathWatch watch(this);
  removeText(start, length > 0 ? length : 1);
  if (watch.dead()) return true;
  setSelect(start, 0);
  keepOffsetVisible(start);
  return true;
}

bool qEnhEditCtl::HandleBack() {
  if (!isEditable()) return false;
  int start = 0, length = 0;
  getSelect(start, length);
  if (length == 0) {
    if (start == 0) return true;
    // With no selection the character before the caret is taken: a caret at 5 removes one
    // character at 4 and ends up at 4.
    --start;
    length = 1;
  }
  deathWatch watch(this);
  removeText(start, length);
  if (watch.dead()) return true;
  setSelect(start, 0);
  keepOffsetVisible(start);
  return true;
}

// Filters the typed characters and replaces the selection with what is left. It does its own
// updateNow and evKeyHandled report, which is why handleKbd returns its result directly.
bool qEnhEditCtl::HandleChar(qKbdEvent const& event) {
  if (!isEditable()) return false;
  uint32_t attrib = getTrueAttrib();
  std::string typed(event.getChars() ? event.getChars() : "", event.getCharCount());
  // The platform sends no character with the Return key itself.
  if (typed.empty() && event.isKeyDown() && event.getKey() == qKbdEvent::vkReturn) typed.push_back('\r');
  std::string collected;
  for (char c : typed) {
    auto u = static_cast<unsigned char>(c);
    // A single-line control drops the break, so Return alone collects nothing and the function
    // returns false, leaving the key unhandled.
    if (c == '\r' || c == '\n') {
      if (isMultiLine()) collected += '\n';
    } else if (u >= 32 && u != 127) {
      if ((attrib & attrDigitsOnly) && !std::isdigit(u)) {
        if (qApp::app) qApp::app->beep();
        // One wrong character rejects the whole event: "12a" inserts nothing, not even the 12.
        return true;
      }
      collected += (attrib & attrUpperCase) ? foldCase(c) : c;
    }
  }
  if (collected.empty()) return false;
  int start = 0, length = 0;
  getSelect(start, length);
  int inserted = insertText(collected.c_str(), start, length, 0u, 0u, false);
  // Nothing went in, so the selection is left alone and no change is reported.
  if (inserted == 0) return true;
  setSelect(start + inserted, 0);
  // A false report ends the work at once, without using the control again; the same holds for
  // evKeyHandled below.
  if (!report(evTextChanged)) return true;
  setDirty();
  updateNow();
  if (!report(evKeyHandled)) return true;
  keepOffsetVisible(caretOffset());
  return true;
}

// ------------------------------------------------------------ keyboard

bool qEnhEditCtl::handleKbd(qKbdEvent const& event) {
  if (event.isLostCapture()) {
    internalSetFocus(false);
    return true;
  }
  if (!event.isKeyDown()) return HandleChar(event);
  // During a mouse drag keys are swallowed, so they cannot move the anchor or change the text
  // under the selection being made.
  if (tracking_) {
    internalSetSBar();
    return true;
  }
  deathWatch watch(this);
  bool handled = dispatchKey(event);
  // Checked before the result is used, because even HandleChar needs a living control.
  if (watch.dead()) return true;
  if (!handled) return HandleChar(event);
  updateNow();
  if (!report(evKeyHandled)) return true;
  internalSetSBar();
  return true;
}

// The keys with an action of their own; false for typed characters.
bool qEnhEditCtl::dispatchKey(qKbdEvent const& event) {
  bool control = event.getKbdState() & qEvent::kqControl;
  switch (event.getKey()) {
    case qKbdEvent::vkBackspace: return HandleBack();
    case qKbdEvent::vkPageUp:
      // Paging moves the view only; caret and selection stay where they are.
      firstRow_ = std::max(0, firstRow_ - visibleRows_);
      setDirty();
      return true;
    case qKbdEvent::vkPageDown: {
      int lines = internalGetNumLines();
      firstRow_ += visibleRows_;
      // With 100 lines and 30 visible, a first row of 60 becomes 90 and is pulled back to 71. With
      // 10 lines the result is -19, which the next line raises to 0.
      if (firstRow_ + visibleRows_ >= lines) firstRow_ = lines + 1 - visibleRows_;
      firstRow_ = std::max(0, firstRow_);
      setDirty();
      return true;
    }
    case qKbdEvent::vkEnd: return HandleEnd(event);
    case qKbdEvent::vkHome: return HandleHome(event);
    case qKbdEvent::vkLeft: return HandleLeft(event);
    case qKbdEvent::vkUp: return HandleUp(event);
    case qKbdEvent::vkRight: return HandleRight(event);
    case qKbdEvent::vkDown: return HandleDown(event);
    case qKbdEvent::vkDelete: return HandleDelete();
    default: break;
  }
  // From here on only Control combinations count; other keys return false and are treated as typed
  // characters.
  if (!control) return false;
  // Select all: a page's selection is not made of offsets, so it has none.
  if (event.getKey() == letterKey('A') && !IsHTML()) {
    // The first call collapses the selection at offset 0, which sets the anchor there; the second
    // extends from that anchor to the end.
    StartOfText(false);
    return EndOfText(true);
  }
  if (event.getKey() == letterKey('C')) return HandleCopy(false);
  if (event.getKey() == letterKey('X')) return HandleCopy(true);
  if (event.getKey() == letterKey('V')) return HandlePaste();
  if (event.getKey() == letterKey('F')) return HandleFind();
  return false;
}

// ------------------------------------------------------------ clipboard

bool qEnhEditCtl::HandleCopy(bool cut) {
  if (cut && !isEditable()) return false;
  if (IsHTML()) {
    // A page is copied as the text its selection was last drawn over; a
    // page is never cut.
    if (cut || selectedHTMLText_.empty() || !qApp::app) return false;
    qApp::app->SetClipboard(selectedHTMLText_);
    return true;
  }
  int start = 0, length = 0;
  getSelect(start, length);
  if (length == 0 || !qApp::app) return false;
  // The copy comes from shownText(), the same string that GetSelectPosition measures, and not from
  // getText().
  std::string selected = shownText().substr(start, length);
  qApp::app->SetClipboard(selected);
  // The text is on the clipboard before it is removed.
  if (cut) {
    deathWatch watch(this);
    removeText(start, length);
    if (watch.dead()) return true;
    setSelect(start, 0);
  } else if (!isEditable()) {
    setSelect(start + length, 0);
  }
  return true;
}

bool qEnhEditCtl::AllowPaste() const {
  if (!isEditable() || !qApp::app) return false;
  std::string text;
  if (!qApp::app->GetClipboard(text)) return false;
  // One digit anywhere is enough, because HandlePaste picks the digits out itself.
  if (getTrueAttrib() & attrDigitsOnly)
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  return true;
}

// Asks AllowPaste, adapts the text to the control's attributes and replaces the selection with it.
// A refused paste beeps but still counts as handled.
bool qEnhEditCtl::HandlePaste() {
  if (!AllowPaste()) {
    if (qApp::app) qApp::app->beep();
    return true;
  }
  std::string text;
  qApp::app->GetClipboard(text);
  if (!isMultiLine()) {
    // Leading breaks are dropped and each later break character becomes a space: "\r\nab\r\ncd"
    // turns into "ab  cd" with two spaces. Text made only of breaks becomes empty.
    std::size_t first = text.find_first_not_of("\r\n");
    text.erase(0, first == std::string::npos ? text.size() : first);
    std::replace_if(text.begin(), text.end(), isLineBreak, ' ');
  }
  if (getTrueAttrib() & attrDigitsOnly) {
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // Only the first run of digits is kept: "ab12-34" pastes 12.
    auto begin = std::find_if(text.begin(), text.end(), isDigit);
    auto end = std::find_if_not(begin, text.end(), isDigit);
    text = std::string(begin, end);
  }
  int start = 0, length = 0;
  getSelect(start, length);
  deathWatch watch(this);
  int inserted = insertText(text.c_str(), start, length, 0u, 0u, true);
  if (watch.dead()) return true;
  keepOffsetVisible(start);
  // Comes after the call for the start, so the end of the pasted text has the last say over the
  // view.
  keepOffsetVisible(start + inserted);
  setSelect(start + inserted, 0);
  return true;
}

// ------------------------------------------------------------ find

int qEnhEditCtl::FindString(std::string const& text, std::string const& pattern) {
  if (pattern.size() > text.size()) return -1;
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (matchesAt(text, at, pattern)) return static_cast<int>(at);
  return -1;
}

// The last occurrence whose last character lies at or before from.
int qEnhEditCtl::FindStringReverse(std::string const& text, int from, std::string const& pattern) {
  int size = static_cast<int>(pattern.size());
  // With size 3 and from 6 the first position tried is 4, whose last character is at 6. A negative
  // from, or a pattern longer than the text, makes this negative and the loop is skipped.
  int last = std::min(from - size + 1, static_cast<int>(text.size()) - size);
  for (int at = last; at >= 0; --at)
    if (matchesAt(text, at, pattern)) return at;
  return -1;
}

bool qEnhEditCtl::FindNext(std::string const& pattern, bool searchPages) {
  // While a search through the pages is running, a second one is refused.
  if (pattern.empty() || (searchingPages_ && searchPages)) return false;
  if (IsHTML()) return findHTML(pattern, false, searchPages);
  int start = 0, length = 0;
  getSelect(start, length);
  // Stepping one past a selection's start avoids finding the same match again but still allows
  // overlaps: with "aa" selected at 0 in "aaa", the next match is at 1.
  int from = start + (length > 0 ? 1 : 0);
  std::string text = getText();
  // The size check is needed because substr throws when its start lies beyond the end.
  int found = from <= static_cast<int>(text.size()) ? FindString(text.substr(from), pattern) : -1;
  if (found < 0) {
    FindDone();
    return false;
  }
  internalSetFocus(true);
  setSelect(from + found, static_cast<int>(pattern.size()));
  keepOffsetVisible(from + found + static_cast<int>(pattern.size()));
  return true;
}

bool qEnhEditCtl::FindPrev(std::string const& pattern, bool searchPages) {
  if (pattern.empty() || (searchingPages_ && searchPages)) return false;
  if (IsHTML()) return findHTML(pattern, true, searchPages);
  int start = 0, length = 0;
  getSelect(start, length);
  // The match must end before the selection starts, so it cannot overlap the current one. At
  // offset 0 this passes -1, which finds nothing.
  int found = FindStringReverse(getText(), start - 1, pattern);
  if (found < 0) {
    FindDone();
    return false;
  }
  setSelect(found, static_cast<int>(pattern.size()));
  keepOffsetVisible(found);
  return true;
}

// Tries the current page first. False is returned even when a search of other pages has just been
// started, so it does not mean that the search is over.
bool qEnhEditCtl::findHTML(std::string const& pattern, bool backward, bool searchPages) {
  if (findInPage(pattern, backward)) return true;
  if (searchPages)
    startPageSearch(pattern, !backward);
  else
    FindDone();
  return false;
}

void qEnhEditCtl::FindDone() {
  // The archive lives only until this function returns, while no pointer to the dialog is kept
  // here.
  std::unique_ptr<qSuitCase> archive = openFrameworkDialogs();
  new QFindDoneDlg(*archive, getTheme());
}

// ------------------------------------------------------------ mouse

void qEnhEditCtl::GetSelectPosition(qMouseEvent const& event, int& column, int& line) const {
  qPoint<short> p = event.getPosition();
  displayToLayer(p);
  qRect<short> area = textArea();
  int x = p.x() - area.left(), y = p.y() - area.top();
  if (y < 0) {
    // Above the area counts as its top left corner and below it as the bottom right, whatever x
    // was.
    x = y = 0;
  } else if (y > area.height()) {
    x = area.width();
    y = area.height();
  }
  x = std::clamp(x, 0, static_cast<int>(area.width()));
  if (IsHTML()) {
    column = x + firstColumn_;
    line = y + firstRow_;
    return;
  }
  line = column = 0;
  if (lineStarts_.empty()) return;
  // With a line height of 16, y 40 and first row 5, the line is 40 / 16 + 5 = 7.
  line = y / lineHeight() + firstRow_;
  int lines = static_cast<int>(lineStarts_.size());
  if (line >= lines) {
    // Below the last line the position is the end of the text.
    pointOf(textLength(), line, column);
    return;
  }
  std::string shown = shownText();
  // A line shorter than the horizontal scroll offset would otherwise put from past its end and
  // make count negative.
  int first = std::min(firstColumn_, visibleLength(line));
  char const* from = shown.c_str() + lineStarts_[line] + first;
  int count = visibleLength(line) - first;
  int width = textWidth(from, count);
  // Alignment shifts the text only when it is unscrolled and fits. In an area of 200 with a text
  // width of 80, x 100 becomes 40 when centred, and x 150 becomes 30 when aligned right.
  if (firstColumn_ == 0 && width < area.width()) {
    if (getTrueAttrib() & attrRight)
      x += width - area.width();
    else if (getTrueAttrib() & attrCentred)
      x -= (area.width() - width) / 2;
  }
  // Counts the characters whose right edge is at or before x, so a click anywhere on a character
  // gives the column in front of it. Whole prefixes are measured rather than single characters.
  int n = 0;
  while (n < count && textWidth(from, n + 1) <= x) ++n;
  column = n + first;
}

// May be called with no timer running. Clearing the pointer lets followPointer start a new one
// later.
void qEnhEditCtl::stopScrollTimer() {
  if (scrollTimer_) scrollTimer_->cancel();
  scrollTimer_ = nullptr;
}

// A plain text drag runs from leftDown, which sets anchor and caret, through mouseMove, which
// extends, to leftUp. tracking_ marks that a drag is in progress; without it moves and releases
// are not taken.
bool qEnhEditCtl::handleMouse(qMouseEvent const& event) {
  qPoint<short> local = event.getPosition();
  displayToLayer(local);
  bool inside = textArea().hasPoint(local);
  // A page selects in its own way; the menu and a lost capture are the same in both modes.
  bool common = event.getType() == qMouseEvent::captureLost || event.getType() == qMouseEvent::rightDown;
  if (IsHTML() && !common) return handlePageMouse(event, inside);
  switch (event.getType()) {
    case qMouseEvent::leftDown: {
      if (!inside) return false;
      if (event.isDClick()) {
        setSelect(0, textLength());
        updateNow();
        return true;
      }
      beginTracking();
      int column = 0, line = 0;
      GetSelectPosition(event, column, line);
      moveCaretPoint(line, column, false);
      return true;
    }
    case qMouseEvent::mouseMove: {
      if (!tracking_) return false;
      // Starts the scroll timer when the pointer leaves the text area and stops it on return.
      followPointer(inside);
      int column = 0, line = 0;
      GetSelectPosition(event, column, line);
      moveCaretPoint(line, column, true);
      updateNow();
      return true;
    }
    case qMouseEvent::leftUp: {
      if (!tracking_) return false;
      endTracking();
      int column = 0, line = 0;
      GetSelectPosition(event, column, line);
      moveCaretPoint(line, column, true);
      updateNow();
      return true;
    }
    case qMouseEvent::rightDown: {
      if (tracking_) return false;
      showContextMenu(event.getPosition());
      return true;
    }
    case qMouseEvent::captureLost:
      // endTracking releases the capture while tracking_ is still set, so releasingCapture() is
      // what tells that release from a capture taken away in mid-drag. Only the latter needs the
      // cleanup here.
      if (tracking_ && !releasingCapture()) {
        copyHTML_ = false;
        stopScrollTimer();
        tracking_ = false;
      }
      return true;
    default: return false;
  }
}

void qEnhEditCtl::beginTracking() {
  grabFocus();
  setDirty();
  if (qApp::display) qApp::display->captureMouse(this);
  tracking_ = true;
}

void qEnhEditCtl::followPointer(bool inside) {
  if (inside)
    stopScrollTimer();
  else if (!scrollTimer_)
    scrollTimer_ = new QTextScrollTimer(this);
}

void qEnhEditCtl::endTracking() {
  // The timer goes first, so that no scroll step follows the end of the drag.
  stopScrollTimer();
  releaseOwnCapture();
  tracking_ = false;
}

// Scrolls one step towards the pointer when it lies outside the text area.
bool qEnhEditCtl::mouseScroll(qMouseEvent const& event) {
  qPoint<short> local = event.getPosition();
  displayToLayer(local);
  qRect<short> area = textArea();
  // The tests are independent, so a pointer beyond a corner scrolls both ways. The right and
  // bottom edges already count as outside.
  if (local.x() < area.left()) scrollStep(scrollLeft);
  if (local.x() >= area.right()) scrollStep(scrollRight);
  if (local.y() < area.top()) scrollStep(scrollUp);
  if (local.y() >= area.bottom()) scrollStep(scrollDown);
  internalSetSBar();
  // Handling the move after scrolling extends the selection to the text that has just come into
  // view.
  return handleMouse(event);
}

// A pointer at rest sends no moves, so each tick makes one up from its current position with the
// left button held. This keeps scrolling and selecting going while the mouse is still.
void QTextScrollTimer::timerPopped(uint32_t) {
  if (!qApp::display) return;
  qPoint<short> p = qApp::display->getMousePos();
  ctl_->mouseScroll(qMouseEvent(qMouseEvent::mouseMove, qEvent::mbLeft, qEvent::kqNone, p.x(), p.y(), false, ctl_));
}

}  // namespace qSh
