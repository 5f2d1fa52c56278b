// The nine pixel conversions of copyFrom. Every routine walks the clipped
// rectangle row by row, left to right, and treats each source pixel in one
// of three ways: skipped (alpha 0, or transparent in a source without
// alpha), replaced (the source colour in the destination's form, the
// destination alpha taking the source alpha) or blended: lerp A when the
// destination is opaque or has no alpha, over otherwise. A destination
// pixel of alpha 0 is replaced, not blended.
//
// 8-bit and 16-bit destinations blend 5-bit channels, except from 32-bit
// sources, which blend 8-bit channels like every 32-bit destination.

#include "qBmpConvert.h"

#include <bit>
#include <cstring>

#include "qBlendSimd.h"
#include "qPal8.h"
#include "qPixel.h"

namespace qSh {

using namespace pixel;

namespace {

// One source pixel as the conversions see it.
struct SourcePixel {
  Rgb c;         // channels, 8-bit when Eight, else 5-bit
  int w;         // weight: the source alpha, 255 without alpha
  uint32_t raw;  // the index, RGB555 value or colour word as stored
};

// Reads source pixels of one format; false means the pixel is skipped.
template <int Src, bool Eight>
class SourceReader {
 public:
  SourceReader(BlitJob const& job, bool skipTransparentEntries)
      : job_(job), skipTransparent_(skipTransparentEntries) {
    if constexpr (Src == 1) {
      pal16_ = job.srcPalette->getIx2rgb16();
      pal32_ = job.srcPalette->getIx2rgb32();
    }
  }

  bool read(uint8_t const* row, uint8_t const* alphaRow, int x, SourcePixel& p) const {
    if constexpr (Src == 1) {
      uint8_t index = row[x];
      p.raw = index;
      p.c = Eight ? from32(pal32_[index]) : from555(pal16_[index]);
      return weigh(alphaRow, x, p, skipTransparent_ && (pal16_[index] & 0x8000));
    } else if constexpr (Src == 2) {
      auto v = load<uint16_t>(row + 2 * x);
      p.raw = v;
      p.c = Eight ? from32(qColorSpec::colorFromRGB555(v, 255)) : from555(v);
      return weigh(alphaRow, x, p, v & 0x8000);
    } else {
      auto v = load<uint32_t>(row + 4 * x);
      p.raw = v;
      p.c = from32(v);
      p.w = job_.srcAlpha32 ? int(v >> 24) : 255;
      return p.w != 0;
    }
  }

  qColorSpec const* palette32() const { return pal32_; }

 private:
  // With an alpha plane the weight is its byte; without, transparent
  // pixels are skipped and the rest are whole.
  static bool weigh(uint8_t const* alphaRow, int x, SourcePixel& p, bool transparent) {
    if (alphaRow) {
      p.w = alphaRow[x];
      return p.w != 0;
    }
    p.w = 255;
    return !transparent;
  }

  BlitJob const& job_;
  bool skipTransparent_;
  uint16_t const* pal16_ = nullptr;
  qColorSpec const* pal32_ = nullptr;
};

// Walks the rows, handing each non-skipped pixel to the writer. The writer
// is told when a run of skipped pixels has just ended.
template <typename Reader, typename StartRow, typename Write>
void walk(BlitJob const& job, Reader const& reader, StartRow startRow, Write write) {
  for (int y = 0; y < job.height; ++y) {
    uint8_t const* src = job.src + y * job.srcPitch;
    uint8_t* dst = job.dst + y * job.dstPitch;
    uint8_t const* srcAlpha = job.srcAlpha ? job.srcAlpha + y * job.srcAlphaPitch : nullptr;
    uint8_t* dstAlpha = job.dstAlpha ? job.dstAlpha + y * job.dstAlphaPitch : nullptr;
    startRow();
    bool skipped = false;
    for (int x = 0; x < job.width; ++x) {
      SourcePixel p;
      if (!reader.read(src, srcAlpha, x, p)) {
        skipped = true;
        continue;
      }
      write(dst, dstAlpha, x, p, skipped);
      skipped = false;
    }
  }
}

template <int Src>
void copyTo8(BlitJob const& job) {
  constexpr bool eight = Src == 4;
  SourceReader<Src, eight> reader(job, true);
  qPal8& palette = *job.dstPalette;
  uint16_t const* dst16 = palette.getIx2rgb16();
  qColorSpec const* dst32 = palette.getIx2rgb32();
  Ditherer reduce(palette);
  auto toIndex = [&reduce](Rgb c, bool dither) -> uint8_t {
    if (dither) return eight ? reduce.dither(c) : reduce.dither5(c);
    return reduce.plain(eight ? code444From8(c) : code444From5(c));
  };
  walk(job, reader, [&reduce] { reduce.reseed(); },
       [&](uint8_t* dst, uint8_t* dstAlpha, int x, SourcePixel const& p, bool afterSkip) {
         if (afterSkip) reduce.reseed();
         int t = dstAlpha ? dstAlpha[x] : 255;
         if (p.w == 255 || t == 0) {
           dst[x] = toIndex(p.c, !job.copyAsIs);
           if (dstAlpha) dstAlpha[x] = static_cast<uint8_t>(p.w);
           return;
         }
         Rgb d = eight ? from32(dst32[dst[x]]) : from555(dst16[dst[x]]);
         Rgb v;
         if (t == 255) {
           v = lerpA(p.c, d, p.w);
         } else {
           v = over(p.c, d, p.w, t);
           dstAlpha[x] = static_cast<uint8_t>(overAlpha(t, p.w));
         }
         dst[x] = toIndex(v, !job.copyAsIs || p.w < 64);
       });
}

template <int Src>
void copyTo16(BlitJob const& job) {
  constexpr bool eight = Src == 4;
  SourceReader<Src, eight> reader(job, true);
  uint16_t const* src16 = Src == 1 ? job.srcPalette->getIx2rgb16() : nullptr;
  walk(job, reader, [] {},
       [&](uint8_t* dst, uint8_t* dstAlpha, int x, SourcePixel const& p, bool) {
         int t = dstAlpha ? dstAlpha[x] : 255;
         if (p.w == 255 || t == 0) {
           uint16_t v = Src == 1 ? src16[p.raw]
                        : Src == 2 ? static_cast<uint16_t>(p.raw)
                                   : to555({p.c.r >> 3, p.c.g >> 3, p.c.b >> 3});
           store(dst + 2 * x, v);
           if (dstAlpha) dstAlpha[x] = static_cast<uint8_t>(p.w);
           return;
         }
         auto old = load<uint16_t>(dst + 2 * x);
         Rgb d = eight ? from32(qColorSpec::colorFromRGB555(old, 255)) : from555(old);
         Rgb v;
         if (t == 255) {
           v = lerpA(p.c, d, p.w);
         } else {
           v = over(p.c, d, p.w, t);
           dstAlpha[x] = static_cast<uint8_t>(
               Src == 2 ? t + p.w - ((t * p.w + 255) >> 8) : overAlpha(t, p.w));
         }
         store(dst + 2 * x, eight ? to555({v.r >> 3, v.g >> 3, v.b >> 3}) : to555(v));
       });
}

template <int Src>
void copyTo32(BlitJob const& job) {
  // Transparent palette entries reach a 32-bit destination.
  SourceReader<Src, true> reader(job, false);
  qColorSpec const* pal32 = reader.palette32();
  bool srcAlpha = job.srcHasAlpha();
  // The colour that replaces a pixel, by the rules of each source format.
  auto replacement = [&](SourcePixel const& p) -> uint32_t {
    if constexpr (Src == 1) {
      uint32_t c = pal32[p.raw].getRGB();
      if (!srcAlpha) return c | 0xFF000000u;
      return job.dstAlpha32 ? (c & 0xFFFFFFu) | uint32_t(p.w) << 24 : c;
    } else if constexpr (Src == 2) {
      // The weight is already the pixel's alpha: a transparency bit that
      // reaches here came with an alpha map, which overrides it.
      qColorSpec c = qColorSpec::colorFromRGB555(static_cast<uint16_t>(p.raw), 255);
      c.setAlpha(job.dstAlpha32 ? static_cast<uint8_t>(p.w) : 255);
      return c.getRGB();
    } else {
      if (!srcAlpha) return p.raw | 0xFF000000u;
      return job.dstAlpha32 ? p.raw : p.raw & 0xFFFFFFu;
    }
  };
  walk(job, reader, [] {},
       [&](uint8_t* dst, uint8_t*, int x, SourcePixel const& p, bool) {
         auto old = load<uint32_t>(dst + 4 * x);
         int t = job.dstAlpha32 ? int(old >> 24) : 255;
         if (p.w == 255 || t == 0) {
           store(dst + 4 * x, replacement(p));
           return;
         }
         Rgb d = from32(old);
         uint32_t v;
         if (!job.dstAlpha32)
           v = to32(lerpA(p.c, d, p.w), 0);
         else if (t == 255)
           v = to32(lerpA(p.c, d, p.w), 255);
         else
           v = to32(over(p.c, d, p.w, t), overAlpha(t, p.w));
         store(dst + 4 * x, v);
       });
}

// Row routines for the pairs the display composites most, producing the
// same pixels as the general routines above. The width is read into a
// local first: as a field it could alias the pixel stores, which would
// keep the loops from being vectorised.

// 32 <- 32, source without alpha: every word, made opaque.
void opaque32to32(BlitJob const& job) {
  for (int y = 0; y < job.height; ++y)
    copyRowOpaque(reinterpret_cast<uint32_t*>(job.dst + y * job.dstPitch),
                  reinterpret_cast<uint32_t const*>(job.src + y * job.srcPitch), job.width);
}

// Raw rows, as one block when both sides' rows follow each other without
// a gap: the C library copies a large block faster than any loop of
// vector stores (on some processors it writes whole cache lines without
// reading them first), and a frame's rows are too short for that one by one.
void copyRows16(BlitJob const& job) {
  std::size_t const rowBytes = std::size_t(job.width) * 2;
  if (job.srcPitch == std::ptrdiff_t(rowBytes) && job.dstPitch == std::ptrdiff_t(rowBytes)) {
    std::memmove(job.dst, job.src, rowBytes * std::size_t(job.height));
    return;
  }
  for (int y = 0; y < job.height; ++y)
    std::memmove(job.dst + y * job.dstPitch, job.src + y * job.srcPitch, rowBytes);
}

// 16 <- 16, neither side with alpha: every pixel without bit 15. Returns
// whether any source pixel had it. A source known to have none (opaque
// backgrounds above all) is copied as raw rows.
bool keyed16to16(BlitJob const& job) {
  if (job.srcKeyFree) {
    copyRows16(job);
    return false;
  }
  bool keyed = false;
  for (int y = 0; y < job.height; ++y)
    keyed |= copyRowKeyed16(reinterpret_cast<uint16_t*>(job.dst + y * job.dstPitch),
                            reinterpret_cast<uint16_t const*>(job.src + y * job.srcPitch), job.width);
  return keyed;
}

// 32 <- 16, source without alpha: bit-15 pixels skipped, the others widened.
void keyed16to32(BlitJob const& job) {
  int const width = job.width;
  for (int y = 0; y < job.height; ++y) {
    auto const* src = reinterpret_cast<uint16_t const*>(job.src + y * job.srcPitch);
    auto* dst = reinterpret_cast<uint32_t*>(job.dst + y * job.dstPitch);
    for (int x = 0; x < width; ++x) {
      uint32_t v = src[x];
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      uint32_t wide = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
      dst[x] = (v & 0x8000) ? dst[x] : wide;
    }
  }
}

// 16 <- 32, source without alpha, destination without alpha map.
void opaque32to16(BlitJob const& job) {
  for (int y = 0; y < job.height; ++y)
    narrowRow555(reinterpret_cast<uint16_t*>(job.dst + y * job.dstPitch),
                 reinterpret_cast<uint32_t const*>(job.src + y * job.srcPitch), job.width);
}

// 32 <- 8, source without alpha: the palette colour, opaque.
void opaque8to32(BlitJob const& job) {
  int const width = job.width;
  uint32_t table[256];
  qColorSpec const* colors = job.srcPalette->getIx2rgb32();
  for (int i = 0; i < 256; ++i) table[i] = colors[i].getRGB() | 0xFF000000u;
  for (int y = 0; y < job.height; ++y) {
    uint8_t const* src = job.src + y * job.srcPitch;
    auto* dst = reinterpret_cast<uint32_t*>(job.dst + y * job.dstPitch);
    // Unrolled, as in keyed8to16: one look-up a loop turn ran at half the
    // speed whenever the loop's few bytes of code straddled a cache line.
#pragma GCC unroll 4
    for (int x = 0; x < width; ++x) dst[x] = table[src[x]];
  }
}

// 16 <- 8, neither side with alpha: the RGB555 entry unless it is transparent.
void keyed8to16(BlitJob const& job) {
  int const width = job.width;
  uint16_t const* table = job.srcPalette->getIx2rgb16();
  for (int y = 0; y < job.height; ++y) {
    uint8_t const* src = job.src + y * job.srcPitch;
    auto* dst = reinterpret_cast<uint16_t*>(job.dst + y * job.dstPitch);
#pragma GCC unroll 4
    for (int x = 0; x < width; ++x) {
      uint16_t v = table[src[x]];
      if (!(v & 0x8000)) dst[x] = v;
    }
  }
}

// Where the run of bytes equal to `value` that starts at `from` ends, at
// most at `end`. Eight bytes are compared at a time: the first that differs
// is the lowest set byte of their difference in the byte order of the load.
int runEnd(uint8_t const* bytes, int from, int end, uint8_t value) {
  uint64_t const all = 0x0101010101010101u * value;
  int x = from;
  for (; end - x >= 8; x += 8) {
    if (uint64_t const differ = load<uint64_t>(bytes + x) ^ all) {
      int const bit = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
      return x + bit / 8;
    }
  }
  while (x < end && bytes[x] == value) ++x;
  return x;
}

// lerp A of two RGB555 pixels in one pair of multiplications. Per channel
// D + ((S - D) * w >> 8) equals (S * w + D * (256 - w)) >> 8, whose terms
// are never negative, so the three channels can be weighed side by side
// in one word, 16 bits apart, where no product reaches the next channel.
uint16_t lerpA555(uint16_t s, uint16_t d, int w) {
  auto spread = [](uint16_t v) -> uint64_t { return uint64_t(v & 0x7C00u) << 22 | (v & 0x03E0u) << 11 | (v & 0x1Fu); };
  uint64_t const v = (spread(s) * uint64_t(w) + spread(d) * uint64_t(256 - w)) >> 8;
  return static_cast<uint16_t>((v >> 22 & 0x7C00u) | (v >> 11 & 0x03E0u) | (v & 0x1Fu));
}

// 16 <- 16 through the source's alpha plane onto a destination without
// alpha map, the sprites' usual case: runs of whole pixels are copied at
// once and runs of clear ones skipped; only the pixels between them blend.
void alphaPlane16to16(BlitJob const& job) {
  int const width = job.width;
  for (int y = 0; y < job.height; ++y) {
    uint8_t const* src = job.src + y * job.srcPitch;
    uint8_t* dst = job.dst + y * job.dstPitch;
    uint8_t const* alpha = job.srcAlpha + y * job.srcAlphaPitch;
    int x = 0;
    while (x < width) {
      int const w = alpha[x];
      if (w != 0 && w != 255) {
        store(dst + 2 * x, lerpA555(load<uint16_t>(src + 2 * x), load<uint16_t>(dst + 2 * x), w));
        ++x;
        continue;
      }
      int const end = runEnd(alpha, x + 1, width, uint8_t(w));
      if (w == 255) std::memmove(dst + 2 * x, src + 2 * x, 2 * std::size_t(end - x));
      x = end;
    }
  }
}

// 32 <- 32 with per-pixel source alpha onto a destination without alpha.
void alpha32to32(BlitJob const& job) {
  for (int y = 0; y < job.height; ++y)
    blendRowLerpA(reinterpret_cast<uint32_t*>(job.dst + y * job.dstPitch),
                  reinterpret_cast<uint32_t const*>(job.src + y * job.srcPitch), job.width);
}

// 16 <- 32 with per-pixel source alpha onto a destination without alpha map.
void alpha32to16(BlitJob const& job) {
  for (int y = 0; y < job.height; ++y)
    blendRow16LerpA(reinterpret_cast<uint16_t*>(job.dst + y * job.dstPitch),
                    reinterpret_cast<uint32_t const*>(job.src + y * job.srcPitch), job.width);
}

// Every pair but 16 <- 16 without alpha on either side.
void convertOtherPair(BlitJob const& job) {
  bool srcAlpha = job.srcHasAlpha(), dstAlpha = job.dstHasAlpha();
  switch (job.dstFormat * 8 + job.srcFormat) {
    case 1 * 8 + 1: return copyTo8<1>(job);
    case 1 * 8 + 2: return copyTo8<2>(job);
    case 1 * 8 + 4: return copyTo8<4>(job);
    case 2 * 8 + 1:
      if (!srcAlpha && !dstAlpha) return keyed8to16(job);
      return copyTo16<1>(job);
    case 2 * 8 + 2:
      if (!dstAlpha) return alphaPlane16to16(job);
      return copyTo16<2>(job);
    case 2 * 8 + 4:
      if (!dstAlpha) return srcAlpha ? alpha32to16(job) : opaque32to16(job);
      return copyTo16<4>(job);
    case 4 * 8 + 1:
      if (!srcAlpha) return opaque8to32(job);
      return copyTo32<1>(job);
    case 4 * 8 + 2:
      if (!srcAlpha) return keyed16to32(job);
      return copyTo32<2>(job);
    case 4 * 8 + 4:
      if (!srcAlpha) return opaque32to32(job);
      if (!dstAlpha) return alpha32to32(job);
      return copyTo32<4>(job);
  }
}

}  // namespace

bool convertPixels(BlitJob const& job) {
  bool const keyedPair = job.srcFormat == qBitmap::pf16Bit && job.dstFormat == qBitmap::pf16Bit &&
                         !job.srcHasAlpha() && !job.dstHasAlpha();
  if (keyedPair) return !keyed16to16(job);
  convertOtherPair(job);
  return false;
}

}  // namespace qSh
