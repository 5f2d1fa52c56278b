// The HTML edit control: appended text and pictures become markup at the
// end of the page body; callbacks supply named pictures and open named
// links.

#include "qEnhEditCtl2.h"

#include <algorithm>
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

// The page picture: transparent where the page draws nothing.
qBitmap* newPagePicture(int width, int height) {
  qSize<short> size(static_cast<short>(std::clamp(width, 1, kMaxHTMLCoordinate)),
                    static_cast<short>(std::clamp(height, 1, kMaxHTMLCoordinate)));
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
  qEnhEditCtl::setText(text);
  // Laid out, the theme has parsed the page already; while layout waits,
  // the page is parsed here so that insertions go into it.
  auto* theme = dynamic_cast<qStdTheme*>(getTheme());
  if (IsHTML() || !theme || !theme->isHTML(this, getText())) return;
  auto nodes = std::make_unique<std::list<QHTMLNode*>>();
  QHTMLParse parser;
  if (parseHTML(*nodes, parser, getText(), true)) SetHTML(nodes.release());
}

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
  // Only where "</body>" can still fit.
  if (page.size() < 7) return page.size();
  std::string lower(page);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t at = lower.rfind("</body", page.size() - 7);
  return at == std::string::npos ? page.size() : at;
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
  std::string page = getText();
  page.insert(FindBody(page), markup);
  if (!pagePicture_ || !IsHTML()) {
    setText(page.c_str());
    ScrollToEnd();
    return;
  }
  // A drawn page: the new nodes go into the tree, and only they are laid
  // out and drawn when the page can continue where it ended.
  std::list<QHTMLNode*> added;
  QHTMLParse parser;
  if (!parseHTML(added, parser, markup.c_str(), false)) return;
  if (!added.empty()) {
    QHTMLNode* first = added.front();
    QHTMLNode* last = added.back();
    QHTMLNode* changed = LinkNewNodes(added);
    if (!ContinueHTMLCalculate(changed, changed == first ? last : nullptr)) RelayoutPage();
  }
  KeepText(page);
  ScrollToEnd();
  setDirty();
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
  std::vector<int32_t> lines;
  LayoutPage(lines);
  internalSetLines(std::move(lines), GetVisibleCols(), GetVisibleRows());
  // The page stays drawn, so that what is added next goes on from it.
  DrawPage();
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

void qEnhEditCtl2::SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) {
  htmlLineStarts_.push_back({state.GetY(), node, index});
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
  continue_.reset();
  htmlLineStarts_.clear();
  bodyEnd_ = nullptr;
  DropPagePicture();
  qEnhEditCtl::DisposeHTML();
}

bool qEnhEditCtl2::ContinueHTMLCalculate(QHTMLNode* changed, QHTMLNode* last) {
  if (!continue_ || htmlLineStarts_.empty() || !pagePicture_) return false;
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

  // A floating picture from above reaching into the resumed lines would
  // lose its lower part: the page is drawn whole then.
  if (fromState->IndentsBottom() > from.y) {
    DropPagePicture();
    DrawPage();
    return true;
  }
  // The drawn band grows to its new length; it keeps the lines above the
  // resumed one, and the rest is drawn again. Lines resumed below a band
  // of full length are not in it: nothing to draw. Above it, the band is
  // drawn again where the view goes.
  int bandLength = std::min(pageHeight_ - bandTop_, kBandLength);
  int oldLength = pagePicture_->getSize().height();
  if (from.y >= bandTop_ + oldLength && oldLength == bandLength) return true;
  if (from.y < bandTop_) {
    DropPagePicture();
    return true;
  }
  qBitmap* grown = newPagePicture(pageWidth_, bandLength);
  if (!grown) {
    DropPagePicture();
    return true;
  }
  qSize<short> old = pagePicture_->getSize();
  qSize<short> above(std::min(old.width(), grown->getSize().width()),
                     static_cast<short>(std::clamp<int>(from.y - bandTop_, 0,
                                                        std::min(old.height(), grown->getSize().height()))));
  if (above.width() > 0 && above.height() > 0) grown->copyPixels(*pagePicture_, {0, 0}, {0, 0}, above);
  DropPagePicture();
  pagePicture_ = grown;
  QHTMLDrawState draw(*fromState);
  Prepare(draw);
  draw.SetLineStartSink(nullptr);
  draw.SetTarget(pagePicture_);
  QHTMLPage::RenderFrom(from.node, from.index, draw, {0, -bandTop_});
  return true;
}

void qEnhEditCtl2::DrawPage() { DrawBand(std::max(0, internalGetFirstRow()), GetVisibleRows()); }

void qEnhEditCtl2::DrawBand(int viewTop, int viewLength) {
  DropPagePicture();
  // The view stands in the middle of the band, so that scrolling either way
  // draws the band again only after half a band.
  int margin = std::max(0, (kBandLength - viewLength) / 2);
  bandTop_ = std::clamp(viewTop - margin, 0, std::max(0, pageHeight_ - kBandLength));
  pagePicture_ = newPagePicture(pageWidth_, std::min(pageHeight_ - bandTop_, kBandLength));
  if (!pagePicture_ || !IsHTML() || getHTML()->empty()) return;
  QHTMLDrawState state(pagePicture_, &HTMLFonts());
  Prepare(state);
  QHTMLNode::RenderChain(getHTML()->front(), state, {0, -bandTop_});
}

void qEnhEditCtl2::DropPagePicture() {
  if (pagePicture_) pagePicture_->release();
  pagePicture_ = nullptr;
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
  if (pagePicture_ && (scrollY < bandTop_ || scrollY + shownRows > bandTop_ + pagePicture_->getSize().height()))
    DrawBand(scrollY, area.height());
  if (pagePicture_) {
    qSize<short> band = pagePicture_->getSize();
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

void qEnhEditCtl2::KeepText(std::string const& text) {
  bool layoutWaiting = getAttrib() & attrLayoutPending;
  qCtl::setText(text.c_str());
  // The page already shows the text: only a layout that was due anyway
  // parses it again.
  if (!layoutWaiting) setAttribBits(attrLayoutPending, false);
}

}  // namespace qSh
