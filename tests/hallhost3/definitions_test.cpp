// Game-definition files: their format, priorities and merging, the file
// list, and untrusted contents.

#include "lobby_fixture.h"
#include "qFile.h"

namespace definitions_test {

using namespace hallhostNS;

namespace {

// Reads one file's text; the block's titles, or nothing.
gameBlock read(std::string const& text) {
  // The result of the reading is dropped, so text that can't be read shows up only as a block
  // without games.
  qSh::qIMemFile in(text.data(), text.size(), false);
  gameBlock block;
  readGameBlock(in, block);
  return block;
}

// Line order is the format: server, module, title, minimum version, version, package, button
// suitcase, button index, label, hidden. The two versions are written as hex 0x10 and octal 010 so
// that a reader taking them as plain decimals would be noticed.
std::string tenLines(std::string const& title, std::string const& server = "reelhost") {
  return server + "\nreelface\n" + title + "\n0x10\n010\npkg\nbuttons.sui\n7\nlabel\n1\n";
}

std::vector<std::string> titles(std::vector<gameEntry> const& games) {
  std::vector<std::string> out;
  for (gameEntry const& g : games) out.push_back(g.title);
  return out;
}

// Every entry gets index 0 and the same server and module, so only the title tells entries apart
// and any index found after merging was set by the merge.
gameBlock block(int32_t priority, std::vector<std::string> const& names) {
  gameBlock b;
  b.priority = priority;
  for (std::string const& n : names) b.games.push_back(gameEntry{0, "s", "m", 0, 0, "", n, "", 0, "", false});
  return b;
}

}  // namespace

// The shifted rows trace like this: after count 1 and priority 12345, nine lines remain, so
// "reelface" is read as the server, "C" as the module and "T" as the title, and the tenth line is
// missing: no game. The next row adds one "0", which completes the ten, and "T" appears. An
// indented ";y" is likewise a value and not a comment, and shifts its game the same way.
TEST(GameDefinitions, FileFormat) {
  struct Case {
    const char* what;
    std::string text;
    int32_t priority;
    std::vector<std::string> titles;
  } cases[] = {
      {"count, priority and two games", "2\n100\n" + tenLines("A") + tenLines("B"), 100, {"A", "B"}},
      {"no priority line", "2\n" + tenLines("A") + tenLines("B"), 40000, {"A", "B"}},
      {"comments only in the first column", ";x\n1\n ;y\n" + tenLines("A"), 40000, {}},
      {"announces one of two", "1\n" + tenLines("A") + tenLines("B"), 40000, {"A"}},
      {"announces none: all complete games", "0\n" + tenLines("A") + tenLines("B") + "reelhost\n", 40000,
       {"A", "B"}},
      // Every later line shifts by one: the module line becomes the server.
      {"a digits-only first line is the priority", "1\n12345\nreelface\nC\nT\n0\np\nb\n0\nl\n0\n", 12345, {}},
      {"and shifts the game", "1\n12345\nreelface\nC\nT\n0\n0\np\nb\n0\nl\n0\n", 12345, {"T"}},
      {"blank lines are empty values", "1\n\n" + tenLines("A"), 40000, {}},
      {"trimmed ends", "1\n \t7\t \n reelhost\r\nreelface\nA\n1\n2\np\nb\n3\nl\n0\n", 7, {"A"}},
      {"module names must be plain", "3\n" + tenLines("A", "../evil") + tenLines("B", "lib.so") + tenLines("C"),
       40000, {"C"}},
      {"empty file", "", 0, {}},
  };
  for (Case const& c : cases) {
    gameBlock b = read(c.text);
    EXPECT_EQ(titles(b.games), c.titles) << c.what;
    // The priority is compared only in rows that expect games; in the others the number in the
    // table has no effect.
    if (!c.titles.empty()) {
      EXPECT_EQ(b.priority, c.priority) << c.what;
    }
  }
}

TEST(GameDefinitions, FieldsAndNumbers) {
  gameBlock b = read("1\n" + tenLines("Poker"));
  ASSERT_EQ(b.games.size(), 1u);
  gameEntry const& g = b.games[0];
  EXPECT_EQ(g.serverName, "reelhost");
  EXPECT_EQ(g.moduleName, "reelface");
  EXPECT_EQ(g.minVersion, 16u);  // 0x10
  EXPECT_EQ(g.version, 8u);      // 010
  EXPECT_EQ(g.packageName, "pkg");
  EXPECT_EQ(g.buttonSuitcase, "buttons.sui");
  EXPECT_EQ(g.buttonIndex, 7u);
  EXPECT_EQ(g.label, "label");
  EXPECT_TRUE(g.hidden);

  // Numbers too large for their field stop at its limit instead of wrapping: the minimum version
  // at 0xFFFFFFFF, the button index at INT32_MAX although the field is unsigned. The title of 1000
  // letters is cut to kMaxTextLength, and the game is still accepted.
  gameBlock big = read("1\nreelhost\nreelface\n" + std::string(1000, 'T') +
                       "\n99999999999999999999\n-1\np\nb\n99999999999\nl\n0\n");
  ASSERT_EQ(big.games.size(), 1u);
  EXPECT_EQ(big.games[0].minVersion, 0xFFFFFFFFu);
  EXPECT_EQ(big.games[0].title.size(), kMaxTextLength);
  EXPECT_EQ(big.games[0].buttonIndex, uint32_t(INT32_MAX));
}

// In the second row "Poker" and "POKER" match without regard to case, so the later block loses its
// first game and B and C follow A, ahead of X with priority 9. Priority 2000000000 drops a block
// only when there are others to merge with; alone, it is kept.
TEST(GameDefinitions, MergingByPriority) {
  struct Case {
    const char* what;
    std::vector<gameBlock> blocks;
    std::vector<std::string> titles;
  } cases[] = {
      {"smaller priority first", {block(50, {"A", "B"}), block(10, {"C"})}, {"C", "A", "B"}},
      {"same priority, same first title: its first game goes",
       {block(7, {"Poker", "A"}), block(9, {"X"}), block(7, {"POKER", "B", "C"})},
       {"Poker", "A", "B", "C", "X"}},
      {"same priority, other titles: file order", {block(7, {"A"}), block(7, {"B"})}, {"A", "B"}},
      {"excluded priorities", {block(2000000000, {"A"}), block(1, {"B"})}, {"B"}},
      {"one block keeps its order whatever its priority", {block(2000000000, {"A", "B"})}, {"A", "B"}},
  };
  for (Case& c : cases) {
    std::vector<gameEntry> table = mergeGameBlocks(c.blocks);
    EXPECT_EQ(titles(table), c.titles) << c.what;
    // The index must equal the position in the merged table, because clients ask for a game by
    // that number.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].index, i) << c.what;
  }
}

TEST(GameDefinitions, TheFileListTakesEachNameOnceAndAtMostFifty) {
  addonFileList list;
  for (const char* name : {"ADDON3X.TXT", "addon3x.txt", "addon3.txt", "addon3x.doc", "other.txt", "add.txt"})
    list.collectAddonFile(name);
  EXPECT_EQ(list.names(), (std::vector<std::string>{"ADDON3X.TXT", "addon3.txt"}));
  // Two names are already listed, so 48 of these 60 fit, addon3_0 to addon3_47, and the rest are
  // ignored.
  for (int i = 0; i < 60; ++i) list.collectAddonFile(("addon3_" + std::to_string(i) + ".txt").c_str());
  EXPECT_EQ(list.names().size(), 50u);
  EXPECT_EQ(list.names().back(), "addon3_47.txt");
}

TEST_F(LobbyTest, TheLobbyFoldersAreScannedAndAMissingTableIsFatal) {
  auto support = std::filesystem::path(qSh::qApp::app->getFileSystem().toNativePath(
                     qSh::qApp::app->getAppSupportDir().getFullPath())) / "Lobby";
  std::filesystem::create_directories(support);
  std::ofstream(support / "ADDON3X.TXT") << "1\n" << gameLines("Support");
  writeDefinition("addon3x.txt", "1\n" + gameLines("Prefs"));
  writeDefinition("addon3y.txt", "1\n" + gameLines("Y"));
  // writeDefinition has already listed its two files; emptying the list makes the scan alone
  // responsible for what is found.
  module().definitionFiles.freeAddonFileList();
  module().definitionFiles.scanAddonFiles();
  std::vector<std::string> names = module().definitionFiles.names();
  // Both folders hold this name in different case. One entry remains, with the spelling from the
  // preference folder, so that folder wins over the support folder.
  EXPECT_EQ(std::count(names.begin(), names.end(), "addon3x.txt"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ADDON3X.TXT"), 0);

  std::filesystem::remove(lobbyFolder() / "addon3y.txt");
  // The name is still given although its file is gone. With no game from any file, the last fatal
  // message is the one about missing definitions.
  std::vector<gameEntry> table = loadGameDefinitions({"addon3y.txt"});
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(platform().lastFatal(), "Unable to find any game definitions - installation is incomplete.");
  // One unreadable file is reported but doesn't stop the others: the second is still loaded, and
  // its title "Prefs" shows which folder it came from.
  table = loadGameDefinitions({"addon3y.txt", "addon3x.txt"});
  EXPECT_EQ(titles(table), std::vector<std::string>{"Prefs"});
  EXPECT_EQ(platform().lastFatal(), "Failed to open an addon file - may have bad permissions.");
}

TEST(GameRecords, PingTimes) {
  struct Case {
    std::vector<uint32_t> replies;
    std::vector<uint32_t> largest;  // the first few
    uint32_t slowRun, count, total;
  } cases[] = {
      {{100, 300, 200}, {300, 200, 100, 0}, 0, 3, 600},
      {{20000, 50}, {20000, 50}, 0, 2, 20050},
      {{15000, 15000}, {15000, 15000, 0}, 2, 2, 30000},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, 11, 66},
  };
  for (Case const& c : cases) {
    userDataQueue user("", nullptr, "", "", 0, nullptr, "");
    // Largest times are kept in descending order. With eleven replies of 1 to 11 the ten largest
    // are checked, while count and total still cover all: 11 and 66. A reply of 15000 counts as
    // slow, and a quick one after a slow one leaves the run at 0.
    for (uint32_t t : c.replies) recordPingTime(user, t);
    for (std::size_t i = 0; i < c.largest.size(); ++i) EXPECT_EQ(user.largestTimes[i], c.largest[i]) << i;
    EXPECT_EQ(user.slowRun, c.slowRun);
    EXPECT_EQ(user.replyCount, c.count);
    EXPECT_EQ(user.totalReplyTime, c.total);
  }
}

}  // namespace definitions_test
