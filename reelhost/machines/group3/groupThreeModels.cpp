// The classic models of group 3.

#include "classicTable.h"

namespace reelhostNS::classic {

const GroupModels kGroupThree = {nullptr, 0};

}  // namespace reelhostNS::classic
