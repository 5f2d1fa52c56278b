#pragma once
// The chat panes of the lobby window: an HTML text control that takes the
// lobby's own markup, and the queue that keeps a pane's last lines, turns
// each new one into markup and rebuilds the pane when it has grown long.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "chatText.h"
#include "qEnhEditCtl2.h"

namespace lobbyClientNS {

// The HTML control of a chat pane. Lines reach it as markup that the chat
// queue has made safe (chatText.h), never as the typed text.
class chatPaneCtl : public qSh::qEnhEditCtl2 {
 public:
  using qEnhEditCtl2::qEnhEditCtl2;
  void appendMarkup(std::string const& markup) { InsertHTML(markup); }
};

class cChatQueue : public qSh::QHTMLCallback {
 public:
  static constexpr char kEmptyPage[] = "<HTML><BODY></BODY></HTML>";
  static constexpr int kLobbyLines = 50, kGroupLines = 20;

  cChatQueue(chatPaneCtl* pane, int lineLimit);
  ~cChatQueue() override;
  cChatQueue(cChatQueue const&) = delete;
  cChatQueue& operator=(cChatQueue const&) = delete;

  // Sanitises the text, keeps the line and shows it; colour is 24-bit RGB,
  // 0 for none.
  bool postLine(std::string const& sender, std::string const& text, uint32_t colour);
  // Forgets every line and empties the pane.
  void resetText();

  // "smiley0" to "smiley15": the shared emoticon pictures.
  bool LoadHTMLImage(char const* name, qSh::qBitmap** picture, int& width, int& height) override;
  bool OpenLink(char const* name) override;

  std::size_t lineCount() const { return lines_.size(); }
  // The lines kept, oldest first, and a pane made to show only such lines
  // (the last of them up to the line limit) again.
  std::vector<chatLine> keptLines() const { return {lines_.begin(), lines_.end()}; }
  void restoreLines(std::vector<chatLine> const& lines);

 private:
  // Appends the line to the pane, as one piece of its page.
  void show(chatLine const& shown);
  // Leaves the pane showing only the kept lines.
  void trimShown();
  // Empties the pane and shows the kept lines again.
  void showKeptAfresh();

  chatPaneCtl* pane_;
  std::list<chatLine> lines_;
  int lineLimit_;
  int rebuildCounter_ = 0;
  // The lines the pane shows: the kept ones and the older ones not yet
  // dropped from it.
  std::size_t shownLines_ = 0;
};

}  // namespace lobbyClientNS
