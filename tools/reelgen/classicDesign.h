#pragma once
// The reel designer of the classic models of groups 2, 3 and 6: strips and
// preset tables under the constraints their member tables state, written as
// one generated data file per group, and the return table of every model.

#include <cstdio>
#include <string>

namespace reelgen {

// Designs every group and writes <machines>/group<N>/group<Name>Data.cpp;
// returns the lines of the return table (model, bet, return, hit rate).
std::string designClassicGroups(const std::string& machinesFolder);

}  // namespace reelgen
