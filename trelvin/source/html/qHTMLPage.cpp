/*
 * Owns a parsed HTML node tree and lays it out, draws it, and answers link, search and selection
 * queries on it. SetHTML only swaps the tree in; Layout then sets the size and the link list that
 * LinkAt reads. The page registers itself as the line start sink during Layout, so SaveState can
 * keep the latest resumable position. Append continues from that position where it can and
 * otherwise runs Layout again.
 */
#include "qHTMLPage.h"

#include "qBitmap.h"
#include "qHTMLNodes.h"

namespace qSh {

QHTMLPage::~QHTMLPage() { DisposeHTML(nodes_); }

// Parses into a separate list first, so a failed parse leaves the current page untouched. On
// success the size is zero and the link list empty until Layout runs.
bool QHTMLPage::SetHTML(char const* text, bool adoptAtEnd) {
  std::list<QHTMLNode*> parsed;
  QHTMLParse parser;
  if (!parseHTML(parsed, parser, text, adoptAtEnd)) return false;
  // The list holds raw pointers, so the old nodes have to be disposed of before the assignment
  // drops them.
  Clear();
  nodes_ = std::move(parsed);
  hasAnchors_ = parser.MadeAnchor();
  return true;
}

// The saved line start and the links point into the tree, so they go with it. The layout width
// stays, and a later Append lays out at it.
void QHTMLPage::Clear() {
  DisposeStartLines();
  DisposeHTML(nodes_);
  links_.clear();
  width_ = height_ = 0;
}

void QHTMLPage::Prepare(QHTMLDrawState& state) {
  if (fastSet_ && state.IsFastMachine() != fast_) state.SetFastMachine(fast_);
  state.SetSuitCase(suitcase_);
  state.SetImageCallbacks(callbacks_);
  if (fontSuitcase_)
    state.SetFontSuitcase(fontSuitcase_, fontEntries_[0], fontEntries_[1], fontEntries_[2], fontEntries_[3],
                          fontSizes_.data(), static_cast<int>(fontSizes_.size()));
}

namespace {

void layoutOnce(QHTMLNode* first, QHTMLDrawState& state) {
  if (state.LineStartSink()) state.LineStartSink()->DisposeStartLines();
  state.StartNewLine(first, 0);
  QHTMLNode::CalculateChain(first, nullptr, state);
  QHTMLPage::FinishLayout(state);
}

}  // namespace

void QHTMLPage::FinishLayout(QHTMLDrawState& state) {
  state.StartNewLine(nullptr, 0);
  state.SetY(state.GetY() + state.LastLineHeight());
}

namespace {

// Elements whose layout is their content's and nothing after it: layout
// resumed inside them goes on with what follows them.
bool passesLayoutThrough(QHTMLNode const* node) {
  switch (node->Kind()) {
    case QHTMLNode::kBase:
    case QHTMLNode::kAnchor:
    case QHTMLNode::kText:
    case QHTMLNode::kTextStyle:
    case QHTMLNode::kUnhandled: return true;
    default: return false;
  }
}

// Index 0 means the line starts with the whole node, which then goes through the ordinary chain;
// only a later index needs the text's own resume call.
QHTMLTextNode* resumedText(QHTMLNode* node, int index) {
  return node->Kind() == QHTMLNode::kText && index > 0 ? static_cast<QHTMLTextNode*>(node) : nullptr;
}

}  // namespace

// Finishes the node and its siblings, then climbs, laying out what follows each ancestor. For a
// text inside a link followed by a table, that is the rest of the text, the rest of the link, then
// the table. Both refusals come before layout starts, so the caller can fall back to a full one.
bool QHTMLPage::ResumeLayout(QHTMLNode* node, int index, QHTMLDrawState& state) {
  for (QHTMLNode* above = node->LayoutParent(); above; above = above->LayoutParent())
    if (!passesLayoutThrough(above)) return false;
  QHTMLTextNode* text = resumedText(node, index);
  if (text && !text->ResumableAt(index, state.GetStripText())) return false;
  state.ReapplyStyles();
  if (text) {
    text->ResumeCalculate(state, index);
    QHTMLNode::CalculateChain(node->Next(), node->LayoutParent(), state);
  } else {
    QHTMLNode::CalculateChain(node, node->LayoutParent(), state);
  }
  for (QHTMLNode* above = node->LayoutParent(); above; above = above->LayoutParent()) {
    // A link ends with the anchor's content.
    if (above->Kind() == QHTMLNode::kAnchor) state.ClearLink();
    QHTMLNode::CalculateChain(above->Next(), above->LayoutParent(), state);
  }
  return true;
}

void QHTMLPage::RenderFrom(QHTMLNode* node, int index, QHTMLDrawState& state, qPoint<int> origin) {
  state.ReapplyStyles();
  if (QHTMLTextNode* text = resumedText(node, index)) {
    text->RenderFrom(state, origin, index);
    QHTMLNode::RenderChain(node->Next(), state, origin);
  } else {
    QHTMLNode::RenderChain(node, state, origin);
  }
  for (QHTMLNode* above = node->LayoutParent(); above; above = above->LayoutParent())
    QHTMLNode::RenderChain(above->Next(), state, origin);
}

// Runs at most two passes. With a window of 300 and content reaching 420, the second pass runs at
// 420; if that overflows too, the result stands.
void QHTMLPage::LayoutNodes(QHTMLNode* first, QHTMLDrawState& state) {
  int window = state.GetWindowWidth();
  layoutOnce(first, state);
  if (state.GetWidth() <= window) return;
  // Content wider than the window: lay out again at its width.
  int wider = state.GetWidth();
  state.ResetAll(wider);
  QHTMLNode::ResetSize(first);
  layoutOnce(first, state);
}

// Relies on the links being in page order: those from this node on are the tail, so counting them
// is enough to cut it. The minimum keeps the unsigned subtraction from wrapping when the count
// exceeds the list.
void QHTMLPage::DropLinksFrom(QHTMLNode* node, std::vector<HTMLLinkRec const*>& links) {
  std::vector<HTMLLinkRec const*> dropped;
  QHTMLNode::ForRestOfPage(node, [&dropped](QHTMLNode* n) { n->CollectOwnLinks(dropped); });
  links.resize(links.size() - std::min(dropped.size(), links.size()));
}

void QHTMLPage::AddLinksFrom(QHTMLNode* node, std::vector<HTMLLinkRec const*>& links) {
  QHTMLNode::ForRestOfPage(node, [&links](QHTMLNode* n) { n->CollectOwnLinks(links); });
}

// Each call overwrites the previous position, reusing the allocated state, so only the newest line
// start is kept.
void QHTMLPage::SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) {
  if (continue_)
    *continue_ = state;
  else
    continue_ = std::make_unique<QHTMLDrawState>(state);
  continueNode_ = node;
  continueIndex_ = index;
}

void QHTMLPage::DisposeStartLines() {
  continue_.reset();
  continueNode_ = nullptr;
}

// The markup is parsed on its own and joins at the top level, so it does not continue an element
// left open earlier. Returns false only when parsing fails, with the page unchanged.
bool QHTMLPage::Append(char const* markup) {
  std::list<QHTMLNode*> added;
  QHTMLParse parser;
  if (!parseHTML(added, parser, markup, false)) return false;
  if (added.empty()) return true;
  hasAnchors_ = hasAnchors_ || parser.MadeAnchor();
  QHTMLNode* first = added.front();
  // Sibling links and list must agree. Linking comes before the splice, after which back() would
  // be a new node.
  if (!nodes_.empty()) nodes_.back()->InsertChainAfter(nullptr, first);
  nodes_.splice(nodes_.end(), added);
  // The new nodes follow everything: layout resumes at the page's last
  // line start, which comes before them.
  if (!continue_) {
    Layout(layoutWidth_);
    return true;
  }
  // Copied because resuming can save a newer line start, while AddLinksFrom still needs this one.
  QHTMLNode* from = continueNode_;
  int index = continueIndex_;
  QHTMLDrawState state(*continue_);
  Prepare(state);
  DropLinksFrom(from, links_);
  // With a layout width of 300 and a page 300 wide, new content reaching 420 forces a full layout.
  // On a page already 420 wide, content reaching 400 does not.
  if (!ResumeLayout(from, index, state) || (state.GetWidth() > layoutWidth_ && state.GetWidth() > width_)) {
    Layout(layoutWidth_);
    return true;
  }
  FinishLayout(state);
  // The resumed part may be narrower than the lines before it, so the page never shrinks here.
  width_ = std::max(width_, state.DetermineWidth());
  height_ = state.GetY();
  AddLinksFrom(from, links_);
  return true;
}

void QHTMLPage::Layout(int width) {
  layoutWidth_ = width;
  QHTMLDrawState state(width, fontCache_);
  Prepare(state);
  state.SetLineStartSink(this);
  LayoutNodes(nodes_.empty() ? nullptr : nodes_.front(), state);
  width_ = state.DetermineWidth();
  height_ = state.GetY();
  links_.clear();
  if (hasAnchors_) QHTMLNode::CollectLinks(nodes_.empty() ? nullptr : nodes_.front(), links_);
}

void QHTMLPage::Render(qBitmap& target, qPoint<int> origin) {
  QHTMLDrawState state(&target, fontCache_);
  Prepare(state);
  QHTMLNode::RenderChain(nodes_.empty() ? nullptr : nodes_.front(), state, origin);
}

HTMLLinkRec const* QHTMLPage::LinkAt(int x, int y) const {
  for (HTMLLinkRec const* link : links_)
    if (link->Hits(x, y)) return link;
  return nullptr;
}

bool QHTMLPage::Find(char const* text, int& x1, int& y1, int& x2, int& y2, bool backward) {
  // Uses the width the layout ended with, which can exceed the one requested.
  QHTMLDrawState fonts(width_, fontCache_);
  Prepare(fonts);
  return findHTMLText(x2, text, y1, nodes_.empty() ? nullptr : nodes_.front(), x1, y2, backward, fonts);
}

QHTMLPage::Selection QHTMLPage::Select(int x1, int y1, int x2, int y2, bool collectText) {
  QHTMLDrawState state(width_, fontCache_);
  Prepare(state);
  return SelectNodes(nodes_.empty() ? nullptr : nodes_.front(), state, x1, y1, x2, y2, collectText);
}

QHTMLPage::Selection QHTMLPage::SelectNodes(QHTMLNode* first, QHTMLDrawState& state, int x1, int y1, int x2,
                                            int y2, bool collectText) {
  state.SetSelection(x1, y1, x2, y2);
  state.SetGetSelectedText(collectText);
  QHTMLNode::SelectChain(first, state);
  return Selection{state.SelectionAreas(), state.GetSelectedText()};
}

// Areas are in page coordinates. One at x 10, 50 wide, drawn with origin x 100 covers 110 to 160;
// a clip starting at 130 leaves 30.
void QHTMLPage::FillSelection(qBitmap& target, std::vector<qRect<int>> const& areas, qPoint<int> origin,
                              qRect<short> const& clip) {
  for (qRect<int> const& area : areas) {
    qRect<short> shown = QHTMLDrawState::Rect(area.left() + origin.x(), area.top() + origin.y(), area.width(),
                                              area.height());
    shown &= clip;
    if (!shown.isEmpty()) target.fill(qColorSpec(QHTMLDrawState::kSelectionColor), shown);
  }
}

int QHTMLPage::FindIDPosition(char const* id) const {
  return QHTMLNode::FindIDPosition(nodes_.empty() ? nullptr : nodes_.front(), id);
}

}  // namespace qSh
