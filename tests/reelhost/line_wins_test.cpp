// The models whose rules add their lines up themselves (the multi-line
// classics and the group 7 specials) report each line's win and the cells
// it stands on, so that the screen can draw the line and frame them: over
// seeded records at every bet, the line wins add up to the lines' part of
// the win, every paying line names its cells, and no line beyond the bet
// pays.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

#include "SlotsMachine.h"
#include "machineFactory.h"
#include "playEvaluation.h"
#include "playRules.h"
#include "qMemory.h"

namespace line_wins_test {

using namespace reelhostNS;

namespace {

struct LineWinCase {
  uint32_t machineId;
  bool featuresOnTop;  // features pay besides the lines: the lines are a part of the win
};

void PrintTo(LineWinCase const& c, std::ostream* out) { *out << c.machineId; }

class LineWins : public ::testing::TestWithParam<LineWinCase> {
 protected:
  void SetUp() override { startMachineRandom(20261216 + GetParam().machineId); }
  void TearDown() override { stopMachineRandom(); }
};

TEST_P(LineWins, AddUpToTheLinesWinAndNameTheirCells) {
  LineWinCase const c = GetParam();
  std::unique_ptr<SlotsMachine> model(newMachine(c.machineId));
  ASSERT_TRUE(model);
  ASSERT_GT(model->payLines.size(), 1u);
  bool lineBets = isLineRule(betRuleOf(c.machineId));
  int paidLines = 0;
  for (int play = 0; play < 3000; ++play) {
    // Every line count (or coin count) in turn, at one credit a line.
    int32_t bet = 1 + play % (lineBets ? int(model->lineCount) : int(model->maxBet));
    int32_t words[5] = {110, 0, lineBets ? 1 : bet, lineBets ? bet : 0, 0};
    PlayWords request = PlayWords::from(words, 5);
    std::optional<Bet> chosen = betOfWords(c.machineId, request, model->maxBet, model->lineCount);
    ASSERT_TRUE(chosen) << bet;
    SpinRecord* record = model->spin(false, nullptr);
    ASSERT_NE(record, nullptr);
    EvaluationContext& context = evaluationContext;
    applyBet(context, *chosen, request);
    startEvaluation(context, true);
    model->evaluate(record);
    qSh::qMemory::free(record);
    std::string const what = std::to_string(c.machineId) + " at " + std::to_string(bet);
    uint64_t lines = std::accumulate(std::begin(context.lineWins), std::end(context.lineWins), uint64_t(0));
    if (c.featuresOnTop) {
      EXPECT_LE(lines, context.totalWin) << what;
    } else {
      EXPECT_EQ(lines, context.totalWin) << what;
    }
    for (size_t line = 0; line < std::size(context.lineWins); ++line) {
      if (context.lineWins[line] == 0) {
        EXPECT_EQ(context.linePayingReels[line], 0) << what << " line " << line + 1;
        continue;
      }
      ++paidLines;
      EXPECT_LT(line, model->payLines.size()) << what;
      EXPECT_NE(context.linePayingReels[line], 0) << what << " line " << line + 1 << " names no cell";
      EXPECT_EQ(context.linePayingReels[line] >> model->payLineReels, 0) << what;
    }
  }
  EXPECT_GT(paidLines, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, LineWins,
                         ::testing::Values(LineWinCase{1043, false}, LineWinCase{1045, false}, LineWinCase{1046, false},
                                           LineWinCase{1047, false}, LineWinCase{1048, false}, LineWinCase{1049, false},
                                           LineWinCase{1050, false}, LineWinCase{2018, false}, LineWinCase{3032, false},
                                           LineWinCase{3036, false}, LineWinCase{6001, false}, LineWinCase{7001, true},
                                           LineWinCase{7002, true}, LineWinCase{7003, true}),
                         [](::testing::TestParamInfo<LineWinCase> const& info) {
                           return std::to_string(info.param.machineId);
                         });

}  // namespace

}  // namespace line_wins_test
