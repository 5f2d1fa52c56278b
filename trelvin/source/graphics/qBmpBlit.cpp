// Pixel transfer between bitmaps and fills.

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qBlendSimd.h"
#include "qBmpConvert.h"
#include "qError.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qRandom.h"

namespace qSh {

namespace pixel {

// Moves pixels into a bitmap: transfers between bitmaps, tiling, and fills with one colour.
// Transfers and coverage fills are first cut to the drawing area and the source by clipTransfer;
// copyFrom then describes the work in a BlitJob for convertPixels, while copyPixels moves the
// stored bytes. Both fills take a PixelLock and, where the colour is translucent or weighted,
// blend pixel by pixel through a ColorPainter, which hands 8-bit results to a Ditherer. The
// Ditherer's error sums live in its look-up object and run on from pixel to pixel, so each fill
// row reseeds them first.
uint8_t Ditherer::dither(Rgb c) {
  int32_t* sum = lut_.ditherSum;
  int32_t* carry = lut_.ditherCarry;
  if (seedPending_) {
    for (int k = 0; k < 3; ++k) sum[k] = qRandom::nextValue(12);
    for (int k = 0; k < 3; ++k) carry[k] = qRandom::nextValue(12);
    seedPending_ = false;
  }
  sum[0] = std::clamp(sum[0] + c.r, 0, 255);
  sum[1] = std::clamp(sum[1] + c.g, 0, 255);
  sum[2] = std::clamp(sum[2] + c.b, 0, 255);
  // The table has 4 bits a channel: the clamp to 0..255 keeps each sum >> 4 within 0..15, so the
  // index stays below 4096. Sums of 200, 100 and 50 give 12, 6 and 3, entry 0xC63.
  uint8_t i = lut_.index[(sum[0] >> 4) << 8 | (sum[1] >> 4) << 4 | (sum[2] >> 4)];
  Rgb chosen = from32(lut_.colors[i]);
  int channel[3] = {chosen.r, chosen.g, chosen.b};
  for (int k = 0; k < 3; ++k) {
    int e = carry[k] + sum[k] - channel[k];
    // A quarter of the error waits in carry and skips the next choice; the rest joins the next
    // pixel's sum at once. An error of 10 splits into 2 and 8, one of -5 into -2 and -3, so the
    // two parts add up to the whole error.
    carry[k] = e >> 2;
    sum[k] = e - (e >> 2);
  }
  return i;
}

}  // namespace pixel

namespace {

// Blends a colour with weight w into 5-bit or 8-bit channels of a pixel
// whose alpha byte may be null: lerp B over opaque pixels, over below,
// lerp A without an alpha plane. Updates the alpha byte.
pixel::Rgb blendFill(pixel::Rgb s, pixel::Rgb d, int w, uint8_t* alpha) {
  if (!alpha) return lerpA(s, d, w);
  int t = *alpha;
  if (t == 255) return lerpB(s, d, w);
  *alpha = static_cast<uint8_t>(pixel::overAlpha(t, w));
  return over(s, d, w, t);
}

// Paints one colour into a bitmap's pixels with varying weights, for the
// fills. 8-bit results are dithered below weight 64.
class ColorPainter {
 public:
  ColorPainter(qBitmap::pixelFormat format, qColorSpec color, qPal8* palette, bool alphaValid)
      : format_(format), five_(pixel::fiveBit(color)), eight_(pixel::from32(color)), alphaValid_(alphaValid) {
    if (palette) {
      rgb16_ = palette->getIx2rgb16();
      reduce_.emplace(*palette);
    }
  }

  void startRow() {
    if (reduce_) reduce_->reseed();
  }

  void blend(uint8_t* pixel, uint8_t* alpha, int w) {
    switch (format_) {
      case qBitmap::pf8Bit: {
        pixel::Rgb v = blendFill(five_, pixel::from555(rgb16_[*pixel]), w, alpha);
        *pixel = w < 64 ? reduce_->dither5(v) : reduce_->plain(pixel::code444From5(v));
        break;
      }
      case qBitmap::pf16Bit:
        pixel::store(pixel, pixel::to555(blendFill(five_, pixel::from555(pixel::load<uint16_t>(pixel)), w, alpha)));
        break;
      case qBitmap::pf32Bit: {
        auto old = pixel::load<uint32_t>(pixel);
        if (!alphaValid_) {
          pixel::store(pixel, pixel::to32(lerpA(eight_, pixel::from32(old), w), 0));
          break;
        }
        auto t = static_cast<uint8_t>(old >> 24);
        // The top byte is handed over through a local copy, so blendFill treats it like a byte of
        // an alpha plane and leaves the new alpha in t.
        pixel::Rgb v = blendFill(eight_, pixel::from32(old), w, &t);
        pixel::store(pixel, pixel::to32(v, t));
        break;
      }
    }
  }

 private:
  qBitmap::pixelFormat format_;
  pixel::Rgb five_, eight_;
  bool alphaValid_;
  uint16_t const* rgb16_ = nullptr;
  std::optional<pixel::Ditherer> reduce_;
};

// A transfer rectangle clipped to the destination's drawing area and to
// the source's bounds. Coordinates are ints so that nothing wraps.
struct Transfer {
  int sx, sy, dx, dy, width, height;
  bool empty() const { return width <= 0 || height <= 0; }
};

Transfer clipTransfer(qRect<short> const& area, qSize<short> const& sourceSize,
                      qPoint<short> const& sourcePoint, qPoint<short> const& destPoint,
                      qSize<short> const& size) {
  Transfer t{sourcePoint.x(), sourcePoint.y(), destPoint.x(), destPoint.y(), size.width(),
             size.height()};
  // Where the destination rectangle meets the area and the source's bounds,
  // seen in destination coordinates.
  int left = std::max({t.dx, int(area.left()), t.dx - t.sx});
  int top = std::max({t.dy, int(area.top()), t.dy - t.sy});
  int right = std::min({t.dx + t.width, int(area.right()), t.dx - t.sx + sourceSize.width()});
  int bottom = std::min({t.dy + t.height, int(area.bottom()), t.dy - t.sy + sourceSize.height()});
  // Moves the source point by as much as the destination edge moved. With a source 10 wide, sx 4,
  // dx -2, width 20 and an area from 0 to 100, left is 0 and right is 4, so sx becomes 6 and width
  // 4: source columns 6 to 9.
  t.sx += left - t.dx;
  t.sy += top - t.dy;
  t.dx = left;
  t.dy = top;
  t.width = right - left;
  t.height = bottom - top;
  return t;
}

}  // namespace

// Builds the RGB555 copy on first use and keeps it in narrowed_ for later calls; the bitmap owns
// it. Rows follow each other without padding, width pixels apart, unlike data_, whose rows are
// pitch_ bytes apart. Null means the allocation failed, and copyFrom then converts from the 32-bit
// pixels.
uint16_t const* qBitmap::narrowedPixels() const {
  if (narrowed_) return narrowed_.get();
  std::size_t const width = std::size_t(size_.width());
  narrowed_.reset(new (std::nothrow) uint16_t[width * std::size_t(size_.height())]);
  if (!narrowed_) return nullptr;
  for (int y = 0; y < size_.height(); ++y)
    narrowRow555(narrowed_.get() + y * width, reinterpret_cast<uint32_t const*>(data_ + std::size_t(y) * pitch_),
                 size_.width());
  return narrowed_.get();
}

void qBitmap::copyFrom(qBitmap const& source, qPoint<short> const& sourcePoint,
                       qPoint<short> const& destPoint, qSize<short> const& size) {
  Transfer t = clipTransfer(drawingArea(), source.size_, sourcePoint, destPoint, size);
  if (t.empty()) return;
  BlitJob job;
  job.srcPalette = source.format_ == pf8Bit ? source.getPalette() : nullptr;
  job.dstPalette = format_ == pf8Bit ? getPalette() : nullptr;
  if ((source.format_ == pf8Bit && !job.srcPalette) || (format_ == pf8Bit && !job.dstPalette))
    return;
  pixel::PixelLock lock(*this);
  job.width = t.width;
  job.height = t.height;
  job.srcFormat = source.format_;
  job.dstFormat = format_;
  // The format's value is also its bytes per pixel (1, 2 or 4), so it scales the column offset.
  job.src = source.getData() + std::size_t(t.sy) * source.pitch_ + std::size_t(t.sx) * source.format_;
  job.srcPitch = source.pitch_;
  job.dst = lock.data() + std::size_t(t.dy) * pitch_ + std::size_t(t.dx) * format_;
  job.dstPitch = pitch_;
  if (source.format_ != pf32Bit && source.alphaMap_) {
    // Alpha planes hold one byte a pixel and have rows of exactly the bitmap's width, so pitch_
    // plays no part here.
    job.srcAlpha = source.alphaMap_->getData() + std::size_t(t.sy) * source.size_.width() + t.sx;
    job.srcAlphaPitch = source.size_.width();
  }
  if (format_ != pf32Bit && alphaMap_) {
    job.dstAlpha = alphaMap_->getData() + std::size_t(t.dy) * size_.width() + t.dx;
    job.dstAlphaPitch = size_.width();
  }
  job.srcAlpha32 = source.format_ == pf32Bit && source.alphaValid_;
  job.dstAlpha32 = format_ == pf32Bit && alphaValid_;
  job.copyAsIs = source.copyAsIs_;
  // Read after this bitmap's lock, which forgets it when the source is
  // this bitmap itself.
  job.srcKeyFree = source.keyFree_;
  // A 32-bit source whose alpha is not valid gives a 16-bit bitmap without
  // alpha map its pixels cut to RGB555, which its kept narrowed copy holds.
  bool const narrowing = source.format_ == pf32Bit && !source.alphaValid_ && format_ == pf16Bit && !alphaMap_;
  // The job turns into a 16 <- 16 copy without alpha, which convertPixels does as raw rows because
  // srcKeyFree is set. A locked source is left out, since its pixels may change while the kept
  // copy stays as it was.
  if (uint16_t const* narrowed = narrowing && !source.locked_ ? source.narrowedPixels() : nullptr) {
    job.srcFormat = pf16Bit;
    job.srcPitch = std::ptrdiff_t(source.size_.width()) * 2;
    job.src = reinterpret_cast<uint8_t const*>(narrowed + std::size_t(t.sy) * source.size_.width() + t.sx);
    job.srcKeyFree = true;
  }
  bool const keyFree = convertPixels(job);
  bool const wholeSource = t.sx == 0 && t.sy == 0 && t.width == source.size_.width() &&
                           t.height == source.size_.height();
  // Only a copy of the whole source proves that none of its pixels has bit 15. The format test is
  // needed because the narrowed path also returns true, for a source that is 32-bit.
  if (keyFree && wholeSource && !source.locked_ && source.format_ == pf16Bit) source.keyFree_ = true;
}

void qBitmap::copyPixels(qBitmap const& source, qPoint<short> const& sourcePoint,
                         qPoint<short> const& destPoint, qSize<short> const& size) {
  if (source.format_ != format_)
    throw qShellError("Bitmap copy error -- mismatched bitmaps!", source.format_, "source\\qBmpBlit",
                      203, true);
  Transfer t = clipTransfer(drawingArea(), source.size_, sourcePoint, destPoint, size);
  if (t.empty()) return;
  pixel::PixelLock to(*this);
  pixel::PixelLock from(const_cast<qBitmap&>(source));
  // Copies pixels as stored, with no key test, blending or palette mapping, and leaves separate
  // alpha maps alone. memmove lets source and destination overlap within a row.
  for (int y = 0; y < t.height; ++y)
    std::memmove(to.data() + std::size_t(t.dy + y) * pitch_ + std::size_t(t.dx) * format_,
                 from.data() + std::size_t(t.sy + y) * source.pitch_ + std::size_t(t.sx) * format_,
                 std::size_t(t.width) * format_);
}

void qBitmap::tileCopy(qBitmap const& source, qRect<short> const& rect, qPoint<short> const& phase) {
  qRect<short> area = rect;
  if (clip_.width() >= 1 && clip_.height() >= 1) area &= clip_;
  int tileWidth = source.size_.width(), tileHeight = source.size_.height();
  if (area.isEmpty() || tileWidth <= 0 || tileHeight <= 0) return;
  // Brings the phase into 0..n-1 also for negative values, which % alone would not: for -3 and 8
  // it gives (-3 + 8) % 8 = 5.
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  // Adds what clipping cut off the left, so the pattern stays fixed to rect and does not shift
  // with the clip.
  int firstColumn = wrap(phase.x() + (area.left() - rect.left()), tileWidth);
  int firstRow = wrap(phase.y() + (area.top() - rect.top()), tileHeight);
  pushClip(area);
  // The first tile can start part-way: with a tile 8 high and firstRow 5, 3 rows are drawn, then
  // full tiles from row 0. Pieces may reach past the right and bottom edges, where the pushed clip
  // cuts them.
  for (int y = area.top(), row = firstRow; y < area.bottom(); y += tileHeight - row, row = 0)
    for (int x = area.left(), column = firstColumn; x < area.right(); x += tileWidth - column, column = 0)
      copyFrom(source, qPoint<short>(short(column), short(row)), qPoint<short>(short(x), short(y)),
               qSize<short>(short(tileWidth - column), short(tileHeight - row)));
  popClip();
}

void qBitmap::fill(qColorSpec c, qAlphaMap const& coverage, qPoint<short> const& sourcePoint,
                   qPoint<short> const& destPoint, qSize<short> const& size) {
  Transfer t = clipTransfer(drawingArea(), coverage.getSize(), sourcePoint, destPoint, size);
  if (t.empty()) return;
  qPal8* palette = format_ == pf8Bit ? getPalette() : nullptr;
  if (format_ == pf8Bit && !palette) return;
  pixel::PixelLock lock(*this);
  ColorPainter painter(format_, c, palette, alphaValid_);
  uint8_t* alphaPlane = format_ != pf32Bit && alphaMap_ ? alphaMap_->getData() : nullptr;
  int a = c.getAlpha();
  for (int y = 0; y < t.height; ++y) {
    uint8_t const* weights = coverage.getData() + std::size_t(t.sy + y) * coverage.getPitch() + t.sx;
    uint8_t* row = lock.data() + std::size_t(t.dy + y) * pitch_ + std::size_t(t.dx) * format_;
    uint8_t* alphaRow = alphaPlane ? alphaPlane + std::size_t(t.dy + y) * size_.width() + t.dx : nullptr;
    painter.startRow();
    for (int x = 0; x < t.width; ++x) {
      // Even full coverage with alpha 255 gives 255 * 255 >> 8 = 254, so the weight never reaches
      // 255 here. A product below 256 gives 0 and leaves the pixel as it is.
      int w = (weights[x] * a) >> 8;
      if (w) painter.blend(row + std::size_t(x) * format_, alphaRow ? alphaRow + x : nullptr, w);
    }
  }
}

void qBitmap::fill(qColorSpec c, qRect<short> const& rect) {
  qRect<short> area = rect;
  area &= drawingArea();
  if (area.isEmpty()) return;
  qPal8* palette = format_ == pf8Bit ? getPalette() : nullptr;
  if (format_ == pf8Bit && !palette) return;
  pixel::PixelLock lock(*this);
  int a = c.getAlpha();
  uint8_t* alphaPlane = format_ != pf32Bit && alphaMap_ ? alphaMap_->getData() : nullptr;
  ColorPainter painter(format_, c, palette, alphaValid_);
  for (int y = area.top(); y < area.bottom(); ++y) {
    uint8_t* row = lock.data() + std::size_t(y) * pitch_ + std::size_t(area.left()) * format_;
    uint8_t* alphaRow = alphaPlane ? alphaPlane + std::size_t(y) * size_.width() + area.left() : nullptr;
    int n = area.width();
    // Both ends of the alpha range are stored without blending. Alpha 0 is not skipped: it
    // overwrites the colour and sets the alpha plane to 0, so callers that mean no fill must test
    // for it first, as drawRect does.
    if (a == 0 || a == 255) {
      switch (format_) {
        case pf8Bit: std::memset(row, palette->getClosest(c), n); break;
        case pf16Bit: std::fill_n(reinterpret_cast<uint16_t*>(row), n, c.getRGB555()); break;
        case pf32Bit: std::fill_n(reinterpret_cast<uint32_t*>(row), n, c.getRGB()); break;
      }
      if (alphaRow) std::memset(alphaRow, a, n);
      continue;
    }
    painter.startRow();
    for (int x = 0; x < n; ++x)
      painter.blend(row + std::size_t(x) * format_, alphaRow ? alphaRow + x : nullptr, a);
  }
}

}  // namespace qSh
