// What the client's machine set-up puts on the screen beside the layout's
// elements, with the game server's layouts and the machine art the build
// draws: the pay-line display made from the layout's label words, placed
// with the screen and lit by the script's pay-line natives; the navigation
// panel and map with the player's bankroll; the machine's progressive meter
// driven by the server's jackpot news.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "aboutDialogs.h"
#include "clientFiles.h"
#include "coinShower.h"
#include "dialogTestSupport.h"
#include "machineCatalog.h"
#include "machineDialog.h"
#include "machineFactory.h"
#include "machineLobby.h"
#include "machineNativeTest.h"
#include "machineScreen.h"
#include "messageDialogs.h"
#include "navPanel.h"
#include "navigation.h"
#include "progressiveBar.h"
#include "reel.h"
#include "qSound.h"
#include "qTimer.h"
#include "numSprite.h"
#include "payLines.h"
#include "screenGeometry.h"
#include "screenPlacement.h"
#include "serverLayout.h"
#include "sessionProtocol.h"
#include "socialDialogs.h"
#include "SlotsMachine.h"
#include "slotEvHandler.h"
#include "slotSprite.h"
#include "testPaths.h"

namespace machine_setup_test {

using namespace reelfaceNS;
namespace sg = screenGeometry;

#ifdef MACHINE_ART_DATA

namespace {

std::filesystem::path const kArt = MACHINE_ART_DATA;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

class MachineSetup : public DialogSession {
 protected:
  void SetUp() override {
    DialogSession::SetUp();
    std::filesystem::remove_all(app.userData());
  }

  // The machine in the user's data, in the group's folder: the art the
  // build drew for the variants and a script whose function 1000 + n calls
  // client native n.
  void install(reelhostNS::CatalogRow const& row, std::string const& letters, std::string const& group) {
    std::filesystem::path folder = app.userData() / group;
    std::filesystem::create_directories(folder);
    for (char letter : letters) {
      std::string art = row.code + letter + ".sui";
      ASSERT_TRUE(std::filesystem::exists(kArt / row.groupName / art)) << art;
      std::filesystem::copy_file(kArt / row.groupName / art, folder / art);
    }
    std::vector<uint8_t> script = assembleForTest(machinenatives::nativeCallerScript() + scriptHandlers);
    std::string scriptName = scriptNamedAsShipped ? row.code : lowerCase(row.code);
    ClientApp::writeFile(folder / (scriptName + ".qcb"), std::string(script.begin(), script.end()));
  }
  // The script keeps the letter case of the machine's code (as "N1001.qcb")
  // instead of the lower case the catalogue gives the code.
  bool scriptNamedAsShipped = false;
  // Event bindings and functions added to the script that calls the natives.
  std::string scriptHandlers;

  // The client resumes the machine and the server answers with its layout.
  // A group of the test's own has only the art installed here: the build's
  // data folder holds every variant of the catalogue's groups.
  void playMachine(uint32_t id, MachineLayout const& layout, std::string const& artLetters = "8",
                   std::string group = {}, char displayLetter = '8') {
    reelhostNS::CatalogRow const* row = rowOf(id);
    ASSERT_NE(row, nullptr);
    if (group.empty()) group = row->groupName;
    install(*row, artLetters, group);
    server = std::make_unique<FakeServer>();
    client = gameEntryPoint(&info, &lobby);
    ASSERT_NE(client, nullptr);
    settle(5);
    MachineGroupEntry groupEntry{row->code.c_str(), group.c_str(), 0, 0};
    MachineCatalogEntry entry{id, row->code.c_str(), row->title.c_str(), 0x7, 1, &groupEntry};
    server->send(msgid::SlotsCatalog, SlotsCatalog{1, &entry});
    SlotsPlayerState state = fullState(uint16_t(id), 2500, 25, 100000);
    state.displaySize = displayLetter;
    state.optionBits = 7;
    state.optionFlagB = drawerHides;
    server->send(msgid::SlotsPlayerState, state);
    settle();
    ASSERT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding) << "the client did not choose the machine";
    server->send(msgid::SlotsMachineLayout, layout);
    settle();
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    ASSERT_NE(clientModule().layout, nullptr);
  }

  // The pictures of the navigation panel and map, which show the bankroll.
  void installNavigationArt() {
    for (char letter : {'6', '8', '1'}) {
      ClientApp::writeArchive(app.userData() / (std::string("navpanel") + letter + ".sui"), 80, 40, 24);
      ClientApp::writeArchive(app.userData() / (std::string("navmap") + letter + ".sui"), 20, 30, 20);
    }
  }

  // The player's drawer hides itself instead of staying pinned open, as a
  // new player's does.
  bool drawerHides = false;

  // Calls client native n with the argument words, as the machine's script does.
  static int32_t callNative(uint32_t native, std::vector<int32_t> const& words) {
    ScriptRuntime& script = *clientModule().script;
    for (size_t i = 0; i < words.size(); ++i) script.setArg(uint32_t(i + 1), uint32_t(words[i]));
    script.setArg(63, uint32_t(words.size()));
    EXPECT_EQ(script.rtStartFunction(1000 + native), kExecCompleted) << "native " << native;
    return int32_t(script.arg(63));
  }
  static void poke(uint32_t offset, std::vector<int32_t> const& words) {
    auto bytes = clientModule().script->rtResolveRef(offset);
    ASSERT_GE(bytes.size(), words.size() * 4);
    std::memcpy(bytes.data(), words.data(), words.size() * 4);
  }
};

TEST_F(MachineSetup, WonLineShowsWithItsFramesOnTheMachineScreen) {
  ServerLayout server8119(8119);
  ASSERT_NE(server8119.layout, nullptr);
  ASSERT_GT(server8119.win, 0u);
  drawerHides = true;  // the whole machine in view
  playMachine(8119, *server8119.layout);

  // The set-up made the display from the layout's label words; the
  // player's switch to the 800 x 600 art builds it again for that art.
  ASSERT_NE(payLineState(), nullptr);
  EXPECT_EQ(payLineState()->variantIndex(), currentArtLetter() == '8' ? 1 : 0);
  switchArtVariant('8', true, true);
  ASSERT_EQ(currentArtLetter(), '8');
  PayLineState* payLines = payLineState();
  ASSERT_NE(payLines, nullptr);
  EXPECT_EQ(payLines->machineId(), 8119);
  EXPECT_EQ(payLines->variantIndex(), 1);
  EXPECT_EQ(payLines->labelIdBase(), server8119.layout->layoutWord9);
  EXPECT_EQ(payLines->labelDepthBase(), server8119.layout->layoutWord10);
  ASSERT_NE(payLines->numberLabel(0), nullptr);
  EXPECT_EQ(payLines->numberLabel(0)->getPosition(), payLines->labelPosition(0));
  EXPECT_EQ(payLines->layer(), nullptr) << "no line shows before the script lights one";

  // The script pays line 1: it lights the won lines, then line 1 with its
  // win text, then frames the line's cells on every reel.
  clientModule().vars.set(mvLineWins, server8119.win);
  EXPECT_EQ(callNative(17, {-1, 0}), int32_t(server8119.win));
  ASSERT_NE(payLines->layer(), nullptr);
  EXPECT_FALSE(payLines->layer()->cellMode);
  EXPECT_TRUE(payLines->layer()->lineFlags[0]);
  EXPECT_EQ(callNative(17, {0, sg::kMessageTextId}), int32_t(server8119.win));
  poke(machinenatives::kScratch, {0, 0, 0, 0, 0});
  callNative(19, {0, int32_t(machinenatives::kScratch)});
  EXPECT_TRUE(payLines->layer()->cellMode);
  EXPECT_TRUE(payLines->layer()->cellLine);
  for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(payLines->layer()->selectedRow[reel], 1) << "reel " << reel;

  auto meter = [](sg::Meter m) { return static_cast<CNumSprite*>(findSlotSprite(sg::kMeterIds[m])); };
  meter(sg::credits)->setSeparator(',', sg::kCommaPicture);
  meter(sg::credits)->setNumber(2500 + server8119.win);
  meter(sg::bet)->setNumber(1);
  meter(sg::win)->setNumber(server8119.win);
  if (CNumSprite* lines = meter(sg::lineCount)) lines->setNumber(1);
  for (int b = 0; b < sg::kButtonCount; ++b) findSlotSprite(sg::kButtonIds[b])->setEnabled(b != sg::stop);
  expectScreen("client_win_8119");
}

// The window names the machine by its title from the title table; the
// machine dialog's CASINO FLOOR leads back to the walk, whose RETURN comes
// back to the machine without choosing it again.
TEST_F(MachineSetup, WindowNamesTheMachineAndTheWalkIsReachedFromIt) {
  ServerLayout server8118(8118);
  ASSERT_NE(server8118.layout, nullptr);
  playMachine(8118, *server8118.layout);
  EXPECT_EQ(std::string(qSh::qApp::display->getTitle()),
            clientModule().profile.title + " [ " + std::string(reelhostNS::machineTitle(8118)) + " ]");
  int selections = server->count(msgid::SlotsSelectMachine);
  openMachineDialog(false);
  ASSERT_NE(dialogSlots().machine, nullptr);
  clickControl(dialogSlots().machine->getCtl(12));
  EXPECT_EQ(dialogSlots().machine, nullptr);
  ASSERT_NE(dialogSlots().lobby, nullptr);
  ASSERT_NE(dialogSlots().background, nullptr) << "the walk stands in the casino's frame";
  qSh::qCtl* back = dialogSlots().lobby->getCtl(6);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->isEnabled());
  clickControl(back);
  EXPECT_EQ(dialogSlots().lobby, nullptr);
  EXPECT_EQ(server->count(msgid::SlotsSelectMachine), selections);
  ASSERT_NE(clientModule().layout, nullptr);
  EXPECT_EQ(uint32_t(clientModule().layout->record->machineId), 8118u);
}

// In online play the chat pane docks at the display's right edge and the
// machine screen stands beside it: without left and right limits to
// measure it by, half the pane's width to the left; back in the middle when
// the pane hides, and beside it again when it shows. The drawer's bankroll
// stays on its glass however the machine moves.
TEST_F(MachineSetup, MachineScreenStandsBesideTheChatPane) {
  info.online = true;
  ServerLayout server8119(8119);
  ASSERT_NE(server8119.layout, nullptr);
  playMachine(8119, *server8119.layout);
  ASSERT_TRUE(isChatVisible());
  ASSERT_EQ(visibleChatWidth(), 220);
  qSh::qRect<short> beside;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, beside));
  EXPECT_EQ(machineScreenOffset().x(), -110);
  UserNameEntry users[] = {{1, "Marlow"}, {2, "Oriel"}};
  server->send(msgid::SlotsUserList, SlotsUserList{2, users});
  server->send(msgid::SlotsChat, SlotsChat{0, 1, "Marlow", "Neon Nights is paying tonight"});
  server->send(msgid::SlotsChat, SlotsChat{0, 2, "Oriel", "Three cherries on line 1!"});
  settle();
  expectScreen("client_machine_beside_chat");

  showChatPane(false);
  qSh::qRect<short> middle;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, middle));
  EXPECT_EQ(machineScreenOffset().x(), 0);
  EXPECT_EQ(middle.left() - beside.left(), 110);
  ASSERT_NE(navigationPanel().bankroll, nullptr);
  EXPECT_EQ(navigationPanel().bankroll->getPosition(), qSh::qPoint<short>(45, 36));
  showChatPane(true);
  EXPECT_EQ(machineScreenOffset().x(), -110);
  ASSERT_NE(navigationPanel().bankroll, nullptr);
  EXPECT_EQ(navigationPanel().bankroll->getPosition(), qSh::qPoint<short>(45, 36));
}

// The screen's placement within its limit sprites, on the 800 x 600
// display with the 800 x 600 art: a scroll down stops where the top limit
// sprite reaches the top (answering -10000), a scroll up where the bottom
// limit sprite's lower edge reaches the bottom (10000), the art's own edge
// standing in for a missing limit; a machine shorter than the display
// moves only within it, down until its bottom reaches the display's
// bottom, up until its top reaches the top; the machine stands
// in the middle between its left and right limits of what the chat pane
// leaves, or half the pane to the left without them. The limit pictures
// are 100 x 50.
TEST_F(MachineSetup, PlacementKeepsTheMachineWithinItsLimits) {
  constexpr int16_t kPictures = 12, kNone = -32768;
  ClientApp::writeArchive(app.userData() / "pack12a.sui", 1, 100, 50);
  struct PlaceCase {
    char const* name;
    int16_t top, bottom, left, right;  // design positions; kNone for no such sprite
    bool chat;
    int16_t requestY;
    short x, y;  // the screen offset after
    int answer;
  } const cases[] = {
      {"down_past_the_top", 0, kNone, kNone, kNone, false, 30, 0, 0, -10000},
      {"down_to_the_top_exactly", -30, kNone, kNone, kNone, false, 30, 0, 30, -10000},
      {"down_within_the_top", -100, kNone, kNone, kNone, false, 30, 0, 30, 30},
      {"up_past_the_bottom", kNone, 700, kNone, kNone, false, -200, 0, -150, 10000},
      {"up_within_the_bottom", kNone, 700, kNone, kNone, false, -99, 0, -99, -99},
      {"up_to_the_bottom_exactly", kNone, 700, kNone, kNone, false, -150, 0, -150, 10000},
      {"down_to_the_arts_top_without_a_top_limit", kNone, 700, kNone, kNone, false, 40, 0, 0, -10000},
      {"up_to_the_arts_bottom_without_limits", kNone, kNone, kNone, kNone, false, -40, 0, 0, 10000},
      {"fits_down_within_the_window", 100, 400, kNone, kNone, false, 40, 0, 40, 40},
      {"fits_down_to_the_window_bottom", 100, 400, kNone, kNone, false, 200, 0, 150, -10000},
      {"fits_up_to_the_window_top", 100, 400, kNone, kNone, false, -150, 0, -100, 10000},
      {"between_left_and_right", kNone, kNone, 0, 500, false, 0, 100, 0, 0},
      {"wider_than_the_display", kNone, kNone, 0, 901, false, 0, -100, 0, 0},
      {"only_a_left_limit", kNone, kNone, 50, kNone, false, 0, 0, 0, 0},
      {"beside_the_chat_pane", kNone, kNone, kNone, kNone, true, 0, -110, 0, 0},
      {"between_limits_beside_the_chat_pane", kNone, kNone, 0, 400, true, 0, 40, 0, 0},
  };
  info.online = true;
  drawerHides = true;  // the room beside the drawer: AutomaticArtIsTheLargestThatFitsBesideTheDrawer
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  MachineLayout layout = *server3001.layout;
  bool playing = false;
  for (PlaceCase const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LayoutElement> limits;
    auto limit = [&](int16_t id, int16_t at, uint16_t flag, bool vertical) {
      if (at == kNone) return;
      int16_t x = vertical ? 10 : at, y = vertical ? at : 10;
      limits.push_back(LayoutElement{kPictures, 0, id, 100, x, y, x, y, x, y, uint16_t(0x1 | flag)});
    };
    limit(901, c.top, 0x0100, true);
    limit(902, c.bottom, 0x0200, true);
    limit(903, c.left, 0x2000, false);
    limit(904, c.right, 0x4000, false);
    layout.countA = int16_t(limits.size());
    layout.listA = limits.data();
    if (!playing) {
      playMachine(3001, layout);
      playing = true;
    } else {
      clientModule().sessionFlags |= sfSelectionOutstanding;
      server->send(msgid::SlotsMachineLayout, layout);
      settle();
    }
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    showChatPane(c.chat);
    EXPECT_EQ(placeMachineScreen({0, c.requestY}, 0, 2, false), c.answer);
    EXPECT_EQ(machineScreenOffset(), qSh::qPoint<short>(c.x, c.y));
    for (LayoutElement const& element : limits)
      EXPECT_EQ(findSlotSprite(element.elementId)->getPosition(),
                qSh::qPoint<short>(short(element.xMiddle + c.x), short(element.yMiddle + c.y)))
          << "sprite " << element.elementId;
  }
}

// The display stands where the screen stands: a scroll of the screen moves
// the labels and the layer with the reels, a purge puts them out of sight
// and back; a layout without label words has no pay lines.
TEST_F(MachineSetup, DisplayFollowsTheScreenAndTheLayout) {
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  // A bottom limit sprite below the display makes the machine taller than
  // the window: the view has room to move it up.
  ClientApp::writeArchive(app.userData() / "pack12a.sui", 1, 100, 50);
  MachineLayout layout = *server3001.layout;
  std::vector<LayoutElement> pictures(layout.listA, layout.listA + layout.countA);
  pictures.push_back(LayoutElement{12, 0, 902, 100, 10, 700, 10, 700, 10, 700, uint16_t(0x1 | 0x0200)});
  layout.countA = int16_t(pictures.size());
  layout.listA = pictures.data();
  playMachine(3001, layout);
  PayLineState* payLines = payLineState();
  ASSERT_NE(payLines, nullptr);
  callNative(173, {2});
  ASSERT_NE(payLines->layer(), nullptr);
  qSh::qPoint<short> label = payLines->numberLabel(2)->getPosition();
  qSh::qPoint<short> layer = payLines->layer()->getPosition();
  qSh::qRect<short> reel;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, reel));

  placeMachineScreen({machineScreenOffset().x(), short(machineScreenOffset().y() - 40)}, 0, 2, false);
  qSh::qRect<short> movedReel;
  ASSERT_TRUE(screenObjectBounds(sg::kFirstReelId, movedReel));
  int shift = movedReel.top() - reel.top();
  ASSERT_NE(shift, 0) << "the screen did not move";
  EXPECT_EQ(payLines->numberLabel(2)->getPosition().y(), label.y() + shift);
  EXPECT_EQ(payLines->layer()->getPosition().y(), layer.y() + shift);

  // Native 43 purges screen objects and takes the display out of sight;
  // restoring them brings it back.
  qSh::qPoint<short> origin(0, 0);
  centreOnDisplay(origin, currentArtLetter(), 2);
  int originX = origin.x() + machineScreenOffset().x();
  for (int restore : {0, 1}) {
    poke(machinenatives::kScratch, {restore, sg::kMeterIds[0]});
    callNative(43, {2, int32_t(machinenatives::kScratch)});
    EXPECT_EQ(payLines->numberLabel(2)->getPosition().x(), label.x() - (restore ? 0 : 10000 + originX))
        << "restore " << restore;
  }

  MachineLayout plain = *server3001.layout;
  plain.layoutWord9 = plain.layoutWord10 = 0;
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, plain);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(payLineState(), nullptr);
  EXPECT_EQ(callNative(17, {-1, 0}), 0);
}

// The panel and map stand on the screen from the first set-up; the panel's
// bankroll follows the script's credits, its buttons the client's command,
// and its pin and sound buttons change the player's options.
TEST_F(MachineSetup, NavigationPanelShowsTheBankrollAndTakesItsButtons) {
  installNavigationArt();
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  playMachine(3001, *server3001.layout);
  NavPanel& panel = navigationPanel();
  ASSERT_NE(panel.layer, nullptr);
  ASSERT_NE(navigationMap().layer, nullptr);
  EXPECT_EQ(panel.layer->getPosition().x(), 800 - 40) << "the open drawer ends at the display's right edge";
  ASSERT_NE(panel.bankroll, nullptr);
  ASSERT_NE(panel.bankroll->text(), nullptr);
  EXPECT_STREQ(panel.bankroll->text(), "$1,000.00");

  callNative(16, {10});  // ten credits of 25 cents won
  EXPECT_STREQ(panel.bankroll->text(), "$1,002.50");
  clientModule().vars.set(mvBankrollLow, 500);
  callNative(60, {});
  EXPECT_STREQ(panel.bankroll->text(), "$5.00");
  // The server's player state after a play: the drawer shows its figure.
  SlotsPlayerState played{};
  played.fieldMask = 0x4000000C;
  played.credits = 2498;
  played.bankrollLow = 2502955;
  played.text1 = played.text2 = "";
  server->send(msgid::SlotsPlayerState, played);
  settle();
  EXPECT_STREQ(panel.bankroll->text(), "$25,029.55");

  navPanelCommand(false);
  EXPECT_FALSE(panel.buttons[3]->isEnabled());
  EXPECT_TRUE(panel.buttons[10]->isEnabled()) << "quit always reacts";
  navPanelCommand(true);
  EXPECT_TRUE(panel.buttons[3]->isEnabled());
  // The script's native 238 gives the same command; only bit 0 counts.
  for (auto [word, enabled] : {std::pair{2, false}, {3, true}, {0, false}, {1, true}}) {
    callNative(238, {word});
    EXPECT_EQ(panel.buttons[3]->isEnabled(), enabled) << word;
  }

  CSlotEvHandler& input = *static_cast<CSlotClient*>(client)->inputHandler();
  struct ButtonCase {
    int index;
    bool autoHide, muted;
  };
  for (ButtonCase c : {ButtonCase{0, true, false}, {1, false, false}, {8, false, true}, {7, false, false}}) {
    input.onAppEvent(qSh::qAppEvent(navPanelEvent, reinterpret_cast<void*>(intptr_t(c.index))));
    settle(5);
    EXPECT_EQ(clientModule().player.optionFlagB, c.autoHide) << "button " << c.index;
    if (qSh::qApp::sound) {
      EXPECT_EQ(qSh::qApp::sound->soundDisabled(), c.muted) << "button " << c.index;
    }
  }
  auto const* sent = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->fieldMask, 0x40000040u) << "the sound buttons send the option bits";
}

// Coming back to the machine being played, from a cabinet of the walk or
// with PLAY in the machine dialog, shows the bankroll the client holds in
// the drawer, and the high-pay warning opens (forced outcomes and their
// warning on) when the player state changed with the choice; nothing asks
// for the machine again.
TEST_F(MachineSetup, ComingBackToTheMachineShowsTheBankrollAndTheWarning) {
  installNavigationArt();
  ServerLayout server8119(8119);
  ASSERT_NE(server8119.layout, nullptr);
  playMachine(8119, *server8119.layout);
  NavPanel& panel = navigationPanel();
  ASSERT_NE(panel.bankroll, nullptr);
  ASSERT_STREQ(panel.bankroll->text(), "$1,000.00");
  ClientModule& m = clientModule();
  m.player.forcedOutcomes = m.player.optionFlagA = 1;
  int selections = server->count(msgid::SlotsSelectMachine);

  // A player state that came while the drawer did not show it, and that
  // names no machine (as the server's answers do while the machine dialog
  // is open).
  m.vars.set(mvBankrollLow, 123456);
  m.player.lastMachineId = 0;
  openMachineLobby();
  ASSERT_NE(dialogSlots().lobby, nullptr);
  ASSERT_NE(dialogSlots().lobby->walker(), nullptr);
  clickControl(dialogSlots().lobby->walker()->cabinet(0));
  EXPECT_EQ(dialogSlots().lobby, nullptr);
  EXPECT_STREQ(panel.bankroll->text(), "$1,234.56");
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fieldMask, 0x40000010u);
  EXPECT_EQ(state->lastMachineId, 8119);
  ASSERT_NE(dialogSlots().warning, nullptr);
  clickControl(dialogSlots().warning->getCtl(2));

  openMachineDialog(false);
  ASSERT_NE(dialogSlots().machine, nullptr);
  dialogSlots().machine->getCtl(3)->setText("$2,000.00");
  clickControl(dialogSlots().machine->getCtl(7));
  EXPECT_EQ(dialogSlots().machine, nullptr);
  EXPECT_STREQ(panel.bankroll->text(), "$2,000.00");
  EXPECT_EQ(server->count(msgid::SlotsSelectMachine), selections);
}

// A machine whose script the loader refuses: the screen that was built
// stays with the box "Fatal Error" over it; its OK asks for the player
// state, with which the machine dialog opens, and the session goes on.
// A script shipped under the code's own capitals is the machine's script
// on a file system that tells letter cases apart: the machine is offered
// and its script runs.
TEST_F(MachineSetup, AScriptShippedWithCapitalsIsFound) {
  ServerLayout server1001(1001);
  ASSERT_NE(server1001.layout, nullptr);
  scriptNamedAsShipped = true;
  ASSERT_NE(rowOf(1001)->code, lowerCase(rowOf(1001)->code));
  playMachine(1001, *server1001.layout);
  EXPECT_EQ(dialogSlots().message, nullptr) << "the script did not load";
  EXPECT_NE(readScriptVersion(clientModule().catalogue.front()), 0u);
  EXPECT_EQ(callNative(17, {-1, 0}), 0) << "the script does not run";
}

// A jackpot machine (5000 to 5999) sends the display-mode event itself
// after its set-up, and after the session's first set-up that event stands
// the machine on the display again. Set up again, the machine keeps the
// view the player scrolled to and shows the screen it showed: standing it
// again on the same display changes nothing the player sees.
TEST_F(MachineSetup, AJackpotMachineSetUpAgainKeepsThePlayersView) {
  ServerLayout server5001(5001);
  ASSERT_NE(server5001.layout, nullptr);
  playMachine(5001, *server5001.layout);
  clientModule().client->inputHandler()->scrollView(-30);
  settle();
  qSh::qPoint<short> scrolled = machineScreenOffset();
  auto screen = [&] {
    qSh::qBitmap const& frame = *display().frame();
    std::vector<uint32_t> pixels;
    for (short y = 0; y < frame.getSize().height(); ++y)
      for (short x = 0; x < frame.getSize().width(); ++x) pixels.push_back(frame.getPixel({x, y}).getRGB555());
    return pixels;
  };
  std::vector<uint32_t> before = screen();
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, *server5001.layout);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(machineScreenOffset(), scrolled);
  EXPECT_TRUE(screen() == before) << "the screen changed";
}

// The about box belongs to the machine it was opened over.
TEST_F(MachineSetup, TheNextMachineClosesTheAboutBox) {
  ServerLayout server1001(1001);
  ASSERT_NE(server1001.layout, nullptr);
  playMachine(1001, *server1001.layout);
  showAboutBox(true);
  ASSERT_NE(dialogSlots().about, nullptr);
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, *server1001.layout);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(dialogSlots().about, nullptr);
}

TEST_F(MachineSetup, AScriptThatDoesNotLoadShowsTheBoxThenTheMachineDialog) {
  ServerLayout server1001(1001);
  ASSERT_NE(server1001.layout, nullptr);
  playMachine(1001, *server1001.layout);
  ClientApp::writeFile(app.userData() / rowOf(1001)->groupName / (lowerCase(rowOf(1001)->code) + ".qcb"), "garbage");
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, *server1001.layout);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_NE(findSlotSprite(sg::kFirstReelId), nullptr) << "the screen went";
  CMsgDialog* box = dialogSlots().message;
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->getText(), "Fatal Error");
  EXPECT_EQ(dialogSlots().machine, nullptr);
  int requests = server->count(msgid::SlotsPlayerState);
  box->handleCtlEvent(box, qSh::qDialog::evEnter);
  settle();
  EXPECT_EQ(dialogSlots().message, nullptr);
  ASSERT_EQ(server->count(msgid::SlotsPlayerState), requests + 1);
  server->send(msgid::SlotsPlayerState, fullState(1001, 2500, 25, 100000));
  settle();
  EXPECT_NE(dialogSlots().machine, nullptr);
  EXPECT_NE(clientModule().client, nullptr) << lastCloseReason();
}

// The menu header stands at the display's top right, hidden with the
// machine's sprites that go with it; the layout's window-placed buttons at
// its depth become menu buttons above it, placed against the window's edges,
// and those at any other depth are not built. A second set-up builds them anew.
TEST_F(MachineSetup, MenuHeaderAndItsMenuButtons) {
  constexpr int16_t kStrip = 67;
  ClientApp::writeArchive(app.userData() / "navstrip8.sui", 9, 60, 20);
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  MachineLayout layout = *server3001.layout;
  std::vector<LayoutElement> pictures(layout.listA, layout.listA + layout.countA);
  pictures.push_back(LayoutElement{kStrip, 0, 302, 100, 10, 10, 10, 10, 10, 10, 0x1});
  std::vector<ButtonElement> buttons(layout.listB, layout.listB + layout.countB);
  struct MenuCase {
    int16_t id, depth;
    uint16_t flags;
    int16_t designX, designY;
    bool built;
    short x, y;  // on the 800 x 600 display
  } const cases[] = {
      {310, 31001, 0x0040 | 0x4000 | 0x0100, 700, 30, true, 700, 30},  // right and top edges
      {311, 31001, 0x0040 | 0x4000 | 0x0200, 790, 0, true, 740, 0},    // kept inside the window
      {312, 31001, 0x0040, 100, 50, true, 100, 50},                    // centred on an equal window
      {313, 500, 0x0040 | 0x2000, 10, 10, false, 0, 0},                // another depth: none
  };
  for (MenuCase const& c : cases)
    buttons.push_back(ButtonElement{
        LayoutElement{kStrip, 2, c.id, c.depth, c.designX, c.designY, c.designX, c.designY, c.designX, c.designY,
                      c.flags},
        3, 4});
  layout.countA = int16_t(pictures.size());
  layout.listA = pictures.data();
  layout.countB = int16_t(buttons.size());
  layout.listB = buttons.data();
  for (int setup = 0; setup < 2; ++setup) {
    SCOPED_TRACE(setup == 0 ? "first set-up" : "second set-up");
    if (setup == 0) {
      playMachine(3001, layout);
    } else {
      clientModule().sessionFlags |= sfSelectionOutstanding;
      server->send(msgid::SlotsMachineLayout, layout);
      settle();
      ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    }
    MenuHeader const& header = menuHeader();
    ASSERT_NE(header.sprite, nullptr);
    EXPECT_EQ(header.sprite->getId(), 301u);
    EXPECT_EQ(header.sprite->getPriority(), 31001);
    EXPECT_FALSE(header.sprite->isVisible());
    EXPECT_EQ(header.sprite->getPosition(), qSh::qPoint<short>(800 - 60 - 4, 7));
    ASSERT_NE(findSlotSprite(302), nullptr);
    EXPECT_FALSE(findSlotSprite(302)->isVisible());
    for (MenuCase const& c : cases) {
      auto* button = dynamic_cast<CSlotMenuButton*>(findSlotSprite(c.id));
      EXPECT_EQ(button != nullptr, c.built) << c.id;
      if (!button) continue;
      EXPECT_EQ(button->getPriority(), 31002) << c.id;
      EXPECT_EQ(button->getPosition(), qSh::qPoint<short>(c.x, c.y)) << c.id;
    }
  }
}

// Messages 8024 and 8025 drive the machine's meter: the winner's meter shows
// the prize frozen, the others' restarts at the base and runs and their chat
// pane names the winner; news of another machine changes nothing.
// Machine 3001 with one progressive meter of separate digit pictures,
// which the set-up makes the machine's meter and starts.
class ProgressiveMachine : public MachineSetup {
 protected:
  void playProgressiveMachine() {
    for (char letter : {'6', '8', '1'})
      ClientApp::writeArchive(app.userData() / (std::string("prog") + letter + ".sui"), 7, 16, 200);
    server3001.emplace(3001);
    ASSERT_NE(server3001->layout, nullptr);
    MachineLayout layout = *server3001->layout;
    meter.head = LayoutElement{6, -1, 190, 40, 100, 10, 100, 10, 100, 10, 0x1};
    meter.boxWidthSmall = meter.boxWidthMiddle = meter.boxWidthLarge = 300;
    meter.digitPitchSmall = meter.digitPitchMiddle = meter.digitPitchLarge = 20;
    meter.startValue = 500000;
    layout.countE = 1;
    layout.listE = &meter;
    playMachine(3001, layout);
  }
  std::optional<ServerLayout> server3001;
  ProgressiveBarLayout meter{};
};

TEST_F(ProgressiveMachine, ProgressiveNewsDrivesTheMachinesMeter) {
  info.online = true;
  playProgressiveMachine();
  CProgressiveBar* bar = machineProgressiveMeter();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isRunning());
  showChatPane(true);
  ASSERT_NE(dialogSlots().chat, nullptr);
  auto conversation = [] {
    qSh::qCtl* text = dialogSlots().chat ? dialogSlots().chat->getCtl(11) : nullptr;
    return std::string(text && text->getText() ? text->getText() : "");
  };

  struct NewsCase {
    char const* what;
    int message;
    int16_t machine;
    int32_t base, amount;
    double shown;
    bool running;
  };
  NewsCase const cases[] = {
      {"the winner's prize", msgid::SlotsProgressiveValue, 3001, 250000, 612345, 6123.45, false},
      {"another machine's prize", msgid::SlotsProgressiveValue, 3002, 1, 2, 6123.45, false},
      {"another player's hit", msgid::SlotsJackpotHit, 3001, 250000, 0, 2500.00, true},
      {"another machine's hit", msgid::SlotsJackpotHit, 3002, 7, 0, 2500.00, true},
  };
  for (NewsCase const& c : cases) {
    if (c.message == msgid::SlotsProgressiveValue)
      server->send(c.message, SlotsProgressiveValue{c.machine, 0, c.base, c.amount});
    else
      server->send(c.message, SlotsJackpotHit{c.machine, c.base, "winner"});
    ClientApp::advance(5);
    EXPECT_NEAR(bar->currentValue(qSh::qTimer::getCurTime()), c.shown, 0.02) << c.what;
    EXPECT_EQ(bar->isRunning(), c.running) << c.what;
  }
  EXPECT_EQ(conversation(), "winner hit Jackpot!\n") << "one line, for this machine's hit only";
  // The prize paid belongs to this session: the next one starts without it.
  EXPECT_EQ(clientModule().jackpotPaidCents, std::optional<uint32_t>(612345));
  endSession();
  start(0, 0);
  EXPECT_FALSE(clientModule().jackpotPaidCents.has_value());
}

// Naming the machine to the server sets its meter going again, counting the
// time it stood still (the server's jackpot grew meanwhile); naming none
// stops it.
TEST_F(ProgressiveMachine, NamingTheMachineStartsAndStopsItsMeter) {
  playProgressiveMachine();
  CProgressiveBar* bar = machineProgressiveMeter();
  ASSERT_NE(bar, nullptr);
  bar->countTo(0);
  double const stood = bar->currentValue(qSh::qTimer::getCurTime());
  ClientApp::advance(2000);
  sendMachineField(3001);
  EXPECT_GE(bar->currentValue(qSh::qTimer::getCurTime()), stood + 0.09) << "two seconds at 5 cents a second";
  for (uint16_t machine : {3001, 0}) {
    sendMachineField(machine);
    settle();
    auto const* sent = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->fieldMask, 0x40000010u);
    EXPECT_EQ(sent->lastMachineId, machine);
    EXPECT_EQ(bar->isRunning(), machine != 0) << machine;
  }
}

// While the machine dialog is open over a machine the server holds no
// machine for the player and the machine's meter stands still; closing the
// dialog names the machine again, lets the meter grow and takes away the
// coins of a shower the script had running. The server hears of the
// machine also when the game ends with the dialog open: the next session
// resumes it.
TEST_F(ProgressiveMachine, TheMachineDialogHoldsTheMachineAndClearsTheCoinShower) {
  playProgressiveMachine();
  CProgressiveBar* bar = machineProgressiveMeter();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isRunning());
  for (bool leaving : {false, true}) {
    SCOPED_TRACE(leaving ? "the game ends" : "the dialog closes");
    callNative(67, {5, 500, 20000, sg::kMachineArchive, 0, sg::kMeterIds[sg::credits], sg::kMeterIds[sg::win]});
    ASSERT_EQ(coinShower().size(), 5u);
    openMachineDialog(false);
    ASSERT_NE(dialogSlots().machine, nullptr);
    settle();
    auto const* held = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->fieldMask, 0x40000010u);
    EXPECT_EQ(held->lastMachineId, 0);
    EXPECT_EQ(held->credits, 0) << "every value of the message is 0";
    EXPECT_EQ(held->bankrollLow, 0);
    EXPECT_FALSE(bar->isRunning());
    if (leaving) {
      delete static_cast<gameClient*>(client);
      client = nullptr;
    } else {
      clickControl(dialogSlots().machine->getCtl(4));
      EXPECT_TRUE(bar->isRunning());
    }
    settle();
    EXPECT_EQ(dialogSlots().machine, nullptr);
    EXPECT_TRUE(coinShower().empty());
    auto const* named = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->fieldMask, 0x40000010u);
    EXPECT_EQ(named->lastMachineId, 3001);
  }
}

// The notices of a machine's arrival: the magnifier for the session's
// first machine where the product offers it, else the high-pay warning
// while forced outcomes and their warning are on.
TEST_F(MachineSetup, ArrivalOpensTheNoticesThePlayersOptionsAskFor) {
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  playMachine(3001, *server3001.layout);
  ClientModule& m = clientModule();
  EXPECT_EQ(dialogSlots().magnifier, nullptr);
  EXPECT_EQ(dialogSlots().warning, nullptr);
  struct NoticeCase {
    char const* what;
    uint16_t magnifier, forced, warn;
    uint32_t product;
    bool offeredBefore;
    bool magnifierOpens, warningOpens;
  };
  NoticeCase const cases[] = {
      {"first machine, magnifier product", 1, 1, 1, 0x3E, false, true, false},
      {"first machine, product without magnifier", 1, 1, 1, 0x14C, false, false, true},
      {"magnifier product 0x20", 1, 0, 0, 0x20, false, false, false},
      {"magnifier already offered", 1, 1, 1, 0x3E, true, false, true},
      {"high pay with its warning", 0, 1, 1, 0x3E, false, false, true},
      {"high pay without its warning", 0, 1, 0, 0x3E, false, false, false},
  };
  for (NoticeCase const& c : cases) {
    m.clientFlags &= ~(cfMagnifierOffered | cfHighPayWarned);
    if (c.offeredBefore) m.clientFlags |= cfMagnifierOffered;
    m.player.optionFlagC = c.magnifier;
    m.player.forcedOutcomes = c.forced;
    m.player.optionFlagA = c.warn;
    m.profile.productMask = c.product;
    m.sessionFlags |= sfSelectionOutstanding;
    server->send(msgid::SlotsMachineLayout, *server3001.layout);
    settle();
    ASSERT_NE(m.client, nullptr) << lastCloseReason();
    EXPECT_EQ(dialogSlots().magnifier != nullptr, c.magnifierOpens) << c.what;
    EXPECT_EQ(dialogSlots().warning != nullptr, c.warningOpens) << c.what;
    EXPECT_TRUE(!c.magnifier || (m.clientFlags & cfMagnifierOffered)) << c.what;
    // The player closes them (the magnifier hands over to the warning).
    if (dialogSlots().magnifier) clickControl(dialogSlots().magnifier->getCtl(2));
    if (dialogSlots().warning) clickControl(dialogSlots().warning->getCtl(2));
    ASSERT_EQ(dialogSlots().magnifier, nullptr);
    ASSERT_EQ(dialogSlots().warning, nullptr);
  }
}

// A player who left the art to the game gets the largest art that fits
// what the drawer pinned open leaves of the display, beside the drawer: on
// a 1024 x 768 display the 800 x 600 art, in the middle of the display
// less the drawer's 160 pixels. Unpinned, the drawer hides itself and the
// machine fills the display with its largest art; pinned again, it stands
// beside the drawer again.
TEST_F(MachineSetup, AutomaticArtIsTheLargestThatFitsBesideTheDrawer) {
  ServerLayout server8119(8119);
  ASSERT_NE(server8119.layout, nullptr);
  qSh::qDisplay& display = *qSh::qApp::display;
  display.setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  display.setDisplayMode(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768, true);
  playMachine(8119, *server8119.layout, "681", "automatic", 0);
  ASSERT_EQ(pinnedDrawerWidth(), 160);
  CSlotEvHandler& input = *static_cast<CSlotClient*>(client)->inputHandler();
  struct Case {
    int button;  // -1: as set up; 0 unpins, 1 pins
    char art;
    qSh::qRect<short> cabinet;
  };
  for (Case c :
       {Case{-1, '8', {32, 84, 800, 600}}, Case{0, '1', {0, 0, 1024, 768}}, Case{1, '8', {32, 84, 800, 600}}}) {
    if (c.button >= 0) {
      input.onAppEvent(qSh::qAppEvent(navPanelEvent, reinterpret_cast<void*>(intptr_t(c.button))));
      settle(5);
    }
    EXPECT_EQ(currentArtLetter(), c.art) << c.button;
    qSh::qRect<short> cabinet;
    ASSERT_TRUE(screenObjectBounds(sg::kCabinetId, cabinet));
    EXPECT_EQ(cabinet, c.cabinet) << c.button;
  }
  EXPECT_EQ(clientModule().player.displayLetter, 0) << "the art stays automatic";
}

// A machine with only the 800 x 600 art cannot stand beside the drawer on
// the 800 x 600 display: the drawer stays closed there rather than cover
// its fifth reel and its jackpot meter, and opens under the pointer, the
// player's option still pinned. From 1024 x 768 up it stands beside the
// drawer pinned open.
struct DrawerRoomCase {
  char const* name;
  int sizeCode;
  bool open;
  qSh::qRect<short> cabinet;
};

void PrintTo(DrawerRoomCase const& c, std::ostream* out) { *out << c.name; }

class DrawerRoom : public MachineSetup, public ::testing::WithParamInterface<DrawerRoomCase> {};

TEST_P(DrawerRoom, TheDrawerPinnedOpenNeverCoversTheJackpotMachine) {
  DrawerRoomCase const& c = GetParam();
  qSh::qDisplay& display = *qSh::qApp::display;
  display.setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  display.setDisplayMode(qSh::qDisplay::windowed, c.sizeCode, true);
  ServerLayout server5001(5001);
  ASSERT_NE(server5001.layout, nullptr);
  playMachine(5001, *server5001.layout, "8", {}, 0);
  NavPanel const& panel = navigationPanel();
  ASSERT_NE(panel.layer, nullptr);
  EXPECT_EQ(panel.layer->isOpen(), c.open);
  EXPECT_EQ(panel.pinned, c.open) << "the drawer's own button offers to pin it";
  EXPECT_FALSE(clientModule().player.optionFlagB) << "the player's option stays pinned";
  qSh::qRect<short> cabinet;
  ASSERT_TRUE(screenObjectBounds(sg::kCabinetId, cabinet));
  EXPECT_EQ(cabinet, c.cabinet);
  syncNavigationPreferences();  // as the options dialog's OK does
  EXPECT_EQ(panel.layer->isOpen(), c.open);
}

INSTANTIATE_TEST_SUITE_P(Displays, DrawerRoom,
                         ::testing::Values(DrawerRoomCase{"On800x600", qSh::qDisplay::rez800x600, false, {0, 0, 800, 600}},
                                           DrawerRoomCase{"On1024x768", qSh::qDisplay::rez1024x768, true, {32, 84, 800, 600}}),
                         [](::testing::TestParamInfo<DrawerRoomCase> const& info) { return std::string(info.param.name); });

// The art a jackpot machine took (its only one, 800 x 600) does not stay
// for the next machine: art the player left to the game is chosen afresh,
// the largest that stands beside the drawer pinned open.
TEST_F(MachineSetup, TheAutomaticArtIsChosenAfreshForEveryMachine) {
  ServerLayout server1001(1001);
  ASSERT_NE(server1001.layout, nullptr);
  playMachine(1001, *server1001.layout, "68", "afresh", 0);
  ASSERT_EQ(currentArtLetter(), '6');
  clientModule().vars.set(mvArtLetter, uint32_t('8'));  // as machine 5001 leaves it
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, *server1001.layout);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(currentArtLetter(), '6');
  ASSERT_NE(navigationPanel().layer, nullptr);
  EXPECT_TRUE(navigationPanel().layer->isOpen());
}

// On a 1024 x 768 display a new player meets the classic machine and the
// bonus board machine in the 800 x 600 art beside the drawer pinned open,
// on the backdrop.
class BesideThePinnedDrawer : public MachineSetup, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BesideThePinnedDrawer, OnTheLargerDisplayTheMachineTakesTheArtThatFitsThere) {
  qSh::qDisplay& display = *qSh::qApp::display;
  display.setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  display.setDisplayMode(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768, true);
  ServerLayout shown(GetParam());
  ASSERT_NE(shown.layout, nullptr);
  playMachine(GetParam(), *shown.layout, "681", {}, 0);
  EXPECT_EQ(currentArtLetter(), '8');
  expectScreen(("beside_drawer_1024_" + std::to_string(GetParam())).c_str());
}

INSTANTIATE_TEST_SUITE_P(Machines, BesideThePinnedDrawer, ::testing::Values(1001u, 8027u));

// Seated on the 1024 x 768 display, the player goes to the machine lobby or
// opens the options (the drawer's buttons, which ask the server for the
// state first): the casino's picture behind them covers the whole display,
// with the backdrop round it, and nothing of the machine's screen (line
// labels, buttons, the drawer) shows. The machine lobby opened on the
// 800 x 600 display and then taken to 1024 x 768 (as its OPTIONS do) looks
// the same.
struct OverTheMachineCase {
  char const* name;
  uint32_t native;  // the script's call that asks for the dialog
  bool sizeChangedWhileOpen;
  char const* golden;
};

class DialogOverTheMachine : public MachineSetup, public ::testing::WithParamInterface<OverTheMachineCase> {};

TEST_P(DialogOverTheMachine, CoversTheWholeDisplay) {
  OverTheMachineCase const& c = GetParam();
  qSh::qDisplay& display = *qSh::qApp::display;
  display.setAppCaps(qSh::qDisplay::rez800x600 | qSh::qDisplay::rez1024x768);
  if (!c.sizeChangedWhileOpen) display.setDisplayMode(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768, true);
  ServerLayout shown(8027);
  ASSERT_NE(shown.layout, nullptr);
  playMachine(8027, *shown.layout, "681", {}, 0);
  callNative(c.native, {});
  SlotsPlayerState answer = fullState(0, 2500, 25, 100000);  // all but the machine, as asked
  answer.fieldMask = 0x4000FFEF;
  answer.optionBits = 7;
  server->send(msgid::SlotsPlayerState, answer);
  settle();
  ASSERT_TRUE(dialogSlots().lobby || dialogSlots().options) << "no dialog opened";
  if (c.sizeChangedWhileOpen) {
    display.setDisplayMode(qSh::qDisplay::windowed, qSh::qDisplay::rez1024x768, true);
    settle();
  }
  expectScreen(c.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DialogOverTheMachine,
    ::testing::Values(OverTheMachineCase{"MachineLobby", 239, false, "machine_lobby_1024_over_8027"},
                      OverTheMachineCase{"Options", 54, false, "options_1024_over_8027"},
                      OverTheMachineCase{"MachineLobbyThenLarger", 239, true, "machine_lobby_1024_over_8027"}),
    [](::testing::TestParamInfo<OverTheMachineCase> const& info) { return std::string(info.param.name); });

// On the 800 x 600 display with the drawer pinned open the 640 x 480 art
// stands at the display's left, in the middle of its height; the player's
// switch to the 800 x 600 art fills the display (the drawer then covers
// its corner, the art being too wide to stand beside it), and back again:
// each art stands where it belongs, none scrolled by the other's place.
// (The classic machine's layout asks for no shift of its own beyond the
// middle of the display.)
TEST_F(MachineSetup, SwitchedArtStandsWhereItsOwnArtBelongs) {
  ServerLayout server1001(1001);
  ASSERT_NE(server1001.layout, nullptr);
  playMachine(1001, *server1001.layout, "68", "switching", 0);
  ASSERT_EQ(pinnedDrawerWidth(), 160);
  struct Case {
    char chosen;  // 0: as set up
    char art;
    qSh::qRect<short> cabinet;
  };
  for (Case c : {Case{0, '6', {0, 60, 640, 480}}, Case{'8', '8', {0, 0, 800, 600}}, Case{'6', '6', {0, 60, 640, 480}},
                 Case{'8', '8', {0, 0, 800, 600}}}) {
    if (c.chosen) switchArtVariant(c.chosen, true, true);
    EXPECT_EQ(currentArtLetter(), c.art) << c.chosen;
    qSh::qRect<short> cabinet;
    ASSERT_TRUE(screenObjectBounds(sg::kCabinetId, cabinet));
    EXPECT_EQ(cabinet, c.cabinet) << "after choosing " << (c.chosen ? c.chosen : '0');
  }
}

// The two buttons that the script names as its art switch offer only the
// art the machine has: the larger-art button on '6' art of a machine with
// '8' art, the smaller-art button on '8' art of a machine with '6' art.
// The player's switch, the next set-up of the machine and the script's
// own switch each set them so.
struct ArtSwitchCase {
  char const* name;
  char const* installed;   // the machine's art variants
  char chosen;             // the art the player chooses
  bool larger, smaller;    // the buttons' states on that art
  int direction;           // the script's switch: 1 to larger art, -1 to smaller
  char shown;              // the art after the script's switch
  bool largerAfter, smallerAfter;
};

void PrintTo(ArtSwitchCase const& c, std::ostream* out) { *out << c.name; }

class ArtSwitchButtons : public MachineSetup, public ::testing::WithParamInterface<ArtSwitchCase> {};

TEST_P(ArtSwitchButtons, OfferOnlyTheArtTheMachineHas) {
  constexpr int16_t kLarger = sg::kButtonIds[sg::options], kSmaller = sg::kButtonIds[sg::machines];
  ArtSwitchCase const& c = GetParam();
  // Automatic art is then the display's own.
  drawerHides = true;
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  playMachine(3001, *server3001.layout, c.installed, "artswitch");
  auto expectButtons = [&](char letter, bool larger, bool smaller, char const* when) {
    EXPECT_EQ(currentArtLetter(), letter) << when;
    ASSERT_NE(findSlotSprite(kLarger), nullptr) << when;
    ASSERT_NE(findSlotSprite(kSmaller), nullptr) << when;
    EXPECT_EQ(findSlotSprite(kLarger)->isEnabled(), larger) << when;
    EXPECT_EQ(findSlotSprite(kSmaller)->isEnabled(), smaller) << when;
  };
  callNative(73, {0, kLarger, kSmaller});
  switchArtVariant(c.chosen, true, true);
  expectButtons(c.chosen, c.larger, c.smaller, "after the player's choice");

  // The machine laid out again: its new buttons are set before its script runs.
  clientModule().sessionFlags |= sfSelectionOutstanding;
  server->send(msgid::SlotsMachineLayout, *server3001.layout);
  settle();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  expectButtons(c.chosen, c.larger, c.smaller, "after the next set-up");

  callNative(73, {c.direction, kLarger, kSmaller});
  expectButtons(c.shown, c.largerAfter, c.smallerAfter, "after the script's switch");
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ArtSwitchButtons,
    ::testing::Values(ArtSwitchCase{"small_to_large", "68", '6', true, false, 1, '8', false, true},
                      ArtSwitchCase{"large_to_small", "68", '8', false, true, -1, '6', true, false},
                      ArtSwitchCase{"largest_to_large", "681", '1', false, false, -1, '8', false, true},
                      // Larger than '8' art is not offered: the switch keeps '8' and the
                      // buttons show what it offers again.
                      ArtSwitchCase{"large_asks_larger", "68", '8', false, true, 1, '8', false, true},
                      ArtSwitchCase{"only_large", "8", '8', false, false, -1, '8', false, false},
                      ArtSwitchCase{"only_small", "6", '6', false, false, 1, '6', false, false}),
    [](::testing::TestParamInfo<ArtSwitchCase> const& info) { return std::string(info.param.name); });

// A script may end the session from any event, also one that a reel's
// tick fires, or a native inside another of the script's runs (native 196
// stops the reels at once, each firing its stop): the session ends once
// the main loop is back, never under the reel or the run that fired the
// event, which the client's end deletes.
struct ScriptEndCase {
  char const* name;
  bool stoppedByNative;
};
void PrintTo(ScriptEndCase const& c, std::ostream* out) { *out << c.name; }

class ScriptEndsSession : public MachineSetup, public ::testing::WithParamInterface<ScriptEndCase> {};

TEST_P(ScriptEndsSession, WhenAReelStopsTheClientEndsFromTheMainLoop) {
  // Reel 1's stop (event 14, code 1), which reel 0's tick fires, calls
  // native 53, which ends the session.
  scriptHandlers = ".bind 14 1 2000\n.function 2000\n    call client.53\n    ret\n.end\n";
  ServerLayout server3001(3001);
  ASSERT_NE(server3001.layout, nullptr);
  playMachine(3001, *server3001.layout);
  for (int32_t reel = 0; reel < 5; ++reel) callNative(37, {reel, 600, 30, 3, 0});
  ASSERT_GT(spinningReelCount(), 0);
  if (GetParam().stoppedByNative) callNative(196, {});
  else settle(3000);
  settle(5);
  EXPECT_EQ(clientModule().client, nullptr);
  EXPECT_EQ(lobby.closed.size(), 1u);
  EXPECT_EQ(lastCloseReason(), "the script ended the session");
  client = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Stops, ScriptEndsSession,
                         ::testing::Values(ScriptEndCase{"by_the_reels_tick", false},
                                           ScriptEndCase{"by_a_native", true}),
                         [](::testing::TestParamInfo<ScriptEndCase> const& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

#endif

}  // namespace machine_setup_test
