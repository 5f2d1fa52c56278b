#pragma once
// Lists of items. qList is the engine behind the list box, the popup menu
// and a combo box's drop-down list: it owns the items, the visible range,
// the selection (single or multiple), the keyboard focus item, type-ahead
// search, mouse tracking with auto-scroll and a picture of itself that it
// redraws only where items changed. The theme draws the frame and each
// item unless the list's renderItem does.
//
// A list reports to its owner (the parent it was made with, else the
// display) through its own handleCtlEvent; the owner's handler may delete
// the list, and the list then touches nothing of itself.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qCtl.h"
#include "qEvent.h"

namespace qSh {

class qListScrollTimer;
class qScrollBar;

// One item of a list.
struct qLItem {
  // Item attribute bits.
  static constexpr uint16_t attrDisabled = 0x0002;
  static constexpr uint16_t attrSeparator = 0x0009;  // with 0x0001, set together
  static constexpr uint16_t attrRedraw = 0x1000;
  static constexpr uint16_t attrChecked = 0x2000;
  static constexpr uint16_t attrSelected = 0x4000;
  static constexpr uint16_t attrSavedSelection = 0x8000;

  unsigned long id = 0;
  std::string text;
  void* data = nullptr;  // the caller's; never freed by the list
  qSize<short> size;
  uint16_t attrib = 0;

  bool isSelected() const { return attrib & attrSelected; }
  // Disabled items and separators are never selected and the focus skips them.
  bool isPickable() const { return !(attrib & (attrDisabled | 0x0008)); }
};

// The items of a list in order. Inserting and removing in the middle
// move at most one block of pointers, so a list of many thousands of items
// stays quick to fill in sorted order.
class qItemSequence {
 public:
  qItemSequence() = default;
  qItemSequence(qItemSequence const&) = delete;
  qItemSequence& operator=(qItemSequence const&) = delete;
  ~qItemSequence();

  int size() const { return count_; }
  // The item at a position in [0, size()).
  qLItem* at(int pos) const;
  void insert(int pos, qLItem* item);
  // Takes the item out and returns it (the caller owns it then).
  qLItem* take(int pos);
  // The first position in [0, size()] whose item does not come before the
  // new one, for items kept in that order: a binary search over the blocks'
  // last items, then within one block.
  template <typename Before>
  int firstNotBefore(Before before) const {
    std::size_t lo = 0, hi = blocks_.size();
    while (lo < hi) {
      std::size_t mid = lo + (hi - lo) / 2;
      if (blocks_[mid].empty() || before(*blocks_[mid].back()))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == blocks_.size()) return count_;
    std::vector<qLItem*> const& block = blocks_[lo];
    auto at = std::partition_point(block.begin(), block.end(), [&](qLItem* item) { return before(*item); });
    return starts_[lo] + int(at - block.begin());
  }

 private:
  static constexpr std::size_t kBlock = 512;
  // The block that holds the position, and the position within it.
  std::size_t blockOf(int pos, int& within) const;
  void recountFrom(std::size_t block);

  std::vector<std::vector<qLItem*>> blocks_;
  std::vector<int> starts_;  // the position of each block's first item
  int count_ = 0;
};

// A walk over a list's items; returning false stops it.
class qListIterator {
 public:
  virtual ~qListIterator() = default;
  virtual bool visitItem(qLItem* item, void* userData) = 0;
};

class qList : public qCtl {
 public:
  static constexpr uint32_t attrMultiple = 0x0001;
  static constexpr uint32_t attrSorted = 0x0002;
  static constexpr uint32_t attrPopupMode = 0x0010;
  // Notifications to the owner.
  enum listEvent : int {
    evSelChanged = 1, evSelDone = 2, evCancelled = 3, evActivated = 4, evRightClick = 5, evMiddleClick = 6,
    evFocusLost = 7,
  };
  enum selMode : int { deselect = 0, select = 1, toggle = 2 };
  // The id of the list's own scroll bar; a popup list's place on the display.
  static constexpr unsigned long kScrollBarId = 0x80000001;
  static constexpr short kPopupPriority = 32700;
  // Type-ahead keys within this time extend the search text.
  static constexpr uint32_t kTypeAheadMs = 500;

  ~qList() override;

  int insert(unsigned long id, char const* text, void* data, int pos);
  // A negative position counts from the end (-1 is the last item).
  void removeItem(int pos);
  int numItems() const { return items_.size(); }
  unsigned long idAtPosition(int pos) const;
  qLItem* getItem(int pos) const;
  char const* getItemText(unsigned long id) const;
  void* getItemData(unsigned long id) const;
  void setItemText(unsigned long id, char const* text);
  void setItemData(unsigned long id, void* data);
  // Searches from start + 1 to the end, then once more from the first item;
  // -1 when nothing matches.
  int itemPosition(char const* text, int start, bool prefix, bool caseSensitive) const;
  int itemPosition(unsigned long id, int start) const;
  bool isItemEnabled(unsigned long id) const;
  void enableItem(unsigned long id, bool enable);
  void setItemAttrib(int pos, uint16_t bits);
  void clearItemAttrib(int pos, uint16_t bits);
  // The last answer of the iterator, true for an empty list.
  bool iterateItems(qListIterator& iterator, void* userData);
  qItemSequence const& internalGetItems() const { return items_; }
  qScrollBar* internalGetScroll() const { return scroll_; }

  void selectItem(unsigned long id);
  void deSelectItem(unsigned long id);
  bool isSelected(unsigned long id) const;
  void selectItemAtPos(int pos, selMode mode, bool notify, bool makeVisible);
  // The id of the selected item, 0 when none.
  virtual unsigned long getSelected() const;
  // The id of the item last right- or middle-clicked, 0 when none.
  virtual unsigned long getClicked() const;
  int getSelectedPos() const { return selected_; }
  int getFocusItem() const { return focusItem_; }
  int getFirstVis() const { return firstVis_; }
  int getLastVis() const { return lastVis_; }
  bool isLastPartial() const { return lastPartial_; }
  int setFirstVis(int pos);
  void forceItemVisible(int pos);
  void scrollList(int delta);
  void internalResized() { internalListChanged(); }

  // The item's size when the list measures it itself; false lets the theme.
  virtual bool calcItemSize(qLItem* item, qSize<short>& size);
  // Draws a row itself and returns true, or leaves it to the theme.
  virtual bool renderItem(qBitmap& target, qRect<short> const& row, qLItem* item, bool focusMark) = 0;
  // Items, font, theme, size or scroll position changed.
  virtual void internalListChanged();

  void setVisible(bool visible) override;
  void setSize(qSize<short> const& size) override;
  bool handleCtlEvent(qCtl* ctl, int code) override;
  bool handleMouse(qMouseEvent const& event) override;
  bool handleKbd(qKbdEvent const& event) override;
  void internalUpdate(qBitmap& bitmap, qPoint<short> const& origin, qRect<short> const& clip) override;
  void setTheme(qTheme* theme) override;
  void setFont(qFont* font) override;
  void internalSetFocus(bool focus) override;
  void grabFocus() override;

  // The parent the list was made with, else the display; null once that
  // parent has been deleted (a popup-mode list is not its child).
  qLayer* getOwner() const;
  // The height of every item, measured once by the theme (0 until then).
  short getItemHeight() const { return itemHeight_; }
  // The client area (bounds less the inset), in the parent's coordinates.
  qRect<short> clientArea() const;

 protected:
  qList(ctlType kind, uint8_t state, unsigned long id, qCompLayer* parent, short priority,
        qRect<short> const& bounds, unsigned long attributes, qTheme* theme, qColorSpec color, qFont* font);

  // The colour and font a list takes from a parent control or dialog.
  static qColorSpec parentColor(qCompLayer* parent);
  static qFont* parentFont(qCompLayer* parent);

  // Counts the items from the first visible one that fill the client area.
  virtual void calcVisItems();
  // The theme's layout, then the parts that depend on it (the scroll bar).
  virtual void layoutNow();
  void setFocusItem(int pos, bool notify, bool makeVisible);
  // Sends the code to the owner; false when that deleted the list.
  bool notify(int code);
  // Shows, hides and sets the vertical scroll bar for the items.
  void layoutScrollBar();
  void internalForgetCtl(qCtl* ctl) override;

 private:
  friend class qListScrollTimer;
  // The item under a point in the parent's coordinates, -1 for none.
  int itemAt(qPoint<short> const& point) const;
  bool pickable(int pos) const;
  int clientHeight() const;
  void dropPicture();
  bool nextFocusItem(int from);
  bool prevFocusItem(int from);
  void saveSelected();
  void startAutoScroll(int direction, int painting);
  void stopAutoScroll();
  void autoScrollStep(int direction, int painting);
  bool forwardToScrollBar(qMouseEvent const& event);
  bool handleMouseSingle(qMouseEvent const& event, qPoint<short> const& point);
  bool handleMouseMulti(qMouseEvent const& event, qPoint<short> const& point);
  bool handleMousePopups(qMouseEvent const& event, qPoint<short> const& point);
  // Starts auto-scroll when the pointer is beside the client area above or
  // below it; stops it otherwise.
  void autoScrollAt(qPoint<short> const& point, int painting);
  bool typeAhead(char c, qEvent::keyQualState keys);
  bool moveByKey(int delta, bool page);
  void releaseCaptureQuietly();
  // A report of a press ended with something selected: code 2.
  void endGesture();
  void paintItems(qBitmap& target, bool rebuilt);

  qItemSequence items_;
  qScrollBar* scroll_ = nullptr;
  int firstVis_ = 0, lastVis_ = -1;
  bool lastPartial_ = false;
  int selected_ = -1, clicked_ = -1, focusItem_ = 0;
  int typedCount_ = 0;
  uint32_t lastKeyTime_ = 0;
  bool iterating_ = false;
  qLayer* owner_;
  std::unique_ptr<deathWatch> ownerWatch_;  // when the owner is a control or dialog
  bool buttonsRecorded_ = false, pressedInside_ = false, notifying_ = false;
  int captureButtons_ = 0;
  qListScrollTimer* autoScroll_ = nullptr;
  qBitmap* picture_ = nullptr;
  short itemHeight_ = 0;
  bool lastEnabled_;
};

class qListCtl : public qList {
 public:
  // Takes the parent control's or dialog's colour and font.
  qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, unsigned long attributes,
           qTheme* theme);
  qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, unsigned long attributes,
           qColorSpec color, qFont* font);
  qListCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds, unsigned long attributes,
           qBitmap& picture);
  ~qListCtl() override;

  bool renderItem(qBitmap& target, qRect<short> const& row, qLItem* item, bool focusMark) override;
  void internalListChanged() override;
  qBitmap* getBoxPicture() const { return boxPicture_; }

 protected:
  void layoutNow() override;

 private:
  qBitmap* boxPicture_ = nullptr;
};

}  // namespace qSh
