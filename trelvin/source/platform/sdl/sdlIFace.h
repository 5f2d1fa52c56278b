#pragma once
// The platform interface over SDL2, for runs with a display. Until the
// display opens a window it pumps SDL's event queue without one: a pump
// step that may block waits in SDL_WaitEventTimeout until an event, the
// system timer's due time or a wake-up (an SDL user event).

#include <SDL.h>

#include "sysIFace.h"

namespace qSh {

class sdlIFace : public sysIFace {
 public:
  sdlIFace();
  ~sdlIFace() override;

  uint32_t getCurTime() override;
  void wake() override;
  bool windowOpen() const override;
  qDisplay* createDisplay() override;
  // SDL's default audio device (sdlSound.cpp); null when it cannot open,
  // and then soundOutputProblem says SDL's reason.
  soundDevice* openSoundDevice(soundSink& sink) override;
  std::string soundOutputProblem() const override { return soundProblem_; }

  // The clipboard holds text with CR LF line ends.
  void setClipboard(std::string const& text) override;
  bool getClipboard(std::string& text) override;
  void showFatal(char const* text) override;
  void forceAppActive() override {}
  bool isAppActive() override { return true; }
  void beep() override {}
  bool isKeyDown(qKbdEvent::qVirtkey key) override;
  uint32_t getDoubleClickTime() override { return kDoubleClickTime; }
  // Another instance holds the program's instance lock in the preference
  // directory. Another program's window cannot be raised from here, so
  // activate changes nothing.
  bool findPriorInstance(bool activate) override;

  static constexpr uint32_t kDoubleClickTime = 500;

 protected:
  bool handleOneMessage() override;
  void waitForMessage() override;
  bool readsConsole() const override { return true; }

 private:
  uint32_t wakeEvent_ = 0;
  int instanceLock_ = -1;
  std::string soundProblem_;
};

}  // namespace qSh
