#include "comparisons.h"

using comparisons::operator!=;
