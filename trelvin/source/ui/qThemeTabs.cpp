// The standard theme's tab strip: placing the tabs and the scroll buttons,
// and drawing the strip's base line and each tab.

#include <cstring>

#include "qBitmap.h"
#include "qFont.h"
#include "qTabset.h"
#include "qTheme.h"
#include "themeDraw.h"

namespace qSh {

namespace {

constexpr short kArrowWidth = 16;
// Added to the text width as a whole, not on each side.
constexpr short kTabPadding = 12;

}  // namespace

void qStdTheme::layoutTabset(qTabset* tabset) {
  // The bottom inset matches the one pixel base line that renderTabset draws, and placeTabs takes
  // the same pixel off the height of the tabs.
  tabset->setInset({0, 0, 0, 1});
  placeTabs(tabset, 1, 0);
}

// Places the tabs from left to right in one pass, starting with the first visible one. Scroll
// buttons, when on and visible, take their widths off both ends first. With two buttons of 16, a
// strip of 200 and tabs of 80, the tabs start at 16 and 96, and the third at 176 passes the room's
// end at 184.
void qStdTheme::placeTabs(qTabset* tabset, short bottomBar, short overlap) {
  short room = tabset->getSize().width();
  short height = static_cast<short>(tabset->getSize().height() - bottomBar);
  short x = 0;
  bool arrows = tabset->isScrollEnabled();
  if (arrows) {
    qTabItem* back = tabset->getScroll(true);
    qTabItem* forward = tabset->getScroll(false);
    if (back && back->isVisible()) {
      back->setSize({back->getSize().width(), height});
      x = back->getSize().width();
    }
    if (forward && forward->isVisible()) {
      forward->setSize({forward->getSize().width(), height});
      room = static_cast<short>(room - forward->getSize().width());
      forward->setPosition({room, 0});
    }
  }
  std::vector<qTabItem*> const& tabs = tabset->getItems();
  int count = static_cast<int>(tabs.size());
  // Assumes that all fit; the loop lowers it at the first tab that does not. Without tabs it is
  // -1.
  tabset->setLastVis(count - 1);
  bool overflow = false;
  for (int i = 0; i < count; ++i) {
    qTabItem* tab = tabs[static_cast<std::size_t>(i)];
    tab->setSize({tab->getSize().width(), height});
    if (i < tabset->getFirstVis()) {
      tab->setVisible(false);
      continue;
    }
    if (overflow || x >= room) {
      // The room was measured without buttons, so it no longer holds once scrolling is on. The
      // pass stops here rather than place more tabs by it.
      if (!arrows) {
        tabset->enableScroll(true);
        return;
      }
      tab->setVisible(false);
      // Only the first tab without room sets the last visible index; later ones must not move it
      // on.
      if (!overflow) tabset->setLastVis(i - 1);
      overflow = true;
      continue;
    }
    // Shown tabs after the first overlap their left neighbour.
    if (i > tabset->getFirstVis()) x = static_cast<short>(x - overlap);
    tab->setPosition({x, 0});
    tab->setVisible(true);
    x = static_cast<short>(x + tab->getSize().width());
    if (x > room) {
      if (!arrows) {
        tabset->enableScroll(true);
        return;
      }
      // Shown cut off, but not counted as visible.
      tabset->setLastVis(i - 1);
      overflow = true;
    }
  }
}

// The strip itself takes no hits; its tabs answer for themselves in htestTabItem.
qCtl::ctlHit qStdTheme::htestTabset(qTabset*, qPoint<short> const&) { return qCtl::hitNone; }

void qStdTheme::renderTabset(qTabset* tabset, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!tabset->isVisible()) return;
  qRect<short> bounds = themeDraw::boundsAt(tabset, origin);
  target.fill(qColorSpec(0xFF000000), {bounds.left(), static_cast<short>(bounds.top() + bounds.height() - 1),
                                       bounds.width(), 1});
}

void qStdTheme::layoutTabItem(qTabItem* item) {
  item->setInset({3, 3, 3, 3});
  short width = kArrowWidth;
  if (!item->isScrollButton()) {
    qFont* font = item->getFont();
    char const* text = item->getText();
    width = static_cast<short>((font ? font->getWidth(text, static_cast<int>(std::strlen(text)), 0) : 0) + kTabPadding);
  }
  // Only the width is decided here, since the height comes from placeTabs. A text 40 wide gives a
  // tab of 52, and without a font just the padding is left.
  if (width != item->getSize().width()) item->setSize({width, item->getSize().height()});
}

qCtl::ctlHit qStdTheme::htestTabItem(qTabItem* item, qPoint<short> const& point) {
  return item->isVisible() && item->getBounds().hasPoint(point) ? qCtl::hitCtl : qCtl::hitNone;
}

void qStdTheme::renderTabItem(qTabItem* item, qBitmap& target, qPoint<short> const& origin, qRect<short> const&) {
  if (!item->isVisible()) return;
  qRect<short> bounds = themeDraw::boundsAt(item, origin);
  target.frame3D(bounds, item->getColor(), item->isSelected() ? qBitmap::sunken : qBitmap::raised, item->getColor());
  if (item->isScrollButton()) {
    qRect<short> r = bounds;
    r -= item->getInset();
    short left = r.left(), right = static_cast<short>(r.left() + r.width() - 1);
    short top = r.top(), bottom = static_cast<short>(r.top() + r.height() - 1);
    short middle = static_cast<short>(r.top() + r.height() / 2);
    // The triangle for scrolling back has its upright side on the right and its tip at the left
    // middle. The other button mirrors it.
    qPoint<short> points[3] = {{right, top}, {right, bottom}, {left, middle}};
    if (!item->scrollsBack()) points[0] = {left, top}, points[1] = {left, bottom}, points[2] = {right, middle};
    qColorSpec fill = themeDraw::shade(item, item->isSelected() ? 30 : -10);
    themeDraw::polygon(target, points, 3, themeDraw::shade(item, -60), fill);
  } else if (*item->getText()) {
    themeDraw::centredCaption(target, item, bounds, themeDraw::shade(item, -70));
  }
  if (!item->isEnabled()) target.fill(themeDraw::kDisabledOverlay, bounds);
}

}  // namespace qSh
