// The composite theme: its archive (sharing, the default archive, the
// parameter record, insets measured from alpha, refusals), and how it lays
// out, hit-tests and draws dialogs and controls from the generated default
// theme, as a person sees and clicks them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../trelvin/source/ui/compThemeData.h"
#include "dialogCompiler.h"
#include "golden.h"
#include "qApp.h"
#include "qComboCtl.h"
#include "qCompTheme.h"
#include "qError.h"
#include "qFont.h"
#include "qFile.h"
#include "qMenuDefinition.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace ui_comptheme_test {

using namespace qSh;

namespace {

// One counted theme reference for the length of a test.
struct themeRef {
  // The reference is adopted, not added: the constructor takes over the count that qTheme::create
  // handed out, so a test must not also release that same reference by hand.
  explicit themeRef(qTheme* t) : theme(t) {}
  ~themeRef() {
    if (theme) theme->release();
  }
  // Copying is forbidden because two copies would each call release() for one counted reference.
  themeRef(themeRef const&) = delete;
  themeRef& operator=(themeRef const&) = delete;
  // The cast is unchecked, so it may be used only when the held theme really is a composite one. A
  // null theme comes back as null.
  qCompTheme* comp() const { return static_cast<qCompTheme*>(theme); }
  qTheme* theme;
};

// Reads the cache the theme hangs on a control. The cast is unchecked, so call it only for a
// control that already wears a composite theme. The tests index its pictures by state: slot 0
// while enabled, slot 2 while disabled.
compThemeData* cacheOf(qCtl* ctl) { return static_cast<compThemeData*>(ctl->getThemeData()); }

}  // namespace

// Fixture that gives each test an empty folder for the archives it writes, and the two helpers
// that turn a list of entries into a file and a file into a theme.
class CompThemeTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Within one process the name repeats, which works because TearDown removes the folder after
    // each test.
    folder_ = std::filesystem::temp_directory_path() / ("kestovar-comptheme-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    UiTest::TearDown();
  }
  std::string path(char const* name) const { return (folder_ / name).string(); }

  // A theme archive of count entries, each a small opaque picture unless
  // the function adds something else for it (it returns true then).
  std::string packTheme(char const* name, int count,
                        std::function<bool(qSuitCasePacker&, int)> const& special = {}) {
    // The loop index is also the entry number in the archive, which holds only if each round adds
    // exactly one entry. A special function that returns true must therefore have added one
    // itself; adding none or two would shift the entries after it.
    qSuitCasePacker packer(path(name).c_str());
    for (int i = 0; i < count; ++i) {
      if (special && special(packer, i)) continue;
      qBitmap* b = solid(4, 4, 0xFF808080);
      packer.add(b);
      // Drops the test's own reference from solid(); the bitmap is not touched here again.
      b->release();
    }
    packer.commit();
    return path(name);
  }
  // A theme made from such an archive.
  qCompTheme* themeOf(std::string const& file) {
    // The caller receives one counted reference and has to release it, normally by putting it in a
    // themeRef. An archive with too few entries makes create throw a qError instead of returning
    // null.
    return static_cast<qCompTheme*>(qTheme::create(new qSuitCase(file.c_str())));
  }

 private:
  std::filesystem::path folder_;
};

// ------------------------------------------------------------ the archive

namespace {

// The parameter record as stored: tag, version, ten values, four flags.
std::vector<uint8_t> parameterRecord(uint32_t version, std::vector<int32_t> values, std::vector<uint8_t> flags,
                                     char const* tag = "CTHx") {
  // tag + 4 copies the four letters without the terminating zero. A full record is 4 bytes of tag,
  // 4 of version, 10 * 4 of values and 4 of flags, 52 bytes together.
  std::vector<uint8_t> r(tag, tag + 4);
  auto put = [&r](uint32_t v) {
    // Numbers are stored low byte first whatever the byte order of the machine, so version 1
    // becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) r.push_back(uint8_t(v >> (8 * i)));
  };
  put(version);
  for (int32_t v : values) put(uint32_t(v));
  r.insert(r.end(), flags.begin(), flags.end());
  return r;
}

// Makes a special function for packTheme that puts the record at its entry number and answers
// false elsewhere, so that the grey pictures fill the rest. The record is captured by value
// because the function outlives the argument.
std::function<bool(qSuitCasePacker&, int)> withRecord(std::vector<uint8_t> record) {
  return [record](qSuitCasePacker& p, int i) {
    if (i != qCompTheme::eParameters) return false;
    p.add(record.data(), uint32_t(record.size()), tocEntry::themeParams);
    return true;
  };
}

}  // namespace

TEST_F(CompThemeTest, TheDefaultThemeIsSharedAndMeasuredFromItsPictures) {
  // A null archive asks for the default theme. Two such requests must give one shared object with
  // a count of 2, one for each themeRef, rather than two themes that each load the archive.
  themeRef first(qTheme::create(static_cast<qSuitCase*>(nullptr)));
  ASSERT_NE(first.theme, nullptr);
  themeRef second(qTheme::create(static_cast<qSuitCase*>(nullptr)));
  EXPECT_EQ(first.theme, second.theme);
  EXPECT_EQ(first.theme->getRefCount(), 2);
  EXPECT_TRUE(qCompTheme::isCompTheme(first.theme));
  EXPECT_FALSE(qCompTheme::isCompTheme(qCtl::stdTheme));
  EXPECT_EQ(qCompTheme::builtIn, first.comp()->getSuitCase());
  ASSERT_TRUE(first.comp()->hasParms());
  // The generated default theme: a five-pixel shadow on every side, the
  // title and frame outline right inside it.
  qCompThemeParms const& p = first.comp()->getXParms();
  EXPECT_TRUE(p.altTitleRow);
  EXPECT_TRUE(p.gradientFill);
  EXPECT_EQ(p.frameLeft, 5);
  for (int32_t inset : {p.frameInsetLeft, p.frameInsetRight, p.frameInsetBottom, p.frameInsetTopTitle,
                        p.frameInsetTopSmall})
    EXPECT_EQ(inset, 5);
  EXPECT_EQ(p.frameInsetTopNone, 0);
}

TEST_F(CompThemeTest, TheLastReleaseLetsGoOfTheDefaultArchive) {
  qTheme* theme = qTheme::create(static_cast<qSuitCase*>(nullptr));
  ASSERT_NE(theme, nullptr);
  // release() returns the references that remain. Zero here also shows that no earlier test in
  // this process left a reference on the shared theme, since create would then have returned that
  // same object with a higher count.
  EXPECT_EQ(theme->release(), 0);
  EXPECT_EQ(qCompTheme::builtIn, nullptr);
  EXPECT_TRUE(qCompTheme::cthemes().empty());
  // The next default theme opens it again.
  themeRef again(qTheme::create(static_cast<qSuitCase*>(nullptr)));
  ASSERT_NE(again.theme, nullptr);
  EXPECT_NE(qCompTheme::builtIn, nullptr);
}

TEST_F(CompThemeTest, AMissingDefaultFileFallsBackToTheBuiltInTheme) {
  // Points the setting for the default archive at a file that does not exist. The theme must still
  // come up with a valid parameter record and a full set of entries, so they cannot come from the
  // named file.
  app().setProfileString("qshell", "newlook", "no-such-theme.sui");
  themeRef theme(qTheme::create(static_cast<qSuitCase*>(nullptr)));
  ASSERT_NE(theme.theme, nullptr);
  EXPECT_TRUE(theme.comp()->hasParms());
  EXPECT_GE(theme.comp()->getSuitCase()->getCount(), int(qCompTheme::eEntryCount));
}

// Both archives the generator draws hold every entry the theme reads, of
// its kind, and close boxes of one size, so that sizing a close box from
// one style's picture and drawing another's cannot differ.
TEST_F(CompThemeTest, TheGeneratedArchivesHoldEveryEntryAndCloseBoxesOfOneSize) {
  // These entries are loaded as fonts; the others, apart from the two skipped below, are loaded as
  // bitmaps. An entry that changes its kind in the generator has to move into or out of this list
  // too.
  int const fonts[] = {qCompTheme::eTitleFont, qCompTheme::ePushFont,  qCompTheme::eRadioFont, qCompTheme::eCheckFont,
                       qCompTheme::eListFont,  qCompTheme::eStaticFont, qCompTheme::eGroupFont, qCompTheme::eMenuFont,
                       qCompTheme::eTabFont,   qCompTheme::eEditFont};
  auto isFont = [&](int i) { return std::find(std::begin(fonts), std::end(fonts), i) != std::end(fonts); };
  for (char const* name : {"newlook.sui", "theme2.sui"}) {
    qSuitCase archive((binFolder() / name).string().c_str());
    ASSERT_GE(archive.getCount(), int(qCompTheme::eEntryCount)) << name;
    for (int i = 0; i < qCompTheme::eEntryCount; ++i) {
      if (i == 31 || i == qCompTheme::eParameters) continue;  // unused; the record
      if (isFont(i)) {
        qFont* font = archive.loadFont(i, false);
        EXPECT_NE(font, nullptr) << name << " entry " << i;
        if (font) font->release();
        continue;
      }
      qBitmap* picture = archive.loadBitmap(i, false);
      EXPECT_TRUE(picture && !picture->getSize().isEmpty()) << name << " entry " << i;
      if (picture) picture->release();
    }
    // The first close box is the yardstick for the others and stays referenced until the loop is
    // done. The close boxes fill the entry numbers from eCloseBox up to, but not including,
    // eGradient.
    qBitmap* first = archive.loadBitmap(qCompTheme::eCloseBox, false);
    ASSERT_NE(first, nullptr);
    for (int i = qCompTheme::eCloseBox + 1; i < qCompTheme::eGradient; ++i) {
      qBitmap* box = archive.loadBitmap(i, false);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->getSize(), first->getSize()) << name << " close box " << i;
      box->release();
    }
    first->release();
    // The loop above skips the parameter record, so it is checked here by building a real theme
    // from the same file and asking whether the record was accepted.
    themeRef theme(qTheme::create(new qSuitCase((binFolder() / name).string().c_str())));
    EXPECT_TRUE(theme.comp()->hasParms()) << name;
  }
}

TEST_F(CompThemeTest, ArchivesThatAreNoThemeAreRefused) {
  // 167 is one entry below the least count that is accepted; the next test builds a theme from
  // exactly 168.
  std::string shortArchive = packTheme("short.sui", 167);
  try {
    themeOf(shortArchive);
    ADD_FAILURE() << "a theme was made from 167 entries";
  } catch (qError const& e) {
    EXPECT_STREQ(e.getMessage(), "Comp theme suitcase -- not enough entries!");
    // The error code carries the number of entries found, not a fixed error number.
    EXPECT_EQ(e.getCode(), 167);
  }
  // A refused archive must not leave a half-made theme in the list of shared themes.
  EXPECT_TRUE(qCompTheme::cthemes().empty());
}

TEST_F(CompThemeTest, TheParameterRecordIsReadOnlyWhenWhole) {
  // The values are all different, so each field read back shows which slot it came from: frameLeft
  // is the first value, frameTop[2] the fourth, titleTextY the tenth. Two swapped fields would be
  // noticed.
  std::vector<int32_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct row {
    char const* name;
    int count;
    std::vector<uint8_t> record;  // empty: entry 168 is a picture or missing
    bool valid;
  } rows[] = {
      {"exactly 168 entries", 168, {}, false},
      {"picture at 168", 192, {}, false},
      {"version 2", 192, parameterRecord(2, values, {1, 0, 1, 0}), false},
      {"wrong tag", 192, parameterRecord(1, values, {1, 0, 1, 0}, "CTHy"), false},
      {"cut short", 192, [&] {
         auto r = parameterRecord(1, values, {1, 0, 1, 0});
         r.pop_back();
         return r;
       }(), false},
      {"whole", 192, parameterRecord(1, values, {1, 0, 7, 0}), true},
  };
  for (row const& r : rows) {
    // The null pointer becomes an empty function, for which packTheme adds only pictures. The file
    // name is reused for each row; the theme of the previous row has been released by then,
    // because its themeRef lives inside the loop body.
    std::string file = packTheme("record.sui", r.count, r.record.empty() ? nullptr : withRecord(r.record));
    themeRef theme(themeOf(file));
    qCompThemeParms const& p = theme.comp()->getXParms();
    EXPECT_EQ(theme.comp()->hasParms(), r.valid) << r.name;
    if (r.valid) {
      EXPECT_EQ(p.frameLeft, 1);
      EXPECT_EQ(p.frameTop[2], 4);
      EXPECT_EQ(p.frameGrowWidth, 5);
      EXPECT_EQ(p.frameGrowHeight[0], 6);
      EXPECT_EQ(p.titleTextX, 9);
      EXPECT_EQ(p.titleTextY, 10);
      EXPECT_TRUE(p.stretchBottom);
      EXPECT_FALSE(p.stretchSides);
      EXPECT_TRUE(p.altTitleRow) << "any non-zero byte is true";
      EXPECT_FALSE(p.gradientFill);
    } else {
      // A rejected record must leave zeros, not values from the part that could be read: the rows
      // with a wrong version or tag carry frameLeft 1, which must not show up here.
      EXPECT_EQ(p.frameLeft, 0) << r.name;
      EXPECT_EQ(p.frameInsetLeft, 0) << r.name;
      EXPECT_EQ(p.frameInsetTopTitle, 0) << r.name;
      // Without parameters the small title bar attribute gives no small title.
      EXPECT_EQ(theme.comp()->titleStyle(qDialog::attrSmallTitle), 0) << r.name;
    }
  }
}

TEST_F(CompThemeTest, FrameInsetsAreMeasuredFromOpaquePixels) {
  // Picture 3 (the left edge): the first row transparent, the second
  // opaque from column 4; picture 7 (the right edge) opaque up to 2 pixels
  // before its end; picture 5 (the bottom edge) opaque in its first row
  // only; picture 0 (the title bar) opaque from row 3; picture 9 fully
  // transparent, which measures its width.
  auto pictures = [](qSuitCasePacker& p, int i) {
    auto make = [&p](short w, short h, std::function<bool(int, int)> opaque) {
      // The bitmap starts with colour 0 and its alpha counts as valid, so a pixel not set below is
      // fully transparent. The opaque function thus decides alone what the measuring sees.
      qBitmap* b = qBitmap::create(qSize<short>(w, h), qColorSpec(0u), qBitmap::pf32Bit, nullptr);
      b->setAlphaValid(true);
      b->lockData();
      for (short y = 0; y < h; ++y)
        for (short x = 0; x < w; ++x)
          if (opaque(x, y)) b->setPixel({x, y}, qColorSpec(0xFF336699));
      // Pixel access ends before the picture is handed to the packer.
      b->unlockData();
      p.add(b);
      b->release();
    };
    switch (i) {
      case 3: make(8, 3, [](int x, int y) { return y >= 1 && x >= 4; }); return true;
      case 7: make(8, 2, [](int x, int) { return x <= 5; }); return true;
      case 5: make(2, 6, [](int, int y) { return y == 0; }); return true;
      case 0: make(2, 9, [](int, int y) { return y >= 3; }); return true;
      case 9: make(7, 2, [](int, int) { return false; }); return true;
      default: return false;
    }
  };
  // The record is whole but all zeros, so the insets expected below can come only from the
  // pictures.
  std::vector<uint8_t> record = parameterRecord(1, std::vector<int32_t>(10, 0), {0, 0, 0, 0});
  std::string file = packTheme("measured.sui", 192, [&](qSuitCasePacker& p, int i) {
    // The order matters through the short circuit: when pictures() has added an entry, withRecord
    // is not run for it. When both answer false, packTheme adds its plain picture, so each number
    // still gets one entry.
    return pictures(p, i) || withRecord(record)(p, i);
  });
  themeRef theme(themeOf(file));
  qCompThemeParms const& p = theme.comp()->getXParms();
  // Picture 3 has its first opaque pixel at column 4, but only from row 1 on; looking at row 0
  // alone would miss it.
  EXPECT_EQ(p.frameInsetLeft, 4);
  // Picture 7 is 8 wide and opaque up to column 5, which leaves columns 6 and 7, so 2.
  EXPECT_EQ(p.frameInsetRight, 2);
  // Picture 5 has 6 rows and only row 0 is opaque, so 5 transparent rows lie below it.
  EXPECT_EQ(p.frameInsetBottom, 5);
  EXPECT_EQ(p.frameInsetTopTitle, 3);
  // Picture 9 is 7 wide and 2 high. The uneven sides tell the two apart: 7 is its width, while 2
  // would be its height.
  EXPECT_EQ(p.frameInsetTopSmall, 7) << "a picture without an opaque row measures its width";
  // The value 1 agrees with the first opaque row of picture 3, the left edge, whose row 0 is
  // transparent.
  EXPECT_EQ(p.frameInsetTopNone, 1);
}

// A hostile archive: entries of the wrong kinds, a picture far larger than
// its data, fonts missing. Everything still lays out and draws.
TEST_F(CompThemeTest, AThemeOfBrokenEntriesDrawsWithoutFailing) {
  std::string file = packTheme("broken.sui", 192, [](qSuitCasePacker& p, int i) {
    // Every third entry, starting with 0, is eight raw bytes instead of a picture. Entry 168 is
    // among them, since 168 = 3 * 56, so this theme has no usable parameter record either.
    if (i % 3 == 0) {
      uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      p.add(bytes, sizeof bytes, tocEntry::data);
      return true;
    }
    return false;
  });
  // Claim an enormous picture in entry 1's table row.
  {
    std::vector<char> bytes;
    {
      // The inner block closes the input stream before the same file is opened again for writing.
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // For entry 1 the row starts at byte 10 + 12 = 22, so the next line patches bytes 30 to 33. FF
    // 7F read low byte first is 32767, written twice for the two sides. Entry 1 is one of the
    // entries that are still pictures.
    std::size_t row = 10 + 1 * 12;  // header, then 12 bytes a row
    bytes[row + 8] = char(0xFF), bytes[row + 9] = char(0x7F), bytes[row + 10] = char(0xFF), bytes[row + 11] = char(0x7F);
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before themeOf opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  themeRef theme(themeOf(file));
  // The dialog and its children cover several kinds of control, so that layout, drawing and
  // hit-testing each meet the broken entries. Nothing is compared afterwards: the test passes when
  // the code runs to its end.
  auto* d = dialog({50, 50, 300, 200}, qDialog::attrCloseBox | qDialog::attrResizable);
  push(d, 1, {20, 40, 90, 26});
  check(d, 2, {20, 80, 120, 20});
  radio(d, 3, {20, 110, 120, 20});
  new qStaticCtl(4, d, 0, {150, 40, 120, 20}, "Static", 0, qColorSpec(0u), nullptr);
  new qGroupCtl(5, d, 0, {150, 80, 120, 80}, "Group", qGroupCtl::attrFramed, qColorSpec(0u), nullptr);
  applyTheme(d, theme.theme);
  pass();
  click(at(d->getCtl(1), 10, 10));
  click(at(d, 150, 100));
  pass();
  delete d;
}

// ------------------------------------------------------------ definitions

TEST_F(CompThemeTest, DefinitionsNameTheDefaultThemeAndThemeArchives) {
  std::string archiveTheme = packTheme("fromdef.sui", 168);
  std::string shortTheme = packTheme("tooshort.sui", 12);
  // Compiles a definition text and packs it as entry 0 of def.sui, then opens that archive. Each
  // call overwrites the same file, so the blocks below let go of their archive before the next one
  // is made.
  auto archiveFor = [&](std::string const& text) {
    std::vector<uint8_t> bytes = dialogc::compile(text);
    qSuitCasePacker packer(path("def.sui").c_str());
    packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::dialog);
    packer.commit();
    return std::make_unique<qSuitCase>(path("def.sui").c_str());
  };
  {
    auto archive = archiveFor("dialog rect=0,0,200,100 theme=default\npush id=1 rect=10,40,80,26 theme=default\n");
    auto* d = new RecordingDialog(log, *archive, 0);
    EXPECT_TRUE(qCompTheme::isCompTheme(d->getTheme()));
    EXPECT_EQ(d->getCtl(1)->getTheme(), d->getTheme());
    // The definition names the default theme twice and the reader must not keep a reference of its
    // own. A count of 3 would mean a leak, and the list checked after the delete would then not be
    // empty.
    EXPECT_EQ(d->getTheme()->getRefCount(), 2) << "the dialog and its button hold the only references";
    delete d;
    EXPECT_TRUE(qCompTheme::cthemes().empty());
  }
  {
    auto archive = archiveFor("theme archive \"" + archiveTheme + "\"\ndialog rect=0,0,200,100 theme=0\n");
    auto* d = new RecordingDialog(log, *archive, 0);
    ASSERT_TRUE(qCompTheme::isCompTheme(d->getTheme()));
    // 168 entries are enough for a theme, but numbers 0 to 167 leave no room for the parameter
    // record at 168.
    EXPECT_FALSE(static_cast<qCompTheme*>(d->getTheme())->hasParms());
    delete d;
  }
  auto archive = archiveFor("theme archive \"" + shortTheme + "\"\ndialog rect=0,0,200,100 theme=0\n");
  try {
    // The constructor throws, so there is no dialog to delete. The layer count after the catch
    // checks that the half-built dialog left nothing on the display.
    new RecordingDialog(log, *archive, 0);
    ADD_FAILURE() << "a dialog was built with a theme archive of 12 entries";
  } catch (qError const& e) {
    EXPECT_STREQ(e.getMessage(), "Comp theme suitcase -- not enough entries!");
  }
  EXPECT_EQ(displayLayers(), 0);
}

// A dialog or menu definition names a theme archive by its file name
// alone: beside the definition's own archive, else along the search path;
// a folder in the name is no way to reach other files.
TEST_F(CompThemeTest, ThemeArchivesAreLookedUpByTheirNameAlone) {
  // packTheme does not create folders, so these must exist before the archives are written into
  // them.
  for (char const* folder : {"defs", "search", "outside"}) std::filesystem::create_directories(path(folder));
  packTheme("defs/beside.sui", 168);
  packTheme("search/onpath.sui", 168);
  std::string hidden = packTheme("outside/hidden.sui", 168);
  qDir searchDir(path("search").c_str());
  // The application object is shared, so the folder is taken off the search path again at the end
  // of the test; otherwise later lookups would search a folder that has been removed.
  app().addSearchDirectory(searchDir);
  // Only the last part of a name counts. "no/such/folder/onpath.sui" is found because onpath.sui
  // lies on the search path. The hidden archive does exist under both of its names, but hidden.sui
  // is neither beside def.sui nor on the path, so it must not be opened.
  struct row {
    std::string name;
    bool found;
  } rows[] = {
      {"beside.sui", true},
      {"no/such/folder/onpath.sui", true},
      {"../outside/hidden.sui", false},
      {hidden, false},
      {"..", false},
  };
  for (bool menu : {false, true}) {
    for (row const& r : rows) {
      std::string text = "theme archive \"" + r.name + "\"\n" +
                         (menu ? "menu theme=0\n" : "dialog rect=0,0,200,100 theme=0\n");
      std::vector<uint8_t> bytes = dialogc::compile(text);
      {
        // The packer lives in its own block and is gone before the archive is opened for reading
        // below.
        qSuitCasePacker packer(path("defs/def.sui").c_str());
        packer.add(bytes.data(), uint32_t(bytes.size()), menu ? tocEntry::menu : tocEntry::dialog);
        packer.commit();
      }
      qSuitCase archive(path("defs/def.sui").c_str());
      try {
        if (menu) {
          // The definition is owned by this pointer and dies at the end of the block. It must let
          // go of its theme then, or the check of the theme list at the end of the test fails.
          std::unique_ptr<qMenuDefinition> definition = qMenuDefinition::read(archive, 0);
          EXPECT_TRUE(r.found) << r.name << " was opened for a menu";
          EXPECT_TRUE(qCompTheme::isCompTheme(definition->theme)) << r.name;
        } else {
          auto* d = new RecordingDialog(log, archive, 0);
          EXPECT_TRUE(r.found) << r.name << " was opened for a dialog";
          EXPECT_TRUE(qCompTheme::isCompTheme(d->getTheme())) << r.name;
          delete d;
        }
      } catch (qError const&) {
        // A qError counts as not found here, whatever its message. For a row marked as found it is
        // a failure.
        EXPECT_FALSE(r.found) << r.name << " was not found for a " << (menu ? "menu" : "dialog");
      }
    }
  }
  app().removeSearchDirectory(searchDir);
  EXPECT_TRUE(qCompTheme::cthemes().empty());
}

// ------------------------------------------------------------ what a person sees

namespace {

class DemoDialog : public qDialog {
 public:
  explicit DemoDialog(qSuitCase& archive, int index = 0) : qDialog(archive, index, false) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// The part of the frame around the dialog's look, with a margin.
void expectDialogMatches(qDialog* d, char const* golden) {
  qRect<short> area = d->getBounds();
  area += qInset<short>(12, 12, 12, 12);
  // A dialog near the edge of the display would give an area that sticks out of the frame once the
  // margin is added. It is cut to the frame, so the crop is then smaller and its reference picture
  // must have that same size.
  area &= qRect<short>(DisplayTest::display().frame()->getSize());
  qBitmap* crop = qBitmap::create(area.getSize(), qColorSpec(0xFF000000u), qBitmap::pf32Bit, nullptr);
  crop->copyFrom(*DisplayTest::display().frame(), area.getPos(), {}, area.getSize());
  golden::expectMatches(*crop, golden);
  crop->release();
}

}  // namespace

class DemoThemeTest : public CompThemeTest {
 public:
  void SetUp() override {
    CompThemeTest::SetUp();
    // The backdrop shows in the margin and through transparent corners and shadows, so it is part
    // of the reference pictures. Changing this colour means making them anew.
    display().setBgColor(qColorSpec(0xFF3A4A5C));
    archive_ = std::make_unique<qSuitCase>((binFolder() / "uidemo.sui").string().c_str());
    demo = new DemoDialog(*archive_);
  }
  void TearDown() override {
    // The dialog goes first, while the archive it was built from is still open and the display
    // still exists.
    delete demo;
    archive_.reset();
    CompThemeTest::TearDown();
  }
  // Shows the dialog with the push button holding the focus.
  void show() {
    demo->setVisible(true);
    // The focus is set by hand because the focus mark is part of the reference pictures. The
    // helper expects control 1 to be the push button.
    demo->getCtl(1)->grabFocus();
    pass();
  }
  DemoDialog* demo = nullptr;

 private:
  std::unique_ptr<qSuitCase> archive_;
};

TEST_F(DemoThemeTest, TheDemoDialogInTheStandardTheme) {
  show();
  expectDialogMatches(demo, "ui_demo_standard");
}

TEST_F(DemoThemeTest, TheDemoDialogInTheDefaultCompositeTheme) {
  // This reference ends with the test body, but the demo dialog is deleted later, in TearDown.
  // From then on the theme lives on the references the dialog and its controls hold.
  themeRef theme(qTheme::create(static_cast<qSuitCase*>(nullptr)));
  applyTheme(demo, theme.theme);
  show();
  expectDialogMatches(demo, "ui_demo_composite");
}

TEST_F(DemoThemeTest, TheDemoDialogInTheLobbyTheme) {
  themeRef theme(qTheme::create(new qSuitCase((binFolder() / "theme2.sui").string().c_str())));
  applyTheme(demo, theme.theme);
  show();
  expectDialogMatches(demo, "ui_demo_lobby");
}

// The edit demo (an edit field, a numeric field, a combo box) in the lobby
// theme, each field with text: readable on its field, descenders whole,
// the drop button joined to its field where the dialog placed the combo.
TEST_F(DemoThemeTest, TheEditDemoInTheLobbyThemeWithText) {
  qSuitCase archive((binFolder() / "uidemo.sui").string().c_str());
  auto* edits = new DemoDialog(archive, 2);
  themeRef theme(qTheme::create(new qSuitCase((binFolder() / "theme2.sui").string().c_str())));
  applyTheme(edits, theme.theme);
  edits->getCtl(9)->setText("Jackpot glyphs");
  auto* fruit = static_cast<qComboCtl*>(edits->getCtl(11));
  fruit->insert(1, "Cherry", nullptr, -1);
  fruit->insert(2, "Grapes", nullptr, -1);
  fruit->selectItem(1);
  edits->setVisible(true);
  edits->getCtl(9)->grabFocus();
  pass();
  expectDialogMatches(edits, "ui_demo_edits_lobby");
  // The drop button is where it is drawn: at the combo's right end.
  qRect<short> combo = fruit->getBounds();
  // Six pixels in from the right end and half way down, in the same coordinates as getBounds.
  qPoint<short> button(short(combo.right() - 6), short(combo.top() + combo.height() / 2));
  EXPECT_EQ(static_cast<qCompTheme*>(theme.theme)->htestCombo(fruit, button), qCtl::hitCtl);
  delete edits;
}

// ------------------------------------------------------------ layout, hits and caches

class DefaultThemeTest : public CompThemeTest {
 public:
  void SetUp() override {
    CompThemeTest::SetUp();
    theme_ = qTheme::create(static_cast<qSuitCase*>(nullptr));
    ASSERT_NE(theme_, nullptr);
  }
  void TearDown() override {
    theme_->release();
    CompThemeTest::TearDown();
  }
  qCompTheme* theme() const { return static_cast<qCompTheme*>(theme_); }
  // A shown dialog of the default theme; its bounds grow by the frame.
  RecordingDialog* themed(qRect<short> bounds, unsigned long attributes = 0) {
    // The bounds given are those before the theme is set; setting it makes the dialog larger, so
    // positions in the tests are relative to the grown dialog.
    auto* d = new RecordingDialog(log, bounds, attributes);
    d->setTheme(theme_);
    d->setVisible(true);
    return d;
  }

 private:
  qTheme* theme_ = nullptr;
};

TEST_F(DefaultThemeTest, ADialogGrowsByItsShadowAndItsChildrenStayInside) {
  auto* d = themed({100, 100, 300, 200});
  auto* b = push(d, 1, {20, 40, 100, 26});
  b->setTheme(theme());
  // Five pixels of shadow on each side: 100 - 5 = 95, 300 + 2 * 5 = 310 and 200 + 2 * 5 = 210.
  EXPECT_EQ(d->getBounds(), qRect<short>(95, 95, 310, 210));
  // Left and right: shadow and corner radius; top: shadow and title bar.
  EXPECT_EQ(d->getInset(), qInset<short>(13, 33, 13, 13));
  pass();
  // The button was placed at 20, 40 and moves by the shadow, to 25, 45. The further passes, one
  // with the dialog marked dirty, would show 30, 50 if the move were repeated at each draw.
  EXPECT_EQ(b->getPosition(), qPoint<short>(25, 45)) << "children move once, at the first draw";
  pass();
  d->setDirty();
  pass();
  EXPECT_EQ(b->getPosition(), qPoint<short>(25, 45));
}

TEST_F(DefaultThemeTest, DialogHitTestsByTitleStyle) {
  // The grown dialog is 310 by 210 with 5 pixels of shadow, so y 207 lies below the window, whose
  // last row is 204. The shadow passes clicks through on a plain dialog, but on a resizable one it
  // is part of the sizing edge: x 3 gives hitNone in one row and x 4 gives hitSizeLeft in another.
  struct row {
    char const* name;
    unsigned long attributes;
    short x, y;  // relative to the grown bounds
    qCtl::ctlHit expected;
  } rows[] = {
      {"title bar", 0, 150, 15, qCtl::hitDrag},
      {"client area", 0, 150, 120, qCtl::hitCtl},
      {"transparent corner of the title row", 0, 2, 5, qCtl::hitNone},
      {"shadow beside the client area", 0, 3, 120, qCtl::hitNone},
      {"shadow below the client area", 0, 150, 207, qCtl::hitNone},
      {"fixed title bar", qDialog::attrFixed, 150, 15, qCtl::hitCtl},
      {"close box", qDialog::attrCloseBox, 293, 19, qCtl::hitClose},
      {"left of the close box", qDialog::attrCloseBox, 270, 19, qCtl::hitDrag},
      {"no title: client area drags", qDialog::attrNoTitle, 150, 120, qCtl::hitDrag},
      {"small title: client area drags", qDialog::attrSmallTitle, 150, 120, qCtl::hitDrag},
      {"resizable left edge", qDialog::attrResizable, 4, 100, qCtl::hitSizeLeft},
      {"resizable bottom-right", qDialog::attrResizable, 305, 205, qCtl::hitSizeBottomRight},
      {"resizable top", qDialog::attrResizable, 150, 3, qCtl::hitSizeTop},
      {"resizable client", qDialog::attrResizable, 150, 120, qCtl::hitCtl},
  };
  for (row const& r : rows) {
    auto* d = themed({100, 100, 300, 200}, r.attributes);
    pass();
    qPoint<short> p(r.x, r.y);
    // The hit test takes a point in the coordinates of the dialog's own position, so the relative
    // point is shifted first.
    p += d->getPosition();
    EXPECT_EQ(d->internalHitTest(p), r.expected) << r.name;
    delete d;
  }
}

TEST_F(DefaultThemeTest, ADialogWithoutATitleBarIsDraggedFromItsClientArea) {
  auto* d = themed({100, 100, 300, 200}, qDialog::attrNoTitle);
  pass();
  qPoint<short> start = d->getPosition();
  move(at(d, 150, 120));
  down();
  // The target is worked out while the dialog is still at its start, so the pointer travels 190 -
  // 150 = 40 across and 150 - 120 = 30 down.
  move(at(d, 190, 150));
  up();
  pass();
  EXPECT_EQ(d->getPosition(), qPoint<short>(short(start.x() + 40), short(start.y() + 30)));
}

TEST_F(DefaultThemeTest, TheCloseBoxShowsPressedAndClosesOnRelease) {
  auto* d = themed({100, 100, 300, 200}, qDialog::attrCloseBox);
  pass();
  // Samples the pixel that will be clicked before the button goes down. The same pixel is compared
  // after the next pass, because the pressed look appears only once it has been drawn.
  qColorSpec before = frameAt(short(d->getPosition().x() + 293), short(d->getPosition().y() + 19));
  move(at(d, 293, 19));
  down();
  pass();
  EXPECT_NE(frameAt(short(d->getPosition().x() + 293), short(d->getPosition().y() + 19)), before)
      << "the pressed close box is drawn";
  up();
  EXPECT_EQ(log, (reports{{100, qDialog::evClose}}));
}

TEST_F(DefaultThemeTest, APushButtonIgnoresClicksOnItsTransparentCorners) {
  auto* d = themed({100, 100, 300, 200});
  auto* b = push(d, 1, {20, 40, 100, 26});
  b->setTheme(theme());
  pass();
  click(at(b, 0, 0));
  EXPECT_TRUE(log.empty()) << "the rounded corner is transparent";
  click(at(b, 50, 13));
  EXPECT_EQ(log, (reports{{1, qButCtl::evClicked}}));
}

TEST_F(DefaultThemeTest, CheckBoxesReactOnTheBoxRadioButtonsOnTheCaptionToo) {
  auto* d = themed({100, 100, 300, 200});
  auto* c = check(d, 1, {20, 40, 120, 10});
  auto* r = radio(d, 2, {20, 80, 120, 20});
  c->setTheme(theme());
  r->setTheme(theme());
  pass();
  // The box was asked to be 10 high; the theme raised it to the height of its picture.
  EXPECT_EQ(c->getSize().height(), 16) << "a check box is at least as high as its box picture";
  // The captions begin two pixels after the 16-pixel boxes.
  click(at(c, 30, 8));
  click(at(r, 30, 10));
  click(at(c, 8, 8));
  // The first click, on the caption of the check box, must leave no trace. The log therefore
  // starts with the radio button, whose caption does react, and ends with the click on the box
  // itself.
  EXPECT_EQ(log, (reports{{2, qButCtl::evSelected}, {1, qButCtl::evToggled}}));
}

TEST_F(DefaultThemeTest, PicturesAreCachedPerStateAndRebuiltWhenTheTextChanges) {
  auto* d = themed({100, 100, 300, 200});
  auto* s = new qStaticCtl(1, d, 0, {20, 40, 200, 20}, "First", 0, qColorSpec(0u), nullptr);
  s->setTheme(theme());
  pass();
  // The pointer is kept to tell a reused picture from a redrawn one: after disabling and enabling
  // again, slot 0 must hold this same bitmap.
  qBitmap* enabled = cacheOf(s)->pictures[0];
  ASSERT_NE(enabled, nullptr);
  s->setEnabled(false);
  pass();
  EXPECT_NE(cacheOf(s)->pictures[2], nullptr);
  EXPECT_EQ(cacheOf(s)->pictures[0], enabled) << "the other state's picture is kept";
  s->setEnabled(true);
  pass();
  EXPECT_EQ(cacheOf(s)->pictures[0], enabled);
  s->setText("Second");
  pass();
  // Slot 2 stays empty because the control has not been drawn disabled since the text changed.
  // Slot 0 is only checked for being filled: a new bitmap may get the old address, so comparing
  // pointers would prove nothing.
  EXPECT_EQ(cacheOf(s)->pictures[2], nullptr) << "a new text drops every state's picture";
  EXPECT_NE(cacheOf(s)->pictures[0], nullptr);
}

namespace {

// A picture for the image theme: a bevelled face with a caption; check
// and radio pictures carry their box (round for radio buttons) on the left.
qBitmap* skin(qSize<short> size, uint32_t face, char const* caption, bool pressed, int box = 0) {
  qBitmap* b = qBitmap::create(size, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  b->setAlphaValid(true);
  qRect<short> all(size);
  qColorSpec ink(0xFFF8E7B0);
  // box selects the kind of picture: 0 is a full face that turns from raised to sunken when
  // pressed, 1 a square box and 2 a round one, where pressing changes the fill instead.
  if (box == 0) {
    b->frame3D(all, qColorSpec(face), pressed ? qBitmap::sunken : qBitmap::raised, qColorSpec(face));
  } else {
    // The box is centred by height: in a picture 20 high it starts at (20 - 14) / 2 = 3. It ends
    // at column 16, and the caption starts at 20, which leaves a gap of 4.
    qRect<short> square(2, short((size.height() - 14) / 2), 14, 14);
    qColorSpec fill(pressed ? 0xFFE8B830u : 0xFF20402Au);
    if (box == 2)
      b->ellipse(square, &fill);
    else
      b->frame3D(square, qColorSpec(face), qBitmap::sunken, fill);
    all.setLeft(20);
    all.setWidth(short(size.width() - 20));
  }
  b->setTextColor(ink);
  // The text goes through textOut twice. The first call only measures and changes the rectangle it
  // is given, hence the copy; the second draws. A text 14 high in a picture 26 high is placed at
  // (26 - 14) / 2 = 6.
  qRect<short> measured = all;
  b->textOut(caption, measured, box ? qBitmap::justLeft : qBitmap::justCenter, true, qFont::tildeMarks);
  qRect<short> placed(all.left(), short((size.height() - measured.height()) / 2), all.width(), measured.height());
  b->textOut(caption, placed, box ? qBitmap::justLeft : qBitmap::justCenter, false, qFont::tildeMarks);
  return b;
}

// Draws the four looks of a button at its present size and with its present text. Both are baked
// into the pictures, so a later change of either needs new ones.
void giveSkins(qButCtl* button, uint32_t face, int box) {
  qSize<short> size = button->getSize();
  char const* caption = button->getText();
  qBitmap* normal = skin(size, face, caption, false, box);
  qBitmap* selected = skin(size, face, caption, true, box);
  qBitmap* disabled = skin(size, 0xFF707070, caption, false, box);
  qBitmap* both = skin(size, 0xFF707070, caption, true, box);
  button->setImages(normal, selected, disabled, both);
  // setImages is followed by dropping the test's own references, so the pictures now belong to the
  // button alone.
  for (qBitmap* b : {normal, selected, disabled, both}) b->release();
}

// Takes over the caller's reference to the picture, so a freshly made one can be passed straight
// in. The caller must not release it again.
void giveSkin(qCtl* ctl, qBitmap* picture) {
  ctl->setImage(picture);
  ctl->setTheme(qCtl::stdImgTheme);
  picture->release();
}

}  // namespace

// The image theme: every control's look is its own picture.
TEST_F(DemoThemeTest, TheDemoDialogInTheImageTheme) {
  qBitmap* felt = qBitmap::create(demo->getSize(), qColorSpec(0xFF1E5A3A), qBitmap::pf32Bit, nullptr);
  felt->frame3D(qRect<short>(demo->getSize()), qColorSpec(0xFFC9A13A), qBitmap::raised, qColorSpec(0xFF1E5A3A));
  felt->setTextColor(qColorSpec(0xFFF8E7B0));
  felt->setPenPos({12, 6});
  felt->textOut(demo->getText(), 0);
  giveSkin(demo, felt);
  giveSkins(static_cast<qButCtl*>(demo->getCtl(1)), 0xFFB8860B, 0);
  giveSkins(static_cast<qButCtl*>(demo->getCtl(5)), 0xFF2E6B4A, 1);
  // Controls 3 and 4 are the radio buttons and get the round box; control 5 above is the check box
  // with the square one.
  for (unsigned long id : {3ul, 4ul}) giveSkins(static_cast<qButCtl*>(demo->getCtl(id)), 0xFF2E6B4A, 2);
  qCtl* group = demo->getCtl(2);
  qBitmap* frame = qBitmap::create(group->getSize(), qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  frame->setAlphaValid(true);
  // The frame starts 8 pixels down and its inside stays transparent, so the controls and the felt
  // within the group show through.
  frame->frame3D({0, 8, group->getSize().width(), short(group->getSize().height() - 8)}, qColorSpec(0xFFC9A13A),
                 qBitmap::etched, qColorSpec(0u));
  giveSkin(group, frame);
  qCtl* caption = demo->getCtl(6);
  giveSkin(caption, skin(caption->getSize(), 0xFF1E5A3A, "Pictures only", false));
  show();
  expectDialogMatches(demo, "ui_demo_image");
}

// ------------------------------------------------------------ framed dialogs

namespace {

class FramedThemed : public qDialog2 {
 public:
  FramedThemed(qRect<short> const& bounds, unsigned long attributes, qTheme* theme)
      : qDialog2(300, 0, bounds, "Framed", attributes, theme) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

}  // namespace

// With a composite theme, content geometry is the frame less the edges the
// theme measured from its pictures (the window without its shadow).
TEST_F(DefaultThemeTest, FramedDialogContentGeometryLeavesOutTheMeasuredEdges) {
  // A reference into the theme, not a copy. It stays valid because the fixture holds the theme
  // until TearDown.
  qCompThemeParms const& p = theme()->getXParms();
  struct row {
    char const* name;
    unsigned long attributes;
    int32_t top;
  } rows[] = {{"title bar", 0, p.frameInsetTopTitle},
              {"small title bar", qDialog::attrSmallTitle, p.frameInsetTopSmall},
              {"no title bar", qDialog::attrNoTitle, p.frameInsetTopNone}};
  for (row const& r : rows) {
    auto* d = new FramedThemed({100, 100, 200, 150}, r.attributes, theme());
    // Works out the frame that belongs to a content rectangle by adding the measured edges. With a
    // title bar and insets of 5, content 50, 60, 300, 200 gives a frame of 45, 55, 310, 210;
    // without a title the top inset is 0, which gives 45, 60, 310, 205.
    auto grown = [&](qRect<short> content) {
      return qRect<short>(short(content.left() - p.frameInsetLeft), short(content.top() - r.top),
                          short(content.width() + p.frameInsetLeft + p.frameInsetRight),
                          short(content.height() + r.top + p.frameInsetBottom));
    };
    qRect<short> frame = d->getFrameBounds(false);
    EXPECT_EQ(grown(d->getFrameBounds(true)), frame) << r.name;
    d->setFramePos({50, 60}, true);
    EXPECT_EQ(d->getFramePos(true), qPoint<short>(50, 60)) << r.name;
    d->setFrameSize({300, 200}, true);
    EXPECT_EQ(d->getFrameBounds(false), grown({50, 60, 300, 200})) << r.name;
    d->anchorToBounds(0, {0, 0, 640, 480}, true);
    // Centring counts the content, not the frame: (640 - 300) / 2 = 170 and (480 - 200) / 2 = 140.
    EXPECT_EQ(d->getFrameBounds(true), qRect<short>(170, 140, 300, 200)) << r.name << ": the content is centred";
    d->setFramePos({400, 10}, true);
    d->keepOnBounds({}, {0, 0, 640, 480}, true);
    // Content 300 wide fits in 640 only up to x = 340, so 400 is pulled back. y = 10 already fits
    // and stays, even though the frame may reach beyond the bounds.
    EXPECT_EQ(d->getFramePos(true), qPoint<short>(340, 10)) << r.name << ": the content is kept inside";
    // The dialog's client area still follows the frame by the theme's inset.
    qInset<short> in = d->getInset();
    // The theme's inset is larger than the measured edges, as it also takes in the corner radius
    // and the title bar, so the client size is checked against the whole frame.
    EXPECT_EQ(d->getSize(), qSize<short>(short(d->getFrameSize(false).width() - in.left() - in.right()),
                                         short(d->getFrameSize(false).height() - in.top() - in.bottom())));
    delete d;
  }
}

TEST_F(DefaultThemeTest, DraggingAComposedFramedDialogMovesItByThePointersTravel) {
  auto* d = new FramedThemed({100, 100, 200, 150}, 0, theme());
  d->setVisible(true);
  pass();
  qRect<short> frame = d->getFrameBounds(false);
  // Picks a point in the title bar from the top inset instead of a fixed row. With an inset of 33
  // that is 33 / 2 + 2 = 18 rows below the top of the frame.
  qPoint<short> grip(short(frame.left() + 60), short(frame.top() + d->getInset().top() / 2 + 2));
  // Stops the test here if the grip is not on the drag area, since the drag below would then prove
  // nothing. The dialog sits inside its frame, so the point is made relative to the frame first.
  ASSERT_EQ(d->internalHitTest({short(grip.x() - frame.left()), short(grip.y() - frame.top())}), qCtl::hitDrag);
  move(grip);
  down();
  move({short(grip.x() + 30), short(grip.y() + 40)});
  up();
  // The frame must move by exactly the travel of the pointer, 30 across and 40 down. An error of
  // the size of the shadow or inset would mean that frame and content positions were mixed up
  // during the drag.
  EXPECT_EQ(d->getFramePos(false), qPoint<short>(short(frame.left() + 30), short(frame.top() + 40)));
  delete d;
}

}  // namespace ui_comptheme_test
