/*
 * Checks the services an application gets from its platform layer: the log file, the trace mask,
 * capability flags, debugger hooks, program starts and clipboard text. The log cases share one
 * path: switch logging on, write through the application, then read the file back from the
 * preferences folder. Logging is off at first, so a case that expects output has to enable it
 * before writing. The trace mask and the capability bits build up from call to call within a case,
 * which makes the order of those calls part of the test.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "file_helpers.h"
#include "qApp.h"
#include "qFile.h"
#include "sysIFace.h"

namespace platform_services_test {

using namespace qSh;
namespace fs = std::filesystem;

namespace {

class ServicesTest : public AppTest {
 protected:
  // The first log name has no number: 0 gives trelvin_tests.log and 1 gives trelvin_tests1.log.
  fs::path log(int n = 0) const {
    return prefs() / ("trelvin_tests" + (n ? std::to_string(n) : std::string()) + ".log");
  }
};

// The clipboard's line-end rules, as every backend applies them.
struct clipboardRules : headlessIFace {
  using sysIFace::fromClipboardText;
  using sysIFace::toClipboardText;
};

}  // namespace

TEST_F(ServicesTest, LogLinesCarryALocalTimeStamp) {
  // A line written while the log is off is lost, not kept for later, and does not create the file
  // either.
  app().writeLog("dropped while the log is off");
  EXPECT_FALSE(fs::exists(log()));
  app().enableLogging(true);
  app().writeLog("spin %d of %s", 7, "reel");
  std::string text = readTestFile(log());
  std::string const rule = "------------------------------\r\n";
  ASSERT_EQ(text.substr(0, rule.size()), rule);
  std::string line = text.substr(rule.size());
  // For example "07Mar2008 14:05:09 " in front of the text.
  std::tm stamp{};
  // strptime returns the position after the stamp, or null if the text does not match. A blank in
  // its format matches a run of blanks of whatever length, even none, so the next check pins the
  // exact width: 9 for the date, 1, 8 for the time, 1, which makes 19.
  char const* rest = ::strptime(line.c_str(), "%d%b%Y %H:%M:%S ", &stamp);
  ASSERT_NE(rest, nullptr) << line;
  EXPECT_EQ(rest - line.c_str(), 19);
  EXPECT_STREQ(rest, "spin 7 of reel\r\n");
}

TEST_F(ServicesTest, AnotherInstancesLogNameIsPassedOver) {
  std::vector<std::unique_ptr<qOutputFile>> held;
  // Holding the file open stands in for another running instance. The log must then move on to the
  // name numbered 1 and leave this file empty.
  held.push_back(std::make_unique<qOutputFile>("trelvin_tests.log", false, qFile::outAppend));
  app().enableLogging(true);
  app().writeLog("second instance");
  EXPECT_EQ(readTestFile(log()), "");
  EXPECT_NE(readTestFile(log(1)).find("second instance"), std::string::npos);
}

TEST_F(ServicesTest, WithAllTenNamesHeldNothingIsLogged) {
  std::vector<std::unique_ptr<qOutputFile>> held;
  // The names run from 0 to 9. With all of them held, logging gives up quietly: no held file is
  // written to and no eleventh name is tried.
  for (int n = 0; n < 10; ++n)
    held.push_back(std::make_unique<qOutputFile>(log(n).c_str(), false, qFile::outAppend));
  app().enableLogging(true);
  app().writeLog("eleventh");
  for (int n = 0; n < 10; ++n) EXPECT_EQ(readTestFile(log(n)), "") << n;
  EXPECT_FALSE(fs::exists(log(10)));
}

TEST_F(ServicesTest, HexDumpsShowSixteenBytesALine) {
  app().enableLogging(true);
  // The string has 20 bytes, so the dump takes one full line and one of four bytes. 51 52 01 54
  // shows as QR.T, with a dot for the unprintable 01, and blanks pad both columns so that the
  // short line stays aligned.
  std::string const data = "ABCDEFGHIJKLMNOPQR\x01T";
  app().hexDumpLog(reinterpret_cast<unsigned char const*>(data.data()), 20);
  std::string text = readTestFile(log());
  EXPECT_NE(text.find(" \t00000000: 41424344 45464748 494A4B4C 4D4E4F50 *ABCDEFGHIJKLMNOP*\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find(" \t00000010: 51520154                            *QR.T            *\r\n"),
            std::string::npos) << text;
}

TEST(TraceBits, ApplicationBitsAndMasks) {
  struct Case {
    int n;
    int bit;
  };
  // Application numbers 0 to 15 map to bits 16 to 31. A number outside that range falls back to
  // bit 16 and does not wrap: 1000 modulo 16 is 8, which would have given bit 24.
  for (Case c : {Case{0, 16}, Case{15, 31}, Case{16, 16}, Case{1000, 16}}) {
    EXPECT_EQ(TRACE_APPL(c.n), c.bit) << c.n;
    EXPECT_EQ(qTrMask(TRACE_APPL(c.n)), 1u << c.bit) << c.n;
  }
  EXPECT_EQ(qTrMask(5), 0x20u);
  // 37 modulo 32 is 5, hence the same mask as for bit 5.
  EXPECT_EQ(qTrMask(37), 0x20u);  // bit numbers wrap at 32
}

// The mask starts with every framework bit and no application bit.
TEST_F(ServicesTest, TraceLinesReachTheLogThroughTheMask) {
  // The mask moves from 0000FFFF to FFFFFFFF, then FFFF0000, then 00000008. Framework bit 3 is
  // therefore shown, hidden and shown again, while application bit 18 is hidden at first and shown
  // once the upper half is set.
  app().enableLogging(true);
  EXPECT_EQ(app().traceMask(), 0xFFFFu);
  app().qTrace2(qTrMask(3), "framework %d", 1);
  app().qTrace2(qTrMask(TRACE_APPL(2)), "application %d", 1);
  EXPECT_EQ(app().setTraceBits(0xFFFF0000u), 0xFFFFFFFFu);
  app().qTrace2(qTrMask(TRACE_APPL(2)), "application %d", 2);
  EXPECT_EQ(app().clearTraceBits(0x0000FFFFu), 0xFFFF0000u);
  app().qTrace2(qTrMask(3), "framework %d", 2);
  EXPECT_EQ(app().setTraceMask(0x8u), 0x8u);
  app().qTrace2(qTrMask(3), "framework %d", 3);
  // A mask of 0 shares no bit with the current one, so the line never shows, whatever the mask is.
  app().qTrace2(0, "no bit at all");
  qApp::qTrace(1, "trace %d", 1);
  qApp::qTrace(TRACE_APPL(0), "trace %d", 2);
  std::string text = readTestFile(log());
  for (char const* shown : {"framework 1", "application 2", "framework 3"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  for (char const* hidden : {"application 1", "framework 2", "no bit", "trace "})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
}

TEST_F(ServicesTest, LogAndTraceMessagesAreCutAt4095Characters) {
  app().enableLogging(true);
  // With its opening character the message would be 5001 long. The cut leaves that character and
  // 4094 x's, and the line end still follows. The time stamp stands before the opening character
  // and is not counted.
  std::string const longText(5000, 'x');
  app().writeLog("<%s", longText.c_str());
  app().qTrace2(1, "[%s", longText.c_str());
  std::string text = readTestFile(log());
  for (char opening : {'<', '['}) {
    std::size_t start = text.find(opening);
    ASSERT_NE(start, std::string::npos) << opening;
    std::size_t end = text.find("\r\n", start);
    EXPECT_EQ(end - start, 4095u) << opening;
  }
}

TEST_F(ServicesTest, CapabilityBitsReadByTheirGetters) {
  struct Getter {
    uint16_t bit;
    bool (qApp::*get)() const;
  };
  Getter const getters[] = {
      {qApp::afWindowedMode, &qApp::canUseWindowedMode}, {qApp::afFullScreen, &qApp::canUseFullScreen},
      {qApp::afSoundsMix, &qApp::doSoundsMix},           {qApp::afMpgMovies, &qApp::isMPGsupported},
      {qApp::afSmkMovies, &qApp::isSmkSupported},
  };
  // The display found a window and full-screen modes on the headless desktop,
  // and the headless sound output mixes.
  uint16_t const atStart = app().getAppFlags();
  EXPECT_EQ(atStart, qApp::afWindowedMode | qApp::afFullScreen | qApp::afSoundDevice | qApp::afSoundsMix);
  // The bits without a getter change no getter's answer.
  app().internalSetAppFlags(qApp::afSoundDevice | qApp::afNoAcceleration);
  // The getters must answer as they did at the start, which shows that setting flags adds bits and
  // does not replace the earlier ones.
  for (Getter const& g : getters) EXPECT_EQ((app().*g.get)(), (atStart & g.bit) != 0) << g.bit;
  // Each bit turns on its own getter only.
  for (std::size_t i = 0; i < std::size(getters); ++i) {
    // Bits pile up over the loop, so getter j is true once its own turn has come (j <= i) or if
    // its bit was set at the start. The MPG getter, at index 3, stays false through i = 2 and
    // turns true at i = 3.
    app().internalSetAppFlags(getters[i].bit);
    for (std::size_t j = 0; j < std::size(getters); ++j)
      EXPECT_EQ((app().*getters[j].get)(), j <= i || (atStart & getters[j].bit))
          << getters[i].bit << " " << getters[j].bit;
  }
  EXPECT_EQ(app().getAppFlags(), 0x803F);
}

TEST_F(ServicesTest, ConsoleAndDebuggerHooksDoNothing) {
  EXPECT_EQ(app().setConsoleMask(0xFFFFFFFFu), 0u);
  app().setConsolePrefix("prefix");
  app().enableDebugger(true);
  // A real break would stop the test process here, so simply getting past these calls is part of
  // the check.
  app().debugBreak();
  app().qErrorBreak();
  EXPECT_FALSE(app().isDebuggerOn());
}

TEST_F(ServicesTest, ProgramsStartWithAnArgumentVectorNeverAShell) {
  fs::path folder = userRoot() / "spawned";
  fs::create_directories(folder);
  // The semicolon is left unquoted on purpose for the test: a shell would end the command there,
  // so no file named a;b would appear. The quotes around the second path must still group its two
  // words into one argument.
  std::string args = (folder / "a;b").string() + " \"" + (folder / "two words").string() + "\"";
  ASSERT_TRUE(app().launchExternalProgram("/usr/bin/touch", args.c_str()));
  int status = 0;
  // The program runs as a child process, so the test waits for it to end before looking for its
  // files; otherwise the checks could run too early.
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(fs::exists(folder / "a;b"));
  EXPECT_TRUE(fs::exists(folder / "two words"));
  EXPECT_FALSE(fs::exists(folder / "b"));
}

TEST_F(ServicesTest, WhatIsNotAnExistingFileIsNotStarted) {
  EXPECT_FALSE(app().launchExternalProgram("/no/such/program", nullptr));
  // This path exists but is a folder, so existence alone is not enough to be started.
  EXPECT_FALSE(platform().runProgram("/usr/bin", nullptr));
  EXPECT_FALSE(platform().runProgram("touch", "x"));  // no search along PATH
  EXPECT_FALSE(platform().openFile(qFile("/no/such/file.txt"), nullptr));
  // The text has the form of a command-line option and not of a URL, and it must be refused before
  // a program is started with it.
  EXPECT_FALSE(platform().openURL("--help"));
}

TEST_F(ServicesTest, TheLocalUserAndTheClipboardRules) {
  // The expected name is that of the effective user, not the real one; the two can differ for a
  // process that changed its identity.
  passwd const* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(app().getLocalUser(), user->pw_name);

  EXPECT_EQ(clipboardRules::toClipboardText("one\ntwo"), "one\r\ntwo");
  // Reading is not the exact mirror of writing: a CR LF pair becomes one LF, but a CR on its own
  // stays as it is.
  EXPECT_EQ(clipboardRules::fromClipboardText("one\r\ntwo\rthree"), "one\ntwo\rthree");
}

}  // namespace platform_services_test
