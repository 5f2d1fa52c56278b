#pragma once
// The game client's dialogs as a player meets them: the client on the
// headless 800 x 600 display, talking to a server the test speaks for,
// with the twenty machines of the lobby walk installed and the dialog
// archives the build drew in the program's data folder.

#include <gtest/gtest.h>

#include <string>

#include "clientDialogs.h"
#include "clientState.h"
#include "golden.h"
#include "headlessDisplay.h"
#include "lobbyTables.h"
#include "machineCatalog.h"
#include "qDisplay.h"
#include "sessionTestSupport.h"
#include "slotClient.h"

namespace reelfaceNS {

class DialogSession : public ::testing::Test {
 protected:
  static constexpr char kScript[] = ".function 0\n    ret\n.end\n";

  void SetUp() override {
    TestLobby::quitRequests = 0;
    qSh::headlessDisplay::resetDesktop();
    qSh::qDisplay& screen = *qSh::qApp::display;
    screen.setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez640x480 | qSh::qDisplay::rez1024x768);
    screen.setPreferredMode(qSh::qDisplay::windowed);
    screen.setPreferredRez(qSh::qDisplay::rez800x600);
    screen.openDisplay();
    screen.setBgColor(qSh::qColorSpec(0xFF000000));
    wirlo = qSh::qModule::load("wirlo");
    ASSERT_NE(wirlo, nullptr);
    info.netModule = wirlo;
    info.userName = "tester";
    info.password = "tulipfrost";
    info.serverName = "fakehost";
    info.requestQuit = &TestLobby::requestQuit;
    std::vector<uint8_t> script = assembleForTest(kScript);
    for (lobbyTables::ArtRow const& row : lobbyTables::kArtTable)
      app.installMachine("VantrelSlots", "n" + std::to_string(row.machineId), "8", script);
  }
  void TearDown() override {
    endSession();
    if (wirlo) wirlo->release();
    qSh::headlessDisplay::resetDesktop();
  }

  static qSh::headlessDisplay& display() { return qSh::headlessDisplay::running(); }

  // Ends the game and its server, so that start() begins another session.
  void endSession() {
    if (clientModule().client) delete static_cast<gameClient*>(clientModule().client);
    gameCleanupEntry();
    server.reset();
  }

  // The catalogue of the twenty lobby machines (those that offer 5c, 25c
  // and $1), and the client's first full state.
  void start(uint16_t lastMachine = 0, int32_t credits = 0, SlotsPlayerState state = {}) {
    server = std::make_unique<FakeServer>();
    client = gameEntryPoint(&info, &lobby);
    ASSERT_NE(client, nullptr);
    ClientApp::advance(5);
    ASSERT_NE(server->peer, nullptr);
    sendLobbyCatalogue();
    if (state.fieldMask == 0) state = fullState(lastMachine, credits, 25, 10000);
    state.optionBits = 7;
    server->send(msgid::SlotsPlayerState, state);
    settle();
  }
  // The lobby machines as the server lists them, with their titles from
  // the title table.
  void sendLobbyCatalogue() {
    std::vector<std::string> codes, titles;
    for (lobbyTables::ArtRow const& row : lobbyTables::kArtTable) {
      codes.push_back("n" + std::to_string(row.machineId));
      titles.emplace_back(reelhostNS::machineTitle(row.machineId));
    }
    std::vector<MachineGroupEntry> groups(codes.size());
    std::vector<MachineCatalogEntry> entries(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      groups[i] = {codes[i].c_str(), "VantrelSlots", 0, 0};
      entries[i] = {lobbyTables::kArtTable[i].machineId, codes[i].c_str(), titles[i].c_str(), 0x7, 1, &groups[i]};
    }
    server->send(msgid::SlotsCatalog, SlotsCatalog{uint16_t(entries.size()), entries.data()});
  }
  // Lets messages, timers and animations run, and draws.
  static void settle(uint32_t ms = 50) {
    ClientApp::advance(ms);
    if (qSh::qApp::display->updateNeeded()) qSh::qApp::display->update();
  }
  static void click(short x, short y) {
    display().moveMouse({x, y});
    settle(5);
    display().pressButton(qSh::qMouseEvent::leftDown);
    settle(5);
    display().pressButton(qSh::qMouseEvent::leftUp);
    settle(20);
  }
  static void key(qSh::qKbdEvent::qVirtkey k, std::string const& chars = {}) {
    display().typeKey(true, k, chars);
    settle(5);
    display().typeKey(false, k, chars);
    settle(20);
  }
  static void expectScreen(char const* name) {
    settle(5);
    golden::expectMatches(*display().frame(), name);
  }
  // The centre of a control of an open dialog on the display.
  static qSh::qPoint<short> centreOf(qSh::qCtl* ctl) {
    qSh::qRect<short> bounds = ctl->getBounds();
    qSh::qPoint<short> p(short(bounds.left() + bounds.width() / 2), short(bounds.top() + bounds.height() / 2));
    ctl->parentToDisplay(p);
    return p;
  }
  static void clickControl(qSh::qCtl* ctl) {
    ASSERT_NE(ctl, nullptr);
    qSh::qPoint<short> p = centreOf(ctl);
    click(p.x(), p.y());
  }

  ClientApp app;
  qSh::qModule* wirlo = nullptr;
  gameInfo info;
  TestLobby lobby;
  std::unique_ptr<FakeServer> server;
  gameClient* client = nullptr;
};

}  // namespace reelfaceNS
