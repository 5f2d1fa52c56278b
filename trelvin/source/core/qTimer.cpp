/*
 * Puts a timer on the system interface when it is made, takes it off when it is destroyed, and
 * dispatches its expiry as an event at once.
 */
#include "qTimer.h"

#include "qApp.h"
#include "qEvent.h"
#include "sysIFace.h"

namespace qSh {

namespace {
constexpr uint32_t kLongPeriod = 1000;  // from here on a timer rides on the system timer
}

uint32_t qTimer::nextTID = 0;

qCycleKiller::~qCycleKiller() {
  if (qApp::app) qApp::app->removeIdle(this);
}

qTimer::qTimer(uint32_t period, bool cyclic, void* userData)
    : qTimer(period, cyclic, userData, trezByPeriod) {}

qTimer::qTimer(uint32_t period, bool cyclic, void* userData, trez resolution)
    : id_(++nextTID), userData_(userData), period_(period), cyclic_(cyclic) {
  setInternalType(itTimer);
  sysIFace& sys = qApp::requireSys();
  // A period of 999 rides on the loop and 1000 on the system timer; without an open window all go
  // on the loop.
  bool onLoop = resolution == trezLoop || (resolution != trezSystem && period < kLongPeriod) ||
                !sys.windowOpen();
  sys.addTimer(this, onLoop);
}

qTimer::~qTimer() {
  alive_ = false;
  if (qApp::sys) qApp::sys->removeTimer(this);
}

void qTimer::cancel() {
  alive_ = false;
  // A firing timer is deleted by popTimer after its callback; deleting it here would destroy it in
  // use.
  if (!firing_) delete this;
}

void qTimer::timerPopped(uint32_t now) {
  qEvent::internalDispatch(qTimerEvent(id_, userData_, now));
}

uint32_t qTimer::getCurTime() { return qApp::requireSys().getCurTime(); }

}  // namespace qSh
