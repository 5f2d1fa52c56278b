#include <cstdlib>

#include "server_fixture.h"

// The game server as the networking library runs it: loaded by name on the
// first connect, unloaded when its last player leaves, loaded afresh later
// with the players' records read back from the player database.
class ModuleTest : public ServerTest {
 protected:
  void SetUp() override {
    ::setenv("KESTOVAR_USER_ROOT", folder.path().c_str(), 1);
    ServerTest::SetUp();
  }

  TestClient& login(std::unique_ptr<TestClient>& slot, const char* name) {
    slot = std::make_unique<TestClient>(factory);
    slot->connect();
    advance(5);
    slot->send(msgid::SlotsUser, SlotsUser{0, name});
    advance(5);
    return *slot;
  }
};

TEST_F(ModuleTest, PlayerRecordsSurviveAReloadOfTheModule) {
  std::unique_ptr<TestClient> first;
  TestClient& client = login(first, "jules");
  ASSERT_TRUE(client.connected);
  EXPECT_EQ(reelhostNS::theServer, nullptr);  // the module holds its own server
  int32_t setCredits[] = {101, 321};
  client.send(msgid::SlotsPlayerCommand, SlotsPlayerCommand{2, setCredits});
  advance(5);
  first.reset();  // the last player leaves: the module goes
  advance(5);

  std::unique_ptr<TestClient> second;
  TestClient& again = login(second, "jules");
  ASSERT_TRUE(again.connected);
  SlotsPlayerState request{};
  request.fieldMask = 0x80000004;
  again.send(msgid::SlotsPlayerState, request);
  advance(5);
  auto const* state = again.last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->credits, 321);
}
