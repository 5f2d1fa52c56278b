#pragma once
// The platform's side of modules.

#include "qModule.h"

namespace qSh::sysModule {

// Loads the module of that plain name; throws qShellError when the name is
// refused or the module cannot be loaded.
qModule* open(char const* name);
// The module's file is in the module folder.
bool fileExists(char const* name);

}  // namespace qSh::sysModule
