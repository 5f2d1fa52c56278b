// A long session of hostile clients: several connections send random
// valid and invalid messages of every kind the server takes (garbage,
// messages cut short or with flipped bytes, host messages and seat
// requests without the lobby's login, second hellos, other players'
// names), change coin values, toggle the forced-outcome switch, send
// free-spin words, leave and come back, while a genuine lobby connection
// seats, squelches and kicks them and a connection that never logs in
// sends game commands. Nothing may crash, the connection that never logged
// in is served nothing, and the money must be exact on both wallets: each
// play moves its wallet by exactly its win minus its bet, and each stored
// bankroll by the wins minus the bets of the real-money plays (and the
// debits a player asked for). Wins are worked out here from the records the
// server had queued, by a model object of the test's own; the free spins a
// player earned are counted here too, per wallet, each at the bet and coin
// value that earned it.

#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SlotsMachine.h"
#include "bankroll.h"
#include "machineFactory.h"
#include "playRules.h"
#include "server_fixture.h"
#include "slotsPlayer.h"

namespace hostile_session_test {

using namespace reelhostNS;

namespace {

constexpr int kSteps = 8000;
constexpr int kPlayers = 4;  // clients that log in under their own names
const std::vector<std::string> kNames = {"ann", "bob", "cyd", "dee", "Guest~1", ""};
// Models of every group whose plays the test can pay out itself: coin and
// line bets, one record a play, no progressive jackpot; 8004 earns free
// spins that its client plays, 7003 has two reel sets, and 4242 is not in
// the catalogue.
constexpr uint32_t kMachines[] = {1001, 1005, 2006, 2046, 3001, 4001, 5001, 6007, 7003, 8004, 4242};
constexpr int kMachineCount = int(std::size(kMachines));
constexpr uint32_t kFreeSpinMachine = 8004;

// A client that answers pings unless told to keep quiet.
class SessionClient : public TestClient {
 public:
  using TestClient::TestClient;
  bool onMessage(int id, void* record, Connection3* conn, unsigned long routingId) override {
    if (id == msgid::SlotsPing && answersPings) this->conn->sendMessage(id, record);
    return TestClient::onMessage(id, record, conn, routingId);
  }
  bool answersPings = true;
};

struct Actor {
  std::string name;  // the name it logs in with
  bool lobby = false;
  bool neverLogsIn = false;
  std::unique_ptr<SessionClient> client;
  Connection3* serverSide = nullptr;  // the server's end of its connection
};

}  // namespace

class HostileSession : public ServerTest {
 protected:
  std::mt19937 random{20261214};
  std::vector<Actor> actors;
  // Per stored name: the wins minus bets (and debits) of real-money plays, in cents.
  std::map<std::string, int64_t> moved;
  std::map<uint32_t, std::unique_ptr<SlotsMachine>> oracles;
  int plays = 0, practicePlays = 0, refusedPlays = 0, freeSpins = 0;
  // The free spins each actor's session has earned, by wallet and model.
  struct Earned {
    Bet bet;
    uint32_t coinValue;
    uint32_t spins;
  };
  struct EarnedKey {
    Actor const* actor;
    bool practice;
    uint32_t machineId;
    auto operator<=>(EarnedKey const&) const = default;
  };
  std::map<EarnedKey, std::deque<Earned>> earned;
  // What reached a connection that never logged in: machines, records, states.
  int strangerServed = 0;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool chance(int percent) { return pick(100) < percent; }
  std::string const& anyName() { return kNames[std::size_t(pick(int(kNames.size())))]; }

  void connect(Actor& actor) {
    std::set<Connection3*> before;
    for (SlotsPlayer* user : server().registry().users()) before.insert(user->connection());
    if (actor.client) strangerServed += served(actor);
    std::erase_if(earned, [&](auto const& entry) { return entry.first.actor == &actor; });
    actor.client = std::make_unique<SessionClient>(factory);
    actor.client->connect("reelhost", actor.lobby ? "#Lobby" : "", actor.lobby ? "RizoDive" : "");
    advance(5);
    actor.serverSide = nullptr;
    for (SlotsPlayer* user : server().registry().users())
      if (user->routingId() == 0 && !before.contains(user->connection())) actor.serverSide = user->connection();
    if (actor.lobby) {
      actor.client->sendBytes(std::string("ZEBRAHOOD", 10));
    } else if (actor.neverLogsIn) {
      // no hello
    } else if (chance(70)) {
      send(actor, msgid::SlotsUser, SlotsUser{0, actor.name.c_str()});
    } else {
      SlotsUser3 user3{};
      user3.userName = actor.name.c_str();
      user3.screenName = chance(50) ? actor.name.c_str() : "";
      send(actor, msgid::SlotsUser3, user3);
    }
    if (!actor.lobby && chance(80))
      send(actor, msgid::SlotsSelectMachine, SlotsSelectMachine{anyMachine(), 0});
  }

  // Machines, records and player states a connection that never logged in
  // received.
  int served(Actor const& actor) const {
    if (!actor.neverLogsIn) return 0;
    return actor.client->count(msgid::SlotsMachineLayout) + actor.client->count(msgid::SlotsSpinRecord) +
           actor.client->count(msgid::SlotsPlayerState);
  }

  // A machine of the list, the model whose client plays its free spins
  // more often than the others so that its spins are earned and played.
  uint32_t anyMachine() { return chance(50) ? kFreeSpinMachine : kMachines[pick(kMachineCount)]; }

  SlotsPlayer* playerOf(Actor const& actor) {
    return actor.serverSide ? server().registry().findByRoute(actor.serverSide, 0) : nullptr;
  }

  // The win of a record as the play pays it, by the test's own model object,
  // and the free spins it earns.
  struct Outcome {
    uint32_t win = 0;
    uint32_t freeSpinsWon = 0;
  };
  Outcome winOf(uint32_t machineId, int reelSet, SpinRecord const& record, Bet const& bet, uint32_t featureFlag,
                bool practice) {
    std::unique_ptr<SlotsMachine>& oracle = oracles[machineId];
    if (!oracle) oracle.reset(newMachine(machineId));
    oracle->selectReelSet(reelSet);
    // The fields the play sets; the rest are as the server's play left them.
    EvaluationContext& context = evaluationContext;
    if (isLineRule(bet.rule)) {
      context.betPerLine = bet.betPerLine;
      context.linesPlayed = bet.lines;
    } else {
      context.coinsBet = bet.coins;
    }
    context.featureFlag = featureFlag;
    context.totalWin = context.topAwardHit = context.progressiveHit = context.freeSpinsWon = 0;
    context.practicePlay = practice;
    oracle->evaluate(&record);
    context.practicePlay = 0;
    context.featureFlag = 0;
    EXPECT_EQ(context.progressiveHit, 0u);
    return {context.totalWin, context.freeSpinsWon};
  }

  // What a message says, as the server will decode it.
  struct Command {
    bool isCommand = false;
    PlayWords words;
  };
  Command commandIn(std::string bytes) {
    Command command;
    int id = 0;
    void* record = factory.decode(&bytes, &id);
    if (record && id == msgid::SlotsPlayerCommand) {
      auto* decoded = static_cast<SlotsPlayerCommand*>(record);
      command.isCommand = decoded->count >= 1;
      command.words = PlayWords::from(decoded->args, decoded->count);
    }
    qSh::qMemory::freeA(record);
    return command;
  }

  // Sends the bytes as the client's connection would and keeps the books
  // of any play or debit they hold, whatever else they are.
  void sendAndKeepBooks(Actor& actor, std::string const& bytes) {
    Command command = commandIn(bytes);
    int32_t code = command.isCommand ? command.words.w[0] : 0;
    if (code == 110)
      play(actor, bytes, command.words);
    else if (code == 102)
      debit(actor, bytes, command.words.w[1]);
    else
      actor.client->sendBytes(bytes);
    advance(5);
  }

  template <typename T>
  std::string encoded(int id, T record) {
    std::string* bytes = factory.encode(&record, id);
    std::string copy = bytes ? *bytes : std::string();
    codecFreeString(bytes);
    return copy;
  }
  template <typename T>
  void send(Actor& actor, int id, T record) {
    sendAndKeepBooks(actor, encoded(id, record));
  }

  // A play is taken when its record comes back; its win is the test's own
  // evaluation of the record at the head of the queue. A free-spin word on
  // a model whose client plays its free spins plays one that this wallet
  // earned, at the bet and coin value that earned it, and debits nothing.
  void play(Actor& actor, std::string const& bytes, PlayWords const& words) {
    SlotsPlayer* before = playerOf(actor);
    bool known = before && before->currentMachine && !before->spinQueue.empty();
    SpinRecord head = known ? before->spinQueue.front() : SpinRecord{};
    uint32_t machineId = known ? before->currentMachine->machineId : 0;
    int reelSet = known ? before->reelSet : 0;
    std::string name = before ? before->userName() : "";
    bool practice = before && before->forcedOutcomes;
    int64_t coinValue = before ? before->coinValue : 0;
    int64_t real = before ? before->realBankroll() : 0;
    int64_t session = before ? before->practiceBankroll() : 0;
    int records = actor.client->count(msgid::SlotsSpinRecord);

    actor.client->sendBytes(bytes);
    advance(5);
    int sent = actor.client->count(msgid::SlotsSpinRecord) - records;
    if (sent == 0) {
      ++refusedPlays;
      return;
    }
    ASSERT_TRUE(known);
    ASSERT_EQ(sent, 1) << machineId;  // these models play one record a play
    std::deque<Earned>& spins = earned[{&actor, practice, machineId}];
    bool freeSpin = betRuleOf(machineId) == BetRule::linesFeatureFlag && words.w[4] != 0 && !spins.empty();
    Bet bet{betRuleOf(machineId)};
    int64_t debit = 0;
    int64_t valuedAt = coinValue;
    if (freeSpin) {
      bet = spins.front().bet;
      valuedAt = spins.front().coinValue;
      if (--spins.front().spins == 0) spins.pop_front();
      ++freeSpins;
    } else if (isLineRule(bet.rule)) {
      bet.betPerLine = uint32_t(words.w[2]);
      bet.lines = uint32_t(words.w[3]);
      debit = int64_t(words.w[2]) * words.w[3];
    } else {
      bet.coins = uint32_t(words.w[2]);
      debit = words.w[2];
    }
    Outcome outcome = winOf(machineId, reelSet, head, bet, freeSpin ? uint32_t(words.w[4]) : 0, practice);
    if (outcome.freeSpinsWon > 0 && betRuleOf(machineId) == BetRule::linesFeatureFlag)
      spins.push_back({bet, uint32_t(valuedAt), outcome.freeSpinsWon});
    int64_t delta = int64_t(outcome.win) * valuedAt - debit * coinValue;
    SlotsPlayer* after = playerOf(actor);
    ASSERT_TRUE(after);
    if (practice) {
      ++practicePlays;
      EXPECT_EQ(after->practiceBankroll(), session + delta) << name;
      delta = 0;
    } else {
      ++plays;
      moved[name] += delta;
    }
    EXPECT_EQ(after->realBankroll(), real + delta) << name;
    uint32_t owed = 0;
    for (Earned const& batch : spins) owed += batch.spins;
    EXPECT_EQ(after->earnedFreeSpins.count(machineId), owed)
        << name << " on " << machineId << (practice ? " practice" : " real") << (freeSpin ? " free" : "")
        << " won " << outcome.freeSpinsWon;
  }

  // A play at a random bet, now and then one the server must refuse.
  void sendPlay(Actor& actor) {
    int32_t first = chance(85) ? 1 + pick(3) : std::vector<int32_t>{0, -1, 6, 1000, INT32_MIN}[std::size_t(pick(5))];
    int32_t lines = chance(90) ? (chance(60) ? 1 : 1 + pick(9)) : pick(2) ? 0 : 99;
    int32_t freeSpinWord = chance(60) ? std::vector<int32_t>{1, -1, 7}[std::size_t(pick(3))] : 0;
    int32_t args[] = {110, pick(3), first, lines, freeSpinWord};
    send(actor, msgid::SlotsPlayerCommand, SlotsPlayerCommand{int16_t(chance(50) ? 5 : 2 + pick(4)), args});
  }

  void askForDebit(Actor& actor) {
    int32_t args[] = {102, pick(21) - 10};
    send(actor, msgid::SlotsPlayerCommand, SlotsPlayerCommand{2, args});
  }

  // Command 102 debits only, and only what the player holds.
  void debit(Actor& actor, std::string const& bytes, int32_t value) {
    SlotsPlayer* p = playerOf(actor);
    int64_t coinValue = p ? p->coinValue : 0;
    bool paid = p && p->isPlaying() && value <= 0 && int64_t(p->credits) + value >= 0 &&
                p->bankroll + value * coinValue >= 0;
    if (paid && !p->forcedOutcomes) moved[p->userName()] += value * coinValue;
    actor.client->sendBytes(bytes);
  }

  void sendState(Actor& actor) {
    SlotsPlayerState state{};
    state.fieldMask = (chance(10) ? 0x80000000u : 0x40000000u) | uint32_t(random() & 0x7FFF);
    if (chance(50)) state.fieldMask |= 0x1;  // the switch
    state.forcedOutcomes = int16_t(pick(2));
    state.coinValue = chance(80) ? std::vector<int32_t>{1, 5, 25, 100, 500}[std::size_t(pick(5))] : int32_t(random());
    state.credits = chance(80) ? pick(3000) : int32_t(random());
    state.bankrollLow = int32_t(random());
    state.bankrollHigh = int32_t(random());
    SlotsPlayer* p = playerOf(actor);
    state.lastMachineId = int16_t(p && p->currentMachine && chance(80) ? p->currentMachine->machineId : 1234);
    state.text1 = state.text2 = "";
    send(actor, msgid::SlotsPlayerState, state);
  }

  void sendCommand(Actor& actor) {
    int32_t code = std::vector<int32_t>{101, 103, 140, 120, 134, 7, -1}[std::size_t(pick(7))];
    int32_t args[] = {code, chance(70) ? pick(3) : int32_t(random()), int32_t(random())};
    send(actor, msgid::SlotsPlayerCommand, SlotsPlayerCommand{int16_t(1 + pick(3)), args});
  }

  // A valid message of a random kind, encoded.
  std::string encodedMessage() {
    std::string text = chance(50) ? "hello\r\nthere\x1b\x07" : anyName();
    const char* s = text.c_str();
    int32_t args[] = {110, 0, 1 + pick(3), 1};
    switch (pick(12)) {
      case 0: return encoded(msgid::SlotsChat, SlotsChat{uint8_t(pick(3)), 0, anyName().c_str(), s});
      case 1: return encoded(msgid::SlotsGroupChat, SlotsGroupChat{0, anyName().c_str(), s});
      case 2: return encoded(msgid::SlotsGroupRequest, SlotsGroupRequest{anyName().c_str(), s});
      case 3: return encoded(msgid::SlotsMsg8004, SlotsMsg8004{anyName().c_str(), uint16_t(random())});
      case 4: return encoded(msgid::SlotsShowAbout, SlotsShowAbout{true});
      case 5: return encoded(msgid::SlotsCatalogRequest, SlotsCatalogRequest{0});
      case 6: return encoded(msgid::SlotsProtocolVersion, SlotsProtocolVersion{int16_t(pick(4))});
      case 7: return encoded(msgid::HostKick, HostKick{anyName().c_str()});
      case 8: return encoded(msgid::HostSystemChat, HostSystemChat{s});
      case 9: return encoded(msgid::SlotsUser, SlotsUser{0, anyName().c_str()});
      case 10: return encoded(msgid::SlotsSelectMachine, SlotsSelectMachine{anyMachine(), 0});
      default: return encoded(msgid::SlotsPlayerCommand, SlotsPlayerCommand{4, args});
    }
  }

  // A message cut short, with flipped bytes, or plain garbage.
  std::string damagedMessage() {
    std::string bytes = encodedMessage();
    switch (pick(3)) {
      case 0: bytes.resize(std::size_t(pick(int(bytes.size()) + 1))); break;
      case 1:
        for (int flips = 1 + pick(4); flips > 0 && !bytes.empty(); --flips)
          bytes[std::size_t(pick(int(bytes.size())))] ^= char(1 << pick(8));
        break;
      default:
        bytes.resize(std::size_t(pick(48)));
        for (char& c : bytes) c = char(random());
    }
    return bytes;
  }

  void seatRequest(Actor& actor) {
    LobbyUserInfoPlayer seat{};
    seat.playername = anyName().c_str();
    seat.address = "localhost";
    seat.host = chance(20);
    seat.squelched = chance(20);
    LobbyUserInfo info{};
    info.requestKey = uint32_t(random());
    info.playerCount = 1;
    info.players = &seat;
    send(actor, msgid::LobbyUserInfo, info);
  }

  void hostMessage(Actor& actor) {
    const char* name = anyName().c_str();
    switch (pick(5)) {
      case 0: send(actor, msgid::HostKick, HostKick{name}); break;
      case 1: send(actor, msgid::HostSquelch, HostSquelch{name, chance(50)}); break;
      case 2: send(actor, msgid::HostSystemChat, HostSystemChat{"the system speaks"}); break;
      case 3: send(actor, msgid::HostExtendWait, HostExtendWait{name, 0}); break;
      default: send(actor, msgid::HostPrivateText, HostPrivateText{name, "host", "psst"});
    }
  }

  void lobbyStep(Actor& lobby) {
    if (chance(50))
      seatRequest(lobby);
    else
      hostMessage(lobby);
    advance(5);
  }

  // A connection that never logs in sends game commands only (no hello
  // among them), until the server drops it for the missing login.
  void strangerStep(Actor& actor) {
    switch (pick(5)) {
      case 0: sendState(actor); break;
      case 1: send(actor, msgid::SlotsSelectMachine, SlotsSelectMachine{anyMachine(), 0}); break;
      case 2: askForDebit(actor); break;
      case 3: sendCommand(actor); break;
      default: sendPlay(actor);
    }
    advance(5);
  }

  void playerStep(Actor& actor) {
    int roll = pick(100);
    if (roll < 40) {
      sendPlay(actor);
    } else if (roll < 52) {
      sendState(actor);
    } else if (roll < 58) {
      send(actor, msgid::SlotsSelectMachine, SlotsSelectMachine{anyMachine(), uint32_t(pick(2))});
    } else if (roll < 62) {
      askForDebit(actor);
    } else if (roll < 68) {
      sendCommand(actor);
    } else if (roll < 76) {
      sendAndKeepBooks(actor, encodedMessage());
    } else if (roll < 88) {
      sendAndKeepBooks(actor, damagedMessage());
    } else if (roll < 90) {
      actor.client->sendBytes(std::string("ZEBRAHOOD", 10));
    } else if (roll < 92) {
      hostMessage(actor);
    } else if (roll == 92) {
      seatRequest(actor);  // without the lobby's login: the connection goes
    } else if (roll < 96) {
      actor.client->answersPings = !actor.client->answersPings;
    } else if (roll < 98) {
      actor.client->conn->disconnect(0);
      actor.client->disconnected = true;
    } else {
      advance(uint32_t(pick(30'000)), 100);  // deadlines, pings and heartbeats
    }
    advance(5);
  }
};

TEST_F(HostileSession, ConservesMoneyAndNeverCrashes) {
  startServer();
  for (int i = 0; i < kPlayers + 3; ++i) {
    Actor actor;
    actor.name = i < kPlayers ? kNames[std::size_t(i)] : anyName();
    actor.lobby = i == kPlayers + 1;
    actor.neverLogsIn = i == kPlayers + 2;
    actors.push_back(std::move(actor));
  }
  for (Actor& actor : actors) connect(actor);
  advance(5001, 50);  // past the wait for the lobby's word

  for (int step = 0; step < kSteps && !HasFatalFailure(); ++step) {
    Actor& actor = actors[std::size_t(pick(int(actors.size())))];
    if (actor.client->disconnected) {
      connect(actor);
      continue;
    }
    if (actor.lobby)
      lobbyStep(actor);
    else if (actor.neverLogsIn)
      strangerStep(actor);
    else
      playerStep(actor);
    if (!actor.client->got.empty() && actor.client->got.size() > 200) {
      strangerServed += served(actor);
      actor.client->clear();
    }
  }
  for (Actor const& actor : actors) strangerServed += served(actor);
  EXPECT_EQ(strangerServed, 0);
  EXPECT_GT(plays + practicePlays, kSteps / 20);
  EXPECT_GT(plays, 0);
  EXPECT_GT(practicePlays, 0);
  EXPECT_GT(refusedPlays, 0);
  EXPECT_GT(freeSpins, 0);

  // Everyone leaves; every record is saved as it goes.
  actors.clear();
  advance(100);
  delete reelhostNS::theServer;
  PlayerDatabaseFile stored(folder.file("reeldata/vantrelslots.db"));
  for (int i = 0; i < kPlayers; ++i) {
    std::string const& name = kNames[std::size_t(i)];
    std::optional<StoredPlayer> record = stored.find(name);
    ASSERT_TRUE(record || moved[name] == 0) << name;
    int64_t bankroll = record ? joinBankroll(record->values[pvBankrollLow], record->values[pvBankrollHigh])
                              : SlotsPlayer::kDefaultBankroll;
    EXPECT_EQ(bankroll, SlotsPlayer::kDefaultBankroll + moved[name]) << name;
  }
}

}  // namespace hostile_session_test
