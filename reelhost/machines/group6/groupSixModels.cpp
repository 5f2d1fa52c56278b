// The classic models of group 6.

#include "classicTable.h"

namespace reelhostNS::classic {

const GroupModels kGroupSix = {nullptr, 0};

}  // namespace reelhostNS::classic
