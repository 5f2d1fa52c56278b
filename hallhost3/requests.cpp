// Requests of logged-in users: ping answers, lobby and group chat, the
// group requests, and the hand-off of the go-to-game request.

#include <algorithm>

#include "chatLineCaps.h"
#include "qTimer.h"
#include "screenNames.h"
#include "server.h"

namespace hallhostNS {

using VurozirIvo::normalizeScreenName;

namespace {

// listGroup cuts longer member lists into several messages of at most this size.
constexpr int kMembersPerMessage = 40;
constexpr char kJoinRefusal[] = "~!$Sorry, but you can't join group ";

const char* text(const char* s) { return s ? s : ""; }

// The cast is unchecked and gives null for a user without a group, so leaveLobbyGroup, which uses
// the result at once, may only be called for a user who is in one.
groupDataQueue* lobbyGroupOf(userQueue const* user) { return static_cast<groupDataQueue*>(user->group()); }

// The entries in pendingJoins are normalized by askToJoin, so the name must be normalized in the
// same way here or it would not match.
bool isPendingJoin(userDataQueue const& user, std::string const& groupName) {
  auto const& pending = user.pendingJoins;
  return std::find(pending.begin(), pending.end(), normalizeScreenName(groupName, false)) != pending.end();
}

// A chat line as it is passed on: control characters (line breaks, escape
// sequences, bells) would forge lines or drive the receivers' terminals and
// logs, so they are left out; a tab becomes a space.
std::string printableChatLine(const char* line) {
  std::string printable;
  for (const char* c = line; *c; ++c) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up could compare as negative,
    // fail the test against 0x20 and drop out of accented or UTF-8 text.
    unsigned char byte = static_cast<unsigned char>(*c);
    if (byte == '\t')
      printable.push_back(' ');
    else if (byte >= 0x20 && byte != 0x7F)
      printable.push_back(*c);
  }
  return printable;
}

// Erases one entry and needs it to be there, because erasing at end() is undefined. Call
// isPendingJoin first, as answerJoin does. One entry is enough, since askToJoin does not add a
// name that is already waiting.
void forgetPendingJoin(userDataQueue& user, std::string const& groupName) {
  auto& pending = user.pendingJoins;
  pending.erase(std::find(pending.begin(), pending.end(), normalizeScreenName(groupName, false)));
}

}  // namespace

// The id alone decides what the record is cast to, so the caller must pass a record of the type
// that belongs to it. The result is true for ids without a case as well.
bool Server::dispatchMessage(int id, void* record, userDataQueue* user) {
  switch (id) {
    case msgid::LobbyPing: answerPing(user, *static_cast<LobbyPing*>(record)); break;
    case msgid::LobbyChat: {
      std::string line = printableChatLine(text(static_cast<LobbyChat*>(record)->text));
      // The checks run on the filtered line, the same text that is sent on. A line of nothing but
      // control characters is empty by now and is dropped without a reply.
      if (mayChat(user, line)) broadcastChat(user, line.c_str());
      break;
    }
    case msgid::LobbyGroupChat: {
      std::string line = printableChatLine(text(static_cast<LobbyGroupChat*>(record)->text));
      if (mayChat(user, line)) groupChat(user, line.c_str());
      break;
    }
    case msgid::LobbyCreateGroup: createGroup(user, *static_cast<LobbyCreateGroup*>(record)); break;
    case msgid::LobbyJoinGroup: askToJoin(user, text(static_cast<LobbyJoinGroup*>(record)->groupName)); break;
    case msgid::LobbyLeaveGroup:
      leaveGroupRequest(user, text(static_cast<LobbyLeaveGroup*>(record)->groupName));
      break;
    case msgid::LobbyListGroup: listGroup(user, text(static_cast<LobbyListGroup*>(record)->groupName)); break;
    case msgid::LobbyJoinAnswer: answerJoin(user, *static_cast<LobbyJoinAnswer*>(record)); break;
    case msgid::LobbyConfirmCode: {
      // The answer is fixed: the record that came with the request is not read.
      LobbyConfirmResult result{
          "Invalid userDataRecord. Please try again. If this error persists, please contact Kestovar.", 0, nullptr,
          true};
      sendToUser(user, msgid::LobbyConfirmResult, &result);
      break;
    }
    case msgid::LobbySetFlag: privateGames_ = true; break;
    case msgid::LobbyGoToGameRequest: goToGame(user, *static_cast<LobbyGoToGameRequest*>(record)); break;
    default: break;  // 1025 and everything else get no answer
  }
  return true;
}

// Clearing the flag here is what keeps the next miss check in heartbeat from counting a miss; that
// check, not this method, sets missedPings back to 0. The send time comes back in the answer, so a
// ping stamped 5000 and answered at 5120 is recorded as 120.
void Server::answerPing(userDataQueue* user, LobbyPing const& answer) {
  user->flags &= ~userFlag::pingOutstanding;
  recordPingTime(*user, qSh::qTimer::getCurTime() - answer.sendTime);
}

// Guests may not chat, host commands are not served here, a user who sends
// lines faster than the allowance refills is told so instead of flooding
// every other user, and a line over the caps is refused whole: what passes
// is passed on unchanged, and no lobby types such a line.
bool Server::mayChat(userDataQueue* user, std::string const& line) {
  if (user->secondName().empty()) {
    sendTextToUser(user, "~!$Unable to send chat because you are logged in as a guest.");
    return false;
  }
  if (line.empty() || line[0] == '/') return false;
  // The allowance is asked before the two caps, so a line refused for its size or nesting has
  // drawn on it too, while empty lines and host commands have not.
  if (!user->chatLines.take(qSh::qTimer::getCurTime())) {
    sendTextToUser(user, "~!$You are chatting too fast. Please wait a moment before sending more.");
    return false;
  }
  // A line of exactly kLineBytes still passes.
  if (line.size() > chatCaps::kLineBytes) {
    sendTextToUser(user, "~!$Your chat line was not sent: it is longer than " + std::to_string(chatCaps::kLineBytes) +
                             " bytes.");
    return false;
  }
  if (chatCaps::markupDepth(line) > chatCaps::kMarkupDepth) {
    sendTextToUser(user, "~!$Your chat line was not sent: it nests more than " + std::to_string(chatCaps::kMarkupDepth) +
                             " bold, italic, font or link tags.");
    return false;
  }
  return true;
}

void Server::broadcastChat(userDataQueue* sender, const char* chatText) {
  std::vector<userQueue*> listeners = users_.users();
  // Only this local list is thinned out, not users_. The sender stays in it and gets the line back
  // like everyone else.
  std::erase_if(listeners, [this](userQueue* user) { return !isServedUser(user); });
  LobbyChat chat{0, sender->userName().c_str(), chatText};
  sendToUsers(listeners, msgid::LobbyChat, &chat);
}

void Server::groupChat(userDataQueue* sender, const char* chatText) {
  if (!isServedUser(sender) || !sender->group()) return;
  LobbyGroupChat chat{0, sender->userName().c_str(), chatText};
  auto const& members = sender->group()->members();
  sendToUsers({members.begin(), members.end()}, msgid::LobbyGroupChat, &chat);
}

// The first matching test decides the reply, so being in a group outweighs a bad name. The prefix
// test checks the length before it reads two characters: "kxGame" and "KX" are refused for the
// prefix, while "K" falls through to the length test.
void Server::createGroup(userDataQueue* user, LobbyCreateGroup const& request) {
  std::string name = text(request.name);
  const char* refusal = nullptr;
  if (user->group())
    refusal = "~!$Error: I can't create a group for you because you're a member of another group.";
  else if (name.size() >= 2 && (name[0] == 'K' || name[0] == 'k') && (name[1] == 'X' || name[1] == 'x'))
    refusal = "~!$Error: That group name is invalid. Group names may not begin with \"KX\".";
  else if (name.size() < 2)
    refusal = "~!$Error: That group name is invalid. It is too short.";
  else if (groups_.findGroup(name))
    refusal = "~!$Sorry, but you can't create that group because it already exists.";
  if (refusal) {
    sendTextToUser(user, refusal);
    return;
  }
  groupDataQueue* group = createLobbyGroup(groups_, name);
  group->setCapacity(request.capacity);
  // The flag keeps outsiders from listing the group in listGroup; askToJoin does not look at it.
  if (request.isPrivate != 0) group->flags |= groupDataQueue::privateFlag;
  // The creator enters without asking anybody and is then told twice, first of joining the group
  // and then of leading it.
  joinGroup(user, group);
  LobbyJoinGroup joined{name.c_str()};
  sendToUser(user, msgid::LobbyJoinGroup, &joined);
  LobbyGroupLeader leader{name.c_str(), true};
  sendToUser(user, msgid::LobbyGroupLeader, &leader);
}

// The reason follows the group name directly, so it has to start with a space. With thenLeave the
// user is also sent a leave record with an empty name; askToJoin passes false for a user who is in
// a group, because that membership goes on.
void Server::refuseJoin(userDataQueue* user, std::string const& groupName, const char* reason, bool thenLeave) {
  sendTextToUser(user, kJoinRefusal + groupName + reason);
  if (!thenLeave) return;
  LobbyLeaveGroup leave{""};
  sendToUser(user, msgid::LobbyLeaveGroup, &leave);
}

void Server::askToJoin(userDataQueue* user, const char* groupName) {
  auto* group = static_cast<groupDataQueue*>(groups_.findGroup(groupName));
  if (!group) return refuseJoin(user, groupName, " because it no longer exists.\n", true);
  if (user->group()) return refuseJoin(user, groupName, " because you're already a member of a group.\n", false);
  // Asking again while the leader has not answered counts once: repeats
  // must not fill the group's places.
  if (isPendingJoin(*user, group->name())) return;
  // Requests still waiting for an answer hold places. With a capacity of 4, three members and one
  // waiting request, the next user is refused, and answerJoin can admit the waiting one without
  // testing the capacity again.
  if (group->membersAndPending() >= group->capacity())
    return refuseJoin(user, groupName, " because it's currently full.\n", true);
  // The leader is looked up before anything is recorded, so this refusal leaves no waiting request
  // behind.
  auto* leader = static_cast<userDataQueue*>(groupLeader(group));
  if (!leader) return refuseJoin(user, groupName, " because I couldn't find the leader.\n", true);
  // The group's count and the user's entry belong together: answerJoin and withdrawJoinRequests
  // take back both, and changing only one would leave a place held or freed wrongly.
  group->addPendingRequest();
  user->pendingJoins.push_back(normalizeScreenName(group->name(), false));
  LobbyJoinAsk ask{group->name().c_str(), user->userName().c_str()};
  sendToUser(leader, msgid::LobbyJoinAsk, &ask);
}

// Only the group's leader answers, and only for a user who asked to join
// that group and is still waiting: nobody can pull another user into a
// group (and from there into a game).
void Server::answerJoin(userDataQueue* sender, LobbyJoinAnswer const& answer) {
  std::string groupName = text(answer.groupName);
  auto* group = static_cast<groupDataQueue*>(groups_.findGroup(groupName));
  userDataQueue* asking = findLoggedInUser(text(answer.userName));
  if (!asking || !isPendingJoin(*asking, groupName)) return;
  // An answer from someone other than the leader leaves the request waiting. If the group is gone
  // there is no leader to compare with, and the answer only clears the entry and informs the user
  // who asked.
  if (group && groupLeader(group) != sender) return;
  // The entry goes before the outcomes part, so a yes, a no and a vanished group all end the wait.
  forgetPendingJoin(*asking, groupName);
  if (!group) return refuseJoin(asking, groupName, " because the group no longer exists.\n", true);
  group->removePendingRequest();
  // The user may have created or joined another group while waiting. The place is already given
  // back, and no one is told.
  if (asking->group()) return;
  if (!answer.yes) return refuseJoin(asking, groupName, " because the group leader said no.\n", true);
  joinGroup(asking, group);
  LobbyJoinGroup joined{group->name().c_str()};
  sendToUser(asking, msgid::LobbyJoinGroup, &joined);
  // The newcomer has had its own join record, so this one goes to the other members.
  LobbyGroupMemberChange change{asking->userName().c_str(), true};
  for (userQueue* member : group->members())
    if (member != asking) sendToUser(static_cast<userDataQueue*>(member), msgid::LobbyGroupMemberChange, &change);
}

// A user who leaves the lobby no longer counts against the groups it was
// waiting on.
void Server::withdrawJoinRequests(userDataQueue* user) {
  // A group may have been removed since the user asked, in which case there is no count to lower.
  for (std::string const& name : user->pendingJoins)
    if (auto* group = static_cast<groupDataQueue*>(groups_.findGroup(name))) group->removePendingRequest();
  user->pendingJoins.clear();
}

// Serves both leaveGroupRequest and dropUser. When the leader of three leaves, the other two are
// told of the departure and one of them is then told that it leads.
void Server::leaveLobbyGroup(userDataQueue* user) {
  groupDataQueue* group = lobbyGroupOf(user);
  // Must be read before leaveGroup, after which groupLeader no longer names this user.
  bool wasLeader = groupLeader(group) == user;
  LobbyGroupMemberChange change{user->userName().c_str(), false};
  for (userQueue* member : group->members())
    if (member != user) sendToUser(static_cast<userDataQueue*>(member), msgid::LobbyGroupMemberChange, &change);
  leaveGroup(group, user);
  if (group->memberCount() == 0) {
    // The group pointer must not be used after this; the new leader is therefore looked up only in
    // the other branch.
    groups_.removeGroup(group);
  } else if (wasLeader) {
    LobbyGroupLeader leader{group->name().c_str(), true};
    sendToUser(static_cast<userDataQueue*>(groupLeader(group)), msgid::LobbyGroupLeader, &leader);
  }
}

void Server::leaveGroupRequest(userDataQueue* user, const char* groupName) {
  if (!user->group()) {
    sendTextToUser(user, "~!$Error: Can't leave a group because you aren't a member of a group.");
    return;
  }
  // The user leaves whatever group it is in. The name in the request does not choose the group and
  // is only sent back in the reply.
  leaveLobbyGroup(user);
  LobbyLeaveGroup left{groupName};
  sendToUser(user, msgid::LobbyLeaveGroup, &left);
}

void Server::listGroup(userDataQueue* user, const char* groupName) {
  auto* group = static_cast<groupDataQueue*>(groups_.findGroup(groupName));
  if (!group) {
    sendTextToUser(user, "~!$Sorry, but you can't list that group because it doesn't exist.");
    return;
  }
  // Who is in a private group is for its members to know.
  if (group->isPrivate() && user->group() != group) {
    sendTextToUser(user, "~!$Sorry, but you can't list that group because it is private.");
    return;
  }
  std::vector<LobbyPlayerEntry> entries;
  // The entries borrow the members' name texts, so they are good only while those members exist,
  // here until the method returns.
  for (userQueue* member : group->members()) entries.push_back({0, member->userName().c_str(), false, 0});
  // With 95 members, first runs through 0, 40 and 80 and the messages carry 40, 40 and 15 entries.
  // Without members nothing is sent.
  for (std::size_t first = 0; first < entries.size(); first += kMembersPerMessage) {
    std::size_t count = std::min<std::size_t>(kMembersPerMessage, entries.size() - first);
    LobbyGroupMembers members{groupName, uint16_t(count), entries.data() + first};
    sendToUser(user, msgid::LobbyGroupMembers, &members);
  }
}

}  // namespace hallhostNS
