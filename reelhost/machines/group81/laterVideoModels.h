#pragma once
// The video models 8111-8120: one class mchN<id> per model over writable
// strips whose cumulative weights the constructor fills, an evaluate that
// runs the model's rules (laterVideoRules.h) into the evaluation context, the
// free spins of 8111, 8115 and 8119, and the layout.

#include <cstdint>

#include "SlotsMachine.h"
#include "laterVideoRules.h"

namespace reelhostNS {

namespace laterVideo {

// The designed strips (writable: the constructor fills the cumulative
// weights) and the preset rows of a model.
struct ModelData {
  uint32_t id;
  ReelStop* strips;        // reels x stride entries, the entries past a reel's length weigh 0
  const uint32_t* presets; // kPresetRowsFull rows of `reels` masks
};
extern const ModelData kModelData[kModelCount];
const ModelData* findModelData(uint32_t id);

}  // namespace laterVideo

class LaterVideoModel final : public SlotsMachine {
 public:
  explicit LaterVideoModel(const laterVideo::ModelSpec& spec);

  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  void evaluate(const SpinRecord* record) override;
  bool playsFreeSpinRuns() const override;
  void evaluateFreeSpin(const SpinRecord& record, const FreeSpinHold& hold) override;

  const laterVideo::ModelSpec& spec() const { return spec_; }

 private:
  void publish(const laterVideo::SpinResult& spin);

  const laterVideo::ModelSpec& spec_;
  uint32_t lengths_[5] = {};
};

// A new object of models 8111-8120 (new, released with delete), or null for
// another id or when memory is exhausted.
SlotsMachine* newLaterVideoModel(uint32_t id);

}  // namespace reelhostNS
