/*
 * Checks, on fixed tables of cases, the steps a play's money goes through: a model id selects a
 * bet rule, checkBet turns the client's words into a debit or refuses them, debitBet takes that
 * debit, and payWin pays the result. The players are built with a null database and start at 400
 * credits of 100 cents and a bankroll of 2,500,000 cents. Credits and bankroll are checked
 * separately, because a large win can reach one without the other.
 */
#include <gtest/gtest.h>

#include "playPayment.h"

namespace play_rules_test {

using namespace reelhostNS;

namespace {

// The list's length is passed on too, so a case can leave a word out as well as send it as 0.
PlayWords words(std::initializer_list<int32_t> list) {
  std::vector<int32_t> args(list);
  return PlayWords::from(args.data(), int(args.size()));
}

}  // namespace

TEST(PlayRules, BetRulesFollowTheModelIds) {
  struct Case { uint32_t id; BetRule rule; };
  // Neighbouring ids are paired on purpose: 8104 and 8105, or 4012 and 4013, follow different
  // rules, so a rule can't be told from an id's range.
  for (Case c : {Case{1001, BetRule::coins}, Case{1017, BetRule::coinsFreeWithFlag},
                 Case{1036, BetRule::coinsFreeWithFlag}, Case{1019, BetRule::coinsWinMultiplier},
                 Case{8104, BetRule::coinsWinMultiplier}, Case{8105, BetRule::coins},
                 Case{2054, BetRule::coinsAsLines}, Case{3023, BetRule::coinsAsBetPerLine},
                 Case{3025, BetRule::coins}, Case{2047, BetRule::linesReelChoice},
                 Case{4012, BetRule::linesRequestBonus}, Case{4013, BetRule::lines},
                 Case{8011, BetRule::linesFeatureFlag}, Case{8014, BetRule::lines},
                 Case{7001, BetRule::linesMeters}, Case{7003, BetRule::lines}, Case{9003, BetRule::coins}}) {
    EXPECT_EQ(betRuleOf(c.id), c.rule) << c.id;
  }
}

TEST(PlayRules, BetsAreCheckedBeforeAnythingIsDebited) {
  SlotsPlayer player("nobody", nullptr);  // 400 credits at 100 cents
  // maxBet limits the whole bet, not the bet per line: 5 x 9 = 45 passes and 6 x 9 = 54 is
  // refused.
  struct Case { uint32_t id; PlayWords words; uint16_t maxBet, lines; int64_t debit; };  // debit -1: refused
  Case cases[] = {
      {1001, words({110, 0, 3}), 3, 1, 3},
      {1001, words({110, 0, 0}), 3, 1, -1},
      {1001, words({110, 0, -2}), 3, 1, -1},
      {1001, words({110, 0, 4}), 3, 1, -1},
      {1001, words({110, 0}), 3, 1, -1},                 // the coins word missing counts as 0
      {1017, words({110, 0, 2, 1}), 2, 1, 2},            // a client-chosen free play is still paid
      {4001, words({110, 0, 5, 9}), 45, 9, 45},
      {4001, words({110, 0, 6, 9}), 45, 9, -1},
      {4001, words({110, 0, 1, 10}), 45, 9, -1},
      {4001, words({110, 0, 1, 0}), 45, 9, -1},
      {8004, words({110, 0, 1, 9, 1}), 45, 9, 9},        // the feature word does not waive the bet
      {4001, words({110, 0, 50, 9}), 500, 9, -1},        // 450 credits: more than the meter's 400
  };
  for (Case const& c : cases) {
    std::optional<Bet> bet = checkBet(c.id, c.words, c.maxBet, c.lines, player);
    EXPECT_EQ(bet ? bet->debit : -1, c.debit) << c.id << " " << c.words.w[2] << " " << c.words.w[3];
  }
  // Three coins cost 300 cents, so the bet is refused although the meter still shows 400 credits.
  player.bankroll = 250;  // the meter shows more than the bankroll covers
  EXPECT_FALSE(checkBet(1001, words({110, 0, 3}), 3, 1, player));
}

TEST(PlayRules, DebitStoresLineSettings) {
  SlotsPlayer player("nobody", nullptr);
  std::optional<Bet> bet = checkBet(4001, words({110, 0, 2, 7}), 45, 9, player);
  ASSERT_TRUE(bet);
  debitBet(player, *bet);
  // 2 per line on 7 lines is 14 credits, or 1400 cents of bankroll.
  EXPECT_EQ(player.credits, 400 - 14);
  EXPECT_EQ(player.bankroll, 2'500'000 - 1400);
  EXPECT_EQ(player.betPerLineSetting, 2u);
  EXPECT_EQ(player.linesBet, 7u);
}

TEST(PlayRules, WinsGoToTheMeterOrTheBankroll) {
  // The bankroll gains every win at 100 cents a credit; the last row's 50,000,123 is already in
  // cents and never reaches the meter.
  struct Case { PlayResult result; int32_t credits; int64_t bankroll; };
  // Each case starts after a 3-coin debit at 100 cents: 397 credits, 2,499,700 cents.
  Case cases[] = {
      {{2499}, 397 + 2499, 2'499'700 + 249'900},
      {{2500}, 397, 2'499'700 + 250'000},
      {{100, true}, 397, 2'499'700 + 10'000},                  // a top award
      {{3000, false, true}, 397 + 3000, 2'499'700 + 300'000},  // free spins were played
      {{0}, 397, 2'499'700},
      {{20, false, false, true, 50'000'123}, 397, 2'499'700 + 2000 + 50'000'123},
  };
  for (Case const& c : cases) {
    // A new player for each row, since payWin changes the balances the next row would start from.
    SlotsPlayer player("nobody", nullptr);
    player.adjustCredits(-3);
    payWin(player, c.result);
    EXPECT_EQ(player.credits, c.credits) << c.result.win;
    EXPECT_EQ(player.bankroll, c.bankroll) << c.result.win;
  }
}

}  // namespace play_rules_test
