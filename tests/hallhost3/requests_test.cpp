// Chat, groups and the other requests of logged-in users.

#include "lobby_fixture.h"

namespace requests_test {

using namespace hallhostNS;

// A guest can listen but not talk. An empty account text logs Bob in as a guest; Ann's line still
// reaches him, while his own goes to nobody and earns him a notice. The test also holds a
// connection that has not logged in, which must hear nothing.
TEST_F(LobbyTest, ChatReachesEveryoneButGuestsAndHostCommandsSayNothing) {
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& guest = login("Bob", "");
  LobbyClient& loggingIn = newClient();
  // The logins have already sent messages to both clients. Dropping them makes the counts and
  // notices below cover only the three lines sent here.
  ann.clear();
  guest.clear();

  // The sender field is the client's own claim. The line must come back under the name Ann logged
  // in with, not under the one she put in the message.
  ann.send(msgid::LobbyChat, LobbyChat{0, "forged", "hello"});
  guest.send(msgid::LobbyChat, LobbyChat{0, "", "hi"});
  // A line starting with a slash is taken as a command. It must bring neither a chat line nor a
  // notice, which is why Ann's count below stays at one.
  ann.send(msgid::LobbyChat, LobbyChat{0, "", "/kick Bob"});
  advance(5);
  ASSERT_EQ(ann.count(msgid::LobbyChat), 1);  // the sender's own line comes back
  EXPECT_STREQ(ann.last<LobbyChat>(msgid::LobbyChat)->sender, "Ann");
  EXPECT_STREQ(ann.last<LobbyChat>(msgid::LobbyChat)->text, "hello");
  // The one line is Ann's "hello". A second would mean that either the guest's own "hi" or the
  // slash line had been passed on.
  EXPECT_EQ(guest.count(msgid::LobbyChat), 1);
  EXPECT_EQ(guest.texts(), std::vector<std::string>{"~!$Unable to send chat because you are logged in as a guest."});
  EXPECT_TRUE(loggingIn.got.empty());
}

// The rows run in order against one session, so they depend on each other: Ann is in no group
// until "Kay" is accepted, and the last row is refused only because she then leads that group.
// Moving "Kay" up would change the answers of the rows after it.
TEST_F(LobbyTest, GroupNamesAreCheckedInOrder) {
  startServer();
  LobbyClient& ann = login("Ann");
  // Cy's group must exist before Ann's rows run, since the "TAKEN" row needs a name to collide
  // with. It also shows that group names are compared without regard to case.
  login("Cy").send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Taken", 0, 0, 100});
  advance(5);
  // The prefix check ignores case as well and covers a name that is nothing but the prefix: "kx
  // club", "Kxyz" and "KX" get the same refusal, while "Kay" shares only the first letter and
  // passes.
  struct Case {
    const char* name;
    const char* refusal;  // null: created
  } cases[] = {
      {"kx club", "~!$Error: That group name is invalid. Group names may not begin with \"KX\"."},
      {"Kxyz", "~!$Error: That group name is invalid. Group names may not begin with \"KX\"."},
      {"KX", "~!$Error: That group name is invalid. Group names may not begin with \"KX\"."},
      {"K", "~!$Error: That group name is invalid. It is too short."},
      {"TAKEN", "~!$Sorry, but you can't create that group because it already exists."},
      {"Kay", nullptr},
      {"Other", "~!$Error: I can't create a group for you because you're a member of another group."},
  };
  for (Case const& c : cases) {
    ann.clear();
    ann.send(msgid::LobbyCreateGroup, LobbyCreateGroup{c.name, 0, 0, 100});
    advance(5);
    if (c.refusal) {
      EXPECT_EQ(ann.texts(), std::vector<std::string>{c.refusal}) << c.name;
    } else {
      // The full list is compared, so a created group must bring the join first, then the lead,
      // and no notice.
      std::vector<int> expected = {msgid::LobbyJoinGroup, msgid::LobbyGroupLeader};
      EXPECT_EQ(ann.ids(), expected);
    }
  }
}

TEST_F(LobbyTest, JoinRequestsCountAgainstTheCapacityUntilTheLeaderAnswers) {
  startServer();
  LobbyClient& leader = login("Lea");
  LobbyClient& first = login("Max");
  LobbyClient& second = login("Ned");
  // The last field is the capacity. With two places, Lea holds one as a member and Max's waiting
  // request holds the other, so Ned finds the group full although it has only one member.
  leader.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Pair", 1, 0, 2});
  advance(5);
  first.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"pair"});
  advance(5);
  ASSERT_NE(leader.last<LobbyJoinAsk>(msgid::LobbyJoinAsk), nullptr);
  EXPECT_STREQ(leader.last<LobbyJoinAsk>(msgid::LobbyJoinAsk)->userName, "Max");

  second.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Pair"});
  advance(5);
  EXPECT_EQ(second.texts(), std::vector<std::string>{"~!$Sorry, but you can't join group Pair because it's currently full.\n"});
  // An asker who is in no group gets a LobbyLeaveGroup along with the refusal text.
  EXPECT_EQ(second.count(msgid::LobbyLeaveGroup), 1);

  leader.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Pair", "Max", true});
  advance(5);
  EXPECT_STREQ(first.last<LobbyJoinGroup>(msgid::LobbyJoinGroup)->groupName, "Pair");
  ASSERT_NE(leader.last<LobbyGroupMemberChange>(msgid::LobbyGroupMemberChange), nullptr);
  EXPECT_STREQ(leader.last<LobbyGroupMemberChange>(msgid::LobbyGroupMemberChange)->userName, "Max");
  EXPECT_TRUE(leader.last<LobbyGroupMemberChange>(msgid::LobbyGroupMemberChange)->joined);

  // The look-up returns the base type, and the counts belong to groupDataQueue, hence the cast.
  // Lea's yes turns the request into a membership: one member and one request become two members
  // and none, so the places in use stay at two.
  auto* pair = static_cast<groupDataQueue*>(server().groups().findGroup("pair"));
  EXPECT_EQ(pair->memberCount(), 2);
  EXPECT_EQ(pair->pendingRequests(), 0);
}

// Asking again before the leader answers is one request: a user alone
// cannot fill the group's places.
TEST_F(LobbyTest, RepeatedJoinRequestsOfOneUserCountOnce) {
  startServer();
  LobbyClient& leader = login("Lea");
  LobbyClient& eager = login("Max");
  LobbyClient& other = login("Ned");
  leader.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Trio", 0, 0, 3});
  advance(5);
  // The spelling alternates between "Trio" and "trio", so recognising a repeat must not depend on
  // case. Counted once, Max and the leader use two of the three places and leave one for Ned; a
  // second count would already make the group full for him.
  for (int i = 0; i < 5; ++i) eager.send(msgid::LobbyJoinGroup, LobbyJoinGroup{i % 2 ? "trio" : "Trio"});
  advance(5);
  EXPECT_EQ(leader.count(msgid::LobbyJoinAsk), 1);
  other.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Trio"});
  advance(5);
  EXPECT_TRUE(other.texts().empty());
  EXPECT_EQ(leader.count(msgid::LobbyJoinAsk), 2);
  // One request each from Max and Ned. With the leader they fill the three places.
  EXPECT_EQ(static_cast<groupDataQueue*>(server().groups().findGroup("Trio"))->pendingRequests(), 2);
}

TEST_F(LobbyTest, OnlyMembersListAPrivateGroup) {
  startServer();
  LobbyClient& lea = login("Lea");
  LobbyClient& max = login("Max");
  LobbyClient& outsider = login("Ned");
  // The last argument makes "Secret" private; "Open" is formed without it. Ned leads a group of
  // his own, so the refusal he gets comes from not being a member of this one.
  formGroup(lea, "Secret", {&max}, true);
  formGroup(outsider, "Open", {});
  for (LobbyClient* client : {&max, &outsider}) client->clear();
  max.send(msgid::LobbyListGroup, LobbyListGroup{"Secret"});
  // The lower-case name must still find the group. Otherwise Ned would be told that it doesn't
  // exist instead of that it is private.
  outsider.send(msgid::LobbyListGroup, LobbyListGroup{"secret"});
  lea.send(msgid::LobbyListGroup, LobbyListGroup{"Open"});
  advance(5);
  ASSERT_EQ(max.count(msgid::LobbyGroupMembers), 1);
  EXPECT_EQ(max.last<LobbyGroupMembers>(msgid::LobbyGroupMembers)->count, 2);
  EXPECT_EQ(outsider.count(msgid::LobbyGroupMembers), 0);
  EXPECT_EQ(outsider.texts(),
            std::vector<std::string>{"~!$Sorry, but you can't list that group because it is private."});
  EXPECT_EQ(lea.count(msgid::LobbyGroupMembers), 1);  // an open group is anyone's to list
}

// Lines are passed on without control characters, in the lobby and in a
// group; a line of nothing else is not passed on at all.
TEST_F(LobbyTest, ChatLinesLoseTheirControlCharacters) {
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  formGroup(ann, "Club", {&bob});
  bob.clear();
  // Carriage return, line feed, escape, bell and delete are dropped and the tab becomes a space,
  // giving "hiAnn: fake[2J tab". Only the control bytes go: "[2J" stays as plain text, and without
  // the line break the forged "Ann:" cannot start a line of its own.
  ann.send(msgid::LobbyChat, LobbyChat{0, "", "hi\r\nAnn: fake\x1b[2J\x07\ttab\x7f"});
  ann.send(msgid::LobbyGroupChat, LobbyGroupChat{0, "", "\x1b]0;title\x07ok"});
  // Nothing is left of this line once it is stripped, so Bob's lobby count below must stay at one.
  ann.send(msgid::LobbyChat, LobbyChat{0, "", "\r\n\x07"});
  advance(5);
  ASSERT_EQ(bob.count(msgid::LobbyChat), 1);
  EXPECT_STREQ(bob.last<LobbyChat>(msgid::LobbyChat)->text, "hiAnn: fake[2J tab");
  ASSERT_EQ(bob.count(msgid::LobbyGroupChat), 1);
  EXPECT_STREQ(bob.last<LobbyGroupChat>(msgid::LobbyGroupChat)->text, "]0;titleok");
}

// A burst of five lines goes through, then one line a second; the lines
// held back reach nobody but their sender, as a notice.
TEST_F(LobbyTest, ChatFasterThanALineASecondIsHeldBack) {
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  bob.clear();
  // All eight lines arrive with no time between them: five use up the burst and pass, and the
  // other three come back to Ann as one notice each.
  for (int i = 0; i < 8; ++i) ann.send(msgid::LobbyChat, LobbyChat{0, "", "spam"});
  advance(5);
  EXPECT_EQ(bob.count(msgid::LobbyChat), 5);
  EXPECT_EQ(ann.texts(), std::vector<std::string>(3, "~!$You are chatting too fast. Please wait a moment before sending more."));
  // One second gives back one line. "later" uses it and brings Bob to six; the group line right
  // behind it reaches Ann only as a fourth notice.
  advance(1000, 100);
  ann.send(msgid::LobbyChat, LobbyChat{0, "", "later"});
  ann.send(msgid::LobbyGroupChat, LobbyGroupChat{0, "", "and more"});
  advance(5);
  EXPECT_EQ(bob.count(msgid::LobbyChat), 6);
  EXPECT_EQ(ann.texts().size(), 4u);
}

// A line over the caps (512 bytes, markup nested 8 deep) is refused whole,
// from any client, in the lobby and in a group; its sender is told why.
// Lines within them pass unchanged, unclosed tags and all.
TEST_F(LobbyTest, ChatLinesOverTheCapsAreRefused) {
  auto repeated = [](std::string const& piece, int times) {
    std::string text;
    for (int n = 0; n < times; ++n) text += piece;
    return text;
  };
  std::string const tooLong = "~!$Your chat line was not sent: it is longer than 512 bytes.";
  std::string const tooDeep = "~!$Your chat line was not sent: it nests more than 8 bold, italic, font or link tags.";
  struct capCase {
    char const* label;
    std::string line;
    char const* refusal;  // null: passed on unchanged
  };
  // Length counts bytes, not characters: 510 letters and a two-byte character make 512 and pass,
  // 511 and the same make 513 and fail. Depth counts tags open at once, of mixed kinds: seven
  // bold, a font and a link make nine, while twenty closed pairs never go past one. The last row
  // breaks both caps and gets the length notice, so length is judged first. The refusals point
  // into tooLong and tooDeep, which must outlive this table.
  capCase const cases[] = {
      {"at the length cap", std::string(512, 'a'), nullptr},
      {"one past the length cap", std::string(513, 'a'), tooLong.c_str()},
      {"character ending at the cap", std::string(510, 'a') + "\xC3\xA9", nullptr},
      {"character across the cap", std::string(511, 'a') + "\xC3\xA9", tooLong.c_str()},
      {"depth at the cap, unclosed", repeated("<b>", 8) + "x", nullptr},
      {"depth one over", repeated("<i>", 9) + "x", tooDeep.c_str()},
      {"font and link over the depth", repeated("<b>", 7) + "<font color=red><a href=\"http://x.org\">x",
       tooDeep.c_str()},
      {"closed tags free their level", repeated("<b>x</b>", 20), nullptr},
      {"30 KB of nested bold", repeated("<b>", 10240), tooLong.c_str()},
  };
  startServer();
  LobbyClient& ann = login("Ann");
  LobbyClient& bob = login("Bob");
  formGroup(ann, "Club", {&bob});
  for (capCase const& c : cases) {
    // Each row goes through both kinds of chat, because the caps must hold in each with the same
    // notice.
    for (bool group : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (group ? " (group)" : " (lobby)"));
      ann.clear();
      bob.clear();
      if (group) ann.send(msgid::LobbyGroupChat, LobbyGroupChat{0, "", c.line.c_str()});
      else ann.send(msgid::LobbyChat, LobbyChat{0, "", c.line.c_str()});
      advance(1000, 100);  // the allowance refills: only the caps refuse
      int id = group ? msgid::LobbyGroupChat : msgid::LobbyChat;
      if (c.refusal) {
        EXPECT_EQ(bob.count(id), 0);
        EXPECT_EQ(ann.texts(), std::vector<std::string>{c.refusal});
        continue;
      }
      // This has to stop the test when nothing arrived, because the next line reads through the
      // pointer that last() returns.
      ASSERT_EQ(bob.count(id), 1);
      char const* passed = group ? bob.last<LobbyGroupChat>(id)->text : bob.last<LobbyChat>(id)->text;
      EXPECT_EQ(passed, c.line);
      EXPECT_TRUE(ann.texts().empty());
    }
  }
}

// Creating the group works even with no places, and its leader is in it all the same. The asker is
// told "full" for the group that exists and "no longer exists" for the name that was never
// created, so the two refusals cannot be confused.
TEST_F(LobbyTest, ACapacityOfZeroRefusesEveryJoin) {
  startServer();
  login("Lea").send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Closed", 0, 0, 0});
  advance(5);
  LobbyClient& asker = login("Max");
  asker.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Closed"});
  asker.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Gone"});
  advance(5);
  std::vector<std::string> expected = {"~!$Sorry, but you can't join group Closed because it's currently full.\n",
                                       "~!$Sorry, but you can't join group Gone because it no longer exists.\n"};
  EXPECT_EQ(asker.texts(), expected);
}

// A member asking to join is refused without being sent out of its group;
// an asker whose group went away before the answer is told so and sent out.
TEST_F(LobbyTest, JoinRefusalsSendOutOnlyThoseInNoGroup) {
  startServer();
  LobbyClient& lea = login("Lea");
  lea.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Club", 0, 0, 100});
  LobbyClient& ned = login("Ned");
  ned.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Den", 0, 0, 100});
  advance(5);
  ned.clear();
  ned.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Club"});
  advance(5);
  // No LobbyLeaveGroup may come with this refusal, since Ned is still a member of Den.
  EXPECT_EQ(ned.texts(), std::vector<std::string>{
                             "~!$Sorry, but you can't join group Club because you're already a member of a group.\n"});
  EXPECT_EQ(ned.count(msgid::LobbyLeaveGroup), 0);

  LobbyClient& max = login("Max");
  max.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Club"});
  advance(5);
  // Lea is the only member, so her leaving ends Club while Max's request is still waiting. Her
  // late answer then finds no group, and Max, who is in none, gets both the text and the
  // LobbyLeaveGroup.
  lea.send(msgid::LobbyLeaveGroup, LobbyLeaveGroup{"Club"});
  advance(5);
  lea.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Max", true});
  advance(5);
  EXPECT_EQ(max.texts(),
            std::vector<std::string>{"~!$Sorry, but you can't join group Club because the group no longer exists.\n"});
  EXPECT_EQ(max.count(msgid::LobbyLeaveGroup), 1);
  EXPECT_EQ(max.count(msgid::LobbyJoinGroup), 0);
}

// Only the leader answers, and only a request that is waiting.
TEST_F(LobbyTest, NobodyButTheLeaderPullsAUserIntoAGroup) {
  startServer();
  LobbyClient& leader = login("Lea");
  LobbyClient& member = login("Max");
  LobbyClient& bystander = login("Ned");
  formGroup(leader, "Club", {&member});
  // If Max were not really in the group, his answers below would be those of an outsider and would
  // prove nothing about members.
  ASSERT_NE(server().users().findUser("max", "")->group(), nullptr);

  // A member answers for a user who never asked; the leader too.
  member.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Ned", true});
  leader.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Ned", true});
  advance(5);
  EXPECT_EQ(server().users().findUser("ned", "")->group(), nullptr);
  EXPECT_TRUE(bystander.texts().empty());

  // Ned asks; only the leader's answer counts.
  bystander.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Club"});
  advance(5);
  // A member's yes must leave the request waiting. If it used the request up, the leader's answer
  // would find nothing to refuse and Ned would get no text.
  member.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Ned", true});
  advance(5);
  EXPECT_EQ(server().users().findUser("ned", "")->group(), nullptr);
  // The leader's no both tells Ned and frees the place his request held. It is his only text since
  // logging in, so the answers that did not count sent him nothing.
  leader.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Club", "Ned", false});
  advance(5);
  EXPECT_EQ(bystander.texts(), std::vector<std::string>{"~!$Sorry, but you can't join group Club because the group leader said no.\n"});
  EXPECT_EQ(static_cast<groupDataQueue*>(server().groups().findGroup("club"))->pendingRequests(), 0);
}

TEST_F(LobbyTest, AYesForAUserWhoJoinedElsewhereOnlyLowersThePendingCount) {
  startServer();
  LobbyClient& lea = login("Lea");
  LobbyClient& kim = login("Kim");
  LobbyClient& max = login("Max");
  lea.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"One", 0, 0, 100});
  kim.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Two", 0, 0, 100});
  advance(5);
  // A user in no group may wait on several groups at once. Kim's yes settles it first, so Lea's
  // comes when Max already belongs to Two.
  max.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"One"});
  max.send(msgid::LobbyJoinGroup, LobbyJoinGroup{"Two"});
  advance(5);
  kim.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"Two", "Max", true});
  advance(5);
  lea.send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{"One", "Max", true});
  advance(5);
  auto* one = static_cast<groupDataQueue*>(server().groups().findGroup("One"));
  // Lea's late yes must not move Max or add him twice, but it must still take his request off the
  // count, or One would keep a place taken for someone who is not coming.
  EXPECT_EQ(one->memberCount(), 1);
  EXPECT_EQ(one->pendingRequests(), 0);
  EXPECT_STREQ(server().users().findUser("max", "")->group()->name().c_str(), "Two");
}

TEST_F(LobbyTest, LeavingPassesTheLeadAndTheLastMemberTakesTheGroupAlong) {
  startServer();
  LobbyClient& lea = login("Lea");
  LobbyClient& max = login("Max");
  formGroup(lea, "Club", {&max});
  max.clear();
  // The lower-case name finds Club, and the reply carries the name as the client spelled it. Max
  // is told first that a member left and then about the lead.
  lea.send(msgid::LobbyLeaveGroup, LobbyLeaveGroup{"club"});
  advance(5);
  EXPECT_STREQ(lea.last<LobbyLeaveGroup>(msgid::LobbyLeaveGroup)->groupName, "club");
  std::vector<int> expected = {msgid::LobbyGroupMemberChange, msgid::LobbyGroupLeader};
  EXPECT_EQ(max.ids(), expected);
  lea.clear();
  lea.send(msgid::LobbyLeaveGroup, LobbyLeaveGroup{"club"});
  advance(5);
  EXPECT_EQ(lea.texts(), std::vector<std::string>{"~!$Error: Can't leave a group because you aren't a member of a group."});
  // Here the last member goes by losing its connection, not by asking to leave. The group must end
  // that way too.
  drop(max);
  EXPECT_EQ(server().groups().findGroup("Club"), nullptr);
}

TEST_F(LobbyTest, ListingFortyFiveMembersTakesTwoMessages) {
  startServer();
  LobbyClient& lea = login("Lea");
  lea.send(msgid::LobbyCreateGroup, LobbyCreateGroup{"Big", 0, 0, 100});
  advance(5);
  groupQueue* big = server().groups().findGroup("Big");
  // The 44 extra members are put straight into the server's lists with no connection, which spares
  // 44 logins. The user list takes ownership of each record and hands back a plain pointer for
  // joining. With Lea that makes 45.
  for (int i = 1; i < 45; ++i) {
    std::string name = "member" + std::to_string(i);
    userQueue* user = server().users().add(
        std::make_unique<userDataQueue>(name, nullptr, "localhost", name, 0, nullptr, ""));
    joinGroup(user, big);
  }
  lea.send(msgid::LobbyListGroup, LobbyListGroup{"BIG"});
  lea.send(msgid::LobbyListGroup, LobbyListGroup{"none"});
  advance(5);
  auto lists = lea.all<LobbyGroupMembers>(msgid::LobbyGroupMembers);
  ASSERT_EQ(lists.size(), 2u);
  // One message holds at most 40 members, so 45 are split into 40 and 5. The order of joining is
  // kept across the split: Lea comes first, and member44 is the fifth entry of the second message.
  EXPECT_EQ(lists[0]->count, 40);
  EXPECT_EQ(lists[1]->count, 5);
  EXPECT_STREQ(lists[0]->members[0].userName, "Lea");
  EXPECT_STREQ(lists[1]->members[4].userName, "member44");
  EXPECT_EQ(lea.texts(), std::vector<std::string>{"~!$Sorry, but you can't list that group because it doesn't exist."});
}

TEST_F(LobbyTest, FixedAnswersAndThePrivateGameFlag) {
  startServer();
  LobbyClient& ann = login("Ann");
  ann.clear();
  uint8_t code[] = {1, 2};
  ann.send(msgid::LobbyConfirmCode, LobbyConfirmCode{"abc", 2, code});
  ann.send(msgid::LobbyGameNameRequest, LobbyGameNameRequest{0});
  ann.send(msgid::LobbySetFlag, LobbySetFlag{false});
  ann.send(msgid::LobbyEcho, LobbyEcho{});
  advance(5);
  // Four requests bring two replies. The game name request and the flag are taken without an
  // answer, and the exact list would show a stray one.
  std::vector<int> expected = {msgid::LobbyConfirmResult, msgid::LobbyEcho};
  EXPECT_EQ(ann.ids(), expected);
  auto const* result = ann.last<LobbyConfirmResult>(msgid::LobbyConfirmResult);
  EXPECT_STREQ(result->text,
               "Invalid userDataRecord. Please try again. If this error persists, please contact Kestovar.");
  EXPECT_EQ(result->count, 0);
  // The flag has no reply to check, so its effect is read from the server: after a false,
  // privateGames() is true.
  EXPECT_TRUE(server().privateGames());
}

}  // namespace requests_test
