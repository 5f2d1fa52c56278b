// The HTML edit control: appended text and pictures become markup at the
// end of the page body; callbacks supply named pictures and open named
// links.

#include "qEnhEditCtl2.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>

#include "qBitmap.h"
#include "qHTMLNode.h"
#include "qHTMLNodes.h"
#include "qHTMLPage.h"
#include "qTheme.h"

namespace qSh {

namespace {

void replaceAll(std::string& text, char const* from, char const* to) {
  size_t const fromLength = std::strlen(from), toLength = std::strlen(to);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + toLength))
    text.replace(at, fromLength, to);
}

// "#rrggbb" in lower case.
std::string hexColor(qColorSpec color) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%02x%02x%02x", color.getRed(), color.getGreen(), color.getBlue());
  return digits;
}

// The longest band of the page drawn at a time: a page up to this long is
// drawn whole, a longer one in a band about the view.
constexpr int kBandLength = 8192;

// The page picture: transparent where the page draws nothing. It is made
// taller than asked (up to a band), so that the lines that follow fit.
qBitmap* newPagePicture(int width, int height) {
  auto rounded = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::clamp(height, 64, kBandLength))));
  qSize<short> size(static_cast<short>(std::clamp(width, 1, kMaxHTMLCoordinate)),
                    static_cast<short>(std::clamp(std::max(rounded, height), 1, kMaxHTMLCoordinate)));
  qBitmap* picture = qBitmap::create(size, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  if (picture) picture->setAlphaValid(true);
  return picture;
}

}  // namespace

qEnhEditCtl2::qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                           char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme)
    : qEnhEditCtl2(ctEnhEdit2, id, parent, priority, bounds, text, textColor, attributes, theme) {}

qEnhEditCtl2::qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                           char const* text, qColorSpec textColor, unsigned long attributes,
                           qColorSpec background, qFont* font)
    : qEnhEditCtl(ctEnhEdit2, id, parent, priority, bounds, nullptr, textColor, attributes, stdTheme, background,
                  font) {
  setText(text);
}

qEnhEditCtl2::qEnhEditCtl2(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
                           qRect<short> const& bounds, char const* text, qColorSpec textColor,
                           unsigned long attributes, qTheme* theme)
    : qEnhEditCtl(kind, id, parent, priority, bounds, nullptr, textColor, attributes, theme, 0u, nullptr) {
  setText(text);
}

qEnhEditCtl2::~qEnhEditCtl2() { DropPagePicture(); }

void qEnhEditCtl2::setText(char const* text) {
  DropPagePicture();
  continue_.reset();
  htmlLineStarts_.clear();
  bodyEnd_ = nullptr;
  pieces_.clear();
  parsedLength_ = std::string::npos;
  qEnhEditCtl::setText(text);
  // Laid out, the theme has parsed the page already; while layout waits,
  // the page is parsed here so that insertions go into it.
  auto* theme = dynamic_cast<qStdTheme*>(getTheme());
  if (!IsHTML() && theme && theme->isHTML(this, getText())) {
    auto nodes = std::make_unique<std::list<QHTMLNode*>>();
    QHTMLParse parser;
    if (parseHTML(*nodes, parser, getText(), true)) SetHTML(nodes.release());
  }
  if (IsHTML()) parsedLength_ = internalText().size();
}

bool qEnhEditCtl2::PageMatchesText() { return IsHTML() && parsedLength_ == internalText().size(); }

// ---- markup from text ----

std::string qEnhEditCtl2::EscapeText(char const* text) {
  std::string out = text ? text : "";
  replaceAll(out, "&", "&amp;");
  replaceAll(out, "<", "&lt;");
  replaceAll(out, ">", "&gt;");
  return out;
}

void qEnhEditCtl2::ReplaceLineEndings(std::string& markup) {
  replaceAll(markup, "\r\n", "<br>");
  replaceAll(markup, "\r", "<br>");
  replaceAll(markup, "\n", "<br>");
}

bool qEnhEditCtl2::AddFontColor(std::string& markup, qColorSpec const* textColor,
                                qColorSpec const* background) const {
  bool opened = false;
  if (textColor && !(*textColor == getTextColor())) {
    markup += "<font color=" + hexColor(*textColor);
    opened = true;
  }
  if (background && background->getRGB() != 0) {
    markup += opened ? " " : "<font ";
    markup += "background-color=" + hexColor(*background);
    opened = true;
  }
  if (opened) markup += ">";
  return opened;
}

size_t qEnhEditCtl2::FindBody(std::string const& page) {
  // Only where "</body>" can still fit; searched from the end, where it
  // stands, without a copy of a long page.
  static constexpr char kEnd[] = "</body";
  constexpr size_t kLength = sizeof kEnd - 1;
  if (page.size() < 7) return page.size();
  for (size_t at = page.size() - 7 + 1; at-- > 0;) {
    bool same = true;
    for (size_t i = 0; same && i < kLength; ++i)
      same = std::tolower(static_cast<unsigned char>(page[at + i])) == kEnd[i];
    if (same) return at;
  }
  return page.size();
}

int qEnhEditCtl2::insertText(char const* text, int pos, int replaceCount, qColorSpec const* textColor,
                             qColorSpec const* background, bool notify) {
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  if (!IsHTML()) {
    qEnhEditCtl::insertText(text, pos, replaceCount, textColor ? *textColor : qColorSpec(0u),
                            background ? *background : qColorSpec(0u), notify);
    return length;
  }
  std::string markup;
  bool opened = AddFontColor(markup, textColor, background);
  markup += EscapeText(text);
  if (opened) markup += "</font>";
  ReplaceLineEndings(markup);
  AddMarkup(markup, notify);
  return length;
}

void qEnhEditCtl2::AddMarkup(std::string const& markup, bool notify) {
  if (updateNow_) {
    InsertHTML(markup);
    if (notify) report(evTextChanged);
    return;
  }
  pendingText_ += markup;
  pending_ = true;
  notifyPending_ = notifyPending_ || notify;
}

void qEnhEditCtl2::UpdateHTML(bool on) {
  updateNow_ = on;
  if (on) {
    if (pending_) InsertHTML(pendingText_);
    bool notify = notifyPending_;
    notifyPending_ = false;
    pending_ = false;
    pendingText_.clear();
    if (notify) report(evTextChanged);
    return;
  }
  // What was collected stays until updating resumes: dropping it here would
  // lose lines of a chat that paused twice.
}

void qEnhEditCtl2::InsertHTML(std::string const& markup) {
  pending_ = false;
  ClearColors();
  setSelect(0, 0);
  if (!PageMatchesText()) {
    std::string page = getText();
    page.insert(FindBody(page), markup);
    setText(page.c_str());
    ScrollToEnd();
    return;
  }
  // The new nodes go into the parsed page, and its text takes the markup
  // where it stands; only the new nodes are laid out and drawn when the
  // page can continue where it ended.
  std::list<QHTMLNode*> added;
  QHTMLParse parser;
  if (!parseHTML(added, parser, markup.c_str(), false)) return;
  std::string& text = internalText();
  size_t at = FindBody(text);
  text.insert(at, markup);
  parsedLength_ = text.size();
  QHTMLNode* first = added.empty() ? nullptr : added.front();
  QHTMLNode* last = added.empty() ? nullptr : added.back();
  QHTMLNode* changed = first ? LinkNewNodes(added) : nullptr;
  RecordPiece(changed == first ? first : nullptr, markup.size(), at);
  // Not laid out yet: the coming layout takes the new nodes with the rest.
  bool laidOut = !(getAttrib() & attrLayoutPending) && !htmlLineStarts_.empty();
  if (changed && laidOut && !ContinueHTMLCalculate(changed, changed == first ? last : nullptr))
    RelayoutPage();
  ScrollToEnd();
  setDirty();
}

void qEnhEditCtl2::RecordPiece(QHTMLNode* first, size_t length, size_t at) {
  // Pieces are told apart by the nodes they start with, which follow each
  // other in the body end's chain.
  if (!bodyEnd_ || (!pieces_.empty() && at != piecesStart_ + piecesLength_)) {
    pieces_.clear();
    return;
  }
  if (pieces_.empty()) piecesStart_ = at, piecesLength_ = 0;
  pieces_.push_back({first, length});
  piecesLength_ += length;
}

bool qEnhEditCtl2::ConvertToHTML() {
  std::string text = getText();
  std::string markup = "<html><body>";
  size_t done = 0;
  for (colorRun const& run : colorRuns()) {
    size_t start = std::clamp<size_t>(static_cast<size_t>(std::max(run.start, 0)), done, text.size());
    size_t end = std::clamp<size_t>(static_cast<size_t>(std::max(run.end(), 0)), start, text.size());
    markup += EscapeText(text.substr(done, start - done).c_str());
    bool opened = AddFontColor(markup, &run.text, &run.background);
    markup += EscapeText(text.substr(start, end - start).c_str());
    if (opened) markup += "</font>";
    done = end;
  }
  markup += EscapeText(text.substr(done).c_str()) + "</body></html>";
  ReplaceLineEndings(markup);
  setText(markup.c_str());
  return true;
}

// ---- pictures ----

bool qEnhEditCtl2::AppendImageToHTML(char const* name) {
  // The name ends up inside a quoted attribute: characters that would end
  // it or the tag are left out.
  std::string source;
  for (char const* p = name ? name : ""; *p; ++p)
    if (*p != '"' && *p != '<' && *p != '>' && static_cast<unsigned char>(*p) >= ' ') source += *p;
  AddMarkup("<img valign=\"bottom\" src=\"" + source + "\">", false);
  return true;
}

bool qEnhEditCtl2::AppendImage(char const* name) {
  if (!IsHTML() && !ConvertToHTML()) return false;
  return IsHTML() && AppendImageToHTML(name);
}

// ---- callbacks ----

bool qEnhEditCtl2::AddHTMLCallback(QHTMLCallback* callback) {
  if (!callback || std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end()) return false;
  callbacks_.insert(callbacks_.begin(), callback);
  return true;
}

bool qEnhEditCtl2::RemoveHTMLCallback(QHTMLCallback* callback) {
  auto it = std::find(callbacks_.begin(), callbacks_.end(), callback);
  if (it == callbacks_.end()) return false;
  callbacks_.erase(it);
  return true;
}

void qEnhEditCtl2::HTMLLoadImage(char const* name, qBitmap** picture, int& width, int& height) {
  *picture = nullptr;
  for (QHTMLCallback* callback : callbacks_)
    if (callback->LoadHTMLImage(name, picture, width, height)) return;
}

void qEnhEditCtl2::OpenHTMLPage(std::string const& name, int number, bool newPage) {
  if (number != -1) {
    qEnhEditCtl::OpenHTMLPage(name, number, newPage);
    return;
  }
  for (QHTMLCallback* callback : callbacks_)
    if (callback->OpenLink(name.c_str())) return;
}

// ---- layout and drawing ----

namespace {

// The last end marker of a body element anywhere in the page.
QHTMLNode* lastBodyEnd(QHTMLNode* first) {
  QHTMLNode* found = nullptr;
  QHTMLNode::ForEachNode(first, [&found](QHTMLNode* node) {
    if (node->Kind() == QHTMLNode::kTextStyleEnd && node->IsNamed("body")) found = node;
  });
  return found;
}

// Whether target lies in the page from first on.
bool reachedFrom(QHTMLNode* first, QHTMLNode const* target) {
  bool found = false;
  QHTMLNode::ForRestOfPage(first, [&](QHTMLNode* node) { found = found || node == target; });
  return found;
}

}  // namespace

void qEnhEditCtl2::Prepare(QHTMLDrawState& state) {
  state.SetControl(this);
  state.SetSuitCase(GetHTMLSuitCase());
  state.SetImageCallbacks(&callbacks_);
}

void qEnhEditCtl2::CalculateHTML(int width, qRect<short> const& area, std::vector<int32_t>& lines) {
  windowWidth_ = area.width();
  layoutWidth_ = width;
  LayoutPage(lines);
}

void qEnhEditCtl2::LayoutPage(std::vector<int32_t>& lines) {
  DropPagePicture();
  continue_.reset();
  QHTMLNode* first = IsHTML() && !getHTML()->empty() ? getHTML()->front() : nullptr;
  bodyEnd_ = lastBodyEnd(first);
  QHTMLDrawState state(windowWidth_, &HTMLFonts());
  state.SetWidth(layoutWidth_);
  Prepare(state);
  state.SetLineStartSink(this);
  QHTMLPage::LayoutNodes(first, state);
  pageWidth_ = state.DetermineWidth();
  pageHeight_ = state.GetY();
  std::vector<HTMLLinkRec const*> links;
  QHTMLNode::CollectLinks(first, links);
  internalSetLinks(std::move(links));
  lines.insert(lines.begin(), pageWidth_);
  lines.insert(lines.begin(), pageHeight_);
}

void qEnhEditCtl2::RelayoutPage() {
  bool drawn = pagePicture_ != nullptr;
  std::vector<int32_t> lines;
  LayoutPage(lines);
  internalSetLines(std::move(lines), GetVisibleCols(), GetVisibleRows());
  // A drawn page stays drawn, so that what is added next goes on from it.
  if (drawn) DrawPage();
}

QHTMLNode* qEnhEditCtl2::LinkNewNodes(std::list<QHTMLNode*>& added) {
  std::list<QHTMLNode*>& page = *getHTML();
  QHTMLNode* first = added.front();
  QHTMLNode* parent = nullptr;
  if (bodyEnd_) {
    parent = bodyEnd_->LayoutParent();
    bodyEnd_->InsertChainBefore(parent, first);
    if (!parent) page.splice(std::find(page.begin(), page.end(), bodyEnd_), added);
  } else if (page.empty()) {
    page.splice(page.end(), added);
  } else {
    // No body end: after the deepest last node, where the text goes too.
    QHTMLNode* last = page.back();
    while (last->LastChild()) last = last->LastChild();
    parent = last->LayoutParent();
    last->InsertChainAfter(parent, first);
    if (!parent) page.splice(page.end(), added);
  }
  // Nodes inserted below the top level belong to their parent's chain.
  added.clear();
  for (QHTMLNode* node = first; node; node = node->Next()) node->SetLayoutParent(parent);
  // Text running on from text is one node, as when the whole text is
  // parsed (a word split over two nodes would break differently).
  QHTMLNode* before = first->Previous();
  if (!before || !before->IsText() || !first->IsText()) return first;
  std::string const& text = static_cast<QHTMLTextNode*>(first)->Text();
  static_cast<QHTMLTextNode*>(before)->AppendText(text.data(), text.data() + text.size());
  if (!parent) page.remove(first);
  first->Unlink(parent);
  delete first;
  return before;
}

// ---- dropping the oldest pieces ----

namespace {

// What a trimmed page may hold for its lines to stay as a whole layout
// puts them: nodes that only place text and pictures in the line (a
// floating picture, a paragraph, list or table would reach across lines).
bool inlineOnly(QHTMLNode* node) {
  switch (node->Kind()) {
    case QHTMLNode::kBase:
    case QHTMLNode::kAnchor:
    case QHTMLNode::kBreak:
    case QHTMLNode::kText:
    case QHTMLNode::kTextStyle:
    case QHTMLNode::kTextStyleEnd:
    case QHTMLNode::kTextStyleReset:
    case QHTMLNode::kUnhandled: return true;
    case QHTMLNode::kImage: return !static_cast<QHTMLImgNode*>(node)->Floating();
    default: return false;
  }
}

// Whether every node of the siblings from first up to end (with what they
// hold) passes.
template <typename Test>
bool allBetween(QHTMLNode* first, QHTMLNode* end, Test test) {
  for (QHTMLNode* node = first; node && node != end; node = node->Next()) {
    if (!test(node)) return false;
    bool below = true;
    if (node->FirstChild()) QHTMLNode::ForEachNode(node->FirstChild(), [&](QHTMLNode* n) { below = below && test(n); });
    if (!below) return false;
  }
  return true;
}

// A marker that neither draws nor changes how text is drawn (a plain
// "<body>").
bool plainMarker(QHTMLNode* node) {
  if (node->FirstChild()) return false;
  switch (node->Kind()) {
    case QHTMLNode::kTextStyleEnd:
    case QHTMLNode::kTextStyleReset:
    case QHTMLNode::kUnhandled: return true;
    case QHTMLNode::kTextStyle: {
      QHTMLTextStyleNode::Given const& g = static_cast<QHTMLTextStyleNode*>(node)->Style();
      return !(g.size || g.italic || g.bold || g.decoration || g.face || g.color || g.background || g.align);
    }
    default: return false;
  }
}

// Whether nothing before node in the page is drawn or styles what follows:
// the nodes before it and before each of its ancestors are plain markers.
bool firstDrawn(QHTMLNode* node) {
  for (QHTMLNode* at = node; at; at = at->LayoutParent())
    for (QHTMLNode* before = at->Previous(); before; before = before->Previous())
      if (!plainMarker(before)) return false;
  return true;
}

}  // namespace

bool qEnhEditCtl2::DropOldestHTML(size_t count) {
  if (count == 0) return true;
  if (count > pieces_.size() || !bodyEnd_ || !PageMatchesText()) return false;
  QHTMLNode* first = pieces_.front().first;
  QHTMLNode* kept = count < pieces_.size() ? pieces_[count].first : bodyEnd_;
  if (!first || !kept || !allBetween(first, kept, inlineOnly)) return false;
  bool laidOut = !(getAttrib() & attrLayoutPending) && !htmlLineStarts_.empty();
  if (laidOut && !TrimLaidOutPage(first, kept)) return false;
  // The nodes go; what follows them stays as it is.
  QHTMLNode* parent = bodyEnd_->LayoutParent();
  for (QHTMLNode* node = first; node != kept;) {
    QHTMLNode* next = node->Next();
    node->Unlink(parent);
    if (!parent) getHTML()->remove(node);
    delete node;
    node = next;
  }
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) length += pieces_[i].length;
  internalText().erase(piecesStart_, length);
  parsedLength_ = internalText().size();
  pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(count));
  piecesLength_ -= length;
  if (laidOut) {
    std::vector<HTMLLinkRec const*> links;
    QHTMLNode::CollectLinks(getHTML()->front(), links);
    internalSetLinks(std::move(links));
  }
  setDirty();
  return true;
}

bool qEnhEditCtl2::TrimLaidOutPage(QHTMLNode* first, QHTMLNode* kept) {
  // The kept lines start where the first dropped one did: at its own line
  // start, or at the page's first when nothing is drawn before it.
  auto startOf = [this](QHTMLNode* node) {
    return std::find_if(htmlLineStarts_.begin(), htmlLineStarts_.end(),
                        [node](LineStart const& start) { return start.node == node && start.index == 0; });
  };
  auto top = startOf(first);
  if (top == htmlLineStarts_.end() && firstDrawn(first)) top = htmlLineStarts_.begin();
  auto keptStart = startOf(kept);
  if (top == htmlLineStarts_.end() || keptStart == htmlLineStarts_.end() || keptStart <= top) return false;
  // A line wider than the window, a floating picture reaching down, or a
  // style left open by a dropped piece would change the lines kept.
  if (pageWidth_ > std::max(windowWidth_, layoutWidth_)) return false;
  if (continue_ && continue_->IndentsBottom() > top->y) return false;
  if (!allBetween(kept, nullptr, inlineOnly)) return false;
  for (QHTMLNode* above = kept->LayoutParent(); above; above = above->LayoutParent())
    if (!allBetween(above->Next(), nullptr, inlineOnly)) return false;
  if (keptStart->styles != top->styles || keptStart->innermostStyle != top->innermostStyle) return false;
  if (continue_) {
    std::vector<QHTMLNode*> const& applied = continue_->AppliedStyles();
    auto closed = [&applied](QHTMLNode* node) {
      return std::find(applied.begin(), applied.end(), node) == applied.end();
    };
    if (!allBetween(first, kept, closed)) return false;
  }

  int const dy = top->y - keptStart->y;
  QHTMLNode::ForRestOfPage(kept, [dy](QHTMLNode* node) { node->OffsetOwn(dy); });
  if (top->node == first) top->node = kept;
  for (auto it = keptStart + 1; it != htmlLineStarts_.end(); ++it) it->y += dy;
  htmlLineStarts_.erase(top + 1, keptStart + 1);
  if (continue_) continue_->SetY(continue_->GetY() + dy);
  pageHeight_ += dy;
  internalSetLines({pageHeight_, pageWidth_}, GetVisibleCols(), GetVisibleRows());
  SetFirstRow(std::max(0, internalGetFirstRow() + dy));
  internalSetSBar();
  setSelect(0, 0);
  MoveBandUp(top->y, top->y - dy);
  return true;
}

void qEnhEditCtl2::MoveBandUp(int to, int from) {
  if (!pagePicture_) return;
  int removed = from - to;
  if (bandTop_ >= from) {
    bandTop_ -= removed;
  } else if (bandTop_ <= to) {
    // The pixels from the kept lines on move up inside the band.
    int moved = bandLength_ - (from - bandTop_);
    if (moved > 0)
      pagePicture_->copyPixels(*pagePicture_, {0, static_cast<short>(from - bandTop_)},
                               {0, static_cast<short>(to - bandTop_)},
                               {pagePicture_->getSize().width(), static_cast<short>(moved)});
    bandLength_ = moved > 0 ? bandLength_ - removed : std::min(bandLength_, to - bandTop_);
  } else {
    // The band began inside the dropped lines: drawn again when shown.
    DropPagePicture();
  }
}

void qEnhEditCtl2::SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) {
  std::vector<QHTMLNode*> const& styles = state.AppliedStyles();
  htmlLineStarts_.push_back({state.GetY(), node, index, styles.size(), styles.empty() ? nullptr : styles.back()});
  if (!continueEnabled_) return;
  if (continue_)
    *continue_ = state;
  else
    continue_ = std::make_unique<QHTMLDrawState>(state);
}

QHTMLNode* qEnhEditCtl2::FindStartLine(int y) const {
  for (auto it = htmlLineStarts_.rbegin(); it != htmlLineStarts_.rend(); ++it)
    if (it->y <= y) return it->node;
  return IsHTML() && !getHTML()->empty() ? getHTML()->front() : nullptr;
}

QHTMLNode* qEnhEditCtl2::SelectionStart(int y) const {
  QHTMLNode* start = FindStartLine(y);
  // The cells of a row lie beside each other: a line start in one does not
  // come before the lines of the cells laid out earlier, so the walk starts
  // at the outermost table instead.
  for (QHTMLNode* above = start ? start->LayoutParent() : nullptr; above; above = above->LayoutParent())
    if (above->Kind() == QHTMLNode::kTable) start = above;
  return start;
}

void qEnhEditCtl2::DisposeHTML() {
  pieces_.clear();
  parsedLength_ = std::string::npos;
  continue_.reset();
  htmlLineStarts_.clear();
  bodyEnd_ = nullptr;
  DropPagePicture();
  qEnhEditCtl::DisposeHTML();
}

bool qEnhEditCtl2::ContinueHTMLCalculate(QHTMLNode* changed, QHTMLNode* last) {
  if (!continue_ || htmlLineStarts_.empty()) return false;
  LineStart& kept = htmlLineStarts_.back();
  if (kept.index == 0 && last && last->Next() == kept.node) {
    // The new nodes went in just before the node the line started at: the
    // line now starts at them, with the same state.
    kept.node = changed;
  } else if (!reachedFrom(kept.node, changed)) {
    // The change lies before the last line start (content after the body).
    return false;
  }
  LineStart const from = kept;
  std::unique_ptr<QHTMLDrawState> fromState = std::move(continue_);
  QHTMLDrawState layout(*fromState);
  Prepare(layout);
  std::vector<HTMLLinkRec const*> links = getLinks();
  QHTMLPage::DropLinksFrom(from.node, links);
  if (!QHTMLPage::ResumeLayout(from.node, from.index, layout)) return false;
  // Wider than the page could take: the whole page is laid out again.
  if (layout.GetWidth() > std::max(windowWidth_, layoutWidth_) && layout.GetWidth() > pageWidth_) return false;
  // No new line started: the line resumed is still the last one.
  if (!continue_) continue_ = std::make_unique<QHTMLDrawState>(*fromState);
  QHTMLPage::FinishLayout(layout);
  pageWidth_ = std::max(pageWidth_, layout.DetermineWidth());
  pageHeight_ = layout.GetY();
  QHTMLPage::AddLinksFrom(from.node, links);
  internalSetLinks(std::move(links));
  internalSetLines({pageHeight_, pageWidth_}, GetVisibleCols(), GetVisibleRows());

  // A page not drawn yet is drawn whole when it shows.
  if (!pagePicture_) return true;
  // A floating picture from above reaching into the resumed lines would
  // lose its lower part: the page is drawn whole then.
  if (fromState->IndentsBottom() > from.y) {
    DrawPage();
    return true;
  }
  DrawFrom(from, *fromState);
  return true;
}

void qEnhEditCtl2::DrawFrom(LineStart const& from, QHTMLDrawState const& state) {
  // Above the band the band is drawn again where the view goes.
  if (from.y < bandTop_) {
    DropPagePicture();
    return;
  }
  // The band keeps the lines above the resumed one and grows to the page's
  // end; when that lies beyond a whole band, the band moves down by half a
  // band at least, its pixels with it, so that a chat read at its end is
  // neither drawn again whole nor moved for every line.
  int newTop = bandTop_;
  if (pageHeight_ - bandTop_ > kBandLength)
    newTop = bandTop_ + std::max(pageHeight_ - bandTop_ - kBandLength, kBandLength / 2);
  int kept = std::clamp(from.y - newTop, 0, std::max(0, bandLength_ - (newTop - bandTop_)));
  int length = std::min(pageHeight_ - newTop, kBandLength);
  qSize<short> picture = pagePicture_->getSize();
  if (picture.width() != std::clamp(pageWidth_, 1, kMaxHTMLCoordinate) || picture.height() < length) {
    qBitmap* grown = newPagePicture(pageWidth_, length);
    if (!grown) {
      DropPagePicture();
      return;
    }
    qSize<short> above(std::min(picture.width(), grown->getSize().width()), static_cast<short>(kept));
    if (above.width() > 0 && above.height() > 0)
      grown->copyPixels(*pagePicture_, {0, static_cast<short>(newTop - bandTop_)}, {0, 0}, above);
    DropPagePicture();
    pagePicture_ = grown;
  } else if (newTop != bandTop_ && kept > 0) {
    pagePicture_->copyPixels(*pagePicture_, {0, static_cast<short>(newTop - bandTop_)}, {0, 0},
                             {picture.width(), static_cast<short>(kept)});
  }
  bandTop_ = newTop;
  bandLength_ = length;
  if (length > kept)
    pagePicture_->fill(qColorSpec(0u), qRect<short>(0, static_cast<short>(kept), pagePicture_->getSize().width(),
                                                    static_cast<short>(length - kept)));
  QHTMLDrawState draw(state);
  Prepare(draw);
  draw.SetLineStartSink(nullptr);
  draw.SetTarget(pagePicture_);
  QHTMLPage::RenderFrom(from.node, from.index, draw, {0, -bandTop_});
}

void qEnhEditCtl2::DrawPage() { DrawBand(std::max(0, internalGetFirstRow()), GetVisibleRows()); }

void qEnhEditCtl2::DrawBand(int viewTop, int viewLength) {
  // The view stands in the middle of the band, so that scrolling either way
  // draws the band again only after half a band.
  int margin = std::max(0, (kBandLength - viewLength) / 2);
  bandTop_ = std::clamp(viewTop - margin, 0, std::max(0, pageHeight_ - kBandLength));
  if (!PrepareBand(std::min(pageHeight_ - bandTop_, kBandLength)) || !IsHTML() || getHTML()->empty()) return;
  QHTMLDrawState state(pagePicture_, &HTMLFonts());
  Prepare(state);
  QHTMLNode::RenderChain(getHTML()->front(), state, {0, -bandTop_});
}

bool qEnhEditCtl2::PrepareBand(int length) {
  length = std::max(length, 0);
  if (pagePicture_) {
    qSize<short> size = pagePicture_->getSize();
    if (size.width() == std::clamp(pageWidth_, 1, kMaxHTMLCoordinate) && size.height() >= length) {
      pagePicture_->fill(qColorSpec(0u), qRect<short>(0, 0, size.width(), static_cast<short>(length)));
      bandLength_ = length;
      return true;
    }
    DropPagePicture();
  }
  pagePicture_ = newPagePicture(pageWidth_, length);
  bandLength_ = pagePicture_ ? length : 0;
  return pagePicture_ != nullptr;
}

void qEnhEditCtl2::DropPagePicture() {
  if (pagePicture_) pagePicture_->release();
  pagePicture_ = nullptr;
  bandLength_ = 0;
}

void qEnhEditCtl2::RenderHTML(qBitmap& target, qRect<short> const& area) {
  ClearHTMLSelection();
  if (!IsHTML()) return;
  if (!pagePicture_) DrawPage();
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  getSelect(x1, y1, x2, y2);
  if (!getHTML()->empty() && (x1 != x2 || y1 != y2)) {
    QHTMLDrawState state(std::max(windowWidth_, pageWidth_), &HTMLFonts());
    Prepare(state);
    QHTMLPage::Selection selection =
        QHTMLPage::SelectNodes(SelectionStart(std::min(y1, y2)), state, x1, y1, x2, y2, ShouldCopyHTML());
    for (qRect<int> const& part : selection.areas) AddHTMLSelection(part);
    if (ShouldCopyHTML()) SetSelectedHTMLText(selection.text);
  }
  int scrollX = std::max(0, internalGetFirstCol()), scrollY = std::max(0, internalGetFirstRow());
  auto shownLength = [](int areaLength, int pageLength, int scroll) {
    return static_cast<short>(std::clamp(std::min(areaLength, pageLength - scroll), 0, 32767));
  };
  // A view reaching outside the drawn band has the band drawn about it.
  short shownRows = shownLength(area.height(), pageHeight_, scrollY);
  if (pagePicture_ && (scrollY < bandTop_ || scrollY + shownRows > bandTop_ + bandLength_))
    DrawBand(scrollY, area.height());
  if (pagePicture_) {
    qSize<short> band(pagePicture_->getSize().width(), static_cast<short>(bandLength_));
    qSize<short> shown(shownLength(area.width(), band.width(), scrollX),
                       shownLength(area.height(), band.height(), scrollY - bandTop_));
    if (shown.width() > 0 && shown.height() > 0)
      target.copyFrom(*pagePicture_, {static_cast<short>(scrollX), static_cast<short>(scrollY - bandTop_)},
                      {area.left(), area.top()}, shown);
  }
  QHTMLPage::FillSelection(target, selectionAreas_, {area.left() - scrollX, area.top() - scrollY}, area);
}

void qEnhEditCtl2::SetHTMLImage(char const* name, qBitmap* picture) {
  if (!IsHTML() || !name) return;
  bool changed = false;
  QHTMLNode::ForEachNode(getHTML()->empty() ? nullptr : getHTML()->front(), [&](QHTMLNode* node) {
    if (node->Kind() != QHTMLNode::kImage) return;
    auto* image = static_cast<QHTMLImgNode*>(node);
    if (image->Source().name != name) return;
    image->SetPicture(picture);
    changed = true;
  });
  if (changed) RelayoutPage();
}

void qEnhEditCtl2::EnableHTMLContinue(bool on) {
  continueEnabled_ = on;
  // The state to continue from is kept by the next whole layout.
  continue_.reset();
}

void qEnhEditCtl2::ScrollToEnd() {
  SetFirstRow(std::max(0, internalGetNumLines() - GetVisibleRows()));
  internalSetSBar();
}

}  // namespace qSh
