/*
 * Checks the return to player of the group one models in two ways. The exact enumeration must lie
 * between 0.88 and 0.98 for every model and bet, and seeded plays of three models must come close
 * to the exact figure. The simulation sets its bet in the shared evaluationContext before the
 * first spin and reads each win from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "groupOneEnumeration.h"
#include "groupOneModels.h"
#include "qMemory.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

TEST(GroupOneReturn, EveryModelReturnsBetween88And98PercentAtEveryBet) {
  std::printf("model  bet  return   hit rate\n");
  for (const ModelEntry& m : kModels) {
    std::vector<ExactFigures> figures = enumerateModel(m);
    for (size_t i = 0; i < figures.size(); ++i) {
      std::printf("%5u  %3zu  %.4f   %.4f\n", m.id, i + 1, figures[i].returnToPlayer, figures[i].hitFrequency);
      EXPECT_GE(figures[i].returnToPlayer, 0.88) << m.id << " bet " << i + 1;
      EXPECT_LE(figures[i].returnToPlayer, 0.98) << m.id << " bet " << i + 1;
    }
  }
}

// Plays through the base class's spin (seeded, no forced outcomes) agree
// with the exact return within its 99% confidence interval.
TEST(GroupOneReturn, SimulatedPlaysAgreeWithTheEnumeration) {
  constexpr int kPlays = 100000;
  startMachineRandom(424242);
  for (uint32_t id : {1001u, 1031u, 1047u}) {
    const ModelEntry& entry = *findModel(id);
    // The last entry belongs to the highest bet, matching the fullBet the simulation plays.
    ExactFigures exact = enumerateModel(entry).back();
    std::unique_ptr<SlotsMachine> machine(newGroupOneModel(id));
    evaluationContext.coinsBet = fullBet(entry);
    int32_t spinCount = 1;
    double paid = 0;
    for (int i = 0; i < kPlays; ++i) {
      SpinRecord* record = machine->spin(false, &spinCount);
      machine->evaluate(record);
      paid += evaluationContext.totalWin;
      qSh::qMemory::free(record);
    }
    double simulated = paid / (double(kPlays) * fullBet(entry));
    // In a normal distribution 99% lies within 2.576 standard errors. The error falls with the
    // root of the plays, so half the width takes four times as many.
    double halfWidth = 2.576 * std::sqrt(exact.variance / kPlays);
    std::printf("model %u: simulated %.4f, exact %.4f +- %.4f\n", id, simulated, exact.returnToPlayer, halfWidth);
    EXPECT_NEAR(simulated, exact.returnToPlayer, halfWidth) << id;
  }
  stopMachineRandom();
}
