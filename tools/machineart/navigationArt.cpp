#include "navigationArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "painter.h"
#include "qBitmap.h"
#include "qSuitCase.h"

namespace machineArt {

namespace {

// The client places the pieces at these design pixels (the panel's top
// left is its origin; the tab hangs at the panel's right edge). The open
// drawer is no wider than the room a 640 x 480 machine leaves beside it on
// an 800 x 600 display, where the client shows the two side by side.
constexpr int kPanelWidth = 160, kPanelHeight = 310, kTabWidth = 30;
constexpr int kRowY[8] = {50, 82, 114, 146, 178, 210, 242, 274};
constexpr int kIconWidth = 20, kIconHeight = 28, kIconX = 5;
constexpr int kMapWidth = 40, kMapHeight = 136;
constexpr int kMapButtonWidth = 26;
constexpr int kMapButtonHeight[6] = {24, 22, 7, 24, 10, 10};

constexpr uint32_t kVelvetTop = 0x4E0E26, kVelvetBottom = 0x14030A, kCream = 0xFFF4D6;
constexpr uint32_t kGoldLight = 0xFFEBA8, kGold = 0xD9A93A, kGoldDark = 0x7A5410;

enum class Icon { lobby, machines, favourites, options, soundMuted, soundOn, help, quit, turn, none };

// What the thirteen buttons show, by index.
struct ButtonLook {
  char const* caption;
  Icon icon;
  int width, height;
};
constexpr ButtonLook kButtons[13] = {
    {"UNPIN", Icon::none, 60, 24},        {"PIN", Icon::none, 60, 24},
    {"i", Icon::none, 30, 24},            {"LOBBY", Icon::lobby, 150, 28},
    {"MACHINES", Icon::machines, 150, 28}, {"FAVOURITES", Icon::favourites, 150, 28},
    {"OPTIONS", Icon::options, 150, 28},   {"SOUND ON", Icon::soundMuted, 150, 28},
    {"SOUND OFF", Icon::soundOn, 150, 28}, {"HELP", Icon::help, 150, 28},
    {"QUIT", Icon::quit, 150, 28},         {"PREV", Icon::none, 66, 28},
    {"NEXT", Icon::none, 66, 28},
};

// The tab's icons 2-10 (disabled) and 11-19 (enabled), one per row kind.
constexpr Icon kTabIcons[9] = {Icon::lobby, Icon::machines, Icon::favourites, Icon::options, Icon::soundMuted,
                               Icon::soundOn, Icon::help, Icon::quit, Icon::turn};

enum class Look { disabled, normal, hover, pressed };

// The velvet body in a gold rim, its left corners rounded (the right edge
// stands at the screen's edge).
void body(cairo_t* cr, double w, double h, double radius) {
  auto outline = [&](double inset) {
    double r = radius - inset;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w, inset);
    cairo_line_to(cr, inset + r, inset);
    cairo_arc_negative(cr, inset + r, inset + r, r, -M_PI / 2, -M_PI);
    cairo_line_to(cr, inset, h - inset - r);
    cairo_arc_negative(cr, inset + r, h - inset - r, r, M_PI, M_PI / 2);
    cairo_line_to(cr, w, h - inset);
    cairo_close_path(cr);
  };
  outline(0);
  linear(cr, 0, 0, w, 0, {{0, kGoldLight}, {0.5, kGold}, {1, kGoldDark}});
  cairo_fill(cr);
  outline(2.5);
  linear(cr, 0, 0, 0, h, {{0, kVelvetTop}, {1, kVelvetBottom}});
  cairo_fill(cr);
  // A faint diamond quilting of the velvet.
  cairo_save(cr);
  outline(2.5);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.06);
  for (double d = -h; d < w + h; d += 14) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + h, h);
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d - h, h);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void triangle(cairo_t* cr, double cx, double cy, double size, bool pointsRight) {
  double d = pointsRight ? 1 : -1;
  cairo_move_to(cr, cx + d * size * 0.55, cy);
  cairo_line_to(cr, cx - d * size * 0.45, cy - size * 0.55);
  cairo_line_to(cr, cx - d * size * 0.45, cy + size * 0.55);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void speaker(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx - s * 0.5, cy - s * 0.18);
  cairo_line_to(cr, cx - s * 0.28, cy - s * 0.18);
  cairo_line_to(cr, cx - s * 0.02, cy - s * 0.42);
  cairo_line_to(cr, cx - s * 0.02, cy + s * 0.42);
  cairo_line_to(cr, cx - s * 0.28, cy + s * 0.18);
  cairo_line_to(cr, cx - s * 0.5, cy + s * 0.18);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// An icon of size s centred on (cx, cy) in the current source.
void icon(cairo_t* cr, Icon kind, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, std::max(1.5, s * 0.12));
  switch (kind) {
    case Icon::lobby:  // a house: the casino floor
      cairo_move_to(cr, cx - s * 0.5, cy - s * 0.02);
      cairo_line_to(cr, cx, cy - s * 0.46);
      cairo_line_to(cr, cx + s * 0.5, cy - s * 0.02);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - s * 0.34, cy - s * 0.04, s * 0.68, s * 0.46);
      cairo_fill(cr);
      break;
    case Icon::machines: {  // a slot machine with its three windows and lever
      roundRect(cr, cx - s * 0.42, cy - s * 0.42, s * 0.72, s * 0.84, s * 0.1);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      for (int i = 0; i < 3; ++i) cairo_rectangle(cr, cx - s * 0.34 + i * s * 0.2, cy - s * 0.18, s * 0.16, s * 0.3);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_move_to(cr, cx + s * 0.38, cy + s * 0.1);
      cairo_line_to(cr, cx + s * 0.42, cy - s * 0.3);
      cairo_stroke(cr);
      cairo_arc(cr, cx + s * 0.42, cy - s * 0.36, s * 0.09, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Icon::favourites:  // a five-pointed star
      for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? s * 0.22 : s * 0.52;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
      }
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case Icon::options: {  // a gear
      for (int i = 0; i < 16; ++i) {
        double a = i * M_PI / 8, r = i % 2 ? s * 0.36 : s * 0.5;
        cairo_line_to(cr, cx + r * std::cos(a - M_PI / 16), cy + r * std::sin(a - M_PI / 16));
        cairo_line_to(cr, cx + r * std::cos(a + M_PI / 16), cy + r * std::sin(a + M_PI / 16));
      }
      cairo_close_path(cr);
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, cx, cy, s * 0.16, 0, -2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case Icon::soundMuted:  // a speaker and a cross
      speaker(cr, cx - s * 0.06, cy, s);
      cairo_set_line_width(cr, std::max(1.5, s * 0.1));
      cairo_move_to(cr, cx + s * 0.12, cy - s * 0.16);
      cairo_line_to(cr, cx + s * 0.42, cy + s * 0.16);
      cairo_move_to(cr, cx + s * 0.42, cy - s * 0.16);
      cairo_line_to(cr, cx + s * 0.12, cy + s * 0.16);
      cairo_stroke(cr);
      break;
    case Icon::soundOn:  // a speaker and its waves
      speaker(cr, cx - s * 0.06, cy, s);
      cairo_set_line_width(cr, std::max(1.3, s * 0.09));
      for (double r : {0.2, 0.38}) {
        cairo_arc(cr, cx - s * 0.02, cy, s * r, -M_PI / 3.2, M_PI / 3.2);
        cairo_stroke(cr);
      }
      break;
    case Icon::help:  // a question mark in a ring
      cairo_set_line_width(cr, std::max(1.3, s * 0.08));
      cairo_arc(cr, cx, cy, s * 0.44, 0, 2 * M_PI);
      cairo_stroke(cr);
      canvas::selectFont(cr, s * 0.7);
      {
        cairo_text_extents_t e;
        cairo_text_extents(cr, "?", &e);
        cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
        cairo_show_text(cr, "?");
      }
      break;
    case Icon::quit:  // the power sign
      cairo_arc(cr, cx, cy + s * 0.04, s * 0.38, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.6);
      cairo_stroke(cr);
      cairo_move_to(cr, cx, cy - s * 0.48);
      cairo_line_to(cr, cx, cy - s * 0.02);
      cairo_stroke(cr);
      break;
    case Icon::turn:  // back and forth: the previous and next machine
      triangle(cr, cx - s * 0.26, cy, s * 0.46, false);
      triangle(cr, cx + s * 0.26, cy, s * 0.46, true);
      break;
    case Icon::none: break;
  }
  cairo_restore(cr);
}

// A lit button: gold rim, wine face (grey when disabled), the caption in
// cream, an icon at its left when it has one; PREV and NEXT carry arrows.
void button(cairo_t* cr, int index, Look look) {
  ButtonLook const& b = kButtons[index];
  double w = b.width, h = b.height, r = h * 0.32;
  bool pressed = look == Look::pressed, off = look == Look::disabled;
  if (look == Look::hover) {
    roundRect(cr, 0, 0, w, h, r + 1);
    source(cr, 0xFFE27A, 0.45);
    cairo_fill(cr);
  }
  roundRect(cr, 1, 1, w - 2, h - 2, r);
  if (off)
    linear(cr, 0, 0, 0, h, {{0, 0xA8A8AE}, {1, 0x4A4A50}});
  else
    linear(cr, 0, 0, 0, h, {{0, look == Look::hover ? 0xFFF6C8 : kGoldLight}, {0.5, kGold}, {1, kGoldDark}});
  cairo_fill(cr);
  uint32_t face = off ? 0x3C3C44 : look == Look::hover ? 0xB0183E : pressed ? 0x4A0818 : 0x7E1030;
  uint32_t light = mix(face, 0xFFFFFF, 0.3), dark = mix(face, 0x000000, 0.5);
  roundRect(cr, 2.5, 2.5, w - 5, h - 5, r - 1.5);
  if (pressed)
    linear(cr, 0, 0, 0, h, {{0, dark}, {1, light}});
  else
    linear(cr, 0, 0, 0, h, {{0, light}, {0.55, face}, {1, dark}});
  cairo_fill(cr);
  if (!pressed) {
    roundRect(cr, 4, 3.5, w - 8, (h - 7) * 0.45, r - 3);
    cairo_set_source_rgba(cr, 1, 1, 1, off ? 0.05 : 0.14);
    cairo_fill(cr);
  }
  double down = pressed ? 1 : 0;
  uint32_t ink = off ? 0x9A9AA2 : look == Look::hover ? 0xFFFFFF : kCream;
  double textLeft = 0;
  if (b.icon != Icon::none) {
    source(cr, off ? 0x8A8A92 : kGoldLight);
    icon(cr, b.icon, 17, h / 2 + down, h * 0.58);
    textLeft = 24;
  }
  if (index == 11 || index == 12) {
    bool next = index == 12;
    source(cr, off ? 0x8A8A92 : kGoldLight);
    triangle(cr, next ? w - 12 : 12, h / 2 + down, h * 0.34, next);
    label(cr, b.caption, next ? (w - 10) / 2 + 2 : (w + 10) / 2 - 2, h / 2 + down, h * 0.36, w - 28, ink, ink,
          0x1A0008, 1.2);
    return;
  }
  label(cr, b.caption, textLeft + (w - textLeft) / 2, h / 2 + down, h * (index <= 2 ? 0.4 : 0.36),
        (w - textLeft) * 0.86, ink, ink, 0x1A0008, 1.2);
}

// The closed tab: a narrow velvet strip with a gold arrow that says it
// slides open.
void tab(cairo_t* cr) {
  body(cr, kTabWidth, kPanelHeight, 10);
  source(cr, kGoldLight);
  triangle(cr, kTabWidth / 2.0 + 1, 24, 12, false);
  source(cr, kGold, 0.6);
  cairo_rectangle(cr, 7, 42, kTabWidth - 12, 1.5);
  cairo_fill(cr);
}

// A tab icon stands on the tab's own velvet at its row, so that it covers
// what lies under it exactly.
void tabIcon(cairo_t* cr, int row, Icon kind, bool enabled) {
  cairo_save(cr);
  cairo_translate(cr, -kIconX, -kRowY[row]);
  tab(cr);
  cairo_restore(cr);
  source(cr, enabled ? kGoldLight : 0x77737A);
  icon(cr, kind, kIconWidth / 2.0, kIconHeight / 2.0, 15);
}

// The open drawer: the velvet body with the bankroll's caption and glass.
void drawer(cairo_t* cr) {
  body(cr, kPanelWidth, kPanelHeight, 14);
  label(cr, "BANKROLL", 98, 12, 8, 56, kGoldLight, kGold, 0x1A0008, 1);
  roundRect(cr, 38, 30, 104, 20, 5);
  linear(cr, 0, 30, 0, 50, {{0, 0x050103}, {1, 0x2A0814}});
  cairo_fill_preserve(cr);
  source(cr, kGold, 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A bankroll glyph: gold on nothing (the meter stands on the glass).
void bankrollGlyph(cairo_t* cr, char const* text, double w, double h) {
  label(cr, text, w / 2, h / 2, h * 0.72, w, kGoldLight, 0xF0B030, 0x2A1000, 1, Face::sansCondensed);
}

constexpr int kGlyphHeight = 13, kDigitWidth = 8, kMarkWidth = 4;

// The tile of the backdrop that fills what a machine in a smaller art
// leaves of the display beside the drawer: the drawer's dark velvet with a
// gold stud where its quilting crosses, seamless when repeated.
constexpr int kBackdropTile = 48;

void backdrop(cairo_t* cr) {
  constexpr double t = kBackdropTile, half = t / 2;
  source(cr, 0x1C0510);
  cairo_paint(cr);
  cairo_set_line_width(cr, 1);
  source(cr, 0x3A0C20);
  for (double d : {-t, 0.0, t}) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + t, t);
    cairo_move_to(cr, d + t, 0);
    cairo_line_to(cr, d, t);
  }
  cairo_stroke(cr);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {t, 0.0}, {0.0, t}, {t, t}, {half, half}}) {
    cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
    source(cr, kGoldDark);
    cairo_fill(cr);
  }
}

void mapPlate(cairo_t* cr) {
  roundRect(cr, 0, 0, kMapWidth, kMapHeight, 9);
  linear(cr, 0, 0, kMapWidth, 0, {{0, kGoldLight}, {0.5, kGold}, {1, kGoldDark}});
  cairo_fill(cr);
  roundRect(cr, 2.5, 2.5, kMapWidth - 5, kMapHeight - 5, 7);
  linear(cr, 0, 0, 0, kMapHeight, {{0, kVelvetTop}, {1, kVelvetBottom}});
  cairo_fill(cr);
  label(cr, "MAP", kMapWidth / 2.0, 12, 8, 30, kGoldLight, kGold, 0x1A0008, 1);
}

void mapButton(cairo_t* cr, int index, Look look) {
  static char const* const captions[6] = {"TOP", "MID", "", "LOW", "", ""};
  double w = kMapButtonWidth, h = kMapButtonHeight[index];
  bool pressed = look == Look::pressed, disabled = look == Look::disabled;
  roundRect(cr, 0, 0, w, h, std::min(5.0, h / 2));
  linear(cr, 0, 0, 0, h, {{0, look == Look::hover ? 0xFFF6C8 : disabled ? 0xA0A0A0 : kGoldLight},
                          {1, disabled ? 0x4A4A4A : kGoldDark}});
  cairo_fill(cr);
  uint32_t face = look == Look::hover ? 0xB0183E : pressed ? 0x4A0818 : disabled ? 0x505256 : 0x7E1030;
  if (h >= 9) {
    roundRect(cr, 1.5, 1.5, w - 3, h - 3, std::min(4.0, h / 2 - 1.5));
    linear(cr, 0, 0, 0, h, {{0, pressed ? mix(face, 0, 0.4) : mix(face, 0xFFFFFF, 0.3)}, {1, mix(face, 0, 0.4)}});
    cairo_fill(cr);
  }
  double down = pressed ? 0.5 : 0;
  uint32_t ink = look == Look::hover ? 0xFFFFFF : disabled ? 0x8E9094 : kCream;
  if (index == 4 || index == 5) {
    source(cr, ink);
    bool up = index == 4;
    cairo_move_to(cr, w / 2, up ? 2.5 + down : h - 2.5 + down);
    cairo_line_to(cr, w / 2 - 5, up ? h - 2.5 + down : 2.5 + down);
    cairo_line_to(cr, w / 2 + 5, up ? h - 2.5 + down : 2.5 + down);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (*captions[index]) {
    label(cr, captions[index], w / 2, h / 2 + down, 8, w - 6, ink, ink, 0x1A0008, 1);
  }
}

void add(qSh::qSuitCasePacker& packer, int w, int h, Paint const& paint) {
  qSh::qBitmap* b = drawBitmap(w, h, paint);
  packer.add(b);
  b->release();
}

}  // namespace

void writeNavigationArchives(std::string const& dataFolder) {
  std::filesystem::path folder(dataFolder);
  {
    qSh::qSuitCasePacker packer((folder / "navpanela.sui").string().c_str());
    add(packer, kTabWidth, kPanelHeight, tab);
    add(packer, kPanelWidth, kPanelHeight, drawer);
    for (bool enabled : {false, true})
      for (int k = 0; k < 9; ++k) {
        int row = k < 4 ? k : k <= 5 ? 4 : k - 1;  // both sound icons stand on the sound row
        add(packer, kIconWidth, kIconHeight, [&](cairo_t* cr) { tabIcon(cr, row, kTabIcons[k], enabled); });
      }
    for (Look look : {Look::disabled, Look::normal, Look::hover, Look::pressed})
      for (int i = 0; i < 13; ++i)
        add(packer, kButtons[i].width, kButtons[i].height, [&](cairo_t* cr) { button(cr, i, look); });
    for (char c = '0'; c <= '9'; ++c) {
      char text[2] = {c, 0};
      add(packer, kDigitWidth, kGlyphHeight, [&](cairo_t* cr) { bankrollGlyph(cr, text, kDigitWidth, kGlyphHeight); });
    }
    add(packer, kDigitWidth, kGlyphHeight, [](cairo_t* cr) { bankrollGlyph(cr, "$", kDigitWidth, kGlyphHeight); });
    for (char const* mark : {",", "."})
      add(packer, kMarkWidth, kGlyphHeight, [&](cairo_t* cr) {
        source(cr, kGoldLight);
        cairo_arc(cr, kMarkWidth / 2.0, kGlyphHeight - 2.5, 1.4, 0, 2 * M_PI);
        cairo_fill(cr);
        if (*mark == ',') {
          cairo_move_to(cr, kMarkWidth / 2.0 + 1.3, kGlyphHeight - 2.5);
          cairo_line_to(cr, kMarkWidth / 2.0 - 1.2, kGlyphHeight + 0.5);
          cairo_set_line_width(cr, 1.6);
          cairo_stroke(cr);
        }
      });
    add(packer, kBackdropTile, kBackdropTile, backdrop);
    packer.commit();
  }
  qSh::qSuitCasePacker packer((folder / "navmapa.sui").string().c_str());
  add(packer, kMapWidth, kMapHeight, mapPlate);
  // Normal, hover, pressed, and greyed while the machine fits the display.
  for (Look look : {Look::normal, Look::hover, Look::pressed, Look::disabled})
    for (int i = 0; i < 6; ++i)
      add(packer, kMapButtonWidth, kMapButtonHeight[i], [&](cairo_t* cr) { mapButton(cr, i, look); });
  packer.commit();
}

}  // namespace machineArt
