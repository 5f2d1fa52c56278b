// The game server's about box on the real display, for the window tests:
// opens a 640x480 window, shows the about box as message 8039 shows it in
// the lobby's process, and writes what happens to stdout, one line each,
// flushed at once:
//   ready X Y                    the window's client area is at X,Y
//   about open                   the about box is shown
//   credits open|closed          the credits box came or went
//   about closed                 the about box went (the program then ends)
//   control ID X Y W H           a button of a box that just opened, on the display
// It also ends when the window is closed or after --seconds (60).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "aboutBox.h"
#include "programWindow.h"
#include "qError.h"
#include "qEvent.h"

using namespace qSh;

// D-Bus (which SDL starts) and Xlib keep a few blocks for the life of the
// process; leaks are still reported for everything else, SDL included.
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

void printControl(qDialog* box, unsigned long id) {
  qCtl* c = box ? box->getCtl(id) : nullptr;
  if (!c) return;
  qPoint<short> at = c->getPosition();
  c->parentToDisplay(at);
  std::printf("control %lu %d %d %d %d\n", id, at.x(), at.y(), c->getSize().width(), c->getSize().height());
  std::fflush(stdout);
}

// Watches the two boxes come and go on every pass of the main loop.
class BoxWatch : public qTimer {
 public:
  BoxWatch() : qTimer(20, true, nullptr) {}
  void timerPopped(uint32_t) override {
    bool credits = reelhostNS::theCreditsDialog != nullptr;
    if (credits != creditsShown_) {
      creditsShown_ = credits;
      say(credits ? "credits open" : "credits closed");
      printControl(reelhostNS::theCreditsDialog, 46);
    }
    if (!reelhostNS::theAboutDialog) {
      say("about closed");
      qApp::app->shutdown(0);
    }
  }

 private:
  bool creditsShown_ = false;
};

class CloseWatch : public qEvHandler {
 public:
  CloseWatch() { qEvent::addHandler(*this); }
  ~CloseWatch() override { qEvent::remHandler(*this, true); }
  bool onSysEvent(qSysEvent const& e) override {
    if (e.getType() == qSysEvent::closeRequested) qApp::app->shutdown(0);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  if (argc == 3 && !std::strcmp(argv[1], "--seconds")) seconds = std::atoi(argv[2]);
  qModule* program = nullptr;
  try {
    qDisplay& display = programWindow::open(program);
    display.setBgColor(qColorSpec(0xFF203040));
    {
      CloseWatch close;
      reelhostNS::showAboutBox(true);
      if (!reelhostNS::theAboutDialog) {
        std::fprintf(stderr, "aboutwindow: no about box\n");
        return 3;
      }
      display.update();
      qApp::app->handleEvent();
      qPoint<short> at = display.getPosition();
      std::printf("ready %d %d\n", at.x(), at.y());
      say("about open");
      printControl(reelhostNS::theAboutDialog, 59);
      printControl(reelhostNS::theAboutDialog, 45);
      auto* watch = new BoxWatch;
      auto* limit = new programWindow::TimeLimit(uint32_t(seconds) * 1000u);
      while (qApp::app->handleEvent()) {
      }
      watch->cancel();
      limit->cancel();
      reelhostNS::showAboutBox(false);
    }
    programWindow::close(program);
  } catch (qError const& error) {
    std::fprintf(stderr, "aboutwindow: %s\n", error.getMessage());
    return 1;
  }
  return qApp::getExitValue();
}
