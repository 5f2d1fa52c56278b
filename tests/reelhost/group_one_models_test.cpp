/*
 * Builds the three-reel machines of group one and checks them against stated tables: bets, lines,
 * strips, forced-outcome rows, pays and layouts. Most tests get a machine from model() and score a
 * record through fullWinCredits, whether the record was forced, spun or set by hand. That helper
 * writes the bet into the global evaluationContext, calls evaluate and reads the result back from
 * the same place, so each result has to be read before the next evaluation. The strip tests read
 * the tables directly through kModels and stripsOf. Spin records and layouts arrive as raw
 * pointers, which the test that asked for them releases.
 */
#include <gtest/gtest.h>

#include <memory>

#include "groupOneData.h"
#include "groupOneModels.h"
#include "qMemory.h"

using namespace reelhostNS;
using namespace reelhostNS::groupOne;

namespace {

// A blank is a symbol bit of its own rather than 0, so a strip stop always carries exactly one
// bit, blank or not.
constexpr uint32_t B = kBlankSymbol;

// Restarts the machine random from the same number for each test, so that the draws of a test do
// not depend on which tests ran before it.
class GroupOneTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachineRandom(20261214); }
  void TearDown() override { stopMachineRandom(); }
};

// The caller owns the new machine, hence the unique_ptr. An id that the group does not know gives
// an empty pointer, so a test over stated ids asserts it before use.
std::unique_ptr<SlotsMachine> model(uint32_t id) { return std::unique_ptr<SlotsMachine>(newGroupOneModel(id)); }

// The sum of the stop weights that each reel of the model must reach. Models not listed fall
// through to 72, as 1001 does, so a new model with another total needs an entry here.
int reelTotalOf(uint32_t id) {
  struct Total {
    int total;
    std::initializer_list<uint32_t> ids;
  };
  for (const Total& t : {Total{62, {1043}},
                         Total{64, {1004, 1009, 1010, 1011, 1013, 1017, 1018, 1019, 1020, 1031, 1032, 1033, 1034, 1035,
                                    1036, 1044, 1045, 8104, 8108, 9004}},
                         Total{86, {1050, 8109}}, Total{89, {1048, 8103}}, Total{90, {1012, 1016, 9002}},
                         Total{120, {1037, 1038}}, Total{200, {1040, 1046}}})
    for (uint32_t m : t.ids)
      if (m == id) return t.total;
  return 72;
}

// The symbol bits each model's strips may use.
uint32_t symbolsOf(uint32_t id) {
  struct Symbols {
    uint32_t bits;
    std::initializer_list<uint32_t> ids;
  };
  // The masks leave out the blank, which the strip test adds itself. 0x7F allows the seven bits
  // 0x1 to 0x40; 0xFFF & ~0x80u allows twelve bits less 0x80.
  for (const Symbols& s : {Symbols{0x7F, {1004, 1009, 1010, 1012, 1016, 1021, 1028, 1035, 1036, 1048, 8103, 8105, 9002}},
                           Symbols{0x1F, {1007, 1008, 1013, 1033, 1034, 1039, 1041, 1042, 1049, 1050, 8108, 8109, 8110,
                                          9005, 9006}},
                           Symbols{0xFFF & ~0x80u, {1005, 1006, 1015, 8101}}, Symbols{0xFF, {1011}},
                           Symbols{0x1FF, {1022, 1023, 8106}}, Symbols{0x7FF, {1019, 1020, 8104}},
                           Symbols{0x1FFF, {1017, 1018}}})
    for (uint32_t m : s.ids)
      if (m == id) return s.bits;
  return 0x3F;
}

// Blanks on the even stops and symbols on the odd ones, but for the
// models that place 0x20 between blanks or blanks side by side.
bool alternates(uint32_t id) {
  // Re-skins appear beside the model whose strips they share, such as 8103 with 1048 and 8109 with
  // 1050. Exempting only one of the two would hold the same strip to two different rules.
  for (uint32_t m : {1019u, 1020u, 8104u, 1043u, 1046u, 1047u, 1048u, 1049u, 1050u, 8103u, 8109u, 9003u})
    if (m == id) return false;
  return true;
}

// Scores one record at any number of coins, not just the full bet. The total is zeroed first so
// that no earlier win can be returned; topAwardHit is left as it stands, because evaluate has to
// clear it.
uint32_t fullWinCredits(SlotsMachine& m, const SpinRecord& r, uint32_t coins, bool* top) {
  evaluationContext.coinsBet = coins;
  evaluationContext.totalWin = 0;
  m.evaluate(&r);
  *top = evaluationContext.topAwardHit != 0;
  return evaluationContext.totalWin;
}

}  // namespace

// Every model's lines, top bet and forced-outcome rows as the model table
// states them, with the models whose preset table (0: none) and strip table
// (0: its own, or one that others name) it shares.
struct StatedModel {
  uint32_t id, lines, topBet, presetRows, presetsAsModel, stripsOfModel;
};
// For example, 1027 has one line, a top bet of 3 and 100 rows, shares its preset table with 1026
// and takes its strips from 1002. Where several models share a preset table, naming one of them is
// enough: 1008 and 1041 both name 1007.
constexpr StatedModel kStatedModels[] = {
    {1001, 1, 2, 100, 1002, 0}, {1002, 1, 3, 100, 1001, 0}, {1003, 1, 5, 100, 1001, 0},
    {1004, 1, 1, 100, 1021, 0}, {1005, 1, 2, 100, 1006, 0}, {1006, 1, 3, 100, 1005, 0},
    {1007, 1, 3, 99, 1008, 0},  {1008, 1, 5, 99, 1007, 0},  {1009, 1, 2, 100, 1010, 0},
    {1010, 1, 3, 100, 1009, 0}, {1011, 1, 2, 100, 0, 0},    {1012, 1, 3, 100, 9002, 0},
    {1013, 1, 3, 100, 0, 0},    {1014, 1, 3, 100, 8102, 0}, {1015, 1, 5, 100, 0, 0},
    {1016, 1, 5, 100, 0, 0},    {1017, 1, 2, 100, 1018, 0}, {1018, 1, 3, 100, 1017, 0},
    {1019, 1, 2, 100, 1020, 0}, {1020, 1, 3, 100, 1019, 0}, {1021, 1, 3, 100, 1004, 0},
    {1022, 1, 2, 100, 8106, 0}, {1023, 1, 3, 100, 0, 0},    {1024, 1, 2, 100, 1025, 0},
    {1025, 1, 3, 100, 1024, 0}, {1026, 1, 2, 100, 1027, 1001}, {1027, 1, 3, 100, 1026, 1002},
    {1028, 1, 3, 100, 0, 0},    {1029, 1, 2, 100, 1030, 0}, {1030, 1, 3, 100, 1029, 1014},
    {1031, 1, 3, 100, 9004, 0}, {1032, 1, 3, 100, 0, 0},    {1033, 1, 2, 100, 1034, 0},
    {1034, 1, 3, 100, 1033, 0}, {1035, 1, 2, 100, 1036, 0}, {1036, 1, 3, 100, 1035, 0},
    {1037, 1, 3, 100, 1038, 0}, {1038, 1, 5, 100, 1037, 0}, {1039, 1, 2, 100, 9005, 0},
    {1040, 1, 3, 100, 0, 0},    {1041, 1, 3, 99, 1007, 1007}, {1042, 1, 5, 99, 1007, 0},
    {1043, 3, 3, 100, 0, 0},    {1044, 3, 3, 100, 0, 0},    {1045, 3, 3, 100, 0, 0},
    {1046, 3, 3, 100, 0, 0},    {1047, 5, 5, 100, 9003, 0}, {1048, 5, 5, 100, 8103, 0},
    {1049, 5, 5, 100, 0, 0},    {1050, 9, 9, 100, 8109, 0}, {8101, 1, 3, 100, 1005, 1006},
    {8102, 1, 3, 100, 1014, 1014}, {8103, 5, 5, 100, 1048, 1048}, {8104, 1, 3, 100, 1019, 1020},
    {8105, 1, 3, 100, 1004, 1021}, {8106, 1, 2, 100, 1022, 1022}, {8107, 1, 3, 100, 1024, 1025},
    {8108, 1, 3, 100, 1033, 1034}, {8109, 9, 9, 100, 1050, 1050}, {8110, 1, 5, 99, 1007, 1042},
    {9001, 1, 5, 100, 1001, 1003}, {9002, 1, 3, 100, 1012, 1012}, {9003, 5, 5, 100, 1047, 1047},
    {9004, 1, 3, 100, 1031, 1031}, {9005, 1, 2, 100, 1039, 1039}, {9006, 1, 5, 99, 1007, 1042},
};

TEST_F(GroupOneTest, ModelsAreBuiltAsTheModelTableStates) {
  // Ties the stated rows to the size of the model table, so adding a model without stating it here
  // stops the build.
  static_assert(std::size(kStatedModels) == std::size_t(kModelCount));
  for (const StatedModel& stated : kStatedModels) {
    SCOPED_TRACE(stated.id);
    auto m = model(stated.id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->machineId, stated.id);
    EXPECT_EQ(m->reelCount, 3);
    EXPECT_EQ(m->stripStride, 22u);
    EXPECT_EQ(m->maxBet, stated.topBet);
    EXPECT_EQ(m->lineCount, stated.lines);
    EXPECT_EQ(m->presetRows, stated.presetRows);
    EXPECT_EQ(m->winComboCount, 0u);
    EXPECT_EQ(m->topPay, 0);
    ASSERT_NE(m->strips, nullptr);
    ASSERT_NE(m->presetTable, nullptr);
    // Addresses are compared, not contents: a separate copy of the same strip would fail. A 0 here
    // asks for no check.
    if (stated.stripsOfModel) {
      EXPECT_EQ(m->strips, model(stated.stripsOfModel)->strips);
    }
    // A preset table is shared exactly where the table says so.
    if (stated.presetsAsModel) {
      EXPECT_EQ(m->presetTable, model(stated.presetsAsModel)->presetTable);
      continue;
    }
    // With 0 stated, the preset table must differ from that of every other stated model, so each
    // of them is built in turn for its pointer.
    for (const StatedModel& other : kStatedModels) {
      if (other.id == stated.id) continue;
      EXPECT_NE(m->presetTable, model(other.id)->presetTable) << other.id;
    }
  }
  EXPECT_EQ(newGroupOneModel(2001), nullptr);
}

TEST_F(GroupOneTest, StripsKeepTheirConstraints) {
  for (const ModelEntry& e : kModels) {
    const ReelStop* strips = stripsOf(e);
    for (int reel = 0; reel < 3; ++reel) {
      int sum = 0;
      for (int s = 0; s < kReelStops; ++s) {
        // The three reels lie one after another in a single array, so reel 2 starts at 2 *
        // kReelStops.
        const ReelStop& stop = strips[reel * kReelStops + s];
        sum += stop.weight;
        // A weight of 0 would repeat the cumulative weight of the stop before it and leave this
        // stop no share of the reel's total.
        EXPECT_GE(stop.weight, 1) << e.id;
        EXPECT_EQ(stop.cumulativeWeight, sum) << e.id;
        EXPECT_EQ(bitCount(stop.symbolBits), 1) << e.id;
        EXPECT_EQ(stop.symbolBits & ~(symbolsOf(e.id) | B), 0u) << e.id << " reel " << reel << " stop " << s;
        if (stop.symbolBits == B) {
          EXPECT_LE(stop.weight, 22) << e.id;
        }
        if (alternates(e.id)) {
          // Comparing the two conditions catches both mistakes: a symbol on an even stop and a
          // blank on an odd one.
          EXPECT_EQ(stop.symbolBits == B, s % 2 == 0) << e.id << " reel " << reel << " stop " << s;
        }
      }
      EXPECT_EQ(sum, reelTotalOf(e.id)) << e.id << " reel " << reel;
      // Keeps the largest cumulative weight within a signed 16-bit value.
      EXPECT_LT(sum, 32768);
    }
  }
  // The given stops of model 1001's first reel.
  const ReelStop* s1001 = stripsOf(*findModel(1001));
  // Each entry is symbol, weight and running sum including its own weight: 2, 2, 4, 4, 1, 5 add up
  // to 2, 4, 8, 12, 13, 18.
  const ReelStop given[] = {{B, 2, 2}, {0x8, 2, 4}, {B, 4, 8}, {0x4, 4, 12}, {B, 1, 13}, {0x2, 5, 18}};
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(s1001[s].symbolBits, given[s].symbolBits);
    EXPECT_EQ(s1001[s].weight, given[s].weight);
    EXPECT_EQ(s1001[s].cumulativeWeight, given[s].cumulativeWeight);
  }
}

// Every row of every forced-outcome table, forced through the base class,
// wins in its category at the full bet; row 0 is the top award. Given row
// 72 of model 1001's table may do better (a blank with 0x10 below it).
TEST_F(GroupOneTest, PresetRowsLandTheirCategory) {
  for (const ModelEntry& e : kModels) {
    auto m = model(e.id);
    for (uint32_t row = 0; row < e.presetRows; ++row) {
      // A lower category is a better one. Rows 1 to 33 want 2, rows 34 to 66 want 3 and the rest
      // want 4, so a 99-row table has 32 rows in the last category where a 100-row table has 33.
      int want = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      // Each row is forced twelve times into a fresh record, and every landing has to pass, not
      // just the first.
      for (int draw = 0; draw < 12; ++draw) {
        SpinRecord r{};
        m->forcePresetRow(static_cast<int>(row), &r);
        bool top = false;
        uint32_t credits = fullWinCredits(*m, r, fullBet(e), &top);
        // The top award is asked first, since it counts as 1 whatever it paid. A losing record
        // becomes 0, which no row wants. Other wins are graded by credits per coin, in floating
        // point so that 5 credits on 2 coins stay 2.5.
        int got = top ? 1 : credits == 0 ? 0 : payCategory(double(credits) / fullBet(e));
        // Goes by the table and not by the model, so the models that share 1001's rows get the
        // same allowance. The result must still be a win.
        bool mayDoBetter = e.presetsOf == 1001 && row == 72;
        if (mayDoBetter) {
          EXPECT_TRUE(got >= 1 && got <= want) << e.id << " row " << row;
        } else {
          EXPECT_EQ(got, want) << e.id << " row " << row << " stops " << r.stops[0] << " " << r.stops[1] << " "
                               << r.stops[2];
        }
      }
    }
  }
}

TEST_F(GroupOneTest, TopAwardSpinsWhenThePlayCounterStandsAt15000) {
  // Covers models of one, three and nine lines, and preset tables of both 100 and 99 rows.
  for (uint32_t id : {1001u, 1041u, 1045u, 1050u, 9006u}) {
    auto m = model(id);
    // Set once and handed by pointer to all ten spins, so the test relies on spin leaving the
    // counter where it gives the top award.
    int32_t spinCount = 15000;
    for (int i = 0; i < 10; ++i) {
      SpinRecord* r = m->spin(true, &spinCount);
      bool top = false;
      fullWinCredits(*m, *r, fullBet(*findModel(id)), &top);
      EXPECT_TRUE(top) << id;
      // The record belongs to the caller and goes back through qMemory, not through delete.
      qSh::qMemory::free(r);
    }
  }
}

// Re-skins pay as their base models on the same records, but for the top
// awards of 8110 and 9001.
TEST_F(GroupOneTest, ReskinsPayAsTheirBaseModels) {
  struct Pair {
    uint32_t reskin, base;
  };
  // The base is the model whose strips the re-skin shares, so the same stops show the same symbols
  // on both and any difference in credits comes from the pays.
  for (Pair p : {Pair{8101, 1006}, Pair{8102, 1014}, Pair{8103, 1048}, Pair{8104, 1020}, Pair{8105, 1021},
                 Pair{8106, 1022}, Pair{8107, 1025}, Pair{8108, 1034}, Pair{8109, 1050}, Pair{8110, 1042},
                 Pair{9001, 1003}, Pair{9002, 1012}, Pair{9003, 1047}, Pair{9004, 1031}, Pair{9005, 1039},
                 Pair{9006, 1042}}) {
    auto reskin = model(p.reskin);
    auto base = model(p.base);
    int32_t spinCount = 1;
    for (int i = 0; i < 1500; ++i) {
      SpinRecord* r = base->spin(i % 2 == 0, &spinCount);
      for (uint32_t coins = 1; coins <= fullBet(*findModel(p.base)); ++coins) {
        bool topBase = false, topReskin = false;
        uint32_t paidBase = fullWinCredits(*base, *r, coins, &topBase);
        uint32_t paidReskin = fullWinCredits(*reskin, *r, coins, &topReskin);
        EXPECT_EQ(topBase, topReskin) << p.reskin;
        uint32_t expected = paidBase;
        // The top award is linear up to four coins and jumps at the fifth: 8110 pays 1500 for
        // three coins but 5000 for five, and 9001 pays 4000 for four but 12000 for five.
        if (topBase && p.reskin == 8110) expected = coins < 5 ? 500 * coins : 5000;
        if (topBase && p.reskin == 9001) expected = coins < 5 ? 1000 * coins : 12000;
        EXPECT_EQ(paidReskin, expected) << p.reskin << " coins " << coins;
      }
      qSh::qMemory::free(r);
    }
  }
}

TEST_F(GroupOneTest, EvaluateReadsTheStopsAroundTheLine) {
  // Model 1001, two coins: blanks on the line, 0x10 below it on every reel.
  auto m = model(1001);
  SpinRecord r{};
  for (int reel = 0; reel < 3; ++reel) {
    // The search has no upper bound, so it needs a blank directly followed by 0x10 on every reel
    // of 1001.
    int stop = 0;
    while (m->symbolAt(reel, stop) != B || m->symbolAt(reel, stop + 1) != 0x10) ++stop;
    r.stops[reel] = static_cast<int16_t>(stop);
  }
  evaluationContext.topAwardHit = 1;  // evaluate clears it itself
  bool top = true;
  // The line itself shows only blanks, so the 50 credits, 25 a coin, can only come from the stops
  // beside it. The flag set beforehand must come back cleared, as this win is no top award.
  EXPECT_EQ(fullWinCredits(*m, r, 2, &top), 50u);
  EXPECT_FALSE(top);
}

TEST_F(GroupOneTest, LayoutsDescribeTheModel) {
  struct Expect {
    uint32_t id;
    int16_t listA, listB, betIndex, betPicture;
    int32_t coins, lines;
  };
  // Coins per line times lines gives the model's top bet: 2 x 1 for 1001, 1 x 9 for 1050. The bet
  // picture is one above the bet index in each row.
  for (Expect x : {Expect{1001, 12, 20, 17, 18, 2, 1}, Expect{1002, 12, 20, 13, 14, 3, 1},
                   Expect{1004, 12, 20, 15, 16, 1, 1}, Expect{1003, 12, 20, 19, 20, 5, 1},
                   Expect{1043, 15, 20, 13, 14, 1, 3}, Expect{1047, 17, 20, 19, 20, 1, 5},
                   Expect{1050, 21, 20, 21, 22, 1, 9}, Expect{8101, 22, 9, 13, 14, 3, 1},
                   Expect{8103, 27, 9, 13, 14, 1, 5}, Expect{8109, 31, 9, 13, 14, 1, 9}}) {
    auto m = model(x.id);
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->layoutWord1, 2000);
    EXPECT_EQ(layout->machineId, static_cast<int16_t>(x.id));
    EXPECT_EQ(layout->countA, x.listA) << x.id;
    EXPECT_EQ(layout->countB, x.listB) << x.id;
    EXPECT_EQ(layout->listB[0].head.index, x.betIndex) << x.id;
    EXPECT_EQ(layout->listB[0].pressedPicture, x.betPicture) << x.id;
    EXPECT_EQ(layout->countC, 2);
    EXPECT_EQ(layout->countD, 3);
    EXPECT_EQ(layout->countE, 0);
    EXPECT_EQ(layout->maxCoinsPerLine, x.coins);
    EXPECT_EQ(layout->layoutLineCount, x.lines);
    ASSERT_EQ(layout->reelCount, 3);
    for (int reel = 0; reel < 3; ++reel) {
      const ReelLayout& r = layout->reels[reel];
      EXPECT_EQ(r.head.elementId, 110 + reel);
      EXPECT_EQ(r.stopCount, 22);
      // Stop 1 stands for the whole reel here. The layout carries the stop's own weight, not the
      // cumulative one.
      EXPECT_EQ(r.stopEntries[1].symbolBits, static_cast<int32_t>(m->symbolAt(reel, 1)));
      EXPECT_EQ(r.stopEntries[1].weight, m->strips[reel * 22 + 1].weight);
    }
    // Layouts have their own release function, and the caller has to call it for each one built.
    freeMachineLayout(layout);
  }
}

TEST_F(GroupOneTest, PicturesFollowTheSymbolBits) {
  auto m = model(1001);
  MachineLayout* layout = m->buildLayout(0);
  for (int s = 0; s < 22; ++s) {
    const ReelStopLayout& stop = layout->reels[0].stopEntries[s];
    // Pictures start at 5 for 0x1 and rise by one per bit, so 0x10, bit 4, is picture 9. A blank
    // has no picture, marked by -1.
    EXPECT_EQ(stop.picture, stop.symbolBits == int32_t(B) ? -1 : 5 + lowestBitIndex(stop.symbolBits));
  }
  freeMachineLayout(layout);
  auto lookAlikes = model(8104);
  layout = lookAlikes->buildLayout(0);
  for (int reel = 0; reel < 3; ++reel)
    for (int s = 0; s < 22; ++s) {
      const ReelStopLayout& stop = layout->reels[reel].stopEntries[s];
      // Only two symbols are pinned down: 0x400 must show picture 6, and 0x20 must show none, like
      // a blank. Any other stop is compared with itself and passes.
      int expected = stop.symbolBits == 0x400 ? 2 + 4 : stop.symbolBits == 0x20 ? -1 : stop.picture;
      EXPECT_EQ(stop.picture, expected) << stop.symbolBits;
    }
  freeMachineLayout(layout);
}

// Models that avoid a moving symbol beside the line when they first appear
// draw their start stops again; every reel has an acceptable stop.
TEST_F(GroupOneTest, StartStopsAvoidTheModelsConditions) {
  for (const ModelEntry& e : kModels) {
    auto m = model(e.id);
    for (int reel = 0; reel < 3; ++reel) {
      bool any = false;
      // Checked before any layout is built: on a reel without an acceptable stop, drawing again
      // could never succeed.
      for (int s = 0; s < 22; ++s) any = any || acceptableStartStop(*m, reel, s);
      EXPECT_TRUE(any) << e.id << " reel " << reel;
    }
    // Start stops are drawn at random, so several layouts are built for each model.
    for (int i = 0; i < 10; ++i) {
      MachineLayout* layout = m->buildLayout(0);
      for (int reel = 0; reel < 3; ++reel)
        EXPECT_TRUE(acceptableStartStop(*m, reel, layout->reels[reel].startStop)) << e.id;
      freeMachineLayout(layout);
    }
  }
  auto m = model(1017);
  // The lambda runs at once and finds the first 0x1 on the third reel of 1017, a stop that must be
  // refused. This shows that the condition does reject something, which the loops above would not
  // notice.
  EXPECT_FALSE(acceptableStartStop(*m, 2, [&] {
    int s = 0;
    while (m->symbolAt(2, s) != 0x1) ++s;
    return s;
  }()));
}
