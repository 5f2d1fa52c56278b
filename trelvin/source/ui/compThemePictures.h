#pragma once
// Picture building blocks of the composite theme: finding a control's
// theme data, the picture of its state, new transparent pictures, pieces
// scaled or tiled into place and text drawn onto a picture. Shared by the
// theme's files for the different control families.

#include <cstdint>

#include "compThemeData.h"
#include "qBitmap.h"
#include "qCtl.h"
#include "qFont.h"
#include "qGeometry.h"

namespace qSh {

class qSuitCase;

namespace compPictures {

inline constexpr unsigned long kMarkers = qFont::tildeMarks;

// (disabled ? 2 : 0) + (selected ? 1 : 0)
inline int imageIndex(qCtl const* ctl) { return (ctl->isEnabled() ? 0 : 2) + (ctl->isSelected() ? 1 : 0); }

// The control's data of this theme's archive, or null when it has none
// (or another theme's).
template <class T>
T* dataOf(qCtl* ctl, qSuitCase* archive) {
  qThemeData* data = ctl->getThemeData();
  if (!data || !data->hasTag("CTHM")) return nullptr;
  T* typed = dynamic_cast<T*>(data);
  return typed && typed->suitCase == archive ? typed : nullptr;
}

template <class T>
T* makeData(qCtl* ctl, qSuitCase* archive) {
  T* data = dataOf<T>(ctl, archive);
  if (!data) {
    data = new T(archive);
    ctl->setThemeData(data);
  }
  return data;
}

// The control's data, laid out first when it has none or its size changed.
template <class T, class Layout>
T* freshData(qCtl* ctl, qSuitCase* archive, Layout layout) {
  T* data = dataOf<T>(ctl, archive);
  if (!data || data->size != ctl->getSize()) {
    layout();
    data = dataOf<T>(ctl, archive);
  }
  return data;
}

// The picture of the control's state, built when missing.
template <class Build>
qBitmap* statePicture(qCtl* ctl, compThemeData& data, Build build) {
  int state = imageIndex(ctl);
  if (!data.pictures[state]) data.pictures[state] = build(state);
  return data.pictures[state];
}

// A transparent 16-bit picture with its own alpha plane.
qBitmap* newPicture(qSize<short> size);
// A transparent 32-bit picture with valid alpha.
qBitmap* newPicture32(qSize<short> size);

// A picture with an alpha plane made transparent over the rectangle, so
// that a frame with rounded corners drawn there leaves its corners clear.
inline void clearAlpha(qBitmap& target, qRect<short> const& rect) {
  if (target.getAlphaMap()) target.fill(qColorSpec(0u), rect);
}

inline void copyWhole(qBitmap& target, qBitmap const& picture, qPoint<short> const& at) {
  target.copyFrom(picture, {}, at, picture.getSize());
}

// The picture resized to the size, each pixel the coverage-weighted
// average of the source pixels under it (colours weighted by their alpha):
// a 32-bit picture with alpha, or null for an empty size or a picture
// without pixels.
qBitmap* resampled(qBitmap const& picture, qSize<short> size);
// The picture scaled to the size (one more reference on the picture
// itself when it already has it); null for an empty size.
qBitmap* scaledTo(qBitmap& picture, qSize<short> size);
void copyScaled(qBitmap& target, qBitmap* picture, qRect<short> const& rect);
void tileOrStretch(qBitmap& target, qBitmap* picture, qRect<short> const& rect, bool stretch);

void drawText(qBitmap& target, qFont* font, qColorSpec colour, qPoint<short> const& at, char const* text,
              unsigned long flags);
void underline(qBitmap& target, qPoint<short> from, qPoint<short> to, qColorSpec colour);

inline int fontHeight(qFont* font) { return font ? font->getHeight() : 0; }
inline int fontAscent(qFont* font) { return font ? font->getAscent() : 0; }
int textWidth(qFont* font, char const* text, unsigned long flags);

inline qPoint<short> shifted(qPoint<short> p, qPoint<short> const& by) {
  p += by;
  return p;
}

inline qRect<short> shifted(qRect<short> r, qPoint<short> const& by) {
  r += by;
  return r;
}

inline qRect<short> relativeTo(qRect<short> r, qPoint<short> const& corner) {
  r -= corner;
  return r;
}

// The nine entries of a frame in the archive's order, from the first.
struct nineEntries {
  int index[9];
  explicit nineEntries(int first, bool centre = true) {
    for (int i = 0; i < 9; ++i) index[i] = first + i;
    if (!centre) index[8] = -1;
  }
};

// Nine-piece order: 0 top-left, 1 left, 2 bottom-left, 3 bottom,
// 4 bottom-right, 5 right, 6 top-right, 7 top, 8 centre.
inline constexpr int pTopLeft = 0, pLeft = 1, pBottomLeft = 2, pBottom = 3, pBottomRight = 4, pRight = 5, pTopRight = 6,
                     pTop = 7, pCentre = 8;

}  // namespace compPictures
}  // namespace qSh
