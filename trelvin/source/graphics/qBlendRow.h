#pragma once
// Row blend of per-pixel source alpha onto a destination without alpha,
// written once over a small set of vector operations and compiled for each
// instruction set (internal linkage, so the builds never mix).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "qBlendSimd.h"

namespace qSh {

namespace {

// lerp A, D + ((S - D) * w >> 8) with an arithmetic shift, equals
// (S * w + D * (256 - w)) >> 8, whose terms stay within 16 unsigned bits.
inline uint32_t blendPixel(uint32_t d, uint32_t s) {
  uint32_t w = s >> 24;
  if (w == 0) return d;
  if (w == 255) return s & 0xFFFFFFu;
  uint32_t inverse = 256 - w;
  uint32_t rb = ((s & 0xFF00FFu) * w + (d & 0xFF00FFu) * inverse) >> 8 & 0xFF00FFu;
  uint32_t g = ((s & 0xFF00u) * w + (d & 0xFF00u) * inverse) >> 8 & 0xFF00u;
  return rb | g;
}

void blendRowScalar(uint32_t* dst, uint32_t const* src, int count) {
  for (int x = 0; x < count; ++x) dst[x] = blendPixel(dst[x], src[x]);
}


// An RGB555 pixel widened to 8-bit channels (each channel's top bits
// repeated below it), and an 8-bit colour cut to RGB555.
inline uint32_t widen555(uint32_t v) {
  return (v & 0x7C00u) << 9 | (v & 0x7000u) << 4 | (v & 0x03E0u) << 6 | (v & 0x0380u) << 1 |
         (v & 0x001Fu) << 3 | (v & 0x001Cu) >> 2;
}
inline uint32_t narrow555(uint32_t v) { return (v >> 9 & 0x7C00u) | (v >> 6 & 0x03E0u) | (v >> 3 & 0x001Fu); }

// The same blend onto an RGB555 destination: its channels widened, blended
// and cut again; a pixel of alpha 0 leaves the destination as it was
// (bit 15 included), any other clears bit 15.
void blendRow16Scalar(uint16_t* dst, uint32_t const* src, int count) {
  for (int x = 0; x < count; ++x)
    if (src[x] >> 24) dst[x] = static_cast<uint16_t>(narrow555(blendPixel(widen555(dst[x]), src[x])));
}

// lerp A on channels unpacked to 16-bit lanes.
template <typename V, typename Ops>
inline V blendLanes(V s, V d, V w) {
  V inverse = Ops::sub16(Ops::set16(256), w);
  V sum = Ops::add16(Ops::mul16(s, w), Ops::mul16(d, inverse));
  return Ops::srl16(sum, 8);
}

// blendPixel on a vector of pixels that are neither all transparent nor
// all opaque.
template <typename Ops>
inline typename Ops::V blendMixed(typename Ops::V s, typename Ops::V d, typename Ops::V alpha,
                                  typename Ops::V isClear, typename Ops::V isOpaque) {
  using V = typename Ops::V;
  V const zero = Ops::zero();
  V const rgbMask = Ops::set32(0x00FFFFFF);
  V weight = Ops::or_(alpha, Ops::sll32(alpha, 16));  // w in both 16-bit halves
  V wLo = Ops::unpacklo32(weight, weight), wHi = Ops::unpackhi32(weight, weight);
  V lo = blendLanes<V, Ops>(Ops::unpacklo8(s, zero), Ops::unpacklo8(d, zero), wLo);
  V hi = blendLanes<V, Ops>(Ops::unpackhi8(s, zero), Ops::unpackhi8(d, zero), wHi);
  V blended = Ops::and_(Ops::packus16(lo, hi), rgbMask);
  blended = Ops::or_(Ops::and_(isOpaque, Ops::and_(s, rgbMask)), Ops::andnot(isOpaque, blended));
  return Ops::or_(Ops::and_(isClear, d), Ops::andnot(isClear, blended));
}

template <typename Ops>
inline void blendRowVector(uint32_t* dst, uint32_t const* src, int count) {
  using V = typename Ops::V;
  V const zero = Ops::zero();
  V const opaque = Ops::set32(255);
  V const rgbMask = Ops::set32(0x00FFFFFF);
  int x = 0;
  for (; x + Ops::lanes <= count; x += Ops::lanes) {
    V s = Ops::load(src + x);
    V alpha = Ops::srl32(s, 24);
    V isClear = Ops::cmpeq32(alpha, zero);
    if (Ops::movemask(isClear) == Ops::allOnes) continue;  // runs of transparent pixels
    V isOpaque = Ops::cmpeq32(alpha, opaque);
    V result = Ops::movemask(isOpaque) == Ops::allOnes
                   ? Ops::and_(s, rgbMask)
                   : blendMixed<Ops>(s, Ops::load(dst + x), alpha, isClear, isOpaque);
    Ops::store(dst + x, result);
  }
  blendRowScalar(dst + x, src + x, count - x);
}

// The vector forms of widen555 and narrow555, on 32-bit lanes.
template <typename Ops>
inline typename Ops::V widen555Lanes(typename Ops::V v) {
  auto part = [v](int mask, int left) {
    typename Ops::V bits = Ops::and_(v, Ops::set32(mask));
    return left >= 0 ? Ops::sll32(bits, left) : Ops::srl32(bits, -left);
  };
  return Ops::or_(Ops::or_(Ops::or_(part(0x7C00, 9), part(0x7000, 4)), Ops::or_(part(0x03E0, 6), part(0x0380, 1))),
                  Ops::or_(part(0x001F, 3), part(0x001C, -2)));
}
template <typename Ops>
inline typename Ops::V narrow555Lanes(typename Ops::V v) {
  return Ops::or_(Ops::or_(Ops::and_(Ops::srl32(v, 9), Ops::set32(0x7C00)), Ops::and_(Ops::srl32(v, 6), Ops::set32(0x03E0))),
                  Ops::and_(Ops::srl32(v, 3), Ops::set32(0x001F)));
}

// Every word's red, green and blue cut to RGB555, bit 15 clear.
template <typename Ops>
inline void narrowRow555Vector(uint16_t* dst, uint32_t const* src, int count) {
  int x = 0;
  for (; x + Ops::lanes <= count; x += Ops::lanes) Ops::store16(dst + x, narrow555Lanes<Ops>(Ops::load(src + x)));
  for (; x < count; ++x) dst[x] = static_cast<uint16_t>(narrow555(src[x]));
}

template <typename Ops>
inline void blendRow16Vector(uint16_t* dst, uint32_t const* src, int count) {
  using V = typename Ops::V;
  V const zero = Ops::zero();
  V const opaque = Ops::set32(255);
  int x = 0;
  for (; x + Ops::lanes <= count; x += Ops::lanes) {
    V s = Ops::load(src + x);
    V alpha = Ops::srl32(s, 24);
    V isClear = Ops::cmpeq32(alpha, zero);
    if (Ops::movemask(isClear) == Ops::allOnes) continue;
    V isOpaque = Ops::cmpeq32(alpha, opaque);
    V old = Ops::load16(dst + x);
    V result;
    if (Ops::movemask(isOpaque) == Ops::allOnes) {
      result = narrow555Lanes<Ops>(s);
    } else {
      V blended = blendMixed<Ops>(s, widen555Lanes<Ops>(old), alpha, isClear, isOpaque);
      result = Ops::or_(Ops::and_(isClear, old), Ops::andnot(isClear, narrow555Lanes<Ops>(blended)));
    }
    Ops::store16(dst + x, result);
  }
  blendRow16Scalar(dst + x, src + x, count - x);
}

// Opaque copies at the speed of a plain copy: every word made opaque, and
// every RGB555 pixel without bit 15 stored (the others leave the
// destination). A vector of pixels none of which is keyed, an opaque
// picture's every vector, is stored without reading the destination.
template <typename Ops>
inline void copyRowOpaqueVector(uint32_t* dst, uint32_t const* src, int count) {
  typename Ops::V const top = Ops::set32(int(0xFF000000u));
  int x = 0;
  for (; x + Ops::lanes <= count; x += Ops::lanes) Ops::store(dst + x, Ops::or_(Ops::load(src + x), top));
  for (; x < count; ++x) dst[x] = src[x] | 0xFF000000u;
}

// One vector of RGB555 pixels stored over the destination but where keyed.
template <typename Ops>
inline void storeKeyed16(uint16_t* dst, typename Ops::V p) {
  typename Ops::V keyed = Ops::sra16(p, 15);
  Ops::store(dst, Ops::or_(Ops::and_(keyed, Ops::load(dst)), Ops::andnot(keyed, p)));
}

template <typename Ops>
inline bool copyRowKeyed16Vector(uint16_t* dst, uint16_t const* src, int count) {
  using V = typename Ops::V;
  constexpr int pixels = 2 * Ops::lanes;
  auto isKeyed = [](V p) { return Ops::movemask(Ops::sra16(p, 15)) != 0; };
  bool keyed = false;
  int x = 0;
  // Four vectors at a time: one test for the four keeps the loop as short
  // as a plain copy's.
  for (; x + 4 * pixels <= count; x += 4 * pixels) {
    V const a = Ops::load(src + x), b = Ops::load(src + x + pixels);
    V const c = Ops::load(src + x + 2 * pixels), d = Ops::load(src + x + 3 * pixels);
    if (!isKeyed(Ops::or_(Ops::or_(a, b), Ops::or_(c, d)))) {
      Ops::store(dst + x, a);
      Ops::store(dst + x + pixels, b);
      Ops::store(dst + x + 2 * pixels, c);
      Ops::store(dst + x + 3 * pixels, d);
    } else {
      keyed = true;
      storeKeyed16<Ops>(dst + x, a);
      storeKeyed16<Ops>(dst + x + pixels, b);
      storeKeyed16<Ops>(dst + x + 2 * pixels, c);
      storeKeyed16<Ops>(dst + x + 3 * pixels, d);
    }
  }
  for (; x + pixels <= count; x += pixels) {
    V const a = Ops::load(src + x);
    keyed = keyed || isKeyed(a);
    storeKeyed16<Ops>(dst + x, a);
  }
  for (; x < count; ++x)
    if (src[x] & 0x8000)
      keyed = true;
    else
      dst[x] = src[x];
  return keyed;
}

// lerp A onto RGB555 pixels from a picture kept for them as four planes of
// bytes, `plane` bytes apart: red, green, blue and each pixel's share of
// the destination (see kClearRest). The destination's channels are
// widened to eight bits (top bits repeated) and blended as (colour x w +
// destination x (256 - w)) >> 8, the 32-bit row blend, with alpha 255
// weighing 256 so that an opaque pixel comes out as its colour; a further
// >> 3 gives the RGB555 channel. Under a clear pixel the destination stays
// as it was, bit 15 included.
//
// A five-bit channel c widens to c x 8.25 (c << 3 | c >> 2), which one
// high multiply gives from the channel where it sits in the pixel: (c << s)
// x (8.25 << (16 - s)) >> 16.
template <typename Ops>
[[gnu::always_inline]] inline typename Ops::V blendPlanesVector(typename Ops::V d, uint8_t const* planes,
                                                                std::ptrdiff_t plane) {
  using V = typename Ops::V;
  V const rest = Ops::load8(planes + 3 * plane);
  V const weight = Ops::sub16(Ops::set16(256), rest);
  auto blend = [&](V wide, int index) {
    return Ops::add16(Ops::mul16(Ops::load8(planes + index * plane), weight), Ops::mul16(wide, rest));
  };
  V const red = blend(Ops::mulhi16(Ops::and_(d, Ops::set16(0x7C00)), Ops::set16(528)), 0);
  V const green = blend(Ops::mulhi16(Ops::and_(d, Ops::set16(0x03E0)), Ops::set16(16896)), 1);
  V const blue = blend(Ops::mulhi16(Ops::sll16(d, 11), Ops::set16(264)), 2);
  // Each sum's top five bits back where the channel sits.
  V const blended = Ops::or_(Ops::or_(Ops::and_(Ops::srl16(red, 1), Ops::set16(0x7C00)),
                                      Ops::and_(Ops::srl16(green, 6), Ops::set16(0x03E0))),
                             Ops::srl16(blue, 11));
  return Ops::select(Ops::cmpeq16(rest, Ops::set16(kClearRest)), d, blended);
}

// A block's kSpanVector pixels from dst blended, a vector or two of them.
template <typename Ops>
struct BlockBlend {
  static constexpr int pixels = 2 * Ops::lanes, vectors = kSpanVector / pixels;
  typename Ops::V v[vectors];
  [[gnu::always_inline]] BlockBlend(uint16_t const* dst, uint8_t const* block) {
    for (int h = 0; h < vectors; ++h)
      v[h] = blendPlanesVector<Ops>(Ops::load(dst + h * pixels), block + h * pixels, kSpanVector);
  }
  [[gnu::always_inline]] void store(uint16_t* dst) const {
    for (int h = 0; h < vectors; ++h) Ops::store(dst + h * pixels, v[h]);
  }
  // Only the first `count` pixels; the others are stored as they were read.
  [[gnu::always_inline]] void storeFirst(uint16_t* dst, int count) const {
    for (int h = 0; h < vectors; ++h) {
      typename Ops::V const inside =
          Ops::cmpgt16(Ops::set16(static_cast<short>(count - h * pixels)), Ops::index16());
      typename Ops::V const d = Ops::load(dst + h * pixels);
      Ops::store(dst + h * pixels, Ops::select(inside, v[h], d));
    }
  }
};

// A span of at least a block's width ends with a block blended from the
// destination as it was and stored last, over pixels the loop has already
// given the same values. A shorter span is blended as one block where the
// target has a block's pixels from its start, storing the pixels past its
// end as they were read, else in a copy of its own.
template <typename Ops>
[[gnu::always_inline]] inline void blendRow16PlanesVector(PlanesSpan const& span) {
  using Block = BlockBlend<Ops>;
  uint16_t* const dst = span.dst;
  if (span.count < kSpanVector && span.vectorFits) {
    Block(dst, span.blocks).storeFirst(dst, span.count);
  } else if (span.count < kSpanVector) {
    uint16_t row[kSpanVector] = {};
    std::memcpy(row, dst, std::size_t(span.count) * 2);
    Block(row, span.blocks).store(row);
    std::memcpy(dst, row, std::size_t(span.count) * 2);
  } else {
    int const last = span.count - kSpanVector;
    Block const end(dst + last, span.blocks + leadingBlocks(span.count) * kPlanesBlock);
    for (int x = 0; x < last; x += kSpanVector) Block(dst + x, span.blocks + x / kSpanVector * kPlanesBlock).store(dst + x);
    end.store(dst + last);
  }
}

// Each span's blocks follow the one before's: the processor sees one
// stream of them. The destination rows lie apart, asked for a few spans
// ahead while this one blends.
template <typename Ops>
inline void blendSpans16PlanesVector(PlanesSpan const* spans, std::size_t count) {
  constexpr std::size_t kAhead = 4;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) _mm_prefetch(reinterpret_cast<char const*>(spans[i + kAhead].dst), _MM_HINT_T0);
    blendRow16PlanesVector<Ops>(spans[i]);
  }
}

}  // namespace

}  // namespace qSh
