#pragma once
// The client values a machine script reads and writes as its first globals.
// Until the script binds them (client native 0) the client keeps them in
// its own storage; once bound, the script global is their only home, so a
// change on either side is seen by the other at once. A new machine unbinds
// them again.
//
// The globals are reached through the runtime on every access, never by a
// kept address: a script that is unloaded leaves the values in client
// storage, and so do the words beyond the end of a script's globals.

#include <array>
#include <cstdint>

#include "nativeIndex.h"

namespace reelfaceNS {

class ScriptRuntime;

// Byte offsets of the machine variables from the start of the globals
// (which follow the script's argument area).
enum MachineVar : uint32_t {
  mvPressedId = 0,
  mvPointerId = 4,
  mvCompletedId = 8,
  mvArtLetter = 12,
  mvLayoutValueA = 16,
  mvPayLineCount = 20,
  mvReelCount = 24,
  mvCoinValue = 36,
  mvCoinsIn = 40,
  mvLinesBet = 44,
  mvBetPerLine = 48,
  mvBankrollLow = 52,
  mvBankrollHigh = 56,
  mvCredits = 64,
  mvSpinSequence = 104,
  mvSpinRandoms = 108,  // 20 words
  mvLineWins = 188,     // one word per pay line, at most 25
};

inline constexpr uint32_t kMaxLineWins = 25;  // one per pay line
static_assert(kMachineVariableBytes == mvLineWins + 4 * kMaxLineWins);

class MachineVariables {
 public:
  uint32_t get(uint32_t offset) const;
  void set(uint32_t offset, uint32_t value);
  int32_t getSigned(uint32_t offset) const { return int32_t(get(offset)); }

  // Native 0: every variable moves into the script's globals. False (and
  // nothing bound) when the script's globals are smaller than the whole
  // table, so that no value lands in memory the script keeps for itself.
  bool bind(ScriptRuntime& runtime);
  // At a machine change: the player's values (the coins in among them)
  // come back into client storage; the input ids and the layout counts
  // return to it without the script's values.
  void unbind();
  bool bound() const { return runtime_ != nullptr; }
  // Everything back to zero and unbound (a new load of the module).
  void reset();

 private:
  uint32_t* home(uint32_t offset);
  uint32_t const* home(uint32_t offset) const;

  std::array<uint32_t, kMachineVariableBytes / 4> local_{};
  ScriptRuntime* runtime_ = nullptr;
};

}  // namespace reelfaceNS
