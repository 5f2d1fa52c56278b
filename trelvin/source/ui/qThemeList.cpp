// The standard theme's list boxes: the inset beside the scroll bar, item
// heights, the sunken box and each row with its selection and focus.

#include <algorithm>

#include "qList.h"
#include "qSlider.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

// Attribute 1 gives list rows two pixels of air.
short rowHeight(qCtl const* list) {
  return static_cast<short>(themeDraw::fontHeight(list) + ((list->getAttrib() & 0x1) ? 2 : 0));
}

// The line style is created for this one rectangle and popped again, so the target's earlier style
// is in force afterwards. When no style can be created, nothing is drawn, and nothing is pushed
// that would need a pop.
void dottedRect(qBitmap& target, qRect<short> const& rect, qColorSpec color) {
  qLnStyle* style = qLnStyle::create(qLnStyle::dots, 1, color, qLnStyle::copyMode);
  if (!style) return;
  target.pushLnStyle(style);
  style->release();
  target.drawRect(rect, nullptr);
  target.popLnStyle();
}

}  // namespace

// A size the list works out for the item itself wins over everything else. Otherwise the control
// type decides: list types get the font height plus the optional air, popup types are measured as
// menu items, margins included, and other types get the bare font height.
short qStdTheme::calcListItemHeight(qList* list, qLItem* item) {
  qSize<short> size;
  if (item && list->calcItemSize(item, size)) return size.height();
  switch (list->getCtlType()) {
    case qCtl::ctList: case qCtl::ctList2: return rowHeight(list);
    case qCtl::ctPopup: case qCtl::ctPopup2: return popupItemHeight(item, list->getFont());
    default:
      return static_cast<short>(themeDraw::fontHeight(list));
  }
}

// calcPopupItemSize reads its item without a null check, so a default item stands in when there is
// none. Only the height is used, and that does not depend on the item's text.
short qStdTheme::popupItemHeight(qLItem* item, qFont* font) {
  qLItem plain;
  qSize<short> size;
  calcPopupItemSize(item ? item : &plain, font, size);
  return size.height();
}

void qStdTheme::layoutList(qListCtl* list) {
  qScrollBar* bar = list->internalGetScroll();
  bool barShown = bar && bar->isVisible();
  // The right inset is the three-pixel border plus the bar when it shows. In a list 100 wide with
  // a bar 12 wide, right is 15, the rows are 82 wide and the bar sits at x 85, leaving three
  // pixels for the border.
  short right = static_cast<short>(barShown ? bar->getSize().width() + 3 : 3);
  list->setInset({3, 3, right, 3});
  qSize<short> size = list->getSize();
  if (barShown)
    bar->setBounds({static_cast<short>(size.width() - bar->getSize().width() - 3), 3, bar->getSize().width(),
                    static_cast<short>(size.height() - 6)});
  short width = static_cast<short>(size.width() - 3 - right), height = rowHeight(list);
  qItemSequence const& items = list->internalGetItems();
  for (int pos = 0; pos < items.size(); ++pos) {
    qLItem* item = items.at(pos);
    qSize<short> own;
    // renderListRows takes row heights from item->size, so this has to be set before the list is
    // drawn.
    item->size = list->calcItemSize(item, own) ? own : qSize<short>(width, height);
  }
}

bool qStdTheme::dimmedRow(qList* list, qLItem* item) {
  return item && item->isSelected() && list->isEnabled() && !list->hasFocus() && !(list->getAttrib() & 0x1);
}

void qStdTheme::renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) {
  if (!list->isVisible()) return;
  qColorSpec light = themeDraw::shade(list, 60);
  target.frame3D(themeDraw::boundsAt(list, origin), list->getColor(), qBitmap::sunken, light);
  renderListRows(list, target, origin, update, list->getFont(), themeDraw::shade(list, -80),
                 themeDraw::shade(list, -50), light, false);
}

// Walks down from the first visible row until the inner area is full. Each row is offered to the
// list's own renderItem first and drawn by renderListRow only if that returns false. Both themes
// use this loop; the colors and focusOnCurrent carry their differences.
void qStdTheme::renderListRows(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update,
                               qFont* font, qColorSpec text, qColorSpec dimmed, qColorSpec background,
                               bool focusOnCurrent) {
  qRect<short> inner = themeDraw::boundsAt(list, origin);
  inner -= list->getInset();
  qItemSequence const& items = list->internalGetItems();
  int count = items.size();
  // Without focusOnCurrent or attribute 1, the focus rectangle is left out as soon as some row is
  // selected.
  bool focusShown = focusOnCurrent || (list->getAttrib() & 0x1) || list->getSelectedPos() < 0;
  int y = inner.top();
  for (int pos = list->getFirstVis(); y < inner.bottom(); ++pos) {
    qLItem* item = pos < count ? items.at(pos) : nullptr;
    // Past the last item one empty row still shows the focus.
    if (!item && pos != list->getFirstVis()) break;
    short height = item ? item->size.height() : rowHeight(list);
    // A row without height would not move y down, so the walk ends here.
    if (height <= 0) break;
    qRect<short> row(inner.left(), static_cast<short>(y), inner.width(), height);
    // y moves on before the clip test, so rows skipped as outside the update area still take up
    // their space.
    y += height;
    qRect<short> clip = row;
    clip &= inner;
    clip &= update;
    if (clip.isEmpty()) continue;
    bool current = focusShown && pos == list->getFocusItem();
    // An empty list shows the focus on its blank row whatever getFocusItem returns, unless
    // focusOnCurrent asks for an exact match.
    bool focused = list->hasFocus() && (current || (count == 0 && !focusOnCurrent));
    target.pushClip(clip);
    if (!list->renderItem(target, row, item, focused))
      renderListRow(target, row, item, focused, font, dimmedRow(list, item) ? dimmed : text, background);
    target.popClip();
    if (!item) break;
  }
}

// Draws a single row outside the list's loop, so it fills the background itself. A null item
// leaves a blank row, with the focus dots if asked for.
void qStdTheme::renderListItem(qList* list, qBitmap& target, qRect<short> const& row, qLItem* item, bool focused) {
  qColorSpec light = themeDraw::shade(list, 60);
  target.fill(light, row);
  renderListRow(target, row, item, focused, list->getFont(), themeDraw::shade(list, dimmedRow(list, item) ? -50 : -80),
                light);
}

void qStdTheme::renderListRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool focused, qFont* font,
                              qColorSpec text, qColorSpec background) {
  if (focused) dottedRect(target, row, text);
  if (!item) return;
  qRect<short> inside = row;
  // The selection is filled one pixel inside the row, so that it does not cover the focus dots on
  // the edge.
  inside -= qInset<short>(1, 1, 1, 1);
  qColorSpec ink = text;
  // A selected row swaps its colors: the text color fills it and the background color writes on
  // it. A dimmed text color therefore shows up as a paler selection bar.
  if (item->isSelected()) {
    target.fill(text, inside);
    ink = background;
  }
  themeDraw::textPen pen(target, font, ink, 0u);
  themeDraw::textAt(target, item->text.c_str(), inside.getPos(), 0);
}

// ------------------------------------------------------------ image theme

// A list box with a box picture takes the picture's size; its rows fill
// the picture inside the inset the program gave.
void qStdImgTheme::layoutList(qListCtl* list) {
  qBitmap* image = list->getImage();
  if (!image) {
    qStdTheme::layoutList(list);
    return;
  }
  if (list->getSize() != image->getSize()) list->setSize(image->getSize());
  // The inset is only read here, whereas the standard layout, used when there is no picture, sets
  // its own.
  qInset<short> inset = list->getInset();
  short width = static_cast<short>(list->getSize().width() - inset.left() - inset.right());
  qItemSequence const& items = list->internalGetItems();
  for (int pos = 0; pos < items.size(); ++pos) {
    qLItem* item = items.at(pos);
    qSize<short> own;
    item->size =
        list->calcItemSize(item, own) ? own : qSize<short>(width, static_cast<short>(themeDraw::fontHeight(list) + 2));
  }
}

void qStdImgTheme::renderList(qListCtl* list, qBitmap& target, qPoint<short> const& origin, qRect<short> const& update) {
  qColorSpec text = themeDraw::shade(list, -80);
  qRect<short> bounds = themeDraw::boundsAt(list, origin);
  themeDraw::imageOrOutline(list, target, bounds);
  // The same color is passed for text and dimmed, so a selection looks no different when the list
  // loses the focus.
  renderListRows(list, target, origin, update, list->getFont(), text, text, themeDraw::shade(list, 60), true);
}

}  // namespace qSh
