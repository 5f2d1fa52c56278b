// What the server takes from a client through the networking library:
// nothing from a connection that never logged in, no control characters in
// chat, no say over model 7001's shared meters, and records it saves that it
// loads again.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "attack_fixture.h"
#include "bankroll.h"
#include "fileBytes.h"
#include "groupSevenMachines.h"
#include "miniGameMeterStore.h"
#include "miniGamesRules.h"
#include "playerDatabase.h"

namespace server_trust_test {

using namespace reelhostNS;

namespace {

std::string meterBytes(std::vector<uint32_t> const& values) {
  std::string bytes;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
  return bytes;
}

}  // namespace

// A connection that never logged in gets no machine, no state and no play,
// and cannot touch the shared meters.
TEST_F(AttackTest, AConnectionThatNeverLoggedInIsServedNothing) {
  startServer();
  TestClient& stranger = newClient();
  stranger.send(msgid::SlotsSelectMachine, SlotsSelectMachine{miniGames::kMachineId, 0});
  advance(5);
  SlotsPlayerState request{};
  request.fieldMask = 0x80000008;
  request.text1 = request.text2 = "";
  stranger.send(msgid::SlotsPlayerState, request);
  advance(5);
  playWords(stranger, {0, 5, 20, 0, 25000, 50000, 100000, 500000, 5000000});
  EXPECT_EQ(stranger.count(msgid::SlotsMachineLayout), 0);
  EXPECT_EQ(stranger.count(msgid::SlotsSpinRecord), 0);
  EXPECT_EQ(stranger.count(msgid::SlotsPlayerState), 0);
  for (SlotsPlayer* user : server().registry().users()) EXPECT_FALSE(user->currentMachine);
  // The catalogue is public.
  stranger.send(msgid::SlotsCatalogRequest, SlotsCatalogRequest{0});
  advance(5);
  EXPECT_EQ(stranger.count(msgid::SlotsCatalog), 1);
}

// Chat lines reach the other players without control characters.
TEST_F(AttackTest, ChatReachesPlayersWithoutControlCharacters) {
  startServer();
  TestClient& sender = seatedByLobby("talker");
  TestClient& listener = seatedByLobby("listener");
  std::string line = "hi\r\nthere\x1b[2J\x07\tend\x7f";
  sender.send(msgid::SlotsChat, SlotsChat{0, 0, "talker", line.c_str()});
  advance(5);
  auto const* chat = listener.last<SlotsChat>(msgid::SlotsChat);
  ASSERT_NE(chat, nullptr);
  EXPECT_STREQ(chat->text, "hithere[2Jend");
  sender.send(msgid::SlotsGroupChat, SlotsGroupChat{0, "talker", line.c_str()});
  advance(5);
  auto const* groupChat = listener.last<SlotsGroupChat>(msgid::SlotsGroupChat);
  ASSERT_NE(groupChat, nullptr);
  EXPECT_STREQ(groupChat->text, "hithere[2Jend");
}

// A hello whose seat information never comes is served once the wait for
// it ends, in no group: nobody is told of it and it is told of nobody.
TEST_F(AttackTest, AHelloWithoutSeatInformationIsServedInNoGroupAfterTheWait) {
  startServer();
  TestClient& client = loggedIn("waiter");
  advance(kSeatWaitMs + 100, 50);
  SlotsPlayer& waiter = player("waiter");
  EXPECT_FALSE(waiter.flags & SlotsPlayer::kAwaitingSeatInfo);
  EXPECT_TRUE(waiter.isReady());
  EXPECT_EQ(waiter.group(), nullptr);
  EXPECT_TRUE(client.got.empty());
  client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
  advance(5);
  EXPECT_EQ(client.count(msgid::SlotsMachineLayout), 1);
}

// The five shared meters move only by the server's rule from the plays it
// records: reports of their defaults do not restart them, reports of more
// do not grow them, and practice plays leave them alone.
TEST_F(AttackTest, ModelSevenThousandOnesMetersMoveOnlyByTheServersRule) {
  std::filesystem::create_directories(folder.file("reeldata"));
  miniGames::Meters grown = {40000, 60000, 150000, 700000, 6000000};
  std::ofstream(folder.file("reeldata/N7001.dat"), std::ios::binary)
      << meterBytes({7001, grown[0], grown[1], grown[2], grown[3], grown[4]});
  startServer();
  TestClient& client = seated("meters", miniGames::kMachineId);
  ASSERT_EQ(miniGameMeters(), grown);
  auto defaults = miniGames::kDefaultMeters;
  // 4 a line on 20 lines, below the bet at which a first row wins a meter:
  // each play adds a hundredth of its 80 credits to every meter.
  playWords(client, {0, 4, 20, 0, int32_t(defaults[0]), int32_t(defaults[1]), int32_t(defaults[2]),
                     int32_t(defaults[3]), int32_t(defaults[4])});
  EXPECT_EQ(miniGameMeters(), grown);
  playWords(client, {0, 4, 20, 0, int32_t(grown[0] + 80), int32_t(grown[1] + 80), int32_t(grown[2] + 80),
                     int32_t(grown[3] + 80), int32_t(grown[4] + 80)});
  for (int k = 0; k < miniGames::kMeters; ++k) EXPECT_EQ(miniGameMeters()[k], grown[k] + 1) << k;
  miniGames::Meters real = miniGameMeters();
  setState(client, forcedSwitch(true, miniGames::kMachineId));
  playWords(client, {0, 4, 20});
  EXPECT_EQ(miniGameMeters(), real);
}

// The meter file is checked as every stored file is: a damaged one is
// kept aside with a log line, and the meters start at their defaults.
TEST_F(AttackTest, ADamagedMeterFileIsKeptAsideAndTheDefaultsPlay) {
  auto d = miniGames::kDefaultMeters;
  auto most = miniGames::kMostMeters;
  std::string good = meterBytes({7001, d[0] + 1, d[1], d[2], d[3], d[4]});
  std::string flipped = good;
  flipped[4 + 4 * 3 + 3] ^= 0x10;  // a high bit of meter 3
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"meters past every cap", meterBytes({7001, 0xFFFFFFFF, 0x7FFFFFFF, 1, 0, 0})},
      {"a meter below its default", meterBytes({7001, d[0] - 1, d[1], d[2], d[3], d[4]})},
      {"a meter past its cap", meterBytes({7001, d[0], d[1], d[2], d[3], most[4] + 1})},
      {"a flipped bit", flipped},
      {"another model's id", meterBytes({7002, d[0], d[1], d[2], d[3], d[4]})},
      {"cut short", good.substr(0, 20)},
      {"bytes past the end", good + "x"},
      {"empty", ""},
  };
  for (Case const& c : cases) {
    std::filesystem::remove_all(folder.file("reeldata"));
    std::filesystem::create_directories(folder.file("reeldata"));
    std::string path = folder.file("reeldata/N7001.dat");
    std::ofstream(path, std::ios::binary) << c.bytes;
    startServer();
    seated("reader", miniGames::kMachineId);
    EXPECT_EQ(miniGameMeters(), d) << c.what;
    EXPECT_EQ(readFile(path + ".damaged"), c.bytes) << c.what;
    bool reported = false;
    for (std::string const& line : platform().recentLogLines()) reported |= line.find("N7001.dat") != std::string::npos;
    EXPECT_TRUE(reported) << c.what;
    delete theServer;
  }
}

// What the server saves, it loads: credits past the five digits of the
// meter, set or won, come back as they were saved.
TEST_F(AttackTest, TheServerLoadsWhatItSaved) {
  startServer();
  TestClient& client = seated("saver");
  setState(client, coinValueState(1));
  command(client, 101, 100000);
  SlotsPlayer& p = player("saver");
  ASSERT_EQ(p.credits, 100000);
  p.adjustCredits(5);  // a win
  int64_t bankroll = p.bankroll;
  advance(1100, 50);
  client.conn->disconnect(0);
  advance(50);

  TestClient& again = loggedIn("saver");
  advance(kSeatWaitMs, 50);
  SlotsPlayer& back = player("saver");
  EXPECT_EQ(back.coinValue, 1u);
  EXPECT_EQ(back.credits, 100005);
  EXPECT_EQ(back.bankroll, bankroll);
  EXPECT_FALSE(again.disconnected);
}

// A stored record the server cannot take is left in the file and reported;
// its player is refused rather than played on defaults.
TEST_F(AttackTest, ARecordThatCannotLoadRefusesTheLogin) {
  std::filesystem::create_directories(folder.file("reeldata"));
  StoredPlayer odd;
  odd.name = "odd";
  odd.values[pvBankrollLow] = 0;
  odd.values[pvBankrollHigh] = 2;
  odd.values[pvCoinValue] = 100;
  std::string bytes = PlayerDatabaseFile::serialise({odd});
  std::ofstream(folder.file("reeldata/vantrelslots.db"), std::ios::binary) << bytes;
  startServer();
  TestClient& client = loggedIn("odd");
  auto const* notice = client.last<SlotsNoticeText>(msgid::SlotsNoticeText);
  ASSERT_NE(notice, nullptr);
  client.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
  advance(5);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 0);
  advance(6000, 50);
  EXPECT_TRUE(client.disconnected);
  delete theServer;
  EXPECT_EQ(readFile(folder.file("reeldata/vantrelslots.db")), bytes);
}

}  // namespace server_trust_test
