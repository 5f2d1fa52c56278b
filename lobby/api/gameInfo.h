#pragma once
// What the lobby hands a game module when it starts a game: the record of
// the session's data and the lobby's services (gameInfo), the listener the
// game tells when its client object is gone, and the one interface the
// game returns. The lobby program and the development game host both fill
// the record from this one declaration; the game keeps the pointer for its
// whole session and only reads it.
//
// The classes below are contracts between separately built modules: the
// order of the fields and of the virtual operations never changes.

#include <string>

#include "qGeometry.h"

#define GAMEINFO_API __attribute__((visibility("default")))

namespace qSh {
class qModule;
}

class gameClient;

namespace lobbyClientNS {

// The lobby's side of a running game. The game calls onGameClosed from
// inside its client object's destructor, before it frees its catalogue and
// screen; the lobby must not delete that client again.
class GAMEINFO_API gameClientListener {
 public:
  virtual void onGameClosed(gameClient* client) = 0;
  virtual void onGameNotice() {}
  virtual void onReconnect() = 0;
  virtual void onGameIdle() {}

 protected:
  ~gameClientListener() = default;
};

}  // namespace lobbyClientNS

// The game's client object as the lobby sees it: deleting it ends the game.
class GAMEINFO_API gameClient {
 public:
  explicit gameClient(lobbyClientNS::gameClientListener* listener) : listener_(listener) {}
  gameClient(gameClient const&) = delete;
  gameClient& operator=(gameClient const&) = delete;
  virtual ~gameClient() = default;

  lobbyClientNS::gameClientListener* listener() const { return listener_; }

 protected:
  lobbyClientNS::gameClientListener* listener_;
};

// The session record. Texts are the lobby's and stay valid while the game
// runs. Every service may be null in a host that does not offer it; the
// game checks before calling.
struct gameInfo {
  // Called back by the chat-preferences dialogs with the chosen chat mode.
  using chatPrefsCallback = void (*)(int mode, bool observer);
  using chatPrefsExCallback = void (*)(int mode, bool observer, bool table);

  qSh::qModule* netModule = nullptr;  // the networking library; has "newConnection3"
  char const* userName = nullptr;     // the player's user name
  char const* password = nullptr;     // the connection password (not the player's)
  char const* serverName = nullptr;   // connection name of the game's server
  bool online = false;                // online mode
  bool singleGame = false;            // the lobby's game table shows exactly one game

  void (*setDisplayMode)(int screenMode, int sizeCode) = nullptr;
  int (*showDisplayDialog)(bool show) = nullptr;
  void (*showChatPrefs)(bool show, bool showObserver, bool observer,
                        chatPrefsCallback callback) = nullptr;
  int (*showHelp)(bool show, char const* file, int topic) = nullptr;
  // Makes the lobby save its settings and shut the whole application down.
  void (*requestQuit)() = nullptr;
  void* reserved1 = nullptr;
  std::string gameLabel;  // the chosen game's label; games do not read it
  void (*showStats)(bool show, char const* player, char const* game) = nullptr;
  void (*showChatPrefsEx)(bool show, bool showObserver, bool observer, bool showTable,
                          bool table, chatPrefsExCallback callback) = nullptr;
  void* reserved2 = nullptr;
  qSh::qModule* gameModule = nullptr;  // the game module itself
  bool (*showGameDisplayDialog)(bool show) = nullptr;
  void (*showChatPrefsExAlt)(bool show, bool showObserver, bool observer, bool showTable,
                             bool table, chatPrefsExCallback callback) = nullptr;
  int (*showHelpAlt)(bool show, char const* file, int topic) = nullptr;
  void* reserved3 = nullptr;
  void (*showStatsAlt)(bool show, char const* player, char const* game) = nullptr;
  void* reserved4 = nullptr;
  // A text the lobby shows in place of its own when the game fails to start.
  void (*setStartError)(char const* text) = nullptr;
  void* reservedNull = nullptr;
  void (*saveReservation)(char const* text) = nullptr;
  void (*clearReservation)() = nullptr;
  bool (*stubFalseA)() = nullptr;
  // Copies the display's bounds into out when out is not null.
  bool (*getDisplayBounds)(qSh::qRect<short>* out) = nullptr;
  bool (*stubFalseB)() = nullptr;
  bool (*setGameStatus)(int value) = nullptr;
  void (*noopA)() = nullptr;
  void (*noopB)() = nullptr;
  void (*setNextServer)(char const* host, char const* port, char const* text) = nullptr;
  void (*clearReservationAlt)() = nullptr;
  int (*stubTrue)() = nullptr;
  int* (*stubZeroPair)(int* a, int* b) = nullptr;
};

// The game module's two exports, looked up by these plain names.
extern "C" {
typedef gameClient* (*GameEntryPointFn)(gameInfo* info,
                                        lobbyClientNS::gameClientListener* listener);
typedef void (*GameCleanupEntryFn)();
}
inline constexpr char const gameEntryPointName[] = "gameEntryPoint";
inline constexpr char const gameCleanupEntryName[] = "gameCleanupEntry";
