// Value a player builds up over several plays (earned free spins, model
// 8016's bonus meter) across changes of coin value and wallet, played by a
// client through the networking library: it is paid at the coin value it
// was earned at, and what practice play earns never reaches real money.

#include <functional>
#include <memory>

#include "SlotsMachine.h"
#include "attack_fixture.h"
#include "groupEightMachines.h"
#include "machineFactory.h"
#include "qMemory.h"

namespace earned_value_test {

using namespace reelhostNS;

namespace {

struct Found {
  SpinRecord record{};
  uint32_t win = 0;
  uint32_t freeSpinsWon = 0;
};

// A record of the model that meets the wish when evaluated at the bet, as a
// free spin when featureFlag is set, by a model object of the test's own.
Found recordWhere(uint32_t machineId, uint32_t betPerLine, uint32_t lines, uint32_t featureFlag,
                  std::function<bool(EvaluationContext const&)> const& wish) {
  std::unique_ptr<SlotsMachine> model(newMachine(machineId));
  for (int draw = 0; draw < 200000; ++draw) {
    SpinRecord* record = model->spin(false, nullptr);
    if (!record) break;
    Found found{*record};
    qSh::qMemory::free(record);
    EvaluationContext& context = evaluationContext;
    context.betPerLine = betPerLine;
    context.linesPlayed = lines;
    context.featureFlag = featureFlag;
    context.totalWin = context.freeSpinsWon = context.topAwardHit = context.progressiveHit = 0;
    model->evaluate(&found.record);
    found.win = context.totalWin;
    found.freeSpinsWon = context.freeSpinsWon;
    context.featureFlag = 0;
    if (wish(context)) return found;
  }
  ADD_FAILURE() << "no record of " << machineId << " meets the wish";
  return {};
}

bool earnsSpins(EvaluationContext const& c) { return c.freeSpinsWon > 0 && c.topAwardHit == 0; }
// A small win that goes to the credit meter and earns nothing more.
bool smallWin(EvaluationContext const& c) {
  return c.totalWin > 0 && c.totalWin < 500 && c.freeSpinsWon == 0 && c.topAwardHit == 0;
}

}  // namespace

class EarnedValueTest : public AttackTest {
 protected:
  // The head of the player's queue replaced by the record, keeping its number.
  void plant(SlotsPlayer& p, SpinRecord record) {
    record.sequence = p.spinQueue.front().sequence;
    p.spinQueue.front() = record;
  }
};

// Spins earned at a coin value of 1 pay at 1, whatever coin value is in
// force when they are played.
TEST_F(EarnedValueTest, AnEarnedSpinKeepsTheCoinValueThatEarnedIt) {
  startServer();
  TestClient& client = seated("earner", 8004);
  SlotsPlayer& p = player("earner");
  setState(client, coinValueState(1));
  plant(p, recordWhere(8004, 1, 9, 0, earnsSpins).record);
  playWords(client, {0, 1, 9});
  ASSERT_GT(p.earnedFreeSpins.count(8004), 0u);

  setState(client, coinValueState(10000));
  ASSERT_EQ(p.coinValue, 10000u);
  Found free = recordWhere(8004, 1, 9, 1, smallWin);
  plant(p, free.record);
  int64_t bankroll = p.bankroll;
  int32_t credits = p.credits;
  playWords(client, {0, 1, 9, 1});
  EXPECT_EQ(p.bankroll - bankroll, int64_t(free.win));
  EXPECT_EQ(p.credits, credits);
}

// Spins earned on the practice wallet stay with it: a free-spin word on the
// real wallet is an ordinary paid play, and the practice wallet still holds
// its spins when it comes back.
TEST_F(EarnedValueTest, PracticeSpinsNeverPayRealMoney) {
  startServer();
  TestClient& client = seated("practiser", 8004);
  SlotsPlayer& p = player("practiser");
  setState(client, forcedSwitch(true, 8004));
  plant(p, recordWhere(8004, 1, 9, 0, earnsSpins).record);
  playWords(client, {0, 1, 9});
  uint32_t earned = p.earnedFreeSpins.count(8004);
  ASSERT_GT(earned, 0u);

  setState(client, forcedSwitch(false, 8004));
  ASSERT_FALSE(p.forcedOutcomes);
  Found ordinary = recordWhere(8004, 1, 9, 0, smallWin);
  plant(p, ordinary.record);
  int64_t bankroll = p.bankroll;
  playWords(client, {0, 1, 9, 1});
  EXPECT_EQ(p.bankroll - bankroll, (int64_t(ordinary.win) - 9) * p.coinValue);
  EXPECT_EQ(p.earnedFreeSpins.count(8004), 0u);

  setState(client, forcedSwitch(true, 8004));
  EXPECT_EQ(p.earnedFreeSpins.count(8004), earned);
}

// 8016's bonus meter built at a coin value of 1 pays at 1: a change to
// 10,000 starts a meter of its own, and the first one waits for the player
// to come back to its coin value.
TEST_F(EarnedValueTest, The8016MeterIsValuedAtTheCoinValueItWasBuiltAt) {
  startServer();
  TestClient& client = seated("meterer", 8016);
  SlotsPlayer& p = player("meterer");
  setState(client, coinValueState(1));
  SlotsPlayerState credits = stateValues(0x4);  // enough for 25 a play
  credits.credits = 50000;
  setState(client, credits);
  auto meter = [&] { return static_cast<GroupEightModel&>(*p.currentMachine).state(); };
  for (int plays = 0; plays < 500 && meter().bonusMeterCount != 49; ++plays) playWords(client, {0, 5, 5});
  ASSERT_EQ(meter().bonusMeterCount, 49u);

  setState(client, coinValueState(10000));
  // The play at 10,000 as a fresh meter pays it.
  Found fresh = recordWhere(8016, 5, 5, 0, [](EvaluationContext const& c) { return c.topAwardHit == 0; });
  plant(p, fresh.record);
  int64_t bankroll = p.bankroll;
  playWords(client, {0, 5, 5});
  EXPECT_EQ(p.bankroll - bankroll, (int64_t(fresh.win) - 25) * 10000);
  EXPECT_LE(meter().bonusMeterCount, 1u);

  setState(client, coinValueState(1));
  EXPECT_EQ(meter().bonusMeterCount, 49u);
}

}  // namespace earned_value_test
