#pragma once
// Drawing helpers of the game client's dialog art: cairo pictures written
// as PNG files that the archive tool packs.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace slotsui {

using Paint = std::function<void(cairo_t*)>;

// Draws a picture of the size and writes it as a PNG file.
void writePicture(std::string const& path, int width, int height, Paint const& paint);

void rgb(cairo_t* cr, uint32_t colour, double alpha = 1);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical gradient between two colours over the rows y0 to y1, as the source.
void vGradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom);
void hGradient(cairo_t* cr, double x0, double x1, uint32_t left, uint32_t right);
// Text centred on the point, in DejaVu Sans (bold when asked).
void centredText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                 bool bold = true);
// The same with a dark outline under it, for text on pictures.
void outlinedText(cairo_t* cr, std::string const& text, double cx, double cy, double size, uint32_t colour,
                  uint32_t outline, double width);
// A soft round glow of the colour.
void glow(cairo_t* cr, double cx, double cy, double radius, uint32_t colour, double alpha);
// Mixes two colours: t = 0 gives a, 1 gives b.
uint32_t mix(uint32_t a, uint32_t b, double t);

// A lit push button of the dialogs: a rounded gold-rimmed plate with its
// caption; hover glows, pressed is darker.
enum class ButtonLook { normal, hover, pressed };
void drawButton(cairo_t* cr, int width, int height, std::string const& caption, uint32_t face, ButtonLook look);

}  // namespace slotsui
