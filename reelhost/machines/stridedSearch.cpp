// The weighted-pick search on its own, so that the reel designer can run the
// models' feature tables without the rest of the server.

#include "SlotsMachine.h"

namespace reelhostNS {

const uint16_t* stridedUpperBound(const uint16_t* keys, int count, int stride, int16_t key) {
  int lo = -1;
  int hi = count - 1;
  int mid = (hi - 1) / 2;
  while (hi - lo > 1) {
    int16_t probe = static_cast<int16_t>(keys[mid * stride]);
    if (probe == key) {
      hi = mid + 1;
      break;
    }
    if (probe > key)
      hi = mid;
    else
      lo = mid;
    mid = (hi + lo) / 2;
  }
  return keys + (hi < 0 ? 0 : hi) * stride;
}

}  // namespace reelhostNS
