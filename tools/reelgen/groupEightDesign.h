#pragma once
// The reel designer of the group 8 video machines: strips of equally likely
// stops (weight 1), the preset rows, and the return table rows.

#include <string>

namespace reelgen {

// Designs every built member, writes group8/groupEightData.cpp under
// `output` and returns the members' return-table rows. When `recorded` holds
// the checked-in table, the strips are placed with the filler stops that the
// checked-in data under the machines folder `checkedIn` records, the
// simulated figures are re-checked by shorter seeded runs that must fall
// inside the recorded intervals, and the recorded rows are returned;
// otherwise the strips are searched for and the full runs are made.
std::string designGroupEight(const std::string& output, const std::string& recorded, const std::string& checkedIn);

}  // namespace reelgen
