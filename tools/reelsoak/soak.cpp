#include "soak.h"

#include <algorithm>
#include <deque>

#include "Connection3.h"
#include "SlotsMachine.h"
#include "bankroll.h"
#include "headlessIFace.h"
#include "machineFactory.h"
#include "messageRecords.h"
#include "playEvaluation.h"
#include "playPayment.h"
#include "playerDatabase.h"
#include "qApp.h"
#include "server.h"
#include "slotsPlayer.h"

using namespace reelhostNS;

namespace reelsoak {

namespace {

// Models whose plays cost only their bet and pay only their records: no
// shared meters, no progressive jackpot, no free spins the client plays.
// The clients share them out in turn.
constexpr uint32_t kMachines[] = {1001, 1005, 2006, 2046, 3001, 4001, 5001, 6007};

// The server takes a player without seat information once it has given up
// waiting for the lobby's word.
constexpr uint32_t kSeatWaitMs = 5001;

constexpr uint32_t kStateRequest = 0x8000000E;  // coin value, credits, bankroll
constexpr uint32_t kSetCoinValue = 0x40000002;
// Five cents a credit: the default bankroll then lasts a one-coin player
// hours at the models' returns, however the luck runs.
constexpr int32_t kCoinValue = 5;
constexpr int32_t kSetCreditsCommand = 101;
constexpr int32_t kPlayCommand = 110;
// What a refill puts on the meter, at most.
constexpr int32_t kMeterFill = 10'000;

qSh::headlessIFace& platform() { return qSh::headlessIFace::running(); }

std::string describe(std::string const& who, const char* what, int64_t expected, int64_t found) {
  return who + ": " + what + " " + std::to_string(found) + ", the books say " + std::to_string(expected);
}

}  // namespace

// One player: it plays one coin (or one coin on one line) at a time and
// asks for its state after each play, so that every play is answered by
// the credits and bankroll it left.
class SoakClient final : public ConnectionListener3, public MessageListener3 {
 public:
  SoakClient(MessageFactory& factory, std::string name, uint32_t machineId, SoakFigures& figures)
      : name_(std::move(name)), machineId_(machineId), figures_(figures), model_(newMachine(machineId)) {
    conn_ = Connection3::newConnection();
    conn_->connect("reelhost", this, &factory, this, Connection3::connDefault, 0);
  }
  ~SoakClient() {
    conn_->disconnect(0);
    delete conn_;
  }

  // Chooses the machine once the server has seated the player.
  void tick(uint32_t now) {
    if (phase_ != Phase::waitingForSeat || now - loggedInAt_ < kSeatWaitMs) return;
    SlotsSelectMachine select{machineId_, 0};
    conn_->sendMessage(msgid::SlotsSelectMachine, &select);
    SlotsPlayerState values{};
    values.fieldMask = kSetCoinValue;
    values.coinValue = kCoinValue;
    values.text1 = values.text2 = "";
    conn_->sendMessage(msgid::SlotsPlayerState, &values);
    ask(Phase::readingStart);
  }

  bool seated() const { return phase_ >= Phase::idle; }
  bool waiting() const { return phase_ == Phase::playing || phase_ == Phase::refilling || !seated(); }
  int64_t plays() const { return plays_; }
  void stop() { stopping_ = true; }

  // What the server holds for this player, and what it saved, against the books.
  void check(PlayerDatabaseFile const& database) {
    figures_.bankrollMoved += bankroll_ - startBankroll_;
    SlotsPlayer* player = theServer->registry().findByName(name_);
    if (!player) return problem(name_ + ": the server has no such player");
    if (player->realBankroll() != bankroll_)
      problem(describe(name_, "server's bankroll", bankroll_, player->realBankroll()));
    if (player->credits != credits_) problem(describe(name_, "server's credits", credits_, player->credits));
    std::optional<StoredPlayer> saved = database.find(name_);
    if (!saved) return problem(name_ + ": not in the saved database");
    int64_t savedBankroll = joinBankroll(saved->values[pvBankrollLow], saved->values[pvBankrollHigh]);
    if (savedBankroll != bankroll_) problem(describe(name_, "saved bankroll", bankroll_, savedBankroll));
    if (int32_t(saved->values[pvCredits]) != credits_)
      problem(describe(name_, "saved credits", credits_, int32_t(saved->values[pvCredits])));
  }

  void onConnect(Connection3*, unsigned long, std::string*) override {
    loggedInAt_ = platform().getCurTime();
    SlotsUser user{0, name_.c_str()};
    conn_->sendMessage(msgid::SlotsUser, &user);
    phase_ = Phase::waitingForSeat;
  }
  void onConnectFailed(int) override { problem(name_ + ": cannot connect"); }
  void onDisconnect(int, Connection3*, unsigned long) override {
    ++figures_.dropped;
    problem(name_ + ": the server closed the session");
  }
  void onStringMessage(std::string* bytes, Connection3*, unsigned long) override {
    problem(name_ + ": the server said " + *bytes);
  }
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    switch (id) {
      case msgid::SlotsPing: conn_->sendMessage(id, record); break;
      case msgid::SlotsSpinRecord: records_.push_back(*static_cast<SpinRecord*>(record)); break;
      case msgid::SlotsNoticeText: {
        const char* text = static_cast<SlotsNoticeText*>(record)->text;
        problem(name_ + ": the server noticed " + (text ? text : ""));
        break;
      }
      case msgid::SlotsPlayerState: onState(*static_cast<SlotsPlayerState*>(record)); break;
      default: break;
    }
    return true;
  }

 private:
  enum class Phase { connecting, waitingForSeat, readingStart, idle, playing, refilling };

  void problem(std::string text) { figures_.problems.push_back(std::move(text)); }

  void ask(Phase next) {
    SlotsPlayerState request{};
    request.fieldMask = kStateRequest;
    request.text1 = request.text2 = "";
    conn_->sendMessage(msgid::SlotsPlayerState, &request);
    phase_ = next;
  }

  void onState(SlotsPlayerState const& state) {
    // The answer to a request; the values pushed after a play come again in it.
    if ((state.fieldMask & 0xFFFF) != (kStateRequest & 0xFFFF)) {
      ++pushed_;
      return;
    }
    int64_t bankroll = joinBankroll(uint32_t(state.bankrollLow), uint32_t(state.bankrollHigh));
    if (phase_ == Phase::readingStart) {
      startBankroll_ = bankroll_ = bankroll;
      credits_ = state.credits;
      coinValue_ = uint32_t(std::max(1, state.coinValue));
      if (state.coinValue != kCoinValue) problem(name_ + ": the coin value was not taken");
    } else if (phase_ == Phase::playing) {
      booksOfPlay();
    } else if (phase_ == Phase::refilling) {
      ++figures_.refills;
      credits_ = state.credits;  // a move onto the meter: the bankroll stays
    }
    if (bankroll != bankroll_) problem(describe(name_, "bankroll", bankroll_, bankroll));
    if (state.credits != credits_) problem(describe(name_, "credits", credits_, state.credits));
    bankroll_ = bankroll;
    credits_ = state.credits;
    next();
  }

  // The play just answered: one coin debited and the win of the record at
  // the head of the queue (with the spins it starts) paid, at the coin value.
  void booksOfPlay() {
    if (pushed_ != 1 || records_.empty()) return problem(name_ + ": a play was refused");
    int32_t args[] = {kPlayCommand, 0, 1, lines(), 0};
    PlayWords words = PlayWords::from(args, int(std::size(args)));
    std::optional<Bet> bet = betOfWords(machineId_, words, model_->maxBet, model_->lineCount);
    if (!bet) return problem(name_ + ": the books cannot take a bet of one");
    SpinRecord record = takeRecord();
    EvaluationContext& context = evaluationContext;
    applyBet(context, *bet, words);
    startEvaluation(context, false);
    model_->evaluate(&record);
    FollowingSpins following = playFollowingSpins(*model_, record, context.totalWin, [&](SpinRecord& next) {
      if (records_.empty()) return false;
      next = takeRecord();
      return true;
    });
    const int64_t win = following.win;
    ++plays_;
    ++figures_.plays;
    figures_.betCents += bet->debit * coinValue_;
    figures_.wonCents += win * coinValue_;
    credits_ -= int32_t(bet->debit);
    // A big win or a top award goes to the bankroll alone (payWin).
    bool onTheMeter = (win < kBankrollWinThreshold && !context.topAwardHit) || following.played;
    if (onTheMeter) credits_ += int32_t(win);
    bankroll_ += (win - bet->debit) * coinValue_;
  }

  SpinRecord takeRecord() {
    SpinRecord record = records_.front();
    records_.pop_front();
    return record;
  }

  int32_t lines() const { return isLineRule(betRuleOf(machineId_)) ? 1 : 0; }

  void next() {
    pushed_ = 0;
    if (stopping_) {
      phase_ = Phase::idle;
    } else if (credits_ < 1 || bankroll_ < coinValue_) {
      if (phase_ == Phase::refilling || bankroll_ < coinValue_) {
        problem(name_ + ": out of money");
        phase_ = Phase::idle;
        return;
      }
      int32_t args[] = {kSetCreditsCommand, int32_t(std::min<int64_t>(bankroll_ / coinValue_, kMeterFill))};
      SlotsPlayerCommand fill{2, args};
      conn_->sendMessage(msgid::SlotsPlayerCommand, &fill);
      ask(Phase::refilling);
    } else {
      int32_t args[] = {kPlayCommand, 0, 1, lines(), 0};
      SlotsPlayerCommand play{int16_t(std::size(args)), args};
      conn_->sendMessage(msgid::SlotsPlayerCommand, &play);
      ask(Phase::playing);
    }
  }

  std::string name_;
  uint32_t machineId_;
  SoakFigures& figures_;
  std::unique_ptr<SlotsMachine> model_;
  Connection3* conn_ = nullptr;
  Phase phase_ = Phase::connecting;
  uint32_t loggedInAt_ = 0;
  bool stopping_ = false;
  std::deque<SpinRecord> records_;  // sent and not yet played, oldest first
  int pushed_ = 0;                  // states pushed since the last request
  int64_t plays_ = 0;
  int64_t startBankroll_ = 0, bankroll_ = 0;
  int32_t credits_ = 0;
  uint32_t coinValue_ = 1;
};

Soak::Soak(int clients) : factory_(reelhostMessages()) {
  for (int i = 0; i < clients; ++i) {
    uint32_t machine = kMachines[std::size_t(i) % std::size(kMachines)];
    clients_.push_back(std::make_unique<SoakClient>(factory_, "soak" + std::to_string(i), machine, figures_));
  }
}

Soak::~Soak() = default;

void Soak::pass(uint32_t ms) {
  platform().advanceTime(ms);
  qSh::qApp::app->handleEvent();
  uint32_t now = platform().getCurTime();
  for (auto& client : clients_) client->tick(now);
}

bool Soak::seated() const {
  return std::all_of(clients_.begin(), clients_.end(), [](auto const& client) { return client->seated(); });
}

int64_t Soak::fewestPlays() const {
  int64_t fewest = INT64_MAX;
  for (auto const& client : clients_) fewest = std::min(fewest, client->plays());
  return clients_.empty() ? 0 : fewest;
}

void Soak::stopPlaying() {
  for (auto& client : clients_) client->stop();
}

bool Soak::settled() const {
  return std::none_of(clients_.begin(), clients_.end(), [](auto const& client) { return client->waiting(); });
}

SoakFigures Soak::check() {
  // Read afresh from the disk: what the server saved, not what it holds.
  PlayerDatabaseFile saved(theServer->database().path());
  for (auto& client : clients_) client->check(saved);
  return figures_;
}

}  // namespace reelsoak
