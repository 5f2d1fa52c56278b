#pragma once
// New pictures that the transforms draw into.

#include "qBitmap.h"

namespace qSh {

// A zeroed 16-bit bitmap, with a zeroed alpha plane of its size when asked;
// null when memory runs out.
qBitmap* newSixteenBit(qSize<short> const& size, bool withAlpha);

}  // namespace qSh
