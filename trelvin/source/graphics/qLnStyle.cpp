/*
 * Holds a line's style, thickness, colour and draw mode, and supplies the on/off pattern for a
 * style number.
 */
#include "qLnStyle.h"

#include <new>

namespace qSh {

namespace {
constexpr bool kPatterns[3][8] = {
    {true, true, true, true, true, true, true, true},
    {true, true, false, false, true, true, false, false},
    {true, true, true, true, false, false, false, false},
};
}  // namespace

qLnStyle::qLnStyle(style lineStyle, int thickness, qColorSpec color, drawmode mode)
    : style_(lineStyle), thickness_(thickness), color_(color), mode_(mode) {
  setInternalType(itLnStyle);
}

qLnStyle* qLnStyle::create(style lineStyle, int thickness, qColorSpec color, drawmode mode) {
  return new (std::nothrow) qLnStyle(lineStyle, thickness, color, mode);
}

// A style outside 0 to 2 gets row 0, which is all true.
bool const* qLnStyle::pattern(int lineStyle) {
  return kPatterns[lineStyle >= 0 && lineStyle < 3 ? lineStyle : 0];
}

int qLnStyle::release() {
  // The count is kept in a local because refCount_ is gone once the object deletes itself.
  int remaining = --refCount_;
  if (remaining <= 0) delete this;
  return remaining;
}

}  // namespace qSh
