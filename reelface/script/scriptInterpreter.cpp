// The execution loop. It runs the last frame of a run in place from its
// function's code and keeps going into callees and back into callers, so a
// run's calls never deepen the native stack; only SPAWN and natives that
// fire events start other runs on top of it.

#include <climits>
#include <cstring>
#include <utility>

#include "scriptCode.h"
#include "scriptRuntime.h"
#include "scriptVerifier.h"

namespace reelfaceNS {

namespace {

enum Flag : uint32_t { kZero = 1, kLess = 2, kGreater = 4, kEqual = 8 };

constexpr auto kModeTable = [] {
  std::array<bool, 256> valid{};
  for (int mode = 0; mode < 256; ++mode) valid[mode] = isValidMode(static_cast<uint8_t>(mode));
  return valid;
}();

// A place an operand reads or writes: memory inside a block, or an immediate.
struct Cell {
  uint8_t* at = nullptr;
  uint32_t room = 0;   // bytes from at to the end of its block; 0 for an immediate
  uint32_t width = 4;
  bool sign = false;
};

inline uint32_t load32(uint8_t const* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}
inline void store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

inline int32_t readCell(Cell const& cell) {
  switch (cell.width) {
    case 4: return static_cast<int32_t>(load32(cell.at));
    case 2: {
      uint16_t value;
      std::memcpy(&value, cell.at, 2);
      return cell.sign ? static_cast<int16_t>(value) : value;
    }
    default: return cell.sign ? static_cast<int8_t>(*cell.at) : *cell.at;
  }
}

// DIV, MOD and SAR take a narrow destination as signed whatever its mode says.
inline int32_t readSigned(Cell cell) {
  cell.sign = true;
  return readCell(cell);
}

inline void writeCell(Cell const& cell, uint32_t value) {
  switch (cell.width) {
    case 4: store32(cell.at, value); break;
    case 2: {
      uint16_t narrow = static_cast<uint16_t>(value);
      std::memcpy(cell.at, &narrow, 2);
      break;
    }
    default: *cell.at = static_cast<uint8_t>(value); break;
  }
}

inline uint32_t extendImmediate(uint8_t mode, uint32_t value) {
  switch (mode) {
    case 0x01: return value & 0xFF;
    case 0x09: return static_cast<uint32_t>(static_cast<int8_t>(value));
    case 0x02: return value & 0xFFFF;
    case 0x0A: return static_cast<uint32_t>(static_cast<int16_t>(value));
    default: return value;
  }
}

// TEST sets the zero flag alone; CMP sets one of less, greater and equal and keeps the zero flag.
inline uint32_t testFlags(uint32_t flags, uint32_t value) { return value == 0 ? (flags | kZero) : (flags & ~kZero); }
inline uint32_t compareFlags(uint32_t flags, uint32_t left, uint32_t right) {
  int32_t a = static_cast<int32_t>(left), b = static_cast<int32_t>(right);
  return (flags & kZero) | (a > b ? kGreater : a == b ? kEqual : kLess);
}

// DIV and MOD: a zero divisor leaves the dividend; the one overflowing
// quotient wraps, as the hardware would not.
inline uint32_t divideWords(int32_t dividend, int32_t divisor, bool quotient) {
  if (divisor == 0) return static_cast<uint32_t>(dividend);
  if (dividend == INT_MIN && divisor == -1) return quotient ? static_cast<uint32_t>(INT_MIN) : 0;
  return static_cast<uint32_t>(quotient ? dividend / divisor : dividend % divisor);
}

// Reads one encoded operand; the code buffer's zeroed tail keeps the 4-byte load inside it.
inline uint8_t const* readOperand(uint8_t const* pc, uint8_t& mode, uint32_t& value) {
  mode = pc[0];
  uint32_t bytes = modeValueBytes(mode);
  value = load32(pc + 1);
  if (bytes == 2) value &= 0xFFFF;
  if (bytes == 1) value &= 0xFF;
  return pc + 1 + bytes;
}

// The cell a reference names from a frame of the run, with the width its
// mode gives it (a word anywhere in the argument area but its first byte);
// false when it lies outside every block.
inline bool cellAt(DataBlock* global, RTRun const& run, RTFrame const& frame, uint32_t ref, uint8_t mode, Cell& cell) {
  if (ref == 0) return false;
  int32_t const function = refFunction(ref);
  int64_t offset = refOffset(ref);
  DataBlock* block = global;
  if (function != 0) {
    RTFrame const* owner = nullptr;
    if (frame.function->id == static_cast<uint32_t>(function)) {
      owner = &frame;
    } else {
      for (auto const& candidate : run.frames)
        if (candidate.function->id == static_cast<uint32_t>(function)) {
          owner = &candidate;
          break;
        }
    }
    if (!owner) return false;
    block = owner->baseBlock;
    offset += owner->dataBase;
  }
  uint32_t const width = (block == global && offset > 0 && offset < kArgumentAreaBytes) ? 4 : modeCellBytes(mode);
  if (offset < 0 || offset + width > block->size) return false;
  cell = Cell{block->bytes.get() + offset, static_cast<uint32_t>(block->size - offset), width, (mode & kModeSigned) != 0};
  return true;
}

// The decoded path's helpers are inlined into every handler, so that the
// registers they touch stay in registers.
#define FAST_INLINE __attribute__((always_inline))

// What runFast returns after a native or a SPAWN that asks the in-place
// interpreter to look at what the other code did.
constexpr int kExecAfterForeignCode = 100;

// Every operation from MOV to SAR.
#define FAST_OPERATIONS(X)                                                                              \
  X(Mov, ) X(Add, ) X(Sub, ) X(Mul, ) X(Div, ) X(Inc, ) X(Dec, ) X(Mod, ) X(Neg, ) X(Clr, ) X(LNot, ) \
  X(Seq, ) X(Sne, ) X(Sgt, ) X(Sge, ) X(Slt, ) X(Sle, ) X(Not, ) X(Or, ) X(And, ) X(Xor, ) X(Shl, ) X(Sar, )

}  // namespace

void ScriptRuntime::decodeFunction(RTFunction const& function) {
  function.fast = decodeFastCode(function.code.data(), function.length, debug_, function.id, global_->bytes.get(), global_->size);
}

// Runs decoded records from the given one until a record the in-place
// interpreter must execute, which it returns. Anything out of the ordinary
// (a full stack, a pop below the stack, a place outside every block, the
// budget spent) also stops here before the record changes anything, and
// the in-place interpreter then deals with it. Each record holds its
// handler's address and each handler dispatches the next record itself, so
// the processor predicts each one's successor.
int ScriptRuntime::runFast(RTRun& run, uint64_t& budgetLeft) {
  // Registers live in locals here: stores into script memory may alias any member.
  uint64_t budget = budgetLeft;
  uint32_t flags = flags_;
  uint8_t cacheMode = cacheMode_;
  uint32_t cacheValue = cacheValue_;
  uint64_t const generation = generation_;
  // The last record that set the whole operand cache; its mode and value are
  // written into the cache only when something reads it.
  FastRecord const* cacher = nullptr;
  auto settleCache = [&]() FAST_INLINE {
    if (cacher) {
      cacheMode = cacher->cacheMode;
      cacheValue = cacher->cacheValue;
      cacher = nullptr;
    }
  };
  auto leave = [&](int result) FAST_INLINE {
    settleCache();
    budgetLeft = budget;
    flags_ = flags;
    cacheMode_ = cacheMode;
    cacheValue_ = cacheValue;
    return result;
  };

  static void const* handlers[kFastHandlerCount];
  static bool handlersSet = false;
  if (!handlersSet) [[unlikely]] {
    for (auto& handler : handlers) handler = &&exit;
#define FAST_REGISTER(Name, unused)                                                       \
  handlers[static_cast<int>(Op::Name)] = &&w_##Name;                                      \
  handlers[kFastGeneric + static_cast<int>(Op::Name)] = &&g_##Name;                       \
  handlers[kFastThenJump + static_cast<int>(Op::Name)] = &&j_##Name;                      \
  handlers[kFastThenBranch + static_cast<int>(Op::Name)] = &&b_##Name;                    \
  handlers[kFastMovThen + static_cast<int>(Op::Name)] = &&m_##Name;
    FAST_OPERATIONS(FAST_REGISTER)
#undef FAST_REGISTER
    handlers[static_cast<int>(Op::Nop)] = &&nop;
    handlers[static_cast<int>(Op::Test)] = &&test;
    handlers[static_cast<int>(Op::Cmp)] = &&cmp;
    handlers[static_cast<int>(Op::Push)] = &&push;
    handlers[static_cast<int>(Op::Pop)] = &&pop;
    handlers[static_cast<int>(Op::Call)] = &&call;
    handlers[static_cast<int>(Op::Ret)] = &&ret;
    for (int jump = static_cast<int>(Op::Jmp); jump <= static_cast<int>(Op::Jnz); ++jump) handlers[jump] = &&jump;
    handlers[kFastTestJumpHandler] = &&testJump;
    handlers[kFastCmpJumpHandler] = &&cmpJump;
    handlers[kFastIncJumpHandler] = &&incJump;
    handlers[kFastDecJumpHandler] = &&decJump;
    handlers[kFastForeignHandler] = &&foreign;
    handlers[kFastGeneric + static_cast<int>(Op::Test)] = &&anyTest;
    handlers[kFastGeneric + static_cast<int>(Op::Cmp)] = &&anyCmp;
    handlers[kFastGeneric + static_cast<int>(Op::Push)] = &&anyPush;
    handlers[kFastGeneric + static_cast<int>(Op::PushData)] = &&pushData;
    handlers[kFastGeneric + static_cast<int>(Op::PushFill)] = &&pushFill;
    handlers[kFastGeneric + static_cast<int>(Op::Enter)] = &&enterArguments;
    handlers[kFastGeneric + static_cast<int>(Op::SaveArgs)] = &&saveArgs;
    handlers[kFastGeneric + static_cast<int>(Op::RestArgs)] = &&restArgs;
    handlersSet = true;
  }

  // The function's records, each with its handler's address.
  auto threadedCode = [&](RTFunction const& function) FAST_INLINE -> FastCode const& {
    FastCode const& fast = fastCodeFor(function);
    if (!fast.threaded) [[unlikely]] {
      size_t const count = fast.records.size();
      for (size_t i = 0; i < count; ++i) {
        FastRecord const& each = fast.records[i];
        each.label = handlers[each.handler];
        if (each.target < count) each.jumpTo = &fast.records[each.target];
        if (i + each.jumpRecords < count) each.fallTo = &fast.records[i + each.jumpRecords];
      }
      fast.threaded = true;
    }
    return fast;
  };

  RTFrame* frame = nullptr;
  FastCode const* running = nullptr;
  FastRecord const* records = nullptr;
  FastRecord const* record = nullptr;
  DataBlock* stack = nullptr;
  uintptr_t frameData = 0;
  // Takes up the last frame of the run at its position; false when the
  // in-place interpreter must go on there.
  auto enter = [&]() FAST_INLINE {
    settleCache();  // decoding may replace records, the cacher among them
    frame = &run.frames.back();
    FastCode const& fast = threadedCode(*frame->function);
    running = &fast;
    records = fast.records.data();
    // After a call the caller's next record is known, unless its records were made anew meanwhile.
    auto resume = reinterpret_cast<uintptr_t>(frame->fastResume);
    frame->fastResume = nullptr;
    bool hint = resume >= reinterpret_cast<uintptr_t>(records) &&
                resume < reinterpret_cast<uintptr_t>(records + fast.records.size()) &&
                reinterpret_cast<FastRecord const*>(resume)->offset == frame->position;
    if (hint) {
      record = reinterpret_cast<FastRecord const*>(resume);
    } else {
      int32_t index = fast.recordAtOffset(frame->position);
      if (index < 0) return false;
      record = records + index;
    }
    int64_t room = static_cast<int64_t>(frame->baseBlock->size) - frame->dataBase;
    if (fast.frameBytesUsed > room || fast.frameBytesBelow > frame->dataBase || frame->initialiser) return false;
    stack = frame->block;
    frameData = reinterpret_cast<uintptr_t>(frame->baseBlock->bytes.get() + frame->dataBase);
    return true;
  };
  if (!enter()) return leave(kExecNothing);

  auto place = [&](FastOperand const& operand) FAST_INLINE {
    return reinterpret_cast<uint8_t*>(operand.address + (frameData & operand.frameMask));
  };
  auto word = [&](FastOperand const& operand) FAST_INLINE { return load32(place(operand)); };
  // Any operand as a cell; false when its place lies outside every block.
  auto cellOf = [&](FastOperand const& operand, Cell& cell) FAST_INLINE {
    switch (operand.kind) {
      case FastKind::Word:
        cell = Cell{place(operand), 4, 4, false};
        return true;
      case FastKind::Narrow:
        cell = Cell{place(operand), 4, modeCellBytes(operand.mode), (operand.mode & kModeSigned) != 0};
        return true;
      case FastKind::Indirect:
        return cellAt(global_, run, *frame, load32(place(operand)), operand.mode, cell);
      default:
        return cellAt(global_, run, *frame, operand.reference, operand.mode, cell);
    }
  };

#define FAST_NEXT()        \
  do {                     \
    ++record;              \
    goto* record->label;   \
  } while (0)
// POP, CALL, SPAWN and data counts set the cache's value and keep its mode.
#define FAST_CACHE_VALUE()                       \
  do {                                           \
    if (cacher) cacheMode = cacher->cacheMode;   \
    cacher = nullptr;                            \
    cacheValue = record->cacheValue;             \
  } while (0)
// Takes the record's jump; a jump backwards closes a loop, whose body
// counts against the budget. Out of budget, the in-place interpreter gets
// the jump itself (the records fused before it have done their work).
#define FAST_TAKE_JUMP()                                                \
  do {                                                                  \
    if (budget < record->loopCost) {                                    \
      record += record->jumpRecords - 1;                                \
      goto exit;                                                        \
    }                                                                   \
    budget -= record->loopCost;                                         \
    record = record->jumpTo;                                            \
    goto* record->label;                                                \
  } while (0)
#define FAST_BRANCH()                                                        \
  do {                                                                       \
    if (((flags & record->jumpMask) != 0) == record->jumpInverted) {         \
      record = record->fallTo;                                               \
      goto* record->label;                                                   \
    }                                                                        \
    FAST_TAKE_JUMP();                                                        \
  } while (0)
// After an operation, its JMP (charged as a loop when it goes back) and the
// comparison it lands on, whose own jump goes forward.
#define FAST_LAND()                                                                                      \
  do {                                                                                                   \
    if (budget < record->loopCost) {                                                                     \
      ++record;                                                                                          \
      goto exit;                                                                                         \
    }                                                                                                    \
    budget -= record->loopCost;                                                                          \
    record = record->jumpTo;                                                                             \
    flags = record->handler == kFastCmpJumpHandler ? compareFlags(flags, word(record->a), word(record->b)) \
                                                   : testFlags(flags, word(record->a));                  \
    cacher = record;                                                                                     \
    FAST_BRANCH();                                                                                       \
  } while (0)
// The fused MOV's record and the operation's after it.
#define FAST_SKIP_MOVE()     \
  do {                       \
    record += 2;             \
    goto* record->label;     \
  } while (0)

// Each operation in five handlers: on words, on operands of any kind, with
// the JMP after it, with that JMP and the comparison it lands on, and after
// a MOV to the same word. a is the destination's value, sa the same taken
// as signed, b the source's value; the result takes the destination's width.
#define FAST_OPERATION(Name, result)                                 \
  w_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, static_cast<uint32_t>(result));                      \
    cacher = record;                                                 \
    FAST_NEXT();                                                     \
  }                                                                  \
  j_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, static_cast<uint32_t>(result));                      \
    cacher = record;                                                 \
    FAST_TAKE_JUMP();                                                \
  }                                                                  \
  b_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, static_cast<uint32_t>(result));                      \
    cacher = record;                                                 \
    FAST_LAND();                                                     \
  }                                                                  \
  m_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    store32(at, word(record->c));                                    \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, static_cast<uint32_t>(result));                      \
    cacher = record;                                                 \
    FAST_SKIP_MOVE();                                                \
  }                                                                  \
  g_##Name : {                                                       \
    Cell dest, src;                                                  \
    if (!cellOf(record->a, dest) || (FAST_SOURCE && !cellOf(record->b, src))) goto exit; \
    FAST_OPERANDS(static_cast<uint32_t>(readCell(dest)), readSigned(dest), static_cast<uint32_t>(readCell(src))); \
    writeCell(dest, static_cast<uint32_t>(result));                  \
    cacher = record;                                                 \
    FAST_NEXT();                                                     \
  }
// Comparisons that set a word, and LNOT: they read and write the 32-bit
// word at the destination's address whatever its width.
#define FAST_WORD_SET(Name, result)                                  \
  w_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, (result) ? 1 : 0);                                   \
    cacher = record;                                                 \
    FAST_NEXT();                                                     \
  }                                                                  \
  j_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, (result) ? 1 : 0);                                   \
    cacher = record;                                                 \
    FAST_TAKE_JUMP();                                                \
  }                                                                  \
  b_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, (result) ? 1 : 0);                                   \
    cacher = record;                                                 \
    FAST_LAND();                                                     \
  }                                                                  \
  m_##Name : {                                                       \
    uint8_t* const at = place(record->a);                            \
    store32(at, word(record->c));                                    \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), word(record->b));                      \
    store32(at, (result) ? 1 : 0);                                   \
    cacher = record;                                                 \
    FAST_SKIP_MOVE();                                                \
  }                                                                  \
  g_##Name : {                                                       \
    Cell dest, src;                                                  \
    if (!cellOf(record->a, dest) || dest.room < 4 || (FAST_SOURCE && !cellOf(record->b, src))) goto exit; \
    uint8_t* const at = dest.at;                                     \
    FAST_OPERANDS(load32(at), static_cast<int32_t>(a), static_cast<uint32_t>(readCell(src))); \
    store32(at, (result) ? 1 : 0);                                   \
    cacher = record;                                                 \
    FAST_NEXT();                                                     \
  }

  goto* record->label;

  // Operations with a source operand.
#define FAST_SOURCE true
#define FAST_OPERANDS(destValue, signedDestValue, sourceValue) \
  uint32_t const a = (destValue);                             \
  int32_t const sa = (signedDestValue);                       \
  uint32_t const b = (sourceValue);                           \
  (void)a, (void)sa
  FAST_OPERATION(Mov, b)
  FAST_OPERATION(Add, a + b)
  FAST_OPERATION(Sub, a - b)
  FAST_OPERATION(Mul, a * b)
  FAST_OPERATION(Div, divideWords(sa, static_cast<int32_t>(b), true))
  FAST_OPERATION(Mod, divideWords(sa, static_cast<int32_t>(b), false))
  FAST_OPERATION(Or, a | b)
  FAST_OPERATION(And, a & b)
  FAST_OPERATION(Xor, a ^ b)
  FAST_OPERATION(Shl, a << (b & 31))
  FAST_OPERATION(Sar, sa >> (b & 31))
  FAST_WORD_SET(Seq, sa == static_cast<int32_t>(b))
  FAST_WORD_SET(Sne, sa != static_cast<int32_t>(b))
  FAST_WORD_SET(Sgt, sa > static_cast<int32_t>(b))
  FAST_WORD_SET(Sge, sa >= static_cast<int32_t>(b))
  FAST_WORD_SET(Slt, sa < static_cast<int32_t>(b))
  FAST_WORD_SET(Sle, sa <= static_cast<int32_t>(b))
#undef FAST_SOURCE
#undef FAST_OPERANDS
  // Operations on their destination alone.
#define FAST_SOURCE false
#define FAST_OPERANDS(destValue, signedDestValue, sourceValue) \
  uint32_t const a = (destValue)
  FAST_OPERATION(Inc, a + 1)
  FAST_OPERATION(Dec, a - 1)
  FAST_OPERATION(Neg, 0u - a)
  FAST_OPERATION(Clr, (void(a), 0u))
  FAST_OPERATION(Not, ~a)
  FAST_WORD_SET(LNot, a == 0)
#undef FAST_SOURCE
#undef FAST_OPERANDS

#define FAST_FLAGS(name, expression, goOn) \
  name : flags = (expression);              \
  cacher = record;                          \
  goOn();
#define FAST_STEP_JUMP(name, step)             \
  name : {                                     \
    uint8_t* at = place(record->a);            \
    uint32_t const result = load32(at) + step; \
    store32(at, result);                       \
    flags = testFlags(flags, result);          \
    cacher = record;                           \
    FAST_BRANCH();                             \
  }

  FAST_FLAGS(test, testFlags(flags, word(record->a)), FAST_NEXT)
  FAST_FLAGS(cmp, compareFlags(flags, word(record->a), word(record->b)), FAST_NEXT)
  FAST_FLAGS(testJump, testFlags(flags, word(record->a)), FAST_BRANCH)
  FAST_FLAGS(cmpJump, compareFlags(flags, word(record->a), word(record->b)), FAST_BRANCH)
  FAST_STEP_JUMP(incJump, 1u)
  FAST_STEP_JUMP(decJump, ~0u)
anyTest: {
  Cell cell;
  if (!cellOf(record->a, cell)) goto exit;
  flags = testFlags(flags, static_cast<uint32_t>(readCell(cell)));
  cacher = record;
  FAST_NEXT();
}
anyCmp: {
  Cell left, right;
  if (!cellOf(record->a, left) || !cellOf(record->b, right)) goto exit;
  flags = compareFlags(flags, static_cast<uint32_t>(readCell(left)), static_cast<uint32_t>(readCell(right)));
  cacher = record;
  FAST_NEXT();
}
nop:
  FAST_NEXT();
jump:
  FAST_BRANCH();
push:
  if (stack->size - stack->top < 4) goto exit;
  store32(stack->bytes.get() + stack->top, word(record->a));
  stack->top += 4;
  cacher = record;
  FAST_NEXT();
anyPush: {
  // The mode's width is pushed, whatever width the place was read with.
  Cell cell;
  if (!cellOf(record->a, cell) || stack->size - stack->top < record->width) goto exit;
  uint32_t const value = static_cast<uint32_t>(readCell(cell));
  std::memcpy(stack->bytes.get() + stack->top, &value, record->width);
  stack->top += record->width;
  cacher = record;
  FAST_NEXT();
}
pushData:
  if (record->target > stack->size - stack->top) goto exit;
  std::memcpy(stack->bytes.get() + stack->top, reinterpret_cast<uint8_t const*>(record->data), record->target);
  stack->top += record->target;
  FAST_CACHE_VALUE();
  FAST_NEXT();
pushFill: {
  uint64_t const bytes = uint64_t{record->target} * record->width;
  if (bytes > stack->size - stack->top) goto exit;
  uint32_t const value = static_cast<uint32_t>(record->data);
  for (uint8_t* at = stack->bytes.get() + stack->top, *end = at + bytes; at < end; at += record->width)
    std::memcpy(at, &value, record->width);
  stack->top += static_cast<uint32_t>(bytes);
  FAST_CACHE_VALUE();
  FAST_NEXT();
}
enterArguments: {
  DataBlock* block = frame->baseBlock;
  if (block->size < 252 || frame->dataBase > block->size - 252) goto exit;
  std::memcpy(block->bytes.get() + frame->dataBase, global_->bytes.get() + 4, 252);
  FAST_NEXT();
}
saveArgs:
  if (saveDepth_ >= saveSlots_.size()) goto exit;
  std::memcpy(saveSlots_[saveDepth_].data(), global_->bytes.get() + 4, record->target * 4);
  ++saveDepth_;
  FAST_NEXT();
restArgs:
  if (saveDepth_ == 0) goto exit;
  --saveDepth_;
  std::memcpy(global_->bytes.get() + 4, saveSlots_[saveDepth_].data(), record->target * 4);
  FAST_NEXT();
pop:
  if (record->target > stack->top) goto exit;
  stack->top -= record->target;
  FAST_CACHE_VALUE();
  FAST_NEXT();
call: {
  // A script function: the callee's frame goes on the run's stack and its
  // records run next; its instructions count against the budget up front.
  if (record->calleeVersion != functionsVersion_) {
    auto found = functions_.find(record->target);
    record->callee = found == functions_.end() ? nullptr : found->second.get();
    record->calleeVersion = functionsVersion_;
  }
  RTFunction const* callee = static_cast<RTFunction const*>(record->callee);
  if (!callee) {
    FAST_CACHE_VALUE();
    FAST_NEXT();
  }
  FastCode const& calleeCode = threadedCode(*callee);
  // Too deep, out of budget or no room for its frame's places: the in-place interpreter calls.
  if (run.frames.size() >= kMaxFramesPerRun || budget < calleeCode.recordCount ||
      calleeCode.frameBytesUsed > static_cast<int64_t>(stack->size) - stack->top || calleeCode.frameBytesBelow > stack->top)
    goto exit;
  budget -= calleeCode.recordCount;
  FAST_CACHE_VALUE();
  frame->position = record[1].offset;
  frame->fastResume = record + 1;
  frame->fastCode = running;
  uint32_t const runKey = frame->runKey;
  // Made in place: the frame stack may move, and the caller's frame with it.
  RTFrame& next = run.frames.emplace_back();
  next.function = callee;
  next.runKey = runKey;
  next.block = stack;
  next.baseBlock = stack;
  next.dataBase = stack->top;
  next.serial = nextFrameSerial_++;
  frame = &next;
  running = &calleeCode;
  records = calleeCode.records.data();
  record = records;  // the first instruction's, or the End record of empty code
  frameData = reinterpret_cast<uintptr_t>(stack->bytes.get() + next.dataBase);
  goto* record->label;
}
foreign: {
  // A native or a SPAWN runs other code, which shares the registers and may
  // sleep, end or cancel this run, unload the scripts or decode this code
  // again: anything of that kind leaves it to the in-place interpreter.
  FAST_CACHE_VALUE();
  frame->position = record[1].offset;
  flags_ = flags;
  cacheMode_ = cacheMode;
  cacheValue_ = cacheValue;
  budget_ = budget;
  uint32_t const callWord = record->target;
  if (record->op == static_cast<uint8_t>(Op::Spawn)) {
    rtStartFunction(callWord);
  } else {
    callNative(run, callWord);
  }
  flags = flags_;
  cacheMode = cacheMode_;
  cacheValue = cacheValue_;
  budget = budget_;
  if (generation_ != generation || suspendRequest_ || failRequest_ || sliceRefused_ || run.frames.back().cancelled ||
      run.frames.back().function->fast.get() != running)
    return leave(kExecAfterForeignCode);
  frame = &run.frames.back();
  FAST_NEXT();
}
ret: {
  uint32_t serial = frame->serial;
  run.frames.pop_back();
  if (!timers_.empty()) rtCancelFrameTimers(serial);
  if (run.frames.empty()) return leave(kExecCompleted);
  if (run.frames.back().cancelled) return leave(kExecFailed);
  // Back into a caller that called from its records, which are still its own.
  frame = &run.frames.back();
  if (frame->fastResume && frame->fastCode == frame->function->fast.get()) {
    running = static_cast<FastCode const*>(frame->fastCode);
    records = running->records.data();
    record = static_cast<FastRecord const*>(frame->fastResume);
    frame->fastResume = nullptr;
    stack = frame->block;
    frameData = reinterpret_cast<uintptr_t>(frame->baseBlock->bytes.get() + frame->dataBase);
    goto* record->label;
  }
  if (!enter()) return leave(kExecNothing);
  goto* record->label;
}
exit:
  frame->position = record->offset;
  return leave(kExecNothing);
#undef FAST_NEXT
#undef FAST_CACHE_VALUE
#undef FAST_TAKE_JUMP
#undef FAST_BRANCH
#undef FAST_LAND
#undef FAST_SKIP_MOVE
#undef FAST_OPERATION
#undef FAST_WORD_SET
#undef FAST_FLAGS
#undef FAST_STEP_JUMP
}

void ScriptRuntime::callNative(RTRun const& run, uint32_t callWord) {
  auto saved = nativeFrame_;
  nativeFrame_ = NativeFrame{run.id, static_cast<uint32_t>(run.frames.size() - 1)};
  uint32_t const index = callWord & kNativeIndexMask;
  if ((callWord & kClientNativeCall) == kClientNativeCall) {
    findClientNative(index)(*this);
  } else if (index < kRuntimeNativeCount) {
    callRuntimeNative(index);
  }
  nativeFrame_ = saved;
  if (auto reason = spend(kNativeCallCost); reason && !failRequest_) failRequest_ = *reason;
}

int ScriptRuntime::runLoop(RTRun& run) {
  uint64_t const generation = generation_;
  bool const debug = debug_;
  RTFrame* frame = &run.frames.back();
  uint8_t const* code = frame->function->code.data();
  uint32_t length = frame->function->length;
  uint8_t const* pc = code + frame->position;
  uint8_t const* end = code + length;
  uint64_t budget = budget_;
  int32_t scratch[2] = {0, 0};

  auto reloadFrame = [&] {
    frame = &run.frames.back();
    code = frame->function->code.data();
    length = frame->function->length;
    pc = code + frame->position;
    end = code + length;
  };
  auto fail = [&](char const* reason) {
    budget_ = budget;
    uint32_t offset = static_cast<uint32_t>(pc - code);
    trace("Script run " + std::to_string(run.id) + " stopped in function " + std::to_string(frame->function->id) +
          " near offset " + std::to_string(offset) + ": " + reason);
    return kExecFailed;
  };
  // Turns a mode and value into a cell; false when the place lies outside every block.
  auto place = [&](uint8_t mode, uint32_t value, int32_t& immediate, Cell& cell) {
    if (!kModeTable[mode]) return false;
    if (!(mode & kModeMemory)) {
      immediate = static_cast<int32_t>(extendImmediate(mode, value));
      cell = Cell{reinterpret_cast<uint8_t*>(&immediate), 0, 4, false};
      return true;
    }
    uint32_t ref = value;
    if (mode & kModeIndirect) {
      // The locator: a word of the globals, or of the frame's data for any other function id.
      int64_t at = refOffset(value);
      DataBlock* block = refFunction(value) == 0 ? global_ : frame->baseBlock;
      if (refFunction(value) != 0) at += frame->dataBase;
      if (at < 0 || at + 4 > block->size) return false;
      ref = load32(block->bytes.get() + at);
    }
    return cellAt(global_, run, *frame, ref, mode, cell);
  };
  // The first operand: from the code (and then cached) or, under the repeat bit, from the cache.
  auto firstOperand = [&](bool repeat, Cell& cell) {
    uint8_t mode;
    uint32_t value;
    if (repeat) {
      mode = cacheMode_;
      value = cacheValue_;
    } else {
      pc = readOperand(pc, mode, value);
      cacheMode_ = mode;
      cacheValue_ = value;
    }
    return place(mode, value, scratch[0], cell);
  };
  auto secondOperand = [&](Cell& cell) {
    uint8_t mode;
    uint32_t value;
    pc = readOperand(pc, mode, value);
    return place(mode, value, scratch[1], cell);
  };
  auto cachedWord = [&](bool repeat) {
    if (!repeat) {
      cacheValue_ = load32(pc);
      pc += 4;
    }
    return cacheValue_;
  };
  auto cachedCount = [&](bool repeat) -> int32_t {
    if (!repeat) {
      uint16_t raw;
      std::memcpy(&raw, pc, 2);
      pc += 2;
      cacheValue_ = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw)));
    }
    return static_cast<int32_t>(cacheValue_);
  };
  auto pushBytes = [&](void const* bytes, uint32_t count) {
    DataBlock* block = frame->block;
    if (count > block->size - block->top) return false;
    std::memcpy(block->bytes.get() + block->top, bytes, count);
    block->top += count;
    return true;
  };
  // After anything that may have run other code: the run may be gone, cancelled or asked to sleep.
  auto afterForeignCode = [&]() -> int {
    budget = budget_;
    if (generation_ != generation) return kExecFailed;
    reloadFrame();
    if (frame->cancelled) return kExecFailed;
    if (sliceRefused_) return fail("a limit refused a run or a sleep it led to");
    return kExecNothing;
  };
  // After a native: the same, and the run sleeps when the native asked it to.
  auto afterNative = [&]() -> int {
    if (failRequest_) {
      std::string reason = *std::exchange(failRequest_, std::nullopt);
      suspendRequest_ = false;
      if (afterForeignCode() != kExecNothing) return kExecFailed;
      return fail(reason.c_str());
    }
    if (afterForeignCode() != kExecNothing) return kExecFailed;
    if (suspendRequest_) {
      suspendRequest_ = false;
      budget_ = budget;
      return kExecSuspended;
    }
    return kExecNothing;
  };

  for (;;) {
    if (decodedPath_ && pc < end) {
      FastCode const& fast = fastCodeFor(*frame->function);
      int32_t index = fast.recordAtOffset(static_cast<uint32_t>(pc - code));
      if (index >= 0 && fast.records[index].handler != kFastExitHandler) {
        frame->position = static_cast<uint32_t>(pc - code);
        int result = runFast(run, budget);
        if (result == kExecAfterForeignCode) {
          budget_ = budget;
          if (int stop = afterNative(); stop != kExecNothing) return stop;
          continue;
        }
        if (result != kExecNothing) {
          budget_ = budget;
          return result;
        }
        reloadFrame();
      }
    }
    if (pc >= end) return fail("ran past the end of its code");
    if (budget == 0) [[unlikely]] {
      if (auto reason = renewBudget(budget)) return fail(reason->c_str());
    }
    --budget;
    if (debug) {
      pc += kDebugPrefixBytes;
      if (pc >= end) return fail("ran past the end of its code");
    }
    uint8_t const opByte = *pc++;
    bool const repeat = (opByte & kRepeatBit) != 0;
    Op const op = static_cast<Op>(opByte & 0x7F);
    switch (op) {
      case Op::Mov: case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod:
      case Op::Or: case Op::And: case Op::Xor: case Op::Shl: case Op::Sar: {
        Cell dest, src;
        if (!firstOperand(repeat, dest) || !secondOperand(src)) return fail("an operand outside the script's memory");
        if (dest.room == 0) return fail("writes to an immediate operand");
        uint32_t a = static_cast<uint32_t>(readCell(dest));
        uint32_t b = static_cast<uint32_t>(readCell(src));
        uint32_t result;
        switch (op) {
          case Op::Mov: result = b; break;
          case Op::Add: result = a + b; break;
          case Op::Sub: result = a - b; break;
          case Op::Mul: result = a * b; break;
          case Op::Div:
          case Op::Mod: result = divideWords(readSigned(dest), static_cast<int32_t>(b), op == Op::Div); break;
          case Op::Or: result = a | b; break;
          case Op::And: result = a & b; break;
          case Op::Xor: result = a ^ b; break;
          case Op::Shl: result = a << (b & 31); break;
          default: result = static_cast<uint32_t>(readSigned(dest) >> (b & 31)); break;
        }
        writeCell(dest, result);
        break;
      }
      case Op::Seq: case Op::Sne: case Op::Sgt: case Op::Sge: case Op::Slt: case Op::Sle: {
        Cell dest, src;
        if (!firstOperand(repeat, dest) || !secondOperand(src)) return fail("an operand outside the script's memory");
        if (dest.room < 4) return fail("writes to an immediate operand or past its block");
        int32_t a = static_cast<int32_t>(load32(dest.at));
        int32_t b = readCell(src);
        bool truth;
        switch (op) {
          case Op::Seq: truth = a == b; break;
          case Op::Sne: truth = a != b; break;
          case Op::Sgt: truth = a > b; break;
          case Op::Sge: truth = a >= b; break;
          case Op::Slt: truth = a < b; break;
          default: truth = a <= b; break;
        }
        store32(dest.at, truth ? 1 : 0);
        break;
      }
      case Op::Inc: case Op::Dec: case Op::Neg: case Op::Clr: case Op::Not: {
        Cell dest;
        if (!firstOperand(repeat, dest)) return fail("an operand outside the script's memory");
        if (dest.room == 0) return fail("writes to an immediate operand");
        uint32_t a = static_cast<uint32_t>(readCell(dest));
        uint32_t result = op == Op::Inc ? a + 1 : op == Op::Dec ? a - 1 : op == Op::Neg ? 0u - a : op == Op::Not ? ~a : 0;
        writeCell(dest, result);
        break;
      }
      case Op::LNot: {
        Cell dest;
        if (!firstOperand(repeat, dest)) return fail("an operand outside the script's memory");
        if (dest.room < 4) return fail("writes to an immediate operand or past its block");
        store32(dest.at, load32(dest.at) == 0 ? 1 : 0);
        break;
      }
      case Op::Test: {
        Cell src;
        if (!firstOperand(repeat, src)) return fail("an operand outside the script's memory");
        flags_ = testFlags(flags_, static_cast<uint32_t>(readCell(src)));
        break;
      }
      case Op::Cmp: {
        Cell a, b;
        if (!firstOperand(repeat, a) || !secondOperand(b)) return fail("an operand outside the script's memory");
        flags_ = compareFlags(flags_, static_cast<uint32_t>(readCell(a)), static_cast<uint32_t>(readCell(b)));
        break;
      }
      case Op::SaveArgs: case Op::RestArgs: {
        uint32_t count = *pc++;
        if (count > 62) return fail("saves or restores more than 62 arguments");
        if (op == Op::SaveArgs) {
          if (saveDepth_ >= saveSlots_.size()) return fail("argument saves nest deeper than 32");
          std::memcpy(saveSlots_[saveDepth_].data(), global_->bytes.get() + 4, count * 4);
          ++saveDepth_;
        } else {
          if (saveDepth_ == 0) return fail("restores arguments that were never saved");
          --saveDepth_;
          std::memcpy(global_->bytes.get() + 4, saveSlots_[saveDepth_].data(), count * 4);
        }
        break;
      }
      case Op::PushData: {
        int32_t count = cachedCount(repeat);
        ++pc;  // the layout byte does not change the copy
        if (count < 0 || count > end - pc) return fail("a data count that does not fit its code");
        if (!pushBytes(pc, static_cast<uint32_t>(count))) return fail("overflows its data stack");
        pc += count;
        break;
      }
      case Op::PushFill: {
        int32_t count = cachedCount(repeat);
        uint32_t width = layoutBytes(*pc++);
        uint32_t value = load32(pc);
        pc += width;
        if (count < 0) return fail("a negative fill count");
        if (static_cast<uint64_t>(count) * width > frame->block->size - frame->block->top) return fail("overflows its data stack");
        for (int32_t i = 0; i < count; ++i) pushBytes(&value, width);
        break;
      }
      case Op::Enter: {
        DataBlock* block = frame->baseBlock;
        if (block->size < 252 || frame->dataBase > block->size - 252) return fail("its arguments do not fit its data");
        std::memcpy(block->bytes.get() + frame->dataBase, global_->bytes.get() + 4, 252);
        break;
      }
      case Op::Push: {
        uint8_t mode = repeat ? cacheMode_ : pc[0];
        Cell src;
        if (!firstOperand(repeat, src)) return fail("an operand outside the script's memory");
        uint32_t value = static_cast<uint32_t>(readCell(src));
        if (!pushBytes(&value, modeCellBytes(mode))) return fail("overflows its data stack");
        break;
      }
      case Op::Pop: {
        uint32_t count = cachedWord(repeat);
        if (count > frame->block->top) return fail("pops below the start of its data");
        frame->block->top -= count;
        break;
      }
      case Op::Jmp: case Op::Jne: case Op::Jeq: case Op::Jgt: case Op::Jge:
      case Op::Jlt: case Op::Jle: case Op::Jz: case Op::Jnz: {
        uint32_t target = load32(pc);
        pc += 4;
        bool taken;
        switch (op) {
          case Op::Jmp: taken = true; break;
          case Op::Jne: taken = !(flags_ & kEqual); break;
          case Op::Jeq: taken = flags_ & kEqual; break;
          case Op::Jgt: taken = flags_ & kGreater; break;
          case Op::Jge: taken = flags_ & (kGreater | kEqual); break;
          case Op::Jlt: taken = flags_ & kLess; break;
          case Op::Jle: taken = flags_ & (kLess | kEqual); break;
          case Op::Jz: taken = flags_ & kZero; break;
          default: taken = !(flags_ & kZero); break;
        }
        if (taken) {
          if (target >= length) return fail("jumps outside its function");
          pc = code + target;
        }
        break;
      }
      case Op::Call: {
        uint32_t word = cachedWord(repeat);
        frame->position = static_cast<uint32_t>(pc - code);
        if (frame->initialiser) {
          // Whatever function 0 calls allocates on its run's stack, not among the globals.
          DataBlock* stack = findBlock(1);
          if (!stack) return fail("its run has no data stack");
          frame->runKey = 1;
          frame->baseBlock = stack;
          frame->dataBase = stack->top;
        }
        if ((word & kRuntimeNativeCall) == 0) {
          auto found = word == 0 ? functions_.end() : functions_.find(word);
          if (found == functions_.end()) break;
          if (run.frames.size() >= kMaxFramesPerRun) return fail("calls nest too deep");
          DataBlock* stack = findBlock(frame->runKey);
          if (!stack) return fail("its run has no data stack");
          RTFrame callee;
          callee.function = found->second.get();
          callee.runKey = frame->runKey;
          callee.block = stack;
          callee.baseBlock = stack;
          callee.dataBase = stack->top;
          callee.serial = nextFrameSerial_++;
          run.frames.push_back(callee);
          reloadFrame();
          break;
        }
        budget_ = budget;
        callNative(run, word);
        if (int stop = afterNative(); stop != kExecNothing) return stop;
        break;
      }
      case Op::Spawn: {
        uint32_t word = cachedWord(repeat);
        frame->position = static_cast<uint32_t>(pc - code);
        budget_ = budget;
        rtStartFunction(word);
        if (afterForeignCode() != kExecNothing) return kExecFailed;
        break;
      }
      case Op::Ret: {
        uint32_t serial = frame->serial;
        run.frames.pop_back();
        rtCancelFrameTimers(serial);
        if (run.frames.empty()) {
          budget_ = budget;
          return kExecCompleted;
        }
        reloadFrame();
        if (frame->cancelled) {
          budget_ = budget;
          return kExecFailed;
        }
        break;
      }
      default:
        break;  // opcode 0 and 45 to 127 do nothing
    }
  }
}

}  // namespace reelfaceNS
