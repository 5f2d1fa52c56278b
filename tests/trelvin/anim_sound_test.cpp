// What animations and sequences ask of the sound manager, seen through a
// manager of the test's own that records every call.

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "qAnimStream2.h"
#include "qError.h"
#include "qFile.h"
#include "qMemory.h"
#include "qSeqSoundSteps.h"
#include "qSeqSteps.h"
#include "qSequence.h"
#include "qSound.h"

namespace anim_sound_test {

using namespace qSh;

namespace {

// Plays everything and reports every sound as playing until stopped, as
// an output that never tells the end would.
class recordingSoundMgr : public qSoundMgr {
 public:
  recordingSoundMgr() { setCaps(scOutput | scSeveral | scWorking | scStereo); }
  bool internalPlay(qSoundObj* sound, bool loop, int32_t id, qSndPlayParms const&) override {
    played.push_back({id, sound->getDuration(), loop});
    playing.push_back(id);
    return true;
  }
  bool isPlaying(int32_t id) override { return std::find(playing.begin(), playing.end(), id) != playing.end(); }
  void stop(int32_t id) override {
    std::erase(playing, id);
    stopped.push_back(id);
  }
  void pause(int32_t, bool) override {}
  void setParms(int32_t, qSndPlayParms const&) override {}
  bool anyPlaying() override { return !playing.empty(); }
  void stopAll() override { playing.clear(); }
  int32_t currentStreamId() override { return 0; }
  bool setup() override { return true; }

  struct play {
    int32_t id;
    uint32_t duration;
    bool loop;
  };
  std::vector<play> played;
  std::vector<int32_t> playing, stopped;
  std::vector<uint32_t> durations() const {
    std::vector<uint32_t> out;
    for (play const& p : played) out.push_back(p.duration);
    return out;
  }
};

class AnimSoundTest : public AnimTest {
 public:
  void SetUp() override {
    AnimTest::SetUp();
    saved_ = std::exchange(qApp::sound, &sounds);
  }
  void TearDown() override {
    qSequence::stopAll();
    qApp::sound = saved_;
    AnimTest::TearDown();
  }
  recordingSoundMgr sounds;

 private:
  qSoundMgr* saved_ = nullptr;
};

// A stream whose frame i starts a sound of (i + 1) x 10 ms.
animWriter::stream soundStream(int frames) {
  animWriter::stream s = AnimTest::countingStream(frames);
  for (int i = 0; i < frames; ++i) s.frames[size_t(i)].effect = animWriter::sound{animWriter::wav, false, AnimTest::wav(10 * uint32_t(i + 1))};
  return s;
}

}  // namespace

TEST_F(AnimSoundTest, SoundsOfFramesSkippedForwardsArePlayedAndThoseSkippedBackwardsAreNot) {
  auto* s = new qAnimStream(writeFile("s.stm", animWriter::streamBytes(soundStream(8))).c_str(), qApp::display, 1, 0);
  s->start();
  s->frameAdvance(qAnimStream::advanceOne);
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{10}));
  s->seekFrame(4);  // frame 1 (decoded ahead), 2 and 3 skipped, 4 shown
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{10, 20, 30, 40, 50}));
  s->seekFrame(1);  // rewinding: only the frame shown
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{10, 20, 30, 40, 50, 20}));
  s->run();
  platform().advanceTime(400);  // catching up from frame 1 to frame 4 by the clock
  s->frameAdvance(qAnimStream::advanceToClock);
  EXPECT_EQ(s->getCurFrame(), 4);
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{10, 20, 30, 40, 50, 20, 10, 20, 30, 40, 50}));
  s->setSoundEnabled(false);  // stops every sound it started
  EXPECT_TRUE(sounds.playing.empty());
  s->stop();
  s->release();
}

TEST_F(AnimSoundTest, AFrameSoundWhoseDataChunkClaimsMoreThanItsItemHoldsPlaysWhatItHas) {
  animWriter::stream s = countingStream(1);
  animWriter::Bytes cut = wav(50);  // 400 samples of 8000 Hz mono 16-bit
  cut.erase(cut.end() - 400, cut.end());  // the data chunk still declares 800 bytes
  s.frames[0].effect = animWriter::sound{animWriter::wav, false, cut};
  auto* stream = new qAnimStream(writeFile("cut.stm", animWriter::streamBytes(s)).c_str(), qApp::display, 1, 0);
  stream->start();
  EXPECT_NE(stream->getState(), qAnimStream::failed);
  EXPECT_TRUE(stream->frameAdvance(qAnimStream::advanceOne));
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{25}));
  stream->release();
}

TEST_F(AnimSoundTest, GlobalSoundsLoadWithTheStreamAndASoundOfThreeSecondsStaysInAQsaAnimation) {
  animWriter::stream withGlobals = countingStream(1);
  withGlobals.globals = {{animWriter::wav, true, wav(100)}, {animWriter::wav, false, wav(200)}};
  auto* s = new qAnimStream(writeFile("g.stm", animWriter::streamBytes(withGlobals)).c_str(), qApp::display, 1, 0);
  s->release();

  // 1 picture, 2 a sound of 3 s, 3 a sound of 1 s.
  animWriter::qsaFrame f0, f1, f2, f3;
  f0.next = 1, f0.soundEntry = 2, f0.objects = {{1, 0, 0}};
  f1.next = 2, f1.soundEntry = 3, f1.objects = {{1, 0, 0}};
  f2.next = 3, f2.objects = {{1, 0, 0}};
  f3.objects = {{1, 0, 0}};
  animWriter::qsaControl c;
  c.objects = 1, c.width = 20, c.height = 20, c.frames = {f0, f1, f2, f3};
  std::string path = writeQsa(*this, "q.sui", c, {{qsaEntry::picture, 0xFFFFFFFF}, {qsaEntry::sound, 3000}, {qsaEntry::sound, 1000}});
  auto* q = new qAnimStream2(path.c_str(), qApp::display, 2, 0, false);
  q->start();
  for (int i = 0; i < 3; ++i) q->frameAdvance(qAnimStream::advanceOne);
  EXPECT_EQ(sounds.durations(), (std::vector<uint32_t>{3000, 1000}));
  EXPECT_TRUE(sounds.played[0].loop);  // frame 0 is the loop start
  EXPECT_TRUE(q->isEntryLoaded(2));
  EXPECT_FALSE(q->isEntryLoaded(3));
  q->stop();
  EXPECT_TRUE(sounds.playing.empty());
  q->release();
}

TEST_F(AnimSoundTest, SoundStepsCompleteWhenTheSoundCannotStartOrItsLengthHasPassed) {
  animWriter::Bytes w = wav(1000);
  qIMemFile image(w.data(), w.size(), false);
  int32_t rate;
  int16_t channels, bits;
  uint32_t length = qSoundObj::internalParseWav(image, rate, channels, bits);
  auto* data = static_cast<uint8_t*>(qMemory::malloc(length));
  auto* second = new qSoundEffect(rate, channels, bits, data, length);

  auto* seq = new qSequence;
  seq->append(new qStepSoundEx(second, false, false, nullptr, "ex"));
  seq->append(new qStepSound(second, true, false, nullptr, "looping"));
  seq->run(nullptr);
  EXPECT_EQ(sounds.played.size(), 2u);
  passAfter(1099);
  EXPECT_FALSE(seq->isStepComplete("ex"));  // the manager never reports the end
  passAfter(1);
  EXPECT_TRUE(seq->isStepComplete("ex"));
  EXPECT_FALSE(seq->isStepComplete("looping"));
  seq->hurry();  // stops its sounds
  EXPECT_TRUE(sounds.playing.empty());

  sounds.disableSound(true);  // a sound that does not start completes at once
  auto* quiet = new qSequence;
  quiet->append(new qStepSound(second, false, false, nullptr, "quiet"));
  quiet->append(new qStepDelay(500, "after"));
  quiet->run(nullptr);
  EXPECT_TRUE(quiet->isStepComplete("quiet"));
  EXPECT_FALSE(quiet->isStepComplete("after"));
  second->release();
  EXPECT_THROW(qStepSound("missing.wav", false, false, nullptr, nullptr), qError);
}

}  // namespace anim_sound_test
