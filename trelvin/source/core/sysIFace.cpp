#include "sysIFace.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headlessIFace.h"
#include "platform/platformModule.h"
#include "qApp.h"
#include "qError.h"
#include "qModule.h"
#include "qMoreLayers.h"
#include "qSound.h"

namespace qSh {

namespace {

bool environmentSet(char const* name) {
  char const* value = std::getenv(name);
  return value && *value;
}

// The SDL2 backend's module stays loaded once it was: unloading the window
// system's libraries in a running process is not safe.
sysIFace* createSdlPlatform() {
  static qModule* module = qModule::load(kSdlPlatformModule);
  if (!module) return nullptr;
  auto entry = reinterpret_cast<platformEntry>(module->getEntryPoint(kPlatformEntry));
  return entry ? entry() : nullptr;
}

}  // namespace

sysIFace::sysIFace() { qApp::sys = this; }

sysIFace::~sysIFace() {
  qSmk::internalUnloadPlugin();
  sysTimerArmed_ = false;
  if (qApp::app) qApp::app->removeIdle(this);
  if (qApp::sys == this) qApp::sys = nullptr;
}

bool sysIFace::headlessChosen() {
  if (environmentSet("KESTOVAR_BACKEND"))
    return std::strcmp(std::getenv("KESTOVAR_BACKEND"), "headless") == 0;
  return !environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY");
}

sysIFace* sysIFace::create() {
  sysIFace* made = headlessChosen() ? nullptr : createSdlPlatform();
  if (!made) made = new headlessIFace;  // or a display was named but cannot be reached
  qSmk::internalLoadPlugin();
  if (qSmk::isSupported() && qApp::app) qApp::app->internalSetAppFlags(qApp::afSmkMovies);
  return made;
}

void sysIFace::intelSwapWords(uint16_t* words, int count) {
  if constexpr (std::endian::native == std::endian::big)
    for (int i = 0; i < count; ++i) words[i] = __builtin_bswap16(words[i]);
}

void sysIFace::intelSwapLongs(uint32_t* longs, int count) {
  if constexpr (std::endian::native == std::endian::big)
    for (int i = 0; i < count; ++i) longs[i] = __builtin_bswap32(longs[i]);
}

// Among the timers that can pop (alive, not firing now), the earliest due
// time, found by signed distance from now so that the clock's wrap is right.
std::optional<uint32_t> sysIFace::nextDue(qTimer* head) {
  uint32_t now = getCurTime();
  std::optional<int32_t> soonest;
  for (qTimer* t = head; t; t = t->next_) {
    if (!t->alive_ || t->firing_) continue;
    int32_t distance = static_cast<int32_t>(t->due_ - now);
    if (!soonest || distance < *soonest) soonest = distance;
  }
  if (!soonest) return std::nullopt;
  return now + static_cast<uint32_t>(*soonest);
}

// One run over a queue. A timer's successor is read after its timerPopped
// returns, so timers that the callback deleted are already unlinked.
void sysIFace::serviceQueue(qTimer* const& head) {
  qTimer* timer = head;
  while (timer) {
    uint32_t now = getCurTime();
    if (!qTimer::notLater(timer->due_, now)) {
      timer = timer->next_;
      continue;
    }
    if (timer->alive_ && !timer->firing_) {
      timer->firing_ = true;
      if (timer->cyclic_)
        timer->due_ = now + timer->period_;  // the next period counts from this service
      else
        timer->alive_ = false;
      try {
        timer->timerPopped(now);
      } catch (...) {
        timer->firing_ = false;
        if (!timer->alive_) delete timer;
        throw;
      }
      timer->firing_ = false;
    }
    qTimer* following = timer->next_;
    if (!timer->alive_ && !timer->firing_) delete timer;
    timer = following;
  }
}

void sysIFace::onIdle() {
  if (loopDue_ && qTimer::notLater(*loopDue_, getCurTime())) {
    serviceQueue(loopQueue_);
    loopDue_ = nextDue(loopQueue_);
  }
  if (!loopQueue_) qApp::app->removeIdle(this);
}

// An already due time is armed too, and pops at the next pump step: popping
// here could run a timer from inside its own constructor.
void sysIFace::scheduleSysTimer(std::optional<uint32_t> due) {
  if (scheduleKnown_ && due == scheduledDue_) return;
  sysTimerArmed_ = false;
  scheduleKnown_ = true;
  scheduledDue_ = due;
  if (!due) return;
  sysTimerArmed_ = true;
  sysTimerDue_ = *due;
}

bool sysIFace::fireSysTimerIfDue() {
  if (!sysTimerArmed_ || !qTimer::notLater(sysTimerDue_, getCurTime())) return false;
  sysTimerArmed_ = false;
  scheduleKnown_ = false;
  try {
    serviceQueue(sysQueue_);
  } catch (...) {
    scheduleSysTimer(nextDue(sysQueue_));
    throw;
  }
  scheduleSysTimer(nextDue(sysQueue_));
  return true;
}

void sysIFace::addTimer(qTimer* timer, bool onLoop) {
  qTimer*& head = onLoop ? loopQueue_ : sysQueue_;
  if (onLoop && !loopQueue_) qApp::app->addIdleProc(this);
  timer->previous_ = nullptr;
  timer->next_ = head;
  if (head) head->previous_ = timer;
  head = timer;
  // A new timer can only bring the next due time forward, so a known due
  // time is compared with it instead of walking the whole queue again.
  auto earlier = [this, timer](std::optional<uint32_t> due) -> std::optional<uint32_t> {
    if (!timer->alive_ || timer->firing_) return due;
    uint32_t now = getCurTime();
    if (!due || static_cast<int32_t>(timer->due_ - now) < static_cast<int32_t>(*due - now)) return timer->due_;
    return due;
  };
  if (onLoop)
    loopDue_ = earlier(loopDue_);
  else
    scheduleSysTimer(scheduleKnown_ ? earlier(scheduledDue_) : nextDue(sysQueue_));
}

bool sysIFace::unlink(qTimer*& head, qTimer* timer) {
  if (timer->previous_)
    timer->previous_->next_ = timer->next_;
  else if (head == timer)
    head = timer->next_;
  else
    return false;
  if (timer->next_) timer->next_->previous_ = timer->previous_;
  timer->next_ = timer->previous_ = nullptr;
  return true;
}

// The due times stay as they are: a service that finds nothing due simply
// computes them again.
void sysIFace::removeTimer(qTimer* timer) {
  if (!unlink(loopQueue_, timer)) unlink(sysQueue_, timer);
}

bool sysIFace::soundEndsReported() { return qApp::sound && qApp::sound->internalCleanUpEnded(); }

bool sysIFace::pumpStep(int mode) {
  if (!windowOpen()) mode = neverBlock;
  // The system timer's expiry, like the sound output's report of ended
  // sounds, counts as the one platform message of the step.
  bool handled = fireSysTimerIfDue() || soundEndsReported() || handleOneMessage();
  if (qEvent::internalDispatch()) return true;
  if (handled || mode != mayBlock) return handled;
  waitForMessage();
  if (!fireSysTimerIfDue() && !soundEndsReported()) handleOneMessage();
  qEvent::internalDispatch();
  return true;
}

}  // namespace qSh
