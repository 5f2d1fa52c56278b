/*
 * Reads a bitmap pixel by pixel through getPixel into a buffer of R, G, B, A bytes and hands that
 * to libpng's simplified writer, so the PNG code needs no knowledge of the bitmap's own pixel
 * format.
 */
#include "bitmapImage.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace kestovar {

bool writePNG(qSh::qBitmap const& bitmap, char const* path) {
  qSh::qSize<short> size = bitmap.getSize();
  if (size.isEmpty()) return false;
  // A 32-bit bitmap without valid alpha carries no meaning in its top bytes.
  bool opaque = bitmap.getFormat() == qSh::qBitmap::pf32Bit && !bitmap.isAlphaValid();
  // Widened before multiplying: two large short sides times 4 would overflow int.
  std::vector<uint8_t> rgba(std::size_t(size.width()) * size.height() * 4);
  uint8_t* out = rgba.data();
  for (short y = 0; y < size.height(); ++y)
    for (short x = 0; x < size.width(); ++x, out += 4) {
      qSh::qColorSpec c = bitmap.getPixel({x, y});
      out[0] = c.getRed();
      out[1] = c.getGreen();
      out[2] = c.getBlue();
      out[3] = opaque ? 255 : c.getAlpha();
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size.width());
  image.height = static_cast<png_uint_32>(size.height());
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are tightly packed, as the loop above fills them.
  bool written = png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace kestovar
