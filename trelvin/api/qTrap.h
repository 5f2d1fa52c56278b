#pragma once
// A trapezoid with horizontal top and bottom edges, into which the
// trapezoid mapper draws a whole picture (qBitmap::create, copyTrap). The
// bottom row and the right ends are exclusive: height = bottomY - topY,
// top width = topRightX - topLeftX, bottom width = bottomRightX -
// bottomLeftX.

#include <cstdint>

namespace qSh {

struct qTrap {
  int32_t topY = 0;
  int32_t bottomY = 0;
  int32_t topLeftX = 0;
  int32_t topRightX = 0;
  int32_t bottomLeftX = 0;
  int32_t bottomRightX = 0;

  bool isRectangle() const { return topLeftX == bottomLeftX && topRightX == bottomRightX; }
};

}  // namespace qSh
