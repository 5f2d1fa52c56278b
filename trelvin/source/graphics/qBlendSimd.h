#pragma once
// Vectorised row blends and copies for the hot compositing paths.

#include <cstddef>
#include <cstdint>

namespace qSh {

// Per-pixel alpha from the source's top bytes onto a destination without
// alpha: alpha 0 leaves the pixel, 255 stores the source with top byte 0,
// anything else stores lerp A of each channel with top byte 0.
void blendRowLerpA(uint32_t* dst, uint32_t const* src, int count);
// The same onto RGB555 pixels, whose channels are widened to eight bits
// (top bits repeated), blended and cut back to five; alpha 0 leaves the
// pixel as it was, anything else clears its bit 15.
void blendRow16LerpA(uint16_t* dst, uint32_t const* src, int count);
// The same blend from a picture kept as blocks of kSpanVector pixels, each
// four planes of kSpanVector bytes: red, green, blue and the destination's
// share, 256 - w for the weight w of the colour (alpha, 256 for 255), one
// byte because a share of 256 is a clear pixel, which stores kClearRest
// instead. Kept as the share, the weight costs one subtraction.
constexpr int kSpanVector = 16;
constexpr int kPlanesBlock = 4 * kSpanVector;
constexpr uint8_t kClearRest = 1;  // no weight gives it: 255 weighs 256
constexpr uint8_t planesRest(uint32_t alpha) {
  return alpha == 0 ? kClearRest : alpha == 255 ? 0 : static_cast<uint8_t>(256 - alpha);
}
// `count` pixels from `dst`: a span shorter than a block is one block,
// whose pixels past the span are clear; a longer one has a block from
// every kSpanVector-th pixel before its last kSpanVector, then one of those.
struct PlanesSpan {
  uint16_t* dst;
  uint8_t const* blocks;
  int count;
  // Whether the target has kSpanVector pixels from dst, which a shorter
  // span may then read and store back unchanged.
  bool vectorFits;
};
// The blocks of a span of `count` pixels before its last block: those
// from every kSpanVector-th pixel before its last kSpanVector pixels.
constexpr int leadingBlocks(int count) { return count < kSpanVector ? 0 : (count - 1) / kSpanVector; }
// Blends every span, which must not overlap, in one call: a picture's
// spans are many and short, and one call keeps the set-up out of each.
void blendSpans16Planes(PlanesSpan const* spans, std::size_t count);

// Every word of the source made opaque (top byte 255).
void copyRowOpaque(uint32_t* dst, uint32_t const* src, int count);
// Every word's red, green and blue cut to RGB555, bit 15 clear.
void narrowRow555(uint16_t* dst, uint32_t const* src, int count);
// Every RGB555 pixel of the source without bit 15; the keyed ones leave
// the destination as it was. Returns whether any pixel was keyed.
bool copyRowKeyed16(uint16_t* dst, uint16_t const* src, int count);

}  // namespace qSh
