/*
 * Paints a button as stacked layers, back to front: a glow on hover, a gradient rim, a gradient
 * face, a shine and the caption twice. Later layers paint over earlier ones, so the order of the
 * calls shapes the result; the look only changes colours, strengths and the caption's offset.
 */
#include "slotsuiArt.h"

#include <algorithm>
#include <utility>

namespace slotsui {

using namespace canvas;

void drawButton(cairo_t* cr, int width, int height, std::string const& caption, uint32_t face, ButtonLook look) {
  double r = std::min(height / 2.0 - 1, 12.0);
  if (look == ButtonLook::hover) {
    roundRect(cr, 0.5, 0.5, width - 1, height - 1, r);
    source(cr, 0xFFE27A, 0.55);
    cairo_fill(cr);
  }
  bool disabled = look == ButtonLook::disabled;
  if (disabled) face = 0x55575C;
  uint32_t rimTop = look == ButtonLook::hover ? 0xFFF2B0 : disabled ? 0xA8A8A8 : 0xF3D27A;
  uint32_t rimBottom = disabled ? 0x4A4A4A : 0x8A5A12;
  roundRect(cr, 2, 2, width - 4, height - 4, r - 1);
  linear(cr, 0, 2, 0, height - 2, {{0, rimTop}, {1, rimBottom}});
  cairo_fill(cr);
  uint32_t top = mix(face, 0xFFFFFF, look == ButtonLook::hover ? 0.45 : 0.25);
  uint32_t bottom = mix(face, 0x000000, look == ButtonLook::pressed ? 0.55 : 0.35);
  // Swapping puts the darker colour at the top, so the pressed face looks sunken.
  if (look == ButtonLook::pressed) std::swap(top, bottom);
  roundRect(cr, 4.5, 4.5, width - 9, height - 9, r - 3);
  linear(cr, 0, 4, 0, height - 4, {{0, top}, {1, bottom}});
  cairo_fill(cr);
  // The shine on the upper half.
  roundRect(cr, 7, 6, width - 14, (height - 10) / 2.0, r - 4);
  source(cr, 0xFFFFFF, look == ButtonLook::pressed ? 0.06 : 0.18);
  cairo_fill(cr);
  double dy = look == ButtonLook::pressed ? 1 : 0;
  double size = std::min(height * 0.42, 16.0);
  // A dark copy one pixel lower goes first and leaves a shadow under the ink.
  centredText(cr, caption, width / 2.0 + dy, height / 2.0 + 1 + dy, size, 0x2A1600);
  uint32_t ink = look == ButtonLook::hover ? 0xFFFFE0 : disabled ? 0x9A9CA0 : 0xFFF4D0;
  centredText(cr, caption, width / 2.0 + dy, height / 2.0 + dy, size, ink);
}

}  // namespace slotsui
