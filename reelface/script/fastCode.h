#pragma once
// A function's code, decoded once on its first run into records the
// interpreter executes without reading mode bytes again. Every instruction
// is decoded, with a few exceptions that stay records sending the
// interpreter back to the code itself (a repeated operand whose cache is
// not known where it runs, a CALL of function 0, code whose instructions
// overlap), so both paths share one meaning.
//
// Word operands (immediates and 32-bit words of the globals or of the
// frame's own data) run in handlers of their own; narrow cells, indirect
// operands and references to other functions' data run in handlers that
// resolve each operand as it comes. Common sequences are fused into one
// record: a comparison or a TEST and its conditional jump, a MOV and the
// operation on the word it wrote, an operation and the JMP after it, and
// that JMP with the comparison it lands on.

#include <cstdint>
#include <memory>
#include <vector>

namespace reelfaceNS {

// What a decoded operand is.
enum class FastKind : uint8_t {
  Word,       // a 32-bit word at a fixed place or at an offset into the frame's data; immediates too
  Narrow,     // an 8- or 16-bit cell, placed as a word is
  Indirect,   // the locator's word is placed as a word is; the reference in it is resolved as it runs
  Reference,  // another function's data: the reference is resolved as it runs
};

// Where a decoded operand lies. A fixed place (an immediate in its record,
// a cell of the global block the code was decoded against) is its address;
// a place in the frame's data is an offset from the data of whichever frame
// runs the code, which the frame mask adds in without a branch.
struct FastOperand {
  uintptr_t address = 0;    // the place, or the offset into the frame's data (two's complement when below it)
  uintptr_t frameMask = 0;  // all ones for a place in the frame's data, else zero
  uint32_t reference = 0;   // Reference: the reference
  FastKind kind = FastKind::Word;
  uint8_t mode = 0;         // width and sign of the cell
};

// How the interpreter executes a record. Below kFastExitHandler: the
// opcode's handler for word operands (0 and the unknown opcodes do nothing).
inline constexpr uint8_t kFastExitHandler = 45;      // the in-place interpreter takes over here
inline constexpr uint8_t kFastTestJumpHandler = 46;  // TEST and the conditional jump after it
inline constexpr uint8_t kFastCmpJumpHandler = 47;   // CMP and the conditional jump after it
inline constexpr uint8_t kFastIncJumpHandler = 48;   // INC, a TEST of the same word, and the jump
inline constexpr uint8_t kFastDecJumpHandler = 49;   // DEC, a TEST of the same word, and the jump
inline constexpr uint8_t kFastForeignHandler = 50;   // a CALL of a native or a SPAWN: other code runs
inline constexpr uint8_t kFastGeneric = 64;          // + opcode: the opcode with operands of any kind
inline constexpr uint8_t kFastThenJump = 112;        // + opcode (MOV to SAR): the operation and the JMP after it
inline constexpr uint8_t kFastThenBranch = 136;      // + opcode: the operation, the JMP, and the comparison and jump it lands on
inline constexpr uint8_t kFastMovThen = 160;         // + opcode: a MOV and the operation on the word it wrote
inline constexpr int kFastHandlerCount = 184;

struct FastRecord {
  mutable void const* label = nullptr;  // the handler's address, set by the interpreter before it first runs the code
  mutable FastRecord const* jumpTo = nullptr;  // jumps: the record at target, set with the label
  mutable FastRecord const* fallTo = nullptr;  // the record after the ones it covers, set with the label
  FastOperand a, b, c;                  // c: a fused MOV's source, the operation's source then in b
  uint32_t immediates[3] = {0, 0, 0};   // immediate operands' values, where their addresses point
  uint32_t target = 0;  // jumps: the record index; CALL, SPAWN, POP and data counts: the word; SAVEARGS, RESTARGS: the count
  uint32_t offset = 0;  // of the instruction in the code
  // The operand cache after the record (its own first operand, or for a
  // repeated one the cache it read); POP, CALL, SPAWN and data set only the value.
  uint32_t cacheValue = 0;
  uint8_t cacheMode = 0;
  uint8_t op = 0;
  uint8_t handler = kFastExitHandler;
  // A fused jump: taken when (flags & jumpMask) is not 0, or is 0 with
  // jumpInverted; it covers jumpRecords records, the jump the last of them.
  uint8_t jumpMask = 0;
  bool jumpInverted = false;
  uint8_t jumpRecords = 1;
  uint8_t width = 0;       // PUSH, PUSHFILL: the bytes of each value pushed
  uint32_t loopCost = 0;   // a jump backwards: the records of the loop it closes, charged when taken
  uintptr_t data = 0;      // PUSHDATA: its bytes in the code; PUSHFILL: its value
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
  int64_t frameBytesUsed = 0;             // the end of the furthest frame place a record uses
  int64_t frameBytesBelow = 0;            // how far below the frame's data a record reaches
  uint32_t recordCount = 0;               // what a call of the function counts against the budget
  mutable bool threaded = false;          // every record's label is set
  std::vector<FastRecord> records;        // in code order, then one End record
  std::vector<int32_t> recordAt;          // by code offset: the record starting there, or -1 (empty when not decoded)
  int32_t recordAtOffset(uint32_t offset) const { return offset < recordAt.size() ? recordAt[offset] : -1; }
};

// Longer functions run in place only: a record takes about two hundred
// bytes for an instruction that may take one, and a script is untrusted.
inline constexpr uint32_t kMaxDecodedCodeBytes = 64 * 1024;

// Decodes a function's code against the global block it will run with.
std::unique_ptr<FastCode> decodeFastCode(uint8_t const* code, uint32_t length, bool debug, uint32_t functionId,
                                         uint8_t* globals, uint32_t globalBytes);

}  // namespace reelfaceNS
