// lobbyart: draws the lobby window's pictures and writes its archives.
//
//   lobbyart FOLDER
//
// Writes into FOLDER: UIParts.SUI (labels, group and page buttons, the
// sixteen emoticons), BgTiles.sui (panel frame pieces, the window's
// background, logo and bars, the connecting pictures) and GameButtonsN.SUI
// (the game list's header button, divider and the plate of labelled game
// buttons). The entry numbers are the ones the lobby reads; entries it
// never reads hold one transparent pixel.

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "canvas.h"
#include "pictureFile.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qSuitCase.h"
#include "toolUsage.h"

namespace {

using suitcaseTool::Image;

constexpr uint32_t kGoldLight = 0xF8DA7A, kGold = 0xD9A93A, kGoldDark = 0x8C6416,
                   kWineDark = 0x2A0710, kCream = 0xFFF4D6, kInk = 0x3A1F04;

// The picture's pixels for the archive.
Image imageOf(canvas::Surface& picture) {
  Image out;
  out.width = uint32_t(picture.width());
  out.height = uint32_t(picture.height());
  out.hasAlpha = true;
  out.bgra = picture.straightBgra();
  return out;
}

// Sets the source only; the caller still fills or strokes. y0 and y1 are picture coordinates, not
// relative to the shape, so a band passes its own edges: gold(cr, 39, 42) is lightest at 39, plain
// gold at 40.5 and darkest at 42.
void gold(cairo_t* cr, double y0, double y1) {
  canvas::linear(cr, 0, y0, 0, y1, {{0, kGoldLight}, {0.5, kGold}, {1, kGoldDark}});
}

// Text centred in the box (or from its left edge plus pad when pad >= 0).
void text(cairo_t* cr, std::string const& s, double x, double y, double w, double h, double size, bool bold,
          double pad = -1) {
  // The font has to be chosen before measuring, since the extents depend on it. The colour is
  // whatever source the caller has set.
  canvas::selectFont(cr, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Centring goes by the inked width, so the bearing, the gap between the pen position and the
  // first ink, is taken off. With a pad the pen simply starts at x + pad.
  double tx = pad >= 0 ? x + pad : x + (w - e.width) / 2 - e.x_bearing;
  // y_bearing is negative for ink above the baseline. With y 0, h 20, height 9 and bearing -9, the
  // baseline lands at 5.5 + 9 = 14.5.
  double ty = y + (h - e.height) / 2 - e.y_bearing;
  cairo_move_to(cr, tx, ty);
  cairo_show_text(cr, s.c_str());
}

using drawing = std::function<Image()>;

// An archive of numbered pictures; the numbers not drawn hold one
// transparent pixel.
void writeArchive(std::filesystem::path const& file, int count, std::map<int, drawing> const& pictures) {
  // The packer is handed no entry number, so an entry's number is its place in the order of
  // adding. That is why gaps must be filled rather than skipped. A picture numbered count or
  // higher is never looked up and is silently left out, so count must be the highest number plus
  // one.
  qSh::qSuitCasePacker packer(file.string().c_str());
  for (int entry = 0; entry < count; ++entry) {
    Image image;
    auto found = pictures.find(entry);
    if (found != pictures.end()) {
      // The drawing runs only now, so one picture at a time is held here.
      image = found->second();
    } else {
      // Four zero bytes are one BGRA pixel with zero alpha.
      image.width = image.height = 1;
      image.bgra.assign(4, 0);
      image.hasAlpha = true;
    }
    qSh::qBitmap* bitmap = suitcaseTool::picture32(image);
    packer.add(bitmap);
    bitmap->release();
  }
  // Reached only when every entry was drawn and added; a drawing that throws leaves the function
  // before this.
  packer.commit();
}

// ------------------------------------------------------------ UIParts

// A label over a panel: a gold tab with rounded top corners.
Image label(std::string const& s) {
  // The 30 is the 14 of left pad given to text below plus about 16 on the right. The size 12
  // measured here must match the size drawn there, or the tab no longer fits its words.
  int width = int(canvas::textAdvance(s, 12) + 30);
  canvas::Surface c(width, 20);
  cairo_t* cr = c.cr();
  // The shape is 26 high on a picture of 20, so its round bottom corners and lower border fall
  // outside and the tab stands open on the panel. The half pixel offset puts the 1 wide border on
  // whole pixels.
  canvas::roundRect(cr, 0.5, 0.5, width - 1, 26, 7);
  gold(cr, 0, 20);
  cairo_fill_preserve(cr);
  canvas::source(cr, kGoldDark);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  canvas::source(cr, 0xFFFFFF, 0.35);
  cairo_rectangle(cr, 6, 2, width - 12, 1);
  cairo_fill(cr);
  canvas::source(cr, kInk);
  text(cr, s, 0, 1, width, 19, 12, true, 14);
  return imageOf(c);
}

// The four states of a button: normal, pressed, disabled, disabled and pressed.
Image groupButton(std::string const& s, int state) {
  // States 2 and 3 share the grey look and differ only in the text, which drops one pixel in the
  // odd, pressed states. Pressing an enabled button also turns its gradient dark side up.
  canvas::Surface c(150, 17);
  cairo_t* cr = c.cr();
  bool disabled = state >= 2, pressed = state % 2 == 1;
  canvas::roundRect(cr, 0.5, 0.5, 149, 16, 5);
  if (disabled) canvas::linear(cr, 0, 0, 0, 17, {{0, 0x5A5054}, {1, 0x3A3236}});
  else if (pressed) canvas::linear(cr, 0, 0, 0, 17, {{0, 0x3A0812}, {1, 0x8E1B2E}});
  else canvas::linear(cr, 0, 0, 0, 17, {{0, 0xA8263A}, {1, 0x5C0F1E}});
  cairo_fill_preserve(cr);
  canvas::source(cr, disabled ? 0x7A7074 : kGold);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  canvas::source(cr, disabled ? 0x9A9094 : kCream);
  text(cr, s, 0, pressed ? 1 : 0, 150, 17, 11, true);
  return imageOf(c);
}

// A page arrow across the game column: up or down.
Image pageButton(bool up, int state) {
  // Disabled wins over pressed and the arrow never moves, so states 2 and 3 come out alike.
  canvas::Surface c(171, 12);
  cairo_t* cr = c.cr();
  bool disabled = state >= 2, pressed = state % 2 == 1;
  canvas::roundRect(cr, 0.5, 0.5, 170, 11, 4);
  if (disabled) canvas::source(cr, 0x4A4044);
  else if (pressed) canvas::linear(cr, 0, 0, 0, 12, {{0, kGoldDark}, {1, kGoldLight}});
  else gold(cr, 0, 12);
  cairo_fill(cr);
  canvas::source(cr, disabled ? 0x8A8084 : kInk);
  // 85.5 is the middle of the 171 wide picture; the arrow spans 78.5 to 92.5, and 2.5 to 9.5
  // leaves the same margin above and below.
  double cx = 85.5, top = 2.5, bottom = 9.5;
  if (up) {
    cairo_move_to(cr, cx - 7, bottom);
    cairo_line_to(cr, cx + 7, bottom);
    cairo_line_to(cr, cx, top);
  } else {
    cairo_move_to(cr, cx - 7, top);
    cairo_line_to(cr, cx + 7, top);
    cairo_line_to(cr, cx, bottom);
  }
  cairo_close_path(cr);
  cairo_fill(cr);
  return imageOf(c);
}

// The sixteen emoticon faces, by picture number.
Image emoticon(int picture) {
  // The argument is the drawing's own number, not the archive entry; uiParts maps one to the
  // other. The face is built in layers: head, eyes, brows, mouth, halo, each over the last. A
  // number outside 0 to 15 would give a plain face with no mouth.
  canvas::Surface c(16, 16);
  cairo_t* cr = c.cr();
  bool angry = picture == 9, cool = picture == 13, angel = picture == 14, embarrassed = picture == 10;
  uint32_t face = angry ? 0xF2563A : embarrassed ? 0xFFB27A : 0xFFD83A;
  cairo_arc(cr, 8, 8.5, 7, 0, 2 * M_PI);
  // The small inner circle sits up and left of the face's centre, which puts the highlight there.
  // The outer radius 7.5 is the face's 7 plus half of its 1 wide outline.
  cairo_pattern_t* shade = cairo_pattern_create_radial(6, 6, 1, 8, 8.5, 7.5);
  canvas::Rgb light = canvas::rgbOf(0xFFFBE0), main = canvas::rgbOf(face);
  cairo_pattern_add_color_stop_rgb(shade, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(shade, 1, main.r, main.g, main.b);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so this drops only ours.
  cairo_pattern_destroy(shade);
  canvas::source(cr, 0x6A4A00);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  canvas::source(cr, 0x2A1A00);
  cairo_set_line_width(cr, 1.3);
  // Width and round caps stay in force for the later strokes; only the halo sets another width.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Eyes.
  if (cool) {
    canvas::source(cr, 0x101010);
    canvas::roundRect(cr, 3, 5, 4.5, 3, 1);
    canvas::roundRect(cr, 8.5, 5, 4.5, 3, 1);
    cairo_fill(cr);
    // The bridge runs from 7 to 9 and so overlaps both lenses, which end at 7.5 and begin at 8.5.
    cairo_rectangle(cr, 7, 5.5, 2, 1);
    cairo_fill(cr);
  } else if (picture == 8) {  // wink
    cairo_arc(cr, 5.5, 6.5, 1.1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 9.5, 6.5);
    cairo_line_to(cr, 12, 6.5);
    cairo_stroke(cr);
  } else if (picture == 7) {  // crying: closed eyes and a tear
    cairo_move_to(cr, 4, 6.5);
    cairo_line_to(cr, 6.5, 6.5);
    cairo_move_to(cr, 9.5, 6.5);
    cairo_line_to(cr, 12, 6.5);
    cairo_stroke(cr);
    canvas::source(cr, 0x3A8CFF);
    cairo_arc(cr, 11.5, 9.5, 1.3, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    // Picture 1 gets wider eyes to go with its open mouth.
    double r = picture == 1 ? 1.5 : 1.1;
    // Each eye is filled on its own: cairo joins an arc to a point left in the path with a line,
    // and a fill empties the path.
    cairo_arc(cr, 5.5, 6.5, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 10.5, 6.5, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  if (angry) {
    canvas::source(cr, 0x2A1A00);
    cairo_move_to(cr, 3.5, 3.5);
    cairo_line_to(cr, 7, 5);
    cairo_move_to(cr, 12.5, 3.5);
    cairo_line_to(cr, 9, 5);
    cairo_stroke(cr);
  }
  // Mouth.
  canvas::source(cr, 0x2A1A00);
  // The ink is set again just before this because the eyes may leave another colour, such as the
  // tear's blue. Pictures sharing a mouth are told apart by eyes, brows, skin or halo.
  switch (picture) {
    case 0: case 8: case 13: case 14:  // smile
      // Angles grow clockwise on screen since y points down, so 0.2 to 0.8 of pi runs through the
      // bottom of the circle, at y 12.5.
      cairo_arc(cr, 8, 8.5, 4, 0.2 * M_PI, 0.8 * M_PI);
      cairo_stroke(cr);
      break;
    case 1: case 9:  // open "o"
      cairo_arc(cr, 8, 11.5, 1.8, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case 2:  // money mouth
      canvas::source(cr, 0x1E8A3C);
      text(cr, "$", 4, 8, 8, 7, 8, true);
      break;
    case 3:  // undecided
      cairo_move_to(cr, 5, 12);
      cairo_line_to(cr, 11, 10.5);
      cairo_stroke(cr);
      break;
    case 4: case 7:  // sad
      // Going backwards between negative angles passes over the top of a circle centred below the
      // mouth, so the curve peaks at y 11 and its ends hang down.
      cairo_arc_negative(cr, 8, 15, 4, -0.2 * M_PI, -0.8 * M_PI);
      cairo_stroke(cr);
      break;
    case 5:  // kiss
      canvas::source(cr, 0xD81E4A);
      // The line cairo adds between the two arcs lies along y 11.5 both out and back, so it adds
      // no area to the fill.
      cairo_arc(cr, 7, 11.5, 1.2, 0, 2 * M_PI);
      cairo_arc(cr, 9, 11.5, 1.2, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case 6:  // foot in mouth
      cairo_move_to(cr, 5, 11);
      cairo_line_to(cr, 11, 11);
      cairo_stroke(cr);
      canvas::source(cr, 0x8C5A2A);
      // Drawn after the mouth line so that it covers its right end.
      canvas::roundRect(cr, 9, 10, 5, 3, 1.2);
      cairo_fill(cr);
      break;
    case 10:  // embarrassed
      cairo_move_to(cr, 5, 11.5);
      cairo_line_to(cr, 11, 11.5);
      cairo_stroke(cr);
      canvas::source(cr, 0xE8405A, 0.6);
      cairo_arc(cr, 3.8, 9.5, 1.5, 0, 2 * M_PI);
      cairo_arc(cr, 12.2, 9.5, 1.5, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case 11:  // sealed lips
      cairo_move_to(cr, 5, 11.5);
      cairo_line_to(cr, 11, 11.5);
      for (double x : {6.0, 8.0, 10.0}) {
        cairo_move_to(cr, x, 10.3);
        cairo_line_to(cr, x, 12.7);
      }
      cairo_stroke(cr);
      break;
    case 12:  // tongue
      cairo_move_to(cr, 5, 10.5);
      cairo_line_to(cr, 11, 10.5);
      cairo_stroke(cr);
      canvas::source(cr, 0xE8405A);
      cairo_arc(cr, 9, 11.5, 1.8, 0, M_PI);
      cairo_fill(cr);
      break;
    case 15:  // big grin
      cairo_move_to(cr, 4, 9.5);
      cairo_line_to(cr, 12, 9.5);
      // The arc starts at (12, 9.5), just where the line ended, and returns to (4, 9.5), so the
      // shape closes without a stray edge.
      cairo_arc(cr, 8, 9.5, 4, 0, M_PI);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    default:
      break;
  }
  if (angel) {
    canvas::source(cr, 0xFFE066);
    cairo_set_line_width(cr, 1.2);
    // Scaling y by 0.35 flattens the circle into an ellipse; dividing 2.5 by 0.35 keeps its centre
    // at y 2.5. The path survives the restore, and stroking after it keeps the line equally thick
    // all round.
    cairo_save(cr);
    cairo_scale(cr, 1, 0.35);
    cairo_arc(cr, 8, 2.5 / 0.35, 4.5, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  return imageOf(c);
}

// Only collects closures by entry number; nothing is drawn until writeArchive calls them. Giving a
// number twice would silently replace the earlier picture.
std::map<int, drawing> uiParts() {
  std::map<int, drawing> parts;
  char const* labels[] = {"Groups", "Lobby Chat", "Games", "Group Chat", "Group message", "Your message"};
  // Captured by value, because the closures run after this function and its locals are gone.
  for (int n = 0; n < 6; ++n) parts[n] = [s = std::string(labels[n])] { return label(s); };
  parts[45] = [] { return label("Players"); };
  for (int state = 0; state < 4; ++state) {
    // Up takes entries 13 to 16 and down takes 17 to 20, in state order.
    parts[13 + state] = [state] { return pageButton(true, state); };
    parts[17 + state] = [state] { return pageButton(false, state); };
  }
  // Four entries per button from 27 on: "Leave group" (b = 2) pressed (state 1) is 27 + 8 + 1 =
  // 36, and the last is 42.
  char const* groupButtons[] = {"Create group", "Join group", "Leave group", "Group members"};
  for (int b = 0; b < 4; ++b)
    for (int state = 0; state < 4; ++state)
      parts[27 + 4 * b + state] = [s = std::string(groupButtons[b]), state] { return groupButton(s, state); };
  // Indexed by emoticon number: 0 goes to entry 50, 1 to 8 go to 58 to 65, and 9 to 15 go to 51 to
  // 57. This is the order of 1 to 16 sorted as text, so the angry face, 9, is entry 51.
  constexpr int kEntries[16] = {50, 58, 59, 60, 61, 62, 63, 64, 65, 51, 52, 53, 54, 55, 56, 57};
  for (int p = 0; p < 16; ++p) parts[kEntries[p]] = [p] { return emoticon(p); };
  return parts;
}

// ------------------------------------------------------------ BgTiles

Image solidGradient(int w, int h, std::function<void(cairo_t*)> paint) {
  // The rectangle is already the current path when paint runs, so paint should only set a source;
  // anything it added to the path would be filled too.
  canvas::Surface c(w, h);
  cairo_rectangle(c.cr(), 0, 0, w, h);
  paint(c.cr());
  cairo_fill(c.cr());
  return imageOf(c);
}

// The felt of the window: deep wine with a faint diamond lattice.
Image background() {
  // The diamond's corners touch the middle of each edge, so copies laid side by side join into an
  // unbroken lattice.
  canvas::Surface c(48, 48);
  cairo_t* cr = c.cr();
  canvas::source(cr, kWineDark);
  cairo_paint(cr);
  canvas::source(cr, 0x3A0C18);
  cairo_move_to(cr, 24, 0);
  cairo_line_to(cr, 48, 24);
  cairo_line_to(cr, 24, 48);
  cairo_line_to(cr, 0, 24);
  cairo_close_path(cr);
  cairo_fill(cr);
  canvas::source(cr, kGoldDark, 0.18);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 24, 0.5);
  cairo_line_to(cr, 47.5, 24);
  cairo_line_to(cr, 24, 47.5);
  cairo_line_to(cr, 0.5, 24);
  cairo_close_path(cr);
  cairo_stroke(cr);
  return imageOf(c);
}

// Shared by the three top pieces, which are all 42 high, so they meet without a visible step. The
// darkest tone is reached at 0.85 * 42 = 35.7, above the gold line that starts at 39.
void topBarPaint(cairo_t* cr, int h) {
  canvas::linear(cr, 0, 0, 0, h, {{0, 0x4A0C1A}, {0.85, 0x1E040A}, {1, 0x1E040A}});
}

Image topLeft() {
  canvas::Surface c(400, 42);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 400, 42);
  topBarPaint(cr, 42);
  cairo_fill(cr);
  gold(cr, 39, 42);
  cairo_rectangle(cr, 0, 39, 400, 3);
  cairo_fill(cr);
  canvas::source(cr, kGold, 0.9);
  // UTF-8 for spade, heart, diamond and club, centred between x 180 and 380.
  text(cr, "\xE2\x99\xA0  \xE2\x99\xA5  \xE2\x99\xA6  \xE2\x99\xA3", 180, 4, 200, 32, 15, false);
  return imageOf(c);
}

Image topEnd() {
  canvas::Surface c(40, 42);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 40, 42);
  topBarPaint(cr, 42);
  cairo_fill(cr);
  gold(cr, 39, 42);
  cairo_rectangle(cr, 0, 39, 40, 3);
  cairo_fill(cr);
  canvas::source(cr, kGold);
  cairo_arc(cr, 20, 20, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  // The smaller dark disc over the gold one leaves a ring.
  canvas::source(cr, kWineDark);
  cairo_arc(cr, 20, 20, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  return imageOf(c);
}

Image topFiller() {
  // Nothing varies across its width, so it can be repeated sideways to any length.
  canvas::Surface c(8, 42);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 8, 42);
  topBarPaint(cr, 42);
  cairo_fill(cr);
  gold(cr, 39, 42);
  cairo_rectangle(cr, 0, 39, 8, 3);
  cairo_fill(cr);
  return imageOf(c);
}

Image logo() {
  canvas::Surface c(160, 36);
  cairo_t* cr = c.cr();
  canvas::source(cr, 0x000000, 0.6);
  // The shadow: the same box shifted by 2 both ways, drawn first so the gold letters lie over it.
  text(cr, "KESTOVAR", 2, 2, 160, 26, 24, true);
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  gold(cr, 4, 28);
  text(cr, "KESTOVAR", 0, 0, 160, 26, 24, true);
  canvas::source(cr, kCream, 0.85);
  text(cr, "C A S I N O   L O B B Y", 0, 25, 160, 10, 7.5, false);
  return imageOf(c);
}

Image bottomBar() {
  // The top bar's colours turned round, with the gold line on the upper edge.
  canvas::Surface c(8, 26);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 8, 26);
  canvas::linear(cr, 0, 0, 0, 26, {{0, 0x1E040A}, {1, 0x4A0C1A}});
  cairo_fill(cr);
  gold(cr, 0, 2);
  cairo_rectangle(cr, 0, 0, 8, 2);
  cairo_fill(cr);
  return imageOf(c);
}

Image notice(std::string const& s) {
  canvas::Surface c(300, 60);
  cairo_t* cr = c.cr();
  // Inset by 1 so that the 2 wide border reaches exactly to the picture's edge.
  canvas::roundRect(cr, 1, 1, 298, 58, 10);
  canvas::source(cr, kWineDark, 0.92);
  cairo_fill_preserve(cr);
  canvas::source(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  canvas::source(cr, kCream);
  text(cr, s, 0, 0, 300, 60, 16, true);
  return imageOf(c);
}

// Entries 0, 2 and 3 are not set here and so get the transparent pixel.
std::map<int, drawing> bgTiles() {
  std::map<int, drawing> tiles;
  tiles[1] = [] { return notice("Connecting..."); };
  tiles[4] = [] { return notice("Logging in..."); };
  tiles[5] = [] {
    return solidGradient(8, 8, [](cairo_t* cr) { canvas::linear(cr, 0, 0, 0, 8, {{0, kGold}, {1, kGoldDark}}); });
  };
  tiles[6] = [] { return solidGradient(3, 8, [](cairo_t* cr) { canvas::source(cr, kGoldDark); }); };
  tiles[7] = [] { return solidGradient(3, 3, [](cairo_t* cr) { canvas::source(cr, kGoldDark); }); };
  tiles[8] = [] { return solidGradient(8, 3, [](cairo_t* cr) { canvas::source(cr, kGoldDark); }); };
  tiles[9] = [] { return solidGradient(3, 3, [](cairo_t* cr) { canvas::source(cr, kGoldDark); }); };
  tiles[10] = [] { return solidGradient(3, 8, [](cairo_t* cr) { canvas::source(cr, kGoldDark); }); };
  tiles[11] = background;
  tiles[12] = logo;
  tiles[13] = bottomBar;
  tiles[14] = topLeft;
  tiles[15] = topEnd;
  tiles[16] = topFiller;
  tiles[17] = [] {
    return solidGradient(4, 8, [](cairo_t* cr) { canvas::linear(cr, 0, 0, 0, 8, {{0, kGoldLight}, {1, kGold}}); });
  };
  return tiles;
}

// ------------------------------------------------------------ GameButtonsN

// The header of the slot machines: a gold plate with a seven at each end.
// Its lower part is clear: the first game of the open group moves up into it.
Image headerButton(int state) {
  // Three states here, not the four of the other buttons: normal, pressed, disabled. The plate
  // with its border ends at y 25.75, which leaves the rows below it clear.
  canvas::Surface c(160, 44);
  cairo_t* cr = c.cr();
  canvas::roundRect(cr, 1, 1, 158, 24, 8);
  if (state == 1) canvas::linear(cr, 0, 0, 0, 26, {{0, kGoldDark}, {0.5, kGold}, {1, kGoldLight}});
  else if (state == 2) canvas::linear(cr, 0, 0, 0, 26, {{0, 0x8A8084}, {1, 0x4A4044}});
  else canvas::linear(cr, 0, 0, 0, 26, {{0, kGoldLight}, {0.45, kGold}, {1, kGoldDark}});
  cairo_fill_preserve(cr);
  canvas::source(cr, 0x5A3A06);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  canvas::source(cr, 0xC0182C);
  // The two boxes, 6 to 28 and 132 to 154, mirror each other about the middle at 80. The sevens
  // keep their place and colour in each state; only the title drops when pressed.
  text(cr, "7", 6, 1, 22, 24, 17, true);
  text(cr, "7", 132, 1, 22, 24, 17, true);
  canvas::source(cr, kInk);
  text(cr, "SLOT MACHINES", 0, state == 1 ? 2 : 1, 160, 24, 12, true);
  return imageOf(c);
}

Image divider() {
  canvas::Surface c(160, 6);
  cairo_t* cr = c.cr();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 160, 0);
  canvas::Rgb g = canvas::rgbOf(kGold);
  // The same gold at each stop with only the alpha changing, so the line fades out at both ends
  // without shifting in colour; at x 40 it is half opaque.
  cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.5, g.r, g.g, g.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 2, 160, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  return imageOf(c);
}

// The plate of a labelled game button; the lobby writes the game's name on it.
Image plate() {
  canvas::Surface c(150, 30);
  cairo_t* cr = c.cr();
  canvas::roundRect(cr, 1, 1, 148, 28, 7);
  canvas::linear(cr, 0, 0, 0, 30, {{0, 0xFFFBEA}, {0.5, 0xF3DDA0}, {1, 0xC99A3C}});
  cairo_fill_preserve(cr);
  canvas::source(cr, kGoldDark);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  canvas::source(cr, 0xC0182C);
  cairo_arc(cr, 12, 15, 3.5, 0, 2 * M_PI);
  cairo_fill(cr);
  return imageOf(c);
}

// Fills 0 to 2, 27 and 29; the other numbers below 30 become transparent pixels.
std::map<int, drawing> gameButtons() {
  std::map<int, drawing> buttons;
  for (int state = 0; state < 3; ++state) buttons[state] = [state] { return headerButton(state); };
  buttons[27] = divider;
  buttons[29] = plate;
  return buttons;
}

}  // namespace

// Declared outside the unnamed namespace, since inside it the name would mean a function private
// to this file and would not link to the one in splash.cpp.
void writeSplash(std::filesystem::path const& folder);  // splash.cpp

int main(int argc, char** argv) {
  constexpr char const* kUsage = "usage: lobbyart FOLDER\n";
  // Help is looked for first, so asking for it is not refused over the argument count.
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  if (argc != 2 || toolUsage::hasUnknownOption(argc, argv)) return toolUsage::refuse(kUsage);
  try {
    // The final 0 keeps a value already in the environment, so a caller can still choose another.
    // It is set before the library is started.
    setenv("KESTOVAR_BACKEND", "headless", 0);
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, true);
    std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    // Creates missing parent folders as well, and an existing folder is no error.
    std::filesystem::create_directories(folder);
    // Each count is the highest number in its map plus one: 65, 17 and 29. Adding a higher entry
    // means raising the count here too.
    writeArchive(folder / "UIParts.SUI", 66, uiParts());
    writeArchive(folder / "BgTiles.sui", 18, bgTiles());
    writeArchive(folder / "GameButtonsN.SUI", 30, gameButtons());
    writeSplash(folder);
    qSh::qApp::app->internalTerminate();
    qSh::qApp::internalTermQShell();
  } catch (std::exception const& e) {
    std::cerr << "lobbyart: " << e.what() << "\n";
    // Archives finished before the failure stay in the folder; nothing here removes them.
    return 1;
  } catch (qSh::qError const& e) {
    std::cerr << "lobbyart: " << e.getMessage() << "\n";
    return 1;
  }
  return 0;
}
