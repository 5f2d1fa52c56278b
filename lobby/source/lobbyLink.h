#pragma once
// The small services of the lobby connection that more than one of its
// parts calls: the window, the dialogs, a system message, the downloads, the
// game host and the game's services. Each part's owner interface is made of
// those it needs, so each service is declared here once.

#include <string>

namespace lobbyClientNS {

struct chatPrefOptions;

// Requests to the lobby server.
class lobbySender {
 public:
  virtual bool connected() const = 0;
  // Sends a record to the lobby server; nothing without a connection.
  virtual void sendToLobby(int id, void const* record) = 0;

 protected:
  ~lobbySender() = default;
};

// Every click and key the player gives, and every download step, counts as
// the player's activity.
class activityTracker {
 public:
  virtual void noteUserActivity() = 0;

 protected:
  ~activityTracker() = default;
};

// A text for the player, shown as the server's texts are.
class textShower {
 public:
  virtual void showText(std::string const& text) = 0;

 protected:
  ~textShower() = default;
};

// The window is held while a game waits for its package or starts.
class windowLock {
 public:
  virtual void lockWindow(bool locked) = 0;

 protected:
  ~windowLock() = default;
};

// The window's controls go dead and the login starts over shortly.
class playerChange {
 public:
  virtual void changePlayer() = 0;

 protected:
  ~playerChange() = default;
};

// The program ends.
class programExit {
 public:
  virtual void quit() = 0;

 protected:
  ~programExit() = default;
};

// The logged-in player's name.
class playerName {
 public:
  virtual std::string const& userName() const = 0;

 protected:
  ~playerName() = default;
};

// The player's statistics for the game; with no player named, a dialog
// asks for one.
class statsOpener {
 public:
  virtual void showStats(std::string const& game, std::string const& player) = 0;

 protected:
  ~statsOpener() = default;
};

// The dialogs both the lobby window and a game open; each opens at most one
// dialog of its kind.
class commonDialogs {
 public:
  // The help file (the lobby's own when empty) at its entry `topic`.
  virtual void showLobbyHelp(std::string const& file, int topic) = 0;
  virtual void showDisplaySettings() = 0;
  // The chat preferences; a game's options come with its callback, told
  // the choice.
  virtual void showChatPrefs(chatPrefOptions const& options) = 0;

 protected:
  ~commonDialogs() = default;
};

}  // namespace lobbyClientNS
