#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "appScope.h"
#include "bankroll.h"
#include "fileBytes.h"
#include "playerDatabase.h"
#include "qFile.h"
#include "slotsPlayer.h"
#include "testFolder.h"

namespace player_database_test {

using namespace reelhostNS;

namespace {

void writeFile(std::string const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

StoredPlayer storedWith(std::string name, std::initializer_list<std::pair<int, uint32_t>> values) {
  StoredPlayer player;
  player.name = std::move(name);
  player.values = {2'500'000, 0, 400, 100, 0, 0, 0, 1, 7, 1, 1, 0, 1, 1, 0, 0, 1};
  for (auto [index, value] : values) player.values[index] = value;
  return player;
}

// Builds a version 1 file (16 values per record) by hand.
std::string version1File(std::vector<StoredPlayer> const& players) {
  std::string bytes = PlayerDatabaseFile::serialise({});
  bytes[1] = 1;
  for (StoredPlayer const& player : players) {
    std::string one = PlayerDatabaseFile::serialise({player});
    bytes += one.substr(5, one.size() - 5 - 4);  // drop the header and option flag C
  }
  return bytes;
}

class PlayerDatabaseTest : public ::testing::Test {
 protected:
  AppScope app;
  TestFolder folder;
  PlayerDatabaseFile db{folder.file("reeldata/vantrelslots.db")};
};

}  // namespace

TEST(Bankroll, HalvesAreNormalised) {
  struct Case { int64_t cents; uint32_t low, high; };
  for (Case c : {Case{0, 0, 0}, Case{2'500'000, 2'500'000, 0}, Case{1'000'000'000, 1'000'000'000, 0},
                 Case{1'000'000'001, 1, 1}, Case{2'000'000'000, 1'000'000'000, 1},
                 Case{2'100'000'000, 100'000'000, 2}, Case{-5, 0, 0}}) {
    BankrollHalves halves = splitBankroll(c.cents);
    EXPECT_EQ(halves.low, c.low) << c.cents;
    EXPECT_EQ(halves.high, c.high) << c.cents;
    if (c.cents >= 0) {
      EXPECT_EQ(joinBankroll(halves.low, halves.high), c.cents);
    }
  }
}

TEST_F(PlayerDatabaseTest, NewPlayerGetsDefaultsAndRoundTrips) {
  {
    SlotsPlayer player("Lucky Seven", &db);
    EXPECT_EQ(player.bankroll, 2'500'000);
    EXPECT_EQ(player.credits, 400);
    EXPECT_EQ(player.coinValue, 100u);
    EXPECT_EQ(player.spinCount, 1u);
    player.adjustCredits(-3);
    player.spinCount = 77;
    player.optionFlagC = false;
    player.clientValueB = 9;
  }
  SlotsPlayer again("Lucky Seven", &db);
  EXPECT_EQ(again.credits, 397);
  EXPECT_EQ(again.bankroll, 2'500'000 - 300);
  EXPECT_EQ(again.spinCount, 77u);
  EXPECT_FALSE(again.optionFlagC);
  EXPECT_EQ(again.clientValueB, 9u);
}

TEST_F(PlayerDatabaseTest, StoredValuesPassTheAcceptanceRules) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  std::vector<StoredPlayer> players = {
      storedWith("coin30", {{pvCoinValue, 30}}),
      storedWith("coin25", {{pvCoinValue, 25}}),
      storedWith("uncovered", {{pvCredits, 500}, {pvCoinValue, 10000}, {pvBankrollLow, 1'000'000}}),
      storedWith("badValues", {{pvCredits, 100'000}, {pvDisplaySize, 0x32}, {pvOptionBits, 16},
                               {pvOptionChoice, 3}, {pvLinesBet, 0}, {pvBankrollLow, 0}}),
      storedWith("bigBankroll", {{pvBankrollLow, 5}, {pvBankrollHigh, 3}, {pvDisplaySize, 0x38}}),
  };
  writeFile(db.path(), PlayerDatabaseFile::serialise(players));

  EXPECT_EQ(SlotsPlayer("coin30", &db).coinValue, 100u);
  EXPECT_EQ(SlotsPlayer("coin25", &db).coinValue, 25u);
  EXPECT_EQ(SlotsPlayer("uncovered", &db).credits, 0);
  SlotsPlayer bad("badValues", &db);
  EXPECT_EQ(bad.credits, 0);  // loaded, but not covered by its bankroll of 0
  EXPECT_EQ(bad.displaySize, 0u);
  EXPECT_EQ(bad.optionBits, 7);
  EXPECT_EQ(bad.optionChoice, 1);
  EXPECT_EQ(bad.linesBet, 1u);
  EXPECT_EQ(bad.bankroll, 0);
  SlotsPlayer big("bigBankroll", &db);
  EXPECT_EQ(big.bankroll, 3'000'000'005);
  EXPECT_EQ(big.displaySize, 0x38u);
}

TEST_F(PlayerDatabaseTest, SaveKeepsOthersInOrderAndUpgradesVersion1) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  StoredPlayer anna = storedWith("anna", {{pvOptionFlagA, 7}, {pvOptionFlagC, 0}});
  StoredPlayer bert = storedWith("bert", {{pvCredits, 55}});
  StoredPlayer me = storedWith("me", {{pvCredits, 12}});
  writeFile(db.path(), version1File({anna, me, bert, me}));

  {
    SlotsPlayer player("me", &db);
    EXPECT_EQ(player.credits, 12);
    EXPECT_TRUE(player.optionFlagC);  // a version 1 record leaves it alone
    player.setCredits(20);
  }
  std::string bytes = readFile(db.path());
  EXPECT_EQ(bytes.substr(0, 5), std::string("\0\2KVT", 5));
  std::vector<StoredPlayer> saved = PlayerDatabaseFile::parse(bytes).players;
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].name, "me");
  EXPECT_EQ(saved[0].values[pvCredits], 20u);
  EXPECT_EQ(saved[1].name, "anna");
  EXPECT_EQ(saved[1].values[pvOptionFlagA], 1u);
  EXPECT_EQ(saved[1].values[pvOptionFlagC], 1u);
  EXPECT_EQ(saved[2].name, "bert");
  EXPECT_EQ(saved[2].values[pvCredits], 55u);
}

// Name lines end as text lines do: CR LF, LF CR, a lone CR or a lone LF.
// Whatever the ending, each record's money loads exactly.
TEST_F(PlayerDatabaseTest, NameLinesEndInAnyLineEnd) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  StoredPlayer anna = storedWith("anna", {{pvCredits, 11}, {pvBankrollLow, 123'456}});
  StoredPlayer bert = storedWith("bert", {{pvCredits, 22}, {pvBankrollLow, 654'321}});
  for (std::string ending : {"\r\n", "\n\r", "\r", "\n"}) {
    std::string bytes = PlayerDatabaseFile::serialise({anna, bert});
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += ending.size())
      bytes.replace(at, 2, ending);
    writeFile(db.path(), bytes);
    ParsedDatabase parsed = PlayerDatabaseFile::parse(bytes);
    EXPECT_TRUE(parsed.clean);
    SlotsPlayer a("anna", &db), b("bert", &db);
    EXPECT_EQ(a.bankroll, 123'456);
    EXPECT_EQ(a.credits, 11);
    EXPECT_EQ(b.bankroll, 654'321);
    EXPECT_EQ(b.credits, 22);
  }
}

// A file that does not parse cleanly to its end is never overwritten: what
// can be read loads, the file is kept under a new name, and the save
// carries on with what loaded. Read past the damage: a header other than
// the two known ones (its version byte says how many values), the record of
// an empty or impossible name line, and a record cut short by the end of
// the file (the values not there count as 0; cut before its money is
// whole, it does not load).
TEST_F(PlayerDatabaseTest, DamagedFilesAreKeptAndNeverOverwritten) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  StoredPlayer first = storedWith("first", {{pvCredits, 42}});
  StoredPlayer second = storedWith("second", {{pvCredits, 43}});
  StoredPlayer nameless = storedWith("", {{pvCredits, 44}});
  std::string good = PlayerDatabaseFile::serialise({first, second});
  std::size_t secondAt = good.find("second");
  std::size_t secondValues = secondAt + 8;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> loaded;
  };
  auto withHeader = [&](std::string header, std::string const& file) { return header + file.substr(5); };
  std::string zeros = good;
  zeros.replace(secondAt, 64, 64, '\0');
  std::string flipped = good;
  flipped[secondAt + 1] ^= 0x60;  // a control character in the name
  std::vector<Case> cases = {
      {"a changed version byte", withHeader(std::string("\0\3KVT", 5), good), {"first", "second"}},
      {"an unknown header", withHeader("\x7f\x02XYZ", good), {"first", "second"}},
      {"an unknown header of version 1", withHeader("Q\x01KV!", version1File({first, second})), {"first", "second"}},
      {"a header cut short", good.substr(0, 3), {}},
      {"an over-long name line", good.substr(0, secondAt) + std::string(2000, 'n') + "\r\n", {"first"}},
      {"a block of zeros", zeros, {"first"}},
      {"flipped bytes", flipped, {"first"}},
      {"a record cut short", good.substr(0, good.size() - 40), {"first", "second"}},
      {"a record cut inside a value", good.substr(0, secondValues + 4 * pvSpinCount + 2), {"first", "second"}},
      {"a record cut before its money is whole", good.substr(0, secondValues + 4 * pvCoinValue + 3), {"first"}},
      {"a name cut short", good.substr(0, secondAt + 3), {"first"}},
      {"an empty name line", PlayerDatabaseFile::serialise({first, nameless, second}), {"first", "second"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.path() / "reeldata");
    std::filesystem::create_directories(folder.path() / "reeldata");
    writeFile(db.path(), c.bytes);
    ParsedDatabase parsed = PlayerDatabaseFile::parse(c.bytes);
    EXPECT_FALSE(parsed.clean);
    std::vector<std::string> names;
    for (StoredPlayer const& p : parsed.players) names.push_back(p.name);
    EXPECT_EQ(names, c.loaded);
    {
      SlotsPlayer player("newcomer", &db);
      player.setCredits(7);
      // What was read plays: the records after the damage keep their money.
      if (std::find(c.loaded.begin(), c.loaded.end(), "second") != c.loaded.end()) {
        SlotsPlayer back("second", &db);
        EXPECT_EQ(back.credits, 43);
        EXPECT_EQ(back.bankroll, 2'500'000);
      }
    }
    EXPECT_EQ(readFile(db.path() + ".damaged"), c.bytes);
    std::vector<std::string> saved;
    for (StoredPlayer const& p : PlayerDatabaseFile::parse(readFile(db.path())).players) saved.push_back(p.name);
    std::set<std::string> expected = {"newcomer"};
    expected.insert(c.loaded.begin(), c.loaded.end());
    EXPECT_EQ(std::set<std::string>(saved.begin(), saved.end()), expected);
  }
}

// A record cut short loads what it holds; the values not there count as 0
// and pass the acceptance rules or leave the defaults.
TEST_F(PlayerDatabaseTest, ARecordCutShortLoadsWhatItHolds) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  StoredPlayer cut = storedWith("cut", {{pvCredits, 43}, {pvCoinValue, 25}, {pvBankrollLow, 777'777},
                                        {pvDisplaySize, 0x36}, {pvSpinCount, 9}, {pvOptionBits, 3}});
  std::string good = PlayerDatabaseFile::serialise({cut});
  writeFile(db.path(), good.substr(0, 5 + 5 + 4 * pvSpinCount));
  SlotsPlayer player("cut", &db);
  EXPECT_EQ(player.bankroll, 777'777);
  EXPECT_EQ(player.credits, 43);
  EXPECT_EQ(player.coinValue, 25u);
  EXPECT_EQ(player.displaySize, 0x36u);
  EXPECT_EQ(player.spinCount, 0u);   // not there: 0, which is taken
  EXPECT_EQ(player.optionBits, 0);   // not there: 0, which is taken
  EXPECT_EQ(player.linesBet, 1u);    // not there: 0, refused, the default stays
  EXPECT_FALSE(player.optionFlagC);  // not there: 0, which is off
}

// Stored money is taken exactly or the record is refused: it is neither
// replaced by the defaults nor stored over. Credits past the meter's five
// digits that the bankroll covers are what the server saved: they load.
TEST_F(PlayerDatabaseTest, StoredMoneyIsExactOrTheRecordIsRefused) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  std::string bytes = PlayerDatabaseFile::serialise({
      storedWith("broke", {{pvBankrollLow, 0}, {pvCredits, 0}}),
      storedWith("oddHalves", {{pvBankrollLow, 0}, {pvBankrollHigh, 2}}),
      storedWith("bigLow", {{pvBankrollLow, 1'000'000'001}}),
      storedWith("hugeCredits", {{pvCredits, 0x8000'0000}}),
      storedWith("manyCredits", {{pvCredits, 100'000}, {pvCoinValue, 1}}),
  });
  writeFile(db.path(), bytes);
  {
    SlotsPlayer broke("broke", &db);
    EXPECT_EQ(broke.bankroll, 0);
    EXPECT_EQ(broke.credits, 0);
    SlotsPlayer many("manyCredits", &db);
    EXPECT_FALSE(many.storedRecordRefused());
    EXPECT_EQ(many.credits, 100'000);
  }
  for (const char* name : {"oddHalves", "bigLow", "hugeCredits"}) {
    SlotsPlayer refused(name, &db);
    EXPECT_FALSE(refused.load()) << name;
    refused.setCredits(1);
    EXPECT_FALSE(refused.save()) << name;
  }
  ParsedDatabase after = PlayerDatabaseFile::parse(readFile(db.path()));
  ASSERT_EQ(after.players.size(), 5u);
  EXPECT_EQ(after.players[2].values[pvBankrollHigh], 2u);
  EXPECT_EQ(after.players[3].values[pvBankrollLow], 1'000'000'001u);
  EXPECT_EQ(after.players[4].values[pvCredits], 0x8000'0000u);
}

// A replace keeps the file's permissions and the last good file as a backup.
TEST_F(PlayerDatabaseTest, ReplacingKeepsTheModeAndOneBackup) {
  { SlotsPlayer("one", &db).setCredits(1); }
  std::string firstFile = readFile(db.path());
  std::filesystem::permissions(db.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  { SlotsPlayer("two", &db).setCredits(2); }
  EXPECT_EQ(readFile(db.path() + ".bak"), firstFile);
  EXPECT_EQ(std::filesystem::status(db.path()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(PlayerDatabaseFile::parse(readFile(db.path())).players.size(), 2u);
}

TEST_F(PlayerDatabaseTest, HeaderCheckAndWrite) {
  struct Case {
    std::string bytes;
    bool good;
    uint8_t version;
  };
  for (Case c : {Case{std::string("\0\2KVT", 5), true, 2}, Case{std::string("\0\1KVT", 5), false, 1},
                 Case{std::string("\0\3KVT", 5), false, 3}, Case{std::string("\1\2KVT", 5), false, 2},
                 Case{std::string("\0\2KVX", 5), false, 2}, Case{std::string("\0\2KV", 4), false, 2}}) {
    qSh::qIMemFile input(c.bytes.data(), c.bytes.size(), false);
    uint8_t version = 0;
    EXPECT_EQ(checkPlayerFileHeader(input, version), c.good) << c.bytes;
    EXPECT_EQ(version, c.version) << c.bytes;
  }
  qSh::qOMemFile output;
  EXPECT_TRUE(writePlayerFileHeader(output));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(output.getData()), output.getDataLen()), std::string("\0\2KVT", 5));
}

// Every failing save is logged, and the first save that works again says
// so once.
TEST_F(PlayerDatabaseTest, EveryFailingSaveIsLogged) {
  std::filesystem::create_directories(db.path());  // a folder where the file should be
  SlotsPlayer player("someone", &db);
  for (int i = 0; i < 3; ++i) {
    player.setCredits(i + 1);
    EXPECT_FALSE(player.saveIfChanged());
  }
  std::filesystem::remove(db.path());
  player.setCredits(9);
  EXPECT_TRUE(player.saveIfChanged());
  int failures = 0, recoveries = 0;
  for (std::string const& line : AppScope::platform().recentLogLines()) {
    failures += line.find("could not save the player database") != std::string::npos;
    recoveries += line.find("is saved again") != std::string::npos;
  }
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(recoveries, 1);
}

TEST_F(PlayerDatabaseTest, NamesThatCannotOrMustNotBeStored) {
  for (std::string name : {std::string(), std::string("Guest~3"), std::string("ploxe"), std::string("evil\r\nname"), std::string("nul\0x", 5)}) {
    SlotsPlayer player(name, &db);
    player.setCredits(5);
    EXPECT_FALSE(player.save()) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(db.path()));
}

TEST_F(PlayerDatabaseTest, UnreadableFileIsNeverReplaced) {
  std::filesystem::create_directories(db.path());  // a folder where the file should be
  SlotsPlayer player("someone", &db);
  EXPECT_FALSE(player.save());
  EXPECT_TRUE(std::filesystem::is_directory(db.path()));
}

TEST_F(PlayerDatabaseTest, SavesOnlyWhenChanged) {
  SlotsPlayer player("me", &db);
  EXPECT_FALSE(player.saveIfChanged());
  player.adjustCredits(10);
  EXPECT_TRUE(player.saveIfChanged());
  EXPECT_FALSE(player.saveIfChanged());
  EXPECT_EQ(PlayerDatabaseFile::parse(readFile(db.path())).players[0].values[pvCredits], 410u);
}

TEST(SlotsPlayerMoney, CreditsAndBankrollMoveTogether) {
  SlotsPlayer player("nobody", nullptr);
  player.bankroll = joinBankroll(200, 1);
  ASSERT_TRUE(player.adjustCredits(-3));
  EXPECT_EQ(player.bankrollLow(), 999'999'900u);
  EXPECT_EQ(player.bankrollHigh(), 0u);

  player.bankroll = 600'000'000;
  player.addToBankroll(1'500'000'000);
  EXPECT_EQ(player.bankrollHigh(), 2u);
  EXPECT_EQ(player.bankrollLow(), 100'000'000u);
}

TEST(SlotsPlayerMoney, RefusalsChangeNothing) {
  SlotsPlayer player("nobody", nullptr);  // 400 credits at 100 cents, 2,500,000 cents
  EXPECT_FALSE(player.setCredits(-1));
  EXPECT_FALSE(player.setCredits(25'001));  // more than the bankroll covers
  EXPECT_TRUE(player.setCredits(25'000));
  EXPECT_FALSE(player.adjustCredits(-25'001));
  EXPECT_FALSE(player.setCoinValue(30));
  EXPECT_TRUE(player.setCoinValue(25));
  EXPECT_EQ(player.credits, 25'000);
  EXPECT_EQ(player.bankroll, 2'500'000);
  EXPECT_TRUE(player.canPay(25'000));
  EXPECT_FALSE(player.canPay(25'001));
  EXPECT_FALSE(player.canPay(-1));

  // A meter that would overflow sends the win to the bankroll instead.
  player.credits = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_TRUE(player.adjustCredits(5));
  EXPECT_EQ(player.credits, std::numeric_limits<int32_t>::max() - 1);
  EXPECT_EQ(player.bankroll, 2'500'000 + 5 * 25);
}

}  // namespace player_database_test
