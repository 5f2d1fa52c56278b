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

// The steps below 0 that client native 233 (spinFeatureStep) answers:
// what a script asks of the last evaluation besides the wins of its run.
// A range's step for index i is its first step minus i.
namespace spinStep {
inline constexpr int32_t kAwaitsChoices = -2;
inline constexpr int32_t kFirstPayingCells = -3;  // - i: the cells of paying line i
inline constexpr int32_t kJackpotLine = -96;
inline constexpr int32_t kPlayedBankrollHigh = -97;
inline constexpr int32_t kPlayedBankrollLow = -98;
inline constexpr int32_t kJackpotPaid = -99;
inline constexpr int32_t kFirstMovedStop = -100;        // - r: reel r's resting stop
inline constexpr int32_t kFirstRecordStrips = -10000;   // - k: record k's strips
inline constexpr int32_t kFirstHeldReels = -20000;      // - k: record k's held reels
inline constexpr int32_t kFirstSecondLength = -30000;   // - r: reel r's second strip length
inline constexpr int32_t kEarnedFreeSpins = -40000;
inline constexpr int32_t kPlayCoinValue = -40001;
inline constexpr int32_t kFeatureCells = -40002;
inline constexpr int32_t kFirstSecondSymbol = -1000000;   // - r * kStopRange - s
inline constexpr int32_t kFirstSecondPicture = -2000000;  // - r * kStopRange - s
inline constexpr int32_t kRecordRange = 10000;  // the records a range reaches
inline constexpr int32_t kStopRange = 1000;     // the stops of a reel a range reaches
}  // namespace spinStep

// A number that every script knows by name, as if it declared the constant.
struct ScriptConstant {
  std::string_view name;
  int32_t value;
};

// The names scripts use for the steps of spinFeatureStep.
inline constexpr ScriptConstant kScriptConstants[] = {
    {"AWAITS_CHOICES_STEP", spinStep::kAwaitsChoices},
    {"PAYING_CELLS_STEP", spinStep::kFirstPayingCells},
    {"JACKPOT_LINE_STEP", spinStep::kJackpotLine},
    {"PLAYED_BANKROLL_HIGH_STEP", spinStep::kPlayedBankrollHigh},
    {"PLAYED_BANKROLL_LOW_STEP", spinStep::kPlayedBankrollLow},
    {"JACKPOT_PAID_STEP", spinStep::kJackpotPaid},
    {"MOVED_STOP_STEP", spinStep::kFirstMovedStop},
    {"RECORD_STRIPS_STEP", spinStep::kFirstRecordStrips},
    {"HELD_REELS_STEP", spinStep::kFirstHeldReels},
    {"SECOND_LENGTH_STEP", spinStep::kFirstSecondLength},
    {"EARNED_FREE_SPINS_STEP", spinStep::kEarnedFreeSpins},
    {"PLAY_COIN_VALUE_STEP", spinStep::kPlayCoinValue},
    {"FEATURE_CELLS_STEP", spinStep::kFeatureCells},
    {"SECOND_SYMBOL_STEP", spinStep::kFirstSecondSymbol},
    {"SECOND_PICTURE_STEP", spinStep::kFirstSecondPicture},
    {"STOP_RANGE", spinStep::kStopRange},
};

// A native that reads as many words as word 63 says.
inline constexpr int kAnyArgumentCount = -1;

// The native's name; empty outside its table.
std::string_view nativeName(NativeId native);
// The argument words it reads (kAnyArgumentCount: word 63 says); none outside its table.
std::optional<int> nativeArgumentCount(NativeId native);
std::optional<NativeId> nativeByName(std::string_view name);

}  // namespace reelfaceNS
