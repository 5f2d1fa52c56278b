#pragma once
// The platform interface: everything the portable framework needs of the
// operating system that is not files, drawing or sound. The application owns
// exactly one (qApp::sys), made for the backend chosen for the run.
//
// The timer queues and the shape of a pump step are the same on every
// platform and live here; a backend supplies the clock, its message queue
// (take one message, block for the next, wake) and the desktop services.
// The platform's "system timer" is simply a due time that the backend's
// blocking wait ends at.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qEvent.h"
#include "qFile.h"
#include "qTimer.h"
#include "qTimerQueue.h"

namespace qSh {

class qDisplay;
class soundDevice;
class soundSink;

class sysIFace : public qCycleKiller {
 public:
  enum waitMode { neverBlock = 0, idleWorkPending = 1, mayBlock = 2 };

  ~sysIFace() override;

  // The backend for this run: headless when KESTOVAR_BACKEND is "headless",
  // or when it is unset and no display is named. With a display named the
  // run gets the window backend, or a qShellError saying why it cannot
  // start: a program someone started to see never runs on unseen.
  static sysIFace* create();
  static bool headlessChosen();

  // Services the loop-timer queue; registered as an idle procedure while
  // that queue holds timers.
  void onIdle() override;

  virtual void setClipboard(std::string const& text) = 0;
  // False, leaving text unchanged, when the clipboard holds no text.
  virtual bool getClipboard(std::string& text) = 0;
  // Milliseconds of a monotonic 32-bit clock that wraps around.
  virtual uint32_t getCurTime() = 0;
  virtual char const* stdEOL() const { return "\n"; }

  // Timer queues.
  void scheduleSysTimer(std::optional<uint32_t> due);
  void addTimer(qTimer* timer, bool onLoop);
  void removeTimer(qTimer* timer);

  // One step of the message pump: at most one platform message, then every
  // queued framework event. Only mayBlock may wait, and only when nothing
  // was handled. True when anything was handled.
  bool pumpStep(int waitMode);
  // Handles the platform messages already waiting, and no framework event.
  void handlePendingMessages();
  // Makes a blocked pump step return; callable from any thread.
  virtual void wake() = 0;
  // The backend's audio output, pulling from sink, or null when it has
  // none; the caller owns it.
  virtual soundDevice* openSoundDevice(soundSink&) { return nullptr; }
  // Why the last openSoundDevice gave no output, in a few words; empty when
  // the backend has none to give.
  virtual std::string soundOutputProblem() const { return {}; }
  // Whether the program has a window whose message queue can block; without
  // one (a console program, or before the display opens) nothing blocks and
  // every timer is polled on the loop queue.
  virtual bool windowOpen() const = 0;

  // The display of this backend, made once with the interface; the
  // application owns it.
  virtual qDisplay* createDisplay() = 0;

  // The fatal-error message box; never throws.
  virtual void showFatal(char const* text) = 0;
  virtual void forceAppActive() = 0;
  virtual bool isAppActive() = 0;
  virtual void beep() = 0;
  virtual bool isKeyDown(qKbdEvent::qVirtkey key) = 0;
  virtual uint32_t getDoubleClickTime() = 0;
  // Whether another instance of the program runs; activate brings it forward.
  virtual bool findPriorInstance(bool activate) = 0;

  // Desktop services, the same for every backend on this platform. Programs
  // start with an argument vector, never through a shell; the arguments
  // text is split at blanks, and double quotes keep blanks inside one
  // argument. A path that is not an existing file is refused.
  virtual bool openURL(char const* url);
  // Runs the file when it is a program, else opens it with the desktop's
  // handler (which takes no arguments).
  virtual bool openFile(qFSEntry const& file, char const* args);
  virtual bool runProgram(char const* path, char const* args);
  virtual std::string getLocalUser();

  // The log file "<app>.log" in the preference directory, or "<app>1.log"
  // to "<app>9.log" while other instances hold the names before. Each run
  // starts with a line of 30 hyphens; each line has a local time stamp.
  // Lines are dropped while logging is off, as it is at first.
  virtual void logLine(char const* text);
  void setLogging(bool on);
  static constexpr char logExtension[] = ".log";

  // Between little-endian and host order.
  static void intelSwapWords(uint16_t* words, int count);
  static void intelSwapLongs(uint32_t* longs, int count);

  // The platform's text (typed text, window titles) is UTF-8; the
  // framework's text bytes are Latin-1 with two signs of their own. A
  // character the framework cannot show becomes '?'.
  static std::string toPlatformText(std::string const& text);
  static std::string fromPlatformText(std::string const& text);

 protected:
  // Sets qApp::sys at once, so that what the backend makes can use it.
  sysIFace();

  // Takes at most one waiting platform message, without waiting, and
  // dispatches it; false when none was waiting.
  virtual bool handleOneMessage() = 0;
  // Blocks until a platform message waits, wake is called, or the system
  // timer (when armed) is due.
  virtual void waitForMessage() = 0;
  // Whether a program without a window takes its keystrokes from the
  // terminal (the real platform does; a test backend scripts its input).
  virtual bool readsConsole() const { return false; }

  // Best effort before the fatal-error box: pending events are dropped, a
  // full-screen display becomes a window of the same resolution (so that
  // the box is not hidden behind it), and waiting messages are handled.
  void prepareFatalBox();

  bool sysTimerArmed() const { return sysTimerArmed_; }
  // The clipboard holds platform text with CR LF line ends; the framework's
  // text has LF.
  static std::string toClipboardText(std::string const& text);
  static std::string fromClipboardText(std::string const& text);
  uint32_t sysTimerDue() const { return sysTimerDue_; }

 private:
  int64_t clockKey(uint32_t time);
  int64_t nowKey();
  qTimerQueue& queueOf(qTimer const* timer) { return timer->onLoop_ ? loopQueue_ : sysQueue_; }
  void serviceQueue(qTimerQueue& queue);
  void popTimer(qTimer* timer, uint32_t now);
  std::optional<uint32_t> nextDue(qTimerQueue const& queue);
  bool fireSysTimerIfDue();
  bool soundEndsReported();
  static std::vector<std::string> splitArguments(char const* args);
  bool spawn(std::vector<std::string> const& argv, bool searchPath, std::string const& folder);
  void reapChildren();
  void openLog();

  qTimerQueue sysQueue_;
  qTimerQueue loopQueue_;
  uint64_t timersQueued_ = 0;
  // The wrapping clock's last value seen and its place on the 64-bit clock.
  uint32_t lastClock_ = 0;
  int64_t lastClockKey_ = 0;
  // What the system timer was last set for; unknown at first and while it
  // fires, so that the next schedule always takes effect.
  bool scheduleKnown_ = false;
  std::optional<uint32_t> scheduledDue_;
  bool sysTimerArmed_ = false;
  uint32_t sysTimerDue_ = 0;

  bool loggingOff_ = true;
  std::unique_ptr<qOutputFile> logFile_;
  std::vector<int> children_;  // started programs not yet collected
};

}  // namespace qSh
