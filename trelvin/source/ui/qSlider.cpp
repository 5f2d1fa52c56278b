// Value-range controls: the value and its range, presses on the parts with
// their auto-repeat, dragging the thumb, and the scroll bar, slider and
// mini scroll built on them.

#include "qSlider.h"

#include <algorithm>
#include <cmath>

#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qTheme.h"
#include "qTimer.h"

namespace qSh {

// Repeats the held part's step while the button stays down: once at the
// press, then after 500, 200, 100, 100, 100, 100, 50, 50 and 10 ms, then
// every 10 ms. The countdown pauses while the pointer is off the part.
class qRepeatTimer : public qTimer {
 public:
  // In milliseconds. The delays below are counted in ticks of this length, so 50 stands for 500
  // ms.
  static constexpr uint32_t kTick = 10;
  qRepeatTimer(qSlider* slider, int code) : qTimer(kTick, true, nullptr), slider_(slider), code_(code) {}

  void timerPopped(uint32_t) override {
    // Leaving before the countdown is touched is what pauses it. The rest of the delay runs on
    // when the pointer comes back.
    if (slider_->pressedPart_ != slider_->currentPart_) return;
    static constexpr int kDelays[] = {50, 20, 10, 10, 10, 10, 5, 5, 1};
    constexpr int kCount = int(sizeof kDelays / sizeof kDelays[0]);
    // The first tick loads 50 and counts it down to 49, so the 50th tick makes the first repeat.
    // Once the last delay is loaded this block is skipped and each tick makes a step.
    if (delayIndex_ < kCount - 1) {
      if (countdown_ == 0) countdown_ = kDelays[++delayIndex_];
      if (--countdown_ != 0) return;
    }
    // Has to stay the last statement: the event sent by the step may destroy the slider, which
    // cancels this timer.
    slider_->repeatStep(code_);
  }

 private:
  // Not owned. The slider's destructor cancels the timer, so that it does not outlive what it
  // points to.
  qSlider* slider_;
  int code_;
  // Starts before the first entry, as the index is raised before a delay is loaded.
  int delayIndex_ = -1;
  int countdown_ = 0;
};

namespace {

// Added to the attributes in the base constructor, so that no layout runs before the derived
// constructor has set its type and pictures.
constexpr unsigned long kSuspended = qCtl::attrLayoutSuspended;

bool shiftHeld(qMouseEvent const& event) { return (event.getKbdState() & qEvent::kqShift) != 0; }

// Along the control's axis: x for horizontal controls, else y.
short along(qPoint<short> const& p, bool horizontal) { return horizontal ? p.x() : p.y(); }
// Measured along the same axis as along(), so that distances and lengths can be compared.
short lengthAlong(qRect<short> const& r, bool horizontal) { return horizontal ? r.width() : r.height(); }

}  // namespace

// ------------------------------------------------------------ value-range base

qSlider::qSlider(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
                 qRect<short> const& bounds, char const* text, unsigned long attributes, int incr, int pageIncr,
                 int value, int maxValue, int minValue, qTheme* theme, bool fromPictures, qColorSpec color,
                 qFont* font)
    : qCtl(kind, state, id, parent, priority, bounds, text, attributes | kSuspended, theme, nullptr, color, font),
      value_(value),
      incr_(incr),
      pageIncr_(pageIncr),
      maxValue_(maxValue),
      minValue_(minValue),
      fromPictures_(fromPictures) {
  // The layout is only marked as due. The value is stored as given, without limiting it to the
  // range.
  setAttribBits(attrLayoutPending, true);
  setDirty();
}

qSlider::~qSlider() {
  // Goes first, as the timer holds a plain pointer to this slider.
  stopRepeat();
  for (qBitmap*& picture : pictures_) {
    if (picture) picture->release();
    picture = nullptr;
  }
}

// Swaps in the given pictures; a null entry keeps the present one. Bit i of needed stands for
// picture i: 0x3 asks for track and thumb. The image theme is set only when all needed pictures
// are there; until then the new ones are kept without a change of look.
void qSlider::replacePictures(qBitmap* const given[4], int needed) {
  for (int i = 0; i < 4; ++i) {
    if (!given[i] || given[i] == pictures_[i]) continue;
    // The slider holds its own reference to each picture, given back on replacement or in the
    // destructor.
    given[i]->use();
    if (pictures_[i]) pictures_[i]->release();
    pictures_[i] = given[i];
  }
  for (int i = 0; i < 4; ++i)
    if ((needed & (1 << i)) && !pictures_[i]) return;
  // If the image theme is already in use, a new layout is enough to take up the new picture sizes.
  if (getTheme() != stdImgTheme)
    setTheme(stdImgTheme);
  else
    internalCalcLayout();
  setDirty();
}

// Only marks the layout as due. press() and repeatStep() bring it up to date before they look for
// the part under the pointer.
void qSlider::setSize(qSize<short> const& size) {
  qCtl::setSize(size);
  setAttribBits(attrLayoutPending, true);
}

// Neither limits the value nor sends an event: callers limit first and send afterwards. The layout
// becomes due because the thumb's place depends on the value.
void qSlider::setValue(int value) {
  value_ = value;
  setAttribBits(attrLayoutPending, true);
  setDirty();
}

// The maximum is applied last and so wins if the range is reversed: with minimum 10 and maximum 5,
// a value of 7 becomes 10 and then 5.
int qSlider::mylimit(int value) const {
  if (value < minValue_) value = minValue_;
  if (value > maxValue_) value = maxValue_;
  return value;
}

void qSlider::setMin(int value) {
  minValue_ = value;
  // Goes through setValue() even if the value stays the same, since a new range can move the thumb
  // and the layout has to become due.
  setValue(mylimit(value_));
}

void qSlider::setMax(int value) {
  maxValue_ = value;
  setValue(mylimit(value_));
}

void qSlider::setIncr(int value) {
  incr_ = value;
  setDirty();
}

// Unlike the small step, a new page step also makes the layout due.
void qSlider::setPageIncr(int value) {
  pageIncr_ = value;
  setAttribBits(attrLayoutPending, true);
  setDirty();
}

// The part to show as pressed: the held one, but only while the pointer is on it. The repeat timer
// pauses on the same comparison.
qCtl::ctlHit qSlider::internalSelectedPart() const {
  return pressedPart_ != hitNone && pressedPart_ == currentPart_ ? pressedPart_ : hitNone;
}

// Returns false if the handler destroyed this control. The caller must then return without
// touching a member.
bool qSlider::send(int code) {
  deathWatch watch(this);
  handleCtlEvent(this, code);
  return !watch.dead();
}

// May be called with no repeat running, and more than once: the pointer is cleared after the
// cancel.
void qSlider::stopRepeat() {
  if (repeat_) repeat_->cancel();
  repeat_ = nullptr;
}

// ------------------------------------------------------------ mouse

bool qSlider::handleMouse(qMouseEvent const& event) {
  // Hit tests and drags work in the parent's coordinates, the same as those of getBounds().
  qPoint<short> point = toParent(event.getPosition());
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      if (!isEnabled()) return false;
      press(event, point);
      return true;
    case qMouseEvent::mouseMove:
      // Moves and releases count only while this control holds the capture, that is after a press
      // that hit a part.
      if (!holdsCapture()) return false;
      drag(point);
      return true;
    case qMouseEvent::leftUp:
      if (!holdsCapture()) return false;
      release();
      return true;
    case qMouseEvent::captureLost:
      // Taken away (not given up by the release): back to idle, the part
      // no longer pressed.
      stopRepeat();
      // When release() itself gives up the capture, pressedPart_ must survive this event, because
      // release() still has to see whether the thumb was held.
      if (!releasingCapture()) {
        pressedPart_ = hitNone;
        setDirty();
      }
      return true;
    default:
      return false;
  }
}

void qSlider::press(qMouseEvent const& event, qPoint<short> const& point) {
  grabFocus();
  // The hit test depends on the places of the parts, so a layout still due is done first.
  if (getAttrib() & attrLayoutPending) internalCalcLayout();
  step_ = 0;
  ctlHit part = internalHitTest(point);
  pressedPart_ = part;
  int code = evStepUp;
  bool shift = shiftHeld(event);
  switch (part) {
    case hitIncr:
      // With a step of 1 and a page step of 10, an arrow moves by 1, or with Shift by 10 and
      // reports a page. repeatStep() later uses the same step_.
      step_ = shift ? pageIncr_ : incr_;
      code = shift ? evPageUp : evStepUp;
      break;
    case hitPageIncr:
      step_ = pageIncr_;
      code = evPageUp;
      break;
    case hitDecr:
      // Downward steps are stored as negative numbers, so that the press and the repeat can both
      // simply add step_.
      step_ = shift ? -pageIncr_ : -incr_;
      code = shift ? evPageDown : evStepDown;
      break;
    case hitPageDecr:
      step_ = -pageIncr_;
      code = evPageDown;
      break;
    default:
      break;
  }
  // A press beside all parts takes no capture, so the moves and the release after it are ignored.
  if (part == hitNone) return;
  if (qApp::display) qApp::display->captureMouse(this);
  currentPart_ = part;
  // pressPoint_ stays fixed as the origin of a drag. lastPoint_ follows the pointer and is where
  // repeatStep() tests again.
  pressPoint_ = lastPoint_ = point;
  // A held thumb does not repeat. The value at the press is kept as the base for the whole drag.
  if (part == hitDrag) {
    valueAtPress_ = value_;
    send(evThumbPressed);
    return;
  }
  stopRepeat();
  repeat_ = new qRepeatTimer(this, code);
  // The first step is made at once and reported even if the value is already at its limit. Sending
  // comes last, as the handler may destroy the control.
  setValue(mylimit(value_ + step_));
  send(code);
}

// Runs for any held part. For arrows and track it only updates which part is under the pointer,
// which pauses or resumes the repeat; for the thumb it also sets the value.
void qSlider::drag(qPoint<short> const& at) {
  bool horizontal = getAttrib() & attrHorizontal;
  qPoint<short> point = at;
  // Sideways movement keeps tracking: the coordinate across the axis is
  // pulled onto the track (the whole control when it has none).
  qRect<short> across = parts_.track.isEmpty() ? getBounds() : parts_.track;
  if (pressedPart_ == hitDrag) {
    if (horizontal)
      point.setY(std::clamp<short>(point.y(), across.top(), static_cast<short>(across.bottom() - 1)));
    else
      point.setX(std::clamp<short>(point.x(), across.left(), static_cast<short>(across.right() - 1)));
  }
  currentPart_ = internalHitTest(point);
  lastPoint_ = point;
  // A thumb dragged beyond the control along the axis leaves the value as it is until the pointer
  // is back over a part.
  if (pressedPart_ != hitDrag || currentPart_ == hitNone) return;
  // Measured from the press and not from the last move, so rounding does not add up during a drag.
  int delta = along(point, horizontal) - along(pressPoint_, horizontal);
  // The distance the thumb can move: a track of 120 with a thumb of 20 leaves 100. If the thumb
  // fills the track this is 0, and the test below avoids the division.
  int travel = lengthAlong(parts_.track, horizontal) - lengthAlong(parts_.thumb, horizontal);
  int value = value_;
  if (delta != 0 && travel != 0) {
    // A vertical slider grows upwards: moving down lowers its value. The
    // result is limited while still a double, so it always fits an int.
    double direction = internalIncrToDownRight() ? 1.0 : -1.0;
    // With range 0 to 50, travel 100, value 10 at the press and 31 pixels moved, 15.5 is added or
    // subtracted by direction: 25.5 is cut to 25, and -5.5 is limited to 0.
    double exact = (double(maxValue_) - minValue_) * direction * delta / travel + valueAtPress_;
    exact = std::min(std::max(exact, double(minValue_)), double(maxValue_));
    value = static_cast<int>(std::trunc(exact));
  }
  value = mylimit(value);
  // Small moves that give the same value send no event.
  if (value == value_) return;
  setValue(value);
  send(evDragged);
}

void qSlider::release() {
  // Comes before pressedPart_ is cleared, so the captureLost case has to leave that field alone
  // while the capture is being given up.
  releaseOwnCapture();
  stopRepeat();
  bool thumb = pressedPart_ == hitDrag;
  // Cleared before the event, so that a handler already finds the control idle.
  pressedPart_ = hitNone;
  deathWatch watch(this);
  if (thumb && !send(evThumbReleased)) return;
  // A bar inside another control (a list's) gives the focus back to it.
  qCompLayer* parent = getParent();
  if (parent && parent->getType() == ltControl) static_cast<qCtl*>(parent)->grabFocus();
  setDirty();
}

void qSlider::repeatStep(int code) {
  int value = mylimit(value_ + step_);
  // At the end of the range nothing is sent, but the timer keeps running until the button is
  // released.
  if (value == value_) return;
  setValue(value);
  if (!send(code)) return;
  // Draws the new value at once, so that each step shows while the button is held.
  updateNow();
  if (getAttrib() & attrLayoutPending) internalCalcLayout();
  // The step may have moved the thumb under a resting pointer. If a held track part has become the
  // thumb there, the parts differ and the timer pauses, so paging stops where the pointer is.
  currentPart_ = internalHitTest(lastPoint_);
}

// ------------------------------------------------------------ scroll bar

namespace {

// Masks for replacePictures(), in the order track, thumb, increase arrow, decrease arrow, from bit
// 0 up.
constexpr int kAllFour = 0xF, kTrackAndThumb = 0x3, kBothArrows = 0xC;

unsigned long scrollAttributes(bool horizontal) { return 0x6u | (horizontal ? qSlider::attrHorizontal : 0u); }
unsigned long sliderAttributes(bool horizontal) { return 0x4u | (horizontal ? qSlider::attrHorizontal : 0u); }
unsigned long miniAttributes(bool horizontal) { return 0x2u | (horizontal ? qSlider::attrHorizontal : 0u); }

}  // namespace

qScrollBar::qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qTheme* theme, int incr, int pageIncr, int value, int maxValue, int minValue)
    : qSlider(ctScrollBar, 0, id, parent, priority, bounds, "", scrollAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, theme, false, 0u, nullptr) {
  setInternalType(itScrollBar);
  // Comes last in each of these constructors: the base class left the layout suspended, and type
  // and pictures have to be set before construction ends.
  internalEndConstruction(0);
}

qScrollBar::qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qColorSpec color, qFont* font, int incr, int pageIncr, int value,
                       int maxValue, int minValue)
    : qSlider(ctScrollBar, 0, id, parent, priority, bounds, "", scrollAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, stdTheme, false, color, font) {
  setInternalType(itScrollBar);
  internalEndConstruction(0);
}

qScrollBar::qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qBitmap& track, qBitmap& thumb, qBitmap& incrArrow, qBitmap& decrArrow,
                       int incr, int pageIncr, int value, int maxValue, int minValue)
    : qSlider(ctScrollBar, 0, id, parent, priority, bounds, "", scrollAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, stdImgTheme, true, 0u, nullptr) {
  setInternalType(itScrollBar);
  qBitmap* const given[4] = {&track, &thumb, &incrArrow, &decrArrow};
  replacePictures(given, kAllFour);
  internalEndConstruction(0);
}

// A null picture keeps the present one, so a single picture can be replaced alone.
void qScrollBar::setImages(qBitmap* track, qBitmap* thumb, qBitmap* incrArrow, qBitmap* decrArrow) {
  qBitmap* const given[4] = {track, thumb, incrArrow, decrArrow};
  replacePictures(given, kAllFour);
}

// ------------------------------------------------------------ slider

qSliderCtl::qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qTheme* theme, int step, int value, int maxValue, int minValue)
    : qSlider(ctSlider, 0, id, parent, priority, bounds, "", sliderAttributes(horizontal), step, step, value,
              maxValue, minValue, theme, false, 0u, nullptr) {
  setInternalType(itSliderCtl);
  internalEndConstruction(0);
}

// The one step serves as both the small and the page step. Shift or a press on the track therefore
// moves as far as a plain step, though the event sent still names a page.
qSliderCtl::qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qColorSpec color, qFont* font, int step, int value, int maxValue,
                       int minValue)
    : qSlider(ctSlider, 0, id, parent, priority, bounds, "", sliderAttributes(horizontal), step, step, value,
              maxValue, minValue, stdTheme, false, color, font) {
  setInternalType(itSliderCtl);
  internalEndConstruction(0);
}

qSliderCtl::qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                       bool horizontal, qBitmap& track, qBitmap& thumb, int step, int value, int maxValue,
                       int minValue)
    : qSlider(ctSlider, 0, id, parent, priority, bounds, "", sliderAttributes(horizontal), step, step, value,
              maxValue, minValue, stdImgTheme, true, 0u, nullptr) {
  setInternalType(itSliderCtl);
  // Also fits the control's size across its axis to the thumb, so the bounds given are not kept in
  // that direction.
  setImages(&track, &thumb);
  internalEndConstruction(0);
}

void qSliderCtl::setImages(qBitmap* track, qBitmap* thumb) {
  // Has to run before replacePictures(), since it compares the thumb with the one still in use. A
  // null or unchanged thumb leaves the size alone.
  if (thumb && thumb != getPicture(picThumb)) {
    qSize<short> size = getSize();
    qSize<short> picture = thumb->getSize();
    // Only the size across the axis follows the picture: a thumb 16 wide and 24 high makes a
    // horizontal slider 24 high and keeps its length.
    if (getAttrib() & attrHorizontal)
      size.setHeight(picture.height());
    else
      size.setWidth(picture.width());
    setSize(size);
  }
  // A slider has no arrows, so those entries are null and are not among the needed ones.
  qBitmap* const given[4] = {track, thumb, nullptr, nullptr};
  replacePictures(given, kTrackAndThumb);
}

// ------------------------------------------------------------ mini scroll

qMiniScroll::qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                         bool horizontal, qTheme* theme, int incr, int pageIncr, int value, int maxValue,
                         int minValue)
    : qSlider(ctMiniScroll, 0, id, parent, priority, bounds, "", miniAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, theme, false, 0u, nullptr) {
  setInternalType(itMiniScroll);
  internalEndConstruction(0);
}

qMiniScroll::qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                         bool horizontal, qColorSpec color, qFont* font, int incr, int pageIncr, int value,
                         int maxValue, int minValue)
    : qSlider(ctMiniScroll, 0, id, parent, priority, bounds, "", miniAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, stdTheme, false, color, font) {
  setInternalType(itMiniScroll);
  internalEndConstruction(0);
}

qMiniScroll::qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                         bool horizontal, qBitmap& incrArrow, qBitmap& decrArrow, int incr, int pageIncr, int value,
                         int maxValue, int minValue)
    : qSlider(ctMiniScroll, 0, id, parent, priority, bounds, "", miniAttributes(horizontal), incr, pageIncr, value,
              maxValue, minValue, stdImgTheme, true, 0u, nullptr) {
  setInternalType(itMiniScroll);
  // The arrows are passed as references, so both needed pictures are present and the image look
  // applies from the start.
  setImages(&incrArrow, &decrArrow);
  internalEndConstruction(0);
}

void qMiniScroll::setImages(qBitmap* incrArrow, qBitmap* decrArrow) {
  // The arrows keep their places as entries 2 and 3, matching the bits of kBothArrows. Track and
  // thumb stay empty and are not needed here.
  qBitmap* const given[4] = {nullptr, nullptr, incrArrow, decrArrow};
  replacePictures(given, kBothArrows);
}

}  // namespace qSh
