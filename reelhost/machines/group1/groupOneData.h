#pragma once
// The designed reel strips and forced-outcome tables of the classic models,
// by the id of the model that owns them (groupOneData.cpp is generated).

#include "groupOneTable.h"
#include "machineData.h"

namespace reelhostNS::groupOne {

struct StripTable {
  uint32_t id;
  const ReelStop* stops;  // 3 x kReelStops, reel 0 first
};

struct PresetTable {
  uint32_t id;
  const uint32_t* masks;  // rows of three masks
};

constexpr int kStripTableCount = 46;
constexpr int kPresetTableCount = 34;
extern const StripTable kStripTables[kStripTableCount];
extern const PresetTable kPresetTables[kPresetTableCount];

const ReelStop* stripsOf(const ModelEntry& model);
const uint32_t* presetsOf(const ModelEntry& model);

}  // namespace reelhostNS::groupOne
