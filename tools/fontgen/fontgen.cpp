// fontgen: renders the framework's font resources from the DejaVu faces.
//
//   fontgen RESOURCE_FOLDER TTFONTS_ARCHIVE DEJAVU_FOLDER
//
// writes into RESOURCE_FOLDER
//   stdFonts.sui        the standard bitmap fonts (built-in resource 31),
//   fallbackGlyphs.sui  the pictures of the square root and place-of-interest
//                       signs for TrueType faces without them (resource 105),
//   builtInFont.sui     the built-in TrueType face, DejaVu Sans (resource 106),
// and TTFONTS_ARCHIVE, the nine further standard TrueType faces. The output
// depends only on the faces and FreeType, so every build writes the same bytes.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qFont.h"
#include "qMemory.h"
#include "qSuitCase.h"
#include "toolUsage.h"

using namespace qSh;

namespace {

// Bitmap fonts cover the bytes 32 to 255 (Latin-1).
constexpr int kFirstChar = 32, kCharCount = 224;

enum Style { regular, bold, boldItalic, italic };

// Face files by family (0 proportional, 1 monospace) and style.
char const* const kFaceFiles[2][4] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-Oblique.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf", "DejaVuSansMono-Oblique.ttf"},
};

// Strip heights of the proportional size indexes 0 to 6, and of the three
// monospace sizes.
constexpr int kProportionalHeights[7] = {8, 10, 12, 15, 20, 30, 40};
constexpr int kMonospaceHeights[3] = {10, 12, 15};

// The standard TrueType faces of "ttFonts2.sui", rows 1 to 9.
char const* const kTrueTypeRows[9] = {
    "DejaVuSans-Bold.ttf",     "DejaVuSans-Oblique.ttf",     "DejaVuSans-BoldOblique.ttf",
    "DejaVuSansMono.ttf",      "DejaVuSansMono-Bold.ttf",    "DejaVuSansMono-Oblique.ttf",
    "DejaVuSansMono-BoldOblique.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf",
};

[[noreturn]] void failWith(std::string const& message) { throw std::runtime_error(message); }

std::vector<uint8_t> readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) failWith("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Face {
 public:
  Face(FT_Library library, std::string const& path) {
    if (FT_New_Face(library, path.c_str(), 0, &face_)) failWith("cannot open the face " + path);
  }
  ~Face() { FT_Done_Face(face_); }
  Face(Face const&) = delete;
  Face& operator=(Face const&) = delete;
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

// Coverage of one glyph or one run of glyphs, placed on a baseline.
struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // width x height
  uint8_t& at(int x, int y) { return bytes[std::size_t(y) * width + x]; }
};

// Renders the characters side by side into a cell of the given height
// whose baseline is at row ascent - 1; returns the cell, as wide as the
// advances (and the ink, when it reaches further).
Coverage renderRun(FT_Face face, std::u32string const& text, int height, int ascent) {
  struct Placed {
    std::vector<uint8_t> pixels;
    int left, top, width, rows, pitch;
  };
  std::vector<Placed> glyphs;
  int pen = 0, right = 0;
  for (char32_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot slot = face->glyph;
    FT_Bitmap const& bm = slot->bitmap;
    Placed p{{}, pen + slot->bitmap_left, ascent - slot->bitmap_top, int(bm.width), int(bm.rows), bm.pitch};
    if (bm.buffer && bm.pitch > 0) p.pixels.assign(bm.buffer, bm.buffer + std::size_t(bm.pitch) * bm.rows);
    glyphs.push_back(std::move(p));
    pen += int((slot->advance.x + 32) >> 6);
    right = std::max(right, glyphs.back().left + glyphs.back().width);
  }
  Coverage cell;
  cell.width = std::max(pen, right);
  cell.height = height;
  cell.bytes.assign(std::size_t(cell.width) * height, 0);
  for (Placed const& p : glyphs)
    for (int row = 0; row < p.rows; ++row)
      for (int col = 0; col < p.width; ++col) {
        int x = p.left + col, y = p.top + row;
        if (x < 0 || y < 0 || x >= cell.width || y >= height || p.pixels.empty()) continue;
        uint8_t& v = cell.at(x, y);
        v = std::max(v, p.pixels[std::size_t(row) * p.pitch + col]);
      }
  return cell;
}

// The text a byte of a bitmap font shows: Latin-1, the two signs at 128
// and 129, "Ctrl" at 130, nothing for the other control codes.
std::u32string glyphText(int c) {
  if (c == 128) return U"\u221A";
  if (c == 129) return U"\u2318";
  if (c == 130) return U"Ctrl";
  if (c > 130 && c < 160) return U"";
  return std::u32string(1, char32_t(c));
}

// A bitmap font of the given strip height rendered from the face.
qFont* bitmapFont(FT_Face face, int height) {
  // The largest pixel size whose line fits the strip.
  int ppem = height;
  for (; ppem > 1; --ppem) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    int ascender = int((face->size->metrics.ascender + 32) >> 6);
    int descender = int((-face->size->metrics.descender + 32) >> 6);
    if (ascender + descender <= height) break;
  }
  int ascent = int((face->size->metrics.ascender + 32) >> 6);
  std::vector<Coverage> cells;
  int total = 0;
  for (int c = kFirstChar; c < kFirstChar + kCharCount; ++c) {
    cells.push_back(renderRun(face, glyphText(c), height, ascent));
    total += cells.back().width;
  }
  if (total > 32767) failWith("a glyph strip is too wide");
  auto* edges = static_cast<uint16_t*>(qMemory::malloc(sizeof(uint16_t) * (kCharCount + 1)));
  std::vector<uint8_t> strip(std::size_t(total) * height, 0);
  int x = 0;
  for (int i = 0; i < kCharCount; ++i) {
    edges[i] = uint16_t(x);
    Coverage const& cell = cells[std::size_t(i)];
    for (int row = 0; row < height && cell.width > 0; ++row)
      std::memcpy(&strip[std::size_t(row) * total + x], &cell.bytes[std::size_t(row) * cell.width],
                  std::size_t(cell.width));
    x += cell.width;
  }
  edges[kCharCount] = uint16_t(x);
  auto* map = new qAlphaMap({short(total), short(height)}, strip.data());
  auto* font = new qFont(map, kCharCount, uint16_t(ascent - 1), edges);
  map->release();
  return font;
}

void writeStandardFonts(FT_Library library, std::string const& faces, std::string const& output) {
  qSuitCasePacker packer(output.c_str());
  std::vector<qFont*> fonts;
  // Proportional: size index x 4 + style; monospace from 28, four styles per size.
  for (int size = 0; size < 7; ++size)
    for (Style style : {regular, bold, boldItalic, italic}) {
      Face face(library, faces + "/" + kFaceFiles[0][style]);
      fonts.push_back(bitmapFont(face.get(), kProportionalHeights[size]));
    }
  for (int size = 0; size < 3; ++size)
    for (Style style : {regular, bold, boldItalic, italic}) {
      Face face(library, faces + "/" + kFaceFiles[1][style]);
      fonts.push_back(bitmapFont(face.get(), kMonospaceHeights[size]));
    }
  for (qFont* font : fonts) {
    packer.add(font);
    font->release();
  }
  packer.commit();
}

// The two signs as 22 x 22 pictures: a black 16-bit picture carrying the
// place-of-interest sign in its mask (entry 0), and a picture sharing its
// pixels with the square root's mask (entry 1).
void writeFallbackGlyphs(FT_Library library, std::string const& faces, std::string const& output) {
  constexpr short kSide = 22;
  Face face(library, faces + "/DejaVuSans.ttf");
  FT_Set_Pixel_Sizes(face.get(), 0, 20);
  auto mask = [&](char32_t c) {
    int ascent = int((face->size->metrics.ascender + 32) >> 6);
    Coverage run = renderRun(face.get(), std::u32string(1, c), kSide + 4, ascent);
    // Centred on the ink.
    int minX = run.width, maxX = -1, minY = run.height, maxY = -1;
    for (int y = 0; y < run.height; ++y)
      for (int x = 0; x < run.width; ++x)
        if (run.at(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    std::vector<uint8_t> bytes(kSide * kSide, 0);
    int dx = (kSide - (maxX - minX + 1)) / 2 - minX, dy = (kSide - (maxY - minY + 1)) / 2 - minY;
    for (int y = 0; y < run.height; ++y)
      for (int x = 0; x < run.width; ++x)
        if (x + dx >= 0 && x + dx < kSide && y + dy >= 0 && y + dy < kSide)
          bytes[std::size_t(y + dy) * kSide + x + dx] = run.at(x, y);
    return new qAlphaMap({kSide, kSide}, bytes.data());
  };
  qAlphaMap* placeOfInterest = mask(U'\u2318');
  qAlphaMap* squareRoot = mask(U'\u221A');
  qBitmap* picture = qBitmap::create({kSide, kSide}, qBitmap::pf16Bit, nullptr, nullptr, placeOfInterest);
  qSuitCasePacker packer(output.c_str());
  packer.setVersion(2);
  int first = packer.add(picture);
  packer.addShared(first, squareRoot);
  picture->release();
  placeOfInterest->release();
  squareRoot->release();
  packer.commit();
}

// TrueType faces with their descriptors: point size 12, unscaled, the
// face's own hinting at every size.
void writeTrueTypeFaces(std::string const& faces, std::vector<std::string> const& files, std::string const& output,
                        uint32_t version) {
  uint8_t options[24] = {};
  std::memset(options + 8, 0xFF, 8);
  qSuitCasePacker packer(output.c_str());
  packer.setVersion(version);
  // Entry i is the descriptor of face i; the font files follow them all.
  int count = int(files.size());
  for (int i = 0; i < count; ++i) packer.addTrueTypeDescriptor(count + i, 12, 0, 1000, 1000, options);
  for (std::string const& file : files) {
    std::vector<uint8_t> bytes = readFile(faces + "/" + file);
    packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::trueTypeFile);
  }
  packer.commit();
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: fontgen RESOURCE_FOLDER TTFONTS_ARCHIVE DEJAVU_FOLDER\n";
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 4 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  std::string resources = argv[1], trueTypeArchive = argv[2], faces = argv[3];
  FT_Library library = nullptr;
  try {
    setenv("KESTOVAR_BACKEND", "headless", 0);
    qApp::internalInitQShell();
    qApp::app->internalSetAppModule(nullptr, true);
    if (FT_Init_FreeType(&library)) failWith("FreeType does not start");
    writeStandardFonts(library, faces, resources + "/stdFonts.sui");
    writeFallbackGlyphs(library, faces, resources + "/fallbackGlyphs.sui");
    writeTrueTypeFaces(faces, {"DejaVuSans.ttf"}, resources + "/builtInFont.sui", 1);
    writeTrueTypeFaces(faces, std::vector<std::string>(std::begin(kTrueTypeRows), std::end(kTrueTypeRows)),
                       trueTypeArchive, 0);
    FT_Done_FreeType(library);
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
  } catch (std::exception const& e) {
    std::cerr << "fontgen: " << e.what() << "\n";
    return 1;
  } catch (qError const& e) {
    std::cerr << "fontgen: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
