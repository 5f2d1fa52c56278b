#pragma once
// The names of the natives a script calls, by table and index: the one list
// that the assembler, the disassembler and the game client share. A script
// calls runtime native n with the call word 0x80000000 + n and client
// native n with 0xC0000000 + n.

#include <cstdint>
#include <optional>
#include <string_view>

namespace reelfaceNS {

enum class NativeTable : uint8_t { Runtime, Client };

inline constexpr uint32_t kRuntimeNativeCount = 19;
inline constexpr uint32_t kClientNativeCount = 244;

inline uint32_t nativeCount(NativeTable table) {
  return table == NativeTable::Runtime ? kRuntimeNativeCount : kClientNativeCount;
}

struct NativeId {
  NativeTable table;
  uint32_t index;
};

// The runtime natives, in index order.
enum class RuntimeNative : uint32_t {
  Trace, Sleep, KillOthers, MemCopy, MemCompare, MemFill, StrCopy, StrAppend, StrCompare,
  StrLength, TraceFormat, SeedRandom, Random, Assert, System, TraceFormatLength, Format,
  FileExists, FileRemove,
};

// The client natives that have a name so far; the others are called by number.
enum class ClientNative : uint32_t {
  BindMachineVariables = 0,
};

// The native's name; empty when it has none.
std::string_view nativeName(NativeId native);
std::optional<NativeId> nativeByName(std::string_view name);

}  // namespace reelfaceNS
