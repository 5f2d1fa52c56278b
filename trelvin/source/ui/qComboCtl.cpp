// The combo box: its edit part, its drop-down list on the display, the
// completion while typing and the list-only mode.

#include "qComboCtl.h"

#include <string>

#include "qApp.h"
#include "qDialog.h"
#include "qDisplay.h"
#include "qTheme.h"

namespace qSh {

namespace {

// Builds a combo box from two controls it creates itself: an edit part and a list that is hidden
// except while dropped down. Calls on items go to the list and calls on text go to the edit part,
// while selection and text are kept in step in both directions. Both parts report back through
// handleCtlEvent, which sorts their codes and sends the combo box's own reports onward. Flags such
// as settingText_, openingList_ and forwardingKey_ mark changes the combo box makes itself, so
// their echoes are not taken for the person's actions. Handlers may delete the combo box during a
// report, so a deathWatch is consulted before members are touched again.
constexpr unsigned long kPartAttributes = qCtl::attrLayoutSuspended | qCtl::attrPartOfCtl;
constexpr unsigned long kListAttributes = qCtl::attrLayoutSuspended | qList::attrPopupMode;
constexpr short kListPriority = 0x7FFF;

// The edit part's engine bits for the combo box's attributes.
unsigned long editAttributes(uint32_t comboAttributes) {
  unsigned long bits = kPartAttributes;
  if (comboAttributes & qComboCtl::attrListOnly) bits |= qEnhEditCtl::attrReadOnly;
  // Right is tested first, so it wins when both bits are set, the same precedence that setAttrib
  // applies later.
  if (comboAttributes & qComboCtl::attrRight) bits |= qEnhEditCtl::attrRight;
  else if (comboAttributes & qComboCtl::attrCentred) bits |= qEnhEditCtl::attrCentred;
  return bits;
}

qRect<short> ownArea(qCtl const* ctl) { return {0, 0, ctl->getSize().width(), ctl->getSize().height()}; }

}  // namespace

// ------------------------------------------------------------ edit part

cbEditCtl::cbEditCtl(qComboCtl* combo, qRect<short> const& bounds, qColorSpec textColour, unsigned long attributes,
                     qColorSpec background, qFont* font)
    : qEnhEditCtl(qComboCtl::editId, combo, 1, bounds, "", textColour, attributes, background, font),
      combo_(combo) {}

// In list-only mode the edit part acts as a button: a left press opens a closed list and hands it
// the focus. The other mouse events are swallowed by returning true, so the text engine never
// places a caret or starts a selection.
bool cbEditCtl::handleMouse(qMouseEvent const& event) {
  if (!isEnabled()) return false;
  if (!(combo_->getAttrib() & qComboCtl::attrListOnly)) return qEnhEditCtl::handleMouse(event);
  if (event.getType() == qMouseEvent::leftDown && !combo_->isListOpen()) {
    combo_->internalShowList();
    if (cbList* list = combo_->internalGetList()) list->grabFocus();
  }
  return true;
}

// The theme is pulled from the combo box at layout time. takingTheme_ turns away a layout that
// setTheme may trigger from inside this one, which would otherwise recurse.
void cbEditCtl::internalCalcLayout() {
  if (takingTheme_) return;
  if (combo_->getTheme() != getTheme()) {
    takingTheme_ = true;
    setTheme(combo_->getTheme());
    takingTheme_ = false;
  }
  qEnhEditCtl::internalCalcLayout();
}

// ------------------------------------------------------------ drop-down list

cbList::cbList(qComboCtl* combo, cbEditCtl* edit, qRect<short> const& bounds, qColorSpec colour, qFont* font)
    : qListCtl(qComboCtl::listId, combo, kListPriority, bounds, kListAttributes, colour, font),
      combo_(combo),
      edit_(edit) {}

// Clears the owner's pointer, since the combo box's methods test dropList_ for null before using
// it. combo_ is already null when the combo box itself is doing the deleting.
cbList::~cbList() {
  if (combo_) combo_->dropList_ = nullptr;
}

// Opens just below the edit part, or just above it when the display has
// no room below.
void cbList::setVisible(bool visible) {
  if (visible && edit_) {
    qPoint<short> at = edit_->getPosition();
    edit_->parentToDisplay(at);
    short below = static_cast<short>(at.y() + edit_->getSize().height());
    short height = getSize().height();
    // With an edit part 20 high at display y 700, a list 100 high and a display 768 high, 720 +
    // 100 exceeds 768, so the list goes to y 600. At y 100 it would open at 120. Without a
    // display, room below is assumed.
    bool roomBelow = !qApp::display || below + height <= qApp::display->getSize().height();
    setPosition({at.x(), roomBelow ? below : static_cast<short>(at.y() - height)});
  }
  qListCtl::setVisible(visible);
}

// Same theme pull and re-entry guard as in the edit part, with a null test added because the owner
// detaches itself before deleting the list.
void cbList::internalCalcLayout() {
  if (takingTheme_) return;
  if (combo_ && combo_->getTheme() != getTheme()) {
    takingTheme_ = true;
    setTheme(combo_->getTheme());
    takingTheme_ = false;
  }
  qListCtl::internalCalcLayout();
}

qDialog* cbList::getDlg() const { return combo_ ? combo_->getDlg() : qListCtl::getDlg(); }

// ------------------------------------------------------------ construction

qComboCtl::qComboCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     unsigned long attributes, qColorSpec textColour, qTheme* theme)
    : qCtl(ctCombo, 0, id, parent, priority, bounds, "", attributes | attrTakesFocus | attrLayoutSuspended, theme,
           nullptr, qColorSpec(0u), nullptr) {
  cbInit(theme, textColour, getColor(), getFont());
}

qComboCtl::qComboCtl(unsigned long id, qCompLayer* parent, short priority, qRect<short> const& bounds,
                     unsigned long attributes, qColorSpec textColour, qColorSpec colour, qFont* font)
    : qCtl(ctCombo, 0, id, parent, priority, bounds, "", attributes | attrTakesFocus | attrLayoutSuspended, stdTheme,
           nullptr, colour, font) {
  cbInit(nullptr, textColour, colour, font);
}

// Shared by both constructors. The edit part must be made before the list, which keeps a pointer
// to it for positioning. All three controls start with layout suspended, so nothing is laid out
// until both parts exist and the flags are cleared below.
void qComboCtl::cbInit(qTheme* theme, qColorSpec textColour, qColorSpec colour, qFont* font) {
  setInternalType(itComboCtl);
  // A fully transparent colour counts as not given and is replaced by the control's own, just as a
  // null font is.
  if (colour.getAlpha() == 0) colour = getColor();
  if (!font) font = getFont();
  editPart_ = new cbEditCtl(this, ownArea(this), textColour, editAttributes(getAttrib()), colour, font);
  dropList_ = new cbList(this, editPart_, ownArea(this), colour, font);
  if (theme) {
    editPart_->setTheme(theme);
    dropList_->setTheme(theme);
  }
  dropList_->setVisible(false);
  qCtl::clearAttrib(attrLayoutSuspended);
  editPart_->qCtl::clearAttrib(attrLayoutSuspended);
  dropList_->qCtl::clearAttrib(attrLayoutSuspended);
  dropList_->internalCalcLayout();  // its inset sizes it
  setFont(font);
  internalCalcLayout();
  editPart_->internalCalcLayout();
  // Starting value for editEvent, which compares lengths with typed_ to tell typing from deleting.
  typed_ = editPart_->getText();
}

// Drops the pointer to the edit part when the base is told to forget it; the text and focus
// methods test editPart_ for null and then do without it.
void qComboCtl::internalForgetCtl(qCtl* ctl) {
  qCtl::internalForgetCtl(ctl);
  if (ctl == editPart_) editPart_ = nullptr;
}

qComboCtl::~qComboCtl() {
  if (dropList_) {
    // Detached first, so that the list's destructor does not write back into the combo box being
    // destroyed.
    dropList_->combo_ = nullptr;
    delete dropList_;
    dropList_ = nullptr;
  }
}

// ------------------------------------------------------------ items

int qComboCtl::insert(unsigned long id, char const* text, void* data, int pos) {
  if (!dropList_) return -1;
  int at = dropList_->insert(id, text, data, pos);
  // Layout is only marked as pending here; showList carries it out before the list next opens, so
  // many inserts in a row cost no repeated layout in this method.
  setAttribBits(attrLayoutPending, true);
  setDirty();
  return at;
}

void qComboCtl::removeItem(int pos) {
  if (!dropList_) return;
  dropList_->removeItem(pos);
  setAttribBits(attrLayoutPending, true);
  setDirty();
}

int qComboCtl::numItems() const { return dropList_ ? dropList_->numItems() : 0; }
unsigned long qComboCtl::idAtPosition(int pos) const { return dropList_ ? dropList_->idAtPosition(pos) : 0; }
bool qComboCtl::iterateItems(qListIterator& iterator, void* userData) {
  return dropList_ ? dropList_->iterateItems(iterator, userData) : true;
}
int qComboCtl::itemPosition(char const* text, int start, bool prefix, bool caseSensitive) const {
  return dropList_ ? dropList_->itemPosition(text, start, prefix, caseSensitive) : -1;
}
int qComboCtl::itemPosition(unsigned long id, int start) const {
  return dropList_ ? dropList_->itemPosition(id, start) : -1;
}
char const* qComboCtl::getItemText(unsigned long id) const { return dropList_ ? dropList_->getItemText(id) : nullptr; }
void* qComboCtl::getItemData(unsigned long id) const { return dropList_ ? dropList_->getItemData(id) : nullptr; }
void qComboCtl::setItemData(unsigned long id, void* data) {
  if (dropList_) dropList_->setItemData(id, data);
}
bool qComboCtl::isSelected(unsigned long id) const { return dropList_ && dropList_->isSelected(id); }
void qComboCtl::enableItem(unsigned long id, bool enable) {
  if (dropList_) dropList_->enableItem(id, enable);
}
unsigned long qComboCtl::getSelected() const { return dropList_ ? dropList_->getSelected() : 0; }

void qComboCtl::setItemText(unsigned long id, char const* text) {
  if (!dropList_) return;
  dropList_->setItemText(id, text);
  // Id 0 stands for no selection, so it must not match an empty selection. Renaming the selected
  // item also replaces the text on show.
  if (id != 0 && dropList_->getSelected() == id) showText(text);
}

void qComboCtl::selectItem(unsigned long id) {
  if (!dropList_) return;
  dropList_->selectItem(id);
  if (char const* text = dropList_->getItemText(id)) showText(text);
}

// ------------------------------------------------------------ text

char const* qComboCtl::getText() const { return editPart_ ? editPart_->getText() : ""; }

// Puts text into the edit part on the program's behalf. settingText_ makes editEvent ignore the
// resulting change report, so no completion or evChanged follows. The whole text is left selected,
// and typed_ is read back from the edit part so that the next keystroke is measured against what
// it really holds.
void qComboCtl::showText(char const* text) {
  if (!editPart_) return;
  settingText_ = true;
  editPart_->setText(text ? text : "");
  editPart_->setSelect(0, editPart_->textLength());
  settingText_ = false;
  typed_ = editPart_->getText();
}

// The list follows the text by a whole, case-sensitive match. With items "Red" and "Green",
// setting "Red" selects the first, while "red" matches neither and clears any current selection.
// The text itself is shown either way.
void qComboCtl::setText(char const* text) {
  showText(text);
  if (!dropList_) return;
  int pos = dropList_->itemPosition(getText(), -1, false, true);
  if (pos >= 0)
    dropList_->selectItemAtPos(pos, qList::select, false, true);
  else if (dropList_->getSelectedPos() >= 0)
    dropList_->selectItemAtPos(dropList_->getSelectedPos(), qList::deselect, false, false);
}

void qComboCtl::setTextLimit(int limit) {
  if (editPart_) editPart_->setTextLimit(limit);
}

// Brings the list's selection back to the item named by the text after the list closes without a
// choice. Unlike setText, it leaves the selection alone when no item matches.
void qComboCtl::reselectFromText() {
  if (!dropList_) return;
  int pos = dropList_->itemPosition(getText(), -1, false, true);
  if (pos >= 0) dropList_->selectItemAtPos(pos, qList::select, false, true);
}

// ------------------------------------------------------------ the list

bool qComboCtl::isListOpen() const { return dropList_ && dropList_->isVisible(); }

void qComboCtl::internalShowList() { showList(true); }

// Closing hides the list before evClosed is reported, so handlers already see it closed. Opening
// asks first: a false answer to evOpening leaves the list hidden.
void qComboCtl::showList(bool open) {
  if (!dropList_) return;
  deathWatch watch(this);
  if (!open) {
    setStateBit(stSelected, false);
    dropList_->setVisible(false);
    report(evClosed);
    return;
  }
  if (getAttrib() & attrLayoutPending) internalCalcLayout();
  if (!report(evOpening)) return;
  if (!dropList_) return;
  // Scrolls so that one item shows above the selected one: position 5 makes 4 the first visible.
  // Position 0 and no selection need no scrolling.
  if (int pos = dropList_->getSelectedPos(); pos > 0) dropList_->setFirstVis(pos - 1);
  // Shown, the list becomes the display's modal control, which takes the
  // keyboard focus from whoever holds it. That loss is no reason to close
  // the list being opened: the combo box takes the focus back (the keys
  // reach the list all the same while it is modal).
  bool hadFocus = hasFocus();
  // While set, internalSetFocus does not hide the list on losing the focus, and handleKbd swallows
  // the lost-capture event.
  openingList_ = true;
  dropList_->setVisible(true);
  if (watch.dead()) return;
  openingList_ = false;
  if (hadFocus && !hasFocus()) grabFocus();
  if (!watch.dead()) report(evOpened);
}

// ------------------------------------------------------------ state

void qComboCtl::setEnabled(bool enabled) {
  // The list is closed while the control is still enabled; the evClosed handler may delete the
  // combo box, hence the test before going on.
  if (!enabled && isListOpen()) {
    deathWatch watch(this);
    showList(false);
    if (watch.dead()) return;
  }
  if (editPart_) editPart_->setEnabled(enabled);
  qCtl::setEnabled(enabled);
}

// Translates the combo box's justification bits into the edit part's own. When setting, the
// opposite bit is cleared first, so the edit part never holds both.
void qComboCtl::mirrorJustification(uint32_t bits, bool set) {
  if (!editPart_) return;
  if (!set) {
    if (bits & attrRight) editPart_->qCtl::clearAttrib(qEnhEditCtl::attrRight);
    if (bits & attrCentred) editPart_->qCtl::clearAttrib(qEnhEditCtl::attrCentred);
    return;
  }
  if (bits & attrRight) {
    editPart_->qCtl::clearAttrib(qEnhEditCtl::attrCentred);
    editPart_->setAttrib(qEnhEditCtl::attrRight);
  } else if (bits & attrCentred) {
    editPart_->qCtl::clearAttrib(qEnhEditCtl::attrRight);
    editPart_->setAttrib(qEnhEditCtl::attrCentred);
  }
}

void qComboCtl::setAttrib(uint32_t bits) {
  // Right beats centred: a call with both bits keeps only attrRight, and the reduced bits are what
  // the edit part receives.
  if (bits & attrRight) bits &= ~attrCentred;
  if (bits & attrRight) qCtl::clearAttrib(attrCentred);
  if (bits & attrCentred) qCtl::clearAttrib(attrRight);
  mirrorJustification(bits, true);
  qCtl::setAttrib(bits);
}

void qComboCtl::clearAttrib(uint32_t bits) {
  mirrorJustification(bits, false);
  qCtl::clearAttrib(bits);
}

// After the list closes the combo box holds the focus, and its edit part
// the caret.
void qComboCtl::takeFocusBack() {
  deathWatch watch(this);
  grabFocus();
  // The edit part is told explicitly because internalSetFocus passes the focus on only while the
  // list is closed.
  if (!watch.dead() && hasFocus() && editPart_) editPart_->internalSetFocus(true);
}

void qComboCtl::internalSetFocus(bool focus) {
  setAttribBits(attrFocused, focus);
  setDirty();
  if (focus) {
    if (editPart_ && !isListOpen()) editPart_->internalSetFocus(true);
    return;
  }
  // Losing the focus closes an open list, except when the loss comes from opening it.
  if (isListOpen() && !openingList_) dropList_->setVisible(false);
  if (editPart_) editPart_->internalSetFocus(false);
}

// Passes the request up through the parent, which is cast only after its layer type shows it to be
// a control or dialog. A request for the edit part then gives it the caret.
void qComboCtl::setFocus(qCtl* ctl) {
  qCompLayer* parent = getParent();
  bool inTree = parent && (parent->getType() == ltControl || parent->getType() == ltDialog);
  if (inTree && !hasFocus()) static_cast<qCtl*>(parent)->setFocus(this);
  if (ctl && ctl == editPart_) editPart_->internalSetFocus(true);
}

// ------------------------------------------------------------ keys and mouse

bool qComboCtl::handleKbd(qKbdEvent const& event) {
  if (openingList_ && event.isLostCapture()) return true;
  if (isListOpen()) return dropList_->handleKbd(event);
  if (event.isLostCapture()) return false;
  switch (event.getKey()) {
    case qKbdEvent::vkTab: case qKbdEvent::vkReturn: case qKbdEvent::vkEscape: return false;
    default: break;
  }
  if (!listOnly()) return editPart_ && editPart_->handleKbd(event);
  if (!dropList_) return false;
  unsigned long before = dropList_->getSelected();
  deathWatch watch(this);
  // The list's own change report is replaced by the two below.
  forwardingKey_ = true;
  bool handled = dropList_->handleKbd(event);
  if (watch.dead()) return true;
  forwardingKey_ = false;
  unsigned long after = dropList_ ? dropList_->getSelected() : 0;
  // Comparing ids shows whether the key moved the selection. Going from id 3 to 4 shows the new
  // text and reports evChanged, then evChosen if the first report returned true; a key that leaves
  // 3 selected reports nothing.
  if (after != before && after != 0) {
    showText(dropList_->getItemText(after));
    if (report(evChanged)) report(evChosen);
  }
  return handled;
}

bool qComboCtl::handleMouse(qMouseEvent const& event) {
  if (!isEnabled() || event.getType() != qMouseEvent::leftDown) return false;
  // The hit test takes parent coordinates, so the event's position is converted first.
  if (internalHitTest(toParent(event.getPosition())) != hitCtl) return false;
  deathWatch watch(this);
  setStateBit(stSelected, true);
  if (isListOpen()) {
    showList(false);
    if (watch.dead()) return true;
    // Pressing the control again while the list is open counts as cancelling: the text stays and
    // the selection returns to it.
    reselectFromText();
    takeFocusBack();
    return true;
  }
  showList(true);
  if (watch.dead()) return true;
  grabFocus();
  // Tested again because evOpening may have been refused, leaving no open list to focus.
  if (!watch.dead() && isListOpen()) dropList_->grabFocus();
  return true;
}

// ------------------------------------------------------------ reports of the parts

bool qComboCtl::handleCtlEvent(qCtl* sender, int code) {
  // The null tests below keep a null sender from matching a part that is already gone.
  if (sender == this) return qCtl::handleCtlEvent(sender, code);
  if (sender && sender == editPart_) return editEvent(code);
  if (sender && sender == dropList_) return listEvent(code);
  return false;
}

// Typing that lengthens what the person typed completes it from the first
// item that begins with it; the completed part is selected so that further
// typing replaces it. Deleting never completes, so that the text can be
// shortened (completing again would put back what was just deleted).
bool qComboCtl::editEvent(int code) {
  if (settingText_) return true;
  switch (code) {
    case qEnhEditCtl::evTextChanged: {
      if (listOnly()) return true;
      // Copied because the setText below replaces the edit part's text while the typed length is
      // still needed.
      std::string typed = editPart_->getText();
      bool grew = typed.size() > typed_.size();
      // Holds only what was typed, not the completion. After "Be" completes to "Berlin", deleting
      // the selected "rlin" leaves 2 characters against 2, so nothing completes; typing "r" gives
      // 3 against 2 and completes again.
      typed_ = typed;
      if (grew && !(getAttrib() & attrNoCompletion) && dropList_) {
        int pos = dropList_->itemPosition(typed.c_str(), -1, true, false);
        if (qLItem* item = dropList_->getItem(pos)) {
          dropList_->selectItemAtPos(pos, qList::select, false, true);
          settingText_ = true;
          editPart_->setText(item->text.c_str());
          // For "be" and the item "Berlin", the selection starts at 2 and covers 4 characters. The
          // match ignores case, so the text takes the item's spelling.
          editPart_->setSelect(static_cast<int>(typed.size()), static_cast<int>(item->text.size() - typed.size()));
          settingText_ = false;
        }
      }
      // Sent after completion, so handlers read the completed text.
      report(evChanged);
      return true;
    }
    case qEnhEditCtl::evKeyHandled: report(evChosen); return true;
    default: return true;
  }
}

bool qComboCtl::listEvent(int code) {
  deathWatch watch(this);
  switch (code) {
    case qList::evSelChanged:
      // Silent while handleKbd forwards a key, since it sends its own report once the text has
      // been updated.
      if (!forwardingKey_) report(evChanged);
      return true;
    case qList::evSelDone: case qList::evActivated:
      // The text is set before closing, so an evClosed handler already reads the new choice;
      // evChosen comes last, after the focus is back.
      showText(dropList_->getItemText(dropList_->getSelected()));
      showList(false);
      if (watch.dead()) return true;
      takeFocusBack();
      if (!watch.dead()) report(evChosen);
      return true;
    case qList::evCancelled: case qList::evFocusLost:
      showList(false);
      if (watch.dead()) return true;
      // The edit part was not changed while browsing, so its text decides: with "Red" shown and
      // "Blue" highlighted, cancelling selects "Red" again.
      reselectFromText();
      takeFocusBack();
      return true;
    default: return true;
  }
}

}  // namespace qSh
