#pragma once
// What the file layer needs of the application: its file system, its
// directories and its search path.

#include <vector>

#include "qFileSystem.h"

namespace qSh::fileLayer {

// Throw qShellError when the application has not set them up yet.
qFileSystem& fileSystem();
qDir const& prefsDir();
qDir const& appDir();
std::vector<qDir*> const& searchPath();
// The preference directory, or null before the application has one.
qDir const* prefsDirIfSet();
// The system's line end; "\n" without a system interface.
char const* lineEnd();

}  // namespace qSh::fileLayer
