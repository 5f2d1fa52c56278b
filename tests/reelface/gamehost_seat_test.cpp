// The game host plays the lobby's part as the lobby server plays it: before
// each game it has the game server seat its player and waits for the
// server's answer; only then does the client connect and say hello, which
// finds its seat ready, so the player joins a group at once instead of
// waiting out the server's wait for the lobby's word and joining none.
// The server's log, which the host's session shares, tells what it was
// asked and whether it waited.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameHostSupport.h"

namespace gamehost_seat_test {

namespace {

std::vector<std::size_t> placesOf(std::string const& text, std::string const& part) {
  std::vector<std::size_t> places;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) places.push_back(at);
  return places;
}

}  // namespace

// Two sessions in a row: the second seats the player again, on a game
// server loaded anew once the first game's player had left.
TEST(GameHostSeat, EachGamesPlayerIsSeatedBeforeItsHello) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  gamehost::Run run = gamehost::play(
      {.folder = "kestovar-seat", .machine = 1001, .seed = 1, .spins = 1, .pauseMs = 1000, .options = "--sessions 2"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string const log = gamehost::readAll(run.home / ".config/Kestovar/gamehost.log");
  // The seat request names the host's player; the client's first news is
  // the catalogue it asks for after its hello.
  std::vector<std::size_t> seats = placesOf(log, "playername:'gamehost'");
  std::vector<std::size_t> hellos = placesOf(log, "reelface: catalogue of ");
  ASSERT_EQ(seats.size(), 2u) << log;
  ASSERT_EQ(hellos.size(), 2u) << log;
  EXPECT_LT(seats[0], hellos[0]) << log;
  EXPECT_LT(hellos[0], seats[1]) << log;
  EXPECT_LT(seats[1], hellos[1]) << log;
  EXPECT_EQ(log.find("Timed out waiting for lobby info"), std::string::npos) << log;
  std::filesystem::remove_all(run.home);
#endif
}

}  // namespace gamehost_seat_test
