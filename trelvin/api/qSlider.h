#pragma once
// Value-range controls. qSlider keeps a value within a range with a small
// and a page step, turns presses on its parts and drags of its thumb into
// value changes (a held arrow or track repeats) and reports every change.
// Three controls share it: the scroll bar (two arrows, a track and a
// thumb), the slider (a track and a thumb) and the mini scroll (two arrows,
// as beside a number field). Where the parts lie is the theme's: its
// layout writes the part rectangles and its hit test names the part under
// a point.

#include <cstdint>

#include "qCtl.h"

namespace qSh {

class qRepeatTimer;

class qSlider : public qCtl {
 public:
  // What a slider reports to its parent.
  enum sliderEvent : int {
    evStepUp = 0, evPageUp = 1, evStepDown = 2, evPageDown = 3,
    evThumbPressed = 4, evThumbReleased = 5, evDragged = 6,
  };
  static constexpr uint32_t attrHorizontal = 0x1;
  // The parts' pictures the image theme draws from.
  enum picturePart : int { picTrack = 0, picThumb = 1, picIncr = 2, picDecr = 3 };
  // Part rectangles in the parent's coordinates, written by the layout.
  struct parts {
    qRect<short> incr, decr, thumb, track;
  };

  ~qSlider() override;

  void setSize(qSize<short> const& size) override;
  bool handleMouse(qMouseEvent const& event) override;
  // Whether a larger value lies toward the right or the bottom.
  virtual bool internalIncrToDownRight() const = 0;

  // Stored as given; the next step or drag brings it into the range.
  void setValue(int value);
  // The bound is stored, then the value is limited to the range (the
  // upper bound wins when the bounds cross).
  void setMin(int value);
  void setMax(int value);
  void setIncr(int value);
  void setPageIncr(int value);
  int getValue() const { return value_; }
  int getMin() const { return minValue_; }
  int getMax() const { return maxValue_; }
  int getIncr() const { return incr_; }
  int getPageIncr() const { return pageIncr_; }
  // The value limited to [minimum, maximum], the upper bound last.
  int mylimit(int value) const;
  // The pressed part while the pointer is still over it, else hitNone.
  ctlHit internalSelectedPart() const;

  parts& internalParts() { return parts_; }
  parts const& internalParts() const { return parts_; }
  qBitmap* getPicture(picturePart part) const { return pictures_[part]; }
  bool isFromPictures() const { return fromPictures_; }

 protected:
  qSlider(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
          qRect<short> const& bounds, char const* text, unsigned long attributes, int incr, int pageIncr,
          int value, int maxValue, int minValue, qTheme* theme, bool fromPictures, qColorSpec color,
          qFont* font);

  // Each given picture replaces the held one; once all the pictures the
  // kind needs are held the control is drawn by the image theme.
  void replacePictures(qBitmap* const given[4], int needed);

 private:
  friend class qRepeatTimer;
  void press(qMouseEvent const& event, qPoint<short> const& point);
  void drag(qPoint<short> const& point);
  void release();
  void stopRepeat();
  // One repeat of the held part: a step when the value can still move.
  void repeatStep(int code);
  // Reports to the parent; false when the report deleted the control.
  bool send(int code);

  parts parts_;
  qBitmap* pictures_[4] = {};  // track, thumb, increment arrow, decrement arrow
  int value_, incr_, pageIncr_, maxValue_, minValue_;
  bool fromPictures_;
  ctlHit pressedPart_ = hitNone, currentPart_ = hitNone;
  int step_ = 0;
  qPoint<short> lastPoint_, pressPoint_;
  int valueAtPress_ = 0;
  qRepeatTimer* repeat_ = nullptr;
};

class qScrollBar : public qSlider {
 public:
  qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qTheme* theme, int incr, int pageIncr, int value, int maxValue, int minValue);
  qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qColorSpec color, qFont* font, int incr, int pageIncr, int value, int maxValue, int minValue);
  qScrollBar(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qBitmap& track, qBitmap& thumb, qBitmap& incrArrow, qBitmap& decrArrow, int incr, int pageIncr,
             int value, int maxValue, int minValue);

  bool internalIncrToDownRight() const override { return true; }
  // Null pictures keep the held ones.
  void setImages(qBitmap* track, qBitmap* thumb, qBitmap* incrArrow, qBitmap* decrArrow);
};

class qSliderCtl : public qSlider {
 public:
  // The step serves as both the small and the page step.
  qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qTheme* theme, int step, int value, int maxValue, int minValue);
  qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qColorSpec color, qFont* font, int step, int value, int maxValue, int minValue);
  qSliderCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
             qBitmap& track, qBitmap& thumb, int step, int value, int maxValue, int minValue);

  // A vertical slider grows upwards.
  bool internalIncrToDownRight() const override { return getAttrib() & attrHorizontal; }
  // A new thumb also sets the slider's thickness across its axis.
  void setImages(qBitmap* track, qBitmap* thumb);
};

class qMiniScroll : public qSlider {
 public:
  qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
              qTheme* theme, int incr, int pageIncr, int value, int maxValue, int minValue);
  qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
              qColorSpec color, qFont* font, int incr, int pageIncr, int value, int maxValue, int minValue);
  qMiniScroll(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, bool horizontal,
              qBitmap& incrArrow, qBitmap& decrArrow, int incr, int pageIncr, int value, int maxValue,
              int minValue);

  bool internalIncrToDownRight() const override { return getAttrib() & attrHorizontal; }
  void setImages(qBitmap* incrArrow, qBitmap* decrArrow);
};

}  // namespace qSh
