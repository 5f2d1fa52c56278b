// The list engine: items, selection, the visible range, notifications,
// the mouse in its three ways (a list box, a list that paints a multiple
// selection, a drop-down that tracks the pointer), the keys with type-ahead
// search, auto-scrolling and the cached picture; and the list box.

#include "qList.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "qApp.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qPopup.h"
#include "qSlider.h"
#include "qTheme.h"
#include "qTimer.h"

namespace qSh {

// Scrolls the list by one item every 200 ms while the pointer is held above
// or below it; when painting, the items that come into view take the
// anchor's selection state.
class qListScrollTimer : public qTimer {
 public:
  static constexpr uint32_t kPeriod = 200;
  // The timer keeps a plain pointer to its list, so the list has to cancel it before going away;
  // the destructor does so through stopAutoScroll.
  qListScrollTimer(qList* list, int direction, int painting)
      : qTimer(kPeriod, true, nullptr), list_(list), direction_(direction), painting_(painting) {}
  void timerPopped(uint32_t) override { list_->autoScrollStep(direction_, painting_); }
  // startAutoScroll compares this and painting() with what it is asked for, to tell whether the
  // running timer already does the job.
  int direction() const { return direction_; }
  int painting() const { return painting_; }

 private:
  qList* list_;
  // The direction is -1 for up and 1 for down, used directly as the row delta of scrollList;
  // painting_ holds one of the painting values below.
  int direction_, painting_;
};

namespace {

// The constructors add this bit to what they hand to the base class, and qListCtl passes the
// caller's own attributes to internalEndConstruction as its last step.
constexpr unsigned long kSuspended = qCtl::attrLayoutSuspended;
// How auto-scrolling treats rows that come into view: leave their selection alone, switch it on,
// or switch it off.
enum painting : int { paintNone = 0, paintSelect = 1, paintDeselect = 2 };

// Menus and drop-down lists share the popup code but part ways in mouse tracking, arrow keys and
// row drawing. paintItems also relies on this test before it casts the list to qPopup.
bool isPopupMenu(qCtl const* ctl) { return ctl->getCtlType() == qCtl::ctPopup || ctl->getCtlType() == qCtl::ctPopup2; }

// In popup mode the layer parent is the display, not the parent passed in; that parent is still
// kept in owner_ and receives the notifications.
qCompLayer* layerParent(qCompLayer* parent, unsigned long attributes) {
  return (attributes & qList::attrPopupMode) ? qApp::display : parent;
}

// The static_cast is valid only for layers of these two types, so every other layer, and null,
// gives null.
qCtl* asControl(qCompLayer* layer) {
  bool control = layer && (layer->getType() == qLayer::ltControl || layer->getType() == qLayer::ltDialog);
  return control ? static_cast<qCtl*>(layer) : nullptr;
}

// Which mouse button an event is about: 1 left, 2 right, 4 middle.
int buttonOf(qMouseEvent::mouseEvType type) {
  switch (type) {
    case qMouseEvent::leftDown: case qMouseEvent::leftUp: return 1;
    case qMouseEvent::rightDown: case qMouseEvent::rightUp: return 2;
    case qMouseEvent::middleDown: case qMouseEvent::middleUp: return 4;
    default: return 0;
  }
}

bool isDown(qMouseEvent::mouseEvType type) {
  return type == qMouseEvent::leftDown || type == qMouseEvent::rightDown || type == qMouseEvent::middleDown;
}
bool isUp(qMouseEvent::mouseEvType type) {
  return type == qMouseEvent::leftUp || type == qMouseEvent::rightUp || type == qMouseEvent::middleUp;
}

// The held buttons as the 1/2/4 bits of buttonOf.
int heldButtons(qMouseEvent const& event) {
  // The bits add up: left and right held together give 3. handleMousePopups tests this value
  // against a single buttonOf bit.
  int held = 0;
  if (event.getButtonState() & qEvent::mbLeft) held |= 1;
  if (event.getButtonState() & qEvent::mbRight) held |= 2;
  if (event.getButtonState() & qEvent::mbMiddle) held |= 4;
  return held;
}

// The character a type-ahead key stands for: letters lower-case, digits
// as they are; 0 for other keys.
char typedChar(qKbdEvent::qVirtkey key) {
  // Counts on the letter keys, and the digit keys below, having consecutive codes: vkA + 2 gives
  // 'c'.
  if (key >= qKbdEvent::vkA && key < qKbdEvent::vkA + 26) return static_cast<char>('a' + (key - qKbdEvent::vkA));
  if (key >= qKbdEvent::vk0 && key < qKbdEvent::vk0 + 10) return static_cast<char>('0' + (key - qKbdEvent::vk0));
  return 0;
}

// Whether a comes before b when letter case is ignored.
bool beforeIgnoringCase(std::string const& a, std::string const& b) {
  // Compares up to the shorter length, then lets the shorter text come first: "List" is before
  // "listing", while "List" and "LIST" are neither before the other. The casts to unsigned char
  // are needed because tolower is undefined for negative values other than EOF.
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// With prefix set only as many characters as text has are compared, so "li" finds "List" when case
// is ignored, and an empty text matches every item.
bool textMatches(std::string const& itemText, char const* text, bool prefix, bool caseSensitive) {
  if (prefix) {
    std::size_t n = std::strlen(text);
    return caseSensitive ? std::strncmp(itemText.c_str(), text, n) == 0 : strncasecmp(itemText.c_str(), text, n) == 0;
  }
  return caseSensitive ? itemText == text : strcasecmp(itemText.c_str(), text) == 0;
}

}  // namespace

// ------------------------------------------------------------ construction

qList::qList(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
             qRect<short> const& bounds, unsigned long attributes, qTheme* theme, qColorSpec color, qFont* font)
    : qCtl(kind, state, id, layerParent(parent, attributes),
           (attributes & attrPopupMode) ? kPopupPriority : priority, bounds, "",
           attributes | attrTakesFocus | kSuspended, theme, nullptr, color, font),
      owner_(parent ? static_cast<qLayer*>(parent) : qApp::display),
      lastEnabled_(isEnabled()) {
  setInternalType(itList);
  // A popup-mode list lives on the display, so its owner may be deleted
  // without it.
  if (qCtl* owner = asControl(parent)) ownerWatch_ = std::make_unique<deathWatch>(owner);
}

// Takes the parent as an argument because the qListCtl constructor needs it while the base class
// is still being built; a parent that is no control gives colour 0.
qColorSpec qList::parentColor(qCompLayer* parent) {
  qCtl* ctl = asControl(parent);
  return ctl ? ctl->getColor() : qColorSpec(0u);
}

qFont* qList::parentFont(qCompLayer* parent) {
  qCtl* ctl = asControl(parent);
  return ctl ? ctl->getFont() : nullptr;
}

// Null once the watched owner has died, so callers must test the result. An owner that is no
// control has no watch, and its pointer is returned as it is.
qLayer* qList::getOwner() const { return ownerWatch_ && ownerWatch_->dead() ? nullptr : owner_; }

// The timer goes first because it would otherwise call into a deleted list. The items themselves
// are deleted by the destructor of the item sequence.
qList::~qList() {
  stopAutoScroll();
  dropPicture();
  if ((getAttrib() & attrPopupMode) && qApp::display) qApp::display->killModalDialog(this);
}

// The scroll bar is a child of the list, so scroll_ has to be cleared when the bar is forgotten;
// mouse forwarding and layoutScrollBar test it for null.
void qList::internalForgetCtl(qCtl* ctl) {
  qCtl::internalForgetCtl(ctl);
  if (ctl == scroll_) scroll_ = nullptr;
}

// ------------------------------------------------------------ items

int qList::insert(unsigned long id, char const* text, void* data, int pos) {
  // Returns the position the item really got, which may differ from the one asked for: a sorted
  // list ignores pos, and other values are brought into range below.
  dropPicture();
  auto* item = new qLItem;
  item->id = id;
  item->text = text ? text : "";
  item->data = data;
  // The row height is asked of the theme once, with the first item inserted while there is a
  // theme; later items reuse it. A result of 0 is asked for again at the next insertion.
  if (getTheme() && itemHeight_ == 0) itemHeight_ = getTheme()->calcListItemHeight(this, item);
  item->size = {0, itemHeight_};
  int count = items_.size();
  if (getAttrib() & attrSorted) {
    // The predicate holds for items whose text sorts strictly before the new one, letter case
    // ignored.
    pos = items_.firstNotBefore([&](qLItem const& other) { return beforeIgnoringCase(other.text, item->text); });
  } else if (pos == -1 || pos > count) {
    pos = count;
  } else if (pos < 0) {
    // Other negative positions count from the end, -1 being the end itself: with 5 items, -2 gives
    // 4, just before the last item, and anything below -6 becomes 0.
    pos = std::max(0, pos + count + 1);
  }
  // From here on the sequence owns the item and deletes it, unless removeItem takes it out first.
  items_.insert(pos, item);
  // The selected, focus and clicked items keep their identity.
  for (int* index : {&selected_, &focusItem_, &clicked_})
    if (*index >= pos && *index < count) ++*index;
  internalListChanged();
  return pos;
}

// A negative position counts from the end, so -1 removes the last item; a position still out of
// range after that does nothing.
void qList::removeItem(int pos) {
  int count = items_.size();
  if (pos < 0) pos += count;
  if (pos < 0 || pos >= count) return;
  dropPicture();
  // take only unlinks the item and hands it back, so it has to be deleted here.
  delete items_.take(pos);
  // An index on the removed item becomes -1, one behind it moves up: removing item 2 turns a
  // selected_ of 5 into 4.
  for (int* index : {&selected_, &focusItem_, &clicked_}) {
    if (*index == pos)
      *index = -1;
    else if (*index > pos)
      --*index;
  }
  // Pulls the first visible row back if the shorter list would leave room for a whole row.
  // scrollList returns early when that row stays the same, so the change has to be announced
  // separately below.
  scrollList(0);
  internalListChanged();
}

// Null for any position outside the list. Many callers pass selected_ or focusItem_ straight in
// and depend on -1 giving null.
qLItem* qList::getItem(int pos) const { return pos >= 0 && pos < items_.size() ? items_.at(pos) : nullptr; }

// The answer 0 means no item, so an item whose own id is 0 can't be told from none.
unsigned long qList::idAtPosition(int pos) const {
  qLItem* item = getItem(pos);
  return item ? item->id : 0;
}

char const* qList::getItemText(unsigned long id) const {
  // A start of -1 searches from the top, so with duplicate ids the first item counts. The returned
  // text belongs to the item and lasts no longer than the item or its present text.
  qLItem* item = getItem(itemPosition(id, -1));
  return item ? item->text.c_str() : nullptr;
}

void* qList::getItemData(unsigned long id) const {
  qLItem* item = getItem(itemPosition(id, -1));
  return item ? item->data : nullptr;
}

void qList::setItemText(unsigned long id, char const* text) {
  int pos = itemPosition(id, -1);
  qLItem* item = getItem(pos);
  if (!item) return;
  item->text = text ? text : "";
  item->size.setWidth(0);
  item->attrib |= qLItem::attrRedraw;
  // A change outside the visible range needs no redraw now: scrolling to the item goes through
  // internalListChanged, which draws the whole picture anew.
  if (pos >= firstVis_ && pos <= lastVis_) internalListChanged();
}

void qList::setItemData(unsigned long id, void* data) {
  int pos = itemPosition(id, -1);
  qLItem* item = getItem(pos);
  if (!item) return;
  item->data = data;
  item->size.setWidth(0);
  if (pos >= firstVis_ && pos <= lastVis_) internalListChanged();
}

// Starts behind start and wraps around, so start itself is tested after the items that follow it
// and those before it. With 5 items and start 2 the first pass tests 3 and 4, the second 0 to 4. A
// start outside the list begins at 0; the result is -1 when nothing matches.
int qList::itemPosition(char const* text, int start, bool prefix, bool caseSensitive) const {
  if (!text) return -1;
  int count = items_.size();
  int begin = start < 0 || start >= count ? 0 : start + 1;
  for (int pass = 0, from = begin; pass < 2; ++pass, from = 0)
    for (int pos = from; pos < count; ++pos)
      if (textMatches(items_.at(pos)->text, text, prefix, caseSensitive)) return pos;
  return -1;
}

// The same wrapping search as for texts; the id functions here pass -1 as start and so get the
// first item with that id.
int qList::itemPosition(unsigned long id, int start) const {
  int count = items_.size();
  int begin = start < 0 || start >= count ? 0 : start + 1;
  for (int pass = 0, from = begin; pass < 2; ++pass, from = 0)
    for (int pos = from; pos < count; ++pos)
      if (items_.at(pos)->id == id) return pos;
  return -1;
}

// An unknown id counts as not enabled.
bool qList::isItemEnabled(unsigned long id) const {
  qLItem* item = getItem(itemPosition(id, -1));
  return item && !(item->attrib & qLItem::attrDisabled);
}

void qList::enableItem(unsigned long id, bool enable) {
  int pos = itemPosition(id, -1);
  if (pos < 0) return;
  if (enable)
    clearItemAttrib(pos, qLItem::attrDisabled);
  else
    setItemAttrib(pos, qLItem::attrDisabled);
}

void qList::setItemAttrib(int pos, uint16_t bits) {
  qLItem* item = getItem(pos);
  if (!item) return;
  // The redraw bit goes with every change of attributes: the cached picture stays, and paintItems
  // then draws just the flagged rows into it.
  item->attrib = static_cast<uint16_t>(item->attrib | bits | qLItem::attrRedraw);
  item->size.setWidth(0);
  setDirty();
}

void qList::clearItemAttrib(int pos, uint16_t bits) {
  qLItem* item = getItem(pos);
  if (!item) return;
  item->attrib = static_cast<uint16_t>((item->attrib & ~bits) | qLItem::attrRedraw);
  item->size.setWidth(0);
  setDirty();
}

// Visits the items in order until the visitor answers false, and returns its last answer; an empty
// list gives true. The size is read again in each round, so items appended during the visit are
// reached too.
bool qList::iterateItems(qListIterator& iterator, void* userData) {
  bool answer = true;
  iterating_ = true;
  for (int pos = 0; pos < items_.size() && answer; ++pos) answer = iterator.visitItem(items_.at(pos), userData);
  iterating_ = false;
  return answer;
}

bool qList::calcItemSize(qLItem*, qSize<short>&) { return false; }

// ------------------------------------------------------------ selection and view

bool qList::pickable(int pos) const {
  // False for -1 as well, so results of itemAt can be passed in without a test of their own.
  qLItem* item = getItem(pos);
  return item && item->isPickable();
}

void qList::selectItem(unsigned long id) {
  int pos = itemPosition(id, -1);
  if (pos >= 0) selectItemAtPos(pos, select, false, true);
}

// Works on any item of a multiple selection, and clears selected_ only if it names this very item.
void qList::deSelectItem(unsigned long id) {
  int pos = itemPosition(id, -1);
  qLItem* item = getItem(pos);
  if (!item) return;
  item->attrib = static_cast<uint16_t>((item->attrib & ~qLItem::attrSelected) | qLItem::attrRedraw);
  if (selected_ == pos) selected_ = -1;
  setDirty();
}

bool qList::isSelected(unsigned long id) const {
  qLItem* item = getItem(itemPosition(id, -1));
  return item && item->isSelected();
}

// The one place where the mouse, the keys and selectItem change an item's selection. Only select
// moves selected_ to pos; toggle leaves it alone, and deselect clears it if it was pos. With
// select, a pos of -1 empties the selection of a single-selection list.
void qList::selectItemAtPos(int pos, selMode mode, bool notifyOwner, bool makeVisible) {
  bool single = !(getAttrib() & attrMultiple);
  if (mode == select && single && pos != selected_) {
    if (qLItem* previous = getItem(selected_))
      previous->attrib = static_cast<uint16_t>((previous->attrib & ~qLItem::attrSelected) | qLItem::attrRedraw);
    // makeVisible has an effect only in this branch: with a multiple selection, or for the item
    // already selected, nothing is scrolled here.
    if (makeVisible && getItem(pos)) forceItemVisible(pos);
    setDirty();
  }
  if (mode == select) {
    // selected_ must be set before setFocusItem is called. In popup mode that method selects its
    // item whenever it differs from selected_, so the other order would make the two call each
    // other without end.
    selected_ = pos;
    if (single && pos != -1) setFocusItem(pos, false, false);
  }
  if (qLItem* item = getItem(pos)) {
    switch (mode) {
      case deselect:
        item->attrib &= static_cast<uint16_t>(~qLItem::attrSelected);
        if (selected_ == pos) selected_ = -1;
        break;
      case select: item->attrib |= qLItem::attrSelected; break;
      case toggle: item->attrib ^= qLItem::attrSelected; break;
    }
    item->attrib |= qLItem::attrRedraw;
    if (pos >= firstVis_ && pos <= lastVis_) setDirty();
  }
  // The owner's handler may delete the list, so the notification comes last and nothing touches a
  // member after it.
  if (notifyOwner) notify(evSelChanged);
}

unsigned long qList::getSelected() const { return idAtPosition(selected_); }
unsigned long qList::getClicked() const { return idAtPosition(clicked_); }

int qList::clientHeight() const {
  qInset<short> inset = getInset();
  return getSize().height() - inset.top() - inset.bottom();
}

// The area of the rows in the parent's coordinates, the same ones handleMouse converts the pointer
// to, so itemAt can compare the two directly.
qRect<short> qList::clientArea() const {
  qRect<short> area = getBounds();
  area -= getInset();
  return area;
}

// Finds the last row that shows at least in part. With a height of 50 and rows of 20 the sums are
// 20, 40 and 60, so lastVis_ is firstVis_ + 2 and lastPartial_ is true.
void qList::calcVisItems() {
  int height = clientHeight(), sum = 0, count = items_.size();
  // With no rows to show, the last stays one before the first, so that loops over the range run
  // zero times and the count of rows comes out as 0.
  lastVis_ = firstVis_ - 1;
  for (int pos = firstVis_; pos < count && sum < height; ++pos) {
    sum += items_.at(pos)->size.height();
    lastVis_ = pos;
  }
  lastPartial_ = sum > height;
}

int qList::setFirstVis(int pos) {
  // The last page is shown full: the first item may go no further down
  // than the items at the end that fit wholly fill the client area.
  int height = clientHeight(), sum = 0, limit = items_.size();
  while (limit > 0 && sum + items_.at(limit - 1)->size.height() <= height) sum += items_.at(--limit)->size.height();
  // With 10 items of height 20 in a height of 50, two rows fit wholly and limit is 8, so asking
  // for 9 gives 8. The position actually reached is returned.
  pos = std::clamp(pos, 0, limit);
  if (pos != firstVis_) {
    firstVis_ = pos;
    calcVisItems();
    internalListChanged();
  }
  return firstVis_;
}

void qList::forceItemVisible(int pos) {
  // The visible range is worked out afresh because the sizes or the items may have changed since
  // it was last computed.
  calcVisItems();
  if (pos < firstVis_)
    scrollList(pos - firstVis_);
  else if (pos > lastVis_ || (pos == lastVis_ && lastPartial_ && pos != items_.size() - 1))
    scrollList(pos - lastVis_ + 1);
}

// Moves the first visible row by delta, then back up while whole rows would fit into the empty
// space at the end. With 10 rows of 20 in a height of 60, a delta of 9 from the top gives target
// 9, and the loop takes it back to 7, where the page is full.
void qList::scrollList(int delta) {
  int count = items_.size(), height = clientHeight();
  int target = std::max(0, firstVis_ + delta);
  int filled = 0;
  for (int pos = target; pos < count && filled < height; ++pos) filled += items_.at(pos)->size.height();
  // A target beyond the end skips this loop, as there may be no item just before it to read. Rows
  // of height 0 stop it, since they fill no space and would carry the target up to the top.
  while (target > 0 && target <= count && height - filled >= items_.at(target - 1)->size.height() &&
         items_.at(target - 1)->size.height() > 0) {
    --target;
    filled += items_.at(target)->size.height();
  }
  // Keeps the first row on an existing item; for an empty list it becomes 0.
  target = std::min(target, std::max(0, count - 1));
  // Nothing is redrawn when the row stays the same, so a caller that changed the list in another
  // way has to call internalListChanged itself.
  if (target == firstVis_) return;
  firstVis_ = target;
  calcVisItems();
  internalListChanged();
}

// The item that loses the focus and the one that gets it are both flagged for redraw; otherwise
// the old focus mark would stay in the cached picture.
void qList::setFocusItem(int pos, bool notifyOwner, bool makeVisible) {
  for (int index : {focusItem_, pos})
    if (qLItem* item = getItem(index)) item->attrib |= qLItem::attrRedraw;
  focusItem_ = pos;
  if (makeVisible && getItem(pos)) forceItemVisible(pos);
  setDirty();
  // A drop-down selects what has the focus (selecting moves the focus in
  // turn, hence only when it is another item).
  if ((getAttrib() & attrPopupMode) && pos != selected_) selectItemAtPos(pos, select, notifyOwner, makeVisible);
}

// Looks for a pickable item below from, and only if there is none goes back upwards, starting with
// from itself. If just items 3 and 4 behind a focus on 2 are disabled, the search comes back to 2
// and the answer is false, nothing having moved.
bool qList::nextFocusItem(int from) {
  int count = items_.size(), found = -1;
  for (int pos = from + 1; pos < count && found < 0; ++pos)
    if (pickable(pos)) found = pos;
  for (int pos = std::min(from, count - 1); pos >= 0 && found < 0; --pos)
    if (pickable(pos)) found = pos;
  if (found < 0 || found == focusItem_) return false;
  setFocusItem(found, true, true);
  return true;
}

// The mirror image of nextFocusItem: upwards from the item before from, then downwards from from
// itself. A from equal to the number of items starts at the last one.
bool qList::prevFocusItem(int from) {
  int count = items_.size(), found = -1;
  for (int pos = std::min(from - 1, count - 1); pos >= 0 && found < 0; --pos)
    if (pickable(pos)) found = pos;
  for (int pos = std::max(from, 0); pos < count && found < 0; ++pos)
    if (pickable(pos)) found = pos;
  if (found < 0 || found == focusItem_) return false;
  setFocusItem(found, true, true);
  return true;
}

// handleMouseMulti calls this before the press toggles its item, so the saved bits hold the
// selection as it was before the gesture.
void qList::saveSelected() {
  for (int pos = 0; pos < items_.size(); ++pos) {
    qLItem* item = items_.at(pos);
    item->attrib = static_cast<uint16_t>((item->attrib & ~qLItem::attrSavedSelection) |
                                         (item->isSelected() ? qLItem::attrSavedSelection : 0));
  }
}

// The common path for changes that can alter the layout or many rows. Without a picture the next
// internalUpdate draws everything, and the pending bit makes it run layoutNow first.
void qList::internalListChanged() {
  dropPicture();
  setAttribBits(attrLayoutPending, true);
  calcVisItems();
  setDirty();
}

void qList::dropPicture() {
  // The picture is reference counted, so it is released, not deleted; the null pointer tells
  // internalUpdate to build a new one.
  if (picture_) picture_->release();
  picture_ = nullptr;
}

// ------------------------------------------------------------ notifications

bool qList::notify(int code) {
  // The owner may delete the list while handling the event, so the watch lives on the stack. An
  // answer of false means the list is gone, and the caller must return without touching a member.
  // While notifying_ is set, captureLost events are not taken as the end of a gesture.
  deathWatch watch(this);
  notifying_ = true;
  handleCtlEvent(this, code);
  if (watch.dead()) return false;
  notifying_ = false;
  return true;
}

bool qList::handleCtlEvent(qCtl* ctl, int code) {
  if (ctl == this) {
    // These codes end the use of a popup, which hides before its owner hears of them; the owner's
    // handler thus runs with the list already out of the way.
    bool ends = code == evSelDone || code == evCancelled || code == evActivated || code == evFocusLost;
    if ((getAttrib() & attrPopupMode) && ends) {
      deathWatch watch(this);
      setVisible(false);
      // Hiding may have led to the list's deletion, so getOwner must not be called before this
      // test.
      if (watch.dead()) return true;
    }
    qLayer* owner = getOwner();
    return owner && owner->handleCtlEvent(this, code);
  }
  if (ctl && ctl == scroll_) {
    switch (code) {
      case qSlider::evStepUp: case qSlider::evPageUp: case qSlider::evStepDown: case qSlider::evPageDown:
      case qSlider::evDragged:
        // The value of the bar is the index of the first visible row. The inner max keeps the
        // upper bound at 0 for an empty list, as std::clamp needs a lower bound no greater than
        // the upper one.
        firstVis_ = std::clamp(scroll_->getValue(), 0, std::max(0, items_.size() - 1));
        internalListChanged();
        return true;
      default:
        return true;
    }
  }
  return qCtl::handleCtlEvent(ctl, code);
}

// ------------------------------------------------------------ visibility and focus

void qList::setVisible(bool visible) {
  if (!visible && qApp::display) {
    // Hiding gives back the pointer and the keyboard first. The quiet release keeps the
    // captureLost event from being read as a cancel or as the end of a selection.
    if (holdsCapture()) releaseCaptureQuietly();
    if (holdsKbdFocus()) qApp::display->releaseKbd();
  }
  qCtl::setVisible(visible);
  if (!(getAttrib() & attrPopupMode) || !qApp::display) return;
  if (visible)
    qApp::display->setModalDialog(this);
  else
    qApp::display->killModalDialog(this);
}

void qList::setSize(qSize<short> const& size) {
  qCtl::setSize(size);
  internalListChanged();
}

void qList::grabFocus() {
  if (!(getAttrib() & attrPopupMode)) {
    qCtl::grabFocus();
    return;
  }
  if (qApp::display) qApp::display->captureMouse(this);
  // Tracking starts anew: the next mouse event records which buttons are held, and no press has
  // yet happened inside the list.
  buttonsRecorded_ = pressedInside_ = false;
  // The cast gives null both for a dead owner and for one that is no control; the list then takes
  // the keyboard focus itself.
  auto* owner = dynamic_cast<qCtl*>(getOwner());
  if (owner && owner->getCtlType() == ctCombo) {
    internalSetFocus(true);  // the combo keeps the display's keyboard focus
    return;
  }
  if (qApp::display && !holdsKbdFocus()) qApp::display->setKbdFocus(this);
  internalSetFocus(true);
}

void qList::internalSetFocus(bool focus) {
  if (!(getAttrib() & attrMultiple))
    if (qLItem* item = getItem(selected_)) item->attrib |= qLItem::attrRedraw;
  // The dotted focus mark may lie on any row, or on the empty row of an
  // empty list: a change of focus draws the list afresh, so that no mark
  // outlives the focus.
  if (bool(getAttrib() & attrFocused) != focus) dropPicture();
  setAttribBits(attrFocused, focus);
  // Letters typed before the focus changed must not become part of a later type-ahead search.
  typedCount_ = 0;
  setDirty();
}

void qList::setTheme(qTheme* theme) {
  qCtl::setTheme(theme);
  internalListChanged();
}

void qList::setFont(qFont* font) {
  qCtl::setFont(font);
  internalListChanged();
}

// Gives up the capture without the captureLost handlers taking it for a loss to someone else: they
// return at once while notifying_ is set. The old value is put back because this may run inside a
// notification.
void qList::releaseCaptureQuietly() {
  bool was = notifying_;
  notifying_ = true;
  releaseOwnCapture();
  notifying_ = was;
}

// ------------------------------------------------------------ mouse

int qList::itemAt(qPoint<short> const& point) const {
  // Adds up row heights from the first visible item. With the area's top at 10 and rows of 20, a
  // pointer at y 35 lies past 30 but before 50, so it is on the second row. Outside the area or
  // below the last row the answer is -1.
  qRect<short> client = clientArea();
  if (!client.hasPoint(point)) return -1;
  int y = client.top();
  for (int pos = firstVis_; pos < items_.size() && y < client.bottom(); ++pos) {
    y += items_.at(pos)->size.height();
    if (point.y() < y) return pos;
  }
  return -1;
}

bool qList::forwardToScrollBar(qMouseEvent const& event) {
  if (!scroll_ || !scroll_->isVisible()) return false;
  // A bar that holds the capture gets every event, wherever the pointer is, so that a drag may
  // leave it; otherwise only a press on it goes there.
  bool barHolds = qApp::display && qApp::display->getCapture() == scroll_;
  qPoint<short> point = toParent(event.getPosition());
  point -= getPosition();  // into the list's own coordinates, where the bar lies
  if (!barHolds && !(isDown(event.getType()) && scroll_->getBounds().hasPoint(point))) return false;
  deathWatch watch(this);
  // The bar may take the capture from the list while it handles the press, and that must not count
  // as an end of the list's own gesture.
  notifying_ = true;
  scroll_->handleMouse(event);
  if (!watch.dead()) notifying_ = false;
  return true;
}

bool qList::handleMouse(qMouseEvent const& event) {
  qPoint<short> point = toParent(event.getPosition());
  // The popup handler calls forwardToScrollBar itself, because it has to record the held buttons
  // first, even when the event goes to the bar.
  if (getAttrib() & attrPopupMode) return handleMousePopups(event, point);
  if (forwardToScrollBar(event)) return true;
  if (getAttrib() & attrMultiple) return handleMouseMulti(event, point);
  return handleMouseSingle(event, point);
}

void qList::autoScrollAt(qPoint<short> const& point, int paintingMode) {
  qRect<short> client = clientArea(), bounds = getBounds();
  // Scrolling needs the pointer straight above or below the list; off to the left or right it
  // stops.
  bool beside = point.x() >= bounds.left() && point.x() < bounds.right();
  int direction = 0;
  if (beside && point.y() < client.top() && firstVis_ > 0) direction = -1;
  // A last item that is cut off still leaves something to scroll to.
  bool moreBelow = lastVis_ < items_.size() - 1 || lastPartial_;
  if (beside && point.y() >= client.bottom() && moreBelow) direction = 1;
  if (direction == 0)
    stopAutoScroll();
  else
    startAutoScroll(direction, paintingMode);
}

void qList::endGesture() {
  if (selected_ < 0) return;
  // Kept in a local because the owner's handler may change selected_, or delete the list, during
  // the notification.
  int shown = selected_;
  if (notify(evSelDone)) forceItemVisible(shown);
}

bool qList::handleMouseSingle(qMouseEvent const& event, qPoint<short> const& point) {
  deathWatch watch(this);
  switch (event.getType()) {
    case qMouseEvent::leftDown: {
      if (!isEnabled() || !clientArea().hasPoint(point)) return false;
      grabFocus();
      typedCount_ = 0;
      int pos = itemAt(point);
      if (pos < 0) return false;
      if (qApp::display) qApp::display->captureMouse(this);
      if (!pickable(pos)) return true;
      if (pos != selected_) {
        selectItemAtPos(pos, select, true, true);
        if (!watch.dead()) notify(evSelChanged);
      } else if (event.isDClick()) {
        // With the capture given up first, the button release that follows fails the holdsCapture
        // test and sends no evSelDone after the evActivated.
        releaseCaptureQuietly();
        notify(evActivated);
      } else {
        selectItemAtPos(pos, select, true, true);
      }
      return true;
    }
    case qMouseEvent::leftUp: {
      // Without the capture this release belongs to a press the list did not take, such as one on
      // empty space.
      if (!holdsCapture()) return false;
      releaseCaptureQuietly();
      stopAutoScroll();
      int pos = itemAt(point);
      if (pickable(pos) && pos != selected_) selectItemAtPos(pos, select, true, true);
      if (!watch.dead()) endGesture();
      return true;
    }
    case qMouseEvent::rightUp: case qMouseEvent::middleUp: {
      int pos = itemAt(point);
      // Empty space is reported too, with clicked_ at -1 and so getClicked at 0, but a disabled
      // item or a separator is not.
      if (pos >= 0 && !pickable(pos)) return false;
      clicked_ = pos;
      if (qLayer* owner = getOwner())
        owner->handleCtlEvent(this, event.getType() == qMouseEvent::rightUp ? evRightClick : evMiddleClick);
      return true;
    }
    case qMouseEvent::mouseMove: {
      if (!holdsCapture()) return false;
      int pos = itemAt(point);
      // Over any item, a disabled one or a separator too, the list stops
      // scrolling; only beyond the rows does it scroll.
      if (pos < 0) autoScrollAt(point, paintNone);
      else stopAutoScroll();
      if (pickable(pos) && pos != selected_) selectItemAtPos(pos, select, true, true);
      return true;
    }
    case qMouseEvent::captureLost:
      // A loss the list caused itself is ignored. Otherwise something else took the pointer, and
      // the gesture ends as if the button had been released.
      if (notifying_ || releasingCapture()) return true;
      stopAutoScroll();
      if (selected_ >= 0) notify(evSelDone);
      return true;
    default:
      return false;
  }
}

bool qList::handleMouseMulti(qMouseEvent const& event, qPoint<short> const& point) {
  switch (event.getType()) {
    case qMouseEvent::leftDown: {
      if (!isEnabled()) return false;
      grabFocus();
      typedCount_ = 0;
      int pos = itemAt(point);
      // In this mode selected_ is the anchor of the gesture, not the whole selection, which lives
      // in the items' attributes. It becomes -1 for a press on empty space.
      selected_ = pos;
      if (!pickable(pos)) return true;
      if (qApp::display) qApp::display->captureMouse(this);
      saveSelected();
      selectItemAtPos(pos, toggle, false, false);
      deathWatch watch(this);
      if (notify(evSelChanged)) setFocusItem(pos, false, false);
      return true;
    }
    case qMouseEvent::mouseMove: {
      if (!holdsCapture()) return false;
      int pos = itemAt(point);
      qLItem* anchor = getItem(selected_);
      // Dragging gives each item it crosses the state the press gave the anchor: if the press
      // switched item 3 off, moving over 4 and 5 switches them off as well. Without an anchor,
      // items are switched on.
      bool anchorOn = !anchor || anchor->isSelected();
      if (!pickable(pos)) {
        autoScrollAt(point, anchorOn ? paintSelect : paintDeselect);
        return true;
      }
      stopAutoScroll();
      qLItem* item = getItem(pos);
      if (pos != selected_ && item->isSelected() != anchorOn) {
        // The states differ here, so a toggle brings the item to the anchor's. Using select
        // instead would move selected_ and lose the anchor.
        selectItemAtPos(pos, toggle, false, false);
        notify(evSelChanged);
      }
      return true;
    }
    case qMouseEvent::leftUp:
      if (!holdsCapture()) return false;
      releaseCaptureQuietly();
      stopAutoScroll();
      notify(evSelDone);
      return true;
    case qMouseEvent::captureLost:
      if (notifying_ || releasingCapture()) return true;
      stopAutoScroll();
      notify(evSelDone);
      return true;
    default:
      return false;
  }
}

// A drop-down list or popup menu follows the pointer from the press that
// opened it: the item under the pointer is highlighted, a release on an
// item chooses it, a release elsewhere after a press inside cancels.
bool qList::handleMousePopups(qMouseEvent const& event, qPoint<short> const& point) {
  // The buttons held at the first event after grabFocus are those of the press that opened the
  // list; their release may later choose an item.
  if (!buttonsRecorded_) {
    captureButtons_ = heldButtons(event);
    buttonsRecorded_ = true;
  }
  if (forwardToScrollBar(event)) return true;
  bool menu = isPopupMenu(this);
  qMouseEvent::mouseEvType type = event.getType();
  deathWatch watch(this);
  if (isDown(type)) {
    if (type != qMouseEvent::leftDown && pressedInside_) return false;
    if (holdsCapture() && !getBounds().hasPoint(point)) {
      if (menu) {
        releaseOwnCapture();  // the capture-lost event that follows cancels
        return false;
      }
      // A drop-down lets its owner deal with the press outside, for instance when it falls on the
      // owner itself. The release is quiet so that it doesn't cancel beforehand.
      releaseCaptureQuietly();
      qLayer* owner = getOwner();
      return owner && owner->handleMouse(event);
    }
    grabFocus();
    typedCount_ = 0;
    // This has to follow grabFocus, which resets the flag.
    pressedInside_ = true;
    int pos = itemAt(point);
    if (pos >= 0) {
      if (qApp::display && !holdsCapture()) qApp::display->captureMouse(this);
      if (pickable(pos) && pos != selected_) selectItemAtPos(pos, select, true, false);
    }
    return true;
  }
  if (isUp(type)) {
    int button = buttonOf(type);
    // The left button may always choose; another one only if it was held when tracking began. For
    // a menu opened with the right button captureButtons_ is 2, so its release passes while that
    // of the middle button, 4, is refused.
    if (button != 1 && !(captureButtons_ & button)) return false;
    if (!holdsCapture()) return false;
    releaseCaptureQuietly();
    stopAutoScroll();
    int pos = itemAt(point);
    // From here a disabled item or a separator counts the same as empty space.
    if (!pickable(pos)) pos = -1;
    if (pos >= 0 && pos != selected_) {
      if (menu) selectItemAtPos(selected_, deselect, false, false);
      selectItemAtPos(pos, select, true, false);
      if (watch.dead()) return true;
    }
    if (pos < 0) {
      if (!pressedInside_) {
        // The release of the press that opened the list: keep tracking.
        captureButtons_ = heldButtons(event);
        // The capture was given up above, so a menu has to take it back to go on following the
        // pointer.
        if (menu && qApp::display) qApp::display->captureMouse(this);
        return true;
      }
      notify(evCancelled);
      return true;
    }
    notify(evSelDone);
    return true;
  }
  if (type == qMouseEvent::mouseMove) {
    if (!holdsCapture()) return false;
    int pos = itemAt(point);
    if (pos < 0) autoScrollAt(point, paintNone);
    else stopAutoScroll();
    // Beyond the edge of the list the last highlight stays, while the auto-scroll started above
    // may run on.
    if (!getBounds().hasPoint(point)) return true;
    if (menu) {
      // On the item already highlighted nothing changes, so the owner is not told again with each
      // small movement.
      if (pos == selected_ && pickable(pos)) return true;
      selectItemAtPos(selected_, deselect, false, false);
      // Both changes are made silently, so the owner gets a single evSelChanged, also when the
      // pointer has come to a disabled item and the highlight is gone.
      if (pickable(pos)) selectItemAtPos(pos, select, false, false);
      notify(evSelChanged);
    } else if (pickable(pos) && pos != selected_) {
      selectItemAtPos(pos, select, true, false);
    }
    return true;
  }
  if (type == qMouseEvent::captureLost) {
    if (notifying_ || releasingCapture()) return true;
    stopAutoScroll();
    selectItemAtPos(selected_, deselect, false, false);
    notify(evCancelled);
    return true;
  }
  return false;
}

// ------------------------------------------------------------ auto-scroll

void qList::startAutoScroll(int direction, int paintingMode) {
  // A timer that already does the same is kept; starting a new one with each mouse movement would
  // put off the next step again and again.
  if (autoScroll_ && autoScroll_->direction() == direction && autoScroll_->painting() == paintingMode) return;
  stopAutoScroll();
  autoScroll_ = new qListScrollTimer(this, direction, paintingMode);
}

void qList::stopAutoScroll() {
  // The timer is cancelled and forgotten here, not deleted, so this may be called when none is
  // running or more than once.
  if (autoScroll_) autoScroll_->cancel();
  autoScroll_ = nullptr;
}

void qList::autoScrollStep(int direction, int paintingMode) {
  int count = items_.size();
  if (direction > 0 && lastVis_ >= count - 1 && !lastPartial_) return;
  if (direction < 0 && firstVis_ == 0) return;
  // The old range tells the rows that have just come into view from those already shown: when rows
  // 0 to 4 become 1 to 5, only row 5 is painted.
  int oldFirst = firstVis_, oldLast = lastVis_;
  scrollList(direction);
  bool painted = false;
  if (paintingMode != paintNone) {
    for (int pos = firstVis_; pos <= lastVis_; ++pos) {
      if (pos >= oldFirst && pos <= oldLast) continue;
      qLItem* item = items_.at(pos);
      if (!item->isPickable()) continue;
      if (paintingMode == paintSelect)
        item->attrib |= qLItem::attrSelected;
      else
        item->attrib &= static_cast<uint16_t>(~qLItem::attrSelected);
      item->attrib |= qLItem::attrRedraw;
      painted = true;
    }
  }
  // One notification covers all rows of the step; if the owner deleted the list in response,
  // drawing must not go on.
  if (painted && !notify(evSelChanged)) return;
  updateNow();
}

// ------------------------------------------------------------ keys

bool qList::typeAhead(char c, qEvent::keyQualState keys) {
  bool multiple = getAttrib() & attrMultiple;
  int current = multiple ? focusItem_ : selected_;
  uint32_t now = qTimer::getCurTime();
  // Soon after the last typed letter the search goes on from the current
  // item itself, with as many of its letters as were typed (none after
  // another key).
  bool extend = (keys & qEvent::kqShift) || now - lastKeyTime_ <= kTypeAheadMs;
  lastKeyTime_ = now;
  std::string search(1, c);
  // With "List" current and one letter typed, an "i" searches for "Li" from "List" itself, which
  // still matches and stays. The typed part is taken from the current item's text, so only the
  // count has to be remembered.
  int start = current;
  if (extend) {
    qLItem* item = getItem(current);
    std::string typed = item ? item->text.substr(0, std::size_t(typedCount_)) : std::string();
    search = typed + c;
    start = current - 1;  // the search starts at the current item itself
  }
  int found = itemPosition(search.c_str(), start, true, false);
  // If nothing starts with the longer text, the new letter alone is searched behind the current
  // item. Pressing "l" twice over "List" and "Lock" thus goes from one to the other, as nothing
  // starts with "ll".
  if (found < 0 && search.size() > 1) {
    search.assign(1, c);
    found = itemPosition(search.c_str(), current, true, false);
  }
  if (found < 0) {
    typedCount_ = 0;
    return true;
  }
  // Set before the selection moves, because that notifies the owner, who may delete the list.
  typedCount_ = int(search.size());
  if (multiple)
    setFocusItem(found, true, true);
  else
    selectItemAtPos(found, select, true, true);
  return true;
}

// Up and Down move by one item, the page keys by a page: the focus in a
// multiple-selection list, else the selection (Up and Down only once
// something is selected).
bool qList::moveByKey(int delta, bool page) {
  int count = items_.size();
  if (count == 0) return true;
  // A menu opens with nothing highlighted; its arrows step over separators
  // and disabled items, from the first (Down) or the last (Up) item on.
  if (isPopupMenu(this) && !page) {
    // With no focus the position is -1, so Down starts its search at item 0, while Up is given the
    // item count and starts at the last one.
    if (delta > 0)
      nextFocusItem(focusItem_);
    else
      prevFocusItem(focusItem_ < 0 ? count : focusItem_);
    return true;
  }
  if (getAttrib() & attrMultiple) {
    // nextFocusItem begins one behind the position it gets, hence the - 1: from focus 2 a page of
    // 5 passes 6 and tests item 7 first. The Up branch adds 1 for the same reason.
    if (delta > 0)
      nextFocusItem(focusItem_ < 0 ? -1 : std::min(focusItem_ + delta - 1, count - 1));
    else
      prevFocusItem(std::max(focusItem_ + delta + 1, 0));
    return true;
  }
  if (selected_ < 0 && !page) return true;
  // A page key with no selection counts from -1, so a page of 4 lands on item 3.
  int pos = std::clamp(selected_ + delta, 0, count - 1);
  if (pos != selected_) selectItemAtPos(pos, select, true, true);
  return true;
}

bool qList::handleKbd(qKbdEvent const& event) {
  if (event.isLostCapture()) {
    // In popup mode handleCtlEvent hides the list before it passes this on.
    notify(evFocusLost);
    return true;
  }
  qKbdEvent::qVirtkey key = event.getKey();
  bool popup = getAttrib() & attrPopupMode;
  bool multiple = getAttrib() & attrMultiple;
  // One less than the number of rows in view, so that a row of the old page stays visible: rows 3
  // to 7 give a page of 4. It is at least 1, or the page keys would not move in a very low list.
  int page = std::max(1, lastVis_ - firstVis_);
  if (event.isKeyDown()) {
    if (char c = typedChar(key)) return typeAhead(c, event.getKbdState());
    // Any key that is no letter or digit ends the typed text, so the next letter starts a new
    // search.
    typedCount_ = 0;
    switch (key) {
      case qKbdEvent::vkReturn: case qKbdEvent::vkSpace:
        // The press only sets this bit and the release acts on it. A release whose press went
        // elsewhere, such as to the control that opened the list, thus does nothing.
        setAttribBits(attrKeyHeld, true);
        return true;
      case qKbdEvent::vkEscape:
        if (!popup) return false;
        setAttribBits(attrKeyHeld, true);
        return true;
      case qKbdEvent::vkUp: return moveByKey(-1, false);
      case qKbdEvent::vkDown: return moveByKey(1, false);
      case qKbdEvent::vkPageUp: return moveByKey(-page, true);
      case qKbdEvent::vkPageDown: return moveByKey(page, true);
      default: return false;
    }
  }
  switch (key) {
    case qKbdEvent::vkReturn: case qKbdEvent::vkSpace: {
      if (!(getAttrib() & attrKeyHeld)) return true;
      setAttribBits(attrKeyHeld, false);
      if (multiple) {
        // Taken before the loop below, in which select moves selected_ to each item in turn; the
        // anchor is put back afterwards, so another Shift+Space extends from the same place.
        int anchor = selected_;
        selectItemAtPos(focusItem_, toggle, false, true);
        if (key == qKbdEvent::vkSpace && (event.getKbdState() & qEvent::kqShift) && getItem(anchor)) {
          // With anchor 2 and focus 5 the items 2 to 5 are selected as far as they are pickable,
          // including the focus item that the toggle above may just have switched off.
          for (int pos = std::min(anchor, focusItem_); pos <= std::max(anchor, focusItem_); ++pos)
            if (pickable(pos)) selectItemAtPos(pos, select, false, false);
          selected_ = anchor;
        }
      }
      notify(popup || key == qKbdEvent::vkReturn ? evActivated : evSelDone);
      return true;
    }
    case qKbdEvent::vkEscape:
      if (!popup) return false;
      if (getAttrib() & attrKeyHeld) {
        // Cleared before the notification, after which the list may no longer exist.
        setAttribBits(attrKeyHeld, false);
        notify(evCancelled);
      }
      return true;
    case qKbdEvent::vkUp: case qKbdEvent::vkDown: case qKbdEvent::vkPageUp: case qKbdEvent::vkPageDown:
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------ drawing

void qList::layoutNow() {
  qCtl::internalCalcLayout();
  calcVisItems();
}

void qList::internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) {
  if (!isVisible()) return;
  // The layout has to come first, as it settles the visible range that painting goes by.
  if (getAttrib() & attrLayoutPending) layoutNow();
  qSize<short> size = getSize();
  if (size.isEmpty()) return;
  bool rebuilt = false;
  // A change of the enabled state alters how the whole list looks without flagging any row, so it
  // is watched for here.
  if (!picture_ || !(picture_->getSize() == size) || lastEnabled_ != isEnabled()) {
    dropPicture();
    // With an alpha plane, so that a theme may leave parts of the list (a
    // frame's rounded corners) showing what lies under it.
    auto* alpha = new qAlphaMap(size, nullptr);
    picture_ = qBitmap::create(size, qBitmap::pf16Bit, nullptr, nullptr, alpha);
    alpha->release();
    // Nothing is drawn without a picture; as the pointer stays null, the next update tries again.
    if (!picture_) return;
    picture_->fill(getColor(), qRect<short>(size));
    lastEnabled_ = isEnabled();
    rebuilt = true;
  }
  paintItems(*picture_, rebuilt);
  qPoint<short> at = getPosition();
  at += origin;
  bitmap.copyFrom(*picture_, {}, at, size);
  // Children such as the scroll bar are drawn straight into the target, after the copy, which
  // would otherwise cover them.
  internalUpdateChildren(bitmap, origin, clip);
}

// Draws into the list's own picture, where the list lies at (0, 0): all of
// it through the theme after a rebuild, otherwise only the rows that
// changed and the row with the focus mark.
void qList::paintItems(qBitmap& target, bool rebuilt) {
  qTheme* theme = getTheme();
  qPoint<short> origin = getPosition();
  // Bounds and client area are in the parent's coordinates, so the offset is the negated position:
  // for a list at (30, 40) a client area starting at (32, 42) lands at (2, 2).
  origin = {static_cast<short>(-origin.x()), static_cast<short>(-origin.y())};
  qRect<short> whole(getSize());
  if (rebuilt) {
    if (theme)
      theme->render(this, target, origin, whole);
    else
      qCtl::render(target, origin, whole);
  }
  qRect<short> client = clientArea();
  client += origin;
  // In a single-selection list the highlight shows where the keys act, so the separate mark
  // appears only while nothing is selected.
  bool focused = hasFocus() && ((getAttrib() & attrMultiple) || selected_ < 0);
  int y = client.top();
  int count = items_.size();
  // The second condition gives an empty list one round with no item, so that the focus mark can be
  // drawn on its first, empty row.
  for (int pos = firstVis_; y < client.bottom() && (pos < count || (pos == firstVis_ && count <= pos)); ++pos) {
    qLItem* item = getItem(pos);
    short height = item ? item->size.height() : static_cast<short>(itemHeight_);
    qRect<short> row(client.left(), static_cast<short>(y), client.width(), height);
    y += height;
    // A row without height would not move y on and has nothing to draw; this also ends the round
    // of an empty list whose row height is not yet known.
    if (height <= 0) break;
    bool focusMark = focused && (pos == focusItem_ || count == 0);
    bool changed = item && (item->attrib & qLItem::attrRedraw);
    if (item) item->attrib &= static_cast<uint16_t>(~qLItem::attrRedraw);
    // After a rebuild the rows have just been drawn with the whole list. The redraw bit is cleared
    // before this line, so they are not drawn a second time at the next update.
    if (rebuilt || !(changed || focusMark)) continue;
    qRect<short> clipped = row;
    // Keeps a cut-off last row from drawing over the frame below the client area.
    clipped &= client;
    target.pushClip(clipped);
    // A list that draws its rows itself answers true; false leaves the row to the theme.
    if (!renderItem(target, row, item, focusMark) && theme) {
      if (isPopupMenu(this))
        theme->renderPopupItem(static_cast<qPopup*>(this), target, row, item, focusMark);
      else
        theme->renderListItem(this, target, row, item, focusMark);
    }
    target.popClip();
  }
}

// ------------------------------------------------------------ list box

qListCtl::qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   unsigned long attributes, qTheme* theme)
    : qList(ctList, 0, id, parent, priority, bounds, attributes | kSuspended, theme, parentColor(parent),
            parentFont(parent)) {
  setInternalType(itListCtl);
  internalEndConstruction(attributes);
}

qListCtl::qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   unsigned long attributes, qColorSpec color, qFont* font)
    : qList(ctList, 0, id, parent, priority, bounds, attributes | kSuspended, stdTheme, color, font) {
  setInternalType(itListCtl);
  internalEndConstruction(attributes);
}

qListCtl::qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                   unsigned long attributes, qBitmap& picture)
    : qList(ctList, 0, id, parent, priority, bounds, attributes | kSuspended, stdImgTheme, 0u, nullptr),
      boxPicture_(&picture) {
  setInternalType(itListCtl);
  // The list takes a reference of its own on the caller's picture, which the destructor gives
  // back.
  boxPicture_->use();
  setImage(boxPicture_);
  internalEndConstruction(attributes);
}

qListCtl::~qListCtl() {
  if (boxPicture_) boxPicture_->release();
}

bool qListCtl::renderItem(qBitmap&, qRect<short> const&, qLItem*, bool) { return false; }

void qListCtl::internalListChanged() { qList::internalListChanged(); }

void qListCtl::layoutNow() {
  // The base class settles the visible range first; the scroll bar is then set from it.
  qList::layoutNow();
  layoutScrollBar();
}

void qList::layoutScrollBar() {
  calcVisItems();
  int count = numItems();
  // Counts only rows shown in full: rows 0 to 4 make 5, or 4 if the last is cut off. With 10 items
  // and 4 full rows the bar runs from 0 to 6.
  int visible = getLastVis() - getFirstVis() + (isLastPartial() ? 0 : 1);
  qScrollBar* bar = scroll_;
  if (count - visible < 1) {
    if (!bar) {
      setDirty();
      return;
    }
    bar->setVisible(false);
  } else if (!bar) {
    qInset<short> inset = getInset();
    short height = static_cast<short>(getSize().height() - inset.top() - inset.bottom());
    // The bar is a child, so its place is in the list's own coordinates: 16 wide, against the
    // right edge inside the inset.
    qRect<short> place(static_cast<short>(getSize().width() - inset.right() - 16), inset.top(), 16, height);
    bar = new qScrollBar(kScrollBarId, this, 1, place, false, getTheme(), 1, visible, getFirstVis(), count - visible, 0);
    bar->setColor(getColor());
    bar->setAttrib(attrPartOfCtl);
    scroll_ = bar;
  } else {
    if (bar->getTheme() != getTheme()) bar->setTheme(getTheme());
    bar->setVisible(true);
    bar->setPageIncr(visible);
    bar->setValue(getFirstVis());
    bar->setMax(count - visible);
    // The value was set while the old maximum still held, so it goes through the limit once more
    // under the new one.
    bar->setValue(bar->mylimit(bar->getValue()));
  }
  // This calls the layout of qCtl and not layoutNow, which for a list box would lead straight back
  // into this method.
  qCtl::internalCalcLayout();
  calcVisItems();
  setDirty();
}

}  // namespace qSh
