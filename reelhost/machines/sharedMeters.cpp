/*
 * Gives every caller the same base object, built on first use.
 */
#include "sharedMeters.h"

namespace reelhostNS {

SharedMeters& unsharedMeters() {
  static SharedMeters nothingShared;
  return nothingShared;
}

}  // namespace reelhostNS
