/*
 * Keeps a layer's children in a doubly linked list sorted by rising priority, and draws, hit-tests
 * and tears down that tree. Drawing runs from first to last, so later children cover earlier ones,
 * and findLayer walks backwards to meet the topmost first. Each level turns its origin into bitmap
 * coordinates, narrows the clip and hands both down. The background tile has this layer as its
 * parent but stays outside the list, so it is handled separately throughout. Layers still attached
 * when this one is destroyed are deleted with it.
 */
#include <algorithm>

#include "qAlphaMap.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qLayer.h"

namespace qSh {

qCompLayer::qCompLayer(unsigned long id, qRect<short> const& rect)
    : qLayer(id, rect.getSize(), rect.getPos(), 0) {
  setInternalType(itCompLayer);
  // A width or height below 1 asks for automatic size: getSize then measures the shown children on
  // every call.
  autoSize_ = rect.width() < 1 || rect.height() < 1;
}

qCompLayer::~qCompLayer() {
  leaveParent();
  if (qLayer* tile = bgTile_) {
    bgTile_ = nullptr;
    tile->parent_ = nullptr;
    delete tile;
  }
  while (qLayer* child = first_) {
    // The child is unlinked and its parent cleared before the delete, so its destructor meets
    // neither a half-dead parent nor a list that still names it.
    first_ = child->next_;
    if (first_) first_->prev_ = nullptr;
    child->next_ = child->prev_ = nullptr;
    child->parent_ = nullptr;
    delete child;
  }
  last_ = nullptr;
}

qPoint<short> qCompLayer::childOrigin(qPoint<short> const& origin) const {
  if (getType() == ltDisplay) return origin;
  qPoint<short> p = origin;
  p += position_;
  return p;
}

void qCompLayer::addChild(qLayer* child) {
  if (child->visible_) child->setDirty();
  // Children mostly arrive in priority order (a stream adds thousands that
  // way): one at or above the last one's priority goes straight to the end.
  qLayer* before = last_ && last_->priority_ <= child->priority_ ? nullptr : first_;
  while (before && before->priority_ <= child->priority_) before = before->next_;
  // Here before is the first sibling of higher priority, or null to append. Adding 3 to 1, 3, 3, 5
  // lands in front of the 5, so equal priorities keep their order of arrival. The child's parent_
  // is not set here.
  child->next_ = before;
  child->prev_ = before ? before->prev_ : last_;
  if (child->prev_)
    child->prev_->next_ = child;
  else
    first_ = child;
  if (before)
    before->prev_ = child;
  else
    last_ = child;
}

// A child knows its parent, so leaving takes the same time however many
// siblings (and placeholders of removed ones) the list holds; the tile also
// names this layer its parent but is not in the list.
bool qCompLayer::remChild(qLayer* child, bool leavePlaceholder) {
  if (child->parent_ != this || child == bgTile_) return false;
  // Only a child that is dirty or shown leaves a placeholder, and a placeholder never leaves
  // another one.
  bool wanted = leavePlaceholder && child->getType() != ltPlaceHolder &&
                (child->dirty_ || isShownChild(*child));
  placeHolderSprite* holder = nullptr;
  if (wanted) {
    try {
      holder = new placeHolderSprite(*child);
    } catch (...) {
      holder = nullptr;  // without memory the area is simply not repaired
    }
  }
  // The neighbours are joined to the holder if there is one, otherwise to each other; first_ and
  // last_ stand in for a missing neighbour.
  if (child->prev_)
    child->prev_->next_ = holder ? holder : child->next_;
  else
    first_ = holder ? holder : child->next_;
  if (child->next_)
    child->next_->prev_ = holder ? holder : child->prev_;
  else
    last_ = holder ? holder : child->prev_;
  // The child's parent_ stays as it was; setChildPriority relies on that when it adds the child
  // straight back.
  child->next_ = child->prev_ = nullptr;
  if (holder) holder->setDirty();
  return true;
}

void qCompLayer::setChildPriority(qLayer* child, short priority) {
  // A layer that is not in this list keeps its old priority. A listed one goes behind all siblings
  // of its new priority, even if the value did not change.
  if (!remChild(child, false)) return;
  child->priority_ = priority;
  addChild(child);
}

// Forgets the tile without deleting it or clearing its parent, unlike setBgTile.
void qCompLayer::dropTile() {
  tileOffset_ = {};
  bgTile_ = nullptr;
  if (visible_) setDirty();
}

bool qCompLayer::iterateChildren(qLayerIterator& iterator, void* data, bool topFirst) {
  for (qLayer* l = topFirst ? last_ : first_; l;) {
    // The successor is read before the visit, so the visitor may remove the layer it is given, but
    // not that successor.
    qLayer* following = topFirst ? l->prev_ : l->next_;
    if (!iterator.visit(l, data)) return false;
    l = following;
  }
  return true;
}

bool qCompLayer::containsLayer(qLayer const* layer) const {
  for (qLayer* l = first_; l; l = l->next_) {
    if (l == layer) return true;
    // Only these types are composite layers, so only they may be cast and searched further down.
    // Neither this layer itself nor a background tile counts as contained.
    switch (l->getType()) {
      case ltDisplay: case ltCompLayer: case ltControl: case ltDialog: case ltHungry:
        if (static_cast<qCompLayer*>(l)->containsLayer(layer)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void qCompLayer::setBgColor(qColorSpec color) {
  // Full transparency switches the background off and leaves bgColor_ untouched.
  if (color.getAlpha() == 0) {
    if (!bgEnabled_) return;
    bgEnabled_ = false;
  } else {
    bgColor_ = color;
    bgEnabled_ = true;
  }
  if (visible_) setDirty();
}

void qCompLayer::resetBgColor() {
  bool was = bgEnabled_;
  bgEnabled_ = false;
  if (was && visible_) setDirty();
}

qColorSpec qCompLayer::getBgColor() const { return bgEnabled_ ? bgColor_ : qColorSpec(0u); }

qLayer* qCompLayer::setBgTile(qLayer* tile) {
  tileOffset_ = {};
  qLayer* old = bgTile_;
  // Passing the current tile returns that same tile, still in use here, so a caller must compare
  // before deleting the result. Any other returned tile is detached and no longer deleted by this
  // layer.
  if (tile == old) return old;
  if (old) old->parent_ = nullptr;
  bgTile_ = tile;
  if (tile) tile->parent_ = this;
  if (visible_) setDirty();
  return old;
}

void qCompLayer::setTileOffset(qPoint<short> const& offset) {
  if (offset == tileOffset_) return;
  tileOffset_ = offset;
  if (visible_ && (bgEnabled_ || bgTile_)) setDirty();
}

void qCompLayer::setPriorityFloor(short floor) {
  priorityFloor_ = floor;
  setDirty();
}

qSize<short> qCompLayer::getSize() const {
  if (!autoSize_) return size_;
  // The size reaches from the layer's own origin to the furthest right and bottom edges. Shown
  // children at (10,5) sized 20x10 and at (-5,0) sized 8x8 give 30x15; no shown children give 0x0.
  int right = 0, bottom = 0;
  for (qLayer* l = first_; l; l = l->next_) {
    if (!isShownChild(*l)) continue;
    qRect<short> b = l->getBounds();
    right = std::max(right, b.left() + b.width());
    bottom = std::max(bottom, b.top() + b.height());
  }
  return {static_cast<short>(right), static_cast<short>(bottom)};
}

void qCompLayer::setSize(qSize<short> const& size) {
  autoSize_ = size.width() < 1 || size.height() < 1;
  if (visible_) setDirty();
  size_ = autoSize_ ? getSize() : size;
}

void qCompLayer::setPosition(qPoint<short> const& position) {
  if (visible_) setDirty();
  position_ = position;
}

qLayer* qCompLayer::findLayer(qPoint<short> const& point) {
  // With mouse detection off, the children cannot be hit either.
  if (!mouseDetect_) return nullptr;
  qPoint<short> origin = getType() == ltDisplay ? qPoint<short>() : position_;
  if (!qRect<short>(origin, getSize()).hasPoint(point)) return nullptr;
  qPoint<short> local = point;
  local -= origin;
  for (qLayer* l = last_; l; l = l->prev_) {
    if (!isShownChild(*l)) continue;
    if (qLayer* hit = l->findLayer(local)) return hit;
  }
  // Without a background the gaps between children are not hits, so the search can go on to layers
  // beneath.
  return bgEnabled_ || bgTile_ ? this : nullptr;
}

void qCompLayer::setDirty() {
  qLayer::setDirty();
  for (qLayer* l = first_; l; l = l->next_) l->setDirty();
}

void qCompLayer::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin,
                                qRect<short> const& clip) {
  if (!visible_) return;
  qRect<short> area(childOrigin(origin), getSize());
  area &= clip;
  if (area.isEmpty()) return;
  bitmap.pushClip(area);
  if (bgEnabled_) bitmap.fill(bgColor_, area);
  if (bgTile_) drawTiles(bitmap, childOrigin(origin), area, clip);
  internalUpdateChildren(bitmap, origin, area);
  bitmap.popClip();
}

// The grid is walked only over the cells that meet the area being drawn; a
// tile without size draws nothing.
void qCompLayer::drawTiles(qBitmap& bitmap, qPoint<short> const& own, qRect<short> const& area,
                           qRect<short> const& clip) {
  qSize<short> tile = bgTile_->getSize();
  int tw = tile.width(), th = tile.height();
  // Also guards the remainder and divisions below against zero.
  if (tw < 1 || th < 1) return;
  auto gridStart = [](int o, int offset, int size) {
    // Finds a grid line at or before o. With o 100 and size 16, offset 30 gives 86; offset -5
    // gives 105, as the remainder keeps its sign, and the loop steps back to 89.
    int start = o - offset % size;
    while (start > o) start -= size;
    return start;
  };
  int x0 = gridStart(own.x(), tileOffset_.x(), tw);
  int y0 = gridStart(own.y(), tileOffset_.y(), th);
  // Skip whole rows and columns before the area.
  x0 += (area.left() - x0) / tw * tw;
  // The area never starts before the layer's origin, so the difference is not negative and the
  // division rounds down. From 86 with height 16 and top 140, three rows are skipped and drawing
  // starts at 134, the row that covers 140.
  y0 += (area.top() - y0) / th * th;
  for (int y = y0; y < area.bottom(); y += th)
    for (int x = x0; x < area.right(); x += tw)
      bgTile_->internalUpdate(bitmap, {static_cast<short>(x), static_cast<short>(y)}, clip);
}

void qCompLayer::internalUpdateChildren(qBitmap& bitmap, qPoint<short> const& origin,
                                        qRect<short> const& clip) {
  qPoint<short> inner = childOrigin(origin);
  for (qLayer* l = first_; l; l = l->next_) {
    if (!isShownChild(*l)) continue;
    qRect<short> r = l->getBounds();
    r += inner;
    r &= clip;
    if (r.isEmpty()) continue;
    bitmap.pushClip(r);
    // The child gets this layer's inner origin, not its own corner, because it adds its own
    // position itself.
    l->internalUpdate(bitmap, inner, r);
    bitmap.popClip();
  }
}

// A placeholder may delete itself here, so each successor is taken first.
void qCompLayer::internalEndUpdate() {
  qLayer::internalEndUpdate();
  if (bgTile_) bgTile_->internalEndUpdate();
  for (qLayer* l = first_; l;) {
    qLayer* following = l->next_;
    l->internalEndUpdate();
    l = following;
  }
}

void qCompLayer::swapBuffers() {
  qLayer::swapBuffers();
  if (bgTile_) bgTile_->swapBuffers();
  for (qLayer* l = first_; l; l = l->next_) l->swapBuffers();
}

// The detached children keep their sibling links; their parent is cleared
// so that deleting this layer first leaves nothing dangling, and
// restoreLayer adopts them again.
qLayer* qCompLayer::clearLayer() {
  qLayer* old = first_;
  if (!old) return nullptr;
  if (bgEnabled_ || bgTile_)
    setDirty();
  else
    qLayer::setDirty();
  if (qDisplay* display = qApp::display) {
    if (display == this) display->dropActiveDialog();
    // Capture and focus must be let go while the list is still attached, since containsLayer walks
    // it.
    if (display->getCapture() && containsLayer(display->getCapture())) display->releaseMouse();
    if (display->getKbdFocus() && containsLayer(display->getKbdFocus())) display->releaseKbd();
  }
  for (qLayer* l = first_; l; l = l->next_) l->parent_ = nullptr;
  first_ = last_ = nullptr;
  return old;
}

void qCompLayer::restoreLayer(qLayer* list) {
  // The present children are deleted first, so the list passed in must not be the one this layer
  // still holds.
  deleteChildList(first_);
  first_ = list;
  last_ = nullptr;
  for (qLayer* l = list; l; l = l->next_) {
    l->parent_ = this;
    last_ = l;
  }
  if (first_) first_->prev_ = nullptr;
  setDirty();
}

void qCompLayer::deleteChildList(qLayer* first) {
  // Owned by a parent's list: detach it first.
  if (first && first->parent_ && first->parent_->first_ == first) {
    // Emptying the parent's list first keeps it from pointing at layers already deleted. A chain
    // detached by clearLayer has no parent and skips this.
    qCompLayer* parent = first->parent_;
    parent->first_ = parent->last_ = nullptr;
  }
  while (first) {
    qLayer* following = first->next_;
    first->parent_ = nullptr;
    first->prev_ = first->next_ = nullptr;
    if (following) following->prev_ = nullptr;
    delete first;
    first = following;
  }
}

qBitmap* qCompLayer::createLayerImage(int) {
  qSize<short> size = getSize();
  if (size.isEmpty()) return nullptr;
  auto* alpha = new qAlphaMap(size, nullptr);
  qBitmap* image = qBitmap::create(size, qBitmap::pf16Bit, nullptr, nullptr, alpha);
  // Gives up this function's own hold on the alpha map, before the null test so that it also
  // happens when the bitmap could not be created.
  alpha->release();
  if (!image) return nullptr;
  // The layer's top-left lands on the picture's.
  qPoint<short> origin(static_cast<short>(-position_.x()), static_cast<short>(-position_.y()));
  // childOrigin adds the position back, so a layer at (30,20) starts from (-30,-20) and draws at
  // (0,0). A display ignores its position there and needs a zero origin.
  if (getType() == ltDisplay) origin = {};
  qRect<short> all(size);
  image->pushClip(all);
  internalUpdate(*image, origin, all);
  image->popClip();
  return image;
}

}  // namespace qSh
