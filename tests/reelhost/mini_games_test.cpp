// Model 7001: the mini games on the cases its rules single out, the meter
// file (missing, empty, wrong id, short, valid; written atomically), the
// server's rule by which plays grow the meters, the preset spins and their
// stops, the mini reels' stated totals and preset spin 9's draws, and the
// play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "appScope.h"
#include "groupSevenMachines.h"
#include "miniGameMeterStore.h"
#include "miniGamesRules.h"
#include "playerDatabase.h"
#include "qMemory.h"
#include "seededModelRun.h"
#include "programFiles.h"
#include "server_fixture.h"
#include "slotsPlayer.h"
#include "testFolder.h"
#include "testPaths.h"
#include "videoWindows.h"

using namespace reelhostNS;
using namespace reelhostNS::miniGames;
using programFiles::kMiniGameMeterFile;

namespace {

using Randoms = std::array<int32_t, kGames * kMiniReelsPerGame>;

// A window with line kinds that pay nothing and the bonus symbols of the
// given reels in the given rows.
video::Window bonusWindow(std::initializer_list<std::pair<int, int>> reelAndRow) {
  video::Window w{};
  const uint32_t kinds[3][5] = {{0x1, 0x2, 0x4, 0x8, 0x10}, {0x2, 0x4, 0x8, 0x10, 0x1}, {0x4, 0x8, 0x10, 0x1, 0x2}};
  for (int row = 0; row < 3; ++row)
    for (int reel = 0; reel < kReels; ++reel) w.cells[row][reel] = kinds[row][reel];
  for (auto [reel, row] : reelAndRow) w.cells[row][reel] = bonusSymbolOf(reel);
  return w;
}

TEST(MiniGamesRules, TheNamedCases) {
  // Preset spin 9's random values land every game on its first row.
  Randoms rowZero;
  std::copy(kRowZeroRandoms.begin(), kRowZeroRandoms.end(), rowZero.begin());
  for (int game = 0; game < kGames; ++game) {
    uint32_t symbols[3];
    for (int j = 0; j < 3; ++j) symbols[j] = pickMiniStop(kMiniReels[3 * game + j], rowZero[3 * game + j]);
    EXPECT_EQ(miniGameRow(game, symbols), 0) << "game " << game;
  }
  struct Case {
    const char* what;
    video::Window window;
    Bet bet;
    std::array<int32_t, 5> wins;
  };
  const Case cases[] = {
      {"bonus on reels 0 and 3 only: no game pays", bonusWindow({{0, 0}, {3, 1}}), {20, 5}, {0, 0, 0, 0, 0}},
      {"reels 0, 1, 2 with game 0 on its first row at total bet 100: not paid",
       bonusWindow({{0, 0}, {1, 1}, {2, 2}}), {20, 5}, {kNotPaid, kNotPaid, kNotPaid, 0, 0}},
      {"the same at 95 (19 lines of 5): 10 x 95 for game 0", bonusWindow({{0, 0}, {1, 1}, {2, 2}}), {19, 5},
       {950, 50 * 95, 100 * 95, 0, 0}},
      {"a reel showing its bonus in two rows counts once", bonusWindow({{0, 0}, {0, 1}, {1, 1}, {2, 2}}), {19, 5},
       {950, 50 * 95, 100 * 95, 0, 0}},
      {"another reel's bonus symbol does not count", [] {
         video::Window w = bonusWindow({{0, 0}, {1, 1}});
         w.cells[0][2] = bonusSymbolOf(3);
         return w;
       }(), {19, 5}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SpinResult spin = evaluateSpin(c.window, c.bet, rowZero, kMiniReels);
    for (int game = 0; game < kGames; ++game) EXPECT_EQ(spin.miniWins[game], c.wins[game]) << c.what << " game " << game;
  }
  // Five top symbols on line 1 at one credit a line: 4000 and the top award.
  video::Window top = bonusWindow({});
  for (int reel = 0; reel < kReels; ++reel) top.cells[0][reel] = kTopSymbol;
  SpinResult spin = evaluateSpin(top, {1, 1}, rowZero, kMiniReels);
  EXPECT_EQ(spin.lineWin, 4000u);
  EXPECT_TRUE(spin.topAward);
}

// The bonus symbols of the reels whose games paid, or won their meter at
// the maximum bet, are the cells the win stands on; a game that draws no
// row and a count below three reels show none.
TEST(MiniGamesRules, TheCellsOfTheBonusSymbolsWhoseGamesPaid) {
  Randoms rowZero;
  std::copy(kRowZeroRandoms.begin(), kRowZeroRandoms.end(), rowZero.begin());
  // Game 3's first reel drawn on its first entry, a blank: the game meets no row.
  Randoms gameThreeBlank = rowZero;
  gameThreeBlank[3 * 3] = 0;
  struct Case {
    const char* what;
    video::Window window;
    Bet bet;
    const Randoms& randoms;
    uint32_t featureCells;
  };
  using videoWindows::cellsAt;
  const Case cases[] = {
      {"reels 0, 1, 2 paid", bonusWindow({{0, 0}, {1, 1}, {2, 2}}), {19, 5}, rowZero,
       cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"reels 0, 1, 2 won their meters at total bet 100", bonusWindow({{0, 0}, {1, 1}, {2, 2}}), {20, 5}, rowZero,
       cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"a reel showing its bonus in two rows", bonusWindow({{0, 0}, {0, 1}, {1, 1}, {2, 2}}), {19, 5}, rowZero,
       cellsAt({{1, 0}, {1, 1}, {2, 1}, {3, 2}})},
      {"game 3 meets no row: reel 3 shows nothing", bonusWindow({{0, 0}, {1, 1}, {2, 2}, {3, 0}}), {19, 5},
       gameThreeBlank, cellsAt({{1, 0}, {2, 1}, {3, 2}})},
      {"two reels start no game", bonusWindow({{0, 0}, {3, 1}}), {19, 5}, rowZero, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluateSpin(c.window, c.bet, c.randoms, kMiniReels).featureCells, c.featureCells) << c.what;
}

TEST(MiniGamesTables, MiniReelsKeepTheirStatedShape) {
  for (int reel = 0; reel < kGames * kMiniReelsPerGame; ++reel) {
    uint32_t running = 0;
    int blanks = 0;
    for (int s = 0; s < kMiniStops; ++s) {
      const MiniReelStop& stop = kMiniReels[reel][s];
      running += stop.weight;
      EXPECT_EQ(stop.cumulativeWeight, running);
      bool blank = stop.symbolBits == kMiniBlank;
      blanks += blank;
      if (reel != 4) {
        EXPECT_EQ(blank, s % 2 == 0) << reel << "/" << s;
      }
      if (blank && reel < 6) {
        EXPECT_EQ(stop.weight, 1u);
      }
      if (blank) {
        EXPECT_LE(stop.weight, 9u);
      }
      if (stop.symbolBits == 0x3) {
        EXPECT_EQ(reel, 4);
      }
    }
    EXPECT_EQ(running, kMiniReelTotals[reel]) << reel;
    EXPECT_EQ(blanks, reel == 4 ? 6 : 11) << reel;
  }
  // Game 0, reel 0 begins as stated.
  const MiniReelStop first[] = {{kMiniBlank, 1, 1}, {0x4, 6, 7}, {kMiniBlank, 1, 8}, {0x8, 5, 13}};
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(kMiniReels[0][s].symbolBits, first[s].symbolBits);
    EXPECT_EQ(kMiniReels[0][s].cumulativeWeight, first[s].cumulativeWeight);
  }
  const size_t rows[] = {7, 10, 48, 48, 52};
  for (int game = 0; game < kGames; ++game) EXPECT_EQ(miniPayTable(game).size(), rows[game]);
  const int32_t gameThree[] = {1000, 180, 180, 180, 60, 60, 60, 20, 135};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(miniPayTable(3)[static_cast<size_t>(i)].pay, gameThree[i]);
  EXPECT_EQ(miniPayTable(4).back().pay, 1);
}

// The recorded rows hold every line count in the band; a seeded run through
// the model object at one and at every line agrees with them (the table
// itself is re-derived by reelgen --check).
TEST(MiniGamesReturns, TheTableHoldsEveryLineCountAndSeededPlaysAgree) {
  struct Row {
    uint32_t lines;
    double ret, hit;
  };
  std::vector<Row> rows;
  std::ifstream in(GROUP_SEVEN_RETURNS_PATH);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    uint32_t model;
    Row row;
    if (fields >> model >> row.lines >> row.ret >> row.hit && model == kMachineId) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), size_t(kLines) + 1);  // every line count, and the maximum bet
  for (uint32_t n = 1; n <= kLines; ++n) EXPECT_EQ(rows[n - 1].lines, n);
  for (const Row& row : rows) {
    EXPECT_GE(row.ret, 0.88);
    EXPECT_LE(row.ret, 0.98);
  }
  startMachineRandom(7001);
  mchN7001 m;
  for (const Row& row : {rows.front(), rows[kLines - 1]}) {
    SeededRun run = seededRun(m, row.lines, 40000);
    EXPECT_NEAR(run.mean, row.ret, 4 * run.spread) << row.lines << " lines";
    EXPECT_NEAR(run.hitRate, row.hit, 0.015) << row.lines << " lines";
  }
  stopMachineRandom();
}

// --- The meter file ---

std::string bytesOf(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(MiniGameMeterFile, FixturesReadAsTheyShould) {
  AppScope app;  // the file is written through the framework
  TestFolder folder;
  std::string path = folder.file(kMiniGameMeterFile);
  struct Fixture {
    const char* what;
    std::optional<std::string> bytes;  // nothing: no file
    Meters expected;
  };
  const Meters valid = {30000, 60000, 110000, 600000, 6000000};
  const Fixture fixtures[] = {
      {"missing", std::nullopt, kDefaultMeters},
      {"empty", std::string(), kDefaultMeters},
      {"wrong id", bytesOf({7002, 1, 2, 3, 4, 5}), kDefaultMeters},
      {"short", bytesOf({7001, 1, 2}), kDefaultMeters},
      {"valid", bytesOf({7001, 30000, 60000, 110000, 600000, 6000000}), valid},
  };
  for (const Fixture& f : fixtures) {
    std::filesystem::remove(path);
    if (f.bytes) std::ofstream(path, std::ios::binary) << *f.bytes;
    EXPECT_EQ(readMeterFile(path), f.expected) << f.what;
  }
  ASSERT_TRUE(writeMeterFile(path, valid));
  std::ifstream in(path, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, bytesOf({7001, 30000, 60000, 110000, 600000, 6000000}));
  // A missing folder is made; a folder that cannot be made is a failure.
  EXPECT_TRUE(writeMeterFile(folder.file("new-folder/") + kMiniGameMeterFile, valid));
  std::ofstream(folder.file("plain-file")) << "not a folder";
  EXPECT_FALSE(writeMeterFile(folder.file("plain-file/") + kMiniGameMeterFile, valid));
}

TEST(MiniGameMeterFile, PlaysGrowTheMetersByAHundredthOfTheirBet) {
  struct Case {
    const char* what;
    Meters before;
    uint32_t carried, totalBet;
    Meters after;
    uint32_t carriedAfter;
  };
  const Meters most = kMostMeters;
  const Case cases[] = {
      {"the maximum bet", kDefaultMeters, 0, 100, {25001, 50001, 100001, 500001, 5000001}, 0},
      {"short of a credit", kDefaultMeters, 0, 80, kDefaultMeters, 80},
      {"with what earlier plays left", kDefaultMeters, 80, 45, {25001, 50001, 100001, 500001, 5000001}, 25},
      {"a huge bet", kDefaultMeters, 99, 0xFFFFFFFF, most, 94},
      {"at the caps", most, 0, 100, most, 0},
  };
  for (const Case& c : cases) {
    Meters meters = c.before;
    uint32_t carried = c.carried;
    growMeters(meters, carried, c.totalBet);
    EXPECT_EQ(meters, c.after) << c.what;
    EXPECT_EQ(carried, c.carriedAfter) << c.what;
  }
}

// --- The model and the play ---

class MiniGamesPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startMachineRandom(7001);
    setMiniGameMeterFolder(folder.file(""));
    database = std::make_unique<PlayerDatabaseFile>(folder.file("vantrelslots.db"));
    player = std::make_unique<SlotsPlayer>("spinner", database.get());
    player->setCoinValue(1);
    player->setCredits(1000000);
    player->createMachine(kMachineId);
    MachineLayout* layout = player->currentMachine->buildLayout(0);
    freeMachineLayout(layout);
    player->refillSpinQueue(10);
  }
  void TearDown() override {
    player.reset();
    setMiniGameMeterFolder("");
    stopMachineRandom();
  }
  mchN7001& model() { return static_cast<mchN7001&>(*player->currentMachine); }
  std::optional<PlayResult> play(int32_t betPerLine, int32_t lines, std::array<int32_t, 6> words) {
    int32_t args[10] = {110, 0, betPerLine, lines};
    std::copy(words.begin(), words.end(), args + 4);
    return player->play(args, 10);
  }
  AppScope app;  // the meter file is written through the framework
  TestFolder folder;
  std::unique_ptr<PlayerDatabaseFile> database;
  std::unique_ptr<SlotsPlayer> player;
};

TEST_F(MiniGamesPlayTest, PresetSpinsShowWhatTheyStandFor) {
  struct Case {
    int32_t argument;
    int16_t stops[5];
    unsigned bonusReels;
    uint32_t lineWin;  // at one credit on line 1
  };
  const Case cases[] = {{3, {18, 37, 27, 34, 12}, 0, 200},       {4, {25, 37, 27, 27, 13}, 0, 1000},
                        {5, {2, 10, 27, 27, 24}, 0, 4000},       {6, {13, 22, 17, 44, 10}, 0b11111, 0},
                        {7, {19, 22, 17, 44, 10}, 0b11110, 0},   {8, {13, 18, 24, 44, 10}, 0b11001, 0},
                        {12, {0, 0, 0, 0, 0}, 0, 0}};
  for (const Case& c : cases) {
    SpinRecord* record = model().makePresetSpin(c.argument);
    ASSERT_NE(record, nullptr);
    for (int reel = 0; reel < kReels; ++reel) EXPECT_EQ(record->stops[reel], c.stops[reel]) << c.argument;
    video::Window window = video::windowOf(model(), *record);
    if (c.argument != 12) {
      EXPECT_EQ(bonusReels(window), c.bonusReels) << c.argument;
      if (c.lineWin) {
        EXPECT_EQ(evaluateSpin(window, {1, 1}, {}, kMiniReels).lineWin, c.lineWin) << c.argument;
      }
    }
    qSh::qMemory::free(record);
  }
}

TEST_F(MiniGamesPlayTest, ThePresetCommandQueuesThePresetFirstOnlyForThisModel) {
  int32_t before = player->spinQueue.front().sequence;
  player->queuePresetSpin(12);
  ASSERT_EQ(player->spinQueue.size(), 10u);
  EXPECT_GT(player->spinQueue.front().sequence, before);
  for (int reel = 0; reel < kReels; ++reel) EXPECT_EQ(player->spinQueue.front().stops[reel], 0);
  player->createMachine(7003);
  player->refillSpinQueue(10);
  int32_t first = player->spinQueue.front().sequence;
  player->queuePresetSpin(5);
  EXPECT_EQ(player->spinQueue.front().sequence, first);
}

TEST_F(MiniGamesPlayTest, AClaimedAmountIsPaidOnlyUpToTheMetersTheSpinWon) {
  // Preset spin 9 at the maximum bet: every game lands its first row, none
  // is paid, and the claim is bounded by the five meters, which restart.
  player->queuePresetSpin(9);
  Meters before = miniGameMeters();
  uint64_t meters = 0;
  for (uint32_t m : before) meters += m;
  int32_t credits = player->credits;
  std::optional<PlayResult> result = play(5, 20, {0x7FFFFFFF, 0, 0, 0, 0, 0});
  ASSERT_TRUE(result);
  EXPECT_GE(result->win, uint32_t(meters));
  EXPECT_EQ(miniGameMeters(), kDefaultMeters);
  // A claim on a spin that won no meter pays nothing.
  result = play(1, 20, {1000000, 0, 0, 0, 0, 0});
  ASSERT_TRUE(result);
  EXPECT_LT(result->win, 1000000u);
  EXPECT_NE(player->credits, credits);
  // The meter file holds what the model leaves behind.
  player->createMachine(7003);
  EXPECT_EQ(readMeterFile(folder.file(kMiniGameMeterFile)), miniGameMeters());
}

TEST_F(MiniGamesPlayTest, ReportedMetersAreNotTakenAndPlaysGrowThem) {
  Meters start = miniGameMeters();
  ASSERT_TRUE(play(5, 19, {0, int32_t(start[0] + 100), 0, 0, -1, int32_t(start[4])}));
  for (int k = 0; k < kMeters; ++k) EXPECT_EQ(miniGameMeters()[k], start[k]) << k;  // 95 hundredths carried
  ASSERT_TRUE(play(1, 5, {}));
  for (int k = 0; k < kMeters; ++k) EXPECT_EQ(miniGameMeters()[k], start[k] + 1) << k;
  flushMiniGameMeters();
  EXPECT_EQ(readMeterFile(folder.file(kMiniGameMeterFile)), miniGameMeters());
}

// A model outside the server (the game client's, a tool's) grows, restarts
// and writes none of the server's meters.
TEST_F(MiniGamesPlayTest, AModelOnItsOwnLeavesTheServersMetersAlone) {
  Meters before = miniGameMeters();
  {
    mchN7001 alone;
    alone.recordPlay(1000000);
    uint32_t* words = evaluationContext.featureWords;
    std::fill(words, words + kGames, uint32_t(kNotPaid));
    EXPECT_EQ(alone.payClaimedMeters(0x7FFFFFFF, false), 25000u + 50000 + 100000 + 500000 + 5000000);
  }
  EXPECT_EQ(miniGameMeters(), before);
  EXPECT_FALSE(std::filesystem::exists(folder.file(kMiniGameMeterFile)));
}

}  // namespace

// --- The preset command through the server ---

class PresetCommandTest : public ServerTest {
 protected:
  void startWith(bool presetSpins) {
    ServerOptions options;
    options.dataFolder = folder.file("reeldata");
    options.randomSeed = 4242;
    options.presetSpins = presetSpins;
    new Server(options);
  }
};

// Preset spin 12 stops every reel at 0, a window no draw is likely to
// repeat: it heads the queue only with the server's test setting on and on
// the practice wallet.
TEST_F(PresetCommandTest, PresetSpinsNeedTheTestSettingAndThePracticeWallet) {
  struct Case {
    const char* player;  // one each: the practice switch is stored with the player
    bool setting, practice, queued;
  };
  for (Case c : {Case{"offline", false, true, false}, Case{"real", true, false, false},
                 Case{"practice", true, true, true}}) {
    startWith(c.setting);
    TestClient& client = loggedIn(c.player);
    advance(5000, 50);
    client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{kMachineId, 0});
    advance(5);
    if (c.practice) {
      SlotsPlayerState state{};
      state.fieldMask = 0x40000001;
      state.text1 = state.text2 = "";
      state.forcedOutcomes = 1;
      state.lastMachineId = int16_t(kMachineId);
      client.send(msgid::SlotsPlayerState, state);
      advance(5);
    }
    int32_t args[] = {120, 12};
    client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{2, args});
    advance(5);
    SlotsPlayer* player = server().registry().findByName(c.player);
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->spinQueue.empty());
    const int16_t* stops = player->spinQueue.front().stops;
    bool presetHeads = std::all_of(stops, stops + kReels, [](int16_t s) { return s == 0; });
    EXPECT_EQ(presetHeads, c.queued) << c.player;
    client.conn->disconnect(0);
    advance(50);
    delete theServer;
  }
}
