/*
 * Chooses, call by call, between a 256-bit and a 128-bit build of the same row loops. The SSE2
 * operations defined here are plugged into the templates of qBlendRow.h, while the AVX2 build of
 * those templates is reached through the functions declared below. Each public entry asks
 * haveAvx2() first and passes its arguments on unchanged.
 */
#include "qBlendSimd.h"

#include "qBlendRow.h"

namespace qSh {

// These repeat the definitions in qBlendAvx2.cpp by hand, so the parameter lists must match or
// linking fails. Calling one where haveAvx2() is false can raise an illegal instruction.
void blendRowLerpAAvx2(uint32_t* dst, uint32_t const* src, int count);
void blendRow16LerpAAvx2(uint16_t* dst, uint32_t const* src, int count);
void copyRowOpaqueAvx2(uint32_t* dst, uint32_t const* src, int count);
bool copyRowKeyed16Avx2(uint16_t* dst, uint16_t const* src, int count);
void narrowRow555Avx2(uint16_t* dst, uint32_t const* src, int count);
void blendSpans16PlanesAvx2(PlanesSpan const* spans, std::size_t count);

namespace {

struct Sse2 {
  using V = __m128i;
  static constexpr int lanes = 4;
  static V load(void const* p) { return _mm_loadu_si128(static_cast<V const*>(p)); }
  static void store(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
  // Four 16-bit values into 32-bit lanes and back (the values fit 16 bits).
  // Eight bytes into 16-bit lanes.
  static V load8(uint8_t const* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<V const*>(p)), _mm_setzero_si128());
  }
  static V load16(uint16_t const* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<V const*>(p)), _mm_setzero_si128());
  }
  static void store16(uint16_t* p, V v) {
    // SSE2 packs 32-bit lanes only with signed saturation, which would turn 0x8001 (32769) into
    // 0x7FFF. Sign-extending the low half first makes it -32767, which packs back to 0x8001, so a
    // kept destination pixel with bit 15 set survives.
    V signExtended = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storel_epi64(reinterpret_cast<V*>(p), _mm_packs_epi32(signExtended, signExtended));
  }
  static V set16(short v) { return _mm_set1_epi16(v); }
  static V set32(int v) { return _mm_set1_epi32(v); }
  static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  // The product must be unsigned: blue arrives shifted up to as much as 0xF800, which a signed
  // multiply would take as negative. 0xF800 * 264 >> 16 gives 255, a five-bit 31 widened.
  static V mulhi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V srl16(V a, int n) { return _mm_srli_epi16(a, n); }
  static V sra16(V a, int n) { return _mm_srai_epi16(a, n); }
  static V sll16(V a, int n) { return _mm_slli_epi16(a, n); }
  static V cmpeq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  // Signed, as storeFirst relies on: for 3 pixels the second vector compares against 3 - 8 = -5,
  // and no lane counts as inside.
  static V cmpgt16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  // Each 16-bit lane's index.
  static V index16() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }
  static V srl32(V a, int n) { return _mm_srli_epi32(a, n); }
  static V sll32(V a, int n) { return _mm_slli_epi32(a, n); }
  static V cmpeq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  static V zero() { return _mm_setzero_si128(); }
  static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  static V unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }
  static V and_(V a, V b) { return _mm_and_si128(a, b); }
  static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V or_(V a, V b) { return _mm_or_si128(a, b); }
  // a where the mask's lanes are all ones, b where they are zero.
  static V select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  static int movemask(V a) { return _mm_movemask_epi8(a); }
  // The mask has one bit per byte, 16 at this width, and the int's upper bits stay zero, so -1
  // would never match.
  static constexpr int allOnes = 0xFFFF;
};

bool haveAvx2() {
  static bool const have = __builtin_cpu_supports("avx2");
  return have;
}

}  // namespace

// The count need not be a multiple of the vector width: the last pixels are finished one at a
// time, and a count of 0 writes nothing.
void blendRowLerpA(uint32_t* dst, uint32_t const* src, int count) {
  if (haveAvx2())
    blendRowLerpAAvx2(dst, src, count);
  else
    blendRowVector<Sse2>(dst, src, count);
}

void blendRow16LerpA(uint16_t* dst, uint32_t const* src, int count) {
  if (haveAvx2())
    blendRow16LerpAAvx2(dst, src, count);
  else
    blendRow16Vector<Sse2>(dst, src, count);
}

void blendSpans16Planes(PlanesSpan const* spans, std::size_t count) {
  if (haveAvx2())
    blendSpans16PlanesAvx2(spans, count);
  else
    blendSpans16PlanesVector<Sse2>(spans, count);
}

void copyRowOpaque(uint32_t* dst, uint32_t const* src, int count) {
  if (haveAvx2())
    copyRowOpaqueAvx2(dst, src, count);
  else
    copyRowOpaqueVector<Sse2>(dst, src, count);
}

void narrowRow555(uint16_t* dst, uint32_t const* src, int count) {
  if (haveAvx2())
    narrowRow555Avx2(dst, src, count);
  else
    narrowRow555Vector<Sse2>(dst, src, count);
}

bool copyRowKeyed16(uint16_t* dst, uint16_t const* src, int count) {
  if (haveAvx2()) return copyRowKeyed16Avx2(dst, src, count);
  return copyRowKeyed16Vector<Sse2>(dst, src, count);
}

}  // namespace qSh
