// The standard theme's scroll bars, sliders and mini scrolls: where their
// arrows, track and thumb lie, which part a point hits and how they look.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "qSlider.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

bool horizontalOf(qSlider const* s) { return s->getAttrib() & qSlider::attrHorizontal; }

// The bounds that the arrows and track share: two pixels in from the edge
// unless the control is drawn as part of another one.
qRect<short> partArea(qSlider const* s) {
  // These bounds carry the control's own position, so every part laid out from them does too. That
  // is why the drawing code has only the origin left to add, and why the hit tests can compare a
  // point with the parts directly.
  qRect<short> area = s->getBounds();
  if (!(s->getAttrib() & qCtl::attrPartOfCtl)) area -= qInset<short>(2, 2, 2, 2);
  return area;
}

// A rectangle given along and across the control's axis.
qRect<short> axisRect(bool horizontal, int along, int across, int length, int thickness) {
  // The layouts calculate in int and narrow only here, so sums such as start + length - lastArrow
  // need no casts of their own. The results have to fit a short.
  auto s = [](int v) { return static_cast<short>(v); };
  // For along 10, across 2, length 30 and thickness 8, a horizontal control gets x 10, y 2, 30
  // wide and 8 high; a vertical one gets x 2, y 10, 8 wide and 30 high.
  return horizontal ? qRect<short>(s(along), s(across), s(length), s(thickness))
                    : qRect<short>(s(across), s(along), s(thickness), s(length));
}

// With lengthAlong this reads a rectangle back in the terms axisRect builds it from, so one set of
// layout sums serves both directions.
short startAlong(qRect<short> const& r, bool horizontal) { return horizontal ? r.left() : r.top(); }
short lengthAlong(qRect<short> const& r, bool horizontal) { return horizontal ? r.width() : r.height(); }

// How far the thumb lies into its travel, for the value (brought into the
// range for the picture only). A range without room puts the thumb at the
// start rather than dividing by zero.
int thumbOffset(qSlider const* s, int travel) {
  int lowest = s->getMin(), highest = s->getMax();
  // Travel turns negative when the thumb is longer than its track. The offset is 0 then as well,
  // so such a thumb stays at the track's start.
  if (lowest >= highest || travel <= 0) return 0;
  int value = s->mylimit(s->getValue());
  // The distance runs from the lowest value when larger values go right or down, otherwise from
  // the highest. It is taken in 64 bits because the span between two int limits can exceed an int.
  int64_t fromStart = s->internalIncrToDownRight() ? int64_t(value) - lowest : int64_t(highest) - value;
  // Multiplying before dividing keeps the fraction until the end. With a range of 0 to 100, value
  // 25 and travel 80 the offset is 20, or 60 when larger values go left or up. At the far end the
  // distance equals the range, so the offset is exactly the travel.
  return static_cast<int>(fromStart * travel / (int64_t(highest) - lowest));
}

}  // namespace

// ------------------------------------------------------------ layout

void qStdTheme::layoutScroll(qScrollBar* bar) {
  // The arrows are squares with the bar's thickness as their side. A standalone horizontal bar of
  // 100 by 20 has an area of 96 by 16, which gives two arrows of 16 and a track of 64 between
  // them.
  qRect<short> area = partArea(bar);
  int thickness = horizontalOf(bar) ? area.height() : area.width();
  placeScrollParts(bar, area, thickness, thickness);
  bar->setInset({});
}

// Splits the area along the axis into first arrow, track and last arrow, then sets the thumb on
// the track. The arrow lengths are parameters, so a caller can give each end its own; thickness
// and position across are the same for all four parts.
void qStdTheme::placeScrollParts(qScrollBar* bar, qRect<short> const& area, int firstArrow, int lastArrow) {
  bool horizontal = horizontalOf(bar), incrLast = bar->internalIncrToDownRight();
  int start = startAlong(area, horizontal), length = lengthAlong(area, horizontal);
  int across = horizontal ? area.top() : area.left(), thickness = horizontal ? area.height() : area.width();
  qSlider::parts& p = bar->internalParts();
  qRect<short> first = axisRect(horizontal, start, across, firstArrow, thickness);
  qRect<short> last = axisRect(horizontal, start + length - lastArrow, across, lastArrow, thickness);
  // First and last are places, increase and decrease are meanings. When larger values go left or
  // up the two swap, so the increasing arrow sits at the start.
  p.decr = incrLast ? first : last;
  p.incr = incrLast ? last : first;
  // A bar shorter than its two arrows would give a negative track. It becomes empty instead, while
  // the arrows keep their lengths and overlap.
  int track = std::max(0, length - firstArrow - lastArrow);
  p.track = axisRect(horizontal, start + firstArrow, across, track, thickness);
  int lowest = bar->getMin(), highest = bar->getMax();
  if (lowest < highest) {
    // A negative page counts as 0. The divisor below is then at least 1, because this branch has a
    // range of 1 or more.
    int64_t page = std::max(0, bar->getPageIncr());
    int64_t range = int64_t(highest) - lowest;
    // The thumb takes the share of the track that one page has of page plus range: a track of 100
    // with page 25 and range 75 gives 25. It never gets shorter than 6, so a long range still
    // leaves something to grab.
    int thumb = std::max<int>(6, static_cast<int>(int64_t(track) * page / (page + range)));
    p.thumb = axisRect(horizontal, start + firstArrow + thumbOffset(bar, track - thumb), across, thumb, thickness);
  } else {
    // Without a range there is nothing to scroll, and the thumb fills the track. A point on the
    // track then tests as the thumb, never as a page step.
    p.thumb = p.track;
  }
}

void qStdTheme::layoutSlider(qSliderCtl* slider) {
  constexpr int kThumb = 12;
  bool horizontal = horizontalOf(slider);
  qRect<short> bounds = slider->getBounds();
  qSlider::parts& p = slider->internalParts();
  // The track is the whole control, with no inset and no arrows, so a press beside the drawn
  // groove still counts as a page step.
  p.track = bounds;
  p.incr = p.decr = {};
  int length = lengthAlong(bounds, horizontal);
  int across = horizontal ? bounds.top() : bounds.left(), thickness = horizontal ? bounds.height() : bounds.width();
  // The thumb spans the full thickness and travels the length less its own 12. A slider 112 long
  // has a travel of 100, so value 10 in a range of 0 to 50 puts the thumb 20 from the start, or 80
  // when larger values go left or up.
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
  // The second half takes what the division leaves over, so the halves meet without a gap: a
  // length of 15 splits into 7 and 8.
  qRect<short> second = axisRect(horizontal, start + length / 2, across, length - length / 2, thickness);
  qSlider::parts& p = mini->internalParts();
  bool incrLast = mini->internalIncrToDownRight();
  p.incr = incrLast ? second : first;
  p.decr = incrLast ? first : second;
  // Clearing both marks that this control has nothing to drag and no track to page on; only its
  // two arrows can be hit.
  p.thumb = p.track = {};
  mini->setInset({});
}

// ------------------------------------------------------------ hit tests

qCtl::ctlHit qStdTheme::htestParts(qSlider* slider, qPoint<short> const& point, bool arrows) {
  qSlider::parts const& p = slider->internalParts();
  if (arrows && !p.incr.isEmpty() && p.incr.hasPoint(point)) return qCtl::hitIncr;
  if (arrows && !p.decr.isEmpty() && p.decr.hasPoint(point)) return qCtl::hitDecr;
  if (!p.thumb.isEmpty() && p.thumb.hasPoint(point)) return qCtl::hitDrag;
  // The page steps need a thumb to compare with, so an empty thumb ends the test even where the
  // track is hit.
  if (p.thumb.isEmpty() || !p.track.hasPoint(point)) return qCtl::hitNone;
  bool horizontal = horizontalOf(slider);
  bool before = (horizontal ? point.x() : point.y()) < startAlong(p.thumb, horizontal);
  // Before the thumb lies the smaller value when larger values go right
  // or down.
  bool decreasing = before == slider->internalIncrToDownRight();
  // With larger values going up, a point above the thumb is before it, the two flags differ, and
  // the step is an increasing one. With larger values going down the same point gives a decreasing
  // step.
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
  // The two arrows always point away from each other. In a vertical control whose larger values go
  // up, incrLast is false, so the increasing arrow points up and the decreasing one down.
  arrowPart const arrows[] = {{p.incr, qCtl::hitIncr, incrLast}, {p.decr, qCtl::hitDecr, !incrLast}};
  for (arrowPart const& a : arrows) {
    // A copy is moved and shrunk; the stored part must keep the control's coordinates for the hit
    // tests and the next drawing.
    qRect<short> rect = a.rect;
    rect += origin;
    target.frame3D(rect, slider->getColor(), qBitmap::bump, slider->getColor());
    rect -= qInset<short>(3, 3, 3, 3);
    themeDraw::pointing to = horizontal ? (a.towardEnd ? themeDraw::pointing::right : themeDraw::pointing::left)
                                        : (a.towardEnd ? themeDraw::pointing::down : themeDraw::pointing::up);
    // The selected part is named by the same values the hit tests return, so the arrow under a
    // press is found by comparing with its own hit code.
    bool pressed = slider->internalSelectedPart() == a.hit;
    arrow(target, rect, to, themeDraw::shade(slider, -60), themeDraw::shade(slider, pressed ? 30 : -10));
  }
}

void qStdTheme::renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!bar->isVisible()) return;
  // The layout has to come before renderArrows and the code below, since both read the stored part
  // rectangles.
  bar->internalCalcLayout();
  qRect<short> bounds = themeDraw::boundsAt(bar, origin);
  if (bar->getAttrib() == 0) target.frame3D(bounds, bar->getColor(), qBitmap::bump, 0u);
  renderArrows(bar, target, origin);
  qSlider::parts const& p = bar->internalParts();
  qRect<short> track = p.track, thumb = p.thumb;
  track += origin;
  thumb += origin;
  // The track is painted over its full length, so the thumb must follow it. The overlay of a
  // disabled bar goes on last to cover every part.
  target.frame3D(track, bar->getColor(), qBitmap::sunken, themeDraw::shade(bar, 50));
  target.frame3D(thumb, bar->getColor(), qBitmap::raised, bar->getColor());
  if (!bar->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

void qStdTheme::renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!slider->isVisible()) return;
  slider->internalCalcLayout();
  qRect<short> bounds = themeDraw::boundsAt(slider, origin);
  bool horizontal = horizontalOf(slider);
  int const groove[] = {-25, -60, -15};
  for (int i = 0; i < 3; ++i) {
    // Three lines, each one pixel thick, lie around the middle: in a slider 20 high at top 0 they
    // are rows 9, 10 and 11. The thumb is drawn afterwards and covers the groove where it stands.
    qRect<short> line = horizontal ? qRect<short>(bounds.left(), static_cast<short>(bounds.top() + bounds.height() / 2 - 1 + i),
                                                  bounds.width(), 1)
                                   : qRect<short>(static_cast<short>(bounds.left() + bounds.width() / 2 - 1 + i),
                                                  bounds.top(), 1, bounds.height());
    target.fill(themeDraw::shade(slider, groove[i]), line);
  }
  qRect<short> thumb = slider->internalParts().thumb;
  thumb += origin;
  target.frame3D(thumb, slider->getColor(), qBitmap::raised, slider->getColor());
  if (!slider->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

void qStdTheme::renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!mini->isVisible()) return;
  mini->internalCalcLayout();
  qRect<short> bounds = themeDraw::boundsAt(mini, origin);
  if (mini->getAttrib() == 0) target.frame3D(bounds, mini->getColor(), qBitmap::bump, 0u);
  renderArrows(mini, target, origin);
  if (!mini->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

// ------------------------------------------------------------ image theme

namespace {

qSize<short> pictureSize(qSlider const* s, qSlider::picturePart part) {
  // A missing picture gives a default size, so callers that lay out from the result check first
  // that the picture is there.
  qBitmap const* picture = s->getPicture(part);
  return picture ? picture->getSize() : qSize<short>();
}

short alongOf(qSize<short> size, bool horizontal) { return horizontal ? size.width() : size.height(); }
short acrossOf(qSize<short> size, bool horizontal) { return horizontal ? size.height() : size.width(); }

// Parts laid end to end along the axis from the control's position, each
// of its own size and centred across the thickest of them. Returns the
// parts' rectangles and resizes the control to hold them.
std::vector<qRect<short>> lineUp(qSlider* s, std::vector<qSize<short>> const& sizes) {
  bool horizontal = horizontalOf(s);
  int thickness = 0, length = 0;
  // The thickest part has to be known before the first rectangle is made, because each one is
  // centred against it; hence two passes over the sizes.
  for (qSize<short> size : sizes) thickness = std::max<int>(thickness, acrossOf(size, horizontal));
  qPoint<short> at = s->getPosition();
  int along = horizontal ? at.x() : at.y(), across = horizontal ? at.y() : at.x();
  std::vector<qRect<short>> rects;
  for (qSize<short> size : sizes) {
    int own = acrossOf(size, horizontal);
    // For horizontal parts of 16 by 16, 100 by 12 and 16 by 16 at position 10, 20, the rectangles
    // start at x 10, 26 and 126. The middle one lies at y 22, and the control becomes 132 by 16.
    rects.push_back(axisRect(horizontal, along + length, across + (thickness - own) / 2, alongOf(size, horizontal), own));
    length += alongOf(size, horizontal);
  }
  qSize<short> whole = horizontal ? qSize<short>(static_cast<short>(length), static_cast<short>(thickness))
                                  : qSize<short>(static_cast<short>(thickness), static_cast<short>(length));
  // The size is set only when it differs, so a repeated layout with the same pictures leaves the
  // control alone.
  if (s->getSize() != whole) s->setSize(whole);
  return rects;
}

void copyPart(qBitmap& target, qBitmap const* picture, qRect<short> rect, qPoint<short> const& origin) {
  if (!picture) return;
  rect += origin;
  // The copied size is the picture's own, so nothing is scaled; the rectangle only gives the
  // place.
  target.copyFrom(*picture, {}, rect.getPos(), picture->getSize());
}

bool hasPictures(qSlider const* s, std::initializer_list<qSlider::picturePart> parts) {
  for (qSlider::picturePart part : parts)
    if (!s->getPicture(part)) return false;
  return true;
}

}  // namespace

void qStdImgTheme::layoutScroll(qScrollBar* bar) {
  using P = qSlider;
  // One missing picture of the four is enough to fall back to the standard layout, which keeps the
  // bar's size and still gives it parts that can be hit.
  if (!hasPictures(bar, {P::picTrack, P::picThumb, P::picIncr, P::picDecr})) {
    qStdTheme::layoutScroll(bar);
    return;
  }
  bool horizontal = horizontalOf(bar), incrLast = bar->internalIncrToDownRight();
  qSize<short> incr = pictureSize(bar, P::picIncr), decr = pictureSize(bar, P::picDecr);
  // The sizes go in from start to end, so the result reads first arrow, track, last arrow. The
  // assignments below undo the same swap.
  std::vector<qRect<short>> r = lineUp(bar, {incrLast ? decr : incr, pictureSize(bar, P::picTrack), incrLast ? incr : decr});
  qSlider::parts& p = bar->internalParts();
  p.decr = incrLast ? r[0] : r[2];
  p.incr = incrLast ? r[2] : r[0];
  p.track = r[1];
  qSize<short> thumb = pictureSize(bar, P::picThumb);
  // The thumb keeps its picture's length whatever the page, unlike in the standard theme. Only the
  // travel depends on the track.
  int travel = alongOf(p.track.getSize(), horizontal) - alongOf(thumb, horizontal);
  // This reads the size lineUp has just set, so it must come after that call; an earlier size
  // would centre the thumb wrongly.
  int thickness = acrossOf(bar->getSize(), horizontal), across = horizontal ? bar->getPosition().y() : bar->getPosition().x();
  p.thumb = axisRect(horizontal, startAlong(p.track, horizontal) + thumbOffset(bar, travel),
                     across + (thickness - acrossOf(thumb, horizontal)) / 2, alongOf(thumb, horizontal),
                     acrossOf(thumb, horizontal));
}

void qStdImgTheme::renderScroll(qScrollBar* bar, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!bar->isVisible()) return;
  using P = qSlider;
  if (!hasPictures(bar, {P::picTrack, P::picThumb, P::picIncr, P::picDecr})) {
    themeDraw::outline(target, themeDraw::boundsAt(bar, origin), qColorSpec(0xFF000000));
    return;
  }
  bar->internalCalcLayout();
  qSlider::parts const& p = bar->internalParts();
  // The thumb is copied after the track, as it lies on top of it.
  copyPart(target, bar->getPicture(P::picTrack), p.track, origin);
  copyPart(target, bar->getPicture(P::picIncr), p.incr, origin);
  copyPart(target, bar->getPicture(P::picDecr), p.decr, origin);
  copyPart(target, bar->getPicture(P::picThumb), p.thumb, origin);
  if (!bar->isEnabled()) target.fill(themeDraw::kDisabledOverlay, themeDraw::boundsAt(bar, origin));
}

// The track and thumb take their pictures' sizes (without pictures the
// control's size, the thumb 12 long); the thicker starts at the position
// and the thinner is centred on it.
void qStdImgTheme::layoutSlider(qSliderCtl* slider) {
  constexpr short kThumb = 12;
  bool horizontal = horizontalOf(slider);
  // The size is read before any change, because it stands in for missing pictures and is compared
  // with the new size at the end.
  qSize<short> own = slider->getSize();
  qSize<short> track = slider->getPicture(qSlider::picTrack) ? pictureSize(slider, qSlider::picTrack) : own;
  qSize<short> thumb = slider->getPicture(qSlider::picThumb) ? pictureSize(slider, qSlider::picThumb)
                       : horizontal                          ? qSize<short>(kThumb, own.height())
                                                             : qSize<short>(own.width(), kThumb);
  // With a track of 100 by 6 and a thumb of 10 by 20, a horizontal slider is 20 thick: the track
  // lies 7 down, the thumb at 0 with a travel of 90, and the control becomes 100 by 20.
  int thickness = std::max(acrossOf(track, horizontal), acrossOf(thumb, horizontal));
  qPoint<short> at = slider->getPosition();
  int along = horizontal ? at.x() : at.y(), across = horizontal ? at.y() : at.x();
  qSlider::parts& p = slider->internalParts();
  p.incr = p.decr = {};
  p.track = axisRect(horizontal, along, across + (thickness - acrossOf(track, horizontal)) / 2, alongOf(track, horizontal),
                     acrossOf(track, horizontal));
  int travel = alongOf(track, horizontal) - alongOf(thumb, horizontal);
  p.thumb = axisRect(horizontal, along + thumbOffset(slider, travel),
                     across + (thickness - acrossOf(thumb, horizontal)) / 2, alongOf(thumb, horizontal),
                     acrossOf(thumb, horizontal));
  qSize<short> whole = horizontal ? qSize<short>(alongOf(track, true), static_cast<short>(thickness))
                                  : qSize<short>(static_cast<short>(thickness), alongOf(track, false));
  if (own != whole) slider->setSize(whole);
}

void qStdImgTheme::renderSlider(qSliderCtl* slider, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!slider->isVisible()) return;
  slider->internalCalcLayout();
  // Taken after the layout, which may have resized the slider to its pictures.
  qRect<short> bounds = themeDraw::boundsAt(slider, origin);
  qSlider::parts const& p = slider->internalParts();
  // Track and thumb fall back separately, so a slider with only one picture still shows both. The
  // drawn groove is two black lines, rows 9 and 10 in a slider 20 high.
  if (qBitmap const* track = slider->getPicture(qSlider::picTrack)) {
    copyPart(target, track, p.track, origin);
  } else {
    bool horizontal = horizontalOf(slider);
    for (int offset : {-1, 0}) {
      qRect<short> line = horizontal ? qRect<short>(bounds.left(), static_cast<short>(bounds.top() + bounds.height() / 2 + offset),
                                                    bounds.width(), 1)
                                     : qRect<short>(static_cast<short>(bounds.left() + bounds.width() / 2 + offset),
                                                    bounds.top(), 1, bounds.height());
      target.fill(qColorSpec(0xFF000000), line);
    }
  }
  if (qBitmap const* thumb = slider->getPicture(qSlider::picThumb)) {
    copyPart(target, thumb, p.thumb, origin);
  } else {
    qRect<short> thumbAt = p.thumb;
    thumbAt += origin;
    target.frame3D(thumbAt, qColorSpec(0xFFCCCCCC), qBitmap::raised, qColorSpec(0xFFCCCCCC));
  }
  if (!slider->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

void qStdImgTheme::layoutMiniScroll(qMiniScroll* mini) {
  if (!hasPictures(mini, {qSlider::picIncr, qSlider::picDecr})) {
    qStdTheme::layoutMiniScroll(mini);
    return;
  }
  bool incrLast = mini->internalIncrToDownRight();
  qSize<short> incr = pictureSize(mini, qSlider::picIncr), decr = pictureSize(mini, qSlider::picDecr);
  // There is no track between the arrows here, so lineUp returns two rectangles and the last one
  // has index 1.
  std::vector<qRect<short>> r = lineUp(mini, {incrLast ? decr : incr, incrLast ? incr : decr});
  qSlider::parts& p = mini->internalParts();
  p.decr = incrLast ? r[0] : r[1];
  p.incr = incrLast ? r[1] : r[0];
  p.thumb = p.track = {};
}

void qStdImgTheme::renderMiniScroll(qMiniScroll* mini, qBitmap& target, qPoint<short> const& origin,
                                    qRect<short> const&) {
  if (!mini->isVisible()) return;
  // Unlike the slider, a mini scroll lacking either picture gets a plain outline and no arrows,
  // though layoutMiniScroll still lays out its two halves for the hit tests.
  if (!hasPictures(mini, {qSlider::picIncr, qSlider::picDecr})) {
    themeDraw::outline(target, themeDraw::boundsAt(mini, origin), qColorSpec(0xFF000000));
    return;
  }
  mini->internalCalcLayout();
  qSlider::parts const& p = mini->internalParts();
  copyPart(target, mini->getPicture(qSlider::picIncr), p.incr, origin);
  copyPart(target, mini->getPicture(qSlider::picDecr), p.decr, origin);
  if (!mini->isEnabled()) target.fill(themeDraw::kDisabledOverlay, themeDraw::boundsAt(mini, origin));
}

}  // namespace qSh
