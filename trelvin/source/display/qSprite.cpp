#include "qSprite.h"

#include <algorithm>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qError.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSuitCase.h"

namespace qSh {

qSprite::qSprite(unsigned long id, qBitmap* bitmap, qRect<short> const* srcRect)
    : qLayer(id, {}, {}, 0), bitmap_(bitmap) {
  setInternalType(itSprite);
  if (!bitmap_) return;
  bitmap_->use();
  if (srcRect) {
    srcRect_ = *srcRect;
    setSize(srcRect->getSize());
  } else {
    srcRect_ = qRect<short>(bitmap_->getSize());
    size_ = bitmap_->getSize();
  }
}

qSprite::~qSprite() {
  leaveParent();
  if (bitmap_) bitmap_->release();
  bitmap_ = nullptr;
}

void qSprite::setBitmap(qBitmap* bitmap, qRect<short> const* srcRect) {
  qRect<short> wanted = srcRect ? *srcRect : bitmap ? qRect<short>(bitmap->getSize()) : qRect<short>();
  if (bitmap == bitmap_ && (!bitmap || wanted == srcRect_)) return;
  qBitmap* old = bitmap_;
  if (old && old != bitmap) old->release();
  if (bitmap) {
    if (bitmap != old) bitmap->use();
    bitmap_ = bitmap;
    srcRect_ = wanted;
    setSize(wanted.getSize());
    if (!old) {
      visible_ = wantVisible_;
      setDirty();
      return;
    }
  } else {
    bitmap_ = nullptr;
    wantVisible_ = visible_;
    visible_ = false;
  }
  setDirty();
}

void qSprite::bitMapChanged() {
  if (visible_) setDirty();
}

void qSprite::setVisible(bool visible) {
  if (visible && !getBitmap()) {
    wantVisible_ = true;
    return;
  }
  wantVisible_ = false;
  if (visible == visible_) return;
  visible_ = visible;
  setDirty();
}

void qSprite::setPosition(qPoint<short> const& position) {
  if (visible_ && !(position == position_)) setDirty();
  position_ = position;
}

// The size crops the picture: it is cut to what the bitmap holds from the
// source rectangle's corner.
void qSprite::setSize(qSize<short> const& size) {
  if (!bitmap_) {
    size_ = size;
    return;
  }
  qSize<short> bm = bitmap_->getSize();
  short w = static_cast<short>(std::clamp<int>(size.width(), 0, std::max(0, bm.width() - srcRect_.left())));
  short h = static_cast<short>(std::clamp<int>(size.height(), 0, std::max(0, bm.height() - srcRect_.top())));
  srcRect_.setSize({w, h});
  size_ = {w, h};
  if (visible_) setDirty();
}

bool qSprite::solidPixel(qBitmap const& picture, qPoint<short> const& at) {
  qSize<short> size = picture.getSize();
  if (at.x() < 0 || at.y() < 0 || at.x() >= size.width() || at.y() >= size.height()) return false;
  std::size_t index = std::size_t(at.y()) * std::size_t(size.width()) + std::size_t(at.x());
  qAlphaMap const* map = picture.getAlphaMap();
  uint8_t const* row = picture.getData() + std::size_t(at.y()) * std::size_t(picture.getPitch());
  switch (picture.getFormat()) {
    case qBitmap::pf8Bit: {
      if (map && map->getData()[index] == 0) return false;
      qPal8* palette = picture.getPalette();
      return palette && !(palette->getColor(row[at.x()]).getRGB555() & 0x8000);
    }
    case qBitmap::pf16Bit: {
      if (map && map->getData()[index] == 0) return false;
      uint16_t pixel = uint16_t(row[2 * at.x()] | row[2 * at.x() + 1] << 8);
      return !(pixel & 0x8000);
    }
    case qBitmap::pf32Bit: {
      uint32_t pixel = 0;
      std::copy_n(row + 4 * at.x(), 4, reinterpret_cast<uint8_t*>(&pixel));
      return !(picture.isAlphaValid() && (pixel >> 24) == 0);
    }
  }
  return false;
}

qLayer* qSprite::findLayer(qPoint<short> const& point) {
  if (!mouseDetect_ || !visible_ || !getBounds().hasPoint(point)) return nullptr;
  qBitmap* picture = getBitmap();
  if (!picture) return nullptr;
  qPoint<short> at(static_cast<short>(point.x() - getPosition().x() + srcRect_.left()),
                   static_cast<short>(point.y() - getPosition().y() + srcRect_.top()));
  return solidPixel(*picture, at) ? this : nullptr;
}

void qSprite::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const&) {
  if (!visible_) return;
  qBitmap* picture = getBitmap();
  if (!picture) return;
  qPoint<short> dest = origin;
  dest += getPosition();
  bitmap.copyFrom(*picture, srcRect_.getPos(), dest, getSize());
}

// ---------------------------------------------------------------------------

namespace {

qPurgeSprite* purgeList = nullptr;

// Exists while at least one purge sprite does.
class purgeSpriteLowMem : public qLowMemHandler {
 public:
  bool purge() override { return qPurgeSprite::purgeAll(); }
};

purgeSpriteLowMem* memHandler = nullptr;

}  // namespace

qPurgeSprite::qPurgeSprite(unsigned long id, char const* archivePath, int entry,
                           qRect<short> const* srcRect)
    : qSprite(id, nullptr, nullptr), path_(archivePath ? archivePath : ""), entry_(entry) {
  setInternalType(itPurgeSprite);
  if (!reloadBitmap())
    throw qShellError("Unable to create sprite", 0, "source\\qLayer", 1696, false);
  srcRect_ = srcRect ? *srcRect : qRect<short>(bitmap_->getSize());
  setSize(srcRect_.getSize());
  nextPurge_ = purgeList;
  purgeList = this;
  if (!memHandler) memHandler = new purgeSpriteLowMem;
}

qPurgeSprite::~qPurgeSprite() {
  for (qPurgeSprite** link = &purgeList; *link; link = &(*link)->nextPurge_) {
    if (*link != this) continue;
    *link = nextPurge_;
    break;
  }
  if (!purgeList) {
    delete memHandler;
    memHandler = nullptr;
  }
}

bool qPurgeSprite::reloadBitmap() {
  try {
    qSuitCase archive(path_.c_str());
    qBitmap* loaded = archive.loadBitmap(entry_, false);
    if (!loaded) return false;
    bitmap_ = loaded;  // the load's reference is the sprite's only one
    return true;
  } catch (...) {
    return false;
  }
}

qBitmap* qPurgeSprite::getBitmap() {
  if (!bitmap_ && !reloadBitmap()) return nullptr;
  return bitmap_;
}

bool qPurgeSprite::purgeBitmap() {
  if (!bitmap_) return false;
  qPoint<short> ignored;
  if (visible_ && parentToDisplay(ignored)) return false;
  bitmap_->release();
  bitmap_ = nullptr;
  return true;
}

bool qPurgeSprite::purgeAll() {
  bool any = false;
  for (qPurgeSprite* s = purgeList; s; s = s->nextPurge_) any = s->purgeBitmap() || any;
  return any;
}

}  // namespace qSh
