#pragma once
// The free spins and respins that a play runs after its triggering
// evaluation (included by videoModelTable.h). Every run is bounded: a free
// spin on the same strips that triggers again adds no spins, free spins on
// second strips stop at kMostFreeSpins, and a respin run ends at the latest
// when its five reels are held, restarting its count only when a reel joins
// the held ones.

namespace reelhostNS::video {

template <class NextRecord>
uint32_t playExtraSpins(const VideoModelEntry& m, const Window& triggering, EvaluationContext& context,
                        NextRecord nextWindow) {
  ExtraSpinRun run = extraSpinRun(m, context);
  if (run.spins == 0) return 0;
  // The play's top award stays won whichever spin won it.
  struct KeepTop {
    EvaluationContext& c;
    uint32_t top;
    ~KeepTop() { c.topAwardHit |= top; }
  } keepTop{context, context.topAwardHit};
  Window window{};
  Randoms randoms{};
  uint32_t sum = 0;
  if (m.extra == ExtraSpins::onFreeStrips) {
    // A free spin that wins free spins adds them to those left.
    uint32_t left = run.spins;
    for (uint32_t played = 0; left > 0 && played < kMostFreeSpins; ++played, --left) {
      if (!nextWindow(window, randoms)) break;
      reportRecord(context, RecordStrips::second, 0);
      keepWindow(window, context);
      context.totalWin = 0;
      m.freeSpin(window, randoms, context);
      keepTop.top |= context.topAwardHit;
      sum += context.totalWin * run.multiplier;
      left += context.freeSpinsWon;
    }
    return sum;
  }
  if (m.extra != ExtraSpins::respins) {
    for (uint32_t spin = 0; spin < run.spins; ++spin) {
      if (!nextWindow(window, randoms)) break;
      context.totalWin = 0;
      m.evaluate(window, randoms, context);
      keepTop.top |= context.topAwardHit;
      sum += context.totalWin * run.multiplier;
    }
    return sum;
  }
  // Respins: the count restarts whenever a respin holds a further reel.
  Window held = triggering;
  uint32_t count = run.spins;
  uint32_t previous = 0;
  while (count > 0) {
    if (!nextWindow(window, randoms)) break;
    uint32_t heldReels = 0;
    for (int reel = 0; reel < kReels; ++reel) heldReels |= context.heldReels[reel] ? 1u << reel : 0u;
    reportRecord(context, RecordStrips::main, heldReels);
    context.totalWin = 0;
    respinUnheldReels(held, window, randoms, context);
    keepTop.top |= context.topAwardHit;
    uint32_t win = context.totalWin;
    if (context.requestBonus == kReels) win *= 3;
    --count;
    if (context.requestBonus > previous) count = context.freeSpinsWon;
    previous = context.requestBonus;
    sum += win;
  }
  return sum;
}

}  // namespace reelhostNS::video
