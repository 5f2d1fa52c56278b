#include "nativesSpinWin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "SlotsMachine.h"
#include "clientState.h"
#include "machineFactory.h"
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
};

SpinEvaluation& lastEvaluation() {
  static SpinEvaluation evaluation;
  return evaluation;
}

constexpr int32_t kNotEvaluated = -1;
constexpr int32_t kAwaitsChoicesStep = -2;
constexpr int32_t kFirstPayingCellsStep = -3;  // -3 - i: the cells of paying line i
constexpr uint32_t kMaxCommandWords = 256;

// The reels whose cells on the line paid. A model that names the matched
// pay row's count (the group 8 line codes: 1-5 symbols from the left, 6-10
// from the right) gives them by the code; the shared line evaluation gives
// the reels its paying rows named; for the rest every reel's cell on the
// line (their pay rows may match any of several symbols on a reel, or none
// in particular, so the symbols alone cannot say which cells paid).
uint32_t payingReelsOf(reelhostNS::EvaluationContext const& context, uint32_t line, int reels) {
  uint32_t all = (1u << std::clamp(reels, 0, 5)) - 1;
  uint8_t code = line < std::size(context.lineWinDetails) ? context.lineWinDetails[line] : 0;
  if (code < 1 || code > 10) {
    uint32_t named = line < std::size(context.linePayingReels) ? context.linePayingReels[line] & all : 0;
    return named != 0 ? named : all;
  }
  int count = std::min<int>(code > 5 ? code - 5 : code, reels);
  uint32_t leading = (1u << count) - 1;
  return code > 5 ? leading << (reels - count) : leading;
}

// The play command's words from script memory; none when they lie outside it.
std::optional<std::vector<int32_t>> commandWords(ScriptRuntime& runtime) {
  uint32_t count = std::min(runtime.arg(1), kMaxCommandWords);
  std::span<uint8_t> bytes = runtime.rtResolveRef(runtime.arg(2));
  if (count != 0 && bytes.size() < count * 4) return std::nullopt;
  std::vector<int32_t> words(count);
  if (count) std::memcpy(words.data(), bytes.data(), count * 4);
  return words;
}

}  // namespace

namespace spinWinNatives {

void evaluateSpinWin(ScriptRuntime& runtime) {
  using namespace reelhostNS;
  runtime.setResult(static_cast<uint32_t>(kNotEvaluated));
  ClientModule& m = clientModule();
  CatalogRow const* row = currentMachineRow();
  auto words = commandWords(runtime);
  if (!words) return runtime.rtFailRun("Client native 63: the play command's words lie outside the script's memory");
  if (!row) return;
  // A fresh model each time: the evaluation depends on the records and the
  // bet alone, never on what an earlier attempt left in the model.
  std::unique_ptr<SlotsMachine> machine(newMachine(row->machineId));
  if (!machine || machine->machineId != row->machineId) return;
  for (std::vector<int32_t> const& command : m.bonusCommands) machine->handleBonusRequest(command.data(), int(command.size()));
  // Some models draw a number while evaluating; the client's generator is
  // its own, never the server's.
  if (!machineRandom) startMachineRandom(1);
  PlayWords play = PlayWords::from(words->data(), int(words->size()));
  std::optional<Bet> bet = betOfWords(row->machineId, play, machine->maxBet, machine->lineCount);
  if (!bet) return;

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
  startEvaluation(context, false);
  // Only some models name the matched rows: no other model's codes may stay.
  std::fill(std::begin(context.lineWinDetails), std::end(context.lineWinDetails), uint8_t(0));
  machine->evaluate(&record);
  evaluation.awaitsChoices = context.bonusChoicesUsed != 0;
  std::vector<uint32_t> lineWins(std::begin(context.lineWins), std::end(context.lineWins));
  // A machine of one pay line pays what it shows on that line, though its
  // model keeps no line wins: the record's win is the line's.
  bool noLineWins = std::all_of(lineWins.begin(), lineWins.end(), [](uint32_t w) { return w == 0; });
  if (machine->lineCount <= 1 && machine->reelCount < 5 && noLineWins) lineWins[0] = context.totalWin;
  for (uint32_t line = 0; line < lineWins.size(); ++line)
    if (lineWins[line] != 0) {
      evaluation.payingLines.emplace_back(line, lineWins[line]);
      evaluation.payingReels.push_back(payingReelsOf(context, line, machine->reelCount));
    }
  uint32_t freeSpinsWon = context.freeSpinsWon, featureCount = context.featureCount;
  uint32_t featureValue = context.featureValue, bonusWin = context.bonusWin;
  FollowingSpins following = playFollowingSpins(*machine, record, context.totalWin, next);
  if (missing) return;
  if (taken >= 2) evaluation.steps.push_back(context.totalWin);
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
  if (step == kAwaitsChoicesStep) return runtime.setResult(evaluation.awaitsChoices ? 1 : 0);
  if (step <= kFirstPayingCellsStep) {
    size_t line = size_t(kFirstPayingCellsStep - int64_t(step));
    return runtime.setResult(line < evaluation.payingReels.size() ? evaluation.payingReels[line] : 0);
  }
  if (step < 0) return runtime.setResult(uint32_t(evaluation.steps.size()));
  runtime.setResult(uint32_t(step) < evaluation.steps.size() ? evaluation.steps[step] : 0);
}

}  // namespace spinWinNatives

}  // namespace reelfaceNS
