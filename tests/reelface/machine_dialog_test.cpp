// The machine dialog as the player meets it: the list with favourite
// marks and type-ahead, the coin value, coins in and bankroll, PLAY and
// its failure texts, and what reaches the server.

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogTestSupport.h"
#include "machineDialog.h"
#include "machineLobby.h"
#include "messageDialogs.h"
#include "qBitmap.h"
#include "qComboCtl.h"
#include "qEnhEditCtl.h"
#include "qNumEdit.h"

namespace machine_dialog_test {

using namespace reelfaceNS;

namespace {

TEST(BankrollText, TypedCharactersAreFiltered) {
  EXPECT_EQ(filterBankrollText("$1x2,5.00"), "$12,5.00");
  EXPECT_EQ(filterBankrollText("12$3"), "123");
}

TEST(BankrollText, Parses) {
  struct Case {
    char const* text;
    MoneyHalves money;
  };
  for (Case c : {Case{"$ 1,234.5", {123450, 0}}, {"1234.50", {123450, 0}}, {"$1234", {123400, 0}}, {"$12a", {0, 0}},
                 {"$25,000,000.00", {500000000, 2}}, {"", {0, 0}}, {"$", {0, 0}}, {"abc", {0, 0}}, {"$0.07", {7, 0}}})
    EXPECT_EQ(parseBankrollText(c.text), c.money) << c.text;
}

TEST(BankrollText, ComparesByDigits) {
  EXPECT_GT(compareAmountTexts("$9.99", "$10.00"), 0);
  EXPECT_LT(compareAmountTexts("$20.00", "$10.00"), 0);
  EXPECT_EQ(compareAmountTexts("$1,000.00", "100000"), 0);
}

class MachineDialog : public DialogSession {
 protected:
  CMachineDlg* dialog() const { return dialogSlots().machine; }
  void openFromLobby() {
    start(0, 0);
    ASSERT_NE(dialogSlots().lobby, nullptr);
    clickControl(dialogSlots().lobby->getCtl(1));
    ASSERT_NE(dialog(), nullptr);
  }
  qSh::qNumEdit* coinsIn() const { return dynamic_cast<qSh::qNumEdit*>(dialog()->getCtl(5)); }
  void typeCoinsIn(int value) {
    coinsIn()->setValue(value);
    settle(5);
  }
  // Types the coins in on the keyboard, as the player does.
  void typeCoinsInKeys(std::string const& digits) {
    coinsIn()->grabFocus();
    key(qSh::qKbdEvent::vkEnd);
    for (int i = 0; i < 6; ++i) key(qSh::qKbdEvent::vkBackspace);
    for (char d : digits) typeCharacter(qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vk0 + (d - '0')), d);
  }
  // A key whose press types a character.
  static void typeCharacter(qSh::qKbdEvent::qVirtkey k, char typed) {
    display().typeKey(true, k, std::string(1, typed));
    display().typeKey(false, k);
    settle(5);
  }
  std::string line(int id) const {
    CMsgDialog* box = dialogSlots().message;
    qSh::qCtl* ctl = box ? box->getCtl(unsigned(id)) : nullptr;
    return ctl && ctl->isVisible() ? ctl->getText() : std::string();
  }
};

TEST_F(MachineDialog, OpensFromTheLobbyWithTheListAndTheMachinesCoinValues) {
  openFromLobby();
  EXPECT_EQ(dialogSlots().lobby, nullptr);
  ASSERT_NE(dialog()->list(), nullptr);
  EXPECT_EQ(dialog()->list()->numItems(), 21);  // the family's heading and its twenty machines
  auto* combo = dynamic_cast<qSh::qComboCtl*>(dialog()->getCtl(11));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->numItems(), 3);  // 5c, 25c and $1
  EXPECT_STREQ(combo->getText(), "25c");
  // No machine is in use while the dialog is open.
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fieldMask, 0x40000010u);
  EXPECT_EQ(state->lastMachineId, 0);
  settle(400);
  expectScreen("machine_dialog");
}

TEST_F(MachineDialog, TypeAheadCyclesThroughTitlesAndMarksFavourites) {
  openFromLobby();
  CMachineListbox* list = dialog()->list();
  list->grabFocus();
  key(qSh::qKbdEvent::vkEnd);
  EXPECT_EQ(list->getSelectedPos(), 20);
  // Home lands on the first machine, below the family's heading.
  key(qSh::qKbdEvent::vkHome);
  EXPECT_EQ(list->getSelectedPos(), 1);
  key(qSh::qKbdEvent::vkPageDown);
  EXPECT_EQ(list->getSelectedPos(), 13);
  // "Vegas Bars" (8104) is the next title after it that begins with V.
  key(qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkA + 21), "v");
  ASSERT_NE(list->selectedRow(), nullptr);
  EXPECT_EQ(list->selectedRow()->title[0], 'V');
  // A click in the mark column marks the row's machine as a favourite.
  qSh::qRect<short> bounds = list->getBounds();
  qSh::qPoint<short> mark(short(bounds.left() + 10), short(bounds.top() + 5));
  list->parentToDisplay(mark);
  click(mark.x(), mark.y());
  CatalogRow* row = list->selectedRow();
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->flags & cgHotListed);
  EXPECT_TRUE(dialog()->getCtl(10)->isEnabled());
  settle(600);
  expectScreen("machine_dialog_favourite");
}

// A click on a row tells the dialog: the art shown is the clicked machine's,
// playing as it does in the walk. A click on the family's heading selects
// its first machine.
TEST_F(MachineDialog, AClickOnARowShowsThatMachinesArt) {
  openFromLobby();
  CMachineListbox* list = dialog()->list();
  EXPECT_EQ(dialog()->artShown(), 1) << "8101's art";
  qSh::qRect<short> bounds = list->getBounds();
  qSh::qPoint<short> third(short(bounds.left() + 100), short(bounds.top() + 3 * 19 + 9));
  list->parentToDisplay(third);
  click(third.x(), third.y());
  ASSERT_EQ(list->getSelectedPos(), 3);
  EXPECT_EQ(list->selectedRow()->machineId, 8102u);
  EXPECT_EQ(dialog()->artShown(), 3) << "8102's art";
  EXPECT_EQ(dialog()->pictureMachine(), 0u);
  qSh::qPoint<short> heading(short(bounds.left() + 10), short(bounds.top() + 9));
  list->parentToDisplay(heading);
  click(heading.x(), heading.y());
  EXPECT_EQ(list->getSelectedPos(), 1);
  EXPECT_EQ(list->selectedRow()->machineId, 8101u);
  EXPECT_FALSE(list->selectedRow()->flags & cgHotListed) << "a click on the heading marks no machine";
}

TEST_F(MachineDialog, PlayWithTooManyCoinsOffersWhatTheBankrollAllows) {
  openFromLobby();
  typeCoinsIn(1000);
  clickControl(dialog()->getCtl(7));
  ASSERT_NE(dialogSlots().message, nullptr);
  EXPECT_STREQ(dialogSlots().message->getText(), "Invalid Credits");
  EXPECT_EQ(line(1), "Your bankroll is not large enough to play with 1000 credits.");
  EXPECT_EQ(line(2), "The coins in the machine have been changed to 400 credits.");
  EXPECT_EQ(line(3), "Click PLAY to accept, or change coins in and try again.");
  EXPECT_EQ(coinsIn()->getValue(), 400);
  expectScreen("message_invalid_credits");
}

// Coins typed beyond what the bankroll pays for stand as typed until PLAY
// tells the player.
TEST_F(MachineDialog, TypedCoinsInStandUntilPlay) {
  openFromLobby();
  typeCoinsInKeys("1000");
  EXPECT_EQ(coinsIn()->getValue(), 1000);
  clickControl(dialog()->getCtl(7));
  EXPECT_EQ(line(1), "Your bankroll is not large enough to play with 1000 credits.");
  EXPECT_EQ(coinsIn()->getValue(), 400);
}

TEST_F(MachineDialog, PlayWithNoCoinsSaysSo) {
  openFromLobby();
  typeCoinsIn(0);
  clickControl(dialog()->getCtl(7));
  EXPECT_EQ(line(1), "You can't play with 0 credits.");
  // The bankroll ($100.00 at 25c) allows 400 credits.
  EXPECT_EQ(line(2), "The coins in the machine have been changed to 400 credits.");
  // Escape closes the box; the dialog stays.
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_EQ(dialogSlots().message, nullptr);
  EXPECT_NE(dialog(), nullptr);
}

TEST_F(MachineDialog, PlayTellsTheServerAndAsksForTheMachine) {
  openFromLobby();
  CMachineListbox* list = dialog()->list();
  list->grabFocus();
  key(qSh::qKbdEvent::vkHome);
  key(qSh::qKbdEvent::vkDown);
  EXPECT_EQ(list->getSelectedPos(), 2);
  typeCoinsIn(40);
  clickControl(dialog()->getCtl(7));
  EXPECT_EQ(dialog(), nullptr);
  auto const* state = server->last<SlotsPlayerState>(msgid::SlotsPlayerState);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->fieldMask, 0x40000014u);
  EXPECT_EQ(state->credits, 40);
  EXPECT_EQ(state->lastMachineId, int16_t(lobbyTables::kArtTable[1].machineId));
  auto const* chosen = server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->machineId, lobbyTables::kArtTable[1].machineId);
}

// Two clicks on a row play it when the list's own clock sees them close
// together, or when the platform marks the second press as a double click
// by the window system's press times, however late the program reads the
// first release, the second press or its release.
TEST_F(MachineDialog, DoubleClickPlays) {
  struct Case {
    uint32_t beforeFirstRelease, beforeSecondPress, beforeSecondRelease;
    bool marked, plays;
  };
  for (Case c : {Case{5, 5, 5, false, true}, Case{5, 1000, 5, true, true}, Case{5, 5, 1000, true, true},
                 Case{1000, 5, 5, true, true}, Case{5, 1000, 5, false, false}, Case{5, 5, 1000, false, false},
                 Case{1000, 5, 5, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.beforeFirstRelease << " ms, " << c.beforeSecondPress << " ms, "
                                    << c.beforeSecondRelease << " ms, " << (c.marked ? "marked" : "unmarked"));
    endSession();
    openFromLobby();
    typeCoinsIn(4);
    CMachineListbox* list = dialog()->list();
    qSh::qRect<short> bounds = list->getBounds();
    qSh::qPoint<short> row(short(bounds.left() + 120), short(bounds.top() + 30));
    list->parentToDisplay(row);
    display().moveMouse(row);
    display().pressButton(qSh::qMouseEvent::leftDown);
    settle(c.beforeFirstRelease);
    display().pressButton(qSh::qMouseEvent::leftUp);
    settle(c.beforeSecondPress);
    display().pressButton(qSh::qMouseEvent::leftDown, c.marked);
    settle(c.beforeSecondRelease);
    display().pressButton(qSh::qMouseEvent::leftUp);
    settle(20);
    EXPECT_EQ(dialog() == nullptr, c.plays);
    EXPECT_EQ(server->last<SlotsSelectMachine>(msgid::SlotsSelectMachine) != nullptr, c.plays);
  }
}

// The bankroll field keeps the player's place when the dialog reformats
// the amount or drops a character the field does not take: the caret stays
// after as many digits as before, or just after the point when it stood
// just before it.
TEST_F(MachineDialog, TheBankrollCaretKeepsItsPlaceAmongTheDigits) {
  openFromLobby();
  auto* field = dynamic_cast<qSh::qEnhEditCtl*>(dialog()->getCtl(3));
  ASSERT_NE(field, nullptr);
  struct Case {
    char const* typed;
    int caret;
    char const *shown;
    int caretAfter;
  };
  for (Case c : {Case{"$1000", 5, "$1,000.00", 6}, {"$1000", 2, "$1,000.00", 2}, {"$1000", 0, "$1,000.00", 1},
                 {"$1000.5", 5, "$1,000.50", 7}, {"$2000.5", 7, "$2,000.50", 8}}) {
    SCOPED_TRACE(testing::Message() << c.typed << " caret " << c.caret);
    field->setText(c.typed);
    field->setSelect(c.caret, 0);
    // PLAY with no coins in offers what the bankroll allows and shows the
    // amount again.
    typeCoinsIn(0);
    clickControl(dialog()->getCtl(7));
    ASSERT_NE(dialogSlots().message, nullptr);
    EXPECT_STREQ(field->getText(), c.shown);
    EXPECT_EQ(field->caretOffset(), c.caretAfter);
    int start = 0, length = 0;
    field->getSelect(start, length);
    EXPECT_EQ(length, 0);
    clickControl(dialogSlots().message->getCtl(4));
  }
  // Typed one by one, the characters the field does not take are dropped
  // and the next ones still follow on.
  field->setText("");
  field->grabFocus();
  for (char typed : std::string("$1x2,5.00")) typeCharacter(qSh::qKbdEvent::vkA, typed);
  EXPECT_STREQ(field->getText(), "$12,5.00");
}

// Without the list's pictures the selected row is a plain dark red band
// with its outline round it.
TEST_F(MachineDialog, WithoutItsPicturesTheListOutlinesTheSelectedRow) {
  std::filesystem::create_directories(app.userData() / "VantrelSlots");
  ClientApp::writeFile(app.userData() / "VantrelSlots" / "UI2_statics.sui", "no archive");
  openFromLobby();
  CMachineListbox* list = dialog()->list();
  qSh::qLItem* item = list->getItem(list->getSelectedPos());
  ASSERT_TRUE(item && item->isSelected());
  qSh::qBitmap* row = qSh::qBitmap::create({200, 19}, qSh::qColorSpec(0xFFFFFFFF), qSh::qBitmap::pf32Bit, nullptr);
  ASSERT_NE(row, nullptr);
  list->renderItem(*row, {0, 0, 200, 19}, item, false);
  uint32_t const band = 0xFF800000;
  EXPECT_EQ(row->getPixel({10, 9}).getRGB(), band);
  for (qSh::qPoint<short> edge : {qSh::qPoint<short>(0, 0), qSh::qPoint<short>(199, 9), qSh::qPoint<short>(10, 18)})
    EXPECT_NE(row->getPixel(edge).getRGB(), band) << edge.x() << ", " << edge.y();
  row->release();
}

TEST_F(MachineDialog, FavouritesSurviveTheNextSession) {
  openFromLobby();
  dialog()->list()->toggleFavourite();
  uint32_t marked = dialog()->list()->selectedRow()->machineId;
  endSession();
  start(0, 0);
  CatalogRow const* row = findCatalogRow(marked);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->flags & cgHotListed);
}

}  // namespace

namespace {

// PLAY with a bankroll of $0.10 at 25c: no stake is affordable.
TEST_F(MachineDialog, PlayWithATinyBankrollPointsAtTheBankroll) {
  struct Case {
    int coins;
    char const *first, *second, *third;
  };
  for (Case c : {Case{4, "Your bankroll is not large enough to play at these stakes.",
                      "Change your bankroll or stakes and try again",
                      "(or click RESET to discard your bankroll and start over)."},
                 Case{0, "You can't play with 0 credits.", "Change your coins in and try again.", ""}}) {
    if (!dialogSlots().machine) {
      start(0, 0, fullState(0, 0, 25, 10));
      clickControl(dialogSlots().lobby->getCtl(1));
    }
    ASSERT_NE(dialog(), nullptr);
    typeCoinsIn(c.coins);
    clickControl(dialog()->getCtl(7));
    EXPECT_STREQ(dialogSlots().message->getText(), "Invalid Credits");
    EXPECT_EQ(line(1), c.first);
    EXPECT_EQ(line(2), c.second);
    EXPECT_EQ(line(3), c.third);
    clickControl(dialogSlots().message->getCtl(4));
    EXPECT_EQ(dialogSlots().message, nullptr);
  }
}

}  // namespace

}  // namespace machine_dialog_test
