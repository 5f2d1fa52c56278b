#include "archiveTool.h"

#include <png.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qColor.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSuitCase.h"

namespace suitcaseTool {

using namespace qSh;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWith(std::string const& message) { throw std::runtime_error(message); }

Bytes readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) failWith("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(fs::path const& path, uint8_t const* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<char const*>(data), std::streamsize(size));
  if (!out) failWith("cannot write " + path.string());
}

// ---------------------------------------------------------------- PNG

struct Image {
  uint32_t width = 0, height = 0;
  Bytes bgra;  // blue, green, red, alpha per pixel
  bool hasAlpha = false;
};

Image readPng(fs::path const& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) failWith(path.string() + ": " + png.message);
  Image image;
  image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_BGRA;
  image.width = png.width;
  image.height = png.height;
  image.bgra.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.bgra.data(), 0, nullptr))
    failWith(path.string() + ": " + png.message);
  if (image.width > 0x7FFF || image.height > 0x7FFF) failWith(path.string() + ": picture too large");
  return image;
}

void writePng(fs::path const& path, uint32_t width, uint32_t height, Bytes const& pixels, bool grey) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGRA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr))
    failWith(path.string() + ": " + png.message);
}

qSize<short> sizeOf(Image const& image) { return qSize<short>(short(image.width), short(image.height)); }

qAlphaMap* alphaOf(Image const& image) {
  Bytes values(size_t(image.width) * image.height);
  for (size_t i = 0; i < values.size(); ++i) {
    uint8_t const* p = &image.bgra[4 * i];
    values[i] = image.hasAlpha ? p[3] : uint8_t((77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8);
  }
  return new qAlphaMap(sizeOf(image), values.data());
}

// 16-bit pixels (fully transparent ones flagged by bit 15); alpha between
// transparent and opaque comes along as an alpha map.
qBitmap* picture16(Image const& image) {
  size_t count = size_t(image.width) * image.height;
  auto* pixels = static_cast<uint16_t*>(qMemory::malloc(2 * count));
  bool partialAlpha = false;
  for (size_t i = 0; i < count; ++i) {
    uint8_t const* p = &image.bgra[4 * i];
    pixels[i] = qColorSpec(p[2], p[1], p[0], p[3]).getRGB555();
    partialAlpha = partialAlpha || (p[3] != 0 && p[3] != 255);
  }
  qAlphaMap* alpha = partialAlpha ? alphaOf(image) : nullptr;
  qBitmap* bitmap = qBitmap::create(sizeOf(image), qBitmap::pf16Bit, nullptr, pixels, alpha);
  if (alpha) alpha->release();
  return bitmap;
}

qBitmap* picture32(Image const& image) {
  size_t count = size_t(image.width) * image.height;
  auto* pixels = static_cast<uint8_t*>(qMemory::malloc(4 * count));
  std::memcpy(pixels, image.bgra.data(), 4 * count);  // 0xAARRGGBB in little-endian order
  qBitmap* bitmap = qBitmap::create(sizeOf(image), qBitmap::pf32Bit, nullptr, pixels, nullptr);
  bitmap->setAlphaValid(true);
  return bitmap;
}

// ---------------------------------------------------------------- manifest

struct Named {
  char const* word;
  tocEntry::scObjType type;
};

constexpr Named kRawItems[] = {
    {"wav", tocEntry::sound},          {"ogg", tocEntry::vorbisSound},   {"speex", tocEntry::speexSound},
    {"jpeg", tocEntry::jpegImage},     {"palette", tocEntry::palette},   {"dialog", tocEntry::dialog},
    {"menu", tocEntry::menu},          {"page", tocEntry::pageText},     {"theme", tocEntry::themeParams},
    {"identifiers", tocEntry::identifiers}, {"qsa", tocEntry::qsaControl},
};

// Keeps the objects given to the packer until it has written them.
struct Holdings {
  std::vector<qBitmap*> bitmaps;
  std::vector<qAlphaMap*> maps;
  std::vector<qFont*> fonts;
  ~Holdings() {
    for (qBitmap* b : bitmaps) b->release();
    for (qAlphaMap* m : maps) m->release();
    for (qFont* f : fonts) f->release();
  }
};

// The glyph strip and its edges: the first edge 0, one more edge than glyphs.
qFont* bitmapFont(fs::path const& stripPath, std::istringstream& words) {
  int baseline = 0;
  if (!(words >> baseline)) failWith("bitmapfont needs a baseline and the glyph edges");
  std::vector<int> edges;
  for (int edge; words >> edge;) edges.push_back(edge);
  qAlphaMap* strip = alphaOf(readPng(stripPath));
  bool ordered = edges.size() >= 2 && edges.size() <= 0x10000;
  for (size_t i = 0; i < edges.size() && ordered; ++i)
    ordered = edges[i] >= (i ? edges[i - 1] : 0) && edges[i] <= strip->getSize().width();
  if (!ordered) {
    strip->release();
    failWith("glyph edges must rise within the strip's width");
  }
  auto* table = static_cast<uint16_t*>(qMemory::malloc(edges.size() * sizeof(uint16_t)));
  for (size_t i = 0; i < edges.size(); ++i) table[i] = uint16_t(edges[i]);
  auto* font = new qFont(strip, uint16_t(edges.size() - 1), uint16_t(baseline), table);
  strip->release();
  return font;
}

void packLine(qSuitCasePacker& packer, Holdings& held, std::istringstream& words, std::string const& word,
              fs::path const& folder) {
  std::string file;
  words >> file;
  fs::path path = folder / file;
  for (Named const& named : kRawItems)
    if (word == named.word) {
      Bytes data = readFile(path);
      packer.add(data.data(), uint32_t(data.size()), named.type);
      return;
    }
  if (word == "picture16" || word == "picture32") {
    Image image = readPng(path);
    held.bitmaps.push_back(word == "picture16" ? picture16(image) : picture32(image));
    packer.add(held.bitmaps.back());
  } else if (word == "alpha") {
    held.maps.push_back(alphaOf(readPng(path)));
    packer.add(held.maps.back());
  } else if (word == "shared") {
    int index = std::stoi(file);
    std::string mask;
    qAlphaMap* alpha = nullptr;
    if (words >> mask) {
      held.maps.push_back(alphaOf(readPng(folder / mask)));
      alpha = held.maps.back();
    }
    packer.addShared(index, alpha);
  } else if (word == "bitmapfont") {
    held.fonts.push_back(bitmapFont(path, words));
    packer.add(held.fonts.back());
  } else if (word == "truetype") {
    int points = 12, face = 0;
    words >> points >> face;
    Bytes data = readFile(path);
    uint8_t options[24] = {};
    packer.addTrueType(data.data(), uint32_t(data.size()), uint16_t(points), uint16_t(face), 1000, 1000, options);
  } else if (word == "data") {
    int type = tocEntry::data;
    words >> type;
    Bytes data = readFile(path);
    packer.add(data.data(), uint32_t(data.size()), tocEntry::scObjType(type));
  } else {
    failWith("unknown item kind \"" + word + "\"");
  }
}

// ---------------------------------------------------------------- extracting

Bytes bitmapPixels(qBitmap const& bitmap) {
  int w = bitmap.getSize().width(), h = bitmap.getSize().height();
  Bytes out(size_t(w) * h * 4);
  uint8_t const* alpha = bitmap.getAlphaMap() ? bitmap.getAlphaMap()->getData() : nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      uint8_t const* p = bitmap.getData() + size_t(y) * bitmap.getPitch() + size_t(x) * bitmap.getFormat();
      qColorSpec c;
      if (bitmap.getFormat() == qBitmap::pf8Bit) c = bitmap.getPalette()->getColor(p[0]);
      if (bitmap.getFormat() == qBitmap::pf16Bit) c = qColorSpec::colorFromRGB555(uint16_t(p[0] | p[1] << 8), 255);
      if (bitmap.getFormat() == qBitmap::pf32Bit) {
        c = qColorSpec(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        if (!bitmap.isAlphaValid()) c.setAlpha(255);
      }
      if (alpha) c.setAlpha(alpha[i]);
      out[4 * i] = c.getBlue();
      out[4 * i + 1] = c.getGreen();
      out[4 * i + 2] = c.getRed();
      out[4 * i + 3] = c.getAlpha();
    }
  return out;
}

char const* typeName(uint16_t type) {
  static char const* const names[] = {
      "image8Bit", "image16Bit", "alphaMap", "sound", "data", "palette", "pageText", "font", "cursor",
      "identifiers", "dialog", "menu", "qsaControl", "jpegImage", "sharedImage", "themeParams",
      "trueTypeDescriptor", "trueTypeFile", "unused18", "data19", "data20", "unused21", "speexSound",
      "vorbisSound", "image32Bit", "image24Bit"};
  return type < std::size(names) ? names[type] : "unknown";
}

uint32_t le32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

std::string absolute(std::string const& path) { return fs::absolute(path).lexically_normal().string(); }

}  // namespace

application::application() {
  setenv("KESTOVAR_BACKEND", "headless", 0);
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
}

application::~application() {
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

void pack(std::string const& manifestPath, std::string const& archivePath) {
  std::ifstream manifest(manifestPath);
  if (!manifest) failWith("cannot read " + manifestPath);
  fs::path folder = fs::absolute(manifestPath).parent_path();
  Holdings held;
  try {
    qSuitCasePacker packer(absolute(archivePath).c_str());
    std::string line;
    for (int number = 1; std::getline(manifest, line); ++number) {
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string word;
      if (!(words >> word)) continue;
      try {
        if (word == "version") {
          unsigned long version = 0;
          words >> version;
          packer.setVersion(uint32_t(version));
        } else {
          packLine(packer, held, words, word, folder);
        }
      } catch (std::exception const& e) {
        failWith(manifestPath + ":" + std::to_string(number) + ": " + e.what());
      }
    }
    packer.commit();
  } catch (qError const& e) {
    failWith(archivePath + ": " + e.getMessage());
  }
}

void list(std::string const& archivePath, std::ostream& out) {
  Bytes file = readFile(archivePath);
  try {
    qSuitCase archive(absolute(archivePath).c_str());
    out << "version " << archive.getVersion() << ", " << archive.getCount() << " entries\n";
    out << "index type                   size       alpha  unpacked    stored  method\n";
    for (int i = 0; i < archive.getCount(); ++i) {
      tocEntry const& e = archive.getEntry(i);
      char line[160];
      std::snprintf(line, sizeof line, "%5d %2u %-19s %5ux%-5u %5u", i, unsigned(e.type), typeName(e.type),
                    unsigned(e.width), unsigned(e.height), unsigned(e.alphaIndex));
      out << line;
      if (e.type == tocEntry::sharedImage) {
        out << "  shares entry " << e.offset << "\n";
      } else if (uint64_t(e.offset) + 12 <= file.size()) {
        uint8_t const* header = &file[e.offset];
        std::snprintf(line, sizeof line, " %9u %9u %7u\n", le32(header), le32(header + 4), le32(header + 8));
        out << line;
      } else {
        out << "  item outside the archive\n";
      }
    }
  } catch (qError const& e) {
    failWith(archivePath + ": " + e.getMessage());
  }
}

void extract(std::string const& archivePath, int index, std::string const& outPath, bool raw) {
  try {
    qSuitCase archive(absolute(archivePath).c_str());
    qSuitCase::objType type = archive.getType(index);
    if (!raw && type == qSuitCase::alphaMap) {
      qAlphaMap* map = archive.loadAlpha(index, false);
      if (!map) failWith("entry " + std::to_string(index) + " cannot be read");
      Bytes values(map->getData(), map->getData() + size_t(map->getSize().width()) * map->getSize().height());
      writePng(outPath, uint32_t(map->getSize().width()), uint32_t(map->getSize().height()), values, true);
      map->release();
    } else if (!raw && type == qSuitCase::bitmap) {
      qBitmap* bitmap = archive.loadBitmap(index, false);
      if (!bitmap) failWith("entry " + std::to_string(index) + " cannot be read");
      Bytes pixels = bitmapPixels(*bitmap);
      writePng(outPath, uint32_t(bitmap->getSize().width()), uint32_t(bitmap->getSize().height()), pixels, false);
      bitmap->release();
    } else if (!raw && (type == qSuitCase::sound || type == qSuitCase::speexSound || type == qSuitCase::vorbisSound)) {
      qIMemFile* wav = archive.loadWav(index);
      if (!wav) failWith("entry " + std::to_string(index) + " does not decode");
      writeFile(outPath, wav->getDataPtr(), wav->getRemLength());
      delete wav;
    } else {
      qIMemFile* blob = archive.loadBlob(index, false);
      if (!blob) failWith("entry " + std::to_string(index) + " cannot be read");
      size_t length = blob->getLength();
      blob->seek(length >= 4 ? 4 : 0, qFile::seekStart);
      writeFile(outPath, blob->getDataPtr(), blob->getRemLength());
      delete blob;
    }
  } catch (qError const& e) {
    failWith(archivePath + ": " + e.getMessage());
  }
}

}  // namespace suitcaseTool
