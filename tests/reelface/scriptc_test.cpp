// The machine script compiler: programs compiled and run in the script
// machine with the results they trace, the messages of bad programs, and
// the disassembler's view of compiled code.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scriptAssembler.h"
#include "scriptCompiler.h"
#include "scriptRuntime.h"
#include "scriptTestSupport.h"
#include "scriptVerifier.h"

namespace scriptc_test {

using namespace reelfaceNS;

namespace {

// Sources by path, for includes.
using SourceFiles = std::map<std::string, std::string>;

// The returned reader keeps a reference to the map instead of a copy, so the map must outlive
// every call of the reader. A path the map does not hold gives nullopt, which the compiler reports
// as an included file it cannot read.
scriptc::SourceReader readerOf(SourceFiles const& files) {
  return [&files](std::string const& path) -> std::optional<std::string> {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

// Every source is compiled under the name test.qs, which is why the expected messages below begin
// with it. When a caller passes no files, the default empty map is a temporary that lives until
// the whole call expression ends, long enough for the reader that refers to it.
bool compileText(std::string const& source, ScriptImage& image, std::string& error, SourceFiles const& files = {}) {
  return scriptc::compileScript("test.qs", source, readerOf(files), {}, image, error);
}

// The numbers the program traced with rtTrace, in order.
std::vector<int32_t> tracedNumbers(ScriptFixture const& fixture) {
  // The prefix is 10 characters long, so the number starts at offset 10. Trace lines with another
  // beginning are skipped and do not disturb the order of the numbers.
  std::vector<int32_t> numbers;
  for (auto const& line : fixture.traces)
    if (line.rfind("RT Trace: ", 0) == 0) numbers.push_back(std::stoi(line.substr(10)));
  return numbers;
}

// The name becomes part of the gtest case name through the lambda at the end of the table, so it
// must be unique there and consist of letters, digits or underscores.
struct ProgramCase {
  char const* name;
  char const* source;
  std::vector<int32_t> traced;
};

class CompiledPrograms : public ::testing::TestWithParam<ProgramCase> {};

// Each source goes the whole way: compiled to an image, verified, written to bytes and loaded from
// them. The traces are read straight after loadScript, so main must already have run by the time
// it returns.
TEST_P(CompiledPrograms, RunWithTheExpectedResults) {
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(compileText(GetParam().source, image, error)) << error;
  // The verifier answers nullopt when it has no objection. Asking it before loading keeps a badly
  // formed image apart from a program that merely computes a wrong result.
  ASSERT_EQ(verifyScript(image), std::nullopt);
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.runtime.loadScript(writeScriptImage(image))) << fixture.runtime.lastError();
  EXPECT_EQ(tracedNumbers(fixture), GetParam().traced) << fixture.allTraces();
}

// Division rounds toward zero: -17 / 5 is -3 and leaves -2, while -17 >> 1 keeps the sign and
// gives -9. Dividing by zero leaves the dividend, 17. In ShortCircuit the count of calls goes 1,
// 2, 4, 5, since only touch(1) && touch(5) needs both sides, and its result is 1, not 5. The loop
// adds 1, 3, 5, 7 and 9 to 25 and breaks with i at 11. In GlobalsAndConstants HALF is 12, so bet
// starts at 13 and ends in 26 + 7 = 33.
INSTANTIATE_TEST_SUITE_P(
    Table, CompiledPrograms,
    ::testing::Values(
        ProgramCase{"Arithmetic",
                    "function main() { var a = 17; var b = 5;\n"
                    "  rtTrace(a + b); rtTrace(a - b); rtTrace(a * b); rtTrace(a / b); rtTrace(a % b);\n"
                    "  rtTrace(-a / b); rtTrace(-a % b); rtTrace(a / 0); rtTrace(a << 2); rtTrace(-a >> 1);\n"
                    "  rtTrace(a & b); rtTrace(a | b); rtTrace(a ^ b); rtTrace(~a); rtTrace(2 + 3 * 4 - 6 / 2); }",
                    {22, 12, 85, 3, 2, -3, -2, 17, 68, -9, 1, 21, 20, -18, 11}},
        ProgramCase{"WrapsAt32Bits",
                    "function main() { var big = 0x7FFFFFFF; rtTrace(big + 1); rtTrace(0xFFFFFFFF);\n"
                    "  var m = -2147483647 - 1; rtTrace(m / -1); rtTrace(m % -1); }",
                    {INT32_MIN, -1, INT32_MIN, 0}},
        ProgramCase{"Comparisons",
                    "function main() { var a = 3; var b = -4;\n"
                    "  rtTrace(a == 3); rtTrace(a != 3); rtTrace(b < a); rtTrace(b <= -4); rtTrace(a > b);\n"
                    "  rtTrace(b >= a); rtTrace(!a); rtTrace(!0); }",
                    {1, 0, 1, 1, 1, 0, 0, 1}},
        ProgramCase{"ShortCircuit",
                    "var calls;\n"
                    "function touch(v) { calls += 1; return v; }\n"
                    "function main() { rtTrace(touch(0) && touch(1)); rtTrace(calls);\n"
                    "  rtTrace(touch(2) || touch(3)); rtTrace(calls); rtTrace(touch(1) && touch(5)); rtTrace(calls);\n"
                    "  rtTrace(0 || touch(0)); rtTrace(calls); }",
                    {0, 1, 1, 2, 1, 4, 0, 5}},
        ProgramCase{"IfElseAndLoops",
                    "function classify(n) { if (n < 0) return -1; else if (n == 0) return 0; else return 1; }\n"
                    "function main() { rtTrace(classify(-5)); rtTrace(classify(0)); rtTrace(classify(9));\n"
                    "  var sum = 0; var i = 0;\n"
                    "  while (1) { i += 1; if (i % 2 == 0) continue; if (i > 9) break; sum += i; }\n"
                    "  rtTrace(sum); rtTrace(i); }",
                    {-1, 0, 1, 25, 11}},
        ProgramCase{"RecursionKeepsEachFramesLocals",
                    "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
                    "function fact(n) { var r = 1; if (n > 1) r = n * fact(n - 1); return r; }\n"
                    "function main() { rtTrace(fib(15)); rtTrace(fact(10)); }",
                    {610, 3628800}},
        ProgramCase{"GlobalsAndConstants",
                    "const LINES = 5 * 5; const HALF = LINES / 2;\n"
                    "var bet = HALF + 1; var ids[] = {120, 121, -3}; var wins[LINES];\n"
                    "function main() { rtTrace(bet); rtTrace(ids[1]); rtTrace(ids[2]); wins[24] = 7;\n"
                    "  bet *= 2; rtTrace(bet + wins[24]); rtTrace(LINES); }",
                    {13, 121, -3, 33, 25}},
        ProgramCase{"ArraysWithComputedIndexes",
                    "var squares[10];\n"
                    "function fill(n) { var i = 0; while (i < n) { squares[i] = i * i; i += 1; } }\n"
                    "function main() { fill(10); var local[4] = {5, 6}; var j = 3; local[j] = squares[j + 6];\n"
                    "  rtTrace(squares[9]); rtTrace(local[0] + local[1] + local[2]); rtTrace(local[j]); }",
                    {81, 11, 81}},
        ProgramCase{"StringsAndBytes",
                    "var title[] = \"SEVENS\"; var buffer[32] = \"\";\n"
                    "function main() { rtTrace(rtStrLength(title)); rtTrace(title[1]);\n"
                    "  rtStrCopy(buffer, \"WIN \"); rtStrAppend(buffer, title); rtTrace(rtStrLength(buffer));\n"
                    "  rtTrace(rtStrCompare(buffer, \"WIN SEVENS\")); buffer[0] = 'B'; rtTrace(buffer[0]);\n"
                    "  var text[8] = \"ab\"; rtTrace(rtStrLength(text)); text[2] = 'c'; rtTrace(rtStrLength(text)); }",
                    {6, 'E', 10, 0, 'B', 2, 3}},
        ProgramCase{"ReferencesForNatives",
                    "var out[16] = \"\";\n"
                    "function main() { var n = 42; var copy; rtMemCopy(&copy, &n, 4); rtTrace(copy);\n"
                    "  var words[3]; rtMemFill(&words[1], 255, 4); rtTrace(words[1]); rtTrace(words[0]);\n"
                    "  rtTrace(rtFormat(out, \"%d-%d\", 12, 345)); rtTrace(rtStrCompare(out, \"12-345\")); }",
                    {42, -1, 0, 6, 0}},
        ProgramCase{"ArgumentsSurviveNestedCalls",
                    "function add3(a, b, c) { return a + b + c; }\n"
                    "function twice(x) { return x * 2; }\n"
                    "function main() { rtTrace(add3(twice(1), twice(twice(2)), add3(1, 1, 1))); }",
                    {13}},
        ProgramCase{"SpawnRunsAFunctionOnItsOwn",
                    "var seen;\n"
                    "function worker(v) { seen = v; }\n"
                    "function main() { spawn worker(9); rtTrace(seen); }",
                    {9}},
        ProgramCase{"CharacterConstants", "const A = 'A'; function main() { rtTrace(A + 1); }", {66}},
        // The steps of spinFeatureStep come from the native table.
        ProgramCase{"NativeTableConstants",
                    "function main() { rtTrace(AWAITS_CHOICES_STEP); rtTrace(RECORD_STRIPS_STEP - 2);\n"
                    "  rtTrace(EARNED_FREE_SPINS_STEP); rtTrace(SECOND_SYMBOL_STEP - 1 * STOP_RANGE); }",
                    {-2, -10002, -40000, -1001000}}),
    [](auto const& info) { return std::string(info.param.name); });

// The script has no main, so loading it traces nothing and the numbers come from the fired events
// alone. The handler receives the event's class and code as its two arguments.
TEST(ScriptCompiler, EventBindingsStartTheirFunctions) {
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(compileText("const KEY = 11; var presses;\n"
                          "function onKey(eventClass, code) { presses += 1; rtTrace(eventClass * 100 + code); }\n"
                          "on (KEY, 32) onKey; on (KEY, 13) onKey;",
                          image, error))
      << error;
  // Two bindings to the same function stay two entries; they are not merged by the function's
  // name.
  ASSERT_EQ(image.bindings.size(), 2u);
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.runtime.loadScript(writeScriptImage(image)));
  EXPECT_TRUE(fixture.runtime.rtFireEvent(11, 32));
  EXPECT_TRUE(fixture.runtime.rtFireEvent(11, 13));
  // Both numbers of a binding must match: class 11 is bound with 32 and 13 but not with 14, so
  // this event starts nothing and adds no trace.
  EXPECT_FALSE(fixture.runtime.rtFireEvent(11, 14));
  // The handler folds both arguments into one number, so a swap would show: 11 * 100 + 32 is 1132
  // and 11 * 100 + 13 is 1113.
  EXPECT_EQ(tracedNumbers(fixture), (std::vector<int32_t>{1132, 1113}));
}

// A timer: a spawned run sleeps and goes on when its timer fires, while
// the caller has long finished.
TEST(ScriptCompiler, SleepingRunsWakeLater) {
  // Records the timers the runtime asks for instead of waiting for them, so the test decides when
  // time passes. It is declared ahead of the fixture that is given its address, and so is
  // destroyed after it.
  class Timers : public ScriptTimerHost {
   public:
    bool start(uint32_t ticket, uint32_t delay) override {
      pending.emplace_back(ticket, delay);
      return true;
    }
    void cancel(uint32_t) override {}
    void fireAll() {
      // The list is copied and emptied before anything fires, because a woken run may sleep again
      // and start would then append to pending in the middle of the loop. Such a new timer waits
      // for the next fireAll.
      auto due = pending;
      pending.clear();
      for (auto [ticket, delay] : due) fire(ticket);
    }
    // Ticket and delay of each timer started since the last fireAll, in the order they were asked
    // for.
    std::vector<std::pair<uint32_t, uint32_t>> pending;
  } timers;
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(compileText("function later(n) { rtSleep(250); rtTrace(n); }\n"
                          "function main() { spawn later(5); rtTrace(1); }",
                          image, error))
      << error;
  ScriptFixture fixture(&timers);
  // The host must know the runtime before fire can wake a run. Binding comes before the load
  // because main runs during it and the spawned function sleeps at once.
  timers.bind(&fixture.runtime);
  ASSERT_TRUE(fixture.runtime.loadScript(writeScriptImage(image)));
  // Only the caller's 1 is there: the spawned run stopped at its sleep before reaching its own
  // trace, and main went on without it.
  EXPECT_EQ(tracedNumbers(fixture), (std::vector<int32_t>{1}));
  ASSERT_EQ(timers.pending.size(), 1u);
  // The argument of rtSleep reaches the host unchanged as the delay.
  EXPECT_EQ(timers.pending[0].second, 250u);
  timers.fireAll();
  // The woken run goes on after its sleep with its local n still 5, although main, which passed
  // it, has ended.
  EXPECT_EQ(tracedNumbers(fixture), (std::vector<int32_t>{1, 5}));
}

// Including common.qs twice must not compile it twice, since a second definition of twice would be
// refused as a duplicate function.
TEST(ScriptCompiler, IncludesAreReadOnceRelativeToTheirFile) {
  // The map has no plain values.qs. The include inside lib/common.qs is found only if the compiler
  // puts the including file's directory in front of the path before it asks the reader.
  SourceFiles files{{"lib/common.qs", "include \"values.qs\"; function twice(x) { return x * TWO; }"},
                    {"lib/values.qs", "const TWO = 2;"}};
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(compileText("include \"lib/common.qs\"; include \"lib/common.qs\";\n"
                          "function main() { rtTrace(twice(21)); }",
                          image, error, files))
      << error;
  ScriptFixture fixture;
  ASSERT_TRUE(fixture.runtime.loadScript(writeScriptImage(image)));
  EXPECT_EQ(tracedNumbers(fixture), (std::vector<int32_t>{42}));
}

// The version given in the options ends up in the last 8 bytes of the file: four letters as a
// mark, then the number in four bytes with the lowest first.
TEST(ScriptCompiler, TheFileCarriesTheVersionTrailer) {
  ScriptImage image;
  std::string error;
  scriptc::CompileOptions options;
  options.version = 7;
  // An empty reader is enough here because the source includes nothing.
  ASSERT_TRUE(scriptc::compileScript("v.qs", "function main() {}", {}, options, image, error)) << error;
  auto bytes = writeScriptImage(image);
  // The checks below step back 8 bytes from the end, so a shorter file has to stop the test here.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "VeRs");
  // The last byte is the highest of the version's four and is 0 for 7. The or with 0 turns it into
  // an int, so a failure prints a number and not a character.
  EXPECT_EQ(bytes.back() | 0, 0);
  EXPECT_EQ(bytes[bytes.size() - 4], 7);
}

// A message has the form path:line:column: text, with lines and columns counted from 1.
struct BadProgram {
  char const* source;
  char const* message;  // the whole first line of the error
};

class BadPrograms : public ::testing::TestWithParam<BadProgram> {};

// Both checks are expectations, so a program that compiles by mistake still shows what the error
// text held.
TEST_P(BadPrograms, AreRefusedWithTheirPlace) {
  ScriptImage image;
  std::string error;
  // Offered to every case but read only by the one that includes it. The unknown x stands on its
  // second line in column 3, so the message must name broken.qs and its own line, not the include
  // in test.qs.
  SourceFiles files{{"broken.qs", "function f() {\n  x = 1;\n}"}};
  EXPECT_FALSE(compileText(GetParam().source, image, error, files));
  // The whole string is compared, so the compiler must leave exactly one message, without a line
  // end after it or a second error behind it.
  EXPECT_EQ(error, GetParam().message);
}

// A missing semicolon is reported at the token found in its place: in the second case the brace in
// column 29. The limits are worked in 4-byte elements: big[1100] needs 4400 bytes against 4096,
// and short[71] gives 284 of the 288 bytes wanted, one element too few. 4294967296 is one more
// than 0xFFFFFFFF, the largest value 32 bits hold. There is no name function here, so gtest
// numbers the cases by position and a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPrograms,
    ::testing::Values(
        BadProgram{"function main() {\n  rtTrace(nothing);\n}", "test.qs:2:11: unknown name nothing"},
        BadProgram{"function main() { var a = 1 }", "test.qs:1:29: expected ';' but found '}'"},
        BadProgram{"function main() { missing(1); }", "test.qs:1:19: no function named missing is defined"},
        BadProgram{"function f(a) {}\nfunction main() { f(1, 2); }", "test.qs:2:19: the function f takes 1 argument, not 2"},
        BadProgram{"function main() { rtSleep(1, 2); }", "test.qs:1:19: the native rtSleep reads 1 argument, not 2"},
        BadProgram{"function main() { 3 + 4; }", "test.qs:1:19: the statement does nothing: expected a call or an assignment"},
        BadProgram{"function main() { 3 = 4; }", "test.qs:1:19: the left side of '=' is not a variable"},
        BadProgram{"var g = h;", "test.qs:1:9: unknown name h"},
        BadProgram{"var h; var g = h;", "test.qs:1:16: a constant expression cannot use the variable h"},
        BadProgram{"var a[3];\nfunction main() { a[3] = 1; }", "test.qs:2:19: the index 3 lies outside the array's 3 elements"},
        BadProgram{"var a[2] = {1, 2, 3};", "test.qs:1:5: the initial value does not fit in the array's 2 elements"},
        BadProgram{"function main() { break; }", "test.qs:1:19: 'break' outside a loop"},
        BadProgram{"function main() {}\nfunction main() {}", "test.qs:2:10: the function main is defined twice"},
        BadProgram{"function rtSleep() {}", "test.qs:1:10: rtSleep is the name of a native"},
        BadProgram{"const MOVED_STOP_STEP = -100;", "test.qs:1:7: MOVED_STOP_STEP is declared twice"},
        BadProgram{"var s = \"text\";", "test.qs:1:9: a text is kept in an array: var s[] = \"...\";"},
        BadProgram{"function main() { var t = \"open; }", "test.qs:1:27: the string is not closed"},
        BadProgram{"/* never closed", "test.qs:1:1: the comment is not closed"},
        BadProgram{"function main() { var x = 0x; }", "test.qs:1:27: a hex number needs digits"},
        BadProgram{"var x = 4294967296;", "test.qs:1:9: the number does not fit in 32 bits"},
        BadProgram{"function main() { var big[1100]; }", "test.qs:1:32: the function needs more than 4096 bytes of locals"},
        BadProgram{"function main() { @ }", "test.qs:1:19: unexpected character '@'"},
        BadProgram{"include \"broken.qs\";", "broken.qs:2:3: unknown name x"},
        BadProgram{"include \"absent.qs\";", "test.qs:1:1: cannot read the included file absent.qs"},
        BadProgram{"function main() { var x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                   "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                   "((((((((((((((((((((((1; }",
                   "test.qs:1:126: the expression or statement is nested too deeply"},
        BadProgram{"while", "test.qs:1:1: expected a declaration (include, const, var, function or on) but found 'while'"},
        // The client's values would land on the script's strings.
        BadProgram{"function main() {\n  bindMachineVariables();\n"
                   "  rtTrace(rtStrLength(\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"));\n"
                   "  rtTrace(rtStrLength(\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"));\n"
                   "  rtTrace(rtStrLength(\"cccccccccccccccccccccccccccccccccccccccc\"));\n}",
                   "test.qs:2:3: bindMachineVariables binds the first 288 bytes of globals, but the script declares 0"},
        BadProgram{"var short[71];\nfunction main() { bindMachineVariables(); }",
                   "test.qs:2:19: bindMachineVariables binds the first 288 bytes of globals, but the script declares 284"}));

// What the compiler writes, seen through the disassembler: the calls by
// their native names, the arguments going into the argument area, the
// frame pushed and popped.
TEST(ScriptCompiler, TheDisassemblerShowsCompiledCode) {
  // One small program gives a global text, a function with a parameter, a call between script
  // functions and calls of natives, so each form appears in the listing.
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(compileText("var title[] = \"HI\";\n"
                          "function show(id) { setMeterNumber(id, 5); }\n"
                          "function main() { show(130); rtTrace(rtStrLength(title)); }",
                          image, error))
      << error;
  std::string listing = disassembleScript(image);
  // Function 0 is the compiler's own: it lays down the text, 72 and 73 for HI with zeros filling
  // it to 4 bytes, and calls function 2, which is main, as show is 1. In show the 4-byte id and 4
  // filled bytes are pushed on entry, and pop 8 takes both off before ret. The pieces are searched
  // one by one, so their order in the listing is not checked, only the lines within each piece.
  for (char const* expected : {".version 1", ".function 0\n    pushdata 1 72, 73, 0, 0\n    call 2\n    ret\n.end",
                               "    push s32 [arg:1]\n    pushfill 1 4 0\n",
                               "    mov s32 [arg:1], s32 [f1:4]\n    mov s32 [arg:2], s8 5\n    mov s32 [arg:63], s8 2\n"
                               "    call setMeterNumber\n",
                               "mov s32 [arg:1], s32 256", "call rtStrLength", "call rtTrace",
                               "    pop 8\n    ret"})
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
  // The listing assembles back to the same file.
  ScriptImage again;
  // A listing the assembler cannot read fails here with its message, before the bytes are
  // compared.
  ASSERT_TRUE(assembleScript(listing, again, error)) << error;
  // Comparing the written files covers the whole image, including what the pieces searched above
  // leave out.
  EXPECT_EQ(writeScriptImage(again), writeScriptImage(image));
}

}  // namespace

}  // namespace scriptc_test
