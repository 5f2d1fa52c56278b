#pragma once
// Idle procedures and timers, the single-threaded system's sense of time.
// Idle procedures run once per main-loop pass while registered with the
// application. Timers pop once or repeatedly: short ones (below a second) are
// polled every pass, long ones ride on the platform's one system timer.
// Times are values of the platform's wrapping 32-bit millisecond clock.

#include <cstdint>

#include "qThing.h"
#include "qTimerQueue.h"

namespace qSh {

class qApp;
class sysIFace;

class qCycleKiller {
 public:
  qCycleKiller(qCycleKiller const&) = delete;
  qCycleKiller& operator=(qCycleKiller const&) = delete;
  virtual void onIdle() = 0;
  virtual ~qCycleKiller();

 protected:
  qCycleKiller() = default;

 private:
  friend class qApp;
  bool running_ = false;  // its onIdle is running now
};

// Made with new only: a one-shot timer deletes itself after popping, and
// cancel deletes the timer (or has it deleted once its timerPopped returns).
class qTimer : public qThing {
 public:
  enum trez { trezByPeriod = 0, trezLoop = 1, trezSystem = 2 };

  // Starts at once.
  qTimer(uint32_t period, bool cyclic, void* userData);
  ~qTimer() override;

  void cancel();
  void internalSaferDelete() override { cancel(); }
  // Called with the clock value read just before; delivers a timer event to
  // the event handlers unless a subclass does something else.
  virtual void timerPopped(uint32_t now);

  uint32_t getId() const { return id_; }
  void* getUserData() const { return userData_; }
  uint32_t getCycle() const { return period_; }
  bool isCyclic() const { return cyclic_; }
  bool operator==(qTimer const& other) const { return id_ == other.id_; }

  static uint32_t getCurTime();
  static int32_t deltaCurTime(uint32_t then) { return static_cast<int32_t>(getCurTime() - then); }
  // Whether time a is not later than time b, right across the clock's wrap.
  static bool notLater(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) <= 0; }

  static uint32_t nextTID;

 protected:
  qTimer(uint32_t period, bool cyclic, void* userData, trez resolution);

 private:
  friend class sysIFace;
  friend class qTimerList;
  friend class qTimerQueue;

  uint32_t id_;
  void* userData_;
  uint32_t period_;
  // Its place in the system interface's queue: the due time on the 64-bit
  // extension of the clock, and the order of queuing, newest highest.
  int64_t dueKey_ = 0;
  uint64_t queuedOrder_ = 0;
  // Its place in the list that holds it: a bucket of its queue, or the
  // timers a service is popping.
  qTimerLink queueLink_{nullptr, nullptr, this};
  bool onLoop_ = false;
  bool cyclic_;
  bool alive_ = true;
  bool firing_ = false;
};

}  // namespace qSh
