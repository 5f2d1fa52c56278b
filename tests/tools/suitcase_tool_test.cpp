/*
 * Drives the archive tool from end to end: a text manifest and its input files are written to a
 * scratch folder, packed into one archive, then listed and extracted again. The checks compare the
 * listing text and the extracted bytes with what went in, so packing and reading back are tested
 * together. A second case feeds bad manifests and expects exceptions. Each case makes the
 * application object first, then its own folder, which goes away with the case.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "archiveTool.h"
#include "ownProcesses.h"

// Each case runs the tool's main, which makes the application object a process makes once.
CASES_IN_OWN_PROCESSES(SuitcaseTool);

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct Folder {
  // The process id in the name keeps cases that run in separate processes out of each other's
  // files.
  Folder() : path(fs::path(::testing::TempDir()) / ("suitcase_tool_" + std::to_string(getpid()))) {
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(char const* name) const { return (path / name).string(); }
  fs::path path;
};

// The temporary stream closes at the end of the statement, so the text is on disk before the tool
// opens the file.
void writeText(std::string const& path, std::string const& text) { std::ofstream(path) << text; }

Bytes readBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// width x height pixels of blue, green, red, alpha.
void writePng(std::string const& path, uint32_t width, uint32_t height, Bytes const& bgra) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = PNG_FORMAT_BGRA;
  // A failed ASSERT leaves only this helper; the calling case carries on.
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bgra.data(), 0, nullptr));
}

Bytes readPng(std::string const& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  // Set between the two reads: the first fills in the size from the header, and the format then
  // fixes both the buffer size and the conversion, 2 x 2 x 4 = 16 bytes for the test picture.
  png.format = PNG_FORMAT_BGRA;
  Bytes out(PNG_IMAGE_SIZE(png));
  EXPECT_TRUE(png_image_finish_read(&png, nullptr, out.data(), 0, nullptr));
  return out;
}

}  // namespace

TEST(SuitcaseTool, PacksListsAndExtracts) {
  suitcaseTool::application framework;
  Folder dir;
  // Colours on the 5-bit grid survive the 16-bit picture exactly; the
  // half-transparent pixel brings an alpha map along.
  Bytes picture = {0, 0, 248, 255, 0, 248, 0, 128, 248, 0, 0, 255, 8, 16, 24, 0};
  writePng(dir / "pic.png", 2, 2, picture);
  writeText(dir / "dialog.bin", "dialog bytes");
  writeText(dir / "items.txt",
            "# test archive\n"
            "version 9\n"
            "picture16 pic.png\n"
            "picture32 pic.png   # with its alpha\n"
            "dialog dialog.bin\n"
            "data dialog.bin 19\n"
            "shared 0\n"
            "bitmapfont pic.png 1 0 1 2\n");
  suitcaseTool::pack(dir / "items.txt", dir / "out.sui");

  std::ostringstream listing;
  suitcaseTool::list(dir / "out.sui", listing);
  std::string text = listing.str();
  // Six items make entries 0 to 5 in manifest order; the alpha map they bring along is entry 6,
  // hence seven.
  EXPECT_NE(text.find("version 9, 7 entries"), std::string::npos) << text;
  // The font strip is the picture's alpha again: both name one alpha entry.
  EXPECT_NE(text.find("    5  7 font                    0x0         6"), std::string::npos) << text;
  EXPECT_NE(text.find("image16Bit"), std::string::npos);
  EXPECT_NE(text.find("shares entry 0"), std::string::npos);
  EXPECT_NE(text.find("    6  2 alphaMap"), std::string::npos) << text;

  suitcaseTool::extract(dir / "out.sui", 1, dir / "deep.png", false);
  EXPECT_EQ(readPng(dir / "deep.png"), picture);
  suitcaseTool::extract(dir / "out.sui", 0, dir / "shallow.png", false);
  Bytes shallow = readPng(dir / "shallow.png");
  // Byte 7 is pixel 1's alpha: 1 * 4 + 3.
  EXPECT_EQ(shallow[7], 128);  // the alpha map
  EXPECT_EQ(shallow[15], 0);   // the transparent pixel
  suitcaseTool::extract(dir / "out.sui", 3, dir / "data.bin", false);
  EXPECT_EQ(readBytes(dir / "data.bin"), readBytes(dir / "dialog.bin"));
}

TEST(SuitcaseTool, ReportsTheManifestLineOfABadItem) {
  suitcaseTool::application framework;
  Folder dir;
  writeText(dir / "items.txt", "version 1\n\nsprocket x.bin\n");
  try {
    suitcaseTool::pack(dir / "items.txt", dir / "out.sui");
    FAIL() << "no error";
  } catch (std::runtime_error const& e) {
    EXPECT_NE(std::string(e.what()).find("items.txt:3: unknown item kind \"sprocket\""), std::string::npos) << e.what();
  }
  writeText(dir / "items.txt", "wav missing.wav\n");
  EXPECT_THROW(suitcaseTool::pack(dir / "items.txt", dir / "out.sui"), std::runtime_error);
}
