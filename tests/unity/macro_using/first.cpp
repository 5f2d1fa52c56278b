/*
 * The using directive takes effect at file scope only when WITH_COMPARISONS is expanded.
 */
#include "comparisons.h"

#define WITH_COMPARISONS using namespace comparisons;
WITH_COMPARISONS
