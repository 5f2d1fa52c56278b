// The theme base with its reference count and plug-in loading, and the
// standard theme's layout, hit tests and drawing of dialogs, buttons,
// group boxes and static controls.

#include "qTheme.h"

#include <algorithm>
#include <cstring>

#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qComboCtl.h"
#include "qDialog.h"
#include "qError.h"
#include "qFont.h"
#include "qEditCtl.h"
#include "qList.h"
#include "qLnStyle.h"
#include "qModule.h"
#include "qPopup.h"
#include "qNumEdit.h"
#include "qSlider.h"
#include "qStaticCtl.h"
#include "qTabset.h"
#include "themeDraw.h"

namespace qSh {

// Made while the library loads, before any application exists.
qStdTheme* qCtl::stdTheme = new qStdTheme;
// The picture constructor of qStaticCtl passes this theme, while controls built from a colour and
// a font use stdTheme.
qStdImgTheme* qCtl::stdImgTheme = new qStdImgTheme;

// ------------------------------------------------------------ theme base

qTheme::~qTheme() {
  // Still set only when the deletion did not go through deleteWithModule, which clears it first;
  // the module is therefore released once on either path.
  if (module_) module_->release();
  module_ = nullptr;
}

// A plug-in's module is released only after its theme is gone: the
// theme's destructor is the module's own code.
void qTheme::deleteWithModule() {
  // The pointer is copied to a local because no member may be touched after delete this.
  qModule* module = module_;
  module_ = nullptr;
  delete this;
  if (module) module->release();
}

// The base draws nothing for a list item; a theme with its own look has to supply this.
void qTheme::renderListItem(qList*, qBitmap&, qRect<short> const&, qLItem*, bool) {}

void qTheme::renderPopupItem(qPopup*, qBitmap&, qRect<short> const&, qLItem*, bool) {}

// The item is ignored, so all items of a list get the same height: the font's, or 0 without a
// font.
short qTheme::calcListItemHeight(qList* list, qLItem*) {
  qFont* font = list->getFont();
  return static_cast<short>(font ? font->getHeight() : 0);
}

int qTheme::release() {
  // The count is kept in a local because the object is gone by the time it is returned. A caller
  // that gets 0 must not use the theme again.
  int left = --refs_;
  if (left == 0) {
    cleanUpNow();
    deleteWithModule();
  }
  return left;
}

void qTheme::internalSaferDelete() {
  // Deletes whatever the count is, and only traces a warning when more than one reference is left.
  // Unlike release, it does not call cleanUpNow.
  if (refs_ > 1) qApp::qTrace(0, "WARNING!!! Multiply referenced Theme deleted!");
  refs_ = 0;
  deleteWithModule();
}

// Loads the module, looks up its entry function and lets that build the theme. Every failure
// returns null, and the module reference taken here is given back first.
qTheme* qTheme::create(char const* moduleName, char const* argument) {
  qModule* module = qModule::load(moduleName);
  if (!module) return nullptr;
  // The cast is unchecked: the module's function must have exactly the createFunction signature.
  auto entry = reinterpret_cast<createFunction>(module->getEntryPoint(createFunc));
  // The entry function gets an empty string when the caller passes null, so it need not test for
  // that.
  qTheme* theme = entry ? entry(argument ? argument : "") : nullptr;
  if (!theme) {
    module->release();
    return nullptr;
  }
  // A module reference the theme already has is dropped before the new one is stored, so it holds
  // one, which deleteWithModule gives back later.
  if (theme->module_) theme->module_->release();
  theme->module_ = module;
  return theme;
}

// ------------------------------------------------------------ dispatch

void qStdTheme::render(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                       qRect<short> const& update) {
  // The control itself goes first. Returning true means it is finished, as qDummyUserCtl does;
  // otherwise the theme draws it by its kind.
  if (ctl->render(target, origin, update)) return;
  if (!renderKind(ctl, target, origin, update)) renderDefault(ctl, target, origin, update);
}

// Returns false for a kind without a drawing routine, such as ctUser, so the caller can choose a
// fallback. The casts are unchecked: a control's type must match its class, here and in the layout
// and hit test switches.
bool qStdTheme::renderKind(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                           qRect<short> const& update) {
  switch (ctl->getCtlType()) {
    case qCtl::ctDialog: renderDlg(static_cast<qDialog*>(ctl), target, origin, update); return true;
    case qCtl::ctPushButton:
      renderPushButton(static_cast<qPushButton*>(ctl), target, origin, update);
      return true;
    case qCtl::ct2StateButton:
      render2StateButton(static_cast<q2StateButton*>(ctl), target, origin, update);
      return true;
    case qCtl::ctGroup: renderGroup(static_cast<qGroupCtl*>(ctl), target, origin, update); return true;
    case qCtl::ctRadioButton:
      renderRadioButton(static_cast<qRadioButton*>(ctl), target, origin, update);
      return true;
    case qCtl::ctStatic: renderStatic(static_cast<qStaticCtl*>(ctl), target, origin, update); return true;
    case qCtl::ctTabset: renderTabset(static_cast<qTabset*>(ctl), target, origin, update); return true;
    case qCtl::ctTabItem: renderTabItem(static_cast<qTabItem*>(ctl), target, origin, update); return true;
    case qCtl::ctScrollBar: renderScroll(static_cast<qScrollBar*>(ctl), target, origin, update); return true;
    case qCtl::ctSlider: renderSlider(static_cast<qSliderCtl*>(ctl), target, origin, update); return true;
    case qCtl::ctMiniScroll:
      renderMiniScroll(static_cast<qMiniScroll*>(ctl), target, origin, update);
      return true;
    case qCtl::ctList: case qCtl::ctList2:
      renderList(static_cast<qListCtl*>(ctl), target, origin, update);
      return true;
    case qCtl::ctPopup: case qCtl::ctPopup2:
      renderPopupMenu(static_cast<qPopup*>(ctl), target, origin, update);
      return true;
    // The four text kinds share one routine, so each of them must be a qEnhEditCtl.
    case qCtl::ctEdit: case qCtl::ctText: case qCtl::ctEnhEdit: case qCtl::ctEnhEdit2:
      renderEdit(static_cast<qEnhEditCtl*>(ctl), target, origin, update);
      return true;
    case qCtl::ctNumEdit: renderNumEdit(static_cast<qNumEdit*>(ctl), target, origin, update); return true;
    case qCtl::ctCombo: renderCombo(static_cast<qComboCtl*>(ctl), target, origin, update); return true;
    default: return false;
  }
}

// Groups and static controls have no case here and get the empty inset of layoutDefault; their
// drawing works straight from the bounds.
void qStdTheme::internalCalcLayout(qCtl* ctl) {
  switch (ctl->getCtlType()) {
    case qCtl::ctDialog: layoutDlg(static_cast<qDialog*>(ctl)); break;
    case qCtl::ctPushButton: layoutPushButton(static_cast<qPushButton*>(ctl)); break;
    case qCtl::ct2StateButton: layout2StateButton(static_cast<q2StateButton*>(ctl)); break;
    case qCtl::ctRadioButton: layoutRadioButton(static_cast<qRadioButton*>(ctl)); break;
    case qCtl::ctTabset: layoutTabset(static_cast<qTabset*>(ctl)); break;
    case qCtl::ctTabItem: layoutTabItem(static_cast<qTabItem*>(ctl)); break;
    case qCtl::ctScrollBar: layoutScroll(static_cast<qScrollBar*>(ctl)); break;
    case qCtl::ctSlider: layoutSlider(static_cast<qSliderCtl*>(ctl)); break;
    case qCtl::ctMiniScroll: layoutMiniScroll(static_cast<qMiniScroll*>(ctl)); break;
    case qCtl::ctList: case qCtl::ctList2: layoutList(static_cast<qListCtl*>(ctl)); break;
    case qCtl::ctPopup: case qCtl::ctPopup2: layoutPopupMenu(static_cast<qPopup*>(ctl)); break;
    case qCtl::ctEdit: case qCtl::ctText: case qCtl::ctEnhEdit: case qCtl::ctEnhEdit2:
      layoutEdit(static_cast<qEnhEditCtl*>(ctl));
      break;
    case qCtl::ctNumEdit: layoutNumEdit(static_cast<qNumEdit*>(ctl)); break;
    case qCtl::ctCombo: layoutCombo(static_cast<qComboCtl*>(ctl)); break;
    default: layoutDefault(ctl); break;
  }
}

// The point is in the same coordinates as the control's bounds. Kinds without a case, among them
// lists, popups and edit controls, count as hit anywhere in their visible bounds.
qCtl::ctlHit qStdTheme::internalHitTest(qCtl* ctl, qPoint<short> const& point) {
  switch (ctl->getCtlType()) {
    case qCtl::ctDialog: return htestDlg(static_cast<qDialog*>(ctl), point);
    case qCtl::ctPushButton: return htestPushButton(static_cast<qPushButton*>(ctl), point);
    case qCtl::ct2StateButton: return htest2StateButton(static_cast<q2StateButton*>(ctl), point);
    case qCtl::ctRadioButton: return htestRadioButton(static_cast<qRadioButton*>(ctl), point);
    case qCtl::ctTabset: return htestTabset(static_cast<qTabset*>(ctl), point);
    case qCtl::ctTabItem: return htestTabItem(static_cast<qTabItem*>(ctl), point);
    case qCtl::ctScrollBar: return htestScroll(static_cast<qScrollBar*>(ctl), point);
    case qCtl::ctSlider: return htestSlider(static_cast<qSliderCtl*>(ctl), point);
    case qCtl::ctMiniScroll: return htestMiniScroll(static_cast<qMiniScroll*>(ctl), point);
    case qCtl::ctCombo: return htestCombo(static_cast<qComboCtl*>(ctl), point);
    default: return htestDefault(ctl, point);
  }
}

// ------------------------------------------------------------ default

void qStdTheme::layoutDefault(qCtl* ctl) { ctl->setInset({}); }

qCtl::ctlHit qStdTheme::htestDefault(qCtl* ctl, qPoint<short> const& point) {
  return ctl->isVisible() && ctl->getBounds().hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

void qStdTheme::renderDefault(qCtl*, qBitmap&, qPoint<short> const&, qRect<short> const&) {}

// ------------------------------------------------------------ dialog

void qStdTheme::layoutDlg(qDialog* dlg) {
  // The top inset makes room for the title bar: a font 14 high gives 22, and a dialog without a
  // title gets the plain border of 2. renderDlg uses the same font height plus 8, so the two must
  // change together.
  short top = (dlg->getAttrib() & qDialog::attrNoTitle) ? 2 : static_cast<short>(themeDraw::fontHeight(dlg) + 8);
  dlg->setInset({2, top, 2, 2});
}

qCtl::ctlHit qStdTheme::htestDlg(qDialog* dlg, qPoint<short> const& point) {
  qRect<short> bounds = dlg->internalFrameBounds();
  if (!bounds.hasPoint(point)) return qCtl::hitNone;
  uint32_t attrib = dlg->getAttrib();
  qInset<short> in = dlg->getInset();
  if (attrib & qDialog::attrResizable) {
    // The bottom inset is used for the top edge as well, because the top inset includes the title
    // bar, which has to stay free for dragging. At 0,0 with size 200 by 100 and border insets of
    // 2, the limits are 5, 5, 195 and 95, a margin of 5 pixels on each side.
    int left = bounds.left() + in.left() + 3, top = bounds.top() + in.bottom() + 3;
    int right = left + bounds.width() - in.left() - in.right() - 6;
    int bottom = top + bounds.height() - 2 * in.bottom() - 6;
    // Rows are 0 for the top margin, 1 for the middle and 2 for the bottom. They index the side
    // tables, so the order of the entries there matters.
    int row = point.y() < top ? 0 : point.y() >= bottom ? 2 : 1;
    if (point.x() < left) {
      static constexpr qCtl::ctlHit kLeft[] = {qCtl::hitSizeTopLeft, qCtl::hitSizeLeft, qCtl::hitSizeBottomLeft};
      return kLeft[row];
    }
    if (point.x() >= right) {
      static constexpr qCtl::ctlHit kRight[] = {qCtl::hitSizeTopRight, qCtl::hitSizeRight,
                                                qCtl::hitSizeBottomRight};
      return kRight[row];
    }
    // Here the point lies between the left and right margins, so only the plain top and bottom
    // edges are left.
    if (row == 0) return qCtl::hitSizeTop;
    if (row == 2) return qCtl::hitSizeBottom;
  }
  // Tested after the margins, so a dialog that is both fixed and resizable can still be resized
  // but not dragged.
  if (attrib & qDialog::attrFixed) return qCtl::hitCtl;
  qRect<short> client = bounds;
  client -= in;
  // With a title, the client area belongs to the dialog, and the title bar and border drag it.
  // Without a title, inClient is false everywhere, so the whole surface drags.
  bool inClient = !(attrib & qDialog::attrNoTitle) && client.hasPoint(point);
  return inClient ? qCtl::hitCtl : qCtl::hitDrag;
}

void qStdTheme::renderDlg(qDialog* dlg, qBitmap& target, qPoint<short> const& origin,
                          qRect<short> const&) {
  if (!dlg->isVisible()) return;
  qRect<short> bounds = dlg->internalFrameBounds();
  bounds += origin;
  target.frame3D(bounds, dlg->getColor(), qBitmap::etched, dlg->getColor());
  if (dlg->getAttrib() & qDialog::attrNoTitle) return;
  qRect<short> title(bounds.left(), bounds.top(), bounds.width(), static_cast<short>(themeDraw::fontHeight(dlg) + 8));
  // The bar's shade follows the selected state: -10 when selected, -50 when not.
  qColorSpec bar = themeDraw::shade(dlg, dlg->isSelected() ? -10 : -50);
  target.frame3D(title, bar, qBitmap::sunken, bar);
  // The text is dereferenced without a test, so getText must not return null here.
  if (!*dlg->getText()) return;
  // The ink is picked against the bar and not the dialog's colour: a grey value of 100 gives
  // white, 128 gives black.
  qColorSpec ink(bar.grayScale() < 128 ? 0xFFFFFFFF : 0xFF000000);
  themeDraw::textPen pen(target, dlg->getFont(), ink, 0u);
  // The bar is 8 higher than the font, so an offset of 4 centres the line in it.
  themeDraw::textAt(target, dlg->getText(),
                    {static_cast<short>(bounds.left() + 15), static_cast<short>(bounds.top() + 4)}, 0);
}

// ------------------------------------------------------------ push button

void qStdTheme::layoutPushButton(qPushButton* button) { button->setInset({3, 3, 3, 3}); }

qCtl::ctlHit qStdTheme::htestPushButton(qPushButton* button, qPoint<short> const& point) {
  // The whole rectangle takes the click, bevel included.
  return button->getBounds().hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

void qStdTheme::renderPushButton(qPushButton* button, qBitmap& target, qPoint<short> const& origin,
                                 qRect<short> const&) {
  if (!button->isVisible()) return;
  qRect<short> bounds = themeDraw::boundsAt(button, origin);
  // The selected state doubles as the pressed look.
  target.frame3D(bounds, button->getColor(), button->isSelected() ? qBitmap::sunken : qBitmap::raised,
                 button->getColor());
  qColorSpec ink = themeDraw::shade(button, -70);
  if (*button->getText()) themeDraw::centredCaption(target, button, bounds, ink);
  // The overlay goes over the finished button, caption included, so it must come after them. A
  // disabled button shows no focus rectangle.
  if (!button->isEnabled()) {
    target.fill(themeDraw::kDisabledOverlay, bounds);
  } else if (button->hasFocus()) {
    qRect<short> focus = bounds;
    // The inset of 3 from layoutPushButton keeps the rectangle inside the bevel: 80 by 24 becomes
    // 74 by 18.
    focus -= button->getInset();
    themeDraw::outline(target, focus, ink);
  }
}

// ------------------------------------------------------------ check and radio buttons

tdat2State* qStdTheme::checkData(qCtl* ctl) {
  qThemeData* data = ctl->getThemeData();
  // Data left by another theme counts as missing; both the tag and the dynamic type must fit
  // before the rectangles are used.
  if (!data || !data->hasTag("STHM")) return nullptr;
  return dynamic_cast<tdat2State*>(data);
}

// The box is a pixel taller than the font's ascent, never under 10 pixels,
// so that it reads beside a caption of any size; its bottom row lies on
// the caption's baseline and half its width of space parts it from the
// caption.
short qStdTheme::checkBoxSide(qCtl const* button) {
  qFont* font = button->getFont();
  // An ascent of 12 gives a side of 13; an ascent of 7, or no font, gives 10.
  return static_cast<short>(std::max(10, font ? font->getAscent() + 1 : 0));
}

// Computes the box, the caption and the rectangle around both, and stores them in the control's
// theme data. Hit testing and drawing read them from there, so this must run before either and
// again after a change of bounds, font or caption.
void qStdTheme::layoutCheckBox(qCtl* button) {
  tdat2State* data = checkData(button);
  if (!data) {
    // Made at the first layout or when the data is not this theme's own; later layouts find and
    // refill the same object.
    data = button->getCtlType() == qCtl::ctRadioButton ? new tdatRadio : new tdat2State;
    button->setThemeData(data);
  }
  short side = checkBoxSide(button);
  // The box plus half its width as a gap: a side of 13 gives 19.
  short beside = static_cast<short>(side + side / 2);
  qRect<short> bounds = button->getBounds();
  qRect<short> box = bounds, text = bounds;
  // This attribute bit puts the box at the right edge and the caption to its left.
  bool boxRight = button->getAttrib() & 0x1;
  if (boxRight)
    box.setLeft(static_cast<short>(bounds.left() + bounds.width() - side));
  else
    text.setLeft(static_cast<short>(text.left() + beside));
  // Both arrangements lose the same width. In a control 100 wide with a side of 13, the caption
  // has 81, starting at 19 with the box on the left or at 0 with the box, at 87, on the right.
  text.setWidth(static_cast<short>(text.width() - beside));
  qFont* font = button->getFont();
  int ascent = font ? font->getAscent() : 0;
  // Only the left edge computed above is kept. With an ascent of 12 and a side of 13, the box
  // starts one pixel above the control's bounds.
  box = {box.left(), static_cast<short>(bounds.top() + ascent - side), side, side};
  char const* caption = button->getText();
  if (*caption && font) {
    short measured = static_cast<short>(font->getWidth(caption, int(std::strlen(caption)), themeDraw::kMarkers));
    // Moves the measured caption up against the gap: 50 wide in a room of 81, it starts at 31 and
    // ends at 81, six pixels before the box at 87. This has to use the full width, so it precedes
    // setWidth.
    if (boxRight) text.setLeft(static_cast<short>(text.left() + text.width() - measured));
    text.setWidth(measured);
    text.setHeight(static_cast<short>(font->getHeight()));
  } else {
    // Without a caption or a font, nothing but the box is left to click.
    text.setWidth(0);
    text.setHeight(0);
  }
  data->box = box;
  data->text = text;
  data->focus = box;
  // The union also covers the gap, so a click between box and caption counts.
  data->focus |= text;
}

void qStdTheme::layout2StateButton(q2StateButton* button) { layoutCheckBox(button); }
void qStdTheme::layoutRadioButton(qRadioButton* button) { layoutCheckBox(button); }

qCtl::ctlHit qStdTheme::htestCheckBox(qCtl* button, qPoint<short> const& point) {
  tdat2State* data = checkData(button);
  // Before the first layout there are no rectangles, and nothing is hit.
  return data && data->focus.hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

qCtl::ctlHit qStdTheme::htest2StateButton(q2StateButton* button, qPoint<short> const& point) {
  return htestCheckBox(button, point);
}

qCtl::ctlHit qStdTheme::htestRadioButton(qRadioButton* button, qPoint<short> const& point) {
  return htestCheckBox(button, point);
}

// A check box is a bevel, raised when off and pressed in, lighter, when
// on; a radio button a ring over its shadow, filled dark when on and light
// when off. Both have the caption beside them and the focus rectangle
// around both.
void qStdTheme::renderCheckButton(qCtl* button, qBitmap& target, qPoint<short> const& origin, bool round) {
  if (!button->isVisible()) return;
  tdat2State* data = checkData(button);
  // Drawing needs the rectangles from layoutCheckBox. Missing data is treated as an error here,
  // not passed over as in the hit test.
  if (!data) themeDraw::themeDataError();
  qRect<short> box = data->box;
  // The stored rectangles share the coordinates of the control's bounds; the origin moves a copy
  // into the target, and the stored one stays as it is.
  box += origin;
  if (round) {
    qColorSpec fill = themeDraw::shade(button, button->isSelected() ? -40 : 70);
    qRect<short> shadow = box;
    shadow += qPoint<short>(1, 1);
    // The shadow, one pixel right and down, carries the fill and goes first. The ring is then
    // drawn over it without a fill, which would otherwise cover the on or off colour.
    themeDraw::withSolidLine(target, themeDraw::shade(button, -70), [&] { target.ellipse(shadow, &fill); });
    themeDraw::withSolidLine(target, themeDraw::shade(button, 30), [&] { target.ellipse(box, nullptr); });
  } else if (button->isSelected()) {
    target.frame3D(box, button->getColor(), qBitmap::sunken, themeDraw::shade(button, 30));
  } else {
    target.frame3D(box, button->getColor(), qBitmap::raised, button->getColor());
  }
  // Covers the box alone; the caption shows the disabled state by its weaker shade instead.
  if (!button->isEnabled()) target.fill(themeDraw::kDisabledOverlay, box);
  if (*button->getText()) {
    themeDraw::textPen pen(target, button->getFont(), themeDraw::shade(button, button->isEnabled() ? -70 : -40), 0u);
    qPoint<short> at = data->text.getPos();
    at += origin;
    themeDraw::textAt(target, button->getText(), at, themeDraw::kMarkers);
  }
  if (button->isEnabled() && button->hasFocus()) {
    qRect<short> focus = data->focus;
    focus += origin;
    themeDraw::outline(target, focus, themeDraw::shade(button, -70));
  }
}

void qStdTheme::render2StateButton(q2StateButton* button, qBitmap& target, qPoint<short> const& origin,
                                   qRect<short> const&) {
  renderCheckButton(button, target, origin, false);
}

void qStdTheme::renderRadioButton(qRadioButton* button, qBitmap& target, qPoint<short> const& origin,
                                  qRect<short> const&) {
  renderCheckButton(button, target, origin, true);
}

// ------------------------------------------------------------ group and static

void qStdTheme::renderGroup(qGroupCtl* group, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const&) {
  // The frame attribute governs the caption too: an unframed group draws nothing.
  if (!group->isVisible() || !(group->getAttrib() & qGroupCtl::attrFramed)) return;
  qRect<short> bounds = themeDraw::boundsAt(group, origin);
  // Lowers the top line by half the font height, so it runs through the middle of the caption: 8
  // pixels for a font 16 high.
  short half = static_cast<short>(themeDraw::fontHeight(group) / 2);
  qColorSpec ink = themeDraw::shade(group, group->isEnabled() ? -70 : -35);
  themeDraw::outline(target,
                     {bounds.left(), static_cast<short>(bounds.top() + half), bounds.width(),
                      static_cast<short>(bounds.height() - half)},
                     ink);
  if (!*group->getText()) return;
  // The group's own colour as text background blanks the frame line behind the caption, so the
  // outline must be drawn first.
  themeDraw::textPen pen(target, group->getFont(), ink, group->getColor());
  themeDraw::textAt(target, group->getText(), {static_cast<short>(bounds.left() + 12), bounds.top()},
                    themeDraw::kMarkers);
}

void qStdTheme::renderStatic(qStaticCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                             qRect<short> const&) {
  if (!ctl->isVisible()) return;
  uint32_t attrib = ctl->getAttrib();
  // Right wins when both attributes are set, and left is used when neither is.
  qBitmap::TJustify justify = (attrib & qStaticCtl::attrRight)    ? qBitmap::justRight
                              : (attrib & qStaticCtl::attrCentre) ? qBitmap::justCenter
                                                                  : qBitmap::justLeft;
  qRect<short> rect = themeDraw::boundsAt(ctl, origin);
  qFont* font = ctl->getFont();
  if ((attrib & qStaticCtl::attrIndented) && font) {
    // A quarter of the width of an M on both sides, at least 1 pixel: 12 gives 3, and 3 gives 1.
    short indent = static_cast<short>(std::max(1, font->getWidth("M", 1, 0) / 4));
    rect -= qInset<short>(indent, 0, indent, 0);
  }
  qColorSpec ink, background;
  // The control's colour becomes the ink itself, so such text looks the same when disabled, and
  // the opaque attribute has no effect on it.
  if (attrib & qStaticCtl::attrPlainColour) {
    ink = ctl->getColor();
  } else {
    ink = themeDraw::shade(ctl, ctl->isEnabled() ? -60 : -30);
    // Otherwise background keeps its default value, and the colour serves only as the base for the
    // ink's shade.
    if (attrib & qStaticCtl::attrOpaque) background = ctl->getColor();
  }
  themeDraw::textPen pen(target, font, ink, background);
  target.textOut(ctl->getText(), rect, justify, false, themeDraw::kMarkers);
}

// ------------------------------------------------------------ image theme

// Controls made of parts (scroll bars, sliders, mini scrolls, lists) keep
// their own operations, which draw the parts' pictures; every other kind is
// one picture.
void qStdImgTheme::render(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                          qRect<short> const& update) {
  // The control's own drawing comes first here too, even when it has a picture.
  if (ctl->render(target, origin, update)) return;
  switch (ctl->getCtlType()) {
    case qCtl::ctScrollBar: case qCtl::ctSlider: case qCtl::ctMiniScroll: case qCtl::ctList: case qCtl::ctList2:
    case qCtl::ctPopup: case qCtl::ctPopup2:
    case qCtl::ctEdit: case qCtl::ctText: case qCtl::ctEnhEdit: case qCtl::ctEnhEdit2:
      // The result can be ignored, since renderKind has a case for every kind listed above.
      renderKind(ctl, target, origin, update);
      return;
    default: renderDefault(ctl, target, origin, update);
  }
}

// Combos are listed here but not in render: they always get the standard layout, while
// renderDefault draws their picture if they have one.
void qStdImgTheme::internalCalcLayout(qCtl* ctl) {
  switch (ctl->getCtlType()) {
    case qCtl::ctScrollBar: case qCtl::ctSlider: case qCtl::ctMiniScroll: case qCtl::ctList: case qCtl::ctList2:
    case qCtl::ctPopup: case qCtl::ctPopup2:
    case qCtl::ctEdit: case qCtl::ctText: case qCtl::ctEnhEdit: case qCtl::ctEnhEdit2: case qCtl::ctCombo:
      qStdTheme::internalCalcLayout(ctl);
      return;
    default: layoutDefault(ctl);
  }
}

// Only dialogs and the scrolling and sliding kinds are tested by their parts; the others go by
// their picture's pixels or their bounds.
qCtl::ctlHit qStdImgTheme::internalHitTest(qCtl* ctl, qPoint<short> const& point) {
  switch (ctl->getCtlType()) {
    case qCtl::ctDialog: return htestDlg(static_cast<qDialog*>(ctl), point);
    case qCtl::ctScrollBar: case qCtl::ctSlider: case qCtl::ctMiniScroll: return qStdTheme::internalHitTest(ctl, point);
    default: return htestDefault(ctl, point);
  }
}

// A control without a picture is drawn in the standard look, so it gets
// the standard layout that look needs (a check box's box and caption).
void qStdImgTheme::layoutDefault(qCtl* ctl) {
  qBitmap* image = ctl->getImage();
  if (!image) {
    switch (ctl->getCtlType()) {
      case qCtl::ct2StateButton: case qCtl::ctRadioButton: layoutCheckBox(ctl); break;
      // Calls the standard switch, which has its own case for this kind and so does not come back
      // here.
      case qCtl::ctNumEdit: qStdTheme::internalCalcLayout(ctl); break;
      default: ctl->setInset({}); break;
    }
    return;
  }
  // The picture dictates the control's size. The comparison keeps a repeated layout from setting
  // the same size again.
  if (ctl->getSize() != image->getSize()) ctl->setSize(image->getSize());
}

namespace {

// The picture is opaque enough to take a click at the point (relative to
// the picture's top-left).
bool opaqueAt(qBitmap const& image, qPoint<short> const& point) {
  // Rejects points beyond the picture before getPixel is asked, which matters when the control is
  // larger than its picture.
  if (!qRect<short>(image.getSize()).hasPoint(point)) return false;
  // Any alpha above 0 counts, so even a faint pixel takes the click.
  return image.getPixel(point).getAlpha() != 0;
}

}  // namespace

qCtl::ctlHit qStdImgTheme::htestDefault(qCtl* ctl, qPoint<short> const& point) {
  if (!ctl->isVisible() || !ctl->getBounds().hasPoint(point)) return qCtl::hitNone;
  qBitmap* image = ctl->getImage();
  // Without a picture, the whole rectangle is solid.
  if (!image) return qCtl::hitCtl;
  qPoint<short> inImage = point;
  // Makes the point relative to the picture: 45,32 on a control at 40,30 tests pixel 5,2.
  inImage -= ctl->getPosition();
  return opaqueAt(*image, inImage) ? qCtl::hitCtl : qCtl::hitNone;
}

void qStdImgTheme::renderDefault(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                                 qRect<short> const& update) {
  if (!ctl->isVisible()) return;
  qBitmap* image = ctl->getImage();
  if (!image) {
    // Falls back to the standard look; a kind unknown to renderKind simply stays undrawn.
    renderKind(ctl, target, origin, update);
    return;
  }
  // A dialog's picture is placed by its frame bounds, the same rectangle htestDlg measures from,
  // so the pixels tested are the ones shown.
  qPoint<short> at = ctl->getCtlType() == qCtl::ctDialog
                         ? static_cast<qDialog*>(ctl)->internalFrameBounds().getPos()
                         : ctl->getPosition();
  at += origin;
  // Copies the picture at its own size, unscaled; the update rectangle does not limit it here.
  target.copyFrom(*image, {}, at, image->getSize());
}

qCtl::ctlHit qStdImgTheme::htestDlg(qDialog* dlg, qPoint<short> const& point) {
  qRect<short> bounds = dlg->internalFrameBounds();
  if (!bounds.hasPoint(point)) return qCtl::hitNone;
  if (qBitmap* image = dlg->getImage()) {
    qPoint<short> inImage = point;
    inImage -= bounds.getPos();
    // A transparent spot lets the point miss the dialog, even in a sizing margin. Only opaque
    // spots reach the standard test for sizing and dragging.
    if (!opaqueAt(*image, inImage)) return qCtl::hitNone;
  }
  return qStdTheme::htestDlg(dlg, point);
}

}  // namespace qSh
