#pragma once
// Blend rules and channel helpers shared by the pixel code. S is the
// source or pen channel, D the destination channel, w the weight (source
// alpha, colour alpha or coverage) and t the destination alpha.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "qBitmap.h"
#include "qColor.h"
#include "qPal8.h"

namespace qSh::pixel {

// D + ((S - D) * w >> 8), the shift keeping the sign.
constexpr int lerpA(int s, int d, int w) { return d + (((s - d) * w) >> 8); }
constexpr int lerpB(int s, int d, int w) { return (s * w + d * (255 - w)) >> 8; }
constexpr int over(int s, int d, int w, int t) { return (s * w + d * t - ((w * d * t) >> 8)) >> 8; }
// The destination alpha after blending weight w over alpha t.
constexpr int overAlpha(int t, int w) { return std::min(255, t + w - (t * w) / 256); }

// A pixel read or written at any byte address; rows need not be aligned.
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

struct Rgb {
  int r, g, b;
};

constexpr Rgb from555(uint16_t v) { return {(v >> 10) & 31, (v >> 5) & 31, v & 31}; }
constexpr uint16_t to555(Rgb c) { return static_cast<uint16_t>(c.r << 10 | c.g << 5 | c.b); }
constexpr Rgb from32(uint32_t v) { return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}; }
constexpr uint32_t to32(Rgb c, int alpha) {
  return uint32_t(alpha) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}
constexpr Rgb from32(qColorSpec c) { return from32(c.getRGB()); }
// A colour's channels reduced to five bits.
constexpr Rgb fiveBit(qColorSpec c) { return from555(c.getRGB555()); }

template <typename Op>
constexpr Rgb combine(Rgb s, Rgb d, Op op) {
  return {op(s.r, d.r), op(s.g, d.g), op(s.b, d.b)};
}
constexpr Rgb lerpA(Rgb s, Rgb d, int w) {
  return combine(s, d, [w](int a, int b) { return lerpA(a, b, w); });
}
constexpr Rgb lerpB(Rgb s, Rgb d, int w) {
  return combine(s, d, [w](int a, int b) { return lerpB(a, b, w); });
}
constexpr Rgb over(Rgb s, Rgb d, int w, int t) {
  return combine(s, d, [w, t](int a, int b) { return over(a, b, w, t); });
}

// RGB444 code of a 5-bit colour (drops each channel's lowest bit) and of
// an 8-bit one (keeps the top four bits).
constexpr int code444From5(Rgb c) { return (c.r >> 1) << 8 | (c.g >> 1) << 4 | (c.b >> 1); }
constexpr int code444From8(Rgb c) { return (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4); }

// Holds a bitmap's pixels locked for one drawing operation.
class PixelLock {
 public:
  explicit PixelLock(qBitmap& bitmap) : bitmap_(bitmap), data_(bitmap.lockData()) {}
  ~PixelLock() { bitmap_.unlockData(); }
  PixelLock(PixelLock const&) = delete;
  PixelLock& operator=(PixelLock const&) = delete;
  uint8_t* data() const { return data_; }

 private:
  qBitmap& bitmap_;
  uint8_t* data_;
};

// Reduces colours to a palette: the plain nearest-colour lookup, or error
// diffusion along a row whose state lives in the palette's lookup block.
class Ditherer {
 public:
  explicit Ditherer(qPal8& palette) : lut_(*palette.internalGetRgb2ix()) {}
  // Every row, and every run of skipped pixels, starts from fresh seeds,
  // drawn from the shared generator when the first pixel is dithered.
  void reseed() { seedPending_ = true; }
  uint8_t plain(int code444) const { return lut_.index[code444]; }
  // A colour with 8-bit channels.
  uint8_t dither(Rgb c);
  uint8_t dither5(Rgb c) { return dither({c.r << 3, c.g << 3, c.b << 3}); }
  // The colours of the palette, as the lookup saw them.
  qColorSpec const* colors() const { return lut_.colors; }

 private:
  qPalLookup& lut_;
  bool seedPending_ = true;
};

// How a drawing operation blends a colour of partial weight into a pixel.
struct BlendRules {
  // Over pixels of alpha 255: lerp B, else lerp A.
  bool lerpBOverOpaque;
  // 8-bit results go through error diffusion, else the plain lookup.
  bool ditherEight;
  // A 16-bit pixel without alpha map counts as alpha 0 when bit 15 is set
  // (else as 255).
  bool keyBitIsAlpha;
  // Where a 32-bit pixel's alpha comes from: its top byte when alpha is
  // valid, else 255 (and it ends at 255); its top byte always; or 255
  // always, the pixel ending at 255.
  enum Alpha32 { validAlpha, topByte, opaque } alpha32;
};

// The locked pixels of one bitmap, written one at a time by the drawing
// primitives and text.
class PixelTarget {
 public:
  PixelTarget(qBitmap& bitmap, uint8_t* data);

  bool ready() const { return format_ != qBitmap::pf8Bit || palette_; }
  void startRun() {
    if (reduce_) reduce_->reseed();
  }
  // The colour as a pixel value of this bitmap's format.
  uint32_t rawValue(qColorSpec c) const;
  // Writes a pixel value; the alpha byte of an alpha map becomes 255.
  void writeRaw(int x, int y, uint32_t value);
  // Blends the colour with weight w (1 to 255) by the rules.
  void blend(int x, int y, qColorSpec c, int w, BlendRules const& rules);

 private:
  uint8_t* at(int x, int y) const { return data_ + std::size_t(y) * pitch_ + std::size_t(x) * format_; }

  qBitmap::pixelFormat format_;
  uint8_t* data_;
  std::size_t pitch_;
  uint8_t* alpha_;
  std::size_t alphaPitch_;
  bool alphaValid_;
  qPal8* palette_;
  uint16_t const* rgb16_ = nullptr;
  std::optional<Ditherer> reduce_;
};

}  // namespace qSh::pixel
