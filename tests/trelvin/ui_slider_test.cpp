// Scroll bars, sliders and mini scrolls: where their parts lie, stepping
// and its auto-repeat on the driven clock, dragging the thumb, the range
// rules, and how they look.

#include <gtest/gtest.h>

#include "golden.h"
#include "qSlider.h"
#include "ui_fixture.h"

namespace ui_slider_test {

using namespace qSh;

namespace {

class SliderTest : public UiClockTest {
 public:
  // The display position of a point given in the dialog's coordinates.
  static qPoint<short> inDialog(qDialog* d, qPoint<short> p) {
    p += d->getPosition();
    return p;
  }
  // The middle of a rectangle given in the dialog's coordinates, on the display.
  static qPoint<short> middle(qDialog* d, qRect<short> const& r) {
    return inDialog(d, {static_cast<short>(r.left() + r.width() / 2), static_cast<short>(r.top() + r.height() / 2)});
  }
  // A vertical scroll bar in the dialog, 20 wide: arrows of 16, its track
  // 106 long with a 6-pixel thumb when the page is 0, so the thumb travels
  // 100 pixels.
  static qScrollBar* bar(qDialog* d, int value = 2, int maxValue = 10, int page = 0) {
    return new qScrollBar(1, d, 0, {20, 40, 20, 142}, false, qColorSpec(0u), nullptr, 1, page, value, maxValue, 0);
  }
};

}  // namespace

TEST_F(SliderTest, PartsLieWhereTheValueAndRangeSay) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  struct row {
    char const* what;
    qSlider* control;
    qRect<short> incr, decr, thumb, track;
  };
  // Page 10 of a 0-100 range in a 106-pixel track: a 9-pixel thumb
  // (106 * 10 / 110), 25 of its 97 pixels of travel down at value 25.
  auto* vertical = new qScrollBar(1, d, 0, {20, 40, 20, 142}, false, qColorSpec(0u), nullptr, 1, 10, 25, 100, 0);
  // The page covers no range at all: the thumb fills the track.
  auto* full = new qScrollBar(2, d, 0, {60, 40, 20, 142}, false, qColorSpec(0u), nullptr, 1, 10, 0, 0, 0);
  // A huge range never makes the thumb shorter than 6 pixels.
  auto* huge = new qScrollBar(3, d, 0, {100, 40, 20, 142}, false, qColorSpec(0u), nullptr, 1, 1, 0, 2000000000, 0);
  // Horizontal: the decrement arrow on the left; a part of another control
  // uses its whole bounds.
  auto* across = new qScrollBar(4, d, 0, {20, 200, 100, 16}, true, qColorSpec(0u), nullptr, 1, 0, 10, 10, 0);
  across->setAttrib(qCtl::attrPartOfCtl);
  // A vertical slider grows upwards: its maximum is at the top.
  auto* up = new qSliderCtl(5, d, 0, {150, 40, 20, 112}, false, qColorSpec(0u), nullptr, 1, 10, 10, 0);
  // A slider without room in its range puts the thumb at the start.
  auto* flat = new qSliderCtl(6, d, 0, {200, 40, 112, 20}, true, qColorSpec(0u), nullptr, 1, 5, 5, 5);
  // A vertical mini scroll: its increment half on top.
  auto* mini = new qMiniScroll(7, d, 0, {250, 40, 16, 24}, false, qColorSpec(0u), nullptr, 1, 5, 0, 9, 0);
  for (qSlider* s : std::initializer_list<qSlider*>{vertical, full, huge, across, up, flat, mini}) s->internalCalcLayout();
  row const rows[] = {
      {"vertical bar", vertical, {22, 164, 16, 16}, {22, 42, 16, 16}, {22, 58 + 24, 16, 9}, {22, 58, 16, 106}},
      {"page covers the range", full, {62, 164, 16, 16}, {62, 42, 16, 16}, {62, 58, 16, 106}, {62, 58, 16, 106}},
      {"huge range", huge, {102, 164, 16, 16}, {102, 42, 16, 16}, {102, 58, 16, 6}, {102, 58, 16, 106}},
      {"horizontal part", across, {104, 200, 16, 16}, {20, 200, 16, 16}, {36 + 62, 200, 6, 16}, {36, 200, 68, 16}},
      {"vertical slider at its maximum", up, {}, {}, {150, 40, 20, 12}, {150, 40, 20, 112}},
      {"slider without range", flat, {}, {}, {200, 40, 12, 20}, {200, 40, 112, 20}},
      {"vertical mini scroll", mini, {252, 42, 12, 10}, {252, 52, 12, 10}, {}, {}},
  };
  for (row const& r : rows) {
    qSlider::parts const& p = r.control->internalParts();
    EXPECT_EQ(p.incr, r.incr) << r.what;
    EXPECT_EQ(p.decr, r.decr) << r.what;
    EXPECT_EQ(p.thumb, r.thumb) << r.what;
    EXPECT_EQ(p.track, r.track) << r.what;
  }
  // The track before the thumb is the smaller values of a bar, the larger
  // ones of a vertical slider.
  EXPECT_EQ(vertical->internalHitTest({30, 70}), qCtl::hitPageDecr);
  EXPECT_EQ(vertical->internalHitTest({30, 120}), qCtl::hitPageIncr);
  EXPECT_EQ(vertical->internalHitTest({30, 85}), qCtl::hitDrag);
  up->setValue(0);
  up->internalCalcLayout();
  EXPECT_EQ(up->internalHitTest({160, 60}), qCtl::hitPageIncr);
  EXPECT_EQ(mini->internalHitTest({258, 44}), qCtl::hitIncr);
  EXPECT_EQ(mini->internalHitTest({258, 60}), qCtl::hitDecr);
}

TEST_F(SliderTest, AHeldArrowStepsAtOnceThenRepeatsFasterAndPausesOffTheArrow) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  qScrollBar* b = bar(d, 0, 100);
  b->internalCalcLayout();
  qPoint<short> arrow = middle(d, b->internalParts().incr);
  move(arrow);
  down();
  EXPECT_EQ(b->getValue(), 1);
  EXPECT_EQ(b->internalSelectedPart(), qCtl::hitIncr);
  // Milliseconds after the press at which the value has grown by one more.
  std::vector<int> steps;
  int last = b->getValue();
  for (int ms = 10; ms <= 1250; ms += 10) {
    passAfter(10);
    if (b->getValue() != last) steps.push_back(ms);
    last = b->getValue();
  }
  std::vector<int> const expected = {500, 700, 800, 900, 1000, 1100, 1150, 1200, 1210, 1220, 1230, 1240, 1250};
  EXPECT_EQ(steps, expected);
  // Off the arrow the repeat pauses; back on it, it goes on.
  move(inDialog(d, {200, 250}));
  EXPECT_EQ(b->internalSelectedPart(), qCtl::hitNone);
  int paused = b->getValue();
  for (int i = 0; i < 20; ++i) passAfter(10);
  EXPECT_EQ(b->getValue(), paused);
  move(arrow);
  passAfter(10);
  EXPECT_EQ(b->getValue(), paused + 1);
  up();
  int released = b->getValue();
  passAfter(10);
  EXPECT_EQ(b->getValue(), released);
  // One report per step, all of them "stepped up by the increment".
  EXPECT_EQ(log.size(), std::size_t(released));
  for (auto const& entry : log) EXPECT_EQ(entry, (std::pair<unsigned long, int>(1, qSlider::evStepUp)));
}

// Losing the capture (another layer took it) returns the bar to idle: the
// arrow no longer looks pressed and stops repeating.
TEST_F(SliderTest, LosingTheCaptureEndsThePress) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  qScrollBar* b = bar(d, 0, 100);
  b->internalCalcLayout();
  move(middle(d, b->internalParts().incr));
  down();
  ASSERT_EQ(b->internalSelectedPart(), qCtl::hitIncr);
  display().releaseMouse();
  EXPECT_EQ(b->internalSelectedPart(), qCtl::hitNone);
  int value = b->getValue();
  for (int i = 0; i < 60; ++i) passAfter(10);
  EXPECT_EQ(b->getValue(), value);
}

TEST_F(SliderTest, EachPartStepsByItsAmountAndReportsItsCode) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  qScrollBar* b = new qScrollBar(1, d, 0, {20, 40, 20, 142}, false, qColorSpec(0u), nullptr, 1, 10, 50, 100, 0);
  b->internalCalcLayout();
  qSlider::parts const p = b->internalParts();
  struct row {
    char const* what;
    qPoint<short> at;
    qEvent::keyQualState keys;
    int value;
    int code;
  };
  qPoint<short> belowThumb = middle(d, {p.thumb.left(), static_cast<short>(p.thumb.bottom() + 5), p.thumb.width(), 1});
  qPoint<short> aboveThumb = middle(d, {p.thumb.left(), static_cast<short>(p.thumb.top() - 5), p.thumb.width(), 1});
  row const rows[] = {
      {"increment arrow", middle(d, p.incr), qEvent::kqNone, 51, qSlider::evStepUp},
      {"shift on the increment arrow", middle(d, p.incr), qEvent::kqShift, 60, qSlider::evPageUp},
      {"decrement arrow", middle(d, p.decr), qEvent::kqNone, 49, qSlider::evStepDown},
      {"shift on the decrement arrow", middle(d, p.decr), qEvent::kqShift, 40, qSlider::evPageDown},
      {"track below the thumb", belowThumb, qEvent::kqNone, 60, qSlider::evPageUp},
      {"track above the thumb", aboveThumb, qEvent::kqNone, 40, qSlider::evPageDown},
  };
  for (row const& r : rows) {
    b->setValue(50);
    b->internalCalcLayout();
    log.clear();
    move(r.at);
    display().pressButton(qMouseEvent::leftDown, false, r.keys);
    display().pressButton(qMouseEvent::leftUp, false, r.keys);
    EXPECT_EQ(b->getValue(), r.value) << r.what;
    EXPECT_EQ(log, (reports{{1, r.code}})) << r.what;
  }
  // At the end of the range a step still reports, without moving.
  b->setValue(100);
  b->internalCalcLayout();
  log.clear();
  click(middle(d, b->internalParts().incr));
  EXPECT_EQ(b->getValue(), 100);
  EXPECT_EQ(log, (reports{{1, qSlider::evStepUp}}));
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerAlongTheTrack) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  qScrollBar* b = bar(d);
  b->internalCalcLayout();
  qPoint<short> grip = middle(d, b->internalParts().thumb);
  move(grip);
  down();
  EXPECT_EQ(log, (reports{{1, qSlider::evThumbPressed}}));
  // 35 of 100 pixels of travel over a range of 10 from 2: 5.5, truncated.
  move({grip.x(), static_cast<short>(grip.y() + 35)});
  EXPECT_EQ(b->getValue(), 5);
  // Sideways off the bar the thumb keeps tracking.
  move({static_cast<short>(grip.x() + 80), static_cast<short>(grip.y() + 50)});
  EXPECT_EQ(b->getValue(), 7);
  // Past the end of the bar the value stays where it was.
  move({grip.x(), static_cast<short>(grip.y() + 400)});
  EXPECT_EQ(b->getValue(), 7);
  up();
  EXPECT_EQ(log, (reports{{1, qSlider::evThumbPressed}, {1, qSlider::evDragged}, {1, qSlider::evDragged},
                          {1, qSlider::evThumbReleased}}));
  // A vertical slider grows upwards: dragging its thumb down lowers it.
  auto* s = new qSliderCtl(2, d, 0, {100, 40, 20, 112}, false, qColorSpec(0u), nullptr, 1, 10, 10, 0);
  s->internalCalcLayout();
  grip = middle(d, s->internalParts().thumb);
  move(grip);
  down();
  move({grip.x(), static_cast<short>(grip.y() + 50)});
  up();
  EXPECT_EQ(s->getValue(), 5);
  // A slider whose range is a single value drags nowhere.
  auto* flat = new qSliderCtl(3, d, 0, {160, 40, 112, 20}, true, qColorSpec(0u), nullptr, 1, 3, 3, 3);
  flat->internalCalcLayout();
  grip = middle(d, flat->internalParts().thumb);
  move(grip);
  down();
  move({static_cast<short>(grip.x() + 60), grip.y()});
  up();
  EXPECT_EQ(flat->getValue(), 3);
}

TEST_F(SliderTest, TheRangeLimitsTheValueOnlyWhenItChanges) {
  RecordingDialog* d = dialog();
  qScrollBar* b = bar(d, 20, 40);
  b->setValue(500);  // stored as given
  EXPECT_EQ(b->getValue(), 500);
  b->setMax(40);
  EXPECT_EQ(b->getValue(), 40);
  b->setValue(20);
  b->setMin(50);  // the bounds cross: the upper one wins
  EXPECT_EQ(b->getValue(), 40);
  EXPECT_EQ(b->mylimit(-7), 40);
}

TEST_F(SliderTest, AHandlerThatDeletesTheDialogDuringARepeatEndsItSafely) {
  RecordingDialog* d = dialog({50, 50, 400, 300});
  qScrollBar* b = bar(d, 0, 100);
  b->internalCalcLayout();
  move(middle(d, b->internalParts().incr));
  down();
  d->deleteOn = qSlider::evStepUp;  // the first repeat's report deletes it all
  for (int i = 0; i < 60; ++i) passAfter(10);
  up();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(qDialog::getActive(), nullptr);
}

TEST_F(SliderTest, ScrollBarsSlidersAndMiniScrollsInTheirStatesMatchTheirGoldenPicture) {
  auto* d = new RecordingDialog(log, {10, 10, 620, 300}, 0);
  d->setText("Scroll bars and sliders");
  qColorSpec inherit(0u);
  // Vertical bars: normal, disabled, and one whose increment arrow is held.
  new qScrollBar(1, d, 0, {20, 40, 18, 200}, false, inherit, nullptr, 1, 20, 30, 100, 0);
  auto* off = new qScrollBar(2, d, 0, {50, 40, 18, 200}, false, inherit, nullptr, 1, 20, 70, 100, 0);
  off->setEnabled(false);
  auto* held = new qScrollBar(3, d, 0, {80, 40, 18, 200}, false, inherit, nullptr, 1, 100, 0, 0, 0);
  // Horizontal bars and sliders, enabled and disabled.
  new qScrollBar(4, d, 0, {120, 40, 240, 18}, true, inherit, nullptr, 1, 50, 100, 100, 0);
  new qSliderCtl(5, d, 0, {120, 80, 240, 24}, true, inherit, nullptr, 1, 25, 100, 0);
  auto* offSlider = new qSliderCtl(6, d, 0, {120, 120, 240, 24}, true, inherit, nullptr, 1, 75, 100, 0);
  offSlider->setEnabled(false);
  new qSliderCtl(7, d, 0, {400, 40, 24, 200}, false, inherit, nullptr, 1, 80, 100, 0);
  // Mini scrolls, vertical and horizontal, one disabled.
  new qMiniScroll(8, d, 0, {460, 40, 18, 30}, false, inherit, nullptr, 1, 5, 0, 9, 0);
  new qMiniScroll(9, d, 0, {500, 40, 40, 18}, true, inherit, nullptr, 1, 5, 0, 9, 0);
  auto* offMini = new qMiniScroll(10, d, 0, {460, 90, 18, 30}, false, inherit, nullptr, 1, 5, 0, 9, 0);
  offMini->setEnabled(false);
  d->setVisible(true);
  pass();
  held->internalCalcLayout();
  move(middle(d, held->internalParts().incr));
  down();
  pass();
  golden::expectMatches(*display().frame(), "ui_sliders");
  up();
}

}  // namespace ui_slider_test
