// The runtime natives: results, traces, the formatter, and references that
// point where they must not.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../reelhost/testFolder.h"
#include "../trelvin/app_fixture.h"
#include "scriptTestSupport.h"

namespace script_natives_test {

using namespace reelfaceNS;

namespace {

// Globals from g:256: "abc" (256), "abd" (260), "b" (264), "a" (266), ""
// (268), "file.c" (269), "../secret" (276), a 16-byte buffer (286..301)
// holding "xy", "%5d|%-3s|%%" (302) and, last, "ab" (314).
constexpr char kData[] = R"(
.function 0
    pushdata 1 "abc\0"
    pushdata 1 "abd\0"
    pushdata 1 "b\0"
    pushdata 1 "a\0"
    pushdata 1 "\0"
    pushdata 1 "file.c\0"
    pushdata 1 "../secret\0"
    pushdata 1 "xy\0"
    pushfill 13 1 0
    pushdata 1 "%5d|%-3s|%%\0"
    pushdata 1 "ab\0"
    ret
.end
)";
// Each offset is the one before plus that string's length and its zero byte: "file.c" takes 7
// bytes from 269, so the next string starts at 276. A string added or resized in the block shifts
// the offsets after it. "ab" has to stay last, because the cases that write to kAb + 1 count on
// just two bytes, 315 and 316, being left before the block ends.
constexpr uint32_t kAbc = 256, kAbd = 260, kB = 264, kA = 266, kEmpty = 268, kFile = 269, kClimb = 276,
                   kBuffer = 286, kFormat = 302, kAb = 314;

// Word 63 works both ways: it carries the argument count in and the result out. A native that sets
// no result leaves the count there, so a case whose expected result equals its number of
// arguments, such as str_copy_too_long with 2, expects word 63 untouched.
struct NativeCase {
  // The lambda at the end of the table turns this into the test's name, so it must be unique
  // within the table and hold only letters, digits and underscores.
  char const* name;
  char const* native;
  std::vector<uint32_t> args;  // words 1, 2, ...; word 63 gets their count
  uint32_t result;             // word 63 afterwards
  char const* trace;           // a fragment of a trace line, or ""
  // Checked in every case: "xy" states that the native left the buffer as function 0 laid it out.
  char const* buffer;          // the buffer's string afterwards
};
// GoogleTest finds this by argument-dependent lookup; without it, a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(NativeCase const& c, std::ostream* out) { *out << c.name; }

class RuntimeNatives : public ::testing::TestWithParam<NativeCase> {};

TEST_P(RuntimeNatives, LeaveTheirResult) {
  auto const& c = GetParam();
  ScriptFixture fixture;
  // Loading has to come first, since the arguments below refer to globals that must already be
  // laid out. A script that fails to load ends the test here.
  ASSERT_TRUE(fixture.load(std::string(kData) + ".function 1\n    call " + c.native + "\n    ret\n.end\n"))
      << fixture.runtime.lastError();
  // Argument i goes into word i + 1. The words are set from outside before the start, and function
  // 1 does nothing but call the native, which therefore finds them as they were written.
  for (size_t i = 0; i < c.args.size(); ++i) fixture.runtime.setArg(static_cast<uint32_t>(i + 1), c.args[i]);
  fixture.runtime.setArg(63, static_cast<uint32_t>(c.args.size()));
  EXPECT_EQ(fixture.runtime.rtStartFunction(1), kExecCompleted);
  EXPECT_EQ(fixture.runtime.arg(63), c.result);
  if (*c.trace) { EXPECT_TRUE(fixture.traced(c.trace)) << fixture.allTraces(); }
  // Global offsets count from the start of the block, with the 64 argument words in bytes 0 to
  // 255, so kBuffer indexes the bytes directly. The string is read up to its first zero byte.
  auto const* block = fixture.runtime.globalBlock();
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(block->bytes.get() + kBuffer)), c.buffer);
}

// Words are unsigned, so -1 is expected as 0xFFFFFFFF.
uint32_t const kMinus1 = static_cast<uint32_t>(-1);

// The format case yields 11 characters: 5 for the padded 42, a bar, 3 for the padded "ab", a bar
// and a percent sign. Written to kAb + 1, only one character and the terminator fit, hence the
// length 1. The fill value 0x141 counts by its low byte 0x41, an "A". Copying 4 bytes of "file.c"
// reads back as "file" because the rest of the buffer is zero. The first draw is a fixed number,
// so each new runtime must start its generator in the same state.
INSTANTIATE_TEST_SUITE_P(Table, RuntimeNatives, ::testing::Values(
    NativeCase{"trace", "rtTrace", {kMinus1}, 1, "RT Trace: -1", "xy"},
    NativeCase{"str_compare_less", "rtStrCompare", {kAbc, kAbd}, kMinus1, "", "xy"},
    NativeCase{"str_compare_greater", "rtStrCompare", {kB, kA}, 1, "", "xy"},
    NativeCase{"str_compare_empty", "rtStrCompare", {kEmpty, kEmpty}, 0, "", "xy"},
    NativeCase{"str_length", "rtStrLength", {kAbc}, 3, "", "xy"},
    NativeCase{"str_copy", "rtStrCopy", {kBuffer, kAbd}, kBuffer, "", "abd"},
    NativeCase{"str_append", "rtStrAppend", {kBuffer, kAbc}, kBuffer, "", "xyabc"},
    NativeCase{"str_copy_too_long", "rtStrCopy", {kAb + 1, kAbc}, 2, "outside the script's memory", "xy"},
    NativeCase{"mem_compare", "rtMemCompare", {kAbc, kAbd, 3}, kMinus1, "", "xy"},
    NativeCase{"mem_compare_prefix", "rtMemCompare", {kAbc, kAbd, 2}, 0, "", "xy"},
    NativeCase{"mem_copy", "rtMemCopy", {kBuffer, kFile, 4}, kBuffer, "", "file"},
    NativeCase{"mem_copy_past_block", "rtMemCopy", {kBuffer, kFile, 5000}, 3, "outside the script's memory", "xy"},
    NativeCase{"mem_fill", "rtMemFill", {kBuffer, 0x141, 3}, kBuffer, "", "AAA"},
    NativeCase{"mem_fill_null", "rtMemFill", {0, 0x41, 3}, 3, "outside the script's memory", "xy"},
    NativeCase{"random_of_zero", "rtRandom", {0}, 0, "", "xy"},
    NativeCase{"random_first_draw", "rtRandom", {32768}, 41, "", "xy"},
    NativeCase{"assert_fails", "rtAssert", {kFile, 12, 0}, 3, "file.c(12) : Assertion failed.", "xy"},
    NativeCase{"system_refused", "rtSystem", {kAbc}, kMinus1, "may not run commands", "xy"},
    NativeCase{"file_exists_refuses_climbing", "rtFileExists", {kClimb}, 0, "refused a path", "xy"},
    NativeCase{"file_remove_refuses_climbing", "rtFileRemove", {kClimb}, 1, "refused a path", "xy"},
    NativeCase{"format", "rtFormat", {kBuffer, kFormat, 42, kAb}, 11, "", "   42|ab |%"},
    NativeCase{"trace_format_length", "rtTraceFormatLength", {kFormat, 42, kAb}, 11, "   42|ab |%", "xy"},
    NativeCase{"format_is_cut_to_its_buffer", "rtFormat", {kAb + 1, kFormat, 123456, kAbc}, 1, "was cut", "xy"}),
    [](auto const& info) { return std::string(info.param.name); });

// The formatter's own rules: each case is traced through rtTraceFormat.
struct FormatCase {
  char const* name;
  char const* format;
  std::vector<uint32_t> values;
  // The format itself counts too: two values make 3. The formatter learns from this how many
  // values it may take.
  uint32_t count;  // word 63
  // A std::string, as the bounded width case builds its 4095 blanks at run time.
  std::string text;
  // The message that follows the format in an error line; "" demands that there is no error line
  // at all.
  char const* report;
};
void PrintTo(FormatCase const& c, std::ostream* out) { *out << c.name; }

class Formatter : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatter, FormatsLikeSprintf) {
  auto const& c = GetParam();
  ScriptFixture fixture;
  // The format is pasted between quotes into the script's source, so it may hold no quote or
  // backslash of its own. The doubled backslash hands the script assembler its own \0 escape
  // instead of ending the C++ string.
  std::string text = std::string(".function 0\n    pushdata 1 \"") + c.format + "\\0\"\n    pushdata 1 \"ab\\0\"\n    ret\n.end\n" +
                     ".function 1\n    call rtTraceFormat\n    ret\n.end\n";
  ASSERT_TRUE(fixture.load(text)) << fixture.runtime.lastError();
  // The format is the first thing function 0 pushes, so it lies at g:256. Its values follow from
  // word 2 on.
  fixture.runtime.setArg(1, 256);
  for (size_t i = 0; i < c.values.size(); ++i) fixture.runtime.setArg(static_cast<uint32_t>(i + 2), c.values[i]);
  fixture.runtime.setArg(63, c.count);
  fixture.runtime.rtStartFunction(1);
  // Without a trace, back() below would be undefined, so the test stops here.
  ASSERT_FALSE(fixture.traces.empty());
  // The formatted text has to be the last line, after any error report.
  EXPECT_EQ(fixture.traces.back(), c.text);
  int reports = 0;
  // Counting the lines, rather than only looking for one, also catches a report given twice or one
  // that no case expects.
  for (auto const& line : fixture.traces) reports += line.starts_with("Error in ") ? 1 : 0;
  if (*c.report) {
    EXPECT_EQ(reports, 1) << fixture.allTraces();
    EXPECT_TRUE(fixture.traced(std::string("Error in ") + c.format + " : " + c.report)) << fixture.allTraces();
  } else {
    EXPECT_EQ(reports, 0) << fixture.allTraces();
  }
}

// The string "ab" follows the format in the globals.
uint32_t abAfter(char const* format) { return 256 + static_cast<uint32_t>(std::string(format).size()) + 1; }

// abAfter gives the reference to "ab": "%.1s" has 4 characters, so it is 256 + 4 + 1 = 261. In
// too_many the count 2 covers the format and one value, so the second %d prints 0 and is reported.
// An unsupported specifier is copied out as it stands. A value under %f is converted as an
// integer, 3 to 3.0, not taken as the bits of a float. The huge width stops at 4095 characters,
// which cuts off the digit itself.
INSTANTIATE_TEST_SUITE_P(Table, Formatter, ::testing::Values(
    FormatCase{"mixed", "%5d|%-3s|%%", {42, abAfter("%5d|%-3s|%%")}, 3, "   42|ab |%", ""},
    FormatCase{"too_many", "%d %d", {7}, 2, "7 0", "Too many format specifiers"},
    FormatCase{"redundant_flag", "%--3d|", {5}, 2, "5  |", "Redundant format specifier"},
    FormatCase{"unsupported_length", "%ld", {5}, 2, "%ld", "Unsupported format specifier"},
    FormatCase{"hex_and_char", "%x %X %c %o %u", {255, 255, 65, 8, 0xFFFFFFFF}, 6, "ff FF A 10 4294967295", ""},
    FormatCase{"zero_padding", "%05d", {static_cast<uint32_t>(-42)}, 2, "-0042", ""},
    FormatCase{"precision_of_string", "%.1s", {abAfter("%.1s")}, 2, "a", ""},
    FormatCase{"bad_string_reference", "%s", {0x7FFF0000}, 2, "(null)", ""},
    FormatCase{"integer_as_float", "%.1f", {3}, 2, "3.0", ""},
    FormatCase{"huge_width_is_bounded", "%99999999d", {1}, 2, std::string(4095, ' '), ""}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace

// The file natives reach the machine's own files only, in its folders: names
// in any case, in the user's and the installation's folder, though only the
// user's files may be removed; never a group-mate's file in the folder they
// share, a file of no machine, a name in a sub-folder, one that is absolute,
// climbs with "..", holds a character that is no plain name's, or leads out
// through a link, and nothing at all before a machine is set up.
struct FileCase {
  char const* name;
  char const* native;
  std::string file;     // the name the script gives; "@" stands for the test's folder
  // The natives answer in opposite senses: rtFileExists gives 1 for a file it found, while
  // rtFileRemove gives 0 for a file it removed and 1 for a failure.
  uint32_t result;
  // Either "" or one of the three constants below, as the test compares it with each of them.
  char const* refusal;  // what a trace says of a refusal, or ""
  // Relative to the test's folder, unlike the name given to the script, which is relative to the
  // machine's folders. The same holds for the next field.
  char const* kept;     // a file that must still be there, or ""
  char const* gone;     // a file that must be gone, or ""
};
void PrintTo(FileCase const& c, std::ostream* out) { *out << c.name; }

// Fragments of trace lines. None may be contained in another, or the test would see two reasons
// where one was given.
constexpr char kOutside[] = "refused a path outside the machine's folder";
constexpr char kNotOwn[] = "refused a file that is not its machine's own";
constexpr char kNotPlain[] = "refused a file name with a character other than";

// Machine n1001 on the framework's files, as the client opens them; its
// group-mate n1002 shares its folder.
class ScriptFolders : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    namespace fs = std::filesystem;
    // The names that must be refused mostly exist on disk, so that a refusal can't be confused
    // with a missing file. The script n1001.qcb lies in both folders, which lets a test remove one
    // copy and look for the other. The \x01 escape ends at the dot, since a dot is no hex digit.
    for (char const* file : {"user/grp/n1001.qcb", "user/grp/N1001Reels.WAV", "user/grp/n10018.sui",
                             "user/grp/sub/n1001.qcb", "install/grp/n10011.sui", "user/grp/n1002.qcb",
                             "user/grp/n10028.sui", "user/grp/n1002reels.wav", "user/grp/notes.txt",
                             "outside/secret.txt", "user/other/n1002.qcb", "install/grp/n1001.qcb",
                             "user/grp/n1001\n.qcb", "user/grp/n1001=1.qcb", "user/grp/n1001\x01.qcb",
                             "user/grp/n1001 1.qcb"}) {
      // An ofstream creates no folders, so the parent has to be there first. The stream is a
      // temporary and closes at the end of its statement, with the file written.
      fs::create_directories(path(file).parent_path());
      std::ofstream(path(file)) << "x";
    }
    // Named like one of the machine's files but a folder, so only a check of the file type can
    // tell that it doesn't count.
    fs::create_directories(path("user/grp/n1001.d"));
    // A link's target is resolved from the folder holding the link: from user/grp, two steps up is
    // the test's folder. This link bears the machine's own code, so its name alone gives no ground
    // to refuse it.
    fs::create_symlink("../../outside/secret.txt", path("user/grp/n1001.txt"));
    // Leads to the test's folder itself, so "up/outside/secret.txt" reaches the file outside
    // without any "..".
    fs::create_symlink("../..", path("user/grp/up"));
    // Stays within the machine's folder, yet names through it are to be refused like those in any
    // sub-folder.
    fs::create_symlink("sub", path("user/grp/inner"));
    fixture.emplace();
    // Function 0 reserves 256 zeroed bytes at g:256 for the file name that call() writes. A
    // failure here is fatal, and GoogleTest then skips the test body.
    ASSERT_TRUE(fixture->load(".function 0\n pushfill 256 1 0\n ret\n.end\n"
                             ".function 1\n call rtFileExists\n ret\n.end\n"
                             ".function 2\n call rtFileRemove\n ret\n.end\n"));
    fixture->runtime.setFileFolders({path("user/grp").string(), path("install/grp").string()});
    fixture->runtime.setFileOwner("n1001");
  }
  std::filesystem::path path(std::string const& relative) const { return folder.path() / relative; }
  // The native's result for the name.
  uint32_t call(char const* native, std::string name) {
    // The table is built before any test's folder exists, so an absolute name is completed only
    // here: "@/outside/secret.txt" becomes the folder's path followed by "/outside/secret.txt".
    if (name.starts_with('@')) name = folder.path().string() + name.substr(1);
    auto buffer = fixture->runtime.rtResolveRef(256);
    // Copies the terminating zero too, so that a shorter name isn't followed by the rest of an
    // earlier one. The name, with the folder's path where "@" was used, must stay below 256
    // characters.
    std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
    fixture->runtime.setArg(1, 256);
    // Set anew for each call, because the previous one left its result in this word.
    fixture->runtime.setArg(63, 1);
    // The std::string makes this a comparison of text, not of pointers. Any name but rtFileExists
    // runs the remove.
    EXPECT_EQ(fixture->runtime.rtStartFunction(std::string(native) == "rtFileExists" ? 1 : 2), kExecCompleted);
    return fixture->runtime.arg(63);
  }

  // Undoes SetUp in reverse: the runtime goes before the application that was set up ahead of it.
  void TearDown() override {
    fixture.reset();
    AppTest::TearDown();
  }

  TestFolder folder;
  std::optional<ScriptFixture> fixture;
};

// The parameter comes in through a second base, so that the plain tests below can use
// ScriptFolders without one.
class ScriptFiles : public ScriptFolders, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ScriptFiles, ReachTheMachinesOwnFilesOnly) {
  FileCase const& c = GetParam();
  EXPECT_EQ(call(c.native, c.file), c.result);
  // Each reason must be traced exactly when the case names it, so a name refused on the wrong
  // ground fails as well. The string_view compares the text, and "" matches none of the three.
  for (char const* refusal : {kOutside, kNotOwn, kNotPlain})
    EXPECT_EQ(fixture->traced(refusal), refusal == std::string_view(c.refusal)) << refusal << "\n" << fixture->allTraces();
  if (*c.kept) { EXPECT_TRUE(std::filesystem::exists(path(c.kept))) << c.kept; }
  if (*c.gone) { EXPECT_FALSE(std::filesystem::exists(path(c.gone))) << c.gone; }
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptFiles, ::testing::Values(
    FileCase{"own_script", "rtFileExists", "n1001.qcb", 1, "", "", ""},
    FileCase{"any_case", "rtFileExists", "N1001.QCB", 1, "", "", ""},
    FileCase{"own_art", "rtFileExists", "n10018.sui", 1, "", "", ""},
    FileCase{"own_sound", "rtFileExists", "n1001reels.wav", 1, "", "", ""},
    FileCase{"installed_folder", "rtFileExists", "n10011.sui", 1, "", "", ""},
    FileCase{"missing", "rtFileExists", "n10016.sui", 0, "", "", ""},
    FileCase{"a_folder_is_no_file", "rtFileExists", "n1001.d", 0, "", "", ""},
    FileCase{"group_mates_script", "rtFileExists", "n1002.qcb", 0, kNotOwn, "", ""},
    FileCase{"group_mates_art", "rtFileExists", "N10028.SUI", 0, kNotOwn, "", ""},
    FileCase{"group_mates_sound", "rtFileExists", "n1002reels.wav", 0, kNotOwn, "", ""},
    FileCase{"a_longer_number", "rtFileExists", "n10012.qcb", 0, kNotOwn, "", ""},
    FileCase{"no_machines_file", "rtFileExists", "notes.txt", 0, kNotOwn, "", ""},
    FileCase{"sub_folder", "rtFileExists", "sub/n1001.qcb", 0, kOutside, "", ""},
    FileCase{"link_inside", "rtFileExists", "inner/n1001.qcb", 0, kOutside, "", ""},
    FileCase{"link_out", "rtFileExists", "n1001.txt", 0, kOutside, "", ""},
    FileCase{"folder_link_out", "rtFileExists", "up/outside/secret.txt", 0, kOutside, "", ""},
    FileCase{"climbing", "rtFileExists", "../other/n1002.qcb", 0, kOutside, "", ""},
    FileCase{"absolute", "rtFileExists", "@/outside/secret.txt", 0, kOutside, "", ""},
    FileCase{"remove_own", "rtFileRemove", "n1001.qcb", 0, "", "", "user/grp/n1001.qcb"},
    FileCase{"remove_installed", "rtFileRemove", "N10011.SUI", 1, "", "install/grp/n10011.sui", ""},
    FileCase{"remove_missing", "rtFileRemove", "n10016.sui", 1, "", "", ""},
    FileCase{"remove_group_mates_script", "rtFileRemove", "n1002.qcb", 1, kNotOwn, "user/grp/n1002.qcb", ""},
    FileCase{"remove_group_mates_art", "rtFileRemove", "n10028.sui", 1, kNotOwn, "user/grp/n10028.sui", ""},
    FileCase{"remove_no_machines_file", "rtFileRemove", "notes.txt", 1, kNotOwn, "user/grp/notes.txt", ""},
    FileCase{"remove_through_link", "rtFileRemove", "n1001.txt", 1, kOutside, "outside/secret.txt", ""},
    FileCase{"remove_through_folder_link", "rtFileRemove", "up/user/other/n1002.qcb", 1, kOutside, "user/other/n1002.qcb", ""},
    FileCase{"remove_absolute", "rtFileRemove", "@/outside/secret.txt", 1, kOutside, "outside/secret.txt", ""},
    FileCase{"line_break", "rtFileExists", "n1001\n.qcb", 0, kNotPlain, "", ""},
    FileCase{"equals_sign", "rtFileExists", "n1001=1.qcb", 0, kNotPlain, "", ""},
    FileCase{"control_character", "rtFileExists", "n1001\x01.qcb", 0, kNotPlain, "", ""},
    FileCase{"blank", "rtFileExists", "n1001 1.qcb", 0, kNotPlain, "", ""},
    FileCase{"remove_blank", "rtFileRemove", "n1001 1.qcb", 1, kNotPlain, "user/grp/n1001 1.qcb", ""},
    FileCase{"slash", "rtFileRemove", "n1001.d/../n1001.qcb", 1, kOutside, "user/grp/n1001.qcb", ""},
    FileCase{"dot_dot", "rtFileRemove", "..", 1, kOutside, "", ""}),
    [](auto const& info) { return std::string(info.param.name); });

// The second remove of the machine's script finds only the installation's
// copy, which every player of the installation shares: it stays.
TEST_F(ScriptFolders, ARemoveNeverReachesTheInstallationsFolder) {
  EXPECT_EQ(call("rtFileRemove", "n1001.qcb"), 0u);
  EXPECT_EQ(call("rtFileRemove", "n1001.qcb"), 1u);
  // The lookup covers both folders, so the script is still found after the user's copy has gone.
  EXPECT_EQ(call("rtFileExists", "n1001.qcb"), 1u);
  EXPECT_FALSE(std::filesystem::exists(path("user/grp/n1001.qcb")));
  EXPECT_TRUE(std::filesystem::exists(path("install/grp/n1001.qcb")));
}

TEST_F(ScriptFolders, NothingIsReachableBeforeAMachineIsSetUp) {
  // With no folders there is nowhere to look, and the remove must fail with a message of its own,
  // although the owner is still set.
  fixture->runtime.setFileFolders({});
  EXPECT_EQ(call("rtFileRemove", "n1001.qcb"), 1u);
  EXPECT_TRUE(fixture->traced("no machine is set up")) << fixture->allTraces();
  // A folder without a machine's code: no file is the script's.
  fixture->runtime.setFileFolders({path("user/grp").string()});
  // The folder is known again and holds the file, so the refusal now has to come from the
  // ownership check alone.
  fixture->runtime.setFileOwner("");
  EXPECT_EQ(call("rtFileRemove", "n1001.qcb"), 1u);
  EXPECT_TRUE(fixture->traced(kNotOwn)) << fixture->allTraces();
  EXPECT_TRUE(std::filesystem::exists(path("user/grp/n1001.qcb")));
}

}  // namespace script_natives_test
