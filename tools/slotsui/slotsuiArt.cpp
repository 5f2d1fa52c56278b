#include "slotsuiArt.h"

#include <memory>
#include <stdexcept>

namespace slotsui {

void writePicture(std::string const& path, int width, int height, Paint const& paint) {
  // Held so that a drawing that throws gives its surface back.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  {
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    paint(cr.get());
  }
  cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

void rgb(cairo_t* cr, uint32_t c, double a) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {
void addStop(cairo_pattern_t* p, double at, uint32_t c) {
  cairo_pattern_add_color_stop_rgb(p, at, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
}
void useGradient(cairo_t* cr, cairo_pattern_t* p, uint32_t a, uint32_t b) {
  addStop(p, 0, a);
  addStop(p, 1, b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}
}  // namespace

void vGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
  useGradient(cr, cairo_pattern_create_linear(0, y0, 0, y1), top, bottom);
}

void hGradient(cairo_t* cr, double x0, double x1, uint32_t left, uint32_t right) {
  useGradient(cr, cairo_pattern_create_linear(x0, 0, x1, 0), left, right);
}

void centredText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  rgb(cr, colour);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void outlinedText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                  uint32_t outline, double width) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text.c_str());
  rgb(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  rgb(cr, colour);
  cairo_fill(cr);
}

void glow(cairo_t* cr, double cx, double cy, double radius, uint32_t c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  double r = ((c >> 16) & 255) / 255.0, g = ((c >> 8) & 255) / 255.0, b = (c & 255) / 255.0;
  cairo_pattern_add_color_stop_rgba(p, 0, r, g, b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, r, g, b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) {
    double x = (a >> s) & 255, y = (b >> s) & 255;
    return uint32_t(x + (y - x) * t + 0.5) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

void drawButton(cairo_t* cr, int width, int height, std::string const& caption, uint32_t face, ButtonLook look) {
  double r = std::min(height / 2.0 - 1, 12.0);
  if (look == ButtonLook::hover) {
    roundRect(cr, 0.5, 0.5, width - 1, height - 1, r);
    rgb(cr, 0xFFE27A, 0.55);
    cairo_fill(cr);
  }
  uint32_t rimTop = look == ButtonLook::hover ? 0xFFF2B0 : 0xF3D27A, rimBottom = 0x8A5A12;
  roundRect(cr, 2, 2, width - 4, height - 4, r - 1);
  vGradient(cr, 2, height - 2, rimTop, rimBottom);
  cairo_fill(cr);
  uint32_t top = mix(face, 0xFFFFFF, look == ButtonLook::hover ? 0.45 : 0.25);
  uint32_t bottom = mix(face, 0x000000, look == ButtonLook::pressed ? 0.55 : 0.35);
  if (look == ButtonLook::pressed) std::swap(top, bottom);
  roundRect(cr, 4.5, 4.5, width - 9, height - 9, r - 3);
  vGradient(cr, 4, height - 4, top, bottom);
  cairo_fill(cr);
  // The shine on the upper half.
  roundRect(cr, 7, 6, width - 14, (height - 10) / 2.0, r - 4);
  rgb(cr, 0xFFFFFF, look == ButtonLook::pressed ? 0.06 : 0.18);
  cairo_fill(cr);
  double dy = look == ButtonLook::pressed ? 1 : 0;
  double size = std::min(height * 0.42, 16.0);
  centredText(cr, caption, width / 2.0 + dy, height / 2.0 + 1 + dy, size, 0x2A1600);
  centredText(cr, caption, width / 2.0 + dy, height / 2.0 + dy, size, look == ButtonLook::hover ? 0xFFFFE0 : 0xFFF4D0);
}

}  // namespace slotsui
