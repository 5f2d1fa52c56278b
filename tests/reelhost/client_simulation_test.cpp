#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "groupOneEnumeration.h"
#include "testFolder.h"

extern char** environ;

namespace {

// A running headless client whose summary arrives on a pipe.
struct ClientRun {
  pid_t pid = -1;
  int output = -1;
};

ClientRun startClient(std::vector<std::string> const& args) {
  std::vector<char*> argv;
  for (std::string const& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  ClientRun run;
  if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  run.output = pipeEnds[0];
  return run;
}

// Reads the client's key=value summary; empty when the client failed.
std::map<std::string, std::string> finishClient(ClientRun const& run) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(run.output, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  ::close(run.output);
  int status = 0;
  if (run.pid < 0 || ::waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  std::map<std::string, std::string> summary;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) summary[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return summary;
}

}  // namespace

// One million plays of each of three models through the headless client and
// the loaded game server, seeded, agree with the exact return at the full bet
// within its 99% confidence interval. The models run side by side.
TEST(ClientSimulation, AMillionPlaysAgreeWithTheEnumeratedReturn) {
#ifndef REELCLIENT_PATH
  GTEST_SKIP() << "the headless client is not built";
#else
  constexpr int kPlays = 1'000'000;
  const uint32_t models[] = {1001, 1031, 1047};
  std::vector<TestFolder> homes(std::size(models));
  std::vector<ClientRun> runs;
  for (size_t i = 0; i < std::size(models); ++i) {
    uint32_t bet = reelhostNS::groupOne::fullBet(*reelhostNS::groupOne::findModel(models[i]));
    runs.push_back(startClient({REELCLIENT_PATH, "--name", "simulation", "--machine", std::to_string(models[i]),
                                "--bet", std::to_string(bet), "--spins", std::to_string(kPlays),
                                "--coin-value", "1", "--seed", "20261214", "--user-root",
                                homes[i].path().string()}));
  }
  for (size_t i = 0; i < std::size(models); ++i) {
    std::map<std::string, std::string> summary = finishClient(runs[i]);
    ASSERT_FALSE(summary.empty()) << models[i];
    EXPECT_EQ(summary["spins"], std::to_string(kPlays)) << models[i];
    EXPECT_EQ(summary["refused"], "0") << models[i];
    ExactFigures exact = enumerateModel(*reelhostNS::groupOne::findModel(models[i])).back();
    double simulated = std::stod(summary["total_won"]) / std::stod(summary["total_bet"]);
    double halfWidth = 2.576 * std::sqrt(exact.variance / kPlays);
    std::printf("model %u: simulated %.5f, exact %.5f +- %.5f\n", models[i], simulated, exact.returnToPlayer,
                halfWidth);
    EXPECT_NEAR(simulated, exact.returnToPlayer, halfWidth) << models[i];
  }
#endif
}
