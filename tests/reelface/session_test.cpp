// The client's session with a game server that the test speaks for: the
// opening requests, the catalogue and its filter, the player state, the
// machine choice, the layout and the script, the spin queue, and the ways a
// session ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "clientDialogs.h"
#include "clientState.h"
#include "headlessIFace.h"
#include "qError.h"
#include "qDisplay.h"
#include "sessionTestSupport.h"
#include "slotClient.h"
#include "slotEvHandler.h"

namespace session_test {

using namespace reelfaceNS;

namespace {

// Binds the machine variables, and counts releases of the mouse button.
constexpr char kMachineScript[] = R"(
.bind 3 168 1
.function 0
    pushfill 136 4 0
    pushfill 1 4 0
    call client.0
    ret
.end
.function 1
    call client.74
    inc u32 [g:800]
    ret
.end
)";

// SetUp prepares the files, the module and `info` but starts no client, so a test can still change
// `info` before it calls start(). After that reachMachineChoice() takes the session as far as the
// choice of a machine.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is static and outlives the fixture, so a count left by an earlier test has to be
    // cleared here.
    TestLobby::quitRequests = 0;
    wirlo = qSh::qModule::load("wirlo");
    ASSERT_NE(wirlo, nullptr);
    info.netModule = wirlo;
    info.userName = "tester";
    info.password = "tulipfrost";
    info.serverName = "fakehost";
    info.requestQuit = &TestLobby::requestQuit;
    app.installMachine("reels1", "n1001", "6", assembleForTest(kMachineScript));
    // Art keeps the case its maker gave its name; the script's name is the
    // catalogue code in lower case.
    app.installMachine("reels1", "n1002", "", assembleForTest(kMachineScript));
    ClientApp::writeArchive(app.userData() / "reels1" / "N10028.sui");
  }
  void TearDown() override {
    // A test may leave the client running or may have ended it; the module's pointer tells which,
    // while the fixture's own `client` may be stale. The client goes before the server it talks
    // to, and the lobby, being a member, is still there to hear of the closing.
    if (clientModule().client) delete static_cast<gameClient*>(clientModule().client);
    gameCleanupEntry();
    server.reset();
    // googletest runs TearDown even after a failed ASSERT in SetUp, so the module may be null
    // here.
    if (wirlo) wirlo->release();
  }

  // Starts the client and lets the connection come up.
  void start() {
    server = std::make_unique<FakeServer>();
    client = gameEntryPoint(&info, &lobby);
    ASSERT_NE(client, nullptr);
    // gameEntryPoint returns before the connection is made; `peer` is set while the client's time
    // advances.
    ClientApp::advance(5);
    ASSERT_NE(server->peer, nullptr);
  }
  // Catalogue, full state: the client chooses a machine.
  void reachMachineChoice(uint16_t lastMachine = 1001, int32_t credits = 10) {
    // Rows 1001 and 1002 have files from SetUp. Row 1003 has none, row 1004 has a path step in its
    // group and row 1005 a slash in its code, so the client has three rows to drop.
    sendCatalogue(*server, {{1001, "N1001", "reels1"}, {1002, "n1002", "reels1"}, {1003, "t1003", "reels1"},
                            {1004, "n1004", "../reels1"}, {1005, "a/b", "reels1"}});
    // What follows depends on the credits: with the default 10 the client asks for `lastMachine`
    // itself, with 0 it opens the machine lobby.
    server->send(msgid::SlotsPlayerState, fullState(lastMachine, credits));
    ClientApp::advance(5);
  }
  // The module's pointer becomes null when the client is deleted. The fixture's `client` keeps the
  // old address, which may then be compared but not dereferenced.
  bool ended() const { return clientModule().client == nullptr; }
  // Sends sequences `from` up to but not including `to`, so (0, 3) sends 0, 1 and 2. The client
  // expects a machine's first record to be 0 and ends the session on a gap.
  void sendSpins(int32_t from, int32_t to) {
    for (int32_t sequence = from; sequence < to; ++sequence) {
      SpinRecord record{};
      record.sequence = sequence;
      server->send(msgid::SlotsSpinRecord, record);
    }
    ClientApp::advance(5);
  }

  // Declared first, so it is destroyed last, after the members that work within it.
  ClientApp app;
  qSh::qModule* wirlo = nullptr;
  gameInfo info;
  TestLobby lobby;
  std::unique_ptr<FakeServer> server;
  // Not owned by the fixture: the client may be deleted by itself, by a test or by TearDown.
  gameClient* client = nullptr;
};

TEST_F(Session, OpensWithHelloCatalogueAndFullStateRequests) {
  start();
  ASSERT_NE(server->last<SlotsUser>(msgid::SlotsUser), nullptr);
  EXPECT_STREQ(server->last<SlotsUser>(msgid::SlotsUser)->userName, "tester");
  EXPECT_EQ(server->count(msgid::SlotsCatalogRequest), 1);
  ASSERT_NE(server->last<SlotsPlayerState>(msgid::SlotsPlayerState), nullptr);
  // The low 16 bits are the same as in fullState's 0x4000FFFF. The high bit marks a request for
  // the fields, where 0x40000000 marks a state that carries them.
  EXPECT_EQ(server->last<SlotsPlayerState>(msgid::SlotsPlayerState)->fieldMask, 0x8000FFFFu);
  EXPECT_TRUE(clientModule().clientFlags & cfSessionStarted);
  // The ping comes back unchanged.
  server->send(msgid::SlotsPing, SlotsPing{7, 1234});
  ClientApp::advance(5);
  ASSERT_NE(server->last<SlotsPing>(msgid::SlotsPing), nullptr);
  EXPECT_EQ(server->last<SlotsPing>(msgid::SlotsPing)->sentTime, 1234u);
}

TEST_F(Session, CatalogueKeepsTheMachinesInstalledHere) {
  start();
  reachMachineChoice();
  auto const& rows = clientModule().catalogue;
  ASSERT_EQ(rows.size(), 2u);
  // The server sent "N1001"; the client keeps the code in lower case, which is how the script file
  // is named.
  EXPECT_EQ(rows[0].code, "n1001");
  EXPECT_EQ(rows[1].machineId, 1002u);
}

TEST_F(Session, FullStateResumesTheLastMachineWhenTheCreditsAllow) {
  start();
  reachMachineChoice(1002, 10);
  ASSERT_NE(server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine), nullptr);
  EXPECT_EQ(server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine)->machineId, 1002u);
  // The flag stands from the request until the layout that answers it arrives, and a layout is
  // accepted while it is set.
  EXPECT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding);
}

TEST_F(Session, FullStateWithoutCreditsLeavesTheChoiceToThePlayer) {
  start();
  reachMachineChoice(1002, 0);
  // The machine lobby opens for the player's choice; nothing is asked for yet.
  EXPECT_EQ(server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine), nullptr);
  // This is the client's own dialog for choosing a machine, not the fixture's `lobby`, which
  // listens for the game's end.
  EXPECT_NE(dialogSlots().lobby, nullptr);
}

TEST_F(Session, PartialStateWhileWaitingAsksForTheFullOne) {
  start();
  sendCatalogue(*server, {{1001, "n1001", "reels1"}});
  SlotsPlayerState partial = fullState(1001, 5);
  // Bit 0x4 alone is the credits field. The record still holds machine 1001 and 5 credits, but a
  // state without the full mask must not lead to a selection.
  partial.fieldMask = 0x40000004;
  server->send(msgid::SlotsPlayerState, partial);
  ClientApp::advance(5);
  // One request was sent at the opening, the second in answer to the partial state.
  EXPECT_EQ(server->count(msgid::SlotsPlayerState), 2);
  EXPECT_EQ(server->last<SlotsPlayerState>(msgid::SlotsPlayerState)->fieldMask, 0x8000FFFFu);
  EXPECT_EQ(server->count(msgid::SlotsSelectMachine), 0);
}

TEST_F(Session, NegativeCreditsLeaveTheCreditsUnchanged) {
  start();
  reachMachineChoice(1001, 10);
  SlotsPlayerState credits = fullState(0, -5);
  // With the mask cut down to the credits, the machine number 0 in the record is not a field the
  // client should take.
  credits.fieldMask = 0x40000004;
  server->send(msgid::SlotsPlayerState, credits);
  ClientApp::advance(5);
  EXPECT_EQ(clientModule().vars.get(mvCredits), 10u);
}

TEST_F(Session, LayoutStartsTheScriptWhichBindsAndTakesSpinRecords) {
  start();
  reachMachineChoice(1001, 10);
  server->send(msgid::SlotsMachineLayout, emptyLayout(1001, 20));
  ClientApp::advance(5);
  ASSERT_FALSE(ended()) << lastCloseReason();
  ASSERT_NE(clientModule().layout, nullptr);
  EXPECT_EQ(currentMachineRow()->machineId, 1001u);
  // The layout has answered the request, so a further layout would be ignored until the next
  // selection.
  EXPECT_FALSE(clientModule().sessionFlags & sfSelectionOutstanding);
  // Function 0 of the script ran at the start and bound the variables through client.0.
  ASSERT_TRUE(clientModule().vars.bound());
  EXPECT_EQ(clientModule().vars.get(mvPayLineCount), 20u);
  // The credits arrived before there was a script, so binding has to carry over values the client
  // already held.
  EXPECT_EQ(clientModule().vars.get(mvCredits), 10u);
  auto const* machineField = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  // Bit 0x10 alone is the machine field: the client reports the machine it now plays, without its
  // other fields.
  EXPECT_EQ(machineField->fieldMask, 0x40000010u);
  EXPECT_EQ(machineField->lastMachineId, 1001);

  sendSpins(0, 3);
  EXPECT_EQ(clientModule().results.size(), 3u);
  // A release of the mouse button anywhere on the screen is the script's event (3, 168).
  CSlotEvHandler& input = *static_cast<CSlotClient*>(client)->inputHandler();
  input.onMouseEvent(qSh::qMouseEvent(qSh::qMouseEvent::leftDown, qSh::qEvent::mbLeft, qSh::qEvent::kqNone, 10, 10, false, nullptr));
  input.onMouseEvent(qSh::qMouseEvent(qSh::qMouseEvent::leftUp, qSh::qEvent::mbNone, qSh::qEvent::kqNone, 10, 10, false, nullptr));
  // The press fires nothing and the release runs function 1 once: client.74 takes one record, so 3
  // become 2, and the count at g:800 goes from 0 to 1.
  EXPECT_EQ(clientModule().results.size(), 2u);
  EXPECT_EQ(clientModule().script->globalBlock()->bytes[800], 1);

  // The same machine again: unbound until its script binds again.
  server->send(msgid::SlotsSelectMachine, SlotsSelectMachine{});  // ignored by the client
  // No player chooses here, so the test sets the flag itself; without it the client would ignore
  // the next layout.
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, emptyLayout(1002, 9));
  ClientApp::advance(5);
  ASSERT_FALSE(ended()) << lastCloseReason();
  EXPECT_EQ(currentMachineRow()->machineId, 1002u);
  // The two records left from machine 1001 must not be played on 1002, whereas the credits belong
  // to the player and stay at 10.
  EXPECT_TRUE(clientModule().results.empty());
  EXPECT_EQ(clientModule().vars.get(mvPayLineCount), 9u);
  EXPECT_EQ(clientModule().vars.get(mvCredits), 10u);
}

TEST_F(Session, LayoutWithoutASelectionIsIgnored) {
  start();
  sendCatalogue(*server, {{1001, "n1001", "reels1"}});
  // Machine 1001 is in the catalogue, so the layout itself is acceptable. It is dropped because no
  // player state came and the client therefore requested no machine.
  server->send(msgid::SlotsMachineLayout, emptyLayout(1001));
  ClientApp::advance(5);
  EXPECT_FALSE(ended());
  EXPECT_EQ(clientModule().layout, nullptr);
}

struct EndCase {
  char const* name;
  // A plain function pointer, so the lambdas in the table can capture nothing; they reach the
  // client through clientModule().
  void (*provoke)(FakeServer& server);
  // A part of the close reason, looked for with find(), not the whole text.
  char const* reason;
};
// googletest finds this overload by the argument's namespace and prints the case's name in place
// of the struct's bytes.
void PrintTo(EndCase const& c, std::ostream* out) { *out << c.name; }

class SessionEnds : public Session, public ::testing::WithParamInterface<EndCase> {};

// Each case starts from a machine in play with an empty spin queue and no selection outstanding.
TEST_P(SessionEnds, TellsTheLobbyAndUnloadsCleanly) {
  start();
  reachMachineChoice(1001, 10);
  server->send(msgid::SlotsMachineLayout, emptyLayout(1001));
  ClientApp::advance(5);
  ASSERT_FALSE(ended()) << lastCloseReason();
  GetParam().provoke(*server);
  ClientApp::advance(10);
  EXPECT_TRUE(ended());
  ASSERT_EQ(lobby.closed.size(), 1u);
  EXPECT_EQ(lobby.closed[0], client);
  EXPECT_NE(lastCloseReason().find(GetParam().reason), std::string::npos) << lastCloseReason();
  EXPECT_EQ(clientModule().layout, nullptr);
  EXPECT_TRUE(clientModule().catalogue.empty());
  // Clean-up has to bear repetition: it runs twice here with the client already gone, and TearDown
  // calls it once more.
  gameCleanupEntry();
  gameCleanupEntry();
}

INSTANTIATE_TEST_SUITE_P(Table, SessionEnds, ::testing::Values(
    EndCase{"lost_connection", [](FakeServer& server) { server.disconnect(); }, "closed the connection"},
    EndCase{"spin_out_of_sequence",
            [](FakeServer& server) {
              SpinRecord record{};
              // The first record should have sequence 0, so 1 is refused, and the reason ends with
              // the number received.
              record.sequence = 1;
              server.send(msgid::SlotsSpinRecord, record);
            },
            "Unexpected packet received from server: 1"},
    EndCase{"result_queue_overflow",
            [](FakeServer& server) {
              // The `<=` sends one record more than the queue holds: 0 to 999 fill it, and 1000,
              // though in sequence, ends the session.
              for (int32_t sequence = 0; sequence <= int32_t(kMaxQueuedSpinRecords); ++sequence) {
                SpinRecord record{};
                record.sequence = sequence;
                server.send(msgid::SlotsSpinRecord, record);
              }
            },
            "Unexpected packet received from server: 1000"},
    EndCase{"layout_with_too_many_reels",
            [](FakeServer& server) {
              std::vector<ReelLayout> reels(17);
              MachineLayout layout = emptyLayout(1001);
              layout.reelCount = int32_t(reels.size());
              // The layout merely points into the vector, which must therefore live until send()
              // has returned.
              layout.reels = reels.data();
              // Without an outstanding selection the layout would be ignored before its reel count
              // could end the session.
              clientModule().sessionFlags |= sfSelectionOutstanding;
              server.send(msgid::SlotsMachineLayout, layout);
            },
            "beyond the client's limits"},
    EndCase{"layout_of_an_unknown_machine",
            [](FakeServer& server) {
              clientModule().sessionFlags |= sfSelectionOutstanding;
              server.send(msgid::SlotsMachineLayout, emptyLayout(4321));
            },
            "outside the catalogue"}));

TEST_F(Session, FatalErrorShowsTheDialogAndAsksTheLobbyToQuit) {
  start();
  reachMachineChoice(1001, 10);
  // A script file that cannot be opened raises the framework's error in the
  // set-up: another holds it locked for writing, which stops root as well.
  int writer = ::open((app.userData() / "reels1/n1001.qcb").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to the open file, not to the process, so it also holds against the
  // client's own attempt although both run in this process.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  server->send(msgid::SlotsMachineLayout, emptyLayout(1001));
  ClientApp::advance(5);
  ::close(writer);
  // With a quit service given, the client asks once and leaves its deletion to the lobby, whose
  // part the test plays below.
  EXPECT_EQ(TestLobby::quitRequests, 1);
  EXPECT_NE(ClientApp::platform().lastFatal().find("Open failed"), std::string::npos)
      << ClientApp::platform().lastFatal();
  // The lobby quits, which deletes the game.
  delete client;
  EXPECT_TRUE(ended());
  EXPECT_EQ(lobby.closed.size(), 1u);
}

TEST_F(Session, DeletingWhileConnectingStillTellsTheLobby) {
  // start() is not used because it waits until the connection is up, and the client has to be
  // deleted before that.
  server = std::make_unique<FakeServer>();
  client = gameEntryPoint(&info, &lobby);
  ASSERT_NE(client, nullptr);
  delete client;
  EXPECT_EQ(lobby.closed.size(), 1u);
  ClientApp::advance(5);
  // Time has moved on since the deletion, so a connection attempt left pending would have shown up
  // as a peer.
  EXPECT_EQ(server->peer, nullptr);
}

// The art was already chosen for the display as it is (a display-mode
// change came before the connection), so the session's start finds no mode
// to set and ends the session: the client it deleted is not touched again.
TEST_F(Session, ASessionEndedByItsOwnStartEndsCleanly) {
  info.online = true;
  std::unique_ptr<qSh::qDisplay> shown(qSh::qApp::sys->createDisplay());
  qSh::qApp::display = shown.get();
  shown->setDisplayMode(qSh::qDisplay::windowed, 2, false);
  // The steps of start() are written out because `letterChosen` must be set between the entry
  // point and the connection.
  server = std::make_unique<FakeServer>();
  client = gameEntryPoint(&info, &lobby);
  ASSERT_NE(client, nullptr);
  clientModule().letterChosen = true;
  ClientApp::advance(5);
  EXPECT_TRUE(ended());
  EXPECT_EQ(lobby.closed.size(), 1u);
  // The client deleted itself during the advance, so the old address is dropped.
  client = nullptr;
}

TEST_F(Session, WrongNetworkingLibraryIsRefused) {
  qSh::qModule* program = qSh::qApp::app->getAppModule();
  // The program's own module is a valid module but not the networking library, so the refusal is
  // not due to a null pointer.
  info.netModule = program;
  try {
    gameEntryPoint(&info, &lobby);
    FAIL() << "no error";
  } catch (qSh::qError const& error) {
    EXPECT_STREQ(error.getMessage(), "Wrong qNet library.");
  }
  // The refusal comes before a client is registered, which leaves TearDown nothing to delete.
  EXPECT_EQ(clientModule().client, nullptr);
}

TEST_F(Session, ProductProfileFollowsTheServerName) {
  struct Case {
    char const* server;
    bool online;
    char const* title;
  };
  // The host name is matched without regard to case, and it counts only when `online` is false:
  // "reelhost" with `online` set gets the same title as "other".
  for (Case c : {Case{"reelhost", false, "Vantrel Slots Orbitfolk"}, Case{"ReelHost", false, "Vantrel Slots Orbitfolk"},
                 Case{"reelhost", true, "Kestovar Slots"}, Case{"other", false, "Kestovar Slots"}}) {
    gameInfo profileInfo;
    profileInfo.serverName = c.server;
    profileInfo.online = c.online;
    selectProductProfile(&profileInfo);
    EXPECT_EQ(clientModule().profile.title, c.title) << c.server;
  }
  // A null `info` is accepted too and still selects a profile.
  selectProductProfile(nullptr);
  EXPECT_EQ(clientModule().profile.productMask, 0x3Eu);
}

}  // namespace

namespace {

TEST_F(Session, FatalErrorWithoutQuitServiceEndsOnlyTheClient) {
  // Has to be cleared before start(), which hands `info` to the client.
  info.requestQuit = nullptr;
  start();
  qSh::qAppError error("Suitcase Item not Bitmap or Alpha", 0, "slotclient", 0, false);
  // With no service to ask, the call shows the message and ends the client itself before it
  // returns, so the checks need no advance of time.
  fatalClientError(&error);
  EXPECT_NE(ClientApp::platform().lastFatal().find("Suitcase Item not Bitmap or Alpha"), std::string::npos);
  EXPECT_TRUE(ended());
  EXPECT_EQ(lobby.closed.size(), 1u);
  // Nothing left to end: both are harmless now.
  closeClient();
  fatalClientError(nullptr);
}

}  // namespace

}  // namespace session_test
