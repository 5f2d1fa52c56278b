/*
 * Each picture function hands a lambda to draw, which runs it once on a cairo context and turns
 * the result into a 16-bit bitmap with a separate alpha plane. The bitmap comes back unreleased,
 * for the caller to keep. Among the helpers, rgb and vGradient set the source, roundRect adds a
 * path, and ball and text paint by themselves. A shape therefore goes path, source, fill, with a
 * preserving fill where the same path is stroked afterwards.
 */
#pragma once
// Machine art for the screen's golden pictures, drawn with cairo by the
// tests: reel symbols, the reel drum and its shades, the cabinet, buttons,
// meter digits, pay-line badges, progressive digit columns and a coin.

#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>

#include "qAlphaMap.h"
#include "qBitmap.h"

namespace art {

using Draw = std::function<void(cairo_t*)>;

// A 16-bit picture with alpha from a cairo drawing.
inline qSh::qBitmap* draw(int w, int h, Draw const& paint) {
  // A new ARGB32 surface starts wholly clear, so whatever paint leaves untouched ends with alpha
  // 0. The sizes are narrowed to short below, so w and h must fit one.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  // Cairo asks for a flush before its pixels are read directly; without it pending drawing might
  // be missing.
  cairo_surface_flush(surface);
  auto* alpha = new qSh::qAlphaMap({short(w), short(h)}, nullptr);
  qSh::qBitmap* b = qSh::qBitmap::create({short(w), short(h)}, qSh::qBitmap::pf16Bit, nullptr, nullptr, alpha);
  // The loop below still writes through alpha after this release, so it relies on the bitmap
  // holding its own reference.
  alpha->release();
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Cairo keeps a pixel as a native 32-bit word with alpha in the top byte, and its rows lie
      // stride bytes apart.
      uint32_t p = reinterpret_cast<uint32_t*>(data + y * stride)[x];
      unsigned a = p >> 24;
      // Cairo's colours are premultiplied by alpha, and this divides it out again: a stored 64 at
      // alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 gives 0 instead of a division by zero.
      auto un = [a](unsigned c) { return a ? std::min(255u, c * 255 / a) : 0u; };
      qSh::qColorSpec c(uint8_t(un((p >> 16) & 255)), uint8_t(un((p >> 8) & 255)), uint8_t(un(p & 255)), 255);
      // Bitmap rows are getPitch() bytes apart, while the alpha plane is indexed as w bytes a row
      // with no padding. The two steps must not be swapped.
      reinterpret_cast<uint16_t*>(pixels + y * b->getPitch())[x] = c.getRGB555();
      alpha->getData()[y * w + x] = uint8_t(a);
    }
  b->unlockData();
  cairo_surface_destroy(surface);
  return b;
}

// The colour is packed as 0xRRGGBB with the opacity apart: 0x2E7D32 has red 46, so 46 / 255 =
// 0.18. The call replaces the current source, a gradient included.
inline void rgb(cairo_t* cr, uint32_t c, double a = 1) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

inline void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starting a new sub-path keeps cairo from drawing a line from an earlier point to the first
  // arc. Cairo joins the four corner arcs with the straight sides itself. The radius r should be
  // at most half the shorter side, or the corners overlap.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A vertical gradient between two colours.
inline void vGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
  // y0 and y1 are in the drawing's current coordinates, and beyond them the end colours carry on.
  // The current path is left alone, so the caller can build it before or after this call.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((bottom >> 16) & 255) / 255.0, ((bottom >> 8) & 255) / 255.0,
                                   (bottom & 255) / 255.0);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so this one can go before the fill.
  cairo_pattern_destroy(p);
}

// A glossy ball: a radial gradient from a light spot.
inline void ball(cairo_t* cr, double x, double y, double r, uint32_t light, uint32_t dark) {
  // The light spot sits a third of the radius up and left of the centre: a ball of radius 20 at
  // 32, 70 has it near 25.3, 63.3 with radius 2.5. The dark colour is reached at the rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - r / 3, y - r / 3, r / 8, x, y, r);
  cairo_pattern_add_color_stop_rgb(p, 0, ((light >> 16) & 255) / 255.0, ((light >> 8) & 255) / 255.0, (light & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((dark >> 16) & 255) / 255.0, ((dark >> 8) & 255) / 255.0, (dark & 255) / 255.0);
  // The arc joins on to any path still open, so callers must have filled or stroked theirs first.
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

inline void text(cairo_t* cr, std::string const& s, double cx, double cy, double size, uint32_t fill,
                 uint32_t outline = 0, double outlineWidth = 0) {
  // The glyph shapes and extents come from this font, so a machine that substitutes another draws
  // different pictures.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // This centres the inked box rather than the baseline or advance. With width 10 and bearing 1
  // around cx 50, the pen starts at 44 and the ink runs from 45 to 55.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, s.c_str());
  if (outlineWidth > 0) {
    rgb(cr, outline);
    cairo_set_line_width(cr, outlineWidth);
    // The outline is stroked first and the path kept, so the fill covers its inner half: a width
    // of 5 shows about 2.5 outside the glyph.
    cairo_stroke_preserve(cr);
  }
  rgb(cr, fill);
  cairo_fill(cr);
}

// These values select the case in symbol; kSymbols stands last so that it equals the number of
// symbols, 8.
enum Symbol { cherry, lemon, orange, grapes, bell, bar, seven, diamond, kSymbols };

inline qSh::qBitmap* symbol(int kind, int size = 100) {
  return draw(size, size, [kind, size](cairo_t* cr) {
    // The shapes are laid out on a 100 x 100 grid, and line widths scale with them: at size 50, x
    // = 68 lands on 34. A kind without a case draws nothing and gives a wholly clear picture.
    cairo_scale(cr, size / 100.0, size / 100.0);
    switch (kind) {
      case cherry:
        rgb(cr, 0x2E7D32);
        cairo_set_line_width(cr, 4);
        // Both stems end at 68, 14, where the leaf starts. They are drawn before the balls, which
        // cover their lower ends.
        cairo_move_to(cr, 35, 68);
        cairo_curve_to(cr, 40, 40, 55, 22, 68, 14);
        cairo_move_to(cr, 68, 66);
        cairo_curve_to(cr, 66, 40, 66, 25, 68, 14);
        cairo_stroke(cr);
        rgb(cr, 0x43A047);
        cairo_move_to(cr, 68, 14);
        cairo_curve_to(cr, 80, 4, 92, 12, 90, 20);
        cairo_curve_to(cr, 82, 24, 74, 22, 68, 14);
        cairo_fill(cr);
        ball(cr, 32, 70, 20, 0xFF8A80, 0xB71C1C);
        ball(cr, 68, 70, 20, 0xFF8A80, 0xB71C1C);
        break;
      case lemon:
        cairo_save(cr);
        cairo_translate(cr, 50, 52);
        // The squash applies to the circle and its gradient alike, so the radius of 40 becomes
        // 28.8 in height.
        cairo_scale(cr, 1.0, 0.72);
        ball(cr, 0, 0, 40, 0xFFF9C4, 0xF9A825);
        cairo_restore(cr);
        break;
      case orange:
        ball(cr, 50, 54, 38, 0xFFE0B2, 0xEF6C00);
        rgb(cr, 0x2E7D32);
        cairo_move_to(cr, 50, 16);
        cairo_curve_to(cr, 60, 6, 72, 10, 74, 16);
        cairo_curve_to(cr, 64, 22, 56, 20, 50, 16);
        cairo_fill(cr);
        break;
      case grapes:
        // Rows hold 4, 3, 2 and 1 grapes: the first has centres at x = 23, 41, 59 and 77, the last
        // one at 50. The spacing of 18 is less than the diameter of 20, so neighbours overlap.
        for (int row = 0; row < 4; ++row)
          for (int i = 0; i <= 3 - row; ++i) ball(cr, 50 - (3 - row) * 9 + i * 18, 30 + row * 16, 10, 0xE1BEE7, 0x6A1B9A);
        rgb(cr, 0x5D4037);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 50, 20);
        cairo_line_to(cr, 56, 8);
        cairo_stroke(cr);
        break;
      case bell: {
        cairo_move_to(cr, 50, 12);
        cairo_curve_to(cr, 28, 12, 26, 40, 24, 62);
        cairo_curve_to(cr, 22, 72, 14, 76, 14, 80);
        cairo_line_to(cr, 86, 80);
        cairo_curve_to(cr, 86, 76, 78, 72, 76, 62);
        cairo_curve_to(cr, 74, 40, 72, 12, 50, 12);
        cairo_pattern_t* p = cairo_pattern_create_linear(14, 0, 86, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.72, 0.52, 0.04);
        cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.92, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.42, 0.02);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // The clapper spans y = 78 to 94 and is drawn last, over the bell's rim at 80.
        ball(cr, 50, 86, 8, 0xFFF176, 0xA67C00);
        break;
      }
      case bar:
        roundRect(cr, 8, 28, 84, 44, 8);
        rgb(cr, 0x111111);
        cairo_fill_preserve(cr);
        rgb(cr, 0xFFD54F);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        text(cr, "BAR", 50, 50, 30, 0xFFFFFF);
        break;
      case seven:
        text(cr, "7", 50, 52, 86, 0xE53935, 0xFFD54F, 5);
        break;
      case diamond: {
        double pts[][2] = {{50, 10}, {86, 40}, {50, 90}, {14, 40}};
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        for (auto& p : pts) cairo_line_to(cr, p[0], p[1]);
        cairo_close_path(cr);
        vGradient(cr, 10, 90, 0x81D4FA, 0x0D47A1);
        cairo_fill(cr);
        rgb(cr, 0xFFFFFF, 0.7);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 14, 40);
        cairo_line_to(cr, 86, 40);
        // One unbroken line traces the inner facets, from the left of the crossbar up to the tip,
        // down to the right, to the bottom point and back.
        cairo_move_to(cr, 34, 40);
        cairo_line_to(cr, 50, 10);
        cairo_line_to(cr, 66, 40);
        cairo_line_to(cr, 50, 90);
        cairo_line_to(cr, 34, 40);
        cairo_stroke(cr);
        break;
      }
    }
  });
}

// The reel drum: a lit cylinder with gold edges.
inline qSh::qBitmap* drum(int w, int h) {
  return draw(w, h, [w, h](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.55, 0.58);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 0.98);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.55, 0.58);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 3);
    // A stroke is centred on its path, so an inset of 1.5 puts the 3-pixel rim wholly inside the
    // picture.
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    cairo_stroke(cr);
  });
}

// A shade over the top or bottom of a reel window: dark to clear.
inline qSh::qBitmap* shade(int w, int h, bool top) {
  return draw(w, h, [w, h, top](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    // Black is used throughout and just the opacity changes; top swaps which end gets 0.55 and
    // which gets 0.
    cairo_pattern_add_color_stop_rgba(p, top ? 0 : 1, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, top ? 1 : 0, 0, 0, 0, 0);
    // The 3 pixels left clear at either side match the width of the drum's gold edge.
    cairo_rectangle(cr, 3, 0, w - 6, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  });
}

inline qSh::qBitmap* button(int w, int h, std::string const& label, uint32_t light, uint32_t dark, bool pressed) {
  return draw(w, h, [=](cairo_t* cr) {
    roundRect(cr, 2, 2, w - 4, h - 4, h / 3.0);
    // Pressing swaps the gradient's ends, and the label moves one pixel right and down. The
    // label's size follows h alone, so a long label needs a wide enough w.
    vGradient(cr, 0, h, pressed ? dark : light, pressed ? light : dark);
    cairo_fill_preserve(cr);
    rgb(cr, 0xFFE082);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    text(cr, label, w / 2.0 + (pressed ? 1 : 0), h / 2.0 + (pressed ? 1 : 0), h * 0.38, 0xFFFFFF, 0x202020, 2);
  });
}

// A meter digit (or mark) in glowing amber.
inline qSh::qBitmap* digit(std::string const& c, int w = 18, int h = 28) {
  return draw(w, h, [=](cairo_t* cr) { text(cr, c, w / 2.0, h / 2.0, h * 0.9, 0xFFC400, 0x5A2A00, 2); });
}

// A pay-line badge: the number on the left, the line's colour in the
// middle (where the display takes the line colour from).
inline qSh::qBitmap* badge(std::string const& s, uint32_t colour, int w = 30, int h = 22) {
  return draw(w, h, [=](cairo_t* cr) {
    roundRect(cr, 1, 1, w - 2, h - 2, 6);
    rgb(cr, colour);
    cairo_fill_preserve(cr);
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The number is centred 9 pixels from the left whatever w is, so a wider badge gains plain
    // colour on its right.
    text(cr, s, 9, h / 2.0, h * 0.6, 0xFFFFFF, 0x000000, 1.5);
  });
}

// A value label: a gold plate with the multiplier.
inline qSh::qBitmap* plate(std::string const& s, int w = 24, int h = 14) {
  return draw(w, h, [=](cairo_t* cr) {
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    vGradient(cr, 0, h, 0xFFE082, 0xFF8F00);
    cairo_fill(cr);
    text(cr, s, w / 2.0, h / 2.0, h * 0.72, 0x3E2000);
  });
}

inline qSh::qBitmap* coin(int size = 28) {
  return draw(size, size, [size](cairo_t* cr) {
    double r = size / 2.0;
    ball(cr, r, r, r - 1, 0xFFF59D, 0xB8860B);
    rgb(cr, 0x8D6E00);
    cairo_set_line_width(cr, 1.5);
    // The ring lies 5 pixels inside the coin's half size, so size must be more than 10.
    cairo_arc(cr, r, r, r - 5, 0, 2 * M_PI);
    cairo_stroke(cr);
    text(cr, "$", r, r, size * 0.5, 0x8D6E00);
  });
}

// A progressive digit column: a 0 cell above 9, then 9 down to 0, each
// digit in the top window rows of its cell.
inline qSh::qBitmap* digitColumn(int w, int pitch, int window) {
  return draw(w, 11 * pitch, [=](cairo_t* cr) {
    for (int cell = 0; cell < 11; ++cell) {
      // Cell 0 shows 0, cell 1 shows 9 and cell 10 shows 0 again. The repeated 0 gives the 9 a
      // neighbour above it.
      int d = cell == 0 ? 0 : 10 - cell;
      double top = cell * pitch;
      // The wheel's band runs on between the digits, so a rolling digit
      // shows no gap.
      cairo_rectangle(cr, 0, top, w, pitch);
      rgb(cr, 0x1A0000);
      cairo_fill(cr);
      // With pitch 40 and window 30, cell 2 starts at 80 and its 8 is centred at 95, in the middle
      // of the window rows rather than of the cell.
      text(cr, std::to_string(d), w / 2.0, top + window / 2.0, window * 0.82, 0xFF5252, 0x400000, 1);
    }
  });
}

// A tray or chute: a dark metal bar with a gold rim.
inline qSh::qBitmap* tray(int w, int h) {
  return draw(w, h, [=](cairo_t* cr) {
    // The inset of 1 is half the rim's width of 2, so the rim reaches the picture's edge without
    // being cut.
    roundRect(cr, 1, 1, w - 2, h - 2, h / 3.0);
    vGradient(cr, 0, h, 0x5A5A66, 0x1A1A22);
    cairo_fill_preserve(cr);
    rgb(cr, 0xC8A02A);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
}

}  // namespace art
