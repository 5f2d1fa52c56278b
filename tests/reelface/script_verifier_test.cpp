// Scripts the client refuses before they run, each with its reason; and
// the assembler's own refusals of text that is no script.

#include <gtest/gtest.h>

#include "scriptTestSupport.h"
#include "scriptVerifier.h"

namespace script_verifier_test {

using namespace reelfaceNS;

namespace {

// The fill pushes four items of four bytes, so the globals occupy offsets 256 to 271. The bounds
// cases below depend on that size: changing it moves the edge that g:268 and g:270 probe.
constexpr char kGlobals[] = ".function 0\n    pushfill 4 4 0\n    ret\n.end\n";

struct Refusal {
  char const* name;
  char const* text;    // added after function 0, which lays out 16 bytes of globals
  char const* reason;  // a fragment of the verifier's message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace; a
// failing case is then shown by its name instead of its raw bytes.
void PrintTo(Refusal const& c, std::ostream* out) { *out << c.name; }

class Verifier : public ::testing::TestWithParam<Refusal> {};

// Each text must get through the assembler, or the case would never reach the verifier.
TEST_P(Verifier, RefusesTheScript) {
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(assembleScript(std::string(kGlobals) + GetParam().text, image, error)) << error;
  auto fault = verifyScript(image);
  // This has to be an ASSERT, because the next line dereferences the fault.
  ASSERT_TRUE(fault.has_value());
  EXPECT_NE(fault->find(GetParam().reason), std::string::npos) << *fault;
  // The runtime refuses it as a whole, with the same reason.
  ScriptFixture fixture;
  // The image is serialised again because the runtime loads bytes, not a parsed image.
  EXPECT_FALSE(fixture.runtime.loadScript(writeScriptImage(image)));
  EXPECT_NE(fixture.runtime.lastError().find(GetParam().reason), std::string::npos);
  // Function 0 is well formed in most cases, yet it must not stay defined either, and no block of
  // globals may be left behind.
  EXPECT_EQ(fixture.runtime.rtFindFunction(0), nullptr);
  EXPECT_EQ(fixture.runtime.globalBlock(), nullptr);
}

// Raw db bytes spell out the encodings under test: the repeat flag is the top bit, so 0x9E is
// opcode 0x1E with it set. The u32 at g:270 would end at 274, past the globals' end at 272. The
// inc before jmp @1 takes six bytes, so offset 1 lies inside it. For huge_globals, one fill is
// 32767 * 4 = 131068 bytes; eight come to 1048544, still under the bound of 1048576, and the ninth
// passes it.
INSTANTIATE_TEST_SUITE_P(Faults, Verifier, ::testing::Values(
    Refusal{"invalid_mode", ".function 1\n db 6, 3, 0\n ret\n.end", "invalid operand mode 0x3"},
    Refusal{"indirect_without_memory", ".function 1\n db 6, 0x24, 0, 1, 0, 0\n ret\n.end", "invalid operand mode 0x24"},
    Refusal{"immediate_destination", ".function 1\n db 6, 4, 1, 0, 0, 0\n ret\n.end", "immediate"},
    Refusal{"repeat_on_a_jump", ".function 1\n db 0x9E, 0, 0, 0, 0\n ret\n.end", "cannot carry the repeat bit"},
    Refusal{"truncated_instruction", ".function 1\n ret\n db 1, 0x14\n.end", "runs past the end"},
    Refusal{"jump_outside", ".function 1\n jmp @100\n ret\n.end", "outside the function"},
    Refusal{"jump_into_an_instruction", ".function 1\n inc u32 [g:256]\n jmp @1\n.end", "not an instruction"},
    Refusal{"null_reference", ".function 1\n inc u32 [0]\n ret\n.end", "null reference"},
    Refusal{"past_the_globals", ".function 1\n inc u32 [g:270]\n ret\n.end", "outside the globals"},
    Refusal{"before_the_globals", ".function 1\n inc u32 [g:-4]\n ret\n.end", "outside the globals"},
    Refusal{"below_a_run_stack", ".function 1\n inc u32 [f1:-16388]\n ret\n.end", "outside a run's stack"},
    Refusal{"indirect_locator_before_the_globals", ".function 1\n inc u32 [[g:-4]]\n ret\n.end", "locator"},
    Refusal{"indirect_locator_below_a_run_stack", ".function 1\n inc u32 [[f1:-16385]]\n ret\n.end", "locator"},
    Refusal{"undefined_function_data", ".function 1\n inc u32 [f9:0]\n ret\n.end", "does not define"},
    Refusal{"past_a_run_stack", ".function 1\n inc u32 [f1:16382]\n ret\n.end", "outside a run's stack"},
    Refusal{"indirect_locator_outside", ".function 1\n inc u32 [[g:270]]\n ret\n.end", "locator"},
    Refusal{"client_native_244", ".function 1\n call client.244\n ret\n.end", "client native 244"},
    Refusal{"calls_the_initialiser", ".function 1\n call 0\n ret\n.end", "initialiser again"},
    Refusal{"event_bound_to_the_initialiser", ".bind 14 2 0\n", "no event function"},
    Refusal{"saves_too_many", ".function 1\n saveargs 63\n ret\n.end", "more than 62"},
    Refusal{"negative_data_count", ".function 1\n pushfill -1 4 0\n ret\n.end", "negative data count"},
    Refusal{"repeat_count_out_of_place", ".function 1\n pushfill 1 4 0\n nop\n db 0xAC, 4, 0, 0, 0, 0\n ret\n.end",
            "does not follow"},
    Refusal{"repeat_count_jumped_to",
            ".function 1\n pushfill 1 4 0\nagain:\n pushfill* 4 0\n jmp again\n.end", "jump target"},
    Refusal{"initialiser_allocates_in_a_loop",
            ".function 2\n ret\n.end\n.function 0\nagain:\n push u32 0\n jmp again\n.end", "inside a loop"},
    Refusal{"huge_globals", ".function 0\n pushfill 32767 4 0\n pushfill* 4 0\n pushfill* 4 0\n pushfill* 4 0\n"
                            " pushfill* 4 0\n pushfill* 4 0\n pushfill* 4 0\n pushfill* 4 0\n pushfill* 4 0\n ret\n.end",
            "more than 1048576 bytes"}),
    [](auto const& info) { return std::string(info.param.name); });

// Several lines sit just inside a limit that a refusal case crosses. The u32 at g:268 ends exactly
// at 272, client.243 is one below the refused 244, and an undefined function may be spawned
// although its data may not be referenced. Raising a limit means moving both sides.
TEST(Verifier, AcceptsWhatAHonestScriptDoes) {
  ScriptImage image;
  std::string error;
  ASSERT_TRUE(assembleScript(std::string(kGlobals) + R"(
.bind 2 168 1
.function 1
    push u32 [arg:1]
    cmp u32 [f1:0], u8 3
    jlt small
    call 2
small:
    mov u32 [g:268], u32 [[g:256]]      ; a locator inside the globals
    call rtTrace
    call client.243
    spawn 77                            ; not defined: does nothing at run time
    pop 4
    ret
.end
.function 2
    pushdata 1 "ab\0"
    pushdata* 1 "cd\0"
    inc u32 [f1:0]                      ; the caller's data
    pop 6
    ret
.end
)", image, error)) << error;
  auto fault = verifyScript(image);
  // The message is streamed only when the expectation fails, so an empty fault is not
  // dereferenced.
  EXPECT_FALSE(fault.has_value()) << *fault;
}

// The text is assembled alone, without the globals in front, so line numbers in the expected
// errors count from its own first line.
struct BadText {
  char const* name;
  char const* text;
  char const* error;
};
void PrintTo(BadText const& c, std::ostream* out) { *out << c.name; }

class AssemblerErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(AssemblerErrors, SayWhereAndWhy) {
  ScriptImage image;
  std::string error;
  // The call has to fail by itself here; the verifier is not involved.
  EXPECT_FALSE(assembleScript(GetParam().text, image, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The value 256 is one more than a u8 can hold. In repeated_data_size the first pushdata sets an
// item size of two bytes, which the repeated form must match, so its three bytes are refused.
INSTANTIATE_TEST_SUITE_P(Table, AssemblerErrors, ::testing::Values(
    BadText{"unknown_instruction", ".function 1\n frob\n.end", "line 2: unknown instruction frob"},
    BadText{"missing_end", ".function 1\n ret", "has no .end"},
    BadText{"undefined_label", ".function 1\n jmp nowhere\n ret\n.end", "line 2: the label nowhere is not defined"},
    BadText{"duplicate_label", ".function 1\nx:\nx:\n.end", "defined twice"},
    BadText{"bad_type", ".function 1\n inc u24 [g:256]\n.end", "not an operand type"},
    BadText{"immediate_out_of_range", ".function 1\n mov u32 [g:256], u8 256\n.end", "out of range"},
    BadText{"bad_reference", ".function 1\n inc u32 [h:4]\n.end", "names no block"},
    BadText{"unknown_native", ".function 1\n call rtNothing\n.end", "neither a function id nor a native"},
    BadText{"repeat_not_allowed", ".function 1\n jmp* x\n.end", "cannot repeat"},
    BadText{"repeated_data_size", ".function 1\n pushdata 1 \"ab\"\n pushdata* 1 \"abc\"\n.end", "3 given"},
    BadText{"instruction_outside", "ret", "outside a function"},
    BadText{"unterminated_string", ".symbol 1 \"abc", "closing quote"}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace script_verifier_test
