// The compiled script file as the loader reads it: sections, counts that
// disagree with the entries, short reads, duplicates, the trailer, and the
// walk that sizes the globals.

#include <gtest/gtest.h>

#include <filesystem>

#include "../trelvin/app_fixture.h"
#include "../trelvin/file_helpers.h"
#include "qError.h"
#include "scriptCode.h"
#include "scriptTestSupport.h"

namespace script_file_test {

using namespace reelfaceNS;

namespace {

// Little-endian bytes, written field by field.
struct Bytes {
  std::vector<uint8_t> data;
  // Each writer returns the object, so a whole file reads as one chain. The chain starts from a
  // temporary, so its result has to be copied, as "auto file" does; a reference to it would dangle
  // after the statement.
  Bytes& u8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  // Low byte first whatever the host's byte order: u16(0x0100) appends 00 01, and u32(14), built
  // from two of these, appends 0E 00 00 00.
  Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // Adds neither a length nor a closing zero, so a symbol name needs its own u8(0) after it.
  Bytes& raw(std::string const& text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  // A function entry: id, length, code.
  Bytes& function(uint32_t id, std::vector<uint8_t> const& code) {
    // The length is taken from the code, so it always agrees with it; an entry without code is
    // written by hand as two u32 values.
    u32(id).u32(static_cast<uint32_t>(code.size()));
    data.insert(data.end(), code.begin(), code.end());
    return *this;
  }
};

std::vector<uint8_t> const kRet = {0x2A};
// mov u32 [g:256], u8 <value>; ret
std::vector<uint8_t> setFirstGlobal(uint8_t value) { return {0x01, 0x14, 0x00, 0x01, 0x00, 0x00, 0x01, value, 0x2A}; }
// pushfill 1 4 0; ret: function 0 laying out one word of globals
std::vector<uint8_t> const kOneGlobal = {0x2C, 0x01, 0x00, 0x04, 0, 0, 0, 0, 0x2A};

// With a debug flag of 0 there is no symbol section: the binding count and the function count
// follow at once, nine bytes in all. A script needs no function 0 to load.
TEST(ScriptFile, AnEmptyScriptLoads) {
  ScriptFixture fixture;
  EXPECT_TRUE(fixture.runtime.loadScript(Bytes().u8(0).u32(0).u32(0).data));
  EXPECT_EQ(fixture.runtime.rtFindFunction(0), nullptr);
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
}

// Two functions are announced and three follow: reading stops after the second, and neither the
// third entry nor the junk behind it fails the load.
TEST(ScriptFile, TheCountEndsTheFunctionSection) {
  ScriptFixture fixture;
  auto file = Bytes().u8(0).u32(0).u32(2).function(1, kRet).function(2, kRet).function(3, kRet).raw("junk");
  EXPECT_TRUE(fixture.runtime.loadScript(file.data));
  EXPECT_NE(fixture.runtime.rtFindFunction(2), nullptr);
  EXPECT_EQ(fixture.runtime.rtFindFunction(3), nullptr);
}

// Function 5 has length 0. If it used up the count of 1, function 6 would not be read.
TEST(ScriptFile, EntriesWithoutCodeDoNotCount) {
  ScriptFixture fixture;
  auto file = Bytes().u8(0).u32(0).u32(1).u32(5).u32(0).function(6, {0x00, 0x00, 0x2A});
  EXPECT_TRUE(fixture.runtime.loadScript(file.data));
  EXPECT_EQ(fixture.runtime.rtFindFunction(5), nullptr);
  ASSERT_NE(fixture.runtime.rtFindFunction(6), nullptr);
  EXPECT_EQ(fixture.runtime.rtFindFunction(6)->length, 3u);
}

// Both bindings have the key (14, 2), first to 7 and then to 8, and 8 wins although no function 8
// is defined. Replaced functions still use up the count of 4, and the globals are sized from the
// second function 0 alone: 2 words of 4 bytes make 8.
TEST(ScriptFile, LaterDuplicatesReplaceEarlierOnes) {
  ScriptFixture fixture;
  std::vector<uint8_t> twoGlobals = {0x2C, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0x2A};
  auto file = Bytes().u8(0).u32(2).u32(14).u32(2).u32(7).u32(14).u32(2).u32(8)
                  .u32(4).function(0, kOneGlobal).function(0, twoGlobals).function(7, kRet).function(7, setFirstGlobal(9));
  EXPECT_TRUE(fixture.runtime.loadScript(file.data));
  EXPECT_EQ(fixture.runtime.globalDataSize(), 8u);
  EXPECT_EQ(fixture.runtime.boundFunction(14, 2), 8u);
  EXPECT_EQ(fixture.runtime.rtFindFunction(7)->length, 9u);
}

TEST(ScriptFile, SymbolsAndTheTrailer) {
  ScriptFixture fixture;
  // Debug mode: every instruction carries a 4-byte prefix.
  auto file = Bytes().u8(1).u32(2).u16(3).u8(0).u16(0xFFFF).raw("main").u8(0).u32(0).u32(1)
                  .function(1, {0x03, 0x00, 0x00, 0x00, 0x2A}).raw("VeRs").u32(42);
  EXPECT_TRUE(fixture.runtime.loadScript(file.data)) << fixture.runtime.lastError();
  ASSERT_NE(fixture.runtime.symbolName(3), nullptr);
  EXPECT_EQ(*fixture.runtime.symbolName(3), "");
  // Symbol ids are signed 16-bit values, so the 0xFFFF in the file is found as -1.
  EXPECT_EQ(*fixture.runtime.symbolName(-1), "main");
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(parseScriptImage(file.data, image, error));
  EXPECT_EQ(image.version, 42u);
  EXPECT_EQ(writeScriptImage(image), file.data);
}

// Loading alone runs function 0. Its pushfill lays out one 4-byte word of value 7, which lands at
// offset 256, where the script's globals begin.
TEST(ScriptFile, TheInitialiserRunsAtLoad) {
  ScriptFixture fixture;
  auto file = Bytes().u8(0).u32(0).u32(1).function(0, {0x2C, 0x01, 0x00, 0x04, 7, 0, 0, 0, 0x2A});
  EXPECT_TRUE(fixture.runtime.loadScript(file.data));
  EXPECT_EQ(fixture.global(256), 7u);
  // Its run is over; it may not run again.
  EXPECT_EQ(fixture.runtime.rtStartFunction(0), kExecNotFound);
}

// Files that end before the last function they announce fail, with the
// reason; what was read before the end stays in the tables, no function is
// defined, and nothing runs.
struct Truncated {
  char const* name;
  // At most 41, the size of the whole file; a larger value would move the iterator past its end.
  size_t keep;  // bytes of the whole file that remain
  char const* reason;
  bool symbolKept;
  bool bindingKept;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(Truncated const& c, std::ostream* out) { *out << c.name; }

class TruncatedFile : public ::testing::TestWithParam<Truncated> {};

TEST_P(TruncatedFile, IsRefused) {
  // The sections end at these offsets: flag 1, symbol count 5, symbol 12, binding count 16,
  // binding 28, function count 32, function id and length 40, code 41. Each case's cut is chosen
  // against them.
  auto whole = Bytes().u8(1).u32(1).u16(1).raw("name").u8(0).u32(1).u32(1).u32(2).u32(3).u32(1).function(3, kRet).data;
  ScriptFixture fixture;
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + GetParam().keep);
  EXPECT_FALSE(fixture.runtime.loadScript(cut));
  EXPECT_NE(fixture.runtime.lastError().find(GetParam().reason), std::string::npos) << fixture.runtime.lastError();
  EXPECT_EQ(fixture.runtime.rtFindFunction(3), nullptr);
  std::string const* symbol = fixture.runtime.symbolName(1);
  // An absent symbol comes back as null, so it is given a text of its own before the comparison.
  EXPECT_EQ(symbol ? *symbol : "(none)", GetParam().symbolKept ? "name" : "(none)");
  EXPECT_EQ(fixture.runtime.boundFunction(1, 2), GetParam().bindingKept ? std::optional<uint32_t>(3) : std::nullopt);
  EXPECT_EQ(fixture.runtime.runCount(), 0u);
  EXPECT_EQ(fixture.runtime.globalBlock(), nullptr);
}

// A cut at 20 falls inside the binding (16 to 28), so the symbol is kept and the binding is not;
// from 28 on both are kept. The names become part of the test names, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sections, TruncatedFile, ::testing::Values(
    Truncated{"empty", 0, "debug flag", false, false},
    Truncated{"symbol_count", 3, "symbol count", false, false},
    Truncated{"symbol_name", 9, "symbols", false, false},
    Truncated{"binding_count", 13, "binding count", true, false},
    Truncated{"binding", 20, "bindings", true, false},
    Truncated{"function_count", 30, "function count", true, true},
    Truncated{"before_the_functions", 32, "inside its functions, 1 of 1 still to come", true, true},
    Truncated{"function_entry", 36, "inside its functions", true, true},
    Truncated{"function_code", 40, "inside its functions", true, true}),
    [](auto const& info) { return std::string(info.param.name); });

// The walk that sizes the globals: what each allocating instruction adds.
struct ScanCase {
  char const* name;
  std::vector<uint8_t> code;
  uint64_t bytes;
};
void PrintTo(ScanCase const& c, std::ostream* out) { *out << c.name; }

class GlobalSizing : public ::testing::TestWithParam<ScanCase> {};

// The walk needs only the code bytes: no script is loaded and nothing runs.
TEST_P(GlobalSizing, CountsEachAllocationOnce) {
  EXPECT_EQ(scanCodeDataBytes(GetParam().code, false), GetParam().bytes);
}

// The high bit of an opcode marks a repeat, which leaves out the first operand and takes the
// previous one, even from another instruction: 0xAC after a pushdata of count 2 is a pushfill with
// count 2 and width 4, adding 8 to the 2 before it. An instruction cut off by the end of the code
// adds nothing.
INSTANTIATE_TEST_SUITE_P(Walk, GlobalSizing, ::testing::Values(
    ScanCase{"push_immediates", {0x1C, 0x01, 5, 0x1C, 0x0A, 5, 0, 0x1C, 0x0C, 5, 0, 0, 0}, 1 + 2 + 4},
    ScanCase{"push_memory_counts_four", {0x1C, 0x11, 0, 1, 0, 0}, 4},
    ScanCase{"push_repeat_uses_previous_mode", {0x1C, 0x02, 1, 0, 0x9C, 0x9C}, 6},
    ScanCase{"pushdata", {0x1A, 3, 0, 1, 'a', 'b', 0}, 3},
    ScanCase{"pushdata_repeat", {0x1A, 2, 0, 1, 'a', 0, 0x9A, 1, 'b', 0}, 4},
    ScanCase{"pushfill_widths", {0x2C, 3, 0, 4, 1, 0, 0, 0, 0x2C, 3, 0, 2, 1, 0, 0x2C, 3, 0, 1, 1}, 12 + 6 + 3},
    ScanCase{"pushfill_repeat_after_pushdata", {0x1A, 2, 0, 1, 'a', 0, 0xAC, 4, 9, 0, 0, 0}, 2 + 8},
    ScanCase{"other_instructions_skip_their_operands",
             {0x01, 0x14, 0, 1, 0, 0, 0x02, 7, 0, 0x1E, 0, 0, 0, 0, 0x18, 3, 0x29, 1, 0, 0, 0, 0x1C, 0x01, 9}, 1},
    ScanCase{"repeat_drops_the_first_operand", {0x82, 0x01, 7, 0x86, 0x1C, 0x01, 1}, 1},
    ScanCase{"truncated_tail_stops", {0x1C, 0x01, 5, 0x1C, 0x04, 1}, 1}),
    [](auto const& info) { return std::string(info.param.name); });

// The file as the client opens it, through the framework's files.
class ScriptFileOnDisk : public AppTest {};

TEST_F(ScriptFileOnDisk, LoadsFromAPathAndReportsAMissingFile) {
  auto path = support() / "machines" / "m1.qcb";
  auto bytes = Bytes().u8(0).u32(0).u32(1).function(0, kOneGlobal).data;
  // Built from iterators because the bytes contain zeros, at which a C string would end.
  writeTestFile(path, std::string(bytes.begin(), bytes.end()));
  ScriptFixture fixture;
  EXPECT_TRUE(fixture.runtime.rtLoadScriptFile(path.c_str()));
  EXPECT_EQ(fixture.runtime.globalDataSize(), 4u);
  // A file that cannot be opened throws, unlike a truncated one, for which loadScript returns
  // false and sets lastError. Without the explicit failure, a call that returned normally would
  // pass unnoticed.
  try {
    fixture.runtime.rtLoadScriptFile((support() / "missing.qcb").c_str());
    ADD_FAILURE() << "a missing file loaded";
  } catch (qSh::qError const& error) {
    EXPECT_NE(std::string(error.getMessage()).find("Open failed for file"), std::string::npos) << error.getMessage();
  }
}

}  // namespace

}  // namespace script_file_test
