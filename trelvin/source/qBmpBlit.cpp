// Pixel transfer between bitmaps and fills.

#include <algorithm>
#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qPal8.h"
#include "qPixel.h"

namespace qSh {

namespace pixel {

namespace {
int ditherSeed() { return 0; }
}  // namespace

// Zeroes the error state that dither carries from pixel to pixel; fill calls this at the start of
// each row, so no error crosses from one row to the next.
void Ditherer::reseed() {
  for (int32_t& v : lut_.ditherSum) v = ditherSeed();
  for (int32_t& v : lut_.ditherCarry) v = ditherSeed();
}

// Error diffusion: adds c to the error left by earlier pixels, picks the palette entry for that
// sum and keeps the difference for the next call, so pixels must come in order along the row.
uint8_t Ditherer::dither(Rgb c) {
  int32_t* sum = lut_.ditherSum;
  int32_t* carry = lut_.ditherCarry;
  sum[0] = std::clamp(sum[0] + c.r, 0, 255);
  sum[1] = std::clamp(sum[1] + c.g, 0, 255);
  sum[2] = std::clamp(sum[2] + c.b, 0, 255);
  // Four high bits per channel form a 12-bit key: sums 100, 200, 50 give 6, 12, 3, so entry 0x6C3.
  uint8_t i = lut_.index[(sum[0] >> 4) << 8 | (sum[1] >> 4) << 4 | (sum[2] >> 4)];
  Rgb chosen = from32(lut_.colors[i]);
  int channel[3] = {chosen.r, chosen.g, chosen.b};
  for (int k = 0; k < 3; ++k) {
    // A quarter of the error waits in carry for one more pixel. From zero, with c.r 100 and
    // chosen.r 80, e is 20, carry 5 and sum 15; the same again gives sum 115, e 40, carry 10, sum
    // 30.
    int e = carry[k] + sum[k] - channel[k];
    carry[k] = e >> 2;
    sum[k] = e - (e >> 2);
  }
  return i;
}

}  // namespace pixel

using namespace pixel;

namespace {

template <typename T>
T load(uint8_t const* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Blends a colour of partial alpha a into 5-bit channels of a pixel whose
// alpha byte may be null: lerp B over opaque pixels, over below, lerp A
// without an alpha plane. Updates the alpha byte.
Rgb blendFill(Rgb s, Rgb d, int a, uint8_t* alpha) {
  if (!alpha) return lerpA(s, d, a);
  int t = *alpha;
  if (t == 255) return lerpB(s, d, a);
  *alpha = static_cast<uint8_t>(overAlpha(t, a));
  // t is still the coverage from before the update above, which over needs.
  return over(s, d, a, t);
}

}  // namespace

// Clips to the drawing area, then overwrites or blends row by row.
void qBitmap::fill(qColorSpec c, qRect<short> const& rect) {
  qRect<short> area = rect;
  area &= drawingArea();
  if (area.isEmpty()) return;
  qPal8* palette = format_ == pf8Bit ? getPalette() : nullptr;
  if (format_ == pf8Bit && !palette) return;
  PixelLock lock(*this);
  int a = c.getAlpha();
  // Alpha 0 overwrites just as 255 does; only 1 to 254 blend.
  bool whole = a == 0 || a == 255;
  uint8_t* alphaPlane = alphaMap_ ? alphaMap_->getData() : nullptr;

  for (int y = area.top(); y < area.bottom(); ++y) {
    // format_ serves as the bytes per pixel here, while the separate alpha plane has one byte per
    // pixel and rows of exactly the bitmap's width.
    uint8_t* row = lock.data() + std::size_t(y) * pitch_ + std::size_t(area.left()) * format_;
    uint8_t* alphaRow =
        alphaPlane ? alphaPlane + std::size_t(y) * size_.width() + area.left() : nullptr;
    int n = area.width();
    switch (format_) {
      case pf8Bit: {
        if (whole) {
          std::memset(row, palette->getClosest(c), n);
          if (alphaRow) std::memset(alphaRow, a, n);
          break;
        }
        uint16_t const* rgb16 = palette->getIx2rgb16();
        Ditherer reduce(*palette);
        reduce.reseed();
        for (int x = 0; x < n; ++x) {
          Rgb v = blendFill(fiveBit(c), from555(rgb16[row[x]]), a, alphaRow ? alphaRow + x : nullptr);
          // Alpha 1 to 63 dithers; from 64 up each pixel is reduced on its own.
          row[x] = a < 64 ? reduce.dither5(v) : reduce.plain(code444From5(v));
        }
        break;
      }
      case pf16Bit: {
        auto* pixels = reinterpret_cast<uint16_t*>(row);
        if (whole) {
          std::fill_n(pixels, n, c.getRGB555());
          if (alphaRow) std::memset(alphaRow, a, n);
          break;
        }
        for (int x = 0; x < n; ++x)
          pixels[x] = to555(blendFill(fiveBit(c), from555(pixels[x]), a, alphaRow ? alphaRow + x : nullptr));
        break;
      }
      case pf32Bit: {
        auto* pixels = reinterpret_cast<uint32_t*>(row);
        if (whole) {
          std::fill_n(pixels, n, c.getRGB());
          break;
        }
        for (int x = 0; x < n; ++x) {
          Rgb d = from32(pixels[x]);
          // Without valid alpha the old top byte is ignored and 0 is written there.
          if (!alphaValid_) {
            pixels[x] = to32(lerpA(from32(c), d, a), 0);
            continue;
          }
          // blendFill updates this copy, which is then packed back with the colour.
          auto t = static_cast<uint8_t>(pixels[x] >> 24);
          Rgb v = blendFill(from32(c), d, a, &t);
          pixels[x] = to32(v, t);
        }
        break;
      }
    }
  }
}

}  // namespace qSh
