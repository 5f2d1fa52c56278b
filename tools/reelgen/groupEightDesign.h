#pragma once
// The reel designer of the group 8 video machines: strips of equally likely
// stops (weight 1), the preset rows, and the return table rows.

#include <cstdint>
#include <set>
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

// Regenerates group 8 alone in the machines folder (`reelgen --group8`):
// group8/groupEightData.cpp and the group 8 rows of returns.txt. A member
// whose filler stops and rows are recorded there keeps them exactly (its
// strips placed at the recorded stops, its rows copied); the members in
// `redesign` and those not yet recorded are searched for and given full
// runs. So after a merge conflict in the generated files, take one side's
// files and run it again to add the other side's new members.
void updateGroupEight(const std::string& machines, const std::set<uint32_t>& redesign);

// `table` (a return table) with its group 8 rows replaced by `rows`, placed
// where the first of them stood, or at the end when it has none.
std::string withGroupEightRows(const std::string& table, const std::string& rows);

}  // namespace reelgen
