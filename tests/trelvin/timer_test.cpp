#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "qError.h"
#include "qEvent.h"
#include "qTimer.h"

namespace timer_test {

using namespace qSh;

namespace {

// Records the clock value of every pop under its name.
class Probe : public qTimer {
 public:
  Probe(char const* name, uint32_t period, bool cyclic, std::vector<std::string>& log)
      : qTimer(period, cyclic, nullptr), name_(name), log_(log) {}
  Probe(char const* name, uint32_t period, trez resolution, std::vector<std::string>& log)
      : qTimer(period, false, nullptr, resolution), name_(name), log_(log) {}
  void timerPopped(uint32_t now) override {
    log_.push_back(name_ + "@" + std::to_string(now));
    if (cancelWhenPopped) cancel();
  }
  bool cancelWhenPopped = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class NoOpIdle : public qCycleKiller {
 public:
  void onIdle() override {}
};

// Keeps the loop polling, so that a pass never blocks, unless a test
// removes the busy idle procedure to see blocking.
class TimerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app().addIdleProc(&busy);
  }
  void stopPolling() { app().removeIdle(&busy); }
  // Drives the clock to the given time and runs one pass of the loop.
  void passAt(uint32_t now) {
    platform().setCurTime(now);
    app().handleEvent();
  }
  NoOpIdle busy;
  std::vector<std::string> log;
};

}  // namespace

TEST(Timer, ClockNeedsThePlatformInterface) {
  try {
    qTimer::getCurTime();
    FAIL();
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "No system interface!");
    EXPECT_STREQ(e.getSourceFile(), "api\\qApp");
    EXPECT_EQ(e.getLine(), 938u);
  }
}

TEST(Timer, NotLaterIsRightAcrossTheWrap) {
  EXPECT_FALSE(qTimer::notLater(5, 0xFFFFFFF0u));
  EXPECT_TRUE(qTimer::notLater(0xFFFFFFF0u, 5));
  EXPECT_TRUE(qTimer::notLater(7, 7));
}

TEST_F(TimerTest, OneShotPopsOnceAndIsDeleted) {
  auto* timer = new Probe("t", 50, false, log);
  uint32_t id = timer->getId();
  passAt(49);
  EXPECT_TRUE(log.empty());
  passAt(50);
  passAt(100);
  EXPECT_EQ(log, (std::vector<std::string>{"t@50"}));
  for (qThing* t = qThing::findFirst(nullptr); t; t = qThing::findNext(t, nullptr))
    EXPECT_NE(t->getInternalType(), itTimer) << "timer " << id << " still alive";
}

TEST_F(TimerTest, CancelInsideItsOwnPopDeletesItOnce) {
  auto* timer = new Probe("t", 10, true, log);
  timer->cancelWhenPopped = true;
  passAt(10);
  passAt(20);
  EXPECT_EQ(log, (std::vector<std::string>{"t@10"}));
}

TEST_F(TimerTest, DelayedCyclicTimerCountsItsNextPeriodFromTheService) {
  auto* timer = new Probe("c", 100, true, log);
  passAt(130);
  passAt(229);
  passAt(230);
  EXPECT_EQ(log, (std::vector<std::string>{"c@130", "c@230"}));
  timer->cancel();
}

TEST_F(TimerTest, TimersDueTogetherPopNewestFirst) {
  new Probe("old", 20, false, log);
  new Probe("new", 20, false, log);
  new Probe("oldLong", 2000, false, log);
  new Probe("newLong", 2000, false, log);
  passAt(20);
  passAt(2000);
  EXPECT_EQ(log, (std::vector<std::string>{"new@20", "old@20", "newLong@2000", "oldLong@2000"}));
}

TEST_F(TimerTest, DefaultTimerEventReachesHandlers) {
  struct Handler : qEvHandler {
    std::vector<uint32_t> times;
    bool onTimerEvent(qTimerEvent const& e) override {
      times.push_back(static_cast<uint32_t>(e.getTime()));
      return true;
    }
  } handler;
  qEvent::addHandler(handler);
  int data = 0;
  auto* timer = new qTimer(10, true, &data);
  passAt(10);
  passAt(19);
  EXPECT_EQ(handler.times, (std::vector<uint32_t>{10}));
  passAt(35);
  EXPECT_EQ(handler.times, (std::vector<uint32_t>{10, 35}));
  timer->cancel();
}

// A short and a long timer set just before the clock wraps pop when their
// due times are reached after the wrap, not at the wrap.
TEST_F(TimerTest, TimersAreRightAcrossTheClockWrap) {
  platform().setCurTime(0xFFFFFF00u);
  new Probe("short", 0x200, qTimer::trezLoop, log);
  new Probe("long", 0x1200, qTimer::trezSystem, log);
  passAt(0xFFFFFFFFu);
  passAt(0);
  passAt(0xFF);
  EXPECT_TRUE(log.empty());
  passAt(0x100);
  EXPECT_EQ(log, (std::vector<std::string>{"short@256"}));
  passAt(0x10FF);
  passAt(0x1100);
  EXPECT_EQ(log, (std::vector<std::string>{"short@256", "long@4352"}));
}

// A callback that deletes a timer due in the same service and starts a new
// one: the deleted timer never pops, the new one waits for the next service.
TEST_F(TimerTest, ACallbackDeletingADueTimerAndStartingOneKeepsTheServiceSound) {
  auto* victim = new Probe("victim", 20, false, log);
  struct Killer : qTimer {
    Killer(qTimer* victim, std::vector<std::string>& log) : qTimer(20, false, nullptr), victim(victim), log(log) {}
    void timerPopped(uint32_t now) override {
      log.push_back("killer@" + std::to_string(now));
      victim->cancel();
      new Probe("fresh", 0, false, log);
    }
    qTimer* victim;
    std::vector<std::string>& log;
  };
  new Killer(victim, log);  // newer, so it pops first
  passAt(20);
  EXPECT_EQ(log, (std::vector<std::string>{"killer@20"}));
  passAt(21);
  EXPECT_EQ(log, (std::vector<std::string>{"killer@20", "fresh@21"}));
}

// Timers due in one service pop newest first whatever their due times: a
// cyclic timer keeps its place in the queuing order when it comes round
// again, behind timers started after it and due at the same time.
TEST_F(TimerTest, TimersDueInOneServicePopNewestFirstAcrossDueTimes) {
  new Probe("cyclic", 10, true, log);
  new Probe("a", 30, false, log);
  new Probe("b", 20, false, log);
  new Probe("c", 40, false, log);
  passAt(10);
  passAt(20);
  passAt(45);
  EXPECT_EQ(log, (std::vector<std::string>{"cyclic@10", "b@20", "cyclic@20", "c@45", "a@45", "cyclic@45"}));
}

// A callback that throws leaves the timers due with it queued: they pop at
// the next service.
TEST_F(TimerTest, ATimerThatThrowsLeavesTheOtherDueTimersQueued) {
  struct Thrower : qTimer {
    Thrower() : qTimer(20, false, nullptr) {}
    void timerPopped(uint32_t) override { throw std::runtime_error("timer failed"); }
  };
  new Probe("older", 20, false, log);
  new Thrower;
  EXPECT_THROW(passAt(20), std::runtime_error);
  EXPECT_TRUE(log.empty());
  passAt(21);
  EXPECT_EQ(log, (std::vector<std::string>{"older@21"}));
}

// A callback that runs the loop (a modal dialog does) lets the timers due
// with it pop meanwhile, not only once it returns.
TEST_F(TimerTest, ALoopRunFromACallbackPopsTheTimersDueWithIt) {
  struct Runner : qTimer {
    Runner(std::vector<std::string>& log) : qTimer(20, false, nullptr), log(log) {}
    void timerPopped(uint32_t now) override {
      log.push_back("runner@" + std::to_string(now));
      qApp::app->handleEvent();
      log.push_back("runner back");
    }
    std::vector<std::string>& log;
  };
  new Probe("older", 20, false, log);
  new Runner(log);
  passAt(20);
  EXPECT_EQ(log, (std::vector<std::string>{"runner@20", "older@20", "runner back"}));
}

// A driven clock set back leaves the due times where they were: the timers
// wait until the clock comes back to them, in their order.
TEST_F(TimerTest, AClockSetBackKeepsTheTimersInOrder) {
  platform().setCurTime(1000);
  new Probe("first", 50, false, log);
  new Probe("second", 80, false, log);
  passAt(500);
  passAt(549);
  EXPECT_TRUE(log.empty());
  passAt(1050);
  EXPECT_EQ(log, (std::vector<std::string>{"first@1050"}));
  passAt(1080);
  EXPECT_EQ(log, (std::vector<std::string>{"first@1050", "second@1080"}));
}

TEST_F(TimerTest, LongTimersWaitOnTheSystemTimerShortOnesKeepTheLoopPolling) {
  // Only a 1000 ms timer: the pass blocks until the clock reaches its due
  // time; a 999 ms timer would keep the loop polling instead.
  stopPolling();
  new Probe("long", 1000, false, log);
  std::thread loop([] { qApp::app->handleEvent(); });
  platform().waitUntilBlocked();
  EXPECT_TRUE(log.empty());
  platform().advanceTime(1000);
  loop.join();
  EXPECT_EQ(log, (std::vector<std::string>{"long@1000"}));

  auto* shortTimer = new Probe("short", 999, true, log);
  EXPECT_TRUE(app().handleEvent());  // returns at once: the loop queue is polled
  shortTimer->cancel();
  app().handleEvent();  // the platform leaves the idle list when its queue is empty
  std::thread blocking([] { qApp::app->handleEvent(); });
  platform().waitUntilBlocked();
  platform().wake();
  blocking.join();
}

TEST_F(TimerTest, SystemTimerPopsEveryDueTimerAndRearmsForTheEarliestLeft) {
  new Probe("a", 1000, false, log);
  new Probe("b", 1500, false, log);
  new Probe("c", 3000, false, log);
  passAt(1600);
  EXPECT_EQ(log, (std::vector<std::string>{"b@1600", "a@1600"}));
  stopPolling();
  std::thread loop([] { qApp::app->handleEvent(); });
  platform().waitUntilBlocked();
  platform().setCurTime(3000);
  loop.join();
  EXPECT_EQ(log.back(), "c@3000");
}

// A console program has no window, so even a long timer is polled and no
// pass blocks.
TEST(ConsoleTimer, EveryTimerIsPolled) {
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, true);
  auto& platform = headlessIFace::running();
  std::vector<std::string> log;
  new Probe("long", 5000, false, log);
  platform.setCurTime(4999);
  qApp::app->handleEvent();
  platform.setCurTime(5000);
  qApp::app->handleEvent();
  EXPECT_EQ(log, (std::vector<std::string>{"long@5000"}));
  EXPECT_FALSE(platform.pumpStep(sysIFace::mayBlock));
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
}

namespace {

class CountingIdle : public qCycleKiller {
 public:
  explicit CountingIdle(std::vector<std::string>& log, char const* name) : log_(log), name_(name) {}
  void onIdle() override {
    log_.push_back(name_);
    if (selfDestruct) delete this;
  }
  bool selfDestruct = false;

 private:
  std::vector<std::string>& log_;
  char const* name_;
};

}  // namespace

TEST_F(TimerTest, IdleProcedureDeletingItselfEndsThePass) {
  CountingIdle first(log, "first");
  auto* doomed = new CountingIdle(log, "doomed");
  doomed->selfDestruct = true;
  CountingIdle last(log, "last");
  app().addIdleProc(&first);
  app().addIdleProc(doomed);
  app().addIdleProc(&last);
  app().addIdleProc(&first);  // once only
  app().handleEvent();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "doomed"}));
  app().handleEvent();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "doomed", "first", "last"}));
}

}  // namespace timer_test
