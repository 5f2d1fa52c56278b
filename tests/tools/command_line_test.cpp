// The command-line tools as a user starts them: a home folder of their own,
// no test settings in the environment, a working folder to run in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "programRun.h"
#include "testPaths.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using Outcome = kestovarTests::ProgramOutcome;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tools-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    fs::create_directory(home());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path home() const { return root_ / "home"; }
  fs::path work() const { return root_; }

  // Runs the program in the working folder with HOME as the only user
  // setting and the headless backend.
  Outcome run(std::vector<std::string> args) const {
    return kestovarTests::runProgram({std::move(args),
                                      {"HOME=" + home().string(), "KESTOVAR_BACKEND=headless", "PATH=/usr/bin:/bin"},
                                      work(),
                                      std::chrono::seconds(120)});
  }

  // Everything below the home folder, for messages.
  std::string homeContents() const {
    std::string listing;
    for (auto const& entry : fs::recursive_directory_iterator(home())) listing += entry.path().string() + "\n";
    return listing;
  }

 private:
  fs::path root_;
};

}  // namespace

TEST_F(CommandLine, ReelclientTakesAUserRootRelativeToTheWorkingFolder) {
  Outcome outcome = run({REELCLIENT_PATH, "--spins", "2", "--seed", "3", "--user-root", "players"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("spins=2\n"), std::string::npos) << outcome.output;
  EXPECT_TRUE(fs::exists(work() / "players/.local/share/Kestovar/reeldata/vantrelslots.db"));
  // The client keeps no preferences, so it makes no preference folder.
  EXPECT_FALSE(fs::exists(work() / "players/.config"));
  EXPECT_TRUE(fs::is_empty(home())) << homeContents();
}

// A tool that reads, lists or writes only what it is given leaves the
// user's folders as they were, and reports a failure with a message and a
// non-zero status.
TEST_F(CommandLine, ArchiveToolLeavesTheHomeFolderAlone) {
  std::ofstream(work() / "data.bin") << "some data";
  std::ofstream(work() / "items.txt") << "data data.bin 19\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  Case const cases[] = {
      {{SUITCASE_TOOL_PATH, "pack", "items.txt", "out.sui"}, 0, ""},
      {{SUITCASE_TOOL_PATH, "list", "out.sui"}, 0, "1 entries"},
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "0", "back.bin"}, 0, ""},
      {{SUITCASE_TOOL_PATH, "list", "missing.sui"}, 1, "suitcase-tool: "},
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "7", "none.bin"}, 1, "there is no entry 7: the archive holds 1"},
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "x1", "none.bin"}, 2, "the index \"x1\" is not a number"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
    EXPECT_TRUE(fs::is_empty(home())) << homeContents();
  }
  EXPECT_TRUE(fs::exists(work() / "back.bin"));
}

// A manifest that fails half-way leaves the archive it was to replace as it
// was, and no partly written file beside it.
TEST_F(CommandLine, AFailedPackLeavesNoPartialArchive) {
  std::ofstream(work() / "data.bin") << "some data";
  std::ofstream(work() / "good.txt") << "data data.bin 19\n";
  ASSERT_EQ(run({SUITCASE_TOOL_PATH, "pack", "good.txt", "out.sui"}).status, 0);
  auto const packed = fs::file_size(work() / "out.sui");
  char const* const broken[] = {"data data.bin 19\npicture32 missing.png\n", "picture32 solid:0x4:FF000000\n"};
  for (char const* manifest : broken) {
    SCOPED_TRACE(manifest);
    std::ofstream(work() / "bad.txt") << manifest;
    for (char const* archive : {"out.sui", "new.sui"}) {
      Outcome outcome = run({SUITCASE_TOOL_PATH, "pack", "bad.txt", archive});
      EXPECT_EQ(outcome.status, 1) << outcome.output;
    }
    EXPECT_EQ(fs::file_size(work() / "out.sui"), packed);
    EXPECT_FALSE(fs::exists(work() / "new.sui"));
    EXPECT_FALSE(fs::exists(work() / "new.sui.partial"));
  }
}

// Every tool answers --help with its usage and status 0, and an option it
// does not know with its usage and status 2, writing no file either way.
TEST_F(CommandLine, EveryToolAnswersHelpAndRefusesUnknownOptions) {
  std::vector<std::string> tools;
  std::string list = COMMAND_LINE_TOOLS;
  for (size_t start = 0, end; (end = list.find('|', start)) != std::string::npos; start = end + 1)
    tools.push_back(list.substr(start, end - start));
  ASSERT_FALSE(tools.empty());
  for (std::string const& path : tools) {
    SCOPED_TRACE(path);
    Outcome help = run({path, "--help"});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
    Outcome unknown = run({path, "--frobnicate", "a", "b", "c"});
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("usage: "), std::string::npos) << unknown.output;
  }
  EXPECT_TRUE(fs::is_empty(home())) << homeContents();
  std::vector<fs::path> written;
  for (auto const& entry : fs::directory_iterator(work()))
    if (entry.path() != home()) written.push_back(entry.path());
  EXPECT_TRUE(written.empty()) << written.front();
}

// The theme generator takes its archives relative to the folder it was
// started in, and writes nothing but its output.
TEST_F(CommandLine, ThemeGeneratorTakesRelativePaths) {
  fs::copy_file(THEME_DESCRIPTION, work() / "theme.txt");
  fs::copy_file(STANDARD_FONTS, work() / "fonts.sui");
  Outcome outcome = run({THEMEGEN_PATH, "theme.txt", "fonts.sui", "out.sui"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(fs::exists(work() / "out.sui"));
  EXPECT_TRUE(fs::is_empty(home())) << homeContents();
}

#ifdef SCRIPTASM_PATH
// The script assembler says where a text is wrong and what a script it
// checked holds.
TEST_F(CommandLine, ScriptAssemblerSaysWhereAndWhat) {
  std::ofstream(work() / "good.qasm") << ".bind 2 168 1\n.function 0\n pushfill 2 4 0\n ret\n.end\n"
                                         ".function 1\n ret\n.end\n";
  std::ofstream(work() / "bad.qasm") << ".function 1\n nop\n jmp nowhere\n ret\n.end\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  Case const cases[] = {
      {{SCRIPTASM_PATH, "assemble", "good.qasm", "good.qcb"}, 0, ""},
      {{SCRIPTASM_PATH, "verify", "good.qcb"}, 0,
       "good.qcb: the client would load this script: 2 functions, 1 event binding, 8 bytes of globals\n"},
      {{SCRIPTASM_PATH, "assemble", "bad.qasm", "bad.qcb"}, 1, "bad.qasm: line 3: the label nowhere is not defined\n"},
      {{SCRIPTASM_PATH, "verify", "--unchecked", "good.qcb"}, 2, "usage: "},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
  }
  EXPECT_FALSE(fs::exists(work() / "bad.qcb"));
}

// A script cut short anywhere inside its functions is refused, as the
// client's loader refuses it; one cut inside its version trailer is
// reported damaged, and without the trailer it is whole.
TEST_F(CommandLine, ScriptAssemblerRefusesAScriptCutShort) {
  std::ofstream(work() / "whole.qasm") << ".bind 2 168 1\n.function 0\n pushfill 2 4 0\n ret\n.end\n"
                                          ".function 1\n mov u32 [g:256], u32 7\n ret\n.end\n.version 3\n";
  ASSERT_EQ(run({SCRIPTASM_PATH, "assemble", "whole.qasm", "whole.qcb"}).status, 0);
  std::ifstream in(work() / "whole.qcb", std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), {});
  size_t const functionsEnd = whole.size() - 8;  // the version trailer follows the functions
  for (size_t keep = 13; keep < functionsEnd; keep += 3) {
    std::ofstream(work() / "cut.qcb", std::ios::binary) << whole.substr(0, keep);
    Outcome outcome = run({SCRIPTASM_PATH, "verify", "cut.qcb"});
    EXPECT_EQ(outcome.status, 1) << keep << " bytes: " << outcome.output;
    EXPECT_NE(outcome.output.find("the file ends"), std::string::npos) << outcome.output;
  }
  for (size_t keep = functionsEnd + 1; keep < whole.size(); keep += 3) {
    std::ofstream(work() / "cut.qcb", std::ios::binary) << whole.substr(0, keep);
    Outcome outcome = run({SCRIPTASM_PATH, "verify", "cut.qcb"});
    EXPECT_EQ(outcome.status, 1) << keep << " bytes: " << outcome.output;
    EXPECT_NE(outcome.output.find("cut.qcb: damaged: the "), std::string::npos) << outcome.output;
  }
  std::ofstream(work() / "cut.qcb", std::ios::binary) << whole.substr(0, functionsEnd);
  Outcome untrailed = run({SCRIPTASM_PATH, "verify", "cut.qcb"});
  EXPECT_EQ(untrailed.status, 0) << untrailed.output;
  EXPECT_EQ(untrailed.output.find("version"), std::string::npos) << untrailed.output;
  Outcome trailed = run({SCRIPTASM_PATH, "verify", "whole.qcb"});
  EXPECT_NE(trailed.output.find(", version 3\n"), std::string::npos) << trailed.output;
}
#endif

#ifdef SCRIPTC_PATH
// The example of docs/game-client.md: a family script compiled as one machine of it, with
// the definitions the machine's own source gives; without them the
// compiler says which name is missing.
TEST_F(CommandLine, ScriptCompilerTakesTheMachinesDefinitions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  std::string const classic = std::string(FAMILY_SCRIPTS) + "/classic.qs";
  Case const cases[] = {
      {{SCRIPTC_PATH, "-D", "MACHINE_ID=1001", "-D", "LINE_BETS=0", classic, "out.qcb"}, 0, ""},
      {{SCRIPTC_PATH, classic, "out.qcb"}, 1, "unknown name"},
      {{SCRIPTC_PATH, "-D", "MACHINE_ID", classic, "out.qcb"}, 2, "usage: scriptc"},
      {{SCRIPTC_PATH, "-D", "if=1", classic, "out.qcb"}, 2, "usage: scriptc"},
      {{SCRIPTC_PATH, "-D", "MACHINE_ID=0x1F4A", "-D", "MACHINE_ID=2", classic, "out.qcb"}, 1,
       "MACHINE_ID is declared twice"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[1]);
    fs::remove(work() / "out.qcb");
    Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
    EXPECT_EQ(fs::exists(work() / "out.qcb"), c.status == 0);
  }
}
#endif

// The headless client plays the machine it is asked for and refuses what it
// cannot play before it plays anything; its options are checked as given.
TEST_F(CommandLine, ReelclientPlaysWhatIsAskedAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  Case const cases[] = {
      {{"--help"}, 0, "usage: reelclient"},
      {{"--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--machine", "abc"}, 2, "--machine takes a number"},
      {{"--machine", "12x"}, 2, "--machine takes a number"},
      {{"--bet"}, 2, "--bet needs a value"},
      {{"--bet", "-5"}, 2, "--bet takes a number from 1 to 2147483647, not '-5'"},
      {{"--friends", "51"}, 2, "--friends takes a number from 0 to 50, not '51'"},
      {{"--machine", "99999", "--spins", "1"}, 1, "machine 99999 is not in the game server's catalogue"},
      {{"--machine", "2001", "--spins", "2"}, 0, "machine=2001\n"},
      // The default lobby's one game holds every machine of the catalogue.
      {{"--lobby", "hallhost3", "--game", "0", "--machine", "4017", "--spins", "0"}, 0, "machine=4017\n"},
      {{"--lobby", "hallhost3", "--game", "1", "--spins", "0"}, 1, "the lobby offers no game 1"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args = {REELCLIENT_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.size() > 1) args.insert(args.end(), {"--seed", "3", "--user-root", "players"});
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
  }
}

// What a tool is told that it cannot take, it refuses at once, saying what
// is wrong and naming the file where a file is.
TEST_F(CommandLine, ToolsSayWhatIsWrongWithWhatTheyAreGiven) {
  std::ofstream(work() / "data.bin") << "some data";
  std::ofstream(work() / "items.txt") << "data data.bin 19\n";
  ASSERT_EQ(run({SUITCASE_TOOL_PATH, "pack", "items.txt", "out.sui"}).status, 0);
  fs::copy_file(THEME_DESCRIPTION, work() / "theme.txt");
  std::ofstream(work() / "damaged.sui") << "not an archive at all";
  std::ofstream(work() / "bad-line.txt") << "window = 0xFF2B2F36\n";
  // Three pictures: the archive cut after the first, and with the first
  // entry's size in the table of contents overwritten.
  std::ofstream(work() / "pictures.txt") << "picture16 solid:8x8:FF2060A0\npicture16 solid:9x9:FFA06020\n"
                                            "picture16 solid:7x7:FF20A060\n";
  ASSERT_EQ(run({SUITCASE_TOOL_PATH, "pack", "pictures.txt", "pictures.sui"}).status, 0);
  std::string archive = readAll(work() / "pictures.sui");
  // Where entry N's item starts: its table of contents entry's first word.
  auto itemOffset = [](std::string const& bytes, int entry) {
    size_t at = 10 + 12 * size_t(entry);
    return size_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16);
  };
  std::ofstream(work() / "cut.sui", std::ios::binary) << archive.substr(0, itemOffset(archive, 1));
  std::string sized = archive;
  sized.replace(10 + 8, 4, 4, '\xFF');  // entry 0: offset, type, alpha index, then width and height
  std::ofstream(work() / "sized.sui", std::ios::binary) << sized;
  std::string fonts = readAll(STANDARD_FONTS);
  // The theme's smallest font is standard font 8.
  std::ofstream(work() / "cut-fonts.sui", std::ios::binary) << fonts.substr(0, itemOffset(fonts, 8) + 20);
  struct Case {
    std::vector<std::string> args;
    int status;
    char const* output;
  };
  std::vector<Case> cases = {
      {{SUITCASE_TOOL_PATH, "extract", "out.sui", "-1", "none.bin"}, 2, "the index \"-1\" is invalid: entries count from 0"},
      {{SUITCASE_TOOL_PATH, "list", "cut.sui"}, 1, "cut.sui: 2 of 3 entries are damaged; the first, entry 1 lies outside"},
      {{SUITCASE_TOOL_PATH, "extract", "cut.sui", "2", "none.bin"}, 1, "cut.sui: entry 2 lies outside the archive"},
      {{SUITCASE_TOOL_PATH, "list", "sized.sui"}, 1, "sized.sui: 1 of 3 entries are damaged; the first, entry 0 claims "
                                                     "65535x65535 pixels, more than a picture can have"},
      {{SUITCASE_TOOL_PATH, "extract", "sized.sui", "0", "none.bin"}, 1, "sized.sui: entry 0 claims 65535x65535"},
      {{THEMEGEN_PATH, "theme.txt", "damaged.sui", "none.sui"}, 1, "themegen: damaged.sui: Invalid Suitcase File"},
      {{THEMEGEN_PATH, "theme.txt", "cut-fonts.sui", "none.sui"}, 1, "themegen: cut-fonts.sui: standard font "},
      {{THEMEGEN_PATH, "bad-line.txt", STANDARD_FONTS, "none.sui"}, 1,
       "themegen: bad-line.txt: line 1: \"=\" is not a number"},
      // The video models' simulations are refused before anything is designed.
      {{REELGEN_PATH, "--models", "99999", "machines"}, 2, "99999 is not one"},
      {{REELGEN_PATH, "--models", "2045,99999", "--part", "video", "machines"}, 2, "99999 is not one"},
      {{REELGEN_PATH, "--models", "2045", "--part", "classic", "machines"}, 2, "only the video part"},
  };
#ifdef GAMEHOST_PATH
  cases.push_back({{GAMEHOST_PATH, "--spins", "abc"}, 2, "--spins takes a number from 0 to 2147483647, not \"abc\""});
  cases.push_back({{GAMEHOST_PATH, "--spins", "-3", "--machine", "1001"}, 2, "--spins takes a number"});
  cases.push_back({{GAMEHOST_PATH, "--machine", "1001x"}, 2, "--machine takes a number"});
  cases.push_back({{GAMEHOST_PATH, "--spins", "2"}, 2, "--spins needs --machine"});
  cases.push_back({{GAMEHOST_PATH, "--machines", "1001,,1002"}, 2, "--machines takes machine numbers"});
  cases.push_back({{GAMEHOST_PATH, "--machines", "1001,70000"}, 2, "--machines takes machine numbers"});
  cases.push_back({{GAMEHOST_PATH, "--machines", "1001,1002,1001"}, 2, "--machines names machine 1001 twice"});
  cases.push_back({{GAMEHOST_PATH, "--pick-key", "1-"}, 2, "--pick-key takes one to eight letters or digits"});
  cases.push_back({{GAMEHOST_PATH, "--headless", "--first-limit", "900"}, 2, "--first-limit needs --sessions 2 or more"});
  cases.push_back({{GAMEHOST_PATH, "--bogus", "--headless"}, 2, "gamehost: unknown option --bogus\n"});
  cases.push_back({{GAMEHOST_PATH, "--headless", "--bogus"}, 2, "gamehost: unknown option --bogus\n"});
  cases.push_back({{GAMEHOST_PATH, "--headless", "--name"}, 2, "gamehost: --name needs a value"});
#endif
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    auto started = std::chrono::steady_clock::now();
    Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "not refused at once";
  }
  EXPECT_FALSE(fs::exists(work() / "none.bin"));
  EXPECT_FALSE(fs::exists(work() / "none.sui"));
}

#ifdef GAMEHOST_PATH
// The game host plays the spins it is asked for with the machine's own
// script: a press while the reels still turn stops them and starts no spin,
// and the host presses again rather than count it.
TEST_F(CommandLine, GameHostCountsSpinsPlayedNotPresses) {
  Outcome outcome = run({GAMEHOST_PATH, "--headless", "--keys", "--installed", "--machine", "1001", "--spins", "3",
                         "--pause", "50", "--user-root", "players"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("\nspins: 3\n"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("spin record 2 taken by the script"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("spin record 3 taken"), std::string::npos) << outcome.output;
}
#endif

// The framework's demonstration programs: --help shows the usage and
// succeeds, an unknown option shows it and fails with status 2.
TEST_F(CommandLine, DemoProgramsAnswerHelpAndRefuseUnknownOptions) {
  for (std::string program : {TRELVIN_DEMO_PATH, DISPLAY_DEMO_PATH, UI_DEMO_PATH}) {
    SCOPED_TRACE(program);
    Outcome help = run({program, "--help"});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
    Outcome unknown = run({program, "--colour"});
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_EQ(unknown.output, help.output);
  }
}

// Headless, the display demonstration drives its own clock: the frames
// asked for take no real time and the last one is written.
TEST_F(CommandLine, DisplayDemoRunsItsFramesHeadlessAndWritesTheLast) {
  Outcome outcome = run({DISPLAY_DEMO_PATH, "--frames", "60", "--png", "frame.png"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  std::ifstream png(work() / "frame.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}
