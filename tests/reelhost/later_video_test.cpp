// The video models 8111-8120: their pay tables against the listing they are
// transcribed from, each form of line pay, the scatter steps, the bonus games
// and free spins on the cases their rules single out, the model objects
// (strips, presets, layout, play through the server) and the return table.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "laterVideoModels.h"
#include "laterVideoReturns.h"
#include "machineFactory.h"
#include "playerDatabase.h"
#include "qMemory.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::laterVideo;

namespace {

// Every bit is set, so a reel with this mask takes whatever symbol stands there. Both parsers
// store it for the reels a row leaves open, and the table test compares it like any other mask.
constexpr uint32_t kAny = 0xFFFFFFFF;
constexpr uint32_t E = 0x4000;  // a stop that no pay row names

// Takes an id that findModel knows. The id is streamed into the check so that a failure names the
// model.
const ModelSpec& model(uint32_t id) {
  const ModelSpec* m = findModel(id);
  EXPECT_NE(m, nullptr) << id;
  return *m;
}

// --- Pay tables ---

// The pay tables as they are listed: five-reel entries "k/n p" (k on the
// first n reels, code n unless "(code c)" follows), three-reel entries
// "(a b c) p" with "code c" where it is not 3.
struct Listing {
  uint32_t id;
  // Kinds are hexadecimal masks without a prefix, pays are decimal. The model's reel count, not
  // the text, decides which of the two parsers reads the string.
  const char* rows;
};
// The order of the models is free, but the order of rows within a string is part of what is
// tested, because the first row a line meets decides its pay. In 8111 the symbols 0x1 0x1 0x40
// meet both 1/2 (10) and 41/3 (5); 1/2 stands earlier, so the line pays 10.
const Listing kListings[] = {
    {8111,
     "1/5 3000, 1/4 1000, 5/5 500, 3/5 500, 21/5 250, 9/5 250, 11/5 250, 1/3 200, 5/4 100, 3/4 100, "
     "21/4 100, 9/4 100, 11/4 100, 41/5 100, 81/5 100, 101/5 100, 201/5 100, 401/5 100, 801/5 100, "
     "41/4 50, 81/4 50, 5/3 25, 3/3 25, 101/4 25, 201/4 25, 401/4 25, 801/4 25, 1/2 10, 21/3 10, 9/3 "
     "10, 11/3 10, 401/3 5, 41/3 5, 81/3 5, 101/3 5, 201/3 5, 801/3 5, 5/2 2, 3/2 2, 401/2 2, 801/2 2"},
    {8112,
     "1/5 2000, 2/5 500, 4/5 500, 1/4 200, 8/5 200, 10/5 200, 20/5 150, 40/5 150, 2/4 100, 4/4 100, "
     "80/5 100, 100/5 100, 8/4 50, 10/4 50, 200/5 50, 1/3 20, 2/3 10, 20/4 20, 40/4 20, 80/4 20, 100/4 "
     "20, 200/4 20, 4/3 10, 8/3 10, 10/3 10, 20/3 10, 40/3 10, 1/2 5, 80/3 5, 100/3 5, 200/3 5, 2/2 3, "
     "4/2 3, 8/2 3, 10/2 3"},
    {8113,
     "2/3 0 (code 13), 10/5 10000, 10/4 1000, 50/5 1000, 30/5 1000, 110/5 500, 90/5 500, 210/5 200, "
     "410/5 200, 50/4 200, 30/4 200, 10/3 200, 1010/5 100, 810/5 100, 110/4 100, 90/4 100, 410/4 50, "
     "210/4 50, 30/3 50, 1010/4 20, 810/4 20, 110/3 20, 90/3 20, 50/3 20, 10/2 20, 210/3 10, 410/3 10, "
     "1010/3 5, 810/3 5, 30/2 5"},
    {8114,
     "2/5 0 (code 15), 2/4 0 (code 14), 2/3 0 (code 13), 4/5 10000, 4/4 1000, c/5 500, 404/5 500, "
     "404/4 250, 804/5 250, 14/5 250, c/4 200, 44/5 200, 84/5 150, 5/5 150, 4/3 100, 804/4 100, 14/4 "
     "100, 104/5 100, 204/5 100, 84/4 75, 44/4 75, 404/3 50, 5/4 50, 104/4 50, 204/4 50, c/3 25, 804/3 "
     "20, 14/3 15, 84/3 15, 44/3 15, 5/3 15, 4/2 10, 204/3 10, 104/3 10, 404/2 5, c/2 5, 804/2 2, 14/2 "
     "2"},
    {8115,
     "280/5 5000, 240/5 1000, 220/5 250, 210/5 250, 8/5 150, 4/5 150, 2/5 100, 1/5 100, 280/4 100, "
     "240/4 75, 220/4 50, 210/4 50, 8/4 50, 4/4 50, 280/3 50, 2/4 20, 1/4 20, 240/3 20, 220/3 20, "
     "210/3 20, 8/3 10, 4/3 10, 2/3 10, 1/3 10, 240/2 5, 280/2 5, 280/1 1"},
    {8116,
     "4/5 5000, 80/5 1000, 8/5 1000, 4/4 500, 100/5 200, 80/4 100, 8/4 100, 4/3 100, 20/5 100, 200/5 "
     "100, 40/5 100, 1/5 100, 100/4 50, 20/4 20, 200/4 20, 40/4 20, 1/4 20, 80/3 10, 8/3 10, 100/3 10, "
     "20/3 10, 200/3 10, 4/2 5, 80/2 5, 8/2 5, 40/3 5, 1/3 5"},
    {8117,
     "8/5 0 (code 15), 8/4 0 (code 14), 8/3 0 (code 13), 10/5 0 (code 25), 10/4 0 (code 24), 10/3 0 "
     "(code 23), 1/5 5000, 1/4 1000, 20/5 400, 2/5 400, 41/5 200, 81/5 150, 20/4 100, 2/4 100, 101/5 "
     "100, 201/5 100, 1/3 100, 41/4 80, 401/5 50, 801/5 50, 81/4 50, 20/3 20, 2/3 20, 201/4 20, 41/3 "
     "20, 401/4 20, 101/4 20, 801/4 20, 81/3 15, 101/3 10, 201/3 10, 1/2 10, 20/2 5, 2/2 5, 401/3 5, "
     "801/3 5, 1/1 2"},
    {8119,
     "80/5 1000, 10/5 800, 20/5 800, 8/5 500, 4/5 500, 10/4 400, 20/4 400, 2/5 400, 1/5 400, 180/5 "
     "250, 280/5 250, 480/5 200, 880/5 200, 10/3 100, 20/3 100, 2/4 100, 1/4 100, 8/4 100, 4/4 100, "
     "1080/5 100, 2080/5 100, 80/4 80, 180/4 60, 280/4 60, 2/3 50, 1/3 50, 480/4 40, 880/4 40, 8/3 25, "
     "4/3 25, 1080/4 25, 2080/4 25, 80/3 20, 180/3 10, 280/3 10, 480/3 10, 880/3 10, 10/2 5, 20/2 5, "
     "2/2 5, 1/2 5, 1080/3 5, 2080/3 5, 80/2 4, 1080/2 2, 2080/2 2"},
    {8118,
     "(1 1 1) 0 code 13; (20 100 4) 2500; (20 20 20) 1000; (100 100 100) 200; (4 4 4) 100; (80 400 10) "
     "100; (400 400 400) 50; (40 200 8) 50; (10 10 10) 40; (80 80 80) 30; (8 8 8) 30; (124 124 124) "
     "20; (200 200 200) 20; (e0 700 1c) 20; (490 490 490) 10; (40 40 40) 10; (248 248 248) 5; (e0 e0 "
     "e0) 2; (700 700 700) 2; (1c 1c 1c) 2"},
    {8120,
     "(800 800 800) 1000 code -1; (1 1 1) 5000 code 0; (3 3 3) 500 code 0; (7 7 7) 80 code 7; (b b b) "
     "60 code 7; (13 13 13) 50 code 7; (23 23 23) 40 code 7; (1f 1f 1f) 20 code 7; (43 43 43) 20 code "
     "7; (103 103 103) 20 code 7; (203 203 203) 15 code 7; (83 83 83) 10 code 7; (403 403 403) 10 code "
     "7; (e3 e3 e3) 5 code 7; (703 703 703) 5 code 7; (400 403 any) 5 code 3; (403 400 any) 5 code 3; "
     "(400 any 403) 5 code 5; (403 any 400) 5 code 5; (any 403 400) 5 code 6; (any 400 403) 5 code 6; "
     "(400 any any) 2 code 1; (any 400 any) 2 code 2; (any any 400) 2 code 4"},
};

// A mask is the union of the symbols a reel accepts: "41" becomes 0x41, met by 0x40 and by 0x1. A
// word that is neither "any" nor hexadecimal makes std::stoul throw, which fails the test.
uint32_t maskOf(const std::string& word) { return word == "any" ? kAny : uint32_t(std::stoul(word, nullptr, 16)); }

// Splits the text at commas and turns each "k/n p" entry into one row, keeping the order. With
// middleWild 0x800 the entry "2/2 3" becomes the masks 0x2, 0x802, any, any, any with pay 3 and
// code 2.
std::vector<CodedPayRow> parseFiveReel(const std::string& text, uint32_t middleWild) {
  std::vector<CodedPayRow> rows;
  std::istringstream in(text);
  std::string entry;
  while (std::getline(in, entry, ',')) {
    unsigned length = 0, pay = 0, code = 0;
    char kind[16] = {};
    // The leading blank skips the space after a comma, and the width 15 leaves room for the
    // terminator in kind. The call returns 3 for a plain entry and 4 when a code follows, which
    // the code assignment below relies on.
    int fields = std::sscanf(entry.c_str(), " %15[0-9a-f]/%u %u (code %u)", kind, &length, &pay, &code);
    EXPECT_GE(fields, 3) << entry;
    CodedPayRow row{};
    for (unsigned reel = 0; reel < 5; ++reel) {
      // The extra wild is accepted on reels 1 to 3 only. For 8116 with 0x400, "4/5" gives 0x4,
      // 0x404, 0x404, 0x404, 0x4, so a 0x400 on an outer reel would not meet the row.
      bool middle = reel >= 1 && reel <= 3;
      row.mask[reel] = reel < length ? maskOf(kind) | (middle ? middleWild : 0) : kAny;
    }
    row.pay = pay;
    // A code written in the listing wins over the length: "2/3 0 (code 13)" gets 13, while "10/5
    // 10000" gets 5.
    row.code = fields == 4 ? code : length;
    rows.push_back(row);
  }
  return rows;
}

// Splits the text at semicolons and reads one mask for each of the three reels. The last two reels
// become kAny, so these rows have the same five-mask shape as the five-reel ones and go through
// the same comparison.
std::vector<CodedPayRow> parseThreeReel(const std::string& text) {
  std::vector<CodedPayRow> rows;
  std::istringstream in(text);
  std::string entry;
  while (std::getline(in, entry, ';')) {
    // Starting after the parenthesis drops the blank that follows a semicolon as well, so the
    // first word read is a bare mask.
    std::istringstream fields(entry.substr(entry.find('(') + 1));
    std::string a, b, c, word;
    fields >> a >> b >> c;
    c.pop_back();  // the closing parenthesis
    // The 3 is the code an entry keeps when it names none; the pay is a placeholder until the next
    // read.
    CodedPayRow row{{maskOf(a), maskOf(b), maskOf(c), kAny, kAny}, 0, 3};
    fields >> row.pay;
    // At the end of an entry without a code the read fails, the branch is skipped and the 3 stays.
    if (fields >> word && word == "code") {
      // Read as signed because one listed code is -1; stored in the unsigned field it becomes
      // 0xFFFFFFFF, and the model's row must hold the same value.
      int code = 0;
      fields >> code;
      row.code = uint32_t(code);
    }
    rows.push_back(row);
  }
  return rows;
}

// Compares row i with row i, so a row that is right but out of place fails too. All five masks are
// checked even for three-reel models, whose last two must be kAny.
TEST(LaterVideoTables, EveryPayRowIsTheListedOne) {
  int total = 0;
  for (const Listing& listing : kListings) {
    const ModelSpec& m = model(listing.id);
    // Two models accept a further wild on their middle reels that the listed kinds do not show.
    // For the others 0 leaves the listed masks unchanged.
    uint32_t middleWild = listing.id == 8112 ? 0x800 : listing.id == 8116 ? 0x400 : 0;
    std::vector<CodedPayRow> expected =
        m.reels == 3 ? parseThreeReel(listing.rows) : parseFiveReel(listing.rows, middleWild);
    // Has to stop the test on a mismatch, since the loop below indexes m.pays by the expected
    // count.
    ASSERT_EQ(m.pays.size(), expected.size()) << listing.id;
    for (size_t i = 0; i < expected.size(); ++i) {
      for (int reel = 0; reel < 5; ++reel)
        EXPECT_EQ(m.pays[i].mask[reel], expected[i].mask[reel]) << listing.id << " row " << i << " reel " << reel;
      EXPECT_EQ(m.pays[i].pay, expected[i].pay) << listing.id << " row " << i;
      EXPECT_EQ(m.pays[i].code, expected[i].code) << listing.id << " row " << i;
    }
    total += int(expected.size());
  }
  // The loop sees only the models in kListings, so dropping a whole listing would go unnoticed
  // without this sum. It has to change whenever a row is added or removed.
  EXPECT_EQ(total, 325);
}

TEST(LaterVideoTables, LineSetsAndMemberValues) {
  struct Member {
    uint32_t id;
    int reels;
    // Stops on each reel. Three-reel models carry 0 for the last two, which are not compared
    // because the loop ends at reels.
    std::array<int, 5> lengths;
    int stride;
    const char* lines;  // the rows each line crosses
    int maxBet;
  };
  // Each word is one line and each digit the row it crosses on that reel: 0 the stop, 1 above, 2
  // below. The order matters because a bet on n lines plays the first n. Models share a set and
  // differ in how far they use it: 8112 takes nine words of this one, 8113 fifteen, 8116 all
  // twenty.
  const char* setA =
      "00000 11111 22222 10201 20102 11022 22011 01020 02010 10002 20001 01102 02201 00102 00201 11020 22010 01022 "
      "02011 11102";
  const char* setB = "00000 11111 22222 10201 20102 02020 01010 20202 10101";
  const char* setC = "000 111 222 102 201 010 020 202 101";
  const Member members[] = {
      {8111, 5, {30, 30, 30, 30, 30}, 30, setB, 45},      {8112, 5, {65, 65, 65, 65, 65}, 65, setA, 45},
      {8113, 5, {45, 35, 35, 25, 45}, 45, setA, 75},      {8114, 5, {42, 46, 47, 46, 44}, 47, setA, 150},
      {8115, 5, {32, 32, 32, 32, 32}, 32, setA, 45},      {8116, 5, {88, 70, 70, 70, 70}, 88, setA, 100},
      {8117, 5, {45, 45, 45, 45, 45}, 45, setA, 45},      {8118, 3, {100, 100, 95, 0, 0}, 100, setC, 45},
      {8119, 5, {48, 48, 48, 48, 48}, 48, setB, 35},      {8120, 3, {254, 254, 254, 0, 0}, 254, setC, 25},
  };
  // Runs parallel to members by position, so a model inserted above needs its count inserted at
  // the same place here.
  const int lineCounts[] = {9, 9, 15, 15, 9, 20, 9, 9, 7, 5};
  for (size_t i = 0; i < std::size(members); ++i) {
    const Member& e = members[i];
    const ModelSpec& m = model(e.id);
    EXPECT_EQ(m.reels, e.reels) << e.id;
    for (int reel = 0; reel < e.reels; ++reel) EXPECT_EQ(m.lengths[reel], e.lengths[reel]) << e.id;
    EXPECT_EQ(m.stride, e.stride) << e.id;
    EXPECT_EQ(m.maxBet, e.maxBet) << e.id;
    ASSERT_EQ(int(m.lines.size()), lineCounts[i]) << e.id;
    // One word is taken for each line the model has; words left over belong to models with more
    // lines and are not an error.
    std::istringstream in(e.lines);
    for (const Payline& line : m.lines) {
      std::string rows;
      in >> rows;
      for (int reel = 0; reel < e.reels; ++reel) EXPECT_EQ(line.rows[reel], rows[reel] - '0') << e.id << " " << rows;
    }
  }
}

// --- Line pay ---

Randoms randomsOf(std::initializer_list<uint32_t> first) {
  // Draws that are not given stay 0, so a case lists values only up to the last one that matters.
  // The list must fit into Randoms, as std::copy does not check the room.
  Randoms r{};
  std::copy(first.begin(), first.end(), r.begin());
  return r;
}

struct LineCase {
  const char* what;
  uint32_t id;
  // Reel 0 first; three-reel cases hold 0 in the last two places.
  std::array<uint32_t, 5> symbols;
  uint32_t betPerLine;
  uint32_t win;
};

// The wins follow from the listed rows and the wild factors. For 8112, five of a kind pays 2000
// and three middle wilds double it three times to 16000. For 8120, the symbols 0x4 0x1 0x2 meet
// the 7 7 7 row of 80, times 3 and times 2, giving 480. A plain row takes only the bet: 3000 x 2 =
// 6000 for five wilds in 8111.
TEST(LaterVideoLines, EachFormOfLinePay) {
  const LineCase cases[] = {
      {"8111 one wild among three doubles the row of three 0x41", 8111, {0x40, 0x1, 0x40, 0x1000, 0x1000}, 1, 10},
      {"8111 three wilds pay their own row plainly", 8111, {0x1, 0x1, 0x1, 0x1000, 0x1000}, 1, 200},
      {"8111 the earlier row of two wilds decides, plainly", 8111, {0x1, 0x1, 0x40, 0x1000, 0x1000}, 1, 10},
      {"8111 five wilds", 8111, {0x1, 0x1, 0x1, 0x1, 0x1}, 2, 6000},
      {"8112 three middle wilds double three times", 8112, {0x1, 0x800, 0x800, 0x800, 0x1}, 1, 16000},
      {"8112 a two-symbol win with the wild on reel 1 doubles once", 8112, {0x2, 0x800, 0x400, 0x400, 0x400}, 1, 6},
      {"8112 a wild past the paid length does not double", 8112, {0x2, 0x2, 0x400, 0x800, 0x400}, 1, 3},
      {"8120 x3 for 0x1 and x2 for 0x2 on a code-7 row", 8120, {0x4, 0x1, 0x2, 0, 0}, 1, 480},
      {"8120 a code-0 row pays plainly", 8120, {0x1, 0x2, 0x1, 0, 0}, 1, 500},
      {"8120 one 0x400 on reel 1", 8120, {E, 0x400, E, 0, 0}, 3, 6},
      {"8115 one 0x80 on reel 0", 8115, {0x80, E, E, E, E}, 2, 2},
      {"8117 one wild on reel 0", 8117, {0x1, E, E, E, E}, 1, 2},
      {"no row met", 8113, {E, E, E, E, E}, 5, 0},
  };
  for (const LineCase& c : cases) {
    // linePay also writes into the spin result, so each case gets a fresh one.
    SpinResult spin;
    LineSymbols line{};
    std::copy(c.symbols.begin(), c.symbols.end(), line.onReel);
    // None of these rows starts a bonus game, so zeros are enough and do not affect the wins.
    Randoms r{};
    EXPECT_EQ(linePay(model(c.id), line, Bet{1, c.betPerLine}, &r, 0, spin), c.win) << c.what;
  }
}

// A window with the given rows (row 0 the stop, 1 above, 2 below).
Window windowOf(std::array<std::array<uint32_t, 5>, 3> rows) {
  // Cells are indexed by row first and reel second. Three-reel windows pass 0 in the last two
  // columns.
  Window w{};
  for (int row = 0; row < 3; ++row)
    for (int reel = 0; reel < 5; ++reel) w.cells[row][reel] = rows[row][reel];
  return w;
}

TEST(LaterVideoLines, A8116WildAnywhereOnItsReelServesEveryLine) {
  const ModelSpec& m = model(8116);
  Randoms r{};
  // Line 1 crosses reel 2 on the stop row, where 0x20 stands; the wild shows
  // above it, so the row of three 0x8 pays (10) instead of two (5).
  Window plain = windowOf({{{0x8, 0x8, 0x20, 0x1, 0x1}, {E, E, E, E, E}, {E, E, E, E, E}}});
  Window wild = windowOf({{{0x8, 0x8, 0x20, 0x1, 0x1}, {E, E, 0x400, E, E}, {E, E, E, E, E}}});
  EXPECT_EQ(evaluateSpin(m, plain, Bet{1, 1}, r).lineWins[0], 5u);
  // The wild completes the row of three but doubles nothing here: the line's own symbol on reel 2
  // is 0x20, neither the wild nor reel 0's 0x8.
  EXPECT_EQ(evaluateSpin(m, wild, Bet{1, 1}, r).lineWins[0], 10u);
  // The wild reel doubles where the line's own symbol there is the wild or
  // matches reel 0's: 0x8 on reel 1 of a wild reel 1.
  Window doubled = windowOf({{{0x8, 0x8, 0x8, 0x1, 0x1}, {E, 0x400, E, E, E}, {E, E, E, E, E}}});
  EXPECT_EQ(evaluateSpin(m, doubled, Bet{1, 1}, r).lineWins[0], 20u);
  // All twenty lines are paid; line 15 (00201) crosses reel 2 below the wild
  // and still meets it.
  SpinResult all = evaluateSpin(m, wild, Bet{20, 1}, r);
  // The window shows no symbol that pays or starts anything off the lines, so the line wins must
  // add up to the whole win.
  uint32_t sum = 0;
  for (uint32_t win : all.lineWins) sum += win;
  EXPECT_EQ(all.totalWin, sum);
  EXPECT_EQ(all.lineWins[14], 10u);
  EXPECT_EQ(evaluateSpin(m, plain, Bet{20, 1}, r).lineWins[14], 5u);
}

// With no lines the total bet is 0, so three scatters pay 5 x 0 = 0, yet the ten free spins and
// the feature count must still be set. An early return for an empty bet would lose them.
TEST(LaterVideoLines, NoLinesPlayedStillRunsTheStepsAfterTheLines) {
  Randoms r{};
  Window scatters = windowOf({{{0x1000, 0x1000, 0x1000, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}});
  SpinResult spin = evaluateSpin(model(8111), scatters, Bet{0, 1}, r);
  EXPECT_EQ(spin.totalWin, 0u);
  EXPECT_EQ(spin.freeSpinsWon, 10u);
  EXPECT_EQ(spin.featureCount, 1u);
}

// Model 8119 has seven lines, so a count of 500 must end at the seventh. Five 0x1 pay 400 on each
// line, 2800 in both calls. The window shows no scatter, whose pay depends on the total bet and
// would blur the comparison.
TEST(LaterVideoLines, LinesBeyondTheSetAreNeverRead) {
  Randoms r{};
  Window w = windowOf({{{0x1, 0x1, 0x1, 0x1, 0x1}, {0x1, 0x1, 0x1, 0x1, 0x1}, {0x1, 0x1, 0x1, 0x1, 0x1}}});
  EXPECT_EQ(evaluateSpin(model(8119), w, Bet{7, 1}, r).totalWin, evaluateSpin(model(8119), w, Bet{500, 1}, r).totalWin);
}

// --- Scatter steps ---

struct ScatterCase {
  const char* what;
  uint32_t id;
  std::array<std::array<uint32_t, 5>, 3> rows;
  // The lines played, then the bet per line. Scatters pay on the product: {9, 2} is a total bet of
  // 18, so a pay of 2 gives 36.
  Bet bet;
  uint32_t win;
  uint32_t freeSpins;
};

// The windows are filled with E so that no line pays and totalWin is the scatter pay alone. In
// 8115 the symbol 0x200 also belongs to pay rows such as 280 and 240, and its cases keep it off
// reel 0, where those rows would have to begin.
TEST(LaterVideoScatters, PaysByReelsCountedTimesTheTotalBet) {
  const ScatterCase cases[] = {
      {"8111 two reels pay 2", 8111, {{{0x1000, E, E, E, E}, {E, E, 0x1000, E, E}, {E, E, E, E, E}}}, {9, 2}, 36, 0},
      {"8111 three reels pay 5 and start ten free spins", 8111,
       {{{0x1000, E, E, E, E}, {E, 0x1000, 0x1000, E, E}, {E, E, E, E, E}}}, {9, 1}, 45, 10},
      {"8112 exact 0x400 on five reels", 8112,
       {{{0x400, 0x400, 0x400, 0x400, 0x400}, {E, E, E, E, E}, {E, E, E, E, E}}}, {1, 1}, 100, 0},
      {"8113 two reels pay nothing", 8113, {{{0x1, E, E, E, 0x1}, {E, E, E, E, E}, {E, E, E, E, E}}}, {15, 1}, 0, 0},
      {"8115 0x100 and 0x200 both count", 8115,
       {{{0x100, E, E, E, E}, {E, 0x200, E, E, E}, {E, E, E, E, 0x100}}}, {9, 1}, 18, 0},
      {"8115 0x200 on reels 1-3 also starts three free spins", 8115,
       {{{E, 0x200, E, E, E}, {E, E, 0x200, E, E}, {E, E, E, 0x200, E}}}, {9, 1}, 18, 3},
      {"8117 two reels pay 2", 8117, {{{0x4, 0x4, E, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, {9, 3}, 54, 0},
      {"8118 all three reels pay 2", 8118, {{{0x2, E, E, 0, 0}, {E, 0x2, E, 0, 0}, {E, E, 0x2, 0, 0}}}, {9, 1}, 18, 0},
      {"8119 four reels pay 20", 8119, {{{0x40, 0x40, 0x40, 0x40, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, {7, 1}, 140, 0},
      {"8120 all three reels pay 5", 8120, {{{0x1000, 0x1000, 0x1000, 0, 0}, {E, E, E, 0, 0}, {E, E, E, 0, 0}}}, {5, 2}, 50, 0},
  };
  Randoms r{};
  for (const ScatterCase& c : cases) {
    SpinResult spin = evaluateSpin(model(c.id), windowOf(c.rows), c.bet, r);
    EXPECT_EQ(spin.totalWin, c.win) << c.what;
    EXPECT_EQ(spin.freeSpinsWon, c.freeSpins) << c.what;
  }
}

// The cells a win off the lines stands on: the scatters of a paying count
// on the counted reels, the symbols that started a bonus or free spins on
// their fixed reels (8113: the first row's pair); none for too few, for the
// bonuses and free spins a line starts, nor for 0x400 of 8120, which a line
// pays.
TEST(LaterVideoScatters, TheCellsOfScattersAndTriggersThatPaid) {
  struct Case {
    const char* what;
    uint32_t id;
    std::array<std::array<uint32_t, 5>, 3> rows;
    // A set of window cells. In cellsAt the reel counts from 1 but the row from 0, so {3, 1} is
    // the cell at index 2 of the second row given above it.
    uint32_t featureCells;
  };
  using videoWindows::cellsAt;
  // A reel can contribute more than one cell: in the 8112 pick case 0x1000 stands twice on the
  // second reel and both {2, 0} and {2, 2} are expected. The cases expecting 0 matter as much as
  // the others, as they fail when a near miss or a line win marks cells.
  const Case cases[] = {
      {"8111 two scatters pay", 8111, {{{0x1000, E, E, E, E}, {E, E, 0x1000, E, E}, {E, E, E, E, E}}},
       cellsAt({{1, 0}, {3, 1}})},
      {"8111 one scatter", 8111, {{{0x1000, E, E, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, 0},
      {"8112 two scatters, the pick needs all five reels", 8112,
       {{{0x400, 0x1000, 0x1000, 0x1000, 0x1000}, {E, E, E, E, E}, {E, E, E, E, 0x400}}}, cellsAt({{1, 0}, {5, 2}})},
      {"8112 the pick on all five reels", 8112,
       {{{0x1000, 0x1000, E, 0x1000, 0x1000}, {E, E, 0x1000, E, E}, {E, 0x1000, E, E, E}}},
       cellsAt({{1, 0}, {2, 0}, {2, 2}, {3, 1}, {4, 0}, {5, 0}})},
      {"8113 two scatters pay nothing", 8113, {{{0x1, E, E, E, 0x1}, {E, E, E, E, E}, {E, E, E, E, E}}}, 0},
      {"8113 three scatters", 8113, {{{0x1, E, E, E, 0x1}, {E, E, 0x1, E, E}, {E, E, E, E, E}}},
       cellsAt({{1, 0}, {3, 1}, {5, 0}})},
      {"8113 the column pair of the first matching row", 8113,
       {{{0x4, E, E, E, 0x8}, {0x4, E, E, E, 0x8}, {0x4, E, E, E, E}}}, cellsAt({{1, 0}, {5, 0}})},
      {"8113 a pair in different rows", 8113, {{{0x4, E, E, E, E}, {E, E, E, E, 0x8}, {E, E, E, E, E}}}, 0},
      {"8113 the ladder starts on a line", 8113, {{{0x2, 0x2, 0x2, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, 0},
      {"8114 the prize draw on reels 0, 2 and 4, not reel 1", 8114,
       {{{0x20, 0x20, E, E, 0x20}, {E, E, 0x20, E, E}, {E, E, E, E, E}}}, cellsAt({{1, 0}, {3, 1}, {5, 0}})},
      {"8114 three scatters", 8114, {{{0x1000, E, E, E, E}, {E, 0x1000, E, E, E}, {E, E, E, 0x1000, E}}},
       cellsAt({{1, 0}, {2, 1}, {4, 2}})},
      {"8114 the level bonus starts on a line", 8114, {{{0x2, 0x2, 0x2, 0x2, E}, {E, E, E, E, E}, {E, E, E, E, E}}},
       0},
      {"8115 free spins on reels 1-3 and the scatters that count them", 8115,
       {{{0x100, 0x200, E, E, E}, {E, E, 0x200, E, E}, {E, E, E, 0x200, E}}},
       cellsAt({{1, 0}, {2, 0}, {3, 1}, {4, 2}})},
      {"8115 two scatters", 8115, {{{E, 0x200, E, E, E}, {E, E, 0x100, E, E}, {E, E, E, E, E}}}, 0},
      {"8116 the stage bonus on reels 0 and 4", 8116, {{{0x2, E, E, E, E}, {E, E, 0x2, E, 0x2}, {E, E, E, E, E}}},
       cellsAt({{1, 0}, {5, 1}})},
      {"8116 the stage bonus needs reel 4", 8116, {{{0x2, E, E, E, E}, {E, E, 0x2, E, E}, {E, E, E, E, E}}}, 0},
      {"8116 three scatters", 8116, {{{0x10, E, E, E, E}, {E, E, 0x10, E, 0x10}, {E, E, E, E, E}}},
       cellsAt({{1, 0}, {3, 1}, {5, 1}})},
      {"8117 two scatters pay", 8117, {{{0x4, 0x4, E, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}},
       cellsAt({{1, 0}, {2, 0}})},
      {"8117 the pick starts on a line", 8117, {{{0x8, 0x8, 0x8, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, 0},
      {"8118 all three reels", 8118, {{{0x2, E, E, 0, 0}, {E, 0x2, E, 0, 0}, {E, E, 0x2, 0, 0}}},
       cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"8118 two reels", 8118, {{{0x2, E, E, 0, 0}, {E, 0x2, E, 0, 0}, {E, E, E, 0, 0}}}, 0},
      {"8119 three scatters", 8119, {{{0x40, E, E, E, E}, {E, 0x40, E, E, E}, {E, E, 0x40, E, E}}},
       cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"8119 free spins start on a line", 8119, {{{0x80, 0x80, 0x80, E, E}, {E, E, E, E, E}, {E, E, E, E, E}}}, 0},
      {"8120 all three reels", 8120, {{{0x1000, E, 0x1000, 0, 0}, {E, 0x1000, E, 0, 0}, {E, E, E, 0, 0}}},
       cellsAt({{1, 0}, {2, 1}, {3, 0}})},
      {"8120 0x400 pays on a line", 8120, {{{0x400, E, E, 0, 0}, {E, E, E, 0, 0}, {E, E, E, 0, 0}}}, 0},
  };
  Randoms r{};
  for (const Case& c : cases) {
    const ModelSpec& m = model(c.id);
    // All lines of the model are played, so the cases where a line starts the feature really do
    // start it and still must leave no cell.
    EXPECT_EQ(evaluateSpin(m, windowOf(c.rows), Bet{uint32_t(m.lines.size()), 1}, r).featureCells, c.featureCells)
        << c.what;
  }
}

// The bonuses and free spins a line starts are paid as that line's win, so
// the line is drawn and its paying reels name the symbols that started them
// (no cell off the lines).
TEST(LaterVideoScatters, ALineThatStartsABonusPaysItAsItsWinOnTheReelsThatStartedIt) {
  struct Case {
    const char* what;
    uint32_t id;
    std::array<uint32_t, 5> firstRow;  // line 1; the other rows show no pay symbol
    uint8_t lineReels;
  };
  const Case cases[] = {
      {"8113 the ladder", 8113, {0x2, 0x2, 0x2, E, E}, 0b00111},
      {"8114 the level bonus of four", 8114, {0x2, 0x2, 0x2, 0x2, E}, 0b01111},
      {"8117 the pick", 8117, {0x8, 0x8, 0x8, E, E}, 0b00111},
      {"8117 the prize of five", 8117, {0x10, 0x10, 0x10, 0x10, 0x10}, 0b11111},
      {"8118 the pick", 8118, {0x1, 0x1, 0x1, 0, 0}, 0b00111},
      {"8119 free spins by three wilds", 8119, {0x80, 0x80, 0x80, E, E}, 0b00111},
      {"8120 the board", 8120, {0x800, 0x800, 0x800, 0, 0}, 0b00111},
  };
  Randoms r{};
  for (const Case& c : cases) {
    const ModelSpec& m = model(c.id);
    // Reels that a three-reel model does not have are filled with 0, as in the other three-reel
    // windows.
    uint32_t fill = m.reels == 3 ? 0 : E;
    std::array<uint32_t, 5> empty{E, E, E, fill, fill};
    SpinResult spin = evaluateSpin(m, windowOf({c.firstRow, empty, empty}), Bet{1, 1}, r);
    // Only asks for a win above zero, because several of these rows list a pay of 0 and the amount
    // comes from the game. LineBonusesJoinTheLinePay checks exact amounts.
    EXPECT_GT(spin.lineWins[0], 0u) << c.what;
    // Bit r stands for reel r, so 0b01111 names reels 0 to 3. The reels past the run that started
    // the feature must stay clear.
    EXPECT_EQ(spin.lineReels[0], c.lineReels) << c.what;
    EXPECT_EQ(spin.featureCells, 0) << c.what;
  }
}

// --- Bonus games ---

struct BonusCase {
  const char* what;
  // A plain function pointer, so a lambda in the table must capture nothing; everything it needs
  // comes through the randoms or is written as a constant in its body.
  uint32_t (*play)(const Randoms&);
  Randoms randoms;
  uint32_t result;
};

// Each case fixes the draws that lead a game into one branch and writes the result as the sum that
// branch collects. The final argument scales the game: boardBonus8120(r, 2) gives 2 x 1 x 10 = 20,
// and prizeDraw8114(r, 3) gives 15 for a prize of 5. playStage8116 differs, as its second argument
// is the stage.
TEST(LaterVideoBonuses, TheGamesOnTheCasesTheirRulesSingleOut) {
  const BonusCase cases[] = {
      {"8117 pick, the first pick a 0: 2 x 9", [](const Randoms& r) { return pickBonus8117(r, 3, 3); },
       randomsOf({0, 7}), 54},
      {"8117 prize, n = 5, r = 99: the last prize", [](const Randoms& r) { return prizeBonus8117(r, 5, 1); },
       randomsOf({99}), 500},
      {"8120 the collect tile first: bet x 1 x 10", [](const Randoms& r) { return boardBonus8120(r, 2); },
       randomsOf({0, 5, 5, 44, 44}), 20},
      {"8120 +2 and +3 before the collect tile: x 6", [](const Randoms& r) { return boardBonus8120(r, 1); },
       randomsOf({10, 0, 0}), 6 * (8 * 2 + 10)},
      {"8113 a stop on row 3 without an extra pick keeps rows 0-2, no 500",
       [](const Randoms& r) { return ladderBonus8113(r, 2); }, randomsOf({3, 0, 0, 3}), 2 * (10 + 20)},
      {"8113 the extra pick takes a value at one stop, the next stop ends the game",
       [](const Randoms& r) { return ladderBonus8113(r, 1); }, randomsOf({0, 3, 0, 3, 3, 0, 0, 0, 0, 1, 0, 0, 0, 2}),
       10 + 20 + 30},
      {"8114 n = 3 through all three levels: 18 picks, no end prize",
       [](const Randoms& r) { return levelBonus8114(r, 3, 1); }, randomsOf({}), 58 + 108 + 190},
      {"8118 h[0] mod 3 = 2 and no zero: five picks, the last tiles of board 2",
       [](const Randoms& r) { return pickBonus8118(r, 1); }, randomsOf({2, 3, 49, 48, 47, 46, 45}),
       150 + 50 + 25 + 20 + 10},
      {"8118 board 2, all seven zeros found first: 33 distinct tiles",
       [](const Randoms& r) { return pickBonus8118(r, 2); }, randomsOf({2, 3, 0, 4, 8, 12, 16, 20, 24}), 2 * 760},
      {"8118 lowest tiles first: the sixth zero is never reached, 25 picks",
       [](const Randoms& r) { return pickBonus8118(r, 1); }, randomsOf({2, 3}), 570},
      {"8112 the doubler third: six tiles count, doubled", [](const Randoms& r) { return pickBonus8112(r, 1); },
       randomsOf({0, 0, 12}), 2 * (1 + 2 + 2 + 3 + 3)},
      {"8112 no doubler among the first five: five values", [](const Randoms& r) { return pickBonus8112(r, 1); },
       randomsOf({}), 1 + 2 + 2 + 3 + 3},
      {"8113 column 0 draws row 2 at r = 99: one value", [](const Randoms& r) { return columnBonus8113(r, 15); },
       randomsOf({99}), 15},
      {"8113 five columns and the last draw", [](const Randoms& r) { return columnBonus8113(r, 1); },
       randomsOf({0, 0, 0, 0, 0, 2}), 5 + 6 + 8 + 10 + 14 + 2},
      {"8114 r = 154 beyond the weights takes the first prize", [](const Randoms& r) { return prizeDraw8114(r, 3); },
       randomsOf({154}), 15},
      {"8114 r = 153 takes the last prize", [](const Randoms& r) { return prizeDraw8114(r, 1); },
       randomsOf({153}), 30},
      {"8116 stage 0 collect first: the sum of its five values", [](const Randoms& r) { return playStage8116(r, 0); },
       randomsOf({}), 1 + 1 + 2 + 2 + 3},
      {"8116 stage 2 ends first: stages 0 and 1 only", [](const Randoms& r) { return stagesBonus8116(r, 2); },
       randomsOf({}), 2 * (9 + 9)},
      {"8116 a value first is the stage's result", [](const Randoms& r) { return playStage8116(r, 0); },
       randomsOf({1}), 1},
  };
  for (const BonusCase& c : cases) EXPECT_EQ(c.play(c.randoms), c.result) << c.what;
}

// No draws for a full run are written down, so the test looks for some. It then takes the five
// stage results away from the whole bonus, which leaves what the final list added.
TEST(LaterVideoBonuses, A8116RunThroughEveryStageEndsOnTheFinalList) {
  // Random values are searched until stages 0-4 all pay.
  uint32_t state = 1;
  // The state starts at a fixed value, so each run of the test tries the same sequences and ends
  // on the same one. The count bounds the search.
  for (int tries = 0; tries < 100000; ++tries) {
    Randoms r{};
    // Unsigned arithmetic wraps by definition, so the overflow here is the intended reduction
    // modulo 2^32. Each value is also the state for the next.
    for (uint32_t& v : r) v = state = state * 1103515245u + 12345u;
    uint32_t stages = 0;
    bool allPay = true;
    // A stage result of 0 ends the run, so the search drops the sequence at once; the sum is of
    // use only when all five stages paid.
    for (int s = 0; s < 5 && allPay; ++s) {
      uint32_t result = playStage8116(r, s);
      allPay = result != 0;
      stages += result;
    }
    if (!allPay) continue;
    // Played at a bet of 1, so the total can be compared directly with the unscaled stage results.
    uint32_t total = stagesBonus8116(r, 1);
    EXPECT_GE(total - stages, 7u);
    // The difference is unsigned: a total smaller than the stages would wrap to a huge number and
    // fail this upper bound.
    EXPECT_LE(total - stages, 40u);
    return;
  }
  // Without this the test would pass having checked nothing if no sequence got through.
  FAIL() << "no run through every stage found";
}

// The tiles are placed from random draws, so the danger is one special tile overwriting another
// when draws collide. Counting each kind over 199 boards shows that all three survive.
TEST(LaterVideoBonuses, ABoardOf8120HoldsOneOfEachSpecialTile) {
  for (uint32_t seed = 1; seed < 200; ++seed) {
    Randoms r{};
    for (int i = 0; i < kRandoms; ++i) r[i] = seed * 2654435761u + uint32_t(i) * 40503u;
    auto board = buildBoard8120(r);
    EXPECT_EQ(std::count(board.begin(), board.end(), kCollect), 1);
    EXPECT_EQ(std::count(board.begin(), board.end(), kPlusTwo), 1);
    EXPECT_EQ(std::count(board.begin(), board.end(), kPlusThree), 1);
    // The collect tile's place follows from the first draw alone. This is how the game cases steer
    // it: a first draw of 0 puts it on tile 0, a first draw of 10 on tile 10.
    EXPECT_EQ(board[r[0] % 11], kCollect);
  }
}

// Bonus games started on a line add to the line's row pay; model 8120's bonus
// row pays the game alone.
TEST(LaterVideoBonuses, LineBonusesJoinTheLinePay) {
  SpinResult spin;
  Randoms r = randomsOf({0, 7});
  LineSymbols pick{{0x8, 0x8, 0x8, E, E}};
  // The row 8/3 itself pays 0, so the 18 is the game's 2 x 9 at a bet of 1.
  EXPECT_EQ(linePay(model(8117), pick, Bet{1, 1}, &r, 0, spin), 18u);
  LineSymbols board{{0x800, 0x800, 0x800, 0, 0}};
  // With every draw 0 the collect tile comes first and the game pays 1 x 10, which the bet of 4
  // makes 40.
  Randoms collectFirst = randomsOf({0});
  EXPECT_EQ(linePay(model(8120), board, Bet{1, 4}, &collectFirst, 0, spin), 40u);
  // Without randoms the game is not played, and the 1000 listed for this row is not paid in its
  // place.
  EXPECT_EQ(linePay(model(8120), board, Bet{1, 4}, nullptr, 0, spin), 0u);
}

// --- Free spins (pure) ---

TEST(LaterVideoFreeSpins, Model8119HoldsTheReelsOfTheLastQualifyingLine) {
  const ModelSpec& m = model(8119);
  Randoms r{};
  // Line 1 (the stop row) has three 0x80, line 2 (the row above) two.
  Window w = windowOf({{{0x80, 0x80, 0x80, 0x1, 0x1}, {0x80, 0x80, 0x2, E, E}, {E, E, E, E, E}}});
  SpinResult spin = evaluateSpin(m, w, Bet{2, 1}, r);
  // Both lines qualify, yet the spin wins five free spins and not ten.
  EXPECT_EQ(spin.freeSpinsWon, 5u);
  EXPECT_EQ(spin.featureCount, 2u);
  EXPECT_EQ(heldReels(m, spin.featureCount), 0b00011u);
  EXPECT_EQ(heldReels(m, 3), 0b00111u);
  EXPECT_EQ(heldReels(m, 5), 0b11111u);
  // The count means something different in each model: 8119 holds that many leading reels, 8115
  // holds its middle three, and 8111 holds none.
  EXPECT_EQ(heldReels(model(8115), 3), 0b01110u);
  EXPECT_EQ(heldReels(model(8111), 1), 0u);
}

// --- The model objects ---

class LaterVideoModelTest : public ::testing::Test {
 protected:
  // Machines and the preset test draw from the shared generator, so it has to run before any test
  // body. TearDown stops it again so that no test inherits it.
  void SetUp() override { startMachineRandom(8111); }
  void TearDown() override { stopMachineRandom(); }
  // The caller owns the machine; it is deleted when the returned pointer goes out of scope.
  static std::unique_ptr<SlotsMachine> machine(uint32_t id) { return std::unique_ptr<SlotsMachine>(newMachine(id)); }
  // Stops whose stop row shows the symbols (0 for any).
  static SpinRecord recordShowing(const SlotsMachine& m, std::array<uint32_t, 5> symbols, int skip = 0) {
    // Randoms and stops begin at 0. A reel given as 0, or whose strip lacks the symbol, therefore
    // stays at stop 0 and shows whatever stands there.
    SpinRecord record{};
    for (int reel = 0; reel < m.reelCount; ++reel) {
      int seen = 0;
      // The && counts only matching stops, so skip 0 takes the first stop with the symbol and skip
      // 1 the second. The count then moves past skip, so later matches change nothing. Symbols are
      // compared whole, not as masks.
      for (uint32_t s = 0; s < m.reelLengths[reel] && symbols[reel] != 0; ++s)
        if (m.symbolAt(reel, int(s)) == symbols[reel] && seen++ == skip) record.stops[reel] = int16_t(s);
    }
    return record;
  }
};

// All strips of a machine have the same stride, and shorter reels are padded. Reel 1 of 8113 has
// 35 stops in a stride of 45: stops 35 to 44 have weight 0 and their cumulative weight stays at
// 35, so a weighted draw never lands in the padding.
TEST_F(LaterVideoModelTest, StripsCarryEquallyLikelyStopsUpToTheStride) {
  for (const ModelSpec& spec : kModels) {
    auto m = machine(spec.id);
    ASSERT_EQ(m->machineId, spec.id);
    EXPECT_EQ(m->lineCount, spec.lines.size());
    EXPECT_EQ(m->presetRows, 100u);
    for (int reel = 0; reel < spec.reels; ++reel) {
      // The strips lie one after another in a single array, so a reel begins at its number times
      // the stride, not at the sum of the lengths before it.
      const ReelStop* strip = m->strips + reel * m->stripStride;
      for (uint32_t s = 0; s < m->stripStride; ++s) {
        bool onReel = s < spec.lengths[reel];
        EXPECT_EQ(strip[s].weight, onReel ? 1 : 0) << spec.id << " reel " << reel << " stop " << s;
        EXPECT_EQ(strip[s].cumulativeWeight, onReel ? s + 1 : spec.lengths[reel]) << spec.id;
      }
      for (int i = 0; i < 50; ++i) EXPECT_LT(m->pickWeightedStop(reel), int(spec.lengths[reel])) << spec.id;
    }
  }
}

// The rows fall into four groups by the win at one line and a bet of 1: row 0 the top pay, rows 1
// to 33 at least 50, rows 34 to 66 from 10 to 49, rows 67 to 99 from 1 to 9. A change to a pay
// table can move a row out of its group.
TEST_F(LaterVideoModelTest, EveryPresetRowLandsItsCategory) {
  for (const ModelSpec& spec : kModels) {
    auto m = machine(spec.id);
    uint32_t top = 0;
    // Codes above 7 mark rows that start a game and are left out, as is the -1 of 8120, which is
    // the largest unsigned value. For 8120 the top is therefore 5000 and not affected by the bonus
    // row.
    for (const CodedPayRow& row : spec.pays)
      if (row.code <= 7) top = std::max(top, row.pay);
    for (int row = 0; row < 100; ++row) {
      int category = row == 0 ? 1 : row <= 33 ? 2 : row <= 66 ? 3 : 4;
      // Each row is forced four times with new draws, so the group must hold whatever the draws
      // are.
      for (int i = 0; i < 4; ++i) {
        SpinRecord record{};
        for (auto& r : record.randoms) r = int32_t(machineRandom->rand(0x7FFFFFFE) + 1);
        m->forcePresetRow(row, &record);
        // evaluate takes the bet from this global context and writes the win back to it, so both
        // fields must be set before the call.
        evaluationContext.linesPlayed = 1;
        evaluationContext.betPerLine = 1;
        m->evaluate(&record);
        uint32_t win = evaluationContext.totalWin;
        // The order of the tests matters, since a top win is also at least 50. No win gives 0,
        // which equals no group and so fails.
        int landed = win >= top ? 1 : win >= 50 ? 2 : win >= 10 ? 3 : win > 0 ? 4 : 0;
        EXPECT_EQ(landed, category) << spec.id << " row " << row << " win " << win;
      }
    }
  }
}

// Only the picture count, the button count and the middle height differ from model to model in the
// table; the other values are common to all ten, apart from the coin limit. The layout is a
// separate allocation that the caller hands back through freeMachineLayout.
TEST_F(LaterVideoModelTest, LayoutsCarryTheMemberValues) {
  struct Shown {
    uint32_t id;
    int16_t pictures, buttons, height;
  };
  const Shown shown[] = {{8111, 75, 26, 113}, {8112, 53, 27, 112}, {8113, 92, 27, 112}, {8114, 88, 28, 114},
                         {8115, 61, 26, 112}, {8116, 86, 27, 116}, {8117, 99, 27, 112}, {8118, 99, 26, 108},
                         {8119, 40, 30, 95},  {8120, 68, 26, 110}};
  for (const Shown& s : shown) {
    auto m = machine(s.id);
    MachineLayout* layout = m->buildLayout(0);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->countA, s.pictures) << s.id;
    EXPECT_EQ(layout->countB, s.buttons) << s.id;
    EXPECT_EQ(layout->machineId, int16_t(s.id));
    EXPECT_EQ(layout->layoutWord1, 2000);
    EXPECT_EQ(layout->layoutWord2, 9);
    EXPECT_EQ(layout->layoutWord3, 3);
    EXPECT_EQ(layout->countC, 2);
    EXPECT_EQ(layout->layoutWord4, 42);
    EXPECT_EQ(layout->layoutWord5, 91);
    EXPECT_EQ(layout->layoutWord6, 61);
    EXPECT_EQ(layout->countD, 7);
    EXPECT_EQ(layout->layoutWord7, 9);
    EXPECT_EQ(layout->countE, 0);
    // The same limit is seen in play: 8114 accepts 10 per line and refuses 11, while 8116 refuses
    // 6.
    EXPECT_EQ(layout->maxCoinsPerLine, s.id == 8114 ? 10 : 5);
    EXPECT_EQ(layout->layoutLineCount, m->lineCount);
    EXPECT_EQ(layout->reelCount, m->reelCount);
    EXPECT_EQ(layout->layoutWord8, 6);
    EXPECT_EQ(layout->layoutWord9, 400);
    EXPECT_EQ(layout->layoutWord10, 500);
    for (int r = 0; r < layout->reelCount; ++r) {
      const ReelLayout& reel = layout->reels[r];
      EXPECT_EQ(reel.head.kind, 0);
      // Compared as a bit pattern: a signed 16-bit field with all bits set reads as -1, which does
      // not equal 0xFFFF once both are widened to int.
      EXPECT_EQ(uint16_t(reel.head.index), 0xFFFF);
      EXPECT_EQ(reel.head.elementId, 110 + r);
      EXPECT_EQ(reel.head.depth, 20);
      EXPECT_EQ(reel.head.flags, 128);
      // Must hold before the loop below, which walks stopEntries up to stopCount and asks the
      // machine for the symbol at the same stop.
      ASSERT_EQ(reel.stopCount, int16_t(m->reelLengths[r]));
      EXPECT_LT(reel.startStop, reel.stopCount);
      for (int k = 0; k < reel.stopCount; ++k) {
        const ReelStopLayout& stop = reel.stopEntries[k];
        EXPECT_EQ(stop.heightSmall, 76);
        EXPECT_EQ(stop.heightMiddle, s.height);
        EXPECT_EQ(stop.heightLarge, 122);
        EXPECT_EQ(uint32_t(stop.symbolBits), m->symbolAt(r, k));
      }
    }
    freeMachineLayout(layout);
  }
}

// The model object writes what the rules give into the evaluation context.
TEST_F(LaterVideoModelTest, EvaluateWritesTheRulesResult) {
  // Each spin is evaluated twice, once through the machine and once by the pure rules on a window
  // built from the same strips and stops. A difference means the machine passes the rules other
  // input or copies their result wrongly.
  for (const ModelSpec& spec : kModels) {
    auto m = machine(spec.id);
    Reels reels{m->strips, m->stripStride, spec.lengths, spec.reels};
    for (int i = 0; i < 300; ++i) {
      // The record comes from the qMemory allocator and belongs to the caller, so it is released
      // with qMemory::free at the end of the pass.
      SpinRecord* record = m->spin(false, nullptr);
      ASSERT_NE(record, nullptr);
      // The bet changes with each spin: lines run from 1 to the model's count and start again, the
      // bet per line runs from 1 to 3. For nine lines, spin 10 plays 2 lines at 2.
      Bet bet{1 + uint32_t(i) % uint32_t(spec.lines.size()), 1 + uint32_t(i) % 3};
      // The machine reads its bet from the context while evaluateSpin gets it as an argument; the
      // two must agree or the comparison means nothing.
      evaluationContext.linesPlayed = bet.lines;
      evaluationContext.betPerLine = bet.perLine;
      m->evaluate(record);
      Randoms randoms{};
      for (int k = 0; k < kRandoms; ++k) randoms[k] = uint32_t(record->randoms[k]);
      SpinResult expected = evaluateSpin(spec, windowAt(reels, record->stops), bet, randoms);
      EXPECT_EQ(evaluationContext.totalWin, expected.totalWin) << spec.id;
      EXPECT_EQ(evaluationContext.featureCount, expected.featureCount) << spec.id;
      EXPECT_EQ(evaluationContext.featureCells, expected.featureCells) << spec.id;
      // Row 0 of the grid is the stop row, in line with row 0 of the windows.
      EXPECT_EQ(evaluationContext.symbolGrid[0][0], m->symbolAt(0, record->stops[0]));
      qSh::qMemory::free(record);
    }
  }
}

// --- Play through the server ---

class LaterVideoPlayTest : public LaterVideoModelTest {
 protected:
  void SetUp() override {
    // The base set-up comes first so that the generator runs before a player creates machines or
    // fills its queue. The database in turn must exist before the player, which is given a bare
    // pointer to it.
    LaterVideoModelTest::SetUp();
    database = std::make_unique<PlayerDatabaseFile>(folder.file("vantrelslots.db"));
    player = std::make_unique<SlotsPlayer>("spinner", database.get());
    player->setCoinValue(1);
    player->setCredits(100000);
  }
  // The bet per line comes before the lines here, the reverse of Bet, so play(1, 9) matches Bet{9,
  // 1}. A refused play returns an empty optional.
  std::optional<PlayResult> play(int32_t betPerLine, int32_t lines) {
    int32_t args[] = {110, 0, betPerLine, lines};
    return player->play(args, 4);
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // player goes before the database it points to, and the database before the folder that holds
  // its file.
  TestFolder folder;
  std::unique_ptr<PlayerDatabaseFile> database;
  std::unique_ptr<SlotsPlayer> player;
};

// A refused play must leave no trace: the credits stay and the front record of the queue is not
// used up, so the next valid play gets the same spin.
TEST_F(LaterVideoPlayTest, LinesAndBetsOutsideTheModelAreRefusedBeforeAnything) {
  struct Refusal {
    uint32_t id;
    int32_t betPerLine, lines;
    bool accepted;
  };
  // Accepted rows stand exactly on a limit, and each refused row breaks just one: 8116 has 20
  // lines and 5 per line, so 21 lines or 6 per line fails. Zero lines and a zero bet are refused
  // too.
  const Refusal cases[] = {{8116, 5, 20, true},  {8116, 5, 21, false}, {8116, 6, 20, false}, {8114, 10, 15, true},
                           {8114, 11, 15, false}, {8118, 1, 0, false}, {8120, 5, 5, true},   {8120, 1, 6, false},
                           {8111, 0, 9, false},  {8119, 5, 8, false}};
  for (const Refusal& c : cases) {
    player->createMachine(c.id);
    player->refillSpinQueue(10);
    // Both values are taken before the play, as an accepted one changes them.
    int32_t credits = player->credits;
    int32_t first = player->spinQueue.front().sequence;
    bool played = play(c.betPerLine, c.lines).has_value();
    EXPECT_EQ(played, c.accepted) << c.id << " " << c.betPerLine << "x" << c.lines;
    if (!c.accepted) {
      EXPECT_EQ(player->credits, credits);
      EXPECT_EQ(player->spinQueue.front().sequence, first);
    }
  }
}

TEST_F(LaterVideoPlayTest, Model8111PlaysTenTripledFreeSpinsThatStartNoMore) {
  player->createMachine(8111);
  // One starting spin and ten free spins take eleven records, all of which are replaced below.
  player->refillSpinQueue(11);
  const SlotsMachine& m = *player->currentMachine;
  // Every record shows three scatters: the first starts the run, the ten
  // after it pay their scatters three times but add no spins.
  for (int i = 0; i < 11; ++i)
    player->spinQueue[i] = recordShowing(m, {0x1000, 0x1000, 0x1000, 0, 0});
  evaluationContext.linesPlayed = 9;
  evaluationContext.betPerLine = 5;
  player->currentMachine->evaluate(&player->spinQueue[0]);
  // The win of one such record at the total bet of 45: the scatters give 5 x 45 = 225, and any
  // line the remaining cells happen to complete adds to it.
  uint32_t each = evaluationContext.totalWin;
  ASSERT_EQ(evaluationContext.freeSpinsWon, 10u);
  int32_t credits = player->credits;
  std::optional<PlayResult> result = play(5, 9);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  // The starting spin pays once and the ten free spins three times each, 31 times the single win.
  // If the scatters in the free spins started new ones, the total would be larger.
  EXPECT_EQ(result->win, each + 10 * 3 * each);
  EXPECT_GT(result->win, 2500u);
  // The bet of 9 x 5 = 45 is taken once, for the starting spin only.
  EXPECT_EQ(player->credits, credits - 45 + int32_t(result->win));  // to the credits, however large
  EXPECT_EQ(player->spinQueue.size(), 11u);  // eleven taken, eleven drawn
}

// The expected win is worked out with the pure rules before the play, because playing takes the
// records off the queue.
TEST_F(LaterVideoPlayTest, Model8115HoldsItsMiddleReelsThroughThreeFreeSpins) {
  player->createMachine(8115);
  player->refillSpinQueue(10);
  const SlotsMachine& m = *player->currentMachine;
  // The symbols on reels 1 to 3 start the run; reels 0 and 4 rest at stop 0.
  SpinRecord start = recordShowing(m, {0, 0x200, 0x200, 0x200, 0});
  player->spinQueue[0] = start;
  const ModelSpec& spec = model(8115);
  Reels reels{m.strips, m.stripStride, spec.lengths, spec.reels};
  uint32_t expected = 0;
  for (int i = 1; i <= 3; ++i) {
    Randoms r{};
    for (int k = 0; k < kRandoms; ++k) r[k] = uint32_t(player->spinQueue[i].randoms[k]);
    // Each free spin joins two sets of stops: the mask 0b01110 takes reels 1 to 3 from the
    // starting record and leaves 0 and 4 to the spin's own.
    expected += evaluateFreeSpin(spec, reels, player->spinQueue[i].stops, start.stops, 0b01110, Bet{9, 1}, r).totalWin;
  }
  // A copy, since the record has left the queue by the time the grid is checked.
  SpinRecord last = player->spinQueue[3];
  // The starting record was built with zero randoms, so its own win is worked out with zeros as
  // well.
  Randoms none{};
  expected += evaluateSpin(spec, windowAt(reels, start.stops), Bet{9, 1}, none).totalWin;
  std::optional<PlayResult> result = play(1, 9);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  EXPECT_EQ(result->win, expected);
  // The last free spin shows reels 1-3 of the starting record, 0 and 4 of its own.
  for (int reel = 0; reel < 5; ++reel) {
    int16_t stop = reel >= 1 && reel <= 3 ? start.stops[reel] : last.stops[reel];
    EXPECT_EQ(evaluationContext.symbolGrid[0][reel], m.symbolAt(reel, stop)) << reel;
  }
}

TEST_F(LaterVideoPlayTest, Model8119HoldsTheLeadingReelsOfItsLine) {
  player->createMachine(8119);
  player->refillSpinQueue(10);
  const SlotsMachine& m = *player->currentMachine;
  SpinRecord start = recordShowing(m, {0x80, 0x80, 0x1, 0, 0});
  player->spinQueue[0] = start;
  evaluationContext.linesPlayed = 1;
  evaluationContext.betPerLine = 1;
  // Confirms that the built record starts the feature with a count of two before the play depends
  // on it.
  player->currentMachine->evaluate(&start);
  ASSERT_EQ(evaluationContext.freeSpinsWon, 5u);
  ASSERT_EQ(evaluationContext.featureCount, 2u);
  // The five free spins use records 1 to 5, copied before the play removes them. The last one
  // tells what the reels that are not held must show at the end.
  std::vector<SpinRecord> next(player->spinQueue.begin() + 1, player->spinQueue.begin() + 6);
  std::optional<PlayResult> result = play(1, 1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->playedFreeSpins);
  // The last free spin shows reels 0 and 1 of the start, the rest of its own record.
  for (int reel = 0; reel < 5; ++reel) {
    int16_t stop = reel < 2 ? start.stops[reel] : next.back().stops[reel];
    EXPECT_EQ(evaluationContext.symbolGrid[0][reel], m.symbolAt(reel, stop)) << reel;
  }
}

// --- Returns ---

TEST(LaterVideoReturns, TheTableHoldsEveryModelInTheBand) {
  std::ifstream in(RETURN_TABLE_PATH);
  std::string line;
  // Reads up to and including the heading of the simulated section, so the next read gives its
  // first row. If the heading is missing the stream ends in a failed state, which the check below
  // reports.
  while (std::getline(in, line) && line.rfind("model  lines", 0) != 0) {
  }
  ASSERT_TRUE(in) << "no simulated section in " << RETURN_TABLE_PATH;
  std::map<uint32_t, int> rows;
  uint32_t id, lines;
  double rtp, hit, halfWidth;
  std::string plusMinus;
  // Everything after the heading has to be a row of five values; a blank line or a note at the end
  // of the table would fail the test.
  while (std::getline(in, line)) {
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %u %lf %lf +-%lf", &id, &lines, &rtp, &hit, &halfWidth), 5) << line;
    if (!findModel(id)) continue;  // a row of another group's simulated models
    ++rows[id];
    // The whole interval has to lie in the band, not only the estimate: 0.930 +-0.004 reaches from
    // 0.926 to 0.934 and passes, while 0.882 +-0.004 reaches down to 0.878 and fails.
    EXPECT_GE(rtp - halfWidth, 0.88) << line;
    EXPECT_LE(rtp + halfWidth, 0.98) << line;
    // Limits the uncertainty itself, so a row from too short a simulation is not accepted.
    EXPECT_LE(halfWidth, 0.005) << line;
    EXPECT_TRUE(lines >= 1 && lines <= findModel(id)->lines.size()) << line;
  }
  // A model needs as many rows as it has lines, 20 for 8116 and 5 for 8120. A model absent from
  // the table reads as 0 here and fails.
  for (const ModelSpec& spec : kModels) EXPECT_EQ(rows[spec.id], int(spec.lines.size())) << spec.id;
}

}  // namespace
