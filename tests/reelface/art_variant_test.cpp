// Archives by id and the art variants: which file a load takes for every
// display size and fallback, from small fixture folders.

#include <gtest/gtest.h>

#include "clientState.h"
#include "clientTestSupport.h"
#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qFileSystem.h"
#include "suitcaseLoader.h"

namespace art_variant_test {

using namespace reelfaceNS;

namespace {

class ArtVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    resetClientModule();
    ClientModule& m = clientModule();
    // A machine that no installed art serves, so that only the fixture's
    // archives decide.
    m.catalogue = {{9901, "t9901", "Classic", "testreels", 0}, {5001, "n5001", "Big", "reels5", 0}};
    m.haveCatalogue = true;
  }
  void TearDown() override {
    freeSuitcaseCache();
    resetClientModule();
  }
  void showMachine(int row, char letter) {
    ClientModule& m = clientModule();
    m.currentMachine = row;
    m.machineDir = m.catalogue[row].group;
    m.vars.set(mvArtLetter, uint32_t(letter));
  }
  // Archives named stem + letter in a folder below the user's data.
  void archives(std::string const& folder, std::string const& stem, std::string const& letters) {
    for (char letter : letters) ClientApp::writeArchive(app.userData() / folder / (stem + letter + ".sui"));
  }
  std::string loadedFile(uint16_t id, char letter = 0) {
    CSlotSuitcase* archive = loadSuitcase(nullptr, id, letter);
    return std::filesystem::path(archive->path()).lexically_relative(app.userData()).string();
  }
  std::string refusal(char const* name, uint16_t id) {
    try {
      loadSuitcase(name, id);
    } catch (qSh::qError const& error) {
      EXPECT_STREQ(error.getSourceFile(), "scldr");
      return error.getMessage();
    }
    return "loaded";
  }

  ClientApp app;
};

// The largest art that fits the display first; with the drawer pinned open
// (160 pixels at the right edge) the largest that fits beside it.
TEST_F(ArtVariants, PreferenceOrderBySizeCodeAndTheRoomBesideTheDrawer) {
  struct Case {
    int sizeCode, reserved;
    char const* order;
  };
  for (Case c : {Case{1, 0, "681"}, Case{2, 0, "861"}, Case{4, 0, "186"}, Case{8, 0, "186"}, Case{16, 0, "186"},
                 Case{32, 0, "186"}, Case{0, 0, "861"}, Case{3, 0, "861"}, Case{64, 0, "186"}, Case{128, 0, "186"},
                 Case{256, 0, "186"}, Case{1, 160, "681"}, Case{2, 160, "681"}, Case{2, 161, "681"},
                 Case{4, 160, "861"}, Case{8, 160, "861"}, Case{16, 160, "186"}, Case{32, 160, "186"},
                 Case{64, 160, "186"}, Case{128, 160, "186"}, Case{256, 160, "186"}, Case{4, 224, "861"},
                 Case{4, 225, "681"}})
    EXPECT_EQ(variantOrder(c.sizeCode, c.reserved), c.order) << c.sizeCode << " keeping " << c.reserved;
}

TEST_F(ArtVariants, BestVariantForEachDisplaySize) {
  struct Case {
    char const* installed;
    int sizeCode;
    char expected;
  };
  for (Case c : {Case{"681", 1, '6'}, Case{"681", 2, '8'}, Case{"681", 4, '1'}, Case{"81", 1, '8'},
                 Case{"6", 32, '6'}, Case{"1", 2, '1'}, Case{"", 2, 0}, Case{"a", 1, 0}}) {
    std::filesystem::remove_all(app.userData());
    archives("testreels", "t9901", c.installed);
    showMachine(0, '6');
    EXPECT_EQ(variantForSize(c.sizeCode), c.expected) << c.installed << " at " << c.sizeCode;
  }
}

// Machines 5000 to 5999 load the 800 x 600 art whatever the letter, so the
// automatic art is that one on every display.
TEST_F(ArtVariants, TheMachinesOf5000sTakeTheirOnlyArtOnEveryDisplay) {
  archives("reels5", "n5001", "681");
  showMachine(1, '6');
  for (int sizeCode : {1, 2, 4, 16}) EXPECT_EQ(variantForSize(sizeCode), '8') << sizeCode;
}

TEST_F(ArtVariants, ArtFilesMatchByCodeAndLetterAnywhereInTheName) {
  showMachine(0, '6');
  ClientApp::writeArchive(app.userData() / "testreels/old_T99018.SUI");
  ClientApp::writeFile(app.userData() / "testreels/t99011.sui", "not an archive");
  EXPECT_TRUE(machineArtExists("t9901", '8', true));
  EXPECT_TRUE(machineArtExists("t9901", '1', false));
  EXPECT_FALSE(machineArtExists("t9901", '1', true));
  EXPECT_FALSE(machineArtExists("t9901", '6', false));
  EXPECT_FALSE(machineArtExists("t9901", '7', false));
}

// Art files keep the case their maker gave them: the catalogue's code in
// upper case names the same archive.
TEST_F(ArtVariants, ArtNamedInAnotherCaseLoads) {
  showMachine(0, '8');
  ClientApp::writeArchive(app.userData() / "testreels/T99018.sui");
  EXPECT_EQ(loadedFile(1), "testreels/T99018.sui");
}

TEST_F(ArtVariants, VariantLetterThenAllVariantsFile) {
  showMachine(0, '6');
  archives("", "common", "68a");
  EXPECT_EQ(loadedFile(3), "common6.sui");
  // A cached archive of another letter is dropped and the file of the asked letter loaded.
  EXPECT_EQ(loadedFile(3, '8'), "common8.sui");
  EXPECT_EQ(loadedFile(3, '6'), "common6.sui");
  EXPECT_EQ(loadedFile(3, '1'), "commona.sui");
  // An 'a' archive serves every letter from the cache.
  EXPECT_EQ(loadedFile(3, '8'), "commona.sui");
}

TEST_F(ArtVariants, SharedArchivesTakeTheAllVariantsFileFirst) {
  showMachine(0, '8');
  archives("", "stdsnd", "8a");
  EXPECT_EQ(loadedFile(9), "stdsnda.sui");
}

TEST_F(ArtVariants, MachinesOf5000AndMarkedRowsTake8First) {
  showMachine(1, '1');
  archives("", "common", "18a");
  EXPECT_EQ(loadedFile(3), "common8.sui");
  freeSuitcaseCache();
  showMachine(0, '1');
  archives("", "pack65", "18a");
  EXPECT_EQ(loadedFile(65), "pack658.sui");
  EXPECT_EQ(loadedFile(3), "common1.sui");
}

TEST_F(ArtVariants, MachineFolderBeforeDataFolder) {
  showMachine(0, '6');
  archives("testreels", "t9901", "6");
  archives("", "t9901", "6");
  archives("", "lever", "6");
  EXPECT_EQ(loadedFile(1), "testreels/t99016.sui");
  EXPECT_EQ(loadedFile(4), "lever6.sui");
}

TEST_F(ArtVariants, DamagedArchiveFallsBackToTheNextLetter) {
  showMachine(0, '6');
  ClientApp::writeFile(app.userData() / "testreels/t99016.sui", "SuIt but nothing more");
  archives("testreels", "t9901", "a");
  EXPECT_EQ(loadedFile(1), "testreels/t9901a.sui");
}

namespace {

// The platform's file system with one disc drive of a folder's, in the
// application's place while it lives; it counts the times it was asked.
class OneDiscDrive : public qSh::qFileSystem {
 public:
  explicit OneDiscDrive(std::filesystem::path const& root) : root_(root), real_(qSh::qApp::fileSystem) {
    qSh::qApp::fileSystem = this;
  }
  ~OneDiscDrive() override { qSh::qApp::fileSystem = real_; }
  bool iterateCDDrives(qSh::qDirIterator& iterator, void* data) override {
    ++asked;
    qSh::qDir drive(root_.c_str());
    return iterator.visitEntry(&drive, data);
  }
  void* getMethod(unsigned long selector) override { return real_->getMethod(selector); }
  std::string toNativePath(char const* path) override { return real_->toNativePath(path); }
  bool nativeExists(char const* path, bool& isDirectory) override { return real_->nativeExists(path, isDirectory); }
  bool isNativeAbsolute(char const* path) override { return real_->isNativeAbsolute(path); }
  char const* nativeSeparator() override { return real_->nativeSeparator(); }
  char const* driveSuffix() override { return real_->driveSuffix(); }
  std::string fromNativePath(char const* path) override { return real_->fromNativePath(path); }
  int comparePaths(char const* a, char const* b) override { return real_->comparePaths(a, b); }
  bool createNativeDir(char const* path) override { return real_->createNativeDir(path); }
  bool iterateDir(qSh::qDir const& dir, qSh::qDirIterator& iterator, void* data) override {
    return real_->iterateDir(dir, iterator, data);
  }
  bool deleteNativeFile(char const* path) override { return real_->deleteNativeFile(path); }
  bool removeNativeDir(char const* path) override { return real_->removeNativeDir(path); }
  bool moveNativeFile(char const* from, char const* to) override { return real_->moveNativeFile(from, to); }
  bool isNativeRoot(char const* path) override { return real_->isNativeRoot(path); }
  bool replaceNativeFile(char const* temporary, char const* target) override {
    return real_->replaceNativeFile(temporary, target);
  }
  int asked = 0;

 protected:
  // The user's folders are the real file system's, made before this one.
  std::string nativePrefsRoot() override { return {}; }
  std::string nativeAppSupportRoot() override { return {}; }
  bool copyNativeFile(char const*, char const*) override { return false; }

 private:
  std::filesystem::path root_;
  qSh::qFileSystem* real_;
};

}  // namespace

// An archive missing from the machine's and the data folders is taken from
// the data folder on a disc in a drive; the drives are asked for once.
TEST_F(ArtVariants, ArchivesMissingFromTheDataFoldersComeFromADisc) {
  std::filesystem::path disc = app.folder.path() / "disc";
  ClientApp::writeArchive(disc / "reeldata/testreels/t99016.sui");
  ClientApp::writeArchive(disc / "reeldata/lever6.sui");
  archives("testreels", "common", "6");
  OneDiscDrive drives(disc);
  showMachine(0, '6');
  EXPECT_EQ(loadedFile(3), "testreels/common6.sui");
  EXPECT_EQ(drives.asked, 0);  // nothing was missing
  auto onDisc = [&](uint16_t id) {
    return std::filesystem::path(loadSuitcase(nullptr, id)->path()).lexically_relative(disc).string();
  };
  EXPECT_EQ(onDisc(1), "reeldata/testreels/t99016.sui");
  EXPECT_EQ(onDisc(4), "reeldata/lever6.sui");
  EXPECT_EQ(drives.asked, 1);
  // The module's cleanup forgets the drives: they are asked for again.
  forgetCdDrives();
  releaseSuitcase(4);
  EXPECT_EQ(onDisc(4), "reeldata/lever6.sui");
  EXPECT_EQ(drives.asked, 2);
}

TEST_F(ArtVariants, RefusalsSayWhy) {
  showMachine(0, '6');
  EXPECT_EQ(refusal(nullptr, 0), "An attempt was made to load IDSC_NULL");
  EXPECT_EQ(refusal(nullptr, 45), "Failed to load DLL resource: 101");
  EXPECT_EQ(refusal(nullptr, 27), "Unknown suitcase id: 27");
  EXPECT_EQ(refusal(nullptr, 300), "Unknown suitcase id: 300");
  EXPECT_EQ(refusal("../../secret", 300), "Unable to load suitcase: ../../secret");
  std::string missing = refusal(nullptr, 4);
  EXPECT_EQ(missing.rfind("Unable to load suitcase: ", 0), 0u) << missing;
  // A name a script registered serves its id until the next machine.
  archives("", "bonus", "6");
  EXPECT_EQ(refusal("bonus", 300), "loaded");
  releaseSuitcase(300);
  EXPECT_EQ(loadedFile(300), "bonus6.sui");
  releaseSuitcase(300);
  clearRegisteredSuitcaseNames();
  EXPECT_EQ(refusal(nullptr, 300), "Unknown suitcase id: 300");
}

TEST_F(ArtVariants, CachedLettersAndTheirRelease) {
  showMachine(0, '6');
  archives("", "common", "68a");
  archives("", "stdsnd", "a");
  loadSuitcase(nullptr, 3, '8');
  loadSuitcase(nullptr, 9, '8');
  EXPECT_NE(findCachedSuitcase('8'), nullptr);
  EXPECT_EQ(findCachedSuitcase('6'), nullptr);
  EXPECT_TRUE(machineArtExists(nullptr, '8', false));
  EXPECT_TRUE(dropOtherVariants('6'));
  EXPECT_EQ(findCachedSuitcase('8'), nullptr);
  EXPECT_NE(findCachedSuitcase('a'), nullptr);
  EXPECT_FALSE(dropOtherVariants('6'));
}

}  // namespace

}  // namespace art_variant_test
