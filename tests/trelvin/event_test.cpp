/*
 * Checks in which order handlers are asked about an event, and what happens when they are added,
 * removed or deleted while it is being delivered. Recording handlers append their names to a
 * shared log and may then run an action that changes the handler list mid-delivery; the tests
 * compare the log with the expected order. The bare event system is initialised before and
 * terminated after each of its tests. The last two tests use the application fixture instead, for
 * the platform's pump and key state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "qError.h"
#include "qEvent.h"

namespace event_test {

using namespace qSh;

namespace {

// Records every application event it is asked about, then runs its action.
class Recorder : public qEvHandler {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  bool onAppEvent(qAppEvent const&) override {
    log_.push_back(name_);
    if (action) action();
    return consumes;
  }
  // Runs after the name is logged, so an action can tell the first call by log.size() == 1.
  std::function<void()> action;
  bool consumes = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override { qEvent::internalInit(); }
  void TearDown() override { qEvent::internalTerm(); }
  void dispatch() { qEvent::internalDispatch(qAppEvent(1, nullptr)); }
  std::vector<std::string> log;
};

// Only the dispatch-time checks of an event class: no class of its own.
class OddEvent : public qEvent {
 public:
  OddEvent() : qEvent(static_cast<eventClass>(9)) {}
};

}  // namespace

TEST_F(EventTest, NewestHandlerFirstAndConsumedStops) {
  Recorder a("A", log), b("B", log);
  qEvent::addHandler(a);
  qEvent::addHandler(b);
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
  log.clear();
  b.consumes = true;
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

TEST_F(EventTest, HandlerRemovingItselfOrAnotherLetsTheRestBeAskedOnce) {
  Recorder a("A", log), b("B", log), c("C", log), d("D", log);
  for (Recorder* r : {&a, &b, &c, &d}) qEvent::addHandler(*r);
  c.action = [&] { qEvent::remHandler(c, false); };
  struct SelfDeleting : qEvHandler {
    std::vector<std::string>* log;
    bool onAppEvent(qAppEvent const&) override {
      log->push_back("E");
      // No remHandler() goes with the delete, yet the second delivery must not ask E again, so
      // destroying a handler has to take it out of the queue, even in the middle of its own call.
      delete this;
      return false;
    }
  };
  auto* doomed = new SelfDeleting;
  doomed->log = &log;
  qEvent::addHandler(*doomed);
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"E", "D", "C", "B", "A"}));
  log.clear();
  // C removed itself and E is gone, so D, B and A are left. D is asked first and takes A out
  // before its turn comes.
  d.action = [&] { qEvent::remHandler(a, false); };
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"D", "B"}));
}

TEST_F(EventTest, HandlerThatRemovedItselfIsAskedAgainOnceAddedBack) {
  Recorder a("A", log), b("B", log);
  qEvent::addHandler(a);
  qEvent::addHandler(b);
  b.action = [&] { qEvent::remHandler(b, false); };
  dispatch();
  // Without this, b would take itself off again when next asked. Added back, it counts as the
  // newest handler and comes before A.
  b.action = nullptr;
  qEvent::addHandler(b);
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "B", "A"}));
}

TEST_F(EventTest, HandlerRemovedAndAddedBackWhileRunningIsAskedOncePerDelivery) {
  Recorder a("A", log), b("B", log);
  qEvent::addHandler(a);
  qEvent::addHandler(b);
  // Adding b back makes it the newest entry while the delivery is still under way. It must not be
  // asked a second time for the same event, but the next event reaches it again.
  b.action = [&] {
    qEvent::remHandler(b, false);
    qEvent::addHandler(b);
  };
  dispatch();
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "B", "A"}));
}

TEST_F(EventTest, HandlerAddedDuringDeliveryIsAskedInTheSameDelivery) {
  Recorder a("A", log), late("late", log);
  qEvent::addHandler(a);
  a.action = [&] {
    // The late handler is newer than A, which is already running, so a delivery that only walked
    // on towards older handlers would miss it.
    if (log.size() == 1) qEvent::addHandler(late);
  };
  dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "late"}));
}

TEST_F(EventTest, NestedDeliverySkipsHandlersStillRunning) {
  Recorder outer("outer", log), inner("inner", log);
  qEvent::addHandler(inner);
  qEvent::addHandler(outer);
  outer.action = [&] {
    if (log.size() == 1) qEvent::internalDispatch(qAppEvent(2, nullptr));
  };
  dispatch();
  // The inner event skips the running outer handler; the outer event then
  // goes on to the inner handler.
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "inner"}));
}

TEST_F(EventTest, PostedEventDeliveredAtOnceLeavesTheQueue) {
  Recorder a("A", log);
  qEvent::addHandler(a);
  auto* event = new qAppEvent(1, nullptr);
  qEvent::postEvent(event);
  // The event is still queued when it is dispatched by pointer. It has to leave the queue then, or
  // a later pump step would deliver it a second time.
  qEvent::internalDispatch(event);
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_FALSE(qEvent::eventsQueued());
}

TEST_F(EventTest, RemoveFirstOnlyLeavesOneOfTwoEntries) {
  Recorder a("A", log);
  qEvent::addHandler(a);
  // A handler added twice has two entries. Removing with true takes out one of them, with false
  // whatever is left.
  qEvent::addHandler(a);
  qEvent::remHandler(a, true);
  EXPECT_EQ(qEvent::hQueue->size(), 1u);
  qEvent::remHandler(a, false);
  EXPECT_TRUE(qEvent::hQueue->empty());
}

TEST_F(EventTest, SecondInitialisationThrows) {
  try {
    qEvent::internalInit();
    FAIL();
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Improper initialization");
    EXPECT_STREQ(e.getSourceFile(), "source\\qEvent");
    EXPECT_EQ(e.getLine(), 24u);
    EXPECT_TRUE(e.fatalError());
  }
}

TEST_F(EventTest, EventOfUnknownClassReachesNoHandler) {
  Recorder a("A", log);
  qEvent::addHandler(a);
  qEvent::internalDispatch(OddEvent());
  EXPECT_TRUE(log.empty());
}

TEST_F(EventTest, KeyboardEventOwnsACopyOfItsCharacters) {
  char chars[] = {'a', 'b'};
  auto* event = new qKbdEvent(true, false, qKbdEvent::vkA, qEvent::kqShift, 2, chars);
  // The event copied the characters when it was built, so this change does not reach it. The copy
  // made next needs characters of its own as well, since the original is deleted before they are
  // read.
  chars[0] = 'x';
  qKbdEvent copy(*event);
  delete event;
  EXPECT_EQ(copy.getCharCount(), 2);
  EXPECT_EQ(copy.getChar(0), 'a');
  EXPECT_EQ(copy.getChar(1), 'b');
  EXPECT_TRUE(copy.isKeyDown());
  EXPECT_FALSE(copy.isLostCapture());
  EXPECT_TRUE(qKbdEvent().isLostCapture());
  EXPECT_EQ(qMouseEvent().getType(), qMouseEvent::captureLost);
}

TEST_F(AppTest, PostedEventsArriveInOrderUnlessCancelled) {
  std::vector<unsigned long> seen;
  struct Collector : qEvHandler {
    std::vector<unsigned long>* seen;
    bool onAppEvent(qAppEvent const& e) override {
      seen->push_back(e.getType());
      // An event posted during the pump step arrives in the same step.
      if (e.getType() == 1) qEvent::postEvent(new qAppEvent(9, nullptr));
      return true;
    }
  } collector;
  collector.seen = &seen;
  qEvent::addHandler(collector);
  qEvent::postEvent(qEvent::createAppEvent(1, nullptr));
  qAppEvent* cancelled = qEvent::createAppEvent(2, nullptr);
  qEvent::postEvent(cancelled);
  qEvent::postEvent(qEvent::createAppEvent(3, nullptr));
  // Deleting an event that is still queued cancels it, so 2 never arrives. Handling 1 posts 9
  // behind the waiting 3, which gives the order 1, 3, 9.
  delete cancelled;
  EXPECT_TRUE(qEvent::eventsQueued());
  EXPECT_TRUE(platform().pumpStep(sysIFace::neverBlock));
  EXPECT_EQ(seen, (std::vector<unsigned long>{1, 3, 9}));
  EXPECT_FALSE(qEvent::eventsQueued());
  EXPECT_FALSE(platform().pumpStep(sysIFace::idleWorkPending));
}

TEST_F(AppTest, GlobalKeyStateComesFromThePlatform) {
  platform().setKeyDown(qKbdEvent::vkF1, true);
  EXPECT_TRUE(qKbdEvent::isGlobalKeyDown(qKbdEvent::vkF1));
  platform().setKeyDown(qKbdEvent::vkF1, false);
  EXPECT_FALSE(qKbdEvent::isGlobalKeyDown(qKbdEvent::vkF1));
  // Numbers outside the key table test nothing.
  for (int outside : {0, 99}) {
    platform().setKeyDown(qKbdEvent::qVirtkey(outside), true);
    EXPECT_FALSE(qKbdEvent::isGlobalKeyDown(qKbdEvent::qVirtkey(outside)));
  }
}

}  // namespace event_test
