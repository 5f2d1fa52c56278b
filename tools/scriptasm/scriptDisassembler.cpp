// Prints a script in the assembler's text form. Code that no instruction
// describes (unknown opcodes, invalid modes, a truncated tail) is printed as
// raw bytes, so that any function assembles back to the same bytes.

#include <cstdio>
#include <set>

#include "nativeIndex.h"
#include "scriptAssembler.h"
#include "scriptCode.h"

namespace reelfaceNS {

namespace {

// The reverse of the assembler's unescape. Hex escapes have exactly two digits, so a following
// character such as "A" is not drawn into them. The loop variable is unsigned, otherwise bytes
// from 0x80 up could turn negative and print with more digits.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", c);
          out += escape;
        }
    }
  }
  return out + "\"";
}

std::string referenceText(uint32_t ref) {
  int32_t function = refFunction(ref), offset = refOffset(ref);
  // Offset 8 prints as arg:2. Offset 0, offsets not divisible by 4 and those outside the argument
  // area print as g:, which assembles to the same reference.
  if (function == 0 && offset >= 4 && offset < 256 && offset % 4 == 0) return "arg:" + std::to_string(offset / 4);
  if (function == 0) return "g:" + std::to_string(offset);
  if (function > 0) return "f" + std::to_string(function) + ":" + std::to_string(offset);
  return std::to_string(ref);
}

std::string operandText(EncodedOperand const& operand) {
  static char const* const names[] = {"u8", "u16", "u32", "s8", "s16", "s32"};
  uint32_t width = modeCellBytes(operand.mode);
  bool sign = operand.mode & kModeSigned;
  // A signed type moves three places on and the width picks within the group: s16 is 3 + 1, the
  // fifth name.
  std::string type = names[(sign ? 3 : 0) + (width == 4 ? 2 : width == 2 ? 1 : 0)];
  // Tested before the memory bit, which an indirect mode carries too.
  if (operand.mode & kModeIndirect) return type + " [[" + referenceText(operand.value) + "]]";
  if (operand.mode & kModeMemory) return type + " [" + referenceText(operand.value) + "]";
  int64_t value = operand.value;
  // Sign-extends from the cell's width, so the byte 0xFF prints as -1 for s8 and 255 for u8.
  if (sign) value = width == 1 ? static_cast<int8_t>(value) : width == 2 ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
  return type + " " + std::to_string(value);
}

std::string callText(uint32_t word) {
  if (!(word & kRuntimeNativeCall)) return std::to_string(word);
  // A client call is recognised by having all bits of kClientNativeCall set. The test above lets
  // it through because it shares a bit with kRuntimeNativeCall.
  NativeTable table = (word & kClientNativeCall) == kClientNativeCall ? NativeTable::Client : NativeTable::Runtime;
  uint32_t index = word & kNativeIndexMask;
  auto name = nativeName({table, index});
  if (!name.empty()) return std::string(name);
  return (table == NativeTable::Runtime ? "rt." : "client.") + std::to_string(index);
}

// Whether the text form says exactly what these bytes say.
bool printable(Instruction const& ins) {
  auto info = opInfo(ins.opcode);
  if (!info || (ins.repeat && !info->repeatable)) return false;
  for (int i = 0; i < ins.operandCount; ++i)
    if (!isValidMode(ins.operands[i].mode)) return false;
  // A negative count has no text form here: pushdata takes its count from the items. Such
  // instructions are printed as db, and dataText may rely on the count being 0 or more.
  bool data = info->operands == Operands::Data || info->operands == Operands::Fill;
  return !data || static_cast<int32_t>(ins.word) >= 0;
}

// Chooses between a string and numbers. Bytes 48 69 00 at width 1 print as "Hi\0", while a width
// of 2 or 4 normally gives numbers.
std::string dataText(Instruction const& ins, std::span<uint8_t const> code) {
  int32_t count = static_cast<int32_t>(ins.word);
  auto bytes = code.subspan(ins.dataOffset, count);
  uint32_t width = layoutBytes(ins.layout);
  bool text = width == 1 && !bytes.empty() && bytes.back() == 0;
  // Leaves out the last byte, already known to be the closing zero; everything before it must be
  // printable ASCII.
  for (size_t i = 0; text && i + 1 < bytes.size(); ++i) text = bytes[i] >= 0x20 && bytes[i] < 0x7F;
  // Five bytes at width 4 cannot be written as whole numbers, so a string carries them exactly.
  if (text || bytes.size() % width != 0) return quoted({reinterpret_cast<char const*>(bytes.data()), bytes.size()});
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += width) out += (i ? ", " : "") + std::to_string(readLE(bytes.data() + i, width));
  return out;
}

// Prints one function in two steps: it decodes all instructions and picks the labels, then prints.
// The symbol and extra references belong to the caller and live across functions, because the
// assembler also keeps its .line state from one function to the next.
class FunctionPrinter {
 public:
  FunctionPrinter(ScriptFunctionEntry const& function, bool debug, std::string& out, uint32_t& symbol, uint32_t& extra)
      : function_(function), debug_(debug), out_(out), symbol_(symbol), extra_(extra) {}

  void print() {
    out_ += ".function " + std::to_string(function_.id) + "\n";
    std::vector<Instruction> instructions;
    CodeWalker walker(function_.code, debug_);
    std::set<uint32_t> starts;
    while (!walker.atEnd()) {
      auto ins = walker.next();
      if (!ins) break;
      starts.insert(ins->offset);
      instructions.push_back(*ins);
    }
    // Only a jump to the start of a decoded instruction gets a label. A target inside an
    // instruction or at the end of the code has no line to carry one and prints as @N. This must
    // be finished before printing, since jumps can go backwards.
    for (auto const& ins : instructions)
      if (printable(ins) && opInfo(ins.opcode)->operands == Operands::JumpWord && starts.contains(ins.word)) labels_.insert(ins.word);
    for (auto const& ins : instructions) line(ins);
    uint32_t tail = walker.position();
    // Whatever the walker did not get through is kept as raw bytes.
    if (tail < function_.code.size()) raw(tail, static_cast<uint32_t>(function_.code.size()) - tail);
    out_ += ".end\n";
  }

 private:
  void raw(uint32_t offset, uint32_t length) {
    out_ += "    db";
    for (uint32_t i = 0; i < length; ++i) out_ += (i ? ", " : " ") + std::to_string(function_.code[offset + i]);
    out_ += "\n";
  }

  void line(Instruction const& ins) {
    if (labels_.contains(ins.offset)) out_ += "L" + std::to_string(ins.offset) + ":\n";
    // The label is already out, so jumps to a raw instruction still work. Returning before the
    // .line step leaves symbol_ and extra_ alone, just as db leaves the assembler's prefix alone.
    if (!printable(ins)) {
      raw(ins.offset, ins.length);
      return;
    }
    // Prints .line only when the prefix changes, and notes the new values so that they match what
    // the assembler will hold at this point.
    if (debug_ && (ins.debugSymbol != static_cast<int16_t>(symbol_) || ins.debugExtra != extra_)) {
      symbol_ = static_cast<uint16_t>(ins.debugSymbol);
      extra_ = ins.debugExtra;
      out_ += "    .line " + std::to_string(ins.debugSymbol) + " " + std::to_string(ins.debugExtra) + "\n";
    }
    OpInfo info = *opInfo(ins.opcode);
    std::string text = std::string("    ") + info.mnemonic + (ins.repeat ? "*" : "");
    std::string args;
    for (int i = 0; i < ins.operandCount; ++i) args += (i ? ", " : "") + operandText(ins.operands[i]);
    switch (info.operands) {
      case Operands::CountByte:
        args = std::to_string(ins.word);
        break;
      case Operands::Word:
        if (!ins.repeat) args = static_cast<Op>(ins.opcode) == Op::Call ? callText(ins.word) : std::to_string(ins.word);
        break;
      case Operands::JumpWord:
        // Looks in the same set that line() prints labels from, so each L name used has its
        // definition.
        args = labels_.contains(ins.word) ? "L" + std::to_string(ins.word) : "@" + std::to_string(ins.word);
        break;
      case Operands::Data:
        args = std::to_string(ins.layout) + " " + dataText(ins, function_.code);
        break;
      case Operands::Fill:
        args = (ins.repeat ? "" : std::to_string(static_cast<int32_t>(ins.word)) + " ") + std::to_string(ins.layout) + " " +
               std::to_string(ins.dataOffset);
        break;
      default:
        break;
    }
    out_ += args.empty() ? text + "\n" : text + " " + args + "\n";
  }

  ScriptFunctionEntry const& function_;
  bool debug_;
  std::string& out_;
  uint32_t& symbol_;
  uint32_t& extra_;
  std::set<uint32_t> labels_;
};

}  // namespace

std::string disassembleScript(ScriptImage const& image) {
  std::string out;
  // Comes first because the assembler consults the flag while it writes each instruction.
  if (image.debugFlag != 0) out += ".debug " + std::to_string(image.debugFlag) + "\n";
  for (auto const& symbol : image.symbols) out += ".symbol " + std::to_string(symbol.number) + " " + quoted(symbol.name) + "\n";
  for (auto const& binding : image.bindings)
    out += ".bind " + std::to_string(binding.eventClass) + " " + std::to_string(binding.eventCode) + " " +
           std::to_string(binding.functionId) + "\n";
  if (image.version) out += ".version " + std::to_string(*image.version) + "\n";
  // Both start at 0 like the assembler's prefix, so a script whose first prefix is 0 0 needs no
  // .line.
  uint32_t symbol = 0, extra = 0;
  for (auto const& function : image.functions) {
    out += "\n";
    FunctionPrinter(function, image.debugFlag != 0, out, symbol, extra).print();
  }
  if (image.unreadBytes != 0)
    out += "; " + std::to_string(image.unreadBytes) + " bytes after the functions are not part of the script\n";
  return out;
}

}  // namespace reelfaceNS
