#pragma once
// The HTML edit control: a rich text control whose content is an HTML page
// that grows. Programs append coloured text and pictures to it (the lobby's
// chat pane is one); what they append is text, never markup, so what other
// players write cannot add tags to the page. Named pictures and named links
// are answered by the program's callbacks.

#include <string>
#include <vector>

#include "qEnhEditCtl.h"
#include "qHTMLDrawState.h"

namespace qSh {

class qEnhEditCtl2 : public qEnhEditCtl {
 public:
  qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
               qColorSpec textColor, unsigned long attributes, qTheme* theme);
  qEnhEditCtl2(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, char const* text,
               qColorSpec textColor, unsigned long attributes, qColorSpec background, qFont* font);
  qEnhEditCtl2(ctlType kind, unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
               char const* text, qColorSpec textColor, unsigned long attributes, qTheme* theme);

  // A text whose first tag (not counting "<!...>") is "html" becomes the
  // control's parsed page; any other text leaves it a plain-text control.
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
  void OpenHTMLPage(std::string const& name, int number, bool newPage);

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
  // Whether the text's first tag is "html".
  static bool LooksLikeHTML(char const* text);

 protected:
  void InsertHTML(std::string const& markup);
  bool AppendImageToHTML(char const* name);

 private:
  void AddMarkup(std::string const& markup, bool notify);

  std::vector<QHTMLCallback*> callbacks_;
  bool updateNow_ = true;
  bool pending_ = false;
  bool notifyPending_ = false;
  std::string pendingText_;
};

}  // namespace qSh
