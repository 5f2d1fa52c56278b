#pragma once
// A parsed HTML page with its layout: what a control that shows HTML keeps.
// Layout runs over the top-level nodes in the window width; content wider
// than the window (a long word, a wide table) lays the page out again at
// that width, so later lines use it too.

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "qGeometry.h"
#include "qHTMLDrawState.h"
#include "qHTMLNode.h"

namespace qSh {

class qBitmap;
class qSuitCase;

class QHTMLPage : private QHTMLLineStartSink {
 public:
  QHTMLPage() = default;
  QHTMLPage(QHTMLPage const&) = delete;
  QHTMLPage& operator=(QHTMLPage const&) = delete;
  ~QHTMLPage();

  // Parses the text as the whole page; false (page unchanged) when the
  // markup is malformed beyond repair.
  bool SetHTML(char const* text, bool adoptAtEnd = true);
  void Clear();

  void Layout(int width);
  // Adds markup at the end of a laid-out page and lays out only from the
  // page's last line start on (a chat pane grows this way). Falls back to a
  // whole layout where layout cannot resume. False (page unchanged) when
  // the markup does not parse.
  bool Append(char const* markup);
  // Draws the laid-out page with its top-left corner at origin.
  void Render(qBitmap& target, qPoint<int> origin);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::vector<HTMLLinkRec const*> const& Links() const { return links_; }
  // The first link area holding the page point, or null.
  HTMLLinkRec const* LinkAt(int x, int y) const;
  // The y of the anchor or element with the id, -1 when there is none.
  int FindIDPosition(char const* id) const;
  std::list<QHTMLNode*> const& Nodes() const { return nodes_; }
  // Finds the text forward from (x2, y2) or backward before (x1, y1); on
  // success the four values become the match's start and end points.
  bool Find(char const* text, int& x1, int& y1, int& x2, int& y2, bool backward);
  // The selection between two page points, in either order: the areas to
  // highlight (page pixels) and, when asked, the selected text.
  struct Selection {
    std::vector<qRect<int>> areas;
    std::string text;
  };
  Selection Select(int x1, int y1, int x2, int y2, bool collectText);
  // The same over a node chain, measured with a state of the page's width.
  static Selection SelectNodes(QHTMLNode* first, QHTMLDrawState& state, int x1, int y1, int x2, int y2,
                               bool collectText);
  // Fills the selected areas (page pixels) with the selection colour, the
  // page's origin at origin in the target, within the clip.
  static void FillSelection(qBitmap& target, std::vector<qRect<int>> const& areas, qPoint<int> origin,
                            qRect<short> const& clip);

  // One whole layout of a node chain in the state's window width, laid out
  // again at the content's width when that came out wider. The state ends
  // below the last line.
  static void LayoutNodes(QHTMLNode* first, QHTMLDrawState& state);
  // Finishes the last line of a layout and moves below it.
  static void FinishLayout(QHTMLDrawState& state);
  // Lays out the rest of the page from a line start that layout reported
  // to the state's sink (node and index as reported, state a copy of the
  // state there), leaving the last line open. False, with nothing laid
  // out, when the line start lies inside an element whose layout goes on
  // after its content (a paragraph, list, "pre" or table) or inside text
  // that changed before it: the page is then laid out whole.
  static bool ResumeLayout(QHTMLNode* node, int index, QHTMLDrawState& state);
  // Draws what ResumeLayout laid out, from the same line start and state.
  static void RenderFrom(QHTMLNode* node, int index, QHTMLDrawState& state, qPoint<int> origin);
  // The link list of a page in document order, as layout resumed from a
  // line start at node changes it: before, the records from node on leave
  // its end; after, the new ones join it.
  static void DropLinksFrom(QHTMLNode* node, std::vector<HTMLLinkRec const*>& links);
  static void AddLinksFrom(QHTMLNode* node, std::vector<HTMLLinkRec const*>& links);

  // Settings every pass gets.
  void SetFastMachine(bool fast) { fast_ = fast, fastSet_ = true; }
  void SetSuitCase(qSuitCase* suitcase) { suitcase_ = suitcase; }
  // Fonts from a font suitcase (it must outlive the page): its entries for
  // regular, bold, italic and bold italic text, and pixel sizes for the
  // size indices (six at most are taken).
  void SetFontSuitcase(qSuitCase* suitcase, std::array<int, 4> entries, std::vector<int> sizes) {
    fontSuitcase_ = suitcase, fontEntries_ = entries, fontSizes_ = std::move(sizes);
  }
  void SetCallbacks(std::vector<QHTMLCallback*> const* callbacks) { callbacks_ = callbacks; }
  // Fonts shared with other pages (it must outlive this page); by default
  // the page keeps its own.
  void SetFontCache(QHTMLFontCache* fonts) { fontCache_ = fonts ? fonts : &fonts_; }

 private:
  void Prepare(QHTMLDrawState& state);
  void SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) override;
  void DisposeStartLines() override;

  std::list<QHTMLNode*> nodes_;
  int width_ = 0, height_ = 0;
  std::vector<HTMLLinkRec const*> links_;
  // Links come only from anchors: a page without one skips collecting them.
  bool hasAnchors_ = false;
  bool fast_ = true, fastSet_ = false;
  qSuitCase* suitcase_ = nullptr;
  qSuitCase* fontSuitcase_ = nullptr;
  std::array<int, 4> fontEntries_ = {};
  std::vector<int> fontSizes_;
  std::vector<QHTMLCallback*> const* callbacks_ = nullptr;
  int layoutWidth_ = 0;
  // The layout state at the page's last line start, and where it was;
  // null until a layout ran.
  std::unique_ptr<QHTMLDrawState> continue_;
  QHTMLNode* continueNode_ = nullptr;
  int continueIndex_ = 0;
  QHTMLFontCache fonts_;
  QHTMLFontCache* fontCache_ = &fonts_;
};

}  // namespace qSh
