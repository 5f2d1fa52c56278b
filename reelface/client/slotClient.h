#pragma once
// The game module's client object: one per game session, made by the
// module's entry point for the lobby (or the game host), connected to the
// game server through the lobby's networking library, and deleted by the
// lobby or by the module itself when the session ends. Its destructor
// tells the lobby through the listener.

#include <cstdint>
#include <memory>
#include <string>

#include "Connection3.h"
#include "gameInfo.h"

class MessageFactory;

namespace qSh {
class qError;
class qIniFile;
}  // namespace qSh

namespace reelfaceNS {

class CSlotEvHandler;

class CSlotClient : public MessageListener3, public ConnectionListener3, public gameClient {
 public:
  CSlotClient(gameInfo* info, lobbyClientNS::gameClientListener* listener);
  ~CSlotClient() override;

  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override;
  void onStringMessage(std::string*, Connection3*, unsigned long) override {}
  void onConnect(Connection3* conn, unsigned long routingId, std::string* address) override;
  void onConnectFailed(int code) override;
  void onDisconnect(int reason, Connection3* conn, unsigned long routingId) override;

  gameInfo* info() const { return info_; }
  // Sends a record to the game server; false when it cannot be sent.
  bool send(int id, void* record);
  qSh::qIniFile* prefs() const { return prefs_.get(); }
  CSlotEvHandler* inputHandler() const { return input_.get(); }

 private:
  bool handleMessage(int id, void* record);

  gameInfo* info_;
  Connection3* conn_ = nullptr;
  unsigned long routingId_ = 0;
  MessageFactory* factory_ = nullptr;
  std::unique_ptr<qSh::qIniFile> prefs_;
  std::unique_ptr<CSlotEvHandler> input_;
  std::string dataRootsAdded_[2];
};

// The product's title, data folder and mask, chosen by the server's name.
void selectProductProfile(gameInfo const* info);
// Ends the session from inside the module; the reason is kept for the log.
void closeClient(std::string const& reason = {});
// Shows the error in the fatal dialog, then asks the lobby to quit.
void fatalClientError(qSh::qError const* error);
// The game module's plain name, or "slots".
std::string gameModuleName();
gameInfo const* currentGameInfo();
// The reason the last session ended, for the host and the tests.
std::string const& lastCloseReason();

// Fires a script event and then acts on the end or quit request a native
// may have made while it ran; false when the script binds no function to it.
bool fireScriptEvent(uint32_t eventClass, uint32_t eventCode);

// A line in the application's log about the session.
void clientLog(std::string const& text);

// The module's work that outlives a client; safe to run again.
void cleanupModule();

}  // namespace reelfaceNS

extern "C" {
__attribute__((visibility("default"))) gameClient* gameEntryPoint(gameInfo* info,
                                                                  lobbyClientNS::gameClientListener* listener);
__attribute__((visibility("default"))) void gameCleanupEntry();
}
