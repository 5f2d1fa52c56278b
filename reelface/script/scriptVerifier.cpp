/*
 * Decides whether a script's code can be accepted and answers with the first problem found, or
 * with nothing. verifyScript sizes the block of globals, checks the event bindings and collects
 * the ids of the functions that have code, then gives each of those functions a FunctionVerifier.
 * That walks the code once, checking each instruction and noting starts, jumps and allocations.
 * Rules that need the whole function, such as where jumps land, are settled after the walk.
 */
#include "scriptVerifier.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "nativeIndex.h"
#include "scriptCode.h"

namespace reelfaceNS {

namespace {

constexpr uint32_t kMaxSavedArguments = 62;
constexpr uint32_t kTopBit = 0x80000000u;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Good for one function and one call of run, since the lists it gathers are not cleared. The
// function entry and the set of defined ids are held by reference and must outlive it.
class FunctionVerifier {
 public:
  FunctionVerifier(ScriptFunctionEntry const& function, bool debug, uint32_t globalBytes,
                   std::set<uint32_t> const& defined)
      : function_(function), debug_(debug), globalBytes_(globalBytes), defined_(defined) {}

  std::optional<std::string> run() {
    CodeWalker walker(function_.code, debug_);
    std::optional<Instruction> previous;
    while (!walker.atEnd()) {
      auto ins = walker.next();
      if (!ins) return fault(walker.position(), "the instruction runs past the end of the code");
      starts_.insert(ins->offset);
      if (auto problem = check(*ins, previous)) return fault(ins->offset, *problem);
      previous = ins;
    }
    // Waits for the end of the walk because a forward jump names an offset not yet visited. With
    // instructions starting at 0, 6 and 12, a jump to 8 passes the range check in check but is
    // refused here.
    for (auto [from, to] : jumps_)
      if (!starts_.contains(to)) return fault(from, "jumps to " + std::to_string(to) + ", which is not an instruction");
    // A repeated count relies on the data instruction right before it, so control may reach it
    // only by falling through from there.
    for (uint32_t at : repeatedData_)
      if (jumpTargets_.contains(at)) return fault(at, "a repeated data count is also a jump target");
    if (function_.id == 0) return checkStraightAllocations();
    return std::nullopt;
  }

 private:
  std::optional<std::string> fault(uint32_t offset, std::string const& text) const {
    return "function " + std::to_string(function_.id) + ", offset " + std::to_string(offset) + ": " + text;
  }

  std::optional<std::string> check(Instruction const& ins, std::optional<Instruction> const& previous) {
    auto info = opInfo(ins.opcode);
    if (!info) return std::nullopt;  // opcodes 45 to 127 do nothing and take no operands
    // Where the walk and the interpreter would read a different length.
    if (ins.repeat && !info->repeatable && info->operands != Operands::None)
      return std::string(info->mnemonic) + " cannot carry the repeat bit";
    for (int i = 0; i < ins.operandCount; ++i) {
      // Only the first operand of an unrepeated instruction is written. All others are checked as
      // sources, which may be immediate.
      bool destination = i == 0 && !ins.repeat &&
                         (info->operands == Operands::DestSrc || info->operands == Operands::Dest);
      if (auto problem = checkOperand(ins.operands[i], destination)) return problem;
    }
    switch (info->operands) {
      case Operands::CountByte:
        if (ins.word > kMaxSavedArguments) return "saves or restores " + std::to_string(ins.word) + " arguments, more than 62";
        break;
      case Operands::JumpWord:
        if (ins.word >= function_.code.size()) return "jumps to " + std::to_string(ins.word) + ", outside the function";
        jumps_.emplace_back(ins.offset, ins.word);
        jumpTargets_.insert(ins.word);
        break;
      case Operands::Word:
        if (!ins.repeat) return checkWord(static_cast<Op>(ins.opcode), ins.word);
        break;
      case Operands::Data:
      case Operands::Fill:
        // The word is unsigned here, so a count of 0x80000000 or more is what reads as negative.
        if (static_cast<int32_t>(ins.word) < 0) return "a negative data count";
        if (ins.repeat) {
          bool follows = previous && (previous->opcode == static_cast<uint8_t>(Op::PushData) ||
                                      previous->opcode == static_cast<uint8_t>(Op::PushFill));
          if (!follows) return "a repeated data count that does not follow a data instruction";
          repeatedData_.push_back(ins.offset);
        }
        break;
      default:
        break;
    }
    // Noted in every function, but used only for function 0, whose pushes lay out the globals.
    if (ins.opcode == static_cast<uint8_t>(Op::Push) || ins.opcode == static_cast<uint8_t>(Op::PushData) ||
        ins.opcode == static_cast<uint8_t>(Op::PushFill))
      allocations_.push_back(ins.offset);
    return std::nullopt;
  }

  std::optional<std::string> checkOperand(EncodedOperand const& operand, bool destination) const {
    if (!isValidMode(operand.mode)) return "invalid operand mode " + hex(operand.mode);
    if (!isMemoryMode(operand.mode)) {
      if (destination) return "writes to an immediate operand";
      return std::nullopt;
    }
    int32_t function = refFunction(operand.value);
    int32_t offset = refOffset(operand.value);
    // Offsets are signed: below a frame's data lies what its caller pushed
    // before the call, on the same stack. The globals start at offset 0.
    auto within = [](int32_t start, uint32_t width, uint32_t low, uint32_t high) {
      // Both ends are computed in 64 bits, so an offset near the 32-bit limit cannot wrap into
      // range. With low 0 and high 100, four bytes at 96 fit, while four at 98 would end at 102
      // and are refused.
      return start >= -static_cast<int64_t>(low) && start + static_cast<int64_t>(width) <= high;
    };
    if (operand.mode & kModeIndirect) {
      // The locator names a 32-bit word of the globals or of the frame's data.
      bool inside = function == 0 ? within(offset, 4, 0, globalBytes_) : within(offset, 4, kRunStackBytes, kRunStackBytes);
      if (!inside) return "the indirect locator " + hex(operand.value) + " lies outside its block";
      return std::nullopt;
    }
    if (operand.value == 0) return "the null reference";
    if (function < 0) return "the reference " + hex(operand.value) + " names no function";
    // Inside the argument area a cell counts as a full word whatever width the mode gives.
    bool argumentWord = function == 0 && offset > 0 && static_cast<uint32_t>(offset) < kArgumentAreaBytes;
    uint32_t width = argumentWord ? 4 : modeCellBytes(operand.mode);
    if (function == 0) {
      if (!within(offset, width, 0, globalBytes_)) return "the reference " + hex(operand.value) + " lies outside the globals";
      return std::nullopt;
    }
    // Functions with empty code are not in the set, so naming one is refused as well.
    if (!defined_.contains(static_cast<uint32_t>(function)))
      return "the reference " + hex(operand.value) + " names function " + std::to_string(function) + ", which the script does not define";
    if (!within(offset, width, kRunStackBytes, kRunStackBytes)) return "the reference " + hex(operand.value) + " lies outside a run's stack";
    return std::nullopt;
  }

  // A runtime native above the table does nothing; a client native above
  // it has no meaning, and a script that calls one was not made for this client.
  static std::optional<std::string> checkWord(Op op, uint32_t word) {
    if (op == Op::Pop) return std::nullopt;
    if (op == Op::Call && (word & kClientNativeCall) == kClientNativeCall) {
      uint32_t index = word & kNativeIndexMask;
      if (index >= kClientNativeCount) return "client native " + std::to_string(index) + " does not exist";
      return std::nullopt;
    }
    // The client natives were handled above, so a call that still has the top bit set is a runtime
    // native, accepted with any index.
    if (op == Op::Call && (word & kTopBit)) return std::nullopt;
    // A second run of the initialiser would repeat its allocations, which the block of globals has
    // no room for.
    if (word == 0) return "calls or spawns the global initialiser again";
    return std::nullopt;
  }

  // Each of the initialiser's allocations must run at most once, or the
  // globals it lays out outgrow the block sized for them.
  std::optional<std::string> checkStraightAllocations() const {
    // A loop needs a jump that goes back, or to itself, so forward jumps are skipped. With a jump
    // at 40 back to 10, an allocation at 24 is refused and one at 52 is accepted.
    for (auto [from, to] : jumps_) {
      if (to > from) continue;
      for (uint32_t at : allocations_)
        if (at >= to && at <= from)
          return fault(at, "the global initialiser allocates inside a loop (jump back from " + std::to_string(from) + ")");
    }
    return std::nullopt;
  }

  ScriptFunctionEntry const& function_;
  bool debug_;
  uint32_t globalBytes_;
  std::set<uint32_t> const& defined_;
  std::set<uint32_t> starts_;
  std::set<uint32_t> jumpTargets_;
  std::vector<std::pair<uint32_t, uint32_t>> jumps_;  // from, to
  std::vector<uint32_t> repeatedData_;
  std::vector<uint32_t> allocations_;
};

}  // namespace

// The size is the argument area plus the data function 0 lays out, or the argument area alone when
// that function is absent or empty. The sum is kept in 64 bits and compared with the limit before
// it is narrowed.
std::optional<uint32_t> globalBlockBytes(ScriptImage const& image) {
  uint64_t data = 0;
  for (auto const& function : image.functions)
    if (function.id == 0 && !function.code.empty()) data = scanCodeDataBytes(function.code, image.debugFlag != 0);
  if (data > kMaxGlobalDataBytes) return std::nullopt;
  return kArgumentAreaBytes + static_cast<uint32_t>(data);
}

std::optional<std::string> verifyScript(ScriptImage const& image) {
  auto globalBytes = globalBlockBytes(image);
  if (!globalBytes) return "the global initialiser lays out more than " + std::to_string(kMaxGlobalDataBytes) + " bytes of globals";
  // Events and spawns start functions by their full 32-bit id; only CALL
  // reads a top bit as a native, so such a function can be started, not called.
  for (auto const& binding : image.bindings) {
    // Binding an event to function 0 would run the initialiser again, just as a call or spawn of
    // it would.
    if (binding.functionId == 0)
      return "the event (" + std::to_string(binding.eventClass) + ", " + std::to_string(binding.eventCode) +
             ") is bound to " + hex(binding.functionId) + ", which is no event function";
  }
  // Filled before any function is verified, so that code may refer to functions that come later in
  // the image.
  std::set<uint32_t> defined;
  for (auto const& function : image.functions)
    if (!function.code.empty()) defined.insert(function.id);
  for (auto const& function : image.functions) {
    if (function.code.empty()) continue;
    FunctionVerifier verifier(function, image.debugFlag != 0, *globalBytes, defined);
    if (auto problem = verifier.run()) return problem;
  }
  return std::nullopt;
}

}  // namespace reelfaceNS
