// Pop-up menus: construction in code and from menu definitions, checked
// items and separators, the menu's natural size and its placement on the
// display.

#include "qPopup.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "qApp.h"
#include "qDisplay.h"
#include "qMenuDefinition.h"
#include "qSlider.h"
#include "qTheme.h"

namespace qSh {

namespace {

constexpr short kMenuPriority = 1;
constexpr unsigned long kBuilding = qCtl::attrLayoutSuspended;

qSize<short> displaySize() { return qApp::display ? qApp::display->getSize() : qSize<short>(SHRT_MAX, SHRT_MAX); }

// The edge of the menu (of the extent) that the placement puts at the point.
int placeAlong(int mode, int point, int extent) {
  switch (mode) {
    case 1: return point;
    case 2: return point - extent;
    case 3: return point - extent / 2;
    default: return 0;
  }
}

}  // namespace

// A menu starts hidden, whatever a control's start is.
void qPopup::finishConstruction(unsigned long attributes) {
  setInternalType(itPopup);
  qList::setVisible(false);
  internalEndConstruction(attributes);
  internalListChanged();
}

qPopup::qPopup(unsigned long id, qCompLayer* parent, unsigned long attributes, qTheme* theme)
    : qList(ctPopup, 0, id, parent, kMenuPriority, {}, attributes | attrPopupMode | kBuilding, theme,
            parentColor(parent), parentFont(parent)) {
  finishConstruction(attributes);
}

// A colour without alpha or a null font leaves the parent's.
qPopup::qPopup(unsigned long id, qCompLayer* parent, unsigned long attributes, qColorSpec color, qFont* font)
    : qList(ctPopup, 0, id, parent, kMenuPriority, {}, attributes | attrPopupMode | kBuilding, stdTheme,
            color.getAlpha() ? color : parentColor(parent), font ? font : parentFont(parent)) {
  finishConstruction(attributes);
}

// The definition is read first: a definition that cannot be used leaves
// nothing half built.
qPopup::qPopup(qSuitCase& archive, int index, qCompLayer* parent)
    : qList(ctPopup, 0, 0, parent, kMenuPriority, {}, attrPopupMode | kBuilding, stdTheme, qColorSpec(0u), nullptr) {
  std::unique_ptr<qMenuDefinition> definition = qMenuDefinition::read(archive, index);
  setId(definition->id);
  setColor(definition->colour);
  setFont(definition->font);
  setTheme(definition->theme);
  for (qMenuDefinition::item const& item : definition->items) {
    if (item.text.empty())
      insertSeparator(-1);
    else
      insert(item.id, item.text.c_str(), nullptr, -1);
  }
  finishConstruction(0);
}

// ------------------------------------------------------------ items

int qPopup::insertSeparator(int pos) {
  pos = insert(0, "", nullptr, pos);
  if (pos >= 0) setItemAttrib(pos, qLItem::attrSeparator);
  internalListChanged();
  return pos;
}

void qPopup::checkMenuItem(unsigned long id, bool checked) {
  int pos = itemPosition(id, -1);
  if (checked)
    setItemAttrib(pos, qLItem::attrChecked);
  else
    clearItemAttrib(pos, qLItem::attrChecked);
}

bool qPopup::isItemChecked(unsigned long id) const {
  qLItem* item = getItem(itemPosition(id, -1));
  return item && (item->attrib & qLItem::attrChecked);
}

bool qPopup::renderItem(qBitmap&, qRect<short> const&, qLItem*, bool) { return false; }

// ------------------------------------------------------------ size and layout

void qPopup::internalListChanged() {
  if (getAttrib() & attrLayoutSuspended) return;
  qList::internalListChanged();
}

// The theme measures every item; the menu is as wide as its widest item
// and as tall as all of them, and shows from the first visible item as
// many as its own height holds.
void qPopup::calcVisItems() {
  // The theme measures the items; a relayout still pending (the scroll
  // bar's) stays pending.
  if (getTheme() && !(getAttrib() & attrLayoutSuspended)) getTheme()->internalCalcLayout(this);
  qInset<short> inset = getInset();
  qItemSequence const& items = internalGetItems();
  int width = 0, height = inset.top() + inset.bottom();
  for (int pos = 0; pos < items.size(); ++pos) {
    width = std::max<int>(width, items.at(pos)->size.width());
    height += items.at(pos)->size.height();
  }
  menuWidth_ = width + inset.left() + inset.right();
  menuHeight_ = height;
  qList::calcVisItems();
}

void qPopup::layoutNow() {
  qList::layoutNow();
  layoutScrollBar();
}

// ------------------------------------------------------------ showing

void qPopup::showMenu(int flags, qPoint<short> const& point) {
  // Nothing highlighted, every item measured afresh, the first item on top.
  qItemSequence const& items = internalGetItems();
  for (int pos = 0; pos < items.size(); ++pos) {
    qLItem* item = items.at(pos);
    item->attrib = static_cast<uint16_t>((item->attrib & ~qLItem::attrSelected) | qLItem::attrRedraw);
    item->size.setWidth(0);
  }
  selectItemAtPos(-1, select, false, false);
  setFocusItem(-1, false, false);
  setFirstVis(0);

  // The natural size decides whether the scroll bar is needed, which in
  // turn widens the menu.
  qSize<short> screen = displaySize();
  calcVisItems();
  qList::setSize({static_cast<short>(menuWidth_), static_cast<short>(std::min<int>(menuHeight_, screen.height()))});
  layoutNow();
  setAttribBits(attrLayoutPending, false);
  int width = menuWidth_;
  int height = std::min<int>(menuHeight_, screen.height());

  int x = placeAlong(flags & 0x0F, point.x(), width);
  int y = 0;
  switch (flags & 0xF0) {
    case topAtPoint: y = point.y(); break;
    case bottomAtPoint: y = point.y() - height; break;
    case towardsMiddle: y = point.y() <= screen.height() / 2 ? point.y() : point.y() - height; break;
    default: break;
  }
  if (x < 0) x = 0;
  if (x + width > screen.width()) x = screen.width() - width;
  if (y < 0) y = 0;
  if (y + height > screen.height()) {
    y = screen.height() - height;
    if (y < 0) {
      y = 0;
      height = screen.height();
    }
  }
  setBounds({static_cast<short>(x), static_cast<short>(y), static_cast<short>(width), static_cast<short>(height)});
  internalListChanged();
  setVisible(true);
  grabFocus();
}

}  // namespace qSh
