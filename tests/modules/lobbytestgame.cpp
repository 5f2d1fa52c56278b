// A game module for the lobby's hosting tests. It reports what it found in
// the game entry record through the record's own services, and its user
// name steers it: "nostart..." leaves two start errors and does not start,
// "silent..." does not start and says nothing, "quitter..." asks the lobby
// to quit at once, "mode..." asks for the display modes its name lists
// after the word ("mode3" asks for size code 3), "thrower..." raises a
// framework error and "breaker..." a standard exception a millisecond
// after it started. Any other game runs
// until the lobby or the test deletes its client object.

#include <cstdlib>
#include <cstring>
#include <string>

#include <stdexcept>

#include "gameInfo.h"
#include "qError.h"
#include "qTimer.h"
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

// Raises its error from the main loop, as a game's own code would.
class failingTimer : public qSh::qTimer {
 public:
  explicit failingTimer(bool framework) : qTimer(1, false, nullptr), framework_(framework) {}
  void timerPopped(uint32_t) override {
    if (framework_) throw qSh::qAppError("The test game broke down.", 7, __FILE__, __LINE__, false);
    throw std::runtime_error("The test game fell apart.");
  }

 private:
  bool framework_;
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
  if (startsWith(user, "thrower") || startsWith(user, "breaker")) new failingTimer(startsWith(user, "thrower"));
  return new testGame(listener);
}

TEST_EXPORT void gameCleanupEntry() {}
