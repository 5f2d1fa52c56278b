/*
 * Reads PCM WAV headers, keeps effects whole in memory and streams other sounds from a file.
 * create checks the signature, then the qSoundStrWav constructor runs the shared chunk parser and
 * remembers where the samples begin; readData and rewind work from that place and readPos_.
 * Effects own one buffer, and the converting constructor builds a new one, which append uses when
 * the formats differ. Damaged headers and unsupported formats raise qShellError.
 */
#include "qSound.h"

#include <cstring>

#include "qApp.h"
#include "qError.h"
#include "qFile.h"
#include "qMemory.h"
#include "sysIFace.h"

namespace qSh {

namespace {

constexpr char kSource[] = "source\\qSound";
// Above this a sample rate is no recording but a damaged header.
constexpr int32_t kHighestRate = 768000;
// A conversion may not make an effect larger than this.
constexpr uint64_t kLargestConversion = uint64_t(1) << 30;

[[noreturn]] void invalidWav() { throw qShellError("Invalid wav data", 0, kSource, 237, false); }

[[noreturn]] void unsupportedConversion(long value) {
  throw qShellError("Unsupported sound conversion!", value, kSource, __LINE__, false);
}

// Built from single bytes, so neither the host's byte order nor the pointer's alignment matters:
// 0x44 0xAC gives 0xAC44, or 44100.
uint16_t le16(uint8_t const* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(uint8_t const* p) { return le16(p) | uint32_t(le16(p + 2)) << 16; }

void readExactly(qDataInput& input, uint8_t* buffer, int count) {
  if (input.readBytes(buffer, count) != count) invalidWav();
}

// Bytes between the input's position and its end, leaving the position.
uint64_t bytesLeft(qDataInput& input) {
  long here = input.getCurrentPosition();
  if (here < 0 || !input.seek(0, qFile::seekEnd)) invalidWav();
  long end = input.getCurrentPosition();
  if (!input.seek(here, qFile::seekStart) || end < here) invalidWav();
  return uint64_t(end - here);
}

bool playableFormat(int32_t rate, int16_t channels, int16_t bits) {
  // The rate comes from an unsigned header field cast to signed, so 0x80000000 and above arrive
  // negative and fail the first test.
  return rate > 0 && rate <= kHighestRate && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

// One frame of a sound as the conversion sees it.
struct frameReader {
  uint8_t const* data;
  int bits, channels;
  int32_t sample(uint32_t frame, int channel) const {
    // Widened to 64 bits before multiplying. In 16-bit stereo, channel 1 of frame 3 lies at (3 * 2
    // + 1) * 2 = byte 14.
    uint8_t const* p = data + (uint64_t(frame) * channels + channel) * (bits / 8);
    return bits == 8 ? int32_t(p[0]) : int32_t(int16_t(le16(p)));
  }
};

// A source sample in the target's sample size.
int32_t resize(int32_t sample, int fromBits, int toBits) {
  if (fromBits == toBits) return sample;
  if (fromBits == 8) {
    // 8-bit samples are unsigned around 0x80, 16-bit ones signed around 0. Flipping the top bit
    // recentres the value, and repeating the byte fills the wider range: 0x80 gives 0, 0xFF gives
    // 0x7F7F, 0x00 gives 0x8080.
    int32_t flipped = (sample ^ 0x80) & 0xFF;
    return int16_t(uint16_t(flipped << 8 | flipped));
  }
  // The way back keeps only the high byte: 0x7F7F becomes 0x7F, then 0xFF.
  return ((uint16_t(sample) >> 8) ^ 0x80) & 0xFF;
}

void writeSample(uint8_t* p, int32_t value, int bits) {
  if (bits == 8) {
    p[0] = uint8_t(value);
  } else {
    p[0] = uint8_t(value);
    p[1] = uint8_t(uint16_t(value) >> 8);
  }
}

}  // namespace

// ---------------------------------------------------------------- qSoundObj

qSoundObj::qSoundObj(int32_t rate, int16_t channels, int16_t bits) : rate_(rate), channels_(channels), bits_(bits) {
  setInternalType(itSoundObj);
}

int qSoundObj::release() {
  int left = --refCount_;
  if (left <= 0) delete this;
  return left;
}

void qSoundObj::internalSaferDelete() {
  if (refCount_ > 1) qApp::qTrace(1, "WARNING!!! Multiply referenced Sound Object deleted!");
  delete this;
}

uint32_t qSoundObj::getDuration() const {
  uint64_t length = getDataLength();
  if (bits_ < 8 || channels_ <= 0 || rate_ <= 0) return 0;
  uint64_t bytes = uint64_t(bits_ / 8) * uint64_t(channels_);
  // Up to 2,000,000 bytes the full rate is used. Beyond that the rate is rounded to whole frames
  // per millisecond, so 16-bit stereo at 44,100 counts 44 * 4 = 176 bytes per millisecond and the
  // result is approximate.
  if (length <= 2000000) return uint32_t(length * 1000 / (bytes * uint64_t(rate_)));
  uint64_t perMillisecond = bytes * uint64_t((rate_ + 500) / 1000);
  return perMillisecond ? uint32_t(length / perMillisecond) : 0;
}

// Walks the chunks up to data and returns its declared length, leaving the input at the first
// sample byte. The three format values are overwritten only by a valid fmt chunk; if data comes
// first, the caller's values stand.
uint32_t qSoundObj::internalParseWav(qDataInput& input, int32_t& rate, int16_t& channels, int16_t& bits) {
  if (input.atEOF()) invalidWav();
  uint8_t head[8];
  while (input.readBytes(head, 8) == 8) {
    uint32_t length = le32(head + 4);
    if (std::memcmp(head, "RIFF", 4) == 0) {
      uint8_t form[4];
      readExactly(input, form, 4);
      if (std::memcmp(form, "WAVE", 4) != 0) invalidWav();
      continue;  // the chunks follow inside
    }
    // The data chunk keeps its declared length even when the file ends
    // sooner: the readers stop at the file's end and play what it holds.
    if (std::memcmp(head, "data", 4) == 0) return length;
    if (length > bytesLeft(input)) invalidWav();
    if (std::memcmp(head, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (length < 16) invalidWav();
      readExactly(input, fmt, 16);
      int32_t newRate = int32_t(le32(fmt + 4));
      int16_t newChannels = int16_t(le16(fmt + 2)), newBits = int16_t(le16(fmt + 14));
      // Tag 1 is uncompressed PCM. The fields are checked in locals first, so a refused chunk
      // leaves the caller's values alone.
      if (le16(fmt) != 1 || !playableFormat(newRate, newChannels, newBits)) invalidWav();
      rate = newRate;
      channels = newChannels;
      bits = newBits;
      if (!input.seek(long(length - 16), qFile::seekCurrent)) invalidWav();
    } else if (!input.seek(long(length), qFile::seekCurrent)) {
      invalidWav();
    }
  }
  invalidWav();
}

// ---------------------------------------------------------------- qSoundEffect

qSoundEffect::qSoundEffect(int32_t rate, int16_t channels, int16_t bits, uint8_t* data, uint32_t length)
    : qSoundObj(rate, channels, bits), data_(data), length_(data ? length : 0) {
  setInternalType(itSoundEffect);
  isMemory_ = true;
}

qSoundEffect::qSoundEffect(int32_t rate, int16_t channels, int16_t bits, qSoundEffect const& source)
    : qSoundObj(rate, channels, bits), data_(nullptr), length_(0) {
  setInternalType(itSoundEffect);
  isMemory_ = true;
  int fromBits = source.getSampleSize(), fromChannels = source.getNumChannel();
  int32_t fromRate = source.getFrequency();
  if (fromBits != 8 && fromBits != 16) unsupportedConversion(fromBits);
  if (bits != 8 && bits != 16) unsupportedConversion(bits);
  if (fromChannels < 1 || fromChannels > 2) unsupportedConversion(fromChannels);
  if (channels < 1 || channels > 2) unsupportedConversion(channels);
  if (fromRate <= 0) unsupportedConversion(fromRate);
  if (rate <= 0) unsupportedConversion(rate);

  // Rate factor: frames are dropped (to a lower rate) or repeated.
  bool repeat = rate > fromRate;
  int32_t high = repeat ? rate : fromRate, low = repeat ? fromRate : rate;
  // The factor is a whole number, at least 1. An uneven ratio rounds up only from a fraction of
  // about three quarters: 8000 to 22050 is 2.76 and gives 3, 8000 to 44100 is 5.51 and gives 5.
  uint64_t factor = high % low == 0 ? uint64_t(high / low) : uint64_t((int64_t(high) + low / 4) / low);

  uint64_t length = source.getDataLength();
  // Counted in bytes, not frames: 1000 bytes of 8-bit mono at 22050 become 1000 * 2 * 2 * 2 = 8000
  // as 16-bit stereo at 44100.
  length = repeat ? length * factor : length / factor;
  if (fromChannels == 2 && channels == 1) length /= 2;
  if (fromChannels == 1 && channels == 2) length *= 2;
  if (fromBits == 8 && bits == 16) length *= 2;
  if (fromBits == 16 && bits == 8) length /= 2;
  if (length > kLargestConversion) unsupportedConversion(long(length));

  auto* out = static_cast<uint8_t*>(qMemory::malloc(length ? length : 1));
  if (!out) throw qShellError("Out of memory", long(length), kSource, __LINE__, false);
  // Starts as silence, which is 0x80 for unsigned 8-bit samples, so bytes the loop below doesn't
  // reach are quiet.
  std::memset(out, bits == 8 ? 0x80 : 0, length);
  data_ = out;
  length_ = uint32_t(length);

  frameReader reader{source.getData(), fromBits, fromChannels};
  uint32_t sourceFrames = source.getDataLength() / uint32_t(source.frameBytes());
  int outFrameBytes = bits / 8 * channels;
  uint64_t written = 0;
  for (uint32_t frame = 0; frame < sourceFrames; frame += repeat ? 1 : uint32_t(factor)) {
    int32_t left = resize(reader.sample(frame, 0), fromBits, bits);
    int32_t right = fromChannels == 2 ? resize(reader.sample(frame, 1), fromBits, bits) : left;
    if (channels == 1 && fromChannels == 2) {
      // 16 to 8 bits averages before it narrows; the others after widening.
      if (fromBits == 16 && bits == 8)
        left = resize((reader.sample(frame, 0) + reader.sample(frame, 1)) / 2, 16, 8);
      else
        left = (left + right) / 2;
    }
    for (uint64_t copy = 0; copy < (repeat ? factor : 1); ++copy) {
      // The divided byte length can hold fewer frames than the loop visits: 3 bytes of 8-bit mono
      // at factor 2 give length 1, while frames 0 and 2 are both visited. The second must not be
      // written.
      if (written + uint64_t(outFrameBytes) > length) return;
      writeSample(out + written, left, bits);
      if (channels == 2) writeSample(out + written + bits / 8, right, bits);
      written += uint64_t(outFrameBytes);
    }
  }
}

qSoundEffect::~qSoundEffect() { qMemory::free(data_); }

bool qSoundEffect::append(qSoundEffect const& other) {
  // Other holders could still be using the buffer that is replaced below, so only a sole owner may
  // append.
  if (refCount() != 1) {
    qApp::qTrace(1, "Attempt to append to multiply-referenced sound effect!");
    return false;
  }
  bool sameFormat = other.getFrequency() == getFrequency() && other.getNumChannel() == getNumChannel() &&
                    other.getSampleSize() == getSampleSize();
  qSoundEffect* converted = sameFormat ? nullptr
                                       : new qSoundEffect(getFrequency(), getNumChannel(), getSampleSize(), other);
  qSoundEffect const& tail = converted ? *converted : other;
  uint64_t total = uint64_t(length_) + tail.length_;
  auto* joined = total > kLargestConversion ? nullptr : static_cast<uint8_t*>(qMemory::malloc(total ? total : 1));
  if (joined) {
    if (length_) std::memcpy(joined, data_, length_);
    if (tail.length_) std::memcpy(joined + length_, tail.data_, tail.length_);
  }
  if (converted) converted->release();
  if (!joined) return false;
  // Freed only after both copies, since other may be this very effect, and after the failure
  // return, so a failed allocation leaves the sound unchanged.
  qMemory::free(data_);
  data_ = joined;
  length_ = uint32_t(total);
  return true;
}

// ---------------------------------------------------------------- streams

qSoundStream::qSoundStream() : qSoundObj(22050, 2, 16) { setInternalType(itSoundStream); }

bool qSoundStream::isWavFile(qDataInput& input) {
  uint8_t head[12];
  bool wav = input.readBytes(head, 12) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
             std::memcmp(head + 8, "WAVE", 4) == 0;
  // Back to the start whatever the answer, as the parser reads the RIFF header again.
  input.seek(0, qFile::seekStart);
  return wav;
}

qSoundStream* qSoundStream::create(char const* path) {
  qInputFile* file = nullptr;
  try {
    file = new qInputFile(path);
    if (!isWavFile(*file)) {
      delete file;
      return nullptr;
    }
    return new qSoundStrWav(file);
  } catch (qError const&) {
    // Null when opening the file threw; otherwise no stream has taken the file over yet, so it is
    // deleted here.
    delete file;
    return nullptr;
  }
}

qSoundStrWav::qSoundStrWav(qInputFile* file) : file_(nullptr) {
  int32_t rate = getFrequency();
  int16_t channels = getNumChannel(), bits = getSampleSize();
  dataLength_ = internalParseWav(*file, rate, channels, bits);
  setFormat(rate, channels, bits);
  dataStart_ = uint32_t(file->getCurrentPosition());
  // Ownership passes last: if parsing throws, create still deletes the file.
  file_ = file;
}

qSoundStrWav::~qSoundStrWav() { delete file_; }

void qSoundStrWav::rewind() {
  readPos_ = 0;
  file_->seek(long(dataStart_), qFile::seekStart);
}

uint32_t qSoundStrWav::readData(uint8_t* buffer, uint32_t count) {
  // readPos_ grows by no more than what was wanted, so it never passes dataLength_ and the
  // subtraction cannot wrap.
  uint32_t wanted = count < dataLength_ - readPos_ ? count : dataLength_ - readPos_;
  if (!wanted) return 0;
  int got = file_->readBytes(buffer, int(wanted));
  if (got <= 0) return 0;
  readPos_ += uint32_t(got);
  if (getSampleSize() == 16) sysIFace::intelSwapWords(reinterpret_cast<uint16_t*>(buffer), got / 2);
  return uint32_t(got);
}

}  // namespace qSh
