#pragma once
// The HTML node tree of the rich text controls and its parser. A text in
// the small HTML subset the controls show (help pages, chat, text fields)
// becomes a list of top-level nodes; each node owns its child chain and its
// following siblings. Markup is untrusted (other players' chat reaches it),
// so the parser never fails on unknown tags, bounds every name it copies,
// and keeps the finished tree no deeper than kMaxDepth levels.

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "qColor.h"
#include "qGeometry.h"

namespace qSh {

class QHTMLDrawState;
struct HTMLLinkRec;

class QHTMLNode {
 public:
  enum Kind : int {
    kBase = 0, kAnchor = 1, kBreak = 2, kRule = 3, kImage = 4, kListItem = 5, kList = 6, kParagraph = 7,
    kPre = 8, kTable = 9, kTableData = 10, kTableOrg = 11, kTableRow = 12, kText = 13, kTextStyle = 14,
    kTextStyleEnd = 15, kTextStyleReset = 16, kUnhandled = 17,
  };
  enum OpenState : int { closedByTag = 0, closedImplicitly = 1, stillOpen = 2 };
  enum HAlign : int { alignLeft = 1, alignCenter = 2, alignRight = 4 };
  enum VAlign : int {
    vTop = 16, vTextTop = 32, vMiddle = 48, vAbsMiddle = 64, vCenter = 80, vBottom = 96, vBaseline = 112,
    vAbsBottom = 128,
  };
  // Deepest nesting the parser leaves in a tree: deeper content is lifted to
  // follow its ancestor at this depth, keeping document order, so that the
  // recursive layout passes stay within a small stack.
  static constexpr int kMaxDepth = 64;

  explicit QHTMLNode(char const* tag, int kind = kBase);
  QHTMLNode(QHTMLNode const&) = delete;
  QHTMLNode& operator=(QHTMLNode const&) = delete;
  // Deletes the child chain and the following siblings too, with a loop.
  virtual ~QHTMLNode();

  // value is null for an attribute written without one. The base keeps "id".
  virtual void SetAttribute(char const* name, char const* value);
  // Ends the element: open state 0 (explicit) or 1, and one end marker per
  // style node the element made for itself.
  virtual void Close(bool explicitly);
  // Whether the element can hold content at all (text, breaks, rules and
  // pictures cannot).
  virtual bool IsContainer() const { return true; }

  // Layout of this node and its content; the caller's loop goes on with the
  // following siblings (see CalculateChain). The base lays out its children
  // as an inline container.
  virtual void Calculate(QHTMLDrawState& state);
  // Drawing of this node and its content at the origin (page to target).
  virtual void Render(QHTMLDrawState& state, qPoint<int> origin);
  // Moves what this node placed on the finished line; from and to are the
  // line's range inside a text node (fragment numbers, to -1 for all).
  virtual void AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy);
  // Moves what this node placed down (not its children).
  virtual void OffsetOwn(int dy);
  virtual void CollectOwnLinks(std::vector<HTMLLinkRec const*>& links) const;
  // The node's own vertical position, or -1 when it places nothing itself.
  virtual int PositionY() const { return -1; }
  // Style nodes forget, or are told again, that they are in force.
  virtual void ClearStyleApplied() {}
  virtual void SetStyleApplied() {}
  // Selection, in two walks over the page: text nodes first turn the
  // state's two selection points into (node, character) positions, then
  // highlight the characters between them; breaks and paragraphs inside the
  // selection add a line feed to the collected text. Highlighting answers
  // false once the selection has ended in the node.
  virtual void LocateSelection(QHTMLDrawState& /*state*/) {}
  virtual bool HighlightSelection(QHTMLDrawState& state);

  // Chain walks: every sibling from first on, each with its subtree.
  static void CalculateChain(QHTMLNode* first, QHTMLNode* parent, QHTMLDrawState& state);
  static void RenderChain(QHTMLNode* first, QHTMLDrawState& state, qPoint<int> origin);
  static void OffsetY(QHTMLNode* first, int dy);
  static void CollectLinks(QHTMLNode const* first, std::vector<HTMLLinkRec const*>& links);
  static void ResetSize(QHTMLNode* first);
  static void ClearStylesApplied(QHTMLNode* first);
  // Both selection walks over every node from first on in document order,
  // to the end of the page.
  static void SelectChain(QHTMLNode* first, QHTMLDrawState& state);
  // The vertical position of the node with the id, or of the first node
  // after it that places something; -1 when there is none.
  static int FindIDPosition(QHTMLNode* first, char const* id);

  // Calls visit on every node from first on (its subtree and its following
  // siblings) in document order, with a loop.
  template <typename Node, typename Visit>
  static void ForEachNode(Node* first, Visit visit) {
    std::vector<Node*> pending;
    if (first) pending.push_back(first);
    while (!pending.empty()) {
      Node* node = pending.back();
      pending.pop_back();
      visit(node);
      if (node->Next()) pending.push_back(node->Next());
      if (node->FirstChild()) pending.push_back(node->FirstChild());
    }
  }

  // The same from first on to the end of the page: after first's own chain,
  // the chains that follow each of its layout ancestors.
  template <typename Node, typename Visit>
  static void ForRestOfPage(Node* first, Visit visit) {
    ForEachNode(first, visit);
    for (Node* above = first ? first->LayoutParent() : nullptr; above; above = above->LayoutParent())
      ForEachNode(above->Next(), visit);
  }

  // This node or the first node below or after it whose tag name matches.
  QHTMLNode* FindByName(char const* name);
  QHTMLNode* FindByNameBelow(char const* name);

  // Appends through the insertion point chain (a paragraph appends into its
  // style node, a heading into its paragraph).
  void Append(QHTMLNode* node);
  // Appends as the node's own last child, ignoring the insertion point.
  void AppendOwn(QHTMLNode* node);
  // Takes the node out of its parent's chain (the parent is given because
  // nodes do not point up).
  void Unlink(QHTMLNode* parent);

  char const* TagName() const { return tag_; }
  bool IsNamed(char const* name) const;
  bool IsText() const { return tag_[0] == '\0'; }
  int Kind() const { return kind_; }
  int State() const { return openState_; }
  void SetState(int state) { openState_ = state; }
  QHTMLNode* FirstChild() const { return firstChild_; }
  QHTMLNode* LastChild() const { return lastChild_; }
  QHTMLNode* Next() const { return next_; }
  QHTMLNode* Previous() const { return previous_; }
  QHTMLNode* InsertionPoint() const { return insertionPoint_; }
  void SetInsertionPoint(QHTMLNode* node) { insertionPoint_ = node; }
  // The deepest node reached through the insertion points.
  QHTMLNode* InsertionTarget();
  QHTMLNode* LayoutParent() const { return layoutParent_; }
  void SetLayoutParent(QHTMLNode* parent) { layoutParent_ = parent; }
  std::string const& Id() const { return id_; }
  void SetId(char const* id) { id_ = id ? id : ""; }
  int HAlignment() const { return hAlign_; }
  int VAlignment() const { return vAlign_; }
  int MinWidth() const { return minWidth_; }
  int MaxWidth() const { return maxWidth_; }
  std::vector<QHTMLNode*> const& OwnStyles() const { return ownStyles_; }

  // Layout helpers: an inline node adds its maximum to its layout parent's
  // and raises the parent's minimum; a block node raises both.
  void GiveWidthsInline();
  void GiveWidthsBlock();
  void SetWidths(int minimum, int maximum) {
    minWidth_ = minimum;
    maxWidth_ = maximum;
  }
  // Puts the node first in the own child chain.
  void PrependOwn(QHTMLNode* node);

  // Detaches and returns the child chain (for the parser's re-homing).
  QHTMLNode* TakeChildren();
  // Detaches the siblings after this node.
  QHTMLNode* TakeFollowing();
  // Links the chain starting at first between this node and its next
  // sibling; parent (null at top level) is the parent of this node.
  void InsertChainAfter(QHTMLNode* parent, QHTMLNode* first);
  // Links the chain starting at first just before this node.
  void InsertChainBefore(QHTMLNode* parent, QHTMLNode* first);

 protected:
  // Makes (on first use) the node's own named style node, appended as child
  // and insertion point, and forwards the declarations to it.
  QHTMLNode* OwnStyle(char const* name);
  void ForwardStyle(char const* name, char const* declarations);

  int hAlign_ = alignLeft;
  int vAlign_ = vBottom;
  int minWidth_ = 0;
  int maxWidth_ = 0;

 private:
  friend class QHTMLParse;
  char tag_[32];
  QHTMLNode* firstChild_ = nullptr;
  QHTMLNode* lastChild_ = nullptr;
  QHTMLNode* next_ = nullptr;
  QHTMLNode* previous_ = nullptr;
  QHTMLNode* insertionPoint_ = nullptr;
  QHTMLNode* layoutParent_ = nullptr;
  std::string id_;
  int kind_;
  std::vector<QHTMLNode*> ownStyles_;
  int openState_ = stillOpen;
};

// Parses one text into a list of top-level nodes. One parser serves one
// parse; the caller owns the nodes it returns.
class QHTMLParse {
 public:
  QHTMLParse() = default;
  virtual ~QHTMLParse();

  // Parses the NUL-terminated text into list (cleared first) and returns
  // true, or returns false, leaving the list untouched, when the markup is
  // malformed beyond repair (an unterminated comment, "<!" without ">", a
  // "<" at the very end, a tag without ">"). With adoptAtEnd, elements still
  // open at the end take what follows them as their content.
  bool Parse(std::list<QHTMLNode*>& list, char const* text, bool adoptAtEnd);
  // Whether the last parse made an anchor, the only node that makes links.
  bool MadeAnchor() const { return madeAnchor_; }

 private:
  struct Opened {
    QHTMLNode* node;
    int depth;
  };
  bool Step();
  void AddText(char const* begin, char const* end);
  bool ReadTag();
  void StartTag(std::string const& name, char const* attrBegin, char const* attrEnd);
  void EndTag(std::string const& name);
  QHTMLNode* Dispatch(std::string const& name);
  void Push(QHTMLNode* node) { stack_.push_back(node); }
  // Counts a node the parser made that an end tag could still close.
  QHTMLNode* Track(QHTMLNode* node);
  void Untrack(QHTMLNode const* node);
  bool MayMatch(char const* name) const;
  // Appends a node taken off the stack to parent's content, counting it in
  // buried_ while an end tag could still close it.
  void Bury(QHTMLNode* parent, QHTMLNode* node);
  // Uncounts a node found inside the trees and closed by its end tag.
  void Unbury(QHTMLNode const* node);
  bool MayBeBuried(char const* name) const;
  void SkipScript();
  bool Fail();

  void CloseTag(char const* name, bool explicitly);
  bool CloseImplicitly(QHTMLNode* node);
  void CloseParagraph();
  void CloseItemsOf(char const* listName);
  void CloseOpened(std::vector<Opened>& opened, int depth);
  void Adopt(QHTMLNode* closed, std::vector<QHTMLNode*> const& setAside);
  void AdoptIntoTable(QHTMLNode* table, std::vector<QHTMLNode*> const& setAside);
  void Misplace(QHTMLNode* node);
  void Forget(QHTMLNode* node);
  void FinishAtEnd(bool adoptAtEnd);
  void DeleteAll();

  char const* text_ = nullptr;
  char const* end_ = nullptr;
  char const* pos_ = nullptr;
  char const* nextGt_ = nullptr;  // the next ">" at or after the position, end_ for none
  char const* textEnd_ = nullptr;  // where the newest text node's characters end
  bool failed_ = false;
  std::vector<QHTMLNode*> stack_;
  bool paragraphOpen_ = false;
  std::vector<QHTMLNode*> openItems_;  // newest last
  std::vector<Opened> openRows_;
  std::vector<Opened> openCells_;
  int tableDepth_ = 0;
  std::vector<QHTMLNode*> deferred_;
  std::vector<QHTMLNode*> setAside_;
  bool inHead_ = false;
  bool madeAnchor_ = false;
  // Per lower-case tag name, how many nodes of that name the parser made
  // that are not closed by their end tag yet: an end tag with no such node
  // is dismissed without searching the trees.
  std::unordered_map<std::string, int> closable_;
  // Per lower-case tag name, how many of those nodes lie inside the trees
  // already built rather than on the stack (an over-count only costs a
  // search): an end tag with none there passes the stack without searching
  // the trees below its entries.
  std::unordered_map<std::string, int> buried_;
};

// The free-function form every caller uses.
bool parseHTML(std::list<QHTMLNode*>& list, QHTMLParse& parser, char const* text, bool adoptAtEnd);
// "#RRGGBB" or one of the sixteen HTML colour names (and "grey"); false
// when the text is no colour.
bool ParseColor(char const* text, qColorSpec& color);
// Deletes every node of a top-level list and empties it.
void DisposeHTML(std::list<QHTMLNode*>& list);

}  // namespace qSh
