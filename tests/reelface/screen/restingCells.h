#pragma once
// What a resting reel shows in its three cells (0 above the line, 1 on it,
// 2 below), read from its symbol sprites as they are drawn. The line's
// cell shows the picture drawn across the window's middle row of pixels,
// or the space between symbols when none is. The stop on the line fills a
// band as high as the reel's pictures (a picture is drawn one row short of
// it): the band of that picture, or a band of space centred on the line,
// or no band at all where the line runs between two pictures, the classic
// machines' blank without height ("the space between two symbols"). The
// cells above and below show what is drawn in the middle of the bands next
// to it, as far as the window shows them.

#include <cstdint>

#include "qBitmap.h"
#include "reel.h"
#include "screenClient.h"

namespace screentest {

// The picture drawn across a row of pixels of the reel's window, if any,
// and the rows it is drawn on.
struct DrawnRow {
  qSh::qBitmap* picture = nullptr;
  int top = 0, bottom = 0;  // [top, bottom)
};

inline DrawnRow drawnAt(reelfaceNS::CReel const& reel, int row) {
  for (int i = 0; i < reelfaceNS::CReel::kSymbolSprites; ++i) {
    reelfaceNS::ReelSymbolSprite* sprite = reel.symbolSprite(i);
    if (!sprite->isVisible() || !sprite->getBitmap()) continue;
    // The picture's own top, above the window's edge when the edge cuts it.
    int top = sprite->getPosition().y() - sprite->getSrcRect().top();
    int bottom = top + sprite->getBitmap()->getSize().height() - 1;
    if (row >= top && row < bottom) return {sprite->getBitmap(), top, bottom};
  }
  return {};
}

inline qSh::qBitmap* shownInCell(reelfaceNS::CReel const& reel, int cell) {
  int windowTop = reel.getPosition().y(), windowBottom = windowTop + reel.windowSize(0).height();
  int line = windowTop + (windowBottom - windowTop - 1) / 2;
  DrawnRow onLine = drawnAt(reel, line);
  if (cell == 1) return onLine.picture;
  int height = 0;  // of the reel's pictures and of their stops' bands
  for (int i = 0; i < reelfaceNS::CReel::kSymbolSprites && !height; ++i)
    if (reel.symbolSprite(i)->isVisible() && reel.symbolSprite(i)->getBitmap())
      height = reel.symbolSprite(i)->getBitmap()->getSize().height();
  int bandTop = onLine.top, bandBottom = onLine.top + height;
  if (!onLine.picture) {
    int spaceTop = line, spaceBottom = line + 1;
    while (spaceTop > windowTop && !drawnAt(reel, spaceTop - 1).picture) --spaceTop;
    while (spaceBottom < windowBottom && !drawnAt(reel, spaceBottom).picture) ++spaceBottom;
    if (spaceBottom - spaceTop < height / 2) bandTop = bandBottom = spaceBottom;  // between two pictures
    else bandTop = line - (height - 1) / 2, bandBottom = bandTop + height;
  }
  int from = cell == 0 ? bandTop - height : bandBottom, to = from + height;
  if (from < windowTop) from = windowTop;
  if (to > windowBottom) to = windowBottom;
  return from < to ? drawnAt(reel, (from + to - 1) / 2).picture : nullptr;
}

// How a symbol of the reel's strip looks on the reel: its picture, or null
// for a stop without a picture or height (a space). False when the strip
// has no stop of that symbol.
inline bool lookOf(reelfaceNS::CReel const& reel, int32_t symbol, qSh::qBitmap*& picture) {
  int column = reelfaceNS::variantColumn(0);
  for (int i = 0; i < reel.stopCount(); ++i) {
    reelfaceNS::ReelStop const& stop = reel.stop(i);
    if (stop.symbol != symbol) continue;
    picture = stop.height[column] > 0 ? stop.picture : nullptr;
    return true;
  }
  return false;
}

}  // namespace screentest
