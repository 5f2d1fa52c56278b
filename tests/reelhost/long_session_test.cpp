#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <vector>

#include "SlotsMachine.h"
#include "appScope.h"
#include "groupEightTables.h"
#include "playerDatabase.h"
#include "slotsPlayer.h"
#include "testFolder.h"

namespace long_session_test {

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
  int plays = 0, refused = 0;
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

// A long seeded session over the group 8 members with random bonus commands
// (valid and not), free-spin words whether or not spins were earned, and
// bets valid and not: the bankroll moves by exactly the wins minus what was
// debited, a free spin is played only while the server counts one earned,
// and every other play with a free-spin word is debited in full.
TEST(LongSession, GroupEightChoicesAndFreeSpinWordsKeepTheMoneyExact) {
  AppScope app;
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  startMachineRandom(29);
  std::mt19937 choices(2029);
  auto pick = [&](int n) { return int32_t(choices() % uint32_t(n)); };
  std::vector<uint32_t> models;
  for (const reelhostNS::groupEight::MemberSpec& member : reelhostNS::groupEight::members()) models.push_back(member.id);

  // The symbols that earn each client-played model's free spins, by reel
  // (8011's show on reels 1, 3 and 5; the others' mostly from reel 1).
  using Trigger = std::array<uint32_t, 5>;
  const Trigger kRunOf512 = {512, 512, 512, 0, 0};
  const std::map<uint32_t, Trigger> kTriggers = {
      {8004, {0x100, 0x100, 0x100, 0, 0}},  {8005, {0, 0, 0x400, 0x800, 0x1000}},
      {8010, {2048, 2048, 2048, 0, 0}},     {8011, {4096, 4096, 4096, 4096, 4096}},
      {8012, {1024, 1024, 1024, 0, 0}},     {8013, {0x2, 0x2, 0x2, 0, 0}}};
  int plays = 0, freeSpins = 0, refused = 0, commands = 0;
  SlotsPlayer player("eights", &database);
  player.setCoinValue(1);
  player.setCredits(200000);
  for (int session = 0; session < 60; ++session) {
    uint32_t model = models[size_t(pick(int(models.size())))];
    player.createMachine(model);
    ASSERT_TRUE(player.currentMachine);
    player.refillSpinQueue(10);
    for (int i = 0; i < 150; ++i) {
      // Bonus commands of every code with words in and out of their limits.
      while (pick(3) == 0) {
        int32_t words[] = {130 + pick(10), pick(30) - 5, pick(140) - 20};
        player.currentMachine->handleBonusRequest(words, 1 + pick(3));
        ++commands;
      }
      // Now and then a record whose first line earns the model's free spins.
      bool clientPlays = reelhostNS::groupEight::findMember(model)->freeSpinWord;
      if (clientPlays && pick(40) == 0) {
        const SlotsMachine& m = *player.currentMachine;
        // The trigger's symbol on each reel (0 leaves the reel as drawn).
        std::array<uint32_t, 5> trigger = kTriggers.count(model) ? kTriggers.at(model) : kRunOf512;
        for (int reel = 0; reel < 5; ++reel)
          for (uint32_t s = 0; s < m.reelLengths[reel] && trigger[reel] != 0; ++s)
            if (m.symbolAt(reel, int(s)) == trigger[reel]) player.spinQueue.front().stops[reel] = int16_t(s);
      }
      int64_t bankrollBefore = player.bankroll;
      uint32_t earnedBefore = player.earnedFreeSpins.count(model);
      int32_t betPerLine = pick(12), lines = pick(28), word4 = pick(2) == 0 ? 0 : pick(7) - 3;
      int32_t args[] = {110, 0, betPerLine, lines, word4};
      std::optional<PlayResult> result = player.play(args, 5);
      ASSERT_EQ(player.spinQueue.size(), 10u);
      if (!result) {
        ++refused;
        EXPECT_EQ(player.bankroll, bankrollBefore);
        EXPECT_EQ(player.earnedFreeSpins.count(model), earnedBefore);
        continue;
      }
      ++plays;
      bool mayBeFree = clientPlays && word4 != 0 && earnedBefore > 0;
      ASSERT_EQ(result->freeSpin, mayBeFree) << model << " earned " << earnedBefore << " word " << word4;
      freeSpins += result->freeSpin;
      int64_t debit = result->freeSpin ? 0 : int64_t(betPerLine) * lines;
      ASSERT_EQ(player.bankroll - bankrollBefore, int64_t(result->win) - debit) << model;
      uint32_t earnedNow = clientPlays ? evaluationContext.freeSpinsWon : 0;
      ASSERT_EQ(player.earnedFreeSpins.count(model), earnedBefore - (result->freeSpin ? 1 : 0) + earnedNow);
      ASSERT_GE(player.credits, 0);
    }
  }
  stopMachineRandom();
  EXPECT_GT(plays, 1000);
  EXPECT_GT(refused, 100);
  EXPECT_GT(freeSpins, 10);
  EXPECT_GT(commands, 1000);
}

}  // namespace long_session_test
