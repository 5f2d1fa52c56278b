// The family scripts' own check of every play against the server: the game
// host plays a short seeded session of a machine headless with the script
// and art the build installed, and every play must be checked (the credits
// and bankroll the server sends are what the win shown leaves), none left
// unchecked and none differing. The machines: one of each family, the ones
// whose free-spin runs take records the server draws during the play, the
// jackpot machines, the multi-line classic, 8016's meter and both ways.
// (Every catalogue machine's win, the records a run takes included, is
// compared with the server's in process by the win natives' catalogue test.)

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "gameHostSupport.h"

namespace {

constexpr int kPlays = 4;

class PlayCheck : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PlayCheck, EveryPlayIsCheckedAgainstTheServer) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  // The pick key serves the interactive machines' bonus boards.
  gamehost::Run run = gamehost::play({.folder = "kestovar-check-" + std::to_string(GetParam()), .machine = GetParam(),
                                      .seed = 7, .spins = kPlays, .pauseMs = 6000, .options = "--pick-key 1"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string const& output = run.output;
  for (char const* fault : {"differs from the server", "not checked", "has not arrived"})
    EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
  std::regex const checked("play of [0-9]+ shows the server's win");
  auto plays = std::distance(std::sregex_iterator(output.begin(), output.end(), checked), std::sregex_iterator());
  EXPECT_GE(plays, kPlays) << output;
  if (!HasFailure()) std::filesystem::remove_all(run.home);
#endif
}

INSTANTIATE_TEST_SUITE_P(Machines, PlayCheck,
                         ::testing::Values(1001u, 1050u, 3001u, 4002u, 4003u, 5002u, 7001u, 8016u, 8019u, 8026u, 8111u),
                         [](::testing::TestParamInfo<uint32_t> const& info) { return std::to_string(info.param); });

}  // namespace
