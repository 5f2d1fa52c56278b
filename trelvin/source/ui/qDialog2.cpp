// Framed dialogs: the frame layer that carries the dialog on the display,
// frame geometry, anchoring and keeping the frame on screen.

#include <algorithm>

#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qCompTheme.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qTheme.h"

namespace qSh {

namespace {
// qDialog.cpp has its own copy of this colour; change both together to keep plain and framed
// dialogs alike.
constexpr qColorSpec kDialogGrey(0xFFC5C5C5);

// Sums are made in int and limited here: 32760 + 20 gives 32767 instead of wrapping to a negative
// coordinate.
short clampShort(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }
}  // namespace

// ------------------------------------------------------------ the frame

qDlgFrame::qDlgFrame(qDialog2* dialog, qRect<short> const& bounds)
    : qCompLayer(dialog->getId(), bounds), dialog_(dialog) {
  setBgColor(qColorSpec(0xFFFFFFFF));
}

qDlgFrame::~qDlgFrame() {
  // If the frame goes first, the dialog must forget it, or its destructor would delete the frame a
  // second time. dialog_ is null when the dialog went first.
  if (dialog_) dialog_->frame_ = nullptr;
}

// Mouse events on the border and title meet the frame, not the client area, and are passed on from
// here.
bool qDlgFrame::handleMouse(qMouseEvent const& event) { return dialog_ && dialog_->handleMouse(event); }

void qDlgFrame::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  if (!isVisible()) return;
  qRect<short> area = getBounds();
  area += origin;
  area &= clip;
  // Must return before pushClip, so that each push has its pop.
  if (area.isEmpty()) return;
  bitmap.pushClip(area);
  // The look is drawn first and the children, the dialog layer among them, on top of it.
  if (dialog_) dialog_->realUpdate(bitmap, origin, area);
  internalUpdateChildren(bitmap, origin, area);
  bitmap.popClip();
}

// ------------------------------------------------------------ construction

qDialog2::qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                   unsigned long attributes, qTheme* theme)
    : qDialog2(id, priority, bounds, title, attributes, theme, nullptr, kDialogGrey, nullptr) {}

qDialog2::qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                   unsigned long attributes, qBitmap& picture)
    : qDialog2(id, priority, bounds, title, attributes, nullptr, &picture, kDialogGrey, nullptr) {}

qDialog2::qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                   unsigned long attributes, qColorSpec color, qFont* font)
    : qDialog2(id, priority, bounds, title, attributes, nullptr, nullptr, color, font) {}

// The base is built with noInit, because layout, selection and centring need the frame.
// attrEnterPresses is left out for now; initExtended sets it for every framed dialog, whatever the
// caller passed.
qDialog2::qDialog2(unsigned long id, short priority, qRect<short> const& bounds, char const* title,
                   unsigned long attributes, qTheme* theme, qBitmap* image, qColorSpec color, qFont* font)
    : qDialog(id, priority, bounds, title, attributes & ~attrEnterPresses, theme, image, color, font, true) {
  setInternalType(itDialog2);
  if (!hasOwnFont()) setFont(internalDefaultFont());
  initExtended();
}

qDialog2::qDialog2(qSuitCase& archive, int index, bool modal) : qDialog(archive, index, modal, true) {
  setInternalType(itDialog2);
  initExtended();
}

// The geometry given to the constructor becomes the client area.
void qDialog2::initExtended() {
  // Noted first, because internalCalcLayout overwrites the dialog's own bounds with its place
  // inside the frame.
  qRect<short> noted = getBounds();
  setAttribBits(attrEnterPresses, true);
  qCompLayer* parent = getParent();
  frame_ = new qDlgFrame(this, noted);
  frame_->setPriority(getPriority());
  frame_->setParent(parent);
  // The call names qLayer because qDialog2::setParent would now move the frame, here into itself.
  // The frame has taken over the dialog's old parent just before.
  qLayer::setParent(frame_);
  frame_->setVisible(isVisible());
  // This first layout serves to get the inset; the one below fits the dialog into the frame's
  // final size.
  internalCalcLayout();
  qInset<short> in = getInset();
  // A client area of 200 by 100 at (50, 60) with insets of 4 and a top of 24 gives a frame of 208
  // by 128 at (46, 36).
  frame_->setPosition({clampShort(noted.left() - in.left()), clampShort(noted.top() - in.top())});
  frame_->setSize({clampShort(noted.width() + in.left() + in.right()),
                   clampShort(noted.height() + in.top() + in.bottom())});
  internalCalcLayout();
  // The frame must exist by now, so that the raised priority of a selected dialog reaches it.
  setSelected(true);
  registerModal();
  // Flags of 0 mean centring in anchorToBounds.
  if (getAttrib() & attrCentred && qApp::display) anchorToBounds(0, qApp::display->getPortRect(), true);
}

// The dialog leaves the frame before the frame goes.
qDialog2::~qDialog2() {
  if (qDlgFrame* frame = frame_) {
    // The frame must not keep the dialog as its background tile while it is being destroyed.
    if (frame->getBgTile() == this) frame->setBgTile(nullptr);
    qLayer::setParent(nullptr);
    // Keeps the frame's destructor from reaching back into a dialog that is half destroyed.
    frame->dialog_ = nullptr;
    frame_ = nullptr;
    delete frame;
  }
}

// ------------------------------------------------------------ the layer's operations on the frame

qCompLayer* qDialog2::setParent(qCompLayer* parent) {
  // Once there is a frame, it stands in the parent for the dialog, and the dialog stays inside it.
  if (!frame_) return qDialog::setParent(parent);
  return frame_->setParent(parent);
}

short qDialog2::setPriority(short priority) {
  // Read before the change. For a selected dialog this is the raised value, not the base priority.
  short old = frame_ ? frame_->getPriority() : getPriority();
  qDialog::setPriority(priority);
  return old;
}

short qDialog2::setLayerPriority(short priority) {
  short old = qDialog::setLayerPriority(priority);
  // The frame's priority is what ranks the dialog among its neighbours, so it must follow each
  // change, including the raise on selection.
  if (frame_) frame_->setPriority(priority);
  return old;
}

void qDialog2::setVisible(bool visible) {
  // Both layers need the flag, since each tests its own visibility when drawing.
  if (frame_) frame_->setVisible(visible);
  qDialog::setVisible(visible);
}

// The position is that of the frame. The dialog's own position is its inset within the frame and
// is set by internalCalcLayout.
void qDialog2::setPosition(qPoint<short> const& position) {
  if (frame_)
    frame_->setPosition(position);
  else
    qDialog::setPosition(position);
}

void qDialog2::setSize(qSize<short> const& size) {
  if (!frame_) {
    qDialog::setSize(size);
    return;
  }
  // The size is the outer one; the layout at the end derives the client area from it.
  frame_->setSize(size);
  if (getTheme() == stdImgTheme) qDialog::setSize(size);
  internalCalcLayout();
}

void qDialog2::setBounds(qRect<short> const& bounds) {
  setSize(bounds.getSize());
  setPosition(bounds.getPos());
}

// The frame's own area, then the dialog with its controls (marking the
// frame's whole subtree would come back here).
void qDialog2::setDirty() {
  if (frame_) frame_->qLayer::setDirty();
  qDialog::setDirty();
}

bool qDialog2::handleKbd(qKbdEvent const& event) {
  // The focused button looks pressed while Enter is held. The press itself is reported by
  // keyActivation on key-up, so the event still goes on to the base class.
  qCtl* button = internalGetFocus();
  if (event.getKey() == qKbdEvent::vkReturn && !event.isLostCapture() && button &&
      button->getCtlType() == ctPushButton && button->isEnabled())
    button->setSelected(event.isKeyDown());
  return qDialog::handleKbd(event);
}

// The frame draws the dialog's look; the dialog layer draws its controls.
void qDialog2::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  if (!isVisible()) return;
  // Changed attributes leave the layout pending, and it is made good at the next drawing.
  if (getAttrib() & attrLayoutPending) internalCalcLayout();
  internalUpdateChildren(bitmap, origin, clip);
}

void qDialog2::realUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  // The frame calls this before the dialog layer draws, so the pending layout must be checked here
  // as well.
  if (getAttrib() & attrLayoutPending) internalCalcLayout();
  if (qTheme* theme = getTheme())
    theme->render(this, bitmap, origin, clip);
  else
    render(bitmap, origin, clip);
}

void qDialog2::internalCalcLayout() {
  qCtl::internalCalcLayout();
  qSize<short> outer = frame_ ? frame_->getSize() : getSize();
  qInset<short> in = getInset();
  // These calls name qCompLayer on purpose. The dialog's own setPosition and setSize would change
  // the frame, and setSize would call this method again without end.
  qCompLayer::setPosition({in.left(), in.top()});
  qCompLayer::setSize({clampShort(outer.width() - in.left() - in.right()),
                       clampShort(outer.height() - in.top() - in.bottom())});
}

// Themes test a framed dialog against its frame, in the frame's parent's
// coordinates.
qCtl::ctlHit qDialog2::internalHitTest(qPoint<short> const& point) {
  qPoint<short> outer = point;
  // The point comes in the frame's coordinates: (10, 5) in a frame at (46, 36) becomes (56, 41).
  if (frame_) outer += frame_->getPosition();
  return qCtl::internalHitTest(outer);
}

bool qDialog2::internalContains(qLayer const* layer) const {
  // The frame is the dialog's parent, so the upward search of the base class would not find the
  // dialog from there.
  return (frame_ && layer == frame_) || qDialog::internalContains(layer);
}

// ------------------------------------------------------------ frame geometry

qInset<short> qDialog2::contentInset(bool content) const {
  qTheme* theme = getTheme();
  // Without content, or with another kind of theme, the insets are zero and the frame methods work
  // on the outer bounds. The cast below is valid only after this test.
  if (!content || !qCompTheme::isCompTheme(theme)) return {};
  qCompThemeParms const& p = static_cast<qCompTheme*>(theme)->getXParms();
  uint32_t attributes = getAttrib();
  // The small title wins if both title bits are set.
  int32_t top = (attributes & attrSmallTitle) ? p.frameInsetTopSmall
                : (attributes & attrNoTitle)  ? p.frameInsetTopNone
                                              : p.frameInsetTopTitle;
  return {clampShort(p.frameInsetLeft), clampShort(top), clampShort(p.frameInsetRight),
          clampShort(p.frameInsetBottom)};
}

qRect<short> qDialog2::getFrameBounds(bool content) const {
  qRect<short> bounds = frame_ ? frame_->getBounds() : getBounds();
  // Takes off the insets that setFramePos and setFrameSize add back, so a value read and set with
  // the same content flag stays the same unless a limit is met.
  bounds -= contentInset(content);
  return bounds;
}

void qDialog2::setFramePos(qPoint<short> const& position, bool content) {
  qInset<short> in = contentInset(content);
  // A content position of (50, 60) with a left inset of 4 and a top of 24 puts the frame at (46,
  // 36).
  qPoint<short> at(clampShort(position.x() - in.left()), clampShort(position.y() - in.top()));
  if (frame_)
    frame_->setPosition(at);
  else
    qDialog::setPosition(at);
}

void qDialog2::setFrameSize(qSize<short> const& size, bool content) {
  qInset<short> in = contentInset(content);
  qSize<short> outer(clampShort(size.width() + in.left() + in.right()),
                     clampShort(size.height() + in.top() + in.bottom()));
  if (!frame_) {
    qDialog::setSize(outer);
    return;
  }
  frame_->setSize(outer);
  // The frame has a new size, so the client area has to be fitted to it again.
  internalCalcLayout();
}

void qDialog2::setFrameBounds(qRect<short> const& bounds, bool content) {
  setFramePos(bounds.getPos(), content);
  setFrameSize(bounds.getSize(), content);
}

void qDialog2::moveFrame(int dx, int dy) {
  // Reads and sets the outer position, so no insets enter into the move.
  qPoint<short> p = getFramePos(false);
  setFramePos({clampShort(p.x() + dx), clampShort(p.y() + dy)}, false);
}

void qDialog2::setContentSize(qSize<short> const& size) {
  qInset<short> in = getInset();
  // Uses the dialog's layout inset, not contentInset, so it works with any theme.
  setSize({clampShort(size.width() + in.left() + in.right()), clampShort(size.height() + in.top() + in.bottom())});
}

// The inverse of setContentSize: the outer size (the frame's, when the
// dialog is framed) less the inset.
qSize<short> qDialog2::getContentSize() const {
  qInset<short> in = getInset();
  qSize<short> size = frame_ ? frame_->getSize() : getSize();
  // A frame smaller than its insets gives 0, not a negative size.
  return {short(std::max(0, size.width() - in.left() - in.right())),
          short(std::max(0, size.height() - in.top() - in.bottom()))};
}

void qDialog2::setContentPos(qPoint<short> const& position) {
  qInset<short> in = getInset();
  // The inset is already taken off here; passing true could take off the theme's insets a second
  // time.
  setFramePos({clampShort(position.x() - in.left()), clampShort(position.y() - in.top())}, false);
}

qBitmap* qDialog2::createLayerImage(int pixelFormat) {
  // The frame is used because the dialog layer by itself draws the controls, not the border and
  // title.
  return frame_ ? frame_->createLayerImage(pixelFormat) : qDialog::createLayerImage(pixelFormat);
}

// Flags of 0 centre the dialog. 0x1 and 0x2 stand for left and right, 0x4 and 0x8 for top and
// bottom; both of a pair stretch the dialog to fill that direction. For a width of 200 in bounds
// from 0 to 800, 0 gives x = 300, 0x2 gives 600, and 0x1 with 0x2 gives x = 0 and width 800. A
// direction without flags keeps its place if the other has some.
void qDialog2::anchorToBounds(unsigned short flags, qRect<short> const& bounds, bool content) {
  qRect<short> r = getFrameBounds(content);
  int x = r.left(), y = r.top(), w = r.width(), h = r.height();
  if (flags == 0) {
    x = (bounds.width() - w) / 2 + bounds.left();
    y = (bounds.height() - h) / 2 + bounds.top();
  }
  if (flags & 0x1) {
    x = bounds.left();
    if (flags & 0x2) w = bounds.width();
  } else if (flags & 0x2) {
    x = bounds.right() - w;
  }
  if (flags & 0x4) {
    y = bounds.top();
    if (flags & 0x8) h = bounds.height();
  } else if (flags & 0x8) {
    y = bounds.bottom() - h;
  }
  qInset<short> in = contentInset(content);
  // setBounds takes outer bounds, so the insets removed by getFrameBounds are added again.
  setBounds({clampShort(x - in.left()), clampShort(y - in.top()), clampShort(w + in.left() + in.right()),
             clampShort(h + in.top() + in.bottom())});
}

void qDialog2::anchorToDisplay(unsigned short flags, bool content) {
  if (qApp::display) anchorToBounds(flags, qRect<short>(qApp::display->getSize()), content);
}

void qDialog2::anchorToPort(unsigned short flags, bool content) {
  if (qApp::display) anchorToBounds(flags, qApp::display->getPortRect(), content);
}

void qDialog2::keepOnBounds(qInset<short> inset, qRect<short> const& bounds, bool content) {
  qRect<short> area = bounds;
  area -= inset;
  qRect<short> r = getFrameBounds(content);
  int x = r.left(), y = r.top();
  if (x < area.left()) x = area.left();
  // The right edge is checked after the left. In an area from 0 to 800, a dialog 300 wide at 700
  // moves to 500, while one 900 wide goes to 0 instead of -100.
  if (x + r.width() > area.right()) x = std::max(0, area.right() - r.width());
  if (y < area.top()) y = area.top();
  if (y + r.height() > area.bottom()) y = std::max(0, area.bottom() - r.height());
  setFramePos({clampShort(x), clampShort(y)}, content);
  internalCalcLayout();
}

void qDialog2::keepOnDisplay(qInset<short> inset, bool content) {
  if (qApp::display) keepOnBounds(inset, qRect<short>(qApp::display->getSize()), content);
}

void qDialog2::keepOnPort(qInset<short> inset, bool content) {
  if (!qApp::display) return;
  qRect<short> port = qApp::display->getPortRect();
  // An empty port is replaced by the whole display, which leaves keepOnBounds a usable area.
  qRect<short> bounds = port.isEmpty() ? qRect<short>(qApp::display->getSize()) : qRect<short>(port.getSize());
  keepOnBounds(inset, bounds, content);
}

}  // namespace qSh
