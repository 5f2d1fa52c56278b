#pragma once
// The platform without a window or a sound device, for tests and for runs
// without a display. Its clock stands still until it is driven; its message
// queue holds scripted messages (any callable) and wake-ups; the clipboard,
// the held keys and the fatal message live in memory for tests to read.
// Its sound output mixes into memory as the clock is driven: 44,100 stereo
// frames per second of driven time, kept until a test takes them (or not
// at all, for a program that says it never will).
// Driving the clock, posting messages and wake may come from any thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sysIFace.h"

namespace qSh {

class headlessIFace : public sysIFace {
 public:
  headlessIFace() = default;

  // For a program that drives this clock, scripts the input or reads the
  // memory frame (a test, a benchmark, a tool): chooses this backend for
  // the run, whatever display the environment names. Call it before the
  // application starts.
  static void choose();
  // The running application's platform interface, which must be this
  // backend. A program that did not choose it gets a window's backend when
  // a display is named, and is told so here (std::logic_error) rather than
  // driving that backend as if it were this one.
  static headlessIFace& running();

  // The driven clock.
  uint32_t getCurTime() override;
  void setCurTime(uint32_t now);
  void advanceTime(uint32_t milliseconds);

  soundDevice* openSoundDevice(soundSink& sink) override;
  // Mixes frames stereo frames at once, outside the clock, and returns them.
  std::vector<int16_t> renderSound(int frames);
  // The samples mixed as the clock advanced since the last call.
  std::vector<int16_t> takeSound();
  // Whether the output keeps what it mixes for takeSound, as it does unless
  // told otherwise. A program that never listens (the game host) keeps
  // nothing: the mixer still plays every sound to its end as the clock
  // moves, and what was kept is dropped.
  void keepMixedSound(bool keep);

  // Queues one platform message; the pump step that takes it calls it.
  void postMessage(std::function<void()> message);
  void wake() override;
  // Returns once a pump step is blocked waiting for a message.
  void waitUntilBlocked();
  bool windowOpen() const override;
  qDisplay* createDisplay() override;

  void setClipboard(std::string const& text) override;
  bool getClipboard(std::string& text) override;
  // The clipboard as other programs see it: UTF-8 with CR LF line ends.
  std::optional<std::string> const& platformClipboard() const { return clipboard_; }
  void setPlatformClipboard(std::string text) { clipboard_ = std::move(text); }
  void showFatal(char const* text) override;
  std::string const& lastFatal() const { return lastFatal_; }
  void forceAppActive() override { active_ = true; }
  bool isAppActive() override { return active_; }
  void setAppActive(bool active) { active_ = active; }
  void beep() override { ++beeps_; }
  int beepCount() const { return beeps_; }
  bool isKeyDown(qKbdEvent::qVirtkey key) override;
  void setKeyDown(qKbdEvent::qVirtkey key, bool down);
  uint32_t getDoubleClickTime() override { return kDoubleClickTime; }
  bool findPriorInstance(bool) override { return false; }
  // Log lines go to the log file as usual; the latest few are also kept
  // here, as they were handed over, for tests to read.
  void logLine(char const* text) override;
  std::deque<std::string> const& recentLogLines() const { return recentLogLines_; }

 protected:
  bool handleOneMessage() override;
  void waitForMessage() override;

 private:
  static constexpr uint32_t kDoubleClickTime = 500;

  bool sysTimerDueLocked() const;

  // Guards the clock, the message queue and the blocked flag, which other
  // threads reach.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t now_ = 0;
  std::deque<std::function<void()>> messages_;
  bool blocked_ = false;

  class memorySound;
  friend class memorySound;
  void mixDrivenTime(uint32_t milliseconds);
  // Guards the open sound output and what it mixed; never held with mutex_.
  std::mutex soundMutex_;
  memorySound* sound_ = nullptr;
  bool keepMixed_ = true;

  std::optional<std::string> clipboard_;
  std::set<qKbdEvent::qVirtkey> keysDown_;
  std::string lastFatal_;
  bool active_ = true;
  int beeps_ = 0;
  static constexpr std::size_t kRecentLogLines = 256;
  std::deque<std::string> recentLogLines_;
};

}  // namespace qSh
