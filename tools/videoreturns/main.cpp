// Prints the return table of the group 4 video machines and writes it to
// <machines>/group4/returns.txt: the exact line return, the simulated
// scatters and bonuses (the run is lengthened until the 99 % interval of the
// return is at most +-0.005) and the hit rate. Run it in a Release build.
//
//   videoreturns <machines folder>

#include <cstdio>
#include <string>

#include "groupFourReturns.h"
#include "toolUsage.h"

int main(int argc, char** argv) {
  using namespace reelhostNS::groupFour;
  constexpr char const* kUsage = "usage: videoreturns <machines folder>\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 2 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  constexpr double kWidest = 0.005;
  constexpr uint64_t kFirstRun = 4000000;
  constexpr uint64_t kLongestRun = 64000000;
  std::string table = "model  return  +-99%   lines   hit rate  +-99%   spins\n";
  for (uint32_t id : returnModels()) {
    SimulatedReturn r;
    for (uint64_t spins = kFirstRun; spins <= kLongestRun; spins *= 2) {
      r = simulateReturn(id, spins, id);
      if (r.halfWidth <= kWidest) break;
    }
    std::string line = returnLine(r);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    table += line + "\n";
  }
  std::string path = std::string(argv[1]) + "/group4/returns.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "videoreturns: cannot write %s\n", path.c_str());
    return 1;
  }
  std::fputs(table.c_str(), f);
  std::fclose(f);
  return 0;
}
