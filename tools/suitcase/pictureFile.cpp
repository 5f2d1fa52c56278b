/*
 * Moves pixels between PNG files, an in-memory Image of four bytes per pixel, and the framework's
 * bitmaps and alpha maps. On the way in, readPicture yields an Image that picture16, picture32 or
 * alphaOf converts; on the way out, bitmapPixels flattens a bitmap into bytes that writePng can
 * store. Both ways of making an Image limit its sides to 32767, because the framework's sizes are
 * shorts.
 */
#include "pictureFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qColor.h"
#include "qMemory.h"
#include "qPal8.h"

namespace suitcaseTool {

namespace fs = std::filesystem;

void failWith(std::string const& message) { throw std::runtime_error(message); }

Bytes readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) failWith("cannot read " + path.string());
  // An empty file gives an empty vector, not an error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(fs::path const& path, uint8_t const* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  // If the open failed, the stream is already in a failed state: this write does nothing and the
  // test below reports it.
  out.write(reinterpret_cast<char const*>(data), std::streamsize(size));
  if (!out) failWith("cannot write " + path.string());
}

Image readPng(fs::path const& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) failWith(path.string() + ": " + png.message);
  Image image;
  // Must be read before the next line replaces the file's own format with BGRA, which has the
  // alpha flag set.
  image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // libpng converts whatever the file holds to this layout; pixels of a file without alpha come
  // out with alpha 255.
  png.format = PNG_FORMAT_BGRA;
  image.width = png.width;
  image.height = png.height;
  image.bgra.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.bgra.data(), 0, nullptr))
    failWith(path.string() + ": " + png.message);
  // sizeOf narrows the sides to short, so a larger picture has to stop here.
  if (image.width > 0x7FFF || image.height > 0x7FFF) failWith(path.string() + ": picture too large");
  return image;
}

Image readPicture(fs::path const& folder, std::string const& source) {
  if (source.rfind("solid:", 0) != 0) return readPng(folder / source);
  unsigned width = 0, height = 0;
  unsigned long color = 0;
  // A picture of no pixels would pack but could never be extracted as a PNG.
  if (std::sscanf(source.c_str(), "solid:%ux%u:%lx", &width, &height, &color) != 3 || width == 0 ||
      height == 0 || width > 0x7FFF || height > 0x7FFF)
    failWith("a solid picture is solid:WxH:AARRGGBB with sides of 1 to 32767, not \"" + source + "\"");
  Image image;
  image.width = width, image.height = height;
  // With alpha FF the picture counts as having none, so alphaOf takes its grey value instead.
  image.hasAlpha = (color >> 24) != 0xFF;
  // The lowest byte goes first, which gives blue, green, red, alpha: 80FF0000 is stored as 00 00
  // FF 80.
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (int b = 0; b < 4; ++b) image.bgra.push_back(uint8_t(color >> (8 * b)));
  return image;
}

// Rows are packed without padding: pixels must hold width * height bytes when grey is set, and
// four times as many otherwise.
void writePng(fs::path const& path, uint32_t width, uint32_t height, Bytes const& pixels, bool grey) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGRA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr))
    failWith(path.string() + ": " + png.message);
}

namespace {

qSh::qSize<short> sizeOf(Image const& image) { return qSh::qSize<short>(short(image.width), short(image.height)); }

}  // namespace

qSh::qAlphaMap* alphaOf(Image const& image) {
  Bytes values(size_t(image.width) * image.height);
  for (size_t i = 0; i < values.size(); ++i) {
    uint8_t const* p = &image.bgra[4 * i];
    // The weights add up to 256, so white stays 255 after the shift; pure red gives 77 * 255 >> 8
    // = 76.
    values[i] = image.hasAlpha ? p[3] : uint8_t((77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8);
  }
  return new qSh::qAlphaMap(sizeOf(image), values.data());
}

// 16-bit pixels (fully transparent ones flagged by bit 15); alpha between
// transparent and opaque comes along as an alpha map.
qSh::qBitmap* picture16(Image const& image) {
  size_t count = size_t(image.width) * image.height;
  auto* pixels = static_cast<uint16_t*>(qSh::qMemory::malloc(2 * count));
  bool partialAlpha = false;
  for (size_t i = 0; i < count; ++i) {
    uint8_t const* p = &image.bgra[4 * i];
    pixels[i] = qSh::qColorSpec(p[2], p[1], p[0], p[3]).getRGB555();
    // Alpha 0 and 255 need no map, since bit 15 can tell them apart; a single value in between
    // makes the whole picture carry one.
    partialAlpha = partialAlpha || (p[3] != 0 && p[3] != 255);
  }
  qSh::qAlphaMap* alpha = partialAlpha ? alphaOf(image) : nullptr;
  qSh::qBitmap* bitmap = qSh::qBitmap::create(sizeOf(image), qSh::qBitmap::pf16Bit, nullptr, pixels, alpha);
  // alphaOf returned a new object owned here, so this function's reference is dropped once the
  // bitmap has been made.
  if (alpha) alpha->release();
  return bitmap;
}

qSh::qBitmap* picture32(Image const& image) {
  size_t count = size_t(image.width) * image.height;
  auto* pixels = static_cast<uint8_t*>(qSh::qMemory::malloc(4 * count));
  std::memcpy(pixels, image.bgra.data(), 4 * count);  // 0xAARRGGBB in little-endian order
  qSh::qBitmap* bitmap = qSh::qBitmap::create(sizeOf(image), qSh::qBitmap::pf32Bit, nullptr, pixels, nullptr);
  // Without this, bitmapPixels would read every pixel as opaque.
  bitmap->setAlphaValid(true);
  return bitmap;
}

Bytes bitmapPixels(qSh::qBitmap const& bitmap) {
  int w = bitmap.getSize().width(), h = bitmap.getSize().height();
  Bytes out(size_t(w) * h * 4);
  uint8_t const* alpha = bitmap.getAlphaMap() ? bitmap.getAlphaMap()->getData() : nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Index into the packed output and the alpha map, which have no row padding; the bitmap's
      // own rows are stepped by its pitch instead.
      size_t i = size_t(y) * w + x;
      // The format's value serves as the number of bytes per pixel.
      uint8_t const* p = bitmap.getData() + size_t(y) * bitmap.getPitch() + size_t(x) * bitmap.getFormat();
      qSh::qColorSpec c;
      if (bitmap.getFormat() == qSh::qBitmap::pf8Bit) c = bitmap.getPalette()->getColor(p[0]);
      if (bitmap.getFormat() == qSh::qBitmap::pf16Bit)
        c = qSh::qColorSpec::colorFromRGB555(uint16_t(p[0] | p[1] << 8), 255);
      if (bitmap.getFormat() == qSh::qBitmap::pf32Bit) {
        c = qSh::qColorSpec(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        if (!bitmap.isAlphaValid()) c.setAlpha(255);
      }
      // An alpha map, when there is one, overrides the alpha obtained from the pixel itself,
      // whatever the format.
      if (alpha) c.setAlpha(alpha[i]);
      out[4 * i] = c.getBlue();
      out[4 * i + 1] = c.getGreen();
      out[4 * i + 2] = c.getRed();
      out[4 * i + 3] = c.getAlpha();
    }
  return out;
}

}  // namespace suitcaseTool
