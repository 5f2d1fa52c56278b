// The game side of a player: its machine, the spin records drawn ahead of
// play, and the play command.

#include "slotsPlayer.h"

#include <algorithm>

#include "Connection3.h"
#include "SlotsMachine.h"
#include "bankroll.h"
#include "groupSevenMachines.h"
#include "machineFactory.h"
#include "playEvaluation.h"
#include "playPayment.h"
#include "playerRegistry.h"
#include "qMemory.h"
#include "serverMeters.h"
#include "videoModels.h"

namespace reelhostNS {

bool SlotsPlayer::send(int id, void* record) {
  return connection() != nullptr && connection()->sendMessage(id, record, routingId());
}

void SlotsPlayer::createMachine(uint32_t machineId) {
  // The old machine is destroyed before the new one is built. spinQueue is left alone: if the key
  // in play has changed, play refuses that queue until refillSpinQueue parks or drops it.
  currentMachine.reset();
  currentMachine.reset(newMachine(machineId));
  if (currentMachine) currentMachine->sharedMeters = &serverMeters();
  reelSet = 0;
  carried_.clear();
}

SlotsPlayer::QueueKey SlotsPlayer::keyInPlay() const {
  return {currentMachineId(), reelSet, forcedOutcomes};
}

bool SlotsPlayer::queueIsStale() const { return queueKey_ != keyInPlay(); }

uint32_t SlotsPlayer::currentMachineId() const {
  return currentMachine ? currentMachine->machineId : 0;
}

SpinRecord* SlotsPlayer::queueSpinRecord() {
  // spin gets the address of a local copy, so spinCount cannot be changed through it.
  int32_t count = int32_t(spinCount);
  SpinRecord* record = currentMachine->spin(forcedOutcomes, &count);
  if (!record) return nullptr;
  record->sequence = int32_t(spinSequence++);
  spinQueue.push_back(*record);
  return record;
}

void SlotsPlayer::drawAndSendSpinRecord() {
  SpinRecord* record = queueSpinRecord();
  if (!record) return;
  send(msgid::SlotsSpinRecord, record);
  qSh::qMemory::free(record);
}

// Parks the old queue, takes back the one parked for the key in play, if any, and draws only what
// is lacking. A redraw for an unchanged real-money key so finds its own records again: for a count
// of 10, records numbered 0 to 9 are sent again as 10 to 19 and nothing is drawn, while a parked
// queue of 4 gets 6 fresh ones.
void SlotsPlayer::refillSpinQueue(int count) {
  // Practice records carry no money: only real-money queues are kept.
  if (!queueKey_.forced && queueKey_.machineId != 0 && !spinQueue.empty())
    parkedQueues_[queueKey_] = std::move(spinQueue);
  // A moved-from deque has no guaranteed content, so it is emptied; this also drops practice
  // records.
  spinQueue.clear();
  queueKey_ = keyInPlay();
  if (auto parked = parkedQueues_.find(queueKey_); parked != parkedQueues_.end()) {
    spinQueue = std::move(parked->second);
    parkedQueues_.erase(parked);
  }
  for (SpinRecord& record : spinQueue) {
    record.sequence = int32_t(spinSequence++);
    send(msgid::SlotsSpinRecord, &record);
  }
  // A negative count is raised to 0 first; converted straight to size_t it would be huge.
  while (spinQueue.size() < std::size_t(std::max(count, 0))) {
    std::size_t before = spinQueue.size();
    drawAndSendSpinRecord();
    if (spinQueue.size() == before) break;  // no memory for a record
  }
}

bool SlotsPlayer::takeOldestSpinRecord(SpinRecord& out) {
  if (spinQueue.empty()) return false;
  out = spinQueue.front();
  spinQueue.pop_front();
  return true;
}

// Settles the bet first, then exchanges one queued record for a new one, then evaluates and pays.
// A free spin takes its lines and bet per line from the play that earned it, not from the client's
// words, and skips checkBet and the debit.
std::optional<PlayResult> SlotsPlayer::play(const int32_t* args, int count) {
  // Every refusal comes before the queue moves: a refused play leaves it
  // exactly as it was.
  if (!currentMachine || spinQueue.empty() || queueIsStale()) return std::nullopt;
  SlotsMachine& machine = *currentMachine;
  PlayWords words = PlayWords::from(args, count);
  bool clientFreeSpins = betRuleOf(machine.machineId) == BetRule::linesFeatureFlag;
  std::optional<EarnedFreeSpins::SpinBet> freeSpin;
  // The spin is not used up yet: take does that below, after the last refusal.
  if (clientFreeSpins && words.w[4] != 0) freeSpin = earnedFreeSpins.next(machine.machineId);
  std::optional<Bet> bet = freeSpin ? Bet{BetRule::linesFeatureFlag, 0, freeSpin->betPerLine, freeSpin->lines, 0}
                                    : checkBet(machine.machineId, words, machine.maxBet, machine.lineCount, *this);
  if (!bet) return std::nullopt;
  // 40 credits won on a spin earned at 25 cents are worth 1,000 cents, even if the coin value is
  // now 100.
  uint32_t valuedAt = freeSpin ? freeSpin->coinValue : coinValue;

  // Drawing before taking keeps the queue's length: ten records become eleven, then ten. If the
  // draw fails, the oldest record is still there, as the queue was not empty.
  drawAndSendSpinRecord();
  SpinRecord record{};
  if (!takeOldestSpinRecord(record)) return std::nullopt;

  EvaluationContext& context = evaluationContext;
  applyBet(context, *bet, words);
  if (freeSpin) {
    earnedFreeSpins.take(machine.machineId);
    context.featureFlag = uint32_t(words.w[4]);
  } else {
    debitBet(*this, *bet);
  }
  startEvaluation(context, forcedOutcomes);
  // Model 7001's shared meters grow by the server's rule from real-money
  // plays; practice plays leave them alone.
  auto* miniGamesModel = dynamic_cast<mchN7001*>(&machine);
  if (miniGamesModel && !forcedOutcomes) miniGamesModel->recordPlay(uint32_t(bet->debit));
  machine.evaluate(&record);
  ++spinCount;
  // Spins won during a free spin inherit its coin value, not the one now in force.
  if (clientFreeSpins)
    earnedFreeSpins.add(machine.machineId, {bet->betPerLine, bet->lines, valuedAt}, context.freeSpinsWon);

  PlayResult result;
  result.win = context.totalWin;
  result.freeSpin = freeSpin.has_value();
  result.coinValue = valuedAt;
  if (miniGamesModel) result.win += miniGamesModel->payClaimedMeters(words.w[4], forcedOutcomes);
  // The win so far goes in and the new total comes back, so it is assigned below, not added. Each
  // further spin also draws one record before taking the oldest.
  FollowingSpins following = playFollowingSpins(machine, record, result.win, [&](SpinRecord& next) {
    drawAndSendSpinRecord();
    return takeOldestSpinRecord(next);
  });
  result.win = following.win;
  result.playedFreeSpins = following.played;
  context.practicePlay = 0;
  result.topAward = context.topAwardHit != 0;
  result.progressiveHit = context.progressiveHit != 0;
  result.progressiveAmount = result.progressiveHit ? context.progressiveAmount : 0;
  // Comes last, when the win includes the claimed meters and the following spins.
  payWin(*this, result);
  return result;
}

void SlotsPlayer::queuePresetSpin(int32_t argument) {
  auto* model = dynamic_cast<mchN7001*>(currentMachine.get());
  if (!model) return;
  // Made before the queue is emptied, so a null result leaves the queue as it was.
  SpinRecord* preset = model->makePresetSpin(argument);
  if (!preset) return;
  spinQueue.clear();
  preset->sequence = int32_t(spinSequence++);
  spinQueue.push_back(*preset);
  send(msgid::SlotsSpinRecord, preset);
  qSh::qMemory::free(preset);
  for (int i = 0; i < 9; ++i) drawAndSendSpinRecord();
}

void SlotsPlayer::playAndAnnounce(PlayerRegistry& registry, const int32_t* args, int count) {
  std::optional<PlayResult> result = play(args, count);
  if (!result) return;
  // The server is the authority on money: after every play the client's
  // credit and bankroll meters take these values.
  SlotsPlayerState state{};
  state.fieldMask = 0x4000000C;  // credits and bankroll values
  // The credits are those of the wallet in play, while both bankrolls are sent in either mode.
  state.credits = credits;
  BankrollHalves real = splitBankroll(realBankroll());
  BankrollHalves practice = splitBankroll(practiceBankroll());
  state.bankrollLow = int32_t(real.low);
  state.bankrollHigh = int32_t(real.high);
  state.altBankrollLow = int32_t(practice.low);
  state.altBankrollHigh = int32_t(practice.high);
  state.text1 = "";
  state.text2 = "";
  send(msgid::SlotsPlayerState, &state);
  if (!result->progressiveHit) return;
  SlotsMachine& machine = *currentMachine;
  int16_t modelId = int16_t(machine.machineId);
  int32_t base = int32_t(machine.getProgressiveBase());
  // A practice hit leaves the shared meter running: the winner's meter
  // goes on from the amount shown, and nobody else hears of it.
  int32_t amount = int32_t(result->progressiveAmount);
  // With a base of 50,000 and a hit of 120,000, a real play sends 50,000 and 120,000, a practice
  // play 120,000 twice.
  SlotsProgressiveValue value{modelId, 0, forcedOutcomes ? amount : base, amount};
  send(msgid::SlotsProgressiveValue, &value);
  if (forcedOutcomes) return;

  // news points into this string, so it must outlive the loop that sends it.
  std::string winner = userName().substr(0, 255);
  SlotsJackpotHit news{modelId, base, winner.c_str()};
  for (SlotsPlayer* other : registry.users())
    if (other != this && other->connection() && other->currentMachine &&
        other->currentMachine->machineId == machine.machineId)
      other->send(msgid::SlotsJackpotHit, &news);
}

}  // namespace reelhostNS
