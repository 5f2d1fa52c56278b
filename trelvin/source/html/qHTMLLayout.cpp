// The base node's share of layout and drawing, and the walks over whole
// trees. Sibling chains are walked with loops; only nesting recurses, and
// the parser keeps nesting within QHTMLNode::kMaxDepth.

#include <algorithm>
#include <cstring>

#include "qHTMLDrawState.h"
#include "qHTMLNode.h"

namespace qSh {

// Widths restart from zero because CalculateChain lets the children add theirs to this node while
// they are laid out. Only after that does the node pass its own result up to its layout parent,
// and kUnhandled nodes pass nothing.
void QHTMLNode::Calculate(QHTMLDrawState& state) {
  minWidth_ = maxWidth_ = 0;
  CalculateChain(firstChild_, this, state);
  if (kind_ != kUnhandled) GiveWidthsInline();
}

void QHTMLNode::Render(QHTMLDrawState& state, qPoint<int> origin) { RenderChain(firstChild_, state, origin); }

void QHTMLNode::AdjustLine(QHTMLDrawState&, int, int, int, int) {}

void QHTMLNode::OffsetOwn(int) {}

void QHTMLNode::CollectOwnLinks(std::vector<HTMLLinkRec const*>&) const {}

void QHTMLNode::CalculateChain(QHTMLNode* first, QHTMLNode* parent, QHTMLDrawState& state) {
  for (QHTMLNode* node = first; node; node = node->next_) {
    node->layoutParent_ = parent;
    state.LineStartReached(node, 0);
    node->Calculate(state);
  }
}

void QHTMLNode::RenderChain(QHTMLNode* first, QHTMLDrawState& state, qPoint<int> origin) {
  for (QHTMLNode* node = first; node; node = node->next_) node->Render(state, origin);
}

void QHTMLNode::OffsetY(QHTMLNode* first, int dy) {
  ForEachNode(first, [dy](QHTMLNode* node) { node->OffsetOwn(dy); });
}

void QHTMLNode::CollectLinks(QHTMLNode const* first, std::vector<HTMLLinkRec const*>& links) {
  ForEachNode(first, [&links](QHTMLNode const* node) { node->CollectOwnLinks(links); });
}

void QHTMLNode::ResetSize(QHTMLNode* first) {
  ForEachNode(first, [](QHTMLNode* node) { node->minWidth_ = node->maxWidth_ = 0; });
}

void QHTMLNode::ClearStylesApplied(QHTMLNode* first) {
  ForEachNode(first, [](QHTMLNode* node) { node->ClearStyleApplied(); });
}

// SelectChain stops calling this for later nodes once a call returns false; the base version
// always lets the copy go on.
bool QHTMLNode::HighlightSelection(QHTMLDrawState& state) {
  if (!state.Selecting()) return true;
  // A line of its own inside the selection reads as one in the copied
  // text; so does a table row, whose cells are parted by tabs, so that
  // the words of neighbouring cells do not run together.
  if (kind_ == kBreak || kind_ == kParagraph || kind_ == kTableRow) {
    state.AddSelectedText("\n");
  } else if (kind_ == kTableData) {
    // Looks back through the earlier siblings for another cell, so the first cell of a row adds no
    // tab and each later one adds exactly one.
    QHTMLNode const* before = Previous();
    while (before && before->Kind() != kTableData) before = before->Previous();
    if (before) state.AddSelectedText("\t");
  }
  return true;
}

// Two passes are needed: every node first runs LocateSelection, and only then is text gathered.
// Once a node returns false the second walk continues but does nothing.
void QHTMLNode::SelectChain(QHTMLNode* first, QHTMLDrawState& state) {
  ForRestOfPage(first, [&state](QHTMLNode* node) { node->LocateSelection(state); });
  bool going = true;
  ForRestOfPage(first, [&state, &going](QHTMLNode* node) {
    if (going) going = node->HighlightSelection(state);
  });
}

// Walks in document order. From the node with the id onward, the first non-negative PositionY is
// the answer, so an id on a node without a position takes that of a later node. Returns -1 when
// nothing fits.
int QHTMLNode::FindIDPosition(QHTMLNode* first, char const* id) {
  if (!id || !*id) return -1;
  bool found = false;
  int position = -1;
  std::vector<QHTMLNode*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty() && position < 0) {
    QHTMLNode* node = pending.back();
    pending.pop_back();
    if (!found && node->id_ == id) found = true;
    if (found) position = node->PositionY();
    if (node->next_) pending.push_back(node->next_);
    if (node->firstChild_) pending.push_back(node->firstChild_);
  }
  return position;
}

// Inline children share a line: minimums take the largest, maximums add up to a cap. Children of
// 30/100 and 50/80 give 50/180.
void QHTMLNode::GiveWidthsInline() {
  if (!layoutParent_) return;
  layoutParent_->minWidth_ = std::max(layoutParent_->minWidth_, minWidth_);
  layoutParent_->maxWidth_ = std::min(layoutParent_->maxWidth_ + maxWidth_, kMaxHTMLCoordinate);
}

// Blocks stand below each other, so both widths take the largest: 30/100 and 50/80 give 50/100.
void QHTMLNode::GiveWidthsBlock() {
  if (!layoutParent_) return;
  layoutParent_->minWidth_ = std::max(layoutParent_->minWidth_, minWidth_);
  layoutParent_->maxWidth_ = std::max(layoutParent_->maxWidth_, maxWidth_);
}

void QHTMLNode::PrependOwn(QHTMLNode* node) {
  node->previous_ = nullptr;
  node->next_ = firstChild_;
  if (firstChild_)
    firstChild_->previous_ = node;
  else
    lastChild_ = node;
  firstChild_ = node;
}

}  // namespace qSh
