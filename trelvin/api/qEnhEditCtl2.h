#pragma once
// The HTML edit control: a rich text control whose content is an HTML page
// that grows. Programs append coloured text and pictures to it (the lobby's
// chat pane is one); what they append is text, never markup, so what other
// players write cannot add tags to the page. Named pictures and named links
// are answered by the program's callbacks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qEnhEditCtl.h"
#include "qHTMLDrawState.h"

namespace qSh {

class qEnhEditCtl2 : public qEnhEditCtl, public QHTMLLineStartSink {
 public:
  qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
               qColorSpec textColor, unsigned long attributes, qTheme* theme);
  qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
               qColorSpec textColor, unsigned long attributes, qColorSpec background, qFont* font);
  qEnhEditCtl2(ctlType kind, unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
               char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme);
  ~qEnhEditCtl2() override;

  // A text the theme takes for HTML becomes the control's parsed page (at
  // once, even while the dialog's layout is suspended, so that insertions
  // know it); the drawn page and the point to continue from are dropped.
  void setText(char const* text) override;

  // Plain-text control: the base's insertion. HTML control: the text,
  // escaped, in a font tag for the colours, with its line ends as breaks,
  // added at the end of the page body (or collected while updating is off).
  // Returns the length of the text.
  int insertText(char const* text, int pos, int replaceCount, qColorSpec const* textColor,
                 qColorSpec const* background, bool notify);
  // On: what was collected is added at once (with one notification when any
  // insertion asked for one). Off: insertions are collected.
  void UpdateHTML(bool on);
  // The plain text with its colour runs becomes an HTML page.
  bool ConvertToHTML();
  // Appends the named picture (a plain-text control becomes HTML first).
  bool AppendImage(char const* name);

  // Callbacks, newest first; the control never deletes them.
  bool AddHTMLCallback(QHTMLCallback* callback);
  bool RemoveHTMLCallback(QHTMLCallback* callback);
  std::vector<QHTMLCallback*> const& HTMLCallbacks() const { return callbacks_; }
  // Asks the callbacks in turn for the named picture; picture is null when
  // none answers.
  void HTMLLoadImage(char const* name, qBitmap** picture, int& width, int& height);
  // A link to an archive entry opens it as the base does; a link by name
  // only (number -1) is offered to the callbacks in turn.
  void OpenHTMLPage(std::string const& name, int number, bool newPage) override;

  // "<font color=#rrggbb background-color=#rrggbb>" for the colours that
  // differ from the control's own, added to markup; false when no tag was
  // needed.
  bool AddFontColor(std::string& markup, qColorSpec const* textColor, qColorSpec const* background) const;
  // "\r\n", then "\r", then "\n" become "<br>".
  static void ReplaceLineEndings(std::string& markup);
  // The text as HTML character data: "&", "<" and ">" as entities.
  static std::string EscapeText(char const* text);
  // Where markup goes in a page's text: before its last "</body>" (any
  // letter case), at the end when there is none.
  static size_t FindBody(std::string const& page);

  // Each insertion of markup is a piece of the page. Drops the oldest
  // pieces, their text and what they show, and moves the rest up without
  // laying it out again (a chat pane trims its oldest lines so). That
  // needs pieces that each start a line of their own, leave no element
  // open and hold only text, breaks, styles and pictures in the line; false,
  // with nothing changed, when the page cannot lose them so.
  bool DropOldestHTML(size_t count);
  size_t HTMLPieceCount() const { return pieces_.size(); }
  // Whether the parsed page is the control's text as it stands: layout
  // then needs no parsing.
  bool PageMatchesText();

  // ---- the page as the theme lays it out and draws it
  // Lays the whole page out: lines run to the larger of the area's width
  // and width. lines gets the page height and width in front.
  void CalculateHTML(int width, qRect<short> const& area, std::vector<int32_t>& lines);
  // Draws the visible part of the page into the area of the target, from
  // the page picture (made on first use), with the selection over it.
  void RenderHTML(qBitmap& target, qRect<short> const& area);
  // Every picture named so takes this one (a reference of its own); the
  // page is laid out again when any did.
  void SetHTMLImage(char const* name, qBitmap* picture);
  // On: markup added to a drawn page is laid out and drawn from the page's
  // last line start, not over the whole page.
  void EnableHTMLContinue(bool on);
  bool HTMLContinueEnabled() const { return continueEnabled_; }
  // The highlighted areas of the last drawing, in page pixels.
  void AddHTMLSelection(qRect<int> const& area) { selectionAreas_.push_back(area); }
  std::vector<qRect<int>> const& HTMLSelection() const { return selectionAreas_; }
  // Layout reports every line start: its y, where layout stood (a node
  // about to be laid out, or a text node and its fragment count) and, while
  // continuing, the state there, kept for the latest one.
  void SaveState(QHTMLDrawState const& state, QHTMLNode* node, int index) override;
  void DisposeStartLines() override { htmlLineStarts_.clear(); }
  struct LineStart {
    int y;
    QHTMLNode* node;
    int index;
    // The styles in force there: how many, and the innermost.
    size_t styles = 0;
    QHTMLNode* innermostStyle = nullptr;
  };
  std::vector<LineStart> const& HTMLLineStarts() const { return htmlLineStarts_; }
  // The node of the last line start at or above y (in layout order); the
  // first top-level node before every line start or without any.
  QHTMLNode* FindStartLine(int y) const;
  // The page goes: so do the line starts and the state kept with them.
  void DisposeHTML() override;
  // The drawn band of the page (null until drawn; the whole page when it is
  // short), the page y of its top, how many of the picture's rows it fills
  // (the picture is kept for the following lines, so it may be taller),
  // and the page's size.
  qBitmap* PagePicture() const { return pagePicture_; }
  int PagePictureTop() const { return bandTop_; }
  int PageBandLength() const { return bandLength_; }
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }

 protected:
  void InsertHTML(std::string const& markup);
  bool AppendImageToHTML(char const* name);
  // The node new content goes before: the page's last body end marker, or
  // null when it has none (new content then goes at the end of the page).
  QHTMLNode* FindBody() const { return bodyEnd_; }
  void ClearHTMLSelection() { selectionAreas_.clear(); }

 private:
  void AddMarkup(std::string const& markup, bool notify);
  void Prepare(QHTMLDrawState& state);
  // Lays out the parsed page again (no parsing) and drops the picture.
  void RelayoutPage();
  void LayoutPage(std::vector<int32_t>& lines);
  // Links parsed nodes into the page where new content goes. Returns the
  // first node whose layout changed: the first new node, or the text node
  // that new text ran on from (the new node is then merged into it).
  QHTMLNode* LinkNewNodes(std::list<QHTMLNode*>& added);
  // Lays out and draws the page again from its last line start, which must
  // come before the changed node; false when that cannot be done exactly.
  // last is the last new node (when the first was not merged).
  bool ContinueHTMLCalculate(QHTMLNode* changed, QHTMLNode* last);
  // The node the selection walk starts at for the page's y.
  QHTMLNode* SelectionStart(int y) const;
  // Draws the band about the view (DrawBand: about the view of the given
  // top and length).
  void DrawPage();
  void DrawBand(int viewTop, int viewLength);
  // A picture of at least the band's length at the page's width, the one
  // held when it fits (its band rows cleared); false without memory.
  bool PrepareBand(int length);
  // Draws the page from a line start on into the band, which grows to the
  // page's end and moves down the page when that lies below it.
  void DrawFrom(LineStart const& from, QHTMLDrawState const& state);
  void DropPagePicture();
  // Takes the oldest pieces' nodes out of a laid-out page and moves what
  // follows up to where they began; false when that would not give what a
  // whole layout gives.
  bool TrimLaidOutPage(QHTMLNode* first, QHTMLNode* kept);
  void RecordPiece(QHTMLNode* first, size_t length, size_t at);
  // The page from y from on moved up to to: so does the band.
  void MoveBandUp(int to, int from);
  void ScrollToEnd();

  std::vector<QHTMLCallback*> callbacks_;
  bool updateNow_ = true;
  bool pending_ = false;
  bool notifyPending_ = false;
  std::string pendingText_;
  qBitmap* pagePicture_ = nullptr;
  int pageWidth_ = 0, pageHeight_ = 0;
  int bandTop_ = 0;
  int bandLength_ = 0;
  int windowWidth_ = 0, layoutWidth_ = 0;
  // The page's last body end marker, found at the last whole layout.
  QHTMLNode* bodyEnd_ = nullptr;
  bool continueEnabled_ = false;
  // Line starts of the page in layout order, and while continuing the
  // layout state at the last one.
  std::vector<LineStart> htmlLineStarts_;
  std::unique_ptr<QHTMLDrawState> continue_;
  std::vector<qRect<int>> selectionAreas_;
  // The pieces inserted since the page was set, oldest first: the first
  // node of each (null when it ran on into the node before it) and the
  // length of its markup; their text begins at piecesStart_.
  struct Piece {
    QHTMLNode* first;
    size_t length;
  };
  std::vector<Piece> pieces_;
  size_t piecesStart_ = 0, piecesLength_ = 0;
  // The text length the parsed page was made from, npos when it was not.
  size_t parsedLength_ = std::string::npos;
};

}  // namespace qSh
