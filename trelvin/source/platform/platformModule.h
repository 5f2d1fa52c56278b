#pragma once
// A platform backend that lives in a module of its own. The SDL2 backend
// is one: linking SDL2 would make every program, even a tool that never
// opens a window, load SDL and the window-system and sound libraries behind
// it at start-up. The framework loads the module by plain name only when a
// run needs a display or a sound device.
//
// The module exports one entry, named by kPlatformEntry, that makes the
// backend's platform interface, or throws a qShellError saying why the
// backend cannot start. The platform interface in turn makes the backend's
// display and sound manager, so a backend adds a device by overriding the
// matching sysIFace factory.

#include "sysIFace.h"

namespace qSh {

using platformEntry = sysIFace* (*)();

inline constexpr char kPlatformEntry[] = "platformEntryPoint";
// The SDL2 backend's module, "<module folder>/trelvinsdl.so".
inline constexpr char kSdlPlatformModule[] = "trelvinsdl";

}  // namespace qSh
