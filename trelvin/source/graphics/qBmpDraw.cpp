// Lines and shapes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qLnStyle.h"
#include "qPal8.h"
#include "qPixel.h"

namespace qSh {

namespace pixel {

// Draws lines, rectangles, polygons, ellipses and 3D frames into a bitmap. Outlines, and the spans
// that fill polygons and ellipses, end as pixels that a PixelTarget writes raw or blends under
// BlendRules that differ between kinds of line. A target works on the memory of a PixelLock, so
// the lock is taken first and must outlive it, and ready() is asked before pixels are written.
// Horizontal and vertical lines go through penLine and straightLine, other slopes through the
// antialiased loop in lineTo. Larger shapes call these, each call taking its own lock; those that
// use lineTo also move the bitmap's pen.
PixelTarget::PixelTarget(qBitmap& bitmap, uint8_t* data)
    : format_(bitmap.getFormat()),
      data_(data),
      pitch_(std::size_t(bitmap.getPitch())),
      alpha_(bitmap.getFormat() != qBitmap::pf32Bit && bitmap.getAlphaMap() ? bitmap.getAlphaMap()->getData()
                                                                            : nullptr),
      alphaPitch_(std::size_t(bitmap.getSize().width())),
      alphaValid_(bitmap.getFormat() == qBitmap::pf32Bit && bitmap.isAlphaValid()),
      palette_(bitmap.getFormat() == qBitmap::pf8Bit ? bitmap.getPalette() : nullptr) {
  if (palette_) {
    rgb16_ = palette_->getIx2rgb16();
    reduce_.emplace(*palette_);
  }
}

uint32_t PixelTarget::rawValue(qColorSpec c) const {
  switch (format_) {
    case qBitmap::pf8Bit: return palette_->getClosest(c);
    case qBitmap::pf16Bit: return c.getRGB555();
    case qBitmap::pf32Bit: break;
  }
  return c.getRGB();
}

void PixelTarget::writeRaw(int x, int y, uint32_t value) {
  uint8_t* p = at(x, y);
  switch (format_) {
    case qBitmap::pf8Bit: *p = static_cast<uint8_t>(value); break;
    case qBitmap::pf16Bit: {
      auto v = static_cast<uint16_t>(value);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case qBitmap::pf32Bit: std::memcpy(p, &value, sizeof value); break;
  }
  if (alpha_) alpha_[std::size_t(y) * alphaPitch_ + x] = 255;
}

void PixelTarget::blend(int x, int y, qColorSpec c, int w, BlendRules const& rules) {
  uint8_t* p = at(x, y);
  uint8_t* alphaByte = alpha_ ? alpha_ + std::size_t(y) * alphaPitch_ + x : nullptr;
  uint32_t old = 0;
  std::memcpy(&old, p, format_);
  int t = 255;
  Rgb s, d;
  if (format_ == qBitmap::pf32Bit) {
    s = from32(c);
    d = from32(old);
    if (rules.alpha32 == BlendRules::topByte || (rules.alpha32 == BlendRules::validAlpha && alphaValid_))
      t = int(old >> 24);
  } else {
    s = fiveBit(c);
    d = format_ == qBitmap::pf8Bit ? from555(rgb16_[old]) : from555(static_cast<uint16_t>(old));
    // The alpha plane comes first. Only a 16-bit bitmap without one can have bit 15 read as alpha
    // 0, and only if the rules ask for it.
    if (alphaByte)
      t = *alphaByte;
    else if (format_ == qBitmap::pf16Bit && rules.keyBitIsAlpha && (old & 0x8000))
      t = 0;
  }
  Rgb v;
  int newAlpha = 255;
  if (t == 255) {
    v = rules.lerpBOverOpaque ? lerpB(s, d, w) : lerpA(s, d, w);
  } else {
    v = over(s, d, w, t);
    newAlpha = overAlpha(t, w);
  }
  switch (format_) {
    case qBitmap::pf8Bit:
      *p = rules.ditherEight ? reduce_->dither5(v) : reduce_->plain(code444From5(v));
      break;
    case qBitmap::pf16Bit: {
      uint16_t value = to555(v);
      std::memcpy(p, &value, sizeof value);
      break;
    }
    case qBitmap::pf32Bit: {
      bool keepOpaque = rules.alpha32 == BlendRules::opaque ||
                        (rules.alpha32 == BlendRules::validAlpha && !alphaValid_);
      uint32_t value = to32(v, keepOpaque ? 255 : newAlpha);
      std::memcpy(p, &value, sizeof value);
      return;
    }
  }
  if (alphaByte) *alphaByte = static_cast<uint8_t>(newAlpha);
}

}  // namespace pixel

namespace {

// The pen of the current line style, or the default one.
struct Pen {
  qColorSpec color{0xFF000000u};
  int thickness = 1;
  bool const* pattern = qLnStyle::pattern(qLnStyle::solid);
};

Pen penOf(qLnStyle const* style) {
  Pen pen;
  if (style) {
    pen.color = style->getColor();
    pen.thickness = style->getThickness();
    pen.pattern = qLnStyle::pattern(style->getStyle());
  }
  return pen;
}

// The pixels of a straight line along one axis, clipped to [low, high):
// the first and last position drawn, the step, and how many positions were
// skipped at the start (the pattern counter's first value).
struct Run {
  int first, last, step, skipped;
  bool empty() const { return step > 0 ? first > last : first < last; }
};

// The end position is left out in both directions. From 6 to 2 within [0, 5) the line would cover
// 6, 5, 4, 3: first becomes 4, last 3 and skipped 2, so the pattern goes on as if the cut pixels
// had been drawn.
Run clipRun(int from, int to, int low, int high) {
  if (from < to) {
    int first = std::max(from, low);
    return {first, std::min(to, high) - 1, 1, first - from};
  }
  int first = std::min(from, high - 1);
  return {first, std::max(to + 1, low), -1, from - first};
}

// Draws a horizontal (or, transposed, vertical) line of thickness rows.
template <typename Put>
void straightLine(int across, int from, int to, int thickness, bool const* pattern, int alongLow,
                  int alongHigh, int acrossLow, int acrossHigh, Put put) {
  if (from == to) return;
  Run run = clipRun(from, to, alongLow, alongHigh);
  if (run.empty()) return;
  // Centres the rows on across; an even thickness has its extra row before it: at 10, thickness 3
  // covers 9 to 11 and thickness 2 covers 9 and 10.
  int firstRow = std::max(across - thickness / 2, acrossLow);
  int lastRow = std::min(across + (thickness + 1) / 2 - 1, acrossHigh - 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    // Each row restarts the pattern at the same count, so the dashes of a thick line stay aligned.
    int counter = run.skipped;
    for (int pos = run.first;; pos += run.step, ++counter) {
      if (pattern[counter & 7]) put(pos, row);
      if (pos == run.last) break;
    }
  }
}

// Writes an opaque pen colour or blends a translucent one, by the rules of
// horizontal and vertical lines.
template <bool Horizontal>
void penLine(qBitmap& bitmap, int across, int from, int to, qColorSpec color, int thickness,
             bool const* pattern) {
  if (from == to) return;
  qRect<short> area = bitmap.drawingArea();
  if (area.isEmpty()) return;
  pixel::PixelLock lock(bitmap);
  pixel::PixelTarget target(bitmap, lock.data());
  if (!target.ready()) return;
  int a = color.getAlpha();
  uint32_t raw = target.rawValue(color);
  // Horizontal lines dither 8-bit results from alpha 64 up; vertical ones never.
  pixel::BlendRules rules{false, Horizontal && a >= 64, false, pixel::BlendRules::validAlpha};
  int lastRow = -1;
  auto put = [&](int along, int row) {
    int x = Horizontal ? along : row, y = Horizontal ? row : along;
    if (row != lastRow) {
      target.startRun();
      lastRow = row;
    }
    if (a == 255)
      target.writeRaw(x, y, raw);
    else
      target.blend(x, y, color, a, rules);
  };
  if (Horizontal)
    straightLine(across, from, to, thickness, pattern, area.left(), area.right(), area.top(), area.bottom(), put);
  else
    straightLine(across, from, to, thickness, pattern, area.top(), area.bottom(), area.left(), area.right(), put);
}

}  // namespace

void qBitmap::hLine(int y, int x1, int x2, qColorSpec color, int thickness, bool const* pattern) {
  penLine<true>(*this, y, x1, x2, color, thickness, pattern);
}

void qBitmap::vLine(int x, int y1, int y2, qColorSpec color, int thickness, bool const* pattern) {
  penLine<false>(*this, x, y1, y2, color, thickness, pattern);
}

void qBitmap::drawLine(qPoint<short> const& p1, qPoint<short> const& p2) {
  setPenPos(p1);
  lineTo(p2);
}

void qBitmap::lineTo(qPoint<short> const& p) {
  qPoint<short> q = pen_;
  // The pen moves before anything is drawn, so it ends at p even when an early return draws
  // nothing. q keeps the start.
  setPenPos(p);
  Pen pen = penOf(lnStyle_);
  // When both points are the same this branch is taken and penLine draws nothing, so below both
  // coordinates differ and the slope's divisor is not 0.
  if (q.x() == p.x()) return vLine(p.x(), q.y(), p.y(), pen.color, pen.thickness, pen.pattern);
  if (q.y() == p.y()) return hLine(q.y(), q.x(), p.x(), pen.color, pen.thickness, pen.pattern);

  qRect<short> area = drawingArea();
  if (area.isEmpty()) return;
  pixel::PixelLock lock(*this);
  pixel::PixelTarget target(*this, lock.data());
  if (!target.ready()) return;
  pixel::BlendRules const rules{true, false, true, pixel::BlendRules::topByte};

  // Walk the major axis upward; the minor coordinate follows in doubles.
  bool xMajor = std::abs(p.x() - q.x()) >= std::abs(p.y() - q.y());
  auto major = [xMajor](qPoint<short> const& v) { return xMajor ? v.x() : v.y(); };
  auto minor = [xMajor](qPoint<short> const& v) { return xMajor ? v.y() : v.x(); };
  qPoint<short> a = q, b = p;
  // The pattern counter therefore starts at the end with the lower major coordinate, whichever way
  // the line was asked for, while hLine and vLine count from their starting point.
  if (major(b) < major(a)) std::swap(a, b);
  double slope = double(minor(b) - minor(a)) / double(major(b) - major(a));
  // A square of thickness pixels at a fractional place touches one more column and row than its
  // size. The first and last share the fraction: with thickness 1 and fy 0.25, the two rows weigh
  // int(191.25) = 191 and int(63.75) = 63.
  int footprint = pen.thickness + 1;
  int alpha = pen.color.getAlpha();
  // Weights of the footprint's first, inner and last columns or rows.
  auto weight = [footprint](int i, double fraction) {
    if (i == 0) return int(255 * (1 - fraction));
    if (i == footprint - 1) return int(255 * fraction);
    return 255;
  };
  int counter = 0;
  for (int m = major(a); m < major(b); ++m, ++counter) {
    if (!pen.pattern[counter & 7]) continue;
    double n = minor(a) + (m - major(a)) * slope;
    double px = xMajor ? m : n, py = xMajor ? n : m;
    int baseX = int(std::floor(px)), baseY = int(std::floor(py));
    double fx = px - baseX, fy = py - baseY;
    for (int j = 0; j < footprint; ++j) {
      int y = baseY + j;
      if (y < area.top() || y >= area.bottom()) continue;
      int rowWeight = weight(j, fy);
      for (int i = 0; i < footprint; ++i) {
        int x = baseX + i;
        if (x < area.left() || x >= area.right()) continue;
        // Scales the product of three 0..255 factors back to 0..255. Column 255, row 191 and alpha
        // 128 give 95. Only a fully covered pixel under an opaque pen reaches 255 and is written
        // outright.
        int w = weight(i, fx) * rowWeight * alpha / (255 * 255);
        if (w == 0) continue;
        if (w == 255)
          target.writeRaw(x, y, format_ == pf32Bit ? (pen.color.getRGB() | 0xFF000000u) : target.rawValue(pen.color));
        else
          target.blend(x, y, pen.color, w, rules);
      }
    }
  }
}

void qBitmap::drawRect(qRect<short> const& rect, qColorSpec const* fillColor) {
  if (fillColor && fillColor->getAlpha() > 0) fill(*fillColor, rect);
  Pen pen = penOf(lnStyle_);
  int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
  // Rings shrink inward; a ring with nothing left inside the rectangle stops them.
  for (int ring = 0; ring < pen.thickness && w > 0 && h > 0; ++ring, ++x, ++y, w -= 2, h -= 2) {
    // hLine leaves out its end position, so x + w puts the last pixel in column x + w - 1.
    hLine(y, x, x + w, pen.color, 1, pen.pattern);
    hLine(y + h - 1, x, x + w, pen.color, 1, pen.pattern);
    vLine(x, y, y + h - 1, pen.color, 1, pen.pattern);
    vLine(x + w - 1, y, y + h - 1, pen.color, 1, pen.pattern);
  }
}

void qBitmap::drawPoly(int count, qPoint<short> const* points, qColorSpec const* fillColor) {
  if (count < 1 || !points) return;
  if (fillColor && fillColor->getAlpha() > 0) {
    int minX = std::numeric_limits<int>::max(), minY = minX, maxX = 0, maxY = 0;
    for (int k = 0; k < count; ++k) {
      minX = std::min<int>(minX, points[k].x());
      minY = std::min<int>(minY, points[k].y());
      maxX = std::max<int>(maxX, points[k].x());
      maxY = std::max<int>(maxY, points[k].y());
    }
    bool const* solid = qLnStyle::pattern(qLnStyle::solid);
    std::vector<int> crossings;
    for (int y = minY; y < maxY; ++y) {
      crossings.clear();
      for (int k = 0; k < count; ++k) {
        qPoint<short> const& a = points[k];
        qPoint<short> const& b = points[(k + 1) % count];
        // An edge counts when one end lies below row y and the other on or above it. Horizontal
        // edges therefore never count, and the division that follows is never by 0.
        if ((a.y() > y) == (b.y() > y)) continue;
        // For an edge from (0, 0) to (10, 4), row 2 gives 0 - (-2 * -10) / -4 = 5.
        int x = a.x() - (a.y() - y) * (a.x() - b.x()) / (a.y() - b.y());
        if (x < minX || x > maxX) continue;
        crossings.push_back(x);
        // A vertex exactly on the row would otherwise count twice.
        if (b.x() == x && b.y() == y) ++k;
      }
      // Sorted crossings pair up as left and right ends of the spans inside the shape; a last one
      // without a partner is ignored.
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        hLine(y, crossings[i], crossings[i + 1], *fillColor, 1, solid);
    }
  }
  // The outline moves the pen with each lineTo, so its position and both fixed-point fields are
  // kept here and put back at the end.
  qPoint<short> savedPen = pen_;
  int32_t savedX = penXFixed_, savedY = penYFixed_;
  setPenPos(points[0]);
  for (int k = 1; k < count; ++k) lineTo(points[k]);
  lineTo(points[0]);
  pen_ = savedPen;
  penXFixed_ = savedX;
  penYFixed_ = savedY;
}

// Paints a width by height block around (x, y), cut to the drawing area, if the pattern is on at
// index. A point outside the area draws nothing, even where part of its block would reach inside.
void qBitmap::plotPixel(int x, int y, uint32_t value, int width, int height, bool const* pattern, int index) {
  qRect<short> area = drawingArea();
  if (!area.hasPoint(qPoint<short>(short(x), short(y))) || !pattern[index & 7]) return;
  pixel::PixelLock lock(*this);
  pixel::PixelTarget target(*this, lock.data());
  if (!target.ready()) return;
  qColorSpec color(value);
  int a = color.getAlpha();
  pixel::BlendRules const rules{true, false, false, pixel::BlendRules::validAlpha};
  int left = std::max<int>(x - (width - 1) / 2, area.left()), right = std::min<int>(x + width / 2, area.right() - 1);
  int top = std::max<int>(y - (height - 1) / 2, area.top()), bottom = std::min<int>(y + height / 2, area.bottom() - 1);
  for (int py = top; py <= bottom; ++py)
    for (int px = left; px <= right; ++px) {
      // A top byte of 0 marks value as already in the stored form, as ellipse passes it for 8-bit
      // and 16-bit bitmaps; otherwise value is a colour and its alpha picks between writing and
      // blending.
      if (a == 0)
        target.writeRaw(px, py, value);
      else if (a == 255)
        target.writeRaw(px, py, target.rawValue(color));
      else
        target.blend(px, py, color, a, rules);
    }
}

void qBitmap::ellipse(qRect<short> const& bounds, qColorSpec const* fillColor) {
  int cx = bounds.left() + bounds.width() / 2, cy = bounds.top() + bounds.height() / 2;
  int rx = bounds.width() / 2 - 1, ry = bounds.height() / 2 - 1;
  if (rx < 0 || ry < 0) return;
  Pen pen = penOf(lnStyle_);
  bool const* solid = qLnStyle::pattern(qLnStyle::solid);
  bool filled = fillColor && fillColor->getAlpha() > 0;
  auto at = [](int x, int y) { return qPoint<short>(short(x), short(y)); };

  if (rx == ry) {
    // The inner block ends the lock before hLine and plotPixel take their own.
    uint32_t value;
    {
      pixel::PixelLock lock(*this);
      pixel::PixelTarget target(*this, lock.data());
      if (!target.ready()) return;
      value = format_ == pf32Bit ? (pen.color.getRGB() | 0xFF000000u) : target.rawValue(pen.color);
    }
    // Integer circle stepping: d decides whether y drops as x grows, and eight mirrored spots
    // cover the circle. With rx 3, d runs -3, 3, 5 and the points are (0, 3), (1, 3), (2, 2).
    int d = 3 - 2 * rx, x = 0, y = rx;
    for (int step = 0; y >= x; ++step) {
      if (filled) {
        hLine(cy - y, cx - x, cx + x, *fillColor, 1, solid);
        hLine(cy + y, cx - x, cx + x, *fillColor, 1, solid);
        hLine(cy - x, cx - y, cx + y, *fillColor, 1, solid);
        hLine(cy + x, cx - y, cx + y, *fillColor, 1, solid);
      }
      int const spots[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y}, {cx - x, cy - y},
                               {cx + y, cy + x}, {cx - y, cy + x}, {cx + y, cy - x}, {cx - y, cy - x}};
      for (auto const& s : spots) plotPixel(s[0], s[1], value, pen.thickness, pen.thickness, pen.pattern, step);
      if (d < 0) {
        d += 4 * x + 6;
      } else {
        d += 4 * (x - y) + 10;
        --y;
      }
      ++x;
    }
    return;
  }

  if (ry < rx) {
    // Wide ellipses are swept column by column from the left tip, joining each column's two
    // heights to the previous ones by lines. drawLine moves the pen, so it ends on the outline.
    int lower = cy, upper = cy;
    for (int i = cx - rx + 1; i <= cx + rx; ++i) {
      double u = double(i - cx) / rx;
      // Rounds the half height to the nearest row: rx 10, ry 5 and i - cx 6 give u 0.6, a root of
      // 0.8 and g 4. The max keeps a rounding error from passing a negative number to sqrt.
      int g = int(std::floor(ry * std::sqrt(std::max(0.0, 1 - u * u)) + 0.5));
      if (filled) vLine(i, cy + g, cy - g, *fillColor, 1, solid);
      drawLine(at(i - 1, lower), at(i, cy + g));
      drawLine(at(i - 1, upper), at(i, cy - g));
      lower = cy + g;
      upper = cy - g;
    }
    return;
  }

  int right = cx, left = cx;
  for (int i = cy - ry + 1; i <= cy + ry; ++i) {
    double u = double(i - cy) / ry;
    int g = int(std::floor(rx * std::sqrt(std::max(0.0, 1 - u * u)) + 0.5));
    if (filled) hLine(i, right, left, *fillColor, 1, solid);
    drawLine(at(right, i - 1), at(cx + g, i));
    drawLine(at(left, i - 1), at(cx - g, i));
    right = cx + g;
    left = cx - g;
  }
}

// The widths must match the ring counts in frame3D, or the inset would not meet the area that
// frame3D fills.
qInset<short> qBitmap::frame3DInset(int type) {
  short width = type == sunken || type == raised ? 3 : type == etched || type == bump ? 2 : 0;
  return {width, width, width, width};
}

void qBitmap::frame3D(qRect<short> const& rect, qColorSpec base, frameType type, qColorSpec fillColor) {
  enum Shade { L1, L2, L3, D1, D2, D3 };
  static constexpr int kPercent[6] = {25, 50, 75, -25, -50, -75};
  struct Ring {
    Shade topLeft, bottomRight;
  };
  static constexpr Ring kSunken[3] = {{D1, L3}, {D2, L2}, {D3, L1}};
  // Has the pairs of kSunken with L and D exchanged; kBump is kEtched with its two rings in
  // reverse order.
  static constexpr Ring kRaised[3] = {{L1, D3}, {L2, D2}, {L3, D1}};
  static constexpr Ring kEtched[2] = {{D2, L2}, {L2, D2}};
  static constexpr Ring kBump[2] = {{L2, D2}, {D2, L2}};
  Ring const* rings = type == sunken ? kSunken : type == raised ? kRaised : type == etched ? kEtched : kBump;
  int ringCount = type == sunken || type == raised ? 3 : type == etched || type == bump ? 2 : 0;

  int x = rect.left(), y = rect.top(), right = rect.right(), bottom = rect.bottom();
  auto at = [](int px, int py) { return qPoint<short>(short(px), short(py)); };
  auto withPen = [this](Shade shade, qColorSpec baseColor, auto draw) {
    qLnStyle* style = qLnStyle::create(qLnStyle::solid, 1, baseColor.percent(kPercent[shade]), qLnStyle::copyMode);
    if (!style) return;
    pushLnStyle(style);
    style->release();
    draw();
    popLnStyle();
  };
  for (int r = 0; r < ringCount; ++r, ++x, ++y, --right, --bottom) {
    withPen(rings[r].topLeft, base, [&] {
      drawLine(at(x, y), at(right, y));
      drawLine(at(x, y), at(x, bottom));
    });
    withPen(rings[r].bottomRight, base, [&] {
      // Starts one pixel in, so both corners shared with the top and left lines keep the topLeft
      // shade. The column drawn next stops short of bottom - 1, which this row has already drawn.
      drawLine(at(x + 1, bottom - 1), at(right, bottom - 1));
      drawLine(at(right - 1, y + 1), at(right - 1, bottom - 1));
    });
  }
  // By now the four edges have moved in by ringCount, so only the inside of the rings is filled.
  if (fillColor.getAlpha() > 0)
    fill(fillColor, qRect<short>(short(x), short(y), short(right - x), short(bottom - y)));
}

}  // namespace qSh
