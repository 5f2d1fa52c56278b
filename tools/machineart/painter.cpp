/*
 * Turns a cairo canvas into stored picture data by two routes, a 16-bit bitmap with an optional
 * alpha plane or a JPEG held in memory. drawBitmap ties the first route together: it makes a
 * surface, lets the callback paint it and hands it to toBitmap. The bitmap route reads straight
 * colour, while the JPEG route reads the surface's own pixel words and keeps no alpha.
 */
#include "painter.h"

#include <jpeglib.h>

#include <cstdlib>

#include "qAlphaMap.h"
#include "qBitmap.h"

namespace machineArt {

qSh::qBitmap* toBitmap(canvas::Surface& picture) {
  int w = picture.width(), h = picture.height();
  std::vector<uint8_t> bgra = picture.straightBgra();
  bool opaque = true;
  for (size_t i = 3; i < bgra.size() && opaque; i += 4) opaque = bgra[i] == 255;
  auto* alpha = opaque ? nullptr : new qSh::qAlphaMap({short(w), short(h)}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({short(w), short(h)}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  // The plane is still written below, so the bitmap's own reference has to keep it alive from here
  // on.
  if (alpha) alpha->release();
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y) {
    uint8_t const* in = &bgra[size_t(y) * size_t(w) * 4];
    // The pitch counts bytes, so it is added before the cast; the alpha plane is packed at w bytes
    // a row.
    auto* out = reinterpret_cast<uint16_t*>(pixels + y * b->getPitch());
    uint8_t* a = alpha ? alpha->getData() + y * w : nullptr;
    // Five bits are kept per channel, so white (255, 255, 255) becomes 0x7FFF.
    for (int x = 0; x < w; ++x, in += 4) {
      // Never bit 15: without a plane it would make the pixel transparent.
      out[x] = uint16_t(((in[2] >> 3) << 10) | ((in[1] >> 3) << 5) | (in[0] >> 3));
      if (a) a[x] = in[3];
    }
  }
  b->unlockData();
  return b;
}

std::vector<uint8_t> toJpeg(canvas::Surface& picture, int quality) {
  cairo_surface_t* surface = picture.surface();
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  int w = picture.width(), h = picture.height();
  unsigned char const* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(size_t(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto const* in = reinterpret_cast<uint32_t const*>(data + cinfo.next_scanline * unsigned(stride));
    for (int x = 0; x < w; ++x) {
      // The top byte is dropped: 0xFF3A0A20 gives the bytes 3A, 0A, 20.
      row[size_t(x) * 3] = uint8_t(in[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(in[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(in[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The size is final only after jpeg_finish_compress, and the malloc'd buffer is ours to free.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

qSh::qBitmap* drawBitmap(int w, int h, Paint const& paint) {
  canvas::Surface picture(w, h);
  paint(picture.cr());
  return toBitmap(picture);
}

}  // namespace machineArt
