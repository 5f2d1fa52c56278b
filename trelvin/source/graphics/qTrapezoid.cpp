// The trapezoid mapper: a whole picture drawn into a trapezoid with
// horizontal top and bottom edges, narrowing towards one end. The source's
// bottom row lands on the bottom edge; the narrower end compresses more
// source rows into each target row.

#include <algorithm>
#include <cmath>
#include <vector>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qTrap.h"
#include "qWorkBitmap.h"

namespace qSh {

namespace {

constexpr int kMaxSide = 32767;

uint16_t form16(int r, int g, int b) { return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }

// Reads source pixels in the two forms the mapper needs.
class TrapSource {
 public:
  explicit TrapSource(qBitmap const& source)
      : format_(source.getFormat()), pixels_(source.getData()), pitch_(source.getPitch()),
        width_(source.getSize().width()), height_(source.getSize().height()),
        alpha_(source.getAlphaMap() ? source.getAlphaMap()->getData() : nullptr) {
    if (format_ == qBitmap::pf8Bit && source.getPalette()) colors_ = source.getPalette()->getIx2rgb32();
  }
  int width() const { return width_; }
  int height() const { return height_; }
  bool ready() const { return pixels_ && (format_ != qBitmap::pf8Bit || colors_); }

  // The pixel as written by the nearest-pixel mode, and its alpha.
  uint16_t pixel16(int x, int y, uint8_t& alpha) const {
    uint8_t const* p = at(x, y);
    uint16_t v;
    switch (format_) {
      case qBitmap::pf8Bit: {
        qColorSpec c = colors_[*p];
        v = form16(c.getRed(), c.getGreen(), c.getBlue());
        alpha = c.getAlpha();
        break;
      }
      case qBitmap::pf16Bit:
        v = pixel::load<uint16_t>(p);
        alpha = (v & 0x8000) ? 0 : 255;
        break;
      default: {
        uint32_t c = pixel::load<uint32_t>(p);
        v = form16(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255));
        alpha = uint8_t(c >> 24);
      }
    }
    if (alpha_) alpha = alpha_[std::size_t(y) * width_ + x];
    return v;
  }

  // Red, green, blue and alpha as the averaging mode reads them: 16-bit
  // channels widened to c * 8 + 7.
  void channels(int x, int y, double out[4]) const {
    uint8_t alpha;
    if (format_ == qBitmap::pf16Bit) {
      uint16_t v = pixel16(x, y, alpha);
      out[0] = ((v >> 10) & 31) * 8 + 7, out[1] = ((v >> 5) & 31) * 8 + 7, out[2] = (v & 31) * 8 + 7;
    } else {
      uint8_t const* p = at(x, y);
      uint32_t c = format_ == qBitmap::pf8Bit ? colors_[*p].getRGB() : pixel::load<uint32_t>(p);
      out[0] = c >> 16 & 255, out[1] = c >> 8 & 255, out[2] = c & 255;
      alpha = uint8_t(c >> 24);
      if (alpha_) alpha = alpha_[std::size_t(y) * width_ + x];
    }
    out[3] = alpha;
  }

 private:
  uint8_t const* at(int x, int y) const { return pixels_ + std::size_t(y) * pitch_ + std::size_t(x) * format_; }

  int format_;
  uint8_t const* pixels_;
  std::size_t pitch_;
  int width_, height_;
  uint8_t const* alpha_;
  qColorSpec const* colors_ = nullptr;
};

// The 16-bit target with its alpha plane.
struct TrapTarget {
  uint8_t* pixels;
  std::size_t pitch;
  uint8_t* alpha;
  int width, height;
  void put(int x, int y, uint16_t v, uint8_t a) const {
    pixel::store<uint16_t>(pixels + std::size_t(y) * pitch + std::size_t(x) * 2, v);
    alpha[std::size_t(y) * width + x] = a;
  }
};

// Row geometry, row r counted upwards from the bottom row.
struct RowGeometry {
  double left;   // x(r)
  double width;  // w(r)
  double start;  // Y(r): source rows consumed below this row
  double rate;   // source rows this row consumes
};

class TrapRows {
 public:
  TrapRows(qTrap const& t, int sourceHeight) : t_(t), h_(t.bottomY - t.topY) {
    double top = t.topRightX - t.topLeftX, bottom = t.bottomRightX - t.bottomLeftX;
    topWidth_ = top, bottomWidth_ = bottom;
    if (top <= 0) {
      // A triangle pointing up has no rate ratio: its rows share the
      // source evenly.
      a_ = double(sourceHeight) / h_, d_ = 0;
    } else {
      a_ = 2 * top * sourceHeight / (h_ * (top + bottom));
      d_ = h_ > 1 ? (a_ - a_ * bottom / top) / (h_ - 1) : 0;
    }
  }
  int height() const { return h_; }
  RowGeometry row(int r) {
    RowGeometry g{t_.bottomLeftX + double(r) * (t_.topLeftX - t_.bottomLeftX) / h_,
                  bottomWidth_ + double(r) * (topWidth_ - bottomWidth_) / h_, sum_, a_ - r * d_};
    sum_ += g.rate;
    return g;
  }

 private:
  qTrap t_;
  int h_;
  double topWidth_, bottomWidth_, a_, d_;
  double sum_ = 0;
};

void mapFast(TrapSource const& src, TrapTarget const& dst, qTrap const& trap) {
  TrapRows rows(trap, src.height());
  for (int r = 0; r < rows.height(); ++r) {
    RowGeometry g = rows.row(r);
    int64_t y = int64_t(trap.bottomY) - 1 - r;
    if (y < 0 || y >= dst.height) continue;
    double xs = std::ceil(g.left), xe = std::floor(g.left + g.width);
    if (xs >= xe) continue;
    int sourceRow = src.height() - 1 - int(std::ceil(g.start));
    double step = src.width() / (xe - xs);
    double u = 0;
    for (double xd = xs; xd < xe; xd += 1, u += step) {
      if (xd >= dst.width) break;
      if (xd < 0) continue;
      int x = int(xd), column = int(u + 0.1);
      uint8_t alpha = 0;
      uint16_t v = 0;
      if (column >= 0 && column < src.width() && sourceRow >= 0 && sourceRow < src.height())
        v = src.pixel16(column, sourceRow, alpha);
      dst.put(x, int(y), v, alpha);
    }
  }
}

// Averages the pixels of an interval [start, start + length) of one line:
// a partly covered first pixel by its share, then whole steps, the last
// piece by what remains; pieces of 0.01 or less are left out. Calls add(i,
// weight) and returns the weight total.
template <typename Add>
double averageInterval(double start, double length, int limit, Add add) {
  double end = start + length + 0.00001;
  if (std::trunc(end) > limit) end = limit;
  double total = 0;
  double position;
  double first = std::ceil(start - 0.001) - start;
  if (first > 0.01) {
    add(std::min(int(start), limit - 1), first);
    total += first;
    position = std::ceil(start - 0.001);
  } else {
    position = std::floor(start + 0.2);
  }
  while (end - position > 0.01) {
    double weight = std::min(1.0, end - position);
    int index = int(position);
    if (index >= limit) break;
    if (index >= 0) {
      add(index, weight);
      total += weight;
    }
    position = std::floor(position + 1.2);
  }
  return total;
}

void mapCareful(TrapSource const& src, TrapTarget const& dst, qTrap const& trap) {
  int srcW = src.width(), srcH = src.height();
  std::vector<double> line(std::size_t(srcW) * 4);
  TrapRows rows(trap, srcH);
  for (int r = 0; r < rows.height(); ++r) {
    RowGeometry g = rows.row(r);
    int64_t y = int64_t(trap.bottomY) - 1 - r;
    if (y < 0 || y >= dst.height || g.width <= 0) continue;

    std::fill(line.begin(), line.end(), 0.0);
    double total = averageInterval(g.start, g.rate, srcH, [&](int row, double weight) {
      int sourceRow = srcH - 1 - row;
      double c[4];
      for (int x = 0; x < srcW; ++x) {
        src.channels(x, sourceRow, c);
        for (int k = 0; k < 4; ++k) line[std::size_t(x) * 4 + k] += c[k] * weight;
      }
    });
    if (total != 0)
      for (double& v : line) v = std::min(v / total, 255.0);

    double s = srcW / g.width;
    double firstColumn = std::floor(g.left), fraction = g.left - firstColumn;
    int last = std::min<int>(int(std::ceil(g.left + g.width - 0.001)), dst.width) - 1;
    double position = 0;
    for (int j = int(firstColumn); j <= last; ++j) {
      double coverage = 1;
      bool partial = false;
      if (j == int(firstColumn) && fraction > 0.001) coverage = 1 - fraction, partial = true;
      double length = coverage * s;
      if (std::trunc(position + length + 0.00001) >= srcW) {
        coverage = std::clamp(g.left + g.width - j, 0.0, 1.0);
        length = coverage * s;
        partial = true;
      }
      if (j >= 0) {
        double sum[4] = {0, 0, 0, 0};
        double weights = averageInterval(position, length, srcW, [&](int x, double weight) {
          for (int k = 0; k < 4; ++k) sum[k] += line[std::size_t(x) * 4 + k] * weight;
        });
        if (weights != 0)
          for (double& v : sum) v = std::min(v / weights, 255.0);
        if (partial) sum[3] *= coverage;
        uint16_t v = uint16_t((int(sum[0]) & 0xF8) << 7 | (int(sum[1]) & 0xF8) << 2 | int(sum[2]) >> 3);
        dst.put(j, int(y), v, uint8_t(std::min(255.0, std::floor(sum[3] + 0.5))));
      }
      position += length;
    }
  }
}

// Maps the whole source into the trapezoid of a 16-bit target with alpha.
void mapTrapezoid(qBitmap const& source, qBitmap& target, qTrap const& trap, bool fast) {
  TrapSource src(source);
  int64_t topWidth = int64_t(trap.topRightX) - trap.topLeftX;
  int64_t bottomWidth = int64_t(trap.bottomRightX) - trap.bottomLeftX;
  int64_t height = int64_t(trap.bottomY) - trap.topY;
  // Inverted or empty shapes cover nothing; shapes beyond 16-bit sizes are
  // refused.
  if (!src.ready() || src.width() < 1 || src.height() < 1 || height <= 0 || topWidth < 0 ||
      bottomWidth < 0 || topWidth + bottomWidth == 0 || height > kMaxSide || topWidth > kMaxSide ||
      bottomWidth > kMaxSide)
    return;
  pixel::PixelLock lock(target);
  if (!lock.data() || !target.getAlphaMap()) return;
  TrapTarget dst{lock.data(), std::size_t(target.getPitch()), target.getAlphaMap()->getData(),
                 target.getSize().width(), target.getSize().height()};
  if (fast)
    mapFast(src, dst, trap);
  else
    mapCareful(src, dst, trap);
}

}  // namespace

qBitmap* qBitmap::create(qBitmap const& source, qTrap const& trap, unsigned long flags) {
  if (trap.isRectangle() && flags != 0 && flags != 1)
    return create(source,
                  qRect<short>(0, 0, short(std::clamp<int64_t>(int64_t(trap.topRightX) - trap.topLeftX, 0, kMaxSide)),
                               short(std::clamp<int64_t>(int64_t(trap.bottomY) - trap.topY, 0, kMaxSide))),
                  flags);
  int64_t left = std::min(trap.topLeftX, trap.bottomLeftX), right = std::max(trap.topRightX, trap.bottomRightX);
  int64_t width = right - left, height = int64_t(trap.bottomY) - trap.topY;
  if (width > kMaxSide || height > kMaxSide) return nullptr;
  if (width <= 0 || height <= 0) {
    // Nothing to map: one transparent pixel.
    qBitmap* empty = newSixteenBit({1, 1}, false);
    if (empty) {
      pixel::PixelLock lock(*empty);
      pixel::store<uint16_t>(lock.data(), 0x8000);
    }
    return empty;
  }
  qBitmap* target = newSixteenBit({short(width), short(height)}, true);
  if (!target) return nullptr;
  qTrap moved{0,
              trap.bottomY - trap.topY,
              int32_t(trap.topLeftX - left),
              int32_t(trap.topRightX - left),
              int32_t(trap.bottomLeftX - left),
              int32_t(trap.bottomRightX - left)};
  mapTrapezoid(source, *target, moved, flags == 1);
  return target;
}

void qBitmap::copyTrap(qBitmap const& source, qTrap const& trap, unsigned long flags) {
  if (format_ != pf16Bit || !alphaMap_) return;
  mapTrapezoid(source, *this, trap, flags == 1);
}

}  // namespace qSh
