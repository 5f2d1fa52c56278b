// The control base: construction with inheritance from the dialog, the
// changing operations, layout, hit testing and drawing through the theme,
// keyboard focus and placeholders.

#include "qCtl.h"

#include "qApp.h"
#include "qBitmap.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qError.h"
#include "qFont.h"
#include "qTheme.h"

namespace qSh {

// Carries a control from construction through changes to drawing. The setters store a value and
// mark the control dirty; several also raise attrLayoutPending, which internalUpdate settles
// before it draws, while setImage and setTheme lay out at once. While attrLayoutSuspended is set,
// internalCalcLayout does nothing. Layout, hits and drawing go to the theme if there is one, else
// to plain fallbacks. Each deathWatch joins a list headed by its control, whose destructor clears
// the watches, so that report can tell whether a handler deleted the control.
qCtl::deathWatch::deathWatch(qCtl* ctl) : ctl_(ctl), next_(ctl->watches_) { ctl->watches_ = this; }

qCtl::deathWatch::~deathWatch() {
  // A cleared pointer means the control died first; its list is gone and must not be walked.
  if (!ctl_) return;
  // Walking by the address of each link lets the head and a later entry be unlinked in the same
  // way.
  for (deathWatch** w = &ctl_->watches_; *w; w = &(*w)->next_)
    if (*w == this) {
      *w = next_;
      return;
    }
}

// Layout is suspended while this runs, whatever the caller's attributes, so that the calls below
// can't lay out a half-built control.
qCtl::qCtl(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
           qRect<short> const& bounds, char const* text, unsigned long attributes, qTheme* theme,
           qBitmap* image, qColorSpec color, qFont* font)
    : qCompLayer(id, bounds),
      kind_(kind),
      theme_(theme),
      color_(color),
      image_(image),
      font_(font),
      text_(text ? text : ""),
      state_(state),
      attrib_(static_cast<uint32_t>(attributes) | attrLayoutSuspended) {
  setInternalType(itCtl);
  qLayer::setPriority(priority);
  if (parent) qLayer::setParent(parent);
  // getDlg climbs from the parent, so the parent must be set before this.
  qDialog* dialog = getDlg();
  if (dialog && dialog != this) {
    if (!font_) font_ = dialog->font_ ? dialog->font_ : qDialog::internalDefaultFont();
    // An alpha of 0 stands for "no colour given": the dialog's colour is taken, or opaque black
    // where there is no dialog.
    if (color_.getAlpha() == 0) color_ = dialog->color_;
  } else if (color_.getAlpha() == 0) {
    color_ = qColorSpec(0xFF000000);
  }
  // The reference is taken after the font is inherited, so the destructor's release is matched for
  // a dialog's font too.
  if (font_) font_->use();
  if (image_) image_->use();
  if (theme_) theme_->use();
  if (kind != ctDialog) qLayer::setVisible(true);
  if (color_.getAlpha() != 0)
    setBgColor(color_);
  else
    resetBgColor();
  if (!(attributes & attrLayoutSuspended)) attrib_ &= ~attrLayoutSuspended;
}

// Needs the attributes the caller passed. If they ask for suspension, the bit stays and the layout
// call returns without doing anything.
void qCtl::internalEndConstruction(unsigned long callerAttributes) {
  if (!(callerAttributes & attrLayoutSuspended)) attrib_ &= ~attrLayoutSuspended;
  internalCalcLayout();
}

qCtl::~qCtl() {
  // The watches may outlive the control, so they are cleared before anything else.
  for (deathWatch* w = watches_; w; w = w->next_) w->ctl_ = nullptr;
  watches_ = nullptr;
  // A control deleted on its own leaves no focus pointer behind.
  for (qCompLayer* p = getParent(); p; p = p->getParent())
    if (p->getType() == ltControl || p->getType() == ltDialog) static_cast<qCtl*>(p)->internalForgetCtl(this);
  // The theme's data goes while the control still holds its reference to the theme.
  delete themeData_;
  themeData_ = nullptr;
  if (theme_) theme_->release();
  if (font_) font_->release();
  if (image_) image_->release();
}

void qCtl::internalForgetCtl(qCtl* ctl) {
  if (focus_ == ctl) focus_ = nullptr;
}

// ------------------------------------------------------------ accessors

void qCtl::setThemeData(qThemeData* data) {
  // The control owns the data and deletes the old one, so without this test setting the same
  // pointer again would keep a deleted object.
  if (data == themeData_) return;
  delete themeData_;
  themeData_ = data;
}

qFont* qCtl::getFont() const {
  if (font_) return font_;
  return qApp::app ? qApp::app->getDefaultFont() : nullptr;
}

void qCtl::setImage(qBitmap* image) {
  if (image != image_) {
    // The new image is taken before the old one is released, so that it can't vanish if the old
    // one was keeping it alive.
    if (image) image->use();
    if (image_) image_->release();
    image_ = image;
    setDirty();
  }
  internalCalcLayout();
}

void qCtl::setTheme(qTheme* theme) {
  if (theme == theme_) return;
  if (theme) theme->use();
  if (theme_) theme_->release();
  theme_ = theme;
  internalCalcLayout();
  setDirty();
}

void qCtl::setText(char const* text) {
  text_ = text ? text : "";
  // Layout waits for the next draw, so several changes in a row cost one layout.
  attrib_ |= attrLayoutPending;
  setDirty();
}

void qCtl::setColor(qColorSpec color) {
  color_ = color;
  setDirty();
}

void qCtl::setFont(qFont* font) {
  if (font != font_) {
    if (font) font->use();
    if (font_) font_->release();
    font_ = font;
  }
  attrib_ |= attrLayoutPending;
  setDirty();
}

void qCtl::setAttrib(uint32_t bits) {
  attrib_ |= bits | attrLayoutPending;
  setDirty();
}

void qCtl::clearAttrib(uint32_t bits) {
  attrib_ = (attrib_ & ~bits) | attrLayoutPending;
  setDirty();
}

void qCtl::setStateBit(uint8_t bit, bool on) {
  uint8_t state = on ? state_ | bit : state_ & ~bit;
  if (state == state_) return;
  state_ = state;
  setDirty();
}

void qCtl::setEnabled(bool enabled) {
  if (enabled == isEnabled()) return;
  // The state changes before capture and keyboard are let go, so code run by their release already
  // sees a disabled control.
  state_ = enabled ? state_ & ~stDisabled : state_ | stDisabled;
  if (!enabled && qApp::display) {
    if (holdsCapture()) qApp::display->releaseMouse();
    if (holdsKbdFocus()) qApp::display->releaseKbd();
  }
  setDirty();
}

void qCtl::setSelected(bool selected) { setStateBit(stSelected, selected); }

qDialog* qCtl::getDlg() const {
  for (qCompLayer* l = getParent(); l; l = l->getParent()) {
    if (l->getType() == ltDialog) return static_cast<qDialog*>(l);
    // A parent control continues the search itself; null comes back when the chain holds no
    // dialog.
    if (l->getType() == ltControl) return static_cast<qCtl*>(l)->getDlg();
  }
  return nullptr;
}

// ------------------------------------------------------------ layout, hits, drawing

void qCtl::internalCalcLayout() {
  // Returning here leaves attrLayoutPending as it is, so a draw after the suspension ends still
  // does the layout.
  if (attrib_ & attrLayoutSuspended) return;
  if (theme_)
    theme_->internalCalcLayout(this);
  else
    inset_ = {};
  attrib_ &= ~attrLayoutPending;
}

qCtl::ctlHit qCtl::internalHitTest(qPoint<short> const& point) {
  if (theme_) return theme_->internalHitTest(this, point);
  // Without a theme, a fully transparent control is not hit, though it may be visible.
  bool hit = isVisible() && color_.getAlpha() != 0 && getBounds().hasPoint(point);
  return hit ? hitCtl : hitNone;
}

// A child under the point wins. For the control itself internalHitTest decides, so a theme can
// narrow the area, as the composite theme does for a combo box, where only the button counts. With
// mouseDetect_ off the children are not found either.
qLayer* qCtl::findLayer(qPoint<short> const& point) {
  if (!mouseDetect_) return nullptr;
  qLayer* found = qCompLayer::findLayer(point);
  qLayer* child = found == this ? nullptr : found;
  if (child) return child;
  return internalHitTest(point) == hitNone ? nullptr : this;
}

void qCtl::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  if (!isVisible()) return;
  if (attrib_ & attrLayoutPending) internalCalcLayout();
  if (theme_)
    theme_->render(this, bitmap, origin, clip);
  else
    render(bitmap, origin, clip);
  // Children are drawn after their parent and so lie over it.
  internalUpdateChildren(bitmap, origin, clip);
}

bool qCtl::render(qBitmap&, qPoint<short> const&, qRect<short> const&) { return false; }

// ------------------------------------------------------------ focus

void qCtl::internalSetFocus(bool focus) {
  setAttribBits(attrFocused, focus);
  setDirty();
}

void qCtl::grabFocus() {
  qCompLayer* parent = getParent();
  if (parent && (parent->getType() == ltControl || parent->getType() == ltDialog)) {
    // Within a parent control or dialog the parent manages the focus; only a control without such
    // a parent takes the keyboard from the display itself.
    static_cast<qCtl*>(parent)->setFocus(this);
    if (qDialog* dialog = getDlg()) dialog->setSelected(true);
    return;
  }
  if (qApp::display && !holdsKbdFocus()) qApp::display->setKbdFocus(this);
  internalSetFocus(true);
}

// Passes over layers that aren't plain controls and doesn't wrap: after the last control it gives
// null.
qCtl* qCtl::nextCtl() const {
  for (qLayer* l = getNext(); l; l = l->getNext())
    if (l->getType() == ltControl) return static_cast<qCtl*>(l);
  return nullptr;
}

qCtl* qCtl::prevCtl() const {
  for (qLayer* l = getPrev(); l; l = l->getPrev())
    if (l->getType() == ltControl) return static_cast<qCtl*>(l);
  return nullptr;
}

// ------------------------------------------------------------ helpers

bool qCtl::report(int code) {
  deathWatch watch(this);
  handleCtlEvent(this, code);
  return !watch.dead();
}

qPoint<short> qCtl::toParent(qPoint<short> const& displayPoint) const {
  qPoint<short> p = displayPoint;
  if (qCompLayer* parent = getParent()) parent->displayToLayer(p);
  return p;
}

void qCtl::updateNow() {
  if (qApp::display && qApp::display->updateNeeded()) qApp::display->update();
}

bool qCtl::holdsCapture() const { return qApp::display && qApp::display->getCapture() == this; }

bool qCtl::holdsKbdFocus() const { return qApp::display && qApp::display->getKbdFocus() == this; }

void qCtl::releaseOwnCapture() {
  if (!holdsCapture()) return;
  // The flag is up only during the call, so code reached from releaseMouse can tell that the
  // control itself gave up the capture.
  releasing_ = true;
  qApp::display->releaseMouse();
  releasing_ = false;
}

// ------------------------------------------------------------ placeholders

void qCtl::plugIn(qDialog* dialog) {
  // The placeholder is found by this control's own id, so both must carry the same one.
  qCtl* placeholder = dialog->getCtl(getId());
  if (!placeholder)
    throw qShellError("Attempt to plug in non-existent control", 0, __FILE__, __LINE__, false);
  if (placeholder == this) return;  // already in its place
  setBounds(placeholder->getBounds());
  setPriority(placeholder->getPriority());
  // The place is copied while the placeholder is still attached; once detached it could no longer
  // give its parent. It is deleted here, so pointers to it must not be used afterwards.
  setParent(placeholder->getParent());
  placeholder->setParent(nullptr);
  delete placeholder;
}

}  // namespace qSh
