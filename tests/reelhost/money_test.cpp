// Money is exact on every built model: random valid bets, reel and game
// choices and meter words, on real records and now and then on forced ones
// (so that the preset tables' top rows and the progressive jackpots are paid
// too), move the bankroll by exactly the wins and jackpots minus the bets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "machineCatalog.h"
#include "SlotsMachine.h"
#include "playRules.h"
#include "playerDatabase.h"
#include "progressiveClocks.h"
#include "slotsPlayer.h"
#include "testFolder.h"

namespace money_test {

using namespace reelhostNS;

namespace {

constexpr int kPlaysPerModel = 120;

// The words of one random valid bet on the current machine and its debit.
struct RandomBet {
  int32_t words[10] = {110, 0};
  int64_t debit = 0;
};

RandomBet randomBet(const SlotsMachine& machine) {
  RandomBet bet;
  bool lines = isLineRule(betRuleOf(machine.machineId)) && machine.lineCount > 0;
  if (lines) {
    bet.words[2] = int32_t(1 + machineRandom->rand(std::max<uint32_t>(1, machine.maxBet / machine.lineCount)));
    bet.words[3] = int32_t(1 + machineRandom->rand(machine.lineCount));
    bet.debit = int64_t(bet.words[2]) * bet.words[3];
  } else {
    bet.words[2] = int32_t(1 + machineRandom->rand(machine.maxBet));
    bet.debit = bet.words[2];
  }
  // Choices and meter words the client may send: any value, which the
  // models must bound themselves.
  for (int w = 4; w < 10; ++w) bet.words[w] = int32_t(machineRandom->rand(6));
  return bet;
}

TEST(EveryModel, MoneyMovesByExactlyWinsAndJackpotsMinusBets) {
  startMachineRandom(20261214);
  TestFolder folder;
  PlayerDatabaseFile database(folder.file("vantrelslots.db"));
  loadProgressiveClocks(folder.file("csljp.dat"), currentTime());
  SlotsPlayer player("marathon", &database);
  player.setCoinValue(5);
  int built = 0;
  for (uint32_t id = 1000; id < 10000; ++id) {
    if (!isKnownModelId(id)) continue;
    player.createMachine(id);
    if (!player.currentMachine || player.currentMachine->machineId != id) continue;  // not built yet
    ++built;
    for (int play = 0; play < kPlaysPerModel; ++play) {
      player.setForcedOutcomes(play % 4 == 0);
      player.setCredits(int32_t(std::min<int64_t>(player.bankroll / player.coinValue, 5000)));
      player.refillSpinQueue(20);
      RandomBet bet = randomBet(*player.currentMachine);
      int64_t before = player.bankroll;
      std::optional<PlayResult> result = player.play(bet.words, 10);
      ASSERT_TRUE(result) << id;
      // An earned free spin that the client's word 4 plays debits nothing.
      int64_t debit = result->freeSpin ? 0 : bet.debit;
      int64_t moved = (int64_t(result->win) - debit) * player.coinValue + result->progressiveAmount;
      ASSERT_EQ(player.bankroll - before, moved) << id << " bet " << bet.words[2] << " x " << bet.words[3];
      ASSERT_GE(player.credits, 0) << id;
    }
  }
  std::printf("models played: %d\n", built);
  EXPECT_GE(built, 200);
  loadProgressiveClocks("", currentTime());
  stopMachineRandom();
}

}  // namespace

}  // namespace money_test
