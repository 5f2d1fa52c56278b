// A game module for the lobby's hosting tests. It reports what it found in
// the game entry record through the record's own services, and its user
// name steers it: "nostart..." leaves two start errors and does not start,
// "silent..." does not start and says nothing, "quitter..." asks the lobby
// to quit at once, "mode..." asks for the display modes its name lists
// after the word ("mode3" asks for size code 3). Any other game runs
// until the lobby or the test deletes its client object.

#include <cstdlib>
#include <cstring>
#include <string>

#include "gameInfo.h"
#include "qModule.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Game status values the test reads back.
constexpr int kRecordComplete = 1, kRecordBroken = 2;

bool recordComplete(gameInfo const& info) {
  return info.netModule && info.netModule->getEntryPoint("newConnection3") && info.userName && info.password &&
         std::strcmp(info.password, "tulipfrost") == 0 && info.serverName && *info.serverName && info.gameModule &&
         info.setGameStatus && info.requestQuit && info.setStartError && info.setDisplayMode;
}

class testGame : public gameClient {
 public:
  using gameClient::gameClient;
  ~testGame() override { listener_->onGameClosed(this); }
};

bool startsWith(char const* text, char const* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

TEST_EXPORT gameClient* gameEntryPoint(gameInfo* info, lobbyClientNS::gameClientListener* listener) {
  char const* user = info->userName ? info->userName : "";
  if (startsWith(user, "nostart")) {
    info->setStartError("The first start error.");
    info->setStartError("The test game cannot start.");
    return nullptr;
  }
  if (startsWith(user, "silent")) return nullptr;
  info->setGameStatus(recordComplete(*info) ? kRecordComplete : kRecordBroken);
  if (startsWith(user, "quitter")) info->requestQuit();
  if (startsWith(user, "mode")) info->setDisplayMode(2, std::atoi(user + 4));
  return new testGame(listener);
}

TEST_EXPORT void gameCleanupEntry() {}
