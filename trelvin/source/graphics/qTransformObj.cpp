// The sprite transform: nearest-pixel rotation and scaling through three
// shears, and exact right-angle turns.

#include "qTransformObj.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qPixel.h"

namespace qSh {

namespace {

constexpr double kEpsilon = 1e-8;
// The transform's own value of pi; the box and the mapping agree on it.
constexpr double kPi = 3.1415926;
constexpr int kMaxSide = 32767;
// A scaled picture larger than this is refused (8192 x 8192, 256 MB at 32
// bits), so that a scale taken from a script cannot ask for gigabytes; the
// spare room kept for later angles is held to it too.
constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;

bool nearly(double v, double w) { return w - kEpsilon < v && v < w + kEpsilon; }

// Half away from zero; far beyond any 16-bit size the value is held at
// +-1e9, which the size check refuses.
int roundAway(double v) {
  v = std::clamp(v, -1e9, 1e9);
  return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

// A mapped coordinate as a pixel index; values far outside any bitmap
// (huge or not a number) become one that no area contains.
int toIndex(double v) { return v > -1e9 && v < 1e9 ? static_cast<int>(v) : INT32_MIN; }

// The angle brought into the range 0 to 360 (360 itself stays).
double normalised(double angle) {
  if (angle >= 0 && angle <= 360) return angle;
  double reduced = std::fmod(angle, 360);
  if (reduced < 0) reduced += 360;
  return reduced == 0 ? 360 : reduced;
}

struct Corner {
  int x, y;
};

// A corner turned forward by the three shears t = tan(theta / 2), s = sin theta.
void shearForward(double x, double y, double t, double s, double& x2, double& y1) {
  double x1 = x - t * y;
  y1 = y + s * x1;
  x2 = x1 - t * y1;
}

// The pixels and alpha planes one copy works on.
struct Planes {
  uint8_t const* src;
  std::size_t srcPitch;
  uint8_t const* srcAlpha;  // null without source alpha data
  std::size_t srcAlphaPitch;
  uint8_t* dst;
  std::size_t dstPitch;
  uint8_t* dstAlpha;  // null when no alpha is written
  std::size_t dstAlphaPitch;
  bool opaqueAlpha;  // 8-bit source without alpha: alpha 255 inside
};

template <typename P>
struct Copier {
  using pixelType = P;
  Planes const& p;
  P empty;

  void copy(int sx, int sy, int tx, int ty) const {
    P v = pixel::load<P>(p.src + std::size_t(sy) * p.srcPitch + std::size_t(sx) * sizeof(P));
    pixel::store<P>(p.dst + std::size_t(ty) * p.dstPitch + std::size_t(tx) * sizeof(P), v);
    if (p.dstAlpha)
      p.dstAlpha[std::size_t(ty) * p.dstAlphaPitch + tx] =
          p.opaqueAlpha ? 255 : p.srcAlpha[std::size_t(sy) * p.srcAlphaPitch + sx];
  }
  void clear(int tx, int ty) const {
    pixel::store<P>(p.dst + std::size_t(ty) * p.dstPitch + std::size_t(tx) * sizeof(P), empty);
    if (p.dstAlpha) p.dstAlpha[std::size_t(ty) * p.dstAlphaPitch + tx] = 0;
  }
};

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive
  bool has(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The rectangle cut to the bitmap, so that no read leaves the pixels.
Area allowedArea(qRect<short> const& rect, qBitmap const& bitmap) {
  return {std::max<int>(rect.left(), 0), std::max<int>(rect.top(), 0),
          std::min<int>(rect.right(), bitmap.getSize().width()),
          std::min<int>(rect.bottom(), bitmap.getSize().height())};
}

// Every target pixel mapped back into the source: quality 1 rotates the
// unscaled coordinates and divides by the scale at the end, qualities 2
// and 3 divide first.
template <typename P, bool ScaleFirst>
void mapAll(Copier<P> const& c, int width, int height, int boxLeft, int boxTop, double a, double b,
            double sx, double sy, int cx, int cy, Area area) {
  for (int r = 0; r < height; ++r) {
    double i = boxTop + r;
    for (int col = 0; col < width; ++col) {
      double j = boxLeft + col;
      int64_t x, y;
      if constexpr (ScaleFirst) {
        double u = j + a * i;
        double v = i + b * u;
        x = cx + toIndex((u + a * v) / sx);
        y = cy + toIndex(v / sy);
      } else {
        double ii = i / sy, jj = j / sx;
        double u = jj + a * ii;
        double v = ii + b * u;
        x = cx + toIndex(u + a * v);
        y = cy + toIndex(v);
      }
      if (area.has(x, y))
        c.copy(int(x), int(y), col, r);
      else
        c.clear(col, r);
    }
  }
}

}  // namespace

TransformObj::TransformObj(qBitmap* source, qRect<short> const& srcRect, int quality, double scaleX,
                           double scaleY, double angle)
    : scaleX(scaleX), scaleY(scaleY), angle(angle), quality(quality), srcRect_(srcRect),
      source_(source) {
  if (source_) source_->use();
  recompute();
}

TransformObj::~TransformObj() {
  if (source_) source_->release();
  dropTarget();
}

void TransformObj::setSource(qRect<short> const& srcRect, qBitmap* source) {
  if (source) source->use();
  if (source_) source_->release();
  source_ = source;
  srcRect_ = srcRect;
  recompute();
}

void TransformObj::dropTarget() {
  if (target_) target_->release();
  target_ = nullptr;
  bufferPixels_ = 0;
  bufferData_ = nullptr;
  bufferSource_ = nullptr;
}

void TransformObj::recompute() {
  if (!source_ || srcRect_.width() <= 0 || srcRect_.height() <= 0) return;
  int q = quality == 0 ? 1 : quality;
  if ((q == 1 || q == 2) && nearly(scaleX, 1) && nearly(scaleY, 1)) {
    angle = normalised(angle);
    for (int right : {90, 180, 270})
      if (nearly(angle, right)) {
        if (!turnRightAngle()) {
          dropTarget();
          outSize_ = {};
          offset_ = {};
        }
        return;
      }
  }
  // Scales of 0 and angles or scales that are not numbers make no picture.
  bool usable = std::isfinite(angle) && std::isfinite(scaleX) && std::isfinite(scaleY) && scaleX != 0 &&
                scaleY != 0;
  if (usable) computeGeometry(q);
  if (!usable || box_.width > kMaxSide || box_.height > kMaxSide || box_.width < 1 || box_.height < 1 ||
      uint64_t(box_.width) * uint64_t(box_.height) > kMaxPicturePixels || !prepareTarget()) {
    dropTarget();
    outSize_ = {};
    offset_ = {};
    return;
  }
  mapPixels(q);
}

void TransformObj::computeGeometry(int q) {
  uint64_t w = uint64_t(srcRect_.width()), h = uint64_t(srcRect_.height());
  int x0 = srcRect_.left(), y0 = srcRect_.top();
  if (q == 3) {
    centre_ = {short(source_->getSize().width() / 2), short(source_->getSize().height() / 2)};
    capacity_ = w * h;
  } else {
    centre_ = {short(x0 + int(w) / 2), short(y0 + int(h) / 2)};
    capacity_ = ((w + h + 4) * (w + h + 4) + 1) / 2;
  }
  double theta = angle * kPi / 180;
  shearA_ = std::tan(theta / 2);
  shearB_ = -std::sin(theta);
  double t = shearA_, s = -shearB_;

  if (q == 3) {
    double dx = x0 - centre_.x(), dy = y0 - centre_.y();
    box_ = {roundAway(dx * scaleX), roundAway(dy * scaleY),
            roundAway((dx + double(w) - 1) * scaleX - dx * scaleX),
            roundAway((dy + double(h) - 1) * scaleY - dy * scaleY)};
  } else {
    double xs[2], ys[2];
    if (q == 2) {
      xs[0] = -double(int(w) / 2), xs[1] = double(int(w) - int(w) / 2 - 1);
      ys[0] = -double(int(h) / 2), ys[1] = double(int(h) - int(h) / 2 - 1);
    } else {
      xs[0] = -double(w) * scaleX / 2, xs[1] = double(w) * scaleX / 2 - 1;
      ys[0] = -double(h) * scaleY / 2, ys[1] = double(h) * scaleY / 2 - 1;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (double y : ys)
      for (double x : xs) {
        double x2, y1;
        shearForward(x, y, t, s, x2, y1);
        Corner c = q == 2 ? Corner{roundAway(x2 * scaleX), roundAway(y1 * scaleY)}
                          : Corner{roundAway(x2), roundAway(y1)};
        if (first || c.x < left) left = c.x;
        if (first || c.x > right) right = c.x;
        if (first || c.y < top) top = c.y;
        if (first || c.y > bottom) bottom = c.y;
        first = false;
      }
    // Widths in 64 bits: huge scales must not wrap before the size check.
    int64_t width = int64_t(right) - left + 1, height = int64_t(bottom) - top + 1;
    box_ = {left, top, int(std::min<int64_t>(width, kMaxSide + 1)),
            int(std::min<int64_t>(height, kMaxSide + 1))};
  }
  if (box_.width <= kMaxSide && box_.height <= kMaxSide && box_.width >= 1 && box_.height >= 1)
    outSize_ = {short(box_.width), short(box_.height)};
}

bool TransformObj::prepareTarget() {
  uint64_t outPixels = uint64_t(outSize_.width()) * uint64_t(outSize_.height());
  bool keep = target_ && bufferSource_ == source_ && target_->getData() == bufferData_ &&
              capacity_ <= bufferPixels_ && outPixels <= bufferPixels_;
  if (!keep) {
    // The room for later angles is bounded; the current picture always fits
    // (a right-angle turn is never larger than its source rectangle).
    capacity_ = std::max(std::min(capacity_, kMaxPicturePixels), outPixels);
    uint64_t bw, bh;
    if (capacity_ <= 1024) {
      bw = (capacity_ + 1) / 2, bh = 2;
    } else {
      bw = (capacity_ + 1023) / 1024, bh = 1024;
      if (bw > kMaxSide) bw = kMaxSide, bh = (capacity_ + kMaxSide - 1) / kMaxSide;
    }
    dropTarget();
    qSize<short> shape{short(bw), short(bh)};
    int format = source_->getFormat();
    qAlphaMap* alpha = nullptr;
    if (format == qBitmap::pf8Bit || (format == qBitmap::pf16Bit && source_->getAlphaMap())) {
      try {
        alpha = new qAlphaMap(shape, nullptr);
      } catch (std::bad_alloc const&) {
        alpha = nullptr;  // the picture goes without alpha
      }
    }
    std::size_t bytes = std::size_t(bw) * std::size_t(bh) * std::size_t(format);
    auto* pixels = static_cast<uint8_t*>(qMemory::mallocA(bytes));
    // An 8-bit target keeps its own copy of the palette the source is shown with.
    qPal8* shownPalette = source_->getPalette();
    if (!shownPalette && qApp::app) shownPalette = qApp::app->getAppPalette();
    qPal8* palette = nullptr;
    if (pixels && format == qBitmap::pf8Bit && shownPalette) palette = qPal8::create(*shownPalette, false);
    if (pixels) std::memset(pixels, 0, bytes);
    if (pixels && (format != qBitmap::pf8Bit || palette || !shownPalette))
      target_ = qBitmap::create(shape, source_->getFormat(), palette, pixels, alpha);
    if (alpha) alpha->release();
    if (!target_) {
      delete palette;
      qMemory::freeA(pixels);
      return false;
    }
    bufferPixels_ = bw * bh;
    bufferData_ = target_->getData();
    bufferSource_ = source_;
  }
  target_->internalRedimension(outSize_);
  if (target_->getFormat() == qBitmap::pf32Bit) target_->setAlphaValid(source_->isAlphaValid());
  offset_ = {short((srcRect_.width() - outSize_.width()) / 2),
             short((srcRect_.height() - outSize_.height()) / 2)};
  return true;
}

namespace {

// Binds the source and the locked target for one copy; false when one has
// no pixels or an 8-bit target lacks its alpha plane.
bool bindPlanes(qBitmap const& source, qBitmap& target, uint8_t* targetData, Planes& planes) {
  uint8_t const* src = source.getData();
  if (!src || !targetData) return false;
  uint8_t const* srcAlpha = source.getAlphaMap() ? source.getAlphaData() : nullptr;
  uint8_t* dstAlpha = target.getAlphaMap() ? target.getAlphaData() : nullptr;
  bool eight = source.getFormat() == qBitmap::pf8Bit;
  if (eight && !dstAlpha) return false;
  if (!eight && !(srcAlpha && dstAlpha)) srcAlpha = nullptr, dstAlpha = nullptr;
  planes = {src,
            std::size_t(source.getPitch()),
            srcAlpha,
            std::size_t(source.getSize().width()),
            targetData,
            std::size_t(target.getPitch()),
            dstAlpha,
            std::size_t(target.getSize().width()),
            eight && !srcAlpha};
  return true;
}

// What a pixel outside the allowed area becomes.
template <typename P>
P emptyPixel(Planes const& planes) {
  if constexpr (sizeof(P) == 2) return planes.dstAlpha ? 0 : 0x8000;
  return 0;
}

// Runs the body with the copier of the source's pixel size.
template <typename Body>
void withCopier(int format, Planes const& planes, Body body) {
  switch (format) {
    case qBitmap::pf8Bit: body(Copier<uint8_t>{planes, emptyPixel<uint8_t>(planes)}); break;
    case qBitmap::pf16Bit: body(Copier<uint16_t>{planes, emptyPixel<uint16_t>(planes)}); break;
    case qBitmap::pf32Bit: body(Copier<uint32_t>{planes, emptyPixel<uint32_t>(planes)}); break;
  }
}

}  // namespace

void TransformObj::mapPixels(int q) {
  uint8_t* data = target_->lockData();
  Planes planes;
  if (bindPlanes(*source_, *target_, data, planes)) {
    Area area = allowedArea(q == 3 ? qRect<short>(source_->getSize()) : srcRect_, *source_);
    int w = outSize_.width(), h = outSize_.height();
    withCopier(source_->getFormat(), planes, [&](auto const& copier) {
      if (q == 2 || q == 3)
        mapAll<typename std::remove_cvref_t<decltype(copier)>::pixelType, false>(
            copier, w, h, box_.left, box_.top, shearA_, shearB_, scaleX, scaleY, centre_.x(),
            centre_.y(), area);
      else
        mapAll<typename std::remove_cvref_t<decltype(copier)>::pixelType, true>(
            copier, w, h, box_.left, box_.top, shearA_, shearB_, scaleX, scaleY, centre_.x(),
            centre_.y(), area);
    });
  }
  target_->unlockData();
}

bool TransformObj::turnRightAngle() {
  int w = srcRect_.width(), h = srcRect_.height();
  int turn = nearly(angle, 90) ? 90 : nearly(angle, 180) ? 180 : 270;
  centre_ = {short(srcRect_.left() + w / 2), short(srcRect_.top() + h / 2)};
  capacity_ = uint64_t(w) * uint64_t(h);
  if (turn == 180) {
    outSize_ = {short(w), short(h)};
    box_ = {-(w / 2), -(h / 2), w, h};
  } else {
    outSize_ = {short(h), short(w)};
    box_ = {-(h / 2), -(w / 2), h, w};
  }
  if (!prepareTarget()) return false;
  copyTurned(turn);
  return true;
}

void TransformObj::copyTurned(int turn) {
  uint8_t* data = target_->lockData();
  Planes planes;
  if (bindPlanes(*source_, *target_, data, planes)) {
    int x0 = srcRect_.left(), y0 = srcRect_.top(), w = srcRect_.width(), h = srcRect_.height();
    int tw = outSize_.width(), th = outSize_.height();
    Area area = allowedArea(srcRect_, *source_);
    withCopier(source_->getFormat(), planes, [&](auto const& copier) {
      for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c) {
          int x = turn == 90 ? x0 + r : turn == 180 ? x0 + w - 1 - c : x0 + w - 1 - r;
          int y = turn == 90 ? y0 + h - 1 - c : turn == 180 ? y0 + h - 1 - r : y0 + c;
          // A rectangle reaching past the bitmap turns with empty pixels there.
          if (area.has(x, y))
            copier.copy(x, y, c, r);
          else
            copier.clear(c, r);
        }
    });
  }
  target_->unlockData();
}

}  // namespace qSh
