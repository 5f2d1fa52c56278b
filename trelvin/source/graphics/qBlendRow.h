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


// lerp A on channels unpacked to 16-bit lanes.
template <typename V, typename Ops>
inline V blendLanes(V s, V d, V w) {
  V inverse = Ops::sub16(Ops::set16(256), w);
  V sum = Ops::add16(Ops::mul16(s, w), Ops::mul16(d, inverse));
  return Ops::srl16(sum, 8);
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
    V d = Ops::load(dst + x);
    V result;
    if (Ops::movemask(isOpaque) == Ops::allOnes) {
      result = Ops::and_(s, rgbMask);
    } else {
      V weight = Ops::or_(alpha, Ops::sll32(alpha, 16));  // w in both 16-bit halves
      V wLo = Ops::unpacklo32(weight, weight), wHi = Ops::unpackhi32(weight, weight);
      V lo = blendLanes<V, Ops>(Ops::unpacklo8(s, zero), Ops::unpacklo8(d, zero), wLo);
      V hi = blendLanes<V, Ops>(Ops::unpackhi8(s, zero), Ops::unpackhi8(d, zero), wHi);
      V blended = Ops::and_(Ops::packus16(lo, hi), rgbMask);
      blended = Ops::or_(Ops::and_(isOpaque, Ops::and_(s, rgbMask)), Ops::andnot(isOpaque, blended));
      result = Ops::or_(Ops::and_(isClear, d), Ops::andnot(isClear, blended));
    }
    Ops::store(dst + x, result);
  }
  blendRowScalar(dst + x, src + x, count - x);
}

}  // namespace

}  // namespace qSh
