// What each instruction does to values, flags and memory, case by case.
// Every case runs as function 1 of a script whose function 0 lays out 256
// zeroed bytes of globals from g:256 on; the case then reads one word back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptTestSupport.h"

namespace script_instruction_test {

using namespace reelfaceNS;

namespace {

struct Case {
  char const* name;
  std::string code;  // function 1, before its RET
  uint32_t offset;   // of the global word to check
  uint32_t expected;
};

void PrintTo(Case const& c, std::ostream* out) { *out << c.name; }

uint32_t runCase(Case const& c, ScriptFixture& fixture, bool decoded = true) {
  fixture.runtime.setDecodedPath(decoded);
  std::string text = std::string(kZeroedGlobals) + ".function 1\n" + c.code + "\n    ret\n.end\n";
  EXPECT_TRUE(fixture.load(text)) << fixture.runtime.lastError();
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted) << fixture.allTraces();
  return fixture.global(c.offset);
}

class Instruction : public ::testing::TestWithParam<Case> {};

// Word arithmetic runs from decoded records unless told otherwise; both
// paths must leave the same word.
TEST_P(Instruction, LeavesTheExpectedWord) {
  for (bool decoded : {true, false}) {
    ScriptFixture fixture;
    EXPECT_EQ(runCase(GetParam(), fixture, decoded), GetParam().expected) << GetParam().code << (decoded ? "" : "\n(in place)");
  }
}

// Two-operand arithmetic on 32-bit destinations: wrap-around, truncating
// division, a zero divisor and the one overflowing quotient.
INSTANTIATE_TEST_SUITE_P(Arithmetic, Instruction, ::testing::Values(
    Case{"mov", "mov u32 [g:256], s32 -5", 256, 0xFFFFFFFB},
    Case{"add_wraps", "mov u32 [g:256], u32 0xFFFFFFFF\n add u32 [g:256], u8 1", 256, 0},
    Case{"sub_wraps", "sub u32 [g:256], u8 1", 256, 0xFFFFFFFF},
    Case{"mul_keeps_low_bits", "mov u32 [g:256], u32 0x10001\n mul u32 [g:256], u32 0x10000", 256, 0x10000},
    Case{"mul_signed", "mov u32 [g:256], s8 7\n mul u32 [g:256], s8 -3", 256, static_cast<uint32_t>(-21)},
    Case{"div_truncates", "mov u32 [g:256], s8 -7\n div u32 [g:256], s8 2", 256, static_cast<uint32_t>(-3)},
    Case{"div_by_zero_keeps", "mov u32 [g:256], s8 7\n div u32 [g:256], u8 0", 256, 7},
    Case{"div_overflow", "mov u32 [g:256], u32 0x80000000\n div u32 [g:256], s8 -1", 256, 0x80000000},
    Case{"mod_sign_of_dividend", "mov u32 [g:256], s8 -7\n mod u32 [g:256], s8 2", 256, static_cast<uint32_t>(-1)},
    Case{"mod_by_zero_keeps", "mov u32 [g:256], s8 -7\n mod u32 [g:256], u8 0", 256, static_cast<uint32_t>(-7)},
    Case{"mod_overflow", "mov u32 [g:256], u32 0x80000000\n mod u32 [g:256], s8 -1", 256, 0},
    Case{"or", "mov u32 [g:256], u32 0xF0\n or u32 [g:256], u32 0x0F", 256, 0xFF},
    Case{"and", "mov u32 [g:256], u32 0xF0\n and u32 [g:256], u32 0x3C", 256, 0x30},
    Case{"xor", "mov u32 [g:256], u32 0xFF\n xor u32 [g:256], u32 0x0F", 256, 0xF0},
    Case{"shl_modulo_32", "mov u32 [g:256], u8 1\n shl u32 [g:256], u8 33", 256, 2},
    Case{"sar_keeps_sign", "mov u32 [g:256], s8 -8\n sar u32 [g:256], u8 1", 256, static_cast<uint32_t>(-4)},
    Case{"sar_31", "mov u32 [g:256], u32 0x80000000\n sar u32 [g:256], u8 31", 256, 0xFFFFFFFF},
    Case{"inc_wraps", "mov u32 [g:256], u32 0xFFFFFFFF\n inc u32 [g:256]", 256, 0},
    Case{"dec", "dec u32 [g:256]", 256, 0xFFFFFFFF},
    Case{"neg", "mov u32 [g:256], u8 5\n neg u32 [g:256]", 256, static_cast<uint32_t>(-5)},
    Case{"neg_most_negative", "mov u32 [g:256], u32 0x80000000\n neg u32 [g:256]", 256, 0x80000000},
    Case{"clr", "mov u32 [g:256], u8 5\n clr u32 [g:256]", 256, 0},
    Case{"not", "not u32 [g:256]", 256, 0xFFFFFFFF},
    Case{"lnot_zero", "lnot u32 [g:256]", 256, 1},
    Case{"lnot_nonzero", "mov u32 [g:256], u32 0x100\n lnot u8 [g:256]", 256, 0}));

// The set instructions compare signed and write a whole word.
INSTANTIATE_TEST_SUITE_P(Comparisons, Instruction, ::testing::Values(
    Case{"seq_true", "mov u32 [g:256], u8 3\n seq u32 [g:256], u8 3", 256, 1},
    Case{"seq_false", "mov u32 [g:256], u8 3\n seq u32 [g:256], u8 4", 256, 0},
    Case{"sne", "mov u32 [g:256], u8 3\n sne u32 [g:256], u8 4", 256, 1},
    Case{"sgt_signed", "mov u32 [g:256], s8 -1\n sgt u32 [g:256], u8 1", 256, 0},
    Case{"sge_equal", "mov u32 [g:256], s8 -1\n sge u32 [g:256], s8 -1", 256, 1},
    Case{"slt_signed", "mov u32 [g:256], s8 -1\n slt u32 [g:256], u8 1", 256, 1},
    Case{"sle_greater", "mov u32 [g:256], u8 2\n sle u32 [g:256], u8 1", 256, 0},
    Case{"seq_on_u16_writes_32_bits", "mov u32 [g:256], u32 0xABCD0005\n seq u16 [g:256], u32 0xABCD0005", 256, 1}));

// Narrow destinations wrap in their width, leave their neighbours alone,
// and DIV, MOD and SAR take them as signed whatever the mode says.
INSTANTIATE_TEST_SUITE_P(Widths, Instruction, ::testing::Values(
    Case{"mov_u8_keeps_low_byte", "mov u32 [g:256], u32 0xAAAAAAAA\n mov u8 [g:256], u32 0x1234", 256, 0xAAAAAA34},
    Case{"mov_u16", "mov u32 [g:256], u32 0xAAAAAAAA\n mov u16 [g:256], u32 0x12345678", 256, 0xAAAA5678},
    Case{"mov_s8_read_back", "mov u8 [g:256], u8 0xF0\n mov u32 [g:260], s8 [g:256]", 260, static_cast<uint32_t>(-16)},
    Case{"mov_u8_read_back", "mov u8 [g:256], u8 0xF0\n mov u32 [g:260], u8 [g:256]", 260, 240},
    Case{"add_u8_wraps_in_width", "mov u32 [g:256], u32 0x11FF\n add u8 [g:256], u8 1", 256, 0x1100},
    Case{"add_u16_wraps_in_width", "mov u32 [g:256], u32 0x1FFFF\n add u16 [g:256], u8 1", 256, 0x10000},
    Case{"div_u8_taken_signed", "mov u8 [g:256], u8 200\n div u8 [g:256], u8 2", 256, 0xE4},
    Case{"mod_u16_taken_signed", "mov u16 [g:256], u16 0xFFF9\n mod u16 [g:256], u8 2", 256, 0xFFFF},
    Case{"sar_u8_copies_sign", "mov u8 [g:256], u8 0x80\n sar u8 [g:256], u8 1", 256, 0xC0},
    Case{"shl_u8_drops_carry", "mov u8 [g:256], u8 0x81\n shl u8 [g:256], u8 1", 256, 0x02},
    Case{"neg_s16", "mov u16 [g:256], u8 1\n neg s16 [g:256]", 256, 0xFFFF},
    Case{"inc_u8_wraps", "mov u32 [g:256], u32 0x2FF\n inc u8 [g:256]", 256, 0x200},
    Case{"not_u16", "not u16 [g:256]", 256, 0xFFFF},
    Case{"clr_u8", "mov u32 [g:256], u32 0x1234\n clr u8 [g:256]", 256, 0x1200}));

// Any operand inside the argument area, but on its first byte, is a whole word.
INSTANTIATE_TEST_SUITE_P(ArgumentArea, Instruction, ::testing::Values(
    Case{"u8_destination_writes_word", "mov u8 [arg:3], u32 0x12345678\n mov u32 [g:256], u32 [arg:3]", 256, 0x12345678},
    Case{"u8_source_reads_word", "mov u32 [arg:3], u32 0x12345678\n mov u32 [g:256], u8 [arg:3]", 256, 0x12345678},
    Case{"odd_offset_is_a_word", "mov u32 [g:5], u32 0x01020304\n mov u32 [g:256], u8 [g:5]", 256, 0x01020304},
    Case{"last_word_reaches_the_globals", "mov u32 [g:256], u32 0xAAAAAAAA\n mov u8 [g:255], u32 0x01020304", 256, 0xAA010203}));

// Every valid mode as a source: the bytes F0 FF 80 81 at g:300, and at g:304
// the reference to them that indirect operands go through.
std::vector<Case> sourceModeCases() {
  std::string const setup = "mov u32 [g:300], u32 0x8180FFF0\n mov u32 [g:304], u32 300\n";
  struct Mode {
    char const* type;
    uint32_t fromMemory;
    char const* immediate;
    uint32_t fromImmediate;
  };
  Mode const modes[] = {
      {"u8", 0xF0, "0xF0", 0xF0},         {"u16", 0xFFF0, "0xFFF0", 0xFFF0},
      {"u32", 0x8180FFF0, "0x8180FFF0", 0x8180FFF0},
      {"s8", 0xFFFFFFF0, "-16", 0xFFFFFFF0}, {"s16", 0xFFFFFFF0, "-16", 0xFFFFFFF0},
      {"s32", 0x8180FFF0, "-2122252304", 0x8180FFF0},
  };
  std::vector<Case> cases;
  for (auto const& mode : modes) {
    std::string type = mode.type;
    cases.push_back({"", setup + " mov u32 [g:256], " + type + " " + mode.immediate, 256, mode.fromImmediate});
    cases.push_back({"", setup + " mov u32 [g:256], " + type + " [g:300]", 256, mode.fromMemory});
    cases.push_back({"", setup + " mov u32 [g:256], " + type + " [[g:304]]", 256, mode.fromMemory});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(SourceModes, Instruction, ::testing::ValuesIn(sourceModeCases()));

// Every memory mode as a destination, directly and through g:304.
std::vector<Case> destinationModeCases() {
  std::vector<Case> cases;
  struct Mode {
    char const* type;
    uint32_t expected;
  };
  Mode const modes[] = {{"u8", 0xAAAAAA78}, {"s8", 0xAAAAAA78}, {"u16", 0xAAAA5678},
                        {"s16", 0xAAAA5678}, {"u32", 0x12345678}, {"s32", 0x12345678}};
  for (auto const& mode : modes) {
    for (char const* place : {"[g:256]", "[[g:304]]"}) {
      cases.push_back({"", std::string("mov u32 [g:256], u32 0xAAAAAAAA\n mov u32 [g:304], u32 256\n mov ") + mode.type +
                               " " + place + ", u32 0x12345678",
                       256, mode.expected});
    }
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(DestinationModes, Instruction, ::testing::ValuesIn(destinationModeCases()));

// The repeat bit takes the previous first operand from the cache.
INSTANTIATE_TEST_SUITE_P(RepeatBit, Instruction, ::testing::Values(
    Case{"add_twice", "add u32 [g:256], u8 1\n add* u8 1", 256, 2},
    Case{"inc_after_mov", "mov u32 [g:260], u8 5\n inc*\n inc*", 260, 7},
    Case{"source_is_not_cached", "mov u32 [g:256], u32 [g:260]\n add* u8 1", 256, 1},
    Case{"test_of_cached_operand", "dec u32 [g:264]\n test*\n jnz set\n ret\nset:\n mov u32 [g:256], u8 1", 256, 1},
    Case{"cached_indirect", "mov u32 [g:304], u32 260\n mov u32 [[g:304]], u8 1\n add* u8 2", 260, 3},
    Case{"cmp_caches_first", "mov u32 [g:256], u8 4\n cmp u32 [g:256], u8 4\n inc*", 256, 5},
    Case{"inc_test_loop", "mov u32 [g:260], s8 -3\ntop:\n add u32 [g:256], u8 2\n inc u32 [g:260]\n test*\n jnz top", 256, 6},
    Case{"dec_test_jz", "mov u32 [g:260], u8 1\n dec u32 [g:260]\n test*\n jz done\n mov u32 [g:256], u8 9\ndone:\n add u32 [g:256], u8 1", 256, 1},
    // The cache a decoded loop leaves is what an instruction in place repeats.
    Case{"cache_after_loop", "mov u32 [g:260], u8 3\ntop:\n dec u32 [g:260]\n test*\n jnz top\n nop\n add* u8 5", 260, 5},
    // POP caches its count and keeps the mode: the repeated operand is then the argument word at offset 4.
    Case{"cache_after_pop", "push u32 [g:256]\n pop 4\n nop\n add* u8 3", 4, 3}));

// Jumps by the flags CMP and TEST leave: g:256 becomes 1 when the jump is taken.
std::vector<Case> flagCases() {
  struct Row {
    char const* setup;
    char const* jump;
    bool taken;
  };
  Row const rows[] = {
      {"cmp s8 -1, s8 1", "jlt", true},  {"cmp s8 -1, s8 1", "jle", true},  {"cmp s8 -1, s8 1", "jne", true},
      {"cmp s8 -1, s8 1", "jge", false}, {"cmp s8 -1, s8 1", "jgt", false}, {"cmp s8 -1, s8 1", "jeq", false},
      {"cmp u8 1, u8 1", "jeq", true},   {"cmp u8 1, u8 1", "jge", true},   {"cmp u8 1, u8 1", "jle", true},
      {"cmp u8 1, u8 1", "jne", false},  {"cmp u8 1, u8 1", "jlt", false},  {"cmp u8 1, u8 1", "jgt", false},
      {"cmp u8 2, u8 1", "jgt", true},   {"cmp u8 2, u8 1", "jge", true},   {"cmp u8 2, u8 1", "jle", false},
      {"cmp u32 0x80000000, u8 1", "jlt", true},
      {"test u8 0", "jz", true},         {"test u8 0", "jnz", false},       {"test u8 5", "jnz", true},
      {"jmp", "jmp", true},
      // TEST leaves the order flags, CMP the zero flag.
      {"cmp s8 -1, s8 1\n test u8 0", "jlt", true},
      {"test u8 0\n cmp u8 2, u8 1", "jz", true},
      // A narrow operand keeps the comparison in place; the decoded jump reads the flags it set.
      {"cmp u8 [g:256], u8 1", "jlt", true},   {"cmp u8 [g:256], u8 1", "jge", false},
      {"test u8 [g:256]", "jz", true},         {"test u8 [g:256]", "jnz", false},
      // A decoded comparison, then an instruction in place before the jump.
      {"cmp u32 [g:256], u8 1\n nop", "jlt", true}, {"test u32 [g:256]\n nop", "jnz", false},
  };
  std::vector<Case> cases;
  for (auto const& row : rows) {
    std::string setup = std::string(row.setup) == "jmp" ? "" : std::string(row.setup) + "\n";
    cases.push_back({"", setup + " " + row.jump + " taken\n ret\ntaken:\n mov u32 [g:256], u8 1", 256, row.taken ? 1u : 0u});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Flags, Instruction, ::testing::ValuesIn(flagCases()));

// Sequences the decoded path runs as one record: a MOV and the operation on
// the word it wrote (which may read that word again), an operation and the
// JMP after it, and that JMP with the comparison it lands on; narrow cells
// and indirect operands in a loop.
INSTANTIATE_TEST_SUITE_P(Sequences, Instruction, ::testing::Values(
    Case{"mov_then_add_reads_what_it_wrote", "mov u32 [g:260], u8 5\n mov u32 [g:256], u32 [g:260]\n add u32 [g:256], u32 [g:256]",
         256, 10},
    Case{"mov_then_compare_sets_a_word", "mov u32 [g:256], u8 3\n seq u32 [g:256], u8 3", 256, 1},
    Case{"mov_then_unary", "mov u32 [g:256], u8 3\n neg u32 [g:256]", 256, static_cast<uint32_t>(-3)},
    Case{"operation_then_jump", "mov u32 [g:256], u8 1\n jmp skip\nback:\n add u32 [g:256], u8 4\n jmp out\nskip:\n"
                                " shl u32 [g:256], u8 3\n jmp back\nout:", 256, 12},
    Case{"operation_then_test_loop", "mov u32 [g:260], u8 5\ntop:\n test u32 [g:260]\n jz done\n add u32 [g:256], u8 2\n"
                                     " sub u32 [g:260], u8 1\n jmp top\ndone:", 256, 10},
    Case{"operation_then_compare_loop", "top:\n cmp u32 [g:256], u8 40\n jge done\n add u32 [g:256], u8 3\n jmp top\ndone:", 256, 42},
    Case{"indirect_cells_in_a_loop", "mov u8 [g:264], u8 200\n mov u8 [g:265], u8 0x9C\n mov u16 [g:266], u16 0x8001\n"
                                     " mov u32 [g:260], u32 264\n add u32 [g:256], u8 [[g:260]]\n inc u32 [g:260]\n"
                                     " add u32 [g:256], s8 [[g:260]]\n inc u32 [g:260]\n add u32 [g:256], s16 [[g:260]]",
         256, static_cast<uint32_t>(200 - 100 - 32767)},
    Case{"narrow_loop", "mov u8 [g:257], u8 250\ntop:\n inc u8 [g:257]\n add u32 [g:260], u8 1\n cmp u8 [g:257], u8 0\n"
                        " jne top\n mov u32 [g:256], u32 [g:260]", 256, 6}));

// Opcode 0 and the unnamed opcodes do nothing when code carries them.
TEST(Instruction, NopChangesNothing) {
  ScriptFixture fixture;
  EXPECT_EQ(runCase({"nop", "nop\n mov u32 [g:256], u8 3\n nop", 256, 3}, fixture), 3u);
}

}  // namespace

}  // namespace script_instruction_test
