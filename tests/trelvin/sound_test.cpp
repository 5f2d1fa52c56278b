// Sound objects: WAV parsing, format conversion, appending, streams and
// effects loaded from suitcases.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "qError.h"
#include "qFile.h"
#include "qSound.h"
#include "qSuitCase.h"
#include "wavFixtures.h"

namespace sound_test {

using namespace qSh;
using wav::Bytes;
using wav::effect;

namespace {

// Checks sound data from the bytes of a WAV image up to effects and streams ready to play. The
// parsing cases run images through parse, which gathers the format, the data length and the
// position where reading stopped. The conversion and append cases build effects in memory and
// compare the resulting bytes. The file cases write images below the user root and read them back
// as a stream or through a suitcase; a stream answers bad input with null, whereas parsing,
// conversion and suitcase loading throw qError.
struct parsed {
  int32_t rate = 22050;
  int16_t channels = 2, bits = 16;
  uint32_t length = 0;
  long position = 0;
};

parsed parse(Bytes const& image) {
  qIMemFile input(image.data(), image.size(), false);
  parsed p;
  // The format fields go in holding their defaults and are overwritten by a fmt chunk; without one
  // they come back unchanged, as 22050 Hz, 2 channels and 16 bits.
  p.length = qSoundObj::internalParseWav(input, p.rate, p.channels, p.bits);
  // Read after parsing, this is the offset of the first sample, where a reader would go on.
  p.position = input.getCurrentPosition();
  return p;
}

// An empty result means the image was accepted. Only qError is caught, so an exception of another
// type fails the case by itself.
std::string parseError(Bytes const& image) {
  try {
    parse(image);
  } catch (qError const& e) {
    return e.getMessage();
  }
  return "";
}

Bytes bytesOf(qSoundEffect const& e) { return Bytes(e.getData(), e.getData() + e.getDataLength()); }

}  // namespace

TEST(WavParse, ReadsTheFormatAndStopsAtTheFirstSample) {
  struct Case {
    char const* name;
    Bytes image;
    int32_t rate;
    int16_t channels, bits;
    uint32_t length;
    long position;
  };
  Bytes four = {1, 2, 3, 4};
  // The position follows from the sizes: 12 bytes of RIFF header, 24 for a plain fmt chunk and 8
  // for the data chunk's header make 44. A LIST chunk with 6 bytes adds 14 and gives 58, and the
  // odd chunk adds 8 + 3 and gives 55, where a pad byte would have made it 56.
  Case const cases[] = {
      {"plain", wav::file(11025, 1, 8, four), 11025, 1, 8, 4, 44},
      {"LIST before fmt", wav::riff({wav::chunk("LIST", Bytes(6, 'x')), wav::fmt(8000, 2, 16), wav::chunk("data", four)}),
       8000, 2, 16, 4, 58},
      // An odd length is skipped exactly, without a pad byte.
      {"odd chunk", wav::riff({wav::chunk("junk", Bytes(3, 0)), wav::fmt(44100, 2, 8), wav::chunk("data", four)}),
       44100, 2, 8, 4, 55},
      {"longer fmt", wav::riff({wav::chunk("fmt ", [] {
                                  Bytes f = wav::fmt(22050, 1, 16);
                                  // Drops the 8-byte chunk header, since wav::chunk puts a new one
                                  // in front. With the two bytes added below, the body is 18 bytes
                                  // long and the data starts at 46 instead of 44.
                                  Bytes body(f.begin() + 8, f.end());
                                  body.push_back(0);
                                  body.push_back(0);
                                  return body;
                                }()),
                                wav::chunk("data", four)}),
       22050, 1, 16, 4, 46},
      {"data without fmt keeps the defaults", wav::riff({wav::chunk("data", four)}), 22050, 2, 16, 4, 20},
      // The readers stop at the end of the file.
      {"data declared past the file's end", wav::riff({wav::fmt(8000, 1, 16), wav::chunk("data", four, 0xFFFFFFF0)}), 8000,
       1, 16, 0xFFFFFFF0, 44},
  };
  for (Case const& c : cases) {
    parsed p = parse(c.image);
    EXPECT_EQ(p.rate, c.rate) << c.name;
    EXPECT_EQ(p.channels, c.channels) << c.name;
    EXPECT_EQ(p.bits, c.bits) << c.name;
    EXPECT_EQ(p.length, c.length) << c.name;
    EXPECT_EQ(p.position, c.position) << c.name;
  }
}

TEST(WavParse, RefusesWhatItCannotPlayOrThatRunsPastTheInput) {
  Bytes four = {1, 2, 3, 4};
  Bytes shortFmt = wav::fmt(22050, 1, 16);
  // Keeps the header and 14 bytes of the body, which cuts off the last field, the bits per sample.
  shortFmt.resize(8 + 14);
  // Byte 4 is the low byte of the little-endian chunk size, so the chunk is consistent in itself
  // and is refused for being too short, not for running into the next one.
  shortFmt[4] = 14;
  struct Case {
    char const* name;
    Bytes image;
  };
  // A chunk to be skipped may not claim more than the file holds, although the data chunk may, as
  // the cases above show. The cut header ends after two letters of the chunk's name.
  Case const cases[] = {
      {"empty", {}},
      {"not WAVE", wav::chunk("RIFF", {'A', 'V', 'I', ' '})},
      {"floating point", wav::riff({wav::fmt(44100, 2, 32, 3), wav::chunk("data", four)})},
      {"rate 0", wav::file(0, 2, 16, four)},
      {"absurd rate", wav::file(0x7FFFFFFF, 2, 16, four)},
      {"no channels", wav::file(22050, 0, 16, four)},
      {"three channels", wav::file(22050, 3, 16, four)},
      {"no sample size", wav::file(22050, 2, 0, four)},
      {"24 bits", wav::file(22050, 2, 24, four)},
      {"short fmt", wav::riff({shortFmt, wav::chunk("data", four)})},
      {"chunk beyond the file", wav::riff({wav::chunk("LIST", four, 0x7FFFFFFF), wav::fmt(22050, 2, 16)})},
      {"no data chunk", wav::riff({wav::fmt(22050, 2, 16)})},
      {"cut in a chunk header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm'}},
  };
  for (Case const& c : cases) EXPECT_EQ(parseError(c.image), "Invalid wav data") << c.name;
}

TEST(SoundConversion, ConvertsRateChannelsAndSampleSizeSampleForSample) {
  struct Case {
    char const* name;
    int32_t fromRate;
    int16_t fromChannels, fromBits;
    Bytes from;
    int32_t rate;
    int16_t channels, bits;
    Bytes expected;
  };
  // In the first case frames 0 and 2 are kept and the 99s are skipped: 0x1000 and 0x3000 average
  // to 0x2000, whose high byte 0x20 becomes 0xA0 with its top bit flipped. Widening to 16 bits
  // repeats the flipped byte, so 255 gives 0x7F7F and 128 gives 0. From 22050 to 8000 the ratio of
  // about 2.76 becomes a step of three, so samples 1 and 4 remain.
  Case const cases[] = {
      // Half the rate, mono, 8 bits: every other frame, averaged, high byte flipped.
      {"22050 stereo 16 to 11025 mono 8", 22050, 2, 16,
       wav::samples16({0x1000, 0x3000, 99, 99, -0x1000, -0x3000, 99, 99}), 11025, 1, 8, {0xA0, 0x60}},
      {"8-bit 128, 255 and 0 to 16 bits", 8000, 1, 8, {128, 255, 0}, 8000, 1, 16, wav::samples16({0, 0x7F7F, -0x7F80})},
      {"16-bit 0 to 8 bits", 8000, 1, 16, wav::samples16({0, 0x7FFF, -0x8000}), 8000, 1, 8, {128, 255, 0}},
      {"stereo to mono rounds toward zero", 8000, 2, 16, wav::samples16({-3, 0, 3, 0}), 8000, 1, 16,
       wav::samples16({-1, 1})},
      {"8-bit stereo to mono averages the bytes", 8000, 2, 8, {0, 255, 100, 101}, 8000, 1, 8, {127, 100}},
      {"8-bit stereo to 16-bit mono widens first", 8000, 2, 8, {255, 255}, 8000, 1, 16, wav::samples16({0x7F7F})},
      {"mono to stereo", 8000, 1, 16, wav::samples16({5, -6}), 8000, 2, 16, wav::samples16({5, 5, -6, -6})},
      {"11025 to 22050 repeats", 11025, 1, 8, {10, 20}, 22050, 1, 8, {10, 10, 20, 20}},
      {"22050 to 8000 keeps every third", 22050, 1, 8, {1, 2, 3, 4, 5, 6}, 8000, 1, 8, {1, 4}},
      {"same format copies", 8000, 1, 8, {7, 8, 9}, 8000, 1, 8, {7, 8, 9}},
  };
  for (Case const& c : cases) {
    qSoundEffect* source = effect(c.fromRate, c.fromChannels, c.fromBits, c.from);
    qSoundEffect converted(c.rate, c.channels, c.bits, *source);
    EXPECT_EQ(bytesOf(converted), c.expected) << c.name;
    EXPECT_EQ(converted.getFrequency(), c.rate) << c.name;
    source->release();
  }
}

TEST(SoundConversion, RefusesSampleSizesItDoesNotKnow) {
  qSoundEffect* twelve = effect(8000, 1, 12, {1, 2, 3});
  qSoundEffect* eight = effect(8000, 1, 8, {1, 2, 3});
  // One pair has the unknown size in the source and the other in the target, so both sides of the
  // conversion are checked.
  for (auto [source, bits] : {std::pair{twelve, int16_t(8)}, std::pair{eight, int16_t(24)}}) {
    try {
      qSoundEffect bad(8000, 1, bits, *source);
      // Reached only if the constructor did not throw.
      ADD_FAILURE() << "converted";
    } catch (qError const& e) {
      EXPECT_STREQ(e.getMessage(), "Unsupported sound conversion!");
    }
  }
  twelve->release();
  eight->release();
}

TEST(SoundObjects, DurationInMilliseconds) {
  // 22050 frames of 2 channels with 2 bytes each are 88,200 bytes, exactly one second.
  qSoundEffect* second = effect(22050, 2, 16, Bytes(88200));
  EXPECT_EQ(second->getDuration(), 1000u);
  // Above 2,000,000 bytes the rate is rounded to kilohertz first: 3 MB of
  // 22050 Hz stereo 16-bit is 3,000,000 / (2 x 22 x 2) ms.
  qSoundEffect* big = effect(22050, 2, 16, Bytes(3000000));
  // The division by 88 gives 34090 ms, where the exact rate would give 34013; the case fixes the
  // coarser figure.
  EXPECT_EQ(big->getDuration(), 3000000u / 88u);
  // A rate of 0 would be a division by zero, so the duration is reported as 0.
  qSoundEffect* noRate = effect(0, 2, 16, Bytes(100));
  EXPECT_EQ(noRate->getDuration(), 0u);
  for (auto* e : {second, big, noRate}) e->release();
}

TEST(SoundObjects, AppendConvertsToTheFormatAndRefusesASharedEffect) {
  qSoundEffect* stereo = effect(8000, 2, 16, wav::samples16({1, 2}));
  qSoundEffect* mono = effect(8000, 1, 8, {128, 255});
  ASSERT_TRUE(stereo->append(*mono));
  // The two mono bytes 128 and 255 become two stereo frames, 0 and 0x7F7F on both sides, behind
  // the frame already there.
  EXPECT_EQ(bytesOf(*stereo), wav::samples16({1, 2, 0, 0, 0x7F7F, 0x7F7F}));
  EXPECT_EQ(stereo->getSampleSize(), 16);
  EXPECT_EQ(stereo->getNumChannel(), 2);
  EXPECT_EQ(mono->refCount(), 1);  // the temporary conversion is gone again

  // With a second reference the effect counts as shared, so append returns false and the length
  // stays at the 12 bytes reached above.
  stereo->use();
  EXPECT_FALSE(stereo->append(*mono));
  EXPECT_EQ(stereo->getDataLength(), 12u);
  stereo->release();
  // The second release gives up the reference from creation; the first one matched use.
  stereo->release();
  mono->release();
}

class SoundFiles : public AppTest {
 protected:
  std::string write(char const* name, Bytes const& bytes) {
    std::filesystem::path path = userRoot() / name;
    // The temporary stream closes the file when the statement ends, so the image is complete on
    // disk before a caller opens the returned path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
};

TEST_F(SoundFiles, AStreamReadsItsSamplesAndRewinds) {
  Bytes data = wav::samples16({1, -2, 3, -4, 5, -6});
  qSoundStream* stream = qSoundStream::create(write("s.wav", wav::riff({wav::chunk("LIST", Bytes(5)), wav::fmt(11025, 2, 16),
                                                                          wav::chunk("data", data)})).c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(stream->isMemory());
  EXPECT_EQ(stream->getFrequency(), 11025);
  EXPECT_EQ(stream->getDataLength(), 12u);
  // 12 bytes of RIFF header, 8 + 5 of LIST, 24 of fmt and 8 of data header make 57.
  EXPECT_EQ(stream->getDataStart(), 57u);
  uint8_t buffer[32];
  EXPECT_EQ(stream->readData(buffer, 8), 8u);
  // Only 4 of the 12 bytes are left, so a larger request gets a short count and not an error.
  EXPECT_EQ(stream->readData(buffer + 8, 32), 4u);
  EXPECT_TRUE(stream->atEnd());
  EXPECT_EQ(Bytes(buffer, buffer + 12), data);
  stream->rewind();
  EXPECT_FALSE(stream->atEnd());
  EXPECT_EQ(stream->readData(buffer, 2), 2u);
  // Rewinding goes back to the first sample and not to the start of the file, where the letter R
  // of the RIFF header would be read.
  EXPECT_EQ(buffer[0], 1);
  stream->release();
}

// A file cut short, or a writer that never went back to fill in the data
// length: the stream and the archive's effect give the samples the file has.
TEST_F(SoundFiles, ADataChunkDeclaredLongerThanTheFilePlaysWhatTheFileHas) {
  Bytes data = wav::samples16({7, -7, 9});
  Bytes image = wav::riff({wav::fmt(8000, 1, 16), wav::chunk("data", data, 0xFFFFFFF0)});
  qSoundStream* stream = qSoundStream::create(write("cut.wav", image).c_str());
  ASSERT_NE(stream, nullptr);
  uint8_t buffer[64];
  EXPECT_EQ(stream->readData(buffer, sizeof buffer), 6u);
  EXPECT_EQ(Bytes(buffer, buffer + 6), data);
  // At the end of the file a read gives 0, even though the declared length says that far more is
  // to come.
  EXPECT_EQ(stream->readData(buffer, sizeof buffer), 0u);
  stream->release();

  std::string path = (userRoot() / "cut.sui").string();
  {
    // The packer has its own block, so it is committed and destroyed before the archive is opened
    // from the same path.
    qSuitCasePacker packer(path.c_str());
    packer.add(image.data(), uint32_t(image.size()), tocEntry::sound);
    packer.commit();
  }
  qSuitCase archive(path.c_str());
  qSoundEffect* effect = archive.loadSound(0, false);
  ASSERT_NE(effect, nullptr);
  // The effect holds the 6 bytes that exist and not the declared 0xFFFFFFF0.
  EXPECT_EQ(bytesOf(*effect), data);
  effect->release();
}

TEST_F(SoundFiles, AStreamIsNullForAnythingButAReadableWav) {
  EXPECT_EQ(qSoundStream::create((userRoot() / "missing.wav").c_str()), nullptr);
  // The text is 12 bytes long, as long as a RIFF header, so it is refused for what it says and not
  // for being too short.
  EXPECT_EQ(qSoundStream::create(write("text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}).c_str()),
            nullptr);
  EXPECT_EQ(qSoundStream::create(write("float.wav", wav::riff({wav::fmt(8000, 1, 32, 3), wav::chunk("data", {1})})).c_str()),
            nullptr);
}

TEST_F(SoundFiles, ASuitcaseHandsOutSoundEffects) {
  std::string path = (userRoot() / "sounds.sui").string();
  Bytes good = wav::file(8000, 2, 16, wav::samples16({100, -100, 200, -200}));
  // Packing does not look into the bytes, so this floating-point image is stored like the others
  // and fails only when it is loaded.
  Bytes bad = wav::riff({wav::fmt(8000, 2, 32, 3), wav::chunk("data", {1, 2})});
  {
    qSuitCasePacker packer(path.c_str());
    packer.add(good.data(), uint32_t(good.size()), tocEntry::sound);
    packer.add(bad.data(), uint32_t(bad.size()), tocEntry::sound);
    // The same valid WAV bytes under another type: loading item 2 must fail because of its type,
    // whatever its content.
    packer.add(good.data(), uint32_t(good.size()), tocEntry::data);
    packer.commit();
  }
  qSuitCase archive(path.c_str());
  qSoundEffect* sound = archive.loadSound(0, true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->getFrequency(), 8000);
  EXPECT_EQ(bytesOf(*sound), wav::samples16({100, -100, 200, -200}));
  EXPECT_EQ(archive.loadSound(0, true), sound);  // from the cache
  // The two loads each handed out a reference and the cache keeps a third, which remains after the
  // two releases below.
  EXPECT_EQ(sound->refCount(), 3);
  sound->release();
  sound->release();
  for (auto [index, message] : {std::pair{1, "Invalid wav data"}, std::pair{2, "Suitcase Item not sound"}}) {
    try {
      archive.loadSound(index, false);
      ADD_FAILURE() << index;
    } catch (qError const& e) {
      EXPECT_STREQ(e.getMessage(), message);
    }
  }
}

}  // namespace sound_test
