// The boxes around play: the chat pane fed by the server's chat and group
// messages, the top-ten standings, the about and credits boxes, and the
// script's pop-up menu, on the headless display with real clicks and keys.

#include <gtest/gtest.h>

#include <string>

#include "aboutDialogs.h"
#include "dialogTestSupport.h"
#include "machineDialog.h"
#include "machineLobby.h"
#include "messageDialogs.h"
#include "nativesNavigation.h"
#include "optionsDialog.h"
#include "qEnhEditCtl.h"
#include "qList.h"
#include "qModule.h"
#include "qPopup.h"
#include "socialDialogs.h"

namespace social_dialogs_test {

using namespace reelfaceNS;

namespace {

std::vector<std::string> listTexts(qSh::qCtl* ctl) {
  auto* list = dynamic_cast<qSh::qList*>(ctl);
  std::vector<std::string> texts;
  if (!list) return texts;
  for (int pos = 0; pos < list->numItems(); ++pos) texts.push_back(list->getItemText(list->idAtPosition(pos)));
  return texts;
}

TEST(AboutBox, VersionLineTakesTheControlsOwnFormat) {
  struct Case {
    char const* format;
    char const* shown;
  };
  for (Case c : {Case{"Version %d.%d.%d", "Version 1.2.3"}, {"No numbers here", "No numbers here"},
                 {"v%d.%d", "v1.2"}, {"%s %n %d", "%s %n 1"}})
    EXPECT_EQ(versionLine(c.format, 1, 2, 3), c.shown) << c.format;
}

TEST(PopupMenu, PlacementKeepsTheMenuOnTheDisplay) {
  struct Case {
    uint32_t flags;
    int32_t x, y;
    int code;
    short atX, atY;
  };
  qSh::qSize<short> display(800, 600);
  for (Case c : {Case{1, 100, 50, 0x11, 100, 50}, {2, 100, 50, 0x12, 100, 50}, {0, 100, 50, 0x13, 100, 50},
                 {3, 100, 50, 0x11, 100, 50}, {0, -5, 50, 0x11, 0, 50}, {2, 800, 50, 0x12, 799, 50},
                 {1, 100, -9, 0x11, 100, 0}, {0, 100, 700, 0x23, 100, 700}}) {
    PopupPlacement place = popupPlacement(c.flags, c.x, c.y, display);
    EXPECT_EQ(place.flags, c.code) << c.flags << " " << c.x << "," << c.y;
    EXPECT_EQ(place.point.x(), c.atX);
    EXPECT_EQ(place.point.y(), c.atY);
  }
}

// Entries of message 703: name, round, credit, rank.
struct Standing {
  char const* name;
  uint16_t round;
  int32_t credit;
  uint32_t rank;
};

void sendTopTen(FakeServer& server, std::vector<Standing> const& rows) {
  std::vector<TopTenEntry> entries;
  for (Standing const& s : rows) entries.push_back({s.name, s.round, 0, s.credit, s.rank, false});
  server.send(msgid::GameTopTen, GameTopTen{0, uint16_t(entries.size()), entries.data()});
}

class SocialDialogs : public DialogSession {
 protected:
  void TearDown() override {
    DialogSession::TearDown();
    standings().clear();
  }
  qSh::qCtl* chatCtl(unsigned long id) { return dialogSlots().chat ? dialogSlots().chat->getCtl(id) : nullptr; }
  std::string conversation() {
    qSh::qCtl* text = chatCtl(11);
    return text && text->getText() ? text->getText() : "";
  }
  // A running client with no dialog open: the machine lobby it opened
  // first is gone with its background.
  void startWithoutDialogs() {
    start(0, 0);
    delete dialogSlots().lobby;
    deleteLobbyBackground();
    settle();
    ASSERT_EQ(dialogSlots().openCount, 0);
  }
};

TEST_F(SocialDialogs, ChatPaneShowsTheServersLinesAndPeopleAndSendsThePlayersLine) {
  info.online = true;
  startWithoutDialogs();
  slotsChatDialog* pane = dialogSlots().chat;
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  // Docked at the right edge, the whole display high, 200 wide by default.
  qSh::qRect<short> frame = pane->getFrameBounds(false);
  EXPECT_EQ(frame.left(), 800 - 200 - 21);
  EXPECT_EQ(frame.top(), 0);
  EXPECT_EQ(frame.width(), 220);
  EXPECT_EQ(frame.height(), 600);

  UserNameEntry users[] = {{1, "Marlow"}, {2, "Quinta"}, {3, "Marlow"}};
  server->send(msgid::SlotsUserList, SlotsUserList{3, users});
  server->send(msgid::SlotsUser, SlotsUser{4, "Oriel"});
  server->send(msgid::SlotsUser, SlotsUser{0, "(GROUP) High Rollers"});
  char const* groups[] = {"Night Owls"};
  server->send(msgid::SlotsGroupList, SlotsGroupList{1, groups});
  server->send(msgid::SlotsUserLeft, SlotsUserLeft{2, "Quinta"});
  server->send(msgid::SlotsChat, SlotsChat{0, 1, "Marlow", "Three sevens on Neon Nights!"});
  server->send(msgid::SlotsChat, SlotsChat{0, 4, "Oriel", "Nice\r\nhit\x07"});
  UserNameEntry members[] = {{1, "Marlow"}, {4, "Oriel"}};
  server->send(msgid::SlotsGroupMembers, SlotsGroupMembers{"Night Owls", 2, members});
  settle();
  EXPECT_EQ(listTexts(chatCtl(12)),
            (std::vector<std::string>{"Marlow", "Oriel", "(GROUP) High Rollers", "(Group) Night Owls"}));
  EXPECT_EQ(conversation(),
            "Marlow: Three sevens on Neon Nights!\nOriel: Nice  hit \nMembers of group \"Night Owls\":\n"
            "     Marlow\n     Oriel\n\n");
  expectScreen("chat_pane");

  // Joining a group drops the people and names the pane; the group's end
  // takes its entry away.
  server->send(msgid::SlotsGroupJoined, SlotsGroupJoined{"Night Owls"});
  server->send(msgid::SlotsGroupAdded, SlotsGroupAdded{0, "Night Owls"});
  settle();
  EXPECT_STREQ(pane->getText(), "Chat - Night Owls");
  EXPECT_EQ(listTexts(chatCtl(12)), (std::vector<std::string>{}));

  // 255 characters go out and empty the line; 256 stay and nothing goes.
  qSh::qCtl* input = chatCtl(10);
  for (std::size_t length : {256u, 255u, 0u}) {
    std::string line(length, 'x');
    input->setText(line.c_str());
    int before = server->count(msgid::SlotsChat);
    clickControl(chatCtl(15));
    bool sent = length == 255;
    EXPECT_EQ(server->count(msgid::SlotsChat), before + (sent ? 1 : 0)) << length;
    EXPECT_EQ(std::string(input->getText()), sent ? "" : line) << length;
    if (sent) {
      auto const* chat = server->last<SlotsChat>(msgid::SlotsChat);
      EXPECT_STREQ(chat->sender, "tester");
      EXPECT_EQ(std::string(chat->text), line);
    }
  }
}

TEST_F(SocialDialogs, ChatPaneWidthStaysWithinItsBoundsAndIsKept) {
  info.online = true;
  start(0, 0);
  slotsChatDialog* pane = dialogSlots().chat;
  ASSERT_NE(pane, nullptr);
  short height = pane->getFrameSize(false).height();
  struct Case {
    short width, height;
    bool accepted;
  };
  for (Case c : {Case{301, height, false}, {300, height, true}, {25, height, true}, {24, height, false},
                 {200, short(height - 1), false}})
    EXPECT_EQ(pane->validateResize({c.width, c.height}), c.accepted) << c.width << "x" << c.height;
  pane->layOut(150);
  delete pane;
  EXPECT_EQ(dialogSlots().chat, nullptr);
  EXPECT_EQ(getPrefInt("chatWidth", 0), 150);
  // The next pane opens at the kept width.
  showChatPane(true);
  ASSERT_NE(dialogSlots().chat, nullptr);
  EXPECT_EQ(dialogSlots().chat->getFrameSize(false).width(), 170);
}

TEST_F(SocialDialogs, NoChatPaneOutsideOnlinePlayAndItsMessagesAreDropped) {
  start(0, 0);
  EXPECT_EQ(dialogSlots().chat, nullptr);
  showChatPane(true);
  EXPECT_EQ(dialogSlots().chat, nullptr);
  server->send(msgid::SlotsChat, SlotsChat{0, 1, "Marlow", "hello"});
  server->send(msgid::SlotsUser, SlotsUser{4, "Oriel"});
  settle();
  EXPECT_NE(clientModule().client, nullptr);
}

TEST_F(SocialDialogs, TopTenOpensOnlyWithNoOtherDialogAndKeepsRanksInArrivalOrder) {
  start(0, 0);
  ASSERT_NE(dialogSlots().lobby, nullptr);
  // While the lobby is open only the standings change.
  sendTopTen(*server, {{"Marlow", 3, 900, 2}, {"Quinta", 3, 750, 2}});
  settle();
  EXPECT_EQ(dialogSlots().topTen, nullptr);
  ASSERT_NE(standings().find(3, "Marlow"), nullptr);
  delete dialogSlots().lobby;
  settle();
  ASSERT_EQ(dialogSlots().lobby, nullptr);
  ASSERT_EQ(dialogSlots().openCount, 0);
  // The same player and round at a new rank moves to the end of that rank.
  sendTopTen(*server, {{"Oriel", 3, 1200, 0}, {"Marlow", 3, 1400, 0}, {"tester", 3, 300, 5}, {"", 3, 10, 1}});
  settle();
  ASSERT_NE(dialogSlots().topTen, nullptr);
  EXPECT_EQ(standings().rank(0).size(), 2u);
  EXPECT_EQ(standings().rank(0)[1]->userName, "Marlow");
  EXPECT_EQ(standings().rank(2).size(), 1u);
  EXPECT_EQ(listTexts(dialogSlots().topTen->getCtl(16)),
            (std::vector<std::string>{"User tester current position is 5", " 0 (Round  3) credit = 1200 Oriel",
                                      " 0 (Round  3) credit = 1400 Marlow", " 2 (Round  3) credit =  750 Quinta",
                                      " 5 (Round  3) credit =  300 tester"}));
  expectScreen("top_ten");
  // The selection follows its entry through a refresh.
  auto* list = dynamic_cast<qSh::qList*>(dialogSlots().topTen->getCtl(16));
  list->selectItem(103);
  sendTopTen(*server, {{"Quinta", 3, 2000, 0}});
  settle();
  EXPECT_STREQ(list->getItemText(list->getSelected()), " 0 (Round  3) credit = 2000 Quinta");
  // Escape closes it; a count of 0 forgets every standing.
  key(qSh::qKbdEvent::vkEscape);
  EXPECT_EQ(dialogSlots().topTen, nullptr);
  sendTopTen(*server, {});
  settle();
  EXPECT_EQ(standings().find(3, "Marlow"), nullptr);
}

TEST_F(SocialDialogs, WithoutOwnEntryTheFirstLineIsTheLowestRanksFirstName) {
  startWithoutDialogs();
  sendTopTen(*server, {{"Oriel", 2, 500, 4}, {"Marlow", 2, 800, 1}});
  settle();
  ASSERT_NE(dialogSlots().topTen, nullptr);
  auto* list = dynamic_cast<qSh::qList*>(dialogSlots().topTen->getCtl(16));
  EXPECT_EQ(list->idAtPosition(0), 100u);
  EXPECT_STREQ(list->getItemText(100), " 1 (Round  2) credit =  800 Marlow");
  // Any client dialog that opens closes the list.
  showMessageBox("Note", "A line");
  settle();
  EXPECT_EQ(dialogSlots().topTen, nullptr);
}

TEST_F(SocialDialogs, AboutBoxLeadsToTheCreditsAndAnyDialogClosesBoth) {
  start(0, 0);
  info.gameModule = wirlo;
  showAboutBox(true);
  aboutDialog* about = dialogSlots().about;
  ASSERT_NE(about, nullptr);
  showAboutBox(true);
  EXPECT_EQ(dialogSlots().about, about);
  qSh::qModule::qVersion v = wirlo->getVersion();
  EXPECT_EQ(std::string(about->getCtl(11)->getText()),
            "Version " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.third));
  EXPECT_STREQ(about->getText(), clientModule().profile.title.c_str());
  settle();
  expectScreen("about_box");
  clickControl(about->getCtl(3));
  ASSERT_NE(dialogSlots().credits, nullptr);
  expectScreen("credits_box");
  clickControl(dialogSlots().credits->getCtl(5));
  EXPECT_EQ(dialogSlots().credits, nullptr);
  ASSERT_NE(dialogSlots().about, nullptr);
  clickControl(dialogSlots().about->getCtl(3));
  ASSERT_NE(dialogSlots().credits, nullptr);
  // The message box opens: about and credits go.
  showMessageBox("Note", "A line");
  settle();
  EXPECT_EQ(dialogSlots().about, nullptr);
  EXPECT_EQ(dialogSlots().credits, nullptr);
  // CLOSE closes it too.
  showAboutBox(true);
  settle();
  clickControl(dialogSlots().about->getCtl(8));
  EXPECT_EQ(dialogSlots().about, nullptr);
}

TEST_F(SocialDialogs, ScriptPopupMenuChoiceReachesTheScript) {
  info.online = true;
  startWithoutDialogs();
  auto& m = clientModule();
  ASSERT_TRUE(m.script);
  // No machine script is loaded: its argument words read 0, so the menu is
  // centred on the display's left edge and kept on the display.
  findClientNativeFn(52)(*m.script);
  qSh::qPopup* menu = dialogSlots().popupMenu;
  ASSERT_NE(menu, nullptr) << (m.scriptTrace.empty() ? "" : m.scriptTrace.back());
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->getBounds().left(), 0);
  EXPECT_EQ(menu->getBounds().top(), 0);
  EXPECT_STREQ(menu->getItemText(2), "Return to Lobby|^ + X  ");
  settle();
  expectScreen("popup_menu");
  // Clicking the third row (item 3) closes the menu.
  qSh::qRect<short> b = menu->getBounds();
  short rowHeight = short(b.height() / menu->numItems());
  click(short(b.left() + 20), short(b.top() + rowHeight * 3 + rowHeight / 2));
  EXPECT_EQ(dialogSlots().popupMenu, nullptr);
}

}  // namespace

}  // namespace social_dialogs_test
