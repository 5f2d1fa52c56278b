// The files the game server, the lobby and the framework write for
// themselves lie out of an update package's reach: a session makes each of
// them, and a package that names one, in any case, or puts a folder or a
// file in the way of one, installs nothing.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>

#include "appScope.h"
#include "createdNames.h"
#include "miniGameMeterStore.h"
#include "playerDatabase.h"
#include "progressiveClocks.h"
#include "programFiles.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "qIniFile.h"
#include "sysIFace.h"
#include "testFolder.h"
#include "updatePackage.h"

namespace package_reach_test {

using namespace reelhostNS;
using namespace programFiles;
namespace fs = std::filesystem;

namespace {

// Everything below a folder: each file's bytes, each folder.
std::map<std::string, std::string> dataTreeOf(fs::path const& folder) {
  std::map<std::string, std::string> tree;
  for (auto const& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).generic_string();
    std::ifstream in(entry.path(), std::ios::binary);
    tree[name] = entry.is_directory() ? "folder" : std::string(std::istreambuf_iterator<char>(in), {});
  }
  return tree;
}

std::string upperCaseOf(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A session's own files in the data folder: the game server's (player
// database with its backup, the progressive clocks, model 7001's meters,
// a save a crash cut short) and the framework's (preferences, the log).
void playASession(fs::path const& dataFolder) {
  fs::path server = dataFolder / kServerDataFolder;
  std::string database = (server / kPlayerDatabaseFile).string();
  {
    PlayerDatabaseFile file(database);
    for (uint32_t credits : {100u, 200u}) {
      StoredPlayer player{"spinner"};
      player.values[pvCredits] = credits;
      ASSERT_TRUE(file.store(player));
    }
  }
  std::ofstream(qSh::qFile::temporaryNameFor(database.c_str())) << "cut short";
  loadProgressiveClocks((server / kProgressiveClocksFile).string(), 1000);
  closeProgressiveClock(5002, 1001);
  setMiniGameMeterFolder(server.string());
  writeMiniGameMeters();
  setMiniGameMeterFolder("");
  qSh::qApp& app = *qSh::qApp::app;
  std::string preferences = app.getAppName() + qSh::qIniFile::preferenceExtension;
  qSh::qIniFile((dataFolder / preferences).c_str()).setStr("session", "played", "yes");
  qSh::qIniFile((dataFolder / kLoginConfigFile).c_str()).setStr("Server", "nameServerPort", "1");
  // The framework writes its log into the preference folder.
  qSh::qApp::sys->setLogging(true);
  app.writeLog("a session was played");
  qSh::qApp::sys->setLogging(false);
  std::string log = app.getAppName() + qSh::sysIFace::logExtension;
  fs::copy_file(fs::path(app.getFileSystem().toNativePath(app.getPrefsDir().getFullPath())) / log, dataFolder / log);
}

// Installs a package of `entry` beside a file a package may install, which
// must be refused and leave the data folder as it was.
void expectRefused(fs::path const& data, fs::path const& package, std::string const& entry) {
  SCOPED_TRACE(entry);
  std::map<std::string, std::string> const before = dataTreeOf(data);
  lobbyUpdater::writePackage(package, {{"games/a.bin", {1}}, {entry, {'p', 'l', 'a', 'n', 't'}}});
  EXPECT_THROW(lobbyUpdater::installPackage(data, package), std::runtime_error);
  fs::remove(package), fs::remove(fs::path(package) += ".sha256");
  EXPECT_EQ(dataTreeOf(data), before);
}

}  // namespace

TEST(PackageReach, NoPackageNamesAFileTheProgramsWriteForThemselves) {
  AppScope app;
  TestFolder folder;
  fs::path const& data = folder.path();
  fs::create_directories(data / kServerDataFolder);
  // Every name the session makes, also a save's temporary gone again.
  createdNames seen(data);
  ASSERT_TRUE(seen.watching());
  playASession(data);
  std::vector<std::string> made(seen.names().begin(), seen.names().end());
  fs::path package = data / "Lobby" / "slots.SUI";
  fs::create_directories(package.parent_path());
  std::map<std::string, std::string> const before = dataTreeOf(data);
  for (std::string expected : {std::string(kServerDataFolder) + "/" + kPlayerDatabaseFile,
                               std::string(kServerDataFolder) + "/" + kPlayerDatabaseFile + ".bak",
                               std::string(kServerDataFolder) + "/" + kProgressiveClocksFile,
                               std::string(kServerDataFolder) + "/" + kMiniGameMeterFile,
                               std::string(kLoginConfigFile)})
    EXPECT_EQ(std::count(made.begin(), made.end(), expected), 1) << expected << " was not made";

  // The file itself, and a folder of its name.
  for (std::string const& name : made)
    for (std::string const& entry : {name, upperCaseOf(name), name + "/x", upperCaseOf(name) + "/x"})
      expectRefused(data, package, entry);
  EXPECT_EQ(dataTreeOf(data), before);
}

// A folder where a program's file must be, or a file where one of their
// folders must be, would make that program's saves fail, silently where it
// has no way to tell: on a fresh data folder as on one a session filled, no
// package makes either, at any depth and in any case.
TEST(PackageReach, NoPackagePutsAFolderOrAFileInTheWayOfTheProgramsFiles) {
  std::vector<std::string> const spellings = {
      "reeldata/vantrelslots.db/x", "reeldata/csljp.dat/x", "reeldata/N7001.dat/x", "reeldata/vantrelslots.db.bak/x",
      "reeldata/vantrelslots.db/x/y", "ReelData/Vantrelslots.DB/x", "Lobby/LastStats.htm/x", "config.txt/x",
      "Config.Txt/x", "lobby.pref/x", "reeldata", "ReelData", "Lobby", "hotlist.txt", "Lobby/LobbyClientNew.SUI",
      // Where the lobby saves the statistics page's and its own update's
      // downloads as they arrive, and the update's listing.
      "Lobby/LastStats.htm.part/x", "Lobby/LobbyClientNew.SUI.part/x", "Lobby/LobbyClientNew.SUI.sha256/x",
      // The updater's own temporaries, which it clears away.
      "games/a.bin.new.tmp", "Lobby/ren0003.ren.tmp"};
  AppScope app;
  for (bool played : {false, true}) {
    SCOPED_TRACE(played ? "after a session" : "on a fresh data folder");
    TestFolder folder;
    fs::path const& data = folder.path();
    if (played) playASession(data);
    fs::path package = data / "Lobby" / "slots.SUI";
    fs::create_directories(package.parent_path());
    for (std::string const& spelling : spellings)
      for (std::string const& entry : {spelling, upperCaseOf(spelling)}) expectRefused(data, package, entry);
    // Names beside them are a package's to install.
    lobbyUpdater::writePackage(package, {{"reeldata/reels1/n1001.qcb", {1}}, {"reeldata/csljp/x", {2}},
                                         {"games/config.txt/x", {3}}, {"games/reeldata", {4}}, {"games/a.txt.new", {5}},
                                         {"games/LastStats.htm.part/x", {6}}, {"Lobby/notes.txt", {7}}});
    EXPECT_NO_THROW(lobbyUpdater::installPackage(data, package));
  }
}

// Every name a program makes from another's, made here of names as the
// writers give them: no package makes a folder of it, at any depth and in
// any case, and none puts a file where only the programs write one. A kind
// of name without names to make it of here fails, so a new one is tried
// the day it is added; so is every fixed name.
TEST(PackageReach, EveryNameTheProgramsWriteIsOutOfAPackagesReach) {
  // The names to make each kind of, and whether a package may bring a file
  // of such a name (a marker or a version file its own, a machine's script
  // or a package any), told here, not asked of the library.
  struct kindCase {
    std::vector<std::string> of;
    bool packagesFile;
  };
  std::map<madeName, kindCase> const madeOf = {
      {madeName::temporary, {{"games/a.txt", "reeldata/reels1/n1001.qcb", "hotlist.txt", "Lobby/ren0001.new",
                              "Lobby/Game.txt"}, false}},
      {madeName::backup, {{"games/a.txt", "games/a.txt.bak", "reeldata/vantrelslots.db"}, false}},
      {madeName::partialDownload, {{"Lobby/Game.SUI", "Lobby/LastStats.htm", "Lobby/LobbyClientNew.SUI",
                                    "Lobby/Game.SUI.sha256", "Lobby/GameButtons7.SUI"}, false}},
      {madeName::listing, {{"Lobby/Game.SUI", "Lobby/LobbyClientNew.SUI"}, false}},
      {madeName::marker, {{"Lobby/Game.SUI", "Lobby/Game00010002.SUI", "Lobby/LobbyClientNew.SUI"}, true}},
      {madeName::versionFile, {{"Game", "LobbyClientNew"}, true}},
      {madeName::packageArchive, {{"Game", "Game00010002"}, true}},
      {madeName::pendingUpdate, {{"0", "17"}, false}},
      {madeName::newCopy, {{"0", "17"}, false}},
      {madeName::machineScript, {{"reels1/n1001", "Reels9/N9999"}, true}},
  };
  auto expectOutOfReach = [](std::string const& name, bool fileToo) {
    for (std::string const& entry : {name + "/x", upperCaseOf(name) + "/x", name + "/x/y/z", "./" + name + "/x"})
      EXPECT_TRUE(whyReserved(entry)) << entry << " makes a folder where a program writes a file";
    if (fileToo) {
      EXPECT_TRUE(whyReserved(name)) << name;
      EXPECT_TRUE(whyReserved(upperCaseOf(name))) << name;
    }
  };
  for (madeName kind : kMadeNames) {
    auto names = madeOf.find(kind);
    ASSERT_NE(names, madeOf.end()) << "nothing to make " << ownerOf(kind) << " of";
    EXPECT_EQ(isReservedFile(kind), !names->second.packagesFile) << ownerOf(kind);
    for (std::string const& of : names->second.of) expectOutOfReach(made(kind, of), !names->second.packagesFile);
  }
  for (fixedName const& fixed : kFixedNames) expectOutOfReach(std::string(fixed.path), true);
  for (std::string_view own : kServerOwnFiles)
    expectOutOfReach(std::string(kServerDataFolder) + "/" + std::string(own), true);
}

}  // namespace package_reach_test
