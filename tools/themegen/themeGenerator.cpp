// Draws a composite theme archive from its description. Shapes are drawn
// on a floating-point canvas from signed distances (rounded rectangles,
// circles, strokes, triangles), so edges are smooth at any size; each
// control's whole look is drawn once and cut into the pieces the theme
// stretches or tiles.

#include "themeGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "qBitmap.h"
#include "qCompTheme.h"
#include "qError.h"
#include "qFont.h"
#include "qSuitCase.h"

using namespace qSh;

namespace themegen {
namespace {

// ------------------------------------------------------------ description

struct rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

rgba fromARGB(uint32_t v) {
  return {float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f, float(v & 0xFF) / 255.f,
          float(v >> 24) / 255.f};
}

struct gradient {
  rgba top, bottom;
};

struct description {
  std::map<std::string, rgba> colours;
  std::map<std::string, gradient> gradients;
  std::map<std::string, int> numbers;

  rgba colour(std::string const& name) const { return colours.at(name); }
  gradient ramp(std::string const& name) const { return gradients.at(name); }
  int number(std::string const& name) const { return numbers.at(name); }
};

// The settings with their defaults: a light, flat look with a blue accent.
description defaults() {
  description d;
  auto c = [&](char const* name, uint32_t v) { d.colours[name] = fromARGB(v); };
  auto g = [&](char const* name, uint32_t top, uint32_t bottom) { d.gradients[name] = {fromARGB(top), fromARGB(bottom)}; };
  c("window", 0xFFF4F5F7);
  c("border", 0xFF9AA3AF);
  g("title", 0xFF3B7BE8, 0xFF2A62C9);
  g("titleInactive", 0xFFD5DAE1, 0xFFC6CCD5);
  g("titleText", 0xFFFFFFFF, 0xFF5B6470);
  c("accent", 0xFF2F6FDE);
  c("accentText", 0xFFFFFFFF);
  c("text", 0xFF1F2933);
  c("fieldText", 0xFF1F2933);
  c("dimText", 0xFF9AA3AE);
  g("button", 0xFFFFFFFF, 0xFFE8EBF0);
  g("buttonPressed", 0xFFCFD8E6, 0xFFDDE4EE);
  g("buttonDisabled", 0xFFF1F2F4, 0xFFEBEDF0);
  c("buttonBorder", 0xFFA9B1BC);
  c("field", 0xFFFFFFFF);
  c("fieldDisabled", 0xFFE9EBEE);
  c("track", 0xFFE3E6EA);
  g("thumb", 0xFFC4CBD5, 0xFFB3BBC7);
  c("shadow", 0x50000000);
  c("closeBox", 0x40FFFFFF);
  c("menu", 0xFFFFFFFF);
  d.numbers = {{"shadowSize", 5},  {"frameRadius", 8},  {"smallRadius", 5}, {"fieldRadius", 3}, {"titleHeight", 28},
               {"smallTitleHeight", 20}, {"buttonHeight", 26}, {"boxSize", 16},   {"closeSize", 16},
               {"arrowSize", 16}, {"fontTitle", 13},   {"fontControl", 12}, {"fontSmall", 8}};
  return d;
}

uint32_t parseNumber(std::string const& word, int line) {
  try {
    std::size_t used = 0;
    unsigned long long v = std::stoull(word, &used, 0);
    if (used != word.size() || v > 0xFFFFFFFFull) throw std::invalid_argument(word);
    return uint32_t(v);
  } catch (std::logic_error const&) {
    throw std::runtime_error("line " + std::to_string(line) + ": \"" + word +
                             "\" is not a number (colours are written 0xAARRGGBB, sizes and fonts in decimal)");
  }
}

description parse(std::string const& text) {
  description d = defaults();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    std::vector<uint32_t> values;
    for (std::string word; words >> word;) values.push_back(parseNumber(word, number));
    auto fail = [&](char const* what) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + name + " " + what);
    };
    if (d.colours.count(name)) {
      if (values.size() != 1) fail("takes one colour");
      d.colours[name] = fromARGB(values[0]);
    } else if (d.gradients.count(name)) {
      if (values.size() != 2) fail("takes two colours");
      d.gradients[name] = {fromARGB(values[0]), fromARGB(values[1])};
    } else if (d.numbers.count(name)) {
      if (values.size() != 1 || values[0] > 64) fail("takes one number up to 64");
      d.numbers[name] = int(values[0]);
    } else {
      fail("is not a setting");
    }
  }
  if (d.number("fontTitle") > 39 || d.number("fontControl") > 39 || d.number("fontSmall") > 39)
    throw std::runtime_error("fonts are standard font numbers 0 to 39");
  if (d.number("buttonHeight") < 8 || d.number("boxSize") < 6 || d.number("closeSize") < 6 ||
      d.number("arrowSize") < 8 || d.number("titleHeight") < 8 || d.number("smallTitleHeight") < 6)
    throw std::runtime_error("sizes are too small to draw");
  return d;
}

// ------------------------------------------------------------ canvas

// A straight-alpha picture in floating point; shapes are composited over it.
class canvas {
 public:
  canvas(int width, int height) : w_(width), h_(height), px_(std::size_t(width * height)) {}
  int width() const { return w_; }
  int height() const { return h_; }
  rgba& at(int x, int y) { return px_[std::size_t(y * w_ + x)]; }

  // Paints with the coverage the function gives for a pixel centre; the
  // colour may depend on the position (gradients).
  void paint(std::function<float(float, float)> const& coverage, std::function<rgba(float, float)> const& colour) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float px = float(x) + 0.5f, py = float(y) + 0.5f;
        float cover = std::clamp(coverage(px, py), 0.f, 1.f);
        if (cover <= 0) continue;
        rgba c = colour(px, py);
        over(at(x, y), c, c.a * cover);
      }
  }

  // Cuts out a rectangle as a 32-bit picture with alpha.
  qBitmap* cut(int x0, int y0, int w, int h) const {
    qBitmap* b = qBitmap::create(qSize<short>(short(w), short(h)), qColorSpec(0u), qBitmap::pf32Bit, nullptr);
    if (!b) throw std::runtime_error("out of memory");
    uint8_t* data = b->lockData();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        rgba const& c = px_[std::size_t((y0 + y) * w_ + x0 + x)];
        auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        uint32_t v = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        std::memcpy(data + std::size_t(y) * b->getPitch() + std::size_t(x) * 4, &v, 4);
      }
    b->unlockData();
    b->setAlphaValid(true);
    return b;
  }
  qBitmap* whole() const { return cut(0, 0, w_, h_); }

 private:
  static void over(rgba& d, rgba const& s, float a) {
    float out = a + d.a * (1 - a);
    if (out <= 0) return;
    d.r = (s.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (s.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (s.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }

  int w_, h_;
  std::vector<rgba> px_;
};

// Signed distance to a rounded rectangle (negative inside).
struct roundRect {
  float x0, y0, x1, y1, r;
  float operator()(float x, float y) const {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - r;
  }
};

using distance = std::function<float(float, float)>;

distance segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.f, 1.f);
    return std::hypot(wx - t * vx, wy - t * vy) - halfWidth;
  };
}

// A triangle pointing in a direction (0 up, 1 down, 2 left, 3 right),
// centred in the box.
distance arrow(float cx, float cy, float size, int direction) {
  return [=](float x, float y) {
    float u = x - cx, v = y - cy;
    if (direction == 1) v = -v;
    if (direction == 2) std::swap(u, v);
    if (direction == 3) { std::swap(u, v); v = -v; }
    // Points up: apex at (0, -a), base from (-b, a) to (b, a).
    float a = size * 0.3f, b = size * 0.42f;
    float side = (2 * a * std::fabs(u) - b * (v + a)) / std::sqrt(4 * a * a + b * b);
    return std::max(v - a, side);
  };
}

float fill(float d) { return 0.5f - d; }
float band(float d, float width) { return std::min(0.5f - d, 0.5f + d + width); }

std::function<rgba(float, float)> flat(rgba c) {
  return [c](float, float) { return c; };
}
std::function<rgba(float, float)> vertical(gradient g, float y0, float y1) {
  return [=](float, float y) {
    float t = std::clamp((y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f);
    return rgba{g.top.r + (g.bottom.r - g.top.r) * t, g.top.g + (g.bottom.g - g.top.g) * t,
                g.top.b + (g.bottom.b - g.top.b) * t, g.top.a + (g.bottom.a - g.top.a) * t};
  };
}

rgba mix(rgba a, rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ------------------------------------------------------------ the archive being written

class themeWriter {
 public:
  themeWriter(description d, std::string const& fonts, std::string const& output)
      : d_(std::move(d)), fonts_(fonts.c_str()), packer_(output.c_str()) {}

  void write();

 private:
  void add(int index, qBitmap* picture) {
    slots_.at(std::size_t(index)) = [this, picture] {
      packer_.add(picture);
      picture->release();
    };
  }
  void addFont(int index, int standard) {
    qFont* font = nullptr;
    try {
      font = fonts_.loadFont(standard, false);
    } catch (qError const& e) {
      throw fontArchiveError("standard font " + std::to_string(standard) + " cannot be read: " + e.getMessage());
    }
    if (!font) throw fontArchiveError("standard font " + std::to_string(standard) + " is missing or damaged");
    slots_.at(std::size_t(index)) = [this, font] {
      packer_.add(font);
      font->release();
    };
  }
  void addStrip(int index, std::vector<rgba> const& colours) {
    canvas c(int(colours.size()), 1);
    for (std::size_t i = 0; i < colours.size(); ++i) c.at(int(i), 0) = colours[i];
    add(index, c.whole());
  }
  // Nine pieces cut from a picture of (2 * corner + 1) squared, in the
  // archive's order; eight when the centre is left out.
  void addNine(int first, canvas const& c, int corner, bool centre) {
    int k = corner, m = k + 1;
    int pieces[9][4] = {{0, 0, k, k}, {0, k, k, 1}, {0, m, k, k}, {k, m, 1, k}, {m, m, k, k},
                        {m, k, k, 1}, {m, 0, k, k}, {k, 0, 1, k}, {k, k, 1, 1}};
    for (int i = 0; i < (centre ? 9 : 8); ++i)
      add(first + i, c.cut(pieces[i][0], pieces[i][1], pieces[i][2], pieces[i][3]));
  }
  // Left, middle and right pieces of a picture of 2 * side + 1 columns.
  void addThree(int first, int stride, canvas const& c, int side) {
    add(first, c.cut(0, 0, side, c.height()));
    add(first + stride, c.cut(side, 0, 1, c.height()));
    add(first + 2 * stride, c.cut(side + 1, 0, side, c.height()));
  }

  void dialogFrame();
  void titleRows();
  void closeBoxes();
  void pushButtons();
  void boxes();
  void editAndLists();
  void scrollParts();
  void sliderParts();
  void menus();
  void tabs();
  void strips();
  void fonts();
  void parameters();

  // The face of a rounded control in a state: fill gradient and outline.
  canvas roundedFace(int width, int height, int radius, gradient face, rgba outline) const {
    canvas c(width, height);
    roundRect shape{0.5f, 0.5f, float(width) - 0.5f, float(height) - 0.5f, float(radius)};
    c.paint([&](float x, float y) { return fill(shape(x, y)); }, vertical(face, 0, float(height)));
    c.paint([&](float x, float y) { return band(shape(x, y), 1.f); }, flat(outline));
    return c;
  }

  description d_;
  qSuitCase fonts_;
  qSuitCasePacker packer_;
  std::array<std::function<void()>, qCompTheme::eEntryCount> slots_;
};

int corner(description const& d) { return d.number("shadowSize") + d.number("frameRadius"); }

// A dialog's outline with its shadow, filled with the window colour; the
// top is drawn from `top` down (the title rows draw their own).
canvas dialogShape(description const& d, int width, int height, int top, std::function<rgba(float, float)> topFill,
                   float topBand) {
  int s = d.number("shadowSize");
  float r = float(d.number("frameRadius"));
  canvas c(width, height);
  roundRect body{float(s), float(s + top), float(width - s), float(height - s) + float(top > 0 ? 0 : 0), r};
  rgba shadow = d.colour("shadow");
  if (s > 0)
    c.paint([&](float x, float y) {
      float dist = body(x, y - 1.f);
      if (dist <= 0) return 1.f;
      float t = 1.f - dist / float(s);
      return t > 0 ? t * t : 0.f;
    }, flat(shadow));
  c.paint([&](float x, float y) { return fill(body(x, y)); }, [&](float x, float y) {
    return y < float(s + top) + topBand ? topFill(x, y) : d.colour("window");
  });
  c.paint([&](float x, float y) { return band(body(x, y), 1.f); }, flat(d.colour("border")));
  return c;
}

void themeWriter::dialogFrame() {
  int k = corner(d_), size = 2 * k + 1;
  canvas c = dialogShape(d_, size, size, 0, flat(d_.colour("window")), 0);
  addNine(qCompTheme::eDlgFrame, c, k, true);
  // The client area: one row of the window colour.
  canvas g(8, 1);
  for (int x = 0; x < 8; ++x) g.at(x, 0) = d_.colour("window");
  add(qCompTheme::eGradient, g.whole());
}

// Three pieces per title row, by style and activity; the plain title bar
// pictures 0 and 1 are the middle of the normal rows, widened.
void themeWriter::titleRows() {
  int k = corner(d_), s = d_.number("shadowSize");
  struct row {
    int first, height;
    char const* ramp;
  } rows[] = {{qCompTheme::eTitleRowActive, d_.number("titleHeight"), "title"},
              {qCompTheme::eTitleRowActive + 3, d_.number("titleHeight"), "titleInactive"},
              {qCompTheme::eTitleRowSmallActive, d_.number("smallTitleHeight"), "title"},
              {qCompTheme::eTitleRowSmallActive + 3, d_.number("smallTitleHeight"), "titleInactive"}};
  for (row const& r : rows) {
    int height = s + r.height;
    // Drawn taller than the row so that the outline continues down the sides.
    canvas tall = dialogShape(d_, 2 * k + 1, height + k, 0, vertical(d_.ramp(r.ramp), float(s), float(height)),
                              float(r.height));
    canvas c(2 * k + 1, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 2 * k + 1; ++x) c.at(x, y) = tall.at(x, y);
    // A hairline under the bar.
    c.paint([&](float x, float y) { return (y > float(height - 1) && x > float(s) + 0.5f && x < float(2 * k + 1 - s) - 0.5f) ? 0.35f : 0.f; },
            flat(d_.colour("border")));
    addThree(r.first, 1, c, k);
    if (r.first == qCompTheme::eTitleRowActive || r.first == qCompTheme::eTitleRowActive + 3) {
      canvas bar(16, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 16; ++x) bar.at(x, y) = c.at(k, y);
      add(r.first == qCompTheme::eTitleRowActive ? qCompTheme::eTitleActive : qCompTheme::eTitleActive + 1, bar.whole());
    }
  }
}

// Normal, pressed and inactive close boxes, all of one size, for both
// title styles. The theme centres a close box on the title row with the
// shadow above it, so the face sits at the bottom of a picture that is
// taller by the shadow.
void themeWriter::closeBoxes() {
  int n = d_.number("closeSize"), pad = d_.number("shadowSize");
  rgba face = d_.colour("closeBox"), mark = d_.ramp("titleText").top;
  rgba faces[3] = {face, mix(face, rgba{0, 0, 0, 0.35f}, 0.6f), rgba{0, 0, 0, 0.08f}};
  rgba marks[3] = {mark, mark, d_.ramp("titleText").bottom};
  for (int first : {qCompTheme::eCloseBox, qCompTheme::eCloseBoxSmall})
    for (int state = 0; state < 3; ++state) {
      canvas c(n, n + pad);
      float top = float(pad);
      roundRect shape{0.5f, top + 0.5f, float(n) - 0.5f, top + float(n) - 0.5f, float(n) / 4};
      c.paint([&](float x, float y) { return fill(shape(x, y)); }, flat(faces[state]));
      float lo = float(n) * 0.3f, hi = float(n) * 0.7f;
      distance a = segment(lo, top + lo, hi, top + hi, 0.8f), b = segment(lo, top + hi, hi, top + lo, 0.8f);
      c.paint([&](float x, float y) { return fill(std::min(a(x, y), b(x, y))); }, flat(marks[state]));
      add(first + state, c.whole());
    }
}

void themeWriter::pushButtons() {
  int h = d_.number("buttonHeight"), r = d_.number("smallRadius"), side = r + 2, w = 2 * side + 1;
  rgba border = d_.colour("buttonBorder");
  struct state {
    char const* ramp;
    rgba outline;
  } states[4] = {{"button", border},
                 {"buttonPressed", mix(border, d_.colour("accent"), 0.5f)},
                 {"buttonDisabled", mix(border, d_.colour("window"), 0.5f)},
                 {"buttonDisabled", mix(border, d_.colour("window"), 0.3f)}};
  for (int i = 0; i < 4; ++i) addThree(qCompTheme::ePushPieces + 3 * i, 1, roundedFace(w, h, r, d_.ramp(states[i].ramp), states[i].outline), side);
  // The focus ring: two pixels of the accent colour just inside the edge.
  canvas focus(w, h);
  roundRect shape{0.5f, 0.5f, float(w) - 0.5f, float(h) - 0.5f, float(r)};
  focus.paint([&](float x, float y) { return band(shape(x, y), 2.f); }, flat(d_.colour("accent")));
  addThree(qCompTheme::eFocusPieces, 1, focus, side);
}

// Check boxes (a tick) and radio buttons (a dot), by state.
void themeWriter::boxes() {
  int n = d_.number("boxSize");
  float f = float(n);
  rgba accent = d_.colour("accent"), field = d_.colour("field"), border = d_.colour("buttonBorder");
  for (bool round : {false, true})
    for (int state = 0; state < 4; ++state) {
      bool on = state & 1, disabled = state & 2;
      canvas c(n, n);
      roundRect shape{0.5f, 0.5f, f - 0.5f, f - 0.5f, round ? f / 2 - 0.5f : float(d_.number("smallRadius")) / 2 + 1};
      rgba face = on ? accent : field;
      if (disabled) face = on ? mix(accent, d_.colour("window"), 0.55f) : d_.colour("fieldDisabled");
      rgba outline = on ? face : disabled ? mix(border, d_.colour("window"), 0.5f) : border;
      c.paint([&](float x, float y) { return fill(shape(x, y)); }, flat(face));
      c.paint([&](float x, float y) { return band(shape(x, y), 1.f); }, flat(outline));
      if (on) {
        distance mark = round ? distance([&](float x, float y) { return std::hypot(x - f / 2, y - f / 2) - f * 0.2f; })
                              : distance([&](float x, float y) {
                                  return std::min(segment(f * 0.25f, f * 0.52f, f * 0.43f, f * 0.7f, f * 0.07f)(x, y),
                                                  segment(f * 0.43f, f * 0.7f, f * 0.76f, f * 0.32f, f * 0.07f)(x, y));
                                });
        c.paint([&](float x, float y) { return fill(mark(x, y)); }, flat(d_.colour("accentText")));
      }
      add((round ? qCompTheme::eRadioBox : qCompTheme::eCheckBox) + state, c.whole());
    }
}

// Edit fields, list boxes, group boxes and popup menus are rounded frames
// of the field colour; the group box is an outline only.
void themeWriter::editAndLists() {
  int r = d_.number("smallRadius"), k = r + 1, size = 2 * k + 1;
  rgba border = d_.colour("buttonBorder");
  gradient fieldFace = {d_.colour("field"), d_.colour("field")};
  int er = d_.number("fieldRadius"), ek = er + 1;
  canvas edit = roundedFace(2 * ek + 1, 2 * ek + 1, er, fieldFace, border);
  addNine(39, edit, ek, false);
  add(47, edit.cut(ek, ek, 1, 1));
  canvas tinted(1, 1);
  tinted.at(0, 0) = mix(d_.colour("field"), d_.colour("accent"), 0.06f);
  add(48, tinted.whole());
  canvas disabled(1, 1);
  disabled.at(0, 0) = d_.colour("fieldDisabled");
  add(49, disabled.whole());
  canvas field = roundedFace(size, size, r, fieldFace, border);
  addNine(77, field, k, true);
  canvas group(size, size);
  roundRect shape{0.5f, 0.5f, float(size) - 0.5f, float(size) - 0.5f, float(r)};
  group.paint([&](float x, float y) { return band(shape(x, y), 1.f); }, flat(mix(border, d_.colour("window"), 0.3f)));
  addNine(qCompTheme::eGroupFrame, group, k, false);
  canvas menu = roundedFace(size, size, r, {d_.colour("menu"), d_.colour("menu")}, border);
  addNine(131, menu, k, false);
}

// Scroll bars: arrows by state, a groove for the track and a rounded thumb
// inside it; mini scroll halves use the same arrows. The combo box's drop
// button continues its field: square on the left, where the field's edge
// divides the two, rounded like the field on the right, and drawn at a
// field's usual height so that it is hardly scaled.
void themeWriter::scrollParts() {
  int n = d_.number("arrowSize"), r = d_.number("smallRadius");
  rgba glyph[3] = {d_.colour("text"), d_.colour("accent"), d_.colour("dimText")};
  gradient faces[4] = {d_.ramp("button"), d_.ramp("buttonPressed"), d_.ramp("buttonDisabled"), d_.ramp("buttonDisabled")};
  auto arrowFace = [&](int width, int height, int direction, int state) {
    canvas c = roundedFace(width, height, std::min(r, std::min(width, height) / 2), faces[state], d_.colour("buttonBorder"));
    distance a = arrow(float(width) / 2, float(height) / 2, std::min(width, height) * 0.5f, direction);
    c.paint([&](float x, float y) { return fill(a(x, y)); }, flat(glyph[std::min(state, 2)]));
    return c;
  };
  auto arrowPicture = [&](int width, int height, int direction, int state) {
    return arrowFace(width, height, direction, state).whole();
  };
  // Vertical top and bottom, horizontal left and right.
  int directions[4] = {0, 1, 2, 3}, firsts[4] = {59, 63, 68, 72};
  for (int a = 0; a < 4; ++a)
    for (int state = 0; state < 4; ++state) add(firsts[a] + state, arrowPicture(n, n, directions[a], state));
  // The groove: the track colour between two lines of the outline colour,
  // a third of the bar wide, clear on either side.
  canvas vtrack(n, 1), htrack(1, n);
  float middle = float(n) / 2, groove = std::max(2.f, float(n) / 6);
  rgba edge = mix(d_.colour("buttonBorder"), d_.colour("track"), 0.4f);
  for (int i = 0; i < n; ++i) {
    float off = std::fabs(float(i) + 0.5f - middle);
    rgba c = off < groove - 0.5f ? d_.colour("track") : off < groove + 0.5f ? edge : rgba{};
    vtrack.at(i, 0) = htrack.at(0, i) = c;
  }
  add(67, vtrack.whole());
  add(76, htrack.whole());
  // The thumb: a pill of the thumb's colours with a lighter rim, inset from
  // the bar's sides; its round ends are the nine pieces' corners.
  int k = std::max(4, n / 2), size = 2 * k + 1;
  float inset = std::max(2.f, float(n) / 5);
  canvas thumb(size, size);
  roundRect pill{inset, 1.f, float(size) - inset, float(size) - 1.f, float(size) / 2 - inset};
  thumb.paint([&](float x, float y) { return fill(pill(x, y)); }, vertical(d_.ramp("thumb"), 1.f, float(size) - 1.f));
  thumb.paint([&](float x, float y) { return band(pill(x, y), 1.f); },
              flat(mix(d_.ramp("thumb").top, d_.colour("text"), 0.3f)));
  addNine(50, thumb, k, true);
  int half = std::max(8, n * 5 / 8);
  int mini[4][3] = {{88, 0, 0}, {92, 1, 0}, {96, 2, 1}, {100, 3, 1}};
  for (auto const& m : mini)
    for (int state = 0; state < 4; ++state)
      add(m[0] + state, m[2] ? arrowPicture(half, n, m[1], state) : arrowPicture(n, half, m[1], state));
  int dropWidth = n + 4, dropHeight = d_.number("buttonHeight") - 2, er = d_.number("fieldRadius");
  rgba border = d_.colour("buttonBorder");
  for (int state = 0; state < 4; ++state) {
    canvas c(dropWidth, dropHeight);
    roundRect shape{-float(er) - 2, 0.5f, float(dropWidth) - 0.5f, float(dropHeight) - 0.5f, float(er)};
    c.paint([&](float x, float y) { return fill(shape(x, y)); }, vertical(faces[state], 0, float(dropHeight)));
    c.paint([&](float x, float y) { return band(shape(x, y), 1.f); }, flat(border));
    distance a = arrow(float(dropWidth) / 2, float(dropHeight) / 2, float(n) * 0.5f, 1);
    c.paint([&](float x, float y) { return fill(a(x, y)); }, flat(glyph[std::min(state, 2)]));
    add(qCompTheme::eComboButton + state, c.whole());
  }
}

void themeWriter::sliderParts() {
  int r = d_.number("smallRadius"), k = std::max(3, r), size = 2 * k + 1;
  canvas thumb = roundedFace(size, size, k, d_.ramp("button"), d_.colour("buttonBorder"));
  addNine(108, thumb, k, true);
  canvas h(1, 4), v(4, 1);
  for (int i = 0; i < 4; ++i) h.at(0, i) = v.at(i, 0) = (i == 0 || i == 3) ? d_.colour("buttonBorder") : d_.colour("track");
  add(117, h.whole());
  add(118, v.whole());
}

void themeWriter::menus() {
  int height = 20;
  rgba rows[4] = {d_.colour("menu"), d_.colour("accent"), d_.colour("menu"), mix(d_.colour("accent"), d_.colour("menu"), 0.5f)};
  for (int state = 0; state < 4; ++state) {
    canvas c(8, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x) c.at(x, y) = rows[state];
    add(139 + state, c.whole());
  }
}

void themeWriter::tabs() {
  int h = d_.number("buttonHeight"), r = d_.number("smallRadius"), side = r + 2, w = 2 * side + 1;
  rgba border = d_.colour("buttonBorder");
  canvas bar(1, 3);
  bar.at(0, 0) = border;
  bar.at(0, 1) = bar.at(0, 2) = d_.colour("window");
  add(145, bar.whole());
  gradient faces[4] = {d_.ramp("buttonDisabled"), {d_.colour("window"), d_.colour("window")}, d_.ramp("buttonDisabled"),
                       d_.ramp("buttonDisabled")};
  for (int state = 0; state < 4; ++state) {
    // Rounded at the top only: drawn taller and cut.
    canvas tall = roundedFace(w, h + r + 1, r, faces[state], border);
    canvas c(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) c.at(x, y) = tall.at(x, y);
    add(146 + state, c.cut(0, 0, side, h));
    add(150 + state, c.cut(side, 0, 1, h));
    add(154 + state, c.cut(side + 1, 0, side, h));
  }
  for (int state = 0; state < 4; ++state)
    for (int dir : {0, 1}) {
      canvas c = roundedFace(h * 3 / 4, h, r, faces[state], border);
      distance a = arrow(float(h * 3 / 8), float(h) / 2, float(h) * 0.35f, dir ? 3 : 2);
      c.paint([&](float x, float y) { return fill(a(x, y)); }, flat(state >= 2 ? d_.colour("dimText") : d_.colour("text")));
      add((dir ? 162 : 158) + state, c.whole());
    }
}

// Colour strips: the text colour of each state, and the extra colours
// some controls name.
void themeWriter::strips() {
  rgba text = d_.colour("text"), dim = d_.colour("dimText"), window = d_.colour("window");
  gradient title = d_.ramp("titleText");
  std::vector<rgba> byState = {text, text, dim, dim};
  addStrip(qCompTheme::eTitleColours, {title.top, title.bottom});
  // The fifth colour is the text of the focus picture.
  addStrip(qCompTheme::ePushColours, {text, text, dim, dim, text});
  addStrip(qCompTheme::eCheckColours, byState);
  // Lists: text, selected text, dimmed, disabled, background, selection bar.
  addStrip(86, {d_.colour("fieldText"), d_.colour("accentText"), dim, dim,
                mix(d_.colour("accent"), d_.colour("field"), 0.75f), d_.colour("accent")});
  addStrip(qCompTheme::eStaticColours, {text, text, dim, dim, text, window});
  addStrip(qCompTheme::eGroupColours, byState);
  addStrip(143, {text, d_.colour("accentText"), dim, d_.colour("accentText")});
  addStrip(166, byState);
}

void themeWriter::fonts() {
  int title = d_.number("fontTitle"), control = d_.number("fontControl");
  addFont(qCompTheme::eTitleFont, title);
  for (int index : {int(qCompTheme::ePushFont), int(qCompTheme::eRadioFont), int(qCompTheme::eCheckFont), 87,
                    int(qCompTheme::eStaticFont), int(qCompTheme::eGroupFont), 144, 167, int(qCompTheme::eEditFont)})
    addFont(index, control);
  // The unused entry keeps the numbering; it holds the small font.
  addFont(31, d_.number("fontSmall"));
}

// The dialog grows by the shadow on every side; its children keep their
// places inside the outline.
void themeWriter::parameters() {
  int32_t s = d_.number("shadowSize");
  int32_t values[10] = {s, s, s, s, 2 * s, 2 * s, 2 * s, 2 * s, 4, s / 2};
  std::vector<uint8_t> record = {'C', 'T', 'H', 'x', 1, 0, 0, 0};
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) record.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  // stretchBottom, stretchSides, altTitleRow, gradientFill
  for (uint8_t flag : {0, 0, 1, 1}) record.push_back(flag);
  slots_.at(qCompTheme::eParameters) = [this, record] {
    packer_.add(record.data(), uint32_t(record.size()), tocEntry::themeParams);
  };
}

void themeWriter::write() {
  dialogFrame();
  titleRows();
  closeBoxes();
  pushButtons();
  boxes();
  editAndLists();
  scrollParts();
  sliderParts();
  menus();
  tabs();
  strips();
  fonts();
  parameters();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) throw std::runtime_error("entry " + std::to_string(i) + " was not drawn");
    slots_[i]();
  }
  packer_.commit();
}

}  // namespace

// Draws into a file beside the output and renames it over the output only
// once it is whole: a theme that fails half-way leaves the old archive (or
// none) rather than a truncated one.
void generate(std::string const& descriptionText, std::string const& standardFonts, std::string const& output) {
  description d = parse(descriptionText);
  std::string const partial = output + ".partial";
  try {
    {
      themeWriter writer(std::move(d), standardFonts, partial);
      writer.write();
    }
    std::filesystem::rename(partial, output);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

}  // namespace themegen
