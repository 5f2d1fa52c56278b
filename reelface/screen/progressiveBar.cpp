/*
 * Draws a money amount as a row of digit sprites that rolls upward with time. The amount is kept
 * in dollars: while the meter runs, a tick works it out from a base amount, a start time and a
 * rate in cents per second, and redraw turns it into source windows on the digit pictures. The
 * first relayout builds the sprites; later ones refit them to another art variant, and both end in
 * a redraw. The meter's own sprite shows the decimal point, while digits, separators and currency
 * sign are sub-sprites it owns. The message handlers reach it through one shared pointer, which
 * the destructor clears.
 */
#include "progressiveBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qTimer.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {

CProgressiveBar* meter = nullptr;
// Cells of the strip picture, counted in digit pitches from its top.
constexpr int kPointCell = 12, kCurrencyCell = 13;

}  // namespace

CProgressiveBar*& machineProgressiveMeter() { return meter; }

// Shows the won amount and freezes it there. The order matters: setValue also writes the base, so
// onJackpotValue must come last to leave the restarted amount as the base for a later resume.
void onProgressiveValueMessage(uint32_t machineId, uint32_t restartedCents, uint32_t wonCents) {
  if (!meter || machineId != uint16_t(screenClient().machineId())) return;
  meter->setValue(wonCents / 100.0);
  meter->redraw(0);
  meter->onJackpotValue(restartedCents);
}

// Returns true only if a meter exists and the message is for this machine, so the caller can tell
// whether the hit was taken up.
bool onJackpotHitMessage(uint32_t machineId, uint32_t cents) {
  if (!meter || machineId != uint16_t(screenClient().machineId())) return false;
  meter->onJackpotHit(cents);
  return true;
}

CProgressiveBar::CDigit::CDigit() : qSprite(static_cast<unsigned long>(-1), nullptr) {}

CProgressiveBar::CProgressiveBar(ProgressiveBarLayout const& layout)
    : CSlotSprite(layout.head, nullptr),
      pictureId_(static_cast<uint16_t>(layout.head.index)),
      boxWidth_{layout.boxWidthSmall, layout.boxWidthMiddle, layout.boxWidthLarge},
      pitch_{layout.digitPitchSmall, layout.digitPitchMiddle, layout.digitPitchLarge},
      origin_{layout.digitOriginSmall, layout.digitOriginMiddle, layout.digitOriginLarge},
      shown_(layout.startValue / 100.0),
      base_(shown_),
      rate_(usesStrip() ? 1 : 5),
      start_(qSh::qTimer::getCurTime()) {
  relayout(0, 2);
}

// The listener is removed before anything is deleted, so no tick can reach a meter that is going
// away.
CProgressiveBar::~CProgressiveBar() {
  running_ = false;
  syncTimer();
  if (meter == this) meter = nullptr;
  for (qSh::qSprite* s : subSprites_) delete s;
}

// The amount is computed from the start time rather than added up per tick, so late or missed
// ticks lose nothing. At a rate of 5, 3000 ms after the start adds 0.15 dollars. The unsigned
// difference stays right when the millisecond counter wraps. A stopped meter returns the last
// amount shown.
double CProgressiveBar::currentValue(uint32_t now) {
  if (running_) shown_ = base_ + double(uint32_t(now - start_)) / 1000.0 * (rate_ / 100.0);
  return shown_;
}

// A roll lasts at most 1000 ms, so a start set 1000 ms back counts as finished.
void CProgressiveBar::cancelRolls() {
  for (CDigit* d : digits_)
    if (d) d->rollStart = qSh::qTimer::getCurTime() - 1000;
}

void CProgressiveBar::setValue(double dollars) {
  // The amount jumps: a roll under way would show a digit of the old amount.
  cancelRolls();
  shown_ = base_ = dollars;
  start_ = qSh::qTimer::getCurTime();
  target_ = 0;
}

// Counts on from the amount on display: the base is taken from it and time starts now, so a pause
// adds nothing.
void CProgressiveBar::start() {
  if (running_) return;
  base_ = shown_;
  target_ = 0;
  start_ = qSh::qTimer::getCurTime();
  running_ = true;
  syncTimer();
}

// Zero stops the count at once. Another target is taken only while running, and is raised to at
// least one cent past the amount shown, since the meter never counts down: with 7.25 on display, a
// target of 500 becomes 726.
void CProgressiveBar::countTo(int32_t targetCents) {
  if (targetCents == 0) {
    running_ = false;
    target_ = 0;
  } else if (running_) {
    target_ = std::max(targetCents, static_cast<int32_t>(shown_ * 100.0) + 1);
  }
  syncTimer();
}

// Unlike start, this keeps base and start time. After onJackpotValue the display therefore leaves
// the frozen amount for the restarted one, plus what has accrued since that message.
void CProgressiveBar::resume() {
  if (running_) return;
  target_ = 0;
  running_ = true;
  syncTimer();
}

// Leaves the shown amount alone; the new base takes effect only once the meter runs again.
void CProgressiveBar::onJackpotValue(uint32_t cents) {
  running_ = false;
  base_ = cents / 100.0;
  start_ = qSh::qTimer::getCurTime();
  syncTimer();
}

void CProgressiveBar::onJackpotHit(uint32_t cents) {
  cancelRolls();
  target_ = 0;
  running_ = true;
  base_ = cents / 100.0;
  start_ = qSh::qTimer::getCurTime();
  syncTimer();
}

// Brings the idle listener in line with running_. Whatever changes running_ must call this
// afterwards; registered_ prevents adding or removing the listener twice.
void CProgressiveBar::syncTimer() {
  if (running_ == registered_) return;
  if (running_) CIdleDisp::addListener(this, 20);
  else CIdleDisp::removeListener(this);
  registered_ = running_;
}

bool CProgressiveBar::tick(uint32_t now) {
  shown_ = currentValue(now);
  // The amount may step past the target between ticks, so it is set to the target exactly before
  // the count stops.
  if (target_ && static_cast<int64_t>(shown_ * 100.0) >= target_) {
    shown_ = target_ / 100.0;
    countTo(0);
  }
  redraw(now);
  return true;
}

// ---------------------------------------------------------------------------

int CProgressiveBar::windowHeight(int column) const {
  static int const reduction[3] = {9, 11, 13};
  return usesStrip() ? pitch_[column] : pitch_[column] - reduction[column];
}

// The strip runs downward from 0 at the origin, with 9 taken from its very top; a column runs
// upward from 0 to 9. With pitch 40 and origin 40, digit 3 in a column lies at 6 * 40 + 40 = 280.
int CProgressiveBar::cellTop(int digit, int column) const {
  if (usesStrip()) return digit == 9 ? 0 : digit * pitch_[column] + origin_[column];
  return (9 - digit) * pitch_[column] + origin_[column];
}

int CProgressiveBar::digitPicture(int position) const {
  if (usesStrip()) return pictureId_;
  // The running index counts the point and separators: cents 0, dimes 1,
  // point 2, dollars from 3 with a separator after every three.
  int n = position < 2 ? position : 3 + (position - 2) + (position - 2) / 3;
  static int const byIndex[3] = {1, 2, 0};
  return byIndex[n % 3];
}

int CProgressiveBar::separatorPicture(int j) const {
  // Separators have the running indexes 6, 10 and 14, giving pictures 4, 5 and 3.
  int n = 6 + 4 * j;
  static int const byIndex[3] = {4, 5, 3};
  return byIndex[n % 3];
}

qSh::qBitmap* CProgressiveBar::picture(int index, char letter) {
  return loadScreenPicture(suitcaseId_, index, letter, true);
}

void CProgressiveBar::relayout(char letter, int) {
  letter = effectiveLetter(letter);
  int column = variantColumn(letter);
  bool first = !built_;
  built_ = true;
  int gap = usesStrip() ? 0 : 4;
  int pitch = pitch_[column];
  qSh::qPoint<short> design = designPosition(letter, 2);
  // x starts at the right edge of the box and moves left past each piece, so the amount is laid
  // out from the cents upward.
  int x = design.x() + boxWidth_[column] - gap - 5 + screenOffset().x();
  int y = design.y() + 9 + screenOffset().y();
  qSh::qDisplay* display = qSh::qApp::display;
  auto addSub = [&](qSh::qSprite* s) {
    s->setPriority(static_cast<short>(depth_ + 3));
    s->setVisible(true);
    if (display) s->setParent(display);
    subSprites_.push_back(s);
  };
  // The point and the separators stand on the digits' baseline.
  auto markY = [&](qSh::qBitmap* mark) {
    int h = mark ? mark->getSize().height() : 0;
    return usesStrip() ? y : y + windowHeight(column) - h + 1;
  };
  for (int i = 0; i < kDigits; ++i) {
    qSh::qBitmap* digitPicture = picture(this->digitPicture(i), letter);
    int w = digitPicture ? digitPicture->getSize().width() : 0;
    x -= w;
    if (first) {
      digits_[i] = new CDigit;
      addSub(digits_[i]);
    }
    qSh::qRect<short> window(0, static_cast<short>(cellTop(0, column)), static_cast<short>(w),
                             static_cast<short>(windowHeight(column)));
    digits_[i]->setBitmap(digitPicture, &window);
    digits_[i]->setPosition({static_cast<short>(x), static_cast<short>(y)});
    if (digitPicture) digitPicture->release();
    x -= gap;
    if (i == 1) {
      qSh::qBitmap* point = picture(usesStrip() ? pictureId_ : 6, letter);
      qSh::qRect<short> rect = point && usesStrip()
                                   ? qSh::qRect<short>(0, static_cast<short>(kPointCell * pitch), point->getSize().width(),
                                                       static_cast<short>(pitch))
                                   : point ? qSh::qRect<short>(point->getSize()) : qSh::qRect<short>();
      x -= rect.width();
      setImage(point, &rect);
      placeAbsolute({static_cast<short>(x), static_cast<short>(usesStrip() ? y : markY(point))});
      if (point) point->release();
    } else if ((i == 4 || i == 7 || i == 10) && !usesStrip()) {
      int j = (i - 4) / 3;
      qSh::qBitmap* mark = picture(separatorPicture(j), letter);
      if (first) {
        separators_[j] = new qSh::qSprite(static_cast<unsigned long>(-1), nullptr);
        addSub(separators_[j]);
      }
      separators_[j]->setBitmap(mark);
      x -= mark ? mark->getSize().width() : 0;
      separators_[j]->setPosition({static_cast<short>(x), static_cast<short>(markY(mark))});
      if (mark) mark->release();
      x -= gap;
    }
  }
  if (usesStrip()) {
    qSh::qBitmap* strip = picture(pictureId_, letter);
    if (first) {
      currency_ = new qSh::qSprite(static_cast<unsigned long>(-1), nullptr);
      addSub(currency_);
    }
    if (strip) {
      qSh::qRect<short> cell(0, static_cast<short>(kCurrencyCell * pitch), strip->getSize().width(), static_cast<short>(pitch));
      if (cell.top() + cell.height() > strip->getSize().height())
        cell.setSize({cell.width(), static_cast<short>(std::max(0, strip->getSize().height() - cell.top()))});
      currency_->setBitmap(strip, &cell);
      strip->release();
    }
    // Centring waits for redraw, because the width depends on how many digits the amount has.
    centring_ = true;
  }
  if (!first) tick(qSh::qTimer::getCurTime());
  else redraw(0);
  syncTimer();
}

// A time of 0 means now. An amount of 1234.5678 becomes "12345678": the last two characters are
// the fraction of a cent, and position k reads the character at length - 3 - k, so position 0 is 6
// and position 1 is 5.
void CProgressiveBar::redraw(uint32_t now) {
  if (now == 0) now = qSh::qTimer::getCurTime();
  int column = variantColumn(0);
  int pitch = pitch_[column];
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", shown_);
  // The digits of the dollars followed by four decimals.
  char* point = std::strchr(text, '.');
  if (point) std::memmove(point, point + 1, std::strlen(point));
  int length = int(std::strlen(text));
  int duration = std::min(1000, std::max(1, 10000 / std::max(1, rate_)));
  int windowW = digits_[0] && digits_[0]->getBitmap() ? digits_[0]->getSrcRect().width() : 0;
  int h = windowHeight(column);
  int step = usesStrip() ? 1 : -1;  // toward the next digit: down the strip, up a column
  shownList_.clear();
  int k = 0;
  for (; k < kDigits && length - 3 - k >= 0; ++k) {
    CDigit* d = digits_[k];
    int digit = text[length - 3 - k] - '0';
    int top = cellTop(digit, column);
    if (k == 0) {
      // The cents digit glides with the fraction of a cent: at 0.78 and pitch 40 it stands 31
      // pixels toward the next digit.
      double f = ((text[length - 2] - '0') * 10 + (text[length - 1] - '0')) / 100.0;
      top += step * static_cast<int>(f * pitch);
      if (digit == 9 && f > 0.01) {
        // A cents digit leaving 9 carries into the digits above. The roll is dated back by the
        // part of the cent already gone, and one begun at or after that time is not restarted. The
        // cents come first in the loop so that the carry shows in this same pass.
        uint32_t t0 = now - static_cast<uint32_t>(f * duration);
        if (!(digits_[1] && static_cast<int32_t>(digits_[1]->rollStart - t0) >= 0)) {
          for (int j = 1; j < kDigits && length - 3 - j >= 0; ++j) {
            int dj = text[length - 3 - j] - '0';
            digits_[j]->rollFrom = static_cast<uint8_t>(dj);
            digits_[j]->rollStart = t0;
            // Only a 9 passes the carry on: at 12.99 the dimes and the 2 roll, the 1 stays.
            if (dj != 9) break;
          }
        }
      }
    } else if (static_cast<int32_t>(d->rollStart + duration - now) > 0) {
      double p = (target_ && !running_) ? 1.0 : double(now - d->rollStart) / duration;
      int from = d->rollFrom;
      int fromTop = usesStrip() && from == 9 ? 0 : cellTop(from, column);
      top = fromTop + step * static_cast<int>(p * pitch);
    }
    qSh::qRect<short> window(0, static_cast<short>(top), static_cast<short>(windowW), static_cast<short>(h));
    if (d->getBitmap()) d->setBitmap(d->getBitmap(), &window);
    shownList_.push_back(d);
    // The list runs from right to left, and the point follows the dimes; centreStrip places the
    // pieces in this order.
    if (k == 1) shownList_.push_back(this);
  }
  // Positions beyond the amount keep their picture but get an empty window, so a longer amount can
  // use them later.
  for (int j = k; j < kDigits; ++j)
    if (digits_[j] && digits_[j]->getBitmap()) {
      qSh::qRect<short> none(0, 0, 0, 0);
      digits_[j]->setBitmap(digits_[j]->getBitmap(), &none);
    }
  // Four characters are decimals. 999 dollars need no separator, 1234 need one.
  int dollars = std::max(0, length - 4);
  separatorsShown_ = 0;
  while (separatorsShown_ < 3 && dollars > 3 * (separatorsShown_ + 1)) ++separatorsShown_;
  showSeparators(visible_);
  if (usesStrip() && currency_ && k < kDigits && digits_[k]) {
    // The currency sign takes the place of the first unused digit, just left of the amount.
    currency_->setPosition(digits_[k]->getPosition());
    if (centring_ && shownList_.size() > 1) centreStrip(column);
  }
}

// Runs once per relayout, so the row does not shift when the amount gains a digit. With a box of
// 200 and a row of 120, the right edge moves in by 40 and the pieces are packed leftward from
// there.
void CProgressiveBar::centreStrip(int column) {
  centring_ = false;
  int left = currency_->getPosition().x();
  int right = digits_[0]->getPosition().x() + digits_[0]->getSize().width();
  int half = (boxWidth_[column] - (right - left)) / 2;
  if (half == 0) return;
  int x = designPosition(0, 2).x() + boxWidth_[column] - half - 5 + screenOffset().x();
  auto place = [&](qSh::qSprite* s) {
    x -= s->getSize().width();
    if (s == this) placeAbsolute({static_cast<short>(x), getPosition().y()});
    else s->setPosition({static_cast<short>(x), s->getPosition().y()});
  };
  for (qSh::qSprite* s : shownList_) place(s);
  place(currency_);
}

// The shift is measured from the sprite's real positions before and after, not from the argument,
// so the parts follow whatever the base class made of it.
void CProgressiveBar::setPosition(qSh::qPoint<short> const& point) {
  qSh::qPoint<short> before = qSprite::getPosition();
  CSlotSprite::setPosition(point);
  qSh::qPoint<short> after = qSprite::getPosition();
  short dx = static_cast<short>(after.x() - before.x()), dy = static_cast<short>(after.y() - before.y());
  if (dx || dy)
    for (qSh::qSprite* s : subSprites_) s->move(dx, dy);
}

short CProgressiveBar::setPriority(short priority) {
  // Taken before the base class changes the priority; the sub-sprites keep their distance from the
  // meter.
  short change = static_cast<short>(priority - getPriority());
  for (qSh::qSprite* s : subSprites_) s->setPriority(static_cast<short>(s->getPriority() + change));
  return CSlotSprite::setPriority(priority);
}

// Only digits in use are switched, and separators by their count, so unneeded ones do not appear
// when the meter is shown.
void CProgressiveBar::showSelf(bool visible) {
  CSlotSprite::showSelf(visible);
  for (qSh::qSprite* s : shownList_)
    if (s != this) s->setVisible(visible);
  if (currency_) currency_->setVisible(visible);
  showSeparators(visible);
}

void CProgressiveBar::showSeparators(bool visible) {
  for (int j = 0; j < 3; ++j)
    if (separators_[j]) separators_[j]->setVisible(visible && j < separatorsShown_);
}

}  // namespace reelfaceNS
