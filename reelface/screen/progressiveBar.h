#pragma once
// The progressive jackpot meter: a dollar amount whose digit sprites roll
// like the wheels of a mechanical counter while the amount grows at a fixed
// rate from the last value the server gave. Each redraw only changes the
// source windows of existing sprites, at most every 20 ms.

#include <cstdint>
#include <vector>

#include "idleDisp.h"
#include "slotSprite.h"

namespace reelfaceNS {

class CProgressiveBar : public CSlotSprite, public CTimerListener {
 public:
  static constexpr int kDigits = 11;  // two cents digits and nine dollar digits

  class CDigit : public qSh::qSprite {
   public:
    CDigit();
    uint32_t rollStart = 0;
    uint8_t rollFrom = 0;
  };

  explicit CProgressiveBar(ProgressiveBarLayout const& layout);
  ~CProgressiveBar() override;

  // The amount in dollars at the time (it grows while running).
  double currentValue(uint32_t now);
  void setValue(double dollars);
  void start();
  // Grows to the target (cents) and stops exactly there; 0 stops at once.
  void countTo(int32_t targetCents);
  void resume();
  void onJackpotValue(uint32_t cents);
  void onJackpotHit(uint32_t cents);
  // 0 means the framework clock.
  void redraw(uint32_t now);
  bool isRunning() const { return running_; }
  bool usesStrip() const { return pictureId_ != 0xFFFF; }
  int32_t target() const { return target_; }
  double shownValue() const { return shown_; }
  CDigit* digit(int position) const { return digits_[position]; }
  qSh::qSprite* separator(int j) const { return separators_[j]; }

  bool tick(uint32_t now) override;
  void setPosition(qSh::qPoint<short> const& point) override;
  short setPriority(short priority) override;
  void relayout(char letter, int sizeCode) override;

 protected:
  void showSelf(bool visible) override;

 private:
  void syncTimer();
  void cancelRolls();
  // The window top of a digit's cell and the height of the digit windows.
  int cellTop(int digit, int column) const;
  int windowHeight(int column) const;
  // The picture of digit position k (separate pictures) or the strip.
  int digitPicture(int position) const;
  int separatorPicture(int j) const;
  qSh::qBitmap* picture(int index, char letter);
  void centreStrip(int column);
  // The separators the last redraw showed, while the bar is visible.
  void showSeparators(bool visible);

  bool running_ = false;
  bool registered_ = false;
  bool centring_ = false;
  uint16_t pictureId_;
  int16_t boxWidth_[3], pitch_[3], origin_[3];
  std::vector<qSh::qSprite*> subSprites_;
  double shown_, base_;
  int32_t rate_;
  uint32_t start_;
  int32_t target_ = 0;
  qSh::qSprite* separators_[3] = {nullptr, nullptr, nullptr};
  int separatorsShown_ = 0;  // by the last redraw, from the right
  qSh::qSprite* currency_ = nullptr;
  CDigit* digits_[kDigits + 1] = {};
  std::vector<qSh::qSprite*> shownList_;
  qSh::qPoint<short> slotLeftOfAmount_;
  bool built_ = false;
};

// The machine's progressive meter, driven by the server's jackpot news.
CProgressiveBar*& machineProgressiveMeter();
// Message 8024 (to the winner): the prize frozen, the meter restarted.
void onProgressiveValueMessage(uint32_t machineId, uint32_t restartedCents, uint32_t wonCents);
// Message 8025 (to the others at the same model): the meter restarts and runs.
// False when the news is not for the machine's meter.
bool onJackpotHitMessage(uint32_t machineId, uint32_t cents);

}  // namespace reelfaceNS
