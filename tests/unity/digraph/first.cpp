#include "comparisons.h"

namespace first {
int unused();
%>
using namespace comparisons;
