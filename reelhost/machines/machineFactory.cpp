/*
 * Makes a machine object for an id by asking one model family after another until one returns an
 * object, and falls back to a fixed model when none does.
 */
#include "machineFactory.h"

#include "SlotsMachine.h"
#include "classicModels.h"
#include "groupEightMachines.h"
#include "groupFourMachines.h"
#include "groupSevenMachines.h"
#include "groupOneModels.h"
#include "videoModels.h"
#include "laterVideoModels.h"

namespace reelhostNS {

namespace {

constexpr uint32_t kFallbackModel = 1001;

}  // namespace

SlotsMachine* newMachine(uint32_t machineId) {
  if (SlotsMachine* machine = newGroupOneModel(machineId)) return machine;
  if (SlotsMachine* machine = newClassicModel(machineId)) return machine;
  if (SlotsMachine* machine = newVideoModel(machineId)) return machine;
  if (SlotsMachine* machine = newLaterVideoModel(machineId)) return machine;
  if (SlotsMachine* machine = newGroupFourModel(machineId)) return machine;
  if (SlotsMachine* machine = newGroupSevenModel(machineId)) return machine;
  if (SlotsMachine* machine = newGroupEightModel(machineId)) return machine;
  // Reached when every family returned null. This result is passed on unchecked, so the caller
  // must still test for null.
  return newGroupOneModel(kFallbackModel);
}

}  // namespace reelhostNS
