/*
 * Gives every layer its place in the tree, its geometry, its cursor and its dirty state. Positions
 * are relative to the parent, and the conversions to and from display coordinates climb the parent
 * chain. A setter that really changes something marks the layer dirty, which schedules an update
 * on the display. When a layer leaves the tree, a placeholder can take over its links and update
 * rectangles until the area it covered is repaired in both buffers.
 */
#include "qLayer.h"

#include "qApp.h"
#include "qCursor.h"
#include "qDisplay.h"

namespace qSh {

qLayer::qLayer(unsigned long id, qSize<short> const& size, qPoint<short> const& position,
               short priority)
    : position_(position), size_(size), priority_(priority), id_(id) {
  setInternalType(itLayer);
}

// Leaves the display's cursor bookkeeping, the parent, the capture and the
// focus in that order, so that nothing keeps pointing at the layer.
qLayer::~qLayer() {
  // Null once the display is gone, so layers that outlive it skip this bookkeeping.
  qDisplay* display = qApp::display;
  if (display && display != this && display->getMouseLayer() == this)
    display->internalForgetLayer(this);
  if (cursor_) cursor_->release();
  cursor_ = nullptr;
  leaveParent();
  // A layer of a detached child list keeps its siblings' links; it leaves
  // them joined.
  if (prev_) prev_->next_ = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
  if (display && display != this) {
    display->internalForgetTarget(this);
    // Tested so that another layer's capture or focus is left alone; internalForgetLayer has
    // already dropped both if this was the mouse layer.
    if (display->getCapture() == this) display->releaseMouse();
    if (display->getKbdFocus() == this) display->releaseKbd();
  }
}

void qLayer::leaveParent() {
  qCompLayer* parent = parent_;
  if (!parent) return;
  // A background tile is held in bgTile_ and is taken out by dropTile, not remChild.
  if (parent->bgTile_ == this)
    parent->dropTile();
  else
    parent->remChild(this, true);
  setDirty();
  parent_ = nullptr;
}

qCompLayer* qLayer::setParent(qCompLayer* parent) {
  qCompLayer* old = parent_;
  if (parent == old) return old;
  if (old) {
    if (old->bgTile_ == this)
      old->dropTile();
    else
      old->remChild(this, true);
  }
  parent_ = parent;
  if (parent) parent->addChild(this);
  // Leaving a parent always needs a repaint of the old area; a first attachment needs one only if
  // the layer is visible.
  if (old || (parent && visible_)) setDirty();
  return old;
}

qRect<short> qLayer::getBounds() const { return {getPosition(), getSize()}; }

short qLayer::setPriority(short priority) {
  short old = priority_;
  if (priority == old) return old;
  if (parent_)
    parent_->setChildPriority(this, priority);
  else
    priority_ = priority;
  setDirty();
  return old;
}

void qLayer::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Hiding needs a pass too: it repaints the area last stored, and adds the current bounds only
  // for a shown layer.
  setDirty();
}

void qLayer::setPosition(qPoint<short> const& position) {
  if (position == position_) return;
  position_ = position;
  setDirty();
}

void qLayer::setSize(qSize<short> const& size) {
  if (size == size_) return;
  size_ = size;
  setDirty();
}

void qLayer::setBounds(qRect<short> const& bounds) {
  setSize(bounds.getSize());
  setPosition(bounds.getPos());
}

void qLayer::move(short dx, short dy) {
  qPoint<short> p = getPosition();
  setPosition({static_cast<short>(p.x() + dx), static_cast<short>(p.y() + dy)});
}

qLayer* qLayer::findLayer(qPoint<short> const& point) {
  // The point is in the parent's coordinates, like the bounds.
  if (mouseDetect_ && visible_ && getBounds().hasPoint(point)) return this;
  return nullptr;
}

void qLayer::setDirty() {
  dirty_ = true;
  if (qApp::display) qApp::display->scheduleUpdate(true);
}

bool qLayer::handleCtlEvent(qCtl* ctl, int code) {
  return parent_ ? parent_->handleCtlEvent(ctl, code) : false;
}

void qLayer::setCursor(qCursor* cursor) {
  // Without this test, setting the same cursor again could release its last reference before
  // taking a new one.
  if (cursor == cursor_) return;
  if (cursor_) cursor_->release();
  cursor_ = cursor;
  if (cursor_) cursor_->use();
}

qCursor* qLayer::getCursor() const {
  if (cursor_) return cursor_;
  return qApp::display ? qApp::display->getCursor() : nullptr;
}

void qLayer::internalUpdate(qBitmap&, qPoint<short> const&, qRect<short> const&) {}

// Takes a point in the parent's coordinates: with the parent at (10, 20) in a layer at (100, 50)
// on the display, (5, 5) becomes (115, 75). Returns false if no display is reached, and the point
// may then be partly shifted.
bool qLayer::parentToDisplay(qPoint<short>& point) const {
  for (qCompLayer const* p = parent_; p; p = p->parent_) {
    if (p->getType() == ltDisplay) return true;
    point += p->position_;
  }
  return false;
}

bool qLayer::displayToLayer(qPoint<short>& point) const {
  if (getType() == ltDisplay) return true;
  // Works on a copy, so the point is untouched on failure.
  qPoint<short> own = position_;
  if (!parentToDisplay(own)) return false;
  point -= own;
  return true;
}

bool qLayer::isHungry() const {
  for (qLayer const* l = this; l; l = l->parent_)
    if (l->getType() == ltHungry) return true;
  return false;
}

// Copies this side of the links only; the neighbours still point at the removed layer. Position
// and size are not taken over.
void qLayer::takePlaceOf(qLayer const& removed) {
  id_ = removed.id_;
  updateRect_[0] = removed.updateRect_[0];
  updateRect_[1] = removed.updateRect_[1];
  curBuffer_ = removed.curBuffer_;
  priority_ = removed.priority_;
  parent_ = removed.parent_;
  prev_ = removed.prev_;
  next_ = removed.next_;
}

// ---------------------------------------------------------------------------

qHungryLayer::qHungryLayer(unsigned long id, qRect<short> const& rect) : qCompLayer(id, rect) {
  setInternalType(itHungryLayer);
}

placeHolderSprite::placeHolderSprite(qLayer const& removed) : qLayer(0, {}, {}, 0) {
  setInternalType(itPlaceHolderSprite);
  takePlaceOf(removed);
}

// Never clears its dirty flag: each pass repairs its area in the buffer
// drawn, and it goes once both buffers were repaired.
void placeHolderSprite::internalEndUpdate() {
  updateRect_[curBuffer_].setEmpty();
  // With both rectangles filled and buffer 0 current, this pass empties 0 and stays for 1; the
  // pass on buffer 1 then ends it.
  if (!updateRect_[curBuffer_ ^ 1].isEmpty()) return;
  if (parent_) parent_->remChild(this, false);
  // Cleared so that the destructor does not remove it from the parent a second time.
  parent_ = nullptr;
  delete this;
}

}  // namespace qSh
