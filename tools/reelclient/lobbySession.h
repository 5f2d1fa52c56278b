#pragma once
// The lobby half of the headless client: one user (and, when asked, some
// friends) log into the lobby server, list its games, chat, form a group
// led by the user, ask for a game and follow the hand-off to the game
// server, as the lobby program does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Connection3.h"
#include "MessageFactory.h"

struct LobbyOptions {
  std::string server = "hallhost3";
  std::string name = "reelclient";
  std::string chat = "hello from the headless client";
  std::string group;  // empty: no group unless there are friends
  int friends = 0;    // users who join the group and are seated with it
  uint32_t game = 0;  // the game's position among the shown games of the game list
};

// Where the hand-off sent the user, and what was seen on the way.
struct LobbyOutcome {
  int games = 0;
  int chatEchoes = 0;
  int groupMembers = 0;  // as the group listing showed it
  int seated = 0;        // users told to go to the game
  std::string gameServer, gameModule;
  int32_t route = 0;
};

class LobbySession {
 public:
  LobbySession(LobbyOptions options, NewConnection3Fn newConnection);
  ~LobbySession();

  void start();
  bool done() const { return done_; }
  bool failed() const { return failed_; }
  LobbyOutcome const& outcome() const { return outcome_; }
  // Closes every lobby connection, as the lobby does when a game starts.
  void leave();
  void printSummary() const;

 private:
  class Member;
  friend class Member;

  void proceed();
  void fail(std::string const& why);
  Member& leader() { return *members_.front(); }
  bool allFriends(bool (*test)(Member const&)) const;

  LobbyOptions options_;
  NewConnection3Fn newConnection_;
  MessageFactory factory_;
  std::vector<std::unique_ptr<Member>> members_;  // the user first
  enum class Step { loggingIn, chatting, grouping, listing, going, done } step_ = Step::loggingIn;
  LobbyOutcome outcome_;
  std::vector<std::string> packageNames_;
  std::vector<uint32_t> tablePositions_;  // of the shown games in the game list
  // The version of each game's package, as listed: this client has every
  // package the lobby offers.
  std::vector<uint32_t> packageVersions_;
  bool listAsked_ = false;
  bool done_ = false, failed_ = false;
};
