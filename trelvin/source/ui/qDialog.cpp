// Dialogs: construction, activation, the focus walk, moving and resizing
// with the mouse, and Tab, Enter and Escape. Building from a definition is
// in qDialogDefinition.cpp.

#include "qDialog.h"

#include <algorithm>
#include <vector>

#include "qApp.h"
#include "qCursor.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qFont.h"
#include "qTheme.h"

namespace qSh {

// The selected dialog, or null when there is none. setSelected, setActive and setVisible change
// it, and the destructor clears it, so the pointer does not outlive its dialog.
qDialog* qDialog::activeDlg = nullptr;

// Passes the application's activation and deactivation to the dialog and
// lets every other handler see them too.
class qDialog::DialogEvHandler : public qEvHandler {
 public:
  // Building the handler already registers it, which is why SetupExtension runs as the last step
  // of the dialog's constructors.
  explicit DialogEvHandler(qDialog* dialog) : dialog_(dialog) { qEvent::addHandler(*this); }
  bool onSysEvent(qSysEvent const& event) override {
    if (event.getType() == qSysEvent::appActivated) dialog_->GotActivation();
    if (event.getType() == qSysEvent::appDeactivated) dialog_->LostActivation();
    return false;
  }

 private:
  // Not owned: the dialog owns the handler and deletes it in its destructor.
  qDialog* dialog_;
};

namespace {

constexpr qColorSpec kDialogGrey(0xFFC5C5C5);
constexpr short kKeepInPort = 20;  // pixels of a dragged dialog that stay in the port
constexpr short kMinWidth = 16, kMinHeight = 20;
// Standard cursor numbers: moving, and the resize directions of the zones
// from the top-left corner clockwise.
constexpr int kMoveCursor = 3;
// Indexed by part - hitSizeTopLeft, so the order must follow the hit codes. Opposite zones share a
// cursor: indexes 0 and 4, top-left and bottom-right, both give 6.
constexpr int kZoneCursors[] = {6, 5, 7, 4, 6, 5, 7, 4};

// Relies on the eight zone codes being consecutive, as do the lookups in kZoneCursors and in the
// table of resizeTo.
bool isResizeZone(qCtl::ctlHit part) {
  return part >= qCtl::hitSizeTopLeft && part <= qCtl::hitSizeLeft;
}

// Catches every exception, so that a missing cursor cannot break off a drag or a hover.
void showCursor(qLayer* layer, int standard) {
  try {
    layer->setCursor(qCursor::stdCursor(static_cast<qCursor::sysCursor>(standard)));
  } catch (...) {
    layer->setCursor(nullptr);  // no standard cursors: the default stays
  }
}

}  // namespace

// ------------------------------------------------------------ construction

qDialog::qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                 unsigned long attributes, qTheme* theme)
    : qDialog(id, priority, bounds, title, attributes, theme, nullptr, kDialogGrey, nullptr, false) {}

qDialog::qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                 unsigned long attributes, qBitmap& image)
    : qDialog(id, priority, bounds, title, attributes, stdImgTheme,
              &image, kDialogGrey, nullptr, false) {}

// The null theme passed here becomes stdTheme in the full constructor below.
qDialog::qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                 unsigned long attributes, qColorSpec color, qFont* font)
    : qDialog(id, priority, bounds, title, attributes, nullptr, nullptr, color, font, false) {}

qDialog::qDialog(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                 unsigned long attributes, qTheme* theme, qBitmap* image, qColorSpec color,
                 qFont* font, bool noInit)
    : qCtl(ctDialog, 0, id, qApp::display, priority, bounds, title, attributes,
           theme ? theme : stdTheme, image, color, font),
      basePriority_(priority) {
  setInternalType(itDialog);
  // noInit lets qDialog2 do these steps itself: while this constructor runs, virtual calls stop at
  // qDialog's versions and the frame does not exist yet.
  if (!noInit) initInCode();
  SetupExtension();
}

qDialog::qDialog(qSuitCase& archive, int index, bool modal) : qDialog(archive, index, modal, false) {}

// The base class must be built before the archive can be read, so it gets start values: id 0,
// priority -1, empty bounds and title. modal goes in here because setAttrib filters attrModal out
// later.
qDialog::qDialog(qSuitCase& archive, int index, bool modal, bool noInit)
    : qCtl(ctDialog, 0, 0, qApp::display, -1, {}, "", modal ? attrModal : 0,
           stdTheme, nullptr, qColorSpec(0xFF000000), nullptr),
      basePriority_(-1) {
  setInternalType(itDialog);
  populateFromSCase(archive, index, noInit);
  SetupExtension();
}

// Font and layout come first because centring needs the final size. Centring is the last step,
// once the dialog is selected and registered.
void qDialog::initInCode() {
  if (!hasOwnFont()) setFont(internalDefaultFont());
  internalCalcLayout();
  setSelected(true);
  registerModal();
  if (getAttrib() & attrCentred) centreInPort();
}

void qDialog::SetupExtension() { handler_ = new DialogEvHandler(this); }

// Runs after setSelected(true), so setActive normally finds the dialog active already and just
// makes sure that it has the keyboard focus.
void qDialog::registerModal() {
  bool modal = (getAttrib() & attrModal) || mustForceModal();
  if (!modal || !qApp::display) return;
  qApp::display->setModalDialog(this);
  setActive(this);
}

// More than a query: it sets the modal bit when another modal dialog is up. It must run before
// setModalDialog, or the dialog would find itself in the list. setAttribBits is used because
// setAttrib drops attrModal.
bool qDialog::mustForceModal() {
  if (!hasModalDialog()) return false;
  setAttribBits(attrModal, true);
  return true;
}

void qDialog::centreInPort() {
  if (!qApp::display) return;
  qRect<short> port = qApp::display->getPortRect();
  qSize<short> size = internalFrameBounds().getSize();
  // With a port from 0 to 800 and a dialog 300 wide, x is 0 + 400 - 150 = 250. Each half is
  // rounded down by itself.
  applyDragPosition({static_cast<short>(port.left() + port.width() / 2 - size.width() / 2),
                     static_cast<short>(port.top() + port.height() / 2 - size.height() / 2)});
}

qDialog::~qDialog() {
  if (activeDlg == this) activeDlg = nullptr;
  // The display must drop its modal entry too, and the handler must go so that no activation event
  // reaches a destroyed dialog.
  if (qApp::display) qApp::display->killModalDialog(this);
  delete handler_;
  handler_ = nullptr;
}

void qDialog::internalForgetCtl(qCtl* ctl) {
  qCtl::internalForgetCtl(ctl);
  // GotActivation calls grabFocus on savedFocus_, so a control that goes away while the
  // application is inactive must not stay noted here.
  if (savedFocus_ == ctl) savedFocus_ = nullptr;
}

// ------------------------------------------------------------ statics

qFont* qDialog::internalDefaultFont() { return qApp::app ? qApp::app->getDefaultFont() : nullptr; }

bool qDialog::hasModalDialog() {
  if (!qApp::display) return false;
  // Entries of other control types do not count, so they do not force a new dialog to be modal.
  for (qCtl* ctl : qApp::display->getModalList())
    if (ctl->getCtlType() == ctDialog) return true;
  return false;
}

// A modal dialog gives way only to another modal one. A null dialog counts as not modal, so
// setActive(nullptr) leaves an active modal dialog in place. During shutdown the pointer changes
// without any selection calls.
void qDialog::setActive(qDialog* dialog) {
  bool shuttingDown = qApp::display && qApp::display->isShuttingDown();
  if (activeDlg && !shuttingDown && activeDlg != dialog) {
    bool activeModal = activeDlg->getAttrib() & attrModal;
    bool newModal = dialog && (dialog->getAttrib() & attrModal);
    if (activeModal && !newModal) return;
    activeDlg->setSelected(false);
  }
  // Set before setSelected(true), which then finds no other active dialog to deselect.
  activeDlg = dialog;
  if (dialog && !shuttingDown) dialog->setSelected(true);
}

// ------------------------------------------------------------ state

short qDialog::setPriority(short priority) {
  basePriority_ = priority;
  // A selected dialog lies 100 above its base priority: 50 becomes 150. The sum is made in int and
  // capped, so 32700 gives 32767 and does not wrap.
  return setLayerPriority(isSelected() ? static_cast<short>(std::min(priority + 100, 0x7FFF)) : priority);
}

// Changes the layer and leaves basePriority_ alone. qDialog2 has its own version that passes the
// value to the frame as well.
short qDialog::setLayerPriority(short priority) { return qCtl::setPriority(priority); }

void qDialog::setSelected(bool selected) {
  qDisplay* display = qApp::display;
  // Nothing changes here except that a dialog selected again takes back the keyboard focus if it
  // has lost it.
  if (selected == isSelected()) {
    if (selected && display && display->getKbdFocus() != this) display->setKbdFocus(this);
    return;
  }
  if (!selected) {
    if (activeDlg == this) {
      activeDlg = nullptr;
      // The control is told that it loses the focus, but focus_ keeps it, so selecting the dialog
      // again hands the focus back to the same control.
      if (focus_) focus_->internalSetFocus(false);
    }
    // setPriority would be wrong here and below: it overwrites basePriority_ and looks at
    // isSelected(), which still gives the old state until the base class is called at the end.
    setLayerPriority(basePriority_);
    if (display && display->getKbdFocus() == this) display->releaseKbd();
  } else {
    // The other dialog lowers its priority and clears activeDlg before this one takes over, so two
    // dialogs are not raised at once.
    if (activeDlg && activeDlg != this) activeDlg->setSelected(false);
    setLayerPriority(static_cast<short>(std::min(basePriority_ + 100, 0x7FFF)));
    if (display) display->setKbdFocus(this);
    activeDlg = this;
    if (focus_) focus_->internalSetFocus(true);
  }
  qCtl::setSelected(selected);
}

void qDialog::setVisible(bool visible) {
  if (visible) {
    if (!focus_) {
      if (qCtl* first = nextFocusCtl(true)) {
        // A selected dialog tells the control at once. Otherwise the control is just noted, and
        // setSelected(true) tells it later.
        if (isSelected())
          setFocus(first);
        else
          focus_ = first;
      }
    }
  } else if (activeDlg == this) {
    // Hiding the active dialog deselects it unless it is modal: a modal one stays active while
    // hidden. During shutdown just the pointer is cleared, with no calls to controls or display.
    bool shuttingDown = qApp::display && qApp::display->isShuttingDown();
    if (shuttingDown) {
      activeDlg = nullptr;
    } else if (!(getAttrib() & attrModal)) {
      setSelected(false);
      activeDlg = nullptr;
    }
  }
  qCtl::setVisible(visible);
  setDirty();
}

// The modal bit never changes after construction, the fixed bit not while
// a drag holds the mouse.
void qDialog::setAttrib(uint32_t bits) {
  bits &= ~attrModal;
  if (holdsCapture()) bits &= ~attrFixed;
  // The pending bit is set even if no other bits are left after filtering; the repaint is asked
  // for only when some are.
  setAttribBits(bits | attrLayoutPending, true);
  if (bits) setDirty();
}

void qDialog::clearAttrib(uint32_t bits) {
  bits &= ~attrModal;
  if (holdsCapture()) bits &= ~attrFixed;
  setAttribBits(bits, false);
  // Set after the clearing, so a new layout stays pending even if the caller passed that very bit.
  setAttribBits(attrLayoutPending, true);
  if (bits) setDirty();
}

// ------------------------------------------------------------ focus

void qDialog::setFocus(qCtl* ctl) {
  if (ctl == focus_) return;
  if (qCtl* old = focus_) {
    // focus_ is null while the old control hears of its loss. A setFocus made from there therefore
    // shows in the check below and wins over ctl.
    focus_ = nullptr;
    old->internalSetFocus(false);
    if (focus_) return;  // the old control moved the focus itself
  }
  // Stored before the call, so the control already finds itself as the dialog's focus when it is
  // told.
  focus_ = ctl;
  if (ctl) ctl->internalSetFocus(true);
}

namespace {

// The controls of the focus walk in child order: plain composite and hungry
// layers are walked into, controls are not (a group takes the focus whole).
void collectFocusOrder(qCompLayer const& layer, std::vector<qCtl*>& out) {
  for (qLayer* l = layer.getFirst(); l; l = l->getNext()) {
    // A hidden layer takes its whole subtree out of the walk.
    if (!l->isVisible()) continue;
    switch (l->getType()) {
      case qLayer::ltCompLayer: case qLayer::ltHungry:
        collectFocusOrder(*static_cast<qCompLayer*>(l), out);
        break;
      case qLayer::ltControl:
        out.push_back(static_cast<qCtl*>(l));
        break;
      default:
        break;
    }
  }
}

bool takesFocus(qCtl const* ctl) { return (ctl->getAttrib() & qCtl::attrTakesFocus) && ctl->isEnabled(); }

}  // namespace

// Walks on from focus_ and wraps round. With A, B and C in order and B disabled, A leads to C and
// C back to A; backwards the list is reversed first. If the current control is the sole candidate,
// it is returned itself, and setFocus then does nothing. Null means that no control can take the
// focus.
qCtl* qDialog::nextFocusCtl(bool forward) {
  std::vector<qCtl*> order;
  collectFocusOrder(*this, order);
  if (!forward) std::reverse(order.begin(), order.end());
  // The list also holds controls that cannot take the focus, so the walk still goes on from the
  // right place when the current one has been disabled.
  auto current = std::find(order.begin(), order.end(), focus_);
  if (current != order.end()) {
    auto later = std::find_if(current + 1, order.end(), takesFocus);
    if (later != order.end()) return *later;
  }
  auto first = std::find_if(order.begin(), order.end(), takesFocus);
  return first == order.end() ? nullptr : *first;
}

namespace {

// Searches depth first and returns the first match, so with duplicate ids the earlier control
// hides the later. The ids of plain layers are not compared.
qCtl* findCtl(qCompLayer const& layer, unsigned long id) {
  for (qLayer* l = layer.getFirst(); l; l = l->getNext()) {
    bool control = l->getType() == qLayer::ltControl;
    if (control && l->getId() == id) return static_cast<qCtl*>(l);
    // Groups are entered here, unlike in the focus walk, so that the controls inside them can be
    // found by id.
    bool walkInto = l->getType() == qLayer::ltCompLayer || l->getType() == qLayer::ltHungry ||
                    (control && static_cast<qCtl*>(l)->getCtlType() == qCtl::ctGroup);
    if (walkInto)
      if (qCtl* found = findCtl(*static_cast<qCompLayer*>(l), id)) return found;
  }
  return nullptr;
}

}  // namespace

qCtl* qDialog::getCtl(unsigned long id) const { return findCtl(*this, id); }

// Climbs from the layer itself to the nearest dialog or control and lets that one decide. The
// layers of a dialog nested in this one thus belong to the inner dialog. A null layer gives false.
bool qDialog::internalContains(qLayer const* layer) const {
  for (qLayer const* l = layer; l; l = l->getParent()) {
    if (l->getType() == ltDialog) return l == this;
    if (l->getType() == ltControl) return static_cast<qCtl const*>(l)->getDlg() == this;
  }
  return false;
}

void qDialog::LostActivation() {
  if (!focus_ || !focus_->hasFocus()) return;
  // focus_ must end up null, because GotActivation does nothing while a focus is set.
  savedFocus_ = focus_;
  focus_->internalSetFocus(false);
  focus_ = nullptr;
}

void qDialog::GotActivation() {
  if (focus_ || !savedFocus_) return;
  qCtl* saved = savedFocus_;
  // Cleared before grabFocus, so one loss of activation is made good once. If focus_ is still null
  // afterwards, the control did not take the focus, and the user hears a beep.
  savedFocus_ = nullptr;
  saved->grabFocus();
  if (focus_)
    focus_->internalSetFocus(true);
  else if (qApp::app)
    qApp::app->beep();
}

// ------------------------------------------------------------ keyboard

bool qDialog::handleKbd(qKbdEvent const& event) {
  bool handled = false;
  if (focus_) {
    // The control's handler may lead the program to delete the dialog. After that no member may be
    // touched, and the event counts as handled.
    deathWatch watch(this);
    handled = focus_->handleKbd(event);
    if (watch.dead()) return true;
  }
  // Checked before handled, so the dialog gives up its focus even if the control took the event.
  // The control is saved for GotActivation.
  if (event.isLostCapture()) {
    if (qCtl* lost = focus_) {
      focus_ = nullptr;
      lost->internalSetFocus(false);
      savedFocus_ = lost;
    }
    return true;
  }
  if (handled) return true;
  switch (event.getKey()) {
    case qKbdEvent::vkTab:
      // Tab acts on key-down and Shift reverses the walk. The key-up is swallowed too. If no
      // control qualifies, setFocus(nullptr) drops the focus.
      if (event.isKeyDown()) setFocus(nextFocusCtl(!(event.getKbdState() & qEvent::kqShift)));
      return true;
    case qKbdEvent::vkReturn:
      return keyActivation(event, evEnter);
    case qKbdEvent::vkEscape:
      return keyActivation(event, evClose);
    default:
      return false;
  }
}

// Enter and Escape act on their key-up, and only after their own key-down.
bool qDialog::keyActivation(qKbdEvent const& event, int code) {
  if (event.isKeyDown()) {
    setAttribBits(attrKeyHeld, true);
    return true;
  }
  // A key-up whose key-down went elsewhere, for example to a dialog that has just closed, is
  // swallowed without a report.
  if (!(getAttrib() & attrKeyHeld)) return true;
  // Cleared before any report, since the program may delete the dialog in answer to one.
  setAttribBits(attrKeyHeld, false);
  qCtl* button = focus_;
  // With attrEnterPresses, Enter goes to an enabled push button that has the focus. In all other
  // cases the dialog itself reports the code.
  if (code == evEnter && (getAttrib() & attrEnterPresses) && button &&
      button->getCtlType() == ctPushButton && button->isEnabled()) {
    button->report(2);
    return true;
  }
  report(code);
  return true;
}

// ------------------------------------------------------------ mouse

bool qDialog::handleMouse(qMouseEvent const& event) {
  bool modal = getAttrib() & attrModal;
  // internalHitTest expects the parent's coordinates, not the dialog's own.
  qPoint<short> point = toParent(event.getPosition());
  switch (event.getType()) {
    case qMouseEvent::leftDown: {
      ctlHit part = internalHitTest(point);
      // A click outside a modal dialog is swallowed with a beep; without the modal bit it is left
      // for others.
      if (part == hitNone) {
        if (modal && qApp::app) qApp::app->beep();
        return modal;
      }
      // startDrag may report evResizeBegan, and the program may delete the dialog in answer.
      deathWatch watch(this);
      bool began = startDrag(event, part);
      if (watch.dead()) return true;
      bool wasSelected = isSelected();
      if (isEnabled() && !wasSelected) setSelected(true);
      return modal || began || isEnabled() || wasSelected;
    }
    case qMouseEvent::leftUp: {
      if (!holdsCapture()) return modal;
      // The part is copied and the drag state reset before the capture goes and before any report,
      // because nothing may be touched after a report.
      ctlHit part = dragPart_;
      dragPart_ = hitNone;
      releaseOwnCapture();
      if (part == hitDrag) {
        report(evMoved);
      } else if (part == hitClose) {
        clearAttrib(attrCloseHeld);
        // Letting go of the button away from the close box cancels the closing.
        if (internalHitTest(point) == hitClose) report(evClose);
      } else if (isResizeZone(part)) {
        report(evResizeEnded);
      }
      return true;  // the program may have deleted the dialog
    }
    case qMouseEvent::mouseMove:
      // Both tests are needed: hover holds the capture over a resize zone without a drag going on.
      if (holdsCapture() && dragPart_ != hitNone) {
        dragTo(event.getPosition());
        return true;
      }
      hover(point);
      return modal;
    case qMouseEvent::captureLost:
      // A capture taken from outside ends the drag without a report; the dialog's own release is
      // left alone.
      if (!releasingCapture()) dragPart_ = hitNone;
      return modal;
    default:
      return modal;
  }
}

bool qDialog::startDrag(qMouseEvent const& event, ctlHit part) {
  dragPart_ = hitNone;
  bool resize = isResizeZone(part) && (getAttrib() & attrResizable);
  bool move = part == hitDrag && !(getAttrib() & attrFixed);
  // A resize zone of a dialog that is not resizable and the drag area of a fixed one start
  // nothing.
  if (!resize && !move && part != hitClose) return false;
  if (move) showCursor(this, kMoveCursor);
  if (part == hitClose) {
    setAttribBits(attrCloseHeld, true);
    setDirty();
  }
  if (qApp::display) qApp::display->captureMouse(this);
  dragStart_ = event.getPosition();
  // dragTo works from these start values with the whole distance moved, so limits met on the way
  // leave no lasting offset.
  dragStartBounds_ = internalFrameBounds();
  dragPart_ = part;
  // Comes last, when the drag state is complete, since the program may act on the dialog or delete
  // it.
  if (resize) report(evResizeBegan);
  return true;
}

void qDialog::dragTo(qPoint<short> const& mouse) {
  int dx = mouse.x() - dragStart_.x(), dy = mouse.y() - dragStart_.y();
  if (dragPart_ == hitClose) {
    qPoint<short> point = toParent(mouse);
    bool over = internalHitTest(point) == hitClose;
    // The close box looks pressed just while the pointer is over it, and is redrawn only when that
    // changes.
    if (over != bool(getAttrib() & attrCloseHeld)) {
      setAttribBits(attrCloseHeld, over);
      setDirty();
    }
    return;
  }
  if (dragPart_ == hitDrag) {
    qRect<short> port = qApp::display ? qApp::display->getPortRect() : qRect<short>();
    int w = dragStartBounds_.width();
    int x = dragStartBounds_.left() + dx, y = dragStartBounds_.top() + dy;
    // With a port from 0 to 800 and a dialog 300 wide, x stays between -280 and 780, so 20 pixels
    // remain in sight.
    x = std::min(std::max(x, port.left() - w + kKeepInPort), port.left() + port.width() - kKeepInPort);
    y = std::min(y, port.top() + port.height() - getInset().top());
    // The top limit is applied last and so wins over the bottom one, which keeps the top inset
    // inside the port.
    y = std::max(y, int(port.top()));
    applyDragPosition({static_cast<short>(x), static_cast<short>(y)});
    return;
  }
  if (isResizeZone(dragPart_) && (dx || dy)) resizeTo({static_cast<short>(dx), static_cast<short>(dy)});
}

void qDialog::resizeTo(qPoint<short> const& offset) {
  struct edges { bool top, right, bottom, left; };
  static constexpr edges kZones[] = {
      {true, false, false, true},  {true, false, false, false}, {true, true, false, false},
      {false, true, false, false}, {false, true, true, false},  {false, false, true, false},
      {false, false, true, true},  {false, false, false, true},
  };
  // Index 0, the top-left zone, moves the top and left edges; the other two stay where the drag
  // began.
  edges const& e = kZones[dragPart_ - hitSizeTopLeft];
  qRect<short> port = qApp::display ? qApp::display->getPortRect() : qRect<short>();
  qRect<short> const& b = dragStartBounds_;
  int left = b.left(), top = b.top(), right = b.left() + b.width(), bottom = b.top() + b.height();
  int portRight = port.left() + port.width(), portBottom = port.top() + port.height();
  if (e.top) {
    top += offset.y();
    // The limit depends on the direction. Outwards the edge stops at the port; inwards it stops
    // where the top inset still fits, so an edge already outside is not pulled in at once.
    top = offset.y() < 0 ? std::max(top, int(port.top())) : std::min(top, portBottom - getInset().top());
  }
  if (e.bottom) {
    bottom += offset.y();
    if (offset.y() > 0) bottom = std::min(bottom, portBottom);
  }
  if (e.left) {
    left += offset.x();
    left = offset.x() < 0 ? std::max(left, int(port.left())) : std::min(left, portRight - kKeepInPort);
  }
  if (e.right) {
    right += offset.x();
    // A right edge at 850 in a port ending at 800, pulled in by 10, goes to 840; pushed out, it
    // stops at 800.
    right = offset.x() > 0 ? std::min(right, portRight) : std::max(right, port.left() + kKeepInPort);
  }
  qRect<short> result(static_cast<short>(left), static_cast<short>(top),
                      static_cast<short>(std::max(right - left, int(kMinWidth))),
                      static_cast<short>(std::max(bottom - top, int(kMinHeight))));
  // An unchanged or refused size ends here, with no report to the program.
  if (result == internalFrameBounds() || !validateResize(result.getSize())) return;
  applyDragBounds(result);
  report(evResized);
}

void qDialog::hover(qPoint<short> const& point) {
  dragPart_ = hitNone;
  ctlHit part = internalHitTest(point);
  if (isResizeZone(part)) {
    showCursor(this, kZoneCursors[part - hitSizeTopLeft]);
    // The capture lets the dialog see the mouse leave the zone, so that the cursor can be put
    // back.
    if (qApp::display && !holdsCapture()) qApp::display->captureMouse(this);
    return;
  }
  if (holdsCapture()) qApp::display->releaseMouse();
  setCursor(nullptr);
}

}  // namespace qSh
