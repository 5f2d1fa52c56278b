#pragma once
// Checked reach into script memory for the client natives. A reference
// names a place in one of the script's blocks; what a native reads or
// writes there must lie wholly inside that block. When it does not, the
// native traces the fault and ends the run that called it (the run fails),
// and nothing outside the script is read or written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace reelfaceNS {

class CSlotSprite;
class ScriptRuntime;

// Argument word i of the running native as the script passed it, as a
// signed word, and cut to 16 bits (sprite ids, coordinates).
uint32_t arg(ScriptRuntime& runtime, uint32_t i);
int32_t sarg(ScriptRuntime& runtime, uint32_t i);
int16_t half(ScriptRuntime& runtime, uint32_t i);
// The machine-screen object whose id is argument word i; null when none has it.
CSlotSprite* slotObject(ScriptRuntime& runtime, uint32_t i);

// count 32-bit words at the reference (count at most maxCount, which the
// native's contract allows); none when they do not lie in script memory.
std::optional<std::vector<int32_t>> readScriptWords(ScriptRuntime& runtime, uint32_t ref, uint32_t count,
                                                    char const* native);
// Writes the words at the reference; false (the run ended) when they do not fit.
bool writeScriptWords(ScriptRuntime& runtime, uint32_t ref, std::span<int32_t const> words, char const* native);
// The zero-terminated string at the reference; none when it does not end inside its block.
std::optional<std::string> readScriptString(ScriptRuntime& runtime, uint32_t ref, char const* native);

// The argument words from `first` up to the argument count in word 63
// (at most word 62), as signed values.
std::vector<int32_t> argumentsFrom(ScriptRuntime& runtime, uint32_t first);

}  // namespace reelfaceNS
