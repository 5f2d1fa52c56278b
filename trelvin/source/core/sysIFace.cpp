#include "sysIFace.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headlessIFace.h"
#include "platform/platformModule.h"
#include "platform/posix/consoleKeys.h"
#include "qApp.h"
#include "qDisplay.h"
#include "qEvent.h"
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
// system's libraries in a running process is not safe. The backend's
// entry throws the reason it cannot start.
sysIFace* createSdlPlatform() {
  static qModule* module = qModule::load(kSdlPlatformModule);
  auto entry = module ? reinterpret_cast<platformEntry>(module->getEntryPoint(kPlatformEntry)) : nullptr;
  if (!entry) throw qShellError("The window backend (trelvinsdl.so) cannot be loaded!", 0, "source/sysIFace", __LINE__, true);
  return entry();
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
  sysIFace* made = headlessChosen() ? new headlessIFace : createSdlPlatform();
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

// Signed distances from the last value seen, so that the order holds across
// the clock's wrap and when a driven clock is set back.
int64_t sysIFace::clockKey(uint32_t time) { return lastClockKey_ + static_cast<int32_t>(time - lastClock_); }

int64_t sysIFace::nowKey() {
  uint32_t now = getCurTime();
  lastClockKey_ = clockKey(now);
  lastClock_ = now;
  return lastClockKey_;
}

// The earliest due time among the timers that can pop: a timer popping now
// (a cyclic one is already queued for its next period) waits until it returns.
std::optional<uint32_t> sysIFace::nextDue(qTimerQueue const& queue) {
  std::optional<int64_t> dueKey = queue.firstDueKey();
  if (!dueKey) return std::nullopt;
  return lastClock_ + static_cast<uint32_t>(*dueKey - lastClockKey_);
}

void sysIFace::popTimer(qTimer* timer, uint32_t now) {
  timer->firing_ = true;
  if (timer->cyclic_) {
    queueOf(timer).add(timer, clockKey(now) + timer->period_);  // the next period counts from this service
  } else {
    timer->alive_ = false;
  }
  try {
    timer->timerPopped(now);
  } catch (...) {
    timer->firing_ = false;
    if (!timer->alive_) delete timer;
    throw;
  }
  timer->firing_ = false;
  if (!timer->alive_) delete timer;
}

// One service of a queue. The due timers are taken out first: a callback
// can delete, add and re-queue timers, and one it deletes leaves the due
// timers as it leaves any list. Those a throwing callback left pop at the
// next service.
void sysIFace::serviceQueue(qTimerQueue& queue) {
  queue.takeDue(nowKey());
  while (qTimer* timer = queue.popDue()) popTimer(timer, getCurTime());
}

void sysIFace::onIdle() {
  std::optional<uint32_t> due = nextDue(loopQueue_);
  if (due && qTimer::notLater(*due, getCurTime())) serviceQueue(loopQueue_);
  if (loopQueue_.empty()) qApp::app->removeIdle(this);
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
  if (onLoop && loopQueue_.empty()) qApp::app->addIdleProc(this);
  timer->onLoop_ = onLoop;
  timer->queuedOrder_ = ++timersQueued_;
  queueOf(timer).add(timer, nowKey() + timer->period_);
  if (!onLoop) scheduleSysTimer(nextDue(sysQueue_));
}

// The system timer stays armed as it is: a service that finds nothing due
// simply schedules the next due time again.
void sysIFace::removeTimer(qTimer* timer) { qTimerQueue::remove(timer); }

void sysIFace::prepareFatalBox() {
  try {
    qEvent::internalFlush();
    if (qApp::display && qApp::display->getMode() == qDisplay::fullScreen)
      qApp::display->setDisplayMode(qDisplay::windowed, qApp::display->getRez(), false);
    while (pumpStep(neverBlock)) {
    }
  } catch (...) {
    // The box is shown whatever the preparations did.
  }
}

bool sysIFace::soundEndsReported() { return qApp::sound && qApp::sound->internalCleanUpEnded(); }

// Without a window the keystrokes typed at the terminal are the program's
// keyboard, each posted as an event; such a step never blocks.
void sysIFace::handlePendingMessages() {
  while (handleOneMessage()) {
  }
}

bool sysIFace::pumpStep(int mode) {
  if (!windowOpen()) {
    if (readsConsole()) consoleKeys::standardInput().postWaiting();
    mode = neverBlock;
  }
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
