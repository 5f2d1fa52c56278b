#pragma once
// The drawing helpers every art tool shares: cairo pictures, colours given
// as 0xRRGGBB, gradients, rounded boxes and lettering in the installed
// DejaVu and Noto Color Emoji fonts.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace canvas {

using Paint = std::function<void(cairo_t*)>;
// Gradient stops: position 0..1 and colour.
using Stops = std::vector<std::pair<double, uint32_t>>;

// A cairo picture of w x h with its drawing context, cleared to transparent.
class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(Surface const&) = delete;
  Surface& operator=(Surface const&) = delete;

  cairo_t* cr() { return cr_; }
  cairo_surface_t* surface() { return surface_; }
  int width() const;
  int height() const;
  // The pixels as bytes B, G, R, A per pixel, row after row, with whole
  // (not premultiplied) colours.
  std::vector<uint8_t> straightBgra();
  // Raises std::runtime_error when the file cannot be written.
  void writePng(std::string const& path);

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Draws a picture of the size and writes it as a PNG file.
void writePicture(std::string const& path, int width, int height, Paint const& paint);

struct Rgb {
  double r, g, b;
};
Rgb rgbOf(uint32_t colour);
uint32_t hsl(double hue, double saturation, double lightness);
// Mixes two colours: t = 0 gives a, 1 gives b.
uint32_t mix(uint32_t a, uint32_t b, double t);
// The colour as the context's source.
void source(cairo_t* cr, uint32_t colour, double alpha = 1);
// A rounded rectangle as a new sub-path; the radius is kept to the box.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Gradients as the context's source.
void linear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops const& stops, double alpha = 1);
void radial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops const& stops, double alpha = 1);
// A soft round glow of the colour, filled.
void glow(cairo_t* cr, double cx, double cy, double radius, uint32_t colour, double alpha);

enum class Face { sans, sansCondensed, serif };
void selectFont(cairo_t* cr, double size, bool bold = true, Face face = Face::sans);
// The width of the text in the bold sans face of the size.
double textAdvance(std::string const& text, double size);
// Text centred on the point in one colour.
void centredText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                 bool bold = true);
// Bold text centred on the point with an outline under it.
void outlinedText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                  uint32_t outline, double width);
// Text centred on (cx, cy), its height fitted to `size` and its width to
// at most maxWidth, filled with a vertical gradient of two colours, drawn
// over a dark outline and a soft shadow.
void label(cairo_t* cr, std::string const& text, double cx, double cy, double size, double maxWidth, uint32_t top,
           uint32_t bottom, uint32_t outline, double outlineWidth, Face face = Face::sans);
// A colour emoji centred in a box of w x h.
void emoji(cairo_t* cr, std::string const& glyph, double cx, double cy, double w, double h);

}  // namespace canvas
