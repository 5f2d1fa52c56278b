#pragma once
// Checks a machine script before it may run. A script can come from a game
// server, so a file that fails here is refused as a whole.

#include <cstdint>
#include <optional>
#include <string>

#include "scriptFile.h"

namespace reelfaceNS {

// Bytes of a run's data stack, and what the globals may take beyond the argument area.
inline constexpr uint32_t kRunStackBytes = 16384;
inline constexpr uint32_t kArgumentAreaBytes = 256;
inline constexpr uint32_t kMaxGlobalDataBytes = 1u << 20;

// The size of the global block the script's function 0 lays out (the last
// function 0 of the file counts), or none when it is larger than the limit.
std::optional<uint32_t> globalBlockBytes(ScriptImage const& image);

// The first fault of the script, in words for a person, or none. Checked:
// every instruction is complete and known, with valid operand modes and a
// memory place wherever it writes; jumps land on instructions of their own
// function; references stay inside the globals or a run's stack and name
// functions the script defines; natives exist in their tables; called,
// spawned and bound function ids are in range and never the initialiser;
// argument saves fit their slots; data counts are not negative and a
// repeated one follows the data instruction it repeats; the initialiser
// allocates nothing inside a loop.
std::optional<std::string> verifyScript(ScriptImage const& image);

}  // namespace reelfaceNS
