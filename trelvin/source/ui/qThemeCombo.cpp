// The standard theme's combo boxes: the edit part beside a square drop
// button, the height of the list that drops down, and their look; the
// image theme's, sized by their picture.

#include <algorithm>

#include "qBitmap.h"
#include "qComboCtl.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

constexpr int kMostRows = 5;

tdatCombo* comboData(qCtl* ctl) {
  qThemeData* data = ctl->getThemeData();
  if (!data || !data->hasTag("STHM")) return nullptr;
  return dynamic_cast<tdatCombo*>(data);
}

}  // namespace

void qStdTheme::layoutCombo(qComboCtl* combo) {
  tdatCombo* data = comboData(combo);
  if (!data) {
    data = new tdatCombo;
    combo->setThemeData(data);
  }
  combo->setInset({2, 2, 2, 2});
  qRect<short> bounds = combo->getBounds();
  short side = static_cast<short>(std::max(0, bounds.height() - 4));
  short editWidth = static_cast<short>(std::max(0, bounds.width() - 4 - side));
  if (qCtl* edit = combo->internalGetEdit()) {
    qRect<short> part(2, 2, editWidth, side);
    if (edit->getBounds() != part) {
      edit->setBounds(part);
      edit->internalCalcLayout();
    }
  }
  data->button = {static_cast<short>(bounds.left() + 2 + editWidth), static_cast<short>(bounds.top() + 2), side, side};
  cbList* list = combo->internalGetList();
  if (!list) return;
  int rows = std::clamp(list->numItems(), 1, kMostRows);
  qInset<short> in = list->getInset();
  qSize<short> size(static_cast<short>(bounds.width() - 4),
                    static_cast<short>(in.top() + in.bottom() + themeDraw::fontHeight(combo) * rows));
  if (list->getSize() != size) list->setSize(size);
}

qCtl::ctlHit qStdTheme::htestCombo(qComboCtl* combo, qPoint<short> const& point) {
  tdatCombo* data = comboData(combo);
  return data && combo->isVisible() && data->button.hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

void qStdTheme::renderCombo(qComboCtl* combo, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!combo->isVisible()) return;
  qRect<short> bounds = themeDraw::boundsAt(combo, origin);
  if (qBitmap* image = combo->getImage())
    target.copyFrom(*image, {}, bounds.getPos(), image->getSize());
  else
    target.frame3D(bounds, combo->getColor(), qBitmap::bump, qColorSpec(0u));
  tdatCombo* data = comboData(combo);
  if (!data) return;
  qRect<short> button = data->button;
  button += origin;
  target.frame3D(button, combo->getColor(), combo->isSelected() ? qBitmap::sunken : qBitmap::raised,
                 combo->getColor());
  // A triangle pointing down, inset by a quarter of what the bevel leaves.
  short q = static_cast<short>((button.width() - 6) / 4);
  short x = static_cast<short>(button.left() + q + 3), y = static_cast<short>(button.top() + 3 + q);
  short w = static_cast<short>(button.width() - 6 - 2 * q), h = static_cast<short>(button.height() - 6 - 2 * q);
  qPoint<short> corners[3] = {{x, y}, {static_cast<short>(x + w), y}, {static_cast<short>(x + w / 2), static_cast<short>(y + h)}};
  themeDraw::polygon(target, corners, 3, themeDraw::shade(combo, -60), themeDraw::shade(combo, -60));
  if (!combo->isEnabled()) target.fill(themeDraw::kDisabledOverlay, button);
}

// A picture gives the combo its size; the parts are then placed as the
// standard theme places them, at that size (a resize alone does not lay a
// control out again).
void qStdImgTheme::layoutCombo(qComboCtl* combo) {
  qBitmap* image = combo->getImage();
  if (image && image->getSize() != combo->getSize()) combo->setSize(image->getSize());
  qStdTheme::layoutCombo(combo);
}

}  // namespace qSh
