#pragma once
// The special machines of group 7: model 7003 with its two reel sets and
// the prize line.

#include <cstdint>

#include "SlotsMachine.h"

namespace reelhostNS {

// Model 7003: reel set 0 carries the prize symbol and the scatters, reel
// set 1 neither; the client switches between them with the reel-set
// command, and the records drawn after the switch come from the new set.
class mchN7003 final : public SlotsMachine {
 public:
  mchN7003();
  // The reel entries always show reel set 0, whatever set is selected.
  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  // featureValue: 1 when a played line was the prize line; featureCount:
  // the scatter total; bonusWin: the prize.
  void evaluate(const SpinRecord* record) override;
  // 0 or 1; any other set changes nothing.
  void selectReelSet(int set) override;
  int reelSetCount() const override;

  int selectedReelSet() const { return selected_; }

 private:
  int selected_ = 0;
};

// A new object of a group 7 model (new, released with delete), or null for
// another id or when memory is exhausted.
SlotsMachine* newGroupSevenModel(uint32_t id);

}  // namespace reelhostNS
