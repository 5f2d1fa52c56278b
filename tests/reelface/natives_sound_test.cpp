// The sound, animation stream and movie natives called from a script on the
// headless display and mixer: archive sounds played, waited for and
// stopped, WAV streams, head-body-tail sequences, animation streams by key
// with sounds cued to their frames, and the movie natives without a player.

#include <cstdio>

#include "anim_fixture.h"
#include "animWriter.h"
#include "machineNativeTest.h"
#include "nativesSound.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qFileSystem.h"
#include "qSequence.h"
#include "qSound.h"
#include "qSuitCase.h"

using namespace reelfaceNS;
using machinenatives::kScratch;

namespace {

class SoundNatives : public machinenatives::MachineNativeTest {
 protected:
  void SetUp() override {
    MachineNativeTest::SetUp();
    app().addSearchDirectory(qSh::qDir(userRoot().c_str()));
    // The script's machine folder: the streams it names by file lie there.
    script.runtime.setFileFolders({userRoot().string()});
    script.runtime.setFileOwner("n1001");
    // Archive 5: sounds of 100, 250 and 40 ms, then a cue text.
    addItems(5, {{AnimTest::wav(100), qSh::tocEntry::sound},
                 {AnimTest::wav(250), qSh::tocEntry::sound},
                 {AnimTest::wav(40), qSh::tocEntry::sound},
                 {cueItem("0000 1 10 2 11 2 99999\n2 3 4 99999"), qSh::tocEntry::data}});
  }
  struct Item {
    animWriter::Bytes bytes;
    qSh::tocEntry::scObjType type;
  };
  static animWriter::Bytes cueItem(std::string const& text) { return animWriter::Bytes(text.begin(), text.end()); }
  void addItems(int id, std::vector<Item> const& items) {
    std::string path = (userRoot() / ("items" + std::to_string(id) + ".sui")).string();
    {
      qSh::qSuitCasePacker packer(path.c_str());
      for (Item const& item : items) packer.add(item.bytes.data(), uint32_t(item.bytes.size()), item.type);
      packer.commit();
    }
    client.archives[id] = new qSh::qSuitCase(path.c_str());
  }
  void writeFile(std::string const& name, animWriter::Bytes const& bytes) {
    FILE* f = std::fopen((userRoot() / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static qSh::qSoundMgr& mixer() { return *qSh::qApp::sound; }
};

struct Row {
  char const* what;
  uint32_t native;
  std::vector<int32_t> words;
  bool plays;
};

TEST_F(SoundNatives, ArchiveSoundsPlayWhenTheGameSoundsAreOn) {
  ASSERT_TRUE(mixer().soundCaps() & qSh::qSoundMgr::scOutput);
  for (Row const& row : std::vector<Row>{
           {"two words play nothing", 88, {0, 5}, false},
           {"three words play", 88, {0, 5, 1}, true},
           {"looping, at half volume", 88, {0, 5, 0, 1, 0, 128}, true},
           {"an item that is no sound", 88, {0, 5, 3}, false},
           {"an archive that does not open", 88, {0, 9, 0}, false},
           {"a negative archive id", 88, {0, -5, 0}, false},
       }) {
    int32_t id = value(row.native, row.words);
    EXPECT_EQ(id != 0, row.plays) << row.what;
    if (row.plays) { EXPECT_EQ(value(219, {id}), 1) << row.what; }
  }
  int32_t id = value(88, {0, 5, 0});
  EXPECT_EQ(value(219, {id}), 1);
  value(137, {id});
  EXPECT_EQ(value(219, {id}), 0);
  value(137, {0});  // 0 names no sound
  id = value(88, {0, 5, 1, 1});
  value(224, {id, 999, 0x180, 11025});  // volume clamped, pan from the low byte
  value(224, {id + 50, 10, 0, 0});      // a sound that does not play: nothing
  EXPECT_EQ(value(219, {id}), 1);
  value(88, {1, 5});  // stop-all flag with two words: stops, plays nothing
  EXPECT_EQ(value(219, {id}), 0);
  EXPECT_FALSE(mixer().anyPlaying());
  value(88, {0, 5, 1, 1});
  value(89, {});
  EXPECT_FALSE(mixer().anyPlaying());

  // Native 4: the length in ms; an item that does not load leaves word 63.
  EXPECT_EQ(value(4, {5, 1}), 250);
  EXPECT_EQ(value(4, {5, 7}), 2);
  EXPECT_EQ(value(4, {77, 0}), 2);

  // Native 35 takes its words from the array.
  poke(kScratch, {0, 5, 2, 0, 0});
  EXPECT_EQ(value(35, {5, int32_t(kScratch)}), 2);
  EXPECT_TRUE(mixer().anyPlaying());
  poke(kScratch, {1});
  value(35, {1, int32_t(kScratch)});
  EXPECT_FALSE(mixer().anyPlaying());

  // With the game sounds off nothing plays.
  client.soundBits = 3;
  EXPECT_EQ(value(88, {0, 5, 0}), 0);
  poke(kScratch, {0, 5, 2});
  value(35, {3, int32_t(kScratch)});
  EXPECT_FALSE(mixer().anyPlaying());
}

TEST_F(SoundNatives, AWaitFactorSuspendsTheRunForTheSoundsLength) {
  EXPECT_EQ(call(88, {0, 5, 1, 0, 2}), kExecSuspended);
  ASSERT_EQ(timers.started.size(), 1u);
  EXPECT_EQ(timers.started[0].second, 500u);  // twice 250 ms
  EXPECT_EQ(result(), 0);
  EXPECT_TRUE(mixer().anyPlaying());
  timers.fireLast();
  EXPECT_EQ(script.runtime.runCount(), 0u);
  EXPECT_EQ(result(), 0);
  // From the array, too.
  poke(kScratch, {0, 5, 0, 0, 3});
  EXPECT_EQ(call(35, {5, int32_t(kScratch)}), kExecSuspended);
  EXPECT_EQ(timers.started.back().second, 300u);
  timers.fireLast();
}

TEST_F(SoundNatives, WavStreamsAreNamedInTheMachinesFolder) {
  writeFile("n1001music.wav", AnimTest::wav(300));
  writeFile("n1001noise.bin", {1, 2, 3, 4, 5, 6, 7, 8});
  pokeText(kScratch, "n1001music.wav");
  int32_t stream = value(120, {int32_t(kScratch)});
  ASSERT_NE(stream, 0);
  int32_t id = value(121, {stream, 1});
  EXPECT_NE(id, 0);
  EXPECT_EQ(value(219, {id}), 1);
  client.soundBits = 3;
  EXPECT_EQ(value(121, {stream, 0}), 0);
  client.soundBits = 7;
  value(122, {stream});
  EXPECT_EQ(value(121, {stream, 0}), 0);  // gone
  for (char const* refused : {"n1001noise.bin", "n1001missing.wav", "../n1001music.wav", "/etc/passwd"}) {
    pokeText(kScratch, refused);
    EXPECT_EQ(value(120, {int32_t(kScratch)}), 0) << refused;
  }
  EXPECT_TRUE(script.traced("refused a path outside the machine's folder")) << script.allTraces();
  // A name that does not end inside the script's memory ends the run.
  int32_t past = 256 + 384 * 4;
  poke(past - 4, {0x41414141});
  EXPECT_EQ(call(120, {past - 4}), kExecFailed);
  EXPECT_TRUE(script.traced("does not end inside")) << script.allTraces();
}

TEST_F(SoundNatives, SequencesPlayAHeadARepeatedBodyAndATail) {
  EXPECT_EQ(value(151, {9, 0, 1, 2}), 0);  // no such archive
  int32_t record = value(151, {0x10005, 0, 1, 2});
  ASSERT_NE(record, 0);
  value(153, {record});  // before the start: nothing
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
  value(152, {record});
  EXPECT_EQ(qSh::qSequence::numSequences(), 1);
  value(152, {record});  // runs already
  EXPECT_EQ(qSh::qSequence::numSequences(), 1);
  // Head (100 ms), then the body repeats until the loop is ended.
  for (int i = 0; i < 100; ++i) passAfter(20);
  EXPECT_EQ(qSh::qSequence::numSequences(), 1);
  value(153, {record});
  for (int i = 0; i < 60 && qSh::qSequence::numSequences() > 0; ++i) passAfter(20);
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
  value(152, {record});  // the record plays again
  EXPECT_EQ(qSh::qSequence::numSequences(), 1);
  value(154, {record});  // stops it and frees the record
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
  value(152, {record});
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
  // Only a body, only a tail.
  int32_t body = value(151, {5, -1, 2, -1});
  value(152, {body});
  value(153, {body});
  for (int i = 0; i < 20; ++i) passAfter(20);
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
  value(154, {body});
  value(154, {0});
  // A stop of every sequence leaves the record usable.
  int32_t again = value(151, {5, 0, 1, 2});
  value(152, {again});
  qSh::qSequence::stopAll();
  value(153, {again});
  value(152, {again});
  EXPECT_EQ(qSh::qSequence::numSequences(), 1);
  value(154, {again});
  EXPECT_EQ(qSh::qSequence::numSequences(), 0);
}

TEST_F(SoundNatives, AnimationStreamsByKey) {
  writeFile("n1001wins.qas", animWriter::streamBytes(AnimTest::countingStream(5)));
  pokeText(kScratch, "n1001wins.qas");
  int32_t stream = value(93, {int32_t(kScratch), 4000, 300, 0});
  ASSERT_NE(stream, 0);
  EXPECT_EQ(value(93, {int32_t(kScratch), 4000, 300, 0}), 0);  // the key is taken
  EXPECT_EQ(value(208, {4000}), stream);
  EXPECT_EQ(value(208, {4001}), 0);
  EXPECT_EQ(value(99, {stream}), 5);
  auto* layer = nativeRegistries().handles.find<qSh::qAnimStream2>(HandleKind::AnimStream, uint32_t(stream));
  ASSERT_NE(layer, nullptr);
  value(95, {stream});
  EXPECT_EQ(value(98, {stream, 0}), 1);
  EXPECT_EQ(value(100, {stream}), layer->getCurFrame());
  value(135, {stream, 3});
  EXPECT_EQ(value(100, {stream}), 3);
  value(97, {stream, 1, 5, -3});
  qSh::qPoint<short> at = layer->getPosition();
  value(192, {stream, 1, 1, 1});
  EXPECT_EQ(layer->getPosition(), qSh::qPoint<short>(short(at.x() + 1), short(at.y() + 1)));
  client.letter = '6';  // 640x480 art on the 800x600 display: 80, 60 more
  value(97, {stream, 0, 10, 20});
  EXPECT_EQ(layer->getPosition(), qSh::qPoint<short>(90, 80));
  value(221, {stream, 50});
  EXPECT_EQ(layer->getScaleFactor(), 50);
  EXPECT_EQ(value(147, {stream}), -1);  // no grid position: (-1, -1)
  value(136, {stream});
  value(96, {stream});
  for (int i = 0; i < 10; ++i) passAfter(100);

  // Handle 0, forged handles and handles of another kind do nothing.
  for (uint32_t native : {95u, 96u, 131u, 135u, 136u, 146u, 149u, 221u, 97u, 94u})
    EXPECT_EQ(value(native, {stream + 1000, 1, 1}), 3) << native;  // no result
  for (uint32_t native : {98u, 99u, 100u, 147u}) EXPECT_EQ(value(native, {stream + 1000, 1, 1}), 0) << native;
  EXPECT_EQ(value(99, {stream}), 5);
  EXPECT_EQ(value(99, {0}), 0);

  value(94, {stream});
  EXPECT_EQ(value(208, {4000}), 0);
  EXPECT_EQ(value(99, {stream}), 0);
  // The key is free again; a stream that does not open returns 0.
  EXPECT_NE(value(93, {int32_t(kScratch), 4000, 300, 1}), 0);
  pokeText(kScratch, "n1001missing.qas");
  EXPECT_EQ(value(93, {int32_t(kScratch), 4001, 300, 0}), 0);
  pokeText(kScratch, "../n1001wins.qas");
  EXPECT_EQ(value(93, {int32_t(kScratch), 4001, 300, 0}), 0);
  // With the game sounds off the stream's sounds are off.
  client.soundBits = 3;
  pokeText(kScratch, "n1001wins.qas");
  int32_t quiet = value(93, {int32_t(kScratch), 4002, 300, 0});
  ASSERT_NE(quiet, 0);
  EXPECT_FALSE(nativeRegistries().handles.find<qSh::qAnimStream2>(HandleKind::AnimStream, uint32_t(quiet))->isSoundEnabled());
  // A machine set-up closes every stream.
  releaseScriptAnimStreams();
  EXPECT_EQ(value(208, {4002}), 0);
}

TEST_F(SoundNatives, FrameSoundsAreCuedFromTheArchivesLastItem) {
  FrameSoundCues cues = parseFrameSoundCues("5 10 2 11 2 99999");
  ASSERT_EQ(cues.size(), 1u);
  ASSERT_EQ(cues[2].size(), 2u);
  EXPECT_EQ(cues[2][0].column, 10);
  EXPECT_EQ(cues[2][1].column, 11);
  EXPECT_EQ(cues[2][1].soundId, 5);
  EXPECT_TRUE(parseFrameSoundCues("99999 1 2 3").empty());
  EXPECT_EQ(parseFrameSoundCues("1 2 40000 4 5 99999").size(), 0u);  // a coordinate above 32767 ends the text
  EXPECT_EQ(parseFrameSoundCues("1 2 3\n4 5 99999 6 7 8 99999").size(), 3u);

  writeFile("n1001wins.qas", animWriter::streamBytes(AnimTest::countingStream(5)));
  pokeText(kScratch, "n1001wins.qas");
  int32_t stream = value(93, {int32_t(kScratch), 4000, 300, 0});
  ASSERT_NE(stream, 0);
  EXPECT_EQ(value(150, {0, 5}), 0);
  EXPECT_EQ(value(150, {stream, 9}), 0);  // no such archive
  int32_t binding = value(150, {stream, 5});
  EXPECT_NE(binding, 0);
  int32_t again = value(150, {stream, 5});  // replaces the first binding
  EXPECT_NE(again, binding);
  EXPECT_EQ(nativeRegistries().animCallbacks.size(), 1u);
  value(94, {stream});
  EXPECT_TRUE(nativeRegistries().animCallbacks.empty());
  EXPECT_EQ(nativeRegistries().handles.size(), 0u);
}

TEST_F(SoundNatives, MoviesAreAbsent) {
  pokeText(kScratch, "intro.smk");
  EXPECT_EQ(value(117, {}), 0);
  EXPECT_EQ(value(104, {int32_t(kScratch), 10, 5}), 0);
  for (uint32_t native : {107u, 109u, 111u, 112u, 113u}) EXPECT_EQ(value(native, {1, 1}), 0) << native;
  for (uint32_t native : {105u, 106u, 108u, 110u}) EXPECT_EQ(value(native, {1, 2}), 2) << native;
}

}  // namespace
