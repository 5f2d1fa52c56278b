#pragma once
// Vectorised row blends for the hot compositing paths.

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

}  // namespace qSh
