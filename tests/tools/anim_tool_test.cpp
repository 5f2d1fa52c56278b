// The archive tool writes animation streams and QSA archives from
// manifests, lists them and extracts a stream's frames.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "archiveTool.h"
#include "ownProcesses.h"

// Each case runs the tool's main, which makes the application object a process makes once.
CASES_IN_OWN_PROCESSES(AnimTool);

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A case's working folder, removed when the case's scope ends, also after a failed EXPECT. The
// process number in its name keeps cases that run at the same time apart.
struct Folder {
  Folder() : path(fs::path(::testing::TempDir()) / ("anim_tool_" + std::to_string(getpid()))) {
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(char const* name) const { return (path / name).string(); }
  fs::path path;
};

// The stream is a temporary, so the file is closed, and its text written out, before the tool
// opens it. An existing file is replaced, which lets one name serve many manifests.
void writeText(std::string const& path, std::string const& text) { std::ofstream(path) << text; }

// The picture's pixel as 0xAARRGGBB.
uint32_t pixelAt(std::string const& path, uint32_t x, uint32_t y) {
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  // The format is chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and the second
  // call converts to it, here four bytes a pixel with blue first.
  png.format = PNG_FORMAT_BGRA;
  Bytes out(PNG_IMAGE_SIZE(png));
  EXPECT_TRUE(png_image_finish_read(&png, nullptr, out.data(), 0, nullptr));
  // Stride 0 above means rows without padding, so pixel 9,9 of a picture 64 wide starts at byte (9
  // * 64 + 9) * 4 = 2340.
  uint8_t const* p = &out[(size_t(y) * png.width + x) * 4];
  // Alpha is widened first because a byte promotes to int, where 0xFF << 24 does not fit; the
  // other shifts stay within 0xFF0000.
  return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

std::string listing(std::string const& path) {
  std::ostringstream out;
  suitcaseTool::list(path, out);
  return out.str();
}

// Returns an empty string when the pack succeeds, so a bad manifest that is accepted fails the
// caller's search for its message. Exceptions other than runtime_error pass through to GoogleTest.
std::string errorOf(void (*pack)(std::string const&, std::string const&), std::string const& manifest,
                    std::string const& output) {
  try {
    pack(manifest, output);
  } catch (std::runtime_error const& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(AnimTool, WritesListsAndExtractsAnimationStreams) {
  suitcaseTool::application framework;
  Folder dir;
  // Colours on the 5-bit grid come back exactly from 16-bit pixels.
  writeText(dir / "anim.txt",
            "size 64 32\n"
            "frametime 40\n"
            "frame\n"
            "image 0 0 rgb555 solid:64x32:FF0000FF\n"
            "image 8 8 argb32 solid:4x4:FFFF0000 stored\n"
            "frame\n"
            "image 0 0 pal8 solid:64x32:FF00FF00\n"
            "image 16 4 bgr24 solid:8x8:FFFFFFFF alpha\n");
  suitcaseTool::packStream(dir / "anim.txt", dir / "anim.stm");
  std::string list = listing(dir / "anim.stm");
  EXPECT_NE(list.find("64x32, 2 frames of 40 ms"), std::string::npos) << list;
  // Images count from 0 within their frame: this is the second one of the second frame.
  EXPECT_NE(list.find("image 1 at 16,4: kind 25, 8x8 with alpha"), std::string::npos) << list;

  suitcaseTool::extract(dir / "anim.stm", 0, dir / "f0.png", false);
  // The red square covers 8 to 11 both ways, so 1,1 shows the blue below it and 9,9 the square
  // itself.
  EXPECT_EQ(pixelAt(dir / "f0.png", 1, 1), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(dir / "f0.png", 9, 9), 0xFFFF0000u);
  suitcaseTool::extract(dir / "anim.stm", 1, dir / "f1.png", false);
  EXPECT_EQ(pixelAt(dir / "f1.png", 1, 1), 0xFF00FF00u);
  EXPECT_EQ(pixelAt(dir / "f1.png", 17, 5), 0xFFFFFFFFu);
  // Frames count from 0, so a stream of two has no frame 2.
  EXPECT_THROW(suitcaseTool::extract(dir / "anim.stm", 2, dir / "f2.png", false), std::runtime_error);
}

TEST(AnimTool, WritesQsaArchivesWithTheirControlStreams) {
  suitcaseTool::application framework;
  Folder dir;
  writeText(dir / "qsa.txt",
            "size 100 50\n"
            "objects 2\n"
            "frametime 80\n"
            "picture16 solid:100x50:FF202020   # entry 1\n"
            "picture32 solid:8x8:80FF0000      # entry 2\n"
            "xform 0 128 255                   # entry 3\n"
            "data col=0 next=1 base=1 obj=2,5,5 obj=3,0,0\n"
            "command next=0 verb=3 a=2 verb2=50 a2=2\n"
            "data col=1 flags=0x4 base=1\n");
  suitcaseTool::packQsa(dir / "qsa.txt", dir / "qsa.sui");
  std::string list = listing(dir / "qsa.sui");
  // The two pictures and the xform make three entries and the control stream the fourth; the data
  // and command lines become its three frames.
  EXPECT_NE(list.find("4 entries"), std::string::npos) << list;
  EXPECT_NE(list.find("QSA control: 100x50, 2 objects, 3 frames of 80 ms"), std::string::npos) << list;
  // Fields the manifest leaves out are listed with their defaults, such as alt -1/-1 and sound 0.
  EXPECT_NE(list.find("frame 0: data flags 0x000 col 0 row 0 next 1 alt -1/-1 base 1 sound 0 obj 2,5,5 obj 3,0,0"),
            std::string::npos)
      << list;
  // The manifest gives this line no flags: 0x100 comes from its being a command, and the data
  // frames are listed without it.
  EXPECT_NE(list.find("frame 1: command flags 0x100 col 0 row 0 next 0 alt -1/-1 verb 3 a 2 b 0 verb2 50 a2 2"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("frame 2: data flags 0x004"), std::string::npos) << list;
}

TEST(AnimTool, BadManifestsAreReportedWithTheirLine) {
  suitcaseTool::application framework;
  Folder dir;
  struct {
    void (*pack)(std::string const&, std::string const&);
    char const* manifest;
    // Part of the message, starting at the line number, so the text before it is not compared. The
    // first case fails on its second line because an image comes before any frame.
    char const* error;
  } const cases[] = {
      {suitcaseTool::packStream, "size 8 8\nimage 0 0 rgb555 solid:2x2:FF000000\n", ":2: unknown line"},
      {suitcaseTool::packStream, "frame\nimage 0 0 rgb666 solid:2x2:FF000000\n", ":2: unknown pixel kind"},
      {suitcaseTool::packStream, "frame\nimage 0 0 rgb555 solid:2y2:FF000000\n", ":2: a solid picture is"},
      {suitcaseTool::packStream, "sound mp3 x.mp3\n", ":1: a sound is wav, ogg or speex"},
      {suitcaseTool::packQsa, "data next=1 obj=2;5;5\n", ":1: obj=ENTRY,X,Y expected"},
      {suitcaseTool::packQsa, "data nest=1\n", ":1: unknown frame field"},
      {suitcaseTool::packQsa, "frame\n", ":1: unknown item kind"},
  };
  for (auto const& c : cases) {
    writeText(dir / "bad.txt", c.manifest);
    std::string error = errorOf(c.pack, dir / "bad.txt", dir / "bad.out");
    EXPECT_NE(error.find(c.error), std::string::npos) << c.manifest << " gave " << error;
  }
}
