#pragma once
// The game screen's tick: one idle procedure of the application calls every
// registered listener at its own period (20 ms for the reels and the
// progressive bar, 40 ms for sprite movers). Listeners that leave are only
// marked; their entries are freed on the next pass.

#include <cstdint>

#include "qGeometry.h"
#include "qTimer.h"
#include "slotSprite.h"

namespace reelfaceNS {

class CTimerListener {
 public:
  CTimerListener() = default;
  CTimerListener(CTimerListener const&) = delete;
  CTimerListener& operator=(CTimerListener const&) = delete;
  // Leaves the idle procedure, whenever it goes: an entry left behind would
  // be ticked after the listener is gone, in this game or the next one.
  virtual ~CTimerListener();
  // Called when the listener's period has passed; false stops the ticks.
  virtual bool tick(uint32_t now);
};

class CIdleDisp : public qSh::qCycleKiller {
 public:
  static void addListener(CTimerListener* listener, uint32_t period);
  static void removeListener(CTimerListener* listener);
  // Whether the listener has a live registration.
  static bool isRegistered(CTimerListener const* listener);
  // The module's clean-up: uninstalls the idle procedure and deletes every
  // listener still registered.
  static void destroy();

  void onIdle() override;
  ~CIdleDisp() override;

 private:
  struct Entry {
    Entry* next;
    uint32_t due;
    uint32_t period;
    CTimerListener* listener;  // null once detached
  };
  CIdleDisp() = default;
  void install();
  void uninstall();

  Entry* first_ = nullptr;
  bool installed_ = false;
  bool* deletedFlag_ = nullptr;  // set when the instance goes during a tick
};

// Slides a screen sprite to a point (screen-relative) in a given time,
// stepping every 40 ms and landing exactly on the point.
class CSpriteMover : public CTimerListener {
 public:
  // Made with new; the mover deletes itself when it arrives.
  CSpriteMover(CSlotSprite* sprite, qSh::qPoint<short> end, uint32_t duration);
  bool tick(uint32_t now) override;

 private:
  SlotSpriteRef sprite_;
  uint32_t start_;
  uint32_t duration_;
  qSh::qPoint<short> from_;
  qSh::qPoint<short> end_;
};

}  // namespace reelfaceNS
