#pragma once
// A strip of tabs of which one is selected, with back and forward scroll
// buttons when the tabs do not all fit. Each tab is a child control; the
// theme's layout places the tabs from the first visible one on and tells
// the strip which one was the last it could show. The strip reports a new
// selection to its parent with event 1.

#include <cstdint>
#include <vector>

#include "qCtl.h"

namespace qSh {

class qTabset;

class qTabItem : public qCtl {
 public:
  // A scroll button's position.
  static constexpr int noIndex = -1;

  // A tab of the strip (or one of its scroll buttons), with the strip's
  // theme, colour and font.
  qTabItem(unsigned long id, qTabset* tabset, short priority, qRect<short> const& bounds, char const* text,
           bool scrollButton, bool scrollsBack);

  bool handleMouse(qMouseEvent const& event) override;

  bool isScrollButton() const { return isScrollButton_; }
  bool scrollsBack() const { return scrollsBack_; }
  int getIndex() const { return index_; }
  uint32_t getTabId() const { return tabId_; }
  void* getData() const { return data_; }

 private:
  friend class qTabset;
  qTabset* tabset() const;

  bool isScrollButton_;
  bool scrollsBack_;
  void* data_ = nullptr;
  int index_ = noIndex;
  uint32_t tabId_ = 0;
  int selectedAtPress_ = -1;
};

class qTabset : public qCtl {
 public:
  enum tabScrollDir : int { scrollBack = 1, scrollForward = 2 };
  enum tabsetEvent : int { evSelectionChanged = 1 };
  static constexpr unsigned long backButtonId = 0xF0000001;
  static constexpr unsigned long forwardButtonId = 0xF0000002;

  qTabset(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
          unsigned long attributes, qTheme* theme);
  qTabset(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
          unsigned long attributes, qColorSpec color, qFont* font);

  // Inserts before pos (a negative pos or one past the end appends);
  // returns the tab's position. The first tab becomes the selected one.
  int insertTab(int pos, unsigned long tabId, char const* text, void* data);
  // Out-of-range positions are ignored.
  void removeTab(int pos);
  int getTabCount() const { return static_cast<int>(tabs_.size()); }
  void setTabText(int pos, char const* text);
  char const* getTabText(int pos) const;
  void setTabId(int pos, unsigned long tabId);
  unsigned long getTabId(int pos) const;
  void setTabData(int pos, void* data);
  void* getTabData(int pos) const;
  bool isItemEnabled(int pos) const;
  // Disabling the selected tab selects the first enabled tab after it,
  // wrapping round; with none the selection stays.
  void enableItem(int pos, bool enable);
  void setEnabled(bool enabled) override;
  void setTheme(qTheme* theme) override;

  int getSelected() const { return selectedTab_; }
  // Selects the tab at pos and scrolls the strip until it shows it.
  void setSelected(int pos, bool notify);
  using qCtl::setSelected;

  void enableScroll(bool on);
  bool isScrollEnabled() const { return scrollEnabled_; }
  bool scrollTab(tabScrollDir direction);
  int getFirstVis() const { return firstVis_; }
  int getLastVis() const { return lastVis_; }
  // For the theme's layout.
  void setLastVis(int last) { lastVis_ = last; }
  qTabItem* getScroll(bool back) const { return back ? backButton_ : forwardButton_; }
  std::vector<qTabItem*> const& getItems() const { return tabs_; }

 protected:
  void internalForgetCtl(qCtl* ctl) override;

 private:
  qTabItem* tabAt(int pos) const;
  // Every tab's position and layer priority.
  void renumber();
  // Selects a tab, scrolling it into view; the parent is told when asked.
  void select(int pos, bool notify);
  // Shows each existing scroll button when it has somewhere to scroll to.
  void showScrollButtons();
  void relayout();

  int selectedTab_ = -1;
  int firstVis_ = 0;
  int lastVis_ = -1;
  uint32_t tabCounter_ = 0;
  std::vector<qTabItem*> tabs_;
  qTabItem* backButton_ = nullptr;
  qTabItem* forwardButton_ = nullptr;
  bool scrollEnabled_ = false;
};

}  // namespace qSh
