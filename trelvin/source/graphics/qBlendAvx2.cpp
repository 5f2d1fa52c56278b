// The AVX2 build of the row blends and copies; this file alone is compiled for AVX2
// and runs only where the processor has it.

#include "qBlendRow.h"

namespace qSh {

namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr int lanes = 8;
  static V load(void const* p) { return _mm256_loadu_si256(static_cast<V const*>(p)); }
  static void store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
  // Eight 16-bit values into 32-bit lanes and back (the values fit 16 bits).
  // Sixteen bytes into 16-bit lanes.
  static V load8(uint8_t const* p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p))); }
  static V load16(uint16_t const* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)));
  }
  static void store16(uint16_t* p, V v) {
    V packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
  }
  static V set16(short v) { return _mm256_set1_epi16(v); }
  static V set32(int v) { return _mm256_set1_epi32(v); }
  static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V mulhi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V srl16(V a, int n) { return _mm256_srli_epi16(a, n); }
  static V sra16(V a, int n) { return _mm256_srai_epi16(a, n); }
  static V sll16(V a, int n) { return _mm256_slli_epi16(a, n); }
  static V cmpeq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V cmpgt16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  // Each 16-bit lane's index.
  static V index16() { return _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
  static V srl32(V a, int n) { return _mm256_srli_epi32(a, n); }
  static V sll32(V a, int n) { return _mm256_slli_epi32(a, n); }
  static V cmpeq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static V zero() { return _mm256_setzero_si256(); }
  // Within each 128-bit half, as the blend needs: pixels keep their lanes.
  static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  static V unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
  static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  // a where the mask's lanes are all ones, b where they are zero.
  static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
  static int movemask(V a) { return _mm256_movemask_epi8(a); }
  static constexpr int allOnes = -1;
};

}  // namespace

void blendRowLerpAAvx2(uint32_t* dst, uint32_t const* src, int count) {
  blendRowVector<Avx2>(dst, src, count);
}

void blendRow16LerpAAvx2(uint16_t* dst, uint32_t const* src, int count) {
  blendRow16Vector<Avx2>(dst, src, count);
}

void copyRowOpaqueAvx2(uint32_t* dst, uint32_t const* src, int count) {
  copyRowOpaqueVector<Avx2>(dst, src, count);
}

void narrowRow555Avx2(uint16_t* dst, uint32_t const* src, int count) {
  narrowRow555Vector<Avx2>(dst, src, count);
}

bool copyRowKeyed16Avx2(uint16_t* dst, uint16_t const* src, int count) {
  return copyRowKeyed16Vector<Avx2>(dst, src, count);
}

void blendSpans16PlanesAvx2(PlanesSpan const* spans, std::size_t count) {
  blendSpans16PlanesVector<Avx2>(spans, count);
}

}  // namespace qSh
