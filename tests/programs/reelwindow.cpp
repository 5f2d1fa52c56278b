// The machine screen on the real display, for the window tests: a small
// three-reel machine whose spin button starts the reels when clicked. Writes
// one line each, flushed at once:
//   ready X Y          the window's client area is at X,Y
//   button X Y         the spin button's centre in the window
//   spinning           a click on the button started the reels
//   refused            a click on the disabled button did nothing
//   stopped            every reel stopped (the button is enabled again)
// It ends when the window is closed, on Escape, or after --seconds (60).

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "programWindow.h"
#include "qError.h"
#include "qEvent.h"
#include "reelWindowScene.h"

using namespace qSh;

extern "C" char const* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2\n";
}

namespace {

void say(char const* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class Input : public qEvHandler {
 public:
  Input() { qEvent::addHandler(*this); }
  ~Input() override { qEvent::remHandler(*this, true); }
  bool onMouseEvent(qMouseEvent const& e) override {
    if (e.getType() != qMouseEvent::leftDown) return false;
    qLayer* layer = e.getLayer();
    if (!layer || layer->getId() != reelwindow::kSpinButton) return false;
    say(reelwindow::Scene::spin() ? "spinning" : "refused");
    return true;
  }
  bool onKbdEvent(qKbdEvent const& e) override {
    if (e.getKey() == qKbdEvent::vkEscape) qApp::app->shutdown(0);
    return true;
  }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::closeRequested) qApp::app->shutdown(0);
    return false;
  }
};

class StopWatch : public qTimer {
 public:
  StopWatch() : qTimer(20, true, nullptr) {}
  void timerPopped(uint32_t) override {
    if (reelwindow::Scene::finishedSpin()) say("stopped");
  }
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  if (argc == 3 && !std::strcmp(argv[1], "--seconds")) seconds = std::atoi(argv[2]);
  char pattern[] = "/tmp/reelwindow-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  qModule* program = nullptr;
  int result = 0;
  try {
    qDisplay& display = programWindow::open(program);
    {
      reelwindow::Scene scene(folder);
      Input input;
      display.update();
      qApp::app->handleEvent();
      qPoint<short> at = display.getPosition();
      std::printf("ready %d %d\n", at.x(), at.y());
      qPoint<short> button = reelwindow::Scene::buttonCentre();
      std::printf("button %d %d\n", button.x(), button.y());
      std::fflush(stdout);
      auto* watch = new StopWatch;
      auto* limit = new programWindow::TimeLimit(uint32_t(seconds) * 1000u);
      while (qApp::app->handleEvent()) {
      }
      watch->cancel();
      limit->cancel();
    }
    programWindow::close(program);
    result = qApp::getExitValue();
  } catch (qError const& error) {
    std::fprintf(stderr, "reelwindow: %s\n", error.getMessage());
    result = 1;
  }
  std::filesystem::remove_all(folder);
  return result;
}
