#pragma once
// The combo box: an edit part joined to a list that drops down below (or,
// near the bottom of the display, above) the control. Typing into the edit
// part completes the text from the items; in list-only mode the text cannot
// be typed and the keys move through the items.

#include <string>

#include "qEnhEditCtl.h"
#include "qList.h"

namespace qSh {

class qComboCtl;

// The edit part: in list-only mode a press opens the list instead of
// placing a caret.
class cbEditCtl : public qEnhEditCtl {
 public:
  cbEditCtl(qComboCtl* combo, qRect<short> const& bounds, qColorSpec textColour, unsigned long attributes,
            qColorSpec background, qFont* font);
  bool handleMouse(qMouseEvent const& event) override;
  // Takes the combo box's theme first.
  void internalCalcLayout() override;

 private:
  qComboCtl* combo_;
  bool takingTheme_ = false;
};

// The drop-down list: it lives on the display, belongs to its combo box
// and opens at the edit part.
class cbList : public qListCtl {
 public:
  cbList(qComboCtl* combo, cbEditCtl* edit, qRect<short> const& bounds, qColorSpec colour, qFont* font);
  ~cbList() override;
  void setVisible(bool visible) override;
  void internalCalcLayout() override;
  qDialog* getDlg() const override;

 private:
  friend class qComboCtl;
  qComboCtl* combo_;
  cbEditCtl* edit_;
  bool takingTheme_ = false;
};

class qComboCtl : public qCtl {
 public:
  static constexpr uint32_t attrListOnly = 0x0001;
  static constexpr uint32_t attrRight = 0x0002;
  static constexpr uint32_t attrCentred = 0x0004;
  static constexpr uint32_t attrNoCompletion = 0x0008;
  static constexpr unsigned long editId = 0x80000001;
  static constexpr unsigned long listId = 0x80000003;
  // What the combo box reports to its parent.
  enum comboEvent : int { evChanged = 1, evChosen = 2, evOpening = 3, evOpened = 4, evClosed = 5 };

  qComboCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            unsigned long attributes, qColorSpec textColour, qTheme* theme);
  qComboCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
            unsigned long attributes, qColorSpec textColour, qColorSpec colour, qFont* font);
  ~qComboCtl() override;

  // The items, kept by the list.
  int insert(unsigned long id, char const* text, void* data, int pos);
  void removeItem(int pos);
  int numItems() const;
  unsigned long idAtPosition(int pos) const;
  bool iterateItems(qListIterator& iterator, void* userData);
  int itemPosition(char const* text, int start, bool prefix, bool caseSensitive) const;
  int itemPosition(unsigned long id, int start) const;
  char const* getItemText(unsigned long id) const;
  void* getItemData(unsigned long id) const;
  void setItemData(unsigned long id, void* data);
  using qCtl::isSelected;  // the pressed look while the list is open
  bool isSelected(unsigned long id) const;
  void enableItem(unsigned long id, bool enable);
  unsigned long getSelected() const;
  // The selected item's new text shows in the edit part.
  void setItemText(unsigned long id, char const* text);
  // Selects the item without a report and shows its text, all selected.
  void selectItem(unsigned long id);

  // The edit part's text.
  char const* getText() const override;
  // Shows the text, all selected; the item with exactly this text becomes
  // the selection (none when no item has it).
  void setText(char const* text) override;
  void setTextLimit(int limit);
  // Opens the list without the pressed look.
  void internalShowList();
  bool isListOpen() const;

  void setEnabled(bool enabled) override;
  // Right-aligned and centred exclude each other and are mirrored on the edit part.
  void setAttrib(uint32_t bits) override;
  void clearAttrib(uint32_t bits) override;
  bool handleKbd(qKbdEvent const& event) override;
  bool handleMouse(qMouseEvent const& event) override;
  bool handleCtlEvent(qCtl* sender, int code) override;
  void internalSetFocus(bool focus) override;
  void setFocus(qCtl* ctl) override;

  cbEditCtl* internalGetEdit() const { return editPart_; }
  cbList* internalGetList() const { return dropList_; }

 protected:
  void internalForgetCtl(qCtl* ctl) override;

 private:
  friend class cbList;
  void cbInit(qTheme* theme, qColorSpec textColour, qColorSpec colour, qFont* font);
  // Opens the list (events 3 and 4), or closes it with the pressed look
  // off (event 5).
  void showList(bool open);
  void takeFocusBack();
  // The edit part shows the text, all of it selected; its report is not
  // taken as typing.
  void showText(char const* text);
  // The item whose text equals the edit part's exactly becomes the
  // selection again, without a report.
  void reselectFromText();
  void mirrorJustification(uint32_t bits, bool set);
  bool editEvent(int code);
  bool listEvent(int code);
  bool listOnly() const { return getAttrib() & attrListOnly; }

  cbEditCtl* editPart_ = nullptr;
  cbList* dropList_ = nullptr;  // on the display; the combo box owns it
  bool settingText_ = false;
  bool forwardingKey_ = false;
  bool openingList_ = false;  // while the list takes the display's modal state
  std::string typed_;  // the edit part's text without the completion
};

}  // namespace qSh
