/*
 * Shows a bitmap, or a cut-out of one, as a layer that can be scaled and rotated, and tests mouse
 * hits against its solid pixels. The setters for scale and angle all end in transformTo, which
 * creates, updates or drops one TransformObj; while it exists, position, size and picture come
 * from it. Purge sprites remember where their bitmap came from, so that it can be released when
 * memory runs low and loaded again on demand. They share a linked list and one low-memory handler,
 * which exists as long as the list has members.
 */
#include "qSprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qError.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSuitCase.h"
#include "qTransformObj.h"

namespace qSh {

namespace {

constexpr double kEpsilon = 1e-8;

// True when v lies within 1e-8 of w, so rounding left over from repeated scaling still counts as
// no scaling.
bool nearly(double v, double w) { return w - kEpsilon < v && v < w + kEpsilon; }

// Into [0, 360); fmod keeps huge angles from looping.
double reducedAngle(double angle) {
  // fmod keeps the sign of its input: 450 gives 90, while -90 stays -90 and becomes 270 on the
  // next line.
  double reduced = std::fmod(angle, 360.0);
  if (reduced < 0) reduced += 360;
  // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added, which would fall
  // outside the range.
  return reduced >= 360 ? 0 : reduced;
}

}  // namespace

qSprite::qSprite(unsigned long id, qBitmap* bitmap, qRect<short> const* srcRect)
    : qLayer(id, {}, {}, 0), bitmap_(bitmap) {
  setInternalType(itSprite);
  // qPurgeSprite passes no bitmap here and fills in bitmap, rectangle and size in its own
  // constructor.
  if (!bitmap_) return;
  bitmap_->use();
  // A given rectangle goes through setSize, which cuts it to what the bitmap holds; the whole
  // bitmap needs no cutting.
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
  dropTransform();
}

void qSprite::dropTransform() {
  delete transform_;
  transform_ = nullptr;
}

void qSprite::setBitmap(qBitmap* bitmap, qRect<short> const* srcRect) {
  qRect<short> wanted = srcRect ? *srcRect : bitmap ? qRect<short>(bitmap->getSize()) : qRect<short>();
  // Removing a bitmap when there is none must stop here, or the code below would overwrite the
  // remembered wantVisible_ with false.
  if (bitmap == bitmap_ && (!bitmap || wanted == srcRect_)) return;
  qBitmap* old = bitmap_;
  // The same bitmap with another rectangle is neither released nor used again, so the sprite keeps
  // exactly one reference.
  if (old && old != bitmap) old->release();
  if (bitmap) {
    if (bitmap != old) bitmap->use();
    bitmap_ = bitmap;
    srcRect_ = wanted;
    // Must follow the two assignments above: setSize cuts against bitmap_ and srcRect_ and hands
    // both to an existing transform.
    setSize(wanted.getSize());
    // The first bitmap after a time without one brings back the visibility asked for or held
    // before.
    if (!old) {
      visible_ = wantVisible_;
      setDirty();
      return;
    }
  } else {
    // Without a picture there is nothing to transform or show. The visibility is saved, so a later
    // bitmap can restore it.
    bitmap_ = nullptr;
    dropTransform();
    wantVisible_ = visible_;
    visible_ = false;
  }
  setDirty();
}

// To be called after the bitmap's pixels were changed in place; the transform draws from a target
// of its own, which has to be computed again.
void qSprite::bitMapChanged() {
  if (transform_) transform_->recompute();
  if (visible_) setDirty();
}

// Takes absolute scale and angle, not changes. An identity result drops an existing transform,
// whatever makeForIdentity says; that flag matters only when there is no transform yet. ttKeep
// leaves the quality of an existing transform alone and means ttScaleRotate for a new one.
void qSprite::transformTo(qPoint<double> const& scale, double angle, transformType quality,
                          bool makeForIdentity) {
  if (visible_) setDirty();
  bool identity = nearly(angle, 0) && nearly(scale.x(), 1) && nearly(scale.y(), 1);
  if (transform_) {
    if (identity) {
      dropTransform();
      return;
    }
    transform_->scaleX = scale.x();
    transform_->scaleY = scale.y();
    transform_->angle = angle;
    if (quality != ttKeep) transform_->quality = quality;
    transform_->recompute();
    return;
  }
  if (identity && !makeForIdentity) return;
  try {
    transform_ = new TransformObj(getBitmap(), srcRect_, quality == ttKeep ? ttScaleRotate : quality,
                                  scale.x(), scale.y(), angle);
  } catch (std::bad_alloc const&) {
    transform_ = nullptr;  // the sprite stays untransformed
  }
}

void qSprite::setRotation(double angle, transformType quality) {
  transformTo(getScale(), reducedAngle(angle), quality, false);
}

// Even a turn back to no rotation makes a transform here.
void qSprite::rotate(double delta, transformType quality) {
  transformTo(getScale(), reducedAngle(getRotation() + delta), quality, true);
}

void qSprite::setScale(qPoint<double> const& scale, transformType quality) {
  transformTo(scale, getRotation(), quality, false);
}

void qSprite::scale(qPoint<double> const& factors, transformType quality) {
  // The factors multiply the current scale: 2 followed by 1.5 gives 3. setScale replaces it
  // instead.
  qPoint<double> now = getScale();
  transformTo({now.x() * factors.x(), now.y() * factors.y()}, getRotation(), quality, false);
}

void qSprite::setScaleRotation(qPoint<double> const& scale, double angle, transformType quality) {
  transformTo(scale, reducedAngle(angle), quality, false);
}

void qSprite::scaleRotate(qPoint<double> const& factors, double delta, transformType quality) {
  qPoint<double> now = getScale();
  transformTo({now.x() * factors.x(), now.y() * factors.y()}, reducedAngle(getRotation() + delta), quality,
              false);
}

qPoint<double> qSprite::getScale() const {
  return transform_ ? qPoint<double>(transform_->scaleX, transform_->scaleY) : qPoint<double>(1, 1);
}

double qSprite::getRotation() const { return transform_ ? transform_->angle : 0; }

qPoint<short> qSprite::getPosition() const {
  qPoint<short> shown = position_;
  // The transformed picture may start elsewhere than the plain one; the offset leads from the
  // stored corner to the shown one.
  if (transform_) shown += transform_->getOffset();
  return shown;
}

qSize<short> qSprite::getSize() const { return transform_ ? transform_->getOutSize() : size_; }

void qSprite::setVisible(bool visible) {
  // With no bitmap to show, the wish is only noted, and setBitmap applies it when a bitmap
  // arrives.
  if (visible && !getBitmap()) {
    wantVisible_ = true;
    return;
  }
  wantVisible_ = false;
  if (visible == visible_) return;
  visible_ = visible;
  setDirty();
}

// The point given is the shown top-left; the untransformed one is stored.
void qSprite::setPosition(qPoint<short> const& position) {
  if (visible_ && !(position == position_)) setDirty();
  position_ = position;
  // Takes off what getPosition adds. With an offset of (-5, -5) and a shown position of (100,
  // 100), (105, 105) is stored and getPosition gives (100, 100) again.
  if (transform_) position_ -= transform_->getOffset();
}

// The size crops the picture: it is cut to what the bitmap holds from the
// source rectangle's corner.
void qSprite::setSize(qSize<short> const& size) {
  if (!bitmap_) {
    size_ = size;
    return;
  }
  qSize<short> bm = bitmap_->getSize();
  // For a bitmap 100 wide and a source starting at 80, a width of 50 is cut to 20. A source
  // starting beyond the bitmap gives 0, because the inner max keeps the upper limit from going
  // negative.
  short w = static_cast<short>(std::clamp<int>(size.width(), 0, std::max(0, bm.width() - srcRect_.left())));
  short h = static_cast<short>(std::clamp<int>(size.height(), 0, std::max(0, bm.height() - srcRect_.top())));
  srcRect_.setSize({w, h});
  if (transform_) transform_->setSource(srcRect_, bitmap_);
  size_ = {w, h};
  if (visible_) setDirty();
}

// Tells whether a pixel counts as part of the picture. Points outside it do not, and neither do
// pixels whose alpha map entry is 0 in the 8-bit and 16-bit formats.
bool qSprite::solidPixel(qBitmap const& picture, qPoint<short> const& at) {
  qSize<short> size = picture.getSize();
  if (at.x() < 0 || at.y() < 0 || at.x() >= size.width() || at.y() >= size.height()) return false;
  // The alpha map is indexed by picture width, while the pixel rows below use the pitch, which may
  // be larger.
  std::size_t index = std::size_t(at.y()) * std::size_t(size.width()) + std::size_t(at.x());
  qAlphaMap const* map = picture.getAlphaMap();
  uint8_t const* row = picture.getData() + std::size_t(at.y()) * std::size_t(picture.getPitch());
  switch (picture.getFormat()) {
    case qBitmap::pf8Bit: {
      if (map && map->getData()[index] == 0) return false;
      qPal8* palette = picture.getPalette();
      // A picture without its own palette uses the application's. If there is none either, the
      // pixel counts as not solid.
      if (!palette && qApp::app) palette = qApp::app->getAppPalette();
      return palette && !(palette->getColor(row[at.x()]).getRGB555() & 0x8000);
    }
    case qBitmap::pf16Bit: {
      if (map && map->getData()[index] == 0) return false;
      // The top bit of a 16-bit pixel marks it as transparent, as it does for the palette colours
      // above.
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

// Gives the picture to draw and the part of it to use: the whole output of the transform, or the
// source rectangle of the plain bitmap.
qBitmap* qSprite::shownPicture(qRect<short>& rect) {
  if (transform_) {
    rect = qRect<short>(transform_->getOutSize());
    return transform_->getTarget();
  }
  rect = srcRect_;
  return getBitmap();
}

qLayer* qSprite::findLayer(qPoint<short> const& point) {
  if (!mouseDetect_ || !visible_ || !getBounds().hasPoint(point)) return nullptr;
  qRect<short> rect;
  qBitmap* picture = shownPicture(rect);
  if (!picture) return nullptr;
  // Turns the point into picture coordinates. With the sprite at (100, 50) and a source starting
  // at (10, 0), the point (103, 50) tests pixel (13, 0).
  qPoint<short> at(static_cast<short>(point.x() - getPosition().x() + rect.left()),
                   static_cast<short>(point.y() - getPosition().y() + rect.top()));
  return solidPixel(*picture, at) ? this : nullptr;
}

void qSprite::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const&) {
  if (!visible_) return;
  qRect<short> rect;
  qBitmap* picture = shownPicture(rect);
  if (!picture) return;
  qPoint<short> dest = origin;
  dest += getPosition();
  bitmap.copyFrom(*picture, rect.getPos(), dest, getSize());
}

// ---------------------------------------------------------------------------

namespace {

// Head of the list that links the purge sprites through nextPurge_. It owns none of them; each
// sprite takes itself out when destroyed.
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
  // The first load happens before the sprite joins the list, so a failed constructor leaves no
  // dangling entry behind.
  if (!reloadBitmap())
    throw qShellError("Unable to create sprite", 0, "source\\qLayer", 1696, false);
  srcRect_ = srcRect ? *srcRect : qRect<short>(bitmap_->getSize());
  setSize(srcRect_.getSize());
  nextPurge_ = purgeList;
  purgeList = this;
  if (!memHandler) memHandler = new purgeSpriteLowMem;
}

qPurgeSprite::~qPurgeSprite() {
  // Walks the links rather than the sprites, so removing the head needs no special case.
  for (qPurgeSprite** link = &purgeList; *link; link = &(*link)->nextPurge_) {
    if (*link != this) continue;
    *link = nextPurge_;
    break;
  }
  // The last sprite takes the handler with it; the next one constructed makes a new one.
  if (!purgeList) {
    delete memHandler;
    memHandler = nullptr;
  }
}

bool qPurgeSprite::reloadBitmap() {
  // Any exception becomes false, so that the constructor can throw its own error and getBitmap can
  // return null.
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

// Returns true only if a bitmap was released. A visible sprite that reaches a display keeps its
// bitmap, since it would be needed again at the next drawing. srcRect_ and size_ stay for the
// reload.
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
  // purgeBitmap stands left of the ||, so it runs for every sprite; the other way round, the loop
  // would stop purging after the first success.
  for (qPurgeSprite* s = purgeList; s; s = s->nextPurge_) any = s->purgeBitmap() || any;
  return any;
}

}  // namespace qSh
