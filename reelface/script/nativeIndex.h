#pragma once
// The natives a script calls, by table and index, with their names and the
// number of argument words they read: the one list that the compiler, the
// assembler, the disassembler and the game client share. A script calls
// runtime native n with the call word 0x80000000 + n and client native n
// with 0xC0000000 + n.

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

// The client natives the client itself refers to by number.
enum class ClientNative : uint32_t {
  BindMachineVariables = 0,
  EvaluateSpinWin = 63,
  SpinWinLine = 229,
  SpinScatterWin = 230,
  SpinFeatureStep = 233,
};

// The globals client native 0 binds: the machine variables take the first
// 288 bytes after the argument area, which a binding script declares.
inline constexpr uint32_t kMachineVariableBytes = 288;

// A native that reads as many words as word 63 says.
inline constexpr int kAnyArgumentCount = -1;

// The native's name; empty outside its table.
std::string_view nativeName(NativeId native);
// The argument words it reads (kAnyArgumentCount: word 63 says); none outside its table.
std::optional<int> nativeArgumentCount(NativeId native);
std::optional<NativeId> nativeByName(std::string_view name);

}  // namespace reelfaceNS
