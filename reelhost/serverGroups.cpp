// Groups and chat: every logged-in player belongs to one group, by default
// the main group; chat lines go to the sender's group, system lines to all.

#include <cstring>
#include <string>
#include <string_view>

#include "Connection3.h"
#include "broadcast.h"
#include "messageRecords.h"
#include "qRandom.h"
#include "qTimer.h"
#include "server.h"
#include "serverLog.h"
#include "slotsPlayer.h"

namespace reelhostNS {

using VurozirIvo::serverLog;

namespace {

constexpr char kMainGroupName[] = "Slots Players Main Group";
constexpr char kGroupDescription[] = "Anonymous Group on Server 1";
constexpr std::size_t kUserListChunk = 50;

// A missing text field arrives as null. It becomes an empty string here because reading line[0] or
// building a string_view from null is undefined behaviour.
const char* text(const char* s) { return s ? s : ""; }

// Chat text without control characters (C0, DEL, and C1 as UTF-8): a line
// break, an escape sequence or a bell from one player never reaches the
// others' screens.
std::string withoutControls(std::string_view line) {
  std::string kept;
  kept.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) continue;
    if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    kept.push_back(line[i]);
  }
  return kept;
}

// Joins the fields with tabs, with one after the last too: owner Ann, time 5 and random value 7
// give "Ann", "Online Slots", "1", "5", "7". The last two tell apart ids made for the same owner.
std::string groupIdFor(std::string const& owner) {
  return owner + "\tOnline Slots\t1\t" + std::to_string(qSh::qTimer::getCurTime()) + "\t" +
         std::to_string(qSh::qRandom::nextValue(0)) + "\t";
}

}  // namespace

bool Server::reachable(SlotsPlayer const* player) const {
  return player->connection() != nullptr && player->connection() != listener_;
}

// Draws a new id until the registry has no group under it, giving up after 101 tries so that the
// loop is bounded.
std::string Server::uniqueGroupId(std::string const& owner) {
  std::string id;
  for (int attempt = 0; attempt < 101; ++attempt) {
    id = groupIdFor(owner);
    if (!registry_.findGroupById(id)) break;
  }
  return id;
}

// Existence is tested by id, but the result is looked up by name. With an id already in use
// nothing is created, and the caller gets whatever the registry finds under the name.
SlotsGroup* Server::createGroup(std::string const& owner, std::string const& groupId, std::string const& name,
                                bool userGroup) {
  if (!registry_.findGroupById(groupId)) registry_.createGroup(name, kGroupDescription, userGroup, owner, groupId);
  return registry_.findGroup(name);
}

// The silent counterpart of leaveGroup: no message is sent and the ownership is not passed on, but
// an emptied group is still removed.
void Server::quietLeave(SlotsPlayer* player) {
  SlotsGroup* group = player->group();
  if (!group) return;
  registry_.leave(player);
  if (group->memberCount() == 0) registry_.removeGroup(group);
}

void Server::leaveGroup(SlotsPlayer* player, bool tell) {
  SlotsGroup* group = player->group();
  if (!group) {
    if (tell) sendText(player->connection(), "Error: You can't leave a group because you aren't a member of a group.");
    return;
  }
  // A copy, because the group may be removed below before the last message to the player uses its
  // name.
  std::string groupName = group->name();
  SlotsUserLeft left{0, player->userName().c_str()};
  Broadcast leftNews(*factory_, msgid::SlotsUserLeft, &left);
  // This runs before the player leaves the registry's group, so the player is still in the list
  // and has to be skipped.
  for (SlotsPlayer* member : group->players())
    if (member != player && member->isReady() && reachable(member)) leftNews.sendTo(*member);
  registry_.leave(player);
  // When the last member goes, the news reaches each ready, reachable user and not just a group,
  // since no members remain to tell.
  if (group->memberCount() == 0) {
    SlotsGroupAdded gone{0, groupName.c_str()};
    Broadcast goneNews(*factory_, msgid::SlotsGroupAdded, &gone);
    for (SlotsPlayer* user : registry_.users())
      if (user->isReady() && reachable(user)) goneNews.sendTo(*user);
    registry_.removeGroup(group);
  } else if (group->owner == player->userName()) {
    // The owner is kept as a name, so it must be handed on when its holder leaves. At least one
    // member remains in this branch. Each one is told the new owner, with the last field true for
    // the new leader alone.
    SlotsPlayer* leader = group->leader();
    group->owner = leader->userName();
    for (SlotsPlayer* member : group->players()) {
      SlotsGroupInfo info{group->owner.c_str(), false, group->userGroup, member == leader};
      member->send(msgid::SlotsGroupInfo, &info);
    }
  }
  if (tell) {
    SlotsGroupLeft leftGroup{groupName.c_str()};
    player->send(msgid::SlotsGroupLeft, &leftGroup);
  }
}

// A player without a connection stays where they are. Otherwise the old group is left first, which
// keeps a player in one group at a time, and the join precedes announceMembers so that the list
// sent already covers the new member.
void Server::joinGroup(SlotsPlayer* player, SlotsGroup* group) {
  if (!player->connection()) return;
  if (player->group()) leaveGroup(player, true);
  registry_.join(player, group);
  SlotsGroupJoined joined{group->name().c_str()};
  player->send(msgid::SlotsGroupJoined, &joined);
  announceMembers(player, group);
  SlotsMsg8037 id{group->groupId.c_str()};
  player->send(msgid::SlotsMsg8037, &id);
}

// Sends the player the ready members of the group, 50 names a message, and
// announces the player to each of them.
void Server::announceMembers(SlotsPlayer* player, SlotsGroup* group) {
  std::vector<UserNameEntry> entries;
  // Sends what has gathered and empties the list. With 120 ready members the messages hold 50, 50
  // and 20 names; with exactly 100 the final call finds nothing and sends nothing.
  auto flush = [&] {
    if (entries.empty() || !player->connection()) return;
    SlotsUserList list{uint16_t(entries.size()), entries.data()};
    player->send(msgid::SlotsUserList, &list);
    entries.clear();
  };
  for (SlotsPlayer* member : group->players()) {
    if (!member->isReady()) continue;
    entries.push_back({0, member->userName().c_str()});
    if (entries.size() == kUserListChunk) flush();
  }
  flush();
  SlotsUser announcement{0, player->userName().c_str()};
  Broadcast news(*factory_, msgid::SlotsUser, &announcement);
  // Unlike the leaving news, this does not skip the player, who also gets the announcement when
  // ready and reachable.
  for (SlotsPlayer* member : group->players())
    if (member->isReady() && reachable(member)) news.sendTo(*member);
}

// Ends the pending deadline even if the player is not ready yet. The kLoggedIn flag lets the group
// choice run once; a later call only repeats the member list and announcement.
void Server::completeLogin(SlotsPlayer* player) {
  player->deadline = 0;
  if (!player->isReady()) return;
  if (!(player->flags & SlotsPlayer::kLoggedIn)) {
    if (!player->group()) {
      // The seat fields are tried in order: seatWithGroupName as a group id, then seatWithUserName
      // as a group name, then the main group. If that does not exist either, this player creates
      // and owns it, under the requested id if there was one.
      SlotsGroup* group = registry_.findGroupById(player->seatWithGroupName);
      if (!group && !player->seatWithUserName.empty()) group = registry_.findGroup(player->seatWithUserName);
      if (!group) group = registry_.findGroup(kMainGroupName);
      if (!group) {
        std::string id = player->seatWithGroupName.empty() ? uniqueGroupId(player->userName()) : player->seatWithGroupName;
        group = createGroup(player->userName(), id, kMainGroupName, false);
      }
      joinGroup(player, group);
      SlotsGroupInfo info{group->owner.c_str(), false, group->userGroup, group->owner == player->userName()};
      player->send(msgid::SlotsGroupInfo, &info);
    }
    player->seatWithUserName.clear();
    player->seatWithGroupName.clear();
    player->lobbyGroupName.clear();
    player->flags |= SlotsPlayer::kLoggedIn;
  }
  if (player->group()) announceMembers(player, player->group());
}

// Moves a named player into a group of their own. Only the owner of the current group may do this,
// and only to a connected member of that same group; other requests are dropped without an answer.
void Server::onGroupRequest(Connection3* conn, unsigned long routingId, const char* name, const char* message) {
  SlotsPlayer* sender = registry_.findByRoute(conn, routingId);
  if (!sender || !sender->group() || sender->group()->owner != sender->userName()) return;
  SlotsPlayer* named = registry_.findByName(name);
  if (!named || !named->connection() || named->group() != sender->group()) return;
  std::string groupName = named->userName() + "'s New Group";
  // For Bob the first choice is "Bob's New Group"; while the name is taken, up to 20 numbered ones
  // such as "Bob's Group 4711" are tried. If the last is taken too, the lookup below finds that
  // group and Bob joins it.
  for (int attempt = 0; attempt < 20 && registry_.findGroup(groupName); ++attempt)
    groupName = named->userName() + "'s Group " + std::to_string(qSh::qRandom::nextValue(10000));
  std::string id = uniqueGroupId(named->userName());
  SlotsGroup* group = registry_.findGroup(groupName);
  if (!group) group = createGroup(named->userName(), id, groupName, true);
  joinGroup(named, group);
  SlotsMsg8036 note{message};
  named->send(msgid::SlotsMsg8036, &note);
}

void Server::onChat(Connection3* conn, unsigned long routingId, SlotsChat const& msg) {
  const char* line = text(msg.text);
  // A line starting with a slash is a command and never reaches the chat. It is forwarded only for
  // a player with host rights.
  if (line[0] == '/') {
    SlotsPlayer* sender = registry_.findByRoute(conn, routingId);
    if (!sender || !(sender->flags & SlotsPlayer::kHostRights) || !lobbyConnection_) return;
    // The stored pointer is used only while the server still lists that connection; otherwise the
    // sender is told to go back to the lobby.
    if (ownsConnection(lobbyConnection_)) {
      HostForward forward{sender->normalizedSecondName().c_str(), line, 0};
      lobbyConnection_->sendMessage(msgid::HostForward, &forward, 0);
    } else {
      sendText(sender->connection(),
               "The server was unable to forward your system command for processing. "
               "Please return to the lobby and try the command again.");
    }
    return;
  }
  distributeChat(conn, line);
}

// A null connection means the server itself is speaking, and the line goes to all ready, reachable
// users as SYSTEM. A connection that matches no player is ignored, so it can't pass for the
// system.
void Server::distributeChat(Connection3* conn, const char* rawLine) {
  SlotsPlayer* sender = conn ? registry_.findByRoute(conn, 0) : nullptr;
  if (conn && !sender) return;
  // The messages below point into this string, so it must live until they are sent.
  std::string kept = withoutControls(rawLine);
  const char* line = kept.c_str();
  if (!sender) {
    SlotsChat chat{0, 0, "SYSTEM", line};
    Broadcast systemLine(*factory_, msgid::SlotsChat, &chat);
    for (SlotsPlayer* user : registry_.users())
      if (user->isReady() && reachable(user)) systemLine.sendTo(*user);
    return;
  }
  // Tested before the log call, so a squelched player's line is neither logged nor sent, and the
  // player is not told.
  if (sender->flags & SlotsPlayer::kSquelched) return;
  serverLog("CHAT: user %s: %s", sender->userName().c_str(), line);
  if (!sender->group()) return;
  SlotsChat chat{0, 0, sender->userName().c_str(), line};
  Broadcast chatLine(*factory_, msgid::SlotsChat, &chat);
  for (SlotsPlayer* member : sender->group()->players())
    if (reachable(member)) chatLine.sendTo(*member);
}

void Server::onGroupChat(Connection3* conn, SlotsGroupChat const& msg) {
  SlotsPlayer* sender = registry_.findByRoute(conn, 0);
  if (!sender || !sender->isReady() || (sender->flags & SlotsPlayer::kSquelched) || !sender->group()) return;
  std::string kept = withoutControls(text(msg.text));
  // The sender's name comes from the registry, not from the message, while userId is passed on as
  // received. The sender is among the members and gets the line back.
  SlotsGroupChat out{msg.userId, sender->userName().c_str(), kept.c_str()};
  Broadcast chatLine(*factory_, msgid::SlotsGroupChat, &out);
  for (SlotsPlayer* member : sender->group()->players()) chatLine.sendTo(*member);
}

}  // namespace reelhostNS
