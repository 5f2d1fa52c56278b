// Game packages: which update a game needs, the installer of pending
// updates, and the updater program, also when it is killed half-way.

#include "gamePackages.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include "createdNames.h"
#include "httpDownload.h"
#include "http_test_server.h"
#include "lobby_fixture.h"
#include "packageListing.h"
#include "programFiles.h"
#include "testPaths.h"
#include "updatePackage.h"

namespace game_packages_test {

using namespace lobbyClientNS;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t version(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

// Files are read and bytes made text a block at a time: the tests' own code
// is not optimised, and a character at a time was most of the kill test's
// own work (a quarter of a million characters a file, ten files a run).
std::string read(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
std::string textOf(std::vector<uint8_t> const& bytes) {
  return {reinterpret_cast<char const*>(bytes.data()), bytes.size()};
}
void write(fs::path const& path, std::string const& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(GamePackages, AGameNeedsTheUpdateItsVersionsCallFor) {
  struct Case {
    uint32_t installed, minimum, version;
    char const* fileName;  // null: no update
  };
  Case const cases[] = {
      {version(1, 2, 3, 4), version(1, 2, 3, 0), version(1, 2, 3, 5), nullptr},
      {version(1, 2, 3, 4), version(1, 2, 3, 0), version(1, 2, 3, 3), "slots.SUI"},
      {version(1, 2, 3, 4), version(1, 2, 3, 5), version(1, 2, 3, 5), "slots12341235.SUI"},
      {0, version(1, 0, 0, 0), version(1, 0, 0, 0), "slots.SUI"},
      // A byte whose character would not be a plain letter or digit (here
      // 200 + '0') makes no incremental name: the full package is fetched.
      {version(1, 2, 3, 200), version(1, 2, 4, 0), version(1, 2, 4, 0), "slots.SUI"},
  };
  for (Case const& c : cases) {
    packageCheck check = checkPackage("slots", c.installed, c.minimum, c.version);
    EXPECT_EQ(check.updateNeeded, c.fileName != nullptr) << c.installed;
    EXPECT_EQ(check.fileName, c.fileName ? c.fileName : "");
    EXPECT_EQ(check.required, c.version);
  }
}

TEST(GamePackages, NamesOfPackagesAndMarkers) {
  EXPECT_EQ(fullPackageOf("slots12341235.SUI"), "slots.SUI");
  EXPECT_EQ(fullPackageOf("s12345678.SUI"), "s.SUI");
  EXPECT_EQ(fullPackageOf("12345678.SUI"), std::nullopt) << "eight characters are not enough";
  EXPECT_EQ(fullPackageOf("slots1234x235.SUI"), std::nullopt);
  EXPECT_EQ(fullPackageOf("slots.SUI"), std::nullopt);
  EXPECT_TRUE(isLobbyPackage("LobbyClient01020304.SUI"));
  EXPECT_TRUE(isLobbyPackage("SALobbyClient.SUI"));
  EXPECT_FALSE(isLobbyPackage("slots.SUI"));
  EXPECT_EQ(programFiles::made(programFiles::madeName::marker, "/data/Lobby/slots.SUI"), "/data/Lobby/slots.txt");
}

// A package's file names become pending updates' "new=target" lines and
// paths below the data folder: nothing in them may break a line, part it at
// a second "=", hide at the end of a part or leave the folder.
TEST(GamePackages, PackageFileNamesArePrintableRelativePaths) {
  struct Case {
    std::string name;
    bool valid;
  };
  Case const cases[] = {
      {"games/a.bin", true},
      {"Decks/Kestovar Deck.Deck", true},
      {"reeldata/vantrelslots.db=gone.db\n", false},
      {"a\nb.bin", false},
      {"a.bin\r", false},
      {"a=b.bin", false},
      {"games/a=b", false},
      {"a\tb.bin", false},
      {"a\x1b.bin", false},
      {"a\x7f.bin", false},
      {"a\xc3\xa9.bin", false},
      {std::string("a\0b", 3), false},
      {" ", false},
      {"games/ a.bin", false},
      {"games /a.bin", false},
      {"a.bin ", false},
      {"", false},
      {"..", false},
      {"games/../../a.bin", false},
      {"./a.bin", false},
      {"/etc/passwd", false},
      // A pending update records at most 255 characters, and the backup of
      // a file takes 4 more in its file name, which has at most 255.
      {"games/" + std::string(245, 'a'), true},
      {"games/" + std::string(250, 'a'), false},
      {std::string(251, 'a'), true},
      {std::string(252, 'a'), false},
      {std::string(255, 'a'), false},
  };
  for (Case const& c : cases) EXPECT_EQ(isPackageFileName(c.name), c.valid) << testing::PrintToString(c.name);
}

class PackageFilesTest : public LobbyAppTest {
 protected:
  fs::path data() const { return userRoot_ / "data"; }
  fs::path lobby() const { return data() / "Lobby"; }
};

// Files an update left under a waiting name take their places at the start;
// nothing else in the folder moves.
TEST_F(PackageFilesTest, WaitingFilesTakeTheirPlaces) {
  write(data() / "newUpd", "new updater");
  write(data() / "Updater", "old updater");
  write(data() / "Decks" / "Kestovar_Deck.Deck", "new deck");
  write(data() / "newUpdater", "not waiting");
  finishWaitingRenames(data());
  EXPECT_EQ(read(data() / "Updater"), "new updater");
  EXPECT_FALSE(fs::exists(data() / "newUpd"));
  EXPECT_EQ(read(data() / "Decks" / "Kestovar Deck.Deck"), "new deck");
  EXPECT_FALSE(fs::exists(data() / "Decks" / "Kestovar_Deck.Deck"));
  EXPECT_EQ(read(data() / "newUpdater"), "not waiting");
  fs::create_directory(data() / "newUpd");  // not a file: left alone, the updater kept
  finishWaitingRenames(data());
  EXPECT_EQ(read(data() / "Updater"), "new updater");

  // Nothing moves behind a link or onto one.
  fs::path outside = userRoot_ / "outside";
  write(outside / "Kestovar_Deck.Deck", "outside deck");
  fs::remove_all(data() / "Decks"), fs::remove_all(data() / "newUpd");
  fs::create_directory_symlink(outside, data() / "Decks");
  fs::remove(data() / "Updater");
  fs::create_symlink(outside / "Kestovar_Deck.Deck", data() / "Updater");
  write(data() / "newUpd", "newer updater");
  finishWaitingRenames(data());
  EXPECT_EQ(read(outside / "Kestovar_Deck.Deck"), "outside deck");
  EXPECT_FALSE(fs::exists(outside / "Kestovar Deck.Deck"));
  EXPECT_TRUE(fs::is_symlink(data() / "Updater"));
  EXPECT_EQ(read(data() / "newUpd"), "newer updater");
}

// One install at a time: while the Updater holds the lock, the lobby's
// start-up finds it taken and leaves the pending updates alone.
TEST_F(PackageFilesTest, OneInstallHoldsTheLobbyFolderAtATime) {
  fs::create_directories(lobby());
  auto updater = std::make_unique<packageInstallLock>(data(), true);
  ASSERT_TRUE(updater->held());
  packageInstallLock startUp(data(), false);
  EXPECT_FALSE(startUp.held());
  EXPECT_TRUE(startUp.heldElsewhere());
  updater.reset();
  packageInstallLock later(data(), false);
  EXPECT_TRUE(later.held());
  EXPECT_FALSE(later.heldElsewhere());
}

TEST_F(PackageFilesTest, TheInstalledVersionComesFromThePackagesIniFile) {
  write(lobby() / "slots.ini", "[slots]\nPkgVersion=16909060\nPkgHelp=slots.sui\nPkgHelpName=Slots\n");
  EXPECT_EQ(readPackageVersion(lobby(), "slots"), version(1, 2, 3, 4));
  EXPECT_EQ(readPackageHelp(lobby(), "slots"), "slots.sui");
  EXPECT_EQ(readPackageHelpName(lobby(), "slots"), "Slots");
  EXPECT_EQ(readPackageVersion(lobby(), "cards"), 0u);
  EXPECT_EQ(readPackageHelp(lobby(), "cards"), std::nullopt);
  EXPECT_EQ(readPackageVersion(lobby(), "../slots"), 0u) << "a package name is not a path";
}

TEST_F(PackageFilesTest, APendingUpdateBacksTheTargetUpAndTakesItsPlace) {
  write(data() / "games/new.bin", "new");
  write(data() / "games/a.bin", "old");
  write(data() / "games/a.bin.bak", "older");
  write(lobby() / "ren0001.ren", "games/new.bin=games/a.bin\n");
  std::string message;
  ASSERT_TRUE(installPendingFiles(data(), "ren0001.ren", message)) << message;
  EXPECT_EQ(read(data() / "games/a.bin"), "new");
  EXPECT_EQ(read(data() / "games/a.bin.bak"), "old");
  EXPECT_FALSE(fs::exists(data() / "games/new.bin"));
  EXPECT_FALSE(fs::exists(lobby() / "ren0001.ren"));

  write(data() / "fresh.bin", "fresh");
  write(lobby() / "ren0002.ren", "fresh.bin=b.bin");
  ASSERT_TRUE(installPendingFiles(data(), "ren0002.ren", message)) << message;
  EXPECT_EQ(read(data() / "b.bin"), "fresh");
  EXPECT_FALSE(fs::exists(data() / "b.bin.bak"));
}

TEST_F(PackageFilesTest, APendingUpdateThatCannotBeDoneSaysWhy) {
  std::string const invalid = "contains invalid information";
  struct Case {
    char const* line;  // null: no pending file at all
    std::string message;
  };
  Case const cases[] = {
      {nullptr, "Installer Error: the file ren.ren could not be opened."},
      {"", invalid},
      {"=b.bin", invalid},
      {"a.bin=", invalid},
      {"no equals sign", invalid},
      {"../a.bin=b.bin", invalid},
      {"a.bin=/etc/passwd", invalid},
      {"a.bin=games/../../b.bin", invalid},
      // A second "=" or a control character: the line cannot be read one
      // way only.
      {"a.bin=b=c.bin", invalid},
      {"a.bin=b\x01.bin", invalid},
      // Files the programs write for themselves are no update's.
      {"reeldata/vantrelslots.db=gone.db", invalid},
      {"a.bin=ReelData/csljp.dat", invalid},
      {"a.bin=Lobby/REN0001.REN", invalid},
      {"a.bin=config.txt", invalid},
      {"missing.bin=b.bin", "Installer Error: the file missing.bin could not be found."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "no file");
    fs::remove_all(data());
    if (c.line) write(lobby() / "ren.ren", c.line);
    std::string message;
    EXPECT_FALSE(installPendingFiles(data(), "ren.ren", message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    if (c.line) { EXPECT_TRUE(fs::exists(lobby() / "ren.ren")) << "a failed update stays pending"; }
  }
}

// Links in the data folder lead no rename out of it, and folders are not
// replaced: the pending update is refused and everything stays as it was.
TEST_F(PackageFilesTest, APendingUpdateReplacesPlainFilesOnly) {
  fs::path outside = userRoot_ / "outside";
  struct Case {
    char const* line;
    char const* refused;  // the name the message gives
  };
  Case const cases[] = {
      {"new.bin=linked/a.bin", "linked/a.bin"},
      {"linked/a.bin=b.bin", "linked/a.bin"},
      {"new.bin=link.bin", "link.bin"},
      {"new.bin=games/old", "games/old"},
      {"new.bin=games", "games"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(data()), fs::remove_all(outside);
    write(outside / "a.bin", "outside");
    write(data() / "new.bin", "new");
    write(data() / "games" / "c.bin", "kept");
    write(data() / "games" / "old" / "d.bin", "kept");
    fs::create_directory_symlink(outside, data() / "linked");
    fs::create_symlink(outside / "a.bin", data() / "link.bin");
    write(lobby() / "ren.ren", c.line);
    std::string message;
    EXPECT_FALSE(installPendingFiles(data(), "ren.ren", message));
    EXPECT_EQ(message, "Installer Error: the file " + std::string(c.refused) +
                           " is, or lies behind, a link or a folder, which the installer does not replace. Please "
                           "restart your system and run the updater again.");
    EXPECT_EQ(read(outside / "a.bin"), "outside");
    EXPECT_EQ(read(data() / "new.bin"), "new");
    EXPECT_EQ(read(data() / "games" / "c.bin"), "kept");
    EXPECT_TRUE(fs::is_symlink(data() / "link.bin"));
    EXPECT_TRUE(fs::exists(lobby() / "ren.ren"));
  }
}

// The backup names may grow to 200 characters below the data folder,
// wherever the data folder lies.
TEST_F(PackageFilesTest, BackupNamesCountFromTheDataFolder) {
  std::string target(190, 't');
  write(data() / "new.bin", "new");
  write(data() / target, "old");
  write(data() / (target + ".bak") / "stuck", "a backup that is a folder is not deleted");
  write(lobby() / "ren.ren", "new.bin=" + target);
  std::string message;
  ASSERT_TRUE(installPendingFiles(data(), "ren.ren", message)) << message;
  EXPECT_EQ(read(data() / target), "new");
  EXPECT_EQ(read(data() / (target + ".bak.bak")), "old");

  std::string longer(194, 'u');
  write(data() / "new.bin", "new");
  write(data() / longer, "old");
  write(data() / (longer + ".bak") / "stuck", "");
  write(lobby() / "ren.ren", "new.bin=" + longer);
  EXPECT_FALSE(installPendingFiles(data(), "ren.ren", message));
  EXPECT_NE(message.find("could not be backed up"), std::string::npos) << message;
  EXPECT_EQ(read(data() / longer), "old");
}

TEST(PackageListing, ReadsOneLineOfDigestSizeAndName) {
  std::string const digest(64, 'a');
  struct Case {
    std::string text;
    bool valid;
  };
  Case const cases[] = {
      {digest + " 1000 slots.SUI\n", true},
      {digest + "\t1000  slots.SUI\r\n", true},
      {digest + " 1000 slots.SUI", true},
      {digest.substr(1) + " 1000 slots.SUI\n", false},
      {std::string(63, 'a') + "g 1000 slots.SUI\n", false},
      {digest + " 10x0 slots.SUI\n", false},
      {digest + " 1000\n", false},
      {digest + " 1000 slots.SUI extra\n", false},
      {digest + " 1000 slots.SUI\nsecond line\n", false},
      {digest + " 1000000000000000 slots.SUI\n", false},
      {"", false},
  };
  for (Case const& c : cases) {
    std::optional<packageListing> listing = parsePackageListing(c.text);
    EXPECT_EQ(listing.has_value(), c.valid) << c.text;
    if (listing) {
      EXPECT_EQ(listing->size, 1000u);
      EXPECT_EQ(listing->name, "slots.SUI");
      EXPECT_EQ(formatPackageListing(*listing), digest + " 1000 slots.SUI\n");
    }
  }
}

// The updater program as the lobby starts it.
class UpdaterTest : public PackageFilesTest {
 protected:
  std::vector<lobbyUpdater::packageFile> const& newFiles() {
    if (files_.empty())
      // A slots package brings machine scripts and art into the folder
      // where the game server keeps its own files, beside them.
      for (char const* name : {"Lobby/slots.ini", "games/a.bin", "b.bin", "reeldata/reels1/n1001.qcb",
                               "reeldata/pack25a.sui"})
        files_.push_back({name, std::vector<uint8_t>(300000, uint8_t(name[0]))});
    return files_;
  }
  void installOldFiles() {
    for (auto const& file : newFiles()) write(data() / file.name, "old " + file.name);
  }
  pid_t start(fs::path const& package) {
    std::string path = package.string();
    char* argv[] = {const_cast<char*>(UPDATER_PATH), path.data(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, UPDATER_PATH, nullptr, nullptr, argv, environ);
    return pid;
  }
  // A package and its listing, as the lobby leaves them for the updater.
  static void copyPackage(fs::path const& from, fs::path const& to) {
    fs::copy_file(from, to);
    fs::copy_file(fs::path(from) += ".sha256", fs::path(to) += ".sha256");
  }
  int finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the updater on `package` to its end: its exit status and what it
  // said on its standard error.
  std::pair<int, std::string> runSaying(fs::path const& package) {
    fs::path errors = userRoot_ / "errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = package.string();
    char* argv[] = {const_cast<char*>(UPDATER_PATH), path.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, UPDATER_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "not started"};
    int status = finish(pid);
    return {status, read(errors)};
  }

  std::vector<lobbyUpdater::packageFile> files_;
};

// With or without a listing beside it: a download site that lists nothing
// serves the package alone.
TEST_F(UpdaterTest, InstallsAPackageWithBackupsAndWritesTheMarker) {
  for (bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed" : "not listed");
    fs::remove_all(data());
    installOldFiles();
    fs::path package = lobby() / "slots.SUI";
    lobbyUpdater::writePackage(package, newFiles());
    if (!listed) fs::remove(fs::path(package) += ".sha256");
    ASSERT_EQ(finish(start(package)), 0);
    for (auto const& file : newFiles()) {
      EXPECT_EQ(read(data() / file.name), textOf(file.bytes));
      EXPECT_EQ(read(data() / (file.name + ".bak")), "old " + file.name);
    }
    EXPECT_TRUE(fs::exists(lobby() / "slots.txt"));
  }
}

TEST_F(UpdaterTest, RefusesPackagesThatNameOtherFoldersOrAreNotArchives) {
  installOldFiles();
  fs::path escaping = lobby() / "escape.SUI";
  lobbyUpdater::writePackage(escaping, {{"b.bin", {1, 2}}, {"../outside.bin", {1, 2}}});
  // A file whose backup name the file system would not take: the next
  // update of it would stop halfway, its other files replaced.
  fs::path longName = lobby() / "long.SUI";
  lobbyUpdater::writePackage(longName, {{"b.bin", {1, 2}}, {std::string(252, 'l'), {1, 2}}});
  write(lobby() / "junk.SUI", "this is not an archive");
  for (fs::path const& package : {escaping, longName, lobby() / "junk.SUI"}) {
    SCOPED_TRACE(package.string());
    EXPECT_EQ(finish(start(package)), 1);
    EXPECT_EQ(read(data() / "b.bin"), "old b.bin") << "nothing is installed from a refused package";
    EXPECT_FALSE(fs::exists(userRoot_ / "outside.bin"));
    EXPECT_FALSE(fs::exists(programFiles::made(programFiles::madeName::marker, package.string())));
  }
}

// A package that does not match the listing beside it, or whose listing is
// another's or no listing, names a folder or a place behind a link
// installs nothing and writes nothing outside the data folder.
TEST_F(UpdaterTest, RefusesDamagedMislistedAndLinkedPackages) {
  fs::path outside = userRoot_ / "outside";
  fs::path package = lobby() / "slots.SUI";
  struct Case {
    char const* what;
    std::function<void()> prepare;
  };
  auto flipBit = [&](std::uintmax_t at) {
    return [&, at] {
      lobbyUpdater::writePackage(package, newFiles());
      std::string bytes = read(package);
      bytes[std::size_t(at % bytes.size())] ^= 0x10;
      write(package, bytes);
    };
  };
  auto packing = [&](std::vector<lobbyUpdater::packageFile> files) {
    return [&, files] { lobbyUpdater::writePackage(package, files); };
  };
  std::vector<Case> cases;
  // Bit flips across the archive: its header, its table, every item's
  // name and bytes.
  for (std::uintmax_t at : {3u, 40u, 100u, 200u, 150000u, 300100u, 600200u, 899990u})
    cases.push_back({"a flipped bit", flipBit(at)});
  cases.push_back({"a listing for another package", [&] {
                     lobbyUpdater::writePackage(lobby() / "other.SUI", newFiles());
                     lobbyUpdater::writePackage(package, newFiles());
                     fs::rename(fs::path(lobby() / "other.SUI") += ".sha256", fs::path(package) += ".sha256");
                   }});
  cases.push_back({"an unreadable listing", [&] {
                     lobbyUpdater::writePackage(package, newFiles());
                     write(fs::path(package) += ".sha256", "not a listing");
                   }});
  cases.push_back({"the Lobby folder", packing({{"b.bin", {1}}, {"Lobby", {1, 2}}})});
  cases.push_back({"a folder", packing({{"b.bin", {1}}, {"games", {1, 2}}})});
  cases.push_back({"behind a linked folder", packing({{"b.bin", {1}}, {"linked/a.bin", {1, 2}}})});
  cases.push_back({"at a link", packing({{"b.bin", {1}}, {"link.bin", {1, 2}}})});
  cases.push_back({"a link at the temporary name", [&] {
                     lobbyUpdater::writePackage(package, {{"b.bin", {1, 2}}});
                     fs::create_symlink(outside / "made.bin", lobby() / "ren0000.new.tmp");
                   }});
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data()), fs::remove_all(outside);
    installOldFiles();
    write(outside / "a.bin", "outside");
    fs::create_directory_symlink(outside, data() / "linked");
    fs::create_symlink(outside / "a.bin", data() / "link.bin");
    c.prepare();
    EXPECT_EQ(finish(start(package)), 1);
    for (auto const& file : newFiles()) EXPECT_EQ(read(data() / file.name), "old " + file.name);
    EXPECT_TRUE(fs::is_directory(lobby()));
    EXPECT_TRUE(fs::is_directory(data() / "games"));
    EXPECT_EQ(read(outside / "a.bin"), "outside");
    EXPECT_FALSE(fs::exists(outside / "made.bin"));
    EXPECT_FALSE(fs::exists(programFiles::made(programFiles::madeName::marker, package.string())));
  }
}

// Everything below a folder: each file's bytes, each link's target, each
// folder.
std::map<std::string, std::string> treeOf(fs::path const& folder) {
  std::map<std::string, std::string> tree;
  for (auto const& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory()) tree[name] = "folder";
    else tree[name] = read(entry.path());
  }
  return tree;
}

// A package may not write the updater's own files or the player's
// database. A package that names one, or whose files cannot all be written,
// leaves the data folder as it found it: no pending update, no new copy,
// no backup, no marker.
TEST_F(UpdaterTest, APackageThatNamesFilesNotItsOwnLeavesNothingBehind) {
  fs::path package = lobby() / "slots.SUI";
  auto file = [](std::string const& name, std::string const& text = "x") {
    return lobbyUpdater::packageFile{name, std::vector<uint8_t>(text.begin(), text.end())};
  };
  std::vector<std::vector<lobbyUpdater::packageFile>> const cases = {
      // Names that would make a pending update's line say something else:
      // move the database away, alone or with a second file whose
      // installing fails.
      {file("reeldata/vantrelslots.db=gone.db\n")},
      {file("reeldata/vantrelslots.db=gone.db\r"), file("b.bin")},
      {file("reeldata/vantrelslots.db=games"), file("games/a.bin")},
      // The server's own files besides the database.
      {file("reeldata/csljp.dat"), file("reeldata/N7001.dat"), file("reeldata/vantrelslots.db.bak")},
      // A name too long for its pending update: refused when read back,
      // before b.bin is installed.
      {file("b.bin"), file("games/" + std::string(250, 'n'))},
      // A pending update that moves the database away, installed by the
      // updater's own pending step before b.bin's.
      {file("Lobby/ren0001.ren", "reeldata/vantrelslots.db=gone.db\n"), file("b.bin")},
      {file("b.bin"), file("Lobby/ren0001.ren", "../outside.bin=b.bin\n")},
      {file("b.bin"), file("Lobby/REN0000.REN")},
      {file("b.bin"), file("Lobby/renew.ren")},
      {file("b.bin"), file("games/ren7.Ren")},
      {file("b.bin"), file("Lobby/slots.txt")},
      {file("b.bin"), file("Lobby/SLOTS.TXT")},
      {file("b.bin"), file("reeldata/vantrelslots.db")},
      {file("b.bin"), file("ReelData/VantrelSlots.DB")},
      {file("b.bin"), file("reeldata//vantrelslots.db")},
      // Pass the checks, but a link at the second file's temporary name
      // stops the writing half-way, also after folders were made for it.
      {file("b.bin"), file("games/a.bin")},
      {file("b.bin"), file("made/on/the/way.bin")},
  };
  for (auto const& files : cases) {
    SCOPED_TRACE(testing::PrintToString(files.back().name));
    fs::remove_all(data());
    installOldFiles();
    write(data() / "reeldata" / "vantrelslots.db", "players");
    fs::create_directories(userRoot_ / "outside");
    fs::create_symlink(userRoot_ / "outside" / "a.bin", lobby() / "ren0001.new.tmp");
    lobbyUpdater::writePackage(package, files);
    std::map<std::string, std::string> const before = treeOf(data());
    EXPECT_EQ(finish(start(package)), 1);
    EXPECT_EQ(treeOf(data()), before);
    EXPECT_FALSE(fs::exists(userRoot_ / "outside" / "a.bin"));
  }
}

// Killed at any moment, the updater leaves every old file at its name or at
// its backup; the pending updates it left finish the work.
TEST_F(UpdaterTest, AKilledUpdateLosesNoFileAndFinishesLater) {
  fs::path package = userRoot_ / "slots.SUI";
  lobbyUpdater::writePackage(package, newFiles());
  auto start = std::chrono::steady_clock::now();
  installOldFiles();
  copyPackage(package, lobby() / "slots.SUI");
  finish(this->start(lobby() / "slots.SUI"));
  auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(7);
  int completed = 0;
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    fs::remove_all(data());
    installOldFiles();
    copyPackage(package, lobby() / "slots.SUI");
    pid_t pid = this->start(lobby() / "slots.SUI");
    ::usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, fullRun.count())(random)));
    ::kill(pid, SIGKILL);
    completed += finish(pid) == 0;
    // The version the lobby reads never runs ahead of the files.
    if (read(lobby() / "slots.ini") == textOf(newFiles()[0].bytes)) {
      for (auto const& file : newFiles()) EXPECT_EQ(read(data() / file.name).size(), file.bytes.size()) << file.name;
    }

    for (auto const& file : newFiles()) {
      std::string old = "old " + file.name, fresh = textOf(file.bytes);
      std::string now = read(data() / file.name), backup = read(data() / (file.name + ".bak"));
      EXPECT_TRUE(now == old || backup == old) << file.name << " lost its old contents";
    }
    for (auto const& entry : fs::directory_iterator(lobby())) {
      std::string name = entry.path().filename().string();
      std::string message;
      if (name.rfind("ren", 0) == 0 && entry.path().extension() == ".ren") {
        EXPECT_TRUE(installPendingFiles(data(), name, message)) << message;
      }
    }
    for (auto const& file : newFiles()) {
      std::string old = "old " + file.name, fresh = textOf(file.bytes);
      std::string now = read(data() / file.name);
      EXPECT_TRUE(now == old || now == fresh) << file.name;
      if (now == fresh) { EXPECT_EQ(read(data() / (file.name + ".bak")), old); }
    }
  }
  RecordProperty("completed", completed);
}

// A run killed while it wrote its temporaries leaves them; the next run
// that installs a package removes them, and nothing else: not a file of
// another name, nor a link of a temporary's name (or what it leads to).
TEST_F(UpdaterTest, TheNextRunRemovesTheTemporariesAKilledRunLeft) {
  installOldFiles();
  std::vector<std::string> const left = {"games/a.bin.new.tmp", "reeldata/reels1/n1001.qcb.new.tmp", "b.bin.new.tmp",
                                         "Lobby/ren0001.ren.tmp", "games/old/c.bin.NEW.TMP", "Lobby/ren0007.new.tmp",
                                         // An interrupted marker's.
                                         "Lobby/other.txt.tmp", "Lobby/Slots.TXT.tmp"};
  std::vector<std::string> const kept = {"games/a.tmp", "games/z.bin.new", "games/a.bin.tmp", "games/other.txt.tmp"};
  for (std::string const& name : left) write(data() / name, "cut short");
  for (std::string const& name : kept) write(data() / name, "kept");
  fs::create_directories(userRoot_ / "outside");
  write(userRoot_ / "outside" / "d.bin", "outside");
  fs::create_symlink(userRoot_ / "outside" / "d.bin", data() / "games" / "d.bin.new.tmp");
  fs::path package = lobby() / "slots.SUI";
  lobbyUpdater::writePackage(package, newFiles());
  ASSERT_EQ(finish(start(package)), 0);
  for (std::string const& name : left) EXPECT_FALSE(fs::exists(data() / name)) << name;
  for (std::string const& name : kept) EXPECT_EQ(read(data() / name), "kept") << name;
  EXPECT_TRUE(fs::is_symlink(data() / "games" / "d.bin.new.tmp"));
  EXPECT_EQ(read(userRoot_ / "outside" / "d.bin"), "outside");
  for (auto const& file : newFiles())
    EXPECT_EQ(read(data() / file.name), textOf(file.bytes)) << file.name;
}

// A package makes no folder where a program later writes a file: where the
// updater backs a file up, where the lobby saves a download, its partial
// file or its listing, nor at a package's version file or marker. Each case
// plants its entries with one package; then the lobby downloads Game.SUI
// (saved as its partial file, renamed onto its name) and the updater
// installs it over old files, backups and marker included. A folder beside
// a target named like a new copy is a package's own and in nobody's way.
TEST_F(UpdaterTest, NoPackageStandsInTheWayOfALaterWrite) {
  std::vector<std::string> backups;  // every backup name of games/a.txt the installer tries
  for (std::string name = "games/a.txt.bak"; name.size() <= 200; name += ".bak") backups.push_back(name + "/x");
  ASSERT_EQ(backups.size(), 47u);
  struct Case {
    std::vector<std::string> entries;
    bool installs;
  };
  std::vector<Case> const cases = {
      {{"games/a.txt.new/x"}, true},
      {{"reeldata/reels1/n1001.qcb.new/x"}, true},
      {backups, false},
      {{"Games/A.TXT.BAK/x/y"}, false},
      {{"Lobby/Game.SUI/x"}, false},
      {{"Lobby/Game.SUI.part/x"}, false},
      {{"lobby/GAME.sui.PART/x/y"}, false},
      {{"Lobby/Game.SUI.sha256/x"}, false},
      {{"Lobby/Game.ini/x"}, false},
      {{"Lobby/Game.txt/x"}, false},
      {{"Lobby/Game.txt.tmp/x"}, false},
      {{"Lobby/ren0000.new/x"}, false},
      {{"Lobby/LastStats.htm.part/x"}, false},
      {{"Lobby/LobbyClientNew.SUI.part/x"}, false},
      {{"Lobby/LobbyClientNew.SUI.sha256/x"}, false},
      {{"reeldata/reels1/n1001.qcb.tmp/x"}, false},
      // Where the game client stores a delivered script and a package
      // brings one.
      {{"reeldata/reels1/n1001.qcb/x"}, false},
      {{"REELDATA/REELS1/N1001.QCB/x"}, false},
  };
  std::vector<lobbyUpdater::packageFile> const gameFiles = {
      {"games/a.txt", {'n', 'e', 'w'}}, {"reeldata/reels1/n1001.qcb", {'q'}}, {"Lobby/Game.ini", {'[', ']'}}};
  fs::path site = userRoot_ / "site" / "Game.SUI";
  fs::create_directories(site.parent_path());
  lobbyUpdater::writePackage(site, gameFiles);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.entries.front());
    fs::remove_all(data());
    write(data() / "games" / "a.txt", "old");
    write(data() / "reeldata" / "reels1" / "n1001.qcb", "old");
    fs::path planter = lobby() / "planter.SUI";
    std::vector<lobbyUpdater::packageFile> planted;
    for (std::string const& entry : c.entries) planted.push_back({entry, {'p'}});
    lobbyUpdater::writePackage(planter, planted);
    std::map<std::string, std::string> const before = treeOf(data());
    EXPECT_EQ(finish(start(planter)), c.installs ? 0 : 1);
    if (!c.installs) { EXPECT_EQ(treeOf(data()), before); }

    fs::path game = lobby() / "Game.SUI";
    for (fs::path const& file : {site, fs::path(programFiles::made(programFiles::madeName::listing, site.string()))}) {
      fs::path saved = lobby() / file.filename();
      fs::path partial = programFiles::made(programFiles::madeName::partialDownload, saved.string());
      std::error_code error;
      fs::copy_file(file, partial, error);
      if (!error) fs::rename(partial, saved, error);
      EXPECT_FALSE(error) << "the lobby cannot save " << saved << ": " << error.message();
    }
    EXPECT_EQ(finish(start(game)), 0);
    EXPECT_EQ(read(data() / "games" / "a.txt"), "new");
    EXPECT_EQ(read(data() / "games" / "a.txt.bak"), "old");
    EXPECT_EQ(read(data() / "reeldata" / "reels1" / "n1001.qcb"), "q");
    EXPECT_EQ(read(lobby() / "Game.ini"), "[]");
    EXPECT_TRUE(fs::is_regular_file(lobby() / "Game.txt")) << "no marker";
  }
}

// Every name the lobby's downloads and the updater really make in a data
// folder, as a watch on the folder sees it made (partial downloads,
// listings, new copies, pending updates, temporaries, backups, the
// marker), is out of a package's reach: another package that names it, or
// a folder of its name, in any case, installs nothing. Only a name a
// package brings itself (its files, the package downloaded) may be
// another package's file too, and no package makes a folder of it where
// it stands.
TEST_F(UpdaterTest, NoPackageReachesANameTheProgramsMake) {
  fs::path site = userRoot_ / "site";
  fs::create_directories(site);
  lobbyUpdater::writePackage(site / "Game.SUI", {{"games/a.txt", {'n'}}, {"reeldata/reels1/n1001.qcb", {'q'}},
                                                 {"Lobby/Game.ini", {'['}}});
  write(site / "LastStats.htm", "<p>stats</p>");
  httpTestServer server(site.string());
  ASSERT_TRUE(server.running()) << "the test server did not start";
  write(data() / "games" / "a.txt", "old");
  write(data() / "reeldata" / "reels1" / "n1001.qcb", "old");
  fs::create_directories(lobby());
  createdNames made(data());
  ASSERT_TRUE(made.watching());

  hdlQueue queue(lobby(), server.host());
  queue.startDownload("Game.SUI", nullptr, nullptr, downloadKinds::kGamePackage);
  queue.startDownload(programFiles::kStatisticsFile, nullptr, nullptr, downloadKinds::kStatisticsPage);
  for (uint32_t now = 1000; queue.busy(); now += 5) {
    queue.poll(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Twice: the second run backs up what the first installed.
  for (int run = 0; run < 2; ++run) ASSERT_EQ(finish(start(lobby() / "Game.SUI")), 0);
  std::set<std::string> const names = made.names();
  for (char const* seen : {"Lobby/Game.SUI.sha256", "Lobby/Game.txt", "games/a.txt.bak", "Lobby/LastStats.htm"})
    EXPECT_TRUE(names.contains(seen)) << seen << " was not seen made";

  std::set<std::string> const brought = {"games/a.txt", "reeldata/reels1/n1001.qcb", "Lobby/Game.SUI"};
  fs::path planter = lobby() / "planter.SUI";
  auto upper = [](std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  for (std::string const& name : names) {
    std::vector<std::string> entries = {name + "/x"};
    if (!brought.contains(name)) entries.insert(entries.end(), {name, upper(name), upper(name) + "/x"});
    for (std::string const& entry : entries) {
      SCOPED_TRACE(entry);
      std::map<std::string, std::string> const before = treeOf(data());
      lobbyUpdater::writePackage(planter, {{"games/b.txt", {'b'}}, {entry, {'p'}}});
      EXPECT_THROW(lobbyUpdater::installPackage(data(), planter), std::runtime_error);
      fs::remove(planter), fs::remove(fs::path(planter) += ".sha256");
      EXPECT_EQ(treeOf(data()), before);
    }
  }
}

// A package leaves other packages' files alone: the marker of a package
// that lies in the Lobby folder and another package's version file are
// refused; the package's own version file and its other files install. No
// package file is named as a backup or a temporary, which a later update
// or save would replace. A file beside a target named like a new copy
// outlives that target's update.
TEST_F(UpdaterTest, APackageLeavesOtherPackagesFilesAlone) {
  struct Case {
    char const* entry;
    bool installs;
  };
  Case const cases[] = {
      {"Lobby/Other.txt", false}, {"Lobby/OTHER.TXT", false}, {"Lobby/Other.ini", false},
      {"Lobby/other.INI", false}, {"Lobby/slots.ini", true},  {"Lobby/notes.txt", true},
      {"games/a.txt.bak", false}, {"GAMES/A.TXT.BAK", false}, {"games/a.txt.bak.bak", false},
      {"games/a.txt.tmp", false}, {"reeldata/reels1/n1001.qcb.tmpk3x9q0", false},
      // Last: the next package updates games/a.txt beside it.
      {"games/a.txt.new", true},
  };
  fs::path package = lobby() / "slots.SUI";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(data());
    write(lobby() / "Other.SUI", "another package");
    write(lobby() / "Other.txt", "its marker");
    write(lobby() / "Other.ini", "[Other]\nPkgVersion=7\n");
    lobbyUpdater::writePackage(package, {{c.entry, {'s'}}});
    std::map<std::string, std::string> const before = treeOf(data());
    EXPECT_EQ(finish(start(package)), c.installs ? 0 : 1);
    if (c.installs) EXPECT_EQ(read(data() / c.entry), "s");
    else EXPECT_EQ(treeOf(data()), before);
  }
  lobbyUpdater::writePackage(lobby() / "a.SUI", {{"games/a.txt", {'a'}}});
  ASSERT_EQ(finish(start(lobby() / "a.SUI")), 0);
  EXPECT_EQ(read(data() / "games" / "a.txt"), "a");
  EXPECT_EQ(read(data() / "games" / "a.txt.new"), "s");
}

// A folder where the updater writes a file (here the marker, made by hand)
// is told in an ERROR line; the files were installed before it.
TEST_F(UpdaterTest, AFolderWhereTheUpdaterWritesAFileIsAnError) {
  fs::create_directories(lobby() / "slots.txt" / "x");
  fs::path package = lobby() / "slots.SUI";
  lobbyUpdater::writePackage(package, {{"b.bin", {'b'}}});
  auto [status, said] = runSaying(package);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read(data() / "b.bin"), "b");
  EXPECT_EQ(said.rfind("ERROR: ", 0), 0u) << said;
  EXPECT_NE(said.find("Lobby/slots.txt"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_directory(lobby() / "slots.txt" / "x"));
}

// Whatever an install fails on, the updater says it in one line that
// begins "ERROR: Updater: ", as the lobby's log and an operator's search
// find errors: a package outside the Lobby folder as much as one it
// refuses.
TEST_F(UpdaterTest, EveryFailureIsOneErrorLine) {
  fs::path outside = data() / "slots.SUI", refused = lobby() / "slots.SUI";
  fs::create_directories(lobby());
  lobbyUpdater::writePackage(outside, {{"b.bin", {'b'}}});
  lobbyUpdater::writePackage(refused, {{"Lobby/ren0001.ren", {'b'}}});
  for (fs::path const& package : {outside, refused}) {
    SCOPED_TRACE(package);
    auto [status, said] = runSaying(package);
    EXPECT_NE(status, 0);
    EXPECT_EQ(said.rfind("ERROR: Updater: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(data() / "b.bin"));
  }
}

}  // namespace game_packages_test
