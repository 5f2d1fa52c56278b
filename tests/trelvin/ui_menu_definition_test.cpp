// Menu definitions compiled by dialogc and read back from an archive: the
// items and separators, where the font and the theme come from, and the
// refusal of definitions that cannot be used or are cut short.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogCompiler.h"
#include "qError.h"
#include "qFont.h"
#include "qMenuDefinition.h"
#include "qSuitCase.h"
#include "ui_fixture.h"

namespace ui_menu_definition_test {

using namespace qSh;

namespace {

class MenuDefinitionTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    folder_ = userRoot() / "menus";
    std::filesystem::create_directories(folder_);
  }
  // An archive whose entry 0 holds the bytes as a menu and entry 1 a font.
  qSuitCase& archiveOf(std::vector<uint8_t> const& bytes, tocEntry::scObjType type = tocEntry::menu) {
    std::string name = (folder_ / ("menu" + std::to_string(++archives_) + ".sui")).string();
    {
      qSuitCasePacker packer(name.c_str());
      packer.add(bytes.data(), uint32_t(bytes.size()), type);
      qFont* font = qFont::create(qFont::stdFont(4));
      packer.add(font);
      font->release();
      packer.commit();
    }
    archive_ = std::make_unique<qSuitCase>(name.c_str());
    return *archive_;
  }
  std::unique_ptr<qMenuDefinition> read(std::string const& text) {
    return qMenuDefinition::read(archiveOf(dialogc::compile(text)), 0);
  }
  void TearDown() override {
    archive_.reset();
    UiTest::TearDown();
  }

  std::filesystem::path folder_;
  std::unique_ptr<qSuitCase> archive_;
  int archives_ = 0;
};

}  // namespace

TEST_F(MenuDefinitionTest, ItemsAndSeparatorsComeInOrder) {
  std::unique_ptr<qMenuDefinition> menu = read(
      "version 1\nmenu id=12 colour=0xFF336699\nitem id=1 text=\"Copy\"\nseparator\nitem id=4 text=\"Find\"\n");
  EXPECT_EQ(menu->id, 12u);
  EXPECT_EQ(menu->colour, qColorSpec(0xFF336699));
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(menu->items[0].id, 1u);
  EXPECT_EQ(menu->items[0].text, "Copy");
  EXPECT_EQ(menu->items[1].id, 0u);
  EXPECT_TRUE(menu->items[1].text.empty());
  EXPECT_EQ(menu->items[2].text, "Find");
  EXPECT_EQ(menu->theme, qCtl::stdTheme);
  EXPECT_EQ(menu->font, nullptr);
}

// Before version 6 a standard font id is ignored; 0xFFFF means the
// application's font in any version.
TEST_F(MenuDefinitionTest, TheFontComesFromTheRecordOrTheHeader) {
  struct row { char const* text; bool hasFont; };
  for (row r : {row{"version 5\nmenu font=std:4\n", false}, row{"version 6\nmenu font=std:65535\n", false},
                row{"version 6\nmenu font=std:4\n", true}, row{"version 6\nmenu font=own:1\n", true},
                row{"font truetype 0 14 1000 1000\nmenu font=table:0\n", true}}) {
    SCOPED_TRACE(r.text);
    std::unique_ptr<qMenuDefinition> menu = read(r.text);
    EXPECT_EQ(menu->font != nullptr, r.hasFont);
  }
}

TEST_F(MenuDefinitionTest, TheThemeComesFromTheSelectorOrTheHeader) {
  std::unique_ptr<qMenuDefinition> menu = read("theme plugin \"themeplugin\" \"blue\"\nmenu theme=0\n");
  ASSERT_NE(menu->theme, nullptr);
  EXPECT_NE(menu->theme, qCtl::stdTheme);
  EXPECT_EQ(*static_cast<std::string*>(menu->theme->getMethod(0)), "blue");
  EXPECT_EQ(menu->theme->getRefCount(), 1);
  // The header's theme is not used when the selector names the standard one.
  menu = read("theme plugin \"themeplugin\" \"blue\"\nmenu theme=standard\n");
  EXPECT_EQ(menu->theme, qCtl::stdTheme);
  // No header theme and a selector that wants it: no theme.
  menu = read("menu theme=0\n");
  EXPECT_EQ(menu->theme, nullptr);
}

TEST_F(MenuDefinitionTest, UnusableOrCutDefinitionsAreRefused) {
  std::vector<uint8_t> good = dialogc::compile("version 4\nmenu id=3\nitem id=1 text=\"One\"\nitem id=2 text=\"Two\"\n");
  std::size_t record = 8, items = record + 19 * 2 + 8 + 4;  // where the record and the items start
  struct refusal {
    char const* name;
    std::function<std::vector<uint8_t>()> bytes;
    char const* message;
    long code;
  };
  auto with = [&](std::size_t at, uint8_t value) {
    return [=] {
      std::vector<uint8_t> b = good;
      b[at] = value;
      return b;
    };
  };
  auto cut = [&](std::size_t length) { return [=] { return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(length)); }; };
  refusal const refusals[] = {
      {"a kind that is no menu", with(0, 8), "Invalid SuitCase menu data!", 0},
      {"version 0", with(2, 0), "Invalid SuitCase menu data!", 0},
      {"version 12", with(2, 12), "Invalid SuitCase menu data!", 0},
      {"a font flag of 2", with(4, 2), "Invalid SuitCase menu data!", 0},
      {"a font kind of 3", with(record + 18, 3), "Bad dialog data", 0},
      {"the own font with a header font",
       [] { return dialogc::compile("font truetype 0 14 1000 1000\nmenu font=own:1\n"); }, "Menu def internal AND external font!", 0},
      {"the header's font without one", [] { return dialogc::compile("menu font=table:0\n"); },
       "Menu def missing external font!", 0},
      {"a word before the items that is not 0", with(items, 1), "Invalid menu data in suitcase", 0},
      {"nothing but the kind", cut(2), "Invalid SuitCase menu data!", 0},
      {"a record cut short", cut(record + 10), "Invalid SuitCase menu data!", 0},
      {"no item count", cut(items + 2), "Invalid menu data in suitcase", 0},
      {"an item cut short", cut(good.size() - 2), "Invalid menu data in suitcase", 0},
      {"an item count past the items", with(items + 2, 3), "Invalid menu data in suitcase", 0},
  };
  for (refusal const& r : refusals) {
    SCOPED_TRACE(r.name);
    try {
      qMenuDefinition::read(archiveOf(r.bytes()), 0);
      ADD_FAILURE() << "read";
    } catch (qShellError const& e) {
      EXPECT_STREQ(e.getMessage(), r.message);
      EXPECT_EQ(e.getCode(), r.code);
    }
  }
  // An entry that is no menu, and one past the archive.
  qSuitCase& dialogEntry = archiveOf(good, tocEntry::dialog);
  for (int index : {0, 1, 7, -1}) {
    try {
      qMenuDefinition::read(dialogEntry, index);
      ADD_FAILURE() << index;
    } catch (qShellError const& e) {
      EXPECT_STREQ(e.getMessage(), "Invalid SuitCase menu entry!");
      EXPECT_EQ(e.getCode(), index);
    }
  }
}

}  // namespace ui_menu_definition_test
