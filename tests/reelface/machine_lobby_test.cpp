// The machine lobby as the player meets it: the walk through the seven
// stops with real clicks and keys, a hovered cabinet with its preview,
// and a click on a cabinet that chooses the machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "clientFiles.h"
#include "lobbyTables.h"
#include "dialogTestSupport.h"
#include "machineLobby.h"
#include "qAnimStream2.h"
#include "qSound.h"

namespace machine_lobby_test {

using namespace reelfaceNS;

namespace {

class MachineLobby : public DialogSession {
 protected:
  VantrelLobbyDlg* lobbyDialog() const { return dialogSlots().lobby; }
  // Walks with a button and waits for the walk to end.
  void walk(unsigned long button) {
    ASSERT_NE(lobbyDialog(), nullptr);
    clickControl(lobbyDialog()->getCtl(button));
    settle(600);
  }
  // The preview of the hovered cabinet's machine, below the stop.
  qSh::qLayer* preview() const {
    for (qSh::qLayer* layer = lobbyDialog()->getFirst(); layer; layer = layer->getNext())
      if (layer->getId() == fourCharTag("STRP")) return layer;
    return nullptr;
  }
  // The cabinets of the stop shown, in display coordinates.
  std::vector<std::pair<VantrelHoverPushButton*, qSh::qRect<short>>> cabinets() const {
    std::vector<std::pair<VantrelHoverPushButton*, qSh::qRect<short>>> shown;
    for (int slot = 0; slot < 4; ++slot)
      if (VantrelHoverPushButton* cabinet = lobbyDialog()->walker()->cabinet(slot)) {
        qSh::qRect<short> bounds = cabinet->getBounds();
        qSh::qPoint<short> corner = bounds.getPos();
        cabinet->parentToDisplay(corner);
        shown.emplace_back(cabinet, qSh::qRect<short>(corner, bounds.getSize()));
      }
    return shown;
  }
};

TEST(LobbyWalk, SegmentsBetweenStops) {
  struct Case {
    int from, to, segment;
  };
  for (Case c : {Case{6, 0, 7}, {0, 6, 14}, {2, 3, 3}, {3, 2, 10}, {0, 1, 1}, {1, 0, 8}, {5, 6, 6}, {6, 5, 13}, {4, 4, 0}})
    EXPECT_EQ(VantrelLobbyQSAHandler::walkSegment(c.from, c.to), c.segment) << c.from << " -> " << c.to;
}

TEST_F(MachineLobby, OpensAtTheFirstStopWhenNoMachineCanBeResumed) {
  start(0, 0);
  ASSERT_NE(lobbyDialog(), nullptr);
  EXPECT_EQ(lobbyDialog()->currentStop(), 0);
  EXPECT_EQ(server->count(msgid::SlotsSelectMachine), 0);
  // Nothing was played yet: "Return" is off and Escape does nothing.
  EXPECT_FALSE(lobbyDialog()->getCtl(6)->isEnabled());
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_NE(lobbyDialog(), nullptr);
  expectScreen("lobby_stop0");
}

TEST_F(MachineLobby, WalksForwardThroughEveryStopAndBack) {
  start(0, 0);
  for (int stop = 1; stop <= 7; ++stop) {
    walk(2);
    ASSERT_NE(lobbyDialog(), nullptr);
    EXPECT_EQ(lobbyDialog()->currentStop(), stop % 7);
    EXPECT_NE(lobbyDialog()->walker()->cabinet(0), nullptr) << "stop " << stop % 7 << " built after the walk";
    if (stop < 7) expectScreen(("lobby_stop" + std::to_string(stop)).c_str());
  }
  walk(4);
  EXPECT_EQ(lobbyDialog()->currentStop(), 6);
  key(qSh::qKbdEvent::vkRight);
  settle(600);
  EXPECT_EQ(lobbyDialog()->currentStop(), 0);
  key(qSh::qKbdEvent::vkLeft);
  settle(600);
  EXPECT_EQ(lobbyDialog()->currentStop(), 6);
}

// The player state names the last machine of an earlier session, but no
// machine stands behind this lobby yet: "Return" is greyed and Escape
// does nothing, rather than leave an empty screen.
TEST_F(MachineLobby, OpensAtTheStopOfTheLastMachinesOccurrence) {
  app.writeFile(app.prefs() / "slots.pref", "[slots]\nwhichLobbyOccurrence=2\n");
  start(8117, 0);
  ASSERT_NE(lobbyDialog(), nullptr);
  EXPECT_EQ(lobbyDialog()->currentStop(), 1);
  EXPECT_FALSE(lobbyDialog()->getCtl(6)->isEnabled());
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_NE(lobbyDialog(), nullptr);
}

// HELP opens the game's own help, the archive of the data folder, at its
// contents, through the lobby's help service.
TEST_F(MachineLobby, HelpOpensTheGamesHelpAtItsContents) {
  static std::vector<std::tuple<bool, std::string, int>> asked;
  asked.clear();
  info.showHelpAlt = [](bool show, char const* file, int topic) {
    asked.emplace_back(show, file ? file : "", topic);
    return 1;
  };
  start(0, 0);
  asked.clear();  // opening the lobby closes an open help
  ASSERT_NE(lobbyDialog(), nullptr);
  qSh::qCtl* help = lobbyDialog()->getCtl(7);
  ASSERT_NE(help, nullptr);
  clickControl(help);
  ASSERT_EQ(asked.size(), 1u);
  auto [show, file, topic] = asked[0];
  EXPECT_TRUE(show);
  EXPECT_EQ(std::filesystem::path(file).filename(), "helpa.sui");
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(topic, 0);
  EXPECT_NE(lobbyDialog(), nullptr);
}

TEST_F(MachineLobby, HoveringACabinetPlaysItsPreview) {
  start(0, 0);
  VantrelHoverPushButton* cabinet = lobbyDialog()->walker()->cabinet(1);
  ASSERT_NE(cabinet, nullptr);
  qSh::qPoint<short> p = centreOf(cabinet);
  display().moveMouse(p);
  settle(400);
  EXPECT_TRUE(VantrelHoverPushButton::hovering);
  expectScreen("lobby_hover");
  display().moveMouse({400, 20});
  settle(50);
  EXPECT_FALSE(VantrelHoverPushButton::hovering);
}

// The pointer jumps from cabinet to cabinet, one move each, resting on
// each while its preview loops a few times: the move that leaves a lit
// cabinet lights the one it lands on, and the preview always plays the
// machine of the cabinet under it, never the loop of one pointed at before.
TEST_F(MachineLobby, ThePreviewFollowsThePointerFromCabinetToCabinet) {
  start(0, 0);
  auto shown = cabinets();
  ASSERT_GE(shown.size(), 3u);
  auto* stream = static_cast<qSh::qAnimStream2*>(preview());
  for (std::size_t slot : {0u, 1u, 2u, 0u}) {
    SCOPED_TRACE(slot);
    qSh::qRect<short> area = shown[slot].second;
    display().moveMouse({short(area.left() + area.width() / 2), short(area.top() + area.height() / 3)});
    settle(5);
    EXPECT_EQ(display().getCapture(), shown[slot].first) << "the cabinet the pointer jumped onto is not lit";
    settle(3000);
    ASSERT_EQ(display().getCapture(), shown[slot].first);
    int column = -1, row = -1;
    stream->getXYFrame(column, row, 0);
    EXPECT_EQ(column, lobbyTables::kLobbyMachines[size_t(lobbyTables::firstCabinetOf(0)) + slot].previewSegment);
  }
}

// FORWARD, clicked, lights again under the pointer and holds it through
// the walk; at the new stop one move from it onto a cabinet lights the
// cabinet.
TEST_F(MachineLobby, OneMoveFromTheLitButtonLightsACabinetOfTheNewStop) {
  start(0, 0);
  walk(2);
  ASSERT_EQ(lobbyDialog()->currentStop(), 1);
  ASSERT_EQ(display().getCapture(), lobbyDialog()->getCtl(2)) << "FORWARD under the pointer is not lit";
  auto shown = cabinets();
  ASSERT_FALSE(shown.empty());
  qSh::qRect<short> area = shown.back().second;
  display().moveMouse({short(area.left() + area.width() / 2), short(area.top() + area.height() / 2)});
  settle(5);
  EXPECT_EQ(display().getCapture(), shown.back().first) << "the cabinet the pointer jumped onto is not lit";
  EXPECT_TRUE(preview()->isVisible());
}

// Every part of a cabinet as drawn lights it, at every stop: the topper,
// the reels and the lower panel down to the plinth.
TEST_F(MachineLobby, EveryPartOfACabinetLightsIt) {
  start(0, 0);
  for (int stop = 0; stop < 7; ++stop) {
    for (auto const& [cabinet, area] : cabinets())
      for (int percent : {8, 40, 75, 90, 97}) {
        SCOPED_TRACE(testing::Message() << "stop " << stop << ", cabinet " << cabinet->getId() << " at " << percent
                                        << " % of its height");
        display().moveMouse({400, 20});
        settle(50);
        display().moveMouse({short(area.left() + area.width() / 2), short(area.top() + area.height() * percent / 100)});
        settle(50);
        EXPECT_EQ(display().getCapture(), cabinet);
      }
    walk(2);
  }
}

// The pointer rests on a cabinet while the keys walk on: the cabinet that
// comes up under it at the next stop lights and plays its own preview, and
// none plays while the walk shows no cabinets.
TEST_F(MachineLobby, ThePreviewFollowsTheCabinetUnderARestingPointer) {
  start(0, 0);
  key(qSh::qKbdEvent::vkRight);
  settle(600);
  auto next = cabinets();
  key(qSh::qKbdEvent::vkLeft);
  settle(600);
  // A point on a cabinet of stop 0 that a cabinet of stop 1 covers too.
  std::optional<qSh::qPoint<short>> resting;
  int nextSlot = -1;
  for (auto const& [here, area] : cabinets())
    for (std::size_t slot = 0; slot < next.size() && !resting; ++slot) {
      qSh::qRect<short> both = area;
      both &= next[slot].second;
      if (both.width() > 8 && both.height() > 8) {
        resting = qSh::qPoint<short>(short(both.left() + both.width() / 2), short(both.top() + both.height() / 2));
        nextSlot = int(slot);
      }
    }
  ASSERT_TRUE(resting.has_value()) << "no cabinet of stop 1 stands where one of stop 0 does";
  display().moveMouse(*resting);
  settle(400);
  ASSERT_TRUE(VantrelHoverPushButton::hovering);
  ASSERT_TRUE(preview()->isVisible());

  display().typeKey(true, qSh::qKbdEvent::vkRight, {});
  settle(5);
  display().typeKey(false, qSh::qKbdEvent::vkRight, {});
  settle(50);
  EXPECT_FALSE(preview()->isVisible()) << "a preview plays while the walk shows no cabinets";
  settle(600);
  ASSERT_EQ(lobbyDialog()->currentStop(), 1);
  EXPECT_TRUE(VantrelHoverPushButton::hovering);
  EXPECT_EQ(display().getCapture(), cabinets()[size_t(nextSlot)].first) << "the cabinet under the pointer is not lit";
  EXPECT_TRUE(preview()->isVisible());
  settle(400);
  expectScreen("lobby_hover_after_walk");
}

TEST_F(MachineLobby, ClickingACabinetChoosesItsMachine) {
  start(0, 0);
  walk(2);  // stop 1: 8114, then the three 8117 cabinets
  VantrelHoverPushButton* third = lobbyDialog()->walker()->cabinet(3);
  ASSERT_NE(third, nullptr);
  clickControl(third);
  EXPECT_EQ(lobbyDialog(), nullptr);
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fieldMask, 0x40000010u);
  EXPECT_EQ(state->lastMachineId, 8117);
  auto const* chosen = server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->machineId, 8117u);
  EXPECT_EQ(dialogSlots().lobbyOccurrence, 2);
  EXPECT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding);
}

TEST_F(MachineLobby, MusicPlaysBackToBackOnlyWithGameSounds) {
  start(0, 0);
  ASSERT_NE(lobbyDialog(), nullptr);
  EXPECT_TRUE(lobbyDialog()->musicTimerRunning());
  EXPECT_TRUE(qSh::qApp::sound->anyPlaying());
  delete lobbyDialog();
  // Muted: no music and no timer.
  qSh::qApp::sound->disableSound(true);
  openMachineLobby();
  ASSERT_NE(lobbyDialog(), nullptr);
  EXPECT_FALSE(lobbyDialog()->musicTimerRunning());
  EXPECT_FALSE(qSh::qApp::sound->anyPlaying());
  qSh::qApp::sound->disableSound(false);
}

// The music starts again as its last play ends, and never while the game
// sounds are off or the sound is muted, whichever comes first.
TEST_F(MachineLobby, MusicStartsAgainAtItsEndUnlessSoundsWentOff) {
  struct Case {
    char const* name;
    bool gameSoundsOff, muted;
  };
  for (Case c : {Case{"sounds on", false, false}, {"game sounds off", true, false}, {"muted", false, true}}) {
    SCOPED_TRACE(c.name);
    if (!lobbyDialog()) start(0, 0);
    ASSERT_NE(lobbyDialog(), nullptr);
    int32_t first = lobbyDialog()->musicId();
    ASSERT_NE(first, 0);
    qSh::qSoundStream* music = qSh::qSoundStream::create(findDataFile("VantrelSlots/Vantrel_Lobby1.wav").c_str());
    ASSERT_NE(music, nullptr);
    uint32_t duration = music->getDuration();
    music->release();
    ASSERT_GT(duration, 1000u);
    settle(duration - 500);
    EXPECT_EQ(lobbyDialog()->musicId(), first) << "the music starts again before its end";
    if (c.gameSoundsOff) clientModule().player.optionBits &= ~4u;
    if (c.muted) qSh::qApp::sound->disableSound(true);
    settle(600);
    bool again = !c.gameSoundsOff && !c.muted;
    EXPECT_EQ(lobbyDialog()->musicId() != first, again);
    EXPECT_EQ(lobbyDialog()->musicTimerRunning(), again);
    if (again) {
      EXPECT_TRUE(qSh::qApp::sound->isPlaying(lobbyDialog()->musicId()));
    }
    qSh::qApp::sound->disableSound(false);
    clientModule().player.optionBits |= 4;
    // The lobby opened afresh plays from the start.
    delete lobbyDialog();
    openMachineLobby();
    settle(5);
  }
}

}  // namespace

}  // namespace machine_lobby_test
