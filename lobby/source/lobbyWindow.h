#pragma once
// The lobby window of this edition: who is logged in, the games of the
// lobby server's table, a button that asks for the chosen game and one
// that quits. It exists while the lobby connection is up and no game runs.

#include <string>

#include "qDialog.h"

namespace qSh {
class qSuitCase;
}

namespace lobbyClientNS {

class Client;

class lobbyWindow : public qSh::qDialog2 {
 public:
  static constexpr unsigned long kDialogId = 300, kWelcomeId = 301, kGamesId = 302, kPlayId = 303, kQuitId = 304;

  lobbyWindow(qSh::qSuitCase& archive, Client& client);
  // Forgets the client; it deletes the window itself.
  ~lobbyWindow() override = default;

  bool handleCtlEvent(qSh::qCtl* sender, int code) override;
  // Shows the user's name and the client's visible games.
  void refresh();
  // Disables the window's controls while the link is down or a game starts.
  void setControlsEnabled(bool enabled);

 private:
  Client& client_;
};

}  // namespace lobbyClientNS
