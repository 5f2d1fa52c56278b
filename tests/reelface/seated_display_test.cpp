// A display changed under a seated player: every catalogue machine, with its
// own script and the art the build draws, is seated on the 800 x 600 display
// beside the drawer pinned open (640 x 480 art), then the display grows to
// 1024 x 768 (800 x 600 art) and 1280 x 1024 (1024 x 768 art) and goes back
// to 800 x 600, as the options dialog changes it. Each picture must be the
// one a player gets who sits down at the machine afresh on that display,
// byte for byte, with the player's bet kept. The fresh set-up on 800 x 600
// is the walk's own start; the larger displays' come from sessions of their
// own, begun from the player state the server then holds.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bitmapImage.h"
#include "dialogTestSupport.h"
#include "machineScreen.h"
#include "progressiveBar.h"
#include "qTimer.h"
#include "screenPlacement.h"
#include "serverLayout.h"
#include "sessionProtocol.h"

namespace seated_display_test {

using namespace reelfaceNS;

namespace {

// A copy of the frame, compared byte for byte and looked at when it is not
// what it should be.
struct Picture {
  char art = 0;
  std::shared_ptr<qSh::qBitmap> frame;

  bool operator==(Picture const& other) const {
    qSh::qBitmap const &a = *frame, &b = *other.frame;
    return a.getSize() == b.getSize() && a.getFormat() == b.getFormat() && a.getPitch() == b.getPitch() &&
           std::memcmp(a.getData(), b.getData(), std::size_t(a.getPitch()) * std::size_t(a.getSize().height())) == 0;
  }
};

// What the server holds of the player between two sessions.
struct HeldState {
  int16_t clientValueA = 0, clientValueB = 0;
  uint32_t betPerLine = 2;
};

class SeatedDisplayChange : public DialogSession {
 protected:
  void SetUp() override {
    DialogSession::SetUp();
    std::filesystem::remove_all(app.userData());
    // A desktop whose work area holds a 1280 x 1024 window.
    qSh::headlessDisplay::setDesktop({0, 0, 1600, 1160}, {1600, 1200}, {});
    display().setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768 | qSh::qDisplay::rez1280x1024);
  }

  // A session on the display of the size code, the player seated at the
  // machine with the state the server holds.
  void sitDown(reelhostNS::CatalogRow const& row, MachineLayout const& layout, int sizeCode, HeldState const& held) {
    display().setDisplayMode(qSh::qDisplay::windowed, sizeCode, true);
    server = std::make_unique<FakeServer>();
    client = gameEntryPoint(&info, &lobby);
    ASSERT_NE(client, nullptr);
    settle(5);
    MachineGroupEntry groupEntry{row.code.c_str(), row.groupName, 0, 0};
    MachineCatalogEntry entry{row.machineId, row.code.c_str(), row.title.c_str(), row.flags, 1, &groupEntry};
    server->send(msgid::SlotsCatalog, SlotsCatalog{1, &entry});
    SlotsPlayerState state = fullState(uint16_t(row.machineId), 2500, 25, 100000);
    state.displaySize = 0;
    state.optionBits = 7;
    state.clientValueA = held.clientValueA;
    state.clientValueB = held.clientValueB;
    state.betPerLineSetting = int32_t(held.betPerLine);
    server->send(msgid::SlotsPlayerState, state);
    settle(5);
    ASSERT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding) << row.machineId;
    server->send(msgid::SlotsMachineLayout, layout);
    settle(50);
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    ASSERT_NE(clientModule().script, nullptr) << row.machineId << "'s script did not start";
  }
  void leave() {
    delete static_cast<gameClient*>(std::exchange(clientModule().client, nullptr));
    gameCleanupEntry();
    server.reset();
  }
  HeldState held() const {
    ClientModule const& m = clientModule();
    return {m.player.clientValueA, m.player.clientValueB, m.vars.get(mvBetPerLine)};
  }
  static Picture picture() {
    // The jackpot meter grows with the clock: every picture shows it still, at one amount.
    if (CProgressiveBar* bar = machineProgressiveMeter()) {
      bar->countTo(0);
      bar->setValue(1000.0);
      bar->redraw(qSh::qTimer::getCurTime());
    }
    settle(5);
    return {currentArtLetter(), std::shared_ptr<qSh::qBitmap>(qSh::qBitmap::create(*display().frame(), true),
                                                             [](qSh::qBitmap* b) { b->release(); })};
  }
  // The picture written where it can be looked at; its path.
  static std::string keep(Picture const& picture, std::string const& name) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("kestovar-seated-" + name + ".png");
    kestovar::writePNG(*picture.frame, path.c_str());
    return path.string();
  }
};

// The displays the walk goes through and the art a set-up takes on each
// beside the drawer pinned open; the machines of 5000 to 5999 have only
// their 800 x 600 art.
struct WalkStep {
  int sizeCode;
  char art;
};
constexpr WalkStep kWalk[] = {{qSh::qDisplay::rez800x600, '6'},
                              {qSh::qDisplay::rez1024x768, '8'},
                              {qSh::qDisplay::rez1280x1024, '1'},
                              {qSh::qDisplay::rez800x600, '6'}};

// The catalogue in parts of a few machines, each part a case of its own,
// so that no case runs long in the sanitizer build.
constexpr std::size_t kMachinesPerPart = 12;

std::vector<std::size_t> catalogueParts() {
  std::vector<std::size_t> parts;
  for (std::size_t first = 0; first < reelhostNS::machineCatalog().size(); first += kMachinesPerPart)
    parts.push_back(first / kMachinesPerPart);
  return parts;
}

class SeatedDisplayWalk : public SeatedDisplayChange, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SeatedDisplayWalk, EveryMachineStandsAsAFreshSetUpOnEveryDisplay) {
  auto const& catalogue = reelhostNS::machineCatalog();
  std::size_t first = GetParam() * kMachinesPerPart, end = std::min(first + kMachinesPerPart, catalogue.size());
  for (std::size_t index = first; index < end; ++index) {
    reelhostNS::CatalogRow const& row = catalogue[index];
    std::string id = std::to_string(row.machineId);
    ServerLayout shown(row.machineId);
    ASSERT_NE(shown.layout, nullptr) << id;
    bool onlyLarge = row.machineId / 1000 == 5;
    // The seated walk: its start is the fresh set-up on the first display.
    std::vector<Picture> seated;
    sitDown(row, *shown.layout, kWalk[0].sizeCode, {});
    if (HasFatalFailure()) return;
    uint32_t lines = clientModule().vars.get(mvLinesBet);
    // The player bets one more before the display changes.
    key(qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkA + 1), "b");
    uint32_t bet = clientModule().vars.get(mvBetPerLine);
    seated.push_back(picture());
    for (std::size_t step = 1; step < std::size(kWalk); ++step) {
      applyDisplayMode(qSh::qDisplay::windowed, kWalk[step].sizeCode);
      seated.push_back(picture());
      EXPECT_EQ(seated.back().art, onlyLarge ? '8' : kWalk[step].art) << id << " at step " << step;
      EXPECT_EQ(clientModule().vars.get(mvLinesBet), lines) << id << " at step " << step;
      EXPECT_EQ(clientModule().vars.get(mvBetPerLine), bet) << id << " at step " << step;
    }
    HeldState kept = held();
    if (seated.back() != seated.front())
      ADD_FAILURE() << id << " back on the first display differs from its set-up there: "
                    << keep(seated.back(), id + "-back") << " against " << keep(seated.front(), id + "-start");
    leave();
    // Fresh set-ups on the other displays.
    for (std::size_t step = 1; step + 1 < std::size(kWalk); ++step) {
      sitDown(row, *shown.layout, kWalk[step].sizeCode, kept);
      if (HasFatalFailure()) return;
      Picture fresh = picture();
      EXPECT_EQ(fresh.art, seated[step].art) << id << " at step " << step;
      if (fresh != seated[step])
        ADD_FAILURE() << id << " seated at step " << step << " differs from a fresh set-up there: "
                      << keep(seated[step], id + "-seated-" + std::to_string(step)) << " against "
                      << keep(fresh, id + "-fresh-" + std::to_string(step));
      leave();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SeatedDisplayWalk, ::testing::ValuesIn(catalogueParts()),
                         [](::testing::TestParamInfo<std::size_t> const& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

}  // namespace

// The options dialog opens on the server's answer to the client's request
// for the player state, which holds the lines and bet of the player's last
// play, perhaps on another machine: the bet the player set on the machine
// stays.
TEST_F(SeatedDisplayChange, TheAnswerThatOpensTheOptionsLeavesTheBet) {
  reelhostNS::CatalogRow const* row = rowOf(8027);
  ASSERT_NE(row, nullptr);
  ServerLayout shown(row->machineId);
  ASSERT_NE(shown.layout, nullptr);
  sitDown(*row, *shown.layout, qSh::qDisplay::rez800x600, {});
  if (HasFatalFailure()) return;
  key(qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkA + 1), "b");
  uint32_t lines = clientModule().vars.get(mvLinesBet), bet = clientModule().vars.get(mvBetPerLine);
  ASSERT_EQ(lines, 25u);
  ASSERT_EQ(bet, 3u);
  requestPlayerState(sfOpenOptions);
  SlotsPlayerState answer = fullState(uint16_t(row->machineId), 2500, 25, 100000);
  answer.fieldMask = 0x4000FFEF;
  answer.linesBet = 9;
  answer.betPerLineSetting = 1;
  server->send(msgid::SlotsPlayerState, answer);
  settle();
  ASSERT_NE(dialogSlots().options, nullptr);
  EXPECT_EQ(clientModule().vars.get(mvLinesBet), lines);
  EXPECT_EQ(clientModule().vars.get(mvBetPerLine), bet);
}

}  // namespace seated_display_test
