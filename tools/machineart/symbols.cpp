#include "symbols.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "painter.h"

namespace machineArt {

namespace {

enum class Look { emoji, bar, seven, wild, scatter };

struct Symbol {
  Look look;
  char const* glyph;  // the emoji, or the lettering
  int bars;           // bars of a BAR symbol
};

// Bit k of a symbol value: fruit for the low pays, bells, bars and sevens
// above them, gems, stars and the specials after.
constexpr Symbol kSymbols[32] = {
    {Look::emoji, "\U0001F352", 0},  // 0 cherries
    {Look::emoji, "\U0001F34B", 0},  // 1 lemon
    {Look::emoji, "\U0001F34A", 0},  // 2 orange
    {Look::emoji, "\U0001F351", 0},  // 3 peach
    {Look::emoji, "\U0001F347", 0},  // 4 grapes
    {Look::emoji, "\U0001F349", 0},  // 5 watermelon
    {Look::emoji, "\U0001F514", 0},  // 6 bell
    {Look::bar, "BAR", 1},           // 7
    {Look::bar, "BAR", 2},           // 8
    {Look::bar, "BAR", 3},           // 9
    {Look::seven, "7", 0},           // 10
    {Look::emoji, "\U0001F48E", 0},  // 11 diamond
    {Look::emoji, "\u2B50", 0},      // 12 star
    {Look::wild, "WILD", 0},         // 13
    {Look::emoji, "\U0001F340", 0},  // 14 four-leaf clover
    {Look::emoji, "\U0001F451", 0},  // 15 crown
    {Look::emoji, "\U0001F4B0", 0},  // 16 money bag
    {Look::scatter, "BONUS", 0},     // 17
    {Look::emoji, "\U0001F353", 0},  // 18 strawberry
    {Look::emoji, "\U0001F34D", 0},  // 19 pineapple
    {Look::emoji, "\U0001F496", 0},  // 20 sparkling heart
    {Look::emoji, "\U0001F308", 0},  // 21 rainbow
    {Look::emoji, "\U0001F3B2", 0},  // 22 die
    {Look::emoji, "\U0001F3C6", 0},  // 23 trophy
    {Look::emoji, "\U0001FA99", 0},  // 24 coin
    {Look::emoji, "\U0001F680", 0},  // 25 rocket
    {Look::emoji, "\U0001F525", 0},  // 26 fire
    {Look::emoji, "\u26A1", 0},      // 27 lightning
    {Look::emoji, "\U0001F36C", 0},  // 28 (the blank's bit; a blank shows no picture)
    {Look::scatter, "FREE", 0},      // 29
    {Look::emoji, "\U0001F34E", 0},  // 30 apple
    {Look::emoji, "\U0001F511", 0},  // 31 key
};

void barSymbol(cairo_t* cr, int bars, double w, double h) {
  double s = std::min(w / 1.5, h);
  double plateW = s * 1.4, plateH = s * 0.78 / std::max(1, bars) * (bars == 1 ? 0.62 : 0.92);
  double gap = s * 0.05;
  double total = bars * plateH + (bars - 1) * gap;
  double top = (h - total) / 2;
  for (int i = 0; i < bars; ++i) {
    double y = top + i * (plateH + gap), x = (w - plateW) / 2;
    roundRect(cr, x, y, plateW, plateH, plateH * 0.22);
    linear(cr, 0, y, 0, y + plateH, {{0, 0x3A3A3A}, {0.45, 0x0A0A0A}, {1, 0x202020}});
    cairo_fill_preserve(cr);
    linear(cr, 0, y, 0, y + plateH, {{0, 0xFFF3B0}, {0.5, 0xE0A820}, {1, 0x8A5A00}});
    cairo_set_line_width(cr, std::max(1.0, plateH * 0.09));
    cairo_stroke(cr);
    label(cr, "BAR", w / 2, y + plateH / 2, plateH * 0.62, plateW * 0.8, 0xFFFFFF, 0xC8D8FF, 0x000000, 0);
  }
}

void sevenSymbol(cairo_t* cr, double w, double h) {
  double s = std::min(w, h);
  label(cr, "7", w / 2, h / 2, s * 0.86, w * 0.9, 0xFF6A5A, 0xB00018, 0xFFE680, s * 0.07, Face::serif);
}

void badgeSymbol(cairo_t* cr, char const* text, double w, double h, uint32_t light, uint32_t dark) {
  double s = std::min(w / 1.4, h);
  double bw = s * 1.32, bh = s * 0.8, x = (w - bw) / 2, y = (h - bh) / 2;
  // A burst behind the plate.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  for (int i = 0; i < 16; ++i) {
    double a = i * M_PI / 8;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, s * 0.55 * std::cos(a - 0.12), s * 0.55 * std::sin(a - 0.12));
    cairo_line_to(cr, s * 0.55 * std::cos(a + 0.12), s * 0.55 * std::sin(a + 0.12));
    cairo_close_path(cr);
  }
  radial(cr, 0, 0, 0, s * 0.55, {{0, 0xFFFFFF}, {1, light}}, 0.9);
  cairo_fill(cr);
  cairo_restore(cr);
  roundRect(cr, x, y + bh * 0.12, bw, bh * 0.76, bh * 0.25);
  linear(cr, 0, y, 0, y + bh, {{0, light}, {1, dark}});
  cairo_fill_preserve(cr);
  source(cr, 0xFFF4C0);
  cairo_set_line_width(cr, std::max(1.0, s * 0.04));
  cairo_stroke(cr);
  label(cr, text, w / 2, h / 2, bh * 0.36, bw * 0.86, 0xFFFFFF, 0xFFE9A0, 0x300010, std::max(1.0, s * 0.04));
}

void drawOneSymbol(cairo_t* cr, int bit, double w, double h) {
  Symbol const& s = kSymbols[bit];
  double size = std::min(w * 0.9, h * 0.9);
  switch (s.look) {
    case Look::emoji: emoji(cr, s.glyph, w / 2, h / 2, size, size); break;
    case Look::bar: barSymbol(cr, s.bars, w, h * 0.92); break;
    case Look::seven: sevenSymbol(cr, w, h); break;
    case Look::wild: badgeSymbol(cr, s.glyph, w, h, 0x7E57C2, 0x311B92); break;
    case Look::scatter: badgeSymbol(cr, s.glyph, w, h, 0xFF7043, 0xB71C1C); break;
  }
}

}  // namespace

void drawSymbol(cairo_t* cr, uint32_t symbolBits, double w, double h) {
  int bits = std::popcount(symbolBits);
  if (bits == 1) return drawOneSymbol(cr, std::countr_zero(symbolBits), w, h);
  // A symbol of several bits counts as each of them: each drawn smaller,
  // from the lowest bit's at the top left down to the highest's at the
  // bottom right.
  constexpr double kShare = 0.62;
  for (int i = 0; symbolBits != 0; ++i, symbolBits &= symbolBits - 1) {
    double along = (1 - kShare) * i / (bits - 1);
    cairo_save(cr);
    cairo_translate(cr, w * along, h * along);
    cairo_scale(cr, kShare, kShare);
    drawOneSymbol(cr, std::countr_zero(symbolBits), w, h);
    cairo_restore(cr);
  }
}

}  // namespace machineArt
