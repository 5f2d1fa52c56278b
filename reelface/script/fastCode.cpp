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
  enum Place : uint8_t { Immediate, Global, Frame, None } place = Immediate;
  FastKind kind = FastKind::Word;
  uint8_t mode = 0;
  int32_t value = 0;       // the immediate, or the byte offset into the globals or the frame's data
  uint32_t reference = 0;  // Reference kind
  bool operator==(PlannedOperand const&) const = default;
};

uint32_t extendImmediate(uint8_t mode, uint32_t value) {
  switch (mode) {
    case 0x01: return value & 0xFF;
    case 0x02: return value & 0xFFFF;
    case 0x09: return static_cast<uint32_t>(static_cast<int8_t>(value));
    case 0x0A: return static_cast<uint32_t>(static_cast<int16_t>(value));
    default: return value;
  }
}

// The operand as a decoded operand, when it is one. Places are checked with
// a word's four bytes whatever the cell's width, since the comparisons that
// set a word write four bytes at a narrow destination.
bool planOperand(EncodedOperand const& encoded, uint32_t functionId, uint32_t globalBytes, PlannedOperand& out) {
  uint8_t mode = encoded.mode;
  if (!isValidMode(mode)) return false;
  if (!(mode & kModeMemory)) {
    out = {PlannedOperand::Immediate, FastKind::Word, mode, static_cast<int32_t>(extendImmediate(mode, encoded.value))};
    return true;
  }
  int32_t function = refFunction(encoded.value), offset = refOffset(encoded.value);
  auto inGlobals = [&](int32_t at) { return at >= 0 && static_cast<uint32_t>(at) + 4 <= globalBytes; };
  if (mode & kModeIndirect) {
    // The locator is a word of the globals, or of the frame's data for any other function id.
    if (function == 0 && !inGlobals(offset)) return false;
    out = {function == 0 ? PlannedOperand::Global : PlannedOperand::Frame, FastKind::Indirect, mode, offset};
    return true;
  }
  if (encoded.value == 0) return false;  // the null reference fails in place
  // A cell is a word by its mode, or because it lies in the argument area.
  bool argumentWord = function == 0 && offset > 0 && static_cast<uint32_t>(offset) < kArgumentAreaBytes;
  FastKind kind = (mode & kMode32) || argumentWord ? FastKind::Word : FastKind::Narrow;
  if (function == 0) {
    if (!inGlobals(offset)) return false;
    out = {PlannedOperand::Global, kind, mode, offset};
    return true;
  }
  if (functionId != 0 && static_cast<uint32_t>(function) == functionId) {
    out = {PlannedOperand::Frame, kind, mode, offset};
    return true;
  }
  // Another function's data is found by a search as the record runs.
  out = {PlannedOperand::None, FastKind::Reference, mode, 0, encoded.value};
  return true;
}

// Instructions whose first operand, when they have one, is cached, and whose
// handlers take operands of every kind.
bool takesOperands(Op op) {
  auto info = opInfo(static_cast<uint8_t>(op));
  return info && (info->operands == Operands::DestSrc || info->operands == Operands::SrcSrc ||
                  info->operands == Operands::Dest || info->operands == Operands::Src);
}

// The operations (MOV to SAR) that a MOV before them or a JMP after them may join.
bool isOperation(uint8_t op) { return op >= static_cast<uint8_t>(Op::Mov) && op <= static_cast<uint8_t>(Op::Sar); }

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

bool isWordRecord(FastRecord const& record) { return record.handler < kFastExitHandler; }

// A comparison, or an INC/DEC and a TEST of its word, with the conditional
// jump after them become one record, unless something jumps into the middle.
void fuseComparisons(FastCode& fast, std::vector<bool> const& repeated, std::vector<bool> const& jumpTarget) {
  auto& records = fast.records;
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    FastRecord& compare = records[i];
    FastRecord const& jump = records[i + 1];
    bool comparison = compare.op == static_cast<uint8_t>(Op::Test) || compare.op == static_cast<uint8_t>(Op::Cmp);
    if (!isWordRecord(compare) || !comparison || !isWordRecord(jump) || !isConditionalJump(jump.op) || jumpTarget[jump.offset])
      continue;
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
    if (!isWordRecord(step) || !stepping || test.handler != kFastTestJumpHandler || !repeated[i + 1] || jumpTarget[test.offset])
      continue;
    step.handler = step.op == static_cast<uint8_t>(Op::Inc) ? kFastIncJumpHandler : kFastDecJumpHandler;
    step.jumpMask = test.jumpMask;
    step.jumpInverted = test.jumpInverted;
    step.jumpRecords = 3;
    step.target = test.target;
  }
}

// A jump backwards closes a loop: taking it counts the loop's records against the budget.
void chargeLoops(FastCode& fast) {
  auto& records = fast.records;
  for (size_t i = 0; i < records.size(); ++i) {
    FastRecord& record = records[i];
    size_t jump = i + record.jumpRecords - 1;
    if (record.handler != kFastExitHandler && jump < records.size() && isJump(records[jump].op) && record.target <= jump)
      record.loopCost = static_cast<uint32_t>(jump - record.target + 1);
  }
}

// A MOV and the operation after it on the same word become one record; so
// do an operation and the JMP after it, and, when the JMP lands on a
// comparison whose jump goes forward, that comparison too. The records
// joined stay where they were, for jumps into them; the operands of a
// joined MOV move once every record has its place.
void fuseSequences(FastCode& fast, std::vector<std::array<PlannedOperand, 2>> const& planned,
                   std::vector<bool> const& jumpTarget) {
  auto& records = fast.records;
  for (size_t i = 0; i + 1 < planned.size(); ++i) {
    FastRecord& move = records[i];
    FastRecord const& operation = records[i + 1];
    bool fits = move.handler == static_cast<uint8_t>(Op::Mov) && isWordRecord(operation) && isOperation(operation.op) &&
                operation.handler == operation.op &&
                !jumpTarget[operation.offset] && planned[i][0] == planned[i + 1][0];
    if (!fits) continue;
    move.handler = static_cast<uint8_t>(kFastMovThen + operation.op);
    move.jumpRecords = 2;
    ++i;
  }
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    FastRecord& operation = records[i];
    FastRecord const& jump = records[i + 1];
    if (operation.handler != operation.op || !isOperation(operation.op) || jump.handler != static_cast<uint8_t>(Op::Jmp)) continue;
    FastRecord const& landing = records[jump.target];
    bool comparison = landing.handler == kFastCmpJumpHandler || landing.handler == kFastTestJumpHandler;
    bool forward = jump.target + landing.jumpRecords - 1 < landing.target;
    operation.handler = static_cast<uint8_t>((comparison && forward ? kFastThenBranch : kFastThenJump) + operation.op);
    operation.target = jump.target;
    operation.jumpRecords = 2;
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
    bool decodable = walk.aligned;
    bool operandOp = info && takesOperands(op);
    // A repeated first operand is known when the instruction can only be
    // reached from the one before it, and that one cached its own operand.
    size_t previous = fast->records.size() - 1;
    bool repeatKnown = ins.repeat && operandOp && !fast->records.empty() && cachesFirst[previous] && !walk.jumpTarget[ins.offset];
    if (ins.repeat && operandOp && !repeatKnown) decodable = false;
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
    bool words = true;  // every operand a word
    if (decodable && operandOp) {
      bool destination = info->operands == Operands::DestSrc || info->operands == Operands::Dest;
      if (destination && operands[0].place == PlannedOperand::Immediate) decodable = false;  // fails in place
      if (!ins.repeat) {
        ownCache = true;
        record.cacheMode = ins.operands[0].mode;
        record.cacheValue = ins.operands[0].value;
      }
      record.width = static_cast<uint8_t>(modeCellBytes(record.cacheMode));  // PUSH
      int count = (info->operands == Operands::DestSrc || info->operands == Operands::SrcSrc) ? 2 : 1;
      for (int i = 0; i < count; ++i) words = words && operands[i].kind == FastKind::Word;
      if (op == Op::Push && record.width != 4) words = false;
      if (decodable) record.handler = static_cast<uint8_t>(words ? ins.opcode : kFastGeneric + ins.opcode);
    } else if (decodable && !info) {
      record.handler = static_cast<uint8_t>(Op::Nop);  // opcodes 45 to 127 do nothing
    } else if (decodable) {
      switch (info->operands) {
        case Operands::None:
          record.handler = static_cast<uint8_t>(op == Op::Enter ? kFastGeneric + ins.opcode : ins.opcode);
          break;
        case Operands::CountByte:
          record.target = ins.word;
          if (ins.word <= 62) record.handler = static_cast<uint8_t>(kFastGeneric + ins.opcode);  // more fails in place
          break;
        case Operands::Word:
          record.target = record.cacheValue = ins.word;  // the word, and what it caches
          if (ins.repeat || (op == Op::Call && ins.word == 0)) break;  // not known here, or the initialiser: in place
          record.handler = op == Op::Pop ? ins.opcode
                           : (op == Op::Spawn || (ins.word & kRuntimeNativeCall)) ? kFastForeignHandler
                                                                                  : ins.opcode;
          break;
        case Operands::JumpWord:
          record.target = ins.word;  // a code offset until every record exists
          if (ins.word < length) record.handler = ins.opcode;
          break;
        case Operands::Data:
        case Operands::Fill:
          record.target = record.cacheValue = ins.word;
          record.width = static_cast<uint8_t>(layoutBytes(ins.layout));
          record.data = info->operands == Operands::Data ? reinterpret_cast<uintptr_t>(code + ins.dataOffset) : ins.dataOffset;
          if (!ins.repeat && static_cast<int32_t>(ins.word) >= 0) record.handler = static_cast<uint8_t>(kFastGeneric + ins.opcode);
          break;
        default:
          break;
      }
    }
    if (record.handler != kFastExitHandler) {
      for (auto const& operand : operands) {
        if (operand.place != PlannedOperand::Frame) continue;
        fast->frameBytesUsed = std::max<int64_t>(fast->frameBytesUsed, int64_t{operand.value} + 4);
        fast->frameBytesBelow = std::max<int64_t>(fast->frameBytesBelow, -int64_t{operand.value});
      }
    }
    fast->recordAt[ins.offset] = static_cast<int32_t>(fast->records.size());
    fast->records.push_back(record);
    planned.push_back(operands);
    repeated.push_back(ins.repeat);
    cachesFirst.push_back(record.handler != kFastExitHandler && operandOp && (ownCache || repeatKnown));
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
  fuseComparisons(*fast, repeated, walk.jumpTarget);
  fuseSequences(*fast, planned, walk.jumpTarget);
  chargeLoops(*fast);
  // The records have their final places now: point each operand at its place.
  for (size_t i = 0; i < planned.size(); ++i) {
    FastRecord& record = fast->records[i];
    FastOperand* slots[2] = {&record.a, &record.b};
    for (int j = 0; j < 2; ++j) {
      PlannedOperand const& operand = planned[i][j];
      FastOperand& slot = *slots[j];
      slot.kind = operand.kind;
      slot.mode = operand.mode;
      slot.reference = operand.reference;
      switch (operand.place) {
        case PlannedOperand::Immediate:
          record.immediates[j] = static_cast<uint32_t>(operand.value);
          slot.address = reinterpret_cast<uintptr_t>(&record.immediates[j]);
          break;
        case PlannedOperand::Global:
          slot.address = reinterpret_cast<uintptr_t>(globals + operand.value);
          break;
        case PlannedOperand::Frame:
          slot.address = static_cast<uintptr_t>(static_cast<intptr_t>(operand.value));
          slot.frameMask = ~uintptr_t{0};
          break;
        case PlannedOperand::None:
          break;
      }
    }
  }
  // A fused MOV's operands: its source moved to the third slot, the
  // operation's source to the second.
  for (size_t i = 0; i + 1 < planned.size(); ++i) {
    FastRecord& record = fast->records[i];
    if (record.handler < kFastMovThen) continue;
    FastRecord const& operation = fast->records[i + 1];
    record.c = record.b;
    record.immediates[2] = record.immediates[1];
    if (planned[i][1].place == PlannedOperand::Immediate) record.c.address = reinterpret_cast<uintptr_t>(&record.immediates[2]);
    record.b = operation.b;
    record.immediates[1] = operation.immediates[1];
    if (planned[i + 1][1].place == PlannedOperand::Immediate) record.b.address = reinterpret_cast<uintptr_t>(&record.immediates[1]);
  }
  return fast;
}

}  // namespace reelfaceNS
