/*
 * Turns script bytecode into decoded instructions and adds up the data bytes they reserve. A table
 * indexed by opcode gives each instruction's operand shape, and the walker uses that shape to find
 * where the next instruction starts. The sizing scan pulls instructions from one walker until the
 * code ends or an instruction does not fit. Repeated instructions omit fields, so the code must be
 * walked from its start: the walker remembers the last data count and the scan the last push mode.
 */
#include "scriptCode.h"

#include <array>

namespace reelfaceNS {

namespace {

// Entries must stay in the numeric order of Op, since the opcode itself is the index. The last
// field does not steer the walk, which drops the first field of any shape when the repeat bit is
// set.
constexpr std::array<OpInfo, kOpcodeCount> kOps = {{
    {"nop", Operands::None, false},
    {"mov", Operands::DestSrc, true},
    {"add", Operands::DestSrc, true},
    {"sub", Operands::DestSrc, true},
    {"mul", Operands::DestSrc, true},
    {"div", Operands::DestSrc, true},
    {"inc", Operands::Dest, true},
    {"dec", Operands::Dest, true},
    {"mod", Operands::DestSrc, true},
    {"neg", Operands::Dest, true},
    {"clr", Operands::Dest, true},
    {"lnot", Operands::Dest, true},
    {"seq", Operands::DestSrc, true},
    {"sne", Operands::DestSrc, true},
    {"sgt", Operands::DestSrc, true},
    {"sge", Operands::DestSrc, true},
    {"slt", Operands::DestSrc, true},
    {"sle", Operands::DestSrc, true},
    {"not", Operands::Dest, true},
    {"or", Operands::DestSrc, true},
    {"and", Operands::DestSrc, true},
    {"xor", Operands::DestSrc, true},
    {"shl", Operands::DestSrc, true},
    {"sar", Operands::DestSrc, true},
    {"saveargs", Operands::CountByte, false},
    {"restargs", Operands::CountByte, false},
    {"pushdata", Operands::Data, true},
    {"enter", Operands::None, false},
    {"push", Operands::Src, true},
    {"pop", Operands::Word, true},
    {"jmp", Operands::JumpWord, false},
    {"jne", Operands::JumpWord, false},
    {"jeq", Operands::JumpWord, false},
    {"jgt", Operands::JumpWord, false},
    {"jge", Operands::JumpWord, false},
    {"jlt", Operands::JumpWord, false},
    {"jle", Operands::JumpWord, false},
    {"jz", Operands::JumpWord, false},
    {"jnz", Operands::JumpWord, false},
    {"test", Operands::Src, true},
    {"cmp", Operands::SrcSrc, true},
    {"call", Operands::Word, true},
    {"ret", Operands::None, false},
    {"spawn", Operands::Word, true},
    {"pushfill", Operands::Fill, true},
}};

}  // namespace

std::optional<OpInfo> opInfo(uint8_t opcode) {
  if (opcode >= kOpcodeCount) return std::nullopt;
  return kOps[opcode];
}

std::optional<Instruction> CodeWalker::next() {
  Instruction ins;
  ins.offset = position_;
  uint32_t at = position_;
  uint32_t const size = static_cast<uint32_t>(code_.size());
  // The next field of up to 4 bytes, or (for data) just the bytes skipped.
  auto take = [&](uint32_t bytes) -> std::optional<uint32_t> {
    // Comparing by subtraction keeps a large byte count from wrapping the sum; the first test
    // keeps the subtraction itself from wrapping.
    if (at > size || size - at < bytes) return std::nullopt;
    uint32_t value = bytes <= 4 ? readLE(code_.data() + at, bytes) : 0;
    at += bytes;
    return value;
  };
  auto takeOperand = [&](EncodedOperand& operand) {
    auto mode = take(1);
    if (!mode) return false;
    operand.mode = static_cast<uint8_t>(*mode);
    // The mode byte decides the value's size: mode 0x01 is followed by 1 byte, but 0x11 by 4,
    // because a memory operand holds a reference whatever its cell width.
    auto value = take(modeValueBytes(operand.mode));
    if (!value) return false;
    operand.value = *value;
    return true;
  };
  if (debug_) {
    auto symbol = take(2);
    auto extra = take(2);
    if (!symbol || !extra) return std::nullopt;
    ins.debugSymbol = static_cast<int16_t>(*symbol);
    ins.debugExtra = static_cast<uint16_t>(*extra);
  }
  auto opcodeByte = take(1);
  if (!opcodeByte) return std::nullopt;
  ins.opcode = *opcodeByte & 0x7F;
  ins.repeat = (*opcodeByte & kRepeatBit) != 0;
  auto info = opInfo(ins.opcode);
  // An opcode without a table entry is still returned, as an instruction with no operands, so
  // callers have to test the opcode themselves.
  Operands shape = info ? info->operands : Operands::None;
  // The walk's rule: a repeat bit removes the first operand, count or word.
  bool first = !ins.repeat;
  switch (shape) {
    case Operands::None:
      break;
    case Operands::DestSrc:
    case Operands::SrcSrc:
      // Under the repeat bit the one operand left in the code is the second, and it lands in
      // operands[0].
      ins.operandCount = first ? 2 : 1;
      for (int i = 0; i < ins.operandCount; ++i)
        if (!takeOperand(ins.operands[i])) return std::nullopt;
      break;
    case Operands::Dest:
    case Operands::Src:
      ins.operandCount = first ? 1 : 0;
      if (first && !takeOperand(ins.operands[0])) return std::nullopt;
      break;
    case Operands::CountByte:
      if (first) {
        auto count = take(1);
        if (!count) return std::nullopt;
        ins.word = *count;
      }
      break;
    case Operands::Word:
    case Operands::JumpWord:
      if (first) {
        auto word = take(4);
        if (!word) return std::nullopt;
        ins.word = *word;
      }
      break;
    case Operands::Data:
    case Operands::Fill: {
      int32_t count = lastDataCount_;
      if (first) {
        auto raw = take(2);
        if (!raw) return std::nullopt;
        count = static_cast<int16_t>(*raw);
      }
      auto layout = take(1);
      if (!layout) return std::nullopt;
      ins.word = static_cast<uint32_t>(count);
      ins.layout = static_cast<uint8_t>(*layout);
      ins.dataOffset = at;
      // PUSHDATA is followed by count raw bytes, PUSHFILL by a single element whatever its count.
      // With count 6 and layout 0x04 they skip 6 and 4 bytes. A zero or negative PUSHDATA count
      // skips none.
      uint32_t bytes = shape == Operands::Fill ? layoutBytes(ins.layout) : count > 0 ? count : 0;
      if (!take(bytes)) return std::nullopt;
      if (shape == Operands::Fill) ins.dataOffset = readLE(code_.data() + at - bytes, bytes);
      lastDataCount_ = count;
      break;
    }
  }
  ins.length = at - position_;
  // The position moves only once the whole instruction has been read, so a failed decode leaves
  // the walker unchanged.
  position_ = at;
  return ins;
}

uint64_t scanCodeDataBytes(std::span<uint8_t const> code, bool debug) {
  CodeWalker walker(code, debug);
  uint64_t total = 0;
  uint8_t lastPushMode = 0;
  while (!walker.atEnd()) {
    auto ins = walker.next();
    // A failed decode does not advance the walker, so going on would loop forever; the total so
    // far is returned.
    if (!ins) break;
    int32_t count = static_cast<int32_t>(ins->word);
    switch (static_cast<Op>(ins->opcode)) {
      case Op::PushData:
        if (count > 0) total += count;
        break;
      case Op::PushFill:
        // The count is in elements here: 6 with layout 0x04 adds 24 bytes, where PUSHDATA with
        // count 6 adds 6.
        if (count > 0) total += static_cast<uint64_t>(count) * layoutBytes(ins->layout);
        break;
      case Op::Push:
        // A repeated push carries no operand, so it is sized by the mode of the push before it in
        // code order: mode 0x02 and then a repeat add 2 + 2 bytes.
        if (!ins->repeat) lastPushMode = ins->operands[0].mode;
        total += modeValueBytes(lastPushMode);
        break;
      default:
        break;
    }
  }
  return total;
}

}  // namespace reelfaceNS
