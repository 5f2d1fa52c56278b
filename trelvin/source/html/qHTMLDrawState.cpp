// The state of one layout or drawing pass over an HTML page: position,
// indent bands, fonts, colours, lines and their alignment, links.

#include "qHTMLDrawState.h"

#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFont.h"
#include "qFont2.h"
#include "qHTMLNode.h"
#include "qHTMLNodes.h"
#include "qSuitCase.h"

namespace qSh {

namespace {

// Pixel heights of the scalable fonts per size index.
constexpr short kTrueTypeHeights[7] = {8, 10, 12, 15, 20, 30, 40};
// Bitmap standard fonts number their styles regular, bold, bold italic, italic.
constexpr int kStdStyleOrder[4] = {0, 1, 3, 2};

// Without an application object the machine counts as fast, which makes MakeFont take the scalable
// fonts.
bool fastMachineNow() { return !qApp::app || qApp::app->relSpeed() > 900; }

}  // namespace

QHTMLDrawState::QHTMLDrawState(int width, QHTMLFontCache* fonts) : fontCache_(fonts) { Init(width); }

// The target is set before Init, because the SelectFont call in there also hands the chosen font
// to the bitmap. A null target gives a layout pass of width 0.
QHTMLDrawState::QHTMLDrawState(qBitmap* target, QHTMLFontCache* fonts) : fontCache_(fonts) {
  target_ = target;
  Init(target ? target->getSize().width() : 0);
}

// fastMachine_ must be known before SelectFont runs, since it decides which family of fonts is
// picked.
void QHTMLDrawState::Init(int width) {
  fastMachine_ = fastMachineNow();
  windowWidth_ = Clamp(width);
  SelectFont();
}

// Assignment reads font_ to release the old font, so the members' defaults must leave it null
// before this body runs.
QHTMLDrawState::QHTMLDrawState(QHTMLDrawState const& other) { *this = other; }

// Shares the font by taking another reference instead of selecting it anew. The selection's
// points, marks and areas are not assigned either; only the text collected so far comes along.
QHTMLDrawState& QHTMLDrawState::operator=(QHTMLDrawState const& other) {
  if (this == &other) return *this;
  qFont* oldFont = font_;
  qBitmap* keepTarget = nullptr;
  // Everything is copied except what the copy must not borrow: the target
  // and the HTML suitcase belong to the pass that set them.
  lineEmpty_ = other.lineEmpty_;
  ignoreParagraph_ = other.ignoreParagraph_;
  adjusting_ = other.adjusting_;
  nextIndentId_ = other.nextIndentId_;
  underline_ = other.underline_, strike_ = other.strike_, bold_ = other.bold_, italic_ = other.italic_;
  target_ = keepTarget;
  control_ = other.control_;
  htmlSuitcase_ = nullptr;
  font_ = other.font_;
  // The new reference is taken before the old one is released: both may be the same font, which
  // must not drop to no references in between.
  if (font_) font_->use();
  if (oldFont) oldFont->release();
  monospace_ = other.monospace_;
  sizeIndex_ = other.sizeIndex_;
  lineAscent_ = other.lineAscent_, lineTextHeight_ = other.lineTextHeight_, linePictHeight_ = other.linePictHeight_;
  fontHeight_ = other.fontHeight_, fontAscent_ = other.fontAscent_;
  collapse_ = other.collapse_;
  align_ = other.align_;
  valign_ = other.valign_;
  x_ = other.x_, y_ = other.y_;
  windowWidth_ = other.windowWidth_;
  contentWidth_ = other.contentWidth_;
  leftIndents_ = other.leftIndents_;
  rightIndents_ = other.rightIndents_;
  lineStartNode_ = other.lineStartNode_, lineStartIndex_ = other.lineStartIndex_;
  lineEndNode_ = other.lineEndNode_, lineEndIndex_ = other.lineEndIndex_;
  useEmptyText_ = other.useEmptyText_;
  colors_ = other.colors_;
  backgrounds_ = other.backgrounds_;
  linkName_ = other.linkName_;
  linkNumber_ = other.linkNumber_;
  linkOn_ = other.linkOn_;
  storedImages_ = other.storedImages_;
  selectedText_ = other.selectedText_;
  callbacks_ = other.callbacks_;
  applied_ = other.applied_;
  lineStartSink_ = other.lineStartSink_;
  lineStartSaved_ = other.lineStartSaved_;
  lastLineHeight_ = other.lastLineHeight_;
  fastMachine_ = other.fastMachine_;
  fontSuitcase_ = other.fontSuitcase_;
  fontCache_ = other.fontCache_;
  std::copy(std::begin(other.fontEntries_), std::end(other.fontEntries_), fontEntries_);
  std::copy(std::begin(other.sizes_), std::end(other.sizes_), sizes_);
  return *this;
}

QHTMLDrawState::~QHTMLDrawState() {
  if (font_) font_->release();
}

// Prepares the state for another pass. Font cache, font suitcase, callbacks, line start sink and
// the four selection points survive; the nodes found for the selection do not, so the next pass
// has to find them again.
void QHTMLDrawState::ResetAll(int width) {
  x_ = y_ = 0;
  windowWidth_ = Clamp(width);
  contentWidth_ = 0;
  nextIndentId_ = 0;
  lineStartNode_ = lineEndNode_ = nullptr;
  lineStartIndex_ = lineEndIndex_ = 0;
  lineAscent_ = lineTextHeight_ = linePictHeight_ = 0;
  ignoreParagraph_ = lineEmpty_ = true;
  useEmptyText_ = linkOn_ = lineStartSaved_ = false;
  leftIndents_.clear();
  rightIndents_.clear();
  storedImages_.clear();
  applied_.clear();
  // Cleared before ResetText, whose SelectFont would otherwise still set a font in the old bitmap.
  target_ = nullptr;
  adjusting_ = false;
  selecting_ = false;
  selectionStart_ = selectionEnd_ = nullptr;
  selectionStartChar_ = selectionEndChar_ = 0;
  ResetText();
}

// Writes the style fields directly rather than through their setters, so that the font is selected
// once at the end and not after each change. Size index 2 is the 12 pixel entry of the scalable
// heights.
void QHTMLDrawState::ResetText() {
  collapse_ = true;
  align_ = QHTMLNode::alignLeft;
  valign_ = QHTMLNode::vBottom;
  bold_ = italic_ = monospace_ = underline_ = strike_ = false;
  sizeIndex_ = 2;
  colors_.clear();
  backgrounds_.clear();
  SelectFont();
}

// Clearing the target keeps the last width, so layout can go on without a bitmap. A new bitmap
// needs SelectFont to receive the current font.
void QHTMLDrawState::SetTarget(qBitmap* target) {
  if (target == target_) return;
  target_ = target;
  windowWidth_ = target ? target->getSize().width() : windowWidth_;
  SelectFont();
}

void QHTMLDrawState::SetX(int x) { x_ = Clamp(x); }

// ---- selection ----

void QHTMLDrawState::SetSelection(int x1, int y1, int x2, int y2) {
  // Only the points are known here. The nodes and characters belonging to them are filled in by
  // StartSelection and EndSelection.
  selection_[0] = x1, selection_[1] = y1, selection_[2] = x2, selection_[3] = y2;
  selectionStart_ = selectionEnd_ = nullptr;
  selectionStartChar_ = selectionEndChar_ = 0;
  selecting_ = false;
  selectedText_.clear();
  selectionAreas_.clear();
}

void QHTMLDrawState::GetSelection(int& x1, int& y1, int& x2, int& y2) const {
  x1 = selection_[0], y1 = selection_[1], x2 = selection_[2], y2 = selection_[3];
}

// The first node reported wins; later calls change nothing until the marks are cleared.
void QHTMLDrawState::StartSelection(QHTMLNode* node, int character) {
  if (selectionStart_) return;
  selectionStart_ = node;
  selectionStartChar_ = character;
}

// Without force the end is taken once, and only after a start. With force it replaces an earlier
// end and needs no start.
void QHTMLDrawState::EndSelection(QHTMLNode* node, int character, bool force) {
  if (!force && (!selectionStart_ || selectionEnd_)) return;
  selectionEnd_ = node;
  selectionEndChar_ = character;
}

// Answers true at whichever marked node the walk reaches first, and puts the marks into walking
// order. Both marks in one node are ordered by character: start 9 and end 4 become 4 and 9. The
// null check matters because unset marks are null too.
bool QHTMLDrawState::ShouldStartSelecting(QHTMLNode* node, int& character) {
  if (selecting_ || !node || (node != selectionStart_ && node != selectionEnd_)) return false;
  if (selectionStart_ == selectionEnd_ && selectionEndChar_ < selectionStartChar_)
    std::swap(selectionStartChar_, selectionEndChar_);
  else if (node != selectionStart_) {
    // The end was reached first: the positions were found in the other order.
    std::swap(selectionStart_, selectionEnd_);
    std::swap(selectionStartChar_, selectionEndChar_);
  }
  selecting_ = true;
  character = selectionStartChar_;
  return true;
}

// Works only after ShouldStartSelecting has returned true, so where both marks lie in one node the
// start must be asked for first.
bool QHTMLDrawState::ShouldStopSelecting(QHTMLNode* node, int& character) {
  if (!selecting_ || node != selectionEnd_) return false;
  selecting_ = false;
  character = selectionEndChar_;
  return true;
}

void QHTMLDrawState::HighlightArea(int x, int y, int width, int height) {
  if (width > 0 && height > 0)
    selectionAreas_.push_back(qRect<int>(Clamp(x), ClampY(y), std::min(width, kMaxHTMLCoordinate),
                                         std::min(height, kMaxHTMLCoordinate)));
}

void QHTMLDrawState::SetY(int y) { y_ = ClampY(y); }

// ---- indent bands ----

int QHTMLDrawState::GetIndent(bool left, int y) const {
  // A band covers its top row but not its bottom row. Overlapping bands are not added up here: the
  // largest edge wins, because AddIndent has already included the outer bands in it.
  int edge = 0;
  for (QHTMLIndentRec const& band : left ? leftIndents_ : rightIndents_)
    if (band.top <= y && y < band.bottom) edge = std::max(edge, band.edge);
  return edge;
}

// Stores the band's distance from the window edge, not its own width: 20 added where 30 is in
// force at y_ gives an edge of 50. Both sides draw ids from one counter, and the top bit marks a
// right band, so the third band, with id 2, is returned as 0x80000002 if it is on the right.
int QHTMLDrawState::AddIndent(int width, int top, int bottom, bool left) {
  QHTMLIndentRec band;
  band.id = nextIndentId_++;
  band.edge = Clamp(width + GetIndent(left, y_));
  band.top = top;
  band.bottom = bottom;
  (left ? leftIndents_ : rightIndents_).push_back(band);
  // If the new band covers the current row, a position left of its edge moves in to it.
  if (left && x_ < GetLeftEdge(y_)) x_ = GetLeftEdge(y_);
  return left ? band.id : static_cast<int>(static_cast<unsigned>(band.id) | 0x80000000u);
}

// Takes an absolute position. The indent in force is subtracted because AddIndent adds it again:
// position 100 with an indent of 30 passes 70, and the band's edge becomes 100.
int QHTMLDrawState::AddEdge(int position, int top, int bottom, bool left) {
  int distance = left ? position : DetermineWidth() - position;
  return AddIndent(distance - GetIndent(left, y_), top, bottom, left);
}

// Takes an id as AddIndent returned it, the top bit choosing the side. Bands nested inside the
// removed one keep their full edge, and x_ does not move back.
bool QHTMLDrawState::RemoveIndent(int id) {
  bool right = (static_cast<unsigned>(id) & 0x80000000u) != 0;
  int plain = static_cast<int>(static_cast<unsigned>(id) & 0x7FFFFFFFu);
  auto& bands = right ? rightIndents_ : leftIndents_;
  auto it = std::find_if(bands.begin(), bands.end(), [plain](QHTMLIndentRec const& b) { return b.id == plain; });
  if (it == bands.end()) return false;
  bands.erase(it);
  return true;
}

// Drops the bands of both sides numbered id or later; a negative id drops them all. It compares
// plain counter values, so the id of a right band, negative through its top bit, would clear
// everything.
void QHTMLDrawState::RemoveAllIndents(int id) {
  auto from = [id](QHTMLIndentRec const& b) { return id < 0 || b.id >= id; };
  std::erase_if(leftIndents_, from);
  std::erase_if(rightIndents_, from);
}

int QHTMLDrawState::GetCurrentWidth(bool wholeLine) const {
  int left = GetLeftEdge(y_);
  int right = GetRightEdge(y_);
  if (wholeLine) return std::max(0, right - left);
  return std::max(0, right - std::max(x_, left));
}

// The edges are read below the current line, since an indent band may begin or end between the two
// lines.
int QHTMLDrawState::GetNextLineWidth() const {
  int y = y_ + GetLineHeight();
  return std::max(0, GetRightEdge(y) - GetLeftEdge(y));
}

// The line's end is entered into the content width before x_ goes back, or the widest line would
// be lost.
void QHTMLDrawState::ResetX() {
  contentWidth_ = std::max(contentWidth_, x_);
  x_ = GetLeftEdge(y_);
}

// ---- lines ----

void QHTMLDrawState::DisplayedText() {
  // The tallest font on the line sets both its height and its ascent. A font of equal height
  // leaves the ascent of the earlier one.
  if (lineEmpty_ || lineTextHeight_ < fontHeight_) {
    lineTextHeight_ = fontHeight_;
    lineAscent_ = fontAscent_;
  }
  lineEmpty_ = false;
}

void QHTMLDrawState::SetPictLineHeight(int height, int verticalAlignment) {
  switch (verticalAlignment) {
    case QHTMLNode::vTop:
    case QHTMLNode::vTextTop:
    case QHTMLNode::vMiddle:
    case QHTMLNode::vAbsMiddle:
    case QHTMLNode::vCenter:
    case QHTMLNode::vAbsBottom:
      break;
    default:
      // A picture standing on the baseline, shorter than the text but reaching at least its
      // ascent, also needs the room below the baseline: with ascent 13 and text height 16, a
      // picture of 14 counts as 14 + 3 = 17.
      if (height >= lineAscent_ && height < lineTextHeight_) height += lineTextHeight_ - lineAscent_;
  }
  linePictHeight_ = std::max(linePictHeight_, height);
}

// Computes how far the finished line must move and returns the extra height needed below it. It
// must run while x_ is still at the line's end: x_ 300 and a right edge of 500 leave 200 free, so
// a centred line moves by 100 and a right-aligned one by 200.
int QHTMLDrawState::GetAlignment(int& dx, int& dy, int y) {
  int free = std::max(0, GetRightEdge(y) - x_);
  dx = align_ == QHTMLNode::alignRight ? free : align_ == QHTMLNode::alignCenter ? free / 2 : 0;
  dy = 0;
  // Text at least as tall as the pictures needs no vertical shift.
  if (lineTextHeight_ >= linePictHeight_) return 0;
  switch (valign_ & 0xF0) {
    case QHTMLNode::vTop:
    case QHTMLNode::vTextTop:
      break;
    case QHTMLNode::vMiddle:
      // Puts the baseline at half the picture's height: a picture of 40 and an ascent of 13 give
      // 20 - 13 = 7.
      dy = linePictHeight_ / 2 - lineAscent_;
      break;
    case QHTMLNode::vAbsMiddle:
    case QHTMLNode::vCenter:
      dy = (linePictHeight_ - lineTextHeight_) / 2;
      break;
    case QHTMLNode::vAbsBottom:
      dy = linePictHeight_ - lineTextHeight_;
      break;
    default: {
      // Text stands on the picture's bottom: its baseline meets it.
      int e = lineTextHeight_ ? lineTextHeight_ : lineAscent_;
      // With text height 16, ascent 13 and a picture of 40 this is 16 + 40 - 13 - 16 = 27, so the
      // baseline lands at 27 + 13 = 40. The 3 pixels under the baseline then hang below the
      // picture and are returned as extra line height.
      dy = e + linePictHeight_ - lineAscent_ - lineTextHeight_;
      return std::max(0, e - lineAscent_);
    }
  }
  return 0;
}

// Needs a line start, which StartNewLine checks. For nodes other than text an index of 0 marks the
// point before the node and 1 the point after its children; for text the index is a position
// within it.
void QHTMLDrawState::AdjustRange(int dx, int dy) {
  // Document order from the line's start to its end: entering a node moves
  // what it placed and goes into its children; leaving it goes on with its
  // next sibling or leaves its layout parent.
  QHTMLNode* node = lineStartNode_;
  QHTMLNode* end = lineEndNode_;
  bool entering = true;
  adjusting_ = true;
  if (node->Kind() == QHTMLNode::kText) {
    // A text may be split over several lines, so only its part on this line moves. An end of -1
    // means the rest of the text.
    node->AdjustLine(*this, lineStartIndex_, node == end ? lineEndIndex_ : -1, dx, dy);
    if (node == end) {
      adjusting_ = false;
      return;
    }
    entering = false;
    if (node->FirstChild()) node = node->FirstChild(), entering = true;
  } else if (lineStartIndex_ == 1) {
    // The line began on leaving this node, so the node and its children belong to earlier lines
    // and the walk goes on behind them.
    entering = false;
  }
  while (node) {
    if (entering) {
      // A line ending before this node leaves it alone, while a text is moved up to the break.
      // With any other index the node and its children are still part of the line, and the walk
      // stops on leaving it.
      if (node == end && (node->Kind() == QHTMLNode::kText || lineEndIndex_ == 0)) {
        if (node->Kind() == QHTMLNode::kText) node->AdjustLine(*this, 0, lineEndIndex_, dx, dy);
        break;
      }
      node->AdjustLine(*this, 0, -1, dx, dy);
      if (node->FirstChild()) {
        node = node->FirstChild();
        continue;
      }
      entering = false;
      continue;
    }
    if (node == end) break;
    if (node->Next()) {
      node = node->Next();
      entering = true;
    } else {
      // entering stays false, so the parent is not moved a second time and the walk goes on with
      // its next sibling.
      node = node->LayoutParent();
    }
  }
  adjusting_ = false;
}

// Closes the current line and opens one at the given node. The order matters: alignment needs the
// old x_ and heights, which are cleared afterwards, and the stored pictures need lastLineHeight_.
// y_ stays where it is.
void QHTMLDrawState::StartNewLine(QHTMLNode* node, int index) {
  int below = 0;
  if (lineStartNode_) {
    int dx = 0, dy = 0;
    below = GetAlignment(dx, dy, y_);
    lineEndNode_ = node;
    lineEndIndex_ = index;
    // A line with any height is walked even if it does not move; only an empty line without a
    // shift is skipped.
    if (dx || dy || lineAscent_ || GetLineHeight()) AdjustRange(dx, dy);
  }
  lastLineHeight_ = GetLineHeight() + below;
  lineTextHeight_ = linePictHeight_ = lineAscent_ = 0;
  lineEmpty_ = true;
  lineStartNode_ = node;
  lineStartIndex_ = index;
  lineStartSaved_ = false;
  ResetX();
  PlaceStoredImages();
  useEmptyText_ = false;
}

// Hands the state to the sink at most once per line, and only while nothing is on the line, no
// picture waits to be placed and x_ is at the line's start.
void QHTMLDrawState::LineStartReached(QHTMLNode* node, int index) {
  if (!lineStartSink_ || lineStartSaved_ || !lineEmpty_ || !storedImages_.empty() || !IsStartOfLine()) return;
  // Set first, so that the saved copy does not report this line again.
  lineStartSaved_ = true;
  lineStartSink_->SaveState(*this, node, index);
}

// The lowest bottom of the bands on both sides, or 0 if there are none.
int QHTMLDrawState::IndentsBottom() const {
  int bottom = 0;
  for (auto const* bands : {&leftIndents_, &rightIndents_})
    for (QHTMLIndentRec const& band : *bands) bottom = std::max(bottom, band.bottom);
  return bottom;
}

void QHTMLDrawState::ReapplyStyles() const {
  for (QHTMLNode* style : applied_) style->SetStyleApplied();
}

void QHTMLDrawState::PlaceStoredImages() {
  if (storedImages_.empty()) return;
  // The list is taken over first, so that a picture stored again during the placing goes into a
  // fresh list and does not disturb the loop.
  std::vector<QHTMLImgNode*> images = std::move(storedImages_);
  storedImages_.clear();
  // The line just finished is still at y (callers move down after this):
  // the pictures go to the top of the next line.
  int y = y_;
  y_ = ClampY(y_ + lastLineHeight_);
  x_ = GetLeftEdge(y_);
  for (QHTMLImgNode* image : images) image->PlaceFloating(*this);
  // Only y_ is put back. x_ keeps its place for the next line, where the caller is about to go.
  y_ = y;
}

// Aligns a block of known width between the edges at y, without regard to x_: a width of 300
// between 0 and 500 moves by 100 when centred. A block wider than the space stays where it is.
void QHTMLDrawState::AlignNode(QHTMLNode* node, int width, int y) {
  int free = std::max(0, GetRightEdge(y) - GetLeftEdge(y) - width);
  int dx = align_ == QHTMLNode::alignRight ? free : align_ == QHTMLNode::alignCenter ? free / 2 : 0;
  if (!dx) return;
  // The node's own subtree only, shifted sideways as one block.
  shiftingBlock_ = true;
  // A list of its own replaces recursion, so deep nesting costs no call stack. The visiting order
  // is of no matter, as each node moves by the same dx.
  std::vector<QHTMLNode*> pending{node};
  while (!pending.empty()) {
    QHTMLNode* n = pending.back();
    pending.pop_back();
    n->AdjustLine(*this, 0, -1, dx, 0);
    for (QHTMLNode* child = n->FirstChild(); child; child = child->Next()) pending.push_back(child);
  }
  shiftingBlock_ = false;
}

// Returns the former alignment, so that the caller can put it back when its element ends. The
// other setters that return a value follow the same pattern.
int QHTMLDrawState::SetAlign(int align) {
  std::swap(align, align_);
  return align;
}

int QHTMLDrawState::SetVAlign(int align) {
  std::swap(align, valign_);
  return align;
}

// ---- fonts ----

qFont* QHTMLDrawState::MakeFont(int style, int sizeIndex, bool fastMachine) {
  // Keeps the index within the seven heights. The style bits are 1 for bold, 2 for italic and 4
  // for monospace, and the font returned carries a reference that the receiver must release.
  sizeIndex = std::clamp(sizeIndex, 0, 6);
  qFont* font = nullptr;
  if (fastMachine) {
    font = qFont2::create(qFont2::stdTTFont(style & 7), kTrueTypeHeights[sizeIndex], 1000, 1000);
  } else {
    int order = kStdStyleOrder[style & 3];
    // Proportional fonts take numbers 0 to 27, four styles for each size: bold at size 2 is 2 * 4
    // + 1 = 9. Monospace has only three sizes, starting at 28, 32 and 36, so its bold at size 2 is
    // 33.
    int number = (style & 4) ? (sizeIndex < 2 ? 28 : sizeIndex == 2 ? 32 : 36) + order : sizeIndex * 4 + order;
    font = qFont::create(qFont::stdFont(number));
  }
  // A missing face falls back to the built-in one rather than to no text.
  if (!font) font = qFont2::create(qFont2::sansRegular, kTrueTypeHeights[sizeIndex], 1000, 1000);
  return font;
}

// Gives up the cache's own references. A font still selected in a state lives on through the
// reference that state took.
QHTMLFontCache::~QHTMLFontCache() {
  for (auto& machine : fonts_)
    for (auto& style : machine)
      for (qFont* font : style)
        if (font) font->release();
  ReleaseSuitcaseFonts();
}

void QHTMLFontCache::ReleaseSuitcaseFonts() {
  for (auto& [key, font] : suitcaseFonts_)
    if (font) font->release();
  suitcaseFonts_.clear();
}

// Holds the fonts of one suitcase at a time; asking for another one drops them all. The result is
// borrowed and may be null.
qFont* QHTMLFontCache::GetFromSuitcase(qSuitCase* suitcase, int entry, int size) {
  if (suitcase != suitcase_) {
    ReleaseSuitcaseFonts();
    suitcase_ = suitcase;
  }
  // Entries that are no font are remembered as such too.
  auto [slot, added] = suitcaseFonts_.try_emplace({entry, size}, nullptr);
  if (added) slot->second = QHTMLDrawState::LoadSuitcaseFont(suitcase, entry, size);
  return slot->second;
}

// The font stays the cache's: whoever keeps it must call use(), as SelectFont does. Null means
// that it could not be made.
qFont* QHTMLFontCache::Get(int style, int sizeIndex, bool fastMachine) {
  int machine = fastMachine ? 1 : 0;
  int size = std::clamp(sizeIndex, 0, 6);
  qFont*& slot = fonts_[machine][style & 7][size];
  // A font that cannot be made is not tried again: each try decodes the
  // face from its archive before it fails.
  if (!slot && !tried_[machine][style & 7][size]) {
    tried_[machine][style & 7][size] = true;
    slot = QHTMLDrawState::MakeFont(style, sizeIndex, fastMachine);
  }
  return slot;
}

// A bad size or a failed load gives null, upon which SelectFont turns to the standard fonts. The
// size is checked before it is narrowed to short.
qFont* QHTMLDrawState::LoadSuitcaseFont(qSuitCase* suitcase, int entry, int size) {
  if (!suitcase || size <= 0 || size > kMaxHTMLCoordinate) return nullptr;
  try {
    return suitcase->loadFont(entry, static_cast<short>(size), 1000, 1000);
  } catch (qShellError const&) {
    return nullptr;
  }
}

void QHTMLDrawState::SetFontCache(QHTMLFontCache* cache) {
  fontCache_ = cache;
  SelectFont();
}

// Tries the page's own font suitcase first and then the standard fonts, from the cache if there is
// one. Every path must end with exactly one reference for this state: cached fonts are borrowed
// and need use(), while freshly loaded or made ones already bring theirs.
void QHTMLDrawState::SelectFont() {
  qFont* font = nullptr;
  int style = (italic_ ? 2 : 0) + (bold_ ? 1 : 0);
  if (fontSuitcase_ && fontCache_) {
    font = fontCache_->GetFromSuitcase(fontSuitcase_, fontEntries_[style], sizes_[sizeIndex_]);
    if (font) font->use();
  } else if (fontSuitcase_) {
    font = LoadSuitcaseFont(fontSuitcase_, fontEntries_[style], sizes_[sizeIndex_]);
  }
  if (!font && fontCache_) {
    font = fontCache_->Get(style + (monospace_ ? 4 : 0), sizeIndex_, fastMachine_);
    if (font) font->use();
  } else if (!font) {
    font = MakeFont(style + (monospace_ ? 4 : 0), sizeIndex_, fastMachine_);
  }
  // Released only now that the new font is held, since both may be the same object.
  if (font_) font_->release();
  font_ = font;
  fontHeight_ = font ? font->getHeight() : 16;
  fontAscent_ = font ? font->getAscent() : 13;
  if (target_) target_->setFont(font_);
}

int QHTMLDrawState::SetFont(int index) {
  int previous = sizeIndex_;
  sizeIndex_ = std::clamp(index, 0, 6);
  SelectFont();
  return previous;
}

bool QHTMLDrawState::SetFontBold(bool on) {
  // After the swap the parameter holds the old setting. Comparing the two selects a font only on a
  // real change, and the old setting is returned.
  std::swap(on, bold_);
  if (on != bold_) SelectFont();
  return on;
}

bool QHTMLDrawState::SetFontItalic(bool on) {
  std::swap(on, italic_);
  if (on != italic_) SelectFont();
  return on;
}

bool QHTMLDrawState::SetMonoFont(bool on) {
  std::swap(on, monospace_);
  if (on != monospace_) SelectFont();
  return on;
}

// Underline and strike-through are no part of the font's style number, so no font is selected
// here.
bool QHTMLDrawState::SetFontUnderline(bool on) {
  std::swap(on, underline_);
  return on;
}

bool QHTMLDrawState::SetFontStrike(bool on) {
  std::swap(on, strike_);
  return on;
}

void QHTMLDrawState::SetFastMachine(bool fast) {
  fastMachine_ = fast;
  SelectFont();
}

// The entries are stored in the order of the style bits, bold 1 and italic 2, which SelectFont
// uses as index. A null suitcase returns to the standard fonts, and the suitcase is not owned
// here.
void QHTMLDrawState::SetFontSuitcase(qSuitCase* suitcase, int regular, int bold, int italic, int boldItalic,
                                     int const* sizes, int count) {
  fontSuitcase_ = suitcase;
  fontEntries_[0] = regular, fontEntries_[1] = bold, fontEntries_[2] = italic, fontEntries_[3] = boldItalic;
  int const defaults[7] = {8, 10, 12, 14, 18, 21, 14};
  std::copy(std::begin(defaults), std::end(defaults), sizes_);
  // Six sizes at most come from the list; the seventh keeps its default.
  for (int i = 0; sizes && i < std::min(count, 6); ++i) sizes_[i] = sizes[i];
  SelectFont();
}

bool QHTMLDrawState::SetStripText(bool on) {
  std::swap(on, collapse_);
  return on;
}

bool QHTMLDrawState::SetIgnoreParagraph(bool on) {
  std::swap(on, ignoreParagraph_);
  return on;
}

// ---- colours and links ----

void QHTMLDrawState::PopColor() {
  // A pop without a matching push is ignored.
  if (!colors_.empty()) colors_.pop_back();
}

// Returns false and leaves the caller's colour untouched when none is set.
bool QHTMLDrawState::GetColor(qColorSpec& color) const {
  if (colors_.empty()) return false;
  color = colors_.back();
  return true;
}

void QHTMLDrawState::PopBackgroundColor() {
  if (!backgrounds_.empty()) backgrounds_.pop_back();
}

bool QHTMLDrawState::GetBackgroundColor(qColorSpec& color) const {
  if (backgrounds_.empty()) return false;
  color = backgrounds_.back();
  return true;
}

void QHTMLDrawState::SetLink(std::string const& name, int number) {
  linkName_ = name;
  linkNumber_ = number;
  linkOn_ = true;
}

// Makes a record of the area for the current link, or null outside a link. The caller owns the
// record.
HTMLLinkRec* QHTMLDrawState::GetLink(int x, int y, int width, int height) const {
  if (!linkOn_) return nullptr;
  auto* link = new HTMLLinkRec;
  link->name = linkName_;
  link->number = linkNumber_;
  link->x = Clamp(x);
  link->y = ClampY(y);
  link->width = static_cast<short>(std::clamp(width, 0, kMaxHTMLCoordinate));
  link->height = static_cast<short>(std::clamp(height, 0, kMaxHTMLCoordinate));
  return link;
}

// Asks the callbacks in order until one delivers the picture. Width and height start at -1 so that
// a size left unset can be told apart.
bool QHTMLDrawState::LoadHTMLImage(char const* name, qBitmap*& picture, int& width, int& height) const {
  picture = nullptr;
  width = height = -1;
  if (!callbacks_) return false;
  for (QHTMLCallback* callback : *callbacks_)
    if (callback->LoadHTMLImage(name, &picture, width, height)) return true;
  // A callback that failed may still have written to the pointer, so it is cleared again.
  picture = nullptr;
  return false;
}

}  // namespace qSh
