#pragma once
// The return to player and hit rate of the group 4 video machines. The line
// pays are exact: every stop weighs 1 and each reel's symbol on a line is
// independent of the others, so the expected pay of a line is a sum over the
// reels' symbols. The scatters and bonuses depend on the whole window and on
// the record's random values, so their part is simulated with the server's
// own evaluation, and reported with its 99 % interval.
//
// Figures are at one credit per line on every line; a bonus that the client
// reports is taken at the most the server pays, the best a client can do.

#include <cstdint>
#include <string>
#include <vector>

namespace reelhostNS::groupFour {

// The expected line pay per credit bet on a line.
double exactLineReturn(uint32_t id);

struct SimulatedReturn {
  uint32_t id = 0;
  double lineReturn = 0;     // exact
  double featureReturn = 0;  // simulated
  double halfWidth = 0;      // of the 99 % interval of the return
  double hitRate = 0;
  double hitHalfWidth = 0;
  uint64_t spins = 0;
  double total() const { return lineReturn + featureReturn; }
};

SimulatedReturn simulateReturn(uint32_t id, uint64_t spins, uint32_t seed);

// The models whose returns are recorded, in table order.
std::vector<uint32_t> returnModels();

// One line of the recorded table, and its reading (false for a line that
// does not parse).
std::string returnLine(const SimulatedReturn& r);
bool parseReturnLine(const std::string& line, SimulatedReturn& out);

}  // namespace reelhostNS::groupFour
