#pragma once
// Drawing helpers the standard theme's control families share: shades of
// a control's colour, the disabled overlay, text pens, outlines.

#include "qBitmap.h"
#include "qCtl.h"
#include "qError.h"
#include "qFont.h"
#include "qLnStyle.h"

namespace qSh::themeDraw {

inline constexpr qColorSpec kDisabledOverlay(0x7FBBBBBB);
inline constexpr unsigned long kMarkers = 1;  // the '~' marker convention

inline qColorSpec shade(qCtl const* ctl, int percent) { return ctl->getColor().percent(percent); }

inline qRect<short> boundsAt(qCtl const* ctl, qPoint<short> const& origin) {
  qRect<short> r = ctl->getBounds();
  r += origin;
  return r;
}

// The control's font and text colours on the target for one drawing step.
class textPen {
 public:
  textPen(qBitmap& target, qFont* font, qColorSpec color, qColorSpec background)
      : target_(target),
        oldColor_(target.setTextColor(color)),
        oldBackground_(target.setTextBGColor(background)) {
    target.pushFont(font);
  }
  ~textPen() {
    target_.popFont();
    target_.setTextColor(oldColor_);
    target_.setTextBGColor(oldBackground_);
  }
  textPen(textPen const&) = delete;
  textPen& operator=(textPen const&) = delete;

 private:
  qBitmap& target_;
  qColorSpec oldColor_, oldBackground_;
};

// Runs the drawing with a one-pixel solid line style of the colour.
template <class Draw>
void withSolidLine(qBitmap& target, qColorSpec color, Draw draw) {
  qLnStyle* style = qLnStyle::create(qLnStyle::solid, 1, color, qLnStyle::copyMode);
  if (!style) return;
  target.pushLnStyle(style);
  style->release();
  draw();
  target.popLnStyle();
}

// A one-pixel solid outline.
inline void outline(qBitmap& target, qRect<short> const& rect, qColorSpec color) {
  withSolidLine(target, color, [&] { target.drawRect(rect, nullptr); });
}

// The control's own picture at the corner of the bounds, or a black
// outline round them when it has none.
inline void imageOrOutline(qCtl const* ctl, qBitmap& target, qRect<short> const& bounds) {
  if (qBitmap* image = ctl->getImage())
    target.copyFrom(*image, {}, bounds.getPos(), image->getSize());
  else
    outline(target, bounds, qColorSpec(0xFF000000));
}

// The control's text centred in the rectangle both ways, '~' markers on.
inline void centredCaption(qBitmap& target, qCtl* ctl, qRect<short> const& bounds, qColorSpec ink) {
  textPen pen(target, ctl->getFont(), ink, 0u);
  qRect<short> text = bounds;
  target.textOut(ctl->getText(), text, qBitmap::justCenter, true, kMarkers);
  qRect<short> placed(bounds.left(), static_cast<short>(bounds.top() + (bounds.height() - text.height()) / 2),
                      bounds.width(), text.height());
  target.textOut(ctl->getText(), placed, qBitmap::justCenter, false, kMarkers);
}

// A filled polygon with a one-pixel outline.
inline void polygon(qBitmap& target, qPoint<short> const* points, int count, qColorSpec color, qColorSpec fill) {
  withSolidLine(target, color, [&] { target.drawPoly(count, points, &fill); });
}

// A triangle filling the rectangle, its apex in the middle of the side it
// points to.
enum class pointing { left, up, right, down };
inline void arrow(qBitmap& target, qRect<short> const& rect, pointing to, qColorSpec line, qColorSpec fill) {
  if (rect.isEmpty()) return;
  short l = rect.left(), t = rect.top();
  short r = static_cast<short>(rect.right() - 1), b = static_cast<short>(rect.bottom() - 1);
  short mx = static_cast<short>(l + (r - l) / 2), my = static_cast<short>(t + (b - t) / 2);
  qPoint<short> points[3];
  switch (to) {
    case pointing::left: points[0] = {r, t}, points[1] = {r, b}, points[2] = {l, my}; break;
    case pointing::right: points[0] = {l, t}, points[1] = {l, b}, points[2] = {r, my}; break;
    case pointing::up: points[0] = {l, b}, points[1] = {r, b}, points[2] = {mx, t}; break;
    case pointing::down: points[0] = {l, t}, points[1] = {r, t}, points[2] = {mx, b}; break;
  }
  polygon(target, points, 3, line, fill);
}

inline void textAt(qBitmap& target, char const* text, qPoint<short> const& at, unsigned long flags) {
  qPoint<short> pen = target.getPenPos();
  target.setPenPos(at);
  target.textOut(text, flags);
  target.setPenPos(pen);
}

inline int fontHeight(qCtl const* ctl) {
  qFont* font = ctl->getFont();
  return font ? font->getHeight() : 0;
}

[[noreturn]] inline void themeDataError() {
  throw qShellError("Theme data error!", 0, "source\\qStdTheme", __LINE__, false);
}


}  // namespace qSh::themeDraw
