#pragma once
// A timer that runs one step of its owner, kept in a slot of the owner's:
// a cyclic one stays until stopped, a one-shot one empties its slot before
// its step runs. The timer's data is the owner.

#include <cstdint>

#include "qTimer.h"

namespace lobbyClientNS {

template <typename Owner>
class memberTimer : public qSh::qTimer {
 public:
  using step = void (Owner::*)();

  // Starts a timer in the empty slot; a running one is left as it is.
  static void start(Owner& owner, qSh::qTimer*& slot, uint32_t period, bool cyclic, step action) {
    if (!slot) slot = new memberTimer(owner, slot, period, cyclic, action);
  }
  static void stop(qSh::qTimer*& slot) {
    if (!slot) return;
    slot->cancel();
    slot = nullptr;
  }

  void timerPopped(uint32_t) override {
    if (!isCyclic()) slot_ = nullptr;
    (owner_.*action_)();  // may delete the owner: nothing is touched after it
  }

 private:
  memberTimer(Owner& owner, qSh::qTimer*& slot, uint32_t period, bool cyclic, step action)
      : qTimer(period, cyclic, &owner), owner_(owner), slot_(slot), action_(action) {}

  Owner& owner_;
  qSh::qTimer*& slot_;
  step action_;
};

}  // namespace lobbyClientNS
