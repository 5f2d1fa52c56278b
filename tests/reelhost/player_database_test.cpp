#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bankroll.h"
#include "playerDatabase.h"
#include "slotsPlayer.h"
#include "testFolder.h"

using namespace reelhostNS;

namespace {

std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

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
  EXPECT_EQ(bad.credits, 400);
  EXPECT_EQ(bad.displaySize, 0u);
  EXPECT_EQ(bad.optionBits, 7);
  EXPECT_EQ(bad.optionChoice, 1);
  EXPECT_EQ(bad.linesBet, 1u);
  EXPECT_EQ(bad.bankroll, 2'500'000);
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
  std::vector<StoredPlayer> saved = PlayerDatabaseFile::parse(bytes);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].name, "me");
  EXPECT_EQ(saved[0].values[pvCredits], 20u);
  EXPECT_EQ(saved[1].name, "anna");
  EXPECT_EQ(saved[1].values[pvOptionFlagA], 1u);
  EXPECT_EQ(saved[1].values[pvOptionFlagC], 1u);
  EXPECT_EQ(saved[2].name, "bert");
  EXPECT_EQ(saved[2].values[pvCredits], 55u);
}

TEST_F(PlayerDatabaseTest, DamagedFilesNeitherCrashNorHideRecords) {
  std::filesystem::create_directories(folder.path() / "reeldata");
  StoredPlayer after = storedWith("after", {{pvCredits, 42}});
  std::string bytes = PlayerDatabaseFile::serialise({storedWith("", {}), after});
  writeFile(db.path(), bytes);
  EXPECT_EQ(SlotsPlayer("after", &db).credits, 42);

  // Cut short inside the last record: the missing values read as 0.
  bytes = PlayerDatabaseFile::serialise({after});
  writeFile(db.path(), bytes.substr(0, bytes.size() - 40));
  SlotsPlayer cut("after", &db);
  EXPECT_EQ(cut.credits, 42);
  EXPECT_EQ(cut.linesBet, 1u);

  for (std::string garbage : {std::string(), std::string("\0", 1), std::string(3000, 'x'),
                              std::string("\0\2KVT\n\n\n", 8)}) {
    writeFile(db.path(), garbage);
    SlotsPlayer player("someone", &db);
    EXPECT_EQ(player.credits, 400);
  }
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
  EXPECT_EQ(PlayerDatabaseFile::parse(readFile(db.path()))[0].values[pvCredits], 410u);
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
