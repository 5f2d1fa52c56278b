#pragma once
// Animation streams: a composite layer that plays a "StM2" file frame by
// frame from disk. Each frame replaces the pictures of up to 32 child
// sprites and may start one sound; the file may also carry up to 50 global
// sounds loaded with the stream. Only one frame is decoded ahead of the one
// on show, so a long animation never sits in memory whole; frames the clock
// has passed are skipped by seeking over their records (their sounds still
// play).
//
// Play runs from an idle procedure of the main loop (run) or from the
// program's own calls (frameAdvance, seekFrame). The end is reported by a
// system event carrying the layer id: animationEnded when play reaches the
// end, animationFailed when a frame fails to load; a requested stop posts
// nothing.
//
// File layout (little-endian): "StM2", u32 version 0x00010001, u32 frame
// time in ms, u32 frame count, u32 flags, u16 width, u16 height, u32 global
// sound count, the sound entries, then one record per frame:
//   sound entry: u32 unused, u16 kind (3 WAV, 22 Speex, 23 Ogg Vorbis),
//     u16 loop flag, u16 unused, u16 unused, then one archive item
//     (u32 unpacked length, u32 stored length, u32 method, stored bytes)
//     whose payload is a u32 length word and the sound file;
//   frame record: u32 record length (with this field), u32 sound present,
//     [sound entry], u32 image count (at most 32), the images, image i for
//     sprite i;
//   image: u16 x, u16 y, u32 unused, u32 unused, u16 pixel kind, u16 alpha
//     present, u16 width, u16 height, the pixel item, and with alpha a u32
//     unused and the alpha item (width x height coverage bytes).
//   pixel kinds: 0 a 256-entry RGB555 palette then index bytes; 1 RGB555
//     pixels; 13 a JPEG image; 24 0xAARRGGBB pixels; 25 rows of blue, green,
//     red bytes. The 32-bit kinds 24 and 25 take their alpha from the
//     image's alpha plane and are drawn blended over what lies below;
//     without a plane they are opaque.
//
// The file is untrusted: a bad header is refused when the stream is made,
// and a bad frame ends play as failed.

#include <cstdint>
#include <vector>

#include "qGeometry.h"
#include "qLayer.h"
#include "qTimer.h"

namespace qSh {

class qAnimStream;
class qBitmap;
class qDataInput;
class qInputFile;
class qSoundEffect;
class qSoundObj;
class qSprite;

struct animPlayParms {
  // Filter of scaled frames, as qBitmap::create(source, rect, quality) takes it.
  enum scaleQuality : int32_t { sqArea = 0, sqNearest = 1, sqBox = 2, sqTriangle = 3 };

  uint16_t scaleFactor = 100;  // percent
  scaleQuality quality = sqArea;
  bool soundsEnabled = true;
};

// Drives one stream from the main loop: each pass advances it to the frame
// due by the clock.
class astrIdle : public qCycleKiller {
 public:
  explicit astrIdle(qAnimStream* stream);
  void onIdle() override;

 protected:
  qAnimStream* stream_;
};

class qAnimStream : public qCompLayer {
 public:
  enum state : int32_t { stopped = 0, ready = 1, running = 2, paused = 3, dataExhausted = 4, failed = 5 };
  enum seqCtl : int32_t { advanceOne = 0, advanceToClock = 1 };

  static constexpr int kMaxSprites = 32;
  static constexpr int kMaxGlobalSounds = 50;
  static constexpr uint32_t kVersion = 0x00010001;

  // Opens and checks the file (found on the search path) and reads its
  // header and global sounds. Raises qShellError for a file that is not a
  // stream or whose header is bad. Nothing is shown until a frame is.
  qAnimStream(char const* fileName, qCompLayer* parent, unsigned long id, short priority);
  ~qAnimStream() override;

  // Rewinds to the first frame and decodes it ahead.
  void start();
  // start, then plays from the main loop until the end; the stream holds a
  // reference to itself while it plays.
  void run();
  void stop();
  void pause();
  void resume();
  // Shows frame n: backwards without the sounds of the frames passed over,
  // forwards with them. False when nothing changed or play failed.
  bool seekFrame(int frame);
  bool frameAdvance(seqCtl code);
  // Keeps the frame on show; returns the previous frame time. A time below
  // 1 ms is refused (the old time is returned and kept).
  int setFrameTime(int milliseconds);
  int frameTime() const { return int(frameTime_); }

  int getCurFrame() const { return curFrame_; }
  int getFrameCount() const { return int(frameCount_); }
  unsigned long getFlags() const { return flags_; }
  bool isRunning() const { return state_ == running || state_ == paused; }
  state getState() const { return state_; }

  void setPlayParms(animPlayParms const& parms);
  void setScaleFactor(unsigned short percent);
  unsigned short getScaleFactor() const;
  void setScaleQuality(animPlayParms::scaleQuality quality);
  animPlayParms::scaleQuality getScaleQuality() const;
  void setSoundEnabled(bool enabled);
  bool isSoundEnabled() const;

  void use() { ++refCount_; }
  // Returns the new count; deletes the stream at zero.
  int release();

  qSprite* getSprite(int index) const { return index >= 0 && index < kMaxSprites ? sprites_[index] : nullptr; }

 protected:
  // The same object without a file, for the QSA animation class.
  qAnimStream(qCompLayer* parent, unsigned long id, short priority);
  bool getPlayParms(animPlayParms& parms) const;
  // Reads the header after the magic word and the global sounds.
  void loadQAS();
  // Plays a sound on the application's sound manager and remembers its id.
  void playSound(qSoundObj* sound, bool loop, std::vector<int32_t>& started);
  // Stops remembered sounds, newest first, and forgets them.
  static void stopSounds(std::vector<int32_t>& started, bool newestFirst);
  // After run's start: a stream that started plays on run's reference (paused
  // at elapsed time 0 until resumed); otherwise the reference goes back.
  bool keepRunning(bool started);
  // Clears the self-running flag and gives the self reference back; true
  // when that deleted the stream.
  bool dropSelfReference();

  struct spriteFrame {
    qPoint<short> position;
    qBitmap* bitmap = nullptr;
  };
  // The extension block's layout.
  struct playBlock {
    animPlayParms parms;
    int64_t bufferedRecord;  // file position of the buffered frame's record, 0 none
    int64_t shownRecord;     // of the shown frame's record
  };
  playBlock* block() const;

  int refCount_ = 1;
  astrIdle* idle_ = nullptr;
  state state_ = ready;
  uint32_t frameCount_ = 0;
  uint32_t frameTime_ = 0;
  uint32_t flags_ = 0;
  int curFrame_ = -1;
  int bufFrame_ = -1;
  int nextFrame_ = 0;
  long firstFramePos_ = 0;
  uint32_t clock_ = 0;  // start time while running, elapsed time while paused
  int globalSoundCount_ = 0;
  qSoundEffect* globalSounds_[kMaxGlobalSounds] = {};
  qSprite* sprites_[kMaxSprites] = {};
  spriteFrame buffer_[kMaxSprites];
  qSoundEffect* pendingSound_ = nullptr;
  bool pendingLoop_ = false;
  std::vector<int32_t> startedSounds_;
  qInputFile* file_ = nullptr;
  bool selfRunning_ = false;

 private:
  // Loads the next record into the buffer (decode) or skips it; true on error.
  bool loadFrame(bool decode, bool playSounds);
  bool readFrame(bool decode, bool playSounds);
  bool loadFrameData(spriteFrame& slot);
  qSoundEffect* loadSound(bool& loop);
  void releaseFrame();
  void playBufFrame();
  void playPending();
  void dropPending();
  void animDone(bool failed) { finished(failed, true); }
  void finished(bool failed, bool notify);
  void stopAllSounds();
  void parmsChanged();
  void rewind();
  // Loads records up to the target, decoding only the target; false after
  // a load error (the stream has then finished as failed).
  bool loadUpTo(int target, bool playSounds);
  // Decodes one recorded record into the buffer; true on error.
  bool redecode(int64_t recordPos, int frame);
  uint32_t elapsed() const;

  static bool inLastFrameStep_;
};

}  // namespace qSh
