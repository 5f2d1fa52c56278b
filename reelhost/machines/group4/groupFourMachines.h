#pragma once
// The model classes of the group 4 video machines: one class mchN<id> per
// model, built from its member entry and its designed tables.

#include <cstdint>

#include "SlotsMachine.h"
#include "groupFourTable.h"

namespace reelhostNS {

template <uint32_t Id>
class GroupFourModel final : public SlotsMachine {
 public:
  GroupFourModel();
  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  void evaluate(const SpinRecord* record) override;

 private:
  const groupFour::Member& member_;
  const groupFour::DesignedTables& tables_;
};

using mchN4007 = GroupFourModel<4007>;
using mchN4008 = GroupFourModel<4008>;
using mchN4009 = GroupFourModel<4009>;
using mchN4010 = GroupFourModel<4010>;
using mchN4011 = GroupFourModel<4011>;
using mchN4012 = GroupFourModel<4012>;
using mchN4013 = GroupFourModel<4013>;
using mchN4014 = GroupFourModel<4014>;
using mchN4015 = GroupFourModel<4015>;
using mchN4016 = GroupFourModel<4016>;
using mchN4017 = GroupFourModel<4017>;
using mchN4018 = GroupFourModel<4018>;
using mchN4019 = GroupFourModel<4019>;
using mchN4020 = GroupFourModel<4020>;
using mchN4021 = GroupFourModel<4021>;
using mchN4022 = GroupFourModel<4022>;
using mchN4023 = GroupFourModel<4023>;
using mchN4024 = GroupFourModel<4024>;
using mchN4025 = GroupFourModel<4025>;

// A new object of a built group 4 model (new, released with delete), or
// null for another id or when memory is exhausted.
SlotsMachine* newGroupFourModel(uint32_t id);

}  // namespace reelhostNS
