#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "ownProcesses.h"
#include "qError.h"
#include "qEvent.h"
#include "qDisplay.h"
#include "qRandom.h"
#include "qTimer.h"

// These cases make and end the application object as a program does, once.
CASES_IN_OWN_PROCESSES(App);
CASES_IN_OWN_PROCESSES(AppTest);

namespace app_test {

using namespace qSh;

namespace {

std::vector<std::string>* trace = nullptr;

class Step : public qCycleKiller {
 public:
  explicit Step(std::function<void()> action) : action_(std::move(action)) {}
  void onIdle() override { action_(); }

 private:
  std::function<void()> action_;
};

// The scheduler state letter of one of this process's threads.
char schedulerState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t afterName = line.rfind(')');
  return afterName + 2 < line.size() ? line[afterName + 2] : '?';
}

}  // namespace

TEST(App, OnlyOneApplicationPerProcess) {
  qApp::internalInitQShell();
  EXPECT_EQ(qApp::app->getInternalType(), itApp);
  qApp::internalTermQShell();
  // Also once the first one is gone.
  try {
    qApp::internalInitQShell();
    FAIL();
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Attempt to create a process, not allowed!");
    EXPECT_STREQ(e.getSourceFile(), "source\\qApp");
    EXPECT_EQ(e.getLine(), 97u);
    EXPECT_TRUE(e.fatalError());
  }
}

TEST(App, PlatformServicesNeedTheSetUp) {
  qApp::internalInitQShell();
  std::string text;
  EXPECT_THROW(qApp::app->internalGetSys(), qShellError);
  EXPECT_THROW(qApp::app->GetClipboard(text), qShellError);
  EXPECT_THROW(qRandom::nextValue(0), qShellError);
  EXPECT_FALSE(qApp::app->isAppActive());
  EXPECT_STREQ(qApp::app->stdEOL(), "\n");
  EXPECT_EQ(qApp::app->getDoubleClickTime(), 0u);
  qApp::internalTermQShell();
}

TEST_F(AppTest, PassRunsDeferredCallsThenEventsThenIdleProcedures) {
  std::vector<std::string> order;
  trace = &order;
  struct Handler : qEvHandler {
    bool onAppEvent(qAppEvent const&) override {
      trace->push_back("event");
      return true;
    }
  } handler;
  qEvent::addHandler(handler);
  Step idle([] { trace->push_back("idle"); });
  app().addIdleProc(&idle);
  int slot = qApp::allocSIRQ([] { trace->push_back("deferred"); });
  qEvent::postEvent(new qAppEvent(1, nullptr));
  qApp::triggerSIRQ(slot);
  EXPECT_TRUE(app().handleEvent());
  EXPECT_EQ(order, (std::vector<std::string>{"deferred", "event", "idle"}));
  qApp::freeSIRQ(slot);
}

TEST_F(AppTest, SoftInterruptsRunInIndexOrderAndRetriggerWithinThePass) {
  std::vector<std::string> order;
  trace = &order;
  static int first = -1;
  static int runs = 0;
  first = qApp::allocSIRQ([] {
    trace->push_back("first");
    if (++runs < 3) qApp::triggerSIRQ(first);
  });
  int second = qApp::allocSIRQ([] { trace->push_back("second"); });
  qApp::triggerSIRQ(second);
  qApp::triggerSIRQ(first);
  Step keepPolling([] {});
  app().addIdleProc(&keepPolling);
  app().handleEvent();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "first"}));

  // Freeing a pending slot drops its call; a free slot cannot be triggered.
  order.clear();
  qApp::triggerSIRQ(second);
  qApp::freeSIRQ(second);
  qApp::triggerSIRQ(second);
  qApp::triggerSIRQ(-1);
  qApp::triggerSIRQ(16);
  app().handleEvent();
  EXPECT_TRUE(order.empty());

  int taken = 1;  // "first" holds one slot
  while (qApp::allocSIRQ([] {}) >= 0) ++taken;
  EXPECT_EQ(taken, 16);
}

TEST_F(AppTest, BlockedPassWaitsWithoutWorkAndWakesAtOnce) {
  // Nothing to do: the pass blocks inside the platform's wait, using no CPU,
  // and has not finished; a triggered deferred call ends the wait.
  std::vector<std::string> order;
  trace = &order;
  int slot = qApp::allocSIRQ([] { trace->push_back("deferred"); });
  std::atomic<bool> finished = false;
  std::atomic<pid_t> loopThread = 0;
  std::thread loop([&] {
    loopThread = gettid();
    app().handleEvent();
    finished = true;
  });
  platform().waitUntilBlocked();
  // The kernel reports the blocked thread as sleeping, not running.
  bool sleeping = false;
  for (int look = 0; look < 100'000 && !sleeping; ++look) {
    sleeping = schedulerState(loopThread) == 'S';
    if (!sleeping) std::this_thread::yield();
  }
  EXPECT_TRUE(sleeping);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(order.empty());
  qApp::triggerSIRQ(slot);
  loop.join();
  EXPECT_TRUE(finished);
  // The call runs at the start of the next pass.
  Step keepPolling([] {});
  app().addIdleProc(&keepPolling);
  app().handleEvent();
  EXPECT_EQ(order, (std::vector<std::string>{"deferred"}));
}

TEST_F(AppTest, NestedPassNeverBlocks) {
  struct Handler : qEvHandler {
    bool onAppEvent(qAppEvent const&) override {
      // A modal loop: nothing is queued and no idle procedure runs.
      qApp::app->handleEvent();
      return true;
    }
  } handler;
  qEvent::addHandler(handler);
  qEvent::postEvent(new qAppEvent(1, nullptr));
  std::atomic<bool> finished = false;
  std::thread loop([&] {
    app().handleEvent();
    finished = true;
  });
  // A nested pass that blocked would wait for a platform message forever:
  // give it ample time, then send one so that the test ends either way.
  for (int waited = 0; waited < 5000 && !finished; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  bool finishedByItself = finished;
  if (!finishedByItself) platform().wake();
  loop.join();
  EXPECT_TRUE(finishedByItself);
}

TEST_F(AppTest, ShutdownEndsTheLoopAfterThePass) {
  int passes = 0;
  Step idle([&] {
    if (++passes == 3) qApp::app->shutdown(5);
  });
  app().addIdleProc(&idle);
  while (app().handleEvent()) {
  }
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(qApp::getExitValue(), 5);
  EXPECT_FALSE(app().handleEvent());
}

TEST_F(AppTest, ArgumentsAreStoredUntilTermination) {
  std::string const* first = app().addArgString("-server");
  app().addArgString("7");
  EXPECT_EQ(*first, "-server");
  EXPECT_EQ(app().getArgCount(), 2);
  EXPECT_EQ(*app().getArg(1), "7");
  EXPECT_EQ(app().getArg(-1), nullptr);
  EXPECT_EQ(app().getArg(2), nullptr);
  app().internalTerminate();
  app().internalTerminate();  // a second call does nothing
  EXPECT_EQ(app().addArgString("late"), nullptr);
  EXPECT_EQ(app().getArgCount(), 0);
}

// The layers still on the display at the end go first, while the sound
// manager is there for them to stop their sounds.
TEST_F(AppTest, TheLayersLeftAtTheEndGoWhileTheSoundManagerRemains) {
  struct Watcher : qLayer {
    explicit Watcher(bool& soundThere) : qLayer(1, {10, 10}, {0, 0}, 0), soundThere(soundThere) {}
    ~Watcher() override { soundThere = qApp::sound != nullptr; }
    bool& soundThere;
  };
  bool soundThere = false;
  (new Watcher(soundThere))->setParent(qApp::display);
  app().internalTerminate();
  EXPECT_TRUE(soundThere);
  EXPECT_EQ(qApp::sound, nullptr);
  EXPECT_EQ(qApp::display, nullptr);
}

TEST_F(AppTest, SpeedFromRate) {
  struct Case {
    uint64_t rate;
    unsigned long speed;
  };
  for (Case c : {Case{0, 100}, Case{50'000, 100}, Case{50'001, 1000}, Case{2'000'000, 40'000}})
    EXPECT_EQ(qApp::speedFromRate(c.rate), c.speed) << c.rate;
  EXPECT_GE(app().relSpeed(), 100u);
}

// The figure counts the time the loop itself ran. Measured on a thread
// that runs only when its core has nothing else to do, beside a thread
// that keeps the core busy (the loop then takes a hundred times as long
// on the clock), the machine is as fast as it is alone, and a page is
// drawn with the same fonts however busy the machine is.
TEST_F(AppTest, TheSpeedIsTheSameOnACoreBusyWithOtherWork) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int core = 0;
  while (!CPU_ISSET(core, &allowed)) ++core;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  std::atomic<bool> running = false, stop = false;
  std::thread busy([&] {
    ::sched_setaffinity(0, sizeof one, &one);
    running = true;
    while (!stop) {
    }
  });
  while (!running) std::this_thread::yield();
  int idle = -1;
  unsigned long shared = 0;
  std::thread measuring([&] {
    ::sched_setaffinity(0, sizeof one, &one);
    sched_param none{};
    idle = ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
    app().calcSysSpeed();
    shared = app().relSpeed();
  });
  measuring.join();
  stop = true;
  busy.join();
  ASSERT_EQ(idle, 0) << "the thread could not run at idle priority";
  app().calcSysSpeed();
  EXPECT_GT(app().relSpeed(), 900u);
  EXPECT_GT(shared, 900u);
}

TEST_F(AppTest, PassThroughsReachThePlatform) {
  std::string text = "unchanged";
  EXPECT_FALSE(app().GetClipboard(text));
  EXPECT_EQ(text, "unchanged");
  app().SetClipboard("two\nlines");
  EXPECT_TRUE(app().GetClipboard(text));
  EXPECT_EQ(text, "two\nlines");
  app().beep();
  EXPECT_EQ(platform().beepCount(), 1);
  platform().setAppActive(false);
  EXPECT_FALSE(app().isAppActive());
  app().forceAppActive();
  EXPECT_TRUE(app().isAppActive());
  EXPECT_FALSE(app().checkPriorInstance(false));
  uint16_t words[] = {0x1234};
  app().intelSwapWords(words, 1);
  EXPECT_EQ(words[0], 0x1234);  // this host is little-endian already
  qEvent::postEvent(new qAppEvent(1, nullptr));
  app().fatalDialog("Something broke");
  EXPECT_EQ(platform().lastFatal(), "Something broke");
  EXPECT_FALSE(qEvent::eventsQueued());  // flushed, not delivered
}

TEST_F(AppTest, SharedRandomGenerator) {
  qRandom::setSeed(42);
  EXPECT_EQ(qRandom::curSeed(), 42);
  EXPECT_EQ(qRandom::nextValue(0), 705894);
  platform().setCurTime(12345);
  EXPECT_EQ(qRandom().getSeed(), 12345);
}

}  // namespace app_test
