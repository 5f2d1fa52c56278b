#include "overloads.h"

using namespace exact;
