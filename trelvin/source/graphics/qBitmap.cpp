/*
 * Creates reference-counted bitmaps in plain memory and keeps the drawing state that goes with
 * them: clip, font, line style, text colours and pen. The create functions allocate or adopt a
 * pixel block, which the bitmap then owns along with its palette, while fonts, line styles and
 * alpha maps are shared by counting uses. Code that changes pixels takes the block through lock,
 * which also resets the state kept about the old pixels, and gives it back through unlock.
 * Transparency lies in a separate alpha map or, in the 32-bit format, in the pixel itself.
 */
#include "qBitmap.h"

#include <cmath>
#include <cstring>
#include <new>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qFont.h"
#include "qLnStyle.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qWorkBitmap.h"

namespace qSh {

namespace {

// Our platform keeps every bitmap's pixels in ordinary memory; the display
// converts them when it presents, so locking only counts.
class qMemBitmap final : public qBitmap {
 public:
  qMemBitmap(qSize<short> const& size, pixelFormat format, qPal8* palette, uint8_t* pixels)
      : qBitmap(size, format, palette, pixels) {}
  uint8_t* lockData() override { return lock(); }
  void unlockData() override { unlock(); }
};

qSize<short> nonNegative(qSize<short> const& size) {
  return {std::max<short>(size.width(), 0), std::max<short>(size.height(), 0)};
}

std::size_t pixelBytes(qSize<short> const& size, qBitmap::pixelFormat format) {
  qSize<short> s = nonNegative(size);
  // The format's value serves as the number of bytes per pixel: 3 by 2 pixels at 2 bytes each need
  // 12. Widening to size_t first keeps the product from overflowing.
  return std::size_t(s.width()) * std::size_t(s.height()) * std::size_t(format);
}

uint8_t* allocZeroed(std::size_t bytes, bool& failed) {
  failed = false;
  // An empty bitmap rightly has no pixels, so null alone cannot signal an error; that is what
  // failed is for.
  if (bytes == 0) return nullptr;
  auto* pixels = static_cast<uint8_t*>(qMemory::calloc(bytes));
  failed = !pixels;
  return pixels;
}

qPal8* applicationPalette() { return qApp::app ? qApp::app->getAppPalette() : nullptr; }

// Whether an opaque or clear fill of the colour writes only zero bytes, as
// the freshly zeroed pixels of a new bitmap without an alpha plane already
// hold: filling a display-sized buffer with them again costs a write of every page.
bool fillsWithZeroBytes(qColorSpec color, qBitmap::pixelFormat format) {
  if (color.getAlpha() != 0 && color.getAlpha() != 255) return false;
  if (format == qBitmap::pf16Bit) return color.getRGB555() == 0;
  // An 8-bit bitmap does not qualify, because its bytes are palette indexes and black need not be
  // index 0.
  return format == qBitmap::pf32Bit && color.getRGB() == 0;
}

}  // namespace

qBitmap::qBitmap(qSize<short> const& size, pixelFormat format, qPal8* palette, uint8_t* pixels)
    : format_(format),
      size_(nonNegative(size)),
      pitch_(uint32_t(size_.width()) * uint32_t(format)),
      data_(pixels),
      capacity_(std::size_t(pitch_) * std::size_t(size_.height())),
      palette_(palette) {
  setInternalType(itBitmap);
}

qBitmap::~qBitmap() {
  // Each stack entry holds a use of its own. It may be null, since pushing while no font is set
  // saves that state too.
  for (qFont* font : fontStack_)
    if (font) font->release();
  for (qLnStyle* style : lnStyleStack_)
    if (style) style->release();
  if (font_) font_->release();
  if (lnStyle_) lnStyle_->release();
  if (alphaMap_) alphaMap_->release();
  delete palette_;
  qMemory::free(data_);
}

// The caller receives the first use and ends it with release. On failure the result is null and
// the palette still belongs to the caller.
qBitmap* qBitmap::create(qSize<short> const& size, qColorSpec color, pixelFormat format,
                         qPal8* palette) {
  bool failed;
  uint8_t* pixels = allocZeroed(pixelBytes(size, format), failed);
  if (failed) return nullptr;
  auto* bitmap = new (std::nothrow) qMemBitmap(size, format, palette, pixels);
  if (!bitmap) {
    qMemory::free(pixels);
    return nullptr;
  }
  if (!fillsWithZeroBytes(color, format)) bitmap->fill(color, qRect<short>(bitmap->size_));
  return bitmap;
}

qBitmap* qBitmap::create(qSize<short> const& size, pixelFormat format, qPal8* palette,
                         void* pixels, qAlphaMap* alpha) {
  bool failed = false;
  auto* data = static_cast<uint8_t*>(pixels);
  if (!data) data = allocZeroed(pixelBytes(size, format), failed);
  if (failed) return nullptr;
  auto* bitmap = new (std::nothrow) qMemBitmap(size, format, palette, data);
  if (!bitmap) {
    // Pixels passed in become the bitmap's only on success, and its destructor then returns them
    // to qMemory::free. On failure just a block allocated here is freed.
    if (!pixels) qMemory::free(data);
    return nullptr;
  }
  // A 32-bit bitmap ignores the alpha argument and starts with its alpha marked as not valid.
  if (format == pf32Bit)
    bitmap->alphaValid_ = false;
  else if (alpha)
    setAlphaMap(bitmap, alpha);
  return bitmap;
}

qBitmap* qBitmap::create(qBitmap const& source, bool copyAlpha) {
  // Sized by the pitch, which the copy takes over as well, so the rows keep their spacing.
  std::size_t bytes = std::size_t(source.pitch_) * std::size_t(source.size_.height());
  bool failed;
  uint8_t* pixels = allocZeroed(bytes, failed);
  if (failed) return nullptr;
  if (bytes) std::memcpy(pixels, source.data_, bytes);

  qPal8* palette = nullptr;
  // The application's palette is not duplicated: the copy holds null instead, and getPalette falls
  // back to the application's.
  if (source.palette_ && source.palette_ != applicationPalette()) {
    palette = qPal8::create(*source.palette_, false);
    if (!palette) {
      qMemory::free(pixels);
      return nullptr;
    }
  }
  qAlphaMap* alpha = source.alphaMap_;
  if (alpha && copyAlpha) {
    alpha = new (std::nothrow) qAlphaMap(*source.alphaMap_);
    if (!alpha) {
      delete palette;
      qMemory::free(pixels);
      return nullptr;
    }
  } else if (alpha) {
    // Without copyAlpha both bitmaps use the same map, so a change to the alpha of one shows in
    // the other.
    alpha->use();
  }
  auto* bitmap = new (std::nothrow) qMemBitmap(source.size_, source.format_, palette, pixels);
  if (!bitmap) {
    // One release undoes either case: it deletes a fresh copy, or drops the use added to the
    // shared map.
    if (alpha) alpha->release();
    delete palette;
    qMemory::free(pixels);
    return nullptr;
  }
  bitmap->pitch_ = source.pitch_;
  bitmap->capacity_ = bytes;
  bitmap->alphaMap_ = alpha;
  bitmap->alphaValid_ = source.isAlphaValid();
  return bitmap;
}

qBitmap* newSixteenBit(qSize<short> const& size, bool withAlpha) {
  qAlphaMap* alpha = nullptr;
  if (withAlpha) {
    try {
      alpha = new qAlphaMap(size, nullptr);
    } catch (std::bad_alloc const&) {
      return nullptr;
    }
  }
  qBitmap* bitmap = qBitmap::create(size, qBitmap::pf16Bit, nullptr, nullptr, alpha);
  // The bitmap has taken its own use of the map, so this ends the local one. If creation failed,
  // it deletes the map.
  if (alpha) alpha->release();
  return bitmap;
}

int qBitmap::release() {
  int remaining = --refCount_;
  if (remaining <= 0) delete this;
  return remaining;
}

qPal8* qBitmap::getPalette() const { return palette_ ? palette_ : applicationPalette(); }

bool qBitmap::isAlphaValid() const { return format_ == pf32Bit ? alphaValid_ : alphaMap_ != nullptr; }

uint8_t* qBitmap::getAlphaData() const {
  return isAlphaValid() && alphaMap_ ? alphaMap_->getData() : nullptr;
}

// The new clip replaces the current one and is not intersected with it; popClip brings the old one
// back.
void qBitmap::pushClip(qRect<short> const& clip) {
  clipStack_.push_back(clip_);
  clip_ = clip;
}

void qBitmap::popClip() {
  if (clipStack_.empty()) {
    clip_ = qRect<short>();
    return;
  }
  clip_ = clipStack_.back();
  clipStack_.pop_back();
}

qRect<short> qBitmap::drawingArea() const {
  qRect<short> area(size_);
  // A clip less than one pixel wide or high means no clipping, not that nothing may be drawn. Any
  // other is cut to the bitmap's bounds.
  if (clip_.width() >= 1 && clip_.height() >= 1) area &= clip_;
  return area;
}

void qBitmap::setFont(qFont* font) {
  // The new font gains its use before the old one loses its own; in the other order, setting the
  // current font again could delete it.
  if (font) font->use();
  if (font_) font_->release();
  font_ = font;
  kernPredecessor_ = 0;
}

void qBitmap::pushFont(qFont* font) {
  // The current font moves to the stack together with its use, so nothing is released here.
  // popFont moves it back, and on an empty stack leaves no font set.
  fontStack_.push_back(font_);
  if (font) font->use();
  font_ = font;
  kernPredecessor_ = 0;
}

void qBitmap::popFont() {
  if (font_) font_->release();
  font_ = nullptr;
  if (!fontStack_.empty()) {
    font_ = fontStack_.back();
    fontStack_.pop_back();
  }
  kernPredecessor_ = 0;
}

void qBitmap::setLnStyle(qLnStyle* style) {
  if (style) style->use();
  if (lnStyle_) lnStyle_->release();
  lnStyle_ = style;
}

void qBitmap::pushLnStyle(qLnStyle* style) {
  // Works as pushFont does: the use held by lnStyle_ goes onto the stack and returns with
  // popLnStyle.
  lnStyleStack_.push_back(lnStyle_);
  if (style) style->use();
  lnStyle_ = style;
}

void qBitmap::popLnStyle() {
  if (lnStyle_) lnStyle_->release();
  lnStyle_ = nullptr;
  if (!lnStyleStack_.empty()) {
    lnStyle_ = lnStyleStack_.back();
    lnStyleStack_.pop_back();
  }
}

qColorSpec qBitmap::setTextColor(qColorSpec color) {
  qColorSpec previous = textColor_;
  textColor_ = color;
  return previous;
}

qColorSpec qBitmap::setTextBGColor(qColorSpec color) {
  qColorSpec previous = textBGColor_;
  textBGColor_ = color;
  return previous;
}

void qBitmap::setPenPos(qPoint<short> const& pen) {
  pen_ = pen;
  // The fixed-point pen has 16 fraction bits, so 3 is stored as 196608. setPenPos clears any
  // fraction, while movePenPos adds whole pixels and so keeps it.
  penXFixed_ = int32_t(pen.x()) * 65536;
  penYFixed_ = int32_t(pen.y()) * 65536;
  kernPredecessor_ = 0;
}

qPoint<short> qBitmap::movePenPos(short dx, short dy) {
  pen_ += qPoint<short>(dx, dy);
  penXFixed_ += int32_t(dx) * 65536;
  penYFixed_ += int32_t(dy) * 65536;
  kernPredecessor_ = 0;
  return pen_;
}

void qBitmap::setAlphaMap(qBitmap* bitmap, qAlphaMap* map) {
  if (!bitmap) return;
  if (!map) {
    if (bitmap->alphaMap_) bitmap->alphaMap_->release();
    bitmap->alphaMap_ = nullptr;
    bitmap->alphaValid_ = false;
    return;
  }
  // A map of another size is ignored without notice, because getPixel and setPixel index it with
  // the bitmap's own width.
  if (map->getSize() != bitmap->size_ || bitmap->size_.isEmpty()) return;
  // Taking the new use first keeps the map alive when it is the one already attached.
  map->use();
  if (bitmap->alphaMap_) bitmap->alphaMap_->release();
  bitmap->alphaMap_ = map;
  bitmap->alphaValid_ = true;
}

void qBitmap::adjustAlpha(double factor) {
  if (factor < 0) return;
  auto scale = [factor](int a) {
    // Rounds to nearest and stops at 255: factor 0.5 turns 255 into 128, and factor 2 turns 200
    // into 255.
    return static_cast<uint8_t>(std::min(255.0, std::floor(factor * a + 0.5)));
  };
  if (alphaMap_) {
    uint8_t* bytes = alphaMap_->getData();
    std::size_t count = std::size_t(size_.width()) * std::size_t(size_.height());
    for (std::size_t i = 0; i < count; ++i) bytes[i] = scale(bytes[i]);
    return;
  }
  // Without a map the bitmap counts as opaque, so each pixel gets the scaled value of 255.
  // setAlphaMap takes its own use, and the release below ends the local one.
  std::vector<uint8_t> bytes(std::size_t(size_.width()) * std::size_t(size_.height()), scale(255));
  auto* map = new qAlphaMap(size_, bytes.data());
  setAlphaMap(this, map);
  map->release();
}

uint8_t* qBitmap::lock() {
  if (lockCount_++ == 0) locked_ = true;
  // Whoever locks may write, so this is reset on each lock, nested ones included.
  keyFree_ = false;
  narrowed_.reset();
  return data_;
}

void qBitmap::unlock() {
  // An unlock without a matching lock is ignored, which keeps the count from going below zero.
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0) locked_ = false;
}

void qBitmap::internalRedimension(qSize<short> const& size) {
  qSize<short> s = nonNegative(size);
  // Works only within the block allocated at creation; a size that needs more is ignored. Pixels
  // are not moved, so after a change of width the old contents no longer line up with the rows.
  if (pixelBytes(s, format_) > capacity_) return;
  size_ = s;
  pitch_ = uint32_t(s.width()) * uint32_t(format_);
  keyFree_ = false;
  narrowed_.reset();
  if (alphaMap_) alphaMap_->internalResize(s);
}

void qBitmap::appUpdate() {
  if (alphaMap_) alphaMap_->release();
  alphaMap_ = nullptr;
  alphaValid_ = false;
}

// Neither the clip nor the bounds are checked, so the point must lie inside the bitmap. At a pitch
// of 8 and 2 bytes per pixel, point (2, 1) is at offset 12.
qColorSpec qBitmap::getPixel(qPoint<short> const& point) const {
  std::size_t offset = std::size_t(point.y()) * pitch_ + std::size_t(point.x()) * format_;
  qColorSpec color;
  switch (format_) {
    case pf8Bit: {
      qPal8* palette = getPalette();
      color = palette ? palette->getIx2rgb32()[data_[offset]] : qColorSpec();
      break;
    }
    case pf16Bit: {
      uint16_t v;
      std::memcpy(&v, data_ + offset, sizeof v);
      color = qColorSpec::colorFromRGB555(v, 255);
      break;
    }
    case pf32Bit:
      std::memcpy(&color, data_ + offset, sizeof(uint32_t));
      break;
  }
  // A 32-bit pixel brings its own alpha, which the map replaces only while alpha is valid.
  if (alphaMap_ && (format_ != pf32Bit || alphaValid_))
    color.setAlpha(alphaMap_->getData()[std::size_t(point.y()) * size_.width() + point.x()]);
  return color;
}

void qBitmap::setPixel(qPoint<short> const& point, qColorSpec c) {
  if (!drawingArea().hasPoint(point)) return;
  qPal8* palette = format_ == pf8Bit ? getPalette() : nullptr;
  if (format_ == pf8Bit && !palette) return;
  pixel::PixelLock pixels(*this);
  uint8_t* p = pixels.data() + std::size_t(point.y()) * pitch_ + std::size_t(point.x()) * format_;
  uint8_t* alphaByte =
      alphaMap_ ? alphaMap_->getData() + std::size_t(point.y()) * size_.width() + point.x() : nullptr;
  int a = c.getAlpha();
  bool hasAlpha = isAlphaValid();

  // These cases store the colour without blending. Alpha 0 therefore makes the pixel transparent
  // instead of leaving it alone, and a bitmap without valid alpha takes a half-transparent colour
  // as if it were solid.
  if (!hasAlpha || a == 0 || a == 255) {
    switch (format_) {
      case pf8Bit: *p = palette->getClosest(c); break;
      case pf16Bit: {
        uint16_t v = c.getRGB555();
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case pf32Bit: std::memcpy(p, &c, sizeof(uint32_t)); break;
    }
    if (hasAlpha && alphaByte && format_ != pf32Bit) *alphaByte = static_cast<uint8_t>(a);
    return;
  }

  using namespace pixel;
  // t is the alpha already in the bitmap. Over an opaque pixel the colours are simply mixed and
  // the result stays opaque; otherwise both alphas weigh in and a combined one is stored.
  auto blend = [a](Rgb s, Rgb d, int t) { return t == 255 ? lerpA(s, d, a) : over(s, d, a, t); };
  switch (format_) {
    case pf8Bit: {
      // The map is there: outside the 32-bit format, valid alpha means that one is attached.
      int t = *alphaByte;
      Rgb d = from32(palette->getIx2rgb32()[*p]);
      *p = palette->internalGetRgb2ix()->index[code444From8(blend(from32(c), d, t))];
      *alphaByte = static_cast<uint8_t>(t == 255 ? 255 : overAlpha(t, a));
      break;
    }
    case pf16Bit: {
      int t = *alphaByte;
      uint16_t v;
      std::memcpy(&v, p, sizeof v);
      v = to555(blend(fiveBit(c), from555(v), t));
      std::memcpy(p, &v, sizeof v);
      *alphaByte = static_cast<uint8_t>(t == 255 ? 255 : overAlpha(t, a));
      break;
    }
    case pf32Bit: {
      uint32_t v;
      std::memcpy(&v, p, sizeof v);
      // In this format the pixel's alpha is its top byte, so colour and alpha are written back in
      // one step.
      int t = int(v >> 24);
      v = to32(blend(from32(c), from32(v), t), t == 255 ? 255 : overAlpha(t, a));
      std::memcpy(p, &v, sizeof v);
      break;
    }
  }
}

}  // namespace qSh
