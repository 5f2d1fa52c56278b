#pragma once
// File names of the system's data were made on a platform that ignores
// letter case. When an exact name is missing, it is matched here without
// regard to case, folder by folder.

#include <string>

namespace qSh {

// The native path with every component that exists only in another letter
// case replaced by the name on disk; components that exist in no case are
// kept as given. Among several case-insensitive matches the smallest name
// in byte order wins, so the choice does not depend on the listing order.
std::string resolveNativeCase(std::string const& nativePath);

}  // namespace qSh
