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
// every instruction is complete, with valid operand modes and a memory
// place wherever it writes (opcodes 45 to 127 take no operands and do
// nothing); jumps land on instructions of their own function; references
// stay inside the globals or a run's stack (a frame's offsets are signed)
// and name functions the script defines; client natives exist in their
// table (runtime natives above it do nothing); called, spawned and bound
// functions are never the initialiser; argument saves fit their slots; data
// counts are not negative and a repeated one follows the data instruction
// it repeats; the initialiser allocates nothing inside a loop.
std::optional<std::string> verifyScript(ScriptImage const& image);

}  // namespace reelfaceNS
