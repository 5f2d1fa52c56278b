#include "fastCode.h"

#include <algorithm>
#include <span>

#include "scriptCode.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace {

uint32_t extendImmediate(uint8_t mode, uint32_t value) {
  switch (mode) {
    case 0x09: return static_cast<uint32_t>(static_cast<int8_t>(value));
    case 0x0A: return static_cast<uint32_t>(static_cast<int16_t>(value));
    default: return value;
  }
}

// The operand as a fast operand, when it is one.
bool fastOperand(EncodedOperand const& encoded, uint32_t functionId, uint32_t globalBytes, FastOperand& out) {
  uint8_t mode = encoded.mode;
  if (!isValidMode(mode) || (mode & kModeIndirect)) return false;
  if (!(mode & kModeMemory)) {
    out = {FastOperand::Immediate, static_cast<int32_t>(extendImmediate(mode, encoded.value))};
    return true;
  }
  int32_t function = refFunction(encoded.value), offset = refOffset(encoded.value);
  if (encoded.value == 0 || offset < 0) return false;
  if (function == 0) {
    // A word either by its mode or because it lies in the argument area.
    bool word = (mode & kMode32) || (offset > 0 && static_cast<uint32_t>(offset) < kArgumentAreaBytes);
    if (!word || static_cast<uint32_t>(offset) + 4 > globalBytes) return false;
    out = {FastOperand::Global, offset};
    return true;
  }
  // The frame's own data; other functions' data is found by a search the slow path does.
  if (functionId == 0 || static_cast<uint32_t>(function) != functionId || !(mode & kMode32)) return false;
  out = {FastOperand::Frame, offset};
  return true;
}

bool isWordOp(Op op) {
  switch (op) {
    case Op::Mov: case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: case Op::Or:
    case Op::And: case Op::Xor: case Op::Shl: case Op::Sar: case Op::Seq: case Op::Sne: case Op::Sgt:
    case Op::Sge: case Op::Slt: case Op::Sle: case Op::Inc: case Op::Dec: case Op::Neg: case Op::Clr:
    case Op::Not: case Op::LNot: case Op::Test: case Op::Cmp: case Op::Push: case Op::Pop:
    case Op::Jmp: case Op::Jne: case Op::Jeq: case Op::Jgt: case Op::Jge: case Op::Jlt: case Op::Jle:
    case Op::Jz: case Op::Jnz: case Op::Ret: case Op::Call:
      return true;
    default:
      return false;
  }
}

}  // namespace

FastCode decodeFastCode(uint8_t const* code, uint32_t length, bool debug, uint32_t functionId, uint32_t globalBytes) {
  FastCode fast;
  fast.debug = debug;
  fast.recordAt.assign(length, -1);
  std::vector<Instruction> instructions;
  std::vector<bool> jumpTarget(length, false);
  CodeWalker walker(std::span<uint8_t const>(code, length), debug);
  // Whether execution in place always meets the instructions the walk
  // sees: not when a repeat bit makes the two read different lengths, nor
  // when a jump lands inside an instruction. Code that is not (the verifier
  // refuses it) runs in place only.
  bool aligned = true;
  std::vector<bool> starts(length, false);
  while (!walker.atEnd()) {
    auto ins = walker.next();
    if (!ins) break;
    auto info = opInfo(ins->opcode);
    starts[ins->offset] = true;
    if (info && info->operands == Operands::JumpWord && ins->word < length) jumpTarget[ins->word] = true;
    if (ins->repeat && info &&
        (info->operands == Operands::CountByte || info->operands == Operands::JumpWord ||
         info->operands == Operands::Data || info->operands == Operands::Fill))
      aligned = false;
    instructions.push_back(*ins);
  }
  for (uint32_t offset = 0; offset < length; ++offset)
    if (jumpTarget[offset] && !starts[offset]) aligned = false;
  for (auto const& ins : instructions) {
    FastRecord record;
    record.offset = ins.offset;
    record.op = ins.opcode;
    Op op = static_cast<Op>(ins.opcode);
    auto info = opInfo(ins.opcode);
    bool decodable = aligned && info && isWordOp(op);
    // A repeated first operand is known when the instruction can only be
    // reached from the one before it, and that one cached its own operand.
    FastRecord const* previous = fast.records.empty() ? nullptr : &fast.records.back();
    bool repeatKnown = aligned && ins.repeat && previous && previous->kind == FastRecord::Fast && previous->cacheKnown &&
                       !jumpTarget[ins.offset] && info &&
                       (info->operands == Operands::DestSrc || info->operands == Operands::SrcSrc ||
                        info->operands == Operands::Dest || info->operands == Operands::Src);
    if (ins.repeat && !repeatKnown) decodable = false;
    FastOperand* slots[2] = {&record.a, &record.b};
    int first = 0;
    if (decodable && repeatKnown) {
      record.a = previous->a;
      record.cacheMode = previous->cacheMode;
      first = 1;
    }
    for (int i = 0; decodable && i < ins.operandCount; ++i)
      decodable = fastOperand(ins.operands[i], functionId, globalBytes, *slots[first + i]);
    if (decodable) {
      bool destination = info->operands == Operands::DestSrc || info->operands == Operands::Dest;
      if (destination && record.a.kind == FastOperand::Immediate) decodable = false;
      uint8_t firstMode = repeatKnown ? record.cacheMode : ins.operandCount ? ins.operands[0].mode : 0;
      if (op == Op::Push && modeCellBytes(firstMode) != 4) decodable = false;
      if (!ins.repeat && ins.operandCount > 0) {
        record.cachesOperand = true;
        record.cacheMode = ins.operands[0].mode;
        record.cacheValue = ins.operands[0].value;
      }
      if (op == Op::Pop) record.cacheValue = ins.word;  // the count, and what POP caches
      // Calls of script functions; natives and the initialiser stay with the in-place interpreter.
      if (op == Op::Call) {
        record.target = ins.word;
        if ((ins.word & kRuntimeNativeCall) || ins.word == 0) decodable = false;
      }
      if (info->operands == Operands::JumpWord) {
        record.target = ins.word;  // a code offset until every record exists
        if (ins.word >= length) decodable = false;
      }
    }
    record.kind = decodable ? FastRecord::Fast : FastRecord::Slow;
    record.cacheKnown = decodable && (record.cachesOperand || repeatKnown);
    if (decodable) {
      record.handler = record.op;
      for (FastOperand const* operand : {&record.a, &record.b})
        if (operand->kind == FastOperand::Frame) fast.frameBytesUsed = std::max<int64_t>(fast.frameBytesUsed, operand->value + 4);
    }
    fast.recordAt[ins.offset] = static_cast<int32_t>(fast.records.size());
    fast.records.push_back(record);
  }
  FastRecord end;
  end.kind = FastRecord::End;
  end.offset = walker.position();
  fast.records.push_back(end);
  // Jumps to a place where no instruction starts stay with the slow path, which refuses them.
  for (auto& record : fast.records) {
    if (record.kind != FastRecord::Fast || record.op < static_cast<uint8_t>(Op::Jmp) || record.op > static_cast<uint8_t>(Op::Jnz)) continue;
    int32_t index = fast.recordAt[record.target];
    if (index < 0) {
      record.kind = FastRecord::Slow;
      record.handler = kFastExitHandler;
    } else {
      record.target = static_cast<uint32_t>(index);
    }
  }
  // A comparison and the conditional jump after it become one record, unless
  // something jumps to the jump itself.
  for (size_t i = 0; i + 1 < fast.records.size(); ++i) {
    FastRecord& compare = fast.records[i];
    FastRecord const& jump = fast.records[i + 1];
    bool comparison = compare.op == static_cast<uint8_t>(Op::Test) || compare.op == static_cast<uint8_t>(Op::Cmp);
    if (compare.handler == kFastExitHandler || !comparison || jump.handler == kFastExitHandler ||
        jump.op < static_cast<uint8_t>(Op::Jne) || jump.op > static_cast<uint8_t>(Op::Jnz) || jumpTarget[jump.offset])
      continue;
    // Zero 1, less 2, greater 4, equal 8, as the interpreter keeps them.
    struct Condition {
      uint8_t mask;
      bool inverted;
    };
    static constexpr Condition conditions[] = {{8, true}, {8, false}, {4, false}, {12, false},
                                               {2, false}, {10, false}, {1, false}, {1, true}};
    Condition condition = conditions[jump.op - static_cast<uint8_t>(Op::Jne)];
    compare.handler = kFastCompareJumpHandler;
    compare.jumpMask = condition.mask;
    compare.jumpInverted = condition.inverted;
    compare.jumpTarget = jump.target;
  }
  return fast;
}

}  // namespace reelfaceNS
