#pragma once
// Many clients playing the game server at once, in one process through the
// networking library, keeping the books of every play: a client's credits
// and bankroll after each play must be those before it, minus the bet, plus
// the win its own model object reads from the record the server played.
// At the end the server's players and its saved player database must hold
// what the books say. Whoever drives it starts the game server first and
// moves the framework's clock: the soak tool in step with the wall clock, a
// test a millisecond at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MessageFactory.h"

namespace reelsoak {

struct SoakFigures {
  int64_t plays = 0;
  int64_t refills = 0;      // credit meters refilled from the bankroll
  int64_t betCents = 0;     // money in
  int64_t wonCents = 0;     // money out
  int64_t bankrollMoved = 0;  // the players' bankrolls at the end minus at the start, in cents
  int dropped = 0;          // sessions the server closed
  // Everything that does not add up, or that the server refused or said.
  std::vector<std::string> problems;
};

class SoakClient;

class Soak {
 public:
  // Connects the clients to the running game server; they log in at once.
  explicit Soak(int clients);
  ~Soak();
  Soak(Soak const&) = delete;
  Soak& operator=(Soak const&) = delete;

  // Moves the framework's clock on by `ms` and handles what fell due.
  void pass(uint32_t ms);

  // Every client has its machine and has read its starting credits.
  bool seated() const;
  // The plays the client with the fewest has made.
  int64_t fewestPlays() const;
  // The clients play no more once their outstanding request is answered.
  void stopPlaying();
  // No client waits for an answer.
  bool settled() const;

  // The books against the server's players and its saved database; call
  // once the server has saved (a heartbeat after settling).
  SoakFigures check();

 private:
  MessageFactory factory_;
  SoakFigures figures_;
  std::vector<std::unique_ptr<SoakClient>> clients_;
};

}  // namespace reelsoak
