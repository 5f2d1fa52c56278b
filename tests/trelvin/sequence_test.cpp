// Sequences and their steps, run from the main loop with the driven clock.

#include <gtest/gtest.h>

#include "driven_clock.h"
#include "qSeqSteps.h"
#include "qSequence.h"
#include "qSprite.h"

namespace sequence_test {

using namespace qSh;

namespace {

// A step that records what it is sent; it completes when told to, or at
// once with completeAtStart.
class probeStep : public qSeqStep {
 public:
  // goOn is what startStep() returns: true lets the sequence start the following step at once,
  // false holds it back until this one completes. The log is kept by reference, so it must outlive
  // the step.
  probeStep(char const* name, std::vector<std::string>& log, bool goOn, bool completeAtStart = false)
      : qSeqStep(name), log_(log), goOn_(goOn), completeAtStart_(completeAtStart) {}
  bool startStep(qSequence* sequence) override {
    log_.push_back(std::string("start ") + getLabel());
    // The start is logged before the step completes, so the log shows it ahead of whatever the
    // sequence starts next.
    if (completeAtStart_) sequence->stepComplete(this);
    return goOn_;
  }
  void service(qSequence* sequence, svcType kind) override {
    // Indexed by svcType, so the names must stand in the order of its enumerators; a reordered
    // enum would put wrong words in the log that the tests compare.
    static char const* const kinds[] = {"tick", "hurry", "pause", "resume", "stop"};
    log_.push_back(std::string(kinds[kind]) + " " + getLabel());
    // stop and hurry complete the step whatever finishNext says. Otherwise the call is only logged
    // and the step stays active.
    if (kind == stop || kind == hurry || finishNext) sequence->stepComplete(this);
  }
  // Set by a test between two passes: the next service call is still logged, and then completes
  // the step.
  bool finishNext = false;

 private:
  std::vector<std::string>& log_;
  bool goOn_, completeAtStart_;
};

using Log = std::vector<std::string>;

class SequenceTest : public DrivenClockTest {
 public:
  Log log;  // outlives the sequences, which TearDown stops
  // Sequences still active are stopped before the base fixture is taken down. Their probe steps
  // may write a last "stop" line here, which is why the log is a member and not a local of the
  // test.
  void TearDown() override {
    qSequence::stopAll();
    DrivenClockTest::TearDown();
  }
  static qSprite* square(short x, short y) { return sprite(x, y, 10, 10, 0xFFFF0000); }
};

}  // namespace

TEST_F(SequenceTest, StepsThatCompleteAtOnceAllRunInRunAndTheSequenceGoesOnTheNextPass) {
  auto* seq = new qSequence;
  seq->append(new probeStep("a", log, true, true));
  seq->append(new probeStep("b", log, true, true));
  seq->run(nullptr);
  EXPECT_EQ(log, (Log{"start a", "start b"}));
  // Both steps are done, but the sequence is still counted: that it has run out of steps is found
  // on a later pass, not in run().
  EXPECT_EQ(qSequence::numSequences(), 1);
  passAfter(10);
  EXPECT_EQ(qSequence::numSequences(), 0);
}

TEST_F(SequenceTest, AStepThatGoesOnWithoutCompletingRunsBesideTheFollowingSteps) {
  auto* seq = new qSequence;
  auto* parallel = new probeStep("p", log, true);
  auto* held = new probeStep("h", log, false);
  seq->append(parallel);
  seq->append(held);
  seq->append(new probeStep("last", log, true, true));
  seq->start(nullptr);
  EXPECT_EQ(log, (Log{"start p", "start h"}));
  EXPECT_FALSE(seq->isStepComplete("p"));
  // isStepComplete() is false only for a step that is active now. One that has not started and a
  // label that no step has both give true, so a true here does not prove that the step ran.
  EXPECT_TRUE(seq->isStepComplete("last"));  // not started yet
  EXPECT_TRUE(seq->isStepComplete("nobody"));
  // service() returns false while the sequence lives on, and true once it has ended and deleted
  // itself; after a true the pointer must not be used.
  EXPECT_FALSE(seq->service());
  EXPECT_EQ(log, (Log{"start p", "start h", "tick p", "tick h"}));
  // The held step logs its tick and completes, and the same service() call goes on to start
  // "last", which is why that is the newest line.
  held->finishNext = true;
  EXPECT_FALSE(seq->service());
  EXPECT_EQ(log.back(), "start last");
  parallel->finishNext = true;
  // This call completes the last active step and still returns false; it takes one more call to
  // find nothing left.
  EXPECT_FALSE(seq->service());
  EXPECT_TRUE(seq->service());  // out of steps: deleted itself
}

TEST_F(SequenceTest, AppendingANameTwiceOrToARunningSequenceChangesNothing) {
  auto* seq = new qSequence;
  seq->append(new probeStep("x", log, false));
  // append() takes ownership only of a step it accepts. This one is refused for its label, so the
  // test has to delete it; deleting an accepted step would leave the sequence with a dead pointer.
  auto* again = new probeStep("x", log, true, true);
  seq->append(again);
  delete again;  // it stayed the caller's
  seq->start(nullptr);
  auto* late = new probeStep("late", log, true, true);
  seq->append(late);
  delete late;
  EXPECT_EQ(seq->getStep("late"), nullptr);
  EXPECT_EQ(log, (Log{"start x"}));
}

TEST_F(SequenceTest, StopSendsTheStopKindToActiveStepsAndDeletesTheSequence) {
  auto* seq = new qSequence;
  seq->append(new probeStep("a", log, true));
  seq->append(new probeStep("b", log, false));
  seq->run(nullptr);
  auto* other = new qSequence;
  other->append(new probeStep("o", log, false));
  other->run(nullptr);
  EXPECT_EQ(qSequence::numSequences(), 2);
  EXPECT_TRUE(qSequence::isFirst(seq));
  // Both steps are active, "a" because it went on without completing and "b" because it holds, and
  // they are sent stop in the order they started. The other sequence gets nothing and becomes the
  // first. seq is deleted by this call.
  seq->stop();
  EXPECT_EQ(qSequence::numSequences(), 1);
  EXPECT_TRUE(qSequence::isFirst(other));
  EXPECT_EQ(log, (Log{"start a", "start b", "start o", "stop a", "stop b"}));
}

TEST_F(SequenceTest, PausedTwiceAndResumedOnceTheSequenceRunsAgain) {
  auto* seq = new qSequence;
  seq->append(new probeStep("a", log, false));
  seq->run(nullptr);
  seq->pause();
  // Pauses are not counted: the second one sends the step nothing, and a single resume() is enough
  // to undo both.
  seq->pause();
  passAfter(10);
  EXPECT_EQ(log, (Log{"start a", "pause a"}));
  seq->resume();
  passAfter(10);
  EXPECT_EQ(log, (Log{"start a", "pause a", "resume a", "tick a"}));
}

TEST_F(SequenceTest, AfterHurryEveryPassSendsHurry) {
  auto* seq = new qSequence;
  auto* a = new probeStep("a", log, false);
  seq->append(a);
  seq->append(new probeStep("b", log, false));
  seq->run(nullptr);
  // "b" starts only after the hurry has completed "a", yet its first service call is a hurry and
  // not a tick: the hurried state belongs to the sequence and lasts for steps started later.
  seq->hurry();
  passAfter(10);
  EXPECT_TRUE(seq->isHurried());
  EXPECT_EQ(log, (Log{"start a", "hurry a", "start b", "hurry b"}));
}

TEST_F(SequenceTest, AJumpToAnUnknownLabelEndsTheSequenceOnceItsActiveStepsComplete) {
  auto* seq = new qSequence;
  auto* a = new probeStep("a", log, true);
  seq->append(a);
  seq->append(new probeStep("b", log, false));
  seq->start(nullptr);
  auto* b = static_cast<probeStep*>(seq->getStep("b"));
  // The jump leaves the active steps alone: they tick on the next pass, complete on the one after,
  // and only the third call finds no step to go to and ends the sequence.
  seq->setNextStep("nowhere");  // between two passes
  EXPECT_FALSE(seq->service());
  a->finishNext = b->finishNext = true;
  EXPECT_FALSE(seq->service());
  EXPECT_TRUE(seq->service());
  // Started at a label no step has: nothing runs and the sequence ends.
  auto* lost = new qSequence;
  lost->append(new probeStep("c", log, true));
  lost->start("nowhere");
  EXPECT_TRUE(lost->service());
  EXPECT_EQ(log, (Log{"start a", "start b", "tick a", "tick b", "tick a", "tick b"}));
}

TEST_F(SequenceTest, AMoveSitsHalfwayAtHalfTimeAndCompletesAtItsTarget) {
  qSprite* s = square(10, 20);
  auto* seq = new qSequence;
  // The 100 is a distance, not a place: from x = 10 the move ends at 110, and after 500 of its
  // 1000 ms it is at 10 + 50 = 60.
  seq->append(new qStepMove(s, 100, 0, 0, 0, 1000, "move"));
  seq->append(new qStepWait("move", nullptr));
  seq->run(nullptr);
  passAfter(500);
  EXPECT_EQ(s->getPosition(), qPoint<short>(60, 20));
  passAfter(499);
  EXPECT_FALSE(seq->isStepComplete("move"));
  passAfter(1);
  EXPECT_EQ(s->getPosition(), qPoint<short>(110, 20));
  EXPECT_TRUE(seq->isStepComplete("move"));
  // These passes move no time; they let the wait end and the sequence find that it is out of
  // steps.
  passAfter(0);
  passAfter(0);
  EXPECT_EQ(qSequence::numSequences(), 0);
}

// d is the most ticks a move may take and c the fewest: from the second
// tick on, each moves at least 1/d and at most 1/c of the way.
TEST_F(SequenceTest, MovesBoundedByTicksAndLongMovesStayExact) {
  // By time alone the first case would have gone 100 * 20 / 1000 = 2 at its second tick, but d = 4
  // makes it at least 100 / 4 = 25. The second would be at 90 after 900 ms, but c = 10 holds it to
  // 100 / 10 = 10. The third is at half its time, so at 15000, with 30000 * 1000000000 as the
  // product on the way.
  struct {
    int dx, c, d, duration;
    std::vector<uint32_t> ticks;  // times of the passes after the start
    short expected;
  } const cases[] = {
      {100, 0, 4, 1000, {10, 20}, 25},
      {100, 10, 0, 1000, {100, 900}, 10},
      {30000, 0, 0, 2000000000, {1000000000}, 15000},  // delta x elapsed passes 32 bits
  };
  for (auto const& c : cases) {
    qSprite* s = square(0, 0);
    auto* seq = new qSequence;
    seq->append(new qStepMove(s, c.dx, 0, c.c, c.d, c.duration, nullptr));
    seq->start(nullptr);
    uint32_t started = now();
    for (uint32_t t : c.ticks) {
      // The times are offsets from the start, not from the previous tick, and service() is called
      // directly so that each entry makes exactly one tick.
      platform().setCurTime(started + t);
      seq->service();
    }
    EXPECT_EQ(s->getPosition().x(), c.expected) << c.dx << " " << c.c << " " << c.d;
    // The last tick of each case lies before the move's duration, so the sequence has not deleted
    // itself and can still be stopped here.
    seq->stop();
  }
}

TEST_F(SequenceTest, ACountedBranchLoopsItsCountThenFallsThroughAndRestartsAtItsCount) {
  auto* seq = new qSequence;
  seq->append(new probeStep("body", log, true, true));
  // The count is of jumps back, not of runs: the body runs once on the way in and twice more by
  // the branch, three times in all.
  seq->append(new qStepBranchCount("body", 2, nullptr));
  seq->append(new probeStep("after", log, true, true));
  seq->start(nullptr);
  EXPECT_EQ(log, (Log{"start body", "start body", "start body", "start after"}));
  // A variable counts down the same way.
  Log byVariable;
  auto* counted = new qSequence;
  // The variable is set ahead of the label that the branch jumps to. Set inside the loop, it would
  // be 1 again on each round and the loop would not end.
  counted->append(new qStepSetVar("n", 1, nullptr));
  counted->append(new probeStep("body", byVariable, true, true));
  counted->append(new qStepBranchCount("body", "n", nullptr));
  counted->start(nullptr);
  EXPECT_EQ(byVariable, (Log{"start body", "start body"}));
  EXPECT_EQ(counted->getVar("n"), 0u);
}

TEST_F(SequenceTest, DelaysHoldForTheirTimeAndAWaitForNoStepEndsOnTheNextPass) {
  auto* seq = new qSequence;
  seq->append(new qStepDelay(0, "zero"));  // does not hold
  seq->append(new qStepSetVar("ms", 300, nullptr));
  seq->append(new qStepDelay("ms", "delay"));
  seq->append(new qStepWait("nobody", "wait"));
  seq->run(nullptr);
  EXPECT_TRUE(seq->isStepComplete("zero"));
  passAfter(299);
  EXPECT_FALSE(seq->isStepComplete("delay"));
  passAfter(1);
  EXPECT_TRUE(seq->isStepComplete("delay"));
  // Since a step not yet started counts as complete, false here also shows that the wait was
  // started in the very pass that ended the delay.
  EXPECT_FALSE(seq->isStepComplete("wait"));
  passAfter(0);
  EXPECT_TRUE(seq->isStepComplete("wait"));
  passAfter(0);
  EXPECT_EQ(qSequence::numSequences(), 0);
}

TEST_F(SequenceTest, WaitAllHoldsUntilItsSequenceIsTheOldestOrItsTimeOut) {
  auto* first = new qSequence;
  first->append(new qStepDelay(10000, nullptr));
  first->run(nullptr);
  auto* second = new qSequence;
  second->append(new qStepWaitAll(0, "all"));
  second->run(nullptr);
  // The time-out runs from the step's construction, not from its start: 200 ms go by before the
  // sequence runs, so 299 more make 499 and the next one reaches 500. The older sequences are
  // still there, so only the time-out can end this wait.
  auto* timed = new qStepWaitAll(500, "timed");  // counted from here
  platform().advanceTime(200);
  auto* third = new qSequence;
  third->append(timed);
  third->run(nullptr);
  passAfter(299);
  EXPECT_FALSE(third->isStepComplete("timed"));
  passAfter(1);
  EXPECT_TRUE(third->isStepComplete("timed"));
  EXPECT_FALSE(second->isStepComplete("all"));
  // With the first sequence gone the second is the oldest, which ends its wait; its time-out of 0
  // had not ended it in the 500 ms before.
  first->stop();
  passAfter(0);
  EXPECT_TRUE(second->isStepComplete("all"));
}

TEST_F(SequenceTest, HurryPutsMovesCyclesAndTransformsAtTheirEnds) {
  qSprite* mover = square(0, 0);
  qSprite* cycler = square(50, 50);
  qSprite* turner = square(100, 100);
  // The pictures differ in width, 4, 5 and 6, so that the tests can tell from a sprite's bitmap
  // which one it shows.
  qBitmap* pictures[3] = {DisplayTest::solid(4, 4, 0xFFFF0000), DisplayTest::solid(5, 5, 0xFF00FF00), DisplayTest::solid(6, 6, 0xFF0000FF)};
  auto* seq = new qSequence;
  seq->append(new qStepMove(mover, qPoint<short>(200, 100), 0, 0, 5000, nullptr));
  seq->append(new qStepCycle(cycler, 3, pictures, true, 100, nullptr));
  seq->append(new qStepTransform(turner, {1.0, 1.0}, 90.0, qSprite::ttScaleRotate, 0, 0, 5000, nullptr));
  seq->append(new qStepDelay(10000, nullptr));
  // The test gives up its own hold once the cycle has been built with the pictures; they are still
  // shown afterwards, so the cycle must keep a hold of its own.
  for (qBitmap* b : pictures) b->release();
  seq->run(nullptr);
  passAfter(100);
  EXPECT_EQ(cycler->getBitmap()->getSize().width(), 5);
  qSequence::hurryAll();
  EXPECT_EQ(mover->getPosition(), qPoint<short>(200, 100));
  // A looping cycle has no natural end; hurried, it stops at its last picture, the one 6 wide.
  EXPECT_EQ(cycler->getBitmap()->getSize().width(), 6);
  // The transform's values are added to what the sprite has: a scale of 1.0 and a delta of 1.0
  // give 2.0.
  EXPECT_DOUBLE_EQ(turner->getScale().x(), 2.0);
  EXPECT_DOUBLE_EQ(turner->getRotation(), 90.0);
  EXPECT_EQ(qSequence::numSequences(), 1);
  passAfter(0);
  EXPECT_EQ(qSequence::numSequences(), 0);
}

TEST_F(SequenceTest, CyclesFollowTheClockOrTheirVariable) {
  qSprite* timed = square(0, 0);
  qSprite* chosen = square(20, 0);
  qBitmap* pictures[3] = {DisplayTest::solid(4, 4, 0xFFFF0000), DisplayTest::solid(5, 5, 0xFF00FF00), DisplayTest::solid(6, 6, 0xFF0000FF)};
  auto* seq = new qSequence;
  seq->append(new qStepCycle(timed, 3, pictures, false, 100, "timed"));
  // The variable has to be set before the cycle that reads it starts, because the cycle shows
  // picture 2 already within run().
  seq->append(new qStepSetVar("pick", 2, nullptr));
  seq->append(new qStepCycle(chosen, 3, pictures, "pick", "chosen"));
  for (qBitmap* b : pictures) b->release();
  seq->run(nullptr);
  EXPECT_EQ(chosen->getBitmap()->getSize().width(), 6);
  passAfter(100);
  EXPECT_EQ(timed->getBitmap()->getSize().width(), 5);
  seq->setVar("pick", 0);
  passAfter(100);
  EXPECT_EQ(timed->getBitmap()->getSize().width(), 6);
  EXPECT_EQ(chosen->getBitmap()->getSize().width(), 4);
  // Only 0 to 2 name a picture. With 7 the cycle completes and leaves the sprite showing the
  // picture it had, the one 4 wide.
  seq->setVar("pick", 7);  // names no picture: the cycle ends
  passAfter(100);          // past the last picture without loop: the cycle ends
  EXPECT_TRUE(seq->isStepComplete("timed"));
  EXPECT_TRUE(seq->isStepComplete("chosen"));
  EXPECT_EQ(chosen->getBitmap()->getSize().width(), 4);
}

TEST_F(SequenceTest, ATransformReachesHalfItsDeltasAtHalfTime) {
  qSprite* s = square(0, 0);
  auto* seq = new qSequence;
  seq->append(new qStepTransform(s, {1.0, 0.0}, 40.0, qSprite::ttScaleRotate, 0, 0, 1000, "turn"));
  seq->run(nullptr);
  passAfter(500);
  EXPECT_DOUBLE_EQ(s->getScale().x(), 1.5);
  EXPECT_DOUBLE_EQ(s->getRotation(), 20.0);
  passAfter(500);
  EXPECT_TRUE(seq->isStepComplete("turn"));
  EXPECT_DOUBLE_EQ(s->getScale().x(), 2.0);
}

TEST_F(SequenceTest, VisibilityPriorityEventsAndStopStepActAtOnce) {
  qSprite* s = square(0, 0);
  struct appEvents : qEvHandler {
    // The handler is registered for just the life of this local object, so it is removed when the
    // test body ends, before TearDown runs.
    appEvents() { qEvent::addHandler(*this); }
    ~appEvents() override { qEvent::remHandler(*this, true); }
    bool onAppEvent(qAppEvent const& e) override {
      codes.push_back(e.getType());
      return true;
    }
    std::vector<unsigned long> codes;
  } posted;
  auto* seq = new qSequence;
  // This step goes on without completing, so it is still active when the stop step further down
  // looks for its label; that sends it stop, which completes it and writes "stop held".
  seq->append(new probeStep("held", log, true));
  seq->append(new qStepVisible(s, false, nullptr));
  seq->append(new qStepPriority(s, 7, nullptr));
  seq->append(new qStepAppEvent(1234, nullptr, nullptr));
  seq->append(new qStepStopStep("held", nullptr));
  seq->append(new qStepDebugBreak());
  seq->run(nullptr);
  EXPECT_FALSE(s->isVisible());
  EXPECT_EQ(s->getPriority(), 7);
  EXPECT_TRUE(seq->isStepComplete("held"));
  EXPECT_TRUE(seq->displayUpdated());
  passAfter(0);
  EXPECT_EQ(posted.codes, std::vector<unsigned long>{1234});
  EXPECT_EQ(log, (Log{"start held", "stop held"}));
}

}  // namespace sequence_test
