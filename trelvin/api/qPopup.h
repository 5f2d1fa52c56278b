#pragma once
// Pop-up menus: a list in popup mode that sizes itself to its items, opens
// on the display beside a point, follows the pointer until the user picks
// an item or cancels, and hides again. Items may be checked, disabled or
// separators. A menu is built in code or read from a menu definition in a
// resource archive.
//
// The owner hears the list's notifications: 1 while the highlighted item
// changes, 2 when an item is chosen (getSelected tells which), 4 for Return
// or Space, 3 when the menu is cancelled. The menu has hidden itself before
// the owner hears 2, 3 or 4, and the owner may delete it then.

#include "qList.h"

namespace qSh {

class qSuitCase;

class qPopup : public qList {
 public:
  // Where showMenu puts the menu: the low nibble horizontally, the high one
  // vertically; any other value puts that edge at 0.
  enum posFlags : int {
    leftAtPoint = 0x01, rightAtPoint = 0x02, centredOnPoint = 0x03,
    topAtPoint = 0x10, bottomAtPoint = 0x20, towardsMiddle = 0x40,
  };

  // Takes the parent control's or dialog's colour and font.
  qPopup(unsigned long id, qCompLayer* parent, unsigned long attributes, qTheme* theme);
  // The standard theme with the colour and font given.
  qPopup(unsigned long id, qCompLayer* parent, unsigned long attributes, qColorSpec color, qFont* font);
  // The menu of a menu definition: its id, colour, font, theme and items.
  // A definition that cannot be used raises qShellError.
  qPopup(qSuitCase& archive, int index, qCompLayer* parent);

  // An item with id 0 and no text; its position, or -1.
  int insertSeparator(int pos);
  void checkMenuItem(unsigned long id, bool checked);
  bool isItemChecked(unsigned long id) const;
  // Opens the menu at the point (display coordinates), limited to the
  // display, with nothing highlighted, and starts tracking the pointer.
  void showMenu(int flags, qPoint<short> const& point);

  int getMenuWidth() const { return menuWidth_; }
  int getMenuHeight() const { return menuHeight_; }

  bool renderItem(qBitmap& target, qRect<short> const& row, qLItem* item, bool focusMark) override;
  void internalListChanged() override;

 protected:
  void calcVisItems() override;
  void layoutNow() override;

 private:
  void finishConstruction(unsigned long attributes);

  int menuHeight_ = 0, menuWidth_ = 0;
};

}  // namespace qSh
