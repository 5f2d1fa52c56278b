#pragma once
// Sounds and the sound manager. An effect holds its PCM samples in memory;
// a stream reads them from a WAV file while it plays. Both are reference
// counted. The manager (qApp::sound) plays them and names each playing
// sound by an id; when a sound ends by itself the main loop receives a
// system event soundEnded with the id as its data.
//
// Samples are little-endian; 8-bit samples are unsigned with silence at 128,
// 16-bit samples signed with silence at 0; stereo frames hold left, then right.

#include <cstdint>

#include "qThing.h"

namespace qSh {

class qDataInput;
class qInputFile;

class qSndPlayParms {
 public:
  int32_t rate = 0;     // 0: the sound's own rate; else play the samples at this rate
  int8_t pan = 0;       // -127 full left to 127 full right
  uint8_t volume = 255;  // 0 silent to 255 full
};

class qSoundObj : public qThing {
 public:
  qSoundObj(int32_t rate, int16_t channels, int16_t bits);

  int32_t getFrequency() const { return rate_; }
  int16_t getNumChannel() const { return channels_; }
  int16_t getSampleSize() const { return bits_; }
  bool isMemory() const { return isMemory_; }
  int frameBytes() const { return bits_ / 8 * channels_; }

  void use() { ++refCount_; }
  // Deletes the sound when the last reference goes; returns the remaining count.
  int release();
  int refCount() const { return refCount_; }
  void internalSaferDelete() override;

  virtual uint32_t getDataLength() const = 0;
  // Milliseconds of sample data; 0 for a format that has no length in time.
  uint32_t getDuration() const;

  // Walks a RIFF WAVE image from the input's position and returns the byte
  // length of the sample data, leaving the input at the first sample byte.
  // A format chunk sets rate, channels and bits. Raises qShellError
  // "Invalid wav data" for anything else than 8 or 16-bit PCM with one or
  // two channels at a sensible rate, and for chunks that run past the input.
  static uint32_t internalParseWav(qDataInput& input, int32_t& rate, int16_t& channels, int16_t& bits);

 protected:
  void setFormat(int32_t rate, int16_t channels, int16_t bits) {
    rate_ = rate;
    channels_ = channels;
    bits_ = bits;
  }
  bool isMemory_ = false;

 private:
  int32_t rate_;
  int16_t channels_;
  int16_t bits_;
  int refCount_ = 1;
};

class qSoundEffect : public qSoundObj {
 public:
  // Takes over data, a qMemory block of length bytes.
  qSoundEffect(int32_t rate, int16_t channels, int16_t bits, uint8_t* data, uint32_t length);
  // A copy of source converted to the given format. Raises qShellError
  // "Unsupported sound conversion!" for a sample size other than 8 or 16
  // bits (or a channel count other than 1 or 2, or a rate not above 0).
  qSoundEffect(int32_t rate, int16_t channels, int16_t bits, qSoundEffect const& source);
  ~qSoundEffect() override;

  uint8_t const* getData() const { return data_; }
  uint32_t getDataLength() const override { return length_; }
  // Adds other's samples, converted to this effect's format, after this
  // effect's; refused (false) while this effect has more than one reference.
  bool append(qSoundEffect const& other);

 private:
  uint8_t* data_;
  uint32_t length_;
};

class qSoundStream : public qSoundObj {
 public:
  // A WAV stream over the file, or null when it cannot be opened or is no
  // WAV file.
  static qSoundStream* create(char const* path);
  // Whether the input starts with "RIFF", a length and "WAVE"; the input
  // is put back at its start.
  static bool isWavFile(qDataInput& input);

  virtual void rewind() = 0;
  // Copies up to count bytes of the next samples; the number copied.
  virtual uint32_t readData(uint8_t* buffer, uint32_t count) = 0;
  virtual bool atEnd() const = 0;
  virtual qInputFile* getFile() const = 0;
  virtual uint32_t getDataStart() const = 0;

 protected:
  qSoundStream();
};

// A stream over an open WAV file, which it owns.
class qSoundStrWav : public qSoundStream {
 public:
  // Raises "Invalid wav data" (deleting nothing) when the file is no WAV.
  explicit qSoundStrWav(qInputFile* file);
  ~qSoundStrWav() override;

  uint32_t getDataLength() const override { return dataLength_; }
  void rewind() override;
  uint32_t readData(uint8_t* buffer, uint32_t count) override;
  bool atEnd() const override { return readPos_ >= dataLength_; }
  qInputFile* getFile() const override { return file_; }
  uint32_t getDataStart() const override { return dataStart_; }

 private:
  qInputFile* file_;
  uint32_t dataLength_ = 0;
  uint32_t dataStart_ = 0;
  uint32_t readPos_ = 0;
};

class qSoundMgr : public qThing {
 public:
  enum soundCapBits : uint16_t {
    scOutput = 1,      // a sound output is present
    scSeveral = 2,     // several sounds can play at once
    scWorking = 4,     // set with any working output
    scStereo = 8,      // the output is stereo
  };
  static constexpr uint16_t kSoundOff = 0x80;  // appPrefs bit that disables all sound

  // The manager of the platform chosen for the run (qApp::sys).
  static qSoundMgr* create();
  ~qSoundMgr() override;

  uint16_t soundCaps() const { return caps_; }
  uint16_t getAppPrefs() const { return appPrefs_; }
  void setAppPrefs(uint16_t prefs) { appPrefs_ = prefs; }
  // A change of the setting posts system event soundDisabledChanged, so
  // that a program keeping it as a preference learns of it.
  void disableSound(bool off);
  bool soundDisabled() const { return appPrefs_ & kSoundOff; }

  // The new sound's id, or 0 when it is refused: no output, sound
  // disabled, the output busy while noInterrupt is set, or the platform
  // refused it. Only one stream plays at a time; a one-voice output plays
  // one sound at a time. Every call that gets as far as the platform uses
  // up an id.
  int32_t play(qSoundObj* sound, bool loop, bool noInterrupt, qSndPlayParms const& parms);
  int32_t play(qSoundObj* sound, bool loop, bool noInterrupt);

  virtual bool internalPlay(qSoundObj* sound, bool loop, int32_t id, qSndPlayParms const& parms) = 0;
  virtual bool isPlaying(int32_t id) = 0;
  virtual void stop(int32_t id) = 0;
  virtual void pause(int32_t id, bool pause) = 0;
  virtual void setParms(int32_t id, qSndPlayParms const& parms) = 0;
  virtual bool anyPlaying() = 0;
  virtual void stopAll() = 0;
  virtual int32_t currentStreamId() = 0;
  virtual bool setup() = 0;
  // The clean-up pass of ended sounds, run by the main loop when the output
  // reported an end; false when nothing was reported.
  virtual bool internalCleanUpEnded() { return false; }

  static int32_t nxtSndId;

 protected:
  qSoundMgr();
  void setCaps(uint16_t caps) { caps_ = caps; }

 private:
  uint16_t caps_ = 0;
  uint16_t appPrefs_ = 0x802A;
};

}  // namespace qSh
