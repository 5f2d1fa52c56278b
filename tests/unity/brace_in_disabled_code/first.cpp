#include "comparisons.h"

#if 0
namespace first {
#endif
using namespace comparisons;
