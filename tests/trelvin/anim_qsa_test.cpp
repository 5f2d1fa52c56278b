// QSA animations: control streams, command frames, splits, transforms and
// scaling, on the headless display with the driven clock.

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "qAnimStream2.h"
#include "qBitmap.h"
#include "qError.h"
#include "qRandom.h"
#include "qSprite.h"

namespace anim_qsa_test {

using namespace qSh;
using animWriter::qsaControl;
using frameRecord = animWriter::qsaFrame;

namespace {

// A data frame whose column is its number, naming the frame that follows.
frameRecord data(int16_t column, int16_t next, std::vector<std::array<int16_t, 3>> objects = {}) {
  frameRecord f;
  f.column = column, f.next = next, f.objects = std::move(objects);
  return f;
}

frameRecord command(int16_t next, int16_t verb, int16_t a = 0, int16_t b = 0, int16_t verb2 = 0, int16_t a2 = 0) {
  frameRecord f;
  f.flags = animWriter::command;
  f.next = next, f.verb = verb, f.a = a, f.b = b, f.verb2 = verb2, f.a2 = a2;
  return f;
}

qsaControl control(std::vector<frameRecord> frames, uint16_t objects = 2) {
  qsaControl c;
  c.objects = objects, c.width = 100, c.height = 50, c.frameTime = 100;
  c.frames = std::move(frames);
  return c;
}

// The columns of the frames shown in full, in order.
std::vector<int> shownColumns;
void recordShown(qAnimStream2*, int column, int, bool full) {
  if (full) shownColumns.push_back(column);
}

struct qsaRef {
  qAnimStream2* stream;
  ~qsaRef() {
    if (stream) stream->release();
  }
  qAnimStream2* operator->() const { return stream; }
};

class QsaTest : public AnimTest {
 public:
  void SetUp() override {
    AnimTest::SetUp();
    shownColumns.clear();
    qRandom::setSeed(12345);
  }
  qAnimStream2* open(qsaControl const& c, std::vector<qsaEntry> const& entries = {}, bool preload = false) {
    std::string path = writeQsa(*this, "anim.sui", c, entries);
    auto* s = new qAnimStream2(path.c_str(), qApp::display, 77, 0, preload);
    s->setUpdateCallback(recordShown);
    return s;
  }
  // Plays by single steps until the stream stops running (at most n steps).
  static void steps(qAnimStream2& s, int n) {
    for (int i = 0; i < n && s.frameAdvance(qAnimStream::advanceOne); ++i) {
    }
  }
};

std::string openError(AnimTest& test, qsaControl const& c, std::vector<qsaEntry> const& entries = {}) {
  std::string path = writeQsa(test, "bad.sui", c, entries);
  try {
    qAnimStream2 s(path.c_str(), nullptr, 1, 0, false);
  } catch (qError const& e) {
    return e.getMessage();
  }
  return "";
}

}  // namespace

TEST_F(QsaTest, ControlStreamsOutsideTheFormatAreRefusedWithTheirTexts) {
  qsaControl zeroTime = control({data(0, -1)});
  zeroTime.frameTime = 0;
  frameRecord badTime = command(-1, 56, 16);
  frameRecord badSecondaryTime = command(-1, 2, 0, -1, 56, -1);
  struct {
    char const* name;
    qsaControl control;
  } const cases[] = {
      {"more object entries than objects", control({data(0, -1, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}})})},
      {"frame-time index past the table", control({data(0, 1), badTime})},
      {"secondary frame-time index", control({data(0, 1), badSecondaryTime})},
      {"frame time 0", zeroTime},
  };
  for (auto const& c : cases) EXPECT_EQ(openError(*this, c.control), "Bad QSA control data") << c.name;

  // A control stream cut short.
  animWriter::Bytes cut = animWriter::controlBytes(control({data(0, -1), data(1, -1)}));
  cut.erase(cut.end() - 5, cut.end());
  std::string path = (userRoot() / "cut.sui").string();
  {
    qSuitCasePacker packer(path.c_str());
    packer.add(cut.data(), uint32_t(cut.size()), tocEntry::qsaControl);
    packer.commit();
  }
  EXPECT_THROW(qAnimStream2(path.c_str(), nullptr, 1, 0, false), qError);

  // Entry 0 of another type.
  std::string other = (userRoot() / "other.sui").string();
  {
    qSuitCasePacker packer(other.c_str());
    animWriter::Bytes bytes(40);
    packer.add(bytes.data(), uint32_t(bytes.size()), tocEntry::data);
    packer.commit();
  }
  try {
    qAnimStream2 s(other.c_str(), nullptr, 1, 0, false);
    ADD_FAILURE() << "opened";
  } catch (qError const& e) {
    EXPECT_STREQ(e.getMessage(), "Invalid QSA entry 0");
  }
}

TEST_F(QsaTest, AnimationStreamFilesPlayAsAnimationStreams) {
  std::string path = writeFile("count.stm", animWriter::streamBytes(countingStream(3)));
  qsaRef s{new qAnimStream2(path.c_str(), qApp::display, 1, 0, false)};
  EXPECT_FALSE(s->isQSA());
  s->start();
  EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_EQ(s->getCurFrame(), 1);
  EXPECT_EQ(s->getSprite(0)->getPosition(), qPoint<short>(10, 0));
  int x = 0, y = 0;
  s->getXYFrame(x, y, 0);
  EXPECT_EQ(x, -1);
}

TEST_F(QsaTest, AChainThatRunsOutEndsOnTheFollowingStepWithTheEndEvent) {
  AnimEvents events;
  auto* s = open(control({data(0, 1, {{1, 5, 6}}), data(1, -1, {{1, 20, 6}})}), {{qsaEntry::picture, 0xFFFF0000}});
  EXPECT_EQ(s->getObjectSprite(0)->getPosition(), qPoint<short>(5, 6));  // frame 0 is shown when built
  s->run();
  s->release();
  EXPECT_EQ(shownColumns, std::vector<int>{0});
  passAfter(100);
  EXPECT_EQ(shownColumns, (std::vector<int>{0, 1}));
  EXPECT_EQ(s->getObjectSprite(0)->getPosition(), qPoint<short>(20, 6));
  EXPECT_TRUE(events.events.empty());
  passAfter(100);
  passAfter(0);
  EXPECT_EQ(events.events, (std::vector<AnimEvents::event>{{qSysEvent::animationEnded, 77}}));
}

// 0 data, 1 loop (verb 3, A 2, secondary: jump to 5), 2 and 3 data, 4 back
// to the loop start, 5 data: the body runs twice, then the secondary command.
TEST_F(QsaTest, ACountedLoopRunsItsBodyThenItsSecondaryCommand) {
  qsaRef s{open(control({data(0, 1), command(2, 3, 2, 0, 50, 5), data(2, 3), data(3, 4), command(-1, 59), data(5, -1)}))};
  s->start();
  steps(*s.stream, 20);
  EXPECT_EQ(shownColumns, (std::vector<int>{0, 2, 3, 2, 3, 5}));
}

TEST_F(QsaTest, CommandVerbsSetTheFrameTimeCountersAndSplitMode) {
  qsaRef s{open(control({data(0, 1), command(2, 56, 7), command(3, 62, 4), command(4, 60), command(5, 6, 2, -1),
                         command(6, 4, 2, 5, 50, 8), data(6, -1), data(7, -1), data(8, -1)}))};
  // verb 6 compares counter 2 with counter 0 (B -1): 0 = 5 fails, go on;
  // verb 4: counter 0 = 5 (set to 4, then +1) equals B 5: jump to frame 8.
  s->start();
  steps(*s.stream, 20);
  EXPECT_EQ(s->setFrameTime(100), 100);  // verb 56 with index 7
  EXPECT_EQ(shownColumns, (std::vector<int>{0, 8}));
}

TEST_F(QsaTest, CommandFramesJumpingInACycleFailWithinOneStep) {
  AnimEvents events;
  qsaRef s{open(control({data(0, 1), command(-1, 50, 2), command(-1, 50, 1)}))};
  s->start();
  EXPECT_EQ(s->getState(), qAnimStream::failed);
  passAfter(0);
  EXPECT_EQ(events.events, (std::vector<AnimEvents::event>{{qSysEvent::animationFailed, 77}}));
}

// Data frame, jump back, data frame...: one command between two data frames
// however far a seek or a catch-up goes (the bound on commands is 65,536).
TEST_F(QsaTest, ALoopThroughACommandFramePlaysPastAnyNumberOfCommands) {
  AnimEvents events;
  qsaRef s{open(control({data(0, 1), command(-1, 50, 0)}))};
  EXPECT_TRUE(s->seekFrame(140000));
  EXPECT_EQ(s->getCurFrame(), 140000);
  s->stop();
  s->run();
  passAfter(0);
  passAfter(100 * 140000);  // a long stall: the catch-up runs 140,000 commands
  EXPECT_EQ(s->getState(), qAnimStream::running);
  EXPECT_EQ(s->getCurFrame(), 140000);
  s->stop();
  passAfter(0);
  EXPECT_TRUE(events.events.empty());
}

TEST_F(QsaTest, ASecondaryConditionThatHoldsGoesOnInsteadOfNesting) {
  // Random value 0 > -1 holds; the secondary is the same condition.
  qsaRef s{open(control({data(0, 1), command(2, 2, 0, -1, 2, 0), data(2, -1)}))};
  s->start();
  steps(*s.stream, 5);
  EXPECT_EQ(shownColumns, (std::vector<int>{0, 2}));
}

TEST_F(QsaTest, InMarkedModeAChosenAlternativeIsAlwaysTaken) {
  // 0 data -> 1 (verb 54 marks frame 4) -> group 2, 3, 4 -> 5 loop back to 0.
  frameRecord a = data(2, 5), b = data(3, 5), c = data(4, 5);
  a.nextAlt = 3, b.prevAlt = 2, b.nextAlt = 4, c.prevAlt = 3;
  qsaRef s{open(control({data(0, 1), command(2, 54, 4), a, b, c, command(-1, 50, 0)}))};
  s->start();
  for (int i = 0; i < 12; ++i) s->frameAdvance(qAnimStream::advanceOne);
  EXPECT_EQ(shownColumns, (std::vector<int>{0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0}));
  // setCurSplit chooses by group and alternative.
  EXPECT_TRUE(s->setCurSplit(1, 2));
  EXPECT_FALSE(s->setCurSplit(2, 1));
  EXPECT_FALSE(s->setCurSplit(1, 4));
}

TEST_F(QsaTest, APictureWithTwoTransformsIsTintedByBothAndReusedOnTheNextFrame) {
  // Entries: 1 white picture, 2 red tint, 3 blue tint.
  qsaRef s{open(control({data(0, 1, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), data(1, -1, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}})},
                        3),
                {{qsaEntry::picture, 0xFFFFFFFF}, {qsaEntry::xform, 0xFF0000}, {qsaEntry::xform, 0x0000FF}})};
  qBitmap* first = s->getObjectSprite(0)->getBitmap();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(s->getObjectSprite(1)->isVisible());  // transform entries show nothing
  qColorSpec tinted = first->getPixel({2, 2});
  EXPECT_NE(tinted.getRGB() & 0xFFFFFF, 0xFFFFFFu);
  s->start();
  steps(*s.stream, 1);
  EXPECT_EQ(s->getObjectSprite(0)->getBitmap(), first);
  EXPECT_EQ(s->getAnimObjNum(s->getObjectSprite(0)), 1);
}

TEST_F(QsaTest, MirroredScaleShowsPicturesTurnedAtMirroredPositions) {
  // A picture red on its left half, at x 10 in a 100 pixel wide stream.
  qsaRef s{open(control({data(0, -1, {{1, 10, 4}})}), {{qsaEntry::picture, 0xFFFF0000, 20, 8}})};
  s->setScaleFactor(uint16_t(-100));
  qSprite* sprite = s->getObjectSprite(0);
  EXPECT_EQ(sprite->getPosition(), qPoint<short>(100 - 20 - 10, 4));
  EXPECT_EQ(sprite->getBitmap()->getSize(), qSize<short>(20, 8));
  s->setScaleFactor(50);
  EXPECT_EQ(sprite->getPosition(), qPoint<short>(5, 2));
  EXPECT_EQ(sprite->getBitmap()->getSize(), qSize<short>(10, 4));
}

TEST_F(QsaTest, GridPositionsAreReportedAndOnlyTheTwoKnownOnes) {
  frameRecord f1 = data(1, 2);
  f1.row = 3;
  qsaRef s{open(control({data(0, 1), f1, data(2, -1)}))};
  s->start();
  int x = 0, y = 0;
  s->getXYFrame(x, y, 0);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  s->getXYFrame(x, y, 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 3));
  s->getXYFrame(x, y, 2);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-1, -1));
  EXPECT_TRUE(s->seekFrame(2));
  s->getXYFrame(x, y, 0);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(s->getCurFrame(), 2);
}

TEST_F(QsaTest, MovingAllObjectsShiftsEveryDataFrame) {
  qsaRef s{open(control({data(0, 1, {{1, 5, 5}}), data(1, -1, {{1, 7, 7}})}), {{qsaEntry::picture, 0xFF00FF00}})};
  s->moveAllObjects(10, -2);
  s->start();
  EXPECT_EQ(s->getObjectSprite(0)->getPosition(), qPoint<short>(15, 3));
  steps(*s.stream, 1);
  EXPECT_EQ(s->getObjectSprite(0)->getPosition(), qPoint<short>(17, 5));
}

}  // namespace anim_qsa_test
