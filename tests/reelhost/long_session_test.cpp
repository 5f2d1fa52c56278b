#include <gtest/gtest.h>

#include <random>

#include "SlotsMachine.h"
#include "appScope.h"
#include "playerDatabase.h"
#include "slotsPlayer.h"
#include "testFolder.h"

using namespace reelhostNS;

// Thousands of plays at random valid bets on every group-one model: the
// bankroll moves by exactly the wins minus the bets, and the saved record
// reads back the same.
TEST(LongSession, MoneyMovesByExactlyWinsMinusBets) {
  AppScope app;
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  startMachineRandom(987654321);
  std::mt19937 choices(17);
  const uint32_t coinValues[] = {1, 5, 25, 100, 500};

  int64_t bankroll = 0;
  int32_t credits = 0;
  int plays = 0, refused = 0, topAwards = 0;
  {
    SlotsPlayer player("marathon", &database);
    for (int session = 0; session < 80; ++session) {
      player.setCoinValue(coinValues[choices() % 5]);
      player.setCredits(int32_t(std::min<int64_t>(player.bankroll / player.coinValue, 5000)));
      uint32_t model = 1001 + choices() % 50;
      player.createMachine(model);
      ASSERT_TRUE(player.currentMachine);
      player.refillSpinQueue(10);
      for (int i = 0; i < 150; ++i) {
        int64_t bankrollBefore = player.bankroll;
        int32_t creditsBefore = player.credits;
        // Mostly valid coin counts, now and then one that must be refused.
        int32_t coins = int32_t(choices() % (player.currentMachine->maxBet + 2));
        int32_t args[] = {110, 0, coins, int32_t(choices() % 3)};
        std::optional<PlayResult> result = player.play(args, 4);
        ASSERT_EQ(player.spinQueue.size(), 10u);
        if (!result) {
          ++refused;
          EXPECT_EQ(player.bankroll, bankrollBefore);
          EXPECT_EQ(player.credits, creditsBefore);
          continue;
        }
        ++plays;
        topAwards += result->topAward;
        int64_t moved = (int64_t(result->win) - coins) * player.coinValue;
        ASSERT_EQ(player.bankroll - bankrollBefore, moved) << model << " coins " << coins;
        bool toMeter = result->win < 2500 && !result->topAward;
        EXPECT_EQ(player.credits - creditsBefore, toMeter ? result->win - coins : -coins);
        ASSERT_GE(player.credits, 0);
        ASSERT_GE(player.bankroll, 0);
      }
    }
    bankroll = player.bankroll;
    credits = player.credits;
  }
  stopMachineRandom();
  EXPECT_GT(plays, 6000);
  EXPECT_GT(refused, 100);

  SlotsPlayer reloaded("marathon", &database);
  EXPECT_EQ(reloaded.bankroll, bankroll);
  EXPECT_EQ(reloaded.credits, credits);
}
