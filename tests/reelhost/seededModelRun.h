#pragma once
// A seeded run of plays through a model object at one credit a line: the
// mean win per credit bet, the spread of that mean and the hit rate, to hold
// against a model's recorded return.

#include <cmath>
#include <cstdint>

#include "SlotsMachine.h"
#include "qMemory.h"

struct SeededRun {
  double mean = 0, spread = 0, hitRate = 0;
};

inline SeededRun seededRun(reelhostNS::SlotsMachine& model, uint32_t lines, int plays) {
  using reelhostNS::evaluationContext;
  double paid = 0, squares = 0;
  int hits = 0;
  for (int i = 0; i < plays; ++i) {
    SpinRecord* record = model.spin(false, nullptr);
    if (!record) continue;
    evaluationContext.linesPlayed = lines;
    evaluationContext.betPerLine = 1;
    evaluationContext.totalWin = 0;
    model.evaluate(record);
    double win = evaluationContext.totalWin / double(lines);
    paid += win;
    squares += win * win;
    hits += evaluationContext.totalWin > 0;
    qSh::qMemory::free(record);
  }
  SeededRun run;
  run.mean = paid / plays;
  run.spread = std::sqrt((squares / plays - run.mean * run.mean) / plays);
  run.hitRate = hits / double(plays);
  return run;
}
