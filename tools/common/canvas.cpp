/*
 * Wraps cairo image surfaces and offers drawing calls that act on a context's current state. A
 * Surface owns a surface and its context; callers draw through cr() and then read the result back
 * as bytes or as a PNG, both after a flush. The colour helpers turn 0xRRGGBB values into cairo's 0
 * to 1 channels, and source, linear and radial leave their result as the context's source for the
 * next fill or stroke. The text calls select their font before measuring, because cairo measures
 * with the font currently set, and then place the text by its measured ink box.
 */
#include "canvas.h"

#include <algorithm>
#include <stdexcept>

namespace canvas {

// Sizes below 1 are raised to 1, so width() may report more than was asked for. surface_ is
// declared before cr_ and so exists when the context is made from it.
Surface::Surface(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height))),
      cr_(cairo_create(surface_)) {}

Surface::~Surface() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

int Surface::width() const { return cairo_image_surface_get_width(surface_); }
int Surface::height() const { return cairo_image_surface_get_height(surface_); }

// The flush completes pending drawing before the memory is read directly. Rows are found by
// cairo's stride, which may be wider than w * 4, while the output has no padding.
std::vector<uint8_t> Surface::straightBgra() {
  cairo_surface_flush(surface_);
  int w = width(), h = height();
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  unsigned char const* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < h; ++y) {
    auto const* in = reinterpret_cast<uint32_t const*>(data + y * stride);
    uint8_t* row = &out[size_t(y) * size_t(w) * 4];
    for (int x = 0; x < w; ++x) {
      uint32_t p = in[x];
      // Each pixel is one 32-bit word with alpha in the top byte. At alpha 128 a stored red of 64
      // becomes 64 * 255 / 128 = 127; at alpha 0 the colour is gone and is put out as 0, which
      // also avoids a division by zero.
      unsigned alpha = p >> 24;
      // cairo keeps colours premultiplied by their alpha.
      auto whole = [alpha](unsigned c) { return uint8_t(alpha ? std::min(255u, c * 255 / alpha) : 0u); };
      row[x * 4] = whole(p & 255);
      row[x * 4 + 1] = whole((p >> 8) & 255);
      row[x * 4 + 2] = whole((p >> 16) & 255);
      row[x * 4 + 3] = uint8_t(alpha);
    }
  }
  return out;
}

void Surface::writePng(std::string const& path) {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

void writePicture(std::string const& path, int width, int height, Paint const& paint) {
  Surface picture(width, height);
  paint(picture.cr());
  picture.writePng(path);
}

Rgb rgbOf(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }

uint32_t hsl(double hue, double s, double l) {
  // Wraps any hue into 0 up to 360, negatives too: -30 becomes 330. For hsl(120, 1, 0.5), c is 1,
  // x is 0 and m is 0, so sector 2 gives 0x00FF00.
  hue = std::fmod(std::fmod(hue, 360) + 360, 360);
  double c = (1 - std::fabs(2 * l - 1)) * s;
  double x = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1));
  double m = l - c / 2;
  double r = 0, g = 0, b = 0;
  switch (int(hue / 60)) {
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

// Works channel by channel with rounding: black and white at t = 0.5 give 127.5 + 0.5 = 128, so
// 0x808080. A t outside 0 to 1 extrapolates, and the clamp keeps each channel within its byte.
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
  // Without a new sub-path, cairo would draw a line from the current point to the first arc. The
  // arcs run from the top right corner clockwise, and cairo joins them with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

// Takes over the caller's reference to p: the context holds its own once the source is set, so the
// pattern is released here. One alpha applies to all stops.
void useStops(cairo_t* cr, cairo_pattern_t* p, Stops const& stops, double alpha) {
  for (auto const& [at, colour] : stops) {
    Rgb c = rgbOf(colour);
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
  }
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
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

void linear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops const& stops, double alpha) {
  useStops(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops, alpha);
}

void radial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops const& stops, double alpha) {
  useStops(cr, cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops, alpha);
}

void glow(cairo_t* cr, double cx, double cy, double radius, uint32_t colour, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  Rgb c = rgbOf(colour);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  // The edge keeps the same colour at alpha 0, so the glow fades out without shifting towards
  // another colour. The arc below extends a path that is still open on the context, so callers
  // should start with an empty one.
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
}

void selectFont(cairo_t* cr, double size, bool bold, Face face) {
  cairo_select_font_face(cr, familyName(face), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Needs no context from the caller, since a throwaway 1 x 1 surface is enough to measure on. The
// advance is the distance to the next text's start and can differ from the width of the ink.
double textAdvance(std::string const& text, double size) {
  Surface probe(1, 1);
  selectFont(probe.cr(), size);
  cairo_text_extents_t e;
  cairo_text_extents(probe.cr(), text.c_str(), &e);
  return e.x_advance;
}

namespace {

// Moves to where the text starts so that its ink is centred on the point.
void moveToCentred(cairo_t* cr, std::string const& text, double cx, double cy) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Bearings are the offset from the start point to the ink. With width 40, x_bearing 2 and cx 100
  // the text starts at 78 and its ink covers 80 to 120.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
}

}  // namespace

void centredText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour, bool bold) {
  selectFont(cr, size, bold);
  moveToCentred(cr, text, cx, cy);
  source(cr, colour);
  cairo_show_text(cr, text.c_str());
}

void outlinedText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                  uint32_t outline, double width) {
  selectFont(cr, size);
  moveToCentred(cr, text, cx, cy);
  cairo_text_path(cr, text.c_str());
  source(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The stroke straddles the glyph edge and the fill then covers its inner half, so about half of
  // width stays visible. Preserving the path lets the fill reuse it.
  cairo_stroke_preserve(cr);
  source(cr, colour);
  cairo_fill(cr);
}

void label(cairo_t* cr, std::string const& text, double cx, double cy, double size, double maxWidth, uint32_t top,
           uint32_t bottom, uint32_t outline, double outlineWidth, Face face) {
  cairo_save(cr);
  selectFont(cr, size, true, face);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Capitals fill the height; a long text is narrowed to the width.
  double squeeze = e.width > maxWidth && e.width > 0 ? maxWidth / e.width : 1.0;
  cairo_translate(cr, cx, cy);
  // Only x is scaled, so the height stays: a text 300 wide with maxWidth 200 is drawn at two
  // thirds of its width. The shadow offset and the outline narrow sideways with it.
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
  // y + e.y_bearing is -e.height / 2, so the gradient runs exactly from the top of the ink to its
  // bottom around the translated origin.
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
  // The smaller ratio keeps the proportions and fits both sides: a glyph of 120 x 100 in a box of
  // 60 x 60 is scaled by min(0.5, 0.6) = 0.5. A glyph without ink keeps scale 1 instead of
  // dividing by zero.
  double scale = e.width > 0 && e.height > 0 ? std::min(w / e.width, h / e.height) : 1.0;
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
  cairo_show_text(cr, glyph.c_str());
  cairo_restore(cr);
}

}  // namespace canvas
