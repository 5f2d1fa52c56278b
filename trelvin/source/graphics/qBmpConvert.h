#pragma once
// The nine pixel conversions behind qBitmap::copyFrom, one per pair of
// destination and source formats, over an already clipped rectangle.

#include <cstddef>
#include <cstdint>

#include "qBitmap.h"

namespace qSh {

class qPal8;

struct BlitJob {
  int width = 0, height = 0;
  qBitmap::pixelFormat srcFormat = qBitmap::pf32Bit, dstFormat = qBitmap::pf32Bit;
  // First pixel of the rectangle and the distance between rows, in bytes.
  uint8_t const* src = nullptr;
  std::ptrdiff_t srcPitch = 0;
  uint8_t* dst = nullptr;
  std::ptrdiff_t dstPitch = 0;
  // Alpha planes of 8-bit and 16-bit bitmaps that have alpha; null otherwise.
  uint8_t const* srcAlpha = nullptr;
  std::ptrdiff_t srcAlphaPitch = 0;
  uint8_t* dstAlpha = nullptr;
  std::ptrdiff_t dstAlphaPitch = 0;
  // 32-bit bitmaps whose top bytes are valid alpha.
  bool srcAlpha32 = false, dstAlpha32 = false;
  qPal8* srcPalette = nullptr;
  qPal8* dstPalette = nullptr;
  // The source's copy-as-is flag: false dithers into 8-bit destinations.
  bool copyAsIs = true;
  // The source is a 16-bit picture known to have no pixel with bit 15.
  bool srcKeyFree = false;

  bool srcHasAlpha() const { return srcAlpha || srcAlpha32; }
  bool dstHasAlpha() const { return dstAlpha || dstAlpha32; }
};

// Returns true when the copy found no keyed pixel (bit 15) in the source
// rectangle, which only the 16 <- 16 copy without alpha on either side
// looks for; false otherwise.
bool convertPixels(BlitJob const& job);

}  // namespace qSh
