// A game ended at any moment leaves nothing behind that a later game in the
// same process can reach. The game host plays a seeded session of a machine
// and ends the game as a lobby does (it deletes the client) at the case's
// moment: a dialog open, the reels turning, a free spin's reels turning, a
// bonus board waiting for a pick. Then, in the same process, the game
// module loaded again by name, a second session plays its spins to the end.
// In the sanitizer build an idle procedure, a timer or a tick listener the
// first game left in the framework's lists is caught as the second runs.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gameHostSupport.h"

namespace game_end_test {

namespace {

struct EndMoment {
  char const* name;
  uint32_t machine;
  uint32_t seed;
  int spins;
  uint32_t pauseMs;
  uint32_t endMs;       // the first session's driven time
  char const* reached;  // the first session's client log at its end: the moment had come and not passed
  char const* options = "";  // further options of the host
};

void PrintTo(EndMoment const& c, std::ostream* out) { *out << c.name; }

// What the client logged in the first session, a line end after each line.
std::string firstSessionLog(std::string const& output) {
  std::size_t from = output.find("session 1\n"), to = output.find("session 2\n");
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  std::string log;
  std::string const session = output.substr(from, to - from);
  std::regex const clientLine("client: [^\r\n]*");
  for (auto it = std::sregex_iterator(session.begin(), session.end(), clientLine); it != std::sregex_iterator(); ++it)
    log += it->str() + "\n";
  return log;
}

class GameEnd : public ::testing::TestWithParam<EndMoment> {};

TEST_P(GameEnd, TheNextGameInTheProcessPlaysOnUntouched) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  EndMoment const& c = GetParam();
  gamehost::Run run = gamehost::play({.folder = std::string("kestovar-end-") + c.name, .machine = c.machine,
                                      .seed = c.seed, .spins = c.spins, .pauseMs = c.pauseMs,
                                      .timeLimitMs = 300000,
                                      .options = "--sessions 2 --first-limit " + std::to_string(c.endMs) + " " +
                                                 c.options});
  std::string const& output = run.output;
  EXPECT_TRUE(std::regex_search(firstSessionLog(output), std::regex(c.reached)))
      << "the first game did not end at its moment:\n" << firstSessionLog(output);
  for (char const* fault : {"Sanitizer", "runtime error", "differs from the server"})
    EXPECT_EQ(output.find(fault), std::string::npos) << output;
  // The second session played every spin and was ended by the host.
  ASSERT_TRUE(run.exitedWith(0)) << output;
  std::string const second = output.substr(output.find("session 2\n"));
  EXPECT_NE(second.find("spins: " + std::to_string(c.spins) + "\n"), std::string::npos) << second;
  std::filesystem::remove_all(run.home);
#endif
}

// The moments, in driven time from the first session's start: the machine
// lobby opens at once, the machine dialog at 1 s, and the first play of
// 3001 waits for the machine's screen (about 2 s).
INSTANTIATE_TEST_SUITE_P(
    Moments, GameEnd,
    ::testing::Values(
        EndMoment{"machine_lobby_open", 3001, 3, 8, 300, 900, "the machine lobby is open\n$"},
        EndMoment{"machine_dialog_open", 3001, 3, 8, 300, 1200, "the machine dialog is open\n$"},
        // The play's credits came with its press; its record is taken when the reels land.
        EndMoment{"reels_turning", 3001, 3, 8, 300, 5100, "shows the server's win[^\n]*\n(client: credits [0-9]+\n)+$"},
        // The reels have landed and the win is being shown.
        EndMoment{"win_shown", 3001, 3, 8, 300, 5250, "spin record 5 taken[^\n]*\n$"},
        // The fourth play of 8004 wins a run of free spins: its first has landed, the second turns.
        EndMoment{"free_spin_turning", 8004, 3, 4, 5000, 26000, "spin record 4 taken[^\n]*\n$"},
        // The second play of 8026 brings a bonus board of eight picks; the host picks one
        // after each press, and the game ends with two made.
        EndMoment{"bonus_board_picking", 8026, 3, 3, 5000, 30000, "bonus pick 2: tile 2\n$", "--pick-key 1"}),
    [](::testing::TestParamInfo<EndMoment> const& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace game_end_test
