#include "lobbyArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "SlotsMachine.h"
#include "lobbyTables.h"
#include "machineArt.h"
#include "machineCatalog.h"
#include "machineFactory.h"
#include "messageRecords.h"
#include "screenGeometry.h"
#include "slotsuiArt.h"
#include "symbols.h"

namespace lobbyArt {

using namespace canvas;
using namespace slotsui;
using namespace reelfaceNS::lobbyTables;
namespace fs = std::filesystem;

namespace {

namespace sg = screenGeometry;

// A machine's look: its title from the title table, the colours and family
// the machine art gives it on its own screen, and the symbol its cabinet
// shows winning.
struct MachineLook {
  uint16_t id = 0;
  sg::Family family = sg::Family::classic;
  machineArt::Palette colours{};
  std::string title;
  int reels = 3;
  uint32_t symbol = 0;  // a symbol bit, as the machine art draws it
};

// Symbols a cabinet can show on its pay line (bits of the machine art):
// red 7, crown, diamond, bell, cherries, star, money bag, clover, trophy.
constexpr uint32_t kShownSymbols[] = {10, 15, 11, 6, 0, 12, 16, 14, 23};
// The other rows of the reels.
constexpr uint32_t kOtherSymbols[] = {7, 0, 12, 6, 4, 9, 11, 2};

// The family comes from the reel count of the game server's own model, as
// it does for the machine's art.
MachineLook makeLook(uint16_t id) {
  std::unique_ptr<reelhostNS::SlotsMachine> model(reelhostNS::newMachine(id));
  MachineLayout* layout = model ? model->screenLayout(0) : nullptr;
  if (!layout) throw std::runtime_error("the game server has no layout for machine " + std::to_string(id));
  MachineLook look;
  look.id = id;
  look.reels = layout->reelCount;
  reelhostNS::freeMachineLayout(layout);
  look.family = sg::familyOf(id, look.reels);
  look.colours = machineArt::paletteOf(look.family, id);
  look.title = reelhostNS::machineTitle(id);
  look.symbol = kShownSymbols[id % std::size(kShownSymbols)];
  return look;
}

// Every machine of the walk, looked up once.
class Looks {
 public:
  Looks() {
    reelhostNS::startMachineRandom(1);
    for (ArtRow const& row : kArtTable) looks_[row.machineId] = makeLook(row.machineId);
    reelhostNS::stopMachineRandom();
  }
  MachineLook const& of(uint16_t id) const {
    auto found = looks_.find(id);
    if (found == looks_.end()) throw std::runtime_error("machine " + std::to_string(id) + " is not on the walk");
    return found->second;
  }

 private:
  std::map<uint16_t, MachineLook> looks_;
};

constexpr char const* kStopNames[kStopCount] = {"Starlight Row", "Ruby Lane",  "Royal Court", "Emerald Walk",
                                                "Sunset Strip",  "Lucky Bend", "High Rollers"};
constexpr uint32_t kStopWalls[kStopCount] = {0x2A1850, 0x4A1022, 0x3A1248, 0x0E3A2A, 0x4A2410, 0x12304A, 0x3A2A0A};

// A cabinet's size: as wide as the gap to its right-hand neighbour allows,
// twice as tall, and standing inside the stop.
struct Size {
  int w, h;
};
Size cabinetSize(int global) {
  int stop = 0;
  while (stop + 1 < kStopCount && firstCabinetOf(stop + 1) <= global) ++stop;
  int last = firstCabinetOf(stop) + kMachinesPerStop[size_t(stop)] - 1;
  LobbyMachine const& m = kLobbyMachines[size_t(global)];
  int w = global < last ? kLobbyMachines[size_t(global) + 1].left - m.left - 12
                        : int((m.left - kLobbyMachines[size_t(global) - 1].left - 12) * 0.92);
  w = std::clamp(w, 60, std::min(200, kStopWidth - 10 - m.left));
  int h = std::min(int(w * 2.05), kStopHeight - 12 - m.top);
  return {w, h};
}

enum class CabinetLook { normal, pressed, hover };

// A symbol of the machine art centred on a point, fitted into w x h.
void drawSymbol(cairo_t* cr, uint32_t bit, double cx, double cy, double w, double h) {
  cairo_save(cr);
  cairo_translate(cr, cx - w / 2, cy - h / 2);
  machineArt::drawSymbol(cr, 1u << bit, w, h);
  cairo_restore(cr);
}

// The reels behind glass, the machine's symbol on the pay line (at rest),
// or turning (spin > 0: the symbols between the rows).
void drawReels(cairo_t* cr, double x, double y, double w, double h, MachineLook const& look, int reels, int spin) {
  machineArt::Palette const& c = look.colours;
  roundRect(cr, x, y, w, h, std::min(w, h) * 0.05);
  source(cr, mix(c.bodyDark, 0x000000, 0.5));
  cairo_fill(cr);
  double gap = std::max(1.0, w * 0.015), rw = (w - (reels + 1) * gap) / reels, rh = h - 2 * gap;
  double step = rh / 2.6;
  for (int r = 0; r < reels; ++r) {
    double rx = x + gap + r * (rw + gap), ry = y + gap;
    cairo_save(cr);
    cairo_rectangle(cr, rx, ry, rw, rh);
    cairo_clip(cr);
    linear(cr, 0, ry, 0, ry + rh, {{0, 0x6B6661}, {0.5, 0xFFFCF5}, {1, 0x6B6661}});
    cairo_paint(cr);
    double offset = spin > 0 ? std::fmod(spin * step * 0.37 * (r + 1), step) : 0;
    for (int k = -2; k <= 2; ++k) {
      uint32_t bit = k == 0 && spin == 0 ? look.symbol
                                         : kOtherSymbols[size_t(k + 5 + 3 * r + spin + look.id) % std::size(kOtherSymbols)];
      double size = std::min(rw * 0.92, step * 0.92);
      drawSymbol(cr, bit, rx + rw / 2, ry + rh / 2 + k * step + offset, size, size);
    }
    // The drum's shading top and bottom.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, ry, 0, ry + rh);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 0.28, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.72, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
  }
  // The pay line and the glass's shine.
  source(cr, c.accent, 0.9);
  cairo_rectangle(cr, x + 1, y + h / 2 - 0.75, w - 2, 1.5);
  cairo_fill(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w * 0.55, y);
  cairo_line_to(cr, x + w * 0.25, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  source(cr, 0xFFFFFF, 0.08);
  cairo_fill(cr);
}

// The title on the topper: the words on two lines when the topper is
// narrow, in the colours of the machine's own title.
void drawTitle(cairo_t* cr, MachineLook const& look, double cx, double cy, double w, double h) {
  machineArt::Palette const& c = look.colours;
  Face face = look.family == sg::Family::jackpot || look.family == sg::Family::special
                              ? Face::serif
                              : Face::sans;
  uint32_t bottom = mix(c.title, c.glow, 0.5);
  double outline = std::max(1.0, h / 14);
  size_t space = look.title.rfind(' ');
  if (w > h * 5 || space == std::string::npos) {
    label(cr, look.title, cx, cy, h * 0.5, w, c.title, bottom, c.titleDark, outline, face);
    return;
  }
  label(cr, look.title.substr(0, space), cx, cy - h * 0.23, h * 0.42, w, c.title, bottom, c.titleDark,
                    outline, face);
  label(cr, look.title.substr(space + 1), cx, cy + h * 0.25, h * 0.42, w, c.title, bottom, c.titleDark,
                    outline, face);
}

// A row of marquee bulbs between two points, lit alternately.
void bulbs(cairo_t* cr, double x0, double y0, double x1, double y1, int count, double radius, uint32_t colour) {
  for (int i = 0; i < count; ++i) {
    double t = count > 1 ? double(i) / (count - 1) : 0.5;
    double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    if (i % 2 == 0) glow(cr, x, y, radius * 3, colour, 0.6);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    source(cr, i % 2 ? mix(colour, 0x000000, 0.3) : mix(colour, 0xFFFFFF, 0.6));
    cairo_fill(cr);
  }
}

// A cabinet seen from the aisle: the front in the machine's colours, the
// side towards the aisle's middle in shade (sideRight: the right side
// shows). The topper carries the title in lights, the reel window the
// machine's symbols, the belly glass its symbol in a burst of light.
void drawCabinet(cairo_t* cr, int w, int h, MachineLook const& look, CabinetLook state, bool sideRight) {
  machineArt::Palette const& c = look.colours;
  double m = 4;  // room for the hover glow
  double bw = w - 2 * m, bh = h - m;
  if (state == CabinetLook::hover) {
    // A rim of the machine's light round the picture, brightest inside;
    // the floor behind the cabinet's slanting side stays clear.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (int ring = 0; ring < 4; ++ring) {
      roundRect(cr, ring, ring, w - 2 * ring, h - ring, 10);
      roundRect(cr, ring + 1, ring + 1, w - 2 * ring - 2, h - ring - 1, 10);
      source(cr, c.glow, 0.3 + ring * 0.2);
      cairo_fill(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  cairo_translate(cr, m, m);
  double depth = std::round(bw * 0.09);
  double fx = sideRight ? 0 : depth, fw = bw - depth;
  double topH = bh * 0.2, rise = depth * 0.6;  // the side recedes upwards a little

  // The side panel, in shade.
  double sx0 = sideRight ? fx + fw : fx, sx1 = sideRight ? bw : 0;
  cairo_move_to(cr, sx0, topH * 0.25);
  cairo_line_to(cr, sx1, topH * 0.25 + rise);
  cairo_line_to(cr, sx1, bh - rise * 0.5);
  cairo_line_to(cr, sx0, bh);
  cairo_close_path(cr);
  linear(cr, std::min(sx0, sx1), 0, std::max(sx0, sx1), 0, {{0, sideRight ? mix(c.bodyDark, c.body, 0.45) : c.bodyDark}, {1, sideRight ? c.bodyDark : mix(c.bodyDark, c.body, 0.45)}});
  cairo_fill_preserve(cr);
  source(cr, c.trimDark, 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // The front: lacquer lit from the aisle.
  roundRect(cr, fx, topH * 0.2, fw, bh - topH * 0.2, std::max(3.0, fw * 0.04));
  linear(cr, fx, 0, fx + fw, 0,
         {{0, mix(c.body, c.bodyDark, 0.6)}, {0.3, mix(c.body, 0xFFFFFF, 0.12)}, {0.7, c.body},
          {1, mix(c.body, c.bodyDark, 0.6)}});
  cairo_fill(cr);
  // Neon tubes up the front's edges.
  for (double x : {fx + fw * 0.025, fx + fw * 0.975}) {
    double tube = std::max(1.5, fw * 0.022);
    glow(cr, x, bh * 0.55, fw * 0.12, c.glow, 0.35);
    roundRect(cr, x - tube / 2, topH * 1.05, tube, bh * 0.84 - topH, tube / 2);
    source(cr, mix(c.glow, 0xFFFFFF, 0.5));
    cairo_fill(cr);
  }

  // The topper: an arched crown round the lit title panel.
  double tx = fx - fw * 0.02, tw = fw * 1.04;
  cairo_new_path(cr);
  cairo_move_to(cr, tx, topH);
  cairo_line_to(cr, tx, topH * 0.35);
  cairo_curve_to(cr, tx + tw * 0.2, -topH * 0.05, tx + tw * 0.8, -topH * 0.05, tx + tw, topH * 0.35);
  cairo_line_to(cr, tx + tw, topH);
  cairo_close_path(cr);
  linear(cr, 0, 0, 0, topH, {{0, mix(c.trim, 0xFFFFFF, 0.3)}, {1, c.trimDark}});
  cairo_fill(cr);
  double px = fx + fw * 0.06, py = topH * 0.17, pw = fw * 0.88, ph = topH * 0.76;
  roundRect(cr, px, py, pw, ph, ph * 0.2);
  linear(cr, 0, py, 0, py + ph, {{0, mix(c.bodyDark, c.body, 0.7)}, {1, c.bodyDark}});
  cairo_fill(cr);
  glow(cr, px + pw / 2, py + ph / 2, pw * 0.5, c.glow, 0.3);
  int count = std::max(5, int(pw / 8));
  double radius = std::max(0.9, fw / 110);
  bulbs(cr, px + radius * 2, py + radius * 1.6, px + pw - radius * 2, py + radius * 1.6, count, radius, c.glow);
  bulbs(cr, px + radius * 2, py + ph - radius * 1.6, px + pw - radius * 2, py + ph - radius * 1.6, count, radius,
        c.glow);
  drawTitle(cr, look, px + pw / 2, py + ph / 2, pw * 0.94, ph * 0.8);
  // The light strip under the topper.
  linear(cr, 0, topH, 0, topH + bh * 0.018, {{0, mix(c.glow, 0xFFFFFF, 0.5)}, {1, c.glow}});
  cairo_rectangle(cr, fx + fw * 0.04, topH, fw * 0.92, bh * 0.018);
  cairo_fill(cr);

  // The reel window in its bezel.
  double rx = fx + fw * 0.1, ry = bh * 0.215, rw = fw * 0.8, rh = bh * 0.27;
  roundRect(cr, rx - fw * 0.035, ry - fw * 0.035, rw + fw * 0.07, rh + fw * 0.07, fw * 0.04);
  linear(cr, 0, ry - 4, 0, ry + rh + 4, {{0, mix(c.trim, 0xFFFFFF, 0.35)}, {1, c.trimDark}});
  cairo_fill(cr);
  drawReels(cr, rx, ry, rw, rh, look, look.reels, 0);

  // The button deck, slanting out towards the player.
  double dy = bh * 0.535, dh = bh * 0.065;
  cairo_move_to(cr, fx + fw * 0.02, dy + dh);
  cairo_line_to(cr, fx + fw * 0.08, dy);
  cairo_line_to(cr, fx + fw * 0.92, dy);
  cairo_line_to(cr, fx + fw * 0.98, dy + dh);
  cairo_close_path(cr);
  linear(cr, 0, dy, 0, dy + dh, {{0, 0x4A4A56}, {1, 0x121218}});
  cairo_fill(cr);
  uint32_t const buttons[] = {c.accent, 0xF0C020, 0xE83030, 0x30C050};
  for (int i = 0; i < 4; ++i) {
    double bx = fx + fw * (0.22 + i * 0.19), by = dy + dh * 0.5;
    glow(cr, bx, by, fw * 0.07, buttons[i], 0.6);
    cairo_arc(cr, bx, by, std::max(1.5, fw * 0.032), 0, 2 * M_PI);
    source(cr, mix(buttons[i], 0xFFFFFF, 0.3));
    cairo_fill(cr);
  }

  // The belly glass: the machine's symbol in a burst of its light.
  double gx = fx + fw * 0.12, gy = bh * 0.625, gw = fw * 0.76, gh = bh * 0.24;
  roundRect(cr, gx - 2, gy - 2, gw + 4, gh + 4, 6);
  linear(cr, 0, gy, 0, gy + gh, {{0, c.trim}, {1, c.trimDark}});
  cairo_fill(cr);
  roundRect(cr, gx, gy, gw, gh, 5);
  linear(cr, 0, gy, 0, gy + gh, {{0, mix(c.body, 0x000000, 0.35)}, {1, mix(c.bodyDark, 0x000000, 0.3)}});
  cairo_fill(cr);
  cairo_save(cr);
  roundRect(cr, gx, gy, gw, gh, 5);
  cairo_clip(cr);
  for (int ray = 0; ray < 12; ++ray) {
    double a = ray * M_PI / 6;
    cairo_move_to(cr, gx + gw / 2, gy + gh / 2);
    cairo_line_to(cr, gx + gw / 2 + std::cos(a) * gw, gy + gh / 2 + std::sin(a) * gw);
    cairo_line_to(cr, gx + gw / 2 + std::cos(a + 0.22) * gw, gy + gh / 2 + std::sin(a + 0.22) * gw);
    cairo_close_path(cr);
    source(cr, c.glow, 0.18);
    cairo_fill(cr);
  }
  glow(cr, gx + gw / 2, gy + gh / 2, gh * 0.9, c.glow, 0.55);
  drawSymbol(cr, look.symbol, gx + gw / 2, gy + gh / 2, std::min(gw, gh) * 0.8, std::min(gw, gh) * 0.8);
  cairo_restore(cr);

  // The plinth, with the floor's glow on its edge.
  roundRect(cr, fx + fw * 0.02, bh * 0.9, fw * 0.96, bh * 0.1, 3);
  linear(cr, 0, bh * 0.9, 0, bh, {{0, 0x2A2A30}, {1, 0x0A0A0E}});
  cairo_fill(cr);
  source(cr, c.glow, 0.8);
  cairo_rectangle(cr, fx + fw * 0.06, bh * 0.905, fw * 0.88, std::max(1.0, bh * 0.006));
  cairo_fill(cr);

  if (state == CabinetLook::pressed) {
    roundRect(cr, 0, 0, bw, bh, std::max(4.0, bw * 0.06));
    source(cr, 0x000000, 0.28);
    cairo_fill(cr);
  } else if (state == CabinetLook::hover) {
    roundRect(cr, fx, 0, fw, bh, std::max(4.0, fw * 0.05));
    source(cr, 0xFFFFFF, 0.1);
    cairo_fill(cr);
  }
}

// Whether a cabinet stands left of the aisle's middle (its right side shows).
bool showsRightSide(int global) {
  return kLobbyMachines[size_t(global)].left + cabinetSize(global).w / 2.0 < kStopWidth / 2.0;
}

// The stop's name sign hangs under the ceiling where no cabinet of the stop
// stands in front of it, as far right as there is room.
struct Box {
  double x, y, w, h;
};
Box signOf(int stop) {
  constexpr double sh = 30, sy = 32, edge = 6;
  double sw = std::ceil(textAdvance(kStopNames[stop], 15)) + 40;
  int first = firstCabinetOf(stop);
  for (double sx = kStopWidth - sw - edge; sx >= edge; sx -= 2) {
    bool hidden = false;
    for (int i = 0; i < kMachinesPerStop[size_t(stop)]; ++i) {
      LobbyMachine const& m = kLobbyMachines[size_t(first + i)];
      Size s = cabinetSize(first + i);
      hidden = hidden || (sx < m.left + s.w && m.left < sx + sw && sy < m.top + s.h && m.top < sy + sh);
    }
    if (!hidden) return {sx, sy, sw, sh};
  }
  throw std::runtime_error(std::string("the cabinets of ") + kStopNames[stop] + " leave no room for its sign");
}

// The casino floor of a stop: wall, ceiling lights, carpet in perspective
// and the cabinets' shadows.
void drawStop(cairo_t* cr, int stop, Looks const& looks) {
  double W = kStopWidth, H = kStopHeight, horizon = 250;
  uint32_t wall = kStopWalls[stop];
  linear(cr, 0, 0, 0, horizon, {{0, mix(wall, 0x000000, 0.55)}, {1, mix(wall, 0xFFFFFF, 0.08)}});
  cairo_rectangle(cr, 0, 0, W, horizon);
  cairo_fill(cr);
  // Wall panels and sconces.
  for (int i = 0; i < 9; ++i) {
    double x = 20 + i * 80;
    roundRect(cr, x, 40, 60, 180, 6);
    source(cr, mix(wall, 0xFFFFFF, 0.1), 0.5);
    cairo_fill(cr);
    glow(cr, x + 30, 60, 34, 0xFFD890, 0.35);
  }
  // The ceiling: a gold cornice and a row of lights.
  linear(cr, 0, 0, 0, 26, {{0, 0x120A04}, {1, 0x3A2208}});
  cairo_rectangle(cr, 0, 0, W, 26);
  cairo_fill(cr);
  source(cr, 0xE8B84A);
  cairo_rectangle(cr, 0, 24, W, 3);
  cairo_fill(cr);
  for (int i = 0; i < 12; ++i) {
    double x = 30 + i * 60;
    glow(cr, x, 22, 46, 0xFFE8B0, 0.5);
    cairo_arc(cr, x, 14, 4, 0, 2 * M_PI);
    source(cr, 0xFFF8E0);
    cairo_fill(cr);
  }
  // The carpet, its pattern converging on the far end of the aisle.
  linear(cr, 0, horizon, 0, H, {{0, 0x3A0810}, {1, 0x6A1420}});
  cairo_rectangle(cr, 0, horizon, W, H - horizon);
  cairo_fill(cr);
  double vx = W / 2, vy = horizon - 140;
  cairo_set_line_width(cr, 1.2);
  for (int i = -16; i <= 16; ++i) {
    double bx = W / 2 + i * 70;
    double t = (horizon - vy) / (H - vy);
    cairo_move_to(cr, vx + (bx - vx) * t, horizon);
    cairo_line_to(cr, bx, H);
    source(cr, 0xD8A040, 0.35);
    cairo_stroke(cr);
  }
  for (int k = 0; k < 10; ++k) {
    double y = horizon + (H - horizon) * std::pow(k / 10.0, 1.8);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, W, y);
    source(cr, 0xD8A040, 0.25);
    cairo_stroke(cr);
  }
  for (int k = 0; k < 40; ++k) {
    double x = std::fmod(k * 137.0, W), y = horizon + 20 + std::fmod(k * 71.0, H - horizon - 20);
    cairo_arc(cr, x, y, 2 + std::fmod(k * 1.7, 3), 0, 2 * M_PI);
    source(cr, 0xF0C050, 0.25);
    cairo_fill(cr);
  }
  // The skirting where the wall meets the floor.
  linear(cr, 0, horizon - 6, 0, horizon, {{0, 0x8A6020}, {1, 0x2A1806}});
  cairo_rectangle(cr, 0, horizon - 6, W, 6);
  cairo_fill(cr);
  // Each cabinet stands in a pool of light and casts a shadow.
  int first = firstCabinetOf(stop);
  for (int i = 0; i < kMachinesPerStop[size_t(stop)]; ++i) {
    LobbyMachine const& m = kLobbyMachines[size_t(first + i)];
    Size s = cabinetSize(first + i);
    double cx = m.left + s.w / 2.0, foot = m.top + s.h;
    uint32_t light = looks.of(m.machineId).colours.glow;
    // The topper's light on the wall behind and the cabinet's on the carpet.
    glow(cr, cx, m.top + s.h * 0.08, s.w * 0.95, light, 0.4);
    glow(cr, cx, foot - s.h * 0.3, s.w * 0.9, light, 0.25);
    cairo_save(cr);
    cairo_translate(cr, cx, foot);
    cairo_scale(cr, s.w * 0.7, std::max(6.0, s.w * 0.12));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    source(cr, 0x000000, 0.55);
    cairo_fill(cr);
  }
  // The stop's name on a hanging sign.
  Box sign = signOf(stop);
  for (double x : {sign.x + 24, sign.x + sign.w - 24}) {
    cairo_move_to(cr, x, 26);
    cairo_line_to(cr, x, sign.y);
  }
  source(cr, 0xC89838);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  glow(cr, sign.x + sign.w / 2, sign.y + sign.h / 2, sign.w * 0.6, 0xFFD080, 0.3);
  roundRect(cr, sign.x, sign.y, sign.w, sign.h, 8);
  linear(cr, 0, sign.y, 0, sign.y + sign.h, {{0, 0x2A1204}, {1, 0x100602}});
  cairo_fill_preserve(cr);
  source(cr, 0xE8B84A);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  outlinedText(cr, kStopNames[stop], sign.x + sign.w / 2, sign.y + sign.h / 2, 15, 0xFFE890, 0x4A1A00, 3);
}

void drawBackground(cairo_t* cr) {
  linear(cr, 0, 0, 0, 600, {{0, 0x1A0C20}, {1, 0x0A0408}});
  cairo_paint(cr);
  // A gilded frame round the walk.
  roundRect(cr, 33, 3, 734, 484, 10);
  linear(cr, 0, 3, 0, 487, {{0, 0xF6DC8A}, {1, 0x8A5A14}});
  cairo_fill(cr);
  cairo_rectangle(cr, 38, 8, 724, 474);
  source(cr, 0x000000);
  cairo_fill(cr);
  // Curtains at the sides.
  for (int side = 0; side < 2; ++side) {
    double x0 = side ? 767 : 0;
    for (int f = 0; f < 4; ++f) {
      double x = x0 + f * 8.25;
      linear(cr, x, 0, x + 8.25, 0, {{0, 0x4A0810}, {1, 0xA01828}});
      cairo_rectangle(cr, x, 0, 8.25, 490);
      cairo_fill(cr);
    }
  }
  // The control bar: leather with a gold rail.
  linear(cr, 0, 488, 0, 600, {{0, 0x3A1A10}, {1, 0x120604}});
  cairo_rectangle(cr, 0, 488, 800, 112);
  cairo_fill(cr);
  linear(cr, 0, 486, 0, 492, {{0, 0xF6DC8A}, {1, 0x8A5A14}});
  cairo_rectangle(cr, 0, 486, 800, 5);
  cairo_fill(cr);
  for (int i = 0; i < 40; ++i) {
    cairo_arc(cr, 10 + i * 20, 596, 1.5, 0, 2 * M_PI);
    source(cr, 0xE8B84A, 0.5);
    cairo_fill(cr);
  }
  // The preview's screen.
  roundRect(cr, 288, 492, 224, 104, 8);
  linear(cr, 0, 492, 0, 596, {{0, 0xF6DC8A}, {1, 0x8A5A14}});
  cairo_fill(cr);
  cairo_rectangle(cr, 293, 497, 214, 94);
  source(cr, 0x05050A);
  cairo_fill(cr);
  centredText(cr, "Point at a machine", 400, 535, 13, 0xC8B080, false);
  centredText(cr, "to see it play", 400, 553, 13, 0xC8B080, false);
  // The casino's plaque.
  roundRect(cr, 518, 546, 130, 44, 8);
  linear(cr, 0, 546, 0, 590, {{0, 0x2A1204}, {1, 0x100602}});
  cairo_fill(cr);
  outlinedText(cr, "VANTREL", 583, 561, 15, 0xFFD860, 0x3A1000, 3);
  centredText(cr, "C A S I N O", 583, 578, 10, 0xE8C890);
}

void drawStopIndicator(cairo_t* cr, int stop) {
  roundRect(cr, 1, 1, 128, 42, 8);
  linear(cr, 0, 1, 0, 43, {{0, 0x2A1204}, {1, 0x100602}});
  cairo_fill_preserve(cr);
  source(cr, 0xE8B84A);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  centredText(cr, kStopNames[stop], 65, 14, 12, 0xFFE8A0);
  for (int i = 0; i < kStopCount; ++i) {
    double x = 65 + (i - 3) * 14;
    if (i == stop) glow(cr, x, 31, 9, 0xFFD040, 0.8);
    cairo_arc(cr, x, 31, i == stop ? 4.5 : 3, 0, 2 * M_PI);
    source(cr, i == stop ? 0xFFF0A0 : 0x6A5030);
    cairo_fill(cr);
  }
}

// A machine's art in a preview screen: the title and the reels, turning
// (frame 0 at rest on a win, the others mid-spin).
void drawPreview(cairo_t* cr, int w, int h, MachineLook const& look, int frame, double fade) {
  machineArt::Palette const& c = look.colours;
  linear(cr, 0, 0, 0, h, {{0, c.body}, {1, c.bodyDark}});
  cairo_paint(cr);
  glow(cr, w / 2.0, h * 0.15, w * 0.6, c.glow, 0.45);
  label(cr, look.title, w / 2.0, h * 0.14, h * 0.16, w * 0.9, c.title, mix(c.title, c.titleDark, 0.45),
                    c.titleDark, 2);
  double rx = w * 0.08, ry = h * 0.28, rw = w * 0.84, rh = h * 0.6;
  roundRect(cr, rx - 3, ry - 3, rw + 6, rh + 6, 5);
  linear(cr, 0, ry, 0, ry + rh, {{0, mix(c.trim, 0xFFFFFF, 0.35)}, {1, c.trimDark}});
  cairo_fill(cr);
  drawReels(cr, rx, ry, rw, rh, look, look.reels, frame);
  if (frame == 0) {
    glow(cr, w / 2.0, ry + rh / 2, w * 0.35, 0xFFFFFF, 0.35);
    outlinedText(cr, "WIN!", w * 0.86, h * 0.9, h * 0.12, 0xFFF070, 0x6A1000, 3);
  }
  if (fade > 0) {
    source(cr, 0x000000, fade);
    cairo_paint(cr);
  }
}

void drawHouseArt(cairo_t* cr, int w, int h, double fade) {
  linear(cr, 0, 0, 0, h, {{0, 0x2A1040}, {1, 0x0A0410}});
  cairo_paint(cr);
  for (int i = 0; i < 20; ++i) glow(cr, std::fmod(i * 53.0, w), std::fmod(i * 31.0, h), 16, 0xFFD860, 0.25);
  outlinedText(cr, "VANTREL", w / 2.0, h * 0.42, h * 0.24, 0xFFD860, 0x3A1000, 4);
  centredText(cr, "Choose a machine to play", w / 2.0, h * 0.72, h * 0.1, 0xE8D0A0, false);
  if (fade > 0) {
    source(cr, 0x000000, fade);
    cairo_paint(cr);
  }
}

// The music: a short lounge tune, chords under a bell melody, that loops
// without a click.
void writeMusic(fs::path const& path) {
  constexpr int rate = 22050;
  constexpr double beat = 0.375;
  int const chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  int const melody[16] = {76, 72, 69, 72, 77, 72, 69, 72, 76, 72, 67, 72, 74, 71, 67, 71};
  int beats = 16;
  int total = int(beats * beat * rate);
  std::vector<double> mixBuffer(size_t(total), 0.0);
  auto freq = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
  auto add = [&](double start, double length, double f, double volume, double decay) {
    int s0 = int(start * rate), n = int(length * rate);
    for (int i = 0; i < n && s0 + i < total; ++i) {
      double t = double(i) / rate;
      double env = std::exp(-t * decay) * std::min(1.0, t * 200) * std::min(1.0, (n - i) / 400.0);
      mixBuffer[size_t(s0 + i)] += volume * env * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t));
    }
  };
  for (int b = 0; b < beats; ++b) {
    int const* chord = chords[(b / 4) % 4];
    if (b % 2 == 0)
      for (int k = 0; k < 3; ++k) add(b * beat, beat * 2, freq(chord[k]), 0.09, 1.5);
    add(b * beat, beat, freq(chord[0] - 12), 0.14, 3);
    add(b * beat, beat, freq(melody[b]), 0.12, 4.5);
  }
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  put(uint32_t(36 + total * 2), 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(uint32_t(total * 2), 4);
  for (double v : mixBuffer) put(uint32_t(uint16_t(int16_t(std::clamp(v, -1.0, 1.0) * 30000))), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string png(fs::path const& work, std::string const& name) { return (work / (name + ".png")).string(); }

// A QSA of segments: frame 0 is blank and leads into the split group
// whose alternative k + 1 is segment k (alternative 1, segment 0, is
// blank too). Each segment is a list of frames, each a list of objects
// (entry, x, y); a looping segment starts over, the others end.
struct Segment {
  std::vector<std::vector<std::array<int, 3>>> frames;
  bool loop = false;
};

void writeQsa(fs::path const& manifest, int w, int h, int objects, int frameTime,
              std::vector<std::string> const& pictures, std::vector<Segment> const& segments) {
  std::ofstream out(manifest);
  out << "size " << w << " " << h << "\nobjects " << objects << "\nframetime " << frameTime << "\n";
  for (std::string const& picture : pictures) out << "picture16 " << picture << "\n";
  // Frame numbers: 0 blank, 1..S the first frames of the segments (the
  // split group), then the further frames of each segment.
  int count = int(segments.size());
  std::vector<int> firstExtra(static_cast<size_t>(count));
  int next = 1 + count;
  for (int k = 0; k < count; ++k) {
    firstExtra[size_t(k)] = next;
    next += std::max(0, int(segments[size_t(k)].frames.size()) - 1);
  }
  out << "data next=1\n";
  auto objectsOf = [](std::vector<std::array<int, 3>> const& frame) {
    std::string words;
    for (auto const& o : frame)
      words += " obj=" + std::to_string(o[0]) + "," + std::to_string(o[1]) + "," + std::to_string(o[2]);
    return words;
  };
  for (int k = 0; k < count; ++k) {
    Segment const& s = segments[size_t(k)];
    int frames = int(s.frames.size());
    int after = frames > 1 ? firstExtra[size_t(k)] : (s.loop ? 1 + k : -1);
    out << "data col=" << k << " next=" << after << " prev=" << (k == 0 ? -1 : k) << " alt=" << (k + 1 < count ? k + 2 : -1)
        << (frames ? objectsOf(s.frames[0]) : "") << "\n";
  }
  for (int k = 0; k < count; ++k) {
    Segment const& s = segments[size_t(k)];
    int frames = int(s.frames.size());
    for (int f = 1; f < frames; ++f) {
      int after = f + 1 < frames ? firstExtra[size_t(k)] + f : (s.loop ? 1 + k : -1);
      out << "data col=" << k << " row=" << f << " next=" << after << objectsOf(s.frames[size_t(f)]) << "\n";
    }
  }
}

}  // namespace

Files drawAll(fs::path const& work) {
  Files files;
  Looks const looks;
  // The lobby's background, stops and cabinets.
  writePicture(png(work, "background"), 800, 600, drawBackground);
  files.archives.push_back({"VantrelSlots/Vantrel_UIBG.sui", {{0, "picture16 " + png(work, "background")}}});
  std::map<int, std::string> stops;
  for (int s = 0; s < kStopCount; ++s) {
    writePicture(png(work, "stop" + std::to_string(s)), kStopWidth, kStopHeight, [&](cairo_t* cr) { drawStop(cr, s, looks); });
    stops[s] = "picture16 " + png(work, "stop" + std::to_string(s));
  }
  for (int g = 0; g < kCabinetCount; ++g) {
    Size size = cabinetSize(g);
    MachineLook const& look = looks.of(kLobbyMachines[size_t(g)].machineId);
    bool sideRight = showsRightSide(g);
    struct {
      int entry;
      CabinetLook state;
      char const* name;
    } const pictures[] = {{7 + g, CabinetLook::hover, "hover"}, {33 + g, CabinetLook::pressed, "pressed"},
                          {59 + g, CabinetLook::normal, "cabinet"}};
    for (auto const& p : pictures) {
      std::string file = png(work, p.name + std::to_string(g));
      writePicture(file, size.w, size.h, [&](cairo_t* cr) { drawCabinet(cr, size.w, size.h, look, p.state, sideRight); });
      stops[p.entry] = "picture16 " + file;
    }
  }
  files.archives.push_back({"VantrelSlots/UI_Stops.sui", stops});

  // The lobby's buttons (in the order of their pictures: 1, 3, 4, 2, 6, 5)
  // and the stop indicator.
  struct ButtonArt {
    int id;
    char const* caption;
    int w, h;
  };
  ButtonArt const lobbyButtons[] = {{1, "MACHINES", 130, 44}, {3, "OPTIONS", 130, 44},          {4, "\u25C0 BACK", 130, 44},
                                    {2, "FORWARD \u25B6", 130, 44}, {6, "RETURN", 130, 44}, {5, "LEAVE", 130, 44}};
  std::map<int, std::string> statics;
  for (int i = 0; i < 6; ++i) {
    ButtonArt const& b = lobbyButtons[i];
    for (auto [entry, look] : {std::pair{13 + i, ButtonLook::hover}, {19 + i, ButtonLook::normal}}) {
      // Structured bindings are captured by initialisers, which every compiler takes.
      std::string file = png(work, "lobbyButton" + std::to_string(entry));
      writePicture(file, b.w, b.h, [&, look = look](cairo_t* cr) { drawButton(cr, b.w, b.h, b.caption, 0x8A1020, look); });
      statics[entry] = "picture16 " + file;
    }
  }
  // HELP (hover 42, normal 43), and RETURN greyed (44) while there is no
  // machine to return to.
  for (auto [entry, caption, look] : {std::tuple{42, "HELP", ButtonLook::hover}, {43, "HELP", ButtonLook::normal},
                                      {44, "RETURN", ButtonLook::disabled}}) {
    std::string file = png(work, "lobbyButton" + std::to_string(entry));
    writePicture(file, 130, 44, [caption = caption, look = look](cairo_t* cr) {
      drawButton(cr, 130, 44, caption, 0x8A1020, look);
    });
    statics[entry] = "picture16 " + file;
  }
  for (int s = 0; s < kStopCount; ++s) {
    std::string file = png(work, "indicator" + std::to_string(s));
    writePicture(file, 130, 44, [s](cairo_t* cr) { drawStopIndicator(cr, s); });
    statics[35 + s] = "picture16 " + file;
  }
  files.archives.push_back({"VantrelSlots/UI1_statics.sui", statics});

  // The machine dialog's buttons: 1, 2, 8, 4, 7, 12 (normal 25-30, hover 36-41).
  ButtonArt const dialogButtons[] = {{1, "OPTIONS", 94, 36}, {2, "LEAVE", 94, 36}, {8, "RESET", 90, 28},
                                     {4, "CLOSE", 94, 36},   {7, "PLAY", 150, 48}, {12, "CASINO FLOOR", 150, 36}};
  std::map<int, std::string> dialogStatics;
  for (int i = 0; i < int(std::size(dialogButtons)); ++i) {
    ButtonArt const& b = dialogButtons[i];
    uint32_t face = b.id == 7 ? 0x128A2A : 0x8A1020;
    for (auto [entry, look] : {std::pair{36 + i, ButtonLook::hover}, {25 + i, ButtonLook::normal}}) {
      std::string file = png(work, "dialogButton" + std::to_string(entry));
      writePicture(file, b.w, b.h, [&, look = look](cairo_t* cr) { drawButton(cr, b.w, b.h, b.caption, face, look); });
      dialogStatics[entry] = "picture16 " + file;
    }
  }
  // The machine list: the selected row (45 beside the scroll bar, 49
  // otherwise) and the favourite mark (47 on, 46 off).
  for (auto [entry, width] : {std::pair{45, 236}, {49, 256}}) {
    std::string file = png(work, "listRow" + std::to_string(entry));
    writePicture(file, width, 19, [width = width](cairo_t* cr) {
      linear(cr, 0, 0, 0, 19, {{0, 0xC0283C}, {1, 0x6A0818}});
      cairo_paint(cr);
      source(cr, 0xF3D27A);
      cairo_rectangle(cr, 0, 18, width, 1);
      cairo_fill(cr);
    });
    dialogStatics[entry] = "picture16 " + file;
  }
  for (auto [entry, on] : {std::pair{46, false}, {47, true}}) {
    std::string file = png(work, "favourite" + std::to_string(entry));
    writePicture(file, 17, 17, [on = on](cairo_t* cr) {
      cairo_translate(cr, 8.5, 9);
      for (int k = 0; k < 10; ++k) {
        double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 3.4 : 7.8;
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
      }
      cairo_close_path(cr);
      if (on) {
        linear(cr, 0, -8, 0, 8, {{0, 0xFFE070}, {1, 0xD08A10}});
        cairo_fill_preserve(cr);
      }
      source(cr, on ? 0x8A5A10 : 0xA0A0A0);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    });
    dialogStatics[entry] = "picture16 " + file;
  }
  files.archives.push_back({"VantrelSlots/UI2_statics.sui", dialogStatics});

  // The options dialog: Cancel (hover 2, normal 3), OK (10, 11), the rows (6, 7).
  for (auto [entry, caption, look] : {std::tuple{2, "CANCEL", ButtonLook::hover}, {3, "CANCEL", ButtonLook::normal},
                                      {10, "OK", ButtonLook::hover}, {11, "OK", ButtonLook::normal}}) {
    std::string file = png(work, "optionsButton" + std::to_string(entry));
    writePicture(file, 110, 36, [caption = caption, look = look](cairo_t* cr) {
      drawButton(cr, 110, 36, caption, 0x8A1020, look);
    });
    files.optionsPictures[entry] = file;
  }
  for (auto [entry, width] : {std::pair{6, 170}, {7, 154}}) {
    std::string file = png(work, "optionsRow" + std::to_string(entry));
    writePicture(file, width, 18, [width = width](cairo_t* cr) {
      roundRect(cr, 0.5, 0.5, width - 1, 17, 4);
      linear(cr, 0, 0, 0, 18, {{0, 0xC0283C}, {1, 0x6A0818}});
      cairo_fill(cr);
    });
    files.optionsPictures[entry] = file;
  }

  // The walk: each segment slides from one stop to the next.
  std::vector<std::string> walkPictures;
  for (int s = 0; s < kStopCount; ++s) walkPictures.push_back(png(work, "stop" + std::to_string(s)));
  auto slide = [](int from, int to, bool forward) {
    Segment segment;
    constexpr int steps = 6;
    for (int k = 1; k <= steps; ++k) {
      double t = double(k) / steps;
      int shift = int(kStopWidth * (0.5 - 0.5 * std::cos(M_PI * t)));
      if (forward)
        segment.frames.push_back({{1 + from, -shift, 0}, {1 + to, kStopWidth - shift, 0}});
      else
        segment.frames.push_back({{1 + from, shift, 0}, {1 + to, shift - kStopWidth, 0}});
    }
    return segment;
  };
  std::vector<Segment> walk(15);
  for (int s = 1; s <= 6; ++s) walk[size_t(s)] = slide(s - 1, s, true);
  walk[7] = slide(6, 0, true);
  for (int s = 0; s <= 5; ++s) walk[size_t(s + 8)] = slide(s + 1, s, false);
  walk[14] = slide(0, 6, false);
  writeQsa(work / "walk.txt", kStopWidth, kStopHeight, 2, 45, walkPictures, walk);
  files.animations.push_back({"VantrelSlots/UI_Moves.QSA", (work / "walk.txt").string()});

  // The lobby's previews: four frames of each machine, looping, in the
  // screen of the control bar (214 x 94 at 293, 497 on the display; the
  // stream stands 7 pixels up and at the game-area offset).
  constexpr int pw = 214, ph = 94, px = 293 - kGameAreaX, py = 497 - kGameAreaY + 7;
  std::vector<std::string> previewPictures;
  std::vector<Segment> previews(21);
  for (ArtRow const& row : kArtTable) {
    MachineLook const& look = looks.of(row.machineId);
    Segment& segment = previews[size_t(row.segment)];
    segment.loop = true;
    int entries[4];
    for (int f = 0; f < 4; ++f) {
      std::string file = png(work, "preview" + std::to_string(row.machineId) + "_" + std::to_string(f));
      writePicture(file, pw, ph, [&](cairo_t* cr) { drawPreview(cr, pw, ph, look, f, 0); });
      previewPictures.push_back(file);
      entries[f] = int(previewPictures.size());
    }
    for (int f : {3, 2, 1, 0, 0, 0}) segment.frames.push_back({{entries[f], px, py}});
  }
  writeQsa(work / "preview.txt", kStopWidth + kGameAreaX, 600, 1, 160, previewPictures, previews);
  files.animations.push_back({"VantrelSlots/UI1_viewer.QSA", (work / "preview.txt").string()});

  // The machine dialog's art: segment n the art of a machine, n + 20 its
  // leave animation, 42 the house's art and 41 its leave.
  constexpr int aw = 300, ah = 150, ax = 312 + 39, ay = 44 + 29;
  std::vector<std::string> artPictures;
  std::vector<Segment> arts(43);
  auto artFrame = [&](std::string const& name, auto paint) {
    std::string file = png(work, name);
    writePicture(file, aw, ah, paint);
    artPictures.push_back(file);
    return std::array<int, 3>{int(artPictures.size()), ax, ay};
  };
  for (ArtRow const& row : kArtTable) {
    MachineLook const& look = looks.of(row.machineId);
    std::string stem = "art" + std::to_string(row.machineId);
    Segment& art = arts[size_t(row.segment)];
    for (int f : {3, 2, 1, 0})
      art.frames.push_back({artFrame(stem + "_" + std::to_string(f), [&](cairo_t* cr) { drawPreview(cr, aw, ah, look, f, 0); })});
    Segment& leave = arts[size_t(row.segment + 20)];
    for (double fade : {0.35, 0.7})
      leave.frames.push_back({artFrame(stem + "_leave" + std::to_string(int(fade * 100)),
                                       [&](cairo_t* cr) { drawPreview(cr, aw, ah, look, 0, fade); })});
  }
  arts[kHouseArt].frames.push_back({artFrame("artHouse", [&](cairo_t* cr) { drawHouseArt(cr, aw, ah, 0); })});
  for (double fade : {0.35, 0.7})
    arts[kHouseArtLeave].frames.push_back({artFrame("artHouseLeave" + std::to_string(int(fade * 100)),
                                                    [&](cairo_t* cr) { drawHouseArt(cr, aw, ah, fade); })});
  writeQsa(work / "art.txt", 700, 260, 1, 110, artPictures, arts);
  files.animations.push_back({"VantrelSlots/UI2_viewer.QSA", (work / "art.txt").string()});

  files.music = (work / "lobby.wav").string();
  writeMusic(files.music);
  return files;
}

}  // namespace lobbyArt
