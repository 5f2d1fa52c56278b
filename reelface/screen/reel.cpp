/*
 * Runs the slot reels: each reel is a ring of stops linked by prev and next, drawn by a fixed set
 * of symbol sprites cut to the reel's window. Reel 0 is the one timer listener and advances the
 * other spinning reels in its own tick. Pixels moved are judged by stepRule, which leads from the
 * kick through full speed to the bounce and back to idle. The reels share a registry, one setup
 * and a count of spinning reels that decides when the timer and the looping sound start and end.
 * Links point into the strip's storage, so relinking must follow a change of strip.
 */
#include "reel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qTimer.h"
#include "payLines.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {

// Indexed by reel number. An entry is null when no reel was built for that index or its reel was
// deleted, so loops over it have to test each entry.
std::vector<CReel*> reels;
ReelSetup setup;
// Counts the reels whose phase is not idle: startSpin raises it and finishSpin lowers it. While it
// is above zero, stopIndexAt and symbolAt answer 0 for every reel, even one that already rests.
int spinning = 0;

// The bounce sequences: the long one swings back and forth before it
// settles, the short one swings back once.
constexpr int kLongBounce[] = {3, 5, 3, 2, 2, 1};
constexpr int kShortBounce[] = {3, 0};

// Gives the pixels of one swing; positions past the end repeat the last entry. From a centred
// target, starting downward, the long sequence takes the offset to 3, -2, 1, -1, 1 and 0. The
// short one goes to 3 and then climbs until it meets the target.
int bounceValue(int position) {
  return setup.longBounce ? kLongBounce[position < 6 ? position : 5] : kShortBounce[position < 2 ? position : 1];
}

// The player's reel speed applied to a speed: slow 0.8, fast 1.2, truncated.
int scaledSpeed(int speed) {
  // A speed of 24 becomes 19 when slow and 28 when fast; negative speeds are cut toward zero as
  // well, so -24 becomes -19.
  switch (screenClient().reelSpeedOption()) {
    case 0: return static_cast<int>(speed * 0.8);
    case 2: return static_cast<int>(speed * 1.2);
    default: return speed;
  }
}

enum ReelEvents { evReelStopped = 14, evReelTick = 25, evSpinWithoutSound = 26 };

}  // namespace

std::vector<CReel*>& machineReels() { return reels; }

// Each reel leaves the registry before it is deleted. Null entries pass through too, since delete
// accepts null.
void deleteAllReels() {
  while (!reels.empty()) {
    CReel* reel = reels.back();
    reels.pop_back();
    delete reel;
  }
}

ReelSetup& reelSetup() { return setup; }

int spinningReelCount() { return spinning; }

// ---------------------------------------------------------------------------

CReel::CReel(ReelLayout const& layout, int index) : CSlotSprite(layout.head, nullptr), index_(index) {
  if (suitcaseId_ != 0) {
    qSh::qBitmap* frame = ownPicture(0, pictureIndex_, true);
    setImage(frame, nullptr);
    if (frame) frame->release();
  }
  window_[0] = {layout.widthSmall, layout.heightSmall};
  window_[1] = {layout.widthMiddle, layout.heightMiddle};
  window_[2] = {layout.widthLarge, layout.heightLarge};
  qSh::qDisplay* display = qSh::qApp::display;
  if (setup.firstShadePicture > 0) {
    for (int i = 0; i < 2; ++i) {
      qSh::qBitmap* picture = loadScreenPicture(3, setup.firstShadePicture + i, 0, true);
      qSh::qRect<short> rect(0, 0, windowSize(0).width(), picture ? picture->getSize().height() : 0);
      // Two sprite numbers per reel: reel 2 uses the first number plus 4 and plus 5.
      shades_[i] = new qSpriteEx(static_cast<uint16_t>(setup.firstShadeSprite + i + 2 * index), picture, &rect);
      if (picture) picture->release();
      shades_[i]->setPriority(static_cast<short>(depth_ + 2));
      shades_[i]->setVisible(true);
      if (display) shades_[i]->setParent(display);
    }
  }
  for (ReelSymbolSprite*& sprite : symbols_) {
    sprite = new ReelSymbolSprite(static_cast<unsigned long>(index));
    sprite->setVisible(true);
    sprite->setPriority(static_cast<short>(depth_ + 1));
    if (display) sprite->setParent(display);
  }
  // The strip keeps the low 8 bits of the stop count.
  int count = static_cast<uint8_t>(layout.stopCount);
  // A count of 300 has become 44 by now. A negative count turns into a positive byte, for instance
  // -1 into 255, and is brought back to 0 here so that no entry is read.
  if (count > layout.stopCount) count = layout.stopCount < 0 ? 0 : layout.stopCount;
  strip_.reserve(count);
  for (int i = 0; i < count; ++i) {
    ReelStopLayout const& s = layout.stopEntries[i];
    strip_.push_back({{s.heightSmall, s.heightMiddle, s.heightLarge}, s.picture, s.symbolBits, s.weight});
  }
  relink();
  if (!(screenClient().machineFlags() & 0x80)) reelState_ |= rsTimedStops;
  if (!strip_.empty())
    current_ = &strip_[layout.startStop >= 0 && layout.startStop < count ? layout.startStop : 0];
  for (ReelStop const& s : strip_) stripHeight_ += height(&s, 0);
  // Reels may be built in any order; the entries skipped on the way stay null until their reel
  // registers itself.
  if (reels.size() <= size_t(index)) reels.resize(size_t(index) + 1, nullptr);
  reels[size_t(index)] = this;
  loadStopPictures(0);
  layoutSymbols(0);
  // The symbols were laid out at the position held so far. This shifts them by the difference and
  // puts the shades on the window's edges.
  setPosition(designPosition(0, 2));
}

CReel::~CReel() {
  // Comes first, while the strip and the registry entry still exist: a reel deleted in mid-spin
  // has to leave the spinning count and relink its stops.
  finishSpin();
  for (std::vector<ReelStop>* strip : {&strip_, &savedStrip_})
    for (ReelStop& s : *strip)
      if (s.picture) s.picture->release();
  strip_.clear();
  for (ReelSymbolSprite*& sprite : symbols_) {
    delete sprite;
    sprite = nullptr;
  }
  for (qSpriteEx*& shade : shades_) {
    delete shade;
    shade = nullptr;
  }
  // The entry is emptied but not erased, so the other reels keep their index.
  for (CReel*& slot : reels)
    if (slot == this) slot = nullptr;
}

CReel* CReel::previousReel() const {
  return index_ > 0 && size_t(index_) <= reels.size() ? reels[size_t(index_ - 1)] : nullptr;
}

// The last stop is followed by the first, and a single stop is its own neighbour. Apart from
// building the ring, this also undoes the cut that shortcut makes.
void CReel::relink() {
  size_t n = strip_.size();
  for (size_t i = 0; i < n; ++i) {
    strip_[i].prev = &strip_[(i + n - 1) % n];
    strip_[i].next = &strip_[(i + 1) % n];
  }
}

// Has to hold before a reel moves: passGaps walks until it finds a stop with a height and would
// circle forever on a strip of gaps.
bool CReel::hasVisibleStop() const {
  for (ReelStop const& s : strip_)
    if (s.height[0] > 0) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Pictures and layout

void CReel::loadStopPictures(char letter) {
  if (overlaySuitcase_ != 0) {
    qSh::qBitmap* picture = loadScreenPicture(overlaySuitcase_, overlayIndex_, letter, true);
    for (ReelSymbolSprite* sprite : symbols_)
      if (sprite->overlay) sprite->overlay->setBitmap(picture);
    if (picture) picture->release();
  }
  // Without the art for this letter the stops keep the pictures they already have.
  if (!screenClient().suitcase(1, effectiveLetter(letter))) return;
  for (ReelStop& s : strip_) {
    if (s.pictureIndex < 0) continue;
    // Each stop holds its own reference, so the old one is given back before the pointer is
    // replaced.
    if (s.picture) s.picture->release();
    s.picture = loadScreenPicture(1, s.pictureIndex, letter, true);
  }
}

// Centres the stop's picture in its cell and cuts it at the window's edge by narrowing the source
// box, not by drawing over it. With the window top at 100, a box 60 high that would start at 80 is
// drawn at 100 from source row 20 with 40 rows left.
void CReel::placeSymbol(ReelSymbolSprite* sprite, ReelStop const* stop, int y, char letter) {
  qSh::qPoint<short> pos = qSprite::getPosition();
  qSh::qSize<short> window = windowSize(letter);
  int top = pos.y(), bottom = pos.y() + window.height();
  int h = height(stop, letter);
  qSh::qBitmap* picture = stop->picture;
  int boxW = picture ? picture->getSize().width() : window.width();
  int boxH = picture ? picture->getSize().height() - 1 : h;
  int boxTop = 0;
  int x = pos.x() + (window.width() - boxW) / 2;
  int yy = y + (h - boxH) / 2;
  if (yy < top) {
    boxTop = top - yy;
    boxH -= boxTop;
    yy = top;
  } else if (yy + boxH > bottom) {
    boxH = bottom - yy;
  }
  // A picture that lies wholly outside the window gives a negative height; an empty box then shows
  // nothing.
  if (boxH < 0) boxH = 0;
  // A layout places the sprite afresh: an extra offset a script gave belongs
  // to the cell it moved, not to the sprite that shows the next stop there.
  sprite->extraOffset = {};
  sprite->setPosition({static_cast<short>(x), static_cast<short>(yy)});
  qSh::qRect<short> box(0, static_cast<short>(boxTop), static_cast<short>(boxW), static_cast<short>(boxH));
  sprite->setBitmap(picture, &box);
  sprite->setVisible(true);
  // The overlay starts at the stop's top and is cut by the window as well.
  if (qSpriteEx* overlay = sprite->overlay; overlay && overlay->getBitmap()) {
    qSh::qSize<short> size = overlay->getBitmap()->getSize();
    int oy = y, oTop = 0, oH = h;
    if (oy < top) {
      oTop = top - oy;
      oH -= oTop;
      oy = top;
    } else if (oy + oH > bottom) {
      oH = bottom - oy;
    }
    qSh::qRect<short> overlayBox(0, static_cast<short>(oTop), size.width(), static_cast<short>(std::max(0, oH)));
    overlay->setBitmap(overlay->getBitmap(), &overlayBox);
    overlay->setPosition({static_cast<short>(pos.x() + (window.width() - size.width()) / 2), static_cast<short>(oy)});
  }
}

// Places the current stop first, then walks up through prev and down through next until the window
// is full or the sprites run out. Gaps take no sprite. The first sprite placed on each side is
// remembered as the row above or below, so these pointers are valid only until the next layout.
void CReel::layoutSymbols(char letter) {
  int used = 0;
  nextRow_ = above_ = nullptr;
  int letterStripHeight = 0;
  for (ReelStop const& s : strip_) letterStripHeight += std::max(0, height(&s, letter));
  // Every pass around the strip moves by its height, so the walks end.
  if (current_ && letterStripHeight > 0) {
    qSh::qPoint<short> pos = qSprite::getPosition();
    qSh::qSize<short> window = windowSize(letter);
    int top = pos.y(), bottom = pos.y() + window.height();
    // The offset is the distance of the current stop from the window's centre; a positive one lies
    // lower.
    int firstY = top + (window.height() - height(current_, letter)) / 2 + offset_;
    if (height(current_, letter) > 0) placeSymbol(symbols_[used++], current_, firstY, letter);
    int y = firstY;
    for (ReelStop const* s = current_; y > top && used < kSymbolSprites;) {
      s = s->prev;
      y -= height(s, letter);
      if (height(s, letter) <= 0) continue;
      if (!above_) above_ = symbols_[used];
      placeSymbol(symbols_[used++], s, y, letter);
    }
    y = firstY + height(current_, letter);
    // For machine ids 2000 to 2999 with art letter '8' and three lines, everything below the
    // current stop sits one pixel lower.
    if (screenClient().machineId() / 1000 == 2 && effectiveLetter(letter) == '8' && screenClient().lineCount() == 3) ++y;
    for (ReelStop const* s = current_; y < bottom && used < kSymbolSprites;) {
      s = s->next;
      if (height(s, letter) <= 0) continue;
      if (!nextRow_) nextRow_ = symbols_[used];
      placeSymbol(symbols_[used++], s, y, letter);
      y += height(s, letter);
    }
  }
  for (int i = used; i < kSymbolSprites; ++i) symbols_[i]->setVisible(false);
  // placeSymbol has just given the covered sprite its stop's own picture, so the cover is put
  // back. With a cover suitcase of 0, as swapCellPicture and clearCellCover leave it, nothing is
  // put back and the change lasts only until this layout.
  if (cover_ && coverSuitcase_ > 0 && screenClient().suitcase(coverSuitcase_, effectiveLetter(letter))) {
    qSh::qBitmap* picture = coverIndex_ >= 0 ? loadScreenPicture(coverSuitcase_, coverIndex_, letter, false) : nullptr;
    cover_->setBitmap(picture);
    if (picture) picture->release();
  }
}

void CReel::placeShades(char letter) {
  qSh::qPoint<short> pos = qSprite::getPosition();
  if (shades_[0]) shades_[0]->setPosition(pos);
  // The second shade ends flush with the window's lower edge.
  if (shades_[1])
    shades_[1]->setPosition({pos.x(), static_cast<short>(pos.y() + windowSize(letter).height() -
                                                         shades_[1]->getSize().height())});
}

void CReel::setPosition(qSh::qPoint<short> const& point) {
  qSh::qPoint<short> before = qSprite::getPosition();
  CSlotSprite::setPosition(point);
  // The position is read back after the base class has set it, so the symbols move by the distance
  // the reel really moved.
  qSh::qPoint<short> after = qSprite::getPosition();
  short dx = static_cast<short>(after.x() - before.x()), dy = static_cast<short>(after.y() - before.y());
  if (dx || dy)
    for (ReelSymbolSprite* sprite : symbols_) {
      if (!sprite) continue;
      sprite->move(dx, dy);  // the backdrop follows the sprite
      if (sprite->overlay) sprite->overlay->move(dx, dy);
    }
  placeShades(placementLetter());
}

// Row 0 is the centre, 1 above and 2 below. A centre resting on a gap has no sprite, and the other
// rows give the nearest symbol beyond any gap, whereas stopIndexAt gives the direct neighbour,
// which can be the gap itself.
ReelSymbolSprite* CReel::rowSprite(int row) const {
  switch (row) {
    case 0: return current_ && height(current_, 0) > 0 ? symbols_[0] : nullptr;
    case 1: return above_;
    case 2: return nextRow_;
    default: return nullptr;
  }
}

// The answer 0 while reels spin looks the same as stop 0, so callers have to ask after the last
// reel has stopped.
int CReel::stopIndexAt(int row) const {
  if (!current_ || spinning > 0) return 0;
  ReelStop const* s = row == 1 ? current_->prev : row == 2 ? current_->next : current_;
  return int(s - strip_.data());
}

int32_t CReel::symbolAt(int row) const {
  // Tested here again because the index 0 returned during a spin would otherwise give the symbol
  // of the first stop.
  if (!current_ || spinning > 0) return 0;
  return strip_[size_t(stopIndexAt(row))].symbol;
}

// ---------------------------------------------------------------------------
// Spinning

bool CReel::startSpin(int spinTime, int speed, int targetIndex, bool independent) {
  // The cover is dropped even when the spin is then refused.
  cover_ = nullptr;
  coverSuitcase_ = 0;
  coverIndex_ = -1;
  if (phase() != phaseIdle || strip_.empty() || !hasVisibleStop()) return false;
  reelState_ &= ~rsStopChanged;
  if (independent) reelState_ |= rsIndependent;
  else reelState_ &= ~rsIndependent;
  if (std::abs(speed) > 1) speed = scaledSpeed(speed);
  if (index_ == 0) hidePayLinesForSpin();
  int n = int(strip_.size());
  relink();
  // Brings any index into the strip: with 32 stops, -1 means 31 and 33 means 1.
  target_ = &strip_[size_t(((targetIndex % n) + n) % n)];
  spinTime_ = static_cast<int16_t>(spinTime);
  // A negative value means that this reel has not begun to stop; later reels wait on it.
  stopStart_ = -1;
  targetSpeed_ = speed;
  counter_ = 0;
  reelState_ &= ~(phaseMask | rsHurry | rsStopped | rsStoppedFired);
  phaseLimit_ = 8;
  // The kick lifts the reel 8 pixels at one pixel a tick before the full speed applies. Speeds of
  // one pixel are not scaled.
  curSpeed_ = -1;
  reelState_ |= phaseKick;
  // With timed stops the first reel may shorten its way at once; beginStop passes this right on to
  // the next reel.
  if (index_ == 0 && (reelState_ & rsTimedStops)) reelState_ |= rsHurry;
  // setCellCover can have changed a sprite's priority, so each one returns to the normal symbol
  // level.
  for (ReelSymbolSprite* sprite : symbols_) {
    sprite->deleteBackdrop();
    sprite->setPriority(static_cast<short>(depth_ + 1));
  }
  spinStart_ = qSh::qTimer::getCurTime();
  if (++spinning == 1) {
    // Reel 0 is registered whichever reel starts first, since its tick drives the others even when
    // it is idle itself.
    if (!reels.empty() && reels[0]) CIdleDisp::addListener(reels[0], 20);
    if (screenClient().soundOptionBits() & 1) {
      if (setup.spinSoundArchive != 0)
        setup.playingSpinSound =
            screenClient().playSound(setup.spinSoundArchive, setup.spinSound, true, setup.spinSoundVolume);
      else
        screenClient().fireScriptEvent(evSpinWithoutSound, 0);
    }
  }
  return true;
}

bool CReel::tick(uint32_t now) {
  runTick(now);
  return true;
}

void CReel::runTick(uint32_t now) {
  int v = curSpeed_;
  // Gives only the number of pixels for this tick; the direction is read from the current speed at
  // each pixel. A nudge is left unscaled so that it moves exactly the distance asked for.
  if (std::abs(v) > 1 && !(reelState_ & rsNoScaling)) v = scaledSpeed(v);
  if (phase() != phaseIdle) {
    bool movingUp = v < 0;
    // A gap is never centred: a tick that starts on one moves past it.
    if (movingUp) {
      // A reel that rested on a gap starts here. The symbol after the gap, half its height below
      // the centre, shows the same picture, so nothing jumps.
      if (height(current_, 0) <= 0) {
        passGaps(true);
        offset_ = height(current_, 0) / 2;
      }
    } else if (height(current_, 0) <= 0 || offset_ == height(current_, 0) / 2 + 1) {
      current_ = current_->prev;
      reelState_ |= rsStopChanged;
      passGaps(false);
      offset_ = -((height(current_, 0) - 1) / 2);
    }
    // The pixels follow the current speed, which the bounce turns around.
    for (int i = 0, n = std::abs(v); i < n && phase() != phaseIdle; ++i) {
      bool up = curSpeed_ < 0;
      if (up) --offset_;
      else ++offset_;
      ++counter_;
      // At full speed the rules are asked only when a stop is centred or the target is met. They
      // are asked before the stop changes below, because the symbol before a gap target matches at
      // minus half its height, just where an upward reel would move on to the next stop.
      if (!(phase() == phaseFull && offset_ != 0 && !onTarget()) && !stepRule(now)) break;
      int h = height(current_, 0);
      // With stops 60 high, an offset of -30 on this stop is the same place as 30 on the next one.
      if (up && offset_ <= -(h / 2)) {
        current_ = current_->next;
        reelState_ |= rsStopChanged;
        passGaps(true);
        offset_ = height(current_, 0) / 2;
      } else if (!up && offset_ >= h / 2 + 1) {
        // Downward, with stops 60 high, offset 31 on this stop equals -29 on the one before it.
        current_ = current_->prev;
        reelState_ |= rsStopChanged;
        passGaps(false);
        offset_ = -((height(current_, 0) - 1) / 2);
      }
    }
    layoutSymbols(0);
  }
  // Runs whether or not reel 0 itself still moves, so later reels are carried on to their own
  // stops.
  if (index_ == 0)
    for (size_t i = 1; i < reels.size(); ++i)
      if (reels[i] && reels[i]->phase() != phaseIdle) reels[i]->runTick(now);
  if (reelState_ & rsTickEvents) screenClient().fireScriptEvent(evReelTick, index_);
  // Fires once per spin, after the layout, so the script finds the reel drawn at rest.
  if ((reelState_ & rsStopped) && !(reelState_ & rsStoppedFired)) {
    reelState_ |= rsStoppedFired;
    screenClient().fireScriptEvent(evReelStopped, index_);
  }
}

void CReel::passGaps(bool forward) {
  while (current_->height[0] <= 0) {
    current_ = forward ? current_->next : current_->prev;
    reelState_ |= rsStopChanged;
  }
}

// Moves the spin from phase to phase. False ends the pixel loop for this tick, which keeps a reel
// that has just met its target from running past it.
bool CReel::stepRule(uint32_t now) {
  switch (phase()) {
    case phaseKick:
      if (counter_ >= uint32_t(phaseLimit_)) {
        reelState_ = static_cast<uint16_t>((reelState_ & ~phaseMask) | phaseFull);
        curSpeed_ = targetSpeed_;
        phaseLimit_ = 32767;
      }
      return true;
    case phaseFull: {
      bool timed = reelState_ & rsTimedStops;
      // The unsigned difference is taken before the cast, so it stays right when the clock wraps
      // around.
      int32_t elapsed = static_cast<int32_t>(now - spinStart_);
      // A later reel waits for the reel before it by the difference of their
      // spin times, and only for a reel that spins: one left idle (never
      // spun, or not started this time) has no stop to come.
      CReel const* prev = previousReel();
      if (prev && prev->phase() == phaseIdle && prev->stopStart_ < 0) prev = nullptr;
      // With spin times of 1500 and 1200, this reel holds off until 300 milliseconds after the
      // reel before it began to stop.
      auto waitsForPrevious = [&] {
        if (!prev || prev->stopStart_ < 0) return false;
        return static_cast<int32_t>(now - uint32_t(prev->stopStart_)) < spinTime_ - prev->spinTime_;
      };
      if (onTarget()) {
        if (timed && elapsed < spinTime_) return true;
        if (index_ == 0) {
          // When the target is the stop the reel started from, it comes back to the centre right
          // after the kick. Without this test the spin could end there with no stop passed.
          if (!(reelState_ & rsStopChanged)) return true;
        } else if (!(reelState_ & rsIndependent)) {
          if (prev && prev->stopStart_ < 0) return true;
          if (waitsForPrevious()) return true;
        }
        if (!timed) {
          // One more whole turn while that lands nearer the spin time: d is
          // the milliseconds a turn of the strip takes at this speed.
          int d = std::abs(stripHeight_ * 20 / std::max(1, std::abs(curSpeed_)));
          int r = spinTime_ - elapsed;
          // With a turn of 1000 ms and 600 left, stopping now misses by 600 and one turn more by
          // 400, so the reel goes on. With 400 left it stops now.
          if (std::abs(r) > std::abs(r - d)) return true;
        }
        beginStop(now);
        return false;
      }
      // Reached with a stop centred that is not the target. Once the time is up, and a later reel
      // has waited its turn, the way to the target is cut short.
      if (!(reelState_ & rsHurry)) return true;
      if (elapsed < spinTime_) return true;
      if (index_ > 0 && waitsForPrevious()) return true;
      shortcut();
      return true;
    }
    case phaseStopping: {
      int value = bounceValue(bouncePos_);
      if (counter_ < uint32_t(value)) return true;
      // A swing longer than one pixel ends by turning around; the last entry instead waits until
      // the reel is exactly on the target.
      if (value > 1) {
        curSpeed_ = -curSpeed_;
        ++bouncePos_;
        counter_ = 0;
        return true;
      }
      if (onTarget()) {
        finishSpin();
        // On a gap target the current stop is still a neighbouring symbol; this makes the gap
        // itself the current stop without moving the picture.
        restOnTarget();
        reelState_ |= rsStopped;
        return false;
      }
      return true;
    }
    default: return false;
  }
}

// A gap is never centred, but a gap target is where the server's draw
// rests: the line then runs through the space between the symbol before the
// gap and the symbol after it. The reel reaches that place as the symbol
// after the gap half its height below the centre or, coming the other way,
// the symbol before it half its height above.
bool CReel::onTarget() const {
  // A nudge runs without a target, so it can never begin a stop.
  if (!target_) return false;
  if (target_->height[0] > 0) return current_ == target_ && offset_ == 0;
  ReelStop const* after = target_->next;
  while (after != target_ && after->height[0] <= 0) after = after->next;
  ReelStop const* before = target_->prev;
  while (before != target_ && before->height[0] <= 0) before = before->prev;
  return (current_ == after && offset_ == height(after, 0) / 2) ||
         (current_ == before && offset_ == -(height(before, 0) / 2));
}

void CReel::restOnTarget() {
  if (!target_) return;
  current_ = target_;
  offset_ = 0;
}

void CReel::beginStop(uint32_t now) {
  reelState_ = static_cast<uint16_t>((reelState_ & ~phaseMask) | phaseStopping);
  bouncePos_ = 0;
  counter_ = 0;
  stopStart_ = now;
  // The bounce begins downward at two pixels a tick, whichever way the reel was spinning.
  curSpeed_ = 2;
  if (reelState_ & rsTimedStops)
    if (size_t(index_ + 1) < reels.size() && reels[size_t(index_ + 1)]) reels[size_t(index_ + 1)]->reelState_ |= rsHurry;
  playStopSound();
}

void CReel::playStopSound() {
  if (setup.stopSoundArchive > 0 && (screenClient().soundOptionBits() & 2))
    screenClient().playSound(setup.stopSoundArchive, setup.stopSound, false, 255);
}

void CReel::shortcut() {
  // With the target at stop 10 and the reel at 20 of 32, the way becomes 20, 19, 18, 11, 10 in
  // place of ten changes. A target at most six stops back is met soon enough without a cut.
  ReelStop* s = current_;
  for (int i = 0; i < 3; ++i) {
    s = s->next;
    if (s == target_) return;  // close ahead: keep hurrying
  }
  s = current_;
  for (int i = 0; i < 6; ++i) {
    s = s->prev;
    if (s == target_) {
      reelState_ &= ~rsHurry;
      return;
    }
  }
  // Cut the strip so that a reel moving toward previous stops meets the
  // target after four stop changes; relinking at the end heals it.
  ReelStop* p2 = current_->prev->prev;
  ReelStop* afterTarget = target_->next;
  afterTarget->next = p2;
  p2->prev = afterTarget;
  reelState_ &= ~rsHurry;
}

void CReel::finishSpin() {
  // An idle reel is not counted, so calling this twice does not lower the count twice.
  if (phase() == phaseIdle) return;
  reelState_ &= ~phaseMask;
  if (--spinning <= 0) {
    spinning = 0;
    if (!reels.empty() && reels[0]) CIdleDisp::removeListener(reels[0]);
    // The spin sound loops: left playing, every spin would add one more
    // voice that never ends, heard after the reels stop and mixed for ever.
    if (setup.playingSpinSound != 0) screenClient().stopSound(std::exchange(setup.playingSpinSound, 0));
  }
  relink();
}

// Puts every reel on its target at once, without a bounce and with a single stop sound. The fired
// mark keeps a later tick from sending the stop event again. The events go out in a loop of their
// own, when no reel spins any more, so a script can already read the symbols of all reels.
void CReel::stopAll() {
  for (size_t i = 0; i < reels.size(); ++i) {
    CReel* reel = reels[i];
    if (!reel) continue;
    if (reel->target_) reel->current_ = reel->target_;
    reel->reelState_ |= rsStopped | rsStoppedFired;
    reel->offset_ = 0;
    reel->finishSpin();
    reel->layoutSymbols(0);
  }
  if (!reels.empty() && reels[0]) reels[0]->playStopSound();
  for (size_t i = 0; i < reels.size(); ++i)
    if (reels[i]) screenClient().fireScriptEvent(evReelStopped, int(i));
}

// Borrows runTick for one move of the given pixels, down when positive: it poses as a reel at full
// speed with no target, then puts state, speed and target back. The spinning count is not touched.
void CReel::nudge(int pixels) {
  if (!current_ || !hasVisibleStop()) return;
  uint16_t savedState = reelState_;
  int savedSpeed = curSpeed_;
  ReelStop* savedTarget = target_;
  reelState_ = phaseFull | rsStoppedFired | rsNoScaling;
  curSpeed_ = pixels;
  target_ = nullptr;
  if (cover_ && cover_->getBitmap()) cover_->move(0, static_cast<short>(pixels));
  runTick(qSh::qTimer::getCurTime());
  reelState_ = savedState;
  curSpeed_ = savedSpeed;
  target_ = savedTarget;
}

// Changes only the current stop; the sprites keep their pictures until the next layout.
void CReel::stepStop(bool up) {
  if (!current_) return;
  current_ = up ? current_->prev : current_->next;
  reelState_ |= rsStopChanged;
}

void CReel::setTickEvents(bool on) {
  if (on) reelState_ |= rsTickEvents;
  else reelState_ &= ~rsTickEvents;
}

// ---------------------------------------------------------------------------

void CReel::relayout(char letter, int sizeCode) {
  if (suitcaseId_ != 0) {
    qSh::qBitmap* frame = ownPicture(letter, pictureIndex_, true);
    setImage(frame, nullptr);
    if (frame) frame->release();
  }
  // Laid out with the new art's pictures before the backdrops are placed:
  // a backdrop follows its symbol's later moves, and a symbol that changed
  // its picture's width would carry it off the reel's middle.
  loadStopPictures(letter);
  layoutSymbols(letter);
  for (int i = 0; i < 2; ++i) {
    if (!shades_[i]) continue;
    qSh::qBitmap* picture = loadScreenPicture(3, setup.firstShadePicture + i, letter, true);
    qSh::qRect<short> rect(0, 0, windowSize(letter).width(), picture ? picture->getSize().height() : 0);
    shades_[i]->setBitmap(picture, &rect);
    if (picture) picture->release();
  }
  setPosition(designPosition(letter, sizeCode));
  // A backdrop shows the picture of the art it was set for: the new art
  // brings its own picture and cell size.
  for (ReelSymbolSprite* sprite : symbols_)
    if (sprite->backdropIndex >= 0) setSymbolBackdrop(sprite, sprite->backdropIndex, letter);
  layoutSymbols(letter);
}

void CReel::setPurged(bool purged) {
  if (purged && !isPurged()) {
    state_ |= ssPurged;
    // Visibility is noted before the hide below, so that the reel comes back as it was.
    state_ = static_cast<uint16_t>((state_ & ~ssRestoreVisible) | ((state_ & ssVisible) ? ssRestoreVisible : 0));
    saveSourceBox();
    setVisible(false);
    setImage(nullptr, nullptr);
    for (ReelStop& s : strip_)
      if (s.picture) {
        s.picture->release();
        s.picture = nullptr;
      }
    for (ReelSymbolSprite* sprite : symbols_) sprite->setBitmap(nullptr);
  } else if (!purged && isPurged()) {
    state_ &= ~ssPurged;
    setVisible(state_ & ssRestoreVisible);
    if (suitcaseId_ != 0) {
      qSh::qBitmap* frame = ownPicture(0, pictureIndex_, true);
      qSh::qRect<short> rect = savedRect();
      setImage(frame, &rect);
      if (frame) frame->release();
    }
    loadStopPictures(0);
    layoutSymbols(0);
  }
}

// ---------------------------------------------------------------------------
// What scripts change on the reels: covers, backdrops, overlays and strips

ReelSymbolSprite::~ReelSymbolSprite() {
  deleteBackdrop();
  deleteOverlay();
}

void ReelSymbolSprite::setVisible(bool visible) {
  qSpriteEx::setVisible(visible);
  if (backdrop) backdrop->setVisible(visible);
  if (overlay) overlay->setVisible(visible);
}

void ReelSymbolSprite::setVisibleAlone(bool visible) { qSpriteEx::setVisible(visible); }

// Only the backdrop is carried along. The overlay is placed on its own, by placeSymbol or by the
// reel's setPosition.
void ReelSymbolSprite::setPosition(qSh::qPoint<short> const& point) {
  qSh::qPoint<short> before = getPosition();
  qSpriteEx::setPosition(point);
  if (backdrop) backdrop->move(static_cast<short>(point.x() - before.x()), static_cast<short>(point.y() - before.y()));
}

void ReelSymbolSprite::deleteBackdrop() {
  delete backdrop;
  backdrop = nullptr;
  backdropIndex = -1;
}

void ReelSymbolSprite::deleteOverlay() {
  delete overlay;
  overlay = nullptr;
}

// The suitcase and index are kept so that later layouts can put the cover back. A suitcase of 0 or
// less blanks the cell, and a priority of -1 leaves the sprite's level alone. A row without a
// sprite changes nothing.
void CReel::setCellCover(int row, int pictureIndex, int suitcaseId, int priority) {
  ReelSymbolSprite* sprite = rowSprite(row);
  if (!sprite) return;
  coverSuitcase_ = static_cast<int16_t>(suitcaseId);
  coverIndex_ = static_cast<int16_t>(pictureIndex);
  qSh::qBitmap* picture = suitcaseId > 0 ? loadScreenPicture(suitcaseId, pictureIndex, 0, true) : nullptr;
  cover_ = sprite;
  sprite->setBitmap(picture);
  if (picture) picture->release();
  if (priority != -1 && priority != sprite->getPriority()) sprite->setPriority(static_cast<short>(priority));
}

qSh::qBitmap* CReel::swapCellPicture(int row, qSh::qBitmap* picture) {
  ReelSymbolSprite* sprite = rowSprite(row);
  if (!sprite) return nullptr;
  coverSuitcase_ = 0;
  coverIndex_ = -1;
  cover_ = sprite;
  qSh::qBitmap* previous = sprite->getBitmap();
  // The hold is taken before the sprite gets its new picture. It passes to the caller, who has to
  // release the returned picture.
  if (previous) previous->use();
  sprite->setBitmap(picture);
  return previous;
}

void CReel::clearCellCover(int row) {
  ReelSymbolSprite* sprite = rowSprite(row);
  if (!sprite) return;
  coverSuitcase_ = 0;
  coverIndex_ = -1;
  cover_ = sprite;
  sprite->setBitmap(nullptr);
}

// A negative index only removes the backdrop. Otherwise the index stays with the sprite, so that
// relayout can build the backdrop again from the new art.
void CReel::setSymbolBackdrop(ReelSymbolSprite* sprite, int pictureIndex, char letter) {
  sprite->deleteBackdrop();
  sprite->backdropIndex = pictureIndex;
  if (pictureIndex < 0) return;
  qSh::qBitmap* picture = loadScreenPicture(1, pictureIndex, letter, false);
  auto* backdrop = new qSpriteEx(static_cast<unsigned long>(index_), picture);
  qSh::qSize<short> size = picture ? picture->getSize() : qSh::qSize<short>();
  if (picture) picture->release();
  backdrop->setPriority(static_cast<short>(sprite->getPriority() - 1));
  backdrop->setVisible(false);
  if (qSh::qApp::display) backdrop->setParent(qSh::qApp::display);
  qSh::qSize<short> window = windowSize(letter);
  // Centres the picture across the window and within a third of its height: with a window 180 high
  // and a picture 50 high it starts 5 pixels below the sprite's top.
  backdrop->setPosition({static_cast<short>(qSprite::getPosition().x() + (window.width() - size.width()) / 2),
                         static_cast<short>(sprite->getPosition().y() + (window.height() / 3 - size.height()) / 2)});
  backdrop->setVisible(true);
  sprite->backdrop = backdrop;
}

void CReel::setSymbolOverlay(int suitcaseId, int pictureIndex, int priority) {
  overlaySuitcase_ = static_cast<int16_t>(suitcaseId);
  overlayIndex_ = static_cast<int16_t>(pictureIndex);
  if (suitcaseId == 0) {
    for (ReelSymbolSprite* sprite : symbols_) sprite->deleteOverlay();
    return;
  }
  qSh::qBitmap* picture = loadScreenPicture(suitcaseId, pictureIndex, 0, true);
  for (ReelSymbolSprite* sprite : symbols_) {
    if (!sprite->overlay) {
      sprite->overlay = new qSpriteEx(0xFFFFFFFFul, nullptr);
      sprite->overlay->setVisible(false);
      // The priority counts only when the overlay is created; one that exists already keeps its
      // level.
      sprite->overlay->setPriority(static_cast<short>(priority));
      if (qSh::qApp::display) sprite->overlay->setParent(qSh::qApp::display);
    }
    sprite->overlay->setBitmap(picture);
  }
  if (picture) picture->release();
  // Cuts and places the new overlays, and shows those whose symbol sprite is in use.
  layoutSymbols(0);
}

bool CReel::installStrip(std::vector<ScriptStop> const& stops, std::map<int32_t, int16_t> const& remap) {
  if (hasSavedStrip() || stops.empty() || strip_.empty() || phase() != phaseIdle) return false;
  std::map<int32_t, ReelStop const*> bySymbol;
  // The first stop with a given symbol wins; later duplicates are ignored.
  for (ReelStop const& s : strip_) bySymbol.emplace(s.symbol, &s);
  ReelStop const& fallback = strip_[strip_.size() > 1 ? 1 : 0];
  std::vector<ReelStop> strip;
  strip.reserve(stops.size());
  for (ScriptStop const& stop : stops) {
    auto same = bySymbol.find(stop.symbol);
    ReelStop copy = same != bySymbol.end() ? *same->second : fallback;
    copy.symbol = stop.symbol;
    if (stop.hasExtra) copy.extra = stop.extra;
    // The copied pointer belongs to the old strip, which keeps its reference. Sharing it would
    // release the same picture twice.
    copy.picture = nullptr;
    if (auto picture = remap.find(stop.symbol); picture != remap.end()) copy.pictureIndex = picture->second;
    strip.push_back(copy);
  }
  savedCurrent_ = currentStop();
  savedStrip_ = std::move(strip_);
  strip_ = std::move(strip);
  // The reel stays at the same index where it can; index 20 on a new strip of 12 stops becomes 8.
  current_ = &strip_[size_t(savedCurrent_) % strip_.size()];
  // The old target lies in the saved strip and must not be used with the new one.
  target_ = nullptr;
  cover_ = nullptr;
  relink();
  // Stops without a height anywhere would leave nothing to centre: the old stop's heights stay.
  loadStopPictures(0);
  layoutSymbols(0);
  return true;
}

// Gives back the pictures of the script's strip before the saved one takes its place. Refused
// during a spin, when the current stop and the target are in use.
bool CReel::restoreStrip() {
  if (!hasSavedStrip() || phase() != phaseIdle) return false;
  for (ReelStop& s : strip_)
    if (s.picture) s.picture->release();
  strip_ = std::move(savedStrip_);
  savedStrip_.clear();
  current_ = &strip_[size_t(savedCurrent_)];
  savedCurrent_ = -1;
  target_ = nullptr;
  cover_ = nullptr;
  relink();
  // Art changes load pictures only for the strip in use, so the returning stops may still hold
  // those of the former art.
  loadStopPictures(0);
  layoutSymbols(0);
  return true;
}

}  // namespace reelfaceNS
