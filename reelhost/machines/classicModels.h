#pragma once
// The unit every classic model of groups 2, 3 and 6 follows: one class
// mchN<id> per model, built from its member table entry and its designed
// tables, whose evaluate runs the model's rule lists and whose layout is
// built by one procedure with the member's presentation values. The
// progressive models add their meter, clock and jackpot.

#include <cstdint>
#include <span>

#include "SlotsMachine.h"
#include "classicTable.h"

namespace reelhostNS {

namespace classic {

void setUpModel(SlotsMachine& machine, const ModelEntry& entry);
// Runs the rules on the record and leaves the result in evaluationContext
// (the jackpot amount aside, which the class adds).
void evaluateRecord(const SlotsMachine& machine, const ModelEntry& entry, const SpinRecord& record);
// The meter element of a progressive model: its meter field starts at the
// model's base and is refreshed by every layout built.
MachineLayout* buildModelLayout(const SlotsMachine& machine, const ModelEntry& entry,
                                std::span<const SymbolPicture> pictures, ProgressiveBarLayout* meter);
// The element of the jackpot meter on the marquee (screenGeometry's plate),
// starting at `startCents`.
ProgressiveBarLayout progressiveMeterElement(uint32_t startCents);
// The progressive meter of a model now by the shared clock (0 for a model
// without one).
uint32_t meterNow(SharedMeters const& meters, uint32_t machineId);

}  // namespace classic

template <uint32_t Id>
class ClassicModel final : public SlotsMachine {
 public:
  ClassicModel() {
    classic::setUpModel(*this, entry());
    countWinCategories();
  }

  MachineLayout* buildLayout(uint32_t /*cachedLayoutVersion*/) override {
    return classic::buildModelLayout(*this, entry(), pictures().table(), progressive() ? &meterElement() : nullptr);
  }

  void evaluate(const SpinRecord* record) override;
  void resetProgressiveClock() override;
  uint32_t getProgressiveClock() override;
  uint32_t getProgressiveBase() override;

 private:
  static const classic::ModelEntry& entry() {
    static const classic::ModelEntry& e = *classic::findClassicModel(Id);
    return e;
  }
  // Built once, shared by every player of the model as its other tables are.
  static const classic::SymbolPictures& pictures() {
    static const classic::SymbolPictures table = classic::symbolPicturesOf(entry());
    return table;
  }
  static bool progressive();
  // The model's one meter element, shared by every player of the model.
  static ProgressiveBarLayout& meterElement();
};

// A new object of a classic model of groups 2, 3 or 6 (new, released with
// delete), or null for another id or when memory is exhausted.
SlotsMachine* newClassicModel(uint32_t id);

}  // namespace reelhostNS
