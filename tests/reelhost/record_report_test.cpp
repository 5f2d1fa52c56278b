// A play reports, of every record it takes, the strips the record was
// drawn on and the reels held through it, for the client to rest its reels
// on the same window: free spins on second strips (4002, 4003, 7002), free
// spins that hold reels of the record that started them (8115, 8119),
// respins that hold the scatters' reels (3017) and 8004's free spins on its
// own reel set. Seeded plays through the server's player.

#include <gtest/gtest.h>

#include "SlotsMachine.h"
#include "slotsPlayer.h"

namespace record_report_test {

using namespace reelhostNS;

namespace {

// How a run's records hold reels: none, always the same reels, or the
// leading reels, two at least and never fewer than on the respin before.
enum class Held { none, fixed, leading };

struct ReportCase {
  uint32_t machine;
  RecordStrips runStrips;  // the strips of every record after the first
  Held held;
  uint32_t fixedReels = 0;
};

bool isLeading(uint32_t reels) { return reels >= 0b11 && (reels & (reels + 1)) == 0; }

TEST(RecordReport, EveryRecordOfARunIsReportedWithItsStripsAndHeldReels) {
  constexpr int kMostPlays = 3000, kRuns = 3;
  startMachineRandom(20261220);
  for (ReportCase c : {ReportCase{4002, RecordStrips::second, Held::none},
                       ReportCase{4003, RecordStrips::second, Held::none},
                       ReportCase{7002, RecordStrips::second, Held::none},
                       ReportCase{8115, RecordStrips::main, Held::fixed, 0b01110},
                       ReportCase{8119, RecordStrips::main, Held::leading},
                       ReportCase{3017, RecordStrips::main, Held::leading}}) {
    SCOPED_TRACE(c.machine);
    SlotsPlayer player("reporter", nullptr);
    player.setCoinValue(1);
    player.createMachine(c.machine);
    ASSERT_TRUE(player.currentMachine);
    player.refillSpinQueue(10);
    int runs = 0;
    for (int play = 0; play < kMostPlays && runs < kRuns; ++play) {
      player.setCredits(100000);
      int32_t words[] = {110, 0, 1, int32_t(player.currentMachine->lineCount)};
      ASSERT_TRUE(player.play(words, 4));
      EvaluationContext const& report = evaluationContext;
      ASSERT_GE(report.recordsReported, 1u);
      EXPECT_EQ(report.recordStrips[0], uint8_t(RecordStrips::main));
      EXPECT_EQ(report.recordHeldReels[0], 0u);
      if (report.recordsReported == 1) continue;
      ++runs;
      for (uint32_t k = 1; k < report.recordsReported && k < uint32_t(kMostReportedRecords); ++k) {
        EXPECT_EQ(report.recordStrips[k], uint8_t(c.runStrips)) << "record " << k;
        uint32_t held = report.recordHeldReels[k];
        switch (c.held) {
          case Held::none: EXPECT_EQ(held, 0u) << "record " << k; break;
          case Held::fixed: EXPECT_EQ(held, c.fixedReels) << "record " << k; break;
          case Held::leading:
            EXPECT_TRUE(isLeading(held)) << "record " << k << " holds " << held;
            if (k > 1) {
              EXPECT_GE(held, report.recordHeldReels[k - 1]) << "record " << k;
            }
            break;
        }
      }
    }
    EXPECT_EQ(runs, kRuns);
  }
  stopMachineRandom();
}

// A free spin the player has earned, played with word 4, is reported on
// the strips its model scored it on: 8004's on its free-spin reel set,
// 8010's (word 4 positive) and 8011's on their strips with the symbols its
// free spins count as others replaced, 8005's and 8010's with word 4
// negative on their own; an ordinary play of 8004 on its own.
TEST(RecordReport, AnEarnedFreeSpinIsReportedOnTheStripsItWasScoredOn) {
  struct FreeSpinCase {
    uint32_t machine;
    int32_t word4;
    RecordStrips strips;
  };
  startMachineRandom(20261221);
  for (FreeSpinCase c : {FreeSpinCase{8004, 1, RecordStrips::second}, FreeSpinCase{8004, 0, RecordStrips::main},
                         FreeSpinCase{8005, 1, RecordStrips::main}, FreeSpinCase{8010, -1, RecordStrips::main},
                         FreeSpinCase{8010, 1, RecordStrips::second}, FreeSpinCase{8011, 1, RecordStrips::second}}) {
    SCOPED_TRACE(::testing::Message() << c.machine << " word 4 " << c.word4);
    SlotsPlayer player("reporter", nullptr);
    player.setCoinValue(1);
    player.setCredits(1000);
    player.createMachine(c.machine);
    ASSERT_TRUE(player.currentMachine);
    player.refillSpinQueue(10);
    player.earnedFreeSpins.add(c.machine, {1, 1, 1}, 1);
    int32_t words[] = {110, 0, 1, 1, c.word4};
    auto result = player.play(words, 5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->freeSpin, c.word4 != 0);
    ASSERT_EQ(evaluationContext.recordsReported, 1u);
    EXPECT_EQ(evaluationContext.recordStrips[0], uint8_t(c.strips));
  }
  stopMachineRandom();
}

}  // namespace

}  // namespace record_report_test
