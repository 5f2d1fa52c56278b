// The composite theme's text controls and menus: edit fields and text
// displays in a nine-piece frame (one picture per state, the text drawn
// over it), numeric fields whose parts draw themselves, popup menus
// built afresh on every draw from their frame and their rows' state
// pictures, and combo boxes: an edit field beside a drop button picture.

#include "compThemeData.h"
#include "compThemePictures.h"
#include <algorithm>

#include "qBitmap.h"
#include "qComboCtl.h"
#include "qCompTheme.h"
#include "qEnhEditCtl.h"
#include "qFont.h"
#include "qList.h"
#include "qNumEdit.h"
#include "qPopup.h"

namespace qSh {

namespace {

// The attribute that gives an edit field the tinted centre.
constexpr uint32_t kTintedField = 0x20;
// Pixels between a field's frame and its text.
constexpr short kFieldMargin = 2;
// A drop-down list shows between one and this many rows.
constexpr int kMostListRows = 5;

}  // namespace

// ------------------------------------------------------------ edit fields

// A plain text is shown in the theme's plain-text font, an HTML page in
// the control's own font; the choice is checked against how the text was
// really laid out.
void qCompTheme::layoutEdit(qEnhEditCtl* ctl) {
  auto* data = compPictures::makeData<compEdtThemeData>(ctl, suitCase_);
  if (data->laying) return;
  data->laying = true;
  qFont* plain = parmsValid_ ? font(eEditFont) : nullptr;
  bool html = plain && isHTML(ctl, ctl->getText());
  if (plain) data->usePlainFont(ctl, plain, !html);
  if (layoutEditText(ctl, fieldFrame(ctl), kFieldMargin) && plain && ctl->IsHTML() != html) {
    data->usePlainFont(ctl, plain, !ctl->IsHTML());
    layoutTextDispText(ctl, textAreaSize(ctl));
  }
  uint32_t look = ctl->getAttrib() & kTintedField;
  if (data->size != ctl->getSize() || data->look != look) data->dropPictures();
  data->size = ctl->getSize();
  data->look = look;
  data->laying = false;
}

// The frame's edges; a field of one line lower than they and the font
// need gives up frame rows above and below, evenly, so that its text keeps
// its descenders.
qInset<short> qCompTheme::fieldFrame(qEnhEditCtl* ctl) {
  qInset<short> frame = insetInFrame(ctl, eEditFrame, nullptr);
  if (ctl->getTrueAttrib() & qEnhEditCtl::attrMultiLine) return frame;
  int room = ctl->getSize().height() - compPictures::fontHeight(ctl->getFont()) - 2 * kFieldMargin;
  if (room >= frame.top() + frame.bottom()) return frame;
  short top = short(std::max(0, room / 2));
  return {frame.left(), top, frame.right(), short(std::max(0, room - top))};
}

qBitmap* qCompTheme::createEditImage(qEnhEditCtl* ctl, int state) {
  compPictures::nineEntries pieces(eEditFrame);
  pieces.index[compPictures::pCentre] = state >= 2                          ? eEditCentreDisabled
                                        : (ctl->getAttrib() & kTintedField) ? eEditCentreTinted
                                                                            : eEditCentre;
  return ninePicture(pieces.index, ctl->getSize());
}

// The frame's picture, then the text as the standard theme draws it; no
// disabled overlay (the disabled picture shows it).
void qCompTheme::renderEdit(qEnhEditCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                            qRect<short> const& update) {
  if (!ctl->isVisible()) return;
  auto* data = compPictures::freshData<compEdtThemeData>(ctl, suitCase_, [&] { layoutEdit(ctl); });
  if (!data) return;
  if (qBitmap* picture = compPictures::statePicture(ctl, *data, [&](int state) { return createEditImage(ctl, state); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(ctl->getPosition(), origin));
  renderEditText(ctl, target, origin, update);
}

// ------------------------------------------------------------ numeric fields

// The field takes all but the arrows' width, which the mini scroll's
// picture gives; each part draws its own frame.
void qCompTheme::layoutNumEdit(qNumEdit* ctl) {
  ctl->setInset({});
  qSize<short> size = ctl->getSize();
  short arrows = pieceSize(eMiniScroll).width(), field = short(size.width() - arrows);
  placeNumEditParts(ctl, {0, 0, field, size.height()}, {field, 0, arrows, size.height()});
}

void qCompTheme::renderNumEdit(qNumEdit*, qBitmap&, qPoint<short> const&, qRect<short> const&) {}

// ------------------------------------------------------------ popup menus

void qCompTheme::layoutPopupMenu(qPopup* popup) {
  popup->setInset(insetInFrame(popup, eMenuFrame, popup->internalGetScroll()));
  sizePopupItems(popup, font(eMenuFont));
}

void qCompTheme::calcPopupItemSize(qLItem* item, qFont* font, qSize<short>& size) {
  if (isPopupSeparator(item))
    qStdTheme::calcPopupItemSize(item, font, size);
  else
    size = {popupTextWidth(item, font), short(compPictures::fontHeight(font) + 2)};
}

// Built on every draw: the frame has no centre, so the menu's rows show
// through it.
void qCompTheme::renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  qRect<short> whole(popup->getSize());
  if (whole.isEmpty()) return;
  qBitmap* picture = compPictures::newPicture(whole.getSize());
  if (!picture) return;
  compPictures::nineEntries frame(eMenuFrame, false);
  stdFrameRect(*picture, whole, frame.index, false, false, false);
  forEachPopupRow(popup, *picture, whole, whole, [&](qRect<short> const& row, qLItem* item, bool highlighted) {
    renderPopupItem(*picture, row, item, highlighted);
  });
  qPoint<short> at = compPictures::shifted(popup->getPosition(), origin);
  compPictures::clearAlpha(target, {at.x(), at.y(), whole.width(), whole.height()});
  compPictures::copyWhole(target, *picture, at);
  picture->release();
}

void qCompTheme::renderPopupItem(qPopup*, qBitmap& target, qRect<short> const& row, qLItem* item, bool highlighted) {
  renderPopupItem(target, row, item, highlighted);
}

void qCompTheme::renderPopupItem(qBitmap& target, qRect<short> const& row, qLItem* item, bool) {
  bool separator = item && isPopupSeparator(item);
  int state = 0;
  if (item && !separator) state = ((item->attrib & qLItem::attrDisabled) ? 2 : 0) + (item->isSelected() ? 1 : 0);
  compPictures::copyScaled(target, piece(eMenuRows + state), row);
  if (!item) return;
  if (separator) {
    renderSeparatorLines(target, row, 1, stripColour(eMenuColours, 2), stripColour(eMenuColours, 0));
    return;
  }
  qRect<short> inside = row;
  inside -= qInset<short>(0, 1, 0, 1);
  renderPopupLabel(target, inside, item, font(eMenuFont), stripColour(eMenuColours, state));
}

// ------------------------------------------------------------ combo boxes

// The edit field takes all but the drop button's width; the list that
// drops down is as wide as the combo and one to five rows high. The
// button's rectangle is kept within the combo, so that it stays beside the
// field when the combo moves (a dialog moves its children into its frame
// after their first layout).
void qCompTheme::layoutCombo(qComboCtl* combo) {
  auto* data = compPictures::makeData<compComboTDat>(combo, suitCase_);
  combo->setInset({});
  qRect<short> bounds = combo->getBounds();
  short buttonWidth = pieceSize(eComboButton).width();
  short fieldWidth = short(std::max(0, bounds.width() - buttonWidth));
  if (qCtl* edit = combo->internalGetEdit()) {
    qRect<short> field(0, 0, fieldWidth, bounds.height());
    if (edit->getBounds() != field) {
      edit->setBounds(field);
      edit->internalCalcLayout();
    }
  }
  qRect<short> button(fieldWidth, 0, short(bounds.width() - fieldWidth), bounds.height());
  if (data->button != button) data->dropPictures();
  data->button = button;
  data->size = bounds.getSize();
  cbList* list = combo->internalGetList();
  if (!list) return;
  list->internalCalcLayout();
  int rows = std::clamp(list->numItems(), 1, kMostListRows);
  qInset<short> in = list->getInset();
  qSize<short> size(bounds.width(), short(in.top() + in.bottom() + compPictures::fontHeight(font(eListFont)) * rows));
  if (list->getSize() != size) list->setSize(size);
}

qCtl::ctlHit qCompTheme::htestCombo(qComboCtl* combo, qPoint<short> const& point) {
  auto* data = compPictures::dataOf<compComboTDat>(combo, suitCase_);
  if (!data || !combo->isVisible()) return qCtl::hitNone;
  qRect<short> button = data->button;
  button += combo->getPosition();
  return button.hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

// The button's picture of the state (pressed while the list is open); the
// edit field is a child and draws itself.
void qCompTheme::renderCombo(qComboCtl* combo, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!combo->isVisible()) return;
  auto* data = compPictures::freshData<compComboTDat>(combo, suitCase_, [&] { layoutCombo(combo); });
  if (!data) return;
  qRect<short> button = data->button;
  button += combo->getPosition();
  if (qBitmap* picture = compPictures::statePicture(
          combo, *data, [&](int state) { return scaledPiece(eComboButton + state, button.getSize()); }))
    compPictures::copyWhole(target, *picture, compPictures::shifted(button.getPos(), origin));
}

}  // namespace qSh
