/*
 * Plays a jackpot through the running server and checks both the money and the messages that
 * follow. A stub model that hits on every play is put straight into the players' seats, and one
 * client then sends a play command. The first test covers a hit on real money, which restarts the
 * meter for everyone at that model. The second covers the practice wallet, where the hit stays
 * with the winner.
 */
#include "SlotsMachine.h"
#include "server_fixture.h"
#include "slotsPlayer.h"

namespace progressive_hit_test {

using namespace reelhostNS;

namespace {

// A progressive model that hits its jackpot on every play.
class AlwaysJackpot : public SlotsMachine {
 public:
  // The base class gets pointers into this object's own arrays, so a copy would still point at the
  // original's. Each reel has a single stop.
  explicit AlwaysJackpot(uint32_t id) {
    machineId = id;
    maxBet = 3;
    lineCount = 1;
    reelCount = 3;
    strips = stops_;
    reelLengths = lengths_;
    stripStride = 1;
  }
  MachineLayout* buildLayout(uint32_t) override { return nullptr; }
  // The result ignores the record drawn: 20 credits plus a jackpot of 50,000,123, which is 123
  // above the base.
  void evaluate(const SpinRecord*) override {
    evaluationContext.totalWin = 20;
    evaluationContext.progressiveHit = 1;
    evaluationContext.progressiveAmount = 50'000'123;
  }
  uint32_t getProgressiveBase() override { return 50'000'000; }

 private:
  ReelStop stops_[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  uint32_t lengths_[3] = {1, 1, 1};
};

}  // namespace

TEST_F(ServerTest, ProgressiveHitPaysTheBankrollAndTellsThePlayersAtTheModel) {
  startServer();
  TestClient& winner = loggedIn("kim");
  TestClient& neighbour = loggedIn("lou");
  TestClient& elsewhere = loggedIn("max");
  // The queue is refilled after the machine is replaced, so that the play finds records of the new
  // model at its head.
  auto seat = [&](const char* name, uint32_t id) {
    SlotsPlayer* player = server().registry().findByName(name);
    player->currentMachine = std::make_unique<AlwaysJackpot>(id);
    player->refillSpinQueue(10);
    return player;
  };
  SlotsPlayer* kim = seat("kim", 2001);
  seat("lou", 2001);
  seat("max", 2002);
  advance(5);
  // Messages from logging in and seating are dropped here, because the checks below compare
  // complete message lists.
  for (TestClient* c : {&winner, &neighbour, &elsewhere}) c->clear();

  int32_t play[] = {110, 0, 3};
  winner.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{3, play});
  advance(5);
  EXPECT_EQ(kim->credits, 400 - 3);
  // In cents, with a credit worth 100: the 3 credits bet cost 300 and the 20 won pay 2000, so
  // 2,500,000 becomes 52,501,823 with the jackpot.
  EXPECT_EQ(kim->bankroll, 2'500'000 - 300 + 2000 + 50'000'123);
  EXPECT_EQ(winner.ids(), (std::vector<int>{msgid::SlotsSpinRecord, msgid::SlotsPlayerState,
                                            msgid::SlotsProgressiveValue}));
  auto const* state = winner.last<SlotsPlayerState>(msgid::SlotsPlayerState);
  EXPECT_EQ(state->fieldMask, 0x4000000Cu);  // the credits and the bankroll after every play
  EXPECT_EQ(state->bankrollLow, int32_t(kim->bankrollLow()));
  EXPECT_EQ(state->credits, 400 - 3);
  auto const* value = winner.last<SlotsProgressiveValue>(msgid::SlotsProgressiveValue);
  EXPECT_EQ(value->machineId, 2001);
  // The shared meter is back at its base, while the amount still tells what was won.
  EXPECT_EQ(value->progressiveBase, 50'000'000);
  EXPECT_EQ(value->progressiveAmount, 50'000'123);
  ASSERT_EQ(neighbour.ids(), std::vector<int>{msgid::SlotsJackpotHit});
  EXPECT_STREQ(neighbour.last<SlotsJackpotHit>(msgid::SlotsJackpotHit)->userName, "kim");
  EXPECT_TRUE(elsewhere.got.empty());
}

// A hit on the practice wallet pays that wallet; the winner's meter goes on
// from the amount shown, and the others at the model hear nothing, for the
// shared meter did not restart.
TEST_F(ServerTest, APracticeHitIsToldToTheWinnerAlone) {
  startServer();
  TestClient& winner = loggedIn("kim");
  TestClient& neighbour = loggedIn("lou");
  SlotsPlayer* kim = server().registry().findByName("kim");
  // The switch goes on before the queue is filled, since records drawn in one mode are refused in
  // the other.
  kim->setForcedOutcomes(true);
  for (const char* name : {"kim", "lou"}) {
    SlotsPlayer* player = server().registry().findByName(name);
    player->currentMachine = std::make_unique<AlwaysJackpot>(2001);
    player->refillSpinQueue(10);
  }
  advance(5);
  winner.clear();
  neighbour.clear();
  int64_t real = kim->realBankroll();

  int32_t play[] = {110, 0, 3};
  winner.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{3, play});
  advance(5);
  // The practice wallet starts from the same default as real money, so the sum matches the one in
  // the test above.
  EXPECT_EQ(kim->bankroll, 2'500'000 - 300 + 2000 + 50'000'123);
  EXPECT_EQ(kim->realBankroll(), real);
  auto const* value = winner.last<SlotsProgressiveValue>(msgid::SlotsProgressiveValue);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->progressiveBase, 50'000'123);
  EXPECT_EQ(value->progressiveAmount, 50'000'123);
  EXPECT_TRUE(neighbour.got.empty());
}

}  // namespace progressive_hit_test
