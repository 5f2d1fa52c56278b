// The HTML parser: a tokenizer over the text, a dispatch of tag names to
// node classes, and the repairs that turn the flat stack of nodes into a
// tree as elements close.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qHTMLNode.h"
#include "qHTMLNodes.h"
#include "qHTMLTable.h"

namespace qSh {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool allSpace(char const* begin, char const* end) {
  return std::all_of(begin, end, isSpace);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first occurrence of the word, compared without case.
char const* findNoCase(char const* text, char const* word) {
  size_t n = std::strlen(word);
  for (char const* p = text; *p; ++p)
    if (::strncasecmp(p, word, n) == 0) return p;
  return nullptr;
}

// Longest tag name that is still read as a tag.
constexpr size_t kMaxTagName = 10;
// Recursion bound of the search for an element to close inside the trees
// already built; trees never grow deeper than this once parsed.
constexpr int kMaxSearchDepth = QHTMLNode::kMaxDepth;

bool isStyle(QHTMLNode const* node) { return node->Kind() == QHTMLNode::kTextStyle; }

// Nodes that node classes make for themselves are not counted by name, so
// end tags of their names are always searched for.
bool isInternalName(char const* name) {
  static char const* const kInternal[] = {"parastyle", "linkstyle", "divstyle", "cellstyle", "rowstyle",
                                          "tablestyle", "headingparagraph", "listbullet", "blockquote", "pre"};
  for (char const* internal : kInternal)
    if (std::strcmp(name, internal) == 0) return true;
  return false;
}

bool matchesMode(QHTMLNode const* node, char const* name, bool strict) {
  if (!node->IsNamed(name)) return false;
  return strict ? node->State() == QHTMLNode::stillOpen : node->State() != QHTMLNode::closedByTag;
}

// The chain from first on: one level of siblings with their last one.
QHTMLNode* lastOf(QHTMLNode* first) {
  while (first && first->Next()) first = first->Next();
  return first;
}

// Searches the chain's subtrees, then the chain itself from its end, for an
// element of the name that is still open under the mode; closes the first
// found. A closed element other than a style takes the siblings that follow
// it as its content. Returns the closed node.
QHTMLNode* closeInSubtree(QHTMLNode* first, char const* name, int depth, bool strict) {
  if (!first || depth > kMaxSearchDepth) return nullptr;
  for (QHTMLNode* node = first; node; node = node->Next())
    if (QHTMLNode* found = closeInSubtree(node->FirstChild(), name, depth + 1, strict)) return found;
  for (QHTMLNode* node = lastOf(first); node; node = node->Previous()) {
    if (!matchesMode(node, name, strict)) continue;
    node->Close(!strict);
    if (!isStyle(node))
      for (QHTMLNode* moved = node->TakeFollowing(); moved;) {
        QHTMLNode* following = moved->TakeFollowing();
        node->Append(moved);
        moved = following;
      }
    return node;
  }
  return nullptr;
}

// Lifts content below the depth limit to follow its ancestor at the limit,
// keeping document order, so that every later pass recurses at most
// kMaxDepth levels.
void limitDepth(QHTMLNode* first) {
  struct Level {
    QHTMLNode* parent;
    QHTMLNode* first;
    int depth;
  };
  std::vector<Level> pending{{nullptr, first, 1}};
  while (!pending.empty()) {
    Level level = pending.back();
    pending.pop_back();
    for (QHTMLNode* node = level.first; node; node = node->Next()) {
      if (!node->FirstChild()) continue;
      if (level.depth < QHTMLNode::kMaxDepth)
        pending.push_back({node, node->FirstChild(), level.depth + 1});
      else
        node->InsertChainAfter(level.parent, node->TakeChildren());
    }
  }
}

}  // namespace

QHTMLParse::~QHTMLParse() { DeleteAll(); }

bool QHTMLParse::Parse(std::list<QHTMLNode*>& list, char const* text, bool adoptAtEnd) {
  DeleteAll();
  text_ = pos_ = text ? text : "";
  end_ = text_ + std::strlen(text_);
  nextGt_ = textEnd_ = nullptr;
  closable_.clear();
  buried_.clear();
  failed_ = paragraphOpen_ = inHead_ = madeAnchor_ = false;
  tableDepth_ = 0;
  while (Step()) {
  }
  if (failed_) {
    DeleteAll();
    return false;
  }
  FinishAtEnd(adoptAtEnd);
  list.clear();
  for (size_t i = 0; i < stack_.size(); ++i) {
    if (i > 0) stack_[i - 1]->InsertChainAfter(nullptr, stack_[i]);
    list.push_back(stack_[i]);
  }
  if (!stack_.empty()) limitDepth(stack_.front());
  stack_.clear();
  openItems_.clear();
  openRows_.clear();
  openCells_.clear();
  return true;
}

bool QHTMLParse::Fail() {
  failed_ = true;
  return false;
}

void QHTMLParse::DeleteAll() {
  // Stack entries and deferred nodes are separate trees, never siblings.
  for (QHTMLNode* node : stack_) delete node;
  for (QHTMLNode* node : deferred_) delete node;
  stack_.clear();
  deferred_.clear();
  openItems_.clear();
  openRows_.clear();
  openCells_.clear();
}

bool QHTMLParse::Step() {
  if (pos_ >= end_) return false;
  char const* lt = std::strchr(pos_, '<');
  if (!lt) {
    AddText(pos_, end_);
    pos_ = end_;
    return false;
  }
  AddText(pos_, lt);
  pos_ = lt;
  return ReadTag();
}

void QHTMLParse::AddText(char const* begin, char const* end) {
  if (begin == end || inHead_) return;
  if (stack_.empty() && allSpace(begin, end)) return;
  // Characters that follow the newest text node directly (a "<" read as a
  // character) join it.
  if (!stack_.empty() && stack_.back()->Kind() == QHTMLNode::kText && textEnd_ == begin) {
    static_cast<QHTMLTextNode*>(stack_.back())->AppendText(begin, end);
  } else {
    auto* node = new QHTMLTextNode;
    node->SetText(begin, end);
    Push(node);
  }
  textEnd_ = end;
}

bool QHTMLParse::ReadTag() {
  char const* lt = pos_;
  if (lt[1] == '\0') return Fail();
  if (lt[1] == '!') {
    if (lt[2] == '-') {
      char const* close = std::strstr(lt + 2, "-->");
      if (!close) return Fail();
      pos_ = close + 3;
      return true;
    }
    char const* gt = std::strchr(lt + 2, '>');
    if (!gt) return Fail();
    pos_ = gt + 1;
    return true;
  }
  bool endTag = lt[1] == '/';
  char const* nameBegin = lt + (endTag ? 2 : 1);
  char const* nameEnd = nameBegin;
  while (*nameEnd && !isSpace(*nameEnd) && *nameEnd != '>') ++nameEnd;
  size_t nameLength = static_cast<size_t>(nameEnd - nameBegin);
  if (nameLength == 0) {
    // "<" before whitespace or ">" is a character: the text runs through
    // the next ">" (or up to the next "<").
    char const* p = lt + 1;
    while (*p && *p != '>' && *p != '<') ++p;
    if (*p == '>') ++p;
    AddText(lt, p);
    pos_ = p;
    return true;
  }
  if (nameLength > kMaxTagName) {
    char const* p = std::strchr(lt + 1, '<');
    if (!p) p = end_;
    AddText(lt, p);
    pos_ = p;
    return true;
  }
  char const* attrBegin = nameEnd;
  while (isSpace(*attrBegin)) ++attrBegin;
  // The next ">" is found once and reused, so a text of many "<" stays linear.
  if (!nextGt_ || nextGt_ < attrBegin) {
    nextGt_ = std::strchr(attrBegin, '>');
    if (!nextGt_) nextGt_ = end_;
  }
  if (nextGt_ == end_) return Fail();
  char const* attrEnd = nextGt_;
  pos_ = nextGt_ + 1;
  if (char const* nextLt = std::strchr(attrBegin, '<'); nextLt && nextLt < nextGt_) {
    attrEnd = nextLt;
    pos_ = nextLt;
  }
  std::string name = lower(std::string(nameBegin, nameEnd));
  if (endTag)
    EndTag(name);
  else
    StartTag(name, attrBegin, attrEnd);
  return true;
}

void QHTMLParse::EndTag(std::string const& name) {
  if (name == "p") paragraphOpen_ = false;
  if (name == "head") {
    inHead_ = false;
    return;
  }
  CloseTag(name.c_str(), true);
}

namespace {

// Attributes: name=value, name="quoted value", or a bare name.
void parseAttributes(QHTMLNode* node, char const* p, char const* end) {
  while (p < end) {
    while (p < end && isSpace(*p)) ++p;
    if (p >= end) break;
    char const* eq = std::find(p, end, '=');
    char const* blank = std::find_if(p, end, isBlank);
    if (eq == end || blank < eq) {
      node->SetAttribute(std::string(p, blank).c_str(), nullptr);
      p = blank;
      continue;
    }
    std::string name;
    for (char const* c = p; c < eq; ++c)
      if (!isSpace(*c)) name += *c;
    char const* v = eq + 1;
    while (v < end && isSpace(*v)) ++v;
    std::string value;
    if (v < end && *v == '"') {
      char const* close = std::find(v + 1, end, '"');
      value.assign(v + 1, close);
      p = close < end ? close + 1 : end;
    } else {
      char const* stop = std::find_if(v, end, isSpace);
      value.assign(v, stop);
      p = stop;
    }
    node->SetAttribute(name.c_str(), value.c_str());
  }
}

// The names' lengths are known when compiled: most differ from the tag's at once.
bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

void QHTMLParse::StartTag(std::string const& name, char const* attrBegin, char const* attrEnd) {
  if (name == "head") {
    inHead_ = true;
    return;
  }
  if (inHead_) return;
  QHTMLNode* node = Track(Dispatch(name));
  parseAttributes(node, attrBegin, attrEnd);
  Push(node);
  if (name == "script") SkipScript();
  if (name == "blockquote") paragraphOpen_ = false;
}

QHTMLNode* QHTMLParse::Dispatch(std::string const& name) {
  char const* tag = name.c_str();
  if (name == "html") return new QHTMLNode(tag);
  if (oneOf(name, {"abbr", "acronym", "blink", "basefont", "font", "body"})) return new QHTMLTextStyleNode(tag);
  if (oneOf(name, {"head", "title", "base", "link", "nextid", "meta", "object", "script", "button", "fieldset",
                   "input", "keygen", "label", "legend", "select", "option", "optgroup", "textarea", "applet",
                   "param", "embed", "noembed", "noscript", "server", "layer", "multicol", "spacer", "comment",
                   "bgsound"}))
    return new QHTMLUnhandledNode(tag);
  if (name == "form") {
    CloseParagraph();
    return new QHTMLUnhandledNode(tag);
  }
  // Inline styles with the declarations they stand for.
  static const struct {
    std::initializer_list<std::string_view> names;
    char const* attribute;
    char const* value;
  } kStyles[] = {
      {{"big"}, "size", "+1"},
      {{"small"}, "size", "-1"},
      {{"code", "kbd", "samp", "tt"}, "face", "monotype"},
      {{"i", "em", "cite", "dfn", "var", "address"}, "style", "font-style:italic"},
      {{"strong", "b"}, "style", "font-weight:bold"},
      {{"u"}, "style", "font-decoration:underline"},
      {{"strike", "s"}, "style", "text-decoration:line-through"},
  };
  for (auto const& style : kStyles)
    if (oneOf(name, style.names)) {
      auto* node = new QHTMLTextStyleNode(tag);
      node->SetAttribute(style.attribute, style.value);
      return node;
    }
  if (name == "resettext") return new QHTMLTextStyleResetNode;
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
    CloseParagraph();
    auto* heading = new QHTMLTextStyleNode(tag);
    heading->SetAttribute("style", "font-weight:bold");
    char const size[2] = {static_cast<char>('7' - (name[1] - '1')), '\0'};
    heading->SetAttribute("size", size);
    auto* paragraph = new QHTMLPNode("HeadingParagraph");
    paragraph->SetAttribute("AddSpace", nullptr);
    heading->AppendOwn(paragraph);
    heading->SetInsertionPoint(paragraph);
    return heading;
  }
  if (name == "table") {
    CloseParagraph();
    ++tableDepth_;
    return new QHTMLTableNode;
  }
  if (name == "tr") {
    CloseParagraph();
    // The cells of the row that ends get their content first.
    CloseOpened(openCells_, tableDepth_);
    CloseOpened(openRows_, tableDepth_);
    auto* row = new QHTMLTableRowNode;
    openRows_.push_back({row, tableDepth_});
    return row;
  }
  if (name == "td" || name == "th") {
    CloseParagraph();
    CloseOpened(openCells_, tableDepth_);
    auto* cell = new QHTMLTableDataNode(tag);
    if (name == "th") {
      cell->SetAttribute("align", "center");
      cell->SetAttribute("style", "font-weight:bold");
    }
    openCells_.push_back({cell, tableDepth_});
    return cell;
  }
  if (oneOf(name, {"caption", "colgroup", "col"})) {
    CloseParagraph();
    return new QHTMLNode(tag);
  }
  if (oneOf(name, {"thead", "tbody", "tfoot"})) {
    CloseParagraph();
    return new QHTMLTableOrgNode(tag);
  }
  if (name == "dl") return new QHTMLListNode(tag);
  if (name == "ol" || name == "ul") {
    auto* list = new QHTMLListNode(tag);
    list->SetAttribute("type", name == "ol" ? "1" : "disc");
    return list;
  }
  if (name == "blockquote") {
    auto* list = new QHTMLListNode(tag);
    auto* item = new QHTMLListItemNode(tag);
    list->AppendOwn(item);
    list->SetInsertionPoint(item);
    return list;
  }
  if (oneOf(name, {"li", "dd", "dt"})) {
    // The newest item still on the stack ends here, unless an open list
    // stands between (then the new item belongs to that list).
    while (!openItems_.empty()) {
      QHTMLNode* newest = openItems_.back();
      if (std::find(stack_.begin(), stack_.end(), newest) == stack_.end()) {
        openItems_.pop_back();
        continue;
      }
      if (CloseImplicitly(newest)) openItems_.pop_back();
      break;
    }
    auto* item = new QHTMLListItemNode(tag);
    openItems_.push_back(item);
    return item;
  }
  if (name == "pre") {
    auto* outer = new QHTMLPNode(tag);
    outer->SetAttribute("AddSpace", nullptr);
    auto* inner = new QHTMLPreNode;
    outer->AppendOwn(inner);
    outer->SetInsertionPoint(inner);
    return outer;
  }
  if (name == "p") {
    CloseParagraph();
    auto* paragraph = new QHTMLPNode(tag);
    paragraph->SetAttribute("AddSpace", nullptr);
    paragraphOpen_ = true;
    return paragraph;
  }
  if (name == "div") {
    CloseParagraph();
    auto* div = new QHTMLPNode(tag);
    auto* style = new QHTMLTextStyleNode("DivStyle");
    div->AppendOwn(style);
    div->SetInsertionPoint(style);
    return div;
  }
  if (name == "img") return new QHTMLImgNode;
  if (name == "a") {
    madeAnchor_ = true;
    return new QHTMLANode;
  }
  if (name == "br") return new QHTMLBrNode;
  if (name == "hr") {
    CloseParagraph();
    return new QHTMLHrNode;
  }
  if (name == "center") {
    CloseParagraph();
    auto* center = new QHTMLPNode(tag);
    center->SetAttribute("align", "center");
    return center;
  }
  if (oneOf(name, {"frameset", "frame", "noframes", "isindex", "style", "sub", "sup", "del", "ins", "map", "area",
                   "marquee", "dir", "menu", "bdo", "iframe", "listing", "nobr", "plaintext", "q", "span", "wbr",
                   "xmp"}))
    return new QHTMLNode(tag);
  return new QHTMLUnhandledNode(tag);
}

void QHTMLParse::SkipScript() {
  // Nested script tags count up, their ends count down; the body is never text.
  int depth = 1;
  for (char const* p = pos_;;) {
    char const* close = findNoCase(p, "</script");
    if (!close) break;
    for (char const* open = findNoCase(p, "<script"); open && open < close; open = findNoCase(open + 1, "<script"))
      ++depth;
    if (--depth < 1) {
      pos_ = close;
      return;
    }
    p = close + 1;
  }
  char const* stop = std::strpbrk(pos_, "<>");
  pos_ = stop ? stop : end_;
}

void QHTMLParse::CloseParagraph() {
  if (!paragraphOpen_) return;
  CloseTag("p", false);
  paragraphOpen_ = false;
}

void QHTMLParse::CloseOpened(std::vector<Opened>& opened, int depth) {
  while (!opened.empty() && opened.back().depth >= depth) {
    QHTMLNode* node = opened.back().node;
    opened.pop_back();
    CloseImplicitly(node);
  }
}

bool QHTMLParse::CloseImplicitly(QHTMLNode* node) {
  bool item = node->Kind() == QHTMLNode::kListItem;
  size_t i = stack_.size();
  while (i > 0 && stack_[i - 1] != node) {
    QHTMLNode const* entry = stack_[i - 1];
    if (item && entry->Kind() == QHTMLNode::kList && entry->State() == QHTMLNode::stillOpen) return false;
    --i;
  }
  if (i == 0) return false;
  for (size_t j = i; j < stack_.size(); ++j) Bury(node, stack_[j]);
  stack_.resize(i);
  node->Close(false);
  return true;
}

void QHTMLParse::CloseItemsOf(char const* listName) {
  // Items still open inside the list that ends take their content, as the
  // cells of an ending row do.
  auto position = [this](QHTMLNode const* node) {
    auto it = std::find(stack_.rbegin(), stack_.rend(), node);
    return it == stack_.rend() ? -1 : static_cast<int>(stack_.rend() - it) - 1;
  };
  int list = -1;
  for (int i = static_cast<int>(stack_.size()) - 1; i >= 0 && list < 0; --i)
    if (matchesMode(stack_[i], listName, false)) list = i;
  while (list >= 0 && !openItems_.empty()) {
    QHTMLNode* newest = openItems_.back();
    int at = position(newest);
    if (at >= 0 && at < list) break;
    openItems_.pop_back();
    if (at > list) CloseImplicitly(newest);
  }
}

void QHTMLParse::Forget(QHTMLNode* node) {
  std::erase(openItems_, node);
  std::erase_if(openRows_, [node](Opened const& o) { return o.node == node; });
  std::erase_if(openCells_, [node](Opened const& o) { return o.node == node; });
}

void QHTMLParse::CloseTag(char const* name, bool explicitly) {
  if (std::strcmp(name, "table") == 0) {
    CloseOpened(openCells_, tableDepth_);
    CloseOpened(openRows_, tableDepth_);
    tableDepth_ = std::max(0, tableDepth_ - 1);
  } else if (std::strcmp(name, "tr") == 0) {
    CloseOpened(openCells_, tableDepth_);
  } else if (std::strcmp(name, "ul") == 0 || std::strcmp(name, "ol") == 0 || std::strcmp(name, "dl") == 0) {
    CloseItemsOf(name);
  }
  if (!MayMatch(name)) return;
  bool strict = std::strcmp(name, "p") == 0 && paragraphOpen_;
  // Closing the body of a long page passes every paragraph on the stack;
  // their trees are searched only when one of them may hold such an element.
  bool searchTrees = isInternalName(name) || MayBeBuried(name);
  // Newest first; one vector serves every close, as closing is the
  // parser's most frequent step.
  std::vector<QHTMLNode*>& setAside = setAside_;
  setAside.clear();
  QHTMLNode* passedParagraph = nullptr;
  auto putBack = [&] {
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) Push(*it);
  };
  while (!stack_.empty()) {
    QHTMLNode* top = stack_.back();
    if (matchesMode(top, name, strict)) break;
    QHTMLNode* found = searchTrees ? closeInSubtree(top->FirstChild(), name, 1, strict) : nullptr;
    if (found) {
      Forget(found);
      putBack();
      Untrack(found);
      Unbury(found);
      if (isStyle(found)) Push(Track(new QHTMLTextStyleEndNode(found->TagName(), found)));
      return;
    }
    if (paragraphOpen_ && !passedParagraph && matchesMode(top, "p", strict)) passedParagraph = top;
    setAside.push_back(top);
    stack_.pop_back();
  }
  if (stack_.empty()) {
    putBack();
    return;
  }
  QHTMLNode* closed = stack_.back();
  Forget(closed);
  std::reverse(setAside.begin(), setAside.end());
  Adopt(closed, setAside);
  if (isStyle(closed)) Push(Track(new QHTMLTextStyleEndNode(closed->TagName(), closed)));
  if (explicitly) closed->Close(!strict);
  Untrack(closed);
  if (passedParagraph) {
    passedParagraph->Close(false);
    paragraphOpen_ = false;
  }
  if (closed->IsNamed("p")) paragraphOpen_ = false;
  if (closed->Kind() == QHTMLNode::kTable && !deferred_.empty() && stack_.back() == closed) {
    // Misplaced content is shown before the table.
    stack_.pop_back();
    for (QHTMLNode* node : deferred_) Push(node);
    deferred_.clear();
    Push(closed);
  }
}

QHTMLNode* QHTMLParse::Track(QHTMLNode* node) {
  ++closable_[lower(node->TagName())];
  return node;
}

void QHTMLParse::Untrack(QHTMLNode const* node) {
  if (node->State() != QHTMLNode::closedByTag) return;
  auto it = closable_.find(lower(node->TagName()));
  if (it != closable_.end() && it->second > 0) --it->second;
}

bool QHTMLParse::MayMatch(char const* name) const {
  if (isInternalName(name)) return true;
  auto it = closable_.find(name);
  return it != closable_.end() && it->second > 0;
}

void QHTMLParse::Bury(QHTMLNode* parent, QHTMLNode* node) {
  parent->Append(node);
  if (node->State() != QHTMLNode::closedByTag && !node->IsText()) ++buried_[lower(node->TagName())];
}

void QHTMLParse::Unbury(QHTMLNode const* node) {
  if (node->State() != QHTMLNode::closedByTag) return;
  auto it = buried_.find(lower(node->TagName()));
  if (it != buried_.end() && it->second > 0) --it->second;
}

bool QHTMLParse::MayBeBuried(char const* name) const {
  auto it = buried_.find(name);
  return it != buried_.end() && it->second > 0;
}

void QHTMLParse::Misplace(QHTMLNode* node) {
  if (node->Kind() == QHTMLNode::kText) {
    std::string const& text = static_cast<QHTMLTextNode*>(node)->Text();
    if (allSpace(text.data(), text.data() + text.size())) {
      delete node;
      return;
    }
  }
  deferred_.push_back(node);
}

void QHTMLParse::Adopt(QHTMLNode* closed, std::vector<QHTMLNode*> const& setAside) {
  switch (closed->Kind()) {
    case QHTMLNode::kTextStyle:
      // Style elements stay flat: their content follows them. A heading
      // keeps its content in its own paragraph, so that it stands on its
      // own lines.
      if (!closed->InsertionPoint()) {
        for (QHTMLNode* node : setAside) Push(node);
        return;
      }
      break;
    case QHTMLNode::kAnchor:
      if (!static_cast<QHTMLANode*>(closed)->HasHref()) {
        for (QHTMLNode* node : setAside) Push(node);
        return;
      }
      break;
    case QHTMLNode::kTable:
      AdoptIntoTable(closed, setAside);
      return;
    case QHTMLNode::kTableOrg:
    case QHTMLNode::kTableRow: {
      int wanted = closed->Kind() == QHTMLNode::kTableOrg ? QHTMLNode::kTableRow : QHTMLNode::kTableData;
      for (QHTMLNode* node : setAside) {
        if (node->Kind() == wanted)
          Bury(closed, node);
        else
          Misplace(node);
      }
      return;
    }
    default:
      break;
  }
  for (QHTMLNode* node : setAside) Bury(closed, node);
}

void QHTMLParse::AdoptIntoTable(QHTMLNode* table, std::vector<QHTMLNode*> const& setAside) {
  QHTMLNode* section = nullptr;
  for (QHTMLNode* node : setAside) {
    if (node->Kind() == QHTMLNode::kTableRow) {
      Bury(section ? section : table, node);
    } else if (node->Kind() == QHTMLNode::kTableOrg) {
      // A section after rows takes the rows before it.
      QHTMLNode* target = table->InsertionTarget();
      QHTMLNode* own = node->TakeChildren();
      for (QHTMLNode* row = target->FirstChild(); row;) {
        QHTMLNode* next = row->Next();
        if (row->Kind() == QHTMLNode::kTableRow) {
          row->Unlink(target);
          node->Append(row);
        }
        row = next;
      }
      for (QHTMLNode* child = own; child;) {
        QHTMLNode* next = child->TakeFollowing();
        node->AppendOwn(child);
        child = next;
      }
      Bury(table, node);
      section = node;
    } else {
      Misplace(node);
    }
  }
}

void QHTMLParse::FinishAtEnd(bool adoptAtEnd) {
  // Content found misplaced in a table that never ended is kept at the end.
  for (QHTMLNode* node : deferred_) Push(node);
  deferred_.clear();
  for (size_t i = stack_.size(); i-- > 0;) {
    QHTMLNode* node = stack_[i];
    if (node->State() == QHTMLNode::closedByTag) continue;
    node->Close(true);
    if (!adoptAtEnd || !node->IsContainer()) continue;
    for (size_t j = i + 1; j < stack_.size(); ++j) Bury(node, stack_[j]);
    stack_.resize(i + 1);
  }
}

bool parseHTML(std::list<QHTMLNode*>& list, QHTMLParse& parser, char const* text, bool adoptAtEnd) {
  return parser.Parse(list, text, adoptAtEnd);
}

}  // namespace qSh
