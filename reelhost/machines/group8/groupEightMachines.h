#pragma once
// The group 8 video machines: one class over a member's spec, with writable
// strips whose cumulative weights the constructor fills, an evaluate that
// runs the member's rules (groupEightRules.h) into the evaluation context,
// the player's bonus choices (play commands 130-139), and the layout.

#include <cstdint>
#include <vector>

#include "SlotsMachine.h"
#include "groupEightRules.h"

namespace reelhostNS {

namespace groupEight {

// The designed strips (writable: the constructor fills the cumulative
// weights) and the preset rows of a member.
struct MemberData {
  uint32_t id;
  ReelStop* strips;         // 5 x stride entries, the entries past a reel's length weigh 0
  const uint32_t* presets;  // kPresetRowsFull rows of five masks
  // The reel set of the free spins (model 8004), shaped as `strips`; null
  // when the free spins play the member's own strips.
  ReelStop* freeSpinStrips = nullptr;
};
std::span<const MemberData> memberData();
const MemberData* findMemberData(uint32_t id);

}  // namespace groupEight

class GroupEightModel final : public SlotsMachine {
 public:
  GroupEightModel(const groupEight::MemberSpec& spec, const groupEight::MemberData& data);

  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  void evaluate(const SpinRecord* record) override;
  void handleBonusRequest(const int32_t* words, int count) override;
  // 8016's meter: the credits not yet counted and the units.
  CarriedValue carriedValue() const override { return {state_.bonusMeterCredits, state_.bonusMeterCount}; }
  void setCarriedValue(CarriedValue value) override { state_ = {value[0], value[1]}; }
  // A free spin of a member with a reel set of its own (its second
  // strips): the record's stops read on that set, evaluated as any spin,
  // and the record reported as resting on it. evaluate calls it for a spin
  // the play handler marks with a non-zero featureFlag.
  void evaluateFeatureSpin(const SpinRecord* record);

  // The symbol picture table: one entry per symbol kind on the member's
  // reels, its second strips included (8011's free spins show the star as
  // 0x100000), bit k showing picture 5 + k. Model 8010's lists the blank
  // first, without a picture, as the classics' tables do: the 13 entries
  // its layout counts.
  const std::vector<SymbolPicture>& symbolPictures() const { return pictures_; }
  uint16_t symbolPicture(uint32_t symbolBits) const override;

  const groupEight::MemberSpec& spec() const { return spec_; }
  const groupEight::BonusChoices& choices() const { return choices_; }
  const groupEight::PlayerState& state() const { return state_; }

 private:
  void evaluateWindow(const video::Window& window, const SpinRecord& record);
  std::vector<SymbolPicture> pictureTable() const;

  const groupEight::MemberSpec& spec_;
  // A member whose free spins count some symbols as others shows them so
  // on its second strips: its own strips with those symbols replaced.
  std::vector<ReelStop> freeSpinForm_;
  uint32_t lengths_[video::kReels] = {};
  std::vector<SymbolPicture> pictures_;
  // The player's choices for the next evaluation; this object is the
  // player's own, so no other player reads or clears them.
  groupEight::BonusChoices choices_;
  // The player's state kept from spin to spin (8016's meter), this
  // object's alone for the same reason.
  groupEight::PlayerState state_;
};

// A new object of a group 8 member (new, released with delete), or null for
// another id or when memory is exhausted.
SlotsMachine* newGroupEightModel(uint32_t id);

}  // namespace reelhostNS
