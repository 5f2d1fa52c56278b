// Smoothed rotation: exact quarter turns plus a rotation by three shears
// whose pixels blend linearly with their neighbours, so edges come out
// anti-aliased through an alpha plane. Results are 16-bit with alpha.

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qTransformObj.h"
#include "qWorkBitmap.h"

namespace qSh {

namespace {

constexpr double kPi = 3.141592653589793;
// Bitmap sizes are passed as shorts, so newBitmap and shearRotate refuse a longer side before any
// cast.
constexpr int kMaxSide = 32767;

struct Rgba {
  int c[4];  // red, green, blue, alpha
};

// A bitmap bound for pixel work: one reference held and its pixels locked.
class PixelAccess {
 public:
  // Takes a reference of its own, so the caller still has to release the one it holds. alpha_ is
  // set only when the bitmap reports its alpha valid and has a map; otherwise it stays null, and
  // 8-bit and 16-bit pixels read as alpha 255.
  explicit PixelAccess(qBitmap* bitmap) : bitmap_(bitmap) {
    bitmap_->use();
    pixels_ = bitmap_->lockData();
    if (bitmap_->isAlphaValid() && bitmap_->getAlphaMap()) alpha_ = bitmap_->getAlphaMap()->getData();
    format_ = bitmap_->getFormat();
    pitch_ = std::size_t(bitmap_->getPitch());
    alphaPitch_ = std::size_t(bitmap_->getSize().width());
    if (format_ == qBitmap::pf8Bit && bitmap_->getPalette()) colors_ = bitmap_->getPalette()->getIx2rgb32();
  }
  ~PixelAccess() {
    // Unlock comes before release, because the release may give up the last reference to the
    // bitmap.
    bitmap_->unlockData();
    bitmap_->release();
  }
  PixelAccess(PixelAccess const&) = delete;
  PixelAccess& operator=(PixelAccess const&) = delete;

  qBitmap* bitmap() const { return bitmap_; }
  int width() const { return bitmap_->getSize().width(); }
  int height() const { return bitmap_->getSize().height(); }

  Rgba getPixel(int row, int column) const {
    uint8_t const* p = pixels_ + std::size_t(row) * pitch_ + std::size_t(column) * format_;
    int a = alpha_ ? alpha_[std::size_t(row) * alphaPitch_ + column] : 255;
    switch (format_) {
      case qBitmap::pf8Bit: {
        uint32_t c = colors_ ? colors_[*p].getRGB() : 0;
        return {{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255), a}};
      }
      case qBitmap::pf16Bit: {
        uint16_t v = pixel::load<uint16_t>(p);
        // The added 7 makes a full channel read as 31 * 8 + 7 = 255, and the shift by 3 in
        // setPixel gives 31 back, so a quarter turn of a 16-bit picture keeps its colours exactly.
        return {{((v >> 10) & 31) * 8 + 7, ((v >> 5) & 31) * 8 + 7, (v & 31) * 8 + 7, a}};
      }
      case qBitmap::pf32Bit: {
        uint32_t c = pixel::load<uint32_t>(p);
        // A 32-bit pixel brings its alpha in its top byte; the value a taken from the plane is not
        // used here.
        return {{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255), int(c >> 24)}};
      }
    }
    return {{0, 0, 0, 0}};
  }

  // 16-bit targets only: the top five bits of each channel, the alpha to the plane.
  void setPixel(int row, int column, Rgba const& v) {
    uint8_t* p = pixels_ + std::size_t(row) * pitch_ + std::size_t(column) * 2;
    pixel::store<uint16_t>(p, uint16_t((v.c[0] >> 3) << 10 | (v.c[1] >> 3) << 5 | (v.c[2] >> 3)));
    if (alpha_) alpha_[std::size_t(row) * alphaPitch_ + column] = uint8_t(v.c[3]);
  }

 private:
  qBitmap* bitmap_;
  uint8_t* pixels_ = nullptr;
  uint8_t* alpha_ = nullptr;
  std::size_t pitch_ = 0, alphaPitch_ = 0;
  int format_ = 0;
  qColorSpec const* colors_ = nullptr;
};

using Access = std::unique_ptr<PixelAccess>;

class RotateObj {
 public:
  virtual ~RotateObj() = default;

  // Turned counter-clockwise by angle degrees; null when a working bitmap
  // cannot be made.
  Access rotate(PixelAccess& source, double angle) {
    if (!std::isfinite(angle)) return nullptr;
    // fmod keeps the sign of its argument, so -450 becomes -90, which the next line lifts to 270.
    angle = std::fmod(angle, 360);
    if (angle < 0) angle += 360;
    Access turned;
    double residual = angle;
    // An exact quarter turn takes up most of a large angle, so the shears handle at most 45
    // degrees either way. For example, 100 degrees is a turn by 90 and a residual of 10, and 80
    // degrees is a turn by 90 and a residual of -10.
    if (angle > 45 && angle <= 135)
      turned = turn(source, 90), residual = angle - 90;
    else if (angle > 135 && angle <= 225)
      turned = turn(source, 180), residual = angle - 180;
    else if (angle > 225 && angle <= 315)
      turned = turn(source, 270), residual = angle - 270;
    bool wasTurned = angle > 45 && angle <= 315;
    // Above 315 degrees the residual is the equal negative angle.
    if (residual > 315) residual -= 360;
    // Without this check a failed turn would be dereferenced below.
    if (wasTurned && !turned) return nullptr;
    // A residual within a tenth of a degree is dropped, which spares the picture the softening of
    // the shears. With no turn either, the result is a copy and keeps the source's format instead
    // of becoming 16-bit.
    if (residual >= -0.1 && residual <= 0.1) return wasTurned ? std::move(turned) : copyBitmap(source);
    return shearRotate(wasTurned ? *turned : source, residual);
  }

 private:
  // A zeroed 16-bit bitmap with a zeroed alpha plane, bound.
  static Access newBitmap(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    qBitmap* bitmap = newSixteenBit({short(width), short(height)}, true);
    if (!bitmap) return nullptr;
    Access access(new (std::nothrow) PixelAccess(bitmap));
    // PixelAccess has taken its own reference by now, so the one from creation is dropped. If the
    // access could not be allocated, this gives the bitmap up and null is returned.
    bitmap->release();
    return access;
  }

  // A full copy in the source's own format, alpha plane duplicated.
  static Access copyBitmap(PixelAccess& source) {
    qBitmap* copy = qBitmap::create(*source.bitmap(), true);
    if (!copy) return nullptr;
    Access access(new (std::nothrow) PixelAccess(copy));
    copy->release();
    return access;
  }

  // Counter-clockwise by 90 (left), 180, or 270 (right).
  static Access turn(PixelAccess& source, int degrees) {
    int w = source.width(), h = source.height();
    Access target = degrees == 180 ? newBitmap(w, h) : newBitmap(h, w);
    if (!target) return nullptr;
    // Each source pixel is sent to its new place. With w = 4, a left turn takes the top right
    // pixel (row 0, column 3) to row 4 - 1 - 3 = 0, column 0, the top left.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgba p = source.getPixel(y, x);
        if (degrees == 90)
          target->setPixel(w - 1 - x, y, p);
        else if (degrees == 180)
          target->setPixel(h - 1 - y, w - 1 - x, p);
        else
          target->setPixel(x, h - 1 - y, p);
      }
    return target;
  }

  // One line of a shear: the source line p(0..n-1) moved by offset k and
  // blended with weight w towards its predecessor, into a line of m pixels.
  // Beyond the picture the nearest edge colour goes with alpha 0.
  template <typename Get, typename Set>
  static void shearLine(int n, int m, int k, double w, Get get, Set set) {
    // Needs n of at least 1. Each pixel gives the share w to the place after it and keeps the
    // rest. With w = 0.25 and an opaque line, the share is int(63.75) = 63: the first pixel ends
    // at alpha 255 - 63 = 192, inner ones at 255 - 63 + 63 = 255, and the place after the last
    // gets 63.
    Rgba first = get(0), last = get(n - 1);
    for (int x = 0; x < std::min(k, m); ++x) set(x, Rgba{{first.c[0], first.c[1], first.c[2], 0}});
    // The line's predecessor has the first pixel's colour but alpha 0, so the leading edge fades
    // in alpha without darkening.
    Rgba prev{{int(w * first.c[0]), int(w * first.c[1]), int(w * first.c[2]), 0}};
    for (int i = 0; i < n; ++i) {
      Rgba p = get(i), left;
      for (int c = 0; c < 4; ++c) left.c[c] = int(w * p.c[c]);
      int x = k + i;
      // Pixels that fall outside the target are not written, but prev is still carried on, so the
      // first visible pixel blends with its true neighbour.
      if (x >= 0 && x < m) {
        Rgba out;
        for (int c = 0; c < 4; ++c) out.c[c] = p.c[c] - left.c[c] + prev.c[c];
        set(x, out);
      }
      prev = left;
    }
    if (k + n >= 0 && k + n < m) set(k + n, Rgba{{last.c[0], last.c[1], last.c[2], prev.c[3]}});
    for (int x = std::max(0, k + n + 1); x < m; ++x) set(x, Rgba{{last.c[0], last.c[1], last.c[2], 0}});
  }

  static void shearRow(PixelAccess& source, PixelAccess& target, int row, double value) {
    // floor keeps the weight in [0, 1) for negative shifts too: -1.25 becomes offset -2 and weight
    // 0.75.
    double offset = std::floor(value);
    shearLine(
        source.width(), target.width(), int(offset), value - offset,
        [&](int i) { return source.getPixel(row, i); }, [&](int x, Rgba const& v) { target.setPixel(row, x, v); });
  }

  static void shearColumn(PixelAccess& source, PixelAccess& target, int column, double value) {
    double offset = std::floor(value);
    shearLine(
        source.height(), target.height(), int(offset), value - offset,
        [&](int i) { return source.getPixel(i, column); },
        [&](int y, Rgba const& v) { target.setPixel(y, column, v); });
  }

  // Three shears (horizontal, vertical, horizontal) by theta degrees.
  static Access shearRotate(PixelAccess& source, double theta) {
    if (theta == 0) return copyBitmap(source);
    double r = theta * kPi / 180, s = std::sin(r), t = std::tan(r / 2), c = std::cos(r);
    int w = source.width(), h = source.height();

    // The sizes are worked out as doubles and checked before any cast. A 100 by 100 picture at 30
    // degrees gives w1 = 100 + 26 = 126, and h2 and w3 are both trunc(50 + 86.6 + 1) = 137.
    double w1 = w + std::trunc(h * std::fabs(t));
    double h2 = std::trunc(w * std::fabs(s) + h * c + 1);
    double w3 = std::trunc(w * c + h * std::fabs(s) + 1);
    if (w1 > kMaxSide || h2 > kMaxSide || w3 > kMaxSide) return nullptr;

    Access first = newBitmap(int(w1), h);
    if (!first) return nullptr;
    // Both forms shift every row by a positive amount below h * |t|, so the sheared picture starts
    // inside the left edge whichever way it leans.
    for (int u = 0; u < h; ++u) shearRow(source, *first, u, t >= 0 ? (u + 0.5) * t : (u - h + 0.5) * t);

    Access second = newBitmap(int(w1), int(h2));
    if (!second) return nullptr;
    // The shift of column 0; each further column moves by s less. For a width of 100 and s = 0.5
    // it starts at 49.5 and reaches 0 at column 99. Columns beyond that move up, where the first
    // shear left transparent pixels at the top.
    double value = s > 0 ? s * (w - 1) : -s * (w - w1);
    for (int x = 0; x < int(w1); ++x, value -= s) shearColumn(*first, *second, x, value);
    // The first working bitmap is no longer needed and goes before the result is allocated, which
    // lowers the peak memory use.
    first.reset();

    Access result = newBitmap(int(w3), int(h2));
    if (!result) return nullptr;
    // The start shift for row 0, growing by t per row. It takes back the sideways offset left by
    // the earlier shears, so the turned picture fits the narrower width w3.
    value = s >= 0 ? -s * (w - 1) * t : t * (1 - h2 - s * (w - 1));
    for (int y = 0; y < int(h2); ++y, value += t) shearRow(*second, *result, y, value);
    return result;
  }
};

// The rescale of a bound picture to the scaled size, by area averaging.
qBitmap* rescaled(qBitmap const& picture, qPoint<double> const& scale) {
  double w = std::trunc(scale.x() * picture.getSize().width() + 0.5);
  double h = std::trunc(scale.y() * picture.getSize().height() + 0.5);
  // Written as a negated test so that a NaN from the scale also fails, as it would pass a test for
  // values out of range.
  if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return nullptr;
  return qBitmap::create(picture, qRect<short>(0, 0, short(w), short(h)), 0);
}

qBitmap* fastTransform(qBitmap& source, qPoint<double> const& scale, double angle, unsigned long mode) {
  qRect<short> whole(source.getSize());
  auto* transform = new (std::nothrow)
      TransformObj(&source, whole, (mode & 0xFFFF) == 1 ? 1 : 2, scale.x(), scale.y(), angle);
  if (!transform) return nullptr;
  qBitmap* target = transform->getTarget();
  // The caller's reference is taken before the transform is deleted, so the result does not hang
  // on the one the transform holds.
  if (target) target->use();
  delete transform;
  return target;
}

}  // namespace

// The top bit of mode chooses the smooth rotation, and its low 16 bits the order: 1 scales before
// rotating, 2 after. Factors from 0.99 to 1.01 count as no scaling. The caller owns a reference to
// the result; null means that a step failed.
qBitmap* qBitmap::create(qBitmap& source, qPoint<double> const& scale, double angle, unsigned long mode) {
  if (!(mode & 0x80000000u)) return fastTransform(source, scale, angle, mode);
  auto outside = [](double v) { return v < 0.99 || v > 1.01; };
  bool scaled = outside(scale.x()) || outside(scale.y());
  unsigned long order = mode & 0xFFFF;

  qBitmap* picture = &source;
  // With a reference taken here, picture is released the same way below whether it is the source
  // or a scaled bitmap.
  picture->use();
  if (scaled && order == 1) {
    qBitmap* smaller = rescaled(source, scale);
    picture->release();
    if (!smaller) return nullptr;
    picture = smaller;
  }
  Access turned;
  {
    PixelAccess bound(picture);
    // rotate turns counter-clockwise, so the negated angle makes a positive one turn clockwise.
    // The enclosing block ends the pixel lock before picture is released.
    turned = RotateObj().rotate(bound, -angle);
  }
  picture->release();
  if (!turned) return nullptr;
  qBitmap* result = turned->bitmap();
  // The result needs its own reference before reset, which unlocks the pixels and drops the one
  // held by the access.
  result->use();
  turned.reset();
  if (scaled && order == 2) {
    qBitmap* resized = rescaled(*result, scale);
    result->release();
    result = resized;
  }
  return result;
}

}  // namespace qSh
