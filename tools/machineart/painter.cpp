#include "painter.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "qAlphaMap.h"
#include "qBitmap.h"

namespace machineArt {

cairo_surface_t* paintSurface(int w, int h, Paint const& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

qSh::qBitmap* toBitmap(cairo_surface_t* surface) {
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  auto* alpha = new qSh::qAlphaMap({short(w), short(h)}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({short(w), short(h)}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  alpha->release();
  unsigned char const* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  b->lockData();
  for (int y = 0; y < h; ++y) {
    auto const* in = reinterpret_cast<uint32_t const*>(data + y * stride);
    auto* out = reinterpret_cast<uint16_t*>(b->getData() + y * b->getPitch());
    uint8_t* a = alpha->getData() + y * w;
    for (int x = 0; x < w; ++x) {
      uint32_t p = in[x];
      unsigned alphaValue = p >> 24;
      // cairo keeps colours premultiplied; the picture keeps them whole.
      auto whole = [alphaValue](unsigned c) { return alphaValue ? std::min(255u, c * 255 / alphaValue) : 0u; };
      unsigned r = whole((p >> 16) & 255), g = whole((p >> 8) & 255), bl = whole(p & 255);
      out[x] = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3));
      a[x] = uint8_t(alphaValue);
    }
  }
  b->unlockData();
  return b;
}

std::vector<uint8_t> toJpeg(cairo_surface_t* surface, int quality) {
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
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
      row[size_t(x) * 3] = uint8_t(in[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(in[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(in[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

qSh::qBitmap* drawBitmap(int w, int h, Paint const& paint) {
  cairo_surface_t* surface = paintSurface(std::max(1, w), std::max(1, h), paint);
  qSh::qBitmap* b = toBitmap(surface);
  cairo_surface_destroy(surface);
  return b;
}

Rgb rgbOf(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }

uint32_t hsl(double hue, double s, double l) {
  hue = std::fmod(std::fmod(hue, 360) + 360, 360);
  double c = (1 - std::fabs(2 * l - 1)) * s;
  double x = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1));
  double m = l - c / 2;
  double r = 0, g = 0, b = 0;
  int sector = int(hue / 60);
  switch (sector) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto byte = [m](double v) { return uint32_t(std::clamp((v + m) * 255 + 0.5, 0.0, 255.0)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto channel = [&](int shift) {
    double x = (a >> shift) & 255, y = (b >> shift) & 255;
    return uint32_t(std::clamp(x + (y - x) * t + 0.5, 0.0, 255.0)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

void source(cairo_t* cr, uint32_t colour, double alpha) {
  Rgb c = rgbOf(colour);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

void addStops(cairo_pattern_t* p, std::vector<std::pair<double, uint32_t>> const& stops, double alpha) {
  for (auto const& [at, colour] : stops) {
    Rgb c = rgbOf(colour);
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
  }
}

char const* familyName(Face face) {
  switch (face) {
    case Face::sansCondensed: return "DejaVu Sans Condensed";
    case Face::serif: return "DejaVu Serif";
    case Face::sans: break;
  }
  return "DejaVu Sans";
}

}  // namespace

void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::vector<std::pair<double, uint32_t>> const& stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  addStops(p, stops, 1);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::vector<std::pair<double, uint32_t>> const& stops,
            double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  addStops(p, stops, alpha);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void label(cairo_t* cr, std::string const& text, double cx, double cy, double size, double maxWidth, uint32_t top,
           uint32_t bottom, uint32_t outline, double outlineWidth, Face face) {
  cairo_save(cr);
  cairo_select_font_face(cr, familyName(face), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Capitals fill the height; a long text is narrowed to the width.
  double squeeze = e.width > maxWidth && e.width > 0 ? maxWidth / e.width : 1.0;
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, squeeze, 1.0);
  double x = -e.width / 2 - e.x_bearing, y = -e.height / 2 - e.y_bearing;
  cairo_move_to(cr, x + outlineWidth * 0.6, y + outlineWidth * 0.8);
  cairo_text_path(cr, text.c_str());
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  if (outlineWidth > 0) {
    source(cr, outline);
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  linear(cr, 0, y + e.y_bearing, 0, y + e.y_bearing + e.height, {{0, top}, {1, bottom}});
  cairo_fill(cr);
  cairo_restore(cr);
}

void emoji(cairo_t* cr, std::string const& glyph, double cx, double cy, double w, double h) {
  cairo_save(cr);
  cairo_select_font_face(cr, "Noto Color Emoji", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, glyph.c_str(), &e);
  double scale = e.width > 0 && e.height > 0 ? std::min(w / e.width, h / e.height) : 1.0;
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
  cairo_show_text(cr, glyph.c_str());
  cairo_restore(cr);
}

}  // namespace machineArt
