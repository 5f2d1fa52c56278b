// A stand-in for the movie plug-in: its "createSmk" entry makes a movie
// layer whose frame is a solid picture of the size the file name asks for
// ("<width>x<height>" in the name), so a test sees the loading path work.

#include <cstdio>
#include <cstring>

#include "qBitmap.h"
#include "qMoreLayers.h"

namespace {

class testMovie : public qSh::qSmk {
 public:
  testMovie(uint32_t id, qSh::qCompLayer* parent, qSh::qPoint<short> const& at, short priority,
            short width, short height)
      : qSh::qSmk(id, parent, at, priority) {
    size_ = {width, height};
    frame_ = qSh::qBitmap::create(size_, qSh::qColorSpec(0xFF00FF00u), qSh::qBitmap::pf16Bit, nullptr);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qSh::qSmk* createSmk(
    char const* path, uint32_t id, qSh::qCompLayer* parent, qSh::qPoint<short> const& at, short priority) {
  char const* name = std::strrchr(path, '/');
  int width = 0, height = 0;
  if (!name || std::sscanf(name + 1, "%dx%d", &width, &height) != 2) return nullptr;
  return new testMovie(id, parent, at, priority, static_cast<short>(width), static_cast<short>(height));
}
