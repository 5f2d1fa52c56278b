#pragma once
// A function's straight-line word arithmetic, decoded once on its first run
// into records the interpreter executes without reading mode bytes again.
// Only instructions whose every operand is an immediate or a 32-bit word of
// the globals or of the frame's own data are decoded; everything else (calls,
// returns, data, narrow cells, indirect operands, the repeat bit) stays a
// "slow" record that the in-place interpreter executes from the code itself,
// so both paths share one meaning.

#include <cstdint>
#include <vector>

namespace reelfaceNS {

struct FastOperand {
  enum Kind : uint8_t { Immediate, Global, Frame } kind = Immediate;
  int32_t value = 0;  // the immediate, or the byte offset into the globals or the frame's data
};

// Records the fast path does not execute dispatch here.
inline constexpr uint8_t kFastExitHandler = 45;
// A TEST or CMP and the conditional jump right after it, in one record.
inline constexpr uint8_t kFastCompareJumpHandler = 46;

struct FastRecord {
  enum Kind : uint8_t { Slow, End, Fast } kind = Slow;
  uint8_t op = 0;             // the opcode
  uint8_t handler = kFastExitHandler;  // the opcode for a fast record
  bool cachesOperand = false; // the first operand's mode and value
  bool cacheKnown = false;    // afterwards the cache holds operand a
  uint8_t cacheMode = 0;
  uint32_t cacheValue = 0;
  FastOperand a, b;
  uint32_t target = 0;        // jumps: the record index
  uint32_t offset = 0;        // of the instruction in the code
  // A fused jump: taken when (flags & jumpMask) is not 0, or is 0 with jumpInverted.
  uint8_t jumpMask = 0;
  bool jumpInverted = false;
  uint32_t jumpTarget = 0;    // record index
  // CALL: the callee found at the last call, valid while the function table is unchanged.
  mutable void const* callee = nullptr;
  mutable uint64_t calleeVersion = 0;
};

struct FastCode {
  bool debug = false;               // the debug mode the code was decoded in
  int64_t frameBytesUsed = 0;       // the end of the furthest frame word a record uses
  std::vector<FastRecord> records;  // in code order, then one End record
  std::vector<int32_t> recordAt;    // by code offset: the record starting there, or -1
};

// Decodes a function's code; globalBytes bounds the global operands it may decode.
FastCode decodeFastCode(uint8_t const* code, uint32_t length, bool debug, uint32_t functionId, uint32_t globalBytes);

}  // namespace reelfaceNS
