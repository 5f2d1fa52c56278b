/*
 * Paints the pictures of the small boxes and tells the caller where each one belongs. drawAll()
 * hands writePicture() a file path, a size and a painter, then stores the same path in a
 * "picture16" line under its archive and entry number. The splash and the banner have painters of
 * their own here; the buttons come from one table and share drawButton(). The painters work in
 * pixels on the cairo context they are given and keep no state between calls.
 */
#include "boxArt.h"

#include <tuple>

#include "slotsuiArt.h"

namespace boxArt {

namespace {

using namespace canvas;
using namespace slotsui;

// Only builds the path. Two pictures given the same name would share one file, so callers must
// keep names distinct.
std::string png(std::filesystem::path const& work, std::string const& name) {
  return (work / (name + ".png")).string();
}

// The house at night: a marquee of bulbs over three reels showing sevens,
// the house's name in gold, and a spray of light behind.
void drawSplash(cairo_t* cr, int w, int h) {
  roundRect(cr, 0, 0, w, h, 12);
  linear(cr, 0, 0, 0, h, {{0, 0x2A0636}, {1, 0x0C0214}});
  cairo_fill(cr);
  cairo_save(cr);
  // Filling used up the outline, so it is laid again as the clip. The clip keeps the rays and the
  // glow inside the rounded corners; the restore below lifts it for what follows.
  roundRect(cr, 0, 0, w, h, 12);
  cairo_clip(cr);
  // Rays start every 20 degrees (pi / 9), so 18 go once round, each about 8 degrees wide. Their
  // length w reaches past the corners: at 400 x 180 the farthest is about 223 pixels from the
  // centre.
  for (int ray = 0; ray < 18; ++ray) {
    double a0 = M_PI * ray / 9.0, a1 = a0 + M_PI / 22;
    cairo_move_to(cr, w / 2.0, h * 0.55);
    cairo_arc(cr, w / 2.0, h * 0.55, w, a0, a1);
    cairo_close_path(cr);
    source(cr, 0xFFD45A, 0.07);
    cairo_fill(cr);
  }
  glow(cr, w / 2.0, h * 0.55, w * 0.45, 0xFF8A2A, 0.35);
  cairo_restore(cr);
  // The bulbs round the edge.
  for (int i = 0; i < 26; ++i) {
    double t = i / 26.0;
    double x = 10 + t * (w - 20);
    // The braced list needs one element type, hence the conversion of h to double to match 8.0.
    for (double y : {8.0, double(h) - 8}) {
      glow(cr, x, y, 7, 0xFFE27A, i % 2 ? 0.9 : 0.55);
      cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
      source(cr, i % 2 ? 0xFFF6C8 : 0xE0A030);
      cairo_fill(cr);
    }
  }
  outlinedText(cr, "VANTREL", w / 2.0, 42, 40, 0xFFD45A, 0x3A1000, 3);
  centredText(cr, "S L O T S   &   C A S I N O", w / 2.0, 72, 13, 0xF4E6C0);
  // Three reels behind gold-rimmed glass.
  double rw = 78, rh = 78, gap = 12, x0 = (w - 3 * rw - 2 * gap) / 2, y0 = 88;
  // The rim is laid first and the reels cover its middle. At w = 400 the three reels span 258
  // pixels from x0 = 71, so the rim runs from 61 to 339.
  roundRect(cr, x0 - 10, y0 - 8, 3 * rw + 2 * gap + 20, rh + 16, 10);
  linear(cr, 0, y0 - 8, 0, y0 + rh + 8, {{0, 0xF6D36A}, {1, 0x8A5A10}});
  cairo_fill(cr);
  for (int r = 0; r < 3; ++r) {
    double x = x0 + r * (rw + gap);
    roundRect(cr, x, y0, rw, rh, 6);
    linear(cr, 0, y0, 0, y0 + rh, {{0, 0xD8D8D8}, {1, 0xFFFFFF}});
    cairo_fill(cr);
    // The fill before this cleared the path, so the reel's outline is needed again for the
    // shading.
    roundRect(cr, x, y0, rw, rh, 6);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, y0, 0, y0 + rh);
    // Black fading from 35 percent to nothing and back darkens the top and bottom 30 percent of
    // the reel, which makes it look round.
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(shade, 0.3, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.7, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    // The context holds its own reference to the pattern until another source is set; this gives
    // up ours, which would otherwise leak on every reel.
    cairo_pattern_destroy(shade);
    outlinedText(cr, "7", x + rw / 2, y0 + rh / 2, 58, 0xD01020, 0x400008, 2.5);
  }
  // The pay line across the sevens.
  cairo_move_to(cr, x0 - 6, y0 + rh / 2);
  // At w = 400 the line runs from 65 to 335, six pixels beyond the reels on both sides and still
  // within the rim.
  cairo_line_to(cr, x0 + 3 * rw + 2 * gap + 6, y0 + rh / 2);
  source(cr, 0xFFE060, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// The top ten's banner: the words in gold lights on wine red between two
// trophies, a row of bulbs above and below.
void drawTopTenBanner(cairo_t* cr, int w, int h) {
  roundRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
  linear(cr, 0, 0, 0, h, {{0, 0xF6D36A}, {0.5, 0xC8962E}, {1, 0x8A5A10}});
  cairo_fill(cr);
  // Drawn four pixels in from the edges over the gold plate, so a thin gold frame is left showing.
  roundRect(cr, 4, 4, w - 8, h - 8, 8);
  linear(cr, 0, 4, 0, h - 4, {{0, 0x9A1428}, {1, 0x3A040E}});
  cairo_fill(cr);
  glow(cr, w / 2.0, h / 2.0, w * 0.4, 0xFF8A4A, 0.35);
  int bulbs = 24;
  for (int i = 0; i < bulbs; ++i) {
    // Dividing by one less than the count puts the first bulb at 16 and the last at w - 16: at w =
    // 396 they run from 16 to 380, nearly 16 apart.
    double x = 16 + i * (w - 32.0) / (bulbs - 1);
    for (double y : {9.5, h - 9.5}) {
      glow(cr, x, y, 5, 0xFFE27A, i % 2 ? 0.8 : 0.45);
      cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
      source(cr, i % 2 ? 0xFFF6C8 : 0xE0A030);
      cairo_fill(cr);
    }
  }
  label(cr, "TOP TEN", w / 2.0, h / 2.0, h * 0.42, w * 0.6, 0xFFF2B0, 0xE0A030, 0x3A1000, 3, Face::serif);
  // The two places mirror each other about the middle, at about 51 and 345 for w = 396. Each glow
  // is painted before its trophy so that it lies behind it.
  for (double x : {w * 0.13, w * 0.87}) {
    glow(cr, x, h / 2.0, h * 0.5, 0xFFD860, 0.4);
    emoji(cr, "\U0001F3C6", x, h / 2.0, h * 0.55, h * 0.55);
  }
}

}  // namespace

std::map<std::string, std::map<int, std::string>> drawAll(std::filesystem::path const& work) {
  std::map<std::string, std::map<int, std::string>> archives;
  std::string splash = png(work, "aboutSplash");
  // The size appears twice, for the picture and for its painter, and both must agree or the
  // drawing will not fit the picture.
  writePicture(splash, 400, 180, [](cairo_t* cr) { drawSplash(cr, 400, 180); });
  archives["Reelfacea.sui"][0] = "picture16 " + splash;
  std::string banner = png(work, "topTenBanner");
  writePicture(banner, 396, 60, [](cairo_t* cr) { drawTopTenBanner(cr, 396, 60); });
  archives["slchata.sui"][3] = "picture16 " + banner;
  // (archive, entry, caption, look, width, height)
  for (auto [archive, entry, caption, look, w, h] :
       {std::tuple{"Reelfacea.sui", 4, "CREDITS", ButtonLook::hover, 130, 40},
        {"Reelfacea.sui", 5, "CREDITS", ButtonLook::normal, 130, 40},
        {"Reelfacea.sui", 6, "CLOSE", ButtonLook::hover, 130, 40},
        {"Reelfacea.sui", 7, "CLOSE", ButtonLook::normal, 130, 40},
        {"creditdlga.sui", 2, "CLOSE", ButtonLook::hover, 130, 40},
        {"creditdlga.sui", 3, "CLOSE", ButtonLook::normal, 130, 40},
        {"slchata.sui", 1, "SEND", ButtonLook::hover, 63, 26},
        {"slchata.sui", 2, "SEND", ButtonLook::normal, 63, 26}}) {
    // The archive is part of the name because entry numbers repeat between archives: entry 2 is
    // CLOSE in creditdlga.sui and SEND in slchata.sui.
    std::string file = png(work, std::string(archive) + "_" + std::to_string(entry));
    // Structured bindings are captured by initialisers, which every compiler takes.
    writePicture(file, w, h, [w = w, h = h, caption = caption, look = look](cairo_t* cr) {
      drawButton(cr, w, h, caption, 0x8A1020, look);
    });
    // Entries within an archive must be unique, since a repeated number would replace the earlier
    // line; the splash holds 0 and the banner 3 in theirs.
    archives[archive][entry] = "picture16 " + file;
  }
  return archives;
}

}  // namespace boxArt
