/*
 * Builds, edits, searches and destroys the tree of page nodes, in which each node has links to its
 * first and last child and to its neighbours. Append sends new content through the insertion
 * point, so a node with a style of its own collects its content inside that style node, while
 * AppendOwn adds directly to the node. Close must come after the content, because it appends the
 * end markers of those styles. A node owns its children and following siblings, so it has to be
 * unlinked before it is deleted alone.
 */
#include "qHTMLNode.h"

#include <strings.h>

#include <cstring>

#include "qHTMLNodes.h"

namespace qSh {

QHTMLNode::QHTMLNode(char const* tag, int kind) : kind_(kind) {
  // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
  // longer names are cut.
  std::strncpy(tag_, tag ? tag : "", sizeof tag_ - 1);
  tag_[sizeof tag_ - 1] = '\0';
}

QHTMLNode::~QHTMLNode() {
  // Children and following siblings go with the node. A page can hold
  // thousands of siblings, so the chain is taken apart with a work list
  // rather than by each destructor deleting the next.
  std::vector<QHTMLNode*> doomed;
  if (firstChild_) doomed.push_back(firstChild_);
  if (next_) doomed.push_back(next_);
  firstChild_ = lastChild_ = next_ = nullptr;
  while (!doomed.empty()) {
    QHTMLNode* node = doomed.back();
    doomed.pop_back();
    if (node->firstChild_) doomed.push_back(node->firstChild_);
    if (node->next_) doomed.push_back(node->next_);
    // With its links cleared, the node's own destructor finds nothing to delete, and the
    // destructors never nest more than one deep.
    node->firstChild_ = node->lastChild_ = node->next_ = nullptr;
    delete node;
  }
}

void QHTMLNode::SetAttribute(char const* name, char const* value) {
  if (value && ::strcasecmp(name, "id") == 0) SetId(value);
}

void QHTMLNode::Close(bool explicitly) {
  openState_ = explicitly ? closedByTag : closedImplicitly;
  for (QHTMLNode* style : ownStyles_) AppendOwn(new QHTMLTextStyleEndNode(style->TagName(), style));
  // Emptying the list keeps a second Close from adding the end markers again.
  ownStyles_.clear();
}

bool QHTMLNode::IsNamed(char const* name) const { return ::strcasecmp(tag_, name) == 0; }

// The search includes this node and also its following siblings, not only its subtree.
QHTMLNode* QHTMLNode::FindByName(char const* name) {
  // Document order without recursion: children before following siblings.
  std::vector<QHTMLNode*> pending{this};
  while (!pending.empty()) {
    QHTMLNode* node = pending.back();
    pending.pop_back();
    if (node->IsNamed(name)) return node;
    if (node->next_) pending.push_back(node->next_);
    if (node->firstChild_) pending.push_back(node->firstChild_);
  }
  return nullptr;
}

QHTMLNode* QHTMLNode::FindByNameBelow(char const* name) {
  if (firstChild_)
    if (QHTMLNode* found = firstChild_->FindByName(name)) return found;
  return next_ ? next_->FindByName(name) : nullptr;
}

QHTMLNode* QHTMLNode::InsertionTarget() {
  QHTMLNode* target = this;
  // The chain is made by the node classes themselves and is short; the
  // bound only guards against a cycle.
  for (int steps = 0; target->insertionPoint_ && steps < 16; ++steps) target = target->insertionPoint_;
  return target;
}

void QHTMLNode::Append(QHTMLNode* node) { InsertionTarget()->AppendOwn(node); }

void QHTMLNode::AppendOwn(QHTMLNode* node) {
  node->next_ = nullptr;
  node->previous_ = lastChild_;
  if (lastChild_)
    lastChild_->next_ = node;
  else
    firstChild_ = node;
  lastChild_ = node;
}

// The parent's end pointers change only when this node stands at that end. A null parent is
// allowed for top-level nodes; the children stay attached.
void QHTMLNode::Unlink(QHTMLNode* parent) {
  if (previous_)
    previous_->next_ = next_;
  else if (parent && parent->firstChild_ == this)
    parent->firstChild_ = next_;
  if (next_)
    next_->previous_ = previous_;
  else if (parent && parent->lastChild_ == this)
    parent->lastChild_ = previous_;
  next_ = previous_ = nullptr;
}

QHTMLNode* QHTMLNode::TakeChildren() {
  QHTMLNode* first = firstChild_;
  firstChild_ = lastChild_ = nullptr;
  // The insertion point may be one of the children just handed over, so it must not be kept.
  insertionPoint_ = nullptr;
  return first;
}

QHTMLNode* QHTMLNode::TakeFollowing() {
  QHTMLNode* first = next_;
  if (first) first->previous_ = nullptr;
  next_ = nullptr;
  return first;
}

void QHTMLNode::InsertChainAfter(QHTMLNode* parent, QHTMLNode* first) {
  if (!first) return;
  QHTMLNode* last = first;
  while (last->next_) last = last->next_;
  QHTMLNode* after = next_;
  next_ = first;
  first->previous_ = this;
  last->next_ = after;
  // Without a following node the chain's last node is the new end, and the parent must learn of
  // it.
  if (after)
    after->previous_ = last;
  else if (parent)
    parent->lastChild_ = last;
}

void QHTMLNode::InsertChainBefore(QHTMLNode* parent, QHTMLNode* first) {
  if (!first) return;
  // With a previous node this is the same as inserting after it; only the head of a chain needs
  // the parent's firstChild_ changed.
  if (previous_) {
    previous_->InsertChainAfter(parent, first);
    return;
  }
  QHTMLNode* last = first;
  while (last->next_) last = last->next_;
  first->previous_ = nullptr;
  last->next_ = this;
  previous_ = last;
  if (parent && parent->firstChild_ == this) parent->firstChild_ = first;
}

// There is one style node for each name. A new one becomes the insertion point, so content
// appended later lands inside it.
QHTMLNode* QHTMLNode::OwnStyle(char const* name) {
  for (QHTMLNode* style : ownStyles_)
    if (style->IsNamed(name)) return style;
  auto* style = new QHTMLTextStyleNode(name);
  AppendOwn(style);
  insertionPoint_ = style;
  ownStyles_.push_back(style);
  return style;
}

// The cast holds because OwnStyle puts only QHTMLTextStyleNode objects in ownStyles_. Null
// declarations create no node.
void QHTMLNode::ForwardStyle(char const* name, char const* declarations) {
  if (declarations) static_cast<QHTMLTextStyleNode*>(OwnStyle(name))->SetDeclarations(declarations);
}

void DisposeHTML(std::list<QHTMLNode*>& list) {
  // Top-level nodes are linked as one chain: deleting the first deletes all.
  if (!list.empty()) delete list.front();
  list.clear();
}

}  // namespace qSh
