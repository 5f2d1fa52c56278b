#pragma once
// cairo drawing helpers of the machine art and the two picture forms the
// archives take: 16-bit pictures with an alpha plane, and opaque JPEG.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qSh {
class qBitmap;
}

namespace machineArt {

using Paint = std::function<void(cairo_t*)>;

// A cairo surface of w x h painted by `paint`, cleared first.
cairo_surface_t* paintSurface(int w, int h, Paint const& paint);
// The surface as a 16-bit picture with its alpha plane (one reference).
qSh::qBitmap* toBitmap(cairo_surface_t* surface);
// The surface as an opaque JPEG file.
std::vector<uint8_t> toJpeg(cairo_surface_t* surface, int quality);
// Both in one step.
qSh::qBitmap* drawBitmap(int w, int h, Paint const& paint);

// Colours are 0xRRGGBB.
struct Rgb {
  double r, g, b;
};
Rgb rgbOf(uint32_t c);
uint32_t hsl(double hue, double saturation, double lightness);
uint32_t mix(uint32_t a, uint32_t b, double t);
void source(cairo_t* cr, uint32_t colour, double alpha = 1);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::vector<std::pair<double, uint32_t>> const& stops);
void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::vector<std::pair<double, uint32_t>> const& stops,
            double alpha = 1);

enum class Face { sans, sansCondensed, serif };
// Text centred on (cx, cy), its height fitted to `size` and its width to
// at most maxWidth, filled with a vertical gradient of two colours, drawn
// over a dark outline and a soft shadow.
void label(cairo_t* cr, std::string const& text, double cx, double cy, double size, double maxWidth, uint32_t top,
           uint32_t bottom, uint32_t outline, double outlineWidth, Face face = Face::sans);
// A colour emoji centred in a box of w x h.
void emoji(cairo_t* cr, std::string const& glyph, double cx, double cy, double w, double h);

}  // namespace machineArt
