#pragma once
// The classic models of group 6: one class per model, all built on the
// classic frame from their member table entry.

#include "classicModels.h"

namespace reelhostNS {

using mchN6001 = ClassicModel<6001>;
using mchN6002 = ClassicModel<6002>;
using mchN6003 = ClassicModel<6003>;
using mchN6004 = ClassicModel<6004>;
using mchN6005 = ClassicModel<6005>;
using mchN6006 = ClassicModel<6006>;

}  // namespace reelhostNS
