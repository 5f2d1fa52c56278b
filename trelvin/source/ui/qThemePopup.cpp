// The standard theme's popup menus: the inset beside the scroll bar, the
// size of each item, the raised frame and each row with its check mark,
// text, shortcut and separator lines.

#include <functional>
#include <string>

#include "qPopup.h"
#include "qSlider.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

// The font's own glyphs for the check mark and the shortcut prefix.
constexpr char kCheckMark[] = "\x80";
constexpr char kShortcutPrefix = '\x82';
// Space kept on all four sides of an item's text; calcPopupItemSize adds it and renderPopupRow
// takes it off again, so both must use the same value.
constexpr short kMargin = 3;
// The width is only a small minimum, so a separator does not widen a menu; its lines are drawn
// from the width of the row.
constexpr short kSeparatorWidth = 8, kSeparatorHeight = 4;

// The item must not be null.
bool isSeparator(qLItem const* item) { return item->attrib & 0x0008; }

// An item's text is its label, then after a '|' its shortcut, in which
// the first '^' stands for the shortcut prefix glyph.
struct menuText {
  std::string label, shortcut;
  // Kept apart from the string because a text ending in '|' has a shortcut that is empty.
  bool hasShortcut = false;
};

// "Save|^S" gives the label "Save" and a shortcut of the prefix glyph followed by "S". Only the
// first '|' splits, so later ones stay in the shortcut. Without a '|' the whole text is the label.
menuText splitText(std::string const& text) {
  menuText parts;
  std::size_t bar = text.find('|');
  parts.label = text.substr(0, bar);
  if (bar == std::string::npos) return parts;
  parts.hasShortcut = true;
  parts.shortcut = text.substr(bar + 1);
  std::size_t caret = parts.shortcut.find('^');
  if (caret != std::string::npos) parts.shortcut[caret] = kShortcutPrefix;
  return parts;
}

// A missing font measures as 0, which leaves an item just its margins.
int textWidth(qFont* font, std::string const& text) {
  return font ? font->getWidth(text.c_str(), static_cast<int>(text.size()), themeDraw::kMarkers) : 0;
}

}  // namespace

// A separator has a fixed size that ignores the font. Other items are their text plus a margin on
// each side: a text 70 wide in a font 12 high gives 76 by 18.
void qStdTheme::calcPopupItemSize(qLItem* item, qFont* font, qSize<short>& size) {
  if (isSeparator(item)) {
    size = {kSeparatorWidth, kSeparatorHeight};
    return;
  }
  int height = font ? font->getHeight() : 0;
  size = {static_cast<short>(popupTextWidth(item, font) + 2 * kMargin), static_cast<short>(height + 2 * kMargin)};
}

short qStdTheme::popupTextWidth(qLItem* item, qFont* font) {
  menuText parts = splitText(item->text);
  // The check mark's width is counted twice, once for each side of the label, whether or not the
  // item is checked. renderPopupLabel takes the same two strips off, so labels line up and still
  // fit.
  int width = 2 * textWidth(font, kCheckMark) + textWidth(font, parts.label);
  // Three spaces are the least gap between label and shortcut, which are drawn against opposite
  // edges. With a mark 8 wide, a label of 30, spaces of 9 and a shortcut of 15, the width is 16 +
  // 30 + 9 + 15 = 70.
  if (parts.hasShortcut) width += textWidth(font, "   ") + textWidth(font, parts.shortcut);
  return static_cast<short>(width);
}

bool qStdTheme::isPopupSeparator(qLItem const* item) { return isSeparator(item); }

void qStdTheme::layoutPopupMenu(qPopup* popup) {
  qScrollBar* bar = popup->internalGetScroll();
  bool barShown = bar && bar->isVisible();
  // In a menu 100 wide with a bar 12 wide, right is 14, the rows are 84 wide and the bar starts at
  // x 86, two pixels short of the right edge.
  short right = static_cast<short>(barShown ? bar->getSize().width() + 2 : 2);
  popup->setInset({2, 2, right, 2});
  qSize<short> size = popup->getSize();
  if (barShown)
    bar->setBounds({static_cast<short>(size.width() - bar->getSize().width() - 2), 2, bar->getSize().width(),
                    static_cast<short>(size.height() - 4)});
  sizePopupItems(popup, popup->getFont());
}

// Stores the size in each item, and forEachPopupRow later reads the heights from there, so this
// must run before drawing. A size worked out by the popup itself comes before the measured one.
void qStdTheme::sizePopupItems(qPopup* popup, qFont* font) {
  qItemSequence const& items = popup->internalGetItems();
  for (int pos = 0; pos < items.size(); ++pos) {
    qLItem* item = items.at(pos);
    qSize<short> own;
    if (popup->calcItemSize(item, own))
      item->size = own;
    else
      calcPopupItemSize(item, font, item->size);
  }
}

void qStdTheme::renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                                qRect<short> const& update) {
  if (!popup->isVisible()) return;
  qColorSpec background = themeDraw::shade(popup, 10);
  qRect<short> bounds = themeDraw::boundsAt(popup, origin);
  target.frame3D(bounds, popup->getColor(), qBitmap::bump, background);
  renderPopupRows(popup, target, origin, update, background);
}

void qStdTheme::renderPopupRows(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                                qRect<short> const& update, qColorSpec background) {
  // The callback sees only the rows that the popup's renderItem did not draw. Disabled items get a
  // weaker shade, -20 in place of -80.
  forEachPopupRow(popup, target, themeDraw::boundsAt(popup, origin), update,
                  [&](qRect<short> const& row, qLItem* item, bool lit) {
                    qColorSpec text = themeDraw::shade(popup, (item->attrib & qLItem::attrDisabled) ? -20 : -80);
                    renderPopupRow(target, row, item, lit, popup->getFont(), text, background);
                  });
}

// Walks the visible rows from the first one shown to the bottom of the inner area. The caller
// passes bounds already moved to the target's coordinates. The callback runs with the clip set to
// the part of the row inside both the inner area and the update area.
void qStdTheme::forEachPopupRow(qPopup* popup, qBitmap& target, qRect<short> const& bounds, qRect<short> const& update,
                                std::function<void(qRect<short> const&, qLItem*, bool)> const& draw) {
  qRect<short> inner = bounds;
  inner -= popup->getInset();
  qItemSequence const& items = popup->internalGetItems();
  int y = inner.top();
  for (int pos = popup->getFirstVis(); pos < items.size() && y < inner.bottom(); ++pos) {
    qLItem* item = items.at(pos);
    qRect<short> row(inner.left(), static_cast<short>(y), inner.width(), item->size.height());
    // Added before the clip test, so a row outside the update area still pushes the next ones
    // down.
    y += item->size.height();
    if (item->size.height() <= 0) break;
    qRect<short> clip = row;
    clip &= inner;
    clip &= update;
    if (clip.isEmpty()) continue;
    // The selected position counts as highlighted only while the popup has the focus.
    bool highlighted = popup->hasFocus() && pos == popup->getSelectedPos();
    target.pushClip(clip);
    if (!popup->renderItem(target, row, item, highlighted)) draw(row, item, highlighted);
    target.popClip();
  }
}

// Draws one row on its own, so the background is filled here first. A null item must stop after
// that, since the steps below read its attributes.
void qStdTheme::renderPopupItem(qPopup* popup, qBitmap& target, qRect<short> const& row, qLItem* item,
                                bool highlighted) {
  qColorSpec background = themeDraw::shade(popup, 10);
  target.fill(background, row);
  if (!item) return;
  qColorSpec text = themeDraw::shade(popup, (item->attrib & qLItem::attrDisabled) ? -20 : -80);
  renderPopupRow(target, row, item, highlighted, popup->getFont(), text, background);
}

void qStdTheme::renderPopupRow(qBitmap& target, qRect<short> const& row, qLItem* item, bool, qFont* font,
                               qColorSpec text, qColorSpec background) {
  // A separator returns before any text or selection frame, so neither appears even if the item
  // has text or is selected.
  if (isSeparator(item)) {
    renderSeparatorLines(target, row, 0, background.percent(50), text);
    return;
  }
  if (item->isSelected()) target.frame3D(row, background, qBitmap::raised, qColorSpec(0u));
  qRect<short> inside = row;
  inside -= qInset<short>(kMargin, kMargin, kMargin, kMargin);
  renderPopupLabel(target, inside, item, font, text);
}

void qStdTheme::renderSeparatorLines(qBitmap& target, qRect<short> const& row, short top, qColorSpec upper,
                                     qColorSpec lower) {
  // Each end is drawn in by an eighth of the row: a row 80 wide starting at 0 gets lines from 10
  // to 70. The second line lies one pixel below the first, and top is counted from the row's top.
  short from = static_cast<short>(row.left() + row.width() / 8);
  short to = static_cast<short>(row.left() + row.width() - row.width() / 8);
  for (auto const& line : {std::pair<short, qColorSpec>{top, upper}, {static_cast<short>(top + 1), lower}}) {
    short y = static_cast<short>(row.top() + line.first);
    themeDraw::withSolidLine(target, line.second, [&] {
      target.setPenPos({from, y});
      target.lineTo({to, y});
    });
  }
}

void qStdTheme::renderPopupLabel(qBitmap& target, qRect<short> const& inside, qLItem* item, qFont* font,
                                 qColorSpec text) {
  themeDraw::textPen pen(target, font, text, 0u);
  short check = static_cast<short>(textWidth(font, kCheckMark));
  if (item->attrib & qLItem::attrChecked) themeDraw::textAt(target, kCheckMark, inside.getPos(), 0);
  // The label starts after the check mark's strip and ends one strip short of the right edge: with
  // 100 pixels inside and a mark 8 wide, it starts at 8 and is 84 wide.
  qRect<short> label(static_cast<short>(inside.left() + check), inside.top(),
                     static_cast<short>(inside.width() - 2 * check), inside.height());
  menuText parts = splitText(item->text);
  qRect<short> place = label;
  target.textOut(parts.label.c_str(), place, qBitmap::justLeft, false, themeDraw::kMarkers);
  if (!parts.hasShortcut) return;
  // Set back to the full label area, so that the right-justified shortcut does not depend on what
  // the first textOut left in place.
  place = label;
  target.textOut(parts.shortcut.c_str(), place, qBitmap::justRight, false, themeDraw::kMarkers);
}

// ------------------------------------------------------------ image theme

// A menu with a picture takes the picture's size; its rows lie inside the
// inset the program gave.
void qStdImgTheme::layoutPopupMenu(qPopup* popup) {
  qBitmap* image = popup->getImage();
  if (!image) {
    qStdTheme::layoutPopupMenu(popup);
    return;
  }
  if (popup->getSize() != image->getSize()) popup->setSize(image->getSize());
  // Items are sized just as in the standard theme. The inset stays untouched on this path; without
  // a picture the standard layout replaces it.
  sizePopupItems(popup, popup->getFont());
}

void qStdImgTheme::renderPopupMenu(qPopup* popup, qBitmap& target, qPoint<short> const& origin,
                                   qRect<short> const& update) {
  themeDraw::imageOrOutline(popup, target, themeDraw::boundsAt(popup, origin));
  renderPopupRows(popup, target, origin, update, themeDraw::shade(popup, 10));
}

}  // namespace qSh
