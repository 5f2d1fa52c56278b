// The standard theme's scroll bars, sliders and mini scrolls: where their
// arrows, track and thumb lie, which part a point hits and how they look.

#include <algorithm>
#include <cstdint>

#include "qSlider.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

using namespace themeDraw;

namespace {

bool horizontalOf(qSlider const* s) { return s->getAttrib() & qSlider::attrHorizontal; }

// The bounds that the arrows and track share: two pixels in from the edge
// unless the control is drawn as part of another one.
qRect<short> partArea(qSlider const* s) {
  qRect<short> area = s->getBounds();
  if (!(s->getAttrib() & qCtl::attrPartOfCtl)) area -= qInset<short>(2, 2, 2, 2);
  return area;
}

// A rectangle given along and across the control's axis.
qRect<short> axisRect(bool horizontal, int along, int across, int length, int thickness) {
  auto s = [](int v) { return static_cast<short>(v); };
  return horizontal ? qRect<short>(s(along), s(across), s(length), s(thickness))
                    : qRect<short>(s(across), s(along), s(thickness), s(length));
}

short startAlong(qRect<short> const& r, bool horizontal) { return horizontal ? r.left() : r.top(); }
short lengthAlong(qRect<short> const& r, bool horizontal) { return horizontal ? r.width() : r.height(); }

// How far the thumb lies into its travel, for the value (brought into the
// range for the picture only). A range without room puts the thumb at the
// start rather than dividing by zero.
int thumbOffset(qSlider const* s, int travel) {
  int lowest = s->getMin(), highest = s->getMax();
  if (lowest >= highest || travel <= 0) return 0;
  int value = s->mylimit(s->getValue());
  int64_t fromStart = s->internalIncrToDownRight() ? int64_t(value) - lowest : int64_t(highest) - value;
  return static_cast<int>(fromStart * travel / (int64_t(highest) - lowest));
}

}  // namespace

// ------------------------------------------------------------ layout

void qStdTheme::layoutScroll(qScrollBar* bar) {
  bool horizontal = horizontalOf(bar), incrLast = bar->internalIncrToDownRight();
  qRect<short> area = partArea(bar);
  int start = startAlong(area, horizontal), length = lengthAlong(area, horizontal);
  int across = horizontal ? area.top() : area.left(), thickness = horizontal ? area.height() : area.width();
  qSlider::parts& p = bar->internalParts();
  qRect<short> first = axisRect(horizontal, start, across, thickness, thickness);
  qRect<short> last = axisRect(horizontal, start + length - thickness, across, thickness, thickness);
  p.decr = incrLast ? first : last;
  p.incr = incrLast ? last : first;
  int track = length - 2 * thickness;
  p.track = axisRect(horizontal, start + thickness, across, track, thickness);
  int lowest = bar->getMin(), highest = bar->getMax();
  if (lowest < highest) {
    int64_t page = std::max(0, bar->getPageIncr());
    int64_t range = int64_t(highest) - lowest;
    int thumb = std::max<int>(6, static_cast<int>(int64_t(std::max(0, track)) * page / (page + range)));
    p.thumb = axisRect(horizontal, start + thickness + thumbOffset(bar, track - thumb), across, thumb, thickness);
  } else {
    p.thumb = p.track;
  }
  bar->setInset({});
}

void qStdTheme::layoutSlider(qSliderCtl* slider) {
  constexpr int kThumb = 12;
  bool horizontal = horizontalOf(slider);
  qRect<short> bounds = slider->getBounds();
  qSlider::parts& p = slider->internalParts();
  p.track = bounds;
  p.incr = p.decr = {};
  int length = lengthAlong(bounds, horizontal);
  int across = horizontal ? bounds.top() : bounds.left(), thickness = horizontal ? bounds.height() : bounds.width();
  p.thumb = axisRect(horizontal, startAlong(bounds, horizontal) + thumbOffset(slider, length - kThumb), across, kThumb,
                     thickness);
  slider->setInset({});
}

void qStdTheme::layoutMiniScroll(qMiniScroll* mini) {
  bool horizontal = horizontalOf(mini);
  qRect<short> area = partArea(mini);
  int start = startAlong(area, horizontal), length = lengthAlong(area, horizontal);
  int across = horizontal ? area.top() : area.left(), thickness = horizontal ? area.height() : area.width();
  qRect<short> first = axisRect(horizontal, start, across, length / 2, thickness);
  qRect<short> second = axisRect(horizontal, start + length / 2, across, length - length / 2, thickness);
  qSlider::parts& p = mini->internalParts();
  bool incrLast = mini->internalIncrToDownRight();
  p.incr = incrLast ? second : first;
  p.decr = incrLast ? first : second;
  p.thumb = p.track = {};
  mini->setInset({});
}

// ------------------------------------------------------------ hit tests

qCtl::ctlHit qStdTheme::htestParts(qSlider* slider, qPoint<short> const& point, bool arrows) {
  qSlider::parts const& p = slider->internalParts();
  if (arrows && !p.incr.isEmpty() && p.incr.hasPoint(point)) return qCtl::hitIncr;
  if (arrows && !p.decr.isEmpty() && p.decr.hasPoint(point)) return qCtl::hitDecr;
  if (!p.thumb.isEmpty() && p.thumb.hasPoint(point)) return qCtl::hitDrag;
  if (p.thumb.isEmpty() || !p.track.hasPoint(point)) return qCtl::hitNone;
  bool horizontal = horizontalOf(slider);
  bool before = (horizontal ? point.x() : point.y()) < startAlong(p.thumb, horizontal);
  // Before the thumb lies the smaller value when larger values go right
  // or down.
  bool decreasing = before == slider->internalIncrToDownRight();
  return decreasing ? qCtl::hitPageDecr : qCtl::hitPageIncr;
}

qCtl::ctlHit qStdTheme::htestScroll(qScrollBar* bar, qPoint<short> const& point) {
  return htestParts(bar, point, true);
}

qCtl::ctlHit qStdTheme::htestSlider(qSliderCtl* slider, qPoint<short> const& point) {
  return htestParts(slider, point, false);
}

qCtl::ctlHit qStdTheme::htestMiniScroll(qMiniScroll* mini, qPoint<short> const& point) {
  qSlider::parts const& p = mini->internalParts();
  if (p.incr.hasPoint(point)) return qCtl::hitIncr;
  if (p.decr.hasPoint(point)) return qCtl::hitDecr;
  return qCtl::hitNone;
}

// ------------------------------------------------------------ drawing

void qStdTheme::renderArrows(qSlider* slider, qBitmap& target, qPoint<short> const& origin) {
  bool horizontal = horizontalOf(slider), incrLast = slider->internalIncrToDownRight();
  qSlider::parts const& p = slider->internalParts();
  struct arrowPart {
    qRect<short> rect;
    qCtl::ctlHit hit;
    bool towardEnd;  // points right or down
  };
  arrowPart const arrows[] = {{p.incr, qCtl::hitIncr, incrLast}, {p.decr, qCtl::hitDecr, !incrLast}};
  for (arrowPart const& a : arrows) {
    qRect<short> rect = a.rect;
    rect += origin;
    target.frame3D(rect, slider->getColor(), qBitmap::bump, slider->getColor());
    rect -= qInset<short>(3, 3, 3, 3);
    pointing to = horizontal ? (a.towardEnd ? pointing::right : pointing::left)
                             : (a.towardEnd ? pointing::down : pointing::up);
    bool pressed = slider->internalSelectedPart() == a.hit;
    arrow(target, rect, to, shade(slider, -60), shade(slider, pressed ? 30 : -10));
  }
}

void qStdTheme::renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  bar->internalCalcLayout();
  qRect<short> bounds = boundsAt(bar, origin);
  if (bar->getAttrib() == 0) target.frame3D(bounds, bar->getColor(), qBitmap::bump, 0u);
  renderArrows(bar, target, origin);
  qSlider::parts const& p = bar->internalParts();
  qRect<short> track = p.track, thumb = p.thumb;
  track += origin;
  thumb += origin;
  target.frame3D(track, bar->getColor(), qBitmap::sunken, shade(bar, 50));
  target.frame3D(thumb, bar->getColor(), qBitmap::raised, bar->getColor());
  if (!bar->isEnabled()) target.fill(kDisabledOverlay, bounds);
}

void qStdTheme::renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  slider->internalCalcLayout();
  qRect<short> bounds = boundsAt(slider, origin);
  bool horizontal = horizontalOf(slider);
  int const groove[] = {-25, -60, -15};
  for (int i = 0; i < 3; ++i) {
    qRect<short> line = horizontal ? qRect<short>(bounds.left(), static_cast<short>(bounds.top() + bounds.height() / 2 - 1 + i),
                                                  bounds.width(), 1)
                                   : qRect<short>(static_cast<short>(bounds.left() + bounds.width() / 2 - 1 + i),
                                                  bounds.top(), 1, bounds.height());
    target.fill(shade(slider, groove[i]), line);
  }
  qRect<short> thumb = slider->internalParts().thumb;
  thumb += origin;
  target.frame3D(thumb, slider->getColor(), qBitmap::raised, slider->getColor());
  if (!slider->isEnabled()) target.fill(kDisabledOverlay, bounds);
}

void qStdTheme::renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  mini->internalCalcLayout();
  qRect<short> bounds = boundsAt(mini, origin);
  if (mini->getAttrib() == 0) target.frame3D(bounds, mini->getColor(), qBitmap::bump, 0u);
  renderArrows(mini, target, origin);
  if (!mini->isEnabled()) target.fill(kDisabledOverlay, bounds);
}

}  // namespace qSh
