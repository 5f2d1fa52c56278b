#pragma once
// The reel designer of the group 7 machines: strips, preset rows and the
// return table of models 7001-7003.

#include <string>

namespace reelgen {

// Designs the machines, writes group7/groupSevenData.cpp and
// group7/returns.txt under `output`. Every figure is computed the same way
// each time (exact sums, or seeded simulations), so a check compares the
// written files with the checked-in ones; when checking (`checkedIn` holds
// the checked-in group7/returns.txt), 7002's line counts between one and
// all are re-checked by shorter runs and keep their recorded figures.
void designGroupSeven(const std::string& output, const std::string& checkedIn);

}  // namespace reelgen
