#pragma once
// Row blend of per-pixel source alpha onto a destination without alpha,
// written once over a small set of vector operations and compiled for each
// instruction set (internal linkage, so the builds never mix).

#include <cstdint>
#include <immintrin.h>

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

}  // namespace

}  // namespace qSh
