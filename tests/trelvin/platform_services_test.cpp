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
#include "qFile.h"
#include "sysIFace.h"

using namespace qSh;
namespace fs = std::filesystem;

namespace {

class ServicesTest : public AppTest {
 protected:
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
  char const* rest = ::strptime(line.c_str(), "%d%b%Y %H:%M:%S ", &stamp);
  ASSERT_NE(rest, nullptr) << line;
  EXPECT_EQ(rest - line.c_str(), 19);
  EXPECT_STREQ(rest, "spin 7 of reel\r\n");
}

TEST_F(ServicesTest, AnotherInstancesLogNameIsPassedOver) {
  std::vector<std::unique_ptr<qOutputFile>> held;
  held.push_back(std::make_unique<qOutputFile>("trelvin_tests.log", false, qFile::outAppend));
  app().enableLogging(true);
  app().writeLog("second instance");
  EXPECT_EQ(readTestFile(log()), "");
  EXPECT_NE(readTestFile(log(1)).find("second instance"), std::string::npos);
}

TEST_F(ServicesTest, WithAllTenNamesHeldNothingIsLogged) {
  std::vector<std::unique_ptr<qOutputFile>> held;
  for (int n = 0; n < 10; ++n)
    held.push_back(std::make_unique<qOutputFile>(log(n).c_str(), false, qFile::outAppend));
  app().enableLogging(true);
  app().writeLog("eleventh");
  for (int n = 0; n < 10; ++n) EXPECT_EQ(readTestFile(log(n)), "") << n;
  EXPECT_FALSE(fs::exists(log(10)));
}

TEST_F(ServicesTest, HexDumpsShowSixteenBytesALine) {
  app().enableLogging(true);
  std::string const data = "ABCDEFGHIJKLMNOPQR\x01T";
  app().hexDumpLog(reinterpret_cast<unsigned char const*>(data.data()), 20);
  std::string text = readTestFile(log());
  EXPECT_NE(text.find(" \t00000000: 41424344 45464748 494A4B4C 4D4E4F50 *ABCDEFGHIJKLMNOP*\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find(" \t00000010: 51520154                            *QR.T            *\r\n"),
            std::string::npos) << text;
}

TEST_F(ServicesTest, ProgramsStartWithAnArgumentVectorNeverAShell) {
  fs::path folder = userRoot() / "spawned";
  fs::create_directories(folder);
  std::string args = (folder / "a;b").string() + " \"" + (folder / "two words").string() + "\"";
  ASSERT_TRUE(app().launchExternalProgram("/usr/bin/touch", args.c_str()));
  int status = 0;
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(fs::exists(folder / "a;b"));
  EXPECT_TRUE(fs::exists(folder / "two words"));
  EXPECT_FALSE(fs::exists(folder / "b"));
}

TEST_F(ServicesTest, WhatIsNotAnExistingFileIsNotStarted) {
  EXPECT_FALSE(app().launchExternalProgram("/no/such/program", nullptr));
  EXPECT_FALSE(platform().runProgram("/usr/bin", nullptr));
  EXPECT_FALSE(platform().runProgram("touch", "x"));  // no search along PATH
  EXPECT_FALSE(platform().openFile(qFile("/no/such/file.txt"), nullptr));
  EXPECT_FALSE(platform().openURL("--help"));
}

TEST_F(ServicesTest, TheLocalUserAndTheClipboardRules) {
  passwd const* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(app().getLocalUser(), user->pw_name);

  EXPECT_EQ(clipboardRules::toClipboardText("one\ntwo"), "one\r\ntwo");
  EXPECT_EQ(clipboardRules::fromClipboardText("one\r\ntwo\rthree"), "one\ntwo\rthree");
}
