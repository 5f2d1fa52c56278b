#pragma once
// A function's straight-line word arithmetic, decoded once on its first run
// into records the interpreter executes without reading mode bytes again.
// Only instructions whose every operand is an immediate or a 32-bit word of
// the globals or of the frame's own data are decoded; everything else (calls
// of natives, data, narrow cells, indirect operands, an unknown cache) stays
// a record that sends the interpreter back to the code itself, so both paths
// share one meaning.

#include <cstdint>
#include <memory>
#include <vector>

namespace reelfaceNS {

// Where a decoded operand's word lies. Immediates and global words have a
// fixed place (the immediate in its record, the word in the global block the
// code was decoded against); a frame word lies at an offset from the data of
// whichever frame runs the code, which the frame mask adds in without a branch.
struct FastOperand {
  uintptr_t address = 0;    // the place, or the offset into the frame's data
  uintptr_t frameMask = 0;  // all ones for a frame word, else zero
};

// How the interpreter executes a record: the opcode for a plain decoded
// instruction, or one of these.
inline constexpr uint8_t kFastExitHandler = 45;     // the in-place interpreter takes over here
inline constexpr uint8_t kFastTestJumpHandler = 46;  // TEST and the conditional jump after it
inline constexpr uint8_t kFastCmpJumpHandler = 47;   // CMP and the conditional jump after it
inline constexpr uint8_t kFastIncJumpHandler = 48;   // INC, a TEST of the same word, and the jump
inline constexpr uint8_t kFastDecJumpHandler = 49;   // DEC, a TEST of the same word, and the jump
inline constexpr uint8_t kFastHandlerCount = 50;

struct FastRecord {
  mutable void const* label = nullptr;  // the handler's address, set by the interpreter before it first runs the code
  FastOperand a, b;
  uint32_t immediates[2] = {0, 0};  // immediate operands' values, where their addresses point
  uint32_t target = 0;  // jumps: the record index; CALL: the function id; POP: the count
  uint32_t offset = 0;  // of the instruction in the code
  // The operand cache after the record (its own first operand, or for a
  // repeated one the cache it read); POP and CALL set only the value.
  uint32_t cacheValue = 0;
  uint8_t cacheMode = 0;
  uint8_t op = 0;
  uint8_t handler = kFastExitHandler;
  // A fused jump: taken when (flags & jumpMask) is not 0, or is 0 with
  // jumpInverted; it covers jumpRecords records, the jump the last of them.
  uint8_t jumpMask = 0;
  bool jumpInverted = false;
  uint8_t jumpRecords = 1;
  uint32_t loopCost = 0;  // a jump backwards: the records of the loop it closes, charged when taken
  // CALL: the callee found at the last call, valid while the function table is unchanged.
  mutable void const* callee = nullptr;
  mutable uint64_t calleeVersion = 0;
};

// Not copied: immediate operands point into the records themselves.
struct FastCode {
  FastCode() = default;
  FastCode(FastCode const&) = delete;
  FastCode& operator=(FastCode const&) = delete;

  bool debug = false;                     // the debug mode the code was decoded in
  uint8_t const* globals = nullptr;       // the global block its global operands point into
  int64_t frameBytesUsed = 0;             // the end of the furthest frame word a record uses
  uint32_t recordCount = 0;               // what a call of the function counts against the budget
  mutable bool threaded = false;          // every record's label is set
  std::vector<FastRecord> records;        // in code order, then one End record
  std::vector<int32_t> recordAt;          // by code offset: the record starting there, or -1 (empty when not decoded)
  int32_t recordAtOffset(uint32_t offset) const { return offset < recordAt.size() ? recordAt[offset] : -1; }
};

// Longer functions run in place only: a record takes about a hundred bytes
// for an instruction that may take one, and a script is untrusted.
inline constexpr uint32_t kMaxDecodedCodeBytes = 64 * 1024;

// Decodes a function's code against the global block it will run with.
std::unique_ptr<FastCode> decodeFastCode(uint8_t const* code, uint32_t length, bool debug, uint32_t functionId,
                                         uint8_t* globals, uint32_t globalBytes);

}  // namespace reelfaceNS
