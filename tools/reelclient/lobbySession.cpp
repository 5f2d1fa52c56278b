/*
 * Takes one lobby user and an optional number of friends from login to being told which game
 * server to go to, as a state machine driven by incoming messages. start opens a connection per
 * member; the callbacks note what each was told in the member's flags or the shared outcome_, and
 * onMessage then calls proceed, which moves step_ on once its conditions hold. The first member
 * chats, creates the group and asks for the game, while the friends join and wait to be sent
 * along. done_ ends the run, and fail sets failed_ with it.
 */
#include "lobbySession.h"

#include <cstdio>

#include "messageRecords.h"

namespace {

// One byte per part, the highest first, which makes 0x03020009.
constexpr uint32_t kClientVersion = (3u << 24) | (2u << 16) | (0u << 8) | 9u;  // 3.2.0.9
constexpr uint16_t kLinuxPlatform = 3;

// Building or comparing a std::string from a null pointer is undefined, so text fields of records
// pass through here first.
const char* text(const char* s) { return s ? s : ""; }

}  // namespace

// One lobby user: its connection and what it has been told.
class LobbySession::Member final : public ConnectionListener3, public MessageListener3 {
 public:
  Member(LobbySession& session, std::string name) : session_(session), name_(std::move(name)) {}
  ~Member() { close(); }

  void connect() {
    conn_ = session_.newConnection_();
    if (!conn_) return session_.fail("no connection");
    conn_->setUserName(name_.c_str());
    conn_->connect(session_.options_.server.c_str(), this, &session_.factory_, this, Connection3::connDefault, 0);
  }
  void close() {
    if (!conn_) return;
    Connection3* conn = conn_;
    // Cleared before the disconnect, so that a send made from a callback during it finds no
    // connection and a second close does nothing.
    conn_ = nullptr;
    conn->disconnect(0);
    delete conn;
  }
  // The record is passed on by address and lives only for this call. Without a connection it is
  // dropped silently.
  template <typename T>
  void send(int id, T record) {
    if (conn_) conn_->sendMessage(id, &record);
  }

  void onConnect(Connection3*, unsigned long, std::string*) override {
    // The password of a login is never looked at by this server; the
    // client sends none.
    send(msgid::LobbyLogin5,
         LobbyLogin5{0, name_.c_str(), false, kClientVersion, kLinuxPlatform, "", "", "", "", name_.c_str()});
  }
  void onConnectFailed(int) override { session_.fail("cannot reach the lobby server " + session_.options_.server); }
  // Losing a connection counts as a failure only while the run is still going.
  void onDisconnect(int, Connection3*, unsigned long) override {
    if (!session_.done_) session_.fail(name_ + " was disconnected");
  }
  void onStringMessage(std::string* bytes, Connection3*, unsigned long) override {
    session_.fail(name_ + " was told: " + *bytes);
  }
  // The record is noted first and the step taken afterwards, so proceed sees the new state. After
  // a failure the call to proceed returns at once, because done_ is set.
  bool onMessage(int id, void* record, Connection3*, unsigned long) override {
    switch (id) {
      // The ping goes back with its contents unchanged.
      case msgid::LobbyPing: send(msgid::LobbyPing, *static_cast<LobbyPing*>(record)); break;
      case msgid::LobbyLoginDone: loggedIn = true; break;
      case msgid::LobbyFatalText: session_.fail(text(static_cast<LobbyFatalText*>(record)->text)); break;
      case msgid::LobbyUpdatePackage: session_.fail("the lobby server asks for an update"); break;
      case msgid::LobbyGameList: onGameList(*static_cast<LobbyGameList*>(record)); break;
      case msgid::LobbyChat:
        // A member counts only lines under its own name, so the user's chat line arriving at the
        // friends adds nothing.
        if (name_ == text(static_cast<LobbyChat*>(record)->sender)) ++session_.outcome_.chatEchoes;
        break;
      case msgid::LobbyGroupLeader: leads = static_cast<LobbyGroupLeader*>(record)->leader; break;
      case msgid::LobbyJoinAsk: {
        auto const& ask = *static_cast<LobbyJoinAsk*>(record);
        // Each request to join is granted; without this answer the friends' inGroup could stay
        // false and the run would wait.
        send(msgid::LobbyJoinAnswer, LobbyJoinAnswer{ask.groupName, ask.userName, true});
        break;
      }
      case msgid::LobbyJoinGroup: inGroup = true; break;
      case msgid::LobbyGroupMembers:
        session_.outcome_.groupMembers += static_cast<LobbyGroupMembers*>(record)->count;
        listed = true;
        break;
      case msgid::LobbyGoToGame: onGoToGame(*static_cast<LobbyGoToGame*>(record)); break;
      default: break;
    }
    session_.proceed();
    return true;
  }

  std::string const& name() const { return name_; }
  // What proceed waits for. All but leads are only ever set; leads follows the latest message.
  bool loggedIn = false, leads = false, inGroup = false, listed = false, toldWhereToGo = false;

 private:
  void onGameList(LobbyGameList const& list) {
    // The friends' lists are ignored, since the leader alone asks for the game and its positions
    // must match its own list.
    if (this != &session_.leader()) return;
    // This total includes hidden entries, so it can be above zero while the three lists below stay
    // empty.
    session_.outcome_.games = list.count;
    session_.packageNames_.clear();
    session_.packageVersions_.clear();
    session_.tablePositions_.clear();
    for (uint16_t i = 0; i < list.count; ++i) {
      // Hidden entries head groups of games in the lobby window; the games
      // are counted among the shown ones.
      if (list.games[i].hidden) continue;
      // The three lists share one index. With entry 0 hidden and entries 1 and 2 shown, this list
      // becomes {1, 2}, so game 0 means table position 1.
      session_.tablePositions_.push_back(i);
      session_.packageNames_.push_back(text(list.games[i].packageName));
      session_.packageVersions_.push_back(list.games[i].version);
    }
  }
  void onGoToGame(LobbyGoToGame const& go) {
    toldWhereToGo = true;
    // Counted for friends too, whereas the server details below are taken from the leader's
    // message alone.
    ++session_.outcome_.seated;
    if (this != &session_.leader()) return;
    session_.outcome_.gameServer = text(go.gameServerName);
    session_.outcome_.gameModule = text(go.gameModuleName);
    session_.outcome_.route = go.routeValue;
  }

  LobbySession& session_;
  std::string name_;
  // Owned: close disconnects and deletes it.
  Connection3* conn_ = nullptr;
};

LobbySession::LobbySession(LobbyOptions options, NewConnection3Fn newConnection)
    : options_(std::move(options)), newConnection_(newConnection), factory_(lobbyMessages()) {
  // Friends are brought along through a group, so one is named when none was given: "user" yields
  // "users table".
  if (options_.friends > 0 && options_.group.empty()) options_.group = options_.name + "s table";
  // The user has to go in first, because allFriends and the join loop treat index 1 onwards as
  // friends.
  members_.push_back(std::make_unique<Member>(*this, options_.name));
  for (int i = 1; i <= options_.friends; ++i)
    members_.push_back(std::make_unique<Member>(*this, options_.name + "-friend" + std::to_string(i)));
}

LobbySession::~LobbySession() { leave(); }

void LobbySession::leave() {
  for (auto& member : members_) member->close();
}

void LobbySession::start() {
  for (auto& member : members_) member->connect();
}

// True when there are no friends, so a lone user passes each of these tests.
bool LobbySession::allFriends(bool (*test)(Member const&)) const {
  for (std::size_t i = 1; i < members_.size(); ++i)
    if (!test(*members_[i])) return false;
  return true;
}

// One step of the script whenever something arrived.
void LobbySession::proceed() {
  if (done_) return;
  Member& user = leader();
  // In the switch, return means keep waiting for messages, while break leads to the request for
  // the game below it.
  switch (step_) {
    case Step::loggingIn:
      if (!user.loggedIn || outcome_.games == 0 || !allFriends([](Member const& m) { return m.loggedIn; })) return;
      // The game number indexes the lists of shown games when the request is sent, so it is
      // checked before anything else is done.
      if (options_.game >= packageNames_.size()) return fail("the lobby offers no game " + std::to_string(options_.game));
      step_ = Step::chatting;
      user.send(msgid::LobbyChat, LobbyChat{0, user.name().c_str(), options_.chat.c_str()});
      return;
    case Step::chatting:
      if (outcome_.chatEchoes == 0) return;
      // Without a group the run goes straight from the chat echo to the game request.
      if (options_.group.empty()) break;
      step_ = Step::grouping;
      user.send(msgid::LobbyCreateGroup, LobbyCreateGroup{options_.group.c_str(), 0, 0, 100});
      return;
    case Step::grouping:
      if (!user.leads) return;
      if (!allFriends([](Member const& m) { return m.inGroup; })) {
        // The joins go out once, as the step moves on right after them. With no friends this block
        // is skipped and the listing starts in the same call.
        for (std::size_t i = 1; i < members_.size(); ++i)
          if (!members_[i]->inGroup) members_[i]->send(msgid::LobbyJoinGroup, LobbyJoinGroup{options_.group.c_str()});
        step_ = Step::listing;
        return;
      }
      step_ = Step::listing;
      [[fallthrough]];
    case Step::listing:
      if (!allFriends([](Member const& m) { return m.inGroup; })) return;
      if (!user.listed) {
        // Other messages may arrive before the member list does; listAsked_ keeps them from
        // sending the request again.
        if (!listAsked_) user.send(msgid::LobbyListGroup, LobbyListGroup{options_.group.c_str()});
        listAsked_ = true;
        return;
      }
      break;
    case Step::going:
      // The run ends only when the user and every friend have been told where to go.
      if (!user.toldWhereToGo || !allFriends([](Member const& m) { return m.toldWhereToGo; })) return;
      step_ = Step::done;
      done_ = true;
      return;
    case Step::done:
      return;
  }
  step_ = Step::going;
  user.send(msgid::LobbyGoToGameRequest,
            LobbyGoToGameRequest{tablePositions_[options_.game], packageNames_[options_.game].c_str(),
                                 packageVersions_[options_.game]});
}

void LobbySession::fail(std::string const& why) {
  // The first failure is the one reported, and one arriving after success changes nothing.
  if (done_) return;
  std::fprintf(stderr, "reelclient: lobby: %s\n", why.c_str());
  failed_ = done_ = true;
}

void LobbySession::printSummary() const {
  std::printf("lobby_games=%d\nlobby_chat_echoes=%d\nlobby_group_members=%d\nlobby_seated=%d\n"
              "game_server=%s\ngame_module=%s\nroute=%d\n",
              outcome_.games, outcome_.chatEchoes, outcome_.groupMembers, outcome_.seated,
              outcome_.gameServer.c_str(), outcome_.gameModule.c_str(), int(outcome_.route));
}
