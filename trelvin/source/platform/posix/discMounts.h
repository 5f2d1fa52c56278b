#pragma once
// Where the optical discs are on Linux: a disc in a drive is a mounted file
// system of a disc's kind (ISO 9660 or UDF), so the drives that hold one
// are the mount points of those file systems.

#include <string>
#include <vector>

namespace qSh {

// The mount points of the disc file systems that the mount table (in the
// form of /proc/self/mounts) lists, in its order; none when it cannot be
// read.
std::vector<std::string> discMountPoints(char const* mountTable);

}  // namespace qSh
