// The player's keys and mouse on the machine screen, typed and clicked
// through the headless display's input path, as the machine's script meets
// them: the key numbers of its key events with their Control and Shift
// bits, the input claim before every key and button, the pointer's moves,
// and the arrow keys that scroll the view instead, as far as the machine's
// edges let them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogTestSupport.h"
#include "machineScreen.h"
#include "navPanel.h"
#include "navigation.h"
#include "screenPlacement.h"
#include "sessionTestSupport.h"

namespace input_handler_test {

using namespace reelfaceNS;

namespace {

constexpr uint16_t kMachine = 8101;
constexpr uint32_t kLastClass = 800, kLastCode = 804, kEvents = 808, kClaims = 812, kLeftPresses = 816;

// Function 2 notes the event it was started for and counts it; function 3
// counts the input claims (class 27) that come before keys and buttons,
// function 4 the left button's presses (2, 168).
std::string inputScript() {
  std::string text = ".bind 27 0 3\n.bind 1 168 2\n.bind 2 168 4\n";
  for (int code : {0x0D, 0x1B, 0x20, 0x37, 0x41, 0x141, 0x241, 0x341, 0xC9, 0xD1, 0xDC, 0xDD, 0xDE, 0xDF, 0, 0x100})
    text += ".bind 11 " + std::to_string(code) + " 2\n";
  return text +
         ".function 0\n    pushfill 136 4 0\n    pushfill 5 4 0\n    call client.0\n    ret\n.end\n"
         ".function 2\n    mov u32 [g:800], u32 [arg:1]\n    mov u32 [g:804], u32 [arg:2]\n"
         "    inc u32 [g:808]\n    ret\n.end\n"
         ".function 3\n    inc u32 [g:812]\n    ret\n.end\n"
         ".function 4\n    inc u32 [g:816]\n    ret\n.end\n";
}

class InputHandler : public DialogSession {
 protected:
  void SetUp() override {
    DialogSession::SetUp();
    if (HasFatalFailure()) return;
    // The 640 x 480 art in the middle of the 800 x 600 window: the view
    // has 60 pixels to move it up or down.
    app.installMachine("VantrelSlots", "n" + std::to_string(kMachine), "6", assembleForTest(inputScript()));
    start(kMachine, 100);
    ASSERT_TRUE(clientModule().sessionFlags & sfSelectionOutstanding);
    sendLayout();
    ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
    ASSERT_NE(clientModule().script, nullptr);
  }
  void sendLayout() {
    MachineLayout layout = emptyLayout(int16_t(kMachine));
    layout.layoutWord6 = kArtMiddle;
    clientModule().sessionFlags |= sfSelectionOutstanding;
    server->send(msgid::SlotsMachineLayout, layout);
    settle();
  }
  static constexpr int16_t kArtMiddle = 60, kRoom = 60;
  // The machine's stored scroll, the first or second of the player's two
  // as the machine's catalogue flags choose.
  static int16_t& storedScroll() {
    bool usesA = currentMachineRow()->flags & cgViewOffsetA;
    return usesA ? clientModule().player.clientValueA : clientModule().player.clientValueB;
  }
  void typeKeys(qSh::qKbdEvent::qVirtkey key, qSh::qEvent::keyQualState qualifiers, int times) {
    for (int i = 0; i < times; ++i) {
      display().typeKey(true, key, {}, qualifiers);
      display().typeKey(false, key, {}, qualifiers);
    }
    settle(20);
  }
  static uint32_t global(uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, clientModule().script->globalBlock()->bytes.get() + offset, 4);
    return value;
  }
};

TEST_F(InputHandler, KeysReachTheScriptAsTheirKeyNumbers) {
  using K = qSh::qKbdEvent;
  using Q = qSh::qEvent;
  struct Row {
    char const* what;
    K::qVirtkey key;
    Q::keyQualState qualifiers;
    uint32_t code;
  } const rows[] = {
      {"Enter", K::vkReturn, Q::kqNone, 0x0D},
      {"Escape", K::vkEscape, Q::kqNone, 0x1B},
      {"Space", K::vkSpace, Q::kqNone, 0x20},
      {"7", K::qVirtkey(K::vk0 + 7), Q::kqNone, 0x37},
      {"A", K::vkA, Q::kqNone, 0x41},
      {"Control A", K::vkA, Q::kqControl, 0x141},
      {"Shift A", K::vkA, Q::kqShift, 0x241},
      {"Control Shift A", K::vkA, Q::keyQualState(Q::kqControl | Q::kqShift), 0x341},
      {"F1", K::vkF1, Q::kqNone, 0xC9},
      {"F9", K::qVirtkey(K::vkF1 + 8), Q::kqNone, 0xD1},
      {"Home", K::vkHome, Q::kqNone, 0xDC},
      {"End", K::vkEnd, Q::kqNone, 0xDD},
      {"Page Up", K::vkPageUp, Q::kqNone, 0xDE},
      {"Page Down", K::vkPageDown, Q::kqNone, 0xDF},
      {"F10, a key without a number", K::qVirtkey(K::vkF1 + 9), Q::kqNone, 0},
      {"Control Tab", K::vkTab, Q::kqControl, 0x100},
  };
  for (Row const& row : rows) {
    uint32_t events = global(kEvents), claims = global(kClaims);
    display().typeKey(true, row.key, {}, row.qualifiers);
    display().typeKey(false, row.key, {}, row.qualifiers);
    settle(20);
    EXPECT_EQ(global(kEvents), events + 1) << row.what << ": one event, on the key going down";
    EXPECT_EQ(global(kClaims), claims + 1) << row.what;
    EXPECT_EQ(global(kLastClass), 11u) << row.what;
    EXPECT_EQ(global(kLastCode), row.code) << row.what;
  }
}

TEST_F(InputHandler, ArrowKeysScrollTheViewByTheirStep) {
  using K = qSh::qKbdEvent;
  using Q = qSh::qEvent;
  struct Row {
    K::qVirtkey key;
    Q::keyQualState qualifiers;
    int step;
  } const rows[] = {
      {K::vkUp, Q::kqNone, 1},
      {K::vkDown, Q::kqNone, -1},
      {K::vkUp, Q::kqControl, 10},
      {K::vkDown, Q::keyQualState(Q::kqControl | Q::kqAlt), -50},
  };
  // The machine's catalogue flags choose which of the player's two stored
  // scrolls is its own.
  bool usesA = currentMachineRow()->flags & cgViewOffsetA;
  int16_t& scroll = usesA ? clientModule().player.clientValueA : clientModule().player.clientValueB;
  for (Row const& row : rows) {
    int16_t before = scroll;
    uint32_t events = global(kEvents), claims = global(kClaims);
    display().typeKey(true, row.key, {}, row.qualifiers);
    display().typeKey(false, row.key, {}, row.qualifiers);
    settle(20);
    EXPECT_EQ(scroll, before + row.step) << "step " << row.step;
    auto const* sent = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->fieldMask, usesA ? 0x40001000u : 0x40002000u) << "step " << row.step;
    EXPECT_EQ(usesA ? sent->clientValueA : sent->clientValueB, before + row.step) << "step " << row.step;
    EXPECT_EQ(global(kEvents), events) << "an arrow key is no event of the script";
    EXPECT_EQ(global(kClaims), claims);
  }
}

// The arrow keys move a machine that fits the window only within it: its
// top stops at the window's top, its bottom at the window's bottom, however
// often a key is pressed, and the player's stored scroll (and the value the
// server keeps) is where the view stopped. Away from the set-up's place the
// map is there to bring the view back; at that place it is greyed.
TEST_F(InputHandler, TheKeysKeepAMachineThatFitsWithinTheWindow) {
  using K = qSh::qKbdEvent;
  using Q = qSh::qEvent;
  Q::keyQualState const control = Q::kqControl, controlAlt = Q::keyQualState(Q::kqControl | Q::kqAlt);
  struct Press {
    K::qVirtkey key;
    Q::keyQualState qualifiers;
    int times;
  };
  struct Row {
    char const* what;
    std::vector<Press> presses;
    int16_t offset;  // the machine's vertical offset from its place in the middle
  } const rows[] = {
      {"Control Up 3 times and Control Alt Up 5 times", {{K::vkUp, control, 3}, {K::vkUp, controlAlt, 5}}, kRoom},
      {"and 8 more", {{K::vkUp, control, 3}, {K::vkUp, controlAlt, 5}, {K::vkUp, controlAlt, 8}}, kRoom},
      {"Up 61 times", {{K::vkUp, Q::kqNone, 61}}, kRoom},
      {"Control Alt Down 13 times", {{K::vkDown, controlAlt, 13}}, -kRoom},
      {"Down past the top and Up 10", {{K::vkDown, controlAlt, 2}, {K::vkUp, control, 1}}, -kRoom + 10},
  };
  bool usesA = currentMachineRow()->flags & cgViewOffsetA;
  ASSERT_EQ(machineScreenOffset().y(), 0) << "the set-up places the art in the middle";
  EXPECT_FALSE(navigationMap().buttons[0]->isEnabled()) << "a machine in its place needs no map";
  for (Row const& row : rows) {
    SCOPED_TRACE(row.what);
    placeForViewOffset(0);
    for (Press const& press : row.presses) typeKeys(press.key, press.qualifiers, press.times);
    EXPECT_EQ(machineScreenOffset().y(), row.offset);
    EXPECT_EQ(storedScroll(), row.offset);
    auto const* sent = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(usesA ? sent->clientValueA : sent->clientValueB, row.offset) << "the value the server keeps";
    for (NavMapButton const* button : navigationMap().buttons) EXPECT_TRUE(button->isEnabled());
  }
  // The map's step down brings the machine back toward its place.
  navigationMap().buttons[4]->post();
  settle(20);
  EXPECT_EQ(machineScreenOffset().y(), -kRoom + 10 + 25);
}

// A scroll the server kept from an earlier session, or from a machine
// that had the room, is clamped when it is applied: with the player state
// and at the machine's set-up (as after NEXT).
TEST_F(InputHandler, AStoredScrollBeyondTheMachinesEdgeIsClamped) {
  bool usesA = currentMachineRow()->flags & cgViewOffsetA;
  SlotsPlayerState state{};
  state.fieldMask = psHasValues | (usesA ? psClientValueA : psClientValueB);
  (usesA ? state.clientValueA : state.clientValueB) = 680;
  server->send(msgid::SlotsPlayerState, state);
  settle();
  EXPECT_EQ(machineScreenOffset().y(), kRoom);
  EXPECT_EQ(storedScroll(), kRoom);

  storedScroll() = -680;
  sendLayout();
  ASSERT_NE(clientModule().client, nullptr) << lastCloseReason();
  EXPECT_EQ(machineScreenOffset().y(), -kRoom);
  EXPECT_EQ(storedScroll(), -kRoom);
}

TEST_F(InputHandler, ButtonsClaimTheInputAndTheScriptFollowsThePointer) {
  display().moveMouse({300, 200});
  settle(20);
  EXPECT_EQ(global(kLastClass), 1u) << "a move is event (1, 168)";
  EXPECT_EQ(global(kLastCode), 168u);
  using M = qSh::qMouseEvent;
  struct Row {
    M::mouseEvType down, up;
    uint32_t leftPresses;  // (2, 168) only for the left button
  } const rows[] = {{M::rightDown, M::rightUp, 0}, {M::middleDown, M::middleUp, 0}, {M::leftDown, M::leftUp, 1}};
  for (Row const& row : rows) {
    uint32_t claims = global(kClaims), presses = global(kLeftPresses);
    display().pressButton(row.down);
    settle(5);
    display().pressButton(row.up);
    settle(20);
    EXPECT_EQ(global(kClaims), claims + 1) << "button " << int(row.down);
    EXPECT_EQ(global(kLeftPresses), presses + row.leftPresses) << "button " << int(row.down);
  }
}

}  // namespace

}  // namespace input_handler_test
