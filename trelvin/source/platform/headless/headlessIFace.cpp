#include "headlessIFace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "headlessDisplay.h"
#include "qApp.h"
#include "sound/soundDevice.h"

namespace qSh {

void headlessIFace::choose() { ::setenv("KESTOVAR_BACKEND", "headless", 1); }

headlessIFace& headlessIFace::running() {
  if (auto* headless = dynamic_cast<headlessIFace*>(qApp::sys)) return *headless;
  if (!qApp::sys) throw std::logic_error("no application is running, so there is no headless platform to drive");
  throw std::logic_error(
      "the application runs on a window's platform, not on the headless one this program drives: "
      "it must choose the headless backend before its application starts");
}

uint32_t headlessIFace::getCurTime() {
  std::lock_guard lock(mutex_);
  return now_;
}

void headlessIFace::setCurTime(uint32_t now) {
  uint32_t elapsed;
  {
    std::lock_guard lock(mutex_);
    elapsed = static_cast<int32_t>(now - now_) > 0 ? now - now_ : 0;  // a clock set back mixes nothing
    now_ = now;
  }
  changed_.notify_all();  // a blocked step may now find the system timer due
  mixDrivenTime(elapsed);
}

void headlessIFace::advanceTime(uint32_t milliseconds) {
  {
    std::lock_guard lock(mutex_);
    now_ += milliseconds;
  }
  changed_.notify_all();
  mixDrivenTime(milliseconds);
}

// ---------------------------------------------------------------- sound

// Pulls from the mixer only when the clock moves or a test asks.
class headlessIFace::memorySound : public soundDevice {
 public:
  memorySound(headlessIFace& owner, soundSink& sink) : owner_(owner), sink_(sink) {}
  ~memorySound() override {
    std::lock_guard lock(owner_.soundMutex_);
    owner_.sound_ = nullptr;
  }
  int channels() const override { return 2; }

  std::vector<int16_t> render(int frames) {
    std::vector<int16_t> samples(std::size_t(frames) * 2);
    sink_.render(samples.data(), frames, 2);
    return samples;
  }
  // The frames due for elapsed milliseconds, counted from the first so that
  // no fraction of a frame is lost between steps.
  // A long jump of the clock is mixed a second at a time, and only its
  // first minute kept, when anything is.
  void advance(uint32_t elapsed, bool keep) {
    milliseconds_ += elapsed;
    uint64_t due = milliseconds_ * soundSink::kOutputRate / 1000;
    // The clock moves a millisecond at a time in a driven session: the
    // minute kept is one block, made once, so that no step copies or
    // allocates what was mixed before.
    if (keep && framesMixed_ < due) mixed_.reserve(kKeptSamples);
    while (framesMixed_ < due) {
      if (sink_.silent()) {
        if (keep) keepSilence(due - framesMixed_);
        framesMixed_ = due;
        break;
      }
      int frames = int(std::min<uint64_t>(due - framesMixed_, soundSink::kOutputRate));
      block_.resize(std::size_t(frames) * 2);
      sink_.render(block_.data(), frames, 2);
      framesMixed_ += uint64_t(frames);
      std::size_t room = keep ? kKeptSamples - std::min(kKeptSamples, mixed_.size()) : 0;
      mixed_.insert(mixed_.end(), block_.begin(), block_.begin() + std::ptrdiff_t(std::min(room, block_.size())));
    }
  }
  // What was kept goes to the caller; the block stays for what follows.
  std::vector<int16_t> take() {
    std::vector<int16_t> taken(mixed_.begin(), mixed_.end());
    mixed_.clear();
    return taken;
  }
  void drop() { mixed_ = {}; }

 private:
  void keepSilence(uint64_t frames) {
    std::size_t room = kKeptSamples - std::min(kKeptSamples, mixed_.size());
    mixed_.resize(mixed_.size() + std::size_t(std::min<uint64_t>(room, frames * 2)), 0);
  }

  static constexpr std::size_t kKeptSamples = std::size_t(soundSink::kOutputRate) * 2 * 60;

  headlessIFace& owner_;
  soundSink& sink_;
  uint64_t milliseconds_ = 0;
  uint64_t framesMixed_ = 0;
  std::vector<int16_t> mixed_;
  std::vector<int16_t> block_;  // the frames of one step, as the mixer wrote them
};

soundDevice* headlessIFace::openSoundDevice(soundSink& sink) {
  std::lock_guard lock(soundMutex_);
  if (sound_) return nullptr;  // one output at a time
  sound_ = new memorySound(*this, sink);
  return sound_;
}

void headlessIFace::mixDrivenTime(uint32_t milliseconds) {
  std::lock_guard lock(soundMutex_);
  if (sound_ && milliseconds) sound_->advance(milliseconds, keepMixed_);
}

std::vector<int16_t> headlessIFace::renderSound(int frames) {
  std::lock_guard lock(soundMutex_);
  return sound_ && frames > 0 ? sound_->render(frames) : std::vector<int16_t>{};
}

std::vector<int16_t> headlessIFace::takeSound() {
  std::lock_guard lock(soundMutex_);
  return sound_ ? sound_->take() : std::vector<int16_t>{};
}

void headlessIFace::keepMixedSound(bool keep) {
  std::lock_guard lock(soundMutex_);
  keepMixed_ = keep;
  if (sound_ && !keep) sound_->drop();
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

// The clipboard is kept in the platform's form, as another program sees it.
void headlessIFace::setClipboard(std::string const& text) { clipboard_ = toClipboardText(text); }

bool headlessIFace::getClipboard(std::string& text) {
  if (!clipboard_) return false;
  text = fromClipboardText(*clipboard_);
  return true;
}

bool headlessIFace::isKeyDown(qKbdEvent::qVirtkey key) { return keysDown_.contains(key); }

void headlessIFace::setKeyDown(qKbdEvent::qVirtkey key, bool down) {
  if (down)
    keysDown_.insert(key);
  else
    keysDown_.erase(key);
}

// Shows the message on the error stream in place of a message box.
void headlessIFace::showFatal(char const* text) {
  prepareFatalBox();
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
