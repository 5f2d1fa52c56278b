// The family scripts' own check of every play against the server: the game
// host plays a short seeded session of a machine headless with the script
// and art the build installed, and every play must be checked (the credits
// and bankroll the server sends are what the win shown leaves), none left
// unchecked and none differing. The machines: one of each family, the ones
// whose free-spin runs take records the server draws during the play, the
// jackpot machines, the multi-line classics and specials whose rules add
// their lines up themselves, 8016's meter and both ways, each on the real
// wallet and on the practice wallet, whose records the server draws with
// its forced outcomes.
// (Every catalogue machine's win, the records a run takes included, is
// compared with the server's in process by the win natives' catalogue test.)

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "gameHostSupport.h"

namespace {

constexpr int kPlays = 4;

enum class Wallet { real, practice };

struct CheckCase {
  uint32_t machine;
  Wallet wallet;
};

// How a case reads in test names and failures: "1001 on the practice wallet".
void PrintTo(CheckCase const& c, std::ostream* out) {
  *out << c.machine << (c.wallet == Wallet::practice ? " on the practice wallet" : " on the real wallet");
}

class PlayCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PlayCheck, EveryPlayIsCheckedAgainstTheServer) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  CheckCase const c = GetParam();
  bool practice = c.wallet == Wallet::practice;
  // The pick key serves the interactive machines' bonus boards.
  gamehost::Run run = gamehost::play({.folder = "kestovar-check-" + std::to_string(c.machine) + (practice ? "-practice" : ""),
                                      .machine = c.machine, .seed = 7, .spins = kPlays, .pauseMs = 6000,
                                      .options = "--pick-key 1", .practice = practice});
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

std::vector<CheckCase> onBothWallets(std::initializer_list<uint32_t> machines) {
  std::vector<CheckCase> cases;
  for (Wallet wallet : {Wallet::real, Wallet::practice})
    for (uint32_t machine : machines) cases.push_back({machine, wallet});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Machines, PlayCheck,
                         ::testing::ValuesIn(onBothWallets({1001, 1050, 3001, 3032, 4002, 4003, 5002, 6001, 7001, 7002,
                                                            7003, 8016, 8019, 8026, 8111})),
                         [](::testing::TestParamInfo<CheckCase> const& info) {
                           return std::to_string(info.param.machine) +
                                  (info.param.wallet == Wallet::practice ? "_practice" : "");
                         });

}  // namespace
