/*
 * Draws the pictures of the slot machines and packs them into .sui archives, three sizes per
 * machine, along with a few archives the machines share. A catalogue run makes the model of a
 * chosen row, takes its screen layout, derives a family and a palette, and passes them as a Scene
 * to writeVariant, which gathers bitmaps by picture index and packs them in that order. The
 * cabinet painters work in an 800 by 600 space that cairo scales, while buttons, digits, symbols
 * and resting reels are drawn in pixels of the chosen size. Bitmaps are reference counted:
 * SharedPictures keeps one reference per drawing, and PictureList owns those of one archive.
 */
#include "machineArt.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "SlotsMachine.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "messageRecords.h"
#include "navigationArt.h"
#include "painter.h"
#include "qBitmap.h"
#include "qSuitCase.h"
#include "screenGeometry.h"
#include "symbols.h"

namespace machineArt {

namespace sg = screenGeometry;
using sg::Family;

// ---------------------------------------------------------------------------
// Looks: a family's cabinet style, a machine's colours.

Palette paletteOf(Family family, uint32_t id) {
  // Steps of 137 degrees put machines with neighbouring ids far apart on the colour wheel: id 1
  // gives 137, id 2 gives 274, id 3 gives 411 - 360 = 51. The hue depends on the id alone, so a
  // machine keeps its colours from run to run.
  double hue = double((id * 137u) % 360u);
  switch (family) {
    case Family::classic:  // lacquered body, chrome and gold trim, red LEDs
      // The offsets added to the hue can pass 360 (274 + 180 = 454), so hsl is given angles beyond
      // one full turn.
      return {hsl(hue, 0.70, 0.34), hsl(hue, 0.75, 0.12), 0xF4F4F8, 0x6A6A78, hsl(hue + 180, 0.8, 0.55),
              0xFFE9A8, 0xFF3B30, 0xFFE082, 0x8A3A00};
    case Family::video:  // a night sky of the machine's hue, neon trim
      return {hsl(hue, 0.55, 0.22), hsl(hue, 0.70, 0.06), hsl(hue + 40, 0.95, 0.62), hsl(hue + 40, 0.9, 0.25),
              hsl(hue + 200, 0.9, 0.58), hsl(hue + 40, 1.0, 0.75), 0xFFC400, 0xFFFFFF, hsl(hue, 0.9, 0.3)};
    case Family::jackpot:  // royal purple and gold
      // The machine's hue moves the body only between 240 and 300 degrees, so the family stays
      // purple: hue 137 leaves 17, and 270 + 17 - 30 = 257. The full hue goes into the accent
      // instead.
      return {hsl(270 + std::fmod(hue, 60) - 30, 0.60, 0.26), 0x12041E, 0xFFD54F, 0x8D6E00, hsl(hue, 0.9, 0.55),
              0xFFF59D, 0x76FF03, 0xFFF176, 0x6D2E00};
    case Family::special:  // emerald art deco
      // The same narrowing as for the jackpot family, here to 110 up to 190 degrees: hue 137
      // leaves 57, and 150 + 57 - 40 = 167.
      return {hsl(150 + std::fmod(hue, 80) - 40, 0.55, 0.22), 0x03140C, 0xE6C35C, 0x7A5A10, hsl(hue, 0.8, 0.6),
              0xFFF3C4, 0x4FC3F7, 0xFFF3C4, 0x0B3D2A};
    case Family::interactive:  // warm wood and brass
      // The body's hue stays from 20 up to 50 degrees: hue 137 leaves 17, which gives 37.
      return {hsl(20 + std::fmod(hue, 30), 0.55, 0.26), 0x1C0D04, 0xF0B54A, 0x6B3E0A, hsl(hue, 0.85, 0.55),
              0xFFE0A0, 0xFF9100, 0xFFF8E1, 0x4E1F00};
    case Family::later:  // black glass and electric colour
      return {hsl(hue, 0.35, 0.10), 0x040408, hsl(hue, 1.0, 0.60), hsl(hue, 1.0, 0.25), hsl(hue + 120, 1.0, 0.6),
              hsl(hue, 1.0, 0.80), 0x18FFFF, 0xFFFFFF, hsl(hue, 1.0, 0.30)};
  }
  // Reached only by a value that none of the cases names, since each case returns.
  return {};
}

namespace {

// A machine and the values its pictures are drawn from.
struct Scene {
  Family family;
  uint32_t id;
  Palette colours;
  std::string title;
  // Borrowed from the caller of writeArchives, which frees it after the archives are written; the
  // scene must not outlive it.
  MachineLayout const* layout;
  int meters;  // meters shown (the lines meter only with more than one line)
  // The symbols of the model's second strips, each with the picture it
  // shows: the reels show them during its free spins.
  std::vector<std::pair<int16_t, uint32_t>> secondSymbols;
};

// A reel's window in pixels of one size of the art, not in the cabinet's 800 by 600 units. Code
// that draws in the scaled cabinet space has to divide by scaleOf first.
struct ReelWindow {
  double x, y, w, h;
};

// Picks one of the three sizes the layout stores: v is 0 for small, 1 for middle and 2 for large,
// and it indexes the arrays unchecked. The same v selects the art size, the scale and the file's
// letter elsewhere.
ReelWindow reelWindow(ReelLayout const& reel, int v) {
  int16_t const xs[3] = {reel.head.xSmall, reel.head.xMiddle, reel.head.xLarge};
  int16_t const ys[3] = {reel.head.ySmall, reel.head.yMiddle, reel.head.yLarge};
  int16_t const ws[3] = {reel.widthSmall, reel.widthMiddle, reel.widthLarge};
  int16_t const hs[3] = {reel.heightSmall, reel.heightMiddle, reel.heightLarge};
  return {double(xs[v]), double(ys[v]), double(ws[v]), double(hs[v])};
}

// Pixels per cabinet unit. It is taken from the width and used for both axes, so a picture 400
// pixels wide would be drawn at 0.5.
double scaleOf(int v) { return sg::kArtWidth[v] / 800.0; }

// ---------------------------------------------------------------------------
// The cabinet

void background(cairo_t* cr, Scene const& s) {
  // Covers the whole 800 by 600 space, so it has to run before the other cabinet painters.
  // Whatever looks scattered is computed from the machine's id, which gives the three sizes of a
  // machine the same pattern.
  Palette const& c = s.colours;
  switch (s.family) {
    case Family::classic:
      linear(cr, 0, 0, 800, 0, {{0, c.bodyDark}, {0.5, c.body}, {1, c.bodyDark}});
      cairo_paint(cr);
      // Vertical lacquer highlights.
      for (double x : {60.0, 740.0}) {
        linear(cr, x - 40, 0, x + 40, 0, {{0, c.body}, {0.5, mix(c.body, 0xFFFFFF, 0.25)}, {1, c.body}});
        cairo_rectangle(cr, x - 40, 0, 80, 600);
        cairo_fill(cr);
      }
      break;
    case Family::video:
    case Family::later: {
      radial(cr, 400, 260, 20, 560, {{0, c.body}, {1, c.bodyDark}});
      cairo_paint(cr);
      // Light rays from behind the title.
      for (int i = 0; i < 36; ++i) {
        // 36 rays, 10 degrees apart and 0.07 radians (about 4 degrees) wide, so they do not
        // overlap. Their length of 900 reaches past the farthest corner, which lies about 683
        // units from (400, 46). They collect in one path and are filled together after the loop.
        double a = i * M_PI / 18;
        cairo_move_to(cr, 400, 46);
        cairo_line_to(cr, 400 + 900 * std::cos(a), 46 + 900 * std::sin(a));
        cairo_line_to(cr, 400 + 900 * std::cos(a + 0.07), 46 + 900 * std::sin(a + 0.07));
        cairo_close_path(cr);
      }
      source(cr, c.glow, s.family == Family::later ? 0.05 : 0.07);
      cairo_fill(cr);
      if (s.family == Family::later) {
        // A perspective grid on the floor of the cabinet.
        source(cr, c.trim, 0.25);
        cairo_set_line_width(cr, 1.2);
        // 25 lines, 14 units apart at the horizon and 90 apart at the bottom edge; that spread
        // makes the floor seem to recede. The outer ones end beyond the picture and are cut off
        // there.
        for (int i = -12; i <= 12; ++i) {
          cairo_move_to(cr, 400 + i * 14, 430);
          cairo_line_to(cr, 400 + i * 90, 600);
        }
        // The distance from the horizon at 420 grows by 1.35 with every line: 20, 27, 36.45 and so
        // on, which puts lines at 440, 447, 456.45 and onwards. The eighth, near 583, is the last
        // above 600.
        for (double y = 440; y < 600; y += (y - 420) * 0.35) {
          cairo_move_to(cr, 0, y);
          cairo_line_to(cr, 800, y);
        }
        cairo_stroke(cr);
      } else {
        // Stars.
        uint32_t seed = s.id * 2654435761u;
        for (int i = 0; i < 70; ++i) {
          // A linear congruential generator whose unsigned overflow is intended. The values below
          // come from shifted bits because the lowest bits of such a generator repeat in short
          // cycles. Changing the constants, or the order in which the bits are used, moves the
          // stars of every machine drawn here.
          seed = seed * 1664525u + 1013904223u;
          // x falls in 0 to 799 and y in 0 to 429, which keeps the stars above the meter and
          // button area.
          double x = (seed >> 8) % 800, y = (seed >> 4) % 430;
          double r = 0.6 + ((seed >> 20) % 10) / 8.0;
          cairo_arc(cr, x, y, r, 0, 2 * M_PI);
          source(cr, 0xFFFFFF, 0.35 + ((seed >> 12) % 50) / 100.0);
          cairo_fill(cr);
        }
      }
      break;
    }
    case Family::jackpot: {
      radial(cr, 400, 280, 30, 600, {{0, c.body}, {1, c.bodyDark}});
      cairo_paint(cr);
      // Gold coins scattered in the corners.
      uint32_t seed = s.id * 2246822519u;
      for (int i = 0; i < 26; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double x = (seed >> 8) % 800, y = 90 + (seed >> 4) % 340;
        // Drops coins that would lie between the side margins, where the reels are. 181 of the 800
        // possible x values pass, so about six of the 26 tries are drawn. The seed has already
        // moved on, so a skipped coin does not disturb the ones after it.
        if (x > 90 && x < 710) continue;
        double r = 8 + (seed >> 24) % 10;
        radial(cr, x - r / 3, y - r / 3, r / 6, r, {{0, 0xFFF8C0}, {1, 0xB8860B}}, 0.9);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      break;
    }
    case Family::special: {
      linear(cr, 0, 0, 0, 600, {{0, c.body}, {1, c.bodyDark}});
      cairo_paint(cr);
      // Art-deco fans in the upper corners and lines down the sides.
      source(cr, c.trim, 0.35);
      cairo_set_line_width(cr, 2);
      for (double cx : {0.0, 800.0})
        for (int i = 0; i < 9; ++i) {
          // With y growing downwards, the angles from 0 to pi trace the lower half of a circle
          // centred on the top edge, and the half beyond the side edge is cut off. Radii run from
          // 40 to 216. Each arc is stroked by itself because cairo_arc would otherwise join it to
          // the previous one with a straight line.
          cairo_arc(cr, cx, 0, 40 + i * 22, 0, M_PI);
          cairo_stroke(cr);
        }
      for (double x : {18.0, 26.0, 774.0, 782.0}) {
        cairo_move_to(cr, x, 90);
        cairo_line_to(cr, x, 600);
      }
      cairo_stroke(cr);
      break;
    }
    case Family::interactive: {
      // Wood planks.
      for (int i = 0; i < 12; ++i) {
        // Twelve planks of 50 units fill the height of 600 exactly. The shade repeats every three
        // planks (0, 0.18, 0.36), and a dark strip 1.5 units high closes each plank at its lower
        // edge.
        double y = i * 50;
        uint32_t plank = mix(c.body, c.bodyDark, (i % 3) * 0.18);
        linear(cr, 0, y, 0, y + 50, {{0, mix(plank, 0xFFFFFF, 0.08)}, {1, plank}});
        cairo_rectangle(cr, 0, y, 800, 50);
        cairo_fill(cr);
        source(cr, 0x000000, 0.35);
        cairo_rectangle(cr, 0, y + 48.5, 800, 1.5);
        cairo_fill(cr);
      }
      // Brass rivets at the corners.
      for (double x : {16.0, 784.0})
        for (double y : {100.0, 420.0}) {
          radial(cr, x - 2, y - 2, 1, 7, {{0, 0xFFF0C0}, {1, 0x8A5A10}});
          cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
          cairo_fill(cr);
        }
      break;
    }
  }
}

// Draws the title plate from back to front: the trim, the dark panel 6 units inside it at the
// sides and 4 at top and bottom, then the lights and the title.
void marquee(cairo_t* cr, Scene const& s) {
  Palette const& c = s.colours;
  sg::Box t = sg::kTitleBox;
  double x = 36, y = t.y + 2, w = 728, h = t.h - 6;
  roundRect(cr, x - 6, y - 4, w + 12, h + 8, 22);
  linear(cr, 0, y - 4, 0, y + h + 4, {{0, c.trim}, {0.5, c.trimDark}, {1, c.trim}});
  cairo_fill(cr);
  roundRect(cr, x, y, w, h, 18);
  linear(cr, 0, y, 0, y + h, {{0, mix(c.bodyDark, c.accent, 0.35)}, {0.5, c.bodyDark}, {1, mix(c.bodyDark, c.accent, 0.2)}});
  cairo_fill(cr);
  if (s.family == Family::classic || s.family == Family::jackpot) {
    // Chasing lights round the marquee.
    for (int i = 0; i < 34; ++i) {
      // 34 lights per row run from 48 to 752, which is 704 / 33 or about 21.3 units apart. Every
      // other one is fainter, so the rows look caught in the middle of a chase.
      double bx = x + 12 + i * (w - 24) / 33.0;
      for (double by : {y + 7, y + h - 7}) {
        radial(cr, bx, by, 0, 5, {{0, 0xFFFFFF}, {0.5, 0xFFE082}, {1, 0xFF8F00}}, i % 2 ? 1.0 : 0.55);
        cairo_arc(cr, bx, by, 4, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
  }
  Face face = s.family == Family::special || s.family == Family::jackpot ? Face::serif : Face::sans;
  // Any value of countE but 1 gives the title the full width and ends here, before the plate is
  // drawn.
  if (s.layout->countE != 1) {
    label(cr, s.title, 400, y + h / 2 + 1, h * 0.5, w - 60, c.title, mix(c.title, c.titleDark, 0.55), c.titleDark, 5, face);
    return;
  }
  // A progressive machine's title makes room for the jackpot meter's plate.
  sg::Box p = sg::kProgressivePlate;
  double titleRight = p.x - 16;
  // The title is centred in the space left of the plate, and the width passed leaves 15 units free
  // at either end.
  label(cr, s.title, (x + titleRight) / 2, y + h / 2 + 1, h * 0.5, titleRight - x - 30, c.title,
        mix(c.title, c.titleDark, 0.55), c.titleDark, 5, face);
  roundRect(cr, p.x - 3, p.y - 3, p.w + 6, p.h + 6, 12);
  linear(cr, 0, p.y - 3, 0, p.y + p.h + 3, {{0, 0xFFE082}, {0.5, 0xB8860B}, {1, 0xFFE082}});
  cairo_fill(cr);
  roundRect(cr, p.x, p.y, p.w, p.h, 10);
  linear(cr, 0, p.y, 0, p.y + p.h, {{0, 0x1A0505}, {0.5, 0x050101}, {1, 0x1A0505}});
  cairo_fill(cr);
  // The plate gets its word and the dollar sign but no amount; the digits for it are packed by
  // writeProgressiveDigits.
  label(cr, "JACKPOT", p.x + 30, p.y + 11, 10, 52, 0xFFE082, 0xFFB300, 0x000000, 1.5);
  label(cr, "$", p.x + 22, p.y + p.h / 2 + 5, 24, 20, 0xFFE082, 0xFFB300, 0x000000, 2);
}

// Draws the dark recess and the bezels behind the reels. It needs the size v because the layout
// holds separate pixel positions for each size rather than one set to be scaled.
void reelBay(cairo_t* cr, Scene const& s, int v) {
  MachineLayout const& l = *s.layout;
  // Without reels the lookups of the first and last reel below would read outside the layout's
  // array.
  if (l.reelCount <= 0) return;
  double k = scaleOf(v);
  ReelWindow first = reelWindow(l.reels[0], v), last = reelWindow(l.reels[l.reelCount - 1], v);
  // Dividing by the scale turns pixels into cabinet units, and the context's scale turns them
  // back: at 0.8, pixel 320 becomes 400 units and lands on pixel 320 again. That keeps the bay
  // aligned with the windows reelsAtRest fills. The bay runs from the first reel's left edge to
  // the last one's right edge, with top and height from the first reel alone.
  double x0 = first.x / k, y0 = first.y / k, x1 = (last.x + last.w) / k, y1 = (first.y + first.h) / k;
  Palette const& c = s.colours;
  double m = s.family == Family::classic ? 18 : 14;
  // Shadow, trim, then the dark bay.
  roundRect(cr, x0 - m - 2, y0 - m + 4, x1 - x0 + 2 * m + 4, y1 - y0 + 2 * m, 18);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_fill(cr);
  roundRect(cr, x0 - m, y0 - m, x1 - x0 + 2 * m, y1 - y0 + 2 * m, 16);
  linear(cr, 0, y0 - m, 0, y1 + m, {{0, c.trim}, {0.45, c.trimDark}, {0.55, c.trimDark}, {1, c.trim}});
  cairo_fill(cr);
  roundRect(cr, x0 - m + 5, y0 - m + 5, x1 - x0 + 2 * m - 10, y1 - y0 + 2 * m - 10, 12);
  source(cr, 0x08080C);
  cairo_fill(cr);
  if (s.family == Family::video || s.family == Family::later) {
    // A neon line round the bay.
    roundRect(cr, x0 - m + 2.5, y0 - m + 2.5, x1 - x0 + 2 * m - 5, y1 - y0 + 2 * m - 5, 14);
    source(cr, c.glow, 0.9);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  }
  // A bezel round each reel window.
  for (int r = 0; r < l.reelCount; ++r) {
    ReelWindow w = reelWindow(l.reels[r], v);
    // The line is 2.5 units wide and its middle runs 3 units outside the window, so its inner edge
    // stays 1.75 units clear of the moving reel.
    roundRect(cr, w.x / k - 3, w.y / k - 3, w.w / k + 6, w.h / k + 6, 5);
    linear(cr, 0, w.y / k, 0, (w.y + w.h) / k, {{0, 0x303038}, {0.5, 0x9090A0}, {1, 0x303038}});
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

void meterPanel(cairo_t* cr, Scene const& s) {
  Palette const& c = s.colours;
  double top = sg::kMeterPanelTop, bottom = sg::kMeterPanelBottom;
  roundRect(cr, 24, top, 752, bottom - top, 12);
  linear(cr, 0, top, 0, bottom, {{0, mix(c.trimDark, 0x000000, 0.3)}, {1, 0x050508}});
  // Keeps the path so that the stroke below can outline the same shape; cairo_fill would clear it
  // and leave nothing to stroke.
  cairo_fill_preserve(cr);
  source(cr, c.trim, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // meters drops the last box for a machine with one line. The boxes stay empty here, and the
  // digits that fill them are separate pictures in the same archive.
  for (int m = 0; m < s.meters; ++m) {
    sg::Box b = sg::kMeterBoxes[m];
    label(cr, sg::kMeterCaptions[m], b.x + b.w / 2.0, b.y - 9, 11, b.w, c.glow, mix(c.glow, c.trim, 0.5), 0x000000, 0);
    roundRect(cr, b.x - 4, b.y - 2, b.w + 8, b.h + 4, 6);
    linear(cr, 0, b.y, 0, b.y + b.h, {{0, 0x000000}, {1, mix(c.meterInk, 0x000000, 0.85)}});
    cairo_fill_preserve(cr);
    source(cr, 0x000000);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
}

// The tray under the buttons, from 510 down to 596. The buttons themselves are not painted into
// the cabinet; writeVariant packs a picture for each of their states.
void buttonTray(cairo_t* cr, Scene const& s) {
  Palette const& c = s.colours;
  double top = 510;
  roundRect(cr, 6, top, 788, 600 - top - 4, 14);
  linear(cr, 0, top, 0, 596, {{0, mix(c.trimDark, 0x000000, 0.4)}, {0.3, 0x18181E}, {1, 0x050507}});
  cairo_fill_preserve(cr);
  source(cr, c.trim, 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Paints back to front, so the order of the calls decides what covers what. The scale set here
// stays on the context after the return, and reelsAtRest has to undo it before it draws in pixels.
void cabinet(cairo_t* cr, Scene const& s, int v) {
  cairo_scale(cr, scaleOf(v), scaleOf(v));
  background(cr, s);
  marquee(cr, s);
  reelBay(cr, s, v);
  meterPanel(cr, s);
  buttonTray(cr, s);
}

// ---------------------------------------------------------------------------
// Buttons, digits, drum, frames

enum State { normal, pressed, disabled };

// Draws one button in one state. w and h are pixels already scaled for the size, so no cairo scale
// applies, and line widths have lower limits that keep them visible on small art.
void button(cairo_t* cr, Scene const& s, int b, State state, double w, double h) {
  Palette const& c = s.colours;
  // spin and stop are tested before the range comparison, so they keep green and red wherever they
  // stand in the numbering.
  uint32_t face = b == sg::spin ? 0x2E9E3E : b == sg::stop ? 0xD32F2F : b <= sg::lines ? c.accent : 0x546070;
  if (state == disabled) face = mix(face, 0x606066, 0.75);
  uint32_t light = mix(face, 0xFFFFFF, 0.45), dark = mix(face, 0x000000, 0.55);
  // A pressed button's cap moves instead of just changing colour: its top drops 2 pixels, its
  // bottom 1, and each side draws in by 1. The label follows by 1 pixel.
  double inset = state == pressed ? 2 : 0;
  double r = h * 0.32;
  roundRect(cr, 1, 2, w - 2, h - 2, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_fill(cr);
  roundRect(cr, 1 + inset / 2, inset, w - 2 - inset, h - 3 - inset / 2, r);
  linear(cr, 0, 0, 0, h, {{0, state == disabled ? 0x9A9AA0 : 0xFFF2C0}, {1, state == disabled ? 0x45454A : 0x7A5A10}});
  cairo_fill(cr);
  // The rim is 6% of the height but at least 1.5 pixels: a height of 40 gives 2.4, and heights
  // below 25 get the minimum.
  double bw = std::max(1.5, h * 0.06);
  roundRect(cr, 1 + bw + inset / 2, bw + inset, w - 2 - 2 * bw - inset, h - 3 - 2 * bw - inset / 2, r - bw);
  // Turning the gradient round makes the cap look hollow, as if the light from above fell into it.
  if (state == pressed)
    linear(cr, 0, 0, 0, h, {{0, dark}, {0.6, face}, {1, light}});
  else
    linear(cr, 0, 0, 0, h, {{0, light}, {0.5, face}, {1, dark}});
  cairo_fill(cr);
  if (state != pressed) {
    // Gloss on the upper half.
    roundRect(cr, 1 + 2 * bw, 2 * bw, w - 2 - 4 * bw, (h - 4 * bw) * 0.45, r - 2 * bw);
    cairo_set_source_rgba(cr, 1, 1, 1, state == disabled ? 0.08 : 0.22);
    cairo_fill(cr);
  }
  uint32_t ink = state == disabled ? 0xB8B8C0 : 0xFFFFFF;
  label(cr, sg::kButtonLabels[b], w / 2, h / 2 + inset / 2, h * (b == sg::spin || b == sg::stop ? 0.36 : 0.28),
        w * 0.84, ink, state == disabled ? 0x909098 : 0xFFF0B0, 0x101010, std::max(1.0, h * 0.05));
}

// Besides the ten digits this draws the comma, the point and the dollar sign. The result depends
// on the text, the size and meterInk; writeVariant shares the digits between machines on that
// basis, so any further dependence on the scene has to go into its key too.
void digit(cairo_t* cr, Scene const& s, char const* text, double w, double h) {
  Palette const& c = s.colours;
  // A glow behind the lit segments.
  label(cr, text, w / 2, h / 2, h * 0.74, w * 0.95, mix(c.meterInk, 0xFFFFFF, 0.55), c.meterInk,
        mix(c.meterInk, 0x000000, 0.75), std::max(1.0, h * 0.08), Face::sansCondensed);
}

// The shading runs dark, light, dark from top to bottom, which makes the flat strip look like a
// cylinder. It serves both as the reel background picture and in the preview, so the two match.
void drum(cairo_t* cr, Scene const& s, double w, double h) {
  uint32_t centre = 0xFFFFFF, edge = 0x9A9AA6;
  switch (s.family) {
    case Family::classic: centre = 0xFFFDF4, edge = 0x8C8576; break;
    case Family::video: centre = mix(s.colours.body, 0xFFFFFF, 0.85), edge = mix(s.colours.body, 0x000000, 0.2); break;
    case Family::jackpot: centre = 0xFFF8FF, edge = 0x9A7AAA; break;
    case Family::special: centre = 0xF4FFF8, edge = 0x6F8F80; break;
    case Family::interactive: centre = 0xFFF6E6, edge = 0x9A7A55; break;
    case Family::later: centre = 0x2A2A3A, edge = 0x050508; break;
  }
  cairo_rectangle(cr, 0, 0, w, h);
  linear(cr, 0, 0, 0, h, {{0, edge}, {0.18, mix(edge, centre, 0.8)}, {0.5, centre}, {0.82, mix(edge, centre, 0.8)}, {1, edge}});
  cairo_fill(cr);
}

void winFrame(cairo_t* cr, double w, double h) {
  // The line's measure is 7% of the shorter side, at least 2 pixels: a frame of 100 by 60 gives
  // 4.2.
  double t = std::max(2.0, std::min(w, h) * 0.07);
  // Three see-through strokes along the same outline build a glow that fades inwards. The widest
  // is 2.1 t and reaches 1.55 t into the picture, and the solid line drawn afterwards covers 0.1 t
  // to 0.9 t. Nothing is filled, so the symbol inside stays visible.
  for (int i = 3; i >= 1; --i) {
    roundRect(cr, t / 2, t / 2, w - t, h - t, t * 1.5);
    cairo_set_source_rgba(cr, 1, 0.85, 0.2, 0.18 * i);
    cairo_set_line_width(cr, t * i * 0.7);
    cairo_stroke(cr);
  }
  roundRect(cr, t / 2, t / 2, w - t, h - t, t * 1.5);
  linear(cr, 0, 0, 0, h, {{0, 0xFFF8C0}, {0.5, 0xFFC107}, {1, 0xFF6F00}});
  cairo_set_line_width(cr, t * 0.8);
  cairo_stroke(cr);
}

void bigWin(cairo_t* cr, Scene const& s, double w, double h) {
  // The rays are drawn round the middle of the picture. The restore after them brings the origin
  // back to the upper left corner, from which the panel and the text are measured.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  for (int i = 0; i < 24; ++i) {
    // 24 rays, 15 degrees apart and 0.16 radians (about 9 degrees) wide. Scaling the cosine by w
    // and the sine by h stretches the burst to the picture's shape.
    double a = i * M_PI / 12;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w * 0.5 * std::cos(a - 0.08), h * 0.5 * std::sin(a - 0.08));
    cairo_line_to(cr, w * 0.5 * std::cos(a + 0.08), h * 0.5 * std::sin(a + 0.08));
    cairo_close_path(cr);
  }
  radial(cr, 0, 0, 0, w * 0.5, {{0, 0xFFFFFF}, {1, s.colours.glow}}, 0.8);
  cairo_fill(cr);
  cairo_restore(cr);
  roundRect(cr, w * 0.08, h * 0.22, w * 0.84, h * 0.56, h * 0.2);
  linear(cr, 0, h * 0.22, 0, h * 0.78, {{0, mix(s.colours.accent, 0xFFFFFF, 0.3)}, {1, mix(s.colours.accent, 0, 0.6)}});
  cairo_fill_preserve(cr);
  source(cr, 0xFFE082);
  cairo_set_line_width(cr, h * 0.04);
  cairo_stroke(cr);
  label(cr, "BIG WIN!", w / 2, h / 2, h * 0.36, w * 0.74, 0xFFFDE7, 0xFFB300, 0x4A1500, h * 0.05);
}

// ---------------------------------------------------------------------------
// Archives

// Pictures that look the same on many machines (a symbol at a size, the
// digits in an ink), drawn once per run.
class SharedPictures {
 public:
  SharedPictures() = default;
  // A copy would hold the same pointers, and both destructors would release them.
  SharedPictures(SharedPictures const&) = delete;
  SharedPictures& operator=(SharedPictures const&) = delete;
  ~SharedPictures() {
    for (auto& entry : pictures_) entry.second->release();
  }
  // The picture under the key, drawn by `draw` the first time; the caller
  // gets its own reference.
  qSh::qBitmap* get(std::string const& key, std::function<qSh::qBitmap*()> const& draw) {
    // The map keeps the reference that draw returns, and use adds one for the caller, so a picture
    // outlives the archive that asked for it first. Since draw runs only when the key is missing,
    // the key must name everything that changes the picture's look; otherwise one machine would
    // get another's drawing.
    auto it = pictures_.find(key);
    if (it == pictures_.end()) it = pictures_.emplace(key, draw()).first;
    it->second->use();
    return it->second;
  }

 private:
  std::map<std::string, qSh::qBitmap*> pictures_;
};

// Pictures indexed as the geometry says; the indexes nobody uses hold an
// empty picture so that the numbering stays.
class PictureList {
 public:
  ~PictureList() {
    for (qSh::qBitmap* b : pictures_)
      if (b) b->release();
  }
  // Takes over the caller's reference and releases whatever the index held before. The list grows
  // as needed, with null in the gaps. A null picture is allowed and merely makes room. The index
  // must not be negative, because it is converted to size_t.
  void put(int index, qSh::qBitmap* picture) {
    if (size_t(index) >= pictures_.size()) pictures_.resize(size_t(index) + 1, nullptr);
    if (pictures_[size_t(index)]) pictures_[size_t(index)]->release();
    pictures_[size_t(index)] = picture;
  }
  bool has(int index) const { return size_t(index) < pictures_.size() && pictures_[size_t(index)]; }
  // The unused indexes share one empty picture; the whole-screen pictures
  // go in as JPEG.
  void pack(qSh::qSuitCasePacker& packer, std::map<int, std::vector<uint8_t>> const& jpegs) {
    // Walks the indexes in order because a picture's place in the archive is its number. A JPEG
    // takes precedence over a bitmap at the same index, and its index has to lie within the list
    // or the loop does not reach it.
    int empty = -1;
    for (size_t i = 0; i < pictures_.size(); ++i) {
      if (auto jpeg = jpegs.find(int(i)); jpeg != jpegs.end()) {
        packer.add(jpeg->second.data(), uint32_t(jpeg->second.size()), qSh::tocEntry::jpegImage);
      } else if (pictures_[i]) {
        packer.add(pictures_[i]);
      } else if (empty >= 0) {
        packer.addShared(empty, nullptr);
      } else {
        // The first gap stores a picture of one pixel, and later gaps refer to that entry. This
        // list's own reference goes back right after the add.
        qSh::qBitmap* nothing = drawBitmap(1, 1, [](cairo_t*) {});
        empty = packer.add(nothing);
        nothing->release();
      }
    }
  }

 private:
  // One owned reference per used index, null where no picture was put.
  std::vector<qSh::qBitmap*> pictures_;
};

// The machine at rest over its cabinet, for the machine dialog's preview:
// each reel's drum with its first symbol in the middle of its window and
// the stops around it above and below, as the reel comes to rest.
void reelsAtRest(cairo_t* cr, Scene const& s, int v) {
  // The layout's windows are in pixels, so the scale cabinet left on the context has to go.
  cairo_identity_matrix(cr);
  MachineLayout const& l = *s.layout;
  for (int r = 0; r < l.reelCount; ++r) {
    ReelLayout const& reel = l.reels[r];
    ReelWindow win = reelWindow(reel, v);
    auto height = [&](int i) {
      ReelStopLayout const& stop = reel.stopEntries[i];
      int16_t const heights[3] = {stop.heightSmall, stop.heightMiddle, stop.heightLarge};
      return std::max<int>(0, heights[v]);
    };
    auto shows = [&](int i) {
      // The same test as in writeVariant's putSymbol: indexes from kFirstButtonPicture upwards
      // belong to other pictures, and a stop of no height has nothing to draw.
      int16_t picture = reel.stopEntries[i].picture;
      return picture >= 0 && picture < sg::kFirstButtonPicture && height(i) > 0;
    };
    // A cairo clip can only shrink, so each reel needs its own save and restore; otherwise the
    // second reel would be clipped to the first one's window as well.
    cairo_save(cr);
    cairo_rectangle(cr, win.x, win.y, win.w, win.h);
    cairo_clip(cr);
    cairo_translate(cr, win.x, win.y);
    drum(cr, s, win.w, win.h);
    int n = reel.stopCount, first = 0;
    while (first < n && !shows(first)) ++first;
    // When no stop shows a symbol the reel stays a bare drum.
    if (first < n) {
      auto draw = [&](int i, double top) {
        if (!shows(i)) return;
        cairo_save(cr);
        cairo_translate(cr, 1, top);
        // The symbol is 2 pixels narrower than the window and set 1 pixel in, the same width as
        // the pictures packed for the reels.
        drawSymbol(cr, uint32_t(reel.stopEntries[i].symbolBits), win.w - 2, height(i));
        cairo_restore(cr);
      };
      // Centres the first symbol: a window of 240 and a symbol of 80 give 80. The loop downwards
      // then draws at 80 and 160 and stops at 240, and the one upwards draws at 0 and stops.
      double middle = (win.h - height(first)) / 2;
      // Downwards from the middle stop, then upwards before it, round the strip.
      for (int k = 0, top = int(middle); k < n && top < win.h; ++k) {
        // Stops that show nothing still move the position on by their height, which keeps the
        // strip's gaps. Limiting k to n ends the loop even if the heights are all zero.
        int i = (first + k) % n;
        draw(i, top);
        top += height(i);
      }
      for (int k = 1, bottom = int(middle); k < n && bottom > 0; ++k) {
        // The remainder of a negative number is negative in C++, hence the added n: with first 0,
        // k 1 and n 20 it gives -1 + 20 = 19, the strip's last stop.
        int i = ((first - k) % n + n) % n;
        bottom -= height(i);
        draw(i, bottom);
      }
    }
    cairo_restore(cr);
  }
}

// Builds one archive: bitmaps are put at their fixed indexes in any order, the two whole-screen
// pictures are made as JPEG, and pack writes everything out by index.
void writeVariant(Scene const& s, int v, std::string const& path, SharedPictures& shared) {
  MachineLayout const& l = *s.layout;
  int W = sg::kArtWidth[v], H = sg::kArtHeight[v];
  double k = scaleOf(v);
  PictureList pictures;
  pictures.put(sg::kMachinePictureCount - 1, nullptr);  // room for every picture

  // Reel symbols at the indexes and sizes the stops give; those only the
  // second strips show at the size of the first reel's stops.
  auto putSymbol = [&](int16_t picture, uint32_t bits, ReelStopLayout const& stop, ReelWindow const& win) {
    int16_t const heights[3] = {stop.heightSmall, stop.heightMiddle, stop.heightLarge};
    // The first stop that names a picture decides its drawing and size, and later ones are
    // skipped. That is why the main strips go first and the second strips fill only what is left.
    if (picture < 0 || picture >= sg::kFirstButtonPicture || heights[v] <= 0 || pictures.has(picture)) return;
    int w = int(win.w) - 2, h = heights[v];
    // Symbols do not depend on the machine's colours, so their bits and size are enough for the
    // key, and machines with the same symbol share one drawing.
    std::string key = "symbol " + std::to_string(bits) + " " + std::to_string(w) + "x" + std::to_string(h);
    pictures.put(picture, shared.get(key, [&] {
      return drawBitmap(w, h, [&](cairo_t* cr) { drawSymbol(cr, bits, w, h); });
    }));
  };
  for (int r = 0; r < l.reelCount; ++r) {
    ReelLayout const& reel = l.reels[r];
    for (int i = 0; i < reel.stopCount; ++i)
      putSymbol(reel.stopEntries[i].picture, uint32_t(reel.stopEntries[i].symbolBits), reel.stopEntries[i],
             reelWindow(reel, v));
  }
  // The second strips borrow their height and width from the first stop of the first reel, so both
  // have to exist.
  if (l.reelCount > 0 && l.reels[0].stopCount > 0)
    for (auto [picture, bits] : s.secondSymbols)
      putSymbol(picture, bits, l.reels[0].stopEntries[0], reelWindow(l.reels[0], v));
  for (int b = 0; b < sg::kButtonCount; ++b) {
    sg::Box box = sg::kButtonBoxes[b];
    int w = sg::scaled(box.w, v), h = sg::scaled(box.h, v);
    // Relies on the states being numbered 0, 1 and 2 in the order of the enum, the numbers
    // buttonPicture also takes.
    for (int state = normal; state <= disabled; ++state)
      pictures.put(sg::buttonPicture(b, state),
                   drawBitmap(w, h, [&](cairo_t* cr) { button(cr, s, b, State(state), w, h); }));
  }
  int dw = sg::scaled(sg::kDigitWidth, v), dh = sg::scaled(sg::kDigitHeight, v);
  for (int d = 0; d < 10; ++d) {
    char text[2] = {char('0' + d), 0};
    // The ink is part of the key because machines differ in it; two machines with the same ink
    // share their digits.
    std::string key = "digit " + std::string(text) + " " + std::to_string(s.colours.meterInk) + " " + std::to_string(dh);
    pictures.put(sg::kFirstDigitPicture + d, shared.get(key, [&] {
      return drawBitmap(dw, dh, [&](cairo_t* cr) { digit(cr, s, text, dw, dh); });
    }));
  }
  // The comma and the point are half as wide as a digit, while the dollar sign takes the full
  // width.
  struct Mark {
    int16_t index;
    char const* text;
    int width;
  } const marks[] = {{sg::kCommaPicture, ",", dw / 2}, {sg::kPointPicture, ".", dw / 2}, {sg::kDollarPicture, "$", dw}};
  for (Mark const& m : marks)
    pictures.put(m.index, drawBitmap(m.width, dh, [&](cairo_t* cr) {
      // Moves the marks down by a tenth of the height, since digit centres its text vertically.
      cairo_translate(cr, 0, dh * 0.1);
      digit(cr, s, m.text, m.width, dh);
    }));
  if (l.reelCount > 0) {
    ReelWindow win = reelWindow(l.reels[0], v);
    int w = int(win.w), h = int(win.h);
    pictures.put(sg::kReelBackPicture, drawBitmap(w, h, [&](cairo_t* cr) { drum(cr, s, w, h); }));
    // The win frame surrounds one symbol, taken as a third of the window: a height of 240 gives
    // 80.
    int ch = h / 3;
    pictures.put(sg::kWinFramePicture, drawBitmap(w, ch, [&](cairo_t* cr) { winFrame(cr, w, ch); }));
  }
  int bw = int(520 * k), bh = int(150 * k);
  pictures.put(sg::kBigWinPicture, drawBitmap(bw, bh, [&](cairo_t* cr) { bigWin(cr, s, bw, bh); }));

  canvas::Surface screen(W, H);
  cabinet(screen.cr(), s, v);
  std::map<int, std::vector<uint8_t>> jpegs;
  // The surface is encoded twice, and the order matters: the cabinet picture has to be taken while
  // the bay is still empty, before reelsAtRest paints the preview onto the same surface.
  jpegs[sg::kCabinetPicture] = toJpeg(screen, 90);
  reelsAtRest(screen.cr(), s, v);
  jpegs[sg::kPreviewPicture] = toJpeg(screen, 90);

  // Created after all the drawing, so an exception while drawing leaves before the packer exists.
  qSh::qSuitCasePacker packer(path.c_str());
  pictures.pack(packer, jpegs);
  packer.commit();
}

// The pay-line badges in the lines' colours (pictures 0-8: lines 1-9), the
// value plate (9), the plates of values 1-41 (10-50) and the badges of lines
// 10-25 (51-66), which take the colours of lines 1-9 in turn as their lines
// do.
constexpr uint32_t kLineColours[9] = {0xE53935, 0x1E88E5, 0x43A047, 0xFB8C00, 0x8E24AA,
                                      0x00ACC1, 0xD81B60, 0xFDD835, 0xAEEA00};
constexpr int kLineBadges = 25, kValuePlates = 41;

qSh::qBitmap* lineBadge(int v, int line) {
  int w = sg::scaled(30, v), h = sg::scaled(22, v);
  uint32_t colour = kLineColours[line % 9];
  return drawBitmap(w, h, [&](cairo_t* cr) {
    roundRect(cr, 1, 1, w - 2, h - 2, h * 0.3);
    linear(cr, 0, 0, 0, h, {{0, mix(colour, 0xFFFFFF, 0.35)}, {1, mix(colour, 0x000000, 0.35)}});
    cairo_fill_preserve(cr);
    source(cr, 0xFFFFFF);
    cairo_set_line_width(cr, std::max(1.0, h * 0.07));
    cairo_stroke(cr);
    // The centre keeps the line's own colour: the display draws the line in it.
    source(cr, colour);
    cairo_rectangle(cr, w / 2.0 - 1, h / 2.0 - 1, 2, 2);
    cairo_fill(cr);
    bool twoDigits = line >= 9;
    label(cr, std::to_string(line + 1), twoDigits ? w / 2.0 : w * 0.32, h / 2.0, h * 0.56, twoDigits ? w * 0.8 : w * 0.5,
          0xFFFFFF, 0xE0E0E0, 0x000000, std::max(1.0, h * 0.08));
  });
}

// The value plate, with the value written on it (0: the bare plate).
qSh::qBitmap* valuePlate(int v, int value) {
  int pw = sg::scaled(30, v), ph = sg::scaled(16, v);
  return drawBitmap(pw, ph, [&](cairo_t* cr) {
    roundRect(cr, 0.5, 0.5, pw - 1, ph - 1, ph * 0.3);
    linear(cr, 0, 0, 0, ph, {{0, 0xFFE082}, {1, 0xFF8F00}});
    cairo_fill(cr);
    if (value > 0) label(cr, std::to_string(value), pw / 2.0, ph / 2.0, ph * 0.7, pw * 0.85, 0x3E2000, 0x3E2000, 0xFFF3C4, 1);
  });
}

void writeLineLabels(int v, std::string const& path) {
  qSh::qSuitCasePacker packer(path.c_str());
  auto add = [&](qSh::qBitmap* b) {
    // The packer is handed the bitmap and the drawing's own reference is released at once, so one
    // badge or plate at a time is held here.
    packer.add(b);
    b->release();
  };
  // The order of these loops sets the numbering: 9 badges take 0 to 8, the bare plate and its 41
  // values take 9 to 50, and the remaining 16 badges take 51 to 66. New pictures belong at the
  // end, or the later numbers shift.
  for (int line = 0; line < 9; ++line) add(lineBadge(v, line));
  for (int value = 0; value <= kValuePlates; ++value) add(valuePlate(v, value));
  for (int line = 9; line < kLineBadges; ++line) add(lineBadge(v, line));
  packer.commit();
}

// The jackpot meter's digits (archive 6): three digit columns, three
// separators and the point, lit gold on the plate's dark glass.
void writeProgressiveDigits(int v, std::string const& path) {
  // pitch is the distance from one digit to the next on the strip and window the height a digit is
  // centred in; the difference is the gap between neighbours.
  int pitch = sg::kProgressivePitch[v], window = pitch - sg::kProgressiveWindowCut[v];
  int w = sg::scaled(sg::kProgressiveDigitWidth, v);
  qSh::qSuitCasePacker packer(path.c_str());
  auto glyph = [&](cairo_t* cr, std::string const& text, double cx, double top, double width) {
    label(cr, text, cx, top + window / 2.0, window * 0.92, width, 0xFFF3C4, 0xFFB300, 0x3E2000, std::max(1.0, window * 0.06));
  };
  for (int column = 0; column < 3; ++column) {
    // 0 on top (where a 9 rolls on to), then 9 down to 0.
    qSh::qBitmap* b = drawBitmap(w, 11 * pitch, [&](cairo_t* cr) {
      // Cell 0 holds 0 and cell n holds 10 - n, so 7 stands in cell 3, at 3 * pitch, and 0 stands
      // at both ends. Because the ends are alike, the strip can jump from one to the other without
      // a visible change.
      for (int cell = 0; cell < 11; ++cell) glyph(cr, std::to_string(cell == 0 ? 0 : 10 - cell), w / 2.0, cell * pitch, w);
    });
    packer.add(b);
    b->release();
  }
  int markW = std::max(4, w / 2);
  // These follow the three columns, so the commas become pictures 3 to 5 and the point picture 6.
  for (char const* mark : {",", ",", ",", "."}) {
    // The mark sits on the digits' baseline.
    qSh::qBitmap* b = drawBitmap(markW, window, [&](cairo_t* cr) {
      label(cr, mark, markW / 2.0, window * 0.84, window * 0.3, markW, 0xFFF3C4, 0xFFB300, 0x3E2000, 1);
    });
    packer.add(b);
    b->release();
  }
  packer.commit();
}

void makeFolder(std::filesystem::path const& folder) {
  std::error_code error;
  // An existing folder is not an error. The overload with an error code is used so that the
  // exception can name the folder and the reason.
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
}

}  // namespace

namespace {

// The pictures of the symbols on the model's second strips, each once.
std::vector<std::pair<int16_t, uint32_t>> secondSymbolsOf(reelhostNS::SlotsMachine const& model) {
  std::vector<std::pair<int16_t, uint32_t>> symbols;
  // A model without second strips has no extra pictures to offer.
  if (!model.secondStrips) return symbols;
  for (int reel = 0; reel < model.reelCount; ++reel)
    for (uint32_t stop = 0; stop < model.reelLengths[reel]; ++stop) {
      // The strips lie one after another in a single array, stripStride entries apart whatever
      // their real length: with a stride of 64, stop 5 of reel 2 is entry 133.
      uint32_t bits = model.secondStrips[uint32_t(reel) * model.stripStride + stop].symbolBits;
      uint16_t picture = model.symbolPicture(bits);
      std::pair<int16_t, uint32_t> entry{int16_t(picture), bits};
      // 0xFFFF marks a symbol without a picture. Pairs are compared whole, so one picture index
      // may appear with different bits; putSymbol then draws the first of them.
      if (picture != 0xFFFF && std::find(symbols.begin(), symbols.end(), entry) == symbols.end())
        symbols.push_back(entry);
    }
  return symbols;
}

void writeArchives(MachineArt const& machine, MachineLayout const& layout, std::string const& dataFolder,
                   SharedPictures& shared, std::vector<std::pair<int16_t, uint32_t>> secondSymbols = {}) {
  // The reel count takes part in choosing the family, so the layout has to be known before the
  // palette can be.
  Family family = sg::familyOf(machine.machineId, layout.reelCount);
  Scene scene{family,
              machine.machineId,
              paletteOf(family, machine.machineId),
              std::string(reelhostNS::machineTitle(machine.machineId)),
              &layout,
              layout.layoutLineCount > 1 ? sg::kMeterCount : sg::kMeterCount - 1,
              std::move(secondSymbols)};
  std::filesystem::path folder = std::filesystem::path(dataFolder) / machine.group;
  makeFolder(folder);
  // The three files differ only in the letter after the machine's code. All use the same scene and
  // the same shared pictures.
  for (int v = 0; v < 3; ++v)
    writeVariant(scene, v, (folder / (machine.code + sg::kVariantLetters[v] + ".sui")).string(), shared);
}

// cairo and fontconfig keep their font caches until told to let them go.
void releaseFontCaches() {
  // cairo goes first because its cached fonts refer to fontconfig's data. No cairo surface or
  // context may still be in use at this point, so this runs after the last archive is written.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

void writeMachineArchives(MachineArt const& machine, MachineLayout const& layout, std::string const& dataFolder) {
  {
    // The inner scope releases the shared pictures before the font caches go.
    SharedPictures shared;
    // No second symbols are passed, so pictures that appear on the second strips alone stay empty
    // in these archives.
    writeArchives(machine, layout, dataFolder, shared);
  }
  releaseFontCaches();
}

void writeSharedArchives(std::string const& dataFolder) {
  std::filesystem::path folder(dataFolder);
  // Has to come first, as the archives below are opened inside this folder.
  makeFolder(folder);
  for (int v = 0; v < 3; ++v) {
    writeLineLabels(v, (folder / (std::string("pack25") + sg::kVariantLetters[v] + ".sui")).string());
    writeProgressiveDigits(v, (folder / (std::string("prog") + sg::kVariantLetters[v] + ".sui")).string());
  }
  writeNavigationArchives(dataFolder);
  qSh::qSuitCasePacker packer((folder / "stdsnda.sui").string().c_str());
  // The sounds are numbered by their order in machineSounds.
  for (std::vector<uint8_t> const& wav : machineSounds())
    packer.add(wav.data(), uint32_t(wav.size()), qSh::tocEntry::sound);
  packer.commit();
}

int writeCatalogueArt(std::string const& dataFolder, std::vector<uint32_t> const& only, CataloguePart part) {
  // Started before any model is made and stopped after the last one is done with.
  reelhostNS::startMachineRandom(1);
  // Part 0 alone writes the shared archives, so a catalogue split into parts writes them once.
  if (part.index == 0) writeSharedArchives(dataFolder);
  int written = 0;
  // Lives for the whole run, so that symbols and digits drawn for one machine are reused by the
  // later ones.
  SharedPictures shared;
  std::size_t position = 0;
  for (reelhostNS::CatalogRow const& row : reelhostNS::machineCatalog()) {
    // With a count of 3, part 1 takes rows 1, 4, 7 and so on. The position advances before the
    // filter below, so a machine belongs to the same part whatever ids are asked for. The count
    // must be at least 1.
    if (position++ % part.count != part.index) continue;
    // An empty list of ids means the whole catalogue.
    if (!only.empty() && std::find(only.begin(), only.end(), row.machineId) == only.end()) continue;
    std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(row.machineId));
    // A missing model and a missing layout both end the run with the exception below; archives
    // already written stay on disk.
    MachineLayout* layout = model ? model->screenLayout(0) : nullptr;
    if (!layout) throw std::runtime_error("the game server has no layout for machine " + std::to_string(row.machineId));
    // The layout is a raw pointer that has to go back through freeMachineLayout, so it is freed
    // here on failure and after the block on success.
    try {
      writeArchives({row.machineId, row.code, row.groupName}, *layout, dataFolder, shared, secondSymbolsOf(*model));
    } catch (...) {
      reelhostNS::freeMachineLayout(layout);
      throw;
    }
    reelhostNS::freeMachineLayout(layout);
    // Counts machines, not files: each one has three archives.
    ++written;
  }
  reelhostNS::stopMachineRandom();
  releaseFontCaches();
  return written;
}

}  // namespace machineArt
