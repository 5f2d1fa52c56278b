// The evaluations of the video machines of groups 2 and 3 whose lines are
// paid from a pay table and whose features are scatters, line bonuses and
// prizes, and the member table of every video machine of the two groups.

#include <algorithm>

#include "groupFiveModels.h"
#include "groupFourPresets.h"
#include "videoBuiltInRules.h"
#include "videoFeatures.h"
#include "videoFreeSpins.h"
#include "videoLineBonuses.h"
#include "videoModelTable.h"
#include "videoPayTables.h"
#include "videoProgressive.h"
#include "videoReelChoice.h"

namespace reelhostNS::video {

namespace {

// --- Models 2048, 3013 and 3016: a scatter run of five plays a bonus ------

// A run of three or four pays 2 or 5 x total bet; a run of five plays the
// bonus instead, whose prize (x total bet) fiveRunPrize draws with randoms[0].
void evaluateFiveRunBonus(const Window& w, const Randoms& r, EvaluationContext& c, const LineRules& rules,
                          uint32_t scatter, uint32_t (*fiveRunPrize)(uint32_t random)) {
  // Holds the raw draw during line evaluation and is replaced by the prize or 0 before the total
  // is updated.
  c.featureValue = r.values[0];
  evaluateLines(rules, w, c);
  // The entry for five is 0 because the bonus pays that run; a value here would be paid on top of
  // the prize.
  constexpr uint32_t kRunPays[kReels + 1] = {0, 0, 0, 2, 5, 0};
  FeatureWin run = scatterRunWin(w, scatter, kRunPays, totalBet(c));
  c.totalWin += run.win;
  bool five = scatterRun(w, scatter) == kReels;
  c.featureValue = five ? fiveRunPrize(r.values[0]) * totalBet(c) : 0;
  c.totalWin += c.featureValue;
  // For five the cells are gathered from the whole window, so every cell with a scatter bit is
  // marked, including further ones on the same reel.
  c.featureCells = five ? cellsCarrying(w, scatter) : run.cells;
}

// Steps are upper limits for draws of 0 to 197. A draw of 50 is below 88 and gives 16; draws from
// 183 on pass the last step and give the final 10.
constexpr LadderStep kLadder2048[] = {{1, 100}, {3, 75}, {10, 50}, {27, 25}, {48, 20},
                                     {88, 16}, {128, 15}, {163, 14}, {183, 12}};

uint32_t fiveRunPrize2048(uint32_t random) { return ladderPrize(kLadder2048, 10, random % 198); }

void evaluate2048(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(2048, LineSetId::zigZagNine);
  // 0xF800 covers five symbol bits, and a cell with any of them counts towards the run.
  evaluateFiveRunBonus(w, r, c, rules, 0xF800, fiveRunPrize2048);
}

// The pick-three row's three picks.
template <uint32_t Model>
uint32_t pickThree(uint32_t random) {
  // Rows are four wide: the cumulative key and then three picks. The sum leaves out row[0], the
  // key.
  const int16_t* row = weightedRow(pickThreeTable(Model), 4, random % 10000);
  return static_cast<uint32_t>(row[1] + row[2] + row[3]);
}

void evaluate3013(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3013, LineSetId::five);
  // The template argument selects the pick table and must name the same model as the rules above.
  evaluateFiveRunBonus(w, r, c, rules, 0x100, pickThree<3013>);
}

void evaluate3016(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3016, LineSetId::alternateNine);
  evaluateFiveRunBonus(w, r, c, rules, 0x1, pickThree<3016>);
}

// --- Model 3003: scatters multiplied by the rows that line up with reel 3 --

void evaluate3003(const Window& w, const Randoms&, EvaluationContext& c) {
  // Static, so the rules are built on the first call and reused by later spins.
  static const LineRules rules = tableRules(3003, LineSetId::standardNine);
  evaluateLines(rules, w, c);
  constexpr uint32_t kScatter = 0x600;
  constexpr uint32_t kPays[kReels + 1] = {0, 0, 2, 5, 10, 100};
  FeatureWin scatter = scatterCountWin(w, kScatter, kPays, totalBet(c));
  uint32_t win = scatter.win;
  // The scatter mask 0x600 includes 0x400, so whenever the test below finds 0x400 on reel 3 this
  // row is not negative. A reel without a scatter gives a negative row and therefore cannot match
  // it.
  int middleRow = rowShowing(w, 2, kScatter);
  if (win != 0 && rowShowing(w, 2, 0x400) >= 0) {
    constexpr uint32_t kMultipliers[] = {2, 3, 4, 5, 10};
    int lined = 0;
    // Counts the outer reels whose scatter row equals reel 3's. Three scatters pay 5; with two
    // reels lined up the multiplier is 4, so the win is 20 x total bet. With none lined up it
    // still doubles.
    for (int reel : {0, 1, 3, 4}) lined += rowShowing(w, reel, kScatter) == middleRow ? 1 : 0;
    win *= kMultipliers[lined];
  }
  c.totalWin += win;
  c.featureCells = scatter.cells;
}

// --- Model 3005: a line of three 0x2 plays the pick bonus ----------------

constexpr uint32_t kBags3005[4][9] = {{5, 10, 12, 15, 20, 25, 30, 60, 100},
                                      {5, 8, 10, 12, 15, 35, 40, 75, 300},
                                      {5, 5, 10, 10, 12, 20, 30, 55, 500},
                                      {5, 10, 15, 20, 25, 35, 50, 75, 1000}};
// Chooses the bag from a draw of 0 to 9: 0 to 3 give bag 0, 4 to 6 bag 1, 7 and 8 bag 2, and 9 the
// last bag.
constexpr LadderStep kBag3005[] = {{4, 0}, {7, 1}, {9, 2}};
// Number of picks from a draw of 0 to 99, from 3 for draws 0 and 1 up to the final 9 for draws
// from 92. Nine is also the bag size and the length of the picked array, so it is the upper limit.
constexpr LadderStep kPicks3005[] = {{2, 3}, {22, 4}, {47, 5}, {72, 6}, {82, 7}, {92, 8}};

uint32_t pickBonus3005(const Randoms& r) {
  const uint32_t* bag = kBags3005[ladderPrize(kBag3005, 3, r.values[1] % 10)];
  int picks = static_cast<int>(ladderPrize(kPicks3005, 9, r.values[0] % 100));
  uint32_t picked[9] = {};
  // Picks draw from value 3 onwards, as values 0 to 2 give the count, the bag and the keep bits.
  // The separate values are needed, not just their sum, because some picks are replaced below.
  pickFromBag({bag, 9}, picks, std::span(r.values).subspan(3), picked);
  uint32_t sum = 0;
  // A pick whose bit of the third random is clear is worth 2, whatever it drew.
  for (int j = 0; j < picks; ++j) sum += (r.values[2] >> j) & 1 ? picked[j] : 2;
  // With four picks of 8, 35, 10 and 300 and low keep bits 0101, picks 0 and 2 count in full and
  // the other two count 2 each: 8 + 2 + 10 + 2 = 22.
  return sum;
}

void evaluate3005(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3005, LineSetId::standardNine, 0x2);
  c.featureValue = r.values[0];
  LineTrigger trigger = evaluateLines(rules, w, c);
  // Indexed by run length, so two reels already pay 2 x total bet and five pay 100 x.
  constexpr uint32_t kRunPays[kReels + 1] = {0, 0, 2, 10, 50, 100};
  FeatureWin run = scatterRunWin(w, 0x200, kRunPays, totalBet(c));
  c.totalWin += run.win;
  // The pick bonus scales with the bet per line, unlike the scatter run, which scales with the
  // total bet.
  c.featureValue = trigger.line ? pickBonus3005(r) * c.betPerLine : 0;
  // Only the three 0x2 start the bonus: whatever reels 4 and 5 show adds nothing.
  c.featureCells = run.cells | lineBonusCells(c, rules.lines, trigger.line, 0b00111);
  c.totalWin += c.featureValue;
}

// --- Model 3018: a run of 0x1000 and the value 1 on reels 2-4 -------------

constexpr LadderStep kLadder3018[] = {{15, 10}, {35, 11}, {70, 12},  {110, 13}, {150, 14},
                                     {170, 15}, {186, 20}, {191, 30}, {193, 60}};

bool cellEquals(const Window& w, int reel, uint32_t value) {
  // Compares the whole symbol word, not a bit, so a cell holding 0x1 together with other bits
  // would not match.
  for (int row = 0; row < kRows; ++row)
    if (w.cells[row][reel] == value) return true;
  return false;
}

void evaluate3018(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3018, LineSetId::standardNine);
  c.featureValue = r.values[0];
  evaluateLines(rules, w, c);
  constexpr uint32_t kRunPays[kReels + 1] = {0, 0, 2, 5, 20, 200};
  FeatureWin run = scatterRunWin(w, 0x1000, kRunPays, totalBet(c));
  c.totalWin += run.win;
  // Reel indexes 1 to 3 are reels 2 to 4. The value may stand in a different row on each reel.
  bool middle = cellEquals(w, 1, 1) && cellEquals(w, 2, 1) && cellEquals(w, 3, 1);
  // A draw of 100 is below 110 and gives 13 x total bet; of the draws 0 to 193, only 193 reaches
  // the final 100.
  c.featureValue = middle ? ladderPrize(kLadder3018, 100, r.values[0] % 194) * totalBet(c) : 0;
  c.totalWin += c.featureValue;
  // Every stop carries one symbol bit: the cells that carry 0x1 equal 1.
  c.featureCells = run.cells | (middle ? cellsCarrying(w, 0x1, 0b01110) : 0);
}

// --- Model 3021: five of 0x1 or 0x1000 on a line play the line bonus -----

constexpr int16_t kPrize3021[] = {4, 100, 8, 120, 12, 125, 16, 150, 20, 175, 24, 200, 28, 250, 32, 300, 35, 500, 37, 1000};

void evaluate3021(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3021, LineSetId::standardNine);
  c.featureValue = r.values[0];
  evaluateLines(rules, w, c);
  // Each reel accepts either symbol, so a line mixing 0x1 and 0x1000 also qualifies. Only played
  // lines are searched, and 0 means that none was found.
  int bonusLine = firstLineShowing(w, rules.lines, c.linesPlayed, {0x1001, 0x1001, 0x1001, 0x1001, 0x1001});
  constexpr uint32_t kCountPays[kReels + 1] = {0, 0, 0, 2, 15, 200};
  FeatureWin scatter = scatterCountWin(w, 0x800, kCountPays, totalBet(c));
  c.totalWin += scatter.win;
  c.featureCells = scatter.cells | lineBonusCells(c, rules.lines, bonusLine, 0b11111);
  // The draw is taken modulo 37, the last key of the table. A draw of 21 lies between 20 and 24
  // and gives 200, so a line bet of 3 wins 600. A changed last key needs the same modulus here.
  c.featureValue =
      bonusLine ? static_cast<uint32_t>(weightedRow(kPrize3021, 2, r.values[0] % 37)[1]) * c.betPerLine : 0;
  c.totalWin += c.featureValue;
}

// --- Presentation shapes ----------------------------------------------------

constexpr VideoShape shape(int16_t word2, int16_t pictures, int16_t buttons, int16_t word3, int16_t texts,
                           bool wideWords, int16_t numbers, int16_t meters, int16_t coins, int16_t word8,
                           int16_t kind, int16_t index, std::array<int16_t, 6> windows,
                           std::array<int16_t, 3> heights) {
  // Starts zeroed, so a field that is not assigned below reads 0.
  VideoShape s{};
  s.word2 = word2, s.pictures = pictures, s.buttons = buttons, s.word3 = word3, s.texts = texts;
  // One flag sets these three words together, either 84, 144, 60 or 42, 91, 61, so a table row
  // cannot mix the two sets.
  s.word4 = wideWords ? 84 : 42, s.word5 = wideWords ? 144 : 91, s.word6 = wideWords ? 60 : 61;
  s.numbers = numbers, s.meters = meters, s.maxCoinsPerLine = coins, s.word8 = word8;
  s.reelKind = kind, s.reelIndex = index;
  // The six numbers are width and height pairs for three sizes: kWindowsA gives 76 by 225, 94 by
  // 288 and 122 by 363.
  for (int i = 0; i < 3; ++i) s.windowWidth[i] = windows[2 * i], s.windowHeight[i] = windows[2 * i + 1];
  for (int i = 0; i < 3; ++i) s.heights[i] = heights[i];
  return s;
}

constexpr std::array<int16_t, 6> kWindowsA = {76, 225, 94, 288, 122, 363};
constexpr std::array<int16_t, 6> kWindowsB = {78, 216, 98, 270, 124, 348};
constexpr std::array<int16_t, 6> kWindowsC = {68, 212, 86, 264, 110, 344};
constexpr std::array<int16_t, 6> kWindowsD = {76, 228, 96, 286, 120, 364};
// Differs from kWindowsA only in the second height, 282 instead of 288.
constexpr std::array<int16_t, 6> kWindowsE = {76, 225, 94, 282, 122, 363};
constexpr std::array<int16_t, 6> kWindowsF = {62, 192, 80, 242, 102, 312};
// Differs from kWindowsA only in the second width, 98 instead of 94.
constexpr std::array<int16_t, 6> kWindowsG = {76, 225, 98, 288, 122, 363};
constexpr std::array<int16_t, 6> kWindowsH = {76, 228, 94, 288, 122, 366};

// Preset row 0 of the progressive models: five 0x1 on the ninth line.
constexpr std::array<uint32_t, kReels> kProgressiveTop = {0x80000001, 0x80000001, 0x60000001, 0x40000001,
                                                          0x40000001};

// Five 0x2 on the ninth line: model 4001's top row.
constexpr std::array<uint32_t, kReels> kNinthLineTop2 = {0x80000002, 0x80000002, 0x60000002, 0x40000002,
                                                           0x40000002};

// The layout header that every group 4 member shares.
constexpr VideoShape groupFourShape(int16_t coins, int16_t kind, int16_t index, std::array<int16_t, 6> windows,
                                    std::array<int16_t, 3> heights) {
  // Rows using this helper vary only in coins, reel kind and index, windows and heights; an edit
  // to the fixed numbers changes all of those rows at once.
  return shape(9, 11, 23, 3, 4, false, 5, 0, coins, 6, kind, index, windows, heights);
}

constexpr uint32_t kFive1 = 0x1;
// Gives the five reels one common stop count; rows with unequal reels spell out their counts
// instead.
constexpr std::array<uint16_t, kReels> same(uint16_t n) { return {n, n, n, n, n}; }
// Repeats one symbol word on five reels, for preset top rows that show the same symbol throughout.
constexpr std::array<uint32_t, kReels> five(uint32_t s) { return {s, s, s, s, s}; }

// One row per model. The number after the line set matches lines times coins per line, as in 3013
// with 5 x 3 = 15 and 4003 with 15 x 5 = 75, so change them together. The line pay function must
// use the same model and line set as the evaluation, including the extra true of 2045 and 2047.
// Values left off the end of a row take their defaults.
const VideoModelEntry kModels[] = {
    {2045, 5, same(60), LineSetId::standardNine, 45, evaluate2045, tableLinePay<2045, LineSetId::standardNine, true>,
     {0x8, 0x1, 0x8, 0x1, 0x8}, Choice::reel, ExtraSpins::none,
     shape(8, 19, 23, 6, 4, false, 5, 0, 5, 5, 0, 4, kWindowsE, {76, 95, 121})},
    {2046, 4, {66, 66, 66, 66, 0}, LineSetId::fourReel, 45, evaluate2046, linePayOf2046, {0x1, 0x1, 0x1, 0x1, 0},
     Choice::none, ExtraSpins::none, shape(17, 11, 17, 10, 5, false, 5, 0, 5, 11, 1, 5, kWindowsF, {64, 80, 104})},
    {2047, 5, same(60), LineSetId::standardNine, 45, evaluate2047, tableLinePay<2047, LineSetId::standardNine, true>,
     {0x8, 0x1, 0x8, 0x1, 0x8}, Choice::reel, ExtraSpins::none,
     shape(15, 19, 23, 10, 4, false, 5, 0, 5, 11, 0, 4, kWindowsE, {76, 95, 121})},
    {2048, 5, same(25), LineSetId::zigZagNine, 45, evaluate2048, tableLinePay<2048, LineSetId::zigZagNine>,
     five(0x2), Choice::none, ExtraSpins::none,
     shape(16, 12, 20, 8, 4, false, 3, 0, 5, 9, 0, 4, kWindowsD, {75, 94, 121})},
    {2049, 5, same(29), LineSetId::standardNine, 45, evaluate2049, linePayOf2049, five(kFive1), Choice::none,
     ExtraSpins::none, shape(14, 14, 20, 8, 4, false, 3, 0, 5, 9, 0, 4, kWindowsD, {76, 95, 121})},
    {2050, 5, same(60), LineSetId::standardNine, 45, evaluate2050, linePayOf2050, {0x2, 0x1, 0x2, 0x1, 0x2},
     Choice::none, ExtraSpins::none, shape(12, 12, 20, 8, 4, false, 4, 0, 5, 9, 0, 4, kWindowsD, {75, 95, 121})},
    {3001, 5, {107, 107, 107, 20, 20}, LineSetId::standardNine, 45, evaluate3001, linePayOf3001, kProgressiveTop,
     Choice::none, ExtraSpins::none, shape(9, 14, 23, 3, 4, false, 5, 1, 5, 6, 29, 87, kWindowsB, {76, 95, 121})},
    {3002, 5, same(136), LineSetId::standardNine, 45, evaluate3002, tableLinePay<3002, LineSetId::standardNine>,
     {0x4, 0xC, 0x4, 0xC, 0x4}, Choice::reel, ExtraSpins::none,
     shape(9, 16, 23, 3, 4, false, 5, 0, 5, 6, 29, 100, kWindowsA, {76, 95, 121})},
    {3003, 5, {32, 32, 40, 32, 32}, LineSetId::standardNine, 45, evaluate3003,
     tableLinePay<3003, LineSetId::standardNine>, five(kFive1), Choice::none, ExtraSpins::none,
     shape(9, 11, 23, 3, 4, false, 5, 0, 5, 6, 29, 100, kWindowsA, {76, 95, 121})},
    {3004, 5, {32, 32, 32, 40, 40}, LineSetId::standardNine, 45, evaluate3004, linePayOf3004, kProgressiveTop,
     Choice::bonusGame, ExtraSpins::none, shape(9, 13, 23, 3, 4, false, 5, 1, 5, 6, 29, 87, kWindowsB, {72, 90, 116})},
    {3005, 5, same(48), LineSetId::standardNine, 45, evaluate3005, tableLinePay<3005, LineSetId::standardNine>,
     five(kFive1), Choice::none, ExtraSpins::none,
     shape(9, 12, 23, 3, 4, false, 5, 0, 5, 6, 29, 87, kWindowsB, {72, 90, 116})},
    {3006, 5, {32, 32, 32, 36, 40}, LineSetId::standardNine, 45, evaluate3006, linePayOf3006, kProgressiveTop,
     Choice::none, ExtraSpins::none, shape(9, 12, 23, 3, 4, false, 5, 1, 5, 6, 29, 87, kWindowsB, {72, 90, 116})},
    {3007, 5, same(31), LineSetId::standardNine, 45, evaluate3007, tableLinePay<3007, LineSetId::standardNine>,
     five(kFive1), Choice::none, ExtraSpins::none,
     shape(9, 11, 23, 3, 4, false, 5, 0, 5, 6, 29, 87, kWindowsB, {72, 90, 116})},
    {3008, 5, same(29), LineSetId::standardNine, 45, evaluate3008, tableLinePay<3008, LineSetId::standardNine>,
     five(0x2), Choice::none, ExtraSpins::none,
     shape(9, 13, 21, 3, 4, false, 3, 0, 5, 6, 29, 100, kWindowsH, {76, 95, 121})},
    {3009, 5, same(41), LineSetId::standardNine, 45, evaluate3009, tableLinePay<3009, LineSetId::standardNine>,
     five(0x3), Choice::reel, ExtraSpins::none,
     shape(9, 15, 23, 3, 4, false, 5, 0, 5, 6, 29, 100, kWindowsG, {76, 95, 121})},
    {3012, 5, same(32), LineSetId::five, 25, evaluate3012, linePayOf3012, five(kFive1), Choice::none,
     ExtraSpins::tripled, shape(9, 14, 23, 3, 4, true, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 92, 122})},
    {3013, 5, same(32), LineSetId::five, 15, evaluate3013, tableLinePay<3013, LineSetId::five>, five(0x40),
     Choice::none, ExtraSpins::none, shape(9, 14, 23, 3, 4, true, 3, 0, 3, 6, 29, 118, kWindowsC, {76, 92, 122})},
    {3015, 5, same(32), LineSetId::alternateNine, 45, evaluate3015, linePayOf3015,
     {0x80000002, 0x60000001, 0x80000001, 0x60000001, 0x80000001}, Choice::none, ExtraSpins::multiplied,
     shape(9, 14, 23, 3, 4, true, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 92, 122})},
    {3016, 5, same(32), LineSetId::alternateNine, 45, evaluate3016, tableLinePay<3016, LineSetId::alternateNine>,
     five(0x2000), Choice::none, ExtraSpins::none,
     shape(9, 14, 23, 3, 4, true, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 92, 122})},
    {3017, 5, same(50), LineSetId::standardNine, 45, evaluate3017, tableLinePay<3017, LineSetId::standardNine>,
     five(kFive1), Choice::none, ExtraSpins::respins,
     shape(9, 14, 23, 3, 4, false, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 95, 121})},
    {3018, 5, {30, 25, 25, 25, 30}, LineSetId::standardNine, 45, evaluate3018,
     tableLinePay<3018, LineSetId::standardNine>, five(0x2), Choice::none, ExtraSpins::none,
     shape(9, 14, 23, 3, 4, false, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 95, 121})},
    {3021, 5, same(30), LineSetId::standardNine, 45, evaluate3021, tableLinePay<3021, LineSetId::standardNine>,
     five(kFive1), Choice::none, ExtraSpins::none,
     shape(9, 14, 23, 3, 4, false, 3, 0, 5, 6, 29, 118, kWindowsC, {76, 95, 121})},
    // Group 4 members with preset tables: the group's header, reels of their
    // own; 4002 and 4003 play their free spins on second strips.
    {4001, 5, same(25), LineSetId::standardNine, 45, groupFour::evaluate4001, groupFour::linePayOf4001,
     kNinthLineTop2, Choice::none, ExtraSpins::none,
     groupFourShape(5, 1, 5, {80, 232, 100, 291, 126, 372}, {77, 97, 124})},
    {4002, 5, {33, 33, 33, 60, 60}, LineSetId::standardNine, 45, groupFour::evaluate4002, groupFour::linePayOf4002,
     five(kFive1), Choice::none, ExtraSpins::onFreeStrips,
     groupFourShape(5, 1, 8, {84, 216, 106, 278, 134, 354}, {72, 92, 118}), 1, groupFour::evaluate4002},
    {4003, 5, same(48), LineSetId::fifteen, 75, groupFour::evaluate4003, groupFour::linePayOf4003, five(kFive1),
     Choice::none, ExtraSpins::onFreeStrips, groupFourShape(5, 1, 8, {82, 216, 104, 270, 134, 348}, {72, 90, 116}),
     1, groupFour::evaluateFreeSpin4003},
    {4004, 5, same(40), LineSetId::standardNine, 45, groupFour::evaluate4004, groupFour::linePayOf4004,
     kProgressiveTop, Choice::reportedBonus, ExtraSpins::none,
     groupFourShape(5, 1, 9, {82, 216, 104, 270, 132, 348}, {72, 90, 116})},
    {4005, 5, same(40), LineSetId::standardNine, 27, groupFour::evaluate4005, groupFour::linePayOf4005, five(kFive1),
     Choice::none, ExtraSpins::none, groupFourShape(3, 1, 9, {78, 216, 98, 270, 124, 348}, {72, 90, 116}), 3},
    {4006, 5, same(40), LineSetId::standardNine, 27, groupFour::evaluate4006, groupFour::linePayOf4006, five(kFive1),
     Choice::none, ExtraSpins::none, groupFourShape(3, 1, 8, {82, 216, 104, 270, 132, 348}, {72, 90, 116}), 3},
    // Group 5 and model 6007 in the same frame; 5002's jackpot is a top row on the ninth line.
    {5001, 5, same(48), LineSetId::standardNine, 45, groupFive::evaluate5001, groupFive::linePayOf5001,
     kProgressiveTop, Choice::none, ExtraSpins::none,
     shape(9, 11, 27, 3, 4, false, 5, 0, 5, 6, 1, 85, kWindowsB, {72, 90, 116})},
    {5002, 5, {24, 32, 32, 36, 32}, LineSetId::standardNine, 27, groupFive::evaluate5002, groupFive::linePayOf5002,
     kProgressiveTop, Choice::none, ExtraSpins::none,
     shape(9, 13, 27, 3, 4, false, 5, 1, 3, 6, 1, 78, {78, 216, 102, 270, 124, 348}, {72, 90, 116})},
    {6007, 5, same(40), LineSetId::standardNine, 27, groupFive::evaluate6007, groupFive::linePayOf6007, five(kFive1),
     Choice::none, ExtraSpins::none,
     shape(9, 13, 23, 3, 4, true, 5, 0, 3, 6, 50, 21, {82, 216, 104, 274, 134, 350}, {72, 88, 114}), 3},
};

}  // namespace

// The span views the static table, so it stays valid while the program runs and the caller must
// not free anything.
std::span<const VideoModelEntry> videoModels() { return kModels; }

// A linear search that returns the first row with the id, so a duplicate id further down would be
// unreachable. The pointer refers into the static table; an unknown id gives null, which callers
// have to check.
const VideoModelEntry* findVideoModel(uint32_t id) {
  for (const VideoModelEntry& m : kModels)
    if (m.id == id) return &m;
  return nullptr;
}

}  // namespace reelhostNS::video
