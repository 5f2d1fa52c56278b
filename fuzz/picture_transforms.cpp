// Trapezoids, rescale rectangles, scales and angles reach the transforms
// from theme descriptions and animation data: whatever their values, the
// transforms must neither crash nor allocate without bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qBitmap.h"
#include "qTransformObj.h"
#include "qTrap.h"

namespace {

// Reads small values from the input, zeros once it is used up.
struct Reader {
  uint8_t const* data;
  std::size_t size;
  int16_t next(int limit) {
    int16_t v = 0;
    if (size >= 2) {
      std::memcpy(&v, data, 2);
      data += 2, size -= 2;
    }
    return int16_t(v % limit);
  }
};

void drop(qSh::qBitmap* b) {
  if (b) b->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  Reader in{data, size};
  qSh::qBitmap* source = qSh::qBitmap::create({short(1 + std::abs(in.next(40))), short(1 + std::abs(in.next(40)))},
                                              qSh::qColorSpec(0x80FF8040u), qSh::qBitmap::pf32Bit, nullptr);
  qSh::qTrap trap{in.next(300), in.next(300), in.next(300), in.next(300), in.next(300), in.next(300)};
  unsigned long flags = uint16_t(in.next(12));
  drop(qSh::qBitmap::create(*source, trap, flags));
  drop(qSh::qBitmap::create(*source, qSh::qRect<short>(0, 0, in.next(300), in.next(300)), flags));
  double scaleX = in.next(1000) / 100.0, scaleY = in.next(1000) / 100.0, angle = in.next(30000) / 7.0;
  drop(qSh::qBitmap::create(*source, qSh::qPoint<double>(scaleX, scaleY), angle, 0x80000000u | flags));
  qSh::TransformObj transform(source, {in.next(50), in.next(50), in.next(50), in.next(50)}, int(flags % 4), scaleX,
                              scaleY, angle);
  source->release();
  return 0;
}
