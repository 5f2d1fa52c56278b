#pragma once
// The rich text edit control: the text engine behind every text control of
// the toolkit. It keeps an 8-bit text (the framework's code page), the
// table of display line starts, colour runs, the selection, the scroll
// position, the caret and the scroll state; its theme draws it from the
// accessors below. The selection, keyboard, mouse, clipboard and find
// live in qEnhEditCtlEdit.cpp.

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "qColor.h"
#include "qCtl.h"
#include "qTimer.h"

namespace qSh {

struct HTMLLinkRec;
class QFindDlg;
class QHTMLFontCache;
class QHTMLNode;
class qEnhEditCtl;
class qPopup;
class qScrollBar;
class qSuitCase;

// The blinking caret: a layer of the control that the theme places.
class QCarat : public qTimer, public qLayer {
 public:
  static constexpr unsigned long caretId = 0x80000003;
  explicit QCarat(qEnhEditCtl* ctl);
  void timerPopped(uint32_t now) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) override;

 private:
  qEnhEditCtl* ctl_;
};

// Scrolls the text while a drag selection is outside the text area.
class QTextScrollTimer : public qTimer {
 public:
  explicit QTextScrollTimer(qEnhEditCtl* ctl) : qTimer(40, true, nullptr), ctl_(ctl) {}
  void timerPopped(uint32_t now) override;

 private:
  qEnhEditCtl* ctl_;
};

// The idle procedure runs only while a find goes on through the other
// pages of the archive, one page per pass.
class qEnhEditCtl : public qCtl, public qCycleKiller {
 public:
  // The engine's attribute bits (low 16 bits of the attribute word).
  static constexpr uint32_t attrRight = 0x0001;
  static constexpr uint32_t attrCentred = 0x0002;
  static constexpr uint32_t attrPassword = 0x0004;
  static constexpr uint32_t attrUpperCase = 0x0008;
  static constexpr uint32_t attrDigitsOnly = 0x0010;
  static constexpr uint32_t attrReadOnly = 0x0020;
  static constexpr uint32_t attrMultiLine = 0x0040;
  static constexpr uint32_t attrNoScrollBars = 0x0080;
  // What the control reports to its parent.
  enum editEvent : int {
    evTextChanged = 1, evKeyHandled = 2, evFocusGained = 3, evFocusLost = 4, evPageOpened = 5,
    evScrollChanged = 6,
  };
  static constexpr unsigned long vScrollId = 0x80000001;
  static constexpr unsigned long hScrollId = 0x80000002;
  static constexpr int32_t noNextColor = 0x7FFFFFFF;

  // The characters from start, for length, are drawn in these colours; a
  // background of 0 means none.
  struct colorRun {
    qColorSpec text;
    qColorSpec background;
    int32_t start;
    int32_t length;
    int32_t end() const { return start + length; }
  };
  // One page of the page history.
  struct historyEntry {
    std::string name;
    int32_t entry = 0;
    int32_t firstRow = 0;  // where the page was scrolled when it was left
  };

  qEnhEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
              char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme);
  qEnhEditCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
              char const* text, qColorSpec textColor, unsigned long attributes, qColorSpec background,
              qFont* font);
  ~qEnhEditCtl() override;

  // The stored attribute word, for subclasses that present another encoding.
  virtual uint32_t getTrueAttrib() const { return qCtl::getAttrib(); }
  static uint32_t ConvertTextAttributes(uint32_t bits) { return bits | attrReadOnly | attrMultiLine; }
  static uint32_t ConvertEditAttributes(uint32_t bits);

  bool handleCtlEvent(qCtl* ctl, int code) override;
  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
  void setText(char const* text) override;
  void setAttrib(uint32_t bits) override;
  // A new size lays the text out again at the next drawing, with the bars
  // along the new edges.
  void setSize(qSize<short> const& size) override;
  void internalCalcLayout() override;
  void internalSetFocus(bool focus) override;
  void onIdle() override;

  // ---- text
  // Replaces replaceCount characters at pos (-1 appends) by the text, in
  // the colours given (0: none); returns the number of characters inserted.
  int insertText(char const* text, int pos, int replaceCount, qColorSpec textColor = 0u,
                 qColorSpec background = 0u, bool notify = false);
  void removeText(int pos, int count);
  void setTextLimit(int limit);
  int GetTextLimit() const { return textLimit_; }
  int textLength() const { return static_cast<int>(std::strlen(getText())); }
  qColorSpec getTextColor() const { return textColor_; }

  // ---- colour runs
  // The colours of the last run containing pos; false (both 0) when none does.
  bool GetColor(int pos, qColorSpec& text, qColorSpec& background) const;
  // Where the colours next change after pos.
  int GetNextColorPosition(int pos) const;
  void ReplaceColors(qColorSpec text, qColorSpec background, int pos, int replaced, int inserted);
  void ClearColors() { colorRuns_.clear(); }
  std::list<colorRun> const& colorRuns() const { return colorRuns_; }

  // ---- lines and scrolling
  void CalculateLines();
  void internalSetLines(std::vector<int32_t> lines, int width, int rows);
  std::vector<int32_t> const& internalGetLines() const { return lineStarts_; }
  int internalGetNumLines() const;
  int internalGetFirstRow() const { return firstRow_; }
  int internalGetFirstCol() const { return firstColumn_; }
  int GetVisibleRows() const { return visibleRows_; }
  int GetVisibleCols() const { return visibleWidth_; }
  void keepOffsetVisible(int offset);
  void keepColumnVisible(int x);
  bool SetFirstRow(int row);
  bool EnableScrollCallback(bool on);
  // Make the bars on first use; the vertical one then stands along the
  // right edge of the control's size.
  void SetupVScroll();
  void SetupHScroll();
  void internalSetSBar();
  // The control's own scroll bars, children made by SetupVScroll and
  // SetupHScroll; null for a one-line control or one without bars (0x80).
  qScrollBar* internalGetVScroll() const { return vScroll_; }
  qScrollBar* internalGetHScroll() const { return hScroll_; }
  // The text area: the bounds less the inset, in the control's own coordinates.
  qRect<short> textArea() const;

  // ---- caret and drawing state
  QCarat* getCarat() const { return caret_; }
  bool internalGetCarat() const { return caretOn_; }
  void internalSetCarat(bool on);
  bool DrawSelection() const { return selectionNeedsFocus_ ? focused_ : true; }
  bool ShouldCopyHTML() const { return copyHTML_; }
  void SetSelectedHTMLText(std::string text) { selectedHTMLText_ = std::move(text); }
  void DisposeHTMLText() { selectedHTMLText_.clear(); }
  std::string const& getSelectedHTMLText() const { return selectedHTMLText_; }
  // The parsed page, or null in plain-text mode; the control owns it.
  bool IsHTML() const { return htmlNodes_ != nullptr; }
  std::list<QHTMLNode*>* getHTML() const { return htmlNodes_.get(); }
  // Takes the list over; the previous page is disposed of.
  void SetHTML(std::list<QHTMLNode*>* nodes);
  // Deletes every node and the list, the links into it, and empties the
  // line table.
  virtual void DisposeHTML();
  // The page's link areas, in page coordinates; the records belong to the
  // page's nodes, so they go with the page.
  void internalSetLinks(std::vector<HTMLLinkRec const*> links) { links_ = std::move(links); }
  void DisposeLinks() { links_.clear(); }
  std::vector<HTMLLinkRec const*> const& getLinks() const { return links_; }
  // The first link area under a display point, or null.
  HTMLLinkRec const* IsOverLink(qPoint<short> const& point) const;
  // Scrolls the anchor with the id to the top of the view, as far as the
  // content allows.
  void FindHTMLID(std::string const& id);
  // The fonts the page is laid out, drawn and searched with, kept while
  // the control lives (made on first use).
  QHTMLFontCache& HTMLFonts();

  // ---- selection
  void getSelect(int& start, int& length) const;
  void getSelect(int& startColumn, int& startLine, int& endColumn, int& endLine) const;
  void setSelect(int start, int length);
  static bool SwapSelection(int& line1, int& column1, int& line2, int& column2);
  bool caretIsAtEnd() const { return caretAtEnd_; }
  // The caret end of the selection as a character offset.
  int caretOffset() const { return offsetOf(caretLine_, caretColumn_); }
  int anchorOffset() const { return offsetOf(anchorLine_, anchorColumn_); }

  // ---- keyboard handlers: true when handled
  bool HandleLeft(qKbdEvent const& event);
  bool HandleRight(qKbdEvent const& event);
  bool HandleUp(qKbdEvent const& event);
  bool HandleDown(qKbdEvent const& event);
  bool HandleHome(qKbdEvent const& event);
  bool HandleEnd(qKbdEvent const& event);
  bool HandleDelete();
  bool HandleBack();
  bool HandleChar(qKbdEvent const& event);
  bool WordLeft(bool extend);
  bool WordRight(bool extend);
  bool StartOfText(bool extend);
  bool EndOfText(bool extend);
  int GetLineLength(int line) const;

  // ---- clipboard
  bool HandleCopy(bool cut);
  bool AllowPaste() const;
  bool HandlePaste();

  // ---- find
  static int FindString(std::string const& text, std::string const& pattern);
  static int FindStringReverse(std::string const& text, int from, std::string const& pattern);
  // Multi-line, with no find dialog open.
  bool AllowFind() const;
  // Opens the framework's find dialog for this control when allowed.
  bool HandleFind();
  // The find dialog closes: it is forgotten.
  void FindClosed();
  QFindDlg* getFindDialog() const { return findDialog_; }
  bool FindNext(std::string const& text, bool searchPages);
  bool FindPrev(std::string const& text, bool searchPages);
  // No further match: the framework's find-finished notice.
  virtual void FindDone();
  // A find through the archive's other pages, one page per idle pass.
  bool isSearchingPages() const { return searchingPages_; }
  void stopPageSearch();
  // The text outside tags of the body of an archive entry that is a page,
  // each run of blanks and line breaks one space.
  bool GetPageText(std::string& out, int entry) const;
  // The next (previous) page with body text after (before) the entry; the
  // entry becomes the page found.
  bool GetNextPageText(std::string& out, int& entry) const;
  bool GetPrevPageText(std::string& out, int& entry) const;

  // ---- pages and history
  // Opens an entry of the archive named by archive#anchor?search (the
  // archive part empty: the current archive) as the control's text.
  virtual void OpenHTMLPage(std::string const& name, int entry, bool newPage);
  bool CanGoBack() const;
  bool CanGoForward() const;
  void GoBack();
  void GoForward();
  int GetHTMLentryNum() const;
  std::list<historyEntry> const& history() const { return history_; }
  qSuitCase* GetHTMLSuitCase() const { return pageArchive_; }

  // ---- right-click menu: Copy, Cut, Paste and Find
  enum contextItem : unsigned long { menuCopy = 1, menuCut = 2, menuPaste = 3, menuFind = 4 };
  // Made on first use; null until then.
  qPopup* getContextMenu() const { return contextMenu_; }
  // Opens the menu at the point (display coordinates), towards the middle
  // of the display, with the items that apply now enabled.
  void showContextMenu(qPoint<short> const& point);

  // ---- mouse
  void GetSelectPosition(qMouseEvent const& event, int& column, int& line) const;
  bool mouseScroll(qMouseEvent const& event);
  bool isTracking() const { return tracking_; }

 protected:
  qEnhEditCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
              qRect<short> const& bounds, char const* text, qColorSpec textColor,
              unsigned long attributes, qTheme* theme, qColorSpec background, qFont* font);

 private:
  friend class QCarat;
  friend class QTextScrollTimer;
  enum scrollDirection { scrollUp, scrollDown, scrollLeft, scrollRight };

  bool isMultiLine() const { return getTrueAttrib() & attrMultiLine; }
  bool isEditable() const { return !(getTrueAttrib() & attrReadOnly) && isEnabled(); }
  // The text as it is shown and measured: '*' for each character of a password.
  std::string shownText() const;
  int lineHeight() const;
  int textWidth(char const* text, int length) const;
  int lineEnd(int line) const;
  int offsetOf(int line, int column) const;
  // The (line, column) of an offset; an offset at a line start is the end
  // of the previous line, except offset 0.
  void pointOf(int offset, int& line, int& column) const;
  void setPoints(int anchor, int caret);
  // Moves the caret end to the offset and keeps the anchor (extend), or
  // moves both ends there.
  void moveCaret(int offset, bool extend);
  void moveCaretPoint(int line, int column, bool extend);
  // Characters of a line without its line-break characters.
  int visibleLength(int line) const;
  bool scrollStep(scrollDirection direction);
  // A page's caret keys: a step, or to the top or bottom.
  bool scrollPage(scrollDirection direction);
  bool scrollPageTo(bool bottom);
  // The bar made at the bounds when the control has bars and it is still
  // missing; null when the control has none.
  qScrollBar* setUpBar(qScrollBar*& bar, unsigned long id, qRect<short> const& bounds, bool horizontal);
  void hideBar(qScrollBar* bar);
  void setBar(qScrollBar* bar, int step, int page, int value, int maximum, bool enabled);
  bool dispatchKey(qKbdEvent const& event);
  bool stepCharacter(qKbdEvent const& event, int direction);
  bool stepLine(qKbdEvent const& event, int direction);
  bool loadPage(int entry, std::string& out) const;
  void showHistoryEntry(std::list<historyEntry>::iterator target);
  void relayout();
  // Find in a laid-out page, from the selection's end or before its start.
  bool findInPage(std::string const& pattern, bool backward);
  void startPageSearch(std::string const& pattern, bool forward);
  // Find in a page; on no match the search goes on through the other
  // pages, or is done.
  bool findHTML(std::string const& pattern, bool backward, bool searchPages);
  bool handlePageMouse(qMouseEvent const& event, bool inside);
  // Mouse selection: the press takes the focus and the capture; while the
  // pointer is outside the text area the scroll timer runs.
  void beginTracking();
  void followPointer(bool inside);
  void endTracking();
  // Page selection points are pixel positions.
  void setPagePoint(int column, int line, bool extend);
  void stopScrollTimer();
  // The menu reported: a chosen item acts; either way the control takes
  // the focus back with its selection.
  bool contextMenuReport(int code);
  // Gives the control the focus without selecting all of a one-line text.
  void refocusKeepingSelection();

  QCarat* caret_ = nullptr;
  bool caretOn_ = false;
  bool caretAtEnd_ = true;
  QTextScrollTimer* scrollTimer_ = nullptr;  // cancelled, never deleted directly
  int32_t anchorColumn_ = 0, anchorLine_ = 0, caretColumn_ = 0, caretLine_ = 0;
  qScrollBar* vScroll_ = nullptr;  // children: deleted with the control
  qScrollBar* hScroll_ = nullptr;
  qColorSpec textColor_;
  int32_t textLimit_ = 0;
  int32_t firstRow_ = 0;
  int32_t visibleRows_ = 0;
  int32_t firstColumn_ = 0;
  int32_t visibleWidth_ = 0;
  std::vector<int32_t> lineStarts_;
  std::unique_ptr<std::list<QHTMLNode*>> htmlNodes_;
  std::vector<HTMLLinkRec const*> links_;
  std::unique_ptr<QHTMLFontCache> pageFonts_;  // see HTMLFonts()
  bool copyHTML_ = false;
  std::string selectedHTMLText_;
  std::list<colorRun> colorRuns_;
  bool selectionNeedsFocus_ = true;
  bool focused_ = false;
  bool tracking_ = false;
  bool scrollCallback_ = false;
  qSuitCase* pageArchive_ = nullptr;
  std::list<historyEntry> history_;
  std::list<historyEntry>::iterator current_ = history_.end();
  bool recordHistory_ = true;
  int32_t currentPage_ = -1;
  // The menu lives on the display, which deletes it at shutdown perhaps
  // before the control: the watch tells.
  qPopup* contextMenu_ = nullptr;
  std::unique_ptr<deathWatch> contextMenuWatch_;
  QFindDlg* findDialog_ = nullptr;  // not owned; it tells the control when it goes
  bool searchingPages_ = false, searchForward_ = true;
  int32_t searchPage_ = -1;
  std::string searchText_;
};

}  // namespace qSh
