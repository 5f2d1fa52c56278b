/*
 * Checks how preference text is parsed, queried, saved and read back through qIniFile, and how the
 * application object keeps its own preference file. File tests open a bare name that resolves
 * under prefs() and then compare returned values or the exact bytes on disk. Saving is delayed, so
 * the fixture advances a simulated clock and pumps timers instead of waiting; destroying a changed
 * file saves it without that delay. A save rewrites the whole file from the loaded sections,
 * sorted, with CR LF line ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "file_helpers.h"
#include "qFile.h"
#include "qIniFile.h"
#include "sysIFace.h"

namespace prefs_test {

using namespace qSh;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public AppTest {
 protected:
  // Lets the headless clock run and the due timers pop.
  void runFor(uint32_t milliseconds) {
    // Time moves before the pump, so a timer due exactly at the new time pops in the same call;
    // the burst test's final runFor(1) relies on that.
    platform().advanceTime(milliseconds);
    platform().pumpStep(sysIFace::neverBlock);
  }
};

qIniFile::sectionMap parseText(std::string const& text) {
  qIMemFile input(text.data(), text.size(), false);
  qIniFile::sectionMap data;
  qIniFile::parse(input, data);
  return data;
}

}  // namespace

TEST(PreferenceText, BrokenLinesAreSkippedAndTheRestLoads) {
  // The name in [a]b] ends at the first bracket, so it opens section a. Keys differ by case, and
  // an empty key or empty value drops the line. The indented header and the unclosed [abc are
  // skipped, so the entries after them still land in a.
  std::string const text =
      "orphan=before any section\n"
      "[a]b]\n"
      "k = v \n"
      "K=upper\n"
      "k2=\n"
      "=v2\n"
      "no equals sign\n"
      "# comment=1\n"
      "; comment=2\n"
      " [indented]\n"
      "after=indented\n"
      "[abc\n"
      "still=a\n"
      "[second]\n"
      "x=1\n"
      "[a]\n"
      "again=yes\n"
      "last=unterminated";
  // A section named twice collects both parts; the last line needs no line end.
  qIniFile::sectionMap const expected = {
      {"a",
       {{"k", "v"}, {"K", "upper"}, {"after", "indented"}, {"still", "a"}, {"again", "yes"},
        {"last", "unterminated"}}},
      {"second", {{"x", "1"}}}};
  EXPECT_EQ(parseText(text), expected);
}

TEST_F(PrefsTest, ValuesAnswerWithDefaults) {
  writeTestFile(prefs() / "values.pref", "[n]\nhex=0x1F\noctal=017\nneg=-42abc\ntext=word\n");
  qIniFile file("values.pref");
  // getInt reads decimal digits and stops at the first other character, so 0x1F gives 0; getNum
  // also honours the 0x and leading 0 prefixes, giving 31 and 15. A key that exists without digits
  // gives 0; the default 7 needs a missing key.
  struct { char const* key; int asInt; int asNum; } const cases[] = {
      {"hex", 0, 31}, {"octal", 17, 15}, {"neg", -42, -42}, {"text", 0, 0}, {"missing", 7, 7}};
  for (auto const& c : cases) {
    EXPECT_EQ(file.getInt("n", c.key, 7), c.asInt) << c.key;
    EXPECT_EQ(file.getNum("n", c.key, 7), c.asNum) << c.key;
  }
  char const* fallback = "fallback";
  // Compares pointers: a missing key returns the very default passed in.
  EXPECT_EQ(file.getStr("n", "missing", fallback), fallback);
  EXPECT_EQ(file.getStr("nosection", "text", fallback), fallback);
  EXPECT_STREQ(file.getStr("n", "text", fallback), "word");
}

TEST_F(PrefsTest, ABurstOfChangesIsWrittenOnceASecondAfterItsStart) {
  writeTestFile(prefs() / "burst.pref", "# comment\n[z]\nb=2\na=1\n");
  qIniFile file("burst.pref");
  file.setStr("m", "key", "first");
  runFor(600);
  file.setInt("m", "count", 5);  // rides on the pending save
  // 600 + 399 = 999 ms after the first change: the second change has not restarted the delay.
  runFor(399);
  EXPECT_EQ(readTestFile(prefs() / "burst.pref"), "# comment\n[z]\nb=2\na=1\n");
  runFor(1);
  EXPECT_EQ(readTestFile(prefs() / "burst.pref"),
            "\r\n[m]\r\ncount=5\r\nkey=first\r\n\r\n[z]\r\na=1\r\nb=2\r\n");
  EXPECT_FALSE(file.isChanged());
  fs::remove(prefs() / "burst.pref");
  runFor(5000);
  EXPECT_FALSE(fs::exists(prefs() / "burst.pref"));  // nothing changed, nothing written
}

TEST_F(PrefsTest, DestroyingWritesAtOnceAndTheNextLoadReadsIt) {
  {
    qIniFile file("now.pref");
    file.setStr("s", "k", "v");
    file.setStr("", "lost", "x");  // written under [] but not read back
  }
  EXPECT_EQ(readTestFile(prefs() / "now.pref"), "\r\n[]\r\nlost=x\r\n\r\n[s]\r\nk=v\r\n");
  qIniFile again("now.pref");
  EXPECT_STREQ(again.getStr("s", "k", ""), "v");
  EXPECT_STREQ(again.getStr("", "lost", "gone"), "gone");
}

// A program killed while it replaced the file left a temporary beside it;
// the next program that opens the file removes it, and only it.
TEST_F(PrefsTest, OpeningTheFileRemovesTheTemporariesAKilledSaveLeft) {
  fs::create_directories(prefs());
  writeTestFile(prefs() / "left.pref", "\r\n[s]\r\nk=v\r\n");
  char const* const left[] = {"left.pref.tmpa1b2c3", "left.pref.tmpzzzzzz"};
  // Spared for a short ending, another file's name, upper-case letters and a different suffix, in
  // that order.
  char const* const kept[] = {"left.pref.tmpab", "other.pref.tmpa1b2c3", "left.pref.tmpA1B2C3", "left.pref.bak"};
  for (char const* name : left) writeTestFile(prefs() / name, "half");
  for (char const* name : kept) writeTestFile(prefs() / name, "other");
  qIniFile file("left.pref");
  EXPECT_STREQ(file.getStr("s", "k", ""), "v");
  for (char const* name : left) EXPECT_FALSE(fs::exists(prefs() / name)) << name;
  for (char const* name : kept) EXPECT_TRUE(fs::exists(prefs() / name)) << name;
}

TEST_F(PrefsTest, ALineBreakInAValueCannotAddEntries) {
  {
    qIniFile file("inject.pref");
    file.setStr("user", "name", "bob\r\n[qshell]\r\ndsound=0");
  }
  qIniFile again("inject.pref");
  EXPECT_STREQ(again.getStr("user", "name", ""), "bob  [qshell]  dsound=0");
  EXPECT_EQ(again.getInt("qshell", "dsound", 1), 1);
}

TEST_F(PrefsTest, AFailedWriteKeepsTheChangesAndIsLogged) {
  app().enableLogging(true);
  fs::create_directories(prefs() / "blocked.pref");  // a folder where the file should go
  auto* file = new qIniFile("blocked.pref");
  file->setStr("s", "k", "v");
  // The timed save fails and leaves the file marked as changed, which is what makes the destructor
  // try again below.
  runFor(1000);
  EXPECT_TRUE(file->isChanged());
  EXPECT_NE(readTestFile(prefs() / "trelvin_tests.log").find("WARNING -- unable to save preferences file!!!"),
            std::string::npos);
  fs::remove(prefs() / "blocked.pref");
  delete file;  // tries again, and now succeeds
  EXPECT_EQ(readTestFile(prefs() / "blocked.pref"), "\r\n[s]\r\nk=v\r\n");
}

TEST_F(PrefsTest, TheApplicationsOwnPreferenceFile) {
  EXPECT_EQ(app().getProfileInt("qshell", "dsound", 1), 1);
  EXPECT_STREQ(app().getProfileString("qshell", "newlook", "newlook.sui"), "newlook.sui");
  ASSERT_NE(app().getAppPrefs(), nullptr);
  app().setProfileInt("qshell", "dsound", 0);
  app().internalTerminate();  // saves the changed file
  EXPECT_EQ(readTestFile(prefs() / "trelvin_tests.pref"), "\r\n[qshell]\r\ndsound=0\r\n");
}

}  // namespace prefs_test
