/*
 * Feeds small generated JPEG, Vorbis and Speex items to the decoders and checks both what they
 * give and what they refuse. Pictures are checked for size, pixel layout and a few values within a
 * tolerance, since JPEG is lossy. Sounds come back as one block, a length word followed by a WAV
 * image, whose header is checked field by field. Refused sounds give null, refused pictures give
 * false. The two small structs free the results, even when an ASSERT leaves a test early.
 */
#include <gtest/gtest.h>

#include "mediaFixtures.h"
#include "qError.h"
#include "qItemDecoders.h"

namespace item_decoders_test {

using namespace qSh;
using fixtures::Bytes;
using fixtures::le16;
using fixtures::le32;

namespace {

// A grey picture whose left columns hold the values 0 to 7 and 200 elsewhere.
Bytes greyJpeg() {
  return fixtures::jpeg(16, 8, 1, [](int x, int, int) { return x < 8 ? x : 200; });
}

Bytes colourJpeg() {  // red left half, blue right half
  // Component 0 is red and 2 is blue: x = 2 gives (250, 0, 0), x = 13 gives (0, 0, 250).
  return fixtures::jpeg(16, 16, 3, [](int x, int, int c) { return c == (x < 8 ? 0 : 2) ? 250 : 0; });
}

// The destructor also runs after a failed decode, when pixels is null.
struct Picture : jpegPicture {
  ~Picture() { freeJpegPicture(*this); }
};

}  // namespace

TEST(JpegItem, GreyPicturesDropDarkValuesInBothModes) {
  Bytes jpeg = greyJpeg();
  for (bool alpha : {false, true}) {
    Picture p;
    ASSERT_TRUE(decodeJpegItem(p, jpeg.data(), uint32_t(jpeg.size()), alpha));
    EXPECT_EQ(p.width, 16u);
    EXPECT_EQ(p.height, 8u);
    EXPECT_EQ(p.bitsPerPixel, 8);
    ASSERT_NE(p.palette, nullptr);
    EXPECT_EQ(p.palette[0x80], 0xFF808080u);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p.pixels[x], 0) << x;  // 0..7 (allowing for rounding) become 0
    // Index 124 is column 12 of the last row, which also shows that rows are 16 bytes apart
    // without padding.
    EXPECT_NEAR(p.pixels[7 * 16 + 12], 200, 2);
  }
}

TEST(JpegItem, ColourPicturesGivePixelsOrLuminance) {
  Bytes jpeg = colourJpeg();
  Picture colour;
  ASSERT_TRUE(decodeJpegItem(colour, jpeg.data(), uint32_t(jpeg.size()), false));
  EXPECT_EQ(colour.bitsPerPixel, 32);
  EXPECT_EQ(colour.palette, nullptr);
  // Row 4, column 2, at four bytes a pixel: byte 264, well inside the red half.
  uint8_t const* left = colour.pixels + 4 * (16 * 4 + 2);  // blue, green, red, 255
  EXPECT_NEAR(left[2], 250, 4);
  EXPECT_NEAR(left[0], 0, 4);
  EXPECT_EQ(left[3], 255);
  Picture alpha;
  ASSERT_TRUE(decodeJpegItem(alpha, jpeg.data(), uint32_t(jpeg.size()), true));
  EXPECT_EQ(alpha.bitsPerPixel, 8);
  // Luminance weighs red by 77/256 and blue by 28/256: 19250 >> 8 = 75 here, and 7000 >> 8 = 27
  // for the blue half.
  EXPECT_NEAR(alpha.pixels[16 * 4 + 2], (77 * 250) >> 8, 3);
  EXPECT_NEAR(alpha.pixels[16 * 4 + 13], (28 * 250) >> 8, 3);
}

// Losing half of the data is no failure: the picture keeps its announced size. What the missing
// part looks like is not checked.
TEST(JpegItem, TruncatedPicturesDecodeToFullSize) {
  Bytes jpeg = fixtures::jpeg(64, 64, 3, [](int x, int y, int c) { return (x * 7 + y * 3 + c * 50) & 255; });
  jpeg.resize(jpeg.size() / 2);
  Picture p;
  ASSERT_TRUE(decodeJpegItem(p, jpeg.data(), uint32_t(jpeg.size()), false));
  EXPECT_EQ(p.width, 64u);
  EXPECT_EQ(p.height, 64u);
}

TEST(JpegItem, BrokenOrOversizedPicturesFail) {
  Bytes jpeg = greyJpeg();
  Bytes huge = jpeg;
  // Announce 60000 × 60000 pixels in the frame header of a picture of a few hundred bytes.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // After the two marker bytes come two of length and one of precision, then height and width,
      // high byte first; 0xEA60 is 60000.
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  Bytes garbage(300, 0x55);
  Bytes headerOnly(jpeg.begin(), jpeg.begin() + 20);
  for (Bytes const* bytes : {&huge, &garbage, &headerOnly}) {
    Picture p;
    EXPECT_FALSE(decodeJpegItem(p, bytes->data(), uint32_t(bytes->size()), false));
    EXPECT_EQ(p.pixels, nullptr);
  }
  Picture empty;
  EXPECT_FALSE(decodeJpegItem(empty, nullptr, 0, true));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(jpegSize(jpeg.data(), uint32_t(jpeg.size()), w, h));
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 8u);
  EXPECT_FALSE(jpegSize(garbage.data(), uint32_t(garbage.size()), w, h));
}

TEST(JpegItem, CallbackExceptionsPassThrough) {
  Bytes jpeg = greyJpeg();
  auto throwing = [](uint8_t const*, void*, uint32_t, uint32_t, int) { throw 42; };
  EXPECT_THROW(decodeJpeg(throwing, jpeg.data(), uint32_t(jpeg.size()), nullptr), int);
  Bytes garbage(100, 1);
  // The callback would throw an int, so a qShellError shows that the garbage was rejected before
  // any pixels were delivered.
  EXPECT_THROW(decodeJpeg(throwing, garbage.data(), uint32_t(garbage.size()), nullptr), qShellError);
}

namespace {

// Owns the block and releases it once, so it must not be copied. The accessors read through the
// pointer, so a test has to rule out null before using them.
struct Wav {
  explicit Wav(uint8_t* b) : block(b) {}
  ~Wav() { releaseWavBlock(block); }
  uint8_t* block;
  uint8_t const* image() const { return block + 4; }
  uint32_t dataBytes() const { return le32(image() + 40); }
};

void expectWavHeader(Wav const& wav, uint16_t channels, uint32_t rate) {
  uint8_t const* image = wav.image();
  EXPECT_EQ(le32(wav.block), 44 + wav.dataBytes());  // the block's length word
  EXPECT_EQ(std::memcmp(image, "RIFF", 4), 0);
  // The RIFF size leaves out its own eight bytes: 36 + data, against 44 + data for the whole
  // image.
  EXPECT_EQ(le32(image + 4), 36 + wav.dataBytes());
  EXPECT_EQ(std::memcmp(image + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le16(image + 20), 1);
  EXPECT_EQ(le16(image + 22), channels);
  EXPECT_EQ(le32(image + 24), rate);
  // Two bytes a sample: 22050 Hz in stereo makes 88200 bytes a second.
  EXPECT_EQ(le32(image + 28), rate * channels * 2);
  EXPECT_EQ(le16(image + 32), channels * 2);
  EXPECT_EQ(le16(image + 34), 16);
  EXPECT_EQ(std::memcmp(image + 36, "data", 4), 0);
}

}  // namespace

TEST(VorbisItem, StereoStreamBecomesInterleavedPcm) {
  Bytes item = fixtures::payload(fixtures::vorbis(2, 22050, 5000));
  Wav wav(vorbisToWav(item.data(), uint32_t(item.size())));
  ASSERT_NE(wav.block, nullptr);
  expectWavHeader(wav, 2, 22050);
  EXPECT_EQ(wav.dataBytes(), 4u * 5000);
  // Left and right follow sines of different speeds; the left one starts at 0.
  auto sample = [&](int frame, int channel) {
    // Samples start after the 44 header bytes. Frame 2000, channel 1 lies at 44 + 8000 + 2 = 8046;
    // the cast brings back the sign.
    return int16_t(le16(wav.image() + 44 + 4 * frame + 2 * channel));
  };
  // About -8300 on the left against 16060 on the right, so swapped channels would fail despite the
  // wide tolerance for lossy coding.
  EXPECT_NEAR(sample(2000, 0), 16383 * std::sin(2000 * 0.05), 1500);
  EXPECT_NEAR(sample(2000, 1), 16383 * std::sin(2000 * 0.07), 1500);
}

TEST(VorbisItem, RefusesChainedBrokenAndForeignStreams) {
  Bytes first = fixtures::vorbis(1, 8000, 3000, 1), second = fixtures::vorbis(1, 8000, 3000, 2);
  Bytes chained = first;
  chained.insert(chained.end(), second.begin(), second.end());
  Bytes cut(first.begin(), first.begin() + 40);
  std::vector<Bytes> refused = {fixtures::payload(chained), fixtures::payload(cut),
                                fixtures::payload(Bytes(5000, 7)), fixtures::payload({}), Bytes{1, 2}};
  for (Bytes const& item : refused) EXPECT_EQ(vorbisToWav(item.data(), uint32_t(item.size())), nullptr);
}

TEST(SpeexItem, ProducesExactlyTheAnnouncedPcmBytes) {
  // Ten frames of 160 samples would give 3200 bytes; the header asks for 1000.
  Bytes item = fixtures::payload(fixtures::speex(1000, 10));
  Wav wav(speexToWav(item.data(), uint32_t(item.size())));
  ASSERT_NE(wav.block, nullptr);
  expectWavHeader(wav, 1, 8000);
  EXPECT_EQ(wav.dataBytes(), 1000u);

  Bytes stereo = fixtures::payload(fixtures::speex(6400, 10, 2));
  Wav both(speexToWav(stereo.data(), uint32_t(stereo.size())));
  ASSERT_NE(both.block, nullptr);
  expectWavHeader(both, 2, 8000);
  EXPECT_EQ(both.dataBytes(), 6400u);
}

TEST(SpeexItem, RefusesShortHeadersBadModesAndOversizedPackets) {
  Bytes good = fixtures::speex(1000, 3);
  Bytes shortHeader(good.begin(), good.begin() + 60);
  // The Speex header takes 80 bytes. Its mode is at offset 40, where 7 names no existing mode, and
  // its channel count at 48.
  Bytes badMode = good;
  badMode[40] = 7;
  Bytes bigPacket = good;
  bigPacket[80 + 4 + 4] = 0xA0;  // the first packet's bit count: 1696 bits, 212 bytes
  bigPacket[80 + 4 + 5] = 0x06;
  Bytes threeChannels = good;
  threeChannels[48] = 3;
  for (Bytes const* data : {&shortHeader, &badMode, &bigPacket, &threeChannels}) {
    Bytes item = fixtures::payload(*data);
    EXPECT_EQ(speexToWav(item.data(), uint32_t(item.size())), nullptr);
  }
  // Packets cut short end the sound early but still give a usable WAV image.
  Bytes cut = fixtures::payload(Bytes(good.begin(), good.end() - 5));
  Wav wav(speexToWav(cut.data(), uint32_t(cut.size())));
  ASSERT_NE(wav.block, nullptr);
  // The cut hits the third packet, leaving 2 * 160 * 2 = 640 bytes. The image is not filled up to
  // the 1000 announced.
  EXPECT_EQ(wav.dataBytes(), 640u);  // two whole packets of 160 samples
}

}  // namespace item_decoders_test
