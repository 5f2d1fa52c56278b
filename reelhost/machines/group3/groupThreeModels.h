#pragma once
// The classic models of group 3: one class per model, all built on the
// classic frame from their member table entry.

#include "classicModels.h"

namespace reelhostNS {

using mchN3010 = ClassicModel<3010>;
using mchN3011 = ClassicModel<3011>;
using mchN3014 = ClassicModel<3014>;
using mchN3019 = ClassicModel<3019>;
using mchN3020 = ClassicModel<3020>;
using mchN3022 = ClassicModel<3022>;
using mchN3023 = ClassicModel<3023>;
using mchN3024 = ClassicModel<3024>;
using mchN3025 = ClassicModel<3025>;
using mchN3026 = ClassicModel<3026>;
using mchN3027 = ClassicModel<3027>;
using mchN3028 = ClassicModel<3028>;
using mchN3029 = ClassicModel<3029>;
using mchN3030 = ClassicModel<3030>;
using mchN3031 = ClassicModel<3031>;
using mchN3032 = ClassicModel<3032>;
using mchN3033 = ClassicModel<3033>;
using mchN3034 = ClassicModel<3034>;
using mchN3035 = ClassicModel<3035>;
using mchN3036 = ClassicModel<3036>;
using mchN3037 = ClassicModel<3037>;
using mchN3038 = ClassicModel<3038>;
using mchN3039 = ClassicModel<3039>;
using mchN3040 = ClassicModel<3040>;
using mchN3041 = ClassicModel<3041>;
using mchN3042 = ClassicModel<3042>;
using mchN3043 = ClassicModel<3043>;
using mchN3044 = ClassicModel<3044>;
using mchN3045 = ClassicModel<3045>;
using mchN3046 = ClassicModel<3046>;

}  // namespace reelhostNS
