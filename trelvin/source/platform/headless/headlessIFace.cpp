#include "headlessIFace.h"

#include <cstdio>

#include "headlessDisplay.h"
#include "qApp.h"

namespace qSh {

uint32_t headlessIFace::getCurTime() {
  std::lock_guard lock(mutex_);
  return now_;
}

void headlessIFace::setCurTime(uint32_t now) {
  {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  changed_.notify_all();  // a blocked step may now find the system timer due
}

void headlessIFace::advanceTime(uint32_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    now_ += milliseconds;
  }
  changed_.notify_all();
}

void headlessIFace::postMessage(std::function<void()> message) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  changed_.notify_all();
}

// A wake-up is a message without meaning of its own.
void headlessIFace::wake() { postMessage(nullptr); }

void headlessIFace::waitUntilBlocked() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return blocked_; });
}

qDisplay* headlessIFace::createDisplay() { return new headlessDisplay; }

bool headlessIFace::windowOpen() const { return !(qApp::app && qApp::app->isConsoleApp()); }

bool headlessIFace::handleOneMessage() {
  std::function<void()> message;
  {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return false;
    message = std::move(messages_.front());
    messages_.pop_front();
  }
  if (message) message();
  return true;
}

bool headlessIFace::sysTimerDueLocked() const {
  return sysTimerArmed() && qTimer::notLater(sysTimerDue(), now_);
}

void headlessIFace::waitForMessage() {
  std::unique_lock lock(mutex_);
  blocked_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !messages_.empty() || sysTimerDueLocked(); });
  blocked_ = false;
}

void headlessIFace::setClipboard(std::string const& text) { clipboard_ = text; }

bool headlessIFace::getClipboard(std::string& text) {
  if (!clipboard_) return false;
  text = *clipboard_;
  return true;
}

bool headlessIFace::isKeyDown(qKbdEvent::qVirtkey key) { return keysDown_.contains(key); }

void headlessIFace::setKeyDown(qKbdEvent::qVirtkey key, bool down) {
  if (down)
    keysDown_.insert(key);
  else
    keysDown_.erase(key);
}

// Delivers what is pending without letting it run into the message, then
// shows the message on the error stream in place of a message box.
void headlessIFace::showFatal(char const* text) {
  try {
    qEvent::internalFlush();
    while (pumpStep(neverBlock)) {
    }
  } catch (...) {
  }
  lastFatal_ = text ? text : "";
  std::fprintf(stderr, "We're sorry...\n%s\n", lastFatal_.c_str());
}

void headlessIFace::logLine(char const* text) {
  sysIFace::logLine(text);
  if (!text) return;
  if (recentLogLines_.size() == kRecentLogLines) recentLogLines_.pop_front();
  recentLogLines_.emplace_back(text);
}

}  // namespace qSh
