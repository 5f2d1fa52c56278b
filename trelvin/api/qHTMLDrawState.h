#pragma once
// Everything one layout or drawing pass over an HTML node tree needs: the
// position, the indent bands of lists, floating pictures and table cells,
// the current font and text attributes, the colour stacks, the line being
// built, the link being laid out and the floating pictures waiting for the
// next line. Positions are page pixels; every coordinate the state hands
// out is kept within the 16-bit range of pictures and rectangles.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qColor.h"
#include "qGeometry.h"

namespace qSh {

class qBitmap;
class qCtl;
class qFont;
class qSuitCase;
class QHTMLNode;
class QHTMLImgNode;

// One link area, owned by the fragment or picture that made it.
struct HTMLLinkRec {
  std::string name;
  int number = -1;
  int x = 0, y = 0;  // page pixels (a page may be taller than 16 bits)
  short width = 0, height = 0;
  bool Hits(int px, int py) const { return x <= px && px < x + width && y <= py && py < y + height; }
};

// One indent band: its inner edge's distance from its side of the page
// between two y positions (bottom exclusive).
struct QHTMLIndentRec {
  int id = 0;
  int edge = 0;
  int top = 0;
  int bottom = 0;
};

// The program's source of named pictures and handler of named links; a
// program derives from it and registers it with the control showing HTML.
class QHTMLCallback {
 public:
  virtual ~QHTMLCallback() = default;
  // A picture for the name (it stays the callback's; users add their own
  // reference); width and height may replace the defaults (-1 for none).
  virtual bool LoadHTMLImage(char const* /*name*/, qBitmap** /*picture*/, int& /*width*/, int& /*height*/) {
    return false;
  }
  virtual bool OpenLink(char const* /*name*/) { return false; }
};

// The fonts a page has used, kept for its later passes: making a scalable
// font loads its face, far too slow to repeat at every style change.
class QHTMLFontCache {
 public:
  QHTMLFontCache() = default;
  QHTMLFontCache(QHTMLFontCache const&) = delete;
  QHTMLFontCache& operator=(QHTMLFontCache const&) = delete;
  ~QHTMLFontCache();
  // The font for a style (italic x 2 + bold, monospace adds 4) and size
  // index; the cache keeps its reference (null when none can be made).
  qFont* Get(int style, int sizeIndex, bool fastMachine);
  // A font of a font suitcase: its entry at a pixel size (null when the
  // entry is no font). The fonts of one suitcase are kept; asking for
  // another suitcase lets them go.
  qFont* GetFromSuitcase(qSuitCase* suitcase, int entry, int size);

 private:
  qFont* fonts_[2][8][7] = {};
  bool tried_[2][8][7] = {};
  qSuitCase* suitcase_ = nullptr;
  std::map<std::pair<int, int>, qFont*> suitcaseFonts_;
  void ReleaseSuitcaseFonts();
};

class QHTMLDrawState;

// Told of the line starts of a layout pass with the state at each.
class QHTMLLineStartSink {
 public:
  virtual ~QHTMLLineStartSink() = default;
  virtual void SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) = 0;
  // A new pass over the page begins: the line starts heard so far are void.
  virtual void DisposeStartLines() = 0;
};

// Largest size of one thing on a page (a width, a picture, a spacing) and
// largest coordinate drawn into a picture; layout clamps them to it.
constexpr int kMaxHTMLCoordinate = 32000;
// Largest y a page may reach: pages run far past 16 bits (a long help page,
// a chat pane of thousands of lines), so vertical positions are ints kept
// well clear of overflow, and the control draws only the band it shows.
constexpr int kMaxHTMLPageLength = 1 << 28;

class QHTMLDrawState {
 public:
  // Fonts come from the cache when one is given (it must outlive the state).
  explicit QHTMLDrawState(int width, QHTMLFontCache* fonts = nullptr);
  explicit QHTMLDrawState(qBitmap* target, QHTMLFontCache* fonts = nullptr);
  QHTMLDrawState(QHTMLDrawState const& other);
  QHTMLDrawState& operator=(QHTMLDrawState const& other);
  virtual ~QHTMLDrawState();

  void ResetAll(int width);
  void ResetText();
  void SetTarget(qBitmap* target);
  qBitmap* Target() const { return target_; }
  void SetControl(qCtl* control) { control_ = control; }
  qCtl* Control() const { return control_; }

  int GetX() const { return x_; }
  int GetY() const { return y_; }
  void SetX(int x);
  void SetY(int y);
  int GetWidth() const { return contentWidth_; }
  void SetWidth(int width) { contentWidth_ = Clamp(width); }
  int GetWindowWidth() const { return windowWidth_; }
  void SetWindowWidth(int width) { windowWidth_ = Clamp(width); }
  int DetermineWidth() const { return std::max(windowWidth_, contentWidth_); }

  // Indent bands.
  int AddIndent(int width, int top, int bottom, bool left);
  int AddEdge(int position, int top, int bottom, bool left);
  bool RemoveIndent(int id);
  void RemoveAllIndents(int id);
  int GetLeftEdge(int y) const { return GetIndent(true, y); }
  int GetRightEdge(int y) const { return DetermineWidth() - GetIndent(false, y); }
  int GetCurrentWidth(bool wholeLine) const;
  int GetNextLineWidth() const;
  void ResetX();
  bool IsStartOfLine() const { return x_ == GetLeftEdge(y_); }
  int GetCurrentIndentID() const { return nextIndentId_; }

  // Lines.
  void StartNewLine(QHTMLNode* node, int index);
  void ClearStartLine() { lineStartNode_ = nullptr; }
  QHTMLNode* GetStartLine() const { return lineStartNode_; }
  int GetLineHeight() const { return std::max(lineTextHeight_, linePictHeight_); }
  int LastLineHeight() const { return lastLineHeight_; }
  int LineAscent() const { return lineAscent_; }
  bool LineEmpty() const { return lineEmpty_; }
  void DisplayedText();
  void SetPictLineHeight(int height, int verticalAlignment);
  // Aligns one block node (a table) of the width horizontally at y.
  void AlignNode(QHTMLNode* node, int width, int y);
  bool ShouldAdjust() const { return adjusting_; }
  // True while AlignNode moves a whole block sideways (no line rules apply).
  bool ShiftingBlock() const { return shiftingBlock_; }

  int SetAlign(int align);
  int GetAlign() const { return align_; }
  int SetVAlign(int align);
  int GetVAlign() const { return valign_; }

  // Fonts.
  int SetFont(int index);
  bool SetFontBold(bool on);
  bool SetFontItalic(bool on);
  bool SetMonoFont(bool on);
  bool SetFontUnderline(bool on);
  bool SetFontStrike(bool on);
  qFont* GetFont() const { return font_; }
  int GetFontIndex() const { return sizeIndex_; }
  bool GetMonoFont() const { return monospace_; }
  bool GetFontUnderline() const { return underline_; }
  bool GetFontStrike() const { return strike_; }
  bool GetFontBold() const { return bold_; }
  bool GetFontItalic() const { return italic_; }
  int FontHeight() const { return fontHeight_; }
  int FontAscent() const { return fontAscent_; }
  bool IsFastMachine() const { return fastMachine_; }
  void SetFastMachine(bool fast);
  void SetFontSuitcase(qSuitCase* suitcase, int regular, int bold, int italic, int boldItalic, int const* sizes,
                       int count);
  int Size(int index) const { return sizes_[index]; }
  // The font for a style (italic x 2 + bold, monospace adds 4) at a size
  // index, as layout and search choose it; one reference for the caller.
  static qFont* MakeFont(int style, int sizeIndex, bool fastMachine);
  // A suitcase's font entry at a pixel size; null when it cannot be loaded.
  static qFont* LoadSuitcaseFont(qSuitCase* suitcase, int entry, int size);

  void SetFontCache(QHTMLFontCache* cache);
  void SetSuitCase(qSuitCase* suitcase) { htmlSuitcase_ = suitcase; }
  qSuitCase* GetSuitCase() const { return htmlSuitcase_; }

  bool SetStripText(bool on);
  bool GetStripText() const { return collapse_; }
  bool SetIgnoreParagraph(bool on);
  bool GetIgnoreParagraph() const { return ignoreParagraph_; }
  void SetUseEmptyText(bool on) { useEmptyText_ = on; }
  bool ShouldUseEmptyText() const { return useEmptyText_; }

  void PushColor(qColorSpec color) { colors_.push_back(color); }
  void PopColor();
  bool GetColor(qColorSpec& color) const;
  void PushBackgroundColor(qColorSpec color) { backgrounds_.push_back(color); }
  void PopBackgroundColor();
  bool GetBackgroundColor(qColorSpec& color) const;

  // Links.
  void SetLink(std::string const& name, int number);
  void ClearLink() { linkOn_ = false; }
  bool LinkOn() const { return linkOn_; }
  // A new link record over the area while a link is on, else null.
  HTMLLinkRec* GetLink(int x, int y, int width, int height) const;

  // Floating pictures met mid-line wait for the next line start.
  void InsertAlignedImage(QHTMLImgNode* image) { storedImages_.push_back(image); }

  // Named pictures come from the control's callbacks; without any there is
  // no picture.
  void SetImageCallbacks(std::vector<QHTMLCallback*> const* callbacks) { callbacks_ = callbacks; }
  bool LoadHTMLImage(char const* name, qBitmap*& picture, int& width, int& height) const;
  // Style nodes in force, so that a style reset can clear them.
  void NoteStyleApplied(QHTMLNode* style) { applied_.push_back(style); }
  // A style that ended leaves the list (usually its newest entry), so that
  // the list holds only what is in force and copies of the state stay small.
  void NoteStyleRemoved(QHTMLNode* style) {
    auto it = std::find(applied_.rbegin(), applied_.rend(), style);
    if (it != applied_.rend()) applied_.erase(std::next(it).base());
  }
  std::vector<QHTMLNode*> TakeAppliedStyles() { return std::move(applied_); }
  std::vector<QHTMLNode*> const& AppliedStyles() const { return applied_; }

  // Line starts layout can resume from. Layout reports the node about to be
  // laid out (index 0) or a text node and its fragment count; the sink hears
  // of each line once, at its first such point, while the line is empty and
  // nothing waits to be placed on it: the state is then exactly what laying
  // out the rest of the page from there needs (copies carry the sink on).
  void SetLineStartSink(QHTMLLineStartSink* sink) { lineStartSink_ = sink; }
  QHTMLLineStartSink* LineStartSink() const { return lineStartSink_; }
  void LineStartReached(QHTMLNode* node, int index);
  // The lowest bottom of the indent bands (0 without any): a floating
  // picture placed earlier may reach below the line layout resumes at.
  int IndentsBottom() const;
  // Style nodes keep whether they are in force; layout resumed from a kept
  // state puts the styles in force there back in force.
  void ReapplyStyles() const;

  // Selection: the control's two points in page pixels (either order).
  // Text nodes map them to (node, character) positions; the first node
  // that holds selected text starts the selection, the last one ends it.
  void SetSelection(int x1, int y1, int x2, int y2);
  void GetSelection(int& x1, int& y1, int& x2, int& y2) const;
  void StartSelection(QHTMLNode* node, int character);
  // Sets the end when forced, or when a start is set and no end yet.
  void EndSelection(QHTMLNode* node, int character, bool force);
  // While highlighting: true (selecting from then on) when the node starts
  // the selection, with the character it starts at.
  bool ShouldStartSelecting(QHTMLNode* node, int& character);
  // True (selecting off) when the node ends the selection, with the
  // character after the last selected one.
  bool ShouldStopSelecting(QHTMLNode* node, int& character);
  bool Selecting() const { return selecting_; }
  // Highlighted parts are recorded in page pixels; the control fills them
  // with the selection colour when it draws.
  void HighlightArea(int x, int y, int width, int height);
  std::vector<qRect<int>> const& SelectionAreas() const { return selectionAreas_; }
  // Whether highlighting also collects the selected text.
  void SetGetSelectedText(bool on) { collectSelected_ = on; }
  bool ShouldGetSelectedText() const { return collectSelected_; }
  void AddSelectedText(std::string const& text) {
    if (collectSelected_) selectedText_ += text;
  }
  std::string const& GetSelectedText() const { return selectedText_; }
  // Translucent blue over selected text.
  static constexpr uint32_t kSelectionColor = 0x7F0000FFu;

  static int Clamp(int value) { return std::clamp(value, -kMaxHTMLCoordinate, kMaxHTMLCoordinate); }
  // A vertical page position.
  static int ClampY(int value) { return std::clamp(value, -kMaxHTMLPageLength, kMaxHTMLPageLength); }
  // A picture rectangle from page values, each kept within 16 bits.
  static qRect<short> Rect(int x, int y, int width, int height) {
    return qRect<short>(static_cast<short>(Clamp(x)), static_cast<short>(Clamp(y)),
                        static_cast<short>(std::clamp(width, 0, kMaxHTMLCoordinate)),
                        static_cast<short>(std::clamp(height, 0, kMaxHTMLCoordinate)));
  }

 private:
  void Init(int width);
  int GetIndent(bool left, int y) const;
  // The offsets of the finished line; returns how far its text reaches
  // below its pictures (text standing on a picture's bottom hangs its
  // descenders under it), which the line's height takes in.
  int GetAlignment(int& dx, int& dy, int y);
  void AdjustRange(int dx, int dy);
  void SelectFont();
  void PlaceStoredImages();

  bool lineEmpty_ = true;
  bool ignoreParagraph_ = true;
  bool adjusting_ = false;
  bool shiftingBlock_ = false;
  int nextIndentId_ = 0;
  bool underline_ = false, strike_ = false, bold_ = false, italic_ = false;
  qBitmap* target_ = nullptr;
  qCtl* control_ = nullptr;
  qSuitCase* htmlSuitcase_ = nullptr;
  qFont* font_ = nullptr;
  bool monospace_ = false;
  int sizeIndex_ = 2;
  int lineAscent_ = 0, lineTextHeight_ = 0, linePictHeight_ = 0;
  int fontHeight_ = 0, fontAscent_ = 0;
  bool collapse_ = true;
  int align_ = 1;
  int valign_ = 96;
  int x_ = 0, y_ = 0;
  int windowWidth_ = 0;
  int contentWidth_ = 0;
  std::vector<QHTMLIndentRec> leftIndents_, rightIndents_;
  QHTMLNode* lineStartNode_ = nullptr;
  int lineStartIndex_ = 0;
  QHTMLNode* lineEndNode_ = nullptr;
  int lineEndIndex_ = 0;
  bool useEmptyText_ = false;
  std::vector<qColorSpec> colors_, backgrounds_;
  std::string linkName_;
  int linkNumber_ = -1;
  bool linkOn_ = false;
  std::vector<QHTMLImgNode*> storedImages_;
  std::string selectedText_;
  int selection_[4] = {0, 0, 0, 0};
  QHTMLNode* selectionStart_ = nullptr;
  int selectionStartChar_ = 0;
  QHTMLNode* selectionEnd_ = nullptr;
  int selectionEndChar_ = 0;
  bool selecting_ = false;
  bool collectSelected_ = false;
  std::vector<qRect<int>> selectionAreas_;
  std::vector<QHTMLCallback*> const* callbacks_ = nullptr;
  std::vector<QHTMLNode*> applied_;
  QHTMLLineStartSink* lineStartSink_ = nullptr;
  bool lineStartSaved_ = false;
  int lastLineHeight_ = 0;
  bool fastMachine_ = true;
  qSuitCase* fontSuitcase_ = nullptr;
  QHTMLFontCache* fontCache_ = nullptr;
  int fontEntries_[4] = {0, 0, 0, 0};
  int sizes_[7] = {8, 10, 12, 14, 18, 21, 14};
};

}  // namespace qSh
