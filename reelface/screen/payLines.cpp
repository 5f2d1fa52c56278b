#include "payLines.h"

namespace reelfaceNS {

void hidePayLinesForSpin() {}

}  // namespace reelfaceNS
