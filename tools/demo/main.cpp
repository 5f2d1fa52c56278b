// A small headless demonstration of what the framework does so far: the
// application object and its main loop with a timer and an idle procedure
// over a driven clock, money amounts and random draws, then an orderly end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bigAmt.h"
#include "headlessIFace.h"
#include "qApp.h"
#include "qError.h"
#include "qRandom.h"
#include "qTimer.h"

using namespace qSh;

namespace {

constexpr uint32_t kRunTime = 1000;     // milliseconds of driven time
constexpr uint32_t kClockStep = 10;     // the clock moves this much per pass
constexpr uint32_t kTickPeriod = 250;

// Drives the headless clock forward every pass, so the run takes no real time.
class ClockDriver : public qCycleKiller {
 public:
  explicit ClockDriver(headlessIFace& platform) : platform_(platform) {}
  void onIdle() override {
    platform_.advanceTime(kClockStep);
    ++passes;
  }
  int passes = 0;

 private:
  headlessIFace& platform_;
};

class Ticker : public qTimer {
 public:
  Ticker() : qTimer(kTickPeriod, true, nullptr) {}
  void timerPopped(uint32_t now) override { std::printf("  tick at %u ms\n", now); }
};

// A long timer on the platform's system timer ends the run.
class EndOfRun : public qTimer {
 public:
  EndOfRun() : qTimer(kRunTime, false, nullptr) {}
  void timerPopped(uint32_t now) override {
    std::printf("  end of run at %u ms\n", now);
    qApp::app->shutdown(0);
  }
};

void runLoop(headlessIFace& platform) {
  std::printf("Main loop, %u ms of driven time:\n", kRunTime);
  ClockDriver driver(platform);
  qApp::app->addIdleProc(&driver);
  auto* ticker = new Ticker;
  new EndOfRun;
  while (qApp::app->handleEvent()) {
  }
  ticker->cancel();
  std::printf("  %d passes\n", driver.passes);
}

void showMoney() {
  std::printf("Money:\n");
  bigAmt bankroll = bigAmt::fromCents(123'456);
  std::printf("  bankroll %s\n", bankroll.format(true).c_str());
  bankroll += int64_t{1'999'999'999'999};
  std::printf("  after a jackpot %s, shortened %s\n", bankroll.format(true).c_str(),
              bankroll.formatMillions().c_str());
  bigAmt bet;
  if (bigAmt::parseString("($1,234.56)", bet))
    std::printf("  \"($1,234.56)\" reads as %lld cents\n", static_cast<long long>(bet.getCents()));
}

void showRandomDraws() {
  std::printf("Random draws:\n");
  qRandom reels(1);
  int32_t first = reels.rand(0);
  int32_t second = reels.rand(0);
  int32_t third = reels.rand(0);
  std::printf("  seed 1 gives %d, %d, %d\n", first, second, third);
  std::printf("  five reel stops out of 22:");
  for (int i = 0; i < 5; ++i) std::printf(" %d", reels.rand(22));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The demonstration takes no options.
  if (argc > 1) {
    bool help = argc == 2 && !std::strcmp(argv[1], "--help");
    std::fputs("usage: trelvin-demo\n", help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // The demonstration drives its own clock, so it runs headless.
  setenv("KESTOVAR_BACKEND", "headless", 0);
  try {
    qApp::internalInitQShell();
    qApp::app->internalSetAppModule(nullptr, false);
    auto* platform = dynamic_cast<headlessIFace*>(qApp::sys);
    if (!platform) throw qAppError("The demonstration needs the headless backend", 0, __FILE__,
                                   __LINE__, true);
    runLoop(*platform);
    showMoney();
    showRandomDraws();
    qApp::app->internalTerminate();
    qApp::internalTermQShell();
    std::printf("Shut down in order.\n");
    return qApp::getExitValue();
  } catch (qError const& e) {
    std::fprintf(stderr, "%s\n", e.errorText("The demonstration stopped:", true, false).c_str());
    return 1;
  }
}
