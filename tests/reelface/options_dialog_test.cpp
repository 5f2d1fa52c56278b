// The options dialog and the small notices as the player meets them: the
// options open from the lobby's button once the server answers, OK sends
// the option fields (message 8032), Cancel and Escape change nothing; the
// message box, the high-pay warning and the screen-size notice.

#include <gtest/gtest.h>

#include <utility>

#include "dialogTestSupport.h"
#include "machineLobby.h"
#include "messageDialogs.h"
#include "optionsDialog.h"
#include "qSound.h"
#include "suitcaseLoader.h"

namespace options_dialog_test {

using namespace reelfaceNS;

namespace {

class OptionsDialog : public DialogSession {
 protected:
  CSlotOptionsDlg* options() const { return dialogSlots().options; }
  // The lobby's Options button asks the server for the state; its answer opens the dialog.
  void openFromLobby() {
    start(0, 0);
    ASSERT_NE(dialogSlots().lobby, nullptr);
    clickControl(dialogSlots().lobby->getCtl(3));
    auto const* request = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->fieldMask, 0x8000FFEFu);
    EXPECT_EQ(options(), nullptr);
    SlotsPlayerState answer = fullState(0, 0, 25, 10000);
    answer.fieldMask = 0x4000FFEF;
    answer.optionBits = 7;
    answer.optionChoice = 1;
    server->send(msgid::SlotsPlayerState, answer);
    settle();
    ASSERT_NE(options(), nullptr);
  }
  bool selected(unsigned long id) const { return options()->getCtl(id)->isSelected(); }
};

TEST_F(OptionsDialog, OpensWithThePlayersOptionsOverTheHiddenLobby) {
  openFromLobby();
  EXPECT_FALSE(dialogSlots().lobby->isVisible());
  for (unsigned long id : {19ul, 20ul, 17ul, 13ul, 15ul, 10ul, 3ul, 9ul}) EXPECT_TRUE(selected(id)) << id;
  for (unsigned long id : {18ul, 12ul, 14ul, 16ul, 11ul, 1ul, 8ul}) EXPECT_FALSE(selected(id)) << id;
  expectScreen("options_dialog");
}

// A sound manager with no output to play on, as on a machine without a
// sound device: it takes nothing.
class noOutputSoundMgr : public qSh::qSoundMgr {
 public:
  bool internalPlay(qSh::qSoundObj*, bool, int32_t, qSh::qSndPlayParms const&) override { return false; }
  bool isPlaying(int32_t) override { return false; }
  void stop(int32_t) override {}
  void pause(int32_t, bool) override {}
  void setParms(int32_t, qSh::qSndPlayParms const&) override {}
  bool anyPlaying() override { return false; }
  void stopAll() override {}
  int32_t currentStreamId() override { return 0; }
  bool setup() override { return false; }
};

// Without a sound output the sound choices show as unavailable, say why and
// keep the player's settings; OK sends them as they were.
TEST_F(OptionsDialog, WithoutASoundOutputTheSoundChoicesAreUnavailable) {
  noOutputSoundMgr silent;
  qSh::qSoundMgr* saved = std::exchange(qSh::qApp::sound, &silent);
  openFromLobby();
  if (!HasFatalFailure()) {
    for (unsigned long id : {17ul, 18ul, 19ul, 20ul}) EXPECT_FALSE(options()->getCtl(id)->isEnabled()) << id;
    for (unsigned long id : {17ul, 19ul, 20ul}) EXPECT_TRUE(selected(id)) << id;
    EXPECT_STREQ(options()->getCtl(40)->getText(), "Sound: no sound output");
    clickControl(options()->getCtl(36));
    auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
    EXPECT_NE(state, nullptr);
    if (state) {
      EXPECT_EQ(state->optionBits, 7);
    }
  }
  closeClientDialogs();
  qSh::qApp::sound = saved;
}

TEST_F(OptionsDialog, OkSendsTheReelStopSoundOffAndFastReels) {
  openFromLobby();
  clickControl(options()->getCtl(20));
  clickControl(options()->getCtl(14));
  EXPECT_TRUE(selected(14));
  EXPECT_FALSE(selected(15));
  clickControl(options()->getCtl(36));
  EXPECT_EQ(options(), nullptr);
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fieldMask, 0x400003C0u);
  EXPECT_EQ(state->optionBits, 5);
  EXPECT_EQ(state->optionChoice, 2);
  EXPECT_EQ(clientModule().player.optionBits, 5);
  EXPECT_EQ(clientModule().player.optionChoice, 2);
  ASSERT_NE(dialogSlots().lobby, nullptr);
  EXPECT_TRUE(dialogSlots().lobby->isVisible());
}

TEST_F(OptionsDialog, CancelAndEscapeChangeNothingNotEvenTheMute) {
  openFromLobby();
  int sent = server->count(msgid::SlotsPlayerState);
  clickControl(options()->getCtl(18));
  EXPECT_FALSE(options()->getCtl(19)->isEnabled());
  clickControl(options()->getCtl(34));
  EXPECT_EQ(options(), nullptr);
  EXPECT_FALSE(qSh::qApp::sound->soundDisabled());
  clientModule().sessionFlags |= sfOpenOptions;
  openOptionsDialog();
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_EQ(options(), nullptr);
  EXPECT_EQ(server->count(msgid::SlotsPlayerState), sent);
}

TEST_F(OptionsDialog, TurningTheWarningOnInHighPayModeOpensIt) {
  openFromLobby();
  clickControl(options()->getCtl(12));
  clickControl(options()->getCtl(8));
  clickControl(options()->getCtl(36));
  ASSERT_NE(dialogSlots().warning, nullptr);
  EXPECT_TRUE(clientModule().clientFlags & cfHighPayWarned);
  expectScreen("high_pay_warning");
  // Ticking "don't show" turns the warning off and tells the server.
  qSh::qCtl* box = dialogSlots().warning->getCtl(1);
  qSh::qPoint<short> tick(short(box->getBounds().left() + 8), short(box->getBounds().top() + 10));
  box->parentToDisplay(tick);
  click(tick.x(), tick.y());
  EXPECT_TRUE(box->isSelected());
  clickControl(dialogSlots().warning->getCtl(2));
  EXPECT_EQ(dialogSlots().warning, nullptr);
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  EXPECT_EQ(state->fieldMask, 0x40000100u);
  EXPECT_EQ(state->optionFlagA, 0);
}

// The server keeps a wallet for each high-pay mode and plays from the other
// one as soon as the mode changes: OK asks for that wallet's credits and
// bankroll right after the options, and the answer is what the meters
// show. OK without a change of mode asks for nothing more.
TEST_F(OptionsDialog, ChangingTheHighPayModeShowsTheOtherWallet) {
  info.online = true;
  openFromLobby();
  struct Row {
    unsigned long button;  // 12 high pay on, 13 off
    bool asks;
    int32_t credits, bankroll, practiceBankroll;
    uint32_t shownBankroll;
  } const rows[] = {
      {12, true, 433, 250000, 900000, 900000},
      {12, false, 0, 0, 0, 900000},
      {13, true, 417, 250000, 900000, 250000},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.button == 12 ? "high pay on" : "high pay off");
    if (!options()) {
      clientModule().sessionFlags |= sfOpenOptions;
      openOptionsDialog();
    }
    ASSERT_NE(options(), nullptr);
    int sent = server->count(msgid::SlotsPlayerState);
    clickControl(options()->getCtl(row.button));
    clickControl(options()->getCtl(36));
    EXPECT_EQ(server->count(msgid::SlotsPlayerState), sent + (row.asks ? 2 : 1));
    if (!row.asks) continue;
    EXPECT_EQ(server->last<SlotsPlayerState>(msgid::SlotsPlayerState)->fieldMask, 0x8000000Cu);
    SlotsPlayerState answer{};
    answer.fieldMask = 0x4000000C;
    answer.credits = row.credits;
    answer.bankrollLow = row.bankroll;
    answer.altBankrollLow = row.practiceBankroll;
    answer.text1 = "";
    answer.text2 = "";
    server->send(msgid::SlotsPlayerState, answer);
    settle();
    EXPECT_EQ(clientModule().vars.get(mvCredits), uint32_t(row.credits));
    EXPECT_EQ(clientModule().vars.get(mvBankrollLow), row.shownBankroll);
  }
}

int callbacks = 0;
void countCallback() { ++callbacks; }

TEST_F(OptionsDialog, MessageBoxShowsOnlyItsLinesAndRunsItsCallbackAfterOk) {
  start(0, 0);
  callbacks = 0;
  showMessageBox("Note", nullptr, "Only the second line.", nullptr, nullptr, &countCallback);
  settle();
  CMsgDialog* box = dialogSlots().message;
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->getCtl(1)->isVisible());
  EXPECT_TRUE(box->getCtl(2)->isVisible());
  EXPECT_FALSE(box->getCtl(3)->isVisible());
  expectScreen("message_box");
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_EQ(dialogSlots().message, nullptr);
  EXPECT_EQ(callbacks, 0);
  showMessageBox("Note", "One", nullptr, nullptr, nullptr, &countCallback);
  settle();
  clickControl(dialogSlots().message->getCtl(4));
  EXPECT_EQ(dialogSlots().message, nullptr);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(OptionsDialog, TheScreenSizeNoticeHandsOverToTheWarning) {
  start(0, 0);
  new CMagnifyDlg(*loadSuitcase(nullptr, 55), true);
  settle();
  ASSERT_NE(dialogSlots().magnifier, nullptr);
  expectScreen("magnifier_notice");
  clickControl(dialogSlots().magnifier->getCtl(2));
  EXPECT_EQ(dialogSlots().magnifier, nullptr);
  EXPECT_NE(dialogSlots().warning, nullptr);
}

}  // namespace

}  // namespace options_dialog_test
