// Hostile clients: message sequences that once crashed the server, created
// money or let a client choose its outcomes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "SlotsMachine.h"
#include "serverLog.h"
#include "attack_fixture.h"
#include "progressiveClocks.h"
#include "slotsPlayer.h"

namespace server_attack_test {

using namespace reelhostNS;
using VurozirIvo::escapeControls;

// No user record may outlive its connection: the server deletes the
// connection when its own user goes, and a record left behind would be
// used by the ping check or the drop path afterwards.
TEST_F(AttackTest, NoUserOutlivesItsConnection) {
  struct Case {
    const char* what;
    std::function<void(TestClient&)> attack;
  };
  std::vector<Case> cases = {
      {"a refused protocol version after logging in",
       [](TestClient& c) { c.send(msgid::SlotsProtocolVersion, SlotsProtocolVersion{0}); }},
      {"two hellos on one connection, then a disconnect",
       [](TestClient& c) {
         c.send(msgid::SlotsUser, SlotsUser{0, "second-name"});
         c.conn->disconnect(0);
       }},
      {"a hello after the proxy identification",
       [](TestClient& c) {
         c.sendBytes(std::string("ZEBRAHOOD", 10));
         c.send(msgid::SlotsUser, SlotsUser{0, "third-name"});
         c.conn->disconnect(0);
       }},
  };
  for (Case const& c : cases) {
    startServer();
    TestClient& attacker = loggedIn("attacker");
    c.attack(attacker);
    // Past the refusal's five seconds, and past the next round of pings.
    advance(6000, 10);
    advance(kPingIntervalMs + 1000, 1000);
    EXPECT_EQ(server().registry().size(), 0u) << c.what;
    EXPECT_EQ(server().userCount(), 0u) << c.what;
    delete reelhostNS::theServer;
  }
}

TEST_F(AttackTest, TheClientCannotWriteItsBankroll) {
  startServer();
  TestClient& client = seated("rich");
  SlotsPlayerState state = stateValues(0x8);  // bankroll only
  state.bankrollLow = 999'999'999;
  state.bankrollHigh = 1000;
  client.send(msgid::SlotsPlayerState, state);
  advance(5);
  EXPECT_EQ(player("rich").bankroll, SlotsPlayer::kDefaultBankroll);
}

// The forced-outcome switch is a practice mode: its plays move a session
// wallet that starts at the defaults, never the real money, and the
// real money comes back untouched when it goes off.
TEST_F(AttackTest, ForcedOutcomesPlayOnASessionWalletThatIsNeverStored) {
  startServer();
  TestClient& client = seated("practice");
  SlotsPlayer& p = player("practice");
  play(client, 1);
  int64_t real = p.bankroll;
  int32_t realCredits = p.credits;

  client.send(msgid::SlotsPlayerState, forcedSwitch(true, 1001));
  advance(5);
  EXPECT_EQ(p.bankroll, SlotsPlayer::kDefaultBankroll);
  EXPECT_EQ(p.credits, SlotsPlayer::kDefaultCredits);
  for (int i = 0; i < 30; ++i) play(client, 2);
  EXPECT_NE(p.bankroll, SlotsPlayer::kDefaultBankroll);
  EXPECT_EQ(p.realBankroll(), real);

  // A state request shows the real money, and the session wallet as the
  // alternate pair.
  client.clear();
  SlotsPlayerState request{};
  request.fieldMask = 0x80000008;
  request.text1 = request.text2 = "";
  client.send(msgid::SlotsPlayerState, request);
  advance(5);
  auto const* reply = client.last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(int64_t(reply->bankrollHigh) * 1'000'000'000 + reply->bankrollLow, real);
  EXPECT_EQ(int64_t(reply->altBankrollHigh) * 1'000'000'000 + reply->altBankrollLow, p.bankroll);

  // Stored while on: the record holds the real money.
  server().heartbeat(platform().getCurTime());
  EXPECT_EQ(server().database().find("practice")->values[pvBankrollLow], uint32_t(real));

  client.send(msgid::SlotsPlayerState, forcedSwitch(false, 1001));
  advance(5);
  EXPECT_EQ(p.bankroll, real);
  EXPECT_EQ(p.credits, realCredits);
}

// A refused play leaves the queue as it was: the record the client saw at
// its head is the one the next paid play evaluates.
TEST_F(AttackTest, ARefusedPlayPassesOverNoRecord) {
  startServer();
  TestClient& client = seated("skipper");
  SlotsPlayer& p = player("skipper");
  auto before = stopsOf(p.spinQueue);
  uint32_t sequence = p.spinSequence;
  client.clear();
  for (int32_t coins : {0, -1, 3, 1'000'000}) play(client, coins);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 0);
  EXPECT_EQ(stopsOf(p.spinQueue), before);
  EXPECT_EQ(p.spinSequence, sequence);
  EXPECT_EQ(p.credits, SlotsPlayer::kDefaultCredits);

  play(client, 1);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 1);
  auto after = stopsOf(p.spinQueue);
  EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin()));
}

// No request, selection, reel-set command or switch toggle lets a client
// trade the records it has seen for new ones.
TEST_F(AttackTest, SeenRecordsAreNeverRedrawnForFree) {
  struct Case {
    const char* what;
    std::function<void(TestClient&)> attempt;
    int recordsSent;
  };
  std::vector<Case> cases = {
      {"redraw request without a change", [this](TestClient& c) { command(c, 140, 1); }, 0},
      {"reel set the model does not have", [this](TestClient& c) { command(c, 103, 1); }, 0},
      {"selecting the same machine again",
       [this](TestClient& c) {
         c.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
         advance(5);
       },
       10},
      {"switch on and off",
       [this](TestClient& c) {
         c.send(msgid::SlotsPlayerState, forcedSwitch(true, 1001));
         c.send(msgid::SlotsPlayerState, forcedSwitch(false, 1001));
         advance(5);
       },
       20},
      {"another machine and back",
       [this](TestClient& c) {
         c.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1002, 0});
         c.send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
         advance(5);
       },
       20},
  };
  startServer();
  TestClient& client = seated("reroller");
  SlotsPlayer& p = player("reroller");
  for (Case const& c : cases) {
    auto before = stopsOf(p.spinQueue);
    client.clear();
    c.attempt(client);
    EXPECT_EQ(client.count(msgid::SlotsSpinRecord), c.recordsSent) << c.what;
    EXPECT_EQ(stopsOf(p.spinQueue), before) << c.what;
    // What was re-sent carries sequence numbers the client expects next.
    for (std::size_t i = 0; i < p.spinQueue.size(); ++i)
      EXPECT_EQ(uint32_t(p.spinQueue[i].sequence), p.spinSequence - p.spinQueue.size() + i) << c.what;
  }
}

// A switch change that names another machine changes only the flag; the
// queue then belongs to the other mode, so plays are refused until the
// redraw request brings records of the mode in play.
TEST_F(AttackTest, RecordsOfOneModeNeverPlayInTheOther) {
  startServer();
  TestClient& client = seated("mixer");
  SlotsPlayer& p = player("mixer");
  client.send(msgid::SlotsPlayerState, forcedSwitch(true, 1001));
  advance(5);
  client.send(msgid::SlotsPlayerState, forcedSwitch(false, 1234));  // another machine: no refill
  advance(5);
  int64_t bankroll = p.bankroll;
  client.clear();
  play(client, 1);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 0);
  EXPECT_EQ(p.bankroll, bankroll);
  command(client, 140, 1);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 10);
  command(client, 140, 1);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 10);
  play(client, 1);
  EXPECT_EQ(client.count(msgid::SlotsSpinRecord), 11);
}

// One stored player has one live session, whatever screen name a login
// gives: the second is refused and the first keeps playing.
TEST_F(AttackTest, OneLiveSessionPerStoredPlayer) {
  struct Login {
    const char* userName;
    const char* screenName;  // null: a plain hello
  };
  for (Login second : {Login{"sam", "Other Screen"}, Login{"sam", nullptr}}) {
    startServer();
    TestClient& first = newClient();
    SlotsUser3 user3{};
    user3.userName = "sam";
    user3.screenName = "Sam The First";
    first.send(msgid::SlotsUser3, user3);
    advance(5);
    TestClient& other = newClient();
    if (second.screenName) {
      user3.screenName = second.screenName;
      other.send(msgid::SlotsUser3, user3);
    } else {
      other.send(msgid::SlotsUser, SlotsUser{0, "sam"});
    }
    advance(5);
    auto const* notice = other.last<SlotsNoticeText>(msgid::SlotsNoticeText);
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->text, "You cannot connect to the same game server twice");
    int sessions = 0;
    for (SlotsPlayer* user : server().registry().users()) sessions += user->userName() == "sam";
    EXPECT_EQ(sessions, 1);
    advance(6000, 50);
    EXPECT_TRUE(other.disconnected);
    EXPECT_FALSE(first.disconnected);
    delete reelhostNS::theServer;
  }
}

// Seat requests and host messages come only from the lobby server's own
// login; a client that sends a seat request first gets no host rights.
TEST_F(AttackTest, HostRightsOnlyThroughTheLobbyLogin) {
  startServer();
  TestClient& victim = loggedIn("victim");
  advance(kSeatWaitMs + 100, 50);
  victim.clear();  // the login it completed
  for (auto credentials : {std::pair{"", ""}, std::pair{"#Lobby", "guess"}, std::pair{"mallory", "RizoDive"}}) {
    TestClient& impostor = newClient(credentials.first, credentials.second);
    LobbyUserInfoPlayer seat{};
    seat.playername = "mallory";
    seat.address = "localhost";
    seat.host = true;
    LobbyUserInfo info{};
    info.requestKey = 5;
    info.playerCount = 1;
    info.players = &seat;
    impostor.send(msgid::LobbyUserInfo, info);
    impostor.send(msgid::SlotsUser, SlotsUser{0, "mallory"});
    impostor.send(msgid::HostKick, HostKick{"victim"});
    advance(5);
    EXPECT_EQ(impostor.count(msgid::HostRequestDone), 0) << credentials.first;
    EXPECT_TRUE(impostor.disconnected) << credentials.first;
    SlotsPlayer* mallory = server().registry().findByName("mallory");
    EXPECT_TRUE(!mallory || !(mallory->flags & SlotsPlayer::kHostRights)) << credentials.first;
  }
  EXPECT_TRUE(victim.got.empty());
}

// The proxy identification counts only from a connection that has not
// logged in, once; the user count always equals the users that keep the
// module loaded.
TEST_F(AttackTest, ProxyIdentificationNeverCorruptsTheUserCount) {
  startServer();
  TestClient& player = loggedIn("genuine");
  // A logged-in player cannot become a proxy (and so cancel its drop).
  player.sendBytes(std::string("ZEBRAHOOD", 10));
  advance(5);
  EXPECT_FALSE(server().registry().findByName("genuine")->flags & SlotsPlayer::kProxy);
  EXPECT_EQ(server().userCount(), 1u);

  // Identification before a hello, sent twice.
  TestClient& sneaky = newClient();
  sneaky.sendBytes(std::string("ZEBRAHOOD", 10));
  sneaky.sendBytes(std::string("ZEBRAHOOD", 10));
  sneaky.send(msgid::SlotsUser, SlotsUser{0, "sneaky"});
  advance(5);
  EXPECT_EQ(server().userCount(), 1u);  // the proxy itself does not count; its hello is not a login
  TestClient& third = loggedIn("third");
  EXPECT_EQ(server().userCount(), 2u);
  sneaky.conn->disconnect(0);
  advance(5);
  EXPECT_EQ(server().userCount(), 2u);
  EXPECT_FALSE(player.disconnected);
  EXPECT_FALSE(third.disconnected);
}

// The log line chat makes cannot be broken or forged: the server drops the
// control characters before anything else sees the line.
TEST_F(AttackTest, ChatCannotBreakTheLog) {
  startServer();
  TestClient& client = loggedIn("chatty");
  std::string forged = "hi\r\nCHAT: user admin: forged\x1b[2J\x07";
  client.send(msgid::SlotsChat, SlotsChat{0, 0, "chatty", forged.c_str()});
  advance(5);
  bool logged = false;
  for (std::string const& line : platform().recentLogLines()) {
    EXPECT_EQ(line.find_first_of("\r\n\x1b\x07"), std::string::npos) << line;
    EXPECT_NE(line.rfind("CHAT: user admin", 0), 0u) << line;
    logged |= line == "CHAT: user chatty: hiCHAT: user admin: forged[2J";
  }
  EXPECT_TRUE(logged);
}

TEST(LogEscapes, ControlCharactersAndBackslashes) {
  struct Case {
    std::string text, logged;
  };
  for (Case c : {Case{"plain text", "plain text"}, Case{"a\tb\\c", "a\\tb\\\\c"},
                 Case{std::string("\0\x7f", 2), "\\x00\\x7f"}, Case{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}})
    EXPECT_EQ(escapeControls(c.text), c.logged);
}

// What crashed saves left is removed when the server starts; other files
// stay.
TEST_F(AttackTest, StaleTemporaryFilesGoAtStart) {
  std::filesystem::create_directories(folder.file("reeldata"));
  for (const char* name : {"vantrelslots.db.tmpab12cd", "csljp.dat.tmpzz99aa", "vantrelslots.db.bak", "notes.tmpab12cd"})
    std::ofstream(folder.file("reeldata/") + name) << "x";
  startServer();
  std::vector<std::string> left;
  for (auto const& entry : std::filesystem::directory_iterator(folder.file("reeldata")))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.tmpab12cd", "vantrelslots.db.bak"}));
}

// A folder where a saved file must be (as a package could once leave one)
// is told when the server starts, and every save that fails on it is
// logged as an error, each time it is tried. (A meter file that does not
// read when the server starts is kept aside, with its own error line, so
// 7001's meters meet their folder later.)
TEST_F(AttackTest, EverySaveThatFailsIsLoggedAsAnError) {
  std::vector<std::string> const files = {"vantrelslots.db", "csljp.dat"};
  for (std::string const& name : files) std::filesystem::create_directories(folder.file("reeldata/" + name + "/x"));
  auto errors = [&](std::string const& text) {
    int count = 0;
    for (std::string const& line : platform().recentLogLines())
      count += line.rfind("ERROR: ", 0) == 0 && line.find(text) != std::string::npos;
    return count;
  };
  testing::internal::CaptureStderr();
  startServer();
  std::string const shown = testing::internal::GetCapturedStderr();
  for (std::string const& name : files) {
    std::string const message = folder.file("reeldata/" + name) + " is a folder, not a file";
    EXPECT_EQ(errors(message), 1) << name;
    EXPECT_NE(shown.find(message), std::string::npos) << "not on the standard error stream: " << name;
  }
  std::filesystem::create_directories(folder.file("reeldata/N7001.dat/x"));
  // A play on model 7001 changes the player and the meters; a progressive
  // model's clock changes as well.
  TestClient& client = seated("saver", 7001);
  playWords(client, {0, 5, 20, 0, 25000, 50000, 100000, 500000, 5000000});
  setProgressiveClockOf(2001, 1'000'000'000);
  std::string const failures[] = {"could not save the player database " + folder.file("reeldata/vantrelslots.db"),
                                  "could not save the meters of model 7001 in " + folder.file("reeldata/N7001.dat"),
                                  "could not save the progressive clock of model 2001 in " +
                                      folder.file("reeldata/csljp.dat")};
  std::vector<int> before;
  for (std::string const& failure : failures) before.push_back(errors(failure));
  for (int heartbeat = 1; heartbeat <= 2; ++heartbeat) {
    server().heartbeat(platform().getCurTime());
    for (size_t i = 0; i < std::size(failures); ++i)
      EXPECT_EQ(errors(failures[i]), before[i] + heartbeat) << failures[i];
  }
}

// However many players changed, the heartbeat writes the file once: the
// backup it keeps is the file as it was before the heartbeat.
TEST_F(AttackTest, TheHeartbeatWritesOnce) {
  startServer();
  std::vector<TestClient*> clients;
  for (int i = 0; i < 20; ++i) clients.push_back(&seated(("many" + std::to_string(i)).c_str()));
  for (TestClient* client : clients) play(*client, 1);
  server().heartbeat(platform().getCurTime());
  std::string path = folder.file("reeldata/vantrelslots.db");
  std::ifstream in(path, std::ios::binary);
  std::string before{std::istreambuf_iterator<char>(in), {}};
  for (TestClient* client : clients) play(*client, 1);
  server().heartbeat(platform().getCurTime());
  std::ifstream backup(path + ".bak", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), before);
  EXPECT_EQ(PlayerDatabaseFile::parse(before).players.size(), 20u);
}

// Players who leave between two heartbeats are written once, by the next
// heartbeat, however many they are; a leave alone writes nothing.
TEST_F(AttackTest, LeavesAreWrittenOnceByTheNextHeartbeat) {
  startServer();
  std::vector<TestClient*> clients;
  for (int i = 0; i < 30; ++i) clients.push_back(&loggedIn(("leaver" + std::to_string(i)).c_str()));
  advance(kSeatWaitMs, 50);
  for (TestClient* client : clients) client->send(msgid::SlotsSelectMachine, SlotsSelectMachine{1001, 0});
  advance(5);
  std::vector<int32_t> credits;
  for (int i = 0; i < 30; ++i) {
    play(*clients[i], 1);
    credits.push_back(player(("leaver" + std::to_string(i)).c_str()).credits);
  }
  // Right after a heartbeat (it has saved the plays), all leave at once.
  SlotsPlayer& last = player("leaver29");
  while (last.changedRecord()) advance(10, 10);
  std::string path = folder.file("reeldata/vantrelslots.db");
  std::ifstream in(path, std::ios::binary);
  std::string before{std::istreambuf_iterator<char>(in), {}};
  for (TestClient* client : clients) client->conn->disconnect(0);
  advance(20);
  ASSERT_EQ(server().registry().size(), 0u);
  std::ifstream unchanged(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), before);
  server().heartbeat(platform().getCurTime());
  std::ifstream backup(path + ".bak", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), before);
  for (int i = 0; i < 30; ++i) {
    std::optional<StoredPlayer> saved = server().database().find("leaver" + std::to_string(i));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->values[pvCredits], uint32_t(credits[i])) << i;
  }
}

}  // namespace server_attack_test
