#pragma once
// The reel designer of the video machines of groups 2 and 3: strips and
// preset tables written as <machines>/group23video/videoData.cpp, and the
// rows of the return table. A figure is the exact return of the lines
// (every combination of the reels' symbols) plus the features' return
// simulated with a stated 99 % interval.

#include <cstdint>
#include <set>
#include <string>

namespace reelgen {

// The ids of the video models it designs, which --models may name.
std::set<uint32_t> videoModelIds();

// Designs every video model and writes its data file into outputFolder.
// When checkedInReturns is given (the --check run), the recorded rows are
// re-checked by a shorter seeded simulation, which must fall inside their
// interval, and returned unchanged; otherwise the full simulation writes
// them. Returns the rows of the return table.
// When rerun names models, only they get the full simulation; the others
// keep the rows that recordedReturns (the return table) holds for them.
std::string designVideoModels(const std::string& outputFolder, const std::string* checkedInReturns,
                              const std::set<uint32_t>& rerun = {}, const std::string& recordedReturns = {});

}  // namespace reelgen
