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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

constexpr int kPlays = 4;

std::string readAll(std::filesystem::path const& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayCheck : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PlayCheck, EveryPlayIsCheckedAgainstTheServer) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  std::string id = std::to_string(GetParam());
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("kestovar-check-" + id);
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::filesystem::path log = home / "gamehost.log";
  // The pick key serves the interactive machines' bonus boards.
  std::string command = "KESTOVAR_REELHOST_SEED=7 " KESTOVAR_GAMEHOST
                        " --headless --keys --pick-key 1 --installed --pause 6000 --time-limit 120000 --machine " +
                        id + " --spins " + std::to_string(kPlays) + " --user-root " + home.string() + " >" +
                        log.string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readAll(log);
  std::string output = readAll(log);
  for (char const* fault : {"differs from the server", "not checked", "has not arrived"})
    EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
  std::regex const checked("play of [0-9]+ shows the server's win");
  auto plays = std::distance(std::sregex_iterator(output.begin(), output.end(), checked), std::sregex_iterator());
  EXPECT_GE(plays, kPlays) << output;
  if (!HasFailure()) std::filesystem::remove_all(home);
#endif
}

INSTANTIATE_TEST_SUITE_P(Machines, PlayCheck,
                         ::testing::Values(1001u, 1050u, 3001u, 4002u, 4003u, 5002u, 7001u, 8016u, 8019u, 8026u, 8111u),
                         [](::testing::TestParamInfo<uint32_t> const& info) { return std::to_string(info.param); });

}  // namespace
