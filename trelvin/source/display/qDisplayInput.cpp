// Input routing through the layer tree: mouse capture, keyboard focus, the
// modal rule, climbing to the parent, the cursor that follows the mouse,
// and wheel notches turned into key pairs.

#include <cstdlib>

#include "qDialog.h"
#include "qCursor.h"
#include "qDisplay.h"
#include "qEvent.h"

namespace qSh {

// A modal control takes the input unless it goes to a hungry layer, or the
// modal control is a dialog that holds the target.
qLayer* qDisplay::modalTarget(qLayer* target) const {
  if (modalList_.empty() || (target && target->isHungry())) return target;
  qCtl* front = modalList_.front();
  if (front->getCtlType() != qCtl::ctDialog || !static_cast<qDialog*>(front)->internalContains(target))
    return front;
  return target;
}

// The frame layer that carries a framed dialog on the display.
bool qDisplay::isDialogFrame(qLayer const* layer) {
  if (layer->getType() != ltCompLayer) return false;
  qLayer const* first = static_cast<qCompLayer const*>(layer)->getFirst();
  return first && first->getType() == ltDialog;
}

bool qDisplay::handleMouse(qMouseEvent const& event) {
  bool captured = capture_ != nullptr;
  qLayer* target = modalTarget(captured ? capture_ : event.getLayer());
  if (!target) target = this;
  bool handedOver = false;
  target = deliverMouse(event, target, captured, handedOver);
  if (handedOver) return true;
  // A program's handler deleted the layer that took the event.
  if (!target) target = findLayer(event.getPosition());
  if (!target) target = this;

  if (event.getType() == qMouseEvent::leftDown && target != capture_ && qDialog::activeDlg) {
    bool inDialog = target->getType() == ltDialog || isDialogFrame(target) ||
                    (target->getType() == ltControl && static_cast<qCtl*>(target)->getDlg());
    if (!inDialog) dropActiveDialog();
  }
  switch (event.getType()) {
    case qMouseEvent::mouseMove:
      if (qRect<short>(getSize()).hasPoint(event.getPosition())) followMouse(event, target);
      break;
    case qMouseEvent::captureLost:
      break;
    default: {
      // The cursor and the mouse layer follow every click.
      qPoint<short> p = event.getPosition();
      qMouseEvent move(qMouseEvent::mouseMove, event.getButtonState(), event.getKbdState(), p.x(),
                       p.y(), false, findLayer(p));
      handleMouse(move);
      break;
    }
  }
  return true;
}

// Offers the event to the target and its ancestors until one takes it;
// returns the layer that ended the climb (the display when it reached the
// program's handlers), or null when that layer was deleted while handling
// it. handedOver is set when a released capture sent the whole event
// through the display again.
qLayer* qDisplay::deliverMouse(qMouseEvent const& event, qLayer* target, bool captured,
                               bool& handedOver) {
  if (target == this) {
    qEvent::internalDispatch(event);
    return this;
  }
  for (;;) {
    delivering_.push_back(target);
    bool taken = target->handleMouse(event);
    bool gone = !delivering_.back();
    delivering_.pop_back();
    if (gone) return nullptr;
    if (taken || target == capture_) break;
    if (captured && !capture_) {
      handleMouse(event);
      handedOver = true;
      return this;
    }
    qCompLayer* parent = target->getParent();
    if (!parent) break;
    target = parent;
    if (target == this) {
      qEvent::internalDispatch(event);
      break;
    }
  }
  return target;
}

void qDisplay::followMouse(qMouseEvent const& event, qLayer* target) {
  qPoint<short> point = event.getPosition();
  qCursor* shown = target->getCursor();
  if (cursorShown_ > 0 && !updateNeeded_) {
    if (actCursor_) eraseCursor(actCursor_, true);
    if (shown) drawCursor(shown, point);
  } else if (updateNeeded_) {
    if (actCursor_ || shown) cursorMoved_ = true;
    if (shown) shown->setPosition(point);
  }
  setActCurs(shown);
  mouseLayer_ = target;
}

bool qDisplay::handleKbd(qKbdEvent const& event) {
  qLayer* target = modalTarget(kbdFocus_);
  if ((!target || !target->handleKbd(event)) && modalList_.empty())
    qEvent::internalDispatch(event);
  return true;
}

void qDisplay::handleMouseWheel(qPoint<short> const& point, int delta, bool pages) {
  if (delta == 0) return;
  qKbdEvent::qVirtkey key = pages ? (delta > 0 ? qKbdEvent::vkPageUp : qKbdEvent::vkPageDown)
                                  : (delta > 0 ? qKbdEvent::vkUp : qKbdEvent::vkDown);
  qKbdEvent down(true, false, key, qEvent::kqNone, 0, nullptr);
  qKbdEvent up(false, false, key, qEvent::kqNone, 0, nullptr);
  qLayer* target = capture_ ? capture_ : findLayer(point);
  if (target && target == kbdFocus_) {
    handleKbd(down);
    handleKbd(up);
    return;
  }
  qLayer* at = modalTarget(target);
  if (!at) at = this;
  for (int notch = std::abs(delta); notch > 0; --notch) {
    for (;;) {
      if (at == this) {
        qEvent::internalDispatch(down);
        break;
      }
      // A handler may delete the layer; the notches left are then dropped.
      delivering_.push_back(at);
      bool taken = at->handleKbd(down);
      if (taken && delivering_.back()) at->handleKbd(up);
      bool gone = !delivering_.back();
      delivering_.pop_back();
      if (gone) return;
      if (taken) break;
      if (at == capture_) break;
      qCompLayer* parent = at->getParent();
      // A capture in a tree without the display: the notches end here.
      if (!parent) return;
      at = parent;
    }
  }
}

}  // namespace qSh
