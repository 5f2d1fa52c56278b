// The generated line pay tables of the video machines: their sizes, the top
// awards, and the lines whose pay the row order decides.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "videoPayTables.h"

using namespace reelhostNS::video;

namespace {

// The pay of a line from a model's tables (the second one added), per credit.
LinePay payOf(uint32_t model, LineSymbols line) {
  LinePay first = scanPayTable(videoPayTable(model, 0), line);
  first.pay += scanPayTable(videoPayTable(model, 1), line).pay;
  return first;
}

}  // namespace

TEST(VideoPayTables, EveryTableHasItsScheduledRows) {
  std::map<uint32_t, int> tablesPerModel;
  for (const VideoPayTable& t : videoPayTables()) {
    EXPECT_EQ(static_cast<int>(t.table.rows.size()), t.scheduledRows) << t.model << " table " << t.which;
    ++tablesPerModel[t.model];
    // No row is listed twice: a repeat would mean a combination missing.
    std::set<std::vector<uint32_t>> distinct;
    for (const LinePayRow& row : t.table.rows) distinct.insert({row.mask, row.mask + kReels});
    EXPECT_EQ(distinct.size(), t.table.rows.size()) << t.model << " table " << t.which;
  }
  const std::map<uint32_t, int> expected = {{2045, 2}, {2047, 2}, {2048, 1}, {3001, 1}, {3002, 2}, {3003, 1},
                                            {3004, 1}, {3005, 1}, {3006, 1}, {3007, 1}, {3008, 1}, {3009, 2},
                                            {3013, 1}, {3016, 1}, {3017, 1}, {3018, 1}, {3021, 1}, {4001, 1},
                                            {4002, 1}, {4003, 2}, {4004, 3},
                                            {5001, 1}, {5002, 1}};
  EXPECT_EQ(tablesPerModel, expected);
  EXPECT_TRUE(videoPayTable(3012).rows.empty()) << "a model whose pay is in code has no table";
}

TEST(VideoPayTables, LinesThatShowSeveralCombinations) {
  struct Case {
    uint32_t model;
    LineSymbols line;
    uint32_t pay;
    bool top;
  };
  for (const Case& c : {
           // The doubling wild of 3017: the longest combination first.
           Case{3017, {{0x1, 0x1, 0x1, 0x1, 0x400}}, 200, false},
           Case{3017, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 500, false},
           Case{3017, {{0x2, 0x2, 0x1, 0x2, 0x2}}, 1000, false},
           Case{3017, {{0x1, 0x1, 0x1, 0x1, 0x1}}, 2500, true},
           Case{3017, {{0x400, 0x1, 0x8, 0x8, 0x8}}, 4, false},
           // 3001: plain and doubled rows of a kind, and its two top fives.
           Case{3001, {{0x4, 0x4, 0x4, 0x4, 0x4}}, 500, false},
           Case{3001, {{0x4, 0x4, 0x2, 0x4, 0x4}}, 1000, false},
           Case{3001, {{0x4, 0x4, 0x1, 0x8, 0x8}}, 2, false},
           Case{3001, {{0x4, 0x2, 0x1, 0x8, 0x8}}, 4, false},
           Case{3001, {{0x1, 0x1, 0x1, 0x1, 0x1}}, 10000, true},
           Case{3001, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 10000, true},
           // 3018: a five with the wild beats a four of the wild.
           Case{3018, {{0x2, 0x2, 0x2, 0x2, 0x80}}, 200, false},
           Case{3018, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 2000, true},
           // 3007: the mix only when no kind forms a combination alone.
           Case{3007, {{0x2, 0x2, 0x2, 0x4, 0x2}}, 50, false},
           Case{3007, {{0x2, 0x4, 0x8, 0x4, 0x2}}, 100, false},
           Case{3007, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 2500, false},
           Case{3007, {{0x1, 0x1, 0x1, 0x1, 0x1}}, 10000, true},
           Case{3007, {{0x1, 0x8, 0x4, 0x40, 0x40}}, 2, false},
           // 2048: among the kinds the wild joins, the first kind decides.
           Case{2048, {{0x2, 0x80, 0x2, 0x2, 0x40}}, 5, false},
           Case{2048, {{0x8, 0x2, 0x2, 0x2, 0x4}}, 50, false},
           Case{2048, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 5000, true},
           // 3021: a line of only 0x1 and 0x1000 pays its run of 0x1.
           Case{3021, {{0x1, 0x1000, 0x1, 0x1, 0x1}}, 0, false},
           Case{3021, {{0x1, 0x1, 0x1, 0x1, 0x1000}}, 500, false},
           Case{3021, {{0x1, 0x1, 0x1000, 0x1000, 0x1000}}, 20, false},
           Case{3021, {{0x1000, 0x1000, 0x1000, 0x1000, 0x1000}}, 0, false},
           Case{3021, {{0x1000, 0x1000, 0x1000, 0x1000, 0x2}}, 20, false},
           Case{3021, {{0x1, 0x1, 0x2, 0x2, 0x2}}, 1000, false},
           Case{3021, {{0x1, 0x1, 0x1, 0x1, 0x1}}, 2500, true},
           // The end pair of 3002 and 3009, with other symbols between.
           Case{3002, {{0x4, 0x100, 0x200, 0x100, 0x4}}, 3, false},
           Case{3002, {{0x2, 0x100, 0x200, 0x100, 0x2}}, 2, false},
           Case{3002, {{0x1, 0x100, 0x200, 0x100, 0x1}}, 1, false},
           Case{3009, {{0x2, 0x100, 0x200, 0x100, 0x2}}, 5, false},
           // The wild on reels 2 and 4 only, and both tables paying one line (the
           // wild of reel 2 ends the first table's two and starts the second's four).
           Case{3002, {{0x4, 0x8, 0x4, 0x8, 0x4}}, 5000, true},
           Case{3002, {{0x8, 0x4, 0x4, 0x4, 0x4}}, 300, false},
           Case{3002, {{0x4, 0x8, 0x4, 0x2000, 0x2000}}, 30, false},
           Case{3009, {{0x2, 0x1, 0x2, 0x100, 0x100}}, 25, false},
           Case{3009, {{0x2, 0x1, 0x8, 0x1, 0x8}}, 5 + 100, false},
           Case{2045, {{0x8, 0x1, 0x8, 0x1, 0x8}}, 2500, true},
           Case{2045, {{0x8, 0x1, 0x800, 0x1, 0x800}}, 3 + 100, false},
           Case{2047, {{0x2, 0x2, 0x400, 0x400, 0x400}}, 1 + 25, false},
           // 3013 by kind order, 3016 by the highest; which fives are top.
           Case{3013, {{0x80, 0x80, 0x80, 0x80, 0x80}}, 15000, false},
           Case{3013, {{0x40, 0x40, 0x40, 0x40, 0x40}}, 25000, true},
           Case{3013, {{0x400, 0x40, 0x40, 0x40, 0x4}}, 250, false},
           Case{3016, {{0x1000, 0x1000, 0x1000, 0x1000, 0x1000}}, 5000, true},
           Case{3016, {{0x800, 0x800, 0x800, 0x800, 0x800}}, 5000, true},
           Case{3016, {{0x2000, 0x2000, 0x2000, 0x2000, 0x400}}, 1000, false},
           Case{3008, {{0x2, 0x2, 0x2, 0x2, 0x2}}, 1000, true},
           Case{3008, {{0x1, 0x8, 0x1, 0x1, 0x1}}, 1, false},
           Case{3008, {{0x1, 0x40, 0x1, 0x1, 0x1}}, 200, false},
           Case{3005, {{0x1, 0x4, 0x4, 0x4, 0x4}}, 2, false},
           Case{3005, {{0x1, 0x40, 0x40, 0x40, 0x40}}, 100, false},
           Case{3006, {{0x1, 0x1, 0x2, 0x2, 0x2}}, 2500, false},
           Case{3003, {{0x100, 0x1, 0x8, 0x8, 0x8}}, 2, false},
           Case{3004, {{0x40, 0x40, 0x40, 0x40, 0x40}}, 0, false},
       }) {
    LinePay pay = payOf(c.model, c.line);
    EXPECT_EQ(pay.pay, c.pay) << c.model << " " << std::hex << c.line.onReel[0] << " " << c.line.onReel[1] << " "
                              << c.line.onReel[2] << " " << c.line.onReel[3] << " " << c.line.onReel[4];
    EXPECT_EQ(pay.top, c.top) << c.model << " pay " << c.pay;
  }
}
