#include "comparisons.h"

namespace first {
using namespace comparisons;
}  // namespace first
