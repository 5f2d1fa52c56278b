// reelclient: a headless game client for checking the game server from a
// shell. It loads the networking library, connects to the game server as
// the game client does, logs in, fetches the catalogue, chooses a machine,
// plays a number of spins at one bet and prints a summary as key=value
// lines.
//
//   reelclient [--name N] [--machine ID] [--bet COINS] [--lines N] [--word4 V] [--spins N]
//              [--coin-value CENTS] [--seed S] [--user-root DIR]
//              [--lobby SERVER [--game INDEX] [--chat TEXT] [--group NAME]
//               [--friends N]]
//
// With --lobby it first logs into that lobby server, lists its games,
// chats, forms a group (with friends that join it, when asked), asks for
// the game and goes where the lobby sends it; there it also checks that
// the game server ignores host messages sent on a player's connection.
//
// A long session plays at a small coin value and moves the bankroll onto
// the credit meter whenever the meter cannot pay the next bet.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "Connection3.h"
#include "MessageFactory.h"
#include "headlessIFace.h"
#include "lobbySession.h"
#include "messageRecords.h"
#include "qApp.h"
#include "qError.h"
#include "qModule.h"
#include "qTimer.h"

namespace {

struct Options {
  std::string name = "reelclient";
  uint32_t machine = 1001;
  int32_t bet = 1;    // coins, or credits per line when lines are given
  int32_t lines = 0;  // lines played by a video machine (0: a coin bet)
  int32_t word4 = 0;  // a video machine's reel or bonus choice
  int spins = 100;
  int32_t coinValue = 0;  // 0: keep the player's own
  const char* seed = nullptr;
  const char* userRoot = nullptr;
  bool lobby = false;
  LobbyOptions lobbyOptions;
};

constexpr char kHostProbe[] = "host message from a player's connection";

constexpr uint32_t kStateMask = 0x8000000E;  // coin value, credits, bankroll
constexpr uint32_t kSetCoinValue = 0x40000002;
constexpr int32_t kSetCreditsCommand = 101;
// Simulated milliseconds each spin may take before the run gives up.
constexpr uint64_t kTimeLimitPerSpinMs = 20;
constexpr uint64_t kTimeLimitMinimumMs = 60'000;

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--name") options.name = value;
    else if (arg == "--machine") options.machine = uint32_t(std::strtoul(value, nullptr, 10));
    else if (arg == "--bet") options.bet = int32_t(std::strtol(value, nullptr, 10));
    else if (arg == "--lines") options.lines = int32_t(std::strtol(value, nullptr, 10));
    else if (arg == "--word4") options.word4 = int32_t(std::strtol(value, nullptr, 10));
    else if (arg == "--spins") options.spins = int(std::strtol(value, nullptr, 10));
    else if (arg == "--coin-value") options.coinValue = int32_t(std::strtol(value, nullptr, 10));
    else if (arg == "--seed") options.seed = value;
    else if (arg == "--user-root") options.userRoot = value;
    else if (arg == "--lobby") options.lobby = true, options.lobbyOptions.server = value;
    else if (arg == "--game") options.lobbyOptions.game = uint32_t(std::strtoul(value, nullptr, 10));
    else if (arg == "--chat") options.lobbyOptions.chat = value;
    else if (arg == "--group") options.lobbyOptions.group = value;
    else if (arg == "--friends") options.lobbyOptions.friends = int(std::strtol(value, nullptr, 10));
    else return false;
  }
  options.lobbyOptions.name = options.name;
  return options.spins >= 0 && options.bet > 0 && options.lines >= 0 && options.coinValue >= 0 && options.lobbyOptions.friends >= 0 &&
         options.lobbyOptions.friends <= 50;
}

int64_t bankrollOf(SlotsPlayerState const& state) {
  return int64_t(uint32_t(state.bankrollHigh)) * 1'000'000'000 + uint32_t(state.bankrollLow);
}

// Plays the session as the messages come in: the state before each play
// and after it tell what the play cost and won.
class Session : public ConnectionListener3, public MessageListener3 {
 public:
  Session(Options const& options, MessageFactory& factory) : options_(options), factory_(factory) {}

  void start(Connection3* conn, std::string const& serverName) {
    conn_ = conn;
    conn_->connect(serverName.c_str(), this, &factory_, this, Connection3::connDefault, 0);
  }
  bool done() const { return done_; }
  bool failed() const { return failed_; }

  void onConnect(Connection3*, unsigned long, std::string*) override {
    SlotsUser user{0, options_.name.c_str()};
    conn_->sendMessage(msgid::SlotsUser, &user);
    if (options_.lobby) probeHostRights();
    SlotsCatalogRequest catalogRequest{0};
    conn_->sendMessage(msgid::SlotsCatalogRequest, &catalogRequest);
  }
  void onConnectFailed(int) override { fail("connect failed"); }
  void onDisconnect(int, Connection3*, unsigned long) override { fail("disconnected"); }
  void onStringMessage(std::string* bytes, Connection3*, unsigned long) override {
    std::fprintf(stderr, "server says: %s\n", bytes->c_str());
    if (bytes->find("kicked") != std::string::npos) ++hostObeyed_;
  }

  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    switch (id) {
      case msgid::SlotsCatalog: {
        catalogRows_ = static_cast<SlotsCatalog*>(record)->count;
        if (options_.coinValue > 0) setCoinValue();
        SlotsSelectMachine select{options_.machine, 0};
        conn_->sendMessage(msgid::SlotsSelectMachine, &select);
        requestState();
        break;
      }
      case msgid::SlotsMachineLayout:
        checkBet(*static_cast<MachineLayout*>(record));
        break;
      case msgid::SlotsPlayerState:
        onState(*static_cast<SlotsPlayerState*>(record));
        break;
      case msgid::SlotsPing:
        // Answered as the game client does, or the server drops us.
        conn_->sendMessage(msgid::SlotsPing, record);
        break;
      case msgid::SlotsNoticeText:
        fail(static_cast<SlotsNoticeText*>(record)->text);
        break;
      case msgid::SlotsChat: {
        const char* said = static_cast<SlotsChat*>(record)->text;
        if (said && std::strcmp(said, kHostProbe) == 0) ++hostObeyed_;
        break;
      }
      default:
        break;
    }
    return true;
  }

  void printSummary() const {
    double ret = totalBet_ > 0 ? double(totalWon_) / double(totalBet_) : 0.0;
    double hitRate = played_ > 0 ? double(hits_) / double(played_) : 0.0;
    std::printf("catalog=%d\nmachine=%u\nspins=%d\nrefused=%d\ntotal_bet=%lld\ntotal_won=%lld\n"
                "return=%.6f\nhit_rate=%.6f\ncredits=%d\nbankroll=%lld\n",
                catalogRows_, options_.machine, played_, refused_, (long long)totalBet_, (long long)totalWon_,
                ret, hitRate, credits_, (long long)bankroll_);
    std::printf("start_bankroll=%lld\ncoin_value=%u\nlosses_beyond_bet=%d\n", (long long)startBankroll_,
                coinValue_, lossesBeyondBet_);
    if (options_.lobby) std::printf("host_obeyed=%d\n", hostObeyed_);
  }

 private:
  // Host messages are the lobby server's alone: sent on the player's own
  // connection, a kick of oneself and a system chat line must do nothing.
  void probeHostRights() {
    HostKick kick{options_.name.c_str()};
    conn_->sendMessage(msgid::HostKick, &kick);
    HostSystemChat chat{kHostProbe};
    conn_->sendMessage(msgid::HostSystemChat, &chat);
  }

  void requestState() {
    SlotsPlayerState request{};
    request.fieldMask = kStateMask;
    request.text1 = "";
    request.text2 = "";
    conn_->sendMessage(msgid::SlotsPlayerState, &request);
  }

  void setCoinValue() {
    SlotsPlayerState values{};
    values.fieldMask = kSetCoinValue;
    values.coinValue = options_.coinValue;
    values.text1 = "";
    values.text2 = "";
    conn_->sendMessage(msgid::SlotsPlayerState, &values);
  }

  // A bet above the machine's most is refused on every play; the session
  // cannot tell such a refusal from a win equal to the bet, so it stops.
  void checkBet(MachineLayout const& layout) {
    int64_t most = int64_t(layout.maxCoinsPerLine) * std::max<int32_t>(1, layout.layoutLineCount);
    bool tooMuch = options_.lines > 0
                       ? options_.bet > layout.maxCoinsPerLine || options_.lines > layout.layoutLineCount
                       : options_.bet > most;
    if (tooMuch) fail("the bet is more than the machine takes");
  }

  // The server plays a bet exactly when the meter and the bankroll cover it.
  bool canPayBet() const { return cost() <= credits_ && cost() * coinValue_ <= bankroll_; }

  // Credits one play debits: the coins, or the bet per line times the lines.
  int64_t cost() const { return int64_t(options_.bet) * std::max<int32_t>(1, options_.lines); }

  void onState(SlotsPlayerState const& state) {
    int64_t bankroll = bankrollOf(state);
    if (!sawState_) startBankroll_ = bankroll;
    sawState_ = true;
    if (playPending_) {
      // The bankroll moves by (win - bet) x coin value. Whether the play was
      // refused follows from the state before it, not from the move: a win
      // equal to the bet moves nothing either.
      if (couldPay_) {
        int64_t won = (bankroll - bankroll_) / int64_t(coinValue_) + cost();
        ++played_;
        totalBet_ += cost();
        totalWon_ += won;
        hits_ += won > 0;
        lossesBeyondBet_ += won < 0;
      } else {
        ++refused_;
      }
    }
    playPending_ = false;
    bankroll_ = bankroll;
    credits_ = state.credits;
    coinValue_ = state.coinValue > 0 ? uint32_t(state.coinValue) : 1;
    if (played_ + refused_ >= options_.spins) {
      done_ = true;
      return;
    }
    couldPay_ = canPayBet();
    if (!couldPay_ && !refillTried_) {
      refillTried_ = true;
      refillMeter();
      return;
    }
    refillTried_ = false;
    int32_t args[] = {110, 0, options_.bet, options_.lines, options_.word4};
    SlotsPlayerCommand play{static_cast<int16_t>(options_.lines > 0 ? 5 : 3), args};
    conn_->sendMessage(msgid::SlotsPlayerCommand, &play);
    playPending_ = true;
    requestState();
  }

  // Moves as much of the bankroll onto the meter as it can show.
  void refillMeter() {
    int64_t coins = std::min<int64_t>(bankroll_ / coinValue_, std::numeric_limits<int32_t>::max());
    int32_t args[] = {kSetCreditsCommand, int32_t(coins)};
    SlotsPlayerCommand setCredits{2, args};
    conn_->sendMessage(msgid::SlotsPlayerCommand, &setCredits);
    requestState();
  }

  void fail(const char* why) {
    if (done_) return;
    std::fprintf(stderr, "reelclient: %s\n", why);
    failed_ = done_ = true;
  }

  Options options_;
  MessageFactory& factory_;
  Connection3* conn_ = nullptr;
  bool done_ = false, failed_ = false;
  bool playPending_ = false, couldPay_ = false, refillTried_ = false;
  int catalogRows_ = 0, played_ = 0, refused_ = 0, hits_ = 0;
  int64_t totalBet_ = 0, totalWon_ = 0, bankroll_ = 0, startBankroll_ = 0;
  bool sawState_ = false;
  int lossesBeyondBet_ = 0, hostObeyed_ = 0;
  int32_t credits_ = 0;
  uint32_t coinValue_ = 1;
};

// Plays the session; the exit status of the program.
// Runs the framework until the session is done or the time is up.
template <typename Running>
bool runUntilDone(qSh::headlessIFace& platform, Running const& session, uint64_t timeLimitMs) {
  for (uint64_t ms = 0; ms < timeLimitMs && !session.done(); ++ms) {
    platform.advanceTime(1);
    qSh::qApp::app->handleEvent();
  }
  if (!session.done()) std::fprintf(stderr, "reelclient: no answer in time\n");
  return session.done() && !session.failed();
}

// The lobby's part: where it sends the player, or empty when it fails.
std::string goThroughLobby(Options const& options, qSh::headlessIFace& platform, NewConnection3Fn newConnection) {
  LobbySession lobby(options.lobbyOptions, newConnection);
  lobby.start();
  if (!runUntilDone(platform, lobby, kTimeLimitMinimumMs)) return {};
  lobby.printSummary();
  // The lobby closes its own connection for the length of the game.
  lobby.leave();
  return lobby.outcome().gameServer;
}

// Plays the session; the exit status of the program.
int playSession(Options const& options) {
  qSh::qApp::internalInitQShell();
  // The program's own module, so that the servers find the program's folder.
  qSh::qModule* program = qSh::qModule::createForProgram();
  qSh::qApp::app->internalSetAppModule(program, false);
  auto& platform = static_cast<qSh::headlessIFace&>(*qSh::qApp::sys);

  int status = 1;
  qSh::qModule* wirlo = qSh::qModule::load("wirlo");
  auto newConnection = wirlo ? reinterpret_cast<NewConnection3Fn>(wirlo->getEntryPoint("newConnection3")) : nullptr;
  auto cleanup = wirlo ? reinterpret_cast<CleanupFn>(wirlo->getEntryPoint("Cleanup")) : nullptr;
  if (!newConnection || !cleanup) {
    std::fprintf(stderr, "reelclient: the networking library cannot be loaded\n");
  } else {
    std::string gameServer = options.lobby ? goThroughLobby(options, platform, newConnection) : "reelhost";
    if (!gameServer.empty()) {
      MessageFactory factory(reelfaceMessages());
      Session session(options, factory);
      Connection3* conn = newConnection();
      session.start(conn, gameServer);
      uint64_t timeLimitMs = std::max<uint64_t>(kTimeLimitMinimumMs, uint64_t(options.spins) * kTimeLimitPerSpinMs);
      if (runUntilDone(platform, session, timeLimitMs)) {
        session.printSummary();
        status = 0;
      }
      conn->disconnect(0);
      delete conn;
    }
    cleanup();
  }
  if (wirlo) wirlo->release();
  qSh::qApp::app->internalTerminate();
  program->release();
  qSh::qApp::internalTermQShell();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: reelclient [--name N] [--machine ID] [--bet COINS] [--lines N] [--word4 V] [--spins N]"
                 " [--coin-value CENTS] [--seed S] [--user-root DIR]\n"
                 "                  [--lobby SERVER [--game INDEX] [--chat TEXT] [--group NAME] [--friends N]]\n");
    return 2;
  }
  ::setenv("KESTOVAR_BACKEND", "headless", 1);
  if (options.seed) ::setenv("KESTOVAR_REELHOST_SEED", options.seed, 1);
  if (options.userRoot) ::setenv("KESTOVAR_USER_ROOT", options.userRoot, 1);
  try {
    return playSession(options);
  } catch (qSh::qError const& e) {
    std::fprintf(stderr, "%s\n", e.errorText("reelclient:", false, false).c_str());
  } catch (std::exception const& e) {
    std::fprintf(stderr, "reelclient: %s\n", e.what());
  }
  return 1;
}
