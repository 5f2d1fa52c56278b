// The tab strip: inserting, removing and selecting tabs, scrolling the
// strip, and the tabs' own mouse handling.

#include "qTabset.h"

#include <algorithm>

#include "qApp.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qFont.h"
#include "qTheme.h"

namespace qSh {

namespace {

// Keeps an ordered list of tab controls together with the selected position and the range of tabs
// in view. Each change to the list corrects the selected position first and then renumbers the
// tabs, because a tab reports clicks by its stored index and is stacked by it. A press only
// highlights a tab; the strip's selection moves on release, through select, which also scrolls the
// tab into view. Scrolling moves the first visible tab and lays the strip out again, and the last
// visible position read afterwards is expected to come from that layout.
constexpr short kScrollButtonPriority = 500;
constexpr short kSelectedRaise = 100;  // the selected tab is drawn over its neighbours
// Set in the control id of every inserted tab, apart from the tabId the caller chooses, which is
// kept in its own field.
constexpr unsigned long kTabIdBit = 0x80000000;

}  // namespace

// ------------------------------------------------------------ tab item

qTabItem::qTabItem(unsigned long id, qTabset* tabset, short priority, qRect<short> const& bounds,
                   char const* text, bool scrollButton, bool scrollsBack)
    : qCtl(ctTabItem, 0, id, tabset, priority, bounds, text, attrLayoutSuspended, tabset->getTheme(), nullptr,
           tabset->getColor(), tabset->getFont()),
      isScrollButton_(scrollButton),
      scrollsBack_(scrollsBack) {
  setInternalType(itTabItem);
  internalEndConstruction(0);
}

// The cast holds because the constructor accepts only a qTabset as parent.
qTabset* qTabItem::tabset() const { return static_cast<qTabset*>(getParent()); }

bool qTabItem::handleMouse(qMouseEvent const& event) {
  // Handled before the enabled check, so a tab disabled in mid-press still drops its pressed look.
  if (event.getType() == qMouseEvent::captureLost) {
    // A loss caused by this control's own release is no cancellation; the leftUp branch decides
    // the outcome.
    if (releasingCapture()) return true;
    if (isScrollButton_) {
      setSelected(false);
    } else if (selectedAtPress_ != -1) {
      int before = selectedAtPress_;
      selectedAtPress_ = -1;
      if (before != index_) setSelected(false);
      // The strip's selection never moved during the press, so this puts its look back without a
      // report. With tab 1 selected and tab 3 pressed, tab 3 loses the highlight and tab 1 is
      // selected again.
      tabset()->setSelected(before, false);
    }
    return true;
  }
  if (!isEnabled()) return false;
  // The hit test works in the parent's coordinates, hence the conversion.
  bool over = internalHitTest(toParent(event.getPosition())) == hitCtl;
  switch (event.getType()) {
    case qMouseEvent::leftDown:
      if (!over) return false;
      grabFocus();
      if (!isScrollButton_) {
        // A click on the selected tab takes the focus and is consumed, but starts no press and
        // reports nothing.
        if (isSelected()) return true;
        selectedAtPress_ = tabset()->getSelected();
      }
      setSelected(true);  // shown selected, its priority unchanged while pressed
      if (qApp::display) qApp::display->captureMouse(this);
      updateNow();
      return true;
    case qMouseEvent::mouseMove:
      if (!holdsCapture()) return false;
      // While captured, the selected state means "pressed with the pointer over it", so it is
      // redrawn only when the pointer crosses the edge.
      if (over != isSelected()) {
        setSelected(over);
        updateNow();
      }
      return true;
    case qMouseEvent::leftUp: {
      if (!holdsCapture()) return false;
      // Cleared before the capture goes, so nothing is left to restore once the button is up.
      selectedAtPress_ = -1;
      releaseOwnCapture();
      bool chosen = isSelected() && over;
      if (!chosen) {
        // Released outside: only the highlight goes, since the strip still holds its earlier
        // selection.
        setSelected(false);
        return true;
      }
      if (isScrollButton_) {
        // A scroll button springs back before the strip moves; scrolling leaves the selected tab
        // as it is.
        setSelected(false);
        tabset()->scrollTab(scrollsBack_ ? qTabset::scrollBack : qTabset::scrollForward);
      } else {
        tabset()->setSelected(index_, true);
      }
      return true;
    }
    default: return false;
  }
}

// ------------------------------------------------------------ tab set

qTabset::qTabset(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                 unsigned long attributes, qTheme* theme)
    : qCtl(ctTabset, 0, id, parent, priority, bounds, nullptr, attributes | attrLayoutSuspended, theme, nullptr,
           qColorSpec(0u), nullptr) {
  setInternalType(itTabset);
  internalEndConstruction(attributes);
}

qTabset::qTabset(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                 unsigned long attributes, qColorSpec color, qFont* font)
    : qCtl(ctTabset, 0, id, parent, priority, bounds, nullptr, attributes | attrLayoutSuspended, stdTheme, nullptr,
           color, font) {
  setInternalType(itTabset);
  internalEndConstruction(attributes);
}

qTabItem* qTabset::tabAt(int pos) const {
  // Gives null for any position outside the strip, including the -1 that stands for no selection,
  // and the other methods rely on that.
  return pos >= 0 && pos < getTabCount() ? tabs_[static_cast<std::size_t>(pos)] : nullptr;
}

// Must run after tabs_ and selectedTab_ are both up to date. With three tabs and the middle one
// selected, the priorities become 0, 101 and 2.
void qTabset::renumber() {
  for (int i = 0; i < getTabCount(); ++i) {
    qTabItem* tab = tabs_[static_cast<std::size_t>(i)];
    tab->index_ = i;
    tab->setPriority(static_cast<short>(i + (i == selectedTab_ ? kSelectedRaise : 0)));
  }
}

void qTabset::relayout() {
  internalCalcLayout();
  setDirty();
}

int qTabset::insertTab(int pos, unsigned long tabId, char const* text, void* data) {
  int count = getTabCount();
  // A position out of range appends, so the return value can differ from the argument.
  if (pos < 0 || pos > count) pos = count;
  ++tabCounter_;
  // The counter only goes up, so a removed tab's control id is not handed out again at the next
  // insertion. The width of 10 is just a start for the layout.
  auto* tab = new qTabItem(tabCounter_ | kTabIdBit, this, 0, {0, 0, 10, getSize().height()}, text, false, false);
  tab->tabId_ = static_cast<uint32_t>(tabId);
  tab->data_ = data;
  tabs_.insert(tabs_.begin() + pos, tab);
  // The selection keeps naming the tab that was selected.
  if (selectedTab_ >= pos) ++selectedTab_;
  // With tab 2 selected, an insertion at 1 has made the selection 3 by now, so the raise goes to
  // the right tab.
  renumber();
  relayout();
  // The first tab of a strip without a selection is selected silently.
  if (selectedTab_ < 0) select(pos, false);
  return pos;
}

void qTabset::removeTab(int pos) {
  qTabItem* tab = tabAt(pos);
  if (!tab) return;
  bool wasSelected = pos == selectedTab_;
  // Taken out of the list before the delete, so internalForgetCtl finds no such tab if the
  // deletion calls it, and the selection is corrected only once.
  tabs_.erase(tabs_.begin() + pos);
  delete tab;
  if (selectedTab_ > pos) --selectedTab_;
  if (wasSelected) selectedTab_ = -1;
  // The inner max keeps the upper bound at 0 for an empty strip, as clamp needs bounds in order.
  firstVis_ = std::clamp(firstVis_, 0, std::max(0, getTabCount() - 1));
  renumber();
  setAttribBits(attrLayoutPending, true);
  relayout();
  // The tab that moved into the gap is selected, or the first one if the last was removed: of four
  // tabs, removing 1 selects the new 1, removing 3 selects 0.
  if (wasSelected && !tabs_.empty()) select(pos < getTabCount() ? pos : 0, true);
}

void qTabset::internalForgetCtl(qCtl* ctl) {
  qCtl::internalForgetCtl(ctl);
  // The strip must not keep a pointer to a deleted button; enableScroll makes a new one when it
  // finds null.
  if (ctl == backButton_) backButton_ = nullptr;
  if (ctl == forwardButton_) forwardButton_ = nullptr;
  auto found = std::find(tabs_.begin(), tabs_.end(), ctl);
  if (found == tabs_.end()) return;
  // A tab deleted by the program leaves the strip as removeTab would.
  int pos = static_cast<int>(found - tabs_.begin());
  tabs_.erase(found);
  // No other tab is selected here, so losing the selected tab leaves -1, and the layout is only
  // marked as pending.
  if (selectedTab_ > pos) --selectedTab_;
  else if (selectedTab_ == pos) selectedTab_ = -1;
  renumber();
  setAttribBits(attrLayoutPending, true);
  setDirty();
}

void qTabset::setTabText(int pos, char const* text) {
  qTabItem* tab = tabAt(pos);
  if (!tab) return;
  tab->setText(text);
  // The tab's own layout comes first, so the strip's pass meets the tab as it is with its new
  // text.
  tab->internalCalcLayout();
  relayout();
}

char const* qTabset::getTabText(int pos) const {
  qTabItem* tab = tabAt(pos);
  return tab ? tab->getText() : nullptr;
}

void qTabset::setTabId(int pos, unsigned long tabId) {
  if (qTabItem* tab = tabAt(pos)) tab->tabId_ = static_cast<uint32_t>(tabId);
}

unsigned long qTabset::getTabId(int pos) const {
  qTabItem* tab = tabAt(pos);
  // A result of 0 can mean either a missing tab or a tab whose id is 0.
  return tab ? tab->tabId_ : 0;
}

void qTabset::setTabData(int pos, void* data) {
  if (qTabItem* tab = tabAt(pos)) tab->data_ = data;
}

void* qTabset::getTabData(int pos) const {
  qTabItem* tab = tabAt(pos);
  return tab ? tab->data_ : nullptr;
}

bool qTabset::isItemEnabled(int pos) const {
  qTabItem* tab = tabAt(pos);
  return tab && tab->isEnabled();
}

void qTabset::enableItem(int pos, bool enable) {
  qTabItem* tab = tabAt(pos);
  if (!tab) return;
  tab->setEnabled(enable);
  // Only disabling the selected tab moves the selection. The search goes right and wraps: from 2
  // of four tabs it tries 3, 0 and 1. If none is enabled, the selection stays.
  if (enable || pos != selectedTab_) return;
  int count = getTabCount();
  for (int step = 1; step < count; ++step) {
    int next = (pos + step) % count;
    if (tabs_[static_cast<std::size_t>(next)]->isEnabled()) {
      select(next, true);
      return;
    }
  }
}

// Disabling the whole strip keeps its selection: it is enabled again as it was.
void qTabset::setEnabled(bool enabled) {
  qCtl::setEnabled(enabled);
  // Set on the tabs directly, as enableItem would move the selection.
  for (qTabItem* tab : tabs_) tab->setEnabled(enabled);
  for (qTabItem* button : {backButton_, forwardButton_})
    if (button) button->setEnabled(enabled);
}

void qTabset::setTheme(qTheme* theme) {
  for (qTabItem* tab : tabs_) tab->setTheme(theme);
  qCtl::setTheme(theme);
  relayout();
}

void qTabset::setSelected(int pos, bool notify) { select(pos, notify); }

void qTabset::select(int pos, bool notify) {
  // A pos of -1 is allowed and clears the selection.
  if (pos < -1 || pos >= getTabCount()) return;
  if (qTabItem* old = tabAt(selectedTab_)) {
    // Moving from tab 1 to tab 3 drops the first from priority 101 to 1 and lifts the other from 3
    // to 103.
    old->qCtl::setSelected(false);
    old->setPriority(static_cast<short>(selectedTab_));
  }
  selectedTab_ = pos;
  if (qTabItem* tab = tabAt(pos)) {
    tab->qCtl::setSelected(true);
    tab->setPriority(static_cast<short>(pos + kSelectedRaise));
    // The layout tells how far the strip shows only once it may run.
    if (!(getAttrib() & attrLayoutSuspended)) {
      // Each step lays the strip out again and so may change lastVis_; guard caps the loop at one
      // step per tab.
      for (int guard = getTabCount(); guard > 0 && lastVis_ < pos && scrollTab(scrollForward); --guard) {}
      for (int guard = getTabCount(); guard > 0 && firstVis_ > pos && scrollTab(scrollBack); --guard) {}
    }
  }
  setDirty();
  // Reported last, so a handler already sees the new selection and scroll position. Selecting the
  // same tab again reports too.
  if (notify) report(evSelectionChanged);
}

void qTabset::showScrollButtons() {
  bool changed = false;
  auto show = [&](qTabItem* button, bool visible) {
    // Unchanged buttons are skipped, so the extra layout below runs only when a button really came
    // or went.
    if (!button || button->isVisible() == visible) return;
    button->setVisible(visible);
    changed = true;
  };
  // With five tabs and 1 to 3 in view, both buttons show.
  show(backButton_, firstVis_ > 0);
  show(forwardButton_, lastVis_ < getTabCount() - 1);
  // A button that came or went changes the room the tabs have.
  if (changed) relayout();
}

void qTabset::enableScroll(bool on) {
  scrollEnabled_ = on;
  if (on) {
    short height = getSize().height();
    // Buttons are made on first use and afterwards only hidden. Priority 500 puts them above the
    // tabs' own numbers, even a raised tab's as long as its position is below 400.
    if (!backButton_) backButton_ = new qTabItem(backButtonId, this, kScrollButtonPriority, {0, 0, 10, height}, "", true, true);
    if (!forwardButton_)
      forwardButton_ = new qTabItem(forwardButtonId, this, kScrollButtonPriority, {0, 0, 10, height}, "", true, false);
    backButton_->setVisible(firstVis_ > 0);
    relayout();
    // Needs the layout just before it, since the forward button depends on lastVis_.
    showScrollButtons();
  } else {
    for (qTabItem* button : {backButton_, forwardButton_})
      if (button) button->setVisible(false);
  }
  setDirty();
}

// Moves the view by one tab and returns false when it cannot move, which also ends the loops in
// select.
bool qTabset::scrollTab(tabScrollDir direction) {
  if (direction == scrollBack) {
    if (firstVis_ <= 0) return false;
    --firstVis_;
  } else {
    if (lastVis_ >= getTabCount() - 1 || firstVis_ >= getTabCount() - 1) return false;
    ++firstVis_;
  }
  relayout();
  if (scrollEnabled_) showScrollButtons();
  setDirty();
  return true;
}

}  // namespace qSh
