/*
 * Checks how path strings become normalised entries and how files, folders and the application's
 * search path behave on disk. Tests run on the AppTest fixture, whose prefs(), support() and
 * userRoot() give the folders that real files go into. Paths such as /C/a or /data/games are only
 * compared as text and need not exist. Disk state is mostly set up and inspected with
 * writeTestFile and std::filesystem, so a fault in the classes under test cannot hide itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../trelvin/source/platform/posix/discMounts.h"
#include "app_fixture.h"
#include "file_helpers.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"

namespace filesystem_test {

using namespace qSh;
namespace fs = std::filesystem;

namespace {

using FileSystemTest = AppTest;

// Handed to qDir::iterate, which calls visitEntry for the entries it lists. A folder's name gets a
// trailing slash, so one comparison checks name, kind and order.
class nameCollector : public qDirIterator {
 public:
  explicit nameCollector(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}
  bool visitEntry(qFSEntry* entry, void*) override {
    names.push_back(std::string(entry->getName()) + (entry->isDir() ? "/" : ""));
    // The name is stored before the limit is tested: with stopAfter 1 the first entry is kept, 1 <
    // 1 is false, and the listing ends there.
    return names.size() < stopAfter_;
  }
  std::vector<std::string> names;

 private:
  std::size_t stopAfter_;
};

}  // namespace

// A drive holds a disc when a disc's file system is mounted from it; the
// mount table escapes blanks in mount points.
TEST_F(FileSystemTest, DiscDrivesAreTheMountPointsOfDiscFileSystems) {
  fs::path table = userRoot() / "mounts";
  // The doubled backslash puts the four characters \040 into the table, octal for 32, the blank.
  // The ext4 and proc rows must be passed over.
  writeTestFile(table,
                "/dev/sda1 / ext4 rw,relatime 0 0\n"
                "/dev/sr0 /media/ann/GAME\\040DISC iso9660 ro,nosuid 0 0\n"
                "proc /proc proc rw 0 0\n"
                "/dev/sr1 /mnt/dvd udf ro 0 0\n");
  EXPECT_EQ(discMountPoints(table.c_str()), (std::vector<std::string>{"/media/ann/GAME DISC", "/mnt/dvd"}));
  EXPECT_TRUE(discMountPoints((userRoot() / "no such table").c_str()).empty());
}

TEST_F(FileSystemTest, PathsAreNormalised) {
  // In the first case "." vanishes and ".." takes b away, leaving /C/a/c. Backslashes count as
  // separators and doubled slashes shrink to one, except at the front, where they mark a network
  // path.
  struct { char const* given; char const* path; char const* name; bool network; } const cases[] = {
      {"/C/a/./b/../c", "/C/a/c", "c", false},
      {"/", "/", "", false},
      {"/a//b/", "/a/b", "b", false},
      {"\\games\\reels\\x.sui", "/games/reels/x.sui", "x.sui", false},
      {"//srv/share/dir/f", "//srv/share/dir/f", "f", true},
  };
  for (auto const& c : cases) {
    qFile entry(c.given);
    EXPECT_STREQ(entry.getFullPath(), c.path) << c.given;
    EXPECT_STREQ(entry.getName(), c.name) << c.given;
    EXPECT_EQ(entry.isNetworkPath(), c.network) << c.given;
  }
  EXPECT_EQ(qDir("/").getParent(), nullptr);
  // Server and share together act as the root, so there is nothing above them.
  EXPECT_EQ(qDir("//srv/share").getParent(), nullptr);
  EXPECT_STREQ(qFile("/a/b").getParent()->getFullPath(), "/a");
  EXPECT_STREQ(qFile("/a").getParent()->getFullPath(), "/");
}

TEST_F(FileSystemTest, ClimbingAboveTheRootIsRefused) {
  try {
    // The first ".." removes C and the second finds nothing left to remove. The error must be a
    // non-fatal one.
    qFile entry("/C/../..");
    FAIL() << "no error";
  } catch (qShellError const& error) {
    EXPECT_STREQ(error.getMessage(), "Bad File system path!");
    EXPECT_FALSE(error.fatalError());
  }
}

TEST_F(FileSystemTest, RelativeNamesAreTakenFromThePreferenceFolderOrTheBase) {
  EXPECT_EQ(fs::path(qFile("reservations.pref").getFullPath()), prefs() / "reservations.pref");
  qFile base("/data/games/reel.sui");
  // A file as base stands for the folder it lies in: from /data/games, ".." leads to /data and
  // then to fonts/a.sui. A qDir base, below, is itself the starting folder.
  EXPECT_STREQ(qFile(base, "../fonts/a.sui").getFullPath(), "/data/fonts/a.sui");
  qDir dir("/data/games");
  EXPECT_STREQ(qFile(dir, "b.sui").getFullPath(), "/data/games/b.sui");
}

// The folders lie below the user root and are made on disk only when a
// file is first written into them.
TEST_F(FileSystemTest, PreferenceAndSupportFoldersLieBelowTheUserRootAndAreMadeWhenWritten) {
  EXPECT_EQ(fs::path(app().getPrefsDir().getFullPath()), prefs());
  EXPECT_EQ(fs::path(app().getAppSupportDir().getFullPath()), support());
  // These checks must come before the write: they show that asking for the folders above did not
  // create them.
  EXPECT_FALSE(fs::exists(prefs()));
  EXPECT_FALSE(fs::exists(support()));
  // The temporary file object is destroyed at the end of this statement, before the disk is looked
  // at.
  qOutputFile("first.txt", false, qFile::outCreate).writeLine("x");
  EXPECT_TRUE(fs::is_regular_file(prefs() / "first.txt"));
  EXPECT_FALSE(fs::exists(support()));
  auto const& path = app().getAppSearchPath();
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(fs::path(path[0]->getFullPath()), prefs());
  EXPECT_EQ(fs::path(path[1]->getFullPath()), support());
  EXPECT_EQ(*path[2], app().getAppDir());
}

TEST_F(FileSystemTest, RelativePathsAndFileTypes) {
  EXPECT_EQ(qFile("/C/a/c/d.sui").relativePath(qDir("/C/a/b")), "../c/d.sui");
  EXPECT_EQ(qDir("/C/a").relativePath(qDir("/C/a")), "");
  // A dot in a folder's name gives no type, and of several dots in a file name only the last
  // counts.
  EXPECT_EQ(qFile::getFileType("/C/a.b/c"), "");
  EXPECT_EQ(qFile::getFileType("/C/x.tar.gz"), "gz");
}

TEST_F(FileSystemTest, EntriesExistOnlyAsTheirOwnKind) {
  // Writing inner also creates thing as a folder, which gives one entry of each kind.
  writeTestFile(prefs() / "thing" / "inner", "x");
  EXPECT_TRUE(qDir((prefs() / "thing").c_str()).exists());
  EXPECT_FALSE(qFile((prefs() / "thing").c_str()).exists());
  EXPECT_TRUE(qFile((prefs() / "thing" / "inner").c_str()).exists());
  EXPECT_FALSE(qDir((prefs() / "thing" / "inner").c_str()).exists());
  EXPECT_TRUE(qDir("/").exists());
}

TEST_F(FileSystemTest, NamesAreFoundWithoutRegardToCase) {
  writeTestFile(prefs() / "Games" / "Reel.SUI", "reel");
  qFile entry((prefs() / "games" / "reel.sui").c_str());
  EXPECT_TRUE(entry.exists());
  qInputFile input("GAMES/REEL.sui");
  char bytes[4];
  EXPECT_EQ(input.readBytes(bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "reel");
  // The exact name wins over another spelling.
  writeTestFile(prefs() / "games" / "reel.sui", "mine");
  // Both spellings now exist with different contents, so the text read tells which file was
  // opened.
  qInputFile exact("games/reel.sui");
  EXPECT_EQ(exact.readLine(), "mine");
}

TEST_F(FileSystemTest, ListingsGoInNameOrderAndStopWhenAsked) {
  qDir empty((prefs() / "empty").c_str());
  ASSERT_TRUE(empty.createIfNeeded());
  nameCollector none;
  EXPECT_TRUE(empty.iterate(none, nullptr));
  EXPECT_TRUE(none.names.empty());

  // Written out of order, so the sorting must come from the listing. The file inside c must not
  // appear, as only direct entries are listed.
  for (char const* name : {"b.txt", "a.txt", "c/inner"}) writeTestFile(prefs() / "list" / name, "");
  qDir list((prefs() / "list").c_str());
  nameCollector all;
  EXPECT_TRUE(list.iterate(all, nullptr));
  EXPECT_EQ(all.names, (std::vector<std::string>{"a.txt", "b.txt", "c/"}));
  nameCollector first(1);
  // False reports that the visitor ended the listing; a complete one, even of an empty folder,
  // gives true.
  EXPECT_FALSE(list.iterate(first, nullptr));
  EXPECT_EQ(first.names.size(), 1u);
}

TEST_F(FileSystemTest, DirectoriesAreCreatedAndRemoved) {
  qDir deep((prefs() / "x" / "y" / "z").c_str());
  EXPECT_TRUE(deep.createIfNeeded());
  EXPECT_TRUE(fs::is_directory(prefs() / "x" / "y" / "z"));
  writeTestFile(prefs() / "x" / "y" / "f", "data");
  qDir top((prefs() / "x").c_str());
  EXPECT_FALSE(top.removeDir(false));  // not empty
  EXPECT_TRUE(fs::exists(prefs() / "x"));
  EXPECT_TRUE(top.removeDir(true));
  EXPECT_FALSE(fs::exists(prefs() / "x"));
  EXPECT_TRUE(top.removeDir(false));  // already gone
}

TEST_F(FileSystemTest, FileInformation) {
  writeTestFile(prefs() / "info.bin", "12345");
  qFileInfo info;
  ASSERT_TRUE(qFile("info.bin").getFileInfo(info));
  EXPECT_EQ(info.size, 5u);
  EXPECT_FALSE(info.directory);
  EXPECT_TRUE(info.readable);
  EXPECT_FALSE(qFile("missing.bin").getFileInfo(info));
}

TEST_F(FileSystemTest, PlainNamesAreChecked) {
  EXPECT_NO_THROW(qFSEntry::requirePlainName("reel.sui"));
  for (char const* bad : {"", ".", "..", "../x", "/etc/passwd", "a/b", "a\\b"})
    EXPECT_THROW(qFSEntry::requirePlainName(bad), qShellError) << bad;
}

TEST_F(FileSystemTest, SearchDirectoriesAreAddedAndRemoved) {
  qDir extra("/opt/extra");
  app().addSearchDirectory(extra);
  ASSERT_EQ(app().getAppSearchPath().size(), 4u);
  // The other spelling must still match /opt/extra, taking the path from four entries back to the
  // standard three.
  app().removeSearchDirectory(qDir("/OPT/Extra"));
  EXPECT_EQ(app().getAppSearchPath().size(), 3u);
  app().removeSearchDirectory(extra);  // nothing left to remove
  EXPECT_EQ(app().getAppSearchPath().size(), 3u);
}

}  // namespace filesystem_test
