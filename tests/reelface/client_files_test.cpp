// The client's files: names from the server as paths, the preference file's
// name, the hot list, script versions and delivered scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "clientFiles.h"
#include "clientState.h"
#include "clientTestSupport.h"
#include "createdNames.h"
#include "programFiles.h"
#include "sessionProtocol.h"

namespace client_files_test {

using namespace reelfaceNS;

namespace {

TEST(ClientFiles, PlainNamesOnly) {
  struct Case {
    std::string name;
    bool plain;
  };
  for (Case const& c : {Case{"reels1", true}, Case{"n1001", true}, Case{"Bonus Reels", true}, Case{"", false},
                        Case{".", false}, Case{"..", false}, Case{"a/b", false}, Case{"/etc", false},
                        Case{"a\\b", false}, Case{"x..y", false}, Case{std::string("a\0b", 3), false},
                        Case{"tab\there", false}, Case{std::string(64, 'a'), true}, Case{std::string(65, 'a'), false}})
    EXPECT_EQ(isPlainName(c.name), c.plain) << c.name;
}

TEST(ClientFiles, PreferenceFileNameKeepsLettersDigitsAndBlanks) {
  EXPECT_EQ(prefFileName("reel-face!"), "reel face .pref");
  EXPECT_EQ(prefFileName("abcdefghijklmnopqrstuvwxyzABCD"), "abcdefghijklmnopqrstuvwxyz.pref");
  EXPECT_EQ(prefFileName("../x"), "   x.pref");
}

std::vector<CatalogRow> catalogueOf(std::initializer_list<char const*> codes) {
  std::vector<CatalogRow> rows;
  uint32_t id = 1000;
  for (char const* code : codes) rows.push_back({++id, code, code, "reels1", 0});
  return rows;
}

struct HotListCase {
  char const* name;
  std::vector<std::string> lines;
  bool flagBefore;
  bool flagAfter;
  std::vector<bool> hot;  // per row of the catalogue n1001, n1002
};
void PrintTo(HotListCase const& c, std::ostream* out) { *out << c.name; }

class HotList : public ::testing::TestWithParam<HotListCase> {};

TEST_P(HotList, MarksListedMachinesAndReadsTheFlag) {
  auto const& c = GetParam();
  auto rows = catalogueOf({"n1001", "n1002"});
  bool flag = c.flagBefore;
  applyHotListLines(c.lines, rows, flag);
  EXPECT_EQ(flag, c.flagAfter);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ((rows[i].flags & cgHotListed) != 0, c.hot[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, HotList, ::testing::Values(
    HotListCase{"flag_with_blanks", {"inhotlist = yes", "n1002"}, false, true, {false, true}},
    HotListCase{"flag_without_blanks", {"inhotlist=yes", "n1001"}, false, true, {true, false}},
    HotListCase{"words_after_yes", {"inhotlist = yes please", "n1001"}, true, false, {true, false}},
    HotListCase{"no_equals_keeps_flag", {"inhotlist", "n1001"}, true, true, {true, false}},
    HotListCase{"no_listed_machine_clears_flag", {"inhotlist = yes", "n9999", "N1001"}, false, false, {false, false}},
    HotListCase{"codes_match_whole_lines", {"n1001 ", "xn1002"}, false, false, {false, false}}));

class ClientFolders : public ::testing::Test {
 protected:
  ClientApp app;
};

TEST_F(ClientFolders, HotListIsWrittenAndReadBack) {
  auto rows = catalogueOf({"n1001", "n1002", "n1003"});
  rows[0].flags |= cgHotListed;
  rows[2].flags |= cgHotListed;
  ASSERT_TRUE(writeHotList(rows, true));
  std::ifstream written(app.prefs() / "hotlist.txt");
  std::string text((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(text, "inhotlist = yes\nn1001\nn1003\n");
  auto fresh = catalogueOf({"n1003", "n1001", "n1002"});
  bool flag = false;
  readHotList(fresh, flag);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(fresh[0].flags & cgHotListed);
  EXPECT_TRUE(fresh[1].flags & cgHotListed);
  EXPECT_FALSE(fresh[2].flags & cgHotListed);
}

// One rule for every name the client looks for: case-blind, the exact
// name first, and with `containing` any name holding the wanted one.
TEST_F(ClientFolders, FilesAreFoundByNameInAnyCase) {
  std::filesystem::path folder = app.userData() / "reels8";
  for (char const* name : {"N8119A.SUI", "old_n8119a.sui", "n8119a.sui.bak"}) ClientApp::writeFile(folder / name, "x");
  std::filesystem::create_directories(folder / "n8119a.sui.d");
  struct Case {
    char const* wanted;
    bool containing;
    std::vector<std::string> found;
  } const cases[] = {
      {"n8119a.sui", false, {"N8119A.SUI"}},
      {"N8119A.SUI", false, {"N8119A.SUI"}},
      {"n8119A.Sui", true, {"N8119A.SUI", "n8119a.sui.bak", "old_n8119a.sui"}},
      {"n8119b.sui", false, {}},
      {"n8119b.sui", true, {}},
  };
  for (Case const& c : cases) {
    std::vector<std::string> names;
    for (std::string const& path : filesNamedInAnyCase(folder.string(), c.wanted, c.containing))
      names.push_back(std::filesystem::path(path).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found) << c.wanted << (c.containing ? " (containing)" : "");
  }
  EXPECT_TRUE(filesNamedInAnyCase((folder / "missing").string(), "n8119a.sui").empty());
}

TEST_F(ClientFolders, ScriptVersionFromTheTrailer) {
  // A machine the build installs no script for.
  CatalogRow row{9999, "n9999", "Classic", "reels9", 0};
  EXPECT_EQ(readScriptVersion(row), 0u);
  ClientApp::writeFile(app.userData() / "reels9/n9999.qcb", "12345");
  EXPECT_EQ(readScriptVersion(row), 1u);
  ClientApp::writeFile(app.userData() / "reels9/n9999.qcb", std::string("abcdVeRs\x07\x00\x00\x00", 12));
  EXPECT_EQ(readScriptVersion(row), 7u);
  ClientApp::writeFile(app.userData() / "reels9/n9999.qcb", "no trailer in these bytes");
  EXPECT_EQ(readScriptVersion(row), 1u);
  CatalogRow climbing{1002, "n1002", "Climb", "..", 0};
  EXPECT_EQ(readScriptVersion(climbing), 0u);
}

// A machine counts as installed when one data root holds both its script
// and an art archive, whichever root that is: 1001 as the build installs
// it, whatever the player's folder adds; 9999, which the build does not
// install, only when the player's folder holds both.
TEST_F(ClientFolders, AMachineIsInstalledWhenOneRootHoldsItsScriptAndArt) {
  std::filesystem::path const installed = std::filesystem::path(dataRoots().back()) / "reels1";
  if (!std::filesystem::exists(installed / "n1001.qcb")) GTEST_SKIP() << "the build installed no machine scripts";
  struct Case {
    char const* name;
    char const* code;
    std::vector<char const*> userFiles;  // in the player's reels1 folder
    bool installed;
  } const cases[] = {
      {"installed only", "n1001", {}, true},
      {"player's copy of the script", "n1001", {"n1001.qcb"}, true},
      {"player's copy of script and art", "n1001", {"n1001.qcb", "N10018.sui"}, true},
      {"player's art only", "n1001", {"N10016.sui"}, true},
      {"player's script without art", "n9999", {"n9999.qcb"}, false},
      {"player's art without script", "n9999", {"n99998.sui"}, false},
      {"player's script and art", "n9999", {"n9999.qcb", "N99991.sui"}, true},
  };
  for (Case const& c : cases) {
    std::filesystem::remove_all(app.userData());
    std::filesystem::create_directories(app.userData() / "reels1");
    for (char const* file : c.userFiles) {
      if (std::string_view(file).ends_with(".sui")) ClientApp::writeArchive(app.userData() / "reels1" / file);
      else std::filesystem::copy_file(installed / "n1001.qcb", app.userData() / "reels1" / file);
    }
    CatalogRow row{c.code == std::string("n1001") ? 1001u : 9999u, c.code, "Classic", "reels1", 0};
    FolderListings folders;  // read afresh: the case's files are new
    EXPECT_EQ(machineInstalled(row, folders), c.installed) << c.name;
  }
}

TEST_F(ClientFolders, DeliveredScriptsAreStoredOnlyWhenVerified) {
  CatalogRow row{1001, "n1001", "Classic", "reels1", 0};
  auto path = app.userData() / "reels1/n1001.qcb";
  std::vector<uint8_t> good = assembleForTest(std::string(kZeroedGlobals) + ".version 9\n");
  EXPECT_EQ(storeDeliveredScript(row, good), "");
  EXPECT_EQ(readScriptVersion(row), 9u);

  // A script the verifier refuses leaves the stored one alone.
  std::vector<uint8_t> jumpsAway = assembleForTest(".function 1\n    jmp @100\n    ret\n.end\n");
  std::string refused = storeDeliveredScript(row, jumpsAway);
  EXPECT_NE(refused.find("verifier"), std::string::npos) << refused;
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 2);
  EXPECT_NE(storeDeliveredScript(row, truncated), "");
  EXPECT_EQ(readScriptVersion(row), 9u);
  std::vector<std::string> left;
  for (auto const& entry : std::filesystem::directory_iterator(app.userData() / "reels1"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"n1001.qcb"}) << "no temporary stays";

  // Names that would leave the data folder are refused before any file is touched.
  for (CatalogRow hostile : {CatalogRow{1, "../../evil", "", "reels1", 0}, CatalogRow{1, "x", "", "/tmp", 0}})
    EXPECT_NE(storeDeliveredScript(hostile, good), "");
  EXPECT_FALSE(std::filesystem::exists(app.userData().parent_path().parent_path() / "evil.qcb"));
}

// What the client writes below the user's data folder, as a watch on the
// folder sees it made (a delivered script through its temporary), is out
// of a package's reach: no package makes a folder of any of it, and none
// brings a file named as its temporary. The script itself is a file a
// package may bring.
TEST_F(ClientFolders, NoPackageReachesANameTheClientMakes) {
  CatalogRow row{1001, "n1001", "Classic", "reels1", 0};
  std::filesystem::path data = app.userData().parent_path();
  std::filesystem::create_directories(app.userData() / "reels1");
  createdNames made(data);
  ASSERT_TRUE(made.watching());
  std::vector<uint8_t> good = assembleForTest(std::string(kZeroedGlobals) + ".version 9\n");
  for (int save = 0; save < 2; ++save) ASSERT_EQ(storeDeliveredScript(row, good), "");
  std::string const script = "reeldata/reels1/n1001.qcb";
  std::set<std::string> const names = made.names();
  EXPECT_TRUE(names.contains(script));
  EXPECT_GE(names.size(), 2u) << "no temporary was seen made";
  for (std::string const& name : names) {
    EXPECT_TRUE(programFiles::whyReserved(name + "/x")) << name << " may be a package's folder";
    if (name != script) EXPECT_TRUE(programFiles::whyReserved(name)) << name << " may be a package's file";
  }
}

}  // namespace

}  // namespace client_files_test
