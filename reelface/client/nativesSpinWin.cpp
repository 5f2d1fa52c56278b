#include "nativesSpinWin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "SlotsMachine.h"
#include "clientState.h"
#include "machineFactory.h"
#include "nativeIndex.h"
#include "playEvaluation.h"
#include "scriptRuntime.h"

namespace reelfaceNS {

namespace {

struct SpinEvaluation {
  uint32_t win = 0;
  std::vector<std::pair<uint32_t, uint32_t>> payingLines;  // line index, win
  std::vector<uint32_t> payingReels;  // of each paying line: bit r for the cell of reel r that paid
  uint32_t features[8] = {};
  std::vector<uint32_t> steps;
  bool awaitsChoices = false;  // the first record's win depends on the player's bonus choices
  int8_t movedStops[5] = {};  // of each reel in the first record: the stop it rests on, from the record's
  uint16_t featureCells = 0;  // of the first record: the cells that paid or won a feature off the lines
  int32_t jackpotLine = -1;   // the pay line the first record won the progressive jackpot on, -1 for none
  uint32_t coinValue = 0;     // cents a credit of the play's win: an earned free spin's is the coin value it was earned at
  // Of each record the play takes, from its first: the strips it rests on
  // and the reels held through it (bit r for reel r), as the model reports.
  std::vector<uint8_t> recordStrips, recordHeldReels;
  // The model's second strips, when a record rests on them: each reel's
  // stops, their symbols and the pictures the layout gives them.
  SecondStrips secondStrips;
};

SpinEvaluation& lastEvaluation() {
  static SpinEvaluation evaluation;
  return evaluation;
}

constexpr int32_t kNotEvaluated = -1;
constexpr uint32_t kMaxCommandWords = 256;
constexpr uint32_t kMaxBonusCommandWords = 8;

// The reels whose cells on the line paid, as the model reports them: the
// cells of the pay row that matched (both of a line paying both ways), or
// for the models whose pay is written in code the cells the pay stands on.
uint32_t payingReelsOf(reelhostNS::EvaluationContext const& context, uint32_t line, int reels) {
  uint32_t all = (1u << std::clamp(reels, 0, 5)) - 1;
  return line < std::size(context.linePayingReels) ? context.linePayingReels[line] & all : 0;
}

// A step of a range: its index from the range's first step, none outside
// the range's `size` steps.
std::optional<size_t> stepIndex(int32_t step, int32_t first, int32_t size) {
  int64_t index = int64_t(first) - step;
  return index >= 0 && index < size ? std::optional<size_t>(size_t(index)) : std::nullopt;
}

// Steps about the reels' strips; none for another step.
std::optional<uint32_t> stripStep(SpinEvaluation const& evaluation, int32_t step) {
  auto at = [](std::vector<uint8_t> const& values, size_t k) { return k < values.size() ? uint32_t(values[k]) : 0u; };
  if (auto k = stepIndex(step, spinStep::kFirstRecordStrips, spinStep::kRecordRange)) return at(evaluation.recordStrips, *k);
  if (auto k = stepIndex(step, spinStep::kFirstHeldReels, spinStep::kRecordRange)) return at(evaluation.recordHeldReels, *k);
  auto const& reels = evaluation.secondStrips;
  if (auto reel = stepIndex(step, spinStep::kFirstSecondLength, spinStep::kRecordRange))
    return *reel < reels.size() ? uint32_t(reels[*reel].size()) : 0u;
  for (int32_t first : {spinStep::kFirstSecondSymbol, spinStep::kFirstSecondPicture}) {
    auto index = stepIndex(step, first, 5 * spinStep::kStopRange);
    if (!index) continue;
    size_t reel = *index / spinStep::kStopRange, stop = *index % spinStep::kStopRange;
    if (reel >= reels.size() || stop >= reels[reel].size()) return first == spinStep::kFirstSecondSymbol ? 0u : uint32_t(-1);
    auto [symbol, picture] = reels[reel][stop];
    return uint32_t(first == spinStep::kFirstSecondSymbol ? symbol : picture);
  }
  return std::nullopt;
}

// A command's words from script memory (their count in argument word
// `countWord`, their reference in the next); no words when the call passed
// fewer arguments than those two, whatever an earlier call left in the
// words; none when they lie outside the script's memory.
std::optional<std::vector<int32_t>> commandWords(ScriptRuntime& runtime, uint32_t argumentCount, uint32_t countWord,
                                                 uint32_t most) {
  if (argumentCount < countWord + 1) return std::vector<int32_t>{};
  uint32_t count = std::min(runtime.arg(countWord), most);
  std::span<uint8_t> bytes = runtime.rtResolveRef(runtime.arg(countWord + 1));
  if (count != 0 && bytes.size() < count * 4) return std::nullopt;
  std::vector<int32_t> words(count);
  if (count) std::memcpy(words.data(), bytes.data(), count * 4);
  return words;
}

}  // namespace

SecondStrips secondStripsOf(reelhostNS::SlotsMachine const& machine) {
  SecondStrips reels;
  if (!machine.secondStrips) return reels;
  for (int reel = 0; reel < machine.reelCount; ++reel) {
    auto& stops = reels.emplace_back();
    for (uint32_t stop = 0; stop < machine.reelLengths[reel]; ++stop) {
      uint32_t symbol = machine.secondStrips[uint32_t(reel) * machine.stripStride + stop].symbolBits;
      uint16_t picture = machine.symbolPicture(symbol);
      stops.emplace_back(int32_t(symbol), picture == 0xFFFF ? -1 : int32_t(picture));
    }
  }
  return reels;
}

std::pair<bool, uint32_t> carriedValueKey() {
  ClientModule const& m = clientModule();
  return {m.player.forcedOutcomes != 0, m.vars.get(mvCoinValue)};
}

void keepEvaluatedCarriedValue() {
  ClientModule& m = clientModule();
  if (!m.evaluatedCarriedValue) return;
  m.carriedValues[carriedValueKey()] = *m.evaluatedCarriedValue;
  m.evaluatedCarriedValue.reset();
}

reelhostNS::EarnedFreeSpins& earnedFreeSpins() {
  ClientModule& m = clientModule();
  auto& earned = m.earnedFreeSpins[m.player.forcedOutcomes != 0 ? 1 : 0];
  if (!earned) earned = std::make_unique<reelhostNS::EarnedFreeSpins>();
  return *earned;
}

void keepEvaluatedEarnedFreeSpins() {
  ClientModule& m = clientModule();
  if (!m.evaluatedEarnedFreeSpins) return;
  earnedFreeSpins() = std::move(*m.evaluatedEarnedFreeSpins);
  m.evaluatedEarnedFreeSpins.reset();
}

namespace spinWinNatives {

void evaluateSpinWin(ScriptRuntime& runtime) {
  using namespace reelhostNS;
  // The count is read before the result takes its word.
  uint32_t const argumentCount = runtime.arg(ScriptRuntime::kCountWord);
  runtime.setResult(static_cast<uint32_t>(kNotEvaluated));
  // A play not evaluated shows nothing of the play before it.
  lastEvaluation() = SpinEvaluation{};
  ClientModule& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  auto words = commandWords(runtime, argumentCount, 1, kMaxCommandWords);
  if (!words) return runtime.rtFailRun("Client native 63: the play command's words lie outside the script's memory");
  // A bonus choice the player has not made yet, evaluated as if it followed those made.
  auto choice = commandWords(runtime, argumentCount, 3, kMaxBonusCommandWords);
  if (!choice) return runtime.rtFailRun("Client native 63: the bonus choice's words lie outside the script's memory");
  if (!row) return;
  // A fresh model each time: the evaluation depends on the records and the
  // bet alone, never on what an earlier attempt left in the model.
  std::unique_ptr<SlotsMachine> machine(newMachine(row->machineId));
  if (!machine || machine->machineId != row->machineId) return;
  // The model starts from what the player built up on it, as the server's does.
  m.evaluatedCarriedValue.reset();
  auto carried = m.carriedValues.find(carriedValueKey());
  if (carried != m.carriedValues.end()) machine->setCarriedValue(carried->second);
  for (std::vector<int32_t> const& command : m.bonusCommands) machine->handleBonusRequest(command.data(), int(command.size()));
  if (!choice->empty()) machine->handleBonusRequest(choice->data(), int(choice->size()));
  // Some models draw a number while evaluating; the client's generator is
  // its own, never the server's.
  if (!machineRandom) startMachineRandom(1);
  PlayWords play = PlayWords::from(words->data(), int(words->size()));
  std::optional<Bet> bet = betOfWords(row->machineId, play, machine->maxBet, machine->lineCount);
  // A play with the free-spin word, while the player has a free spin
  // earned on the machine, is that free spin, at the bet that earned it.
  bool clientFreeSpins = betRuleOf(row->machineId) == BetRule::linesFeatureFlag;
  EarnedFreeSpins earned = earnedFreeSpins();
  std::optional<EarnedFreeSpins::SpinBet> freeSpin;
  if (clientFreeSpins && play.w[4] != 0) freeSpin = earned.next(row->machineId);
  if (freeSpin) bet = Bet{BetRule::linesFeatureFlag, 0, freeSpin->betPerLine, freeSpin->lines, 0};
  if (!bet) return;
  uint32_t coinValue = freeSpin ? freeSpin->coinValue : m.vars.get(mvCoinValue);

  EvaluationContext& context = evaluationContext;
  size_t taken = 0;
  bool missing = false;
  SpinEvaluation evaluation;
  auto next = [&](SpinRecord& record) {
    // Each record after the second follows a step of the run: its win is in the context.
    if (taken >= 2) evaluation.steps.push_back(context.totalWin);
    if (taken >= m.results.size()) {
      missing = true;
      return false;
    }
    record = m.results[taken++];
    return true;
  };
  SpinRecord record{};
  if (!next(record)) return;
  applyBet(context, *bet, play);
  if (freeSpin) context.featureFlag = uint32_t(play.w[4]);
  // Evaluated as a practice play: a progressive hit leaves the jackpot's
  // clock alone (the server's hit restarts it, and pays the amount).
  startEvaluation(context, true);
  machine->evaluate(&record);
  if (clientFreeSpins) {
    if (freeSpin) earned.take(row->machineId);
    earned.add(row->machineId, {bet->betPerLine, bet->lines, coinValue}, context.freeSpinsWon);
  }
  std::copy(std::begin(context.movedStops), std::end(context.movedStops), evaluation.movedStops);
  evaluation.featureCells = context.featureCells;
  evaluation.awaitsChoices = context.bonusChoicesUsed != 0;
  if (context.progressiveHit && context.progressiveLine >= 0 && context.progressiveLine < int(kMaxLineWins))
    evaluation.jackpotLine = context.progressiveLine;
  std::vector<uint32_t> lineWins(std::begin(context.lineWins), std::end(context.lineWins));
  // A machine of one pay line pays what it shows on that line, though its
  // model keeps no line wins: the record's win is the line's.
  bool noLineWins = std::all_of(lineWins.begin(), lineWins.end(), [](uint32_t w) { return w == 0; });
  if (machine->lineCount <= 1 && machine->reelCount < 5 && noLineWins) lineWins[0] = context.totalWin;
  // The jackpot's line pays the meter in place of credits: it is a paying
  // line with no win of its own.
  for (uint32_t line = 0; line < lineWins.size(); ++line)
    if (lineWins[line] != 0 || int32_t(line) == evaluation.jackpotLine) {
      evaluation.payingLines.emplace_back(line, lineWins[line]);
      evaluation.payingReels.push_back(payingReelsOf(context, line, machine->reelCount));
    }
  uint32_t freeSpinsWon = context.freeSpinsWon, featureCount = context.featureCount;
  uint32_t featureValue = context.featureValue, bonusWin = context.bonusWin;
  FollowingSpins following = playFollowingSpins(*machine, record, context.totalWin, next);
  if (missing) return;
  m.evaluatedCarriedValue = machine->carriedValue();
  if (clientFreeSpins) m.evaluatedEarnedFreeSpins = std::make_unique<EarnedFreeSpins>(std::move(earned));
  evaluation.coinValue = coinValue;
  if (taken >= 2) evaluation.steps.push_back(context.totalWin);
  size_t reported = std::min<size_t>(context.recordsReported, kMostReportedRecords);
  evaluation.recordStrips.assign(context.recordStrips, context.recordStrips + reported);
  evaluation.recordHeldReels.assign(context.recordHeldReels, context.recordHeldReels + reported);
  if (std::any_of(evaluation.recordStrips.begin(), evaluation.recordStrips.end(),
                  [](uint8_t strips) { return strips == uint8_t(RecordStrips::second); }))
    evaluation.secondStrips = secondStripsOf(*machine);
  evaluation.win = following.win;
  evaluation.features[0] = freeSpinsWon;
  evaluation.features[1] = featureCount;
  evaluation.features[2] = featureValue;
  evaluation.features[3] = bonusWin;
  evaluation.features[4] = context.topAwardHit;
  evaluation.features[5] = context.progressiveHit;
  evaluation.features[6] = following.played;
  evaluation.features[7] = uint32_t(taken);
  for (uint32_t line = 0; line < kMaxLineWins; ++line)
    m.vars.set(mvLineWins + 4 * line, line < lineWins.size() ? lineWins[line] : 0);
  lastEvaluation() = std::move(evaluation);
  runtime.setResult(lastEvaluation().win);
}

void spinWinLine(ScriptRuntime& runtime) {
  SpinEvaluation const& evaluation = lastEvaluation();
  uint32_t index = runtime.arg(1);
  if (index < evaluation.payingLines.size()) {
    std::span<uint8_t> out = runtime.rtResolveRef(runtime.arg(2));
    if (out.size() >= 8) {
      auto [line, win] = evaluation.payingLines[index];
      std::memcpy(out.data(), &line, 4);
      std::memcpy(out.data() + 4, &win, 4);
    }
  }
  runtime.setResult(uint32_t(evaluation.payingLines.size()));
}

void spinScatterWin(ScriptRuntime& runtime) {
  SpinEvaluation const& evaluation = lastEvaluation();
  std::span<uint8_t> out = runtime.rtResolveRef(runtime.arg(1));
  if (out.size() >= sizeof evaluation.features) std::memcpy(out.data(), evaluation.features, sizeof evaluation.features);
  runtime.setResult(evaluation.win);
}

void spinFeatureStep(ScriptRuntime& runtime) {
  SpinEvaluation const& evaluation = lastEvaluation();
  int32_t step = static_cast<int32_t>(runtime.arg(1));
  if (step == spinStep::kAwaitsChoices) return runtime.setResult(evaluation.awaitsChoices ? 1 : 0);
  if (step == spinStep::kPlayedBankrollLow || step == spinStep::kPlayedBankrollHigh) {
    // The server changes the practice wallet while the player practises,
    // whichever bankroll the meters show.
    PlayerState const& p = clientModule().player;
    bool practice = p.forcedOutcomes != 0;
    if (step == spinStep::kPlayedBankrollLow) return runtime.setResult(practice ? p.altBankrollLow : p.receivedBankrollLow);
    return runtime.setResult(practice ? p.altBankrollHigh : p.receivedBankrollHigh);
  }
  if (step == spinStep::kJackpotLine) return runtime.setResult(uint32_t(evaluation.jackpotLine));
  if (step == spinStep::kPlayCoinValue) return runtime.setResult(evaluation.coinValue);
  if (step == spinStep::kFeatureCells) return runtime.setResult(evaluation.featureCells);
  if (step == spinStep::kEarnedFreeSpins) {
    CatalogRow const* row = currentMachineRow();
    return runtime.setResult(row ? earnedFreeSpins().count(row->machineId) : 0);
  }
  if (step == spinStep::kJackpotPaid) {
    std::optional<uint32_t> const& paid = clientModule().jackpotPaidCents;
    return runtime.setResult(paid ? std::min<uint32_t>(*paid, INT32_MAX) : uint32_t(-1));
  }
  if (std::optional<uint32_t> strips = stripStep(evaluation, step)) return runtime.setResult(*strips);
  if (step <= spinStep::kFirstMovedStop) {
    size_t reel = size_t(spinStep::kFirstMovedStop - int64_t(step));
    return runtime.setResult(reel < std::size(evaluation.movedStops) ? uint32_t(int32_t(evaluation.movedStops[reel])) : 0);
  }
  if (step <= spinStep::kFirstPayingCells) {
    size_t line = size_t(spinStep::kFirstPayingCells - int64_t(step));
    return runtime.setResult(line < evaluation.payingReels.size() ? evaluation.payingReels[line] : 0);
  }
  if (step < 0) return runtime.setResult(uint32_t(evaluation.steps.size()));
  runtime.setResult(uint32_t(step) < evaluation.steps.size() ? evaluation.steps[step] : 0);
}

}  // namespace spinWinNatives

}  // namespace reelfaceNS
