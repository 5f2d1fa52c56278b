// The door of the lobby: logins, guest names, duplicates, the version gate
// and proxies.

#include "lobby_fixture.h"
#include "screenNames.h"
#include "versionGate.h"

namespace login_test {

using namespace hallhostNS;

TEST(VersionGate, PackageNamesForEveryCase) {
  struct Case {
    uint32_t packed;
    uint16_t platform;
    clientVersion limit;
    const char* package;  // empty: accepted
  } cases[] = {
      {packedVersion(3, 2, 0, 9), 1, {}, ""},
      {packedVersion(3, 2, 1, 0), 1, {3, 2, 2, 0}, ""},
      {packedVersion(3, 2, 0, 10), 1, {}, "LobbyClientNew.SUI"},
      {packedVersion(3, 3, 0, 0), 2, {}, "LobbyClientNew.Mac.SUI"},
      {packedVersion(3, 2, 0, 8), 1, {}, "LobbyClient32083209.SUI"},
      {packedVersion(3, 1, 9, 9), 3, {}, "LobbyClient31993209.Lnx.SUI"},
      {packedVersion(3, 1, 0, 5), 1, {}, "LobbyClient31053209.SUI"},
      {packedVersion(2, 9, 0, 0), 3, {}, "LobbyClientNew.Lnx.SUI"},
      {packedVersion(1, 1, 5, 0), 1, {}, "LobbyClientNew2.SUI"},
      {packedVersion(1, 1, 5, 0), 2, {}, "LobbyClientNew.Mac.SUI"},
      {packedVersion(4, 0, 0, 0), 1, {}, "LobbyClientNew.SUI"},
      {packedVersion(3, 2, 0, 12), 1, {3, 2, 0, 12}, ""},
      {packedVersion(3, 2, 0, 5), 1, {3, 2, 0, 12}, "LobbyClient320532012.SUI"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(updatePackageFor(c.packed, c.platform, c.limit), c.package) << std::hex << c.packed;
}

TEST_F(LobbyTest, TheVersionLimitOnlyRisesFromThePreferences) {
  struct Case {
    const char* key;
    const char* value;
    clientVersion limit;
  } cases[] = {
      {"maxClientMajor", "2", {3, 2, 0, 9}},
      {"maxClientBuild", "12", {3, 2, 0, 12}},
      {"maxClientMinor", "", {3, 2, 0, 9}},
      {"maxClientRev", "1", {3, 2, 1, 9}},
      {"maxClientBuild", "9999", {3, 2, 0, 9}},  // not a version byte
  };
  for (Case const& c : cases) {
    qSh::qApp::app->setProfileString("Hallhost", c.key, c.value);
    clientVersion limit;
    readClientVersionLimit(limit);
    EXPECT_EQ(limit.pack(), c.limit.pack()) << c.key << "=" << c.value;
    qSh::qApp::app->setProfileString("Hallhost", c.key, "");
  }
}

TEST_F(LobbyTest, ALoginIsAnsweredInOrderAndThePasswordIsNotKept) {
  qSh::qApp::app->setProfileString("Servers", "downloadServer", "files.example");
  startServer();
  LobbyClient& client = login("Bob");
  std::vector<int> expected = {msgid::LobbyDownloadServer, msgid::LobbyLoginDone, msgid::LobbyChatMode,
                               msgid::LobbyGameList};
  EXPECT_EQ(client.ids(), expected);
  EXPECT_EQ(client.last<LobbyChatMode>(msgid::LobbyChatMode)->mode, 1);
  auto const* games = client.last<LobbyGameList>(msgid::LobbyGameList);
  ASSERT_EQ(games->count, 2);
  EXPECT_STREQ(games->games[1].title, "Keno");
  EXPECT_EQ(games->games[1].index, 1u);
  EXPECT_EQ(server().userCount(), 1);
  userQueue* bob = server().users().findUser("bob", "");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->secondName(), "Bob");
}

TEST_F(LobbyTest, GuestsGetInventedNamesUnlessTheyAskForAGuestName) {
  startServer();
  LobbyClient& bob = login("Bob", "x");
  ASSERT_FALSE(bob.got.empty());
  EXPECT_EQ(bob.got.front().id, msgid::LobbyNameChanged);
  EXPECT_STREQ(bob.last<LobbyNameChanged>(msgid::LobbyNameChanged)->newName, "Guest~2");
  EXPECT_EQ(bob.count(msgid::LobbyLoginDone), 1);

  LobbyClient& kept = login("guest12", "");
  EXPECT_EQ(kept.count(msgid::LobbyNameChanged), 0);
  EXPECT_EQ(kept.count(msgid::LobbyLoginDone), 1);

  // An invented name skips a present user's; a guest asking for a present
  // guest's name keeps it and is a duplicate.
  login("Guest~3", "registered");
  LobbyClient& invented = login("Carol", "");
  EXPECT_STREQ(invented.last<LobbyNameChanged>(msgid::LobbyNameChanged)->newName, "Guest~4");
  LobbyClient& again = login("GUEST12", "");
  EXPECT_EQ(again.count(msgid::LobbyNameChanged), 0);
  EXPECT_EQ(again.count(msgid::LobbyLoginDone), 0);
  EXPECT_EQ(server().userCount(), 5);  // four users and the duplicate's placeholder
}

// Each row logs its users in wave by wave, the logins of one wave arriving
// together, a guest asking for a name with a one-letter account text. The
// row's logins that end as duplicates are refused; whatever the order, no
// two logged-in users have names the server's look-ups by name confuse.
// With the screen-name option off, names that differ in spaces differ.
TEST_F(LobbyTest, NoTwoUsersInTheLobbyShareAName) {
  struct Login {
    const char* name;
    bool guest;
    bool refused = false;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Login>> waves;
  };
  const std::vector<Case> cases = {
      {"a guest asks for a present user's guest-form name", {{{"Guest7", false}}, {{"Guest7", true, true}}}},
      {"the same, with a space", {{{"Guest7", false}}, {{"guest 7", true}}}},
      {"the same, in another case", {{{"GUEST7", false}}, {{"guest7", true, true}}}},
      {"a user registers a present guest's name", {{{"guest7", true}}, {{"Guest7", false, true}}}},
      {"the same, with spaces", {{{"guest 7", true}}, {{"Guest7", false}}, {{"guest7 ", true}}}},
      {"a user registers an invented name", {{{"Guest~2", false}}, {{"Bob", true}}, {{"Carol", true}}}},
      {"invented names when a guest comes first", {{{"Bob", true}}, {{"Guest~2", false, true}}}},
      {"two guests at once", {{{"Bob", true}, {"Carol", true}}}},
      {"three guests at once asking one name", {{{"guest7", true}, {"GUEST7", true, true}, {"guest 7", true}}}},
      // Bob is invented the name Guest~3 before its owner comes.
      {"guests and users at once", {{{"Guest~2", false}, {"Bob", true}, {"Guest~3", false, true}, {"guest2", true}}}},
      {"names with a line break, '=', a control character and a blank",
       {{{"Ann\nLee", false}, {"Ann=Lee", false}, {"Ann\x01Lee", false}, {"Ann Lee", false}, {"guest\n7", true},
         {"guest=7", true}, {"guest\x01" "7", true}},
        {{"ANN\nLEE", false, true}, {"ann lee", false, true}, {"AnnLee", false}}}},
  };
  startServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server().users().guestCounter() = 1;
    std::vector<LobbyClient*> clients;
    std::vector<bool> refused;
    for (const std::vector<Login>& wave : c.waves) {
      for (const Login& login : wave) {
        LobbyClient& client = newClient();
        clients.push_back(&client);
        refused.push_back(login.refused);
        client.send(msgid::LobbyLogin5, LobbyLogin5{0, login.name, false, packedVersion(3, 2, 0, 9), 1, "secret", "",
                                                    "", "", login.guest ? "x" : login.name});
      }
      advance(5);
    }
    for (std::size_t i = 0; i < clients.size(); ++i)
      EXPECT_EQ(clients[i]->count(msgid::LobbyLoginDone), refused[i] ? 0 : 1) << "login " << i;
    std::vector<std::string> present;
    for (userQueue* user : server().users().users())
      if (static_cast<userDataQueue*>(user)->flags & userFlag::loggedIn) present.push_back(user->userName());
    for (std::size_t i = 0; i < present.size(); ++i)
      for (std::size_t j = i + 1; j < present.size(); ++j)
        EXPECT_NE(server().users().normalize(present[i]), server().users().normalize(present[j]))
            << present[i] << " and " << present[j];
    for (LobbyClient* client : clients) drop(*client);
    ASSERT_EQ(server().userCount(), 0);
  }
}

// Ten invented names in a row taken: the guest is told the server cannot
// add it and its placeholder is dropped five seconds later.
TEST_F(LobbyTest, AGuestIsRefusedWhenTenInventedNamesAreTaken) {
  startServer();
  for (int number = 2; number <= 11; ++number) {
    std::string name = "Guest~" + std::to_string(number);
    login(name.c_str(), "registered");
  }
  LobbyClient& guest = login("Bob", "x");
  EXPECT_EQ(guest.ids(), std::vector<int>{msgid::LobbyFatalText});
  auto const* fatal = guest.last<LobbyFatalText>(msgid::LobbyFatalText);
  ASSERT_NE(fatal, nullptr);
  EXPECT_STREQ(fatal->text, "Fatal Server Error: Unable to add guest user.");
  EXPECT_TRUE(fatal->f2);
  EXPECT_NE(server().users().findUser("ploxe", ""), nullptr);
  EXPECT_EQ(server().userCount(), 11);
  advance(4900, 100);
  EXPECT_FALSE(guest.disconnected);
  advance(1100, 100);
  EXPECT_TRUE(guest.disconnected);
  EXPECT_EQ(server().userCount(), 10);
}

TEST_F(LobbyTest, ADuplicateLoginIsDroppedAfterFiveSecondsAndTheFirstStays) {
  startServer();
  LobbyClient& first = login("Carol");
  LobbyClient& second = login("CAROL");
  EXPECT_EQ(second.count(msgid::LobbyLoginDone), 0);
  advance(4900, 100);
  EXPECT_FALSE(second.disconnected);
  advance(1100, 100);
  EXPECT_TRUE(second.disconnected);
  EXPECT_FALSE(first.disconnected);
  EXPECT_EQ(server().userCount(), 1);
}

TEST_F(LobbyTest, AClientOutsideTheVersionRangeIsToldItsPackageAndKeepsNoRecord) {
  startServer();
  LobbyClient& old = login("Dora", nullptr, packedVersion(3, 2, 0, 8), 3);
  std::vector<int> expected = {msgid::LobbyUpdatePackage};
  EXPECT_EQ(old.ids(), expected);
  auto const* update = old.last<LobbyUpdatePackage>(msgid::LobbyUpdatePackage);
  EXPECT_STREQ(update->packageName, "LobbyClient32083209.Lnx.SUI");
  EXPECT_EQ(update->version, packedVersion(3, 2, 0, 9));
  EXPECT_EQ(server().users().findUserByRoute(nullptr, 0), nullptr);
  EXPECT_EQ(server().userCount(), 0);
  // Its further messages find no record and are ignored.
  old.send(msgid::LobbyChat, LobbyChat{0, "", "hello"});
  advance(5);
  EXPECT_EQ(old.got.size(), 1u);
}

// A client sent its update package, and a proxy, stay connected while they
// answer their pings, and are thrown out like users when they stop.
TEST_F(LobbyTest, UpdatingClientsAndProxiesArePingedAndEndWhenSilent) {
  startServer();
  LobbyClient& keeper = login("Kim");
  LobbyClient& updating = login("Dora", nullptr, packedVersion(3, 2, 0, 8), 3);
  LobbyClient& proxy = newClient();
  proxy.sendRaw(std::string("ZEBRAHOOD", 10));
  advance(5);
  EXPECT_EQ(server().userCount(), 1);
  // The updating client does not log in on that connection after all.
  updating.send(msgid::LobbyLogin5,
                LobbyLogin5{0, "Dora", false, packedVersion(3, 2, 0, 9), 3, "pw", "", "", "", "Dora"});
  advance(5);
  EXPECT_EQ(updating.count(msgid::LobbyLoginDone), 0);
  std::vector<LobbyClient*> answering = {&keeper, &updating, &proxy};
  for (int second = 0; second < 170; ++second) {
    advance(1000, 50);
    for (LobbyClient* client : answering) {
      if (auto const* ping = client->last<LobbyPing>(msgid::LobbyPing)) client->send(msgid::LobbyPing, *ping);
      client->clear();
    }
    if (second == 20) answering = {&keeper};
  }
  EXPECT_TRUE(updating.disconnected);
  EXPECT_TRUE(proxy.disconnected);
  EXPECT_FALSE(keeper.disconnected);
  EXPECT_EQ(server().userCount(), 1);
}

TEST_F(LobbyTest, AConnectionThatNeverLogsInIsDroppedAfterTwentyFiveSeconds) {
  startServer();
  LobbyClient& silent = newClient();
  EXPECT_EQ(server().userCount(), 1);
  advance(24000, 1000);
  EXPECT_FALSE(silent.disconnected);
  advance(2000, 1000);
  EXPECT_TRUE(silent.disconnected);
  EXPECT_EQ(silent.count(msgid::LobbyPing), 0);  // never pinged while logging in
}

TEST_F(LobbyTest, ProxiesIdentifyOnlyOnTheirOwnRouteBeforeLoggingIn) {
  startServer();
  LobbyClient& proxy = newClient();
  Connection3* serverSide = server().users().firstUser()->connection();
  std::string identification("ZEBRAHOOD", 10);  // with its NUL
  server().onStringMessage(&identification, serverSide, 5);  // a routed user cannot
  EXPECT_EQ(server().users().firstUser()->flags, userFlag::loggingIn);
  proxy.sendRaw(identification);
  advance(5);
  EXPECT_EQ(server().users().firstUser()->flags, userFlag::proxy);
  EXPECT_EQ(server().userCount(), 0);
  advance(30000, 1000);  // no login deadline for a proxy
  EXPECT_FALSE(proxy.disconnected);

  LobbyClient& user = login("Erin");
  user.sendRaw(identification);  // a logged-in user stays what it is
  advance(5);
  EXPECT_EQ(server().users().findUser("erin", "")->flags, userFlag::loggedIn);
  EXPECT_EQ(server().userCount(), 1);
}

// A user routed through a connection that did not identify as a proxy
// ends that connection and gets no record.
TEST_F(LobbyTest, ARoutedUserBehindAConnectionThatIsNoProxyEndsIt) {
  startServer();
  LobbyClient& pretender = login("Pat");
  Connection3* serverSide = server().users().findUser("pat", "")->connection();
  std::string address = "routed";
  server().onConnect(serverSide, 5, &address);
  advance(5);
  EXPECT_TRUE(pretender.disconnected);
  EXPECT_EQ(server().users().size(), 0u);
  EXPECT_EQ(server().userCount(), 0);
}

TEST_F(LobbyTest, TheConnectionPasswordIsASettingWithTheSameDefault) {
  EXPECT_EQ(connectionPassword(), "RizoDive");
  qSh::qApp::app->setProfileString("Hallhost", "connectionPassword", "Other");
  EXPECT_EQ(connectionPassword(), "Other");
}

}  // namespace login_test
