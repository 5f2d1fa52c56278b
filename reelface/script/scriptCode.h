#pragma once
// The machine script instruction set: opcodes, operand modes and the shape
// of an encoded instruction. The loader's global sizing walk, the verifier,
// the interpreter, the assembler and the disassembler all read code through
// these definitions, so they agree on where every instruction starts.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace reelfaceNS {

enum class Op : uint8_t {
  Nop = 0,
  Mov = 1, Add, Sub, Mul, Div, Inc, Dec, Mod, Neg, Clr, LNot,
  Seq, Sne, Sgt, Sge, Slt, Sle, Not, Or, And, Xor, Shl, Sar,
  SaveArgs = 24, RestArgs, PushData, Enter, Push, Pop,
  Jmp = 30, Jne, Jeq, Jgt, Jge, Jlt, Jle, Jz, Jnz,
  Test = 39, Cmp, Call, Ret, Spawn, PushFill = 44,
};
inline constexpr int kOpcodeCount = 45;   // 45 to 127 are not instructions
inline constexpr uint8_t kRepeatBit = 0x80;
inline constexpr uint32_t kDebugPrefixBytes = 4;

// What follows the opcode byte.
enum class Operands : uint8_t {
  None,        // NOP, ENTER, RET
  DestSrc,     // two operands, the first a destination
  SrcSrc,      // CMP: two operands, both read
  Dest,        // one destination operand
  Src,         // TEST, PUSH: one operand, read
  CountByte,   // SAVEARGS, RESTARGS
  Word,        // POP, CALL, SPAWN
  JumpWord,    // the jumps: an offset from the start of the function's code
  Data,        // PUSHDATA: 16-bit count, layout byte, count bytes
  Fill,        // PUSHFILL: 16-bit count, layout byte, one value
};

struct OpInfo {
  char const* mnemonic;
  Operands operands;
  bool repeatable;  // the repeat bit may take its first operand, count or word from the cache
};

// Indexed by opcode; 45 to 127 have none.
std::optional<OpInfo> opInfo(uint8_t opcode);

// Operand mode bits.
inline constexpr uint8_t kMode8 = 0x01, kMode16 = 0x02, kMode32 = 0x04, kModeSigned = 0x08,
                         kModeMemory = 0x10, kModeIndirect = 0x20;

constexpr bool isValidMode(uint8_t mode) {
  uint8_t width = mode & (kMode8 | kMode16 | kMode32);
  if (width != kMode8 && width != kMode16 && width != kMode32) return false;
  if ((mode & (kModeMemory | kModeIndirect)) == kModeIndirect) return false;  // indirect comes with memory
  return (mode & ~(kMode8 | kMode16 | kMode32 | kModeSigned | kModeMemory | kModeIndirect)) == 0;
}
inline bool isMemoryMode(uint8_t mode) { return (mode & kModeMemory) != 0; }
// Bytes of the value after the mode byte.
inline uint32_t modeValueBytes(uint8_t mode) {
  return (mode & (kMode32 | kModeMemory | kModeIndirect)) ? 4 : (mode & kMode16) ? 2 : 1;
}
// Width of the cell or immediate the mode names: 4, 2 or 1.
inline uint32_t modeCellBytes(uint8_t mode) { return (mode & kMode32) ? 4 : (mode & kMode16) ? 2 : 1; }
// Element width of a PUSHDATA or PUSHFILL layout byte.
inline uint32_t layoutBytes(uint8_t layout) { return (layout & kMode32) ? 4 : (layout & kMode16) ? 2 : 1; }

inline uint32_t readLE(uint8_t const* at, uint32_t bytes) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

// References: high 16 bits the owning function (0 the globals), low 16 a signed offset.
inline int32_t refFunction(uint32_t ref) { return static_cast<int16_t>(ref >> 16); }
inline int32_t refOffset(uint32_t ref) { return static_cast<int16_t>(ref & 0xFFFF); }
inline uint32_t makeRef(uint16_t function, int16_t offset) {
  return (static_cast<uint32_t>(function) << 16) | static_cast<uint16_t>(offset);
}

// Call words: the two top bits say what is called.
inline constexpr uint32_t kRuntimeNativeCall = 0x80000000u, kClientNativeCall = 0xC0000000u,
                          kNativeIndexMask = 0x3FFFFFFFu;

// One operand as encoded (absent under the repeat bit).
struct EncodedOperand {
  uint8_t mode = 0;
  uint32_t value = 0;  // raw, not yet extended
};

// One instruction as it lies in the code, with its length.
struct Instruction {
  uint32_t offset = 0;            // of its first byte (the debug prefix, when there is one)
  uint32_t length = 0;            // every byte up to the next instruction
  int16_t debugSymbol = 0;        // the debug prefix's fields, in debug mode
  uint16_t debugExtra = 0;
  uint8_t opcode = 0;             // without the repeat bit
  bool repeat = false;
  uint8_t operandCount = 0;       // operands present in the code
  EncodedOperand operands[2];
  uint32_t word = 0;              // count byte, 32-bit word, jump offset or data count
  uint8_t layout = 0;             // PUSHDATA, PUSHFILL
  uint32_t dataOffset = 0;        // PUSHDATA: where its bytes start; PUSHFILL: its value
};

// Walks code the way the loader's sizing pass does: linearly, a repeated
// PUSHDATA or PUSHFILL taking the count of the walk's previous one.
class CodeWalker {
 public:
  CodeWalker(std::span<uint8_t const> code, bool debug) : code_(code), debug_(debug) {}
  bool atEnd() const { return position_ >= code_.size(); }
  uint32_t position() const { return position_; }
  // Decodes the instruction at the position and moves past it; none when
  // it does not fit in the code (the walk then stays where it is).
  std::optional<Instruction> next();

 private:
  std::span<uint8_t const> code_;
  bool debug_;
  uint32_t position_ = 0;
  int32_t lastDataCount_ = 0;
};

// Bytes the function's allocating instructions reserve, each counted once in
// code order (a memory PUSH counts 4). Sizes the global block from function 0.
uint64_t scanCodeDataBytes(std::span<uint8_t const> code, bool debug);

}  // namespace reelfaceNS
