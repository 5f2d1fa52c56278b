/*
 * Holds the constant tables for a four-reel machine's lines: pay rows, prize amounts and pay
 * lines. The order of the pay rows carries meaning, because they are searched from the top: three
 * 0x2 and any symbol also fits four 0x2, so the 750 row must stand before the 50 row. Likewise the
 * 5000 row of wilds precedes the 500 row of 0x5, a mask that accepts wilds too.
 */
#include "prizeLineTables.h"

namespace reelhostNS::prizeLine {

namespace {
// Fills a place whose symbol does not matter. The fifth column holds it throughout, since the row
// type has five masks and this machine four reels.
constexpr uint32_t A = video::kAnySymbol;
}  // namespace

// A wild combines with every kind but 0x2 (mask 0x5 = 0x4 or the wild).
const std::array<LinePayRow, 24> kPayRows = {{
    {{0x2, 0x2, 0x2, 0x2, A}, 750},         {{0x2, 0x2, 0x2, A, A}, 50},
    {{0x2, 0x2, A, A, A}, 3},               {{0x1, 0x1, 0x1, 0x1, A}, 5000},
    {{0x5, 0x5, 0x5, 0x5, A}, 500},         {{0x1, 0x1, 0x1, A, A}, 200},
    {{0x9, 0x9, 0x9, 0x9, A}, 150},         {{0x11, 0x11, 0x11, 0x11, A}, 150},
    {{0x21, 0x21, 0x21, 0x21, A}, 75},      {{0x41, 0x41, 0x41, 0x41, A}, 60},
    {{0x81, 0x81, 0x81, 0x81, A}, 50},      {{0x5, 0x5, 0x5, A, A}, 40},
    {{0x101, 0x101, 0x101, 0x101, A}, 35},  {{0x9, 0x9, 0x9, A, A}, 30},
    {{0x11, 0x11, 0x11, A, A}, 30},         {{0x21, 0x21, 0x21, A, A}, 25},
    {{0x201, 0x201, 0x201, 0x201, A}, 25},  {{0x41, 0x41, 0x41, A, A}, 20},
    {{0x81, 0x81, 0x81, A, A}, 15},         {{0x101, 0x101, 0x101, A, A}, 10},
    {{0x201, 0x201, 0x201, A, A}, 5},       {{0x1, 0x1, A, A, A}, 3},
    {{0x5, 0x5, A, A, A}, 2},               {{0x400, 0x400, 0x400, 0x400, A}, kPrizeRowPay},
}};

// Ten groups of four rising amounts; repeats are entries of their own, so 10 stands here four
// times and 110 once.
const std::array<int16_t, 40> kPrizeTable = {10, 20, 45, 500, 15, 25, 45, 200, 15, 25, 35, 150, 25, 35,
                                             50, 300, 25, 45, 60, 250, 25, 40, 75, 200, 20, 35, 65, 175,
                                             10, 20, 50, 125, 10, 20, 75, 100, 10, 20, 40, 110};

// Row numbers per reel: 0 the stop, 1 the stop - 1, 2 the stop + 1.
const std::array<Payline, kLines> kPaylines = {{
    {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 0, 1}, {0, 2, 0, 2},
    {1, 0, 0, 2}, {2, 0, 0, 1}, {1, 0, 1, 0}, {2, 0, 2, 0}, {0, 1, 0, 2}, {0, 2, 0, 1}, {1, 1, 0, 2},
    {2, 2, 0, 1}, {0, 0, 2, 2}, {0, 0, 1, 1}, {2, 0, 2, 2}, {1, 0, 1, 1}, {0, 1, 1, 0}, {0, 2, 2, 0},
    {1, 0, 2, 0}, {2, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 2, 2},
}};

}  // namespace reelhostNS::prizeLine
