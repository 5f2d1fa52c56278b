#pragma once
// The reel designer of the group 4 video machines: from each model's
// schedule (its symbol kinds, the pays its rules fix, its scatter and bonus
// combinations and the category counts of its win-combination table) it
// designs the line pay table, the win-combination table and the reel strips,
// and writes them as <machines>/group4/groupFourData.cpp.

#include <string>

namespace reelgen {

// Designs every scheduled model and writes the data file into the folder;
// fails loudly when a stated count, top pay or spacing rule is not met.
void designGroupFour(const std::string& machinesFolder);

}  // namespace reelgen
