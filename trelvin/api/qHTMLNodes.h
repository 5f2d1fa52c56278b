#pragma once
// The node classes of the HTML subset: one class per kind of element. The
// parser makes them from tag names; each reads its own attributes (names
// and keywords without regard to case) and ignores what it does not know.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qHTMLDrawState.h"
#include "qHTMLNode.h"

namespace qSh {

// A link target or picture source split into a file or page name and an
// item number (-1 for none). Archive names are plain names only: a source
// that names a file in another folder resolves to nothing.
struct HTMLSource {
  std::string name;
  int item = -1;
};
HTMLSource ParseLinkTarget(char const* value);
HTMLSource ParseImageSource(char const* value);

// Leading decimal digits as atoi reads them (0 without any); values too
// large for an int saturate instead of overflowing.
int HTMLNumber(char const* value);
bool HTMLEquals(char const* a, char const* b);

class QHTMLTextStyleNode : public QHTMLNode {
 public:
  explicit QHTMLTextStyleNode(char const* tag) : QHTMLNode(tag, kTextStyle) {}
  void SetAttribute(char const* name, char const* value) override;
  // "name:value;name:value" declarations.
  void SetDeclarations(char const* text);

  // What the node was given, each with its flag.
  struct Given {
    bool size = false, sizeRelative = false;
    int size3 = 3;  // the size value: relative change or absolute number
    bool italic = false, italicOn = false;
    bool bold = false, boldOn = false;
    bool decoration = false, underlineOn = false, strikeOn = false;
    bool face = false, monospace = false;
    bool color = false, background = false;
    qColorSpec textColor, backgroundColor;
    bool align = false;
  };
  Given const& Style() const { return given_; }

  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
  void ClearStyleApplied() override { inForce_ = false; }
  void SetStyleApplied() override { inForce_ = true; }
  void ApplyStyle(QHTMLDrawState& state);
  void RemoveStyle(QHTMLDrawState& state);

 private:
  struct Saved {
    int align = 1, sizeIndex = 2;
    bool monospace = false, bold = false, italic = false, underline = false, strike = false;
  };
  Saved saved_;
  bool inForce_ = false;
  void SetDeclaration(std::string const& property, std::string const& value);
  void SetSize(char const* value);
  Given given_;
};

class QHTMLTextStyleEndNode : public QHTMLNode {
 public:
  QHTMLTextStyleEndNode(char const* tag, QHTMLNode* start)
      : QHTMLNode(tag, kTextStyleEnd),
        start_(start && start->Kind() == kTextStyle ? static_cast<QHTMLTextStyleNode*>(start) : nullptr) {}
  bool IsContainer() const override { return false; }
  QHTMLTextStyleNode* Start() const { return start_; }
  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;

 private:
  QHTMLTextStyleNode* start_;
};

class QHTMLTextStyleResetNode : public QHTMLNode {
 public:
  QHTMLTextStyleResetNode() : QHTMLNode("resettext", kTextStyleReset) {}
  bool IsContainer() const override { return false; }
  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
};

class QHTMLUnhandledNode : public QHTMLNode {
 public:
  explicit QHTMLUnhandledNode(char const* tag) : QHTMLNode(tag, kUnhandled) {}
};

class QHTMLANode : public QHTMLNode {
 public:
  QHTMLANode() : QHTMLNode("a", kAnchor) {}
  void SetAttribute(char const* name, char const* value) override;
  bool HasHref() const { return hasHref_; }
  HTMLSource const& Link() const { return link_; }
  void Calculate(QHTMLDrawState& state) override;

 private:
  HTMLSource link_;
  bool hasHref_ = false;
};

class QHTMLBrNode : public QHTMLNode {
 public:
  QHTMLBrNode() : QHTMLNode("br", kBreak) {}
  bool IsContainer() const override { return false; }
  void Calculate(QHTMLDrawState& state) override;
  void OffsetOwn(int dy) override { y_ += dy; }
  int PositionY() const override { return y_; }

 private:
  int y_ = 0;
};

class QHTMLHrNode : public QHTMLNode {
 public:
  QHTMLHrNode() : QHTMLNode("hr", kRule) { hAlign_ = alignCenter; }
  void SetAttribute(char const* name, char const* value) override;
  bool IsContainer() const override { return false; }
  int Size() const { return size_; }
  int WidthValue() const { return width_; }
  bool WidthIsPercent() const { return widthIsPercent_; }
  bool WidthGiven() const { return widthGiven_; }
  bool Shaded() const { return shaded_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int PixelWidth() const { return pixelWidth_; }
  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
  void AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy) override;
  void OffsetOwn(int dy) override { top_ += dy; }
  int PositionY() const override { return top_; }

 protected:
  int size_ = 2;
  int width_ = 100;
  bool widthIsPercent_ = true;
  bool widthGiven_ = false;
  bool shaded_ = true;
  int left_ = 0, top_ = 0, pixelWidth_ = 0;
};

class QHTMLImgNode : public QHTMLNode {
 public:
  QHTMLImgNode() : QHTMLNode("img", kImage) {
    hAlign_ = 0;
    vAlign_ = vBottom;
  }
  void SetAttribute(char const* name, char const* value) override;
  bool IsContainer() const override { return false; }
  HTMLSource const& Source() const { return source_; }
  bool Floating() const { return hAlign_ == alignLeft || hAlign_ == alignRight; }
  ~QHTMLImgNode() override;
  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
  void AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy) override;
  void OffsetOwn(int dy) override;
  void CollectOwnLinks(std::vector<HTMLLinkRec const*>& links) const override;
  int PositionY() const override { return y_; }
  // Lays the floating picture out at the line start it waited for.
  void PlaceFloating(QHTMLDrawState& state);
  // Replaces the picture (one reference taken); sizes not given by
  // attributes follow it.
  void SetPicture(qBitmap* picture);
  qBitmap* Picture() const { return picture_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return height_; }

 protected:
  void LoadPicture(QHTMLDrawState& state);
  void Place(QHTMLDrawState& state, bool floatingNow);
  qBitmap* picture_ = nullptr;
  bool loaded_ = false;
  int x_ = 0, y_ = 0, pixelWidth_ = 20;
  int leftMargin_ = 0, topMargin_ = 0, hExtra_ = 0, vExtra_ = 0;
  std::unique_ptr<HTMLLinkRec> link_;
  HTMLSource source_;
  int border_ = 0, hspace_ = 0, vspace_ = 0;
  int width_ = 0, height_ = 0;
  bool widthIsPercent_ = false;
  bool widthFromPicture_ = true, heightFromPicture_ = true;
};

enum HTMLBulletType : int {
  bulletNone = 0, bulletDisc = 1, bulletCircle = 2, bulletSquare = 3, bulletUpperAlpha = 4,
  bulletLowerAlpha = 5, bulletUpperRoman = 6, bulletLowerRoman = 7, bulletDecimal = 8,
};
// The list "type" keywords; -1 for a value that names no type.
int HTMLBulletTypeOf(char const* value);
// The bullet text of an item number: "C.", "iv.", "12.", "*" or "".
std::string HTMLBulletText(int type, int number);

class QHTMLListNode : public QHTMLNode {
 public:
  explicit QHTMLListNode(char const* tag) : QHTMLNode(tag, kList) {}
  void SetAttribute(char const* name, char const* value) override;
  int BulletType() const { return type_; }
  int Start() const { return start_; }
  void Calculate(QHTMLDrawState& state) override;
  // The number of the next item (counts up).
  int TakeNumber(int value);

 protected:
  int type_ = bulletNone;
  int start_ = 1;
  int counter_ = 1;
};

class QHTMLListItemNode : public QHTMLNode {
 public:
  explicit QHTMLListItemNode(char const* tag) : QHTMLNode(tag, kListItem) {}
  void SetAttribute(char const* name, char const* value) override;
  bool TypeGiven() const { return typeGiven_; }
  int BulletType() const { return type_; }
  int Value() const { return value_; }
  void Calculate(QHTMLDrawState& state) override;

 protected:
  bool typeGiven_ = false;
  int type_ = bulletNone;
  int value_ = 0;
};

class QHTMLPNode : public QHTMLNode {
 public:
  explicit QHTMLPNode(char const* tag) : QHTMLNode(tag, kParagraph) {}
  void SetAttribute(char const* name, char const* value) override;
  bool AlignGiven() const { return alignGiven_; }
  bool AddSpace() const { return addSpace_; }
  void Calculate(QHTMLDrawState& state) override;

 protected:
  bool alignGiven_ = false;
  bool addSpace_ = false;
};

class QHTMLPreNode : public QHTMLNode {
 public:
  QHTMLPreNode() : QHTMLNode("pre", kPre) {}
  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
};

// One line piece of a text node.
struct HTMLTextFragment {
  int x = 0, y = 0, width = 0, height = 0, ascent = 0;
  int start = 0, length = 0;  // in the prepared text
  int lineTop = 0, lineBottom = 0;
  int next = 0;  // where in the prepared text layout went on after it
  std::unique_ptr<HTMLLinkRec> link;
  int style = 0, size = 2;  // to rebuild the font for searching
};

class QHTMLTextNode : public QHTMLNode {
 public:
  // Character data has no name; list bullets are text nodes named "listbullet".
  explicit QHTMLTextNode(char const* tag = "") : QHTMLNode(tag, kText) {}
  ~QHTMLTextNode() override;
  bool IsContainer() const override { return false; }
  // The characters as parsed.
  void SetText(char const* begin, char const* end) {
    text_.assign(begin, end);
    prepared_ = false;
  }
  void AppendText(char const* begin, char const* end) {
    text_.append(begin, end);
    prepared_ = false;
  }
  std::string const& Text() const { return text_; }
  // A character entity as a text node draws it: the bytes it takes ("&",
  // the name and ";") and the one character drawn for them. A length of 0
  // means the "&" at that place starts no entity a text node knows: it is
  // drawn as written, and so is the text after it.
  struct Entity {
    size_t length = 0;
    char character = 0;
  };
  static Entity EntityAt(std::string_view text, size_t at);
  // The text as laid out: whitespace collapsed (outside "pre") and
  // entities replaced.
  std::string const& Prepared() const { return preparedText_; }
  std::vector<HTMLTextFragment> const& Fragments() const { return fragments_; }
  // The prepared text of one fragment.
  std::string FragmentText(HTMLTextFragment const& fragment) const {
    return preparedText_.substr(static_cast<size_t>(fragment.start), static_cast<size_t>(fragment.length));
  }

  void Calculate(QHTMLDrawState& state) override;
  void Render(QHTMLDrawState& state, qPoint<int> origin) override;
  // Whether layout can go on from the line that starts at the fragment (a
  // line start the layout reported): the text before it is as it was laid
  // out, though more may have been appended.
  bool ResumableAt(int fragment, bool collapse);
  // Lays out again only from the line starting at the fragment on, the
  // state being the one kept there; the fragments before it stay.
  void ResumeCalculate(QHTMLDrawState& state, int fragment);
  // Draws the fragments from the one given on, and the node's content.
  void RenderFrom(QHTMLDrawState& state, qPoint<int> origin, int fragment);
  void AdjustLine(QHTMLDrawState& state, int from, int to, int dx, int dy) override;
  void OffsetOwn(int dy) override;
  void CollectOwnLinks(std::vector<HTMLLinkRec const*>& links) const override;
  int PositionY() const override;
  void LocateSelection(QHTMLDrawState& state) override;
  bool HighlightSelection(QHTMLDrawState& state) override;

 protected:
  void Prepare(bool collapse);
  // The characters of the fragment between the selection's two points:
  // [first, end) within the fragment, empty when first >= end.
  void SelectedPart(HTMLTextFragment const& f, int const points[4], int& first, int& end) const;
  // The fragment's left edge plus the width of its first count characters.
  int CharacterX(HTMLTextFragment const& f, int count) const;
  void MeasureWidths(bool collapse);
  void TakeFont(QHTMLDrawState& state);
  // Breaks the prepared text from pos on into fragments.
  void LayOutFrom(QHTMLDrawState& state, int pos);
  // A line starts at pos: layout can resume there.
  void LineStarted(QHTMLDrawState& state, int pos);
  void AddFragment(QHTMLDrawState& state, int start, int length, int width);
  std::string text_;
  std::string preparedText_;
  bool prepared_ = false;
  bool preparedCollapsed_ = true;
  bool whitespaceOnly_ = false;
  bool leadingNbsp_ = false;
  std::vector<HTMLTextFragment> fragments_;
  qFont* font_ = nullptr;
};

// Searches the laid-out text under the chain from top on for the text
// (letters a to z in either case) around the selection given by its four
// values: forward from the end point, or backward before the start point
// (the last match before it wins). On success the four values become the
// match's start and end points. The draw state, prepared as for layout,
// chooses the font of each fragment's style and size (a font suitcase's
// too) to place the characters.
bool findHTMLText(int& endX, char const* text, int& startY, QHTMLNode* top, int& startX, int& endY, bool backward,
                  QHTMLDrawState& fonts);

}  // namespace qSh
