#include "fastCode.h"

#include <algorithm>
#include <array>
#include <span>

#include "scriptCode.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace {

// An operand while the records are being made: what it is, not yet where.
struct PlannedOperand {
  enum Kind : uint8_t { Immediate, Global, Frame } kind = Immediate;
  int32_t value = 0;  // the immediate, or the byte offset into the globals or the frame's data
};

uint32_t extendImmediate(uint8_t mode, uint32_t value) {
  switch (mode) {
    case 0x09: return static_cast<uint32_t>(static_cast<int8_t>(value));
    case 0x0A: return static_cast<uint32_t>(static_cast<int16_t>(value));
    default: return value;
  }
}

// The operand as a decoded operand, when it is one.
bool planOperand(EncodedOperand const& encoded, uint32_t functionId, uint32_t globalBytes, PlannedOperand& out) {
  uint8_t mode = encoded.mode;
  if (!isValidMode(mode) || (mode & kModeIndirect)) return false;
  if (!(mode & kModeMemory)) {
    out = {PlannedOperand::Immediate, static_cast<int32_t>(extendImmediate(mode, encoded.value))};
    return true;
  }
  int32_t function = refFunction(encoded.value), offset = refOffset(encoded.value);
  if (encoded.value == 0 || offset < 0) return false;
  if (function == 0) {
    // A word either by its mode or because it lies in the argument area.
    bool word = (mode & kMode32) || (offset > 0 && static_cast<uint32_t>(offset) < kArgumentAreaBytes);
    if (!word || static_cast<uint32_t>(offset) + 4 > globalBytes) return false;
    out = {PlannedOperand::Global, offset};
    return true;
  }
  // The frame's own data; other functions' data is found by a search the in-place path does.
  if (functionId == 0 || static_cast<uint32_t>(function) != functionId || !(mode & kMode32)) return false;
  out = {PlannedOperand::Frame, offset};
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

bool isConditionalJump(uint8_t op) { return op >= static_cast<uint8_t>(Op::Jne) && op <= static_cast<uint8_t>(Op::Jnz); }
bool isJump(uint8_t op) { return op >= static_cast<uint8_t>(Op::Jmp) && op <= static_cast<uint8_t>(Op::Jnz); }

// What the in-place interpreter does at each instruction, and whether that
// is the same everywhere the walk sees one: not when a repeat bit makes the
// two read different lengths, nor when a jump lands inside an instruction.
// Code that is not aligned (the verifier refuses it) runs in place only.
struct Walk {
  std::vector<Instruction> instructions;
  std::vector<bool> jumpTarget;
  uint32_t end = 0;
  bool aligned = true;
};

Walk walkCode(uint8_t const* code, uint32_t length, bool debug) {
  Walk walk;
  walk.jumpTarget.assign(length, false);
  std::vector<bool> starts(length, false);
  CodeWalker walker(std::span<uint8_t const>(code, length), debug);
  while (!walker.atEnd()) {
    auto ins = walker.next();
    if (!ins) break;
    auto info = opInfo(ins->opcode);
    starts[ins->offset] = true;
    if (info && info->operands == Operands::JumpWord && ins->word < length) walk.jumpTarget[ins->word] = true;
    if (ins->repeat && info &&
        (info->operands == Operands::CountByte || info->operands == Operands::JumpWord ||
         info->operands == Operands::Data || info->operands == Operands::Fill))
      walk.aligned = false;
    walk.instructions.push_back(*ins);
  }
  walk.end = walker.position();
  for (uint32_t offset = 0; offset < length; ++offset)
    if (walk.jumpTarget[offset] && !starts[offset]) walk.aligned = false;
  return walk;
}

// Zero 1, less 2, greater 4, equal 8, as the interpreter keeps the flags;
// by conditional jump from JNE on.
struct Condition {
  uint8_t mask;
  bool inverted;
};
constexpr Condition kConditions[] = {{8, true}, {8, false}, {4, false}, {12, false},
                                     {2, false}, {10, false}, {1, false}, {1, true}};

// A comparison, or an INC/DEC and a TEST of its word, with the conditional
// jump after them become one record, unless something jumps into the middle.
void fuseJumps(FastCode& fast, std::vector<bool> const& repeated, std::vector<bool> const& jumpTarget) {
  auto& records = fast.records;
  auto decoded = [&](size_t i) { return i < records.size() && records[i].handler != kFastExitHandler; };
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    FastRecord& compare = records[i];
    FastRecord const& jump = records[i + 1];
    bool comparison = compare.op == static_cast<uint8_t>(Op::Test) || compare.op == static_cast<uint8_t>(Op::Cmp);
    if (!decoded(i) || !comparison || !decoded(i + 1) || !isConditionalJump(jump.op) || jumpTarget[jump.offset]) continue;
    compare.handler = compare.op == static_cast<uint8_t>(Op::Test) ? kFastTestJumpHandler : kFastCmpJumpHandler;
    compare.jumpMask = jump.jumpMask;
    compare.jumpInverted = jump.jumpInverted;
    compare.jumpRecords = 2;
    compare.target = jump.target;
  }
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    FastRecord& step = records[i];
    FastRecord const& test = records[i + 1];
    bool stepping = step.op == static_cast<uint8_t>(Op::Inc) || step.op == static_cast<uint8_t>(Op::Dec);
    // The repeated TEST reads the word the step just wrote.
    if (!decoded(i) || !stepping || step.handler != step.op || test.handler != kFastTestJumpHandler || !repeated[i + 1] ||
        jumpTarget[test.offset])
      continue;
    step.handler = step.op == static_cast<uint8_t>(Op::Inc) ? kFastIncJumpHandler : kFastDecJumpHandler;
    step.jumpMask = test.jumpMask;
    step.jumpInverted = test.jumpInverted;
    step.jumpRecords = 3;
    step.target = test.target;
  }
  // A jump backwards closes a loop: taking it counts the loop's records against the budget.
  for (size_t i = 0; i < records.size(); ++i) {
    FastRecord& record = records[i];
    size_t jump = i + record.jumpRecords - 1;
    if (decoded(i) && isJump(records[jump].op) && record.target <= jump) record.loopCost = static_cast<uint32_t>(jump - record.target + 1);
  }
}

}  // namespace

std::unique_ptr<FastCode> decodeFastCode(uint8_t const* code, uint32_t length, bool debug, uint32_t functionId,
                                         uint8_t* globals, uint32_t globalBytes) {
  auto fast = std::make_unique<FastCode>();
  fast->debug = debug;
  fast->globals = globals;
  if (length > kMaxDecodedCodeBytes) {
    fast->records.emplace_back();  // the End record alone: the in-place interpreter runs it all
    fast->recordCount = 1;
    return fast;
  }
  fast->recordAt.assign(length, -1);
  Walk walk = walkCode(code, length, debug);
  std::vector<std::array<PlannedOperand, 2>> planned;
  std::vector<bool> repeated;
  // Whether the cache after a record is its own first operand.
  std::vector<bool> cachesFirst;
  for (auto const& ins : walk.instructions) {
    FastRecord record;
    record.offset = ins.offset;
    record.op = ins.opcode;
    Op op = static_cast<Op>(ins.opcode);
    auto info = opInfo(ins.opcode);
    std::array<PlannedOperand, 2> operands{};
    bool decodable = walk.aligned && info && isWordOp(op);
    // A repeated first operand is known when the instruction can only be
    // reached from the one before it, and that one cached its own operand.
    size_t previous = fast->records.size() - 1;
    bool repeatKnown = walk.aligned && ins.repeat && !fast->records.empty() && cachesFirst[previous] &&
                       !walk.jumpTarget[ins.offset] && info &&
                       (info->operands == Operands::DestSrc || info->operands == Operands::SrcSrc ||
                        info->operands == Operands::Dest || info->operands == Operands::Src);
    if (ins.repeat && !repeatKnown) decodable = false;
    int first = 0;
    if (decodable && repeatKnown) {
      operands[0] = planned[previous][0];
      record.cacheMode = fast->records[previous].cacheMode;
      record.cacheValue = fast->records[previous].cacheValue;
      first = 1;
    }
    for (int i = 0; decodable && i < ins.operandCount; ++i)
      decodable = planOperand(ins.operands[i], functionId, globalBytes, operands[first + i]);
    bool ownCache = false;
    if (decodable) {
      bool destination = info->operands == Operands::DestSrc || info->operands == Operands::Dest;
      if (destination && operands[0].kind == PlannedOperand::Immediate) decodable = false;
      uint8_t firstMode = repeatKnown ? record.cacheMode : ins.operandCount ? ins.operands[0].mode : 0;
      if (op == Op::Push && modeCellBytes(firstMode) != 4) decodable = false;
      if (!ins.repeat && ins.operandCount > 0) {
        ownCache = true;
        record.cacheMode = ins.operands[0].mode;
        record.cacheValue = ins.operands[0].value;
      }
      if (op == Op::Pop) record.target = record.cacheValue = ins.word;  // the count, and what POP caches
      // Calls of script functions; natives and the initialiser stay with the in-place interpreter.
      if (op == Op::Call) {
        record.target = record.cacheValue = ins.word;
        if ((ins.word & kRuntimeNativeCall) || ins.word == 0) decodable = false;
      }
      if (info->operands == Operands::JumpWord) {
        record.target = ins.word;  // a code offset until every record exists
        if (ins.word >= length) decodable = false;
      }
    }
    if (decodable) {
      record.handler = record.op;
      for (auto const& operand : operands)
        if (operand.kind == PlannedOperand::Frame) fast->frameBytesUsed = std::max<int64_t>(fast->frameBytesUsed, operand.value + 4);
    }
    fast->recordAt[ins.offset] = static_cast<int32_t>(fast->records.size());
    fast->records.push_back(record);
    planned.push_back(operands);
    repeated.push_back(ins.repeat);
    cachesFirst.push_back(decodable && (ownCache || repeatKnown));
  }
  FastRecord end;
  end.offset = walk.end;
  fast->records.push_back(end);
  // Jumps to a place where no instruction starts stay with the in-place path, which refuses them.
  for (auto& record : fast->records) {
    if (record.handler == kFastExitHandler || !isJump(record.op)) continue;
    int32_t index = fast->recordAt[record.target];
    if (index < 0) {
      record.handler = kFastExitHandler;
      continue;
    }
    record.target = static_cast<uint32_t>(index);
    // JMP: no flag counts and the jump is always taken.
    Condition condition = isConditionalJump(record.op) ? kConditions[record.op - static_cast<uint8_t>(Op::Jne)] : Condition{0, true};
    record.jumpMask = condition.mask;
    record.jumpInverted = condition.inverted;
  }
  fast->recordCount = static_cast<uint32_t>(fast->records.size());
  fuseJumps(*fast, repeated, walk.jumpTarget);
  // The records have their final places now: point each operand at its word.
  for (size_t i = 0; i < planned.size(); ++i) {
    FastRecord& record = fast->records[i];
    FastOperand* slots[2] = {&record.a, &record.b};
    for (int j = 0; j < 2; ++j) {
      PlannedOperand const& operand = planned[i][j];
      switch (operand.kind) {
        case PlannedOperand::Immediate:
          record.immediates[j] = static_cast<uint32_t>(operand.value);
          slots[j]->address = reinterpret_cast<uintptr_t>(&record.immediates[j]);
          break;
        case PlannedOperand::Global:
          slots[j]->address = reinterpret_cast<uintptr_t>(globals + operand.value);
          break;
        case PlannedOperand::Frame:
          slots[j]->address = static_cast<uintptr_t>(operand.value);
          slots[j]->frameMask = ~uintptr_t{0};
          break;
      }
    }
  }
  return fast;
}

}  // namespace reelfaceNS
