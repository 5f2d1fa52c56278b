#pragma once
// The special machines of group 7: model 7001 with its five mini games and
// meters, model 7002, which draws its free spins ahead of play, and model
// 7003 with its two reel sets and the prize line.

#include <cstdint>
#include <functional>

#include "SlotsMachine.h"

namespace reelhostNS {

// Model 7001: the line pays and five mini games, one behind each reel; the
// game behind a reel is paid when the reel shows its bonus symbol and at
// least three reels do. At the maximum total bet a game's first row is not
// paid: the player wins the game's meter instead.
class mchN7001 final : public SlotsMachine {
 public:
  mchN7001();
  // Shows the shared meters as the layout's meter elements.
  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  // spinRandoms: the fifteen mini reels' symbols; featureWords: the five
  // games' wins (0xFFFFFFFF for a first row not paid).
  void evaluate(const SpinRecord* record) override;
  // A real-money play of totalBet credits grows the shared meters by their
  // rule; the meters a client reports in its play are not taken.
  void recordPlay(uint32_t totalBet);
  // What the server pays of the amount a client claims after the play's
  // evaluation: at most the meters of the games whose first row was not
  // paid on this spin; those meters restart at their defaults (in real
  // play; a practice play leaves the shared meters as they are).
  uint32_t payClaimedMeters(int32_t claimed, bool practice);
  // A new record with the stops of preset spin `argument` (3 to 9; any
  // other value stops at 0 on every reel), owned by the caller; null
  // without memory.
  SpinRecord* makePresetSpin(int32_t argument);
};

// Model 7002: a record drawn while free spins are owed is a free-spin
// record on the free-spin strips, so the records queued after a trigger are
// the run's spins. freeSpinCount (the spins still to draw) belongs to the
// object and survives an emptied queue.
class mchN7002 final : public SlotsMachine {
 public:
  mchN7002();
  MachineLayout* buildLayout(uint32_t cachedLayoutVersion) override;
  uint16_t symbolPicture(uint32_t symbolBits) const override;
  SpinRecord* spin(bool forcedOutcomes, int32_t* spinCount) override;
  // The base game on the base strips: featureValue the pick win,
  // featureCount the free spins awarded (15 or 0).
  void evaluate(const SpinRecord* record) override;
  // One free spin of a run on the free-spin strips: totalWin its win,
  // featureCount 15 when it extends the run.
  void evaluateDrawnFreeSpin(const SpinRecord& record);
  // The multiplier of the last free spin evaluated: 1 or 2.
  uint32_t freeSpinMultiplier() const { return multiplier_; }

 private:
  int pickFreeStop(int reel);
  uint32_t multiplier_ = 1;
};

// The free-spin run of model 7002 inside a play, after the evaluation of
// the play's record: while spins remain, each takes the next record
// (nextRecord draws one more and takes the oldest), and the sum so far plus
// the spin's win is multiplied by the spin's multiplier. Nothing is played
// for another model or when the evaluation awarded no free spins.
struct DrawnFreeSpins {
  bool played = false;
  uint32_t win = 0;     // the whole run's sum, the starting win included
  uint32_t spins = 0;
};
DrawnFreeSpins playDrawnFreeSpins(SlotsMachine& machine, const std::function<bool(SpinRecord&)>& nextRecord);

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
