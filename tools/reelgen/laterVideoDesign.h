#pragma once
// The reel designer of the video models 8111-8120: strips of equally likely
// stops (weight 1), the preset rows, and the return table rows.

#include <string>

namespace reelgen {

// Designs every model, writes group81/laterVideoData.cpp under `output` and
// returns the model's return-table section. When `recorded` holds the
// checked-in table, the simulated figures are re-checked by shorter seeded
// runs that must fall inside the recorded intervals, and the recorded rows
// are returned; otherwise the full runs are made.
std::string designLaterVideoModels(const std::string& output, const std::string& recorded);

}  // namespace reelgen
