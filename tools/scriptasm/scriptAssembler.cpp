/*
 * Turns the text form into a ScriptImage in one pass over its lines. Each line is cut into tokens,
 * which are then consumed left to right through a shared cursor: first labels, then one directive
 * or one instruction that appends bytes to the open function. Jumps to labels are written as zero
 * words and filled in at .end, when the function's labels are all known. Failures travel as
 * exceptions up to run, which turns them into a message with a line number; the caller's image is
 * assigned only on success.
 */
#include "scriptAssembler.h"

#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "nativeIndex.h"
#include "scriptCode.h"

namespace reelfaceNS {

namespace {

// A failure at the current line, or at the line given.
struct AsmError : std::runtime_error {
  explicit AsmError(std::string const& what, size_t atLine = 0) : std::runtime_error(what), line(atLine) {}
  size_t line;
};

struct Token {
  enum Kind { Word, String, Punct } kind;
  std::string text;
};

std::string unescape(std::string_view body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      out += body[i];
      continue;
    }
    if (++i >= body.size()) throw AsmError("a string ends in a backslash");
    switch (body[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case 'x': {
        unsigned value = 0;
        // The range is cut to two characters, and end must reach the second one, so \x4 and \x4g
        // both fail. The min keeps the range inside the string when the escape stands at its end.
        auto [end, ec] = std::from_chars(body.data() + i + 1, body.data() + std::min(body.size(), i + 3), value, 16);
        if (ec != std::errc() || end != body.data() + i + 3) throw AsmError("a \\x escape needs two hex digits");
        out += static_cast<char>(value);
        i += 2;
        break;
      }
      default: out += body[i]; break;
    }
  }
  return out;
}

std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    // Reached only between tokens, so a semicolon inside quotes stays part of its string.
    if (c == ';') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '"') {
      // A backslash skips the character after it, so \" does not close the string. A backslash as
      // the last character carries end past the line, which the >= below reports as a missing
      // quote.
      size_t end = i + 1;
      while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
      if (end >= line.size()) throw AsmError("a string without its closing quote");
      tokens.push_back({Token::String, unescape(line.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (c == '[' || c == ']' || c == ',') {
      tokens.push_back({Token::Punct, std::string(1, c)});
      ++i;
    } else {
      // Brackets, commas and quotes end a word, so u32[g:4] splits into u32, [, g:4 and ] without
      // spaces. The branches above have taken every stop character, so a word is never empty and
      // the loop moves on.
      size_t end = i;
      while (end < line.size() && std::string_view(" \t\r,[];\"").find(line[end]) == std::string_view::npos) ++end;
      tokens.push_back({Token::Word, std::string(line.substr(i, end - i))});
      i = end;
    }
  }
  return tokens;
}

// Accepts decimal or 0x hex with an optional sign, and the whole text must be used up. The
// magnitude is limited to 32 bits and the sign applied in 64, so -0x10 gives -16 and 4294967295
// stays positive; callers check their own range before narrowing.
std::optional<int64_t> parseNumber(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  // Parsing into an unsigned type refuses a second minus sign, so --5 is not a number.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull) return std::nullopt;
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// Low byte first, higher bits dropped: the value 0x1234 in 2 bytes becomes 34 12.
void appendLE(std::vector<uint8_t>& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Holds the state of one assembly. The .equ names, the debug prefix and the line counter last for
// the whole text, while labels, fixups and the last data count start afresh with each function. A
// successful run moves image_ out, so an instance serves one text.
class Assembler {
 public:
  bool run(std::string_view text, ScriptImage& image, std::string& error) {
    try {
      // The <= lets a last line without a newline through, and gives an empty text one empty line.
      // With end at text.size(), the next start is one past it and the loop stops.
      for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber_;
        line(text.substr(start, end - start));
        start = end + 1;
      }
      if (function_) throw AsmError("function " + std::to_string(function_->id) + " has no .end");
    } catch (AsmError const& failure) {
      error = "line " + std::to_string(failure.line ? failure.line : lineNumber_) + ": " + failure.what();
      return false;
    }
    image = std::move(image_);
    return true;
  }

 private:
  // A jump word still to be filled in; at is the offset of its four placeholder bytes in the
  // function's code.
  struct Fixup {
    uint32_t at;
    std::string label;
    size_t line;  // of the jump, where an undefined label is reported
  };

  void line(std::string_view text) {
    tokens_ = tokenize(text);
    at_ = 0;
    // Labels, one or more, at the line's start.
    while (at_ < tokens_.size() && tokens_[at_].kind == Token::Word && tokens_[at_].text.size() > 1 &&
           tokens_[at_].text.back() == ':') {
      // A label marks the offset of the next byte to be written, which is the debug prefix if the
      // next instruction carries one. The label's token is read directly, so .equ names are not
      // replaced in it.
      if (!function_) throw AsmError("a label outside a function");
      std::string name = tokens_[at_].text.substr(0, tokens_[at_].text.size() - 1);
      if (!labels_.emplace(name, code().size()).second) throw AsmError("the label " + name + " is defined twice");
      ++at_;
    }
    if (at_ >= tokens_.size()) return;
    std::string head = word();
    if (head.starts_with(".")) {
      directive(head);
    } else {
      if (!function_) throw AsmError("an instruction outside a function");
      instruction(head);
    }
    // Each directive and instruction must consume all of its own operands; whatever the cursor has
    // not passed by now is an error.
    if (at_ < tokens_.size()) throw AsmError("unexpected \"" + tokens_[at_].text + "\"");
  }

  // Token access, with .equ names replaced.
  bool more() const { return at_ < tokens_.size(); }
  // Replaces a name once and does not split the result into tokens again. So a name can stand for
  // g:40 but not for [g:40], whose brackets would have to be tokens of their own.
  std::string word() {
    if (!more() || tokens_[at_].kind != Token::Word) throw AsmError(more() ? "expected a word before \"" + tokens_[at_].text + "\"" : "the line ends too early");
    std::string text = tokens_[at_++].text;
    auto alias = equs_.find(text);
    return alias == equs_.end() ? text : alias->second;
  }
  // Consumes the character if it comes next and otherwise leaves the cursor alone, which makes it
  // fit for optional commas; expect is the strict form.
  bool punct(char c) {
    if (more() && tokens_[at_].kind == Token::Punct && tokens_[at_].text[0] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!punct(c)) throw AsmError(std::string("expected \"") + c + "\"");
  }
  // Both bounds are inclusive and tested in 64 bits, so the narrowing casts in the callers lose
  // nothing but the sign's meaning.
  int64_t number(int64_t low, int64_t high) {
    std::string text = word();
    auto value = parseNumber(text);
    if (!value) throw AsmError("\"" + text + "\" is not a number");
    if (*value < low || *value > high) throw AsmError(text + " is out of range");
    return *value;
  }
  // Takes signed and unsigned spellings of the same bits: -1 and 4294967295 both give 0xFFFFFFFF.
  uint32_t u32() { return static_cast<uint32_t>(number(INT32_MIN, UINT32_MAX)); }
  std::string string() {
    if (!more() || tokens_[at_].kind != Token::String) throw AsmError("expected a quoted string");
    return tokens_[at_++].text;
  }

  // Needs an open function, as an empty optional must not be dereferenced. Labels, instructions
  // and .end test function_ before they get here.
  std::vector<uint8_t>& code() { return function_->code; }

  void directive(std::string const& name) {
    if (name == ".debug") {
      image_.debugFlag = static_cast<uint8_t>(number(0, 255));
    } else if (name == ".symbol") {
      int16_t symbol = static_cast<int16_t>(number(INT16_MIN, INT16_MAX));
      image_.symbols.push_back({symbol, string()});
    } else if (name == ".bind") {
      RTEventBinding binding;
      binding.eventClass = u32();
      binding.eventCode = u32();
      binding.functionId = u32();
      image_.bindings.push_back(binding);
    } else if (name == ".version") {
      image_.version = u32();
    } else if (name == ".equ") {
      std::string alias = word();
      // Takes the rest of the line with the spaces between tokens dropped, and strings without
      // their quotes.
      std::string text;
      while (more()) text += tokens_[at_++].text;
      equs_[alias] = text;
    } else if (name == ".function") {
      if (function_) throw AsmError("a function inside a function");
      function_.emplace();
      function_->id = u32();
      // Labels belong to one function, so the next may use the same names. The debug prefix is
      // left as it was and carries over from the function before.
      labels_.clear();
      fixups_.clear();
      lastDataCount_ = 0;
    } else if (name == ".end") {
      if (!function_) throw AsmError(".end without .function");
      // Labels are resolved only here, so a jump may go forward or back. Each offset overwrites
      // the four bytes jumpTarget reserved, and this must happen before the function is moved into
      // the image.
      for (auto const& fixup : fixups_) {
        auto found = labels_.find(fixup.label);
        if (found == labels_.end()) throw AsmError("the label " + fixup.label + " is not defined", fixup.line);
        for (int i = 0; i < 4; ++i) code()[fixup.at + i] = static_cast<uint8_t>(found->second >> (8 * i));
      }
      image_.functions.push_back(std::move(*function_));
      // Moving the value out leaves the optional engaged, so without the reset the next .function
      // would be refused as nested.
      function_.reset();
    } else if (name == ".line") {
      if (!function_) throw AsmError(".line outside a function");
      // The range admits both signed and unsigned spellings of 16 bits. Leaving out EXTRA sets it
      // to 0 and does not keep the earlier value.
      debugSymbol_ = static_cast<uint16_t>(number(INT16_MIN, UINT16_MAX));
      debugExtra_ = more() ? static_cast<uint16_t>(number(INT16_MIN, UINT16_MAX)) : 0;
    } else {
      throw AsmError("unknown directive " + name);
    }
  }

  void instruction(std::string mnemonic) {
    // Raw bytes bypass the opcode table and get no debug prefix, nor do they touch the last data
    // count. At least one number is needed; commas are optional, so "db 1 2" equals "db 1, 2".
    if (mnemonic == "db") {
      do code().push_back(static_cast<uint8_t>(number(INT8_MIN, UINT8_MAX)));
      while (punct(',') || (more() && tokens_[at_].kind == Token::Word));
      return;
    }
    bool repeat = mnemonic.ends_with("*");
    if (repeat) mnemonic.pop_back();
    // Looks the mnemonic up in the opcode table, which must have an entry for each number below
    // kOpcodeCount because the result of opInfo is dereferenced unchecked.
    int opcode = -1;
    for (int op = 0; op < kOpcodeCount; ++op)
      if (opInfo(static_cast<uint8_t>(op))->mnemonic == mnemonic) opcode = op;
    if (opcode < 0) throw AsmError("unknown instruction " + mnemonic);
    OpInfo info = *opInfo(static_cast<uint8_t>(opcode));
    if (repeat && !info.repeatable) throw AsmError(mnemonic + " cannot repeat");
    // The prefix comes before the opcode: symbol, then extra, two bytes each. The flag counts as
    // it stands at this line, so .debug belongs ahead of the functions.
    if (image_.debugFlag != 0) {
      appendLE(code(), debugSymbol_, 2);
      appendLE(code(), debugExtra_, 2);
    }
    code().push_back(static_cast<uint8_t>(opcode | (repeat ? kRepeatBit : 0)));
    switch (info.operands) {
      case Operands::None:
        break;
      case Operands::DestSrc:
      case Operands::SrcSrc:
        // A repeated instruction leaves out its first operand, in the text as well as in the code,
        // so only the source is read here.
        if (!repeat) {
          operand();
          expect(',');
        }
        operand();
        break;
      case Operands::Dest:
      case Operands::Src:
        if (!repeat) operand();
        break;
      case Operands::CountByte:
        code().push_back(static_cast<uint8_t>(number(0, 255)));
        break;
      case Operands::Word:
        if (!repeat) appendLE(code(), static_cast<Op>(opcode) == Op::Call ? callTarget() : u32(), 4);
        break;
      case Operands::JumpWord:
        jumpTarget();
        break;
      case Operands::Data:
        data(repeat);
        break;
      case Operands::Fill: {
        // "pushfill 3 4 0" writes, after the opcode, the count 03 00, the layout 04 and the value
        // 00 00 00 00. The repeated form writes no count and takes over the last one.
        int32_t count = repeat ? repeatedCount() : static_cast<int32_t>(number(INT16_MIN, INT16_MAX));
        if (!repeat) appendLE(code(), static_cast<uint32_t>(count), 2);
        punct(',');
        uint8_t layout = static_cast<uint8_t>(number(0, 255));
        punct(',');
        code().push_back(layout);
        uint32_t width = layoutBytes(layout);
        appendLE(code(), static_cast<uint32_t>(number(-(int64_t{1} << (8 * width - 1)), (int64_t{1} << (8 * width)) - 1)), width);
        // Shared with data(), but here the number is of copies, while there it is of bytes.
        lastDataCount_ = count;
        break;
      }
    }
  }

  // Writes a mode byte and then the value. Brackets add to the type's mode: u16 [g:8] has mode
  // 0x12 and u16 [[g:8]] has 0x32.
  void operand() {
    static std::map<std::string, uint8_t, std::less<>> const types = {
        {"u8", 0x01}, {"u16", 0x02}, {"u32", 0x04}, {"s8", 0x09}, {"s16", 0x0A}, {"s32", 0x0C}};
    std::string type = word();
    auto found = types.find(type);
    if (found == types.end()) throw AsmError("\"" + type + "\" is not an operand type (u8 u16 u32 s8 s16 s32)");
    uint8_t mode = found->second;
    uint32_t value;
    if (punct('[')) {
      bool indirect = punct('[');
      mode |= indirect ? (kModeMemory | kModeIndirect) : kModeMemory;
      value = reference();
      expect(']');
      if (indirect) expect(']');
    } else {
      uint32_t width = modeCellBytes(mode);
      // The range depends on the width alone, so u8 and s8 both accept -128 to 255. Width 4 has
      // its limits spelled out.
      int64_t high = width == 4 ? UINT32_MAX : (int64_t{1} << (8 * width)) - 1;
      value = static_cast<uint32_t>(number(width == 4 ? INT32_MIN : -(int64_t{1} << (8 * width - 1)), high));
    }
    code().push_back(mode);
    appendLE(code(), value, modeValueBytes(mode));
  }

  // Turns a place into the 32-bit reference. A word without a colon is taken as the raw number;
  // arg:2 becomes offset 8 of block 0, and f12:8 becomes offset 8 of function 12.
  uint32_t reference() {
    std::string text = word();
    auto colon = text.find(':');
    if (colon == std::string::npos) {
      auto value = parseNumber(text);
      if (!value) throw AsmError("\"" + text + "\" is not a reference (g:N, arg:N, fID:N or a number)");
      return static_cast<uint32_t>(*value);
    }
    std::string place = text.substr(0, colon);
    auto offset = parseNumber(text.substr(colon + 1));
    if (!offset) throw AsmError("\"" + text + "\" has no offset");
    if (place == "arg") {
      if (*offset < 0 || *offset > 63) throw AsmError("argument words are 0 to 63");
      return makeRef(0, static_cast<int16_t>(*offset * 4));
    }
    if (*offset < INT16_MIN || *offset > INT16_MAX) throw AsmError("a reference offset is 16 bits, signed");
    if (place == "g") return makeRef(0, static_cast<int16_t>(*offset));
    auto function = place.size() > 1 && place[0] == 'f' ? parseNumber(place.substr(1)) : std::nullopt;
    if (!function || *function < 0 || *function > 0xFFFF) throw AsmError("\"" + place + "\" names no block (g, arg or fID)");
    return makeRef(static_cast<uint16_t>(*function), static_cast<int16_t>(*offset));
  }

  // Tries a native's name first, then rt.N or client.N, then a plain number. A plain number is
  // written unchanged, even if it has native call bits set.
  uint32_t callTarget() {
    std::string text = word();
    if (auto native = nativeByName(text))
      return (native->table == NativeTable::Runtime ? kRuntimeNativeCall : kClientNativeCall) | native->index;
    for (auto [prefix, call] : {std::pair{"rt.", kRuntimeNativeCall}, std::pair{"client.", kClientNativeCall}}) {
      if (!text.starts_with(prefix)) continue;
      auto index = parseNumber(text.substr(std::string_view(prefix).size()));
      // The limit keeps the index within its mask before it is combined with the call bits.
      if (!index || *index < 0 || *index > kNativeIndexMask) throw AsmError("\"" + text + "\" is no native index");
      return call | static_cast<uint32_t>(*index);
    }
    auto value = parseNumber(text);
    if (!value) throw AsmError("\"" + text + "\" is neither a function id nor a native");
    return static_cast<uint32_t>(*value);
  }

  // An @ offset is written at once, as given. A label is only noted, even if it is already
  // defined, and an unknown one is reported at .end.
  void jumpTarget() {
    std::string text = word();
    if (text.starts_with("@")) {
      auto offset = parseNumber(text.substr(1));
      if (!offset) throw AsmError("\"" + text + "\" is no code offset");
      appendLE(code(), static_cast<uint32_t>(*offset), 4);
      return;
    }
    // Recorded before the zeros are appended, so that the code size is the offset of the word
    // itself.
    fixups_.push_back({static_cast<uint32_t>(code().size()), text, lineNumber_});
    appendLE(code(), 0, 4);
  }

  // Like the loader's walk, a repeated count with no data instruction before it is 0.
  int32_t repeatedCount() const { return lastDataCount_; }

  void data(bool repeat) {
    // Items are gathered first because their total size is written ahead of them. "pushdata 2 1,
    // 2" gives the count 04 00, the layout 02 and the bytes 01 00 02 00.
    std::vector<uint8_t> bytes;
    uint8_t layout = static_cast<uint8_t>(number(0, 255));
    uint32_t width = layoutBytes(layout);
    punct(',');
    while (more()) {
      if (tokens_[at_].kind == Token::String) {
        std::string text = string();
        bytes.insert(bytes.end(), text.begin(), text.end());
      } else {
        int64_t high = width == 4 ? UINT32_MAX : (int64_t{1} << (8 * width)) - 1;
        appendLE(bytes, static_cast<uint32_t>(number(width == 4 ? INT32_MIN : -(int64_t{1} << (8 * width - 1)), high)), width);
      }
      punct(',');
    }
    // The count is stored in a signed 16-bit field.
    if (bytes.size() > INT16_MAX) throw AsmError("more than 32767 bytes of data");
    int32_t count = static_cast<int32_t>(bytes.size());
    // The repeated form writes no count, so whoever reads the code will use the last one; a
    // different size here would shift everything after it.
    if (repeat && repeatedCount() != count)
      throw AsmError("a repeated data count of " + std::to_string(lastDataCount_) + " bytes, but " + std::to_string(count) + " given");
    if (!repeat) appendLE(code(), static_cast<uint32_t>(count), 2);
    code().push_back(layout);
    code().insert(code().end(), bytes.begin(), bytes.end());
    lastDataCount_ = count;
  }

  ScriptImage image_;
  // Holds a value exactly between .function and .end.
  std::optional<ScriptFunctionEntry> function_;
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
  size_t lineNumber_ = 0;
  std::map<std::string, std::string> equs_;
  int32_t lastDataCount_ = 0;
  uint16_t debugSymbol_ = 0, debugExtra_ = 0;
  std::vector<Token> tokens_;
  size_t at_ = 0;
};

}  // namespace

// A fresh Assembler for each call, so no names or labels carry over from one text to the next.
bool assembleScript(std::string_view text, ScriptImage& image, std::string& error) {
  return Assembler().run(text, image, error);
}

}  // namespace reelfaceNS
