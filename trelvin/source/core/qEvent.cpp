#include "qEvent.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "qApp.h"
#include "qError.h"
#include "qMemory.h"
#include "sysIFace.h"

namespace qSh {

std::deque<qEvent*>* qEvent::evQueue = nullptr;
std::deque<qEvHandler*>* qEvent::hQueue = nullptr;
bool qEvent::hqModified = false;

namespace {

// Handlers that left the handler queue during a delivery they had entered:
// the end of the delivery clears their flag too, so that they are asked
// again once they are added back.
std::vector<qEvHandler*>* leftWhileEntered = nullptr;

}  // namespace

qEvent::~qEvent() {
  // Deleting a posted event cancels it.
  if (queued_ && evQueue) std::erase(*evQueue, this);
}

void qEvent::internalInit() {
  // A fixed line: the error reads the same whatever becomes of this file.
  if (evQueue) throw qShellError("Improper initialization", 0, "source\\qEvent", 24, true);
  evQueue = new std::deque<qEvent*>;
  hQueue = new std::deque<qEvHandler*>;
  leftWhileEntered = new std::vector<qEvHandler*>;
}

void qEvent::internalFlush() {
  if (!evQueue) return;
  while (!evQueue->empty()) {
    qEvent* event = evQueue->front();
    evQueue->pop_front();
    event->queued_ = false;
    delete event;
  }
}

void qEvent::internalTerm() {
  internalFlush();
  delete evQueue;
  evQueue = nullptr;
  delete hQueue;
  hQueue = nullptr;
  delete leftWhileEntered;
  leftWhileEntered = nullptr;
}

void qEvent::postEvent(qEvent* event) {
  event->queued_ = true;
  evQueue->push_back(event);
}

qAppEvent* qEvent::createAppEvent(unsigned long type, void* data) {
  return new (std::nothrow) qAppEvent(type, data);
}

bool qEvent::eventsQueued() { return evQueue && !evQueue->empty(); }

void qEvent::addHandler(qEvHandler& handler, bool) {
  hQueue->push_front(&handler);
  hqModified = true;
}

void qEvent::remHandler(qEvHandler& handler, bool firstOnly) {
  hqModified = true;
  if (!hQueue) return;
  if (firstOnly) {
    auto found = std::find(hQueue->begin(), hQueue->end(), &handler);
    if (found != hQueue->end()) hQueue->erase(found);
  } else {
    std::erase(*hQueue, &handler);
  }
  bool stillQueued = std::find(hQueue->begin(), hQueue->end(), &handler) != hQueue->end();
  if (handler.entered_ && !stillQueued) leftWhileEntered->push_back(&handler);
}

bool qEvent::deliverTo(qEvHandler& handler, qEvent const& event) {
  switch (event.getClass()) {
    case mouseEvent: return handler.onMouseEvent(static_cast<qMouseEvent const&>(event));
    case kbdEvent: return handler.onKbdEvent(static_cast<qKbdEvent const&>(event));
    case timerEvent: return handler.onTimerEvent(static_cast<qTimerEvent const&>(event));
    case ctlEvent: return handler.onCtlEvent(static_cast<qCtlEvent const&>(event));
    case sysEvent: return handler.onSysEvent(static_cast<qSysEvent const&>(event));
    case appEvent: return handler.onAppEvent(static_cast<qAppEvent const&>(event));
  }
  return false;
}

// Handlers may add or remove handlers while they run; then the walk starts
// again from the front, skipping every handler already asked, so each
// handler sees the event at most once.
void qEvent::internalDispatch(qEvent const& event) {
  if (!hQueue) return;
  hqModified = false;
  std::size_t i = 0;
  while (i < hQueue->size()) {
    qEvHandler* handler = (*hQueue)[i];
    if (handler->entered_) {
      ++i;
      continue;
    }
    handler->entered_ = true;
    if (deliverTo(*handler, event)) break;
    if (!hQueue) return;  // the event system was shut down by the handler
    if (hqModified) {
      hqModified = false;
      i = 0;
      continue;
    }
    ++i;
  }
  hqModified = false;
  if (!hQueue) return;
  for (qEvHandler* handler : *hQueue) handler->entered_ = false;
  for (qEvHandler* handler : *leftWhileEntered) handler->entered_ = false;
  leftWhileEntered->clear();
}

// A posted event delivered this way leaves the queue first, so that the
// queue never holds it once it is deleted.
void qEvent::internalDispatch(qEvent* event) {
  if (event->queued_ && evQueue) std::erase(*evQueue, event);
  event->queued_ = false;
  std::unique_ptr<qEvent> owned(event);
  internalDispatch(*event);
}

bool qEvent::internalDispatch() {
  bool delivered = false;
  while (evQueue && !evQueue->empty()) {
    qEvent* event = evQueue->front();
    evQueue->pop_front();
    event->queued_ = false;
    // Owned here until delivered, also when a handler throws.
    std::unique_ptr<qEvent> owned(event);
    internalDispatch(*event);
    delivered = true;
  }
  return delivered;
}

qMouseEvent::qMouseEvent(mouseEvType type, mouseButtonState buttons, keyQualState keys, int x,
                         int y, bool doubleClick, qLayer* layer)
    : qEvent(mouseEvent),
      position_(static_cast<short>(x), static_cast<short>(y)),
      type_(type),
      buttons_(buttons),
      keys_(keys),
      layer_(layer),
      doubleClick_(doubleClick) {}

qKbdEvent::qKbdEvent()
    : qEvent(kbdEvent), state_(lostCapture), keyDown_(false), repeat_(false), key_(vkNone),
      keys_(kqNone) {}

qKbdEvent::qKbdEvent(bool keyDown, bool repeat, qVirtkey key, keyQualState keys, int count,
                     char const* chars)
    : qEvent(kbdEvent), state_(keyDown ? keyPressed : keyReleased), keyDown_(keyDown),
      repeat_(repeat), key_(key), keys_(keys) {
  copyChars(count, chars);
}

qKbdEvent::qKbdEvent(qKbdEvent const& other)
    : qEvent(other), state_(other.state_), keyDown_(other.keyDown_), repeat_(other.repeat_),
      key_(other.key_), keys_(other.keys_) {
  copyChars(other.count_, other.chars_);
}

qKbdEvent::~qKbdEvent() { qMemory::free(chars_); }

void qKbdEvent::copyChars(int count, char const* chars) {
  if (count <= 0 || !chars) return;
  chars_ = static_cast<char*>(qMemory::malloc(static_cast<std::size_t>(count)));
  if (!chars_) throw std::bad_alloc();
  std::memcpy(chars_, chars, static_cast<std::size_t>(count));
  count_ = count;
}

bool qKbdEvent::isGlobalKeyDown(qVirtkey key) {
  if (key < vkBackspace || key > vkLast) return false;
  return qApp::sys && qApp::sys->isKeyDown(key);
}

qEvHandler::qEvHandler() { setInternalType(itEvHandler); }

qEvHandler::~qEvHandler() {
  if (!qEvent::hQueue) return;
  qEvent::remHandler(*this, false);
  std::erase(*leftWhileEntered, this);
}

}  // namespace qSh
