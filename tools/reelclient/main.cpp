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
// The machine played is the one asked for (1001 when none is); a machine
// that the server's catalogue does not list is refused before anything is
// played.
//
// A long session plays at a small coin value and moves the bankroll onto
// the credit meter whenever the meter cannot pay the next bet.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <exception>
#include <limits>
#include <optional>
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

constexpr uint32_t kDefaultMachine = 1001;

struct Options {
  std::string name = "reelclient";
  std::optional<uint32_t> machine;  // none: the lobby game's first machine, or kDefaultMachine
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

constexpr char kUsage[] =
    "usage: reelclient [--name N] [--machine ID] [--bet COINS] [--lines N] [--word4 V] [--spins N]"
    " [--coin-value CENTS] [--seed S] [--user-root DIR]\n"
    "                  [--lobby SERVER [--game INDEX] [--chat TEXT] [--group NAME] [--friends N]]\n";

// A whole decimal number within [low, high]; nothing else is one.
template <typename T>
bool numberIn(const char* text, int64_t low, int64_t high, T& out) {
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text)) || *end != '\0' || errno == ERANGE ||
      value < low || value > high)
    return false;
  out = static_cast<T>(value);
  return true;
}

enum class Parsed { run, help, bad };

constexpr const char* kOptionNames[] = {"--name",  "--machine", "--bet",       "--lines", "--word4",
                                        "--spins", "--coin-value", "--seed", "--user-root", "--lobby",
                                        "--game",  "--chat",    "--group",     "--friends"};

// Reads a number option's value into `out`; the reason it cannot be taken, or empty.
template <typename T>
std::string numberFor(std::string const& arg, const char* value, int64_t low, int64_t high, T& out) {
  if (numberIn(value, low, high, out)) return {};
  return arg + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + value + "'";
}

// Reads one option's value into the options; the reason it cannot be taken,
// or empty.
std::string takeValue(std::string const& arg, const char* value, Options& options) {
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  if (arg == "--machine") {
    uint32_t machine = 0;
    std::string why = numberFor(arg, value, 1, 0xFFFFFFFF, machine);
    if (why.empty()) options.machine = machine;
    return why;
  }
  if (arg == "--bet") return numberFor(arg, value, 1, kMost, options.bet);
  if (arg == "--lines") return numberFor(arg, value, 0, kMost, options.lines);
  if (arg == "--word4") return numberFor(arg, value, std::numeric_limits<int32_t>::min(), kMost, options.word4);
  if (arg == "--spins") return numberFor(arg, value, 0, kMost, options.spins);
  if (arg == "--coin-value") return numberFor(arg, value, 0, kMost, options.coinValue);
  if (arg == "--game") return numberFor(arg, value, 0, kMost, options.lobbyOptions.game);
  if (arg == "--friends") return numberFor(arg, value, 0, 50, options.lobbyOptions.friends);
  if (arg == "--name") options.name = value;
  else if (arg == "--seed") options.seed = value;
  else if (arg == "--user-root") options.userRoot = value;
  else if (arg == "--lobby") options.lobby = true, options.lobbyOptions.server = value;
  else if (arg == "--chat") options.lobbyOptions.chat = value;
  else if (arg == "--group") options.lobbyOptions.group = value;
  return {};
}

Parsed parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") return Parsed::help;
    if (std::find(std::begin(kOptionNames), std::end(kOptionNames), arg) == std::end(kOptionNames)) {
      std::fprintf(stderr, "reelclient: unknown option %s\n", arg.c_str());
      return Parsed::bad;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "reelclient: %s needs a value\n", arg.c_str());
      return Parsed::bad;
    }
    const char* value = argv[++i];
    if (std::string why = takeValue(arg, value, options); !why.empty()) {
      std::fprintf(stderr, "reelclient: %s\n", why.c_str());
      return Parsed::bad;
    }
  }
  options.lobbyOptions.name = options.name;
  return Parsed::run;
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
        auto const& catalog = *static_cast<SlotsCatalog*>(record);
        catalogRows_ = catalog.count;
        std::string refusal;
        std::optional<uint32_t> machine = chooseMachine(catalog, refusal);
        if (!machine) {
          fail(refusal.c_str());
          break;
        }
        machine_ = *machine;
        if (options_.coinValue > 0) setCoinValue();
        SlotsSelectMachine select{machine_, 0};
        conn_->sendMessage(msgid::SlotsSelectMachine, &select);
        requestState();
        break;
      }
      case msgid::SlotsMachineLayout:
        checkBet(*static_cast<MachineLayout*>(record));
        break;
      case msgid::SlotsPlayerState: {
        // The session follows the answers to its own requests; the credits
        // and bankroll the server sends after each play come again in them.
        auto const& state = *static_cast<SlotsPlayerState*>(record);
        if ((state.fieldMask & 0xFFFF) == (kStateMask & 0xFFFF)) onState(state);
        break;
      }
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
                catalogRows_, machine_, played_, refused_, (long long)totalBet_, (long long)totalWon_,
                ret, hitRate, credits_, (long long)bankroll_);
    std::printf("start_bankroll=%lld\ncoin_value=%u\nlosses_beyond_bet=%d\n", (long long)startBankroll_,
                coinValue_, lossesBeyondBet_);
    if (options_.lobby) std::printf("host_obeyed=%d\n", hostObeyed_);
  }

 private:
  // The machine asked for (or the default) when the catalogue lists it;
  // nothing, with the refusal, when it does not.
  std::optional<uint32_t> chooseMachine(SlotsCatalog const& catalog, std::string& refusal) const {
    uint32_t asked = options_.machine.value_or(kDefaultMachine);
    for (int i = 0; i < catalog.count; ++i)
      if (catalog.entries[i].machineId == asked) return asked;
    refusal = "machine " + std::to_string(asked) + " is not in the game server's catalogue";
    return std::nullopt;
  }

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

  void fail(std::string const& why) { fail(why.c_str()); }
  void fail(const char* why) {
    if (done_) return;
    std::fprintf(stderr, "reelclient: %s\n", why);
    failed_ = done_ = true;
  }

  Options options_;
  MessageFactory& factory_;
  uint32_t machine_ = 0;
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

// The lobby's part: where it sends the player, or nothing when it fails.
std::optional<LobbyOutcome> goThroughLobby(Options const& options, qSh::headlessIFace& platform,
                                           NewConnection3Fn newConnection) {
  LobbySession lobby(options.lobbyOptions, newConnection);
  lobby.start();
  if (!runUntilDone(platform, lobby, kTimeLimitMinimumMs)) return std::nullopt;
  lobby.printSummary();
  // The lobby closes its own connection for the length of the game.
  lobby.leave();
  return lobby.outcome();
}

// Plays the session; the exit status of the program.
int playSession(Options const& options) {
  qSh::qApp::internalInitQShell();
  // The program's own module, so that the servers find the program's folder.
  qSh::qModule* program = qSh::qModule::createForProgram();
  qSh::qApp::app->internalSetAppModule(program, false);
  auto& platform = qSh::headlessIFace::running();

  int status = 1;
  qSh::qModule* wirlo = qSh::qModule::load("wirlo");
  auto newConnection = wirlo ? reinterpret_cast<NewConnection3Fn>(wirlo->getEntryPoint("newConnection3")) : nullptr;
  auto cleanup = wirlo ? reinterpret_cast<CleanupFn>(wirlo->getEntryPoint("Cleanup")) : nullptr;
  if (!newConnection || !cleanup) {
    std::fprintf(stderr, "reelclient: the networking library cannot be loaded\n");
  } else {
    std::optional<LobbyOutcome> lobby;
    if (options.lobby) lobby = goThroughLobby(options, platform, newConnection);
    std::string gameServer = !options.lobby ? "reelhost" : lobby ? lobby->gameServer : "";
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
  switch (parse(argc, argv, options)) {
    case Parsed::help:
      std::fputs(kUsage, stdout);
      return 0;
    case Parsed::bad:
      std::fputs(kUsage, stderr);
      return 2;
    case Parsed::run:
      break;
  }
  qSh::headlessIFace::choose();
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
