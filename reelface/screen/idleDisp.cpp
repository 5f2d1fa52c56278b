/*
 * Runs timed listeners from one application idle procedure. Adding a listener creates the single
 * instance and installs it when needed; onIdle then ticks the entries that are due, frees the
 * detached ones and uninstalls itself once the list is empty. Listeners may leave, delete
 * themselves or destroy the whole instance during a tick, and the list handling is built around
 * that. CSpriteMover is such a listener, which glides a sprite and deletes itself.
 */
#include "idleDisp.h"

#include "qApp.h"
#include "screenClient.h"
#include "slotSprite.h"

namespace reelfaceNS {

namespace {
CIdleDisp* instance = nullptr;
}

CTimerListener::~CTimerListener() { CIdleDisp::removeListener(this); }

bool CTimerListener::tick(uint32_t) { return false; }

// ---------------------------------------------------------------------------

void CIdleDisp::addListener(CTimerListener* listener, uint32_t period) {
  if (!instance) instance = new CIdleDisp;
  instance->install();
  instance->first_ = new Entry{instance->first_, qSh::qTimer::getCurTime() + period, period, listener};
}

void CIdleDisp::removeListener(CTimerListener* listener) {
  if (!instance) return;
  for (Entry* e = instance->first_; e; e = e->next)
    if (e->listener == listener) {
      // The entry stays linked because onIdle may be inside this listener's tick and still reads
      // the entry afterwards.
      e->listener = nullptr;
      return;
    }
}

bool CIdleDisp::isRegistered(CTimerListener const* listener) {
  if (!instance) return false;
  for (Entry* e = instance->first_; e; e = e->next)
    if (e->listener == listener) return true;
  return false;
}

void CIdleDisp::destroy() {
  delete instance;
  instance = nullptr;
}

void CIdleDisp::install() {
  if (installed_ || !qSh::qApp::app) return;
  qSh::qApp::app->addIdleProc(this);
  installed_ = true;
}

void CIdleDisp::uninstall() {
  if (!installed_) return;
  if (qSh::qApp::app) qSh::qApp::app->removeIdle(this);
  installed_ = false;
}

void CIdleDisp::onIdle() {
  uint32_t now = qSh::qTimer::getCurTime();
  bool deleted = false;
  deletedFlag_ = &deleted;
  for (Entry** link = &first_; *link;) {
    Entry* e = *link;
    if (!e->listener) {
      *link = e->next;
      delete e;
      continue;
    }
    // The signed difference survives the clock's wrap: now = 5 and due = 0xFFFFFFFB give 10, so
    // the entry is due.
    if (static_cast<int32_t>(now - e->due) >= 0) {
      bool more = e->listener->tick(now);
      // The flag lives on the stack because no member may be read once the instance is gone.
      if (deleted) return;
      // The listener may have left (and been deleted) during its tick.
      if (e->listener) {
        if (more) e->due = now + e->period;
        else e->listener = nullptr;
      }
    }
    link = &e->next;
  }
  deletedFlag_ = nullptr;
  if (!first_) uninstall();
}

CIdleDisp::~CIdleDisp() {
  if (deletedFlag_) *deletedFlag_ = true;
  // With instance cleared, the removeListener call in each listener's destructor returns at once.
  if (instance == this) instance = nullptr;
  uninstall();
  // Deleting a listener must not touch the list being emptied.
  Entry* e = first_;
  first_ = nullptr;
  while (e) {
    Entry* next = e->next;
    delete e->listener;
    delete e;
    e = next;
  }
}

// ---------------------------------------------------------------------------

CSpriteMover::CSpriteMover(CSlotSprite* sprite, qSh::qPoint<short> end, uint32_t duration)
    : sprite_(*sprite), start_(qSh::qTimer::getCurTime()), duration_(duration), end_(end) {
  qSh::qPoint<short> p = sprite->getPosition();
  // Taking off the screen offset puts the start in the same screen-relative coordinates as end_.
  from_ = {static_cast<short>(p.x() - screenOffset().x()), static_cast<short>(p.y() - screenOffset().y())};
  CIdleDisp::addListener(this, 40);
}

bool CSpriteMover::tick(uint32_t now) {
  // The sprite may have gone with its machine screen or the script; then
  // the glide ends, and a new sprite of the same id stays where it is put.
  CSlotSprite* sprite = sprite_.get();
  if (!sprite) {
    // The destructor detaches the entry, so onIdle ignores the result; no member may be used after
    // this.
    delete this;
    return false;
  }
  double t = duration_ ? double(now - start_) / double(duration_) : 1.0;
  if (t >= 1.0) {
    sprite->setPosition(end_);
    delete this;
    return false;
  }
  sprite->setPosition({static_cast<short>(from_.x() + static_cast<int>((end_.x() - from_.x()) * t)),
                        static_cast<short>(from_.y() + static_cast<int>((end_.y() - from_.y()) * t))});
  return true;
}

}  // namespace reelfaceNS
