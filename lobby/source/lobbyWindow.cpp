/*
 * Shows the client's games and turns button clicks into requests to that client. The list item ids
 * tie the two together: refresh gives a game the id index + 1, and handleCtlEvent looks the
 * selected id up among the client's games again.
 */
#include "lobbyWindow.h"

#include "lobbyClient.h"
#include "lobbyDialogs.h"
#include "qApp.h"
#include "qButton.h"
#include "qList.h"
#include "shell.h"

namespace lobbyClientNS {

lobbyWindow::lobbyWindow(qSh::qSuitCase& archive, Client& client)
    : qDialog2(archive, dialogIds::kLobbyWindow, false), client_(client) {
  anchorToDisplay(0, true);
  refresh();
  setVisible(true);
}

void lobbyWindow::refresh() {
  std::string welcome = "Welcome, " + client_.userName() + (client_.loggedIn() ? "" : " (connecting...)");
  if (qSh::qCtl* text = getCtl(kWelcomeId)) text->setText(welcome.c_str());
  auto* list = dynamic_cast<qSh::qList*>(getCtl(kGamesId));
  if (!list) return;
  while (list->numItems() > 0) list->removeItem(0);
  // The game with index 0 gets id 1, which leaves 0 free for handleCtlEvent to use when there is
  // no list.
  for (lobbyGame const& game : client_.games())
    if (!game.hidden) list->insert(game.index + 1, game.title.c_str(), nullptr, -1);
  if (list->numItems() > 0) list->selectItemAtPos(0, qSh::qList::select, false, true);
}

void lobbyWindow::setControlsEnabled(bool enabled) {
  for (unsigned long id : {kGamesId, kPlayId})
    if (qSh::qCtl* control = getCtl(id)) control->setEnabled(enabled);
}

bool lobbyWindow::handleCtlEvent(qSh::qCtl* sender, int code) {
  // Noted before the event is sorted out, so events that are then left unhandled count as activity
  // too.
  client_.noteUserActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if (sender == this || code != qSh::qButCtl::evClicked) return false;
  if (id == kQuitId) {
    qSh::qEvent::postEvent(new qSh::qSysEvent(qSh::qSysEvent::sysEventType(evQuit), nullptr));
    return true;
  }
  if (id == kPlayId) {
    auto* list = dynamic_cast<qSh::qList*>(getCtl(kGamesId));
    unsigned long chosen = list ? list->getSelected() : 0;
    for (lobbyGame const& game : client_.games())
      if (game.index + 1 == chosen) {
        // The list and the play button are disabled before the game is asked for.
        setControlsEnabled(false);
        client_.goToGame(game.index, game.label);
      }
    return true;
  }
  return false;
}

}  // namespace lobbyClientNS
