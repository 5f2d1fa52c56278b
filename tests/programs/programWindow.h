#pragma once
// What the window test programs share: the framework started with a
// program module and a 640x480 window opened, a time limit that ends a run
// a test forgot, and the framework shut down again.

#include <cstdint>
#include <cstdio>

#include "qApp.h"
#include "qDisplay.h"
#include "qModule.h"
#include "qTimer.h"

namespace programWindow {

// Starts the framework and opens the window; the program module is
// released by close().
inline qSh::qDisplay& open(qSh::qModule*& program) {
  using namespace qSh;
  qApp::internalInitQShell();
  program = qModule::createForProgram();
  qApp::app->internalSetAppModule(program, false);
  qDisplay& display = *qApp::display;
  display.setAppCaps(qDisplay::rez640x480);
  display.setPreferredMode(qDisplay::windowed);
  display.setPreferredRez(qDisplay::rez640x480);
  display.openDisplay();
  return display;
}

inline void close(qSh::qModule* program) {
  using namespace qSh;
  qApp::app->internalTerminate();
  program->release();
  qApp::internalTermQShell();
}

// Says "time limit" and ends the run with 4 once the time is up; cyclic,
// so that it stays valid to cancel after it fired.
class TimeLimit : public qSh::qTimer {
 public:
  explicit TimeLimit(uint32_t ms) : qSh::qTimer(ms, true, nullptr) {}
  void timerPopped(uint32_t) override {
    std::printf("time limit\n");
    std::fflush(stdout);
    qSh::qApp::app->shutdown(4);
  }
};

}  // namespace programWindow
