#pragma once
// A reel of the machine screen: the frame picture, a circular strip of
// stops shown through nine reused symbol sprites, and two optional shades.
// A spin runs by itself: a kick against the spin direction, full speed, a
// stop that waits for the spin time and for the reel before it, and a
// bounce that settles exactly on the target stop. All reels move inside the
// first reel's one 20 ms tick, so a driven clock gives the same positions
// frame by frame.

#include <cstdint>
#include <map>
#include <vector>

#include "idleDisp.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace reelfaceNS {

class CReel;

// The machine's reels in layout order (the client's reel array).
std::vector<CReel*>& machineReels();
// Deletes every reel and empties the array.
void deleteAllReels();

// Layout values every reel reads: the shade pictures and sprite ids, the
// stop and spin sounds (archive and item; natives may replace them).
struct ReelSetup {
  int16_t firstShadePicture = 0;
  int16_t firstShadeSprite = 0;
  uint16_t stopSoundArchive = 0;
  uint16_t stopSound = 0;
  uint16_t spinSoundArchive = 0;
  uint16_t spinSound = 0;
  bool longBounce = true;        // the bounce choice, long after machine set-up
  uint8_t spinSoundVolume = 255;
  int32_t playingSpinSound = 0;  // the looping spin sound while reels spin, 0 for none
};
ReelSetup& reelSetup();
// How many reels are spinning now.
int spinningReelCount();

struct ReelStop {
  int16_t height[3];  // for '6', '8', '1'
  int16_t pictureIndex;
  int32_t symbol;
  int16_t extra;
  qSh::qBitmap* picture = nullptr;  // cached in archive 1; one reference held
  ReelStop* prev = nullptr;
  ReelStop* next = nullptr;
};

// A plain framework sprite where the client needs a bare one.
class qSpriteEx : public qSh::qSprite {
 public:
  using qSprite::qSprite;
};

// One of the nine sprites that show a reel's stops. A script may put a
// backdrop under it and an overlay over it; both follow its visibility,
// and the backdrop follows its moves.
class ReelSymbolSprite : public qSpriteEx {
 public:
  explicit ReelSymbolSprite(unsigned long id) : qSpriteEx(id, nullptr) {}
  ~ReelSymbolSprite() override;
  void setVisible(bool visible) override;
  void setPosition(qSh::qPoint<short> const& point) override;
  // Visibility of the sprite alone, the backdrop and overlay keeping theirs.
  void setVisibleAlone(bool visible);
  void deleteBackdrop();
  void deleteOverlay();

  qSh::qPoint<short> extraOffset;
  int32_t backdropIndex = -1;
  qSpriteEx* backdrop = nullptr;
  qSpriteEx* overlay = nullptr;
};

// A stop of a strip a script installs in place of a reel's own.
struct ScriptStop {
  int32_t symbol;
  int16_t extra;
  bool hasExtra;
};

class CReel : public CSlotSprite, public CTimerListener {
 public:
  // Reel state bits.
  enum : uint16_t {
    phaseMask = 0x0007, phaseIdle = 0, phaseKick = 1, phaseFull = 2, phaseStopping = 4,
    rsTimedStops = 0x0008, rsHurry = 0x0010, rsStopped = 0x0020, rsStoppedFired = 0x0040,
    rsNoScaling = 0x0080, rsIndependent = 0x0100, rsStopChanged = 0x0200, rsTickEvents = 0x0400,
  };
  static constexpr int kSymbolSprites = 9;

  CReel(ReelLayout const& layout, int index);
  ~CReel() override;

  // False when the reel is not idle or has nothing to show. A target
  // outside the strip is wrapped into it. A gap target (a stop without a
  // height) rests as the space between its neighbours on the line: the
  // current stop is then the gap, with no symbol of its own.
  bool startSpin(int spinTime, int speed, int targetIndex, bool independent);
  // Every reel at once on its target.
  static void stopAll();
  void nudge(int pixels);
  void stepStop(bool up);
  void setTickEvents(bool on);

  // Cell covers: a picture shown in place of a row's symbol until the next
  // spin (the row's symbol sprite becomes the cover sprite). A suitcase id
  // of 0 or below shows no picture; a priority of -1 keeps the sprite's.
  void setCellCover(int row, int pictureIndex, int suitcaseId, int priority);
  // Shows the picture in the row; the previous picture with a reference for the caller.
  qSh::qBitmap* swapCellPicture(int row, qSh::qBitmap* picture);
  void clearCellCover(int row);
  void forgetCover() { cover_ = nullptr; }
  ReelSymbolSprite* coverSprite() const { return cover_; }
  // A picture of archive 1 under a symbol sprite (-1 removes it).
  void setSymbolBackdrop(ReelSymbolSprite* sprite, int pictureIndex, char letter);
  // Every symbol sprite gets an overlay with the picture; suitcase 0 removes them.
  void setSymbolOverlay(int suitcaseId, int pictureIndex, int priority);
  // A script's strip in place of the reel's own (the current stop keeps its
  // index modulo the new length); false when one is installed already or
  // the strip is empty. Each new stop looks like the old stop with its
  // symbol; remapped symbols show the remap's picture.
  bool installStrip(std::vector<ScriptStop> const& stops, std::map<int32_t, int16_t> const& remap);
  // The reel's own strip back; false when none was replaced.
  bool restoreStrip();
  bool hasSavedStrip() const { return savedCurrent_ >= 0; }

  bool tick(uint32_t now) override;
  void setPosition(qSh::qPoint<short> const& point) override;
  void setPurged(bool purged) override;
  void relayout(char letter, int sizeCode) override;

  void loadStopPictures(char letter);
  void layoutSymbols(char letter);

  // Row 0 middle (the current stop), 1 above, 2 below.
  ReelSymbolSprite* rowSprite(int row) const;
  int stopIndexAt(int row) const;
  int32_t symbolAt(int row) const;
  int stopCount() const { return int(strip_.size()); }
  int currentStop() const { return current_ ? int(current_ - strip_.data()) : -1; }
  int targetStop() const { return target_ ? int(target_ - strip_.data()) : -1; }
  int offset() const { return offset_; }
  uint16_t state() const { return reelState_; }
  int phase() const { return reelState_ & phaseMask; }
  int index() const { return index_; }
  // When the stop began (clock ms), or -1 before it began.
  int64_t stopStartTime() const { return stopStart_; }
  int spinTime() const { return spinTime_; }
  int currentSpeed() const { return curSpeed_; }
  int targetSpeed() const { return targetSpeed_; }
  qSh::qSize<short> windowSize(char letter) const { return window_[variantColumn(letter)]; }
  ReelSymbolSprite* symbolSprite(int i) const { return symbols_[i]; }
  // A stop of the strip in array order (its picture for tests and natives).
  ReelStop const& stop(int i) const { return strip_[i]; }

 private:
  int height(ReelStop const* stop, char letter) const { return stop->height[variantColumn(letter)]; }
  void relink();
  bool hasVisibleStop() const;
  void runTick(uint32_t now);
  bool stepRule(uint32_t now);
  // At the target's resting place: a stop centred, a gap on the line.
  bool onTarget() const;
  // The target the current stop, centred (the place it was reached at).
  void restOnTarget();
  void beginStop(uint32_t now);
  void shortcut();
  void finishSpin();
  void playStopSound();
  // Passes gap stops in the direction of motion.
  void passGaps(bool forward);
  void placeSymbol(ReelSymbolSprite* sprite, ReelStop const* stop, int y, char letter);
  void placeShades(char letter);
  CReel* previousReel() const;

  ReelSymbolSprite* symbols_[kSymbolSprites] = {};
  ReelSymbolSprite* nextRow_ = nullptr;
  ReelSymbolSprite* above_ = nullptr;
  qSpriteEx* shades_[2] = {nullptr, nullptr};
  qSh::qSize<short> window_[3];
  std::vector<ReelStop> strip_;
  uint16_t reelState_ = 0;
  int index_;
  ReelStop* current_ = nullptr;
  ReelStop* target_ = nullptr;
  int spinTime_ = 0;
  int stripHeight_ = 0;
  int phaseLimit_ = 0;
  int targetSpeed_ = 0;
  int curSpeed_ = 0;
  int offset_ = 0;
  uint32_t counter_ = 0;
  uint32_t spinStart_ = 0;
  int64_t stopStart_ = -1;
  int bouncePos_ = 0;
  ReelSymbolSprite* cover_ = nullptr;
  int16_t coverSuitcase_ = 0;
  int16_t coverIndex_ = -1;
  int16_t overlaySuitcase_ = 0;
  int16_t overlayIndex_ = -1;
  std::vector<ReelStop> savedStrip_;
  int savedCurrent_ = -1;
};

}  // namespace reelfaceNS
