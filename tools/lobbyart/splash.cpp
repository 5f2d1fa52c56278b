// The lobby's splash: the casino's marquee, shown while the lobby starts.
// It is an animation stream ("Lobby/kestovarSplashComp.QSA") of a painted
// sign whose frame of light bulbs chases round for seven seconds. Every
// frame shows the sign with its bulbs unlit, and over it the lit bulbs of
// one step of the chase: four strips along the sign's edges, clear between
// the bulbs, one set per step taking turns.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "animWriter.h"
#include "canvas.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kChaseSteps = 3;
constexpr uint32_t kFrameMs = 300, kShownMs = 7200;
constexpr double kBulbInset = 14, kBulbSpacing = 24, kBulbRadius = 4.5, kBulbGlow = kBulbRadius * 3.2;

constexpr uint32_t kGoldLight = 0xFFE9A0, kGold = 0xD9A93A, kGoldDark = 0x7A5410, kWine = 0x6E1226,
                   kWineDark = 0x22050C, kCream = 0xFFF4D6, kFelt = 0x0F4A2C;

struct point {
  double x, y;
};

// The bulbs' centres, clockwise round the sign's border.
std::vector<point> bulbs() {
  std::vector<point> out;
  double left = kBulbInset, top = kBulbInset, right = kWidth - kBulbInset, bottom = kHeight - kBulbInset;
  int across = int(std::lround((right - left) / kBulbSpacing)), down = int(std::lround((bottom - top) / kBulbSpacing));
  for (int i = 0; i < across; ++i) out.push_back({left + (right - left) * i / across, top});
  for (int i = 0; i < down; ++i) out.push_back({right, top + (bottom - top) * i / down});
  for (int i = 0; i < across; ++i) out.push_back({right - (right - left) * i / across, bottom});
  for (int i = 0; i < down; ++i) out.push_back({left, bottom - (bottom - top) * i / down});
  return out;
}

// One reel window showing a red seven.
void reelWindow(cairo_t* cr, double x, double y) {
  canvas::roundRect(cr, x - 3, y - 3, 76, 76, 10);
  canvas::linear(cr, 0, y - 3, 0, y + 73, {{0, kGoldLight}, {0.5, kGold}, {1, kGoldDark}});
  cairo_fill(cr);
  canvas::roundRect(cr, x, y, 70, 70, 8);
  canvas::linear(cr, 0, y, 0, y + 70, {{0, 0xD8D2C4}, {0.18, 0xFFFFFF}, {0.82, 0xFFFFFF}, {1, 0xC8C0B0}});
  cairo_fill(cr);
  canvas::label(cr, "7", x + 35, y + 36, 54, 50, 0xFF5A4A, 0xB0001A, 0x3A0008, 3, canvas::Face::serif);
}

// The sign without its bulbs: wine velvet, a gold frame, the name in
// gold, three reels showing sevens, and the line below them.
void paintSign(cairo_t* cr) {
  canvas::radial(cr, kWidth / 2.0, kHeight * 0.42, 20, kWidth * 0.62, {{0, kWine}, {1, kWineDark}});
  cairo_paint(cr);
  // The frame the bulbs sit on, and a thin gold line inside it.
  canvas::roundRect(cr, 4, 4, kWidth - 8, kHeight - 8, 16);
  cairo_set_line_width(cr, 12);
  canvas::linear(cr, 0, 0, 0, kHeight, {{0, kGoldLight}, {0.5, kGoldDark}, {1, kGold}});
  cairo_stroke(cr);
  canvas::roundRect(cr, 26, 26, kWidth - 52, kHeight - 52, 10);
  cairo_set_line_width(cr, 2);
  canvas::source(cr, kGold);
  cairo_stroke(cr);
  // A soft light behind the name.
  canvas::glow(cr, kWidth / 2.0, 84, 170, 0xFFB030, 0.35);
  canvas::label(cr, "KESTOVAR", kWidth / 2.0, 80, 58, kWidth - 90, 0xFFF6C8, 0xD9972A, 0x3A1404, 4,
                canvas::Face::serif);
  canvas::centredText(cr, "\u2605  C A S I N O  \u2605", kWidth / 2.0, 124, 17, kCream);
  // The felt under the reels.
  canvas::roundRect(cr, 92, 144, kWidth - 184, 96, 12);
  canvas::linear(cr, 0, 144, 0, 240, {{0, 0x1C6B42}, {1, kFelt}});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  canvas::source(cr, kGoldDark);
  cairo_stroke(cr);
  for (int reel = 0; reel < 3; ++reel) reelWindow(cr, 128 + reel * 84, 157);
  canvas::centredText(cr, "Vantrel Slots  \u2022  Corvane Gaming  \u2022  and more", kWidth / 2.0, 262, 14, kGoldLight);
  canvas::centredText(cr, "Click or press a key to go on", kWidth / 2.0, 287, 11, 0xC9A98A, false);
}

// Every bulb unlit.
void paintUnlitBulbs(cairo_t* cr) {
  for (point p : bulbs()) {
    cairo_arc(cr, p.x, p.y, kBulbRadius, 0, 2 * M_PI);
    canvas::radial(cr, p.x - 1, p.y - 1, 0.5, kBulbRadius, {{0, 0xB08A50}, {1, 0x5A3A12}});
    cairo_fill(cr);
  }
}

// The lit bulbs of one step of the chase, each in its glow: every third
// bulb, moving on a bulb each step.
void paintLitBulbs(cairo_t* cr, int step) {
  std::vector<point> all = bulbs();
  for (std::size_t i = step; i < all.size(); i += kChaseSteps) {
    point p = all[i];
    canvas::glow(cr, p.x, p.y, kBulbGlow, 0xFFD860, 0.55);
    cairo_arc(cr, p.x, p.y, kBulbRadius, 0, 2 * M_PI);
    canvas::radial(cr, p.x - 1.2, p.y - 1.2, 0.5, kBulbRadius, {{0, 0xFFFFFF}, {0.45, 0xFFF1A8}, {1, 0xF2B230}});
    cairo_fill(cr);
  }
}

// The strips along the sign's edges that hold the bulbs and their glows:
// top, right, bottom, left.
struct strip {
  int x, y, width, height;
};
constexpr int kStrip = int(kBulbInset + kBulbGlow) + 1;
constexpr strip kStrips[] = {{0, 0, kWidth, kStrip},
                             {kWidth - kStrip, kStrip, kStrip, kHeight - 2 * kStrip},
                             {0, kHeight - kStrip, kWidth, kStrip},
                             {0, kStrip, kStrip, kHeight - 2 * kStrip}};

animWriter::picture pictureOf(canvas::Surface& surface, animWriter::pixelKind kind, int x = 0, int y = 0) {
  animWriter::picture out;
  out.x = uint16_t(x);
  out.y = uint16_t(y);
  out.kind = kind;
  out.width = uint32_t(surface.width());
  out.height = uint32_t(surface.height());
  out.bgra = surface.straightBgra();
  out.alpha = kind == animWriter::argb32;
  return out;
}

// The lit bulbs of one step, as the four strips, clear between the bulbs.
std::vector<animWriter::picture> litStrips(int step) {
  std::vector<animWriter::picture> out;
  for (strip const& s : kStrips) {
    canvas::Surface picture(s.width, s.height);
    cairo_translate(picture.cr(), -s.x, -s.y);
    paintLitBulbs(picture.cr(), step);
    out.push_back(pictureOf(picture, animWriter::argb32, s.x, s.y));
  }
  return out;
}

}  // namespace

void writeSplash(std::filesystem::path const& folder) {
  canvas::Surface sign(kWidth, kHeight);
  paintSign(sign.cr());
  paintUnlitBulbs(sign.cr());
  animWriter::picture background = pictureOf(sign, animWriter::jpeg);
  std::vector<std::vector<animWriter::picture>> chase;
  for (int step = 0; step < kChaseSteps; ++step) chase.push_back(litStrips(step));
  animWriter::stream animation;
  animation.frameTime = kFrameMs;
  animation.width = kWidth;
  animation.height = kHeight;
  // A frame replaces every picture of the stream, so each carries the sign.
  for (uint32_t n = 0; n < kShownMs / kFrameMs; ++n) {
    animWriter::frame frame{std::nullopt, {background}};
    std::vector<animWriter::picture> const& lit = chase[n % kChaseSteps];
    frame.images.insert(frame.images.end(), lit.begin(), lit.end());
    animation.frames.push_back(frame);
  }
  animWriter::Bytes bytes = animWriter::streamBytes(animation);
  std::ofstream out(folder / "kestovarSplashComp.QSA", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write the splash into " + folder.string());
}
