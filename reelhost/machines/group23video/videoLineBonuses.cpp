// The video machines whose line bonuses draw from weighted tables: 3007
// (a prize by size and a pick list by size and level, and a three-reel
// prize) and 3008 (picks by size and a scatter bonus record). The rows that
// the member values fix are kept; the rows between are generated here, by
// rules that keep every key range, row count and row form.

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "videoFeatures.h"
#include "videoLineBonuses.h"

namespace reelhostNS::video {

namespace {

// --- Model 3007 ---------------------------------------------------------------

constexpr int16_t kPrize3007[3][14] = {
    {15, 10, 40, 15, 65, 20, 85, 25, 90, 35, 95, 45, 100, 50},
    {10, 25, 30, 35, 50, 40, 70, 50, 80, 75, 90, 90, 100, 100},
    {5, 50, 15, 75, 25, 100, 40, 125, 60, 150, 80, 175, 100, 200},
};

constexpr int16_t kThreeReel3007[] = {20,  1,  80,  2,  200, 3,  330, 4,  460, 5,  580, 6,  690, 7,  790, 8,  850, 9,
                                      900, 10, 920, 12, 940, 14, 950, 16, 960, 18, 965, 20, 970, 25, 975, 30, 980, 35,
                                      985, 40, 990, 50, 992, 60, 994, 70, 996, 80, 998, 90, 1000, 100};

// A pick-list table: rows of a key (range 120), n and `width - 2` values
// (n of them used). The given first rows stand; the rest spread their keys
// evenly up to 120, their n over 1..maxPicks and their values falling from
// `rich` as the keys rise.
std::vector<int16_t> pickLists(int rows, int width, int rich, std::vector<std::vector<int16_t>> given) {
  int maxPicks = width - 2;
  std::vector<int16_t> table;
  for (auto& row : given) {
    row.resize(width, 0);
    table.insert(table.end(), row.begin(), row.end());
  }
  int first = static_cast<int>(given.size());
  int16_t lastKey = table.empty() ? 0 : table[(first - 1) * width];
  for (int i = first; i < rows; ++i) {
    std::vector<int16_t> row(width, 0);
    row[0] = static_cast<int16_t>(lastKey + std::lround(double(120 - lastKey) * (i - first + 1) / (rows - first)));
    int n = 1 + (i * 5) % maxPicks;
    row[1] = static_cast<int16_t>(n);
    double scale = 1.0 - 0.8 * double(i) / rows;
    for (int j = 0; j < n; ++j) row[2 + j] = static_cast<int16_t>(std::max(2.0, std::round(rich * scale / (j + 1))));
    table.insert(table.end(), row.begin(), row.end());
  }
  return table;
}

constexpr int kWide = 14;
constexpr int kNarrow = 8;

const std::vector<int16_t>& pickList3007(int size, bool narrow) {
  static const std::vector<int16_t> tables[2][3] = {
      {pickLists(45, kWide, 30, {{2, 2, 15, 10}, {4, 2, 20, 5}, {6, 1, 25}}), pickLists(30, kWide, 45, {}),
       pickLists(15, kWide, 60, {})},
      {pickLists(45, kNarrow, 40, {}), pickLists(30, kNarrow, 60, {}), pickLists(15, kNarrow, 80, {{2, 3, 65, 25, 10}})},
  };
  return tables[narrow ? 1 : 0][size - 1];
}

uint32_t pickListSum(std::span<const int16_t> table, int width, uint32_t x) {
  const int16_t* row = weightedRow(table, width, x);
  int n = std::clamp<int>(row[1], 0, width - 2);
  return static_cast<uint32_t>(std::accumulate(row + 2, row + 2 + n, 0));
}

// --- Model 3008 ---------------------------------------------------------------

// The 3008 scatter bonus records: n (2-19), a multiplier, n values.
constexpr int kRecords = 127;
constexpr int kRecordBytes = 21;

struct Records {
  int8_t bytes[kRecords][kRecordBytes];
};

const Records& records3008() {
  static const Records records = [] {
    Records r{};
    constexpr int8_t kMultipliers[] = {1, 1, 1, 2, 1, 1, 3, 1, 5, 1, 2, 10};
    for (int i = 0; i < kRecords; ++i) {
      int n = 2 + (i * 7) % 18;
      r.bytes[i][0] = static_cast<int8_t>(n);
      r.bytes[i][1] = kMultipliers[i % std::size(kMultipliers)];
      for (int j = 0; j < n; ++j) r.bytes[i][2 + j] = static_cast<int8_t>(1 + (i + j) % 4);
    }
    const int8_t first[] = {3, 1, 1, 1, 1};
    const int8_t fourth[] = {4, 1, 2, 1, 1, 1};
    std::fill(std::begin(r.bytes[0]), std::end(r.bytes[0]), int8_t{0});
    std::fill(std::begin(r.bytes[3]), std::end(r.bytes[3]), int8_t{0});
    std::copy(std::begin(first), std::end(first), r.bytes[0]);
    std::copy(std::begin(fourth), std::end(fourth), r.bytes[3]);
    return r;
  }();
  return records;
}

// The record index: key range 4000, the record number rising with the key.
const std::vector<int16_t>& recordIndex3008() {
  static const std::vector<int16_t> table = [] {
    std::vector<int16_t> t = {4, 0, 8, 1, 14, 2, 20, 3, 30, 4, 40, 5};
    for (int i = 6; i < kRecords - 3; ++i) {
      double u = double(i - 5) / (kRecords - 8);
      t.insert(t.end(), {static_cast<int16_t>(40 + std::lround(3957 * std::sqrt(u))), static_cast<int16_t>(i)});
    }
    t.insert(t.end(), {3998, 124, 3999, 125, 4000, 126});
    return t;
  }();
  return table;
}

uint32_t scatterRecord3008(uint32_t x) {
  int record = std::clamp<int>(weightedRow(recordIndex3008(), 2, x)[1], 0, kRecords - 1);
  const int8_t* r = records3008().bytes[record];
  int n = std::clamp<int>(r[0], 0, kRecordBytes - 2);
  return static_cast<uint32_t>(std::accumulate(r + 2, r + 2 + n, 0) * r[1]);
}

}  // namespace

std::span<const int16_t> linePicks(int picks) {
  // 21 rows each (key range 300) of a key and 3, 4 or 5 picks: the first
  // and last rows stand; the rows between climb from the first row's
  // picks to the last row's.
  static const std::array<std::vector<int16_t>, 3> tables = [] {
    const std::vector<int16_t> firsts[3] = {{15, 6, 2, 2}, {10, 10, 5, 5, 5}, {5, 20, 10, 10, 5, 5}};
    const std::vector<int16_t> lasts[3] = {{300, 20, 15, 15}, {300, 25, 25, 25, 25}, {300, 50, 40, 40, 40, 30}};
    std::array<std::vector<int16_t>, 3> out;
    for (int t = 0; t < 3; ++t) {
      out[t] = firsts[t];
      int width = static_cast<int>(firsts[t].size());
      for (int i = 1; i < 20; ++i) {
        double u = i / 20.0;
        out[t].push_back(static_cast<int16_t>(std::lround(firsts[t][0] + (299 - firsts[t][0]) * u)));
        for (int j = 1; j < width; ++j)
          out[t].push_back(static_cast<int16_t>(std::lround(firsts[t][j] + (lasts[t][j] - firsts[t][j]) * u)));
      }
      out[t].insert(out[t].end(), lasts[t].begin(), lasts[t].end());
    }
    return out;
  }();
  return tables[std::clamp(picks, 3, 5) - 3];
}

uint32_t linePicksSum(int picks, uint32_t x) {
  int width = std::clamp(picks, 3, 5) + 1;
  const int16_t* row = weightedRow(linePicks(picks), width, x);
  return static_cast<uint32_t>(std::accumulate(row + 1, row + width, 0));
}

void evaluate3007(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3007, LineSetId::standardNine, 0x10);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  c.bonusWin = r.values[2];
  LineTrigger a = evaluateLines(rules, w, c);
  LineTrigger b = firstLineTrigger(w, rules.lines, c.linesPlayed, 0x200);
  c.featureValue =
      a.line ? static_cast<uint32_t>(weightedRow(kPrize3007[a.size - 1], 2, r.values[0] % 100)[1]) * c.betPerLine : 0;
  c.featureCount = 0;
  if (b.line) {
    bool narrow = r.values[3] % 3 + 1 == 3;
    const std::vector<int16_t>& table = pickList3007(b.size, narrow);
    c.featureCount = pickListSum(table, narrow ? kNarrow : kWide, r.values[1] % 120) * c.betPerLine;
  }
  uint16_t threeReel = reelSetCells(w, 0x1C00, 0b01110);
  c.bonusWin =
      threeReel ? static_cast<uint32_t>(weightedRow(kThreeReel3007, 2, r.values[2] % 1000)[1]) * totalBet(c) : 0;
  c.featureCells = threeReel | lineBonusCells(c, rules.lines, a) | lineBonusCells(c, rules.lines, b);
  c.totalWin += c.bonusWin + c.featureCount + c.featureValue;
}

void evaluate3008(const Window& w, const Randoms& r, EvaluationContext& c) {
  static const LineRules rules = tableRules(3008, LineSetId::standardNine, 0x10);
  c.featureValue = r.values[0];
  c.featureCount = r.values[1];
  LineTrigger trigger = evaluateLines(rules, w, c);
  c.featureCount = trigger.line ? linePicksSum(trigger.size + 2, r.values[1] % 300) * c.betPerLine : 0;
  uint16_t scatter = reelSetCells(w, 0x200, 0b10101);
  c.featureValue = scatter ? scatterRecord3008(r.values[0] % 4000) * totalBet(c) : 0;
  c.featureCells = scatter | lineBonusCells(c, rules.lines, trigger);
  c.totalWin += c.featureCount + c.featureValue;
}

}  // namespace reelhostNS::video
