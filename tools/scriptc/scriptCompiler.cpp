/*
 * Compiles script text into a ScriptImage in one pass, emitting code while it reads and keeping
 * only one token of lookahead and no syntax tree. Open files form a stack of lexers that feeds the
 * parser. Declarations reserve function ids and global offsets, statements emit into the current
 * FunctionState, and expressions hand back a Value that is a constant, a variable or a temporary
 * frame word. Jumps and frame sizes are patched once known. Calls may name functions defined
 * later, so the final step checks them, lays out globals and strings, and fills in the string
 * references.
 */
#include "scriptCompiler.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "codeBuilder.h"
#include "nativeIndex.h"
#include "scriptLexer.h"

using namespace reelfaceNS;

namespace scriptc {

namespace {

// The argument area is 64 words, or 256 bytes. Arguments use words 1 to 62, and word 63 sits at
// offset 252, just below the first global.
constexpr uint32_t kGlobalStart = 256;           // the globals follow the argument area
constexpr uint32_t kMaxGlobalOffset = 32767;     // references carry a signed 16-bit offset
constexpr uint32_t kMaxFrameBytes = 4096;        // a run's 16,384-byte stack holds nested frames
constexpr uint32_t kMaxFunctionId = 32767;       // a function's data is addressed by its id
// This word serves two directions: the caller puts the argument count here before a call, and the
// callee leaves its result here.
constexpr uint32_t kResultWord = 63;
constexpr int kMaxArguments = 62;
constexpr int kMaxIncludeDepth = 16;
// Statements, expressions and unary operators all count against this one limit. A pair of
// parentheses costs two levels, one for expression() and one for unary().
constexpr int kMaxNesting = 200;

// Function id 0 addresses the shared area rather than a frame, so word 1 is offset 4 and word 62
// is offset 248.
uint32_t argumentRef(uint32_t word) { return makeRef(0, static_cast<int16_t>(4 * word)); }

enum class SymbolKind { Constant, Scalar, WordArray, ByteArray };

struct Symbol {
  SymbolKind kind = SymbolKind::Constant;
  int32_t number = 0;   // a constant's value
  uint32_t ref = 0;     // a variable's reference
  // For text this counts the closing zero but not the padding, so "abc" without a declared length
  // has length 4.
  uint32_t length = 0;  // an array's elements
};

// An expression's result: a constant, or an operand that may lie in a
// temporary word of the frame that the value owns (its own cell, or the
// cell holding the address of an indirect operand).
struct Value {
  bool constant = false;
  int32_t number = 0;
  Operand operand;
  // Frame offset of the owned word, or -1 for none. Copying a Value copies this number too, so
  // exactly one copy may be released. A second release would list the word twice, and two live
  // temporaries could then share it.
  int ownedSlot = -1;
  // Set for scalars and array elements, the operands that an assignment may write to.
  bool assignable = false;
  // Set only on the direct result of a call, which is the one kind of expression that may stand
  // alone as a statement.
  bool call = false;
};

Value constantValue(int32_t number) {
  Value value;
  value.constant = true;
  value.number = number;
  return value;
}

// An entry appears at the first mention of a name, whether that is a call, a spawn, an event
// binding or the definition. The calls are kept because the parameter count may not be known until
// the whole source is read.
struct FunctionInfo {
  uint32_t id = 0;
  bool defined = false;
  int parameterCount = 0;
  SourcePlace firstUse;
  std::vector<std::pair<SourcePlace, int>> calls;  // place and argument count of every call
};

struct GlobalItem {
  std::vector<uint8_t> bytes;
  uint8_t layout = kMode32;
};

// The function being compiled: its code, its frame and its names.
struct FunctionState {
  uint32_t id = 0;
  CodeBuilder code;
  // Bytes handed out so far. It only grows, so at the end of the body it is the size of the whole
  // frame.
  uint32_t frameBytes = 0;
  // Offsets of temporary words that are free again. Words of declared variables never come here,
  // even after their block closes.
  std::vector<uint32_t> freeSlots;
  std::vector<std::map<std::string, Symbol, std::less<>>> scopes;
  // Places of the jump targets of return statements, patched once the common exit of the function
  // is reached.
  std::vector<uint32_t> returnJumps;
  struct Loop {
    // Code position of the condition, where continue and the end of the body jump back to.
    uint32_t top;
    std::vector<uint32_t> breaks;
  };
  std::vector<Loop> loops;
};

struct BinaryOperator {
  std::string_view text;
  int precedence;
  Op op;
};

// A higher precedence binds tighter. Op::Nop marks the two operators that need jumps instead of a
// single instruction, and expression() sends those to logical().
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 1, Op::Nop}, {"&&", 2, Op::Nop}, {"|", 3, Op::Or},   {"^", 4, Op::Xor},  {"&", 5, Op::And},
    {"==", 6, Op::Seq}, {"!=", 6, Op::Sne}, {"<", 7, Op::Slt},  {"<=", 7, Op::Sle}, {">", 7, Op::Sgt},
    {">=", 7, Op::Sge}, {"<<", 8, Op::Shl}, {">>", 8, Op::Sar}, {"+", 9, Op::Add},  {"-", 9, Op::Sub},
    {"*", 10, Op::Mul}, {"/", 10, Op::Div}, {"%", 10, Op::Mod},
};

// Plain assignment maps to Mov, so expressionStatement() can treat it and the compound forms
// alike: one instruction with the target as its left operand.
constexpr std::pair<std::string_view, Op> kAssignments[] = {
    {"=", Op::Mov},  {"+=", Op::Add}, {"-=", Op::Sub}, {"*=", Op::Mul}, {"/=", Op::Div},
    {"%=", Op::Mod}, {"&=", Op::And}, {"|=", Op::Or},  {"^=", Op::Xor},
};

// The machine's own arithmetic, for constants worked out while compiling.
int32_t fold(Op op, int32_t a, int32_t b) {
  // Addition, subtraction, multiplication and left shift run on unsigned values because they wrap
  // there, while signed overflow is undefined in C++.
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case Op::Add: return static_cast<int32_t>(ua + ub);
    case Op::Sub: return static_cast<int32_t>(ua - ub);
    case Op::Mul: return static_cast<int32_t>(ua * ub);
    // A zero divisor yields the dividend, for the remainder as well: 7 / 0 and 7 % 0 both fold to
    // 7. INT32_MIN by -1 is picked out first because its quotient does not fit in 32 bits.
    case Op::Div: return b == 0 ? a : (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
    case Op::Mod: return b == 0 ? a : (a == INT32_MIN && b == -1) ? 0 : a % b;
    case Op::Or: return a | b;
    case Op::And: return a & b;
    case Op::Xor: return a ^ b;
    // Only the low five bits of the shift count are used, so a shift by 33 is a shift by 1.
    case Op::Shl: return static_cast<int32_t>(ua << (ub & 31));
    case Op::Sar: return a >> (ub & 31);
    case Op::Seq: return a == b;
    case Op::Sne: return a != b;
    case Op::Slt: return a < b;
    case Op::Sle: return a <= b;
    case Op::Sgt: return a > b;
    case Op::Sge: return a >= b;
    default: return 0;
  }
}

bool isKeyword(std::string_view name) {
  for (std::string_view keyword : {"var", "const", "function", "on", "include", "if", "else", "while", "return",
                                   "break", "continue", "spawn"})
    if (name == keyword) return true;
  return false;
}

// Keeps the trailing slash, so "lib/a.txt" gives "lib/" and a file name can be appended directly.
// A path without a slash gives an empty string.
std::string directoryOf(std::string const& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Compiler {
 public:
  Compiler(SourceReader const& reader, CompileOptions const& options) : reader_(reader), options_(options) {}

  ScriptImage compile(std::string const& path, std::string const& source) {
    pushSource(path, source, {});
    // Entering the main file here makes an include that leads back to it a no-op.
    included_.insert(path);
    static std::string const commandLine = "the command line";
    static std::string const nativeTable = "the native table";
    // Predefined constants share one table with the script's own globals. A command-line
    // definition or a declaration that repeats one of these names is therefore reported as
    // declared twice, at the later place.
    for (reelfaceNS::ScriptConstant const& constant : reelfaceNS::kScriptConstants)
      define({&nativeTable}, std::string(constant.name), Symbol{SymbolKind::Constant, constant.value, 0, 0});
    for (Definition const& definition : options_.definitions)
      define({&commandLine}, definition.name, Symbol{SymbolKind::Constant, definition.value, 0, 0});
    // Loads the first token. From here on every parsing method starts with its first token in
    // token_ and leaves the token after its construct there.
    advance();
    while (token_.kind != TokenKind::End) declaration();
    return finish();
  }

 private:
  // ---- tokens -------------------------------------------------------------

  void pushSource(std::string const& path, std::string const& source, SourcePlace const& from) {
    // The main file counts as one of the 16 open files, which leaves room for 15 includes nested
    // below it.
    if (lexers_.size() >= kMaxIncludeDepth) throw CompileError{from, "includes are nested too deeply"};
    files_.push_back(path);
    sources_.push_back(source);
    lexers_.push_back(std::make_unique<Lexer>(sources_.back(), &files_.back()));
  }

  void advance() {
    token_ = lexers_.back()->next();
    // The end of an included file is hidden from the parser, which simply sees the next token of
    // the including file. A loop is needed because several files can end at the same point. The
    // main lexer is never popped, so its End token does reach the parser.
    while (token_.kind == TokenKind::End && lexers_.size() > 1) {
      lexers_.pop_back();
      token_ = lexers_.back()->next();
    }
  }

  bool is(std::string_view punct) const { return token_.kind == TokenKind::Punct && token_.text == punct; }
  bool isName(std::string_view name) const { return token_.kind == TokenKind::Name && token_.text == name; }

  [[noreturn]] void fail(std::string const& message) const { throw CompileError{token_.place, message}; }
  [[noreturn]] static void fail(SourcePlace const& place, std::string const& message) {
    throw CompileError{place, message};
  }

  std::string describe() const {
    switch (token_.kind) {
      case TokenKind::End: return "the end of the file";
      case TokenKind::String: return "a string";
      case TokenKind::Number: return "a number";
      default: return "'" + token_.text + "'";
    }
  }

  void expect(std::string_view punct) {
    if (!is(punct)) fail("expected '" + std::string(punct) + "' but found " + describe());
    advance();
  }

  std::string expectName(char const* what) {
    if (token_.kind != TokenKind::Name) fail(std::string("expected ") + what + " but found " + describe());
    if (isKeyword(token_.text)) fail("'" + token_.text + "' is a keyword, not " + what);
    std::string name = token_.text;
    advance();
    return name;
  }

  // ---- declarations -------------------------------------------------------

  void declaration() {
    // Keywords arrive as ordinary Name tokens, so they are told apart by their text. Names that a
    // declaration introduces go through expectName(), which refuses keywords.
    if (isName("include")) return include();
    if (isName("const")) return constant();
    if (isName("var")) return globalVariable();
    if (isName("function")) return function();
    if (isName("on")) return binding();
    fail("expected a declaration (include, const, var, function or on) but found " + describe());
  }

  void include() {
    SourcePlace place = token_.place;
    advance();
    if (token_.kind != TokenKind::String) fail("include needs a file name in quotes");
    // The path is relative to the file that holds the include, not to the main file: "b" included
    // from "lib/a" becomes "lib/b". It must be built before advance() replaces the token.
    std::string path = directoryOf(*token_.place.file) + token_.text;
    advance();
    // expect() would not do here, because it also reads the next token, and that token would come
    // from the including file ahead of the included text.
    if (!is(";")) fail("expected ';' but found " + describe());
    // Each path is read once. It is recorded before its text is parsed, so files that include each
    // other come to an end. The comparison is on the spelling of the path.
    if (!included_.insert(path).second) return advance();
    auto source = reader_ ? reader_(path) : std::nullopt;
    if (!source) fail(place, "cannot read the included file " + path);
    // The next token comes from the included file; the ';' is consumed first.
    pushSource(path, *source, place);
    advance();
  }

  void constant() {
    advance();
    SourcePlace place = token_.place;
    std::string name = expectName("a constant's name");
    expect("=");
    Value value = expression();
    if (!value.constant) fail(place, "the value of " + name + " is not a constant");
    expect(";");
    // The name is entered after its value has been parsed, so a constant cannot refer to itself.
    define(place, name, Symbol{SymbolKind::Constant, value.number, 0, 0});
  }

  int32_t constantExpression(char const* what) {
    SourcePlace place = token_.place;
    Value value = expression();
    if (!value.constant) fail(place, std::string(what) + " must be a constant");
    return value.number;
  }

  // The shape of a variable: a scalar, or an array with its declared length
  // (0 when the initial value decides it).
  struct Shape {
    bool array = false;
    int32_t length = 0;
  };

  Shape shape() {
    Shape result;
    if (!is("[")) return result;
    result.array = true;
    advance();
    if (!is("]")) {
      SourcePlace place = token_.place;
      result.length = constantExpression("an array's length");
      // Zero is refused, which leaves a length of 0 free to mean that the brackets were empty.
      if (result.length <= 0 || result.length > 16384) fail(place, "an array's length must lie in 1 to 16384");
    }
    expect("]");
    return result;
  }

  // An array's initial value: a string's bytes or a list of words.
  struct ArrayInit {
    bool bytes = false;
    std::string text;
    std::vector<Value> words;
  };

  ArrayInit arrayInit(SourcePlace const& place) {
    ArrayInit init;
    if (token_.kind == TokenKind::String) {
      init.bytes = true;
      init.text = token_.text;
      advance();
      return init;
    }
    if (!is("{")) fail(place, "an array's initial value is a string or a list in braces");
    advance();
    // A comma may follow the last element, since the loop tests for the closing brace again after
    // each comma.
    while (!is("}")) {
      init.words.push_back(expression());
      if (!is(",")) break;
      advance();
    }
    expect("}");
    return init;
  }

  // The elements and their kind, once the declared length and the initial value agree.
  static Symbol arraySymbol(SourcePlace const& place, Shape const& shape, ArrayInit const* init) {
    Symbol symbol{init && init->bytes ? SymbolKind::ByteArray : SymbolKind::WordArray, 0, 0, 0};
    // Text needs one element more than its characters, for the closing zero. So "abc" fits in [4]
    // but not in [3], while an empty list needs 0 elements and cannot size an array by itself.
    uint32_t needed = !init ? 0 : init->bytes ? static_cast<uint32_t>(init->text.size() + 1) : init->words.size();
    if (shape.length == 0 && needed == 0) fail(place, "the array needs a length or an initial value");
    if (shape.length != 0 && needed > static_cast<uint32_t>(shape.length))
      fail(place, "the initial value does not fit in the array's " + std::to_string(shape.length) + " elements");
    symbol.length = shape.length != 0 ? static_cast<uint32_t>(shape.length) : needed;
    return symbol;
  }

  // Byte arrays are rounded up to whole words so that whatever follows them stays aligned to four
  // bytes: 6 elements take 8 bytes.
  static uint32_t storageBytes(Symbol const& symbol) {
    if (symbol.kind == SymbolKind::ByteArray) return (symbol.length + 3) & ~3u;
    return symbol.kind == SymbolKind::WordArray ? 4 * symbol.length : 4;
  }

  void globalVariable() {
    advance();
    SourcePlace place = token_.place;
    std::string name = expectName("a variable's name");
    Shape form = shape();
    GlobalItem item;
    Symbol symbol{SymbolKind::Scalar, 0, 0, 0};
    if (!form.array) {
      int32_t initial = 0;
      if (is("=")) {
        advance();
        if (token_.kind == TokenKind::String) fail("a text is kept in an array: var " + name + "[] = \"...\";");
        initial = constantExpression("a global's initial value");
      }
      // Words are stored with the lowest byte first, so 258 becomes 2, 1, 0, 0.
      for (int i = 0; i < 4; ++i) item.bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(initial) >> (8 * i)));
    } else {
      std::optional<ArrayInit> init;
      if (is("=")) {
        advance();
        init = arrayInit(place);
      }
      symbol = arraySymbol(place, form, init ? &*init : nullptr);
      // Zeroing the full storage first supplies the text's closing zero, the padding and any
      // elements the initial value leaves out.
      item.bytes.assign(storageBytes(symbol), 0);
      if (symbol.kind == SymbolKind::ByteArray) {
        item.layout = kMode8;
        std::copy(init->text.begin(), init->text.end(), item.bytes.begin());
      }
      for (size_t i = 0; init && !init->bytes && i < init->words.size(); ++i) {
        if (!init->words[i].constant) fail(place, "a global's initial values must be constants");
        for (int b = 0; b < 4; ++b)
          item.bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(init->words[i].number) >> (8 * b));
      }
    }
    expect(";");
    // Checked before the cast below, so the offset fits the signed 16 bits of a reference. The sum
    // stays small enough because an array has at most 16384 elements.
    if (kGlobalStart + globalBytes_ + item.bytes.size() > kMaxGlobalOffset)
      fail(place, "the globals take more than " + std::to_string(kMaxGlobalOffset - kGlobalStart) + " bytes");
    // Offsets follow declaration order. With a scalar first, then an array set to "hello", the
    // scalar is at 256, the array at 260 with 8 bytes, and the next global at 268. finish() must
    // emit the data in this same order.
    symbol.ref = makeRef(0, static_cast<int16_t>(kGlobalStart + globalBytes_));
    globalBytes_ += static_cast<uint32_t>(item.bytes.size());
    globals_.push_back(std::move(item));
    define(place, name, symbol);
  }

  // Finds or creates the entry for a name. The returned reference stays valid while further
  // functions are added, because std::map does not move its elements; callers rely on this when
  // arguments mention new functions.
  FunctionInfo& functionNamed(std::string const& name, SourcePlace const& place) {
    auto [entry, added] = functions_.try_emplace(name);
    if (added) {
      if (functions_.size() > kMaxFunctionId) fail(place, "the script has more than 32767 functions");
      // The size already includes the new entry, so ids start at 1. Id 0 belongs to the
      // initialiser that finish() builds.
      entry->second.id = static_cast<uint32_t>(functions_.size());
      entry->second.firstUse = place;
    }
    return entry->second;
  }

  void function() {
    advance();
    SourcePlace place = token_.place;
    std::string name = expectName("a function's name");
    if (nativeByName(name)) fail(place, name + " is the name of a native");
    FunctionInfo& info = functionNamed(name, place);
    if (info.defined) fail(place, "the function " + name + " is defined twice");
    info.defined = true;
    function_ = std::make_unique<FunctionState>();
    function_->id = info.id;
    // This scope holds the parameters. block() opens another one inside it, so a local of the body
    // may reuse a parameter's name and hide it.
    function_->scopes.emplace_back();
    expect("(");
    std::vector<std::string> parameters;
    while (!is(")")) {
      SourcePlace at = token_.place;
      parameters.push_back(expectName("an argument's name"));
      if (parameters.size() > kMaxArguments) fail(at, "a function takes at most 62 arguments");
      // Parameters take the first words of the frame in order, at offsets 0, 4, 8 and so on. The
      // pushes below rely on exactly this layout.
      defineLocal(at, parameters.back(), Symbol{SymbolKind::Scalar, 0, localRef(slot()), 0});
      if (!is(",")) break;
      advance();
    }
    expect(")");
    info.parameterCount = static_cast<int>(parameters.size());
    CodeBuilder& code = function_->code;
    // The arguments move from the shared argument area into the frame at
    // once, before any call or event can overwrite them.
    for (size_t i = 0; i < parameters.size(); ++i) code.emit(Op::Push, Operand::word(argumentRef(i + 1)));
    // The rest of the frame is reserved here with a count of 0 for now, since locals and
    // temporaries are still to be discovered while the body is compiled.
    uint32_t fillAt = code.emitFillWords(0);
    uint32_t parameterBytes = function_->frameBytes;
    block();
    // Reached only by running off the end of the body, which gives the result 0. Return jumps land
    // after this line so that it does not overwrite their value.
    code.emit(Op::Mov, Operand::word(argumentRef(kResultWord)), Operand::immediate(0));
    for (uint32_t at : function_->returnJumps) code.patchWord(at, code.here());
    uint32_t popAt = code.emitWord(Op::Pop, 0);
    code.emit(Op::Ret);
    // For two parameters and two further words the frame is 16 bytes: the fill count becomes (16 -
    // 8) / 4 = 2, while the pop below removes all 16 bytes, pushed parameters included.
    code.patchCount(fillAt, static_cast<int16_t>((function_->frameBytes - parameterBytes) / 4));
    code.patchWord(popAt, function_->frameBytes);
    // Moving the pointer away leaves function_ null, which tells the expression code that it is
    // outside a function again.
    compiled_.push_back(std::move(function_));
  }

  void binding() {
    advance();
    expect("(");
    int32_t eventClass = constantExpression("an event's class");
    expect(",");
    int32_t eventCode = constantExpression("an event's code");
    expect(")");
    SourcePlace place = token_.place;
    std::string name = expectName("the name of the function the event starts");
    expect(";");
    // The function may be defined later in the source; if it never is, finish() reports this place
    // unless the name was used earlier.
    bindings_.push_back({static_cast<uint32_t>(eventClass), static_cast<uint32_t>(eventCode),
                         functionNamed(name, place).id});
  }

  // ---- names ----------------------------------------------------------------

  void define(SourcePlace const& place, std::string const& name, Symbol const& symbol) {
    if (!globalNames_.emplace(name, symbol).second) fail(place, name + " is declared twice");
  }

  void defineLocal(SourcePlace const& place, std::string const& name, Symbol const& symbol) {
    // Only the innermost scope is checked for duplicates, so an inner block may redeclare a name
    // of an outer one.
    if (!function_->scopes.back().emplace(name, symbol).second) fail(place, name + " is declared twice in this block");
  }

  Symbol const* lookup(std::string_view name) const {
    if (function_) {
      // The innermost scope is searched first, so a local hides outer locals and globals of the
      // same name.
      for (auto scope = function_->scopes.rbegin(); scope != function_->scopes.rend(); ++scope)
        if (auto found = scope->find(name); found != scope->end()) return &found->second;
    }
    auto found = globalNames_.find(name);
    return found == globalNames_.end() ? nullptr : &found->second;
  }

  // ---- the frame -------------------------------------------------------------

  uint32_t localRef(uint32_t offset) const { return makeRef(static_cast<uint16_t>(function_->id), static_cast<int16_t>(offset)); }

  // Takes new space at the end of the frame for good. Two blocks that follow each other do not
  // share space for their variables, so the limit applies to the sum of them all.
  uint32_t slot(uint32_t bytes = 4) {
    uint32_t offset = function_->frameBytes;
    function_->frameBytes += bytes;
    if (function_->frameBytes > kMaxFrameBytes)
      fail("the function needs more than " + std::to_string(kMaxFrameBytes) + " bytes of locals");
    return offset;
  }

  void needFunction() const {
    if (!function_) fail("this needs code to run, which only a function has");
  }

  // Reuses the most recently released word if there is one, and grows the frame otherwise. The
  // caller must release the value once the code that reads it has been emitted.
  Value temporary() {
    needFunction();
    uint32_t offset;
    if (!function_->freeSlots.empty()) {
      offset = function_->freeSlots.back();
      function_->freeSlots.pop_back();
    } else {
      offset = slot();
    }
    Value value;
    value.operand = Operand::word(localRef(offset));
    value.ownedSlot = static_cast<int>(offset);
    return value;
  }

  void release(Value& value) {
    if (value.ownedSlot >= 0) function_->freeSlots.push_back(static_cast<uint32_t>(value.ownedSlot));
    value.ownedSlot = -1;
  }

  static Operand operandOf(Value const& value) {
    return value.constant ? Operand::immediate(value.number) : value.operand;
  }

  // The value in a temporary word of its own, which the caller may change.
  Value intoTemporary(Value value) {
    // A word that already holds the value itself is reused. An indirect operand owns a word too,
    // but that word holds an address, so its value still has to be loaded into another one.
    if (value.ownedSlot >= 0 && !(value.operand.mode & kModeIndirect) && !value.constant) {
      value.assignable = value.call = false;
      return value;
    }
    Value result = temporary();
    function_->code.emit(Op::Mov, result.operand, operandOf(value));
    // Released only after the new word is taken and the copy emitted, so the source and the
    // destination are different words.
    release(value);
    return result;
  }

  // ---- statements ------------------------------------------------------------

  void block() {
    expect("{");
    // Names vanish with this scope when the block closes, but the frame space of its variables
    // stays reserved.
    function_->scopes.emplace_back();
    while (!is("}")) {
      if (token_.kind == TokenKind::End) fail("the block is not closed: expected '}'");
      statement();
    }
    function_->scopes.pop_back();
    advance();
  }

  void statement() {
    Nesting nesting(*this);
    CodeBuilder& code = function_->code;
    if (is("{")) return block();
    if (is(";")) return advance();
    if (isName("var")) return localVariable();
    if (isName("if")) {
      advance();
      // The target is patched to the code after the first branch. With an else, a jump over the
      // second branch is emitted first, so that the failed condition lands at the start of that
      // branch.
      uint32_t skip = condition();
      statement();
      if (!isName("else")) return code.patchWord(skip, code.here());
      advance();
      uint32_t over = code.emitWord(Op::Jmp, 0);
      code.patchWord(skip, code.here());
      // An "else if" is a statement inside this one, so each link of a long chain uses up one
      // nesting level.
      statement();
      return code.patchWord(over, code.here());
    }
    if (isName("while")) {
      advance();
      // The position is taken before the condition is compiled, so each pass evaluates the
      // condition again.
      function_->loops.push_back({code.here(), {}});
      uint32_t exit = condition();
      statement();
      code.emitWord(Op::Jmp, function_->loops.back().top);
      code.patchWord(exit, code.here());
      // Breaks go to the same place as a failed condition. Their targets are collected per loop,
      // so a break leaves only the innermost one.
      for (uint32_t at : function_->loops.back().breaks) code.patchWord(at, code.here());
      function_->loops.pop_back();
      return;
    }
    if (isName("break") || isName("continue")) {
      bool isBreak = isName("break");
      if (function_->loops.empty()) fail("'" + token_.text + "' outside a loop");
      advance();
      expect(";");
      if (isBreak) return function_->loops.back().breaks.push_back(code.emitWord(Op::Jmp, 0));
      code.emitWord(Op::Jmp, function_->loops.back().top);
      return;
    }
    if (isName("return")) {
      advance();
      if (!is(";")) {
        Value value = expression();
        code.emit(Op::Mov, Operand::word(argumentRef(kResultWord)), operandOf(value));
        release(value);
      } else {
        code.emit(Op::Mov, Operand::word(argumentRef(kResultWord)), Operand::immediate(0));
      }
      expect(";");
      // Every return goes through the common exit, because the number of bytes to pop is not known
      // until the whole body has been compiled.
      function_->returnJumps.push_back(code.emitWord(Op::Jmp, 0));
      return;
    }
    if (isName("spawn")) {
      advance();
      SourcePlace place = token_.place;
      std::string name = expectName("the name of the function to start");
      if (nativeByName(name) && !functions_.contains(name)) fail(place, "spawn starts script functions, not natives");
      FunctionInfo& info = functionNamed(name, place);
      int count = arguments(place);
      // The count is checked in finish(), since the function may be defined further down. The
      // arguments are laid out exactly as for a call.
      info.calls.emplace_back(place, count);
      code.emitWord(Op::Spawn, info.id);
      return expect(";");
    }
    expressionStatement();
  }

  // "(expression)" and the jump taken when it is 0; returns where its target goes.
  uint32_t condition() {
    expect("(");
    Value value = expression();
    expect(")");
    // The test is emitted before the temporary is released and directly before the jump that
    // depends on it.
    function_->code.emit(Op::Test, operandOf(value));
    release(value);
    return function_->code.emitWord(Op::Jz, 0);
  }

  void localVariable() {
    advance();
    SourcePlace place = token_.place;
    std::string name = expectName("a variable's name");
    Shape form = shape();
    CodeBuilder& code = function_->code;
    if (!form.array) {
      Symbol symbol{SymbolKind::Scalar, 0, localRef(slot()), 0};
      // A scalar without an initial value is still set to 0 each time its declaration runs, for
      // example on every pass of a loop. An array without one gets no such code.
      Value initial = constantValue(0);
      if (is("=")) {
        advance();
        initial = expression();
      }
      // The name is known only after its initial value, as in "var x = x + 1" of an outer x.
      code.emit(Op::Mov, Operand::word(symbol.ref), operandOf(initial));
      release(initial);
      expect(";");
      return defineLocal(place, name, symbol);
    }
    std::optional<ArrayInit> init;
    if (is("=")) {
      advance();
      init = arrayInit(place);
    }
    Symbol symbol = arraySymbol(place, form, init ? &*init : nullptr);
    // The space is taken after the initial values have been parsed, so it lies beyond any
    // temporaries they still hold.
    uint32_t offset = slot(storageBytes(symbol));
    symbol.ref = localRef(offset);
    // Locals are zero when the function starts; a declaration with a value
    // writes every element, so it starts afresh each time it runs.
    if (init && init->bytes) {
      // Runs to the declared length, not just the text's: "ab" in an array of 5 writes two
      // characters and three zeros.
      for (uint32_t i = 0; i < symbol.length; ++i) {
        uint8_t byte = i < init->text.size() ? static_cast<uint8_t>(init->text[i]) : 0;
        code.emit(Op::Mov, Operand::byte(localRef(offset + i)), Operand::immediate(byte));
      }
    } else if (init) {
      for (uint32_t i = 0; i < symbol.length; ++i) {
        Value element = i < init->words.size() ? init->words[i] : constantValue(0);
        code.emit(Op::Mov, Operand::word(localRef(offset + 4 * i)), operandOf(element));
        // Released through the list entry, not through the copy in element, so that the word is
        // freed only once.
        if (i < init->words.size()) release(init->words[i]);
      }
    }
    expect(";");
    defineLocal(place, name, symbol);
  }

  void expressionStatement() {
    SourcePlace place = token_.place;
    // Parsing only a unary expression stops before the assignment operator. For an indexed target
    // the address is computed here, before the right side, and its word stays reserved until the
    // instruction is emitted.
    Value target = unary();
    for (auto [text, op] : kAssignments) {
      if (!is(text)) continue;
      if (!target.assignable) fail(place, "the left side of '" + std::string(text) + "' is not a variable");
      advance();
      Value value = expression();
      // A compound assignment works on the target in place, so the index in a[f()] += 1 is
      // evaluated once.
      function_->code.emit(op, target.operand, operandOf(value));
      release(value);
      release(target);
      return expect(";");
    }
    if (!target.call) fail(place, "the statement does nothing: expected a call or an assignment");
    release(target);
    expect(";");
  }

  // ---- expressions -------------------------------------------------------------

  // Deeply nested source would otherwise exhaust the compiler's own stack.
  class Nesting {
   public:
    explicit Nesting(Compiler& compiler) : compiler_(compiler) {
      if (++compiler_.depth_ > kMaxNesting) compiler_.fail("the expression or statement is nested too deeply");
    }
    ~Nesting() { --compiler_.depth_; }
    Nesting(Nesting const&) = delete;
    Nesting& operator=(Nesting const&) = delete;

   private:
    Compiler& compiler_;
  };

  // Precedence climbing: consumes operators whose precedence is at least minimum and leaves weaker
  // ones to the caller. In 1 + 2 * 3 the right side of + is parsed with minimum 10, which takes 2
  // * 3 as a whole, and the result is 7.
  Value expression(int minimum = 1) {
    Nesting nesting(*this);
    Value left = unary();
    for (;;) {
      BinaryOperator const* found = nullptr;
      if (token_.kind == TokenKind::Punct)
        for (auto const& candidate : kBinaryOperators)
          if (candidate.text == token_.text) found = &candidate;
      if (!found || found->precedence < minimum) return left;
      advance();
      if (found->op == Op::Nop) {
        left = logical(left, found->text == "&&", found->precedence);
        continue;
      }
      // Asking for one level more makes equal operators group to the left: in 10 - 4 - 3 the right
      // side stops after 4, giving 6 and then 3.
      Value right = expression(found->precedence + 1);
      if (left.constant && right.constant) {
        left = constantValue(fold(found->op, left.number, right.number));
        continue;
      }
      // The instruction overwrites its left operand, so a variable has to be copied first;
      // otherwise x + 1 would change x.
      Value result = intoTemporary(left);
      function_->code.emit(found->op, result.operand, operandOf(right));
      release(right);
      left = result;
    }
  }

  // a && b, a || b: 1 or 0; the right side runs only when the left does not decide.
  Value logical(Value left, bool isAnd, int precedence) {
    // Outside a function there is nowhere to emit jumps, so both sides must be constants and the
    // result is worked out here.
    if (!function_) {
      Value right = expression(precedence + 1);
      if (!left.constant || !right.constant) fail("a constant expression cannot use variables");
      return constantValue(isAnd ? (left.number && right.number) : (left.number || right.number));
    }
    CodeBuilder& code = function_->code;
    Value result = temporary();
    // The result starts as the answer for the case where one side decides: 0 for &&, 1 for ||.
    // Both jumps skip the final Mov, so only when neither side decides does the opposite value
    // replace it.
    code.emit(Op::Mov, result.operand, Operand::immediate(isAnd ? 0 : 1));
    code.emit(Op::Test, operandOf(left));
    // The result took its word before this release, so the right side may reuse the left side's
    // word but not the result's.
    release(left);
    std::vector<uint32_t> ends{code.emitWord(isAnd ? Op::Jz : Op::Jnz, 0)};
    Value right = expression(precedence + 1);
    code.emit(Op::Test, operandOf(right));
    release(right);
    ends.push_back(code.emitWord(isAnd ? Op::Jz : Op::Jnz, 0));
    code.emit(Op::Mov, result.operand, Operand::immediate(isAnd ? 1 : 0));
    for (uint32_t at : ends) code.patchWord(at, code.here());
    return result;
  }

  Value unary() {
    Nesting nesting(*this);
    struct Prefix {
      std::string_view text;
      Op op;
    };
    static constexpr Prefix kPrefixes[] = {{"-", Op::Neg}, {"~", Op::Not}, {"!", Op::LNot}};
    for (auto [text, op] : kPrefixes) {
      if (!is(text)) continue;
      advance();
      Value value = unary();
      if (value.constant) {
        int32_t n = value.number;
        // Negation goes through unsigned arithmetic so that INT32_MIN gives itself instead of
        // overflowing. Logical not gives 1 for 0 and 0 for anything else.
        return constantValue(op == Op::Neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(n)) : op == Op::Not ? ~n : !n);
      }
      Value result = intoTemporary(value);
      function_->code.emit(op, result.operand);
      return result;
    }
    if (is("&")) {
      advance();
      return addressOf();
    }
    return primary();
  }

  // &name or &name[index]: the reference a native reads or writes through.
  Value addressOf() {
    SourcePlace place = token_.place;
    std::string name = expectName("a variable after '&'");
    Symbol const* symbol = lookup(name);
    if (!symbol || symbol->kind == SymbolKind::Constant) fail(place, "'&' needs a variable, and " + name + " is none");
    // A variable's place is fixed at its declaration, so its reference is a constant and needs no
    // code; it can even be a global's initial value.
    if (!is("[")) return constantValue(static_cast<int32_t>(symbol->ref));
    if (symbol->kind == SymbolKind::Scalar) fail(place, name + " is not an array");
    return elementAddress(place, *symbol);
  }

  // The reference of an element, as a constant or in a temporary word.
  Value elementAddress(SourcePlace const& place, Symbol const& array) {
    advance();  // '['
    Value index = expression();
    expect("]");
    uint32_t size = array.kind == SymbolKind::ByteArray ? 1 : 4;
    if (index.constant) {
      if (index.number < 0 || static_cast<uint32_t>(index.number) >= array.length)
        fail(place, "the index " + std::to_string(index.number) + " lies outside the array's " +
                        std::to_string(array.length) + " elements");
      // For a word array at global offset 256, index 3 gives offset 256 + 4 * 3 = 268, known
      // without emitting any code.
      return constantValue(static_cast<int32_t>(array.ref + size * static_cast<uint32_t>(index.number)));
    }
    // The index is scaled and moved in place, so it needs a word of its own; otherwise a[i] would
    // change i.
    Value address = intoTemporary(index);
    if (size == 4) function_->code.emit(Op::Shl, address.operand, Operand::immediate(2));
    function_->code.emit(Op::Add, address.operand, Operand::immediate(static_cast<int32_t>(array.ref)));
    return address;
  }

  Value primary() {
    SourcePlace place = token_.place;
    if (token_.kind == TokenKind::Number) {
      int32_t number = token_.number;
      advance();
      return constantValue(number);
    }
    if (token_.kind == TokenKind::String) {
      needFunction();
      Value value;
      value.operand = Operand::string(pooledString(token_.text));
      advance();
      return value;
    }
    if (is("(")) {
      advance();
      Value value = expression();
      expect(")");
      // Parentheses turn a variable or call into a plain value: (x) = 1 and the bare statement
      // (f()); are both refused.
      value.assignable = value.call = false;
      return value;
    }
    std::string name = expectName("a value");
    if (is("(")) return call(place, name);
    Symbol const* symbol = lookup(name);
    if (!symbol) fail(place, "unknown name " + name);
    switch (symbol->kind) {
      case SymbolKind::Constant: return constantValue(symbol->number);
      case SymbolKind::Scalar: {
        if (!function_) fail(place, "a constant expression cannot use the variable " + name);
        Value value;
        value.operand = Operand::word(symbol->ref);
        value.assignable = true;
        return value;
      }
      default: break;
    }
    if (!is("[")) return constantValue(static_cast<int32_t>(symbol->ref));  // an array stands for its reference
    if (!function_) fail(place, "a constant expression cannot use the array " + name);
    Value address = elementAddress(place, *symbol);
    bool bytes = symbol->kind == SymbolKind::ByteArray;
    Value element;
    if (address.constant) {
      element.operand = bytes ? Operand::byte(static_cast<uint32_t>(address.number)) : Operand::word(static_cast<uint32_t>(address.number));
    } else {
      // The operand refers to the frame word that holds the address. Ownership of that word passes
      // to the element, which keeps the address intact until the element is released.
      uint32_t locator = localRef(static_cast<uint32_t>(address.ownedSlot));
      element.operand = bytes ? Operand::indirectByte(locator) : Operand::indirectWord(locator);
      element.ownedSlot = address.ownedSlot;
    }
    element.assignable = true;
    return element;
  }

  int pooledString(std::string const& text) {
    // Equal texts share one entry and so one place among the globals. The index is the text's
    // position in strings_, and its reference follows only in finish().
    auto [entry, added] = stringIndex_.try_emplace(text, static_cast<int>(strings_.size()));
    if (added) strings_.push_back(text);
    return entry->second;
  }

  // "(a, b, ...)" into argument words 1, 2, ... and the count into word 63.
  int arguments(SourcePlace const& place) {
    expect("(");
    std::vector<Value> values;
    while (!is(")")) {
      // Each value is kept in the frame until all are known: a later
      // argument may call something that fills the argument area.
      Value value = expression();
      // Variables are copied too, since a later argument may call something that changes them.
      // Constants and string references cannot change and need no word.
      values.push_back(value.constant || value.operand.stringIndex >= 0 ? value : intoTemporary(value));
      if (values.size() > kMaxArguments) fail(place, "a call passes at most 62 arguments");
      if (!is(",")) break;
      advance();
    }
    expect(")");
    CodeBuilder& code = function_->code;
    for (size_t i = 0; i < values.size(); ++i) {
      code.emit(Op::Mov, Operand::word(argumentRef(i + 1)), operandOf(values[i]));
      release(values[i]);
    }
    // Written last, because calls inside the arguments leave their own results in this same word.
    code.emit(Op::Mov, Operand::word(argumentRef(kResultWord)), Operand::immediate(static_cast<int32_t>(values.size())));
    return static_cast<int>(values.size());
  }

  Value call(SourcePlace const& place, std::string const& name) {
    needFunction();
    uint32_t callWord;
    // A name already used as a script function is not looked up among the natives.
    auto native = functions_.contains(name) ? std::nullopt : nativeByName(name);
    if (native) {
      int count = arguments(place);
      int reads = *nativeArgumentCount(*native);
      if (reads != kAnyArgumentCount && count != reads)
        fail(place, "the native " + name + " reads " + std::to_string(reads) + " argument" + (reads == 1 ? "" : "s") +
                        ", not " + std::to_string(count));
      callWord = (native->table == NativeTable::Runtime ? kRuntimeNativeCall : kClientNativeCall) | native->index;
      if (native->table == NativeTable::Client && native->index == uint32_t(ClientNative::BindMachineVariables) && !bindsAt_)
        bindsAt_ = place;
    } else {
      FunctionInfo& info = functionNamed(name, place);
      // arguments() runs before the entry is appended, so in f(f(1)) the inner call is recorded
      // first.
      info.calls.emplace_back(place, arguments(place));
      callWord = info.id;
    }
    function_->code.emitWord(Op::Call, callWord);
    Value result = temporary();
    // The result is moved into the frame at once, because the next call puts its argument count in
    // the same word.
    function_->code.emit(Op::Mov, result.operand, Operand::word(argumentRef(kResultWord)));
    result.call = true;
    return result;
  }

  // ---- the file -------------------------------------------------------------------

  ScriptImage finish() {
    // The client binds its values over the first globals: a script whose
    // own globals end earlier would have its strings written over.
    if (bindsAt_ && globalBytes_ < kMachineVariableBytes)
      fail(*bindsAt_, "bindMachineVariables binds the first " + std::to_string(kMachineVariableBytes) +
                          " bytes of globals, but the script declares " + std::to_string(globalBytes_));
    // Only now are all definitions known, so calls to undefined functions and wrong argument
    // counts are reported here rather than where they were parsed.
    for (auto const& [name, info] : functions_) {
      if (!info.defined) fail(info.firstUse, "no function named " + name + " is defined");
      for (auto const& [place, count] : info.calls)
        if (count != info.parameterCount)
          fail(place, "the function " + name + " takes " + std::to_string(info.parameterCount) + " argument" +
                          (info.parameterCount == 1 ? "" : "s") + ", not " + std::to_string(count));
    }
    // Becomes function 0: it lays down the globals, then the strings, calls main if the script has
    // one, and returns. Main comes last so that it finds all the data in place.
    CodeBuilder initialiser;
    for (auto const& item : globals_) initialiser.emitData(item.bytes, item.layout);
    std::vector<uint32_t> stringRefs;
    // Strings start right after the last global, so their references cannot be known until all of
    // the source has been read.
    uint32_t offset = kGlobalStart + globalBytes_;
    for (auto const& text : strings_) {
      std::vector<uint8_t> bytes(text.begin(), text.end());
      // Adding 4 before rounding down always leaves at least one zero after the text: 3 characters
      // take 4 bytes, and 4 take 8.
      bytes.resize((bytes.size() + 4) & ~size_t{3}, 0);
      if (offset + bytes.size() > kMaxGlobalOffset) fail(token_.place, "the script's strings and globals are too large");
      stringRefs.push_back(makeRef(0, static_cast<int16_t>(offset)));
      offset += static_cast<uint32_t>(bytes.size());
      initialiser.emitData(bytes, kMode8);
    }
    if (auto main = functions_.find("main"); main != functions_.end()) initialiser.emitWord(Op::Call, main->second.id);
    initialiser.emit(Op::Ret);

    ScriptImage image;
    image.bindings = bindings_;
    image.functions.push_back({0, initialiser.code()});
    for (auto& function : compiled_) {
      std::vector<uint8_t> code = function->code.code();
      // Each use of a string left a gap in the code. Its reference is written there now, lowest
      // byte first, into a copy of the function's code.
      for (auto const& fixup : function->code.stringFixups())
        for (int i = 0; i < 4; ++i) code[fixup.at + i] = static_cast<uint8_t>(stringRefs[fixup.stringIndex] >> (8 * i));
      image.functions.push_back({function->id, std::move(code)});
    }
    image.version = options_.version;
    return image;
  }

  // This and the options are held by reference, so the caller must keep both alive for as long as
  // the compiler is used.
  SourceReader const& reader_;
  CompileOptions const& options_;
  // Tokens and errors point at these names, and a deque does not move its elements when it grows
  // at the end. Entries stay after their file has been read, because recorded places still refer
  // to them.
  std::deque<std::string> files_;
  std::deque<std::string> sources_;
  std::vector<std::unique_ptr<Lexer>> lexers_;
  std::set<std::string> included_;
  Token token_;
  int depth_ = 0;

  std::map<std::string, Symbol, std::less<>> globalNames_;
  std::vector<GlobalItem> globals_;
  uint32_t globalBytes_ = 0;
  std::optional<SourcePlace> bindsAt_;  // the first call of bindMachineVariables
  std::vector<std::string> strings_;
  std::map<std::string, int> stringIndex_;
  std::map<std::string, FunctionInfo> functions_;
  std::vector<RTEventBinding> bindings_;
  // Null outside a function body. The expression code takes that as the sign that only constants
  // are allowed.
  std::unique_ptr<FunctionState> function_;
  std::vector<std::unique_ptr<FunctionState>> compiled_;
};

}  // namespace

// Accepts a name, an equals sign, an optional single minus and a number, with nothing after it:
// "LEVEL=-3" gives LEVEL and -3. Expressions and keywords are refused, and a lexer error also
// yields nullopt.
std::optional<Definition> parseDefinition(std::string const& text) {
  // The language's own name and number syntax.
  static std::string const origin = "definition";
  try {
    Lexer lexer(text, &origin);
    Token name = lexer.next();
    Token equals = lexer.next();
    if (name.kind != TokenKind::Name || isKeyword(name.text) || equals.kind != TokenKind::Punct || equals.text != "=")
      return std::nullopt;
    Token value = lexer.next();
    bool negative = value.kind == TokenKind::Punct && value.text == "-";
    if (negative) value = lexer.next();
    if (value.kind != TokenKind::Number || lexer.next().kind != TokenKind::End) return std::nullopt;
    uint32_t number = static_cast<uint32_t>(value.number);
    // Negating as unsigned avoids signed overflow for the lowest 32-bit value.
    return Definition{name.text, static_cast<int32_t>(negative ? 0u - number : number)};
  } catch (CompileError const&) {
    return std::nullopt;
  }
}

bool compileScript(std::string const& path, std::string const& source, SourceReader const& reader,
                   CompileOptions const& options, ScriptImage& image, std::string& error) {
  Compiler compiler(reader, options);  // outlives the error, which names one of its files
  try {
    // The image is assigned only when the whole compilation succeeds; after a CompileError it
    // keeps its earlier contents and only the error text is set.
    image = compiler.compile(path, source);
    return true;
  } catch (CompileError const& fault) {
    error = fault.text();
    return false;
  }
}

}  // namespace scriptc
