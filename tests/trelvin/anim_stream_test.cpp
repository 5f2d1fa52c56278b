// Animation streams on the headless display with the driven clock.

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "mediaFixtures.h"
#include "qAnimStream.h"
#include "qBitmap.h"
#include "qError.h"
#include "qPal8.h"
#include "qSprite.h"

namespace anim_stream_test {

using namespace qSh;
using animWriter::Bytes;

namespace {

// The stream with one reference that the test gives back.
struct streamRef {
  // Holds the reference that new gave, and the destructor gives it back. The struct has no copy
  // handling, so a copy would release the same stream twice; keep one per stream. A null pointer
  // is skipped.
  qAnimStream* stream;
  ~streamRef() {
    if (stream) stream->release();
  }
  qAnimStream* operator->() const { return stream; }
};

// Opens the stream as a local object without a display and returns the text of the error the
// constructor throws. An empty string means the file was accepted, so an expected error text then
// fails to match.
std::string errorOf(std::string const& path) {
  try {
    qAnimStream stream(path.c_str(), nullptr, 1, 0);
  } catch (qError const& e) {
    return e.getMessage();
  }
  return "";
}

// Which sprites show a picture, and where.
std::vector<std::pair<int, qPoint<short>>> shown(qAnimStream& stream) {
  std::vector<std::pair<int, qPoint<short>>> out;
  // Sprites without a bitmap and hidden ones are left out, but the sprite number stays in each
  // pair. A picture that lands on the wrong sprite therefore fails a comparison even when its
  // position is right.
  for (int i = 0; i < qAnimStream::kMaxSprites; ++i)
    if (qSprite* s = stream.getSprite(i); s->getBitmap() && s->isVisible()) out.push_back({i, s->getPosition()});
  return out;
}

}  // namespace

TEST_F(AnimTest, StreamHeadersOutsideTheFormatAreRefusedWithTheirTexts) {
  animWriter::sound beep{animWriter::wav, false, wav(10)};
  // All 51 declared entries are really appended, so the refusal comes from their number and not
  // from data that runs out.
  Bytes tooManySounds = animWriter::streamHeader(100, 0, 0, 10, 10, 51);
  for (int i = 0; i < 51; ++i) {
    Bytes entry = animWriter::soundEntry(beep);
    tooManySounds.insert(tooManySounds.end(), entry.begin(), entry.end());
  }
  Bytes badVersion = animWriter::streamHeader(100, 0, 0, 10, 10, 0);
  badVersion[4] = 2;
  Bytes shortHeader = animWriter::streamHeader(100, 0, 0, 10, 10, 0);
  // 20 bytes get past the "too short" check that the three-byte case fails, yet end before the
  // header does. That is why this case expects the other error text.
  shortHeader.resize(20);
  Bytes badSound = animWriter::streamHeader(100, 0, 0, 10, 10, 1);
  badSound.insert(badSound.end(), {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0});  // kind 7
  // Each row breaks one thing and expects the text of the check that catches it. The width 0x8000
  // is 32768, one more than a signed 16-bit number can hold.
  struct {
    char const* name;
    Bytes bytes;
    char const* error;
  } const cases[] = {
      {"short", {'S', 't', 'M'}, "Invalid Anim Stream File! - too short!"},
      {"magic", {'S', 'u', 'I', 't', 0, 0, 0, 0}, "Unsupported Anim Stream file - bad type"},
      {"version", badVersion, "Invalid qAS file!"},
      {"header", shortHeader, "Invalid qAS file!"},
      {"frametime0", animWriter::streamHeader(0, 0, 0, 10, 10, 0), "Invalid qAS file!"},
      {"width", animWriter::streamHeader(100, 0, 0, 0x8000, 10, 0), "Invalid qAS file!"},
      {"sounds51", tooManySounds, "Invalid Anim Stream global sound!"},
      {"badsound", badSound, "Invalid Anim Stream global sound!"},
  };
  // The case name doubles as the file name, so every row is written to a file of its own and named
  // when it fails.
  for (auto const& c : cases) EXPECT_EQ(errorOf(writeFile(c.name, c.bytes)), c.error) << c.name;
}

TEST_F(AnimTest, StreamWithoutFramesGivesItsReferenceBackWithoutAnEvent) {
  AnimEvents events;
  streamRef s{new qAnimStream(writeFile("empty.stm", animWriter::streamBytes(countingStream(0))).c_str(),
                              qApp::display, 7, 0)};
  // The second reference lets release() below report a count while the stream lives on: 1 from
  // new, 2 after use, unchanged over run, then 1. That last one belongs to the streamRef.
  s->use();
  s->run();
  EXPECT_EQ(s->release(), 1);  // run took and gave back its own reference
  EXPECT_EQ(s->getState(), qAnimStream::dataExhausted);
  passAfter(100);
  EXPECT_TRUE(events.events.empty());
}

TEST_F(AnimTest, StreamPlaysByTheClockThenHidesItsSpritesAndPostsTheEnd) {
  AnimEvents events;
  // A plain pointer rather than a streamRef: the test gives its reference back right after run,
  // and the stream deletes itself at the end of play. A release from a destructor would then touch
  // a deleted object.
  auto* stream = new qAnimStream(writeFile("count.stm", animWriter::streamBytes(countingStream(3))).c_str(),
                                 qApp::display, 42, 0);
  stream->run();
  stream->release();  // the stream lives on its own reference while it plays
  // Running alone shows nothing yet: -1 stands until the first pass, which brings up frame 0 even
  // with no time gone by.
  EXPECT_EQ(stream->getCurFrame(), -1);
  passAfter(0);
  EXPECT_EQ(stream->getCurFrame(), 0);
  EXPECT_EQ(shown(*stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {0, 0}}}));
  // The boundary is checked from both sides: at 99 ms frame 0 is still due, and at exactly 100 ms
  // frame 1 is.
  passAfter(99);
  EXPECT_EQ(stream->getCurFrame(), 0);
  passAfter(1);
  EXPECT_EQ(stream->getCurFrame(), 1);
  EXPECT_EQ(shown(*stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {10, 0}}}));
  // Frame 1 puts its picture at x 10, so a pixel at 15 is lit, while the one at 5, covered by
  // frame 0, must be black again.
  EXPECT_NE(display().frame()->getPixel({15, 5}).getRGB() & 0xFFFFFF, 0u);
  EXPECT_EQ(display().frame()->getPixel({5, 5}).getRGB() & 0xFFFFFF, 0u);
  passAfter(100);
  EXPECT_EQ(stream->getCurFrame(), 2);
  EXPECT_TRUE(events.events.empty());
  passAfter(100);  // past the last frame: everything hidden, then the end; the stream deletes itself
  // One more pass without any time delivers the posted event. The stream may be gone by now, so
  // the checks below look at the events and the display and leave the pointer alone.
  passAfter(0);
  EXPECT_EQ(events.events, (std::vector<AnimEvents::event>{{qSysEvent::animationEnded, 42}}));
  EXPECT_EQ(display().frame()->getPixel({25, 5}).getRGB() & 0xFFFFFF, 0u);
}

TEST_F(AnimTest, StreamStoppedBeforeItsLastFrameShowsTheLastFrameWithoutAnEvent) {
  AnimEvents events;
  streamRef s{new qAnimStream(writeFile("count.stm", animWriter::streamBytes(countingStream(4))).c_str(),
                              qApp::display, 1, 0)};
  s->start();
  EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_EQ(s->getCurFrame(), 0);
  // Stopping at frame 0 of four jumps to frame 3, whose picture sits at x 30. The end event
  // belongs to play that runs out by itself, so none may arrive here.
  s->stop();
  EXPECT_EQ(s->getCurFrame(), 3);
  EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {30, 0}}}));
  EXPECT_EQ(s->getState(), qAnimStream::stopped);
  passAfter(0);
  EXPECT_TRUE(events.events.empty());
  // A stopped stream starts again from its first frame.
  s->start();
  EXPECT_EQ(s->getState(), qAnimStream::ready);
  EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_EQ(s->getCurFrame(), 0);
}

TEST_F(AnimTest, SeekingToTheShownFrameChangesNothingAndPastTheEndGoesToTheLast) {
  streamRef s{new qAnimStream(writeFile("count.stm", animWriter::streamBytes(countingStream(5))).c_str(),
                              qApp::display, 1, 0)};
  s->start();
  EXPECT_TRUE(s->seekFrame(2));
  EXPECT_EQ(s->getCurFrame(), 2);
  // The result says whether the seek changed the frame: frame 2 is already on show, so this is
  // false. The next seek, to 99, is cut to the last frame, 4, and is true.
  EXPECT_FALSE(s->seekFrame(2));
  EXPECT_TRUE(s->seekFrame(99));
  EXPECT_EQ(s->getCurFrame(), 4);
  EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {40, 0}}}));
  EXPECT_TRUE(s->seekFrame(1));  // backwards
  EXPECT_EQ(s->getCurFrame(), 1);
  EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {10, 0}}}));
  // Stepping onto the last frame from a seek finds the data exhausted at
  // once: the frame is shown and play has ended.
  EXPECT_TRUE(s->seekFrame(3));
  // False here does not mean that nothing was shown. Frame 4 does come up, as the next check
  // proves; the result says that play cannot go on.
  EXPECT_FALSE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_EQ(s->getCurFrame(), 4);
  EXPECT_EQ(s->getState(), qAnimStream::stopped);
}

TEST_F(AnimTest, HalfScaleHalvesPositionsAndSizesAndAPictureScaledToNothingLeavesItsSpriteEmpty) {
  animWriter::stream a;
  a.width = 200, a.height = 100;
  animWriter::frame f;
  // At half scale the first picture goes from 30 x 10 at (40, 20) to 15 x 5 at (20, 10). The
  // second is 1 pixel wide, and half of that rounds down to 0, so no bitmap can be made for it.
  f.images = {solid(40, 20, 30, 10, 0xFFFF0000), solid(60, 60, 1, 8, 0xFF00FF00)};
  a.frames = {f};
  streamRef s{new qAnimStream(writeFile("scale.stm", animWriter::streamBytes(a)).c_str(), qApp::display, 1, 0)};
  s->setScaleFactor(50);
  s->start();
  s->frameAdvance(qAnimStream::advanceOne);
  EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {20, 10}}}));
  EXPECT_EQ(s->getSprite(0)->getBitmap()->getSize(), qSize<short>(15, 5));
  EXPECT_EQ(s->getSprite(1)->getBitmap(), nullptr);
  // Back to full size: the frame on show is decoded again.
  s->setScaleFactor(100);
  // The one-pixel picture had no bitmap at half scale, so its return at (60, 60) shows that the
  // pictures come from the stream's data again and are not enlarged from the scaled ones.
  EXPECT_EQ(s->getSprite(0)->getBitmap()->getSize(), qSize<short>(30, 10));
  EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {40, 20}}, {1, {60, 60}}}));
}

TEST_F(AnimTest, EveryPixelKindDecodesToItsFormat) {
  uint32_t const color = 0xFF3060C0;
  struct {
    animWriter::pixelKind kind;
    qBitmap::pixelFormat format;
  } const kinds[] = {{animWriter::pal8, qBitmap::pf8Bit},
                     {animWriter::rgb555, qBitmap::pf16Bit},
                     {animWriter::jpeg, qBitmap::pf16Bit},
                     {animWriter::argb32, qBitmap::pf32Bit},
                     {animWriter::bgr24, qBitmap::pf32Bit}};
  animWriter::stream a;
  a.width = 100, a.height = 20;
  animWriter::frame f;
  // The pictures stand side by side at x 0, 16, 32, 48 and 64, inside the width of 100. Image
  // order gives the sprite number, so sprite i must match row i of the table.
  for (auto const& k : kinds) f.images.push_back(solid(uint16_t(16 * f.images.size()), 0, 16, 16, color, k.kind));
  a.frames = {f};
  streamRef s{new qAnimStream(writeFile("kinds.stm", animWriter::streamBytes(a)).c_str(), qApp::display, 1, 0)};
  s->start();
  ASSERT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  for (size_t i = 0; i < std::size(kinds); ++i) {
    qBitmap* b = s->getSprite(int(i))->getBitmap();
    ASSERT_NE(b, nullptr) << i;
    EXPECT_EQ(b->getFormat(), kinds[i].format) << i;
    qColorSpec c = b->getPixel({8, 8});
    // The margin of 8 is one step of a 5-bit channel, and it also takes in the loss of the JPEG
    // picture. The sample is taken from the middle, away from the edges.
    EXPECT_NEAR(c.getRed(), 0x30, 8) << i;
    EXPECT_NEAR(c.getGreen(), 0x60, 8) << i;
    EXPECT_NEAR(c.getBlue(), 0xC0, 8) << i;
    EXPECT_EQ(c.getAlpha(), 255) << i;  // without an alpha plane every picture is opaque
  }
}

// A 32-bit picture with an alpha plane over a background picture of the
// same frame: where the plane is clear the background shows, where it is
// solid the picture does, and half coverage blends the two.
TEST_F(AnimTest, ThirtyTwoBitPicturesWithAnAlphaPlaneShowTheBackgroundWhereClear) {
  // The half-covered result is the mean of both colours, channel by channel: (E0 + 20) / 2 = 80,
  // (80 + 40) / 2 = 60, (20 + C0) / 2 = 70, which gives 806070.
  uint32_t const background = 0xFF2040C0, paint = 0xFFE08020;
  struct {
    animWriter::pixelKind kind;
    uint8_t coverage;
    uint32_t seen;
  } const cases[] = {
      {animWriter::argb32, 0, background},   {animWriter::argb32, 255, paint},
      {animWriter::argb32, 128, 0xFF806070}, {animWriter::bgr24, 0, background},
      {animWriter::bgr24, 255, paint},       {animWriter::bgr24, 128, 0xFF806070},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", coverage " << int(c.coverage));
    animWriter::picture over = solid(4, 4, 8, 8, (uint32_t(c.coverage) << 24) | (paint & 0xFFFFFF), c.kind);
    // Without this flag the coverage in the top byte of the colour would not count, since a
    // picture without an alpha plane is opaque.
    over.alpha = true;
    animWriter::stream a;
    a.width = 16, a.height = 16;
    // The background comes first in the list, so it takes the lower sprite and the covering
    // picture is drawn over it.
    a.frames = {{std::nullopt, {solid(0, 0, 16, 16, background), over}}};
    streamRef s{new qAnimStream(writeFile("over.stm", animWriter::streamBytes(a)).c_str(), qApp::display, 1, 0)};
    s->start();
    ASSERT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
    // Blending happens when the display is drawn, so this test needs a pass and reads the
    // presented frame instead of a sprite's bitmap.
    pass();
    // Within the rounding of the 16-bit display.
    auto near = [](qColorSpec got, uint32_t want) {
      qColorSpec w(want);
      if (std::abs(got.getRed() - w.getRed()) <= 8 && std::abs(got.getGreen() - w.getGreen()) <= 8 &&
          std::abs(got.getBlue() - w.getBlue()) <= 8)
        return testing::AssertionSuccess();
      return testing::AssertionFailure() << std::hex << "shows " << got.getRGB() << ", not " << want;
    };
    // The covering picture spans 4 to 11 both ways, so (8, 8) lies inside it. (1, 1) lies outside
    // and must keep the background whatever the coverage.
    EXPECT_TRUE(near(frameAt(8, 8), c.seen));
    EXPECT_TRUE(near(frameAt(1, 1), background));
  }
}

TEST_F(AnimTest, GreyJpegFramesAreEightBitGreyWithTheDarkestSamplesBlack) {
  animWriter::stream a;
  a.width = 16, a.height = 1;
  // The change from 5 to 200 falls on the border between two 8 x 8 JPEG blocks. Each block is
  // flat, so its samples come through compression nearly unchanged.
  Bytes grey = fixtures::jpeg(16, 8, 1, [](int x, int, int) { return x < 8 ? 5 : 200; });
  Bytes image;
  // The image head is written field by field because the picture data is a ready-made JPEG with a
  // single component: zeros first, then pixel kind, alpha flag 0, width 16 and height 8.
  animWriter::put16(image, 0), animWriter::put16(image, 0), animWriter::put32(image, 0), animWriter::put32(image, 0);
  animWriter::put16(image, animWriter::jpeg), animWriter::put16(image, 0);
  animWriter::put16(image, 16), animWriter::put16(image, 8);
  Bytes item = animWriter::item(grey, false);
  image.insert(image.end(), item.begin(), item.end());
  Bytes file = animWriter::streamHeader(100, 1, 0, 16, 8, 0);
  Bytes record = animWriter::frameRecord(nullptr, {image});
  file.insert(file.end(), record.begin(), record.end());
  streamRef s{new qAnimStream(writeFile("grey.stm", file).c_str(), qApp::display, 1, 0)};
  s->start();
  ASSERT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  qBitmap* b = s->getSprite(0)->getBitmap();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getFormat(), qBitmap::pf8Bit);
  // Column 0 was encoded as 5 but must decode to exactly 0, while column 12, from the right half,
  // keeps its 200 within 4.
  EXPECT_EQ(b->getData()[0], 0);
  EXPECT_NEAR(b->getData()[12], 200, 4);
}

// Running streams, each played to a time, then given a new frame time: the
// frame on show stays, and the next one comes after the new frame time.
TEST_F(AnimTest, ChangingTheFrameTimeKeepsTheFrameOnShowEvenAfterHours) {
  // In the first row 4000 / 100 is exactly 40, so a whole new frame time of 50 is left. In the
  // second, 18000000 / 4000000 is 4.5: frame 4 is half over, and half of the new 2000000 remains.
  // There 18000000 x 256 is 4608000000, more than the 4294967295 that 32 bits hold.
  struct {
    int frames;
    uint32_t frameTime, playedFor, newFrameTime;
    int shownFrame;
    uint32_t untilNext;  // at the new frame time
  } const cases[] = {
      {50, 100, 4000, 50, 40, 50},
      // Five hours in: the elapsed time times 256 leaves 32 bits.
      {6, 4000000, 18000000, 2000000, 4, 1000000},
  };
  for (auto const& c : cases) {
    auto* stream = new qAnimStream(writeFile("t.stm", animWriter::streamBytes(countingStream(c.frames, c.frameTime))).c_str(),
                                   qApp::display, 1, 0);
    stream->run();
    passAfter(c.playedFor);
    EXPECT_EQ(stream->getCurFrame(), c.shownFrame);
    // The call returns the frame time that was in force before it. The refused 0 on the next line
    // therefore also reads back the value just set.
    EXPECT_EQ(stream->setFrameTime(int(c.newFrameTime)), int(c.frameTime));
    EXPECT_EQ(stream->setFrameTime(0), int(c.newFrameTime));  // refused: it would divide by zero
    // One millisecond short of the expected change the old frame must still be there; the pass of
    // 1 ms after it has to bring the next.
    passAfter(c.untilNext - 1);
    EXPECT_EQ(stream->getCurFrame(), c.shownFrame) << c.frameTime;
    passAfter(1);
    EXPECT_EQ(stream->getCurFrame(), c.shownFrame + 1) << c.frameTime;
    stream->stop();
    stream->release();
  }
}

namespace {

// Builds the 20 bytes that precede the picture data, with position and the two 32-bit fields zero.
// The caller appends the data, so the size declared here can disagree with what follows.
Bytes imageHead(uint16_t kind, uint16_t w, uint16_t h, bool alpha = false) {
  Bytes b;
  animWriter::put16(b, 0), animWriter::put16(b, 0), animWriter::put32(b, 0), animWriter::put32(b, 0);
  animWriter::put16(b, kind), animWriter::put16(b, alpha ? 1 : 0), animWriter::put16(b, w), animWriter::put16(b, h);
  return b;
}

// The left side is taken by value and extended, so neither operand changes and several parts can
// be chained in one expression.
Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Frames outside the format end play as failed with event 6; the stream
// cannot be started again.
TEST_F(AnimTest, BrokenFramesFailThePlayWithTheFailureEvent) {
  // A valid picture, so that the row with 33 of them fails by their number and not by their
  // content.
  Bytes good = animWriter::imageBytes(solid(0, 0, 4, 4, 0xFFFFFFFF));
  Bytes tiny = fixtures::jpeg(8, 8, 3, [](int, int, int) { return 128; });
  Bytes badSound{0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
  // Sizes miss by little where that is possible. A 4 x 4 picture of kind 25 needs 4 x 4 x 3 = 48
  // bytes and gets 47, and its alpha plane needs 16 and gets 15. The JPEG is sound but 8 x 8 under
  // a head that says 16 x 16. The last row declares a record of 40 bytes and ends after 12.
  struct {
    char const* name;
    Bytes record;
  } const cases[] = {
      {"33 images", animWriter::frameRecord(nullptr, std::vector<Bytes>(33, good))},
      {"pixel kind 7", animWriter::frameRecord(nullptr, {imageHead(7, 4, 4) + animWriter::item(Bytes(32), false)})},
      {"short pixels", animWriter::frameRecord(nullptr, {imageHead(1, 16, 16) + animWriter::item(Bytes(10), false)})},
      {"short palette", animWriter::frameRecord(nullptr, {imageHead(0, 4, 4) + animWriter::item(Bytes(500), false)})},
      {"short rows", animWriter::frameRecord(nullptr, {imageHead(25, 4, 4) + animWriter::item(Bytes(47), false)})},
      {"jpeg of another size", animWriter::frameRecord(nullptr, {imageHead(13, 16, 16) + animWriter::item(tiny, false)})},
      {"not a jpeg", animWriter::frameRecord(nullptr, {imageHead(13, 4, 4) + animWriter::item(Bytes(64, 1), false)})},
      {"short alpha", animWriter::frameRecord(nullptr, {imageHead(1, 4, 4, true) + animWriter::item(Bytes(32), false) +
                                                        Bytes(4) + animWriter::item(Bytes(15), false)})},
      {"sound kind", animWriter::frameRecord(&badSound, {})},
      {"cut short", Bytes{40, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (auto const& c : cases) {
    AnimEvents events;
    Bytes file = animWriter::streamHeader(100, 1, 0, 64, 64, 0) + c.record;
    streamRef s{new qAnimStream(writeFile("broken.stm", file).c_str(), qApp::display, 9, 0)};
    s->start();
    // Starting already decodes the first frame, so the failure shows before any step is made.
    EXPECT_EQ(s->getState(), qAnimStream::failed) << c.name;
    passAfter(0);
    EXPECT_EQ(events.events, (std::vector<AnimEvents::event>{{qSysEvent::animationFailed, 9}})) << c.name;
    s->start();
    EXPECT_EQ(s->getState(), qAnimStream::failed) << c.name;
    EXPECT_FALSE(s->frameAdvance(qAnimStream::advanceOne)) << c.name;
  }
}

// Only skipping a frame uses its record length: records whose length is 0,
// or ends inside their head, play when decoded and are read through when a
// seek or a catch-up passes them.
TEST_F(AnimTest, RecordsWithoutAUsableLengthPlayAndAreSkippedByReadingThemThrough) {
  for (uint8_t length : {0, 4}) {
    AnimEvents events;
    Bytes file = animWriter::streamHeader(100, 4, 0, 64, 64, 0);
    for (uint16_t i = 0; i < 4; ++i) {
      Bytes record = animWriter::frameRecord(nullptr, {animWriter::imageBytes(solid(uint16_t(10 * i), 0, 4, 4, 0xFFFFFFFF))});
      // The length is stored low byte first in the first four bytes. Everything behind it stays
      // valid, so the frame can still be decoded from its own contents.
      record[0] = length, record[1] = record[2] = record[3] = 0;
      file = file + record;
    }
    streamRef s{new qAnimStream(writeFile("unsized.stm", file).c_str(), qApp::display, 3, 0)};
    s->start();
    EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne)) << int(length);
    EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {0, 0}}})) << int(length);
    EXPECT_TRUE(s->seekFrame(3)) << int(length);  // reads frames 1 (buffered) and 2 through
    EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {30, 0}}})) << int(length);
    EXPECT_TRUE(s->seekFrame(1)) << int(length);  // backwards: from the first record again
    EXPECT_EQ(shown(*s.stream), (std::vector<std::pair<int, qPoint<short>>>{{0, {10, 0}}})) << int(length);
    EXPECT_NE(s->getState(), qAnimStream::failed) << int(length);
    passAfter(0);
    EXPECT_TRUE(events.events.empty()) << int(length);
  }
}

// A frame count past the records: the missing record fails when it is due.
TEST_F(AnimTest, AStreamEndingBeforeItsFrameCountFailsWhenTheMissingFrameIsDue) {
  AnimEvents events;
  Bytes file = animWriter::streamBytes(countingStream(2));
  // The low byte of the count changes from 2 to 200 while the file still holds two records.
  file[12] = 200;  // frame count
  streamRef s{new qAnimStream(writeFile("short.stm", file).c_str(), qApp::display, 5, 0)};
  s->start();
  EXPECT_TRUE(s->frameAdvance(qAnimStream::advanceOne));
  EXPECT_FALSE(s->frameAdvance(qAnimStream::advanceOne));  // showing frame 1 reads frame 2 ahead
  EXPECT_EQ(s->getState(), qAnimStream::failed);
  // Frame 150 is within the claimed 200, so it is the failed state that refuses the seek. The
  // events are checked afterwards, so this also shows that the refused seek posts no second
  // failure.
  EXPECT_FALSE(s->seekFrame(150));
  passAfter(0);
  EXPECT_EQ(events.events, (std::vector<AnimEvents::event>{{qSysEvent::animationFailed, 5}}));
}

}  // namespace anim_stream_test
