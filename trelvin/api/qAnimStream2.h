#pragma once
// QSA animations: resource archives whose entry 0 is a control stream and
// whose other entries are the pictures, sounds and bitmap transforms the
// frames name by entry number. A QSA animation is a small program over a
// graph of frames: every frame names its successor, frames can stand in
// split groups of alternatives chosen at random or by mark, and command
// frames branch on random numbers and four counters, count loops, jump and
// change the frame time. A data frame places pictures on a fixed set of
// object sprites over a base picture and may start a sound. Frames carry a
// column and row, so a program can show the frame at a grid position.
//
// The class opens "StM2" files too and then behaves exactly as qAnimStream.
//
// Control stream (the payload of entry 0, little-endian): u32 length word,
// u32 unused, u16 object count, u16 width, u16 height, u32 frame time,
// 8 unused bytes, u32 flags, u16 frame count, 4 unused bytes per frame,
// then the frames, each ten 16-bit words W0 to W9 (flags, unused, column,
// row, unused, next frame, previous and next alternative, base picture
// entry, sound entry); a command frame (flag 0x100) adds five words (verb,
// A, B, secondary verb, its argument) and two bytes, a data frame a count
// and that many (entry, x, y) object entries; every frame ends with a u16
// length m and, when m > 0, m + 1 unused bytes.
//
// The archive is untrusted: a short or inconsistent control stream is
// refused when the animation is made ("Bad QSA control data"), and command
// frames that keep jumping among themselves are cut off within one step.

#include <cstdint>
#include <vector>

#include "qAnimStream.h"

namespace qSh {

class qAnimStream2;
class qSoundObj;
class qSuitCase;
struct qBmXForm;

struct qsaObject {
  int16_t entry, x, y;
};

struct qsaFrame {
  enum flagBits : uint16_t {
    fPreload = 0x001, fChosen = 0x002, fLoopStart = 0x004, fLoopStartZero = 0x008, fNotRandom = 0x010,
    fCommand = 0x100,
  };

  uint16_t index = 0;
  uint16_t flags = 0;
  int16_t w[10] = {};  // W0 to W9 of the file (w[0] is the flags word)
  // Command frames.
  int16_t verb = 0, a = 0, b = 0, verb2 = 0, a2 = 0;
  uint8_t extra[2] = {};
  // Data frames: object entries in the stream's pool.
  uint16_t objectCount = 0;
  uint32_t firstObject = 0;

  bool isCommand() const { return flags & fCommand; }
  int16_t column() const { return w[2]; }
  int16_t row() const { return w[3]; }
  int16_t next() const { return w[5]; }
  int16_t prevAlt() const { return w[6]; }
  int16_t nextAlt() const { return w[7]; }
  int16_t baseEntry() const { return w[8]; }
  int16_t soundEntry() const { return w[9]; }
  bool inSplitGroup() const { return w[6] != -1 || w[7] != -1; }
};

class qAnimStream2 : public qAnimStream {
 public:
  enum qsaPlayMode : int32_t { playMarked = 0, playRandom = 1 };
  using updateCallback = void (*)(qAnimStream2* stream, int column, int row, bool full);

  static constexpr int kFrameTimes[16] = {220, 200, 165, 140, 130, 120, 110, 100, 90, 80, 70, 60, 55, 50, 40, 30};
  // Command frames run between two data frames at most; a file that keeps
  // jumping among command frames longer has failed.
  static constexpr int kMaxCommandsBetweenFrames = 65536;

  // Raises qShellError: "Invalid Anim Stream File! - too short!", "Invalid
  // QSA entry 0", "Bad QSA control data", "Bad QSA data!" (preloading
  // failed), the archive's own errors, and those of qAnimStream for "StM2".
  qAnimStream2(char const* fileName, qCompLayer* parent, unsigned long id, short priority, bool preload);
  ~qAnimStream2() override;

  void start();
  void run();
  void stop();
  void pause();
  void resume();
  bool seekFrame(int frame);
  bool frameAdvance(seqCtl code);
  int setFrameTime(int milliseconds);
  // For QSA animations the number of frames played.
  int getCurFrame() const;
  int getFrameCount() const;

  bool isQSA() const { return qsa_; }
  bool setXYFrame(unsigned short x, unsigned short y);
  // which: 0 the frame last shown in full, 1 the frame last preloaded.
  void getXYFrame(int& x, int& y, int which) const;
  void moveAllObjects(short dx, short dy);
  void setUpdateCallback(updateCallback callback);
  void setPlayMode(qsaPlayMode mode);
  // Group n, alternative k, both counted from 1.
  bool setCurSplit(int n, int k);
  void setPlayParms(animPlayParms const& parms);
  void setScaleQuality(animPlayParms::scaleQuality quality);
  void setScaleFactor(unsigned short percent);
  void setSoundEnabled(bool enabled);
  bool preLoadData();
  // The archive entry of the picture a sprite shows; 0 when none.
  int getAnimObjNum(qSprite const* sprite) const;
  // Whether the archive entry's picture, sound or transform is held now.
  bool isEntryLoaded(int entry) const;
  qSprite* getBaseSprite() const { return baseSprite_; }
  qSprite* getObjectSprite(int index) const;
  int getObjectCount() const { return int(objSprites_.size()); }

  // The next animation made takes this transform translation over.
  static void setXFormTranslation(unsigned char fromEntry, unsigned char toEntry);

  class astr2Idle : public astrIdle {
   public:
    explicit astr2Idle(qAnimStream2* stream) : astrIdle(stream) {}
    void onIdle() override;
  };

 private:
  enum itemKind : int32_t { ikNone = 0, ikSound = 1, ikPicture = 2, ikXForm = 3 };
  struct variant {
    qBitmap* bitmap = nullptr;
    bool inUse = false;
    std::vector<uint16_t> transforms;
  };
  struct refItem {
    bool inUse = false;
    itemKind kind = ikNone;
    qSoundObj* sound = nullptr;
    qBitmap* picture = nullptr;
    qBmXForm* form = nullptr;
    bool formLoaded = false;
    uint16_t scale = 100;
    animPlayParms::scaleQuality quality = animPlayParms::sqArea;
    std::vector<variant> variants;  // newest first
  };
  struct qsaBlock {
    uint16_t width, height;
    qsaFrame* lastPreloaded;
    qsaFrame* lastShownFull;
    qsaFrame* beingShown;
    updateCallback callback;
  };

  qsaBlock* qsa() const;
  void openQsa(qInputFile* file, bool preload);
  void readControl(qDataInput& control);
  bool qsaValidFrame(int index) const { return index >= 0 && index < int(frames_.size()); }
  qsaFrame* frameAt(int index) { return qsaValidFrame(index) ? &frames_[size_t(index)] : nullptr; }
  refItem* item(int entry, itemKind kind);
  qsaObject* objectsOf(qsaFrame const& frame) { return objects_.data() + frame.firstObject; }

  void qsaDoFrame();
  void qsaDone(bool failed) { qsaFinished(failed, true); }
  void qsaFinished(bool failed, bool notify);
  // Runs the current command frame's command; true when it jumped.
  bool qsaExecCmd(int verb, int a, int b, bool secondary);
  qsaFrame* qsaNextOf(qsaFrame* frame);
  qsaFrame* qsaGetNextFrame(qsaFrame* frame, bool skipCommands);
  qsaFrame* qsaResolveSplit(qsaFrame* frame);
  // Moves to the next frame to show, running command frames on the way;
  // false when the commands ran past their bound (the stream has failed).
  bool stepToNextFrame();
  void qsaUpdateSprites(bool full, bool notify);
  void qsaPreLoadFrame(bool full, bool force);
  void updateSprites(bool full, bool notify);
  void preLoad(bool full, bool force);
  template <class Load>
  void guarded(Load load);
  // Finishes a stream whose archive failed to load an item; true then.
  bool finishIfLoadFailed();
  void purgeUnused();
  void resetLoops();
  void parmsChanged();
  qBitmap* getReferencedBmap(int entry, qsaFrame& frame, int objectIndex);
  qBitmap* getBaseBmap(int entry);
  void releaseItem(refItem& item);
  void releaseAllItems();
  void markGroupChosen(qsaFrame& chosen);
  void showFrameNow(int framesBefore);
  int scaled(int value) const;
  bool mirrored() const;
  void stopAllSounds() { stopSounds(qsaStarted_, false); }

  qSuitCase* archive_ = nullptr;
  std::vector<refItem> items_;
  qSprite* baseSprite_ = nullptr;
  std::vector<qSprite*> objSprites_;
  std::vector<qsaFrame> frames_;
  std::vector<qsaObject> objects_;
  qsaFrame* current_ = nullptr;
  qsaFrame* loopStart_ = nullptr;
  qsaFrame* savedLoopStart_ = nullptr;
  qsaFrame* repeatFrame_ = nullptr;
  std::vector<int32_t> qsaStarted_;
  int16_t repeatCounter_ = 0;
  int16_t randomValue_ = 0;
  int16_t splitMode_ = 1;
  int16_t counters_[4] = {};
  int16_t baseItem_ = 0;
  int32_t framesPlayed_ = 0;
  int32_t framesDue_ = 0;
  bool qsa_ = false;
  bool preloaded_ = false;
  bool loadError_ = false;
  uint8_t xlatFrom_ = 0, xlatTo_ = 0;

  static uint8_t nextXlatFrom_, nextXlatTo_;
};

}  // namespace qSh
