// Push, two-state and radio buttons with their mouse and Space handling,
// and the group control that passes the focus among its children.

#include "qButton.h"

#include "qApp.h"
#include "qBitmap.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qTheme.h"

namespace qSh {

namespace {

// Added to the attributes that the constructors pass to the base class. The concrete buttons and
// groups then call internalEndConstruction with the caller's own attributes, once their type is
// set.
constexpr unsigned long kSuspended = qCtl::attrLayoutSuspended;

void captureMouse(qLayer* layer) {
  if (qApp::display) qApp::display->captureMouse(layer);
}

}  // namespace

// ------------------------------------------------------------ the button base

qButCtl::qButCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority,
                 qRect<short> const& bounds, char const* text, unsigned long attributes,
                 qColorSpec color, qFont* font, qTheme* theme, qBitmap* normal, qBitmap* selected,
                 qBitmap* disabled, qBitmap* disabledSelected)
    : qCtl(kind, 0, id, parent, priority, bounds, text, attributes | attrTakesFocus | kSuspended, theme,
           normal, color, font),
      pictures_{normal, selected, disabled, disabledSelected} {
  // One reference is taken for each filled slot, so the same picture may stand in several slots;
  // the destructor gives back one for each.
  for (qBitmap* picture : pictures_)
    if (picture) picture->use();
}

qButCtl::~qButCtl() {
  for (qBitmap*& picture : pictures_) {
    if (picture) picture->release();
    picture = nullptr;
  }
}

// The picture of the state, when the pair for the enabled state is complete.
void qButCtl::followImage() {
  // The slots are 0 normal, 1 selected, 2 disabled and 3 disabled selected. A selected button that
  // is disabled takes pair 2 and so shows slot 3.
  int pair = isEnabled() ? 0 : 2;
  qBitmap* off = pictures_[pair];
  qBitmap* on = pictures_[pair + 1];
  // With only half a pair the current image stays, so a button never switches to a missing
  // picture.
  if (!off || !on) return;
  qBitmap* wanted = isSelected() ? on : off;
  if (wanted != getImage()) setImage(wanted);
}

void qButCtl::setImages(qBitmap* normal, qBitmap* selected, qBitmap* disabled,
                        qBitmap* disabledSelected) {
  qBitmap* given[4] = {normal, selected, disabled, disabledSelected};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    // A null argument leaves its slot as it was, so single pictures can be replaced but not
    // removed here. The new picture is referenced before the old one is released.
    if (given[i] && given[i] != pictures_[i]) {
      given[i]->use();
      if (pictures_[i]) pictures_[i]->release();
      pictures_[i] = given[i];
    }
    any = any || pictures_[i];
  }
  // Without a picture in any slot the control keeps its present theme instead of changing to the
  // image theme.
  if (!any) return;
  followImage();
  if (getTheme() != stdImgTheme) setTheme(stdImgTheme);
  setDirty();
}

void qButCtl::setImages(qButCtl& other) {
  setImages(other.pictures_[0], other.pictures_[1], other.pictures_[2], other.pictures_[3]);
}

void qButCtl::setEnabled(bool enabled) {
  qCtl::setEnabled(enabled);
  // Runs after the base class has changed the state, because followImage chooses the pair from
  // isEnabled.
  followImage();
}

void qButCtl::setSelected(bool selected) {
  if (selected == isSelected()) return;
  setStateBit(stSelected, selected);
  followImage();
}

void qButCtl::internalSetFocus(bool focus) {
  if (!getDlg()) return;
  // A push button that loses the focus while held down comes up without a click. The later release
  // of Space then finds it unselected and reports nothing.
  if (!focus && getCtlType() == ctPushButton && isSelected()) setSelected(false);
  setAttribBits(attrFocused, focus);
  setDirty();
}

void qButCtl::showState(bool selected) {
  setSelected(selected);
  updateNow();
}

bool qButCtl::spaceDown(qKbdEvent const& event) {
  bool space = event.getKey() == qKbdEvent::vkSpace && event.isKeyDown() && !event.isLostCapture();
  // Marks that the press began on this control; the handlers act on a release of Space only when
  // the mark is set. It is set before the callers test isEnabled, so a disabled button gets it
  // too.
  if (space) setAttribBits(attrKeyHeld, true);
  return space;
}

// ------------------------------------------------------------ push button

qPushButton::qPushButton(unsigned long id, qCompLayer* parent, short priority,
                         qRect<short> const& bounds, char const* caption, unsigned long attributes,
                         qTheme* theme)
    : qButCtl(ctPushButton, id, parent, priority, bounds, caption, attributes, 0u, nullptr, theme,
              nullptr, nullptr, nullptr, nullptr) {
  setInternalType(itPushButton);
  internalEndConstruction(attributes);
}

qPushButton::qPushButton(unsigned long id, qCompLayer* parent, short priority,
                         qRect<short> const& bounds, char const* caption, unsigned long attributes,
                         qColorSpec color, qFont* font)
    : qButCtl(ctPushButton, id, parent, priority, bounds, caption, attributes, color, font, stdTheme,
              nullptr, nullptr, nullptr, nullptr) {
  setInternalType(itPushButton);
  internalEndConstruction(attributes);
}

qPushButton::qPushButton(unsigned long id, qCompLayer* parent, short priority,
                         qRect<short> const& bounds, unsigned long attributes, qBitmap& normal,
                         qBitmap& selected, qBitmap& disabled, qBitmap& disabledSelected)
    : qButCtl(ctPushButton, id, parent, priority, bounds, "", attributes, 0u, nullptr, stdImgTheme,
              &normal, &selected, &disabled, &disabledSelected) {
  setInternalType(itPushButton);
  internalEndConstruction(attributes);
}

bool qPushButton::handleMouse(qMouseEvent const& event) {
  if (event.getType() == qMouseEvent::captureLost) {
    // Losing the capture to something else cancels the press without a click. When the button is
    // releasing the capture itself, leftUp settles the state instead. This comes ahead of the
    // enabled test so that a button disabled while held can still come up.
    if (!releasingCapture()) setSelected(false);
    return true;
  }
  if (!isEnabled()) return false;
  qPoint<short> point = toParent(event.getPosition());
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      // The button may already be down through Space; a second press is then left alone.
      if (isSelected()) return false;
      grabFocus();
      captureMouse(this);
      showState(true);
      return true;
    case qMouseEvent::mouseMove:
      if (!holdsCapture()) return false;
      // While the mouse is held, the button follows the pointer: it comes up when the pointer
      // leaves and goes down again when it returns. The test avoids a redraw for each move.
      if (inside(point) != isSelected()) showState(inside(point));
      return true;
    case qMouseEvent::leftUp:
      if (!holdsCapture()) return false;
      releaseOwnCapture();
      showState(false);
      // Reported last, after the capture and the look are settled, so the handler meets a button
      // that is already up and nothing here touches the button afterwards.
      if (inside(point)) report(evClicked);
      return true;
    default:
      return false;
  }
}

bool qPushButton::handleKbd(qKbdEvent const& event) {
  if (event.isLostCapture()) {
    setSelected(false);
    return true;
  }
  if (spaceDown(event)) {
    if (!isEnabled()) return false;
    // Key repeats come through here as well; setSelected ignores a state that is already set.
    showState(true);
    return true;
  }
  if (event.getKey() != qKbdEvent::vkSpace) return false;
  if (getAttrib() & attrKeyHeld) {
    setAttribBits(attrKeyHeld, false);
    // The click needs the button to be still down. A lost capture or lost focus in between has
    // unselected it, and then only the mark is cleared.
    if (isSelected()) {
      showState(false);
      report(evClicked);
    }
  }
  return true;
}

// ------------------------------------------------------------ two-state button

q2StateButton::q2StateButton(unsigned long id, qCompLayer* parent, short priority,
                             qRect<short> const& bounds, char const* caption,
                             unsigned long attributes, qTheme* theme)
    : qButCtl(ct2StateButton, id, parent, priority, bounds, caption, attributes, 0u, nullptr, theme,
              nullptr, nullptr, nullptr, nullptr) {
  setInternalType(it2StateButton);
  internalEndConstruction(attributes);
}

q2StateButton::q2StateButton(unsigned long id, qCompLayer* parent, short priority,
                             qRect<short> const& bounds, char const* caption,
                             unsigned long attributes, qColorSpec color, qFont* font)
    : qButCtl(ct2StateButton, id, parent, priority, bounds, caption, attributes, color, font,
              stdTheme, nullptr, nullptr, nullptr, nullptr) {
  setInternalType(it2StateButton);
  internalEndConstruction(attributes);
}

q2StateButton::q2StateButton(unsigned long id, qCompLayer* parent, short priority,
                             qRect<short> const& bounds, unsigned long attributes, qBitmap& normal,
                             qBitmap& selected, qBitmap& disabled, qBitmap& disabledSelected)
    : qButCtl(ct2StateButton, id, parent, priority, bounds, "", attributes, 0u, nullptr,
              stdImgTheme, &normal, &selected, &disabled, &disabledSelected) {
  setInternalType(it2StateButton);
  internalEndConstruction(attributes);
}

bool q2StateButton::handleMouse(qMouseEvent const& event) {
  if (event.getType() == qMouseEvent::captureLost) {
    // before_ holds the state from ahead of the press, so a cancelled press puts that back,
    // whatever the preview showed last.
    if (!releasingCapture()) setSelected(before_);
    return true;
  }
  if (!isEnabled()) return false;
  qPoint<short> point = toParent(event.getPosition());
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      if (!inside(point)) return false;
      grabFocus();
      captureMouse(this);
      // Must be stored before showState changes the selection, since the preview, the release and
      // the cancelling all start from it.
      before_ = isSelected();
      showState(!before_);
      return true;
    case qMouseEvent::mouseMove: {
      if (!holdsCapture()) return false;
      // With before_ off, the button shows on while the pointer is inside and off outside; with
      // before_ on it is the reverse. Nothing is reported until the release.
      bool shown = inside(point) ? !before_ : before_;
      if (shown != isSelected()) showState(shown);
      return true;
    }
    case qMouseEvent::leftUp:
      if (!holdsCapture()) return false;
      releaseOwnCapture();
      if (inside(point)) {
        // The state is computed from before_ again and not flipped from the present one, so the
        // result does not depend on which moves arrived before the release.
        showState(!before_);
        report(evToggled);
      } else {
        showState(before_);
      }
      return true;
    default:
      return false;
  }
}

bool q2StateButton::handleKbd(qKbdEvent const& event) {
  if (event.isLostCapture()) {
    // Only a press made with Space is undone here; otherwise before_ could be left from an earlier
    // press and would overwrite the current state.
    if (spaceHeld_) {
      spaceHeld_ = false;
      setSelected(before_);
    }
    return true;
  }
  if (spaceDown(event)) {
    if (!isEnabled()) return false;
    if (spaceHeld_) return true;  // the key repeats: the press is shown already
    before_ = isSelected();
    spaceHeld_ = true;
    showState(!before_);
    return true;
  }
  if (event.getKey() != qKbdEvent::vkSpace || !isEnabled()) return false;
  if (getAttrib() & attrKeyHeld) {
    setAttribBits(attrKeyHeld, false);
    spaceHeld_ = false;
    // Starts from before_ as the mouse path does, so a press on an unselected button ends selected
    // even if the state was changed while Space was down.
    setSelected(!before_);
    // On a false result the button is not touched again; only otherwise is it redrawn.
    if (!report(evToggled)) return true;
    updateNow();
  }
  return true;
}

// ------------------------------------------------------------ radio button

qRadioButton::qRadioButton(unsigned long id, qCompLayer* parent, short priority,
                           qRect<short> const& bounds, char const* caption, unsigned long attributes,
                           qTheme* theme)
    : qButCtl(ctRadioButton, id, parent, priority, bounds, caption, attributes, 0u, nullptr, theme,
              nullptr, nullptr, nullptr, nullptr) {
  setInternalType(itRadioButton);
  internalEndConstruction(attributes);
}

qRadioButton::qRadioButton(unsigned long id, qCompLayer* parent, short priority,
                           qRect<short> const& bounds, char const* caption, unsigned long attributes,
                           qColorSpec color, qFont* font)
    : qButCtl(ctRadioButton, id, parent, priority, bounds, caption, attributes, color, font,
              stdTheme, nullptr, nullptr, nullptr, nullptr) {
  setInternalType(itRadioButton);
  internalEndConstruction(attributes);
}

qRadioButton::qRadioButton(unsigned long id, qCompLayer* parent, short priority,
                           qRect<short> const& bounds, unsigned long attributes, qBitmap& normal,
                           qBitmap& selected, qBitmap& disabled, qBitmap& disabledSelected)
    : qButCtl(ctRadioButton, id, parent, priority, bounds, "", attributes, 0u, nullptr,
              stdImgTheme, &normal, &selected, &disabled, &disabledSelected) {
  setInternalType(itRadioButton);
  internalEndConstruction(attributes);
}

// A sibling pressed while this one was remembered must not keep pointing here.
qRadioButton::~qRadioButton() {
  // before_ is a plain pointer without a reference, so the siblings have to be searched. With
  // before_ cleared, their restore just unselects them.
  qCompLayer* parent = getParent();
  if (!parent) return;
  for (qLayer* l = parent->getFirst(); l; l = l->getNext())
    if (auto* radio = dynamic_cast<qRadioButton*>(l); radio && radio->before_ == this) radio->before_ = nullptr;
}

qRadioButton* qRadioButton::getSelected() const {
  qCompLayer* parent = getParent();
  // Without a parent there are no siblings, so the button can only answer for itself.
  if (!parent) return isSelected() ? const_cast<qRadioButton*>(this) : nullptr;
  for (qLayer* l = parent->getFirst(); l; l = l->getNext()) {
    // The layer type is tested before the static_cast, as a parent's children need not be
    // controls. The first selected radio button in list order is the answer.
    if (l->getType() != ltControl) continue;
    auto* ctl = static_cast<qCtl*>(l);
    if (ctl->getCtlType() == ctRadioButton && ctl->isSelected()) return static_cast<qRadioButton*>(ctl);
  }
  return nullptr;
}

void qRadioButton::setSelected(bool selected) {
  if (selected) {
    // Keeps at most one button selected under a parent: the other goes off before this one goes
    // on. The nested call passes false, so it doesn't search again.
    qRadioButton* other = getSelected();
    if (other && other != this) other->setSelected(false);
  }
  qButCtl::setSelected(selected);
}

void qRadioButton::restore() {
  // Selecting the remembered button also unselects this one through the rule in setSelected. If
  // nothing was selected before the press, this button simply goes off.
  if (before_ && before_ != this)
    before_->setSelected(true);
  else
    setSelected(false);
}

bool qRadioButton::handleMouse(qMouseEvent const& event) {
  if (event.getType() == qMouseEvent::captureLost) {
    if (!releasingCapture()) restore();
    return true;
  }
  if (!isEnabled()) return false;
  qPoint<short> point = toParent(event.getPosition());
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      if (!inside(point)) return false;
      grabFocus();
      // Pressing the selected button takes the focus but no capture, so the release is ignored and
      // no evSelected follows.
      if (isSelected()) return true;
      captureMouse(this);
      // Asked before showState, after which getSelected would find this button and the earlier
      // choice would be lost.
      before_ = getSelected();
      showState(true);
      return true;
    case qMouseEvent::mouseMove:
      if (!holdsCapture()) return false;
      if (inside(point)) {
        if (!isSelected()) showState(true);
      } else if (isSelected()) {
        restore();
        updateNow();
      }
      return true;
    case qMouseEvent::leftUp:
      if (!holdsCapture()) return false;
      releaseOwnCapture();
      if (inside(point)) {
        showState(true);
        // Cleared before the report, so that nothing is written to the button after its handler
        // has run. The other branch needs before_ for restore and clears it only afterwards.
        before_ = nullptr;
        report(evSelected);
      } else {
        restore();
        before_ = nullptr;
        updateNow();
      }
      return true;
    default:
      return false;
  }
}

bool qRadioButton::handleKbd(qKbdEvent const& event) {
  if (event.isLostCapture()) {
    // Unlike a mouse press, a selection made with Space stands when the capture is lost, so it is
    // reported now instead of at the release.
    if (spaceHeld_) {
      spaceHeld_ = false;
      if (isSelected()) report(evSelected);
    }
    return true;
  }
  if (spaceDown(event)) {
    if (!isEnabled()) return false;
    // Space selects at once on the way down, and the event waits for the release. spaceHeld_ is
    // set only when this press changed the selection.
    if (!isSelected()) {
      spaceHeld_ = true;
      before_ = getSelected();
      showState(true);
    }
    return true;
  }
  if (event.getKey() != qKbdEvent::vkSpace) return false;
  if (getAttrib() & attrKeyHeld) {
    setAttribBits(attrKeyHeld, false);
    spaceHeld_ = false;
    if (isSelected()) report(evSelected);
  }
  return true;
}

// ------------------------------------------------------------ group control

qGroupCtl::qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     char const* caption, unsigned long attributes, qTheme* theme)
    : qCtl(ctGroup, 0, id, parent, priority, bounds, caption, attributes | attrTakesFocus | kSuspended,
           theme, nullptr, 0u, nullptr) {
  setInternalType(itGroupCtl);
  internalEndConstruction(attributes);
}

qGroupCtl::qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     char const* caption, unsigned long attributes, qColorSpec color, qFont* font)
    : qCtl(ctGroup, 0, id, parent, priority, bounds, caption, attributes | attrTakesFocus | kSuspended,
           stdTheme, nullptr, color, font) {
  setInternalType(itGroupCtl);
  internalEndConstruction(attributes);
}

qGroupCtl::qGroupCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     char const* caption, unsigned long attributes, qBitmap& picture)
    : qCtl(ctGroup, 0, id, parent, priority, bounds, caption, attributes | attrTakesFocus | kSuspended,
           stdImgTheme, &picture, 0u, nullptr) {
  setInternalType(itGroupCtl);
  internalEndConstruction(attributes);
}

qGroupCtl::qGroupCtl(ctlType kind, unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     unsigned long attributes, qTheme* theme, qColorSpec color, qFont* font)
    : qCtl(kind, 0, id, parent, priority, bounds, "", attributes | attrTakesFocus | kSuspended, theme, nullptr,
           color, font) {
  // Unlike the other group constructors, this one does not call internalEndConstruction; that is
  // left to the derived class.
  setInternalType(itGroupCtl);
}

void qGroupCtl::setEnabled(bool enabled) {
  qCtl::setEnabled(enabled);
  // Each child control takes the group's state, so enabling the group also enables children that
  // had been disabled one by one.
  for (qLayer* l = getFirst(); l; l = l->getNext())
    if (l->getType() == ltControl) static_cast<qCtl*>(l)->setEnabled(enabled);
}

qLayer* qGroupCtl::findLayer(qPoint<short> const& point) {
  qLayer* found = qCtl::findLayer(point);
  // Only children can be hit: a point on the group's own surface gives null, as if the group were
  // not there.
  return found == this ? nullptr : found;
}

void qGroupCtl::setFocus(qCtl* ctl) {
  if (ctl == focus_) return;
  if (qCtl* old = focus_) {
    // Cleared before the old control is told, because its reaction may call setFocus again. If
    // that call chose a new control, its choice stands and this one gives up.
    focus_ = nullptr;
    old->internalSetFocus(false);
    if (focus_) return;
  }
  focus_ = ctl;
  if (!ctl) return;
  ctl->internalSetFocus(true);
  // focus_ is already set here, so if grabbing the focus brings internalSetFocus(true) to the
  // group, that call keeps this child and doesn't pick another.
  grabFocus();
}

void qGroupCtl::internalSetFocus(bool focus) {
  if (!focus) {
    if (!hasFocus()) return;
    clearAttrib(attrFocused);
    setFocus(nullptr);
    return;
  }
  if (hasFocus()) return;
  setAttrib(attrFocused);
  // A child chosen earlier through setFocus keeps the focus; the search below is for a group
  // entered without one.
  if (focus_) return;
  qCtl* pick = nullptr;
  for (qLayer* l = getFirst(); l && !pick; l = l->getNext()) {
    if (l->getType() != ltControl) continue;
    auto* ctl = static_cast<qCtl*>(l);
    if ((ctl->getAttrib() & attrTakesFocus) && ctl->isEnabled()) pick = ctl;
  }
  // When the first candidate is a radio button, the focus goes to the selected one among its
  // siblings, so entering the group does not change the choice.
  if (pick && pick->getCtlType() == ctRadioButton) pick = static_cast<qRadioButton*>(pick)->getSelected();
  setFocus(pick);
}

qCtl* qGroupCtl::nextFocusCtl(bool forward) {
  qCtl* first = nullptr;
  bool passedFocus = false;
  for (qLayer* l = forward ? getFirst() : getLast(); l; l = forward ? l->getNext() : l->getPrev()) {
    if (!l->isVisible() || l->getType() != ltControl) continue;
    auto* ctl = static_cast<qCtl*>(l);
    if (!(ctl->getAttrib() & attrTakesFocus)) continue;
    if (passedFocus) return ctl;
    // Remembered for wrapping round. With children A, B and C, going forward from C gives A and
    // backward from A gives C; without a focused child the first candidate is returned.
    if (!first) first = ctl;
    if (ctl == focus_) passedFocus = true;
  }
  return first;
}

bool qGroupCtl::handleKbd(qKbdEvent const& event) {
  if (focus_) {
    // The child's handler may lead to the group's own destruction. The watch lives on the stack,
    // so dead() can be asked first, before any member is used again.
    deathWatch watch(this);
    bool handled = focus_->handleKbd(event);
    if (watch.dead() || handled) return true;
  }
  bool forward;
  switch (event.getKey()) {
    case qKbdEvent::vkLeft: case qKbdEvent::vkUp: forward = false; break;
    case qKbdEvent::vkRight: case qKbdEvent::vkDown: forward = true; break;
    default: return false;
  }
  // The release of an arrow key is taken as handled but moves nothing, so each stroke moves the
  // focus once per key-down.
  if (!event.isKeyDown() || event.isLostCapture()) return true;
  setFocus(nextFocusCtl(forward));
  // Read again instead of using the result of nextFocusCtl, as setFocus may have ended with
  // another control or none.
  qCtl* now = focus_;
  // Moving onto a radio button with the arrows selects it at once and reports it, without waiting
  // for Space.
  if (now && now->getCtlType() == ctRadioButton && !now->isSelected()) {
    now->setSelected(true);
    if (!now->report(qButCtl::evSelected)) return true;
    updateNow();
  }
  return true;
}

}  // namespace qSh
