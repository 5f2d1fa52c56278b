// The sound manager and its mixer on the headless platform, which mixes
// into memory as the test drives the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app_fixture.h"
#include "qEvent.h"
#include "qSound.h"
#include "sysIFace.h"
#include "wavFixtures.h"

namespace sound_mixer_test {

using namespace qSh;
using wav::Bytes;
using wav::effect;

namespace {

// Drives the sound manager and compares the mixed 16-bit stereo frames with values worked out by
// hand. A case builds an effect or a stream, passes it to play, and moves the mixer on either by
// milliseconds with mixFor or by a number of frames with renderSound. Ends of sounds arrive as
// events, so pump has to run between the mixing and a look at ended(). The id that play returns
// links a sound to its later calls and to its end event. A case releases its own reference, while
// a sounding voice holds another.
class endListener : public qEvHandler {
 public:
  bool onSysEvent(qSysEvent const& event) override {
    if (event.getType() != qSysEvent::soundEnded) return false;
    // The event carries the sound's id in its data pointer itself, not the address of one, so it
    // goes through intptr_t before being narrowed to the 32-bit id.
    ended.push_back(int32_t(reinterpret_cast<intptr_t>(event.getData())));
    return true;
  }
  std::vector<int32_t> ended;
};

// Frames of 16-bit stereo output, as left, right pairs.
using Samples = std::vector<int16_t>;

// Flattens the pairs into the interleaved order the mixer produces, so {{7, 8}, {9, 10}} becomes
// 7, 8, 9, 10.
Samples stereo(std::vector<std::pair<int16_t, int16_t>> const& frames) {
  Samples s;
  for (auto [l, r] : frames) {
    s.push_back(l);
    s.push_back(r);
  }
  return s;
}

Samples head(Samples const& s, std::size_t frames) {
  // A frame is two samples. Output shorter than asked for is returned as it is, so a comparison
  // with the expected frames fails on length instead of reading past the end.
  return Samples(s.begin(), s.begin() + std::ptrdiff_t(std::min(s.size(), frames * 2)));
}

// Output that ends before fromFrame, or is empty, counts as silent too; a case that needs output
// to exist has to check that separately.
bool silent(Samples const& s, std::size_t fromFrame) {
  for (std::size_t i = fromFrame * 2; i < s.size(); ++i)
    if (s[i] != 0) return false;
  return true;
}

}  // namespace

class SoundMgrTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    qEvent::addHandler(listener_);
  }
  // Reads the pointer at each call, so the cases follow the new manager after
  // restartInSingleVoiceMode. It must not be used once a case has set the pointer to null.
  static qSoundMgr& mgr() { return *qApp::sound; }
  std::vector<int32_t> const& ended() { return listener_.ended; }
  // Everything the platform and the event queue hold, without blocking.
  static void pump() {
    while (qApp::sys->pumpStep(sysIFace::neverBlock)) {
    }
  }
  // Returns what the platform kept while the clock moved. End events raised on the way stay queued
  // until pump is called.
  static Samples mixFor(uint32_t milliseconds) {
    platform().advanceTime(milliseconds);
    return platform().takeSound();
  }
  // A 44,100 Hz stereo effect that plays its samples unchanged.
  static qSoundEffect* exact(Samples const& samples) { return effect(44100, 2, 16, wav::samples16(samples)); }
  qSoundStream* stream(char const* name, Bytes const& image) {
    std::filesystem::path path = userRoot() / name;
    // The stream object is a temporary, so the file is flushed and closed at the end of this
    // statement, before create opens it for reading. The caller owns the returned stream and
    // releases it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(image.data()), std::streamsize(image.size()));
    return qSoundStream::create(path.c_str());
  }
  // One second of a 44,100 Hz mono tone for streams that must keep playing.
  qSoundStream* longStream(char const* name) {
    return stream(name, wav::file(44100, 1, 16, wav::samples16(Samples(44100, 1000))));
  }
  // Starts single-voice mode as the preference does at start-up.
  static void restartInSingleVoiceMode() {
    // The old manager goes first, and the setting has to be in the profile before create runs,
    // because the new manager's mode depends on it.
    delete qApp::sound;
    qApp::app->setProfileInt("qshell", "dsound", 0);
    qApp::sound = qSoundMgr::create();
  }

 private:
  endListener listener_;
};

TEST_F(SoundMgrTest, TheHeadlessOutputMixesSeveralStereoVoices) {
  EXPECT_EQ(mgr().soundCaps(), 15);
  EXPECT_TRUE(app().doSoundsMix());
  EXPECT_TRUE(app().getAppFlags() & qApp::afSoundDevice);
  EXPECT_TRUE(mgr().setup());
  EXPECT_EQ(mgr().getAppPrefs(), 0x802A);
}

TEST_F(SoundMgrTest, IdsStartAtOneAndARefusedPlayStillUsesOne) {
  // The counter is the process's: earlier tests in the same run used ids.
  // Back where a fresh process starts it, whatever ran before.
  qSoundMgr::nxtSndId = 0;
  qSoundEffect* good = exact({1, 1});
  qSoundEffect* twelveBits = effect(8000, 1, 12, {1, 2, 3});
  // The refused play returns 0 but still takes id 1, which is why the next sound gets 2.
  EXPECT_EQ(mgr().play(twelveBits, false, false), 0);
  EXPECT_EQ(mgr().play(good, false, false), 2);
  mgr().disableSound(true);
  EXPECT_TRUE(mgr().soundDisabled());
  EXPECT_EQ(mgr().play(good, false, false), 0);
  mgr().disableSound(false);
  EXPECT_EQ(mgr().play(good, false, false), 3);  // a disabled play never reached the output
  EXPECT_EQ(mgr().play(nullptr, false, false), 0);
  good->release();
  twelveBits->release();
}

// A program that keeps the sound switch as a preference hears of each
// change, once, and of nothing when the switch stays as it was.
TEST_F(SoundMgrTest, ChangingTheSwitchPostsItsEventOnce) {
  class switchListener : public qEvHandler {
   public:
    bool onSysEvent(qSysEvent const& event) override {
      if (event.getType() == qSysEvent::soundDisabledChanged) ++heard;
      return false;
    }
    int heard = 0;
  } listener;
  // The listener lives in this function's frame, so it has to be taken out of the handlers again
  // before the function returns.
  qEvent::addHandler(listener);
  struct Step {
    bool off;
    int heard;  // the events heard so far
  };
  // The first step switches sound on when it is on already, and the third and fifth repeat the
  // step before them; none of these three may raise the count.
  for (Step step : {Step{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}}) {
    mgr().disableSound(step.off);
    pump();
    EXPECT_EQ(listener.heard, step.heard) << "after disableSound(" << step.off << ")";
  }
  qEvent::remHandler(listener, false);
}

TEST_F(SoundMgrTest, AnEffectAtTheOutputRatePlaysSampleForSampleAndEndsWithItsEvent) {
  Samples samples;
  // 441 frames are 10 ms at 44,100 Hz. The left side climbs from -15000 to 15800 and the right
  // falls from 0 to -22000, so swapped sides or a shift by one frame would show, and neither
  // leaves the 16-bit range.
  for (int i = 0; i < 441; ++i) {  // ten milliseconds
    samples.push_back(int16_t(i * 70 - 15000));
    samples.push_back(int16_t(-i * 50));
  }
  qSoundEffect* sound = exact(samples);
  int32_t id = mgr().play(sound, false, false);
  sound->release();  // the playing voice holds its own reference
  ASSERT_NE(id, 0);
  EXPECT_TRUE(mgr().isPlaying(id));

  Samples out = mixFor(10);
  // The whole output is compared, not just its head: ten milliseconds must give exactly 441
  // frames, with nothing before or after the effect.
  EXPECT_EQ(out, samples);
  pump();
  EXPECT_EQ(ended(), std::vector<int32_t>{id});
  EXPECT_FALSE(mgr().isPlaying(id));
  EXPECT_TRUE(silent(mixFor(5), 0));
}

// An output told to keep nothing still plays its sounds as the clock
// moves: the effect ends with its event after its ten milliseconds, as a
// kept one does, nothing mixed is kept, and keeping again starts with the
// next step's sound.
TEST_F(SoundMgrTest, AnOutputThatKeepsNothingStillPlaysItsSoundsToTheirEnd) {
  mixFor(1);  // something kept before, dropped when keeping stops
  platform().keepMixedSound(false);
  qSoundEffect* sound = exact(Samples(441 * 2, 1200));
  int32_t id = mgr().play(sound, false, false);
  // Nine of the ten milliseconds have passed, so the sound must still be playing although no
  // output is handed back; the next millisecond ends it.
  EXPECT_TRUE(mixFor(9).empty());
  pump();
  EXPECT_TRUE(mgr().isPlaying(id));
  EXPECT_TRUE(mixFor(1).empty());
  pump();
  EXPECT_EQ(ended(), std::vector<int32_t>{id});

  platform().keepMixedSound(true);
  int32_t again = mgr().play(sound, false, false);
  sound->release();
  EXPECT_EQ(head(mixFor(2), 2), stereo({{1200, 1200}, {1200, 1200}}));
  EXPECT_TRUE(mgr().isPlaying(again));
}

TEST_F(SoundMgrTest, FormatsAndRatesAreConvertedWithInterpolation) {
  struct Case {
    char const* name;
    qSoundEffect* sound;
    int32_t rate;  // play parameter
    Samples expected;
  };
  // At half the output rate a value midway between neighbours is put in, such as 500 between 0 and
  // 1000, and the last sample is held because nothing follows it. Eight-bit samples become (value
  // - 128) x 256, so 255 gives 32512 and 0 gives -32768. A rate of 0 in the parameters leaves the
  // effect's own rate, while 44100 makes the 22050 Hz samples come out one for one.
  Case const cases[] = {
      {"22050 mono 16 bits", effect(22050, 1, 16, wav::samples16({0, 1000, 2000})), 0,
       stereo({{0, 0}, {500, 500}, {1000, 1000}, {1500, 1500}, {2000, 2000}, {2000, 2000}})},
      {"8 bits", effect(44100, 2, 8, {128, 255, 0, 129}), 0, stereo({{0, 32512}, {-32768, 256}})},
      {"played at twice the rate", effect(22050, 1, 16, wav::samples16({10, 20, 30, 40})), 44100,
       stereo({{10, 10}, {20, 20}, {30, 30}, {40, 40}})},
  };
  for (Case const& c : cases) {
    qSndPlayParms parms;
    parms.rate = c.rate;
    int32_t id = mgr().play(c.sound, false, false, parms);
    c.sound->release();
    // Ten frames are more than the longest case needs, so each effect ends within this one call
    // and the rest must be silence.
    Samples out = platform().renderSound(10);
    EXPECT_EQ(head(out, c.expected.size() / 2), c.expected) << c.name;
    EXPECT_TRUE(silent(out, c.expected.size() / 2)) << c.name;
    EXPECT_FALSE(mgr().isPlaying(id)) << c.name;
  }
}

TEST_F(SoundMgrTest, VolumeAndPanFollowTheDecibelLaw) {
  // Hundredths of a decibel: 1000 x log2(volume / 255), and pan x 10000 / 127
  // off the far side.
  auto expected = [](int volume, int pan, bool left) {
    // The logarithm of 0 is minus infinity, which has no int value, so volume 0 is answered before
    // the formula.
    if (volume == 0) return 0;
    int db = int(1000.0 * std::log2(volume / 255.0));
    int panDb = pan * 10000 / 127;
    // Pan weakens only the side it moves away from. Volume 200 with pan 64 gives -350 for the
    // volume and 5039 for the pan: the left side falls to -5389, about 20 of 10000, and the right
    // stays at -350, about 6683.
    int side = left ? db - std::max(panDb, 0) : db + std::min(panDb, 0);
    // From -10000 down a side is fully off. Pan -128 gives -10078, just past that limit, so the
    // right side must be 0 as it is for -127.
    if (side <= -10000) return 0;
    return int(10000 * std::pow(10.0, side / 2000.0));
  };
  struct Case {
    uint8_t volume;
    int8_t pan;
  };
  for (Case c : {Case{255, 0}, Case{0, 0}, Case{128, 0}, Case{255, 127}, Case{255, -127}, Case{200, 64}, Case{255, -128}}) {
    qSoundEffect* sound = exact({10000, 10000});
    qSndPlayParms parms;
    parms.volume = c.volume;
    parms.pan = c.pan;
    mgr().play(sound, false, false, parms);
    sound->release();
    Samples out = platform().renderSound(1);
    // The tolerance of 1 leaves room for a different rounding in the mixer.
    EXPECT_NEAR(out[0], expected(c.volume, c.pan, true), 1) << int(c.volume) << " " << int(c.pan);
    EXPECT_NEAR(out[1], expected(c.volume, c.pan, false), 1) << int(c.volume) << " " << int(c.pan);
  }
}

TEST_F(SoundMgrTest, ParametersChangeWhilePlayingAndTheSumIsClipped) {
  qSoundEffect* loud = exact(Samples(200, 30000));
  int32_t first = mgr().play(loud, false, false);
  mgr().play(loud, false, false);
  // Two voices of 30000 add up to 60000, which must stop at 32767 and not wrap to a negative
  // sample.
  EXPECT_EQ(head(platform().renderSound(2), 1), stereo({{32767, 32767}}));
  qSndPlayParms quiet;
  quiet.volume = 0;
  // Muting the first voice by its id leaves the second alone at 30000, so the change reaches one
  // voice and not the shared effect.
  mgr().setParms(first, quiet);
  EXPECT_EQ(head(platform().renderSound(1), 1), stereo({{30000, 30000}}));
  loud->release();
}

TEST_F(SoundMgrTest, ALoopingEffectWrapsWithoutAGap) {
  qSoundEffect* sound = exact({1, -1, 2, -2, 3, -3});
  int32_t id = mgr().play(sound, true, false);
  sound->release();
  // Seven frames take the three-frame effect round twice and one frame into a third pass, so both
  // joins are inside the compared output.
  EXPECT_EQ(platform().renderSound(7), stereo({{1, -1}, {2, -2}, {3, -3}, {1, -1}, {2, -2}, {3, -3}, {1, -1}}));
  EXPECT_TRUE(mgr().isPlaying(id));
}

TEST_F(SoundMgrTest, AStreamPlaysFromTheFileAndAnotherStreamReplacesItUnlessToldNotTo) {
  qSoundStream* first = longStream("first.wav");
  qSoundStream* second = stream("second.wav", wav::file(44100, 2, 16, wav::samples16({7, 8, 9, 10})));
  ASSERT_TRUE(first && second);
  int32_t firstId = mgr().play(first, true, false);
  EXPECT_EQ(mgr().currentStreamId(), firstId);
  EXPECT_EQ(head(mixFor(1), 2), stereo({{1000, 1000}, {1000, 1000}}));

  // With the third argument true, play gives way to the stream already running and returns 0. This
  // refusal comes before an id is taken, unlike that of a sample format the output cannot play.
  EXPECT_EQ(mgr().play(second, false, true), 0);
  EXPECT_EQ(mgr().currentStreamId(), firstId);
  EXPECT_TRUE(mgr().isPlaying(firstId));

  int32_t secondId = mgr().play(second, false, false);
  EXPECT_EQ(secondId, firstId + 1);  // the refusal used no id
  EXPECT_EQ(mgr().currentStreamId(), secondId);
  EXPECT_FALSE(mgr().isPlaying(firstId));
  // The stream has two frames, so from the third on the output is zero; nothing of the replaced
  // stream's 1000 may remain.
  EXPECT_EQ(head(mixFor(1), 3), stereo({{7, 8}, {9, 10}, {0, 0}}));
  pump();
  EXPECT_EQ(ended(), std::vector<int32_t>{secondId});  // a stopped sound posts nothing
  EXPECT_EQ(mgr().currentStreamId(), 0);
  first->release();
  second->release();
}

TEST_F(SoundMgrTest, EffectsPlayAlongsideAStream) {
  qSoundStream* music = longStream("music.wav");
  qSoundEffect* click = exact({5, 5});
  int32_t musicId = mgr().play(music, false, false);
  int32_t clickId = mgr().play(click, false, true);
  EXPECT_NE(clickId, 0);
  // The one-frame click adds 5 to the music's 1000 in the first frame only. The click was accepted
  // with the third argument true, because a running stream does not stand in an effect's way here.
  EXPECT_EQ(head(platform().renderSound(2), 2), stereo({{1005, 1005}, {1000, 1000}}));
  EXPECT_TRUE(mgr().isPlaying(musicId));
  music->release();
  click->release();
}

TEST_F(SoundMgrTest, OnlySoundsThatWereNotPausedReportTheirEnd) {
  qSoundEffect* sound = exact(Samples(2 * 44, 100));  // one millisecond
  int32_t kept = mgr().play(sound, false, false);
  int32_t paused = mgr().play(sound, false, false);
  // Paused before anything was mixed, so this voice still has its whole millisecond left when it
  // is resumed.
  mgr().pause(paused, true);
  EXPECT_FALSE(mgr().isPlaying(paused));
  mixFor(5);
  pump();
  EXPECT_EQ(ended(), std::vector<int32_t>{kept});
  // The paused voice still exists but does not count as playing.
  EXPECT_TRUE(mgr().anyPlaying() == false);

  mgr().pause(paused, false);
  EXPECT_TRUE(mgr().isPlaying(paused));
  Samples out = mixFor(5);
  EXPECT_EQ(head(out, 1), stereo({{100, 100}}));
  pump();
  EXPECT_EQ(ended(), (std::vector<int32_t>{kept, paused}));
  sound->release();
}

TEST_F(SoundMgrTest, PausingAStreamMakesRoomAndResumingItPausesTheOther) {
  qSoundStream* a = longStream("a.wav");
  qSoundStream* b = longStream("b.wav");
  int32_t aId = mgr().play(a, true, false);
  mgr().pause(aId, true);
  EXPECT_EQ(mgr().currentStreamId(), 0);
  // The third argument would make play refuse if a stream were running; the paused one does not
  // count, so b gets an id.
  int32_t bId = mgr().play(b, true, true);
  ASSERT_NE(bId, 0);
  // Only one stream can be current, so resuming a takes the place from b, which stops playing
  // without a call of its own.
  mgr().pause(aId, false);
  EXPECT_EQ(mgr().currentStreamId(), aId);
  EXPECT_FALSE(mgr().isPlaying(bId));
  EXPECT_TRUE(mgr().isPlaying(aId));
  a->release();
  b->release();
}

TEST_F(SoundMgrTest, ALoopingStreamWithoutSamplesStops) {
  qSoundStream* empty = stream("empty.wav", wav::file(22050, 2, 16, {}));
  ASSERT_NE(empty, nullptr);
  // Going back to the start brings no samples either, so a loop that waited for some would never
  // finish. The voice has to end and report it, even though looping was asked for.
  int32_t id = mgr().play(empty, true, false);
  ASSERT_NE(id, 0);
  mixFor(1);
  pump();
  EXPECT_EQ(ended(), std::vector<int32_t>{id});
  empty->release();
}

TEST_F(SoundMgrTest, SingleVoiceModePlaysOneSoundAtATime) {
  restartInSingleVoiceMode();
  EXPECT_EQ(mgr().soundCaps(), 13);
  EXPECT_TRUE(app().getAppFlags() & qApp::afNoAcceleration);
  qSoundEffect* first = exact(Samples(200, 11));
  qSoundEffect* second = exact(Samples(200, 22));
  int32_t firstId = mgr().play(first, false, false);
  // In this mode the refusal applies between effects as well, which would otherwise be mixed
  // together.
  EXPECT_EQ(mgr().play(second, false, true), 0);
  EXPECT_TRUE(mgr().isPlaying(firstId));
  int32_t secondId = mgr().play(second, false, false);
  EXPECT_FALSE(mgr().isPlaying(firstId));
  // The output is 22 and not 33, the sum of both, so the first effect is really gone from the mix.
  EXPECT_EQ(head(platform().renderSound(1), 1), stereo({{22, 22}}));
  EXPECT_TRUE(mgr().isPlaying(secondId));
  first->release();
  second->release();
}

TEST_F(SoundMgrTest, DeletingTheManagerWhilePlayingLetsGoOfEverySound) {
  qSoundStream* music = longStream("music.wav");
  qSoundEffect* click = exact(Samples(2000, 3));
  mgr().play(music, true, false);
  mgr().play(click, true, false);
  mixFor(3);
  // One reference is the case's own and one belongs to the playing voice; deleting the manager
  // must give back only the voice's.
  EXPECT_EQ(music->refCount(), 2);
  delete qApp::sound;
  qApp::sound = nullptr;
  EXPECT_EQ(music->refCount(), 1);
  EXPECT_EQ(click->refCount(), 1);
  EXPECT_TRUE(platform().renderSound(4).empty());  // no output any more
  pump();
  // Sounds cut off by the manager's deletion post no end event, like a stream that was replaced.
  EXPECT_TRUE(ended().empty());
  music->release();
  click->release();
}

}  // namespace sound_mixer_test
