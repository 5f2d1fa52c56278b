// The family scripts' own check of every play against the server: the game
// host plays a short seeded session headless with the script and art the
// build installed, and every play must be checked (the credits and
// bankroll the server sends are what the win shown leaves), none left
// unchecked and none differing. Each play is named in a failure by its
// machine, its wallet and its place in the machine's session.
//
// PlayCheck plays chosen machines four times each, a session apiece: one
// of each family, the ones whose free-spin runs take records the server
// draws during the play, the jackpot machines, the multi-line classics and
// specials whose rules add their lines up themselves, 8016's meter and
// both ways. PlayCheckSweep plays every catalogue machine twice, stopping
// the reels early with a second press, a few families (or part of a large
// one) in one session, the host changing machine with the navigation
// drawer's NEXT as a player does: the start of a session is paid once for
// many machines. Both play on the real wallet and on the practice wallet,
// whose records the server draws with its forced outcomes.
// (Every catalogue machine's win, the records a run takes included, is
// compared with the server's in process by the win natives' catalogue test.)

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "gameHostSupport.h"
#include "machineCatalog.h"
#include "testPaths.h"

namespace {

constexpr int kPlays = 4, kSweepPlays = 2;
// The most machines one sweep session plays: small families share a
// session and large ones are split, so that parallel test runs share the
// sweep out evenly.
constexpr std::size_t kMostPerSession = 40;
constexpr uint32_t kPauseMs = 6000;

enum class Wallet { real, practice };

char const* walletName(Wallet wallet) { return wallet == Wallet::practice ? "the practice wallet" : "the real wallet"; }

// The client's log lines of each machine's time on screen, by machine.
std::vector<std::pair<uint32_t, std::vector<std::string>>> linesByMachine(std::string const& output) {
  std::vector<std::pair<uint32_t, std::vector<std::string>>> machines;
  std::istringstream lines(output);
  constexpr std::string_view arrival = "client: machine ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(arrival, 0) == 0 && line.find(" on screen with ") != std::string::npos)
      machines.push_back({uint32_t(std::stoul(line.substr(arrival.size()))), {}});
    else if (!machines.empty() && line.rfind("client: ", 0) == 0)
      machines.back().second.push_back(line);
  }
  return machines;
}

// Every machine of the session played with each of its plays checked and
// shown as the server paid it; the faults, one a line, each naming the
// machine, the wallet and the play.
std::string playFaults(std::string const& output, std::vector<uint32_t> const& machines, Wallet wallet, int plays) {
  std::string faults;
  auto played = linesByMachine(output);
  for (uint32_t machine : machines) {
    std::string where = std::to_string(machine) + " on " + walletName(wallet);
    auto found = std::find_if(played.begin(), played.end(), [&](auto const& m) { return m.first == machine; });
    if (found == played.end()) {
      faults += where + " was never on screen\n";
      continue;
    }
    int checked = 0, shown = 0;
    for (std::string const& line : found->second) {
      if (line.find("script: play of ") == std::string::npos) continue;
      for (char const* fault : {"differs from the server", "not checked", "has not arrived"})
        if (line.find(fault) != std::string::npos)
          faults += where + ", play " + std::to_string(checked + 1) + ": " + line + "\n";
      // A jackpot that has not arrived is said before its play's check.
      if (line.find("has not arrived") == std::string::npos) ++checked;
      if (line.find("shows the server's win") != std::string::npos) ++shown;
    }
    if (checked < plays) faults += where + ", play " + std::to_string(checked + 1) + ": never checked\n";
    else if (shown < plays)
      faults += where + ": " + std::to_string(shown) + " of " + std::to_string(plays) + " plays shown the server's win\n";
  }
  return faults;
}

// How the host plays a session: the server's seed, the driven pause from
// one press to the next, and the host's further options.
struct HostPlay {
  uint32_t seed = 7;
  uint32_t pauseMs = kPauseMs;
  std::string options{};
};

// A session of the machines on the wallet; its folder is removed when
// every play was checked.
void playAndCheck(std::string const& folder, std::vector<uint32_t> const& machines, Wallet wallet, int plays,
                  HostPlay const& how = {}) {
#ifndef KESTOVAR_GAMEHOST
  GTEST_SKIP() << "the game host or the machine scripts are not part of this build";
#else
  bool practice = wallet == Wallet::practice;
  // The pick keys serve the interactive machines' bonus boards (1 picks a
  // tile, C climbs the ladder); each machine has the time of its plays and
  // sixteen pauses more, of at least the usual length.
  uint32_t timeLimitMs = uint32_t(machines.size()) * uint32_t(plays + 16) * std::max(how.pauseMs, kPauseMs);
  gamehost::Run run = gamehost::play({.folder = folder + (practice ? "-practice" : ""), .machine = machines.front(),
                                      .seed = how.seed, .spins = plays, .pauseMs = how.pauseMs,
                                      .timeLimitMs = timeLimitMs, .options = "--pick-key 1C " + how.options,
                                      .practice = practice,
                                      .machines = machines.size() > 1 ? machines : std::vector<uint32_t>{}});
  std::string faults = playFaults(run.output, machines, wallet, plays);
  EXPECT_TRUE(run.status == 0 && faults.empty()) << faults << "the session:\n" << run.output;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.home);
#endif
}

struct CheckCase {
  uint32_t machine;
  Wallet wallet;
};

// How a case reads in test names and failures: "1001 on the practice wallet".
void PrintTo(CheckCase const& c, std::ostream* out) { *out << c.machine << " on " << walletName(c.wallet); }

class PlayCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PlayCheck, EveryPlayIsCheckedAgainstTheServer) {
  CheckCase const c = GetParam();
  playAndCheck("kestovar-check-" + std::to_string(c.machine), {c.machine}, c.wallet, kPlays);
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

// NEXT pressed while a play is still shown waits for the play's end: the
// seeded third play on 8026 brings its bonus board, and the host presses
// NEXT a short pause after the board's play lands, while its win counts up.
// Were the drawer's buttons live during a play, the player would leave the
// machine with the play never checked.
TEST(PlayCheckNext, NextWaitsForThePlayShownToEnd) {
  playAndCheck("kestovar-check-next", {8026, 4002}, Wallet::real, 3, {.seed = 3, .pauseMs = 300});
}

// A session of the sweep: whole families that fit in one together, or a
// part of a large one.
struct SweepCase {
  std::string name;  // its families, "reels1_1of2" for a part
  std::vector<uint32_t> machines;
  Wallet wallet = Wallet::real;
};

void PrintTo(SweepCase const& c, std::ostream* out) {
  *out << c.name << " (" << c.machines.size() << " machines) on " << walletName(c.wallet);
}

// The server's catalogue in sessions of at most kMostPerSession machines:
// the families in the order the catalogue names them, consecutive ones
// sharing a session while they fit, a larger one split evenly.
std::vector<SweepCase> sweepSessions() {
  std::vector<std::pair<std::string, std::vector<uint32_t>>> families;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    auto family = std::find_if(families.begin(), families.end(), [&](auto const& f) { return f.first == row.groupName; });
    if (family == families.end()) family = families.insert(families.end(), {row.groupName, {}});
    family->second.push_back(row.machineId);
  }
  std::vector<SweepCase> sessions;
  bool open = false;  // the last session takes more families
  for (auto const& [family, machines] : families) {
    if (open && sessions.back().machines.size() + machines.size() <= kMostPerSession) {
      sessions.back().name += "_" + family;
      sessions.back().machines.insert(sessions.back().machines.end(), machines.begin(), machines.end());
      continue;
    }
    std::size_t parts = (machines.size() + kMostPerSession - 1) / kMostPerSession;
    for (std::size_t part = 0; part < parts; ++part)
      sessions.push_back({parts == 1 ? family : family + "_" + std::to_string(part + 1) + "of" + std::to_string(parts),
                          {machines.begin() + std::ptrdiff_t(machines.size() * part / parts),
                           machines.begin() + std::ptrdiff_t(machines.size() * (part + 1) / parts)}});
    open = parts == 1;
  }
  return sessions;
}

std::vector<SweepCase> sweepCases() {
  std::vector<SweepCase> cases;
  for (Wallet wallet : {Wallet::real, Wallet::practice})
    for (SweepCase session : sweepSessions()) {
      session.wallet = wallet;
      cases.push_back(std::move(session));
    }
  return cases;
}

class PlayCheckSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(PlayCheckSweep, EveryMachinesPlaysAreCheckedAgainstTheServer) {
  SweepCase const& c = GetParam();
  playAndCheck("kestovar-sweep-" + c.name, c.machines, c.wallet, kSweepPlays, {.options = "--hurry 100"});
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PlayCheckSweep, ::testing::ValuesIn(sweepCases()),
                         [](::testing::TestParamInfo<SweepCase> const& info) {
                           return info.param.name + (info.param.wallet == Wallet::practice ? "_practice" : "");
                         });

}  // namespace
