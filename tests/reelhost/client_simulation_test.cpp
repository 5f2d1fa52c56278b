#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "clientRun.h"
#include "groupOneEnumeration.h"
#include "testFolder.h"
#include "testPaths.h"

namespace client_simulation_test {

using clientRun::ClientRun;
using clientRun::finishClient;
using clientRun::startClient;

// A quarter of a million plays of each of three models through the headless
// client and the loaded game server, seeded, agree with the exact return at
// the full bet within its 99% confidence interval. The models run side by
// side. (The server's own spins are held to the same interval in-process,
// GroupOneReturn; this run proves the whole path a player's plays take.)
TEST(ClientSimulation, ManyPlaysAgreeWithTheEnumeratedReturn) {
#ifndef REELCLIENT_PATH
  GTEST_SKIP() << "the headless client is not built";
#else
  constexpr int kPlays = 250'000;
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

}  // namespace client_simulation_test
