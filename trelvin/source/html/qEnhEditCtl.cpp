// The rich text edit control's model: construction, the text and its
// limit, colour runs, line breaking, scrolling, the scroll state, the caret
// and the focus.

#include "qEnhEditCtl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qFont.h"
#include "qHTMLDrawState.h"
#include "qHTMLNode.h"
#include "qPopup.h"
#include "qSlider.h"
#include "qSuitCase.h"
#include "qTheme.h"

namespace qSh {

namespace {
// Added to the caller's attributes only for the base constructor. With attrLayoutSuspended set,
// relayout() recalculates the lines but skips the full layout; the caller's own attributes go to
// internalEndConstruction() once the bars exist.
constexpr unsigned long kConstructionBits = qCtl::attrTakesFocus | qCtl::attrLayoutSuspended;
}

// ------------------------------------------------------------ caret

QCarat::QCarat(qEnhEditCtl* ctl)
    : qTimer(500, true, nullptr), qLayer(caretId, qSize<short>(0, 0), qPoint<short>(0, 0), 5000), ctl_(ctl) {
  setParent(ctl);
  setMouseDetect(false);
  setVisible(!ctl->IsHTML());
}

// Blinks while the selection is empty in plain text; hides otherwise.
void QCarat::timerPopped(uint32_t) {
  int start = 0, length = 0;
  ctl_->getSelect(start, length);
  bool blink = !ctl_->IsHTML() && length == 0;
  setVisible(blink ? !isVisible() : false);
}

// The caret starts with a size of 0 x 0 and draws nothing until it is given one. Its rectangle is
// its position moved by the origin and then cut to the clip, so the fill stays inside the area
// being redrawn.
void QCarat::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  if (!isVisible() || size_.width() <= 0 || size_.height() <= 0) return;
  qRect<short> rect(origin.x() + position_.x(), origin.y() + position_.y(), size_.width(), size_.height());
  rect &= clip;
  if (!rect.isEmpty()) bitmap.fill(ctl_->getTextColor(), rect);
}

// ------------------------------------------------------------ construction

qEnhEditCtl::qEnhEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                         char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme)
    : qEnhEditCtl(ctEnhEdit, id, parent, priority, bounds, text, textColor, attributes, theme, 0u, nullptr) {}

qEnhEditCtl::qEnhEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                         char const* text, qColorSpec textColor, unsigned long attributes,
                         qColorSpec background, qFont* font)
    : qEnhEditCtl(ctEnhEdit, id, parent, priority, bounds, text, textColor, attributes, stdTheme, background,
                  font) {}

// The other two constructors end up here. The bars are set up before CalculateLines(), because
// that call finishes in internalSetSBar(), which gives them their range and state.
qEnhEditCtl::qEnhEditCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
                         qRect<short> const& bounds, char const* text, qColorSpec textColor,
                         unsigned long attributes, qTheme* theme, qColorSpec background, qFont* font)
    : qCtl(kind, 0, id, parent, priority, bounds, text, attributes | kConstructionBits, theme, nullptr,
           background, font),
      textColor_(textColor) {
  setInternalType(itEnhEditCtl);
  SetupVScroll();
  SetupHScroll();
  internalEndConstruction(attributes);
  CalculateLines();
}

// The menu is deleted only while its watch says it is still alive, so contextMenuWatch_ has to be
// set whenever contextMenu_ is. The timer and the mouse capture are given up before the caret and
// the page go.
qEnhEditCtl::~qEnhEditCtl() {
  if (contextMenu_ && !contextMenuWatch_->dead()) delete contextMenu_;
  stopScrollTimer();
  if (holdsCapture()) qApp::display->releaseMouse();
  delete caret_;
  caret_ = nullptr;
  delete pageArchive_;
  pageArchive_ = nullptr;
  stopPageSearch();
  DisposeHTML();
}

// Bit 0 stays, bits 1 to 4 and bit 5 move up by one, and bits from 6 upwards stay, so bit 6 of the
// result is set by bit 5 or bit 6 of the input. For example 0x23 becomes 0x01 | 0x04 | 0x40 =
// 0x45.
uint32_t qEnhEditCtl::ConvertEditAttributes(uint32_t bits) {
  return (bits & 0x01) | ((bits & 0x1E) << 1) | ((bits & 0x20) << 1) | (bits & ~uint32_t(0x3F));
}

// ------------------------------------------------------------ layout

void qEnhEditCtl::internalCalcLayout() {
  // The base layout runs first because it can change the text area, and the lines are broken to
  // that area's width.
  qCtl::internalCalcLayout();
  CalculateLines();
}

void qEnhEditCtl::relayout() {
  if (getAttrib() & attrLayoutSuspended) {
    CalculateLines();
    return;
  }
  internalCalcLayout();
}

// The base class stores the bits first, since the bar setup reads them back: turning
// attrNoScrollBars on hides the bars, turning it off creates any that do not exist yet.
void qEnhEditCtl::setAttrib(uint32_t bits) {
  qCtl::setAttrib(bits);
  SetupVScroll();
  SetupHScroll();
  if (!(getAttrib() & attrLayoutSuspended)) relayout();
}

// Width and height are what the insets leave over, so they turn negative when the control is
// smaller than its insets; CalculateLines() checks for that.
qRect<short> qEnhEditCtl::textArea() const {
  qInset<short> in = getInset();
  qSize<short> size = getSize();
  return {in.left(), in.top(), static_cast<short>(size.width() - in.left() - in.right()),
          static_cast<short>(size.height() - in.top() - in.bottom())};
}

// At least 1, because CalculateLines() divides the area's height by it.
int qEnhEditCtl::lineHeight() const {
  qFont* font = getFont();
  return font ? std::max(1, font->getHeight()) : 1;
}

// Without a font each character counts as one unit wide.
int qEnhEditCtl::textWidth(char const* text, int length) const {
  qFont* font = getFont();
  return font ? font->getWidth(text, length, 0) : length;
}

// A password is shown as one star per character of its length, so offsets, line starts and columns
// worked out on the shown text hold for the stored text too.
std::string qEnhEditCtl::shownText() const {
  if (getTrueAttrib() & attrPassword) return std::string(textLength(), '*');
  return getText();
}

// ------------------------------------------------------------ text

void qEnhEditCtl::setText(char const* text) {
  // Scroll position, selection and colour runs all refer to the old text, so they are reset before
  // the new text is stored.
  firstRow_ = firstColumn_ = 0;
  anchorColumn_ = anchorLine_ = caretColumn_ = caretLine_ = 0;
  selectedHTMLText_.clear();
  ClearColors();
  std::string stored = text ? text : "";
  if (textLimit_ > 0 && static_cast<int>(stored.size()) > textLimit_) stored.resize(textLimit_);
  qCtl::setText(stored.c_str());
  // setSize() only marks the layout as pending; it is caught up here, so that the new text is
  // broken to the current width.
  if (getAttrib() & attrLayoutPending) relayout();
  CalculateLines();
  keepOffsetVisible(0);
}

// Replaces replaceCount characters at pos and returns how many were inserted, which the text limit
// can make fewer than given. A pos of -1 appends and ignores replaceCount; other positions and
// counts are clamped to the text. A page takes no insertions.
int qEnhEditCtl::insertText(char const* text, int pos, int replaceCount, qColorSpec textColor,
                            qColorSpec background, bool notify) {
  if (IsHTML()) return 0;
  std::string current = getText();
  int length = static_cast<int>(current.size());
  int inserted = text ? static_cast<int>(std::strlen(text)) : 0;
  bool append = pos == -1;
  if (append) {
    pos = length;
    replaceCount = 0;
  }
  pos = std::clamp(pos, 0, length);
  replaceCount = std::clamp(replaceCount, 0, length - pos);
  // The replaced characters make room for new ones. With a limit of 10, a length of 8 and 3
  // characters replaced, 10 + 3 - 8 = 5 may go in, and the text ends at exactly 10.
  if (textLimit_ > 0) inserted = std::clamp(textLimit_ + replaceCount - length, 0, inserted);

  int selStart = 0, selLength = 0;
  getSelect(selStart, selLength);
  bool follow = true;
  if (append) {
    bool captured = holdsCapture();
    // Appended text leaves the view and the selection alone while the mouse is captured or more
    // than 4 characters are selected, so a selection in progress is not pulled away.
    follow = !captured && selLength <= 4;
  }
  current.replace(pos, replaceCount, text ? text : "", inserted);
  qCtl::setText(current.c_str());
  // Uses the clamped position and counts, so the runs shift by exactly as much as the text did.
  ReplaceColors(textColor, background, pos, replaceCount, inserted);
  if (inserted == 0 && replaceCount == 0) return 0;

  relayout();
  if (append) {
    // The selection moves on by the appended length: a caret at the end of 8 characters stands at
    // 13 after 5 more, still at the end.
    if (follow) setSelect(selStart + inserted, selLength);
  } else {
    setSelect(selStart, inserted);
  }
  if (follow) {
    // The start is brought into view first and the end second, so when both do not fit it is the
    // end that stays visible.
    keepOffsetVisible(pos);
    keepOffsetVisible(pos + inserted);
  }
  if (notify && !report(evTextChanged)) return inserted;
  return inserted;
}

void qEnhEditCtl::removeText(int pos, int count) {
  if (IsHTML()) return;
  std::string current = getText();
  int length = static_cast<int>(current.size());
  // A range reaching past the end is shortened: position 6 with count 10 in a text of 8 removes 2
  // characters.
  pos = std::clamp(pos, 0, length);
  count = std::clamp(count, 0, length - pos);
  current.erase(pos, count);
  qCtl::setText(current.c_str());
  ReplaceColors(0u, 0u, pos, count, 0);
  // The line table matches the shorter text before the event goes out, so a handler can ask for
  // lines. When report() returns false, the method leaves without touching the control again.
  CalculateLines();
  if (!report(evTextChanged)) return;
  relayout();
}

void qEnhEditCtl::setTextLimit(int limit) {
  // Zero or a negative limit means no limit. Text already longer is cut at once together with its
  // colours: 12 characters under a limit of 10 lose the range from 10 to 12.
  textLimit_ = std::max(0, limit);
  int length = textLength();
  if (textLimit_ == 0 || length <= textLimit_) return;
  std::string current = getText();
  current.resize(textLimit_);
  qCtl::setText(current.c_str());
  ReplaceColors(0u, 0u, textLimit_, length - textLimit_, 0);
  CalculateLines();
  report(evTextChanged);
}

// ------------------------------------------------------------ colour runs

bool qEnhEditCtl::GetColor(int pos, qColorSpec& text, qColorSpec& background) const {
  text = background = 0u;
  bool found = false;
  for (colorRun const& run : colorRuns_) {
    // Relies on the runs being ordered by start, an order ReplaceColors() keeps; no later run can
    // cover pos once one starts behind it.
    if (run.start > pos) break;
    if (pos < run.end()) {
      text = run.text;
      background = run.background;
      found = true;
    }
  }
  return found;
}

// Gives the next offset where the colour may change, so text can be handled in pieces of one
// colour. With runs 2 to 5 and 9 to 12 (ends exclusive), 3 gives 5, 5 gives 9, and 12 gives
// noNextColor.
int qEnhEditCtl::GetNextColorPosition(int pos) const {
  for (colorRun const& run : colorRuns_) {
    if (run.start <= pos && pos < run.end()) return run.end();
    if (run.start > pos) return run.start;
  }
  return noNextColor;
}

// A run that reaches across the edit is split in two: the part before it
// keeps its place, the part after the replaced characters moves with them.
void qEnhEditCtl::ReplaceColors(qColorSpec text, qColorSpec background, int pos, int replaced,
                                int inserted) {
  // The edit covers pos up to but not including replacedEnd. Replacing 3 characters at 5 by 1 in a
  // run from 2 to 10 gives replacedEnd 8: the head keeps 2 to 5, and the tail, formerly 8 to 10,
  // becomes 6 to 8.
  int replacedEnd = pos + replaced;
  int shift = inserted - replaced;
  for (auto run = colorRuns_.begin(); run != colorRuns_.end();) {
    int start = run->start, end = run->end();
    // A run ending exactly at pos is left as it is, so text inserted right behind it does not take
    // on its colour.
    if (end <= pos) {
      ++run;
      continue;
    }
    if (start >= replacedEnd) {
      run->start += shift;
      ++run;
      continue;
    }
    if (start < pos) {
      run->length = pos - start;
      if (end > replacedEnd) {
        colorRun tail = *run;
        tail.start = pos + inserted;
        tail.length = end - replacedEnd;
        ++run;
        // Insertion returns the tail itself, and the step after it moves past the tail; visited
        // again, its already adjusted start could be shifted a second time.
        run = colorRuns_.insert(run, tail);
      }
      ++run;
      continue;
    }
    // The run starts inside the replaced range and ends behind it: only the surviving end is kept,
    // placed right after the inserted text.
    if (end > replacedEnd) {
      run->start = pos + inserted;
      run->length = end - replacedEnd;
      ++run;
      continue;
    }
    // Nothing of this run outlives the edit.
    run = colorRuns_.erase(run);
  }
  // An RGB value of 0 stands for "no colour given". Two of them add no run; a background alone
  // makes a run that uses the control's own text colour.
  if ((text.getRGB() == 0 && background.getRGB() == 0) || inserted <= 0) return;
  colorRun added{text.getRGB() != 0 ? text : textColor_, background, pos, inserted};
  // The loop above has cleared the inserted range, so placing the new run before the first one
  // that starts at or after its end keeps the order by start.
  auto before = std::find_if(colorRuns_.begin(), colorRuns_.end(),
                             [&](colorRun const& run) { return run.start >= added.end(); });
  colorRuns_.insert(before, added);
}

// ------------------------------------------------------------ page

void qEnhEditCtl::SetHTML(std::list<QHTMLNode*>* nodes) {
  // The control takes ownership of the list. Setting the same list again must stop here, or
  // DisposeHTML() would free the nodes that are about to be kept.
  if (nodes == htmlNodes_.get()) return;
  DisposeHTML();
  htmlNodes_.reset(nodes);
  if (caret_) caret_->setVisible(false);
}

QHTMLFontCache& qEnhEditCtl::HTMLFonts() {
  if (!pageFonts_) pageFonts_ = std::make_unique<QHTMLFontCache>();
  return *pageFonts_;
}

void qEnhEditCtl::DisposeHTML() {
  if (!htmlNodes_) return;
  links_.clear();
  // The qualifier selects the free function; the plain name would find this method again. The line
  // table is emptied afterwards because for a page it holds the page's measures.
  qSh::DisposeHTML(*htmlNodes_);
  htmlNodes_.reset();
  lineStarts_.clear();
}

// ------------------------------------------------------------ lines

void qEnhEditCtl::CalculateLines() {
  // For a page lineStarts_ holds its height and width instead of line offsets, so it must not be
  // rebuilt from text.
  if (IsHTML()) return;
  int start = 0, length = 0;
  // The selection is stored as lines and columns, which lose their meaning when the breaks move.
  // It is read as offsets here and set again once the new table is in place.
  getSelect(start, length);
  lineStarts_.clear();
  qRect<short> area = textArea();
  // A single-line control gets a width so large that its text does not wrap, and one row.
  int width = INT_MAX / 2, rows = 1;
  if (isMultiLine()) {
    width = area.width();
    // Only whole rows count: a height of 100 with lines of 15 gives 6.
    rows = area.height() / lineHeight();
    if (width < 0 || rows < 0) return;
  }
  std::string shown = shownText();
  std::vector<int32_t> lines;
  if (qFont* font = getFont()) {
    std::unique_ptr<std::vector<int>> laid(font->layoutText(shown.c_str(), width, 0));
    lines.assign(laid->begin(), laid->end());
  } else if (!shown.empty()) {
    lines.push_back(0);
  }
  // After a final line break the caret stands on a line of its own.
  if (isMultiLine() && !shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
    lines.push_back(static_cast<int32_t>(shown.size()));
  internalSetLines(std::move(lines), width, rows);
  setSelect(start, length);
}

void qEnhEditCtl::internalSetLines(std::vector<int32_t> lines, int width, int rows) {
  lineStarts_ = std::move(lines);
  visibleWidth_ = width;
  visibleRows_ = rows;
  internalSetSBar();
  setDirty();
}

int qEnhEditCtl::internalGetNumLines() const {
  // For a page the first entry is its height, so "lines" and firstRow_ are then in the units of
  // the text area's height, not in rows of text.
  if (IsHTML()) return lineStarts_.empty() ? 0 : lineStarts_[0];
  return static_cast<int>(lineStarts_.size());
}

int qEnhEditCtl::lineEnd(int line) const {
  if (line + 1 < static_cast<int>(lineStarts_.size())) return lineStarts_[line + 1];
  return textLength();
}

// ------------------------------------------------------------ scrolling

bool qEnhEditCtl::SetFirstRow(int row) {
  // Refuses a row out of range instead of clamping it: with 20 lines and 6 visible rows, 0 to 14
  // are accepted.
  if (row < 0 || row > internalGetNumLines() - visibleRows_) return false;
  if (row != firstRow_) {
    firstRow_ = row;
    setDirty();
  }
  return true;
}

bool qEnhEditCtl::EnableScrollCallback(bool on) {
  bool previous = scrollCallback_;
  scrollCallback_ = on;
  return previous;
}

// Both bars of a multi-line control exist from the start; the vertical one
// is shown, the horizontal one only when a page is wider than the area.
void qEnhEditCtl::SetupVScroll() {
  qSize<short> size = getSize();
  qRect<short> bounds(static_cast<short>(size.width() - 19), 3, 16, static_cast<short>(size.height() - 6));
  qScrollBar* bar = setUpBar(vScroll_, vScrollId, bounds, false);
  if (!bar) return;
  if (bar->getBounds() != bounds) {
    bar->setBounds(bounds);
    // Its parts move with it at once: a click may come before a drawing.
    bar->internalCalcLayout();
  }
  bar->setVisible(true);
}

void qEnhEditCtl::setSize(qSize<short> const& size) {
  if (size == getSize()) return;
  qCtl::setSize(size);
  // A horizontal bar shows along the text area's bottom, which moves: the
  // layout shows it again where the new area ends.
  hideBar(hScroll_);
  setAttribBits(attrLayoutPending, true);
}

void qEnhEditCtl::SetupHScroll() {
  qSize<short> size = getSize();
  qRect<short> bounds(3, static_cast<short>(size.height() - 19), static_cast<short>(size.width() - 6), 16);
  setUpBar(hScroll_, hScrollId, bounds, true);
}

// The bar is passed by reference so that a new one lands in the caller's member. An existing bar
// is returned unchanged, and an unwanted one is hidden but kept, so it can be shown again later.
qScrollBar* qEnhEditCtl::setUpBar(qScrollBar*& bar, unsigned long id, qRect<short> const& bounds,
                                  bool horizontal) {
  if (!isMultiLine() || (getTrueAttrib() & attrNoScrollBars)) {
    hideBar(bar);
    return nullptr;
  }
  if (bar) return bar;
  int page = horizontal ? visibleWidth_ : visibleRows_;
  int value = horizontal ? firstColumn_ : firstRow_;
  int maximum = horizontal ? 0 : std::max(0, internalGetNumLines() - visibleRows_);
  bar = new qScrollBar(id, this, 1, bounds, horizontal, getTheme(), 1, page, value, maximum, 0);
  bar->setColor(getColor());
  bar->setAttrib(bar->getAttrib() | attrPartOfCtl);
  bar->setVisible(false);
  return bar;
}

void qEnhEditCtl::hideBar(qScrollBar* bar) {
  if (bar && bar->isVisible()) bar->setVisible(false);
}

// Brings the scroll position and both bars in line with the content and the area, so it has to run
// after either changes. A page moves in steps of 10, plain text by one line.
void qEnhEditCtl::internalSetSBar() {
  if (!isMultiLine()) return;
  int step = IsHTML() ? 10 : 1;
  qRect<short> area = textArea();
  int lines = internalGetNumLines();
  int contentHeight = IsHTML() ? lines : lines * lineHeight();
  if (getTrueAttrib() & attrNoScrollBars) {
    hideBar(vScroll_);
    hideBar(hScroll_);
    // With the bars switched off, the event is the only notice of a changed scroll state, and it
    // is sent only if EnableScrollCallback() asked for it.
    if (scrollCallback_) report(evScrollChanged);
    return;
  }
  // Plain text reports no content width, so it never scrolls sideways.
  int contentWidth = IsHTML() && lineStarts_.size() > 1 ? lineStarts_[1] : 0;
  if (IsHTML() && area.width() < contentWidth) {
    firstColumn_ = std::clamp(firstColumn_, 0, contentWidth - visibleWidth_);
    // Shown along the bottom of the text area; the theme's layout then
    // takes its height off the area.
    if (hScroll_ && !hScroll_->isVisible()) {
      hScroll_->setBounds({area.left(), static_cast<short>(area.bottom() - 16), area.width(), 16});
      hScroll_->setVisible(true);
    }
    setBar(hScroll_, step, visibleWidth_, firstColumn_, contentWidth - visibleWidth_, true);
  } else {
    firstColumn_ = IsHTML() || isMultiLine() ? 0 : firstColumn_;
    hideBar(hScroll_);
  }
  // When everything fits, the vertical bar is disabled rather than hidden.
  if (area.height() >= contentHeight) {
    firstRow_ = 0;
    setBar(vScroll_, step, visibleRows_, 0, 0, false);
    return;
  }
  // Shortened text can leave the first row too far down: with 20 lines and 6 visible rows, 17 is
  // brought back to 14.
  firstRow_ = std::clamp(firstRow_, 0, std::max(0, lines - visibleRows_));
  if (vScroll_) vScroll_->setVisible(true);
  setBar(vScroll_, step, visibleRows_, firstRow_, lines - visibleRows_, true);
}

void qEnhEditCtl::setBar(qScrollBar* bar, int step, int page, int value, int maximum, bool enabled) {
  if (!bar) return;
  bar->setIncr(step);
  bar->setPageIncr(page);
  bar->setMax(maximum);
  bar->setValue(value);
  if (bar->isEnabled() != enabled) bar->setEnabled(enabled);
}

void qEnhEditCtl::keepOffsetVisible(int offset) {
  // For a page the offset is a vertical position, and the view moves just far enough to include
  // it.
  if (IsHTML()) {
    if (offset < firstRow_)
      firstRow_ = offset;
    else if (offset > firstRow_ + visibleRows_)
      firstRow_ = offset - visibleRows_;
    internalSetSBar();
    return;
  }
  int lines = internalGetNumLines();
  if (lines > 0) {
    int line = 0, column = 0;
    pointOf(offset, line, column);
    if (line < firstRow_) {
      firstRow_ = line;
      if (firstRow_ + visibleRows_ > lines) firstRow_ = std::max(0, lines + 1 - visibleRows_);
      setDirty();
    } else if (line >= firstRow_ + visibleRows_) {
      firstRow_ = line - visibleRows_ + 1;
      setDirty();
    }
  }
  if (!isMultiLine()) {
    std::string shown = shownText();
    int length = static_cast<int>(shown.size());
    int areaWidth = textArea().width();
    offset = std::clamp(offset, 0, length);
    // A single line scrolls by whole characters. The first shown character moves right until the
    // text up to the offset fits, then back left while the whole rest of the text is still
    // narrower than the area, so no room is wasted at the right end.
    int first = std::min<int>(firstColumn_, length);
    if (offset < first) first = offset;
    while (first < offset && textWidth(shown.c_str() + first, offset - first) > areaWidth) ++first;
    while (first > 0 && textWidth(shown.c_str() + first - 1, length - first + 1) < areaWidth) --first;
    if (first != firstColumn_) setDirty();
    firstColumn_ = first;
  }
  internalSetSBar();
}

void qEnhEditCtl::keepColumnVisible(int x) {
  // Only firstColumn_ changes here; the horizontal bar follows at the next internalSetSBar().
  if (!IsHTML()) return;
  if (x < firstColumn_)
    firstColumn_ = x;
  else if (x > firstColumn_ + visibleWidth_)
    firstColumn_ = x - visibleWidth_;
}

// Moves one step and tells whether the position changed, so a caller can notice the end of the
// content. The bars are not updated here.
bool qEnhEditCtl::scrollStep(scrollDirection direction) {
  int before = direction == scrollUp || direction == scrollDown ? firstRow_ : firstColumn_;
  int lines = internalGetNumLines();
  switch (direction) {
    case scrollUp: firstRow_ = std::max(0, firstRow_ - (IsHTML() ? 10 : 1)); break;
    case scrollLeft: firstColumn_ = std::max(0, firstColumn_ - (IsHTML() ? 10 : 1)); break;
    case scrollDown:
      if (IsHTML())
        firstRow_ = std::max(firstRow_, std::min(firstRow_ + 10, lines - visibleRows_));
      else if (firstRow_ + visibleRows_ < lines)
        ++firstRow_;
      break;
    // A page moves by 10 up to its right edge. A single line moves by one character until its rest
    // fits the area. Multi-line plain text does not move sideways.
    case scrollRight:
      if (IsHTML()) {
        int width = lineStarts_.size() > 1 ? lineStarts_[1] : 0;
        firstColumn_ = std::max(firstColumn_, std::min(firstColumn_ + 10, width - visibleWidth_));
      } else if (!isMultiLine()) {
        std::string shown = shownText();
        int length = static_cast<int>(shown.size());
        if (firstColumn_ < length &&
            textWidth(shown.c_str() + firstColumn_, length - firstColumn_) > textArea().width())
          ++firstColumn_;
      }
      break;
  }
  int after = direction == scrollUp || direction == scrollDown ? firstRow_ : firstColumn_;
  if (after != before) setDirty();
  return after != before;
}

// ------------------------------------------------------------ caret and focus

void qEnhEditCtl::internalSetCarat(bool on) {
  if (focused_) caretOn_ = on;
}

void qEnhEditCtl::internalSetFocus(bool focus) {
  if (focus == focused_) return;
  if (focus) {
    // Gaining the focus selects the whole text of a single-line control: the anchor goes to the
    // start and the caret behind the last character, at column 12 for 12 characters on one line.
    if (!isMultiLine() && !lineStarts_.empty()) {
      int last = static_cast<int>(lineStarts_.size()) - 1;
      anchorLine_ = anchorColumn_ = 0;
      caretLine_ = last;
      caretColumn_ = textLength() - lineStarts_[last];
      caretAtEnd_ = true;
    }
    // The caret layer lives only while the control has the focus, and a page gets none.
    if (!IsHTML() && !caret_) caret_ = new QCarat(this);
    focused_ = true;
    setAttribBits(attrFocused, true);
    setDirty();
    report(evFocusGained);
    return;
  }
  delete caret_;
  caret_ = nullptr;
  caretOn_ = false;
  // Unfocused before it is redrawn, so that the picture drops the
  // selection that is drawn only while the control has the focus.
  focused_ = false;
  setAttribBits(attrFocused, false);
  setDirty();
  updateNow();
  report(evFocusLost);
}

// ------------------------------------------------------------ scroll bar events

bool qEnhEditCtl::handleCtlEvent(qCtl* ctl, int code) {
  if (ctl && ctl == contextMenu_) return contextMenuReport(code);
  if (ctl == this) {
    qCompLayer* parent = getParent();
    return parent ? parent->handleCtlEvent(this, code) : false;
  }
  bool moved = code == qSlider::evStepUp || code == qSlider::evPageUp || code == qSlider::evStepDown ||
               code == qSlider::evPageDown || code == qSlider::evDragged;
  // Events other than the moves of this control's own two bars are taken as handled and change
  // nothing.
  if (!moved || !ctl || (ctl != vScroll_ && ctl != hScroll_)) return true;
  if (ctl == vScroll_)
    firstRow_ = vScroll_->getValue();
  else
    firstColumn_ = hScroll_->getValue();
  // Redrawn at once rather than at the next update, so the content keeps up while the bar is
  // dragged.
  setDirty();
  updateNow();
  return true;
}

}  // namespace qSh
