/*
 * Runs the dialog in which the player picks a machine, a coin value, the coins to put in and,
 * unless the game is online, a bankroll. The list reports selections to the dialog, which then
 * refreshes the coin values, the favourite buttons and the art; changed fields pass through
 * handleCtlEvent to adjustCoinsIn, and PLAY ends in playMachine. The constructor records the
 * opening values, and playMachine compares against them to tell the server only what changed.
 * Amounts travel as two halves, low cents and units of 1,000,000,000 cents. The dialog deletes
 * itself, so its members must not be used after a call that may do so.
 */
#include <utility>

#include "machineDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "clientDialogs.h"
#include "clientFiles.h"
#include "clientFormat.h"
#include "coinShower.h"
#include "lobbyTables.h"
#include "machineCatalog.h"
#include "machineLobby.h"
#include "machineSetup.h"
#include "messageDialogs.h"
#include "navigation.h"
#include "progressiveBar.h"
#include "qAnimStream2.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qComboCtl.h"
#include "qDisplay.h"
#include "qNumEdit.h"
#include "qSound.h"
#include "qSlider.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "sessionProtocol.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr int kMachineArchive = 54, kMachineDefinition = 34;
constexpr uint32_t kDialogEventCode = 0x70006;
constexpr short kDialogPriority = 32100;
// Used in two units: clampCoinsIn takes it as a number of coins, while adjustCoinsIn also takes it
// as cents ($500.00) and divides it by the coin value.
constexpr int32_t kMaxCoinsIn = 50000;
// 2,500,000 cents are $25,000.00. RESET writes this amount, and adjustCoinsIn does not let the
// player raise the bankroll past it.
constexpr uint32_t kResetBankroll = 2500000, kResetCoinsIn = 400;
// One unit of a high half: 1,000,000,000 cents, or $10,000,000.00.
constexpr uint32_t kBillion = 1000000000;
constexpr uint32_t kClickMs = 500;
constexpr unsigned long kArtStreamId = 34264;
constexpr unsigned long kCoinValueCaption = 21;

enum MachineControl : unsigned long {
  mdOptions = 1, mdLeave = 2, mdBankroll = 3, mdClose = 4, mdCoinsIn = 5, mdList = 6, mdPlay = 7, mdReset = 8,
  mdAllMachines = 9, mdFavourites = 10, mdCoinValue = 11, mdCasinoFloor = 12,
};
constexpr HoverPictures kDialogButtons[] = {{1, 36, 25}, {2, 37, 26}, {8, 38, 27}, {4, 39, 28}, {7, 40, 29}, {12, 41, 30}};
enum ListPicture { lpSelectedScrolled = 45, lpMarkOff = 46, lpMarkOn = 47, lpSelected = 49 };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 for a machine without drawn art, which selectionChanged takes as the sign to try the
// cabinet picture and then the house art.
int artSegmentOf(uint32_t machineId) {
  for (lobbyTables::ArtRow const& row : lobbyTables::kArtTable)
    if (row.machineId == machineId) return row.segment;
  return 0;
}

// Where the caret goes when the program replaces the bankroll field's
// text: after as many digits as stood before it, so that an amount
// reformatted with its separators keeps the player's place in it, or just
// after the point when it stood just before one.
int bankrollCaret(std::string_view old, std::size_t caret, std::string_view text) {
  if (text.empty() || text[0] != '$') return 1;
  // With the caret at 5 in "$1234.00", just before the point, the new text "$1,234.00" gets its
  // caret at 7, just after the point.
  if (caret < old.size() && old[caret] == '.') {
    std::size_t point = text.find('.');
    if (point != std::string_view::npos) return int(point + 1);
  }
  // With the caret at 5 in "$1234" four digits stand before it, so the walk through "$1,234.00"
  // stops behind the 4 and gives 6. The caret must not lie past the end of old, because the count
  // runs up to it.
  auto digits = std::count_if(old.begin(), old.begin() + std::ptrdiff_t(caret), isDigit);
  std::size_t at = 1;
  for (; at < text.size() && digits > 0; ++at)
    if (isDigit(text[at])) --digits;
  return int(at);
}

void applyHotList() {
  ClientModule const& m = clientModule();
  writeHotList(m.catalogue, m.favouritesOnly);
}

}  // namespace

// ---------------------------------------------------------------- money texts

std::string filterBankrollText(std::string_view text) {
  // A dollar sign is kept only as the very first character, so "$1a2$3" becomes "$123". Characters
  // after the first 120 are dropped.
  std::string kept;
  constexpr std::string_view allowed = "0123456789,.";
  for (std::size_t i = 0; i < text.size() && i < 120; ++i) {
    char c = text[i];
    if ((i == 0 && c == '$') || allowed.find(c) != std::string_view::npos) kept += c;
  }
  return kept;
}

// After a dollar sign only spaces may come before the first digit; without the sign everything up
// to the first digit is skipped. A text with no digit where one is needed, or with a foreign
// character among the dollars, gives a default MoneyHalves.
MoneyHalves parseBankrollText(std::string_view text) {
  std::size_t at = text.find('$');
  if (at != std::string_view::npos) {
    ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || !isDigit(text[at])) return {};
  } else {
    at = 0;
    while (at < text.size() && !isDigit(text[at])) ++at;
    if (at >= text.size()) return {};
  }
  // Dollars below ten million, and whole units of ten million dollars, so
  // that no digit is lost however long the text.
  double lower = 0;
  uint64_t units = 0;
  for (; at < text.size() && text[at] != '.'; ++at) {
    char c = text[at];
    if (c == ',') continue;
    if (!isDigit(c)) return {};
    // In "123456789" the eighth digit makes lower 12,345,678: the carry of 1 goes to units and
    // 2,345,678 stays. The ninth makes 23,456,789, so units becomes 1 * 10 + 2 = 12 and 3,456,789
    // stays.
    lower = lower * 10 + (c - '0');
    double carry = std::floor(lower / 1e7);
    lower -= carry * 1e7;
    // Units stop at the largest 32-bit value instead of wrapping round to a small amount.
    units = std::min<uint64_t>(units * 10 + uint64_t(carry), UINT32_MAX);
  }
  uint32_t cents = 0;
  if (at < text.size() && text[at] == '.') {
    // A single digit after the point means tens of cents, so ".5" is 50 cents. Digits after the
    // second are ignored, so ".507" is 50 cents too.
    if (at + 1 < text.size() && isDigit(text[at + 1])) {
      cents = uint32_t(text[at + 1] - '0') * 10;
      if (at + 2 < text.size() && isDigit(text[at + 2])) cents += uint32_t(text[at + 2] - '0');
    }
  }
  // lower is below 10,000,000 here, so the low half is at most 999,999,999 cents and fits 32 bits.
  // The low half comes first, the other way round from formatMoney's arguments.
  return {uint32_t(lower) * 100 + cents, uint32_t(units)};
}

// Gives 1 when a is the smaller amount, -1 when it is the larger and 0 when they are equal, the
// reverse of a usual compare. Only the digits count: "$9.99" and "$10.00" become 999 and 1000, and
// the longer one is larger. Both texts must therefore be laid out alike, as two results of
// formatMoney are.
int compareAmountTexts(std::string_view a, std::string_view b) {
  std::string da, db;
  for (char c : a)
    if (isDigit(c)) da += c;
  for (char c : b)
    if (isDigit(c)) db += c;
  if (da.size() != db.size()) return da.size() < db.size() ? 1 : -1;
  int order = da.compare(db);
  return order < 0 ? 1 : order > 0 ? -1 : 0;
}

// ---------------------------------------------------------------- the list

CMachineListbox::CMachineListbox(CMachineDlg& dialog)
    : qSh::qListCtl(mdList, nullptr, 0, {0, 0, 0, 0}, 0, dialog.getTheme()),
      dialog_(dialog),
      pictures_(openDataArchive("VantrelSlots/UI2_statics.sui")) {
  if (pictures_) {
    selectedWide_ = loadDialogPicture(*pictures_, lpSelected);
    selectedNarrow_ = loadDialogPicture(*pictures_, lpSelectedScrolled);
    markOn_ = loadDialogPicture(*pictures_, lpMarkOn);
    markOff_ = loadDialogPicture(*pictures_, lpMarkOff);
  }
  plugIn(&dialog);
  setAttrib(4);
}

CMachineListbox::~CMachineListbox() {
  for (qSh::qBitmap* picture : {selectedWide_, selectedNarrow_, markOn_, markOff_})
    if (picture) picture->release();
}

bool CMachineListbox::calcItemSize(qSh::qLItem*, qSh::qSize<short>& size) {
  size = {200, 19};
  return true;
}

bool CMachineListbox::renderItem(qSh::qBitmap& target, qSh::qRect<short> const& row, qSh::qLItem* item, bool) {
  if (!item) {
    target.fill(qSh::qColorSpec(0xFFFFFFFFu), row);
    return false;
  }
  // Null data is what marks a heading; fill stores a catalogue row with every machine, and
  // isHeading makes the same test.
  if (!item->data) {
    // A family's heading: gold letters on the wine of the casino's boxes.
    target.fill(qSh::qColorSpec(0xFF5A0814u), row);
    target.fill(qSh::qColorSpec(0xFFB8892Au), qSh::qRect<short>(row.left(), short(row.bottom() - 1), row.width(), 1));
    qSh::qRect<short> text(short(row.left() + 8), row.top(), short(row.width() - 8), row.height());
    drawRowText(target, item->text.c_str(), text, 0xFFFFD860u, getFont());
    return true;
  }
  bool scrolled = internalGetScroll() && internalGetScroll()->isVisible();
  qSh::qBitmap* selectedPicture = scrolled ? selectedNarrow_ : selectedWide_;
  uint32_t ink = 0xFF000000u;
  if (item->isSelected()) {
    ink = 0xFFFFFFFFu;
    target.fill(qSh::qColorSpec(0xFFF0F0F0u), row);
    // Both pictures are required, whichever is needed now; otherwise the row gets a plain fill.
    // The band starts 25 pixels in, which leaves the column of the favourite mark grey.
    if (selectedWide_ && selectedNarrow_) {
      qSh::qRect<short> band(short(row.left() + 25), row.top(), short(row.width() - 25), row.height());
      target.copyFrom(*selectedPicture, {0, 0}, band.getPos(), band.getSize());
    } else {
      target.fill(qSh::qColorSpec(0xFF800000u), row);
      target.drawRect(row, nullptr);
    }
  } else {
    target.fill(qSh::qColorSpec(0xFFF0F0F0u), row);
  }
  auto const* entry = static_cast<CatalogRow const*>(item->data);
  qSh::qBitmap* mark = entry && (entry->flags & cgHotListed) ? markOn_ : markOff_;
  if (mark) target.copyFrom(*mark, {0, 0}, {short(row.left() + 5), short(row.top() + 1)}, mark->getSize());
  qSh::qRect<short> text(short(row.left() + 30), row.top(), short(row.width() - 30), row.height());
  drawRowText(target, item->text.c_str(), text, ink, getFont());
  return true;
}

// Item ids start at 100 in fill, so 0 stands for no selection. The result is also null while a
// heading is selected, because headings carry no data.
CatalogRow* CMachineListbox::selectedRow() const {
  unsigned long id = getSelected();
  return id ? static_cast<CatalogRow*>(getItemData(id)) : nullptr;
}

namespace {

// The catalogue's groups in the order the catalogue first names them.
std::vector<std::string> familiesInOrder(std::vector<CatalogRow> const& catalogue) {
  std::vector<std::string> families;
  for (CatalogRow const& row : catalogue)
    if (std::find(families.begin(), families.end(), row.group) == families.end()) families.push_back(row.group);
  return families;
}

// A group without a title word is headed by its own name.
std::string familyHeading(std::string const& group) {
  std::string_view word = reelhostNS::groupTitleWord(group);
  return word.empty() ? group : std::string(word) + " Slots";
}

}  // namespace

bool CMachineListbox::isHeading(int pos) const {
  return pos >= 0 && pos < numItems() && getItemData(idAtPosition(pos)) == nullptr;
}

int CMachineListbox::machinePosition(int pos, int step) const {
  // The upper bound is held at 0 or more because std::clamp needs it not to be below the lower
  // one. In an empty list the loops then find nothing and the result is -1.
  pos = std::clamp(pos, 0, std::max(0, numItems() - 1));
  // Looks onward in the wanted direction first and then back. With a heading at 0 and a machine at
  // 1, position 0 with step -1 finds nothing above and gives 1. The step must not be 0, or the
  // walk would stand still on a heading.
  for (int direction : {step, -step})
    for (int at = pos; at >= 0 && at < numItems(); at += direction)
      if (!isHeading(at)) return at;
  return -1;
}

// A negative position selects the machine that is loaded, or the first one when the list does not
// show it. The items keep pointers into the catalogue, so the catalogue must not be resized or
// reordered while the list holds them.
void CMachineListbox::fill(int position) {
  ClientModule& m = clientModule();
  // The second pass is for a favourites view that turned out empty: the view changes to all
  // machines and the list is filled again. An empty catalogue ends in the first pass.
  for (int pass = 0; pass < 2; ++pass) {
    while (numItems() > 0) removeItem(-1);
    unsigned long next = 100;
    int chosen = position;
    CatalogRow const* loaded = m.layout && m.layout->record ? findCatalogRow(uint32_t(m.layout->record->machineId)) : nullptr;
    for (std::string const& family : familiesInOrder(m.catalogue)) {
      bool headed = false;
      for (CatalogRow& row : m.catalogue) {
        if (row.group != family || (m.favouritesOnly && !(row.flags & cgHotListed))) continue;
        // A heading goes in together with its family's first listed machine, so a family with none
        // gets no heading and a heading has a machine right below it.
        if (!headed) insert(next++, familyHeading(family).c_str(), nullptr, numItems());
        headed = true;
        // The count before the insert is the position this row is about to take.
        if (&row == loaded && position < 0) chosen = numItems();
        insert(next++, row.title.c_str(), &row, numItems());
      }
    }
    if (numItems() > 0 || m.catalogue.empty()) {
      if (numItems() > 0) selectPosition(std::max(chosen, 0));
      return;
    }
    m.favouritesOnly = !m.favouritesOnly;
    position = -1;
  }
}

void CMachineListbox::selectPosition(int pos, int step) {
  pos = machinePosition(pos, step);
  if (pos < 0) return;
  selectItemAtPos(pos, select, false, false);
  // The row below is brought into view first and the row itself, or its heading, last, so the
  // later call decides when there is no room for both.
  forceItemVisible(std::min(pos + 1, numItems() - 1));
  // A family's first machine shows its heading too.
  forceItemVisible(isHeading(pos - 1) ? pos - 1 : pos);
  dialog_.selectionChanged();
}

void CMachineListbox::toggleFavourite() {
  CatalogRow* row = selectedRow();
  if (!row) return;
  ClientModule& m = clientModule();
  if (!(row->flags & cgHotListed)) {
    row->flags |= cgHotListed;
    grabFocus();
  } else {
    row->flags &= uint16_t(~cgHotListed);
    // In the favourites view the unmarked machine drops out, so the list is rebuilt and the
    // selection goes to what now stands at its position. When that was the last mark, fill changes
    // to all machines.
    if (m.favouritesOnly) fill(getSelectedPos());
    grabFocus();
    dialog_.selectionChanged();
  }
  // Written after fill, which may have changed favouritesOnly, so that the saved view is the one
  // on screen.
  applyHotList();
  // The row's mark is drawn again.
  if (getSelectedPos() >= 0) setItemAttrib(getSelectedPos(), qSh::qLItem::attrRedraw);
  dialog_.updateFavouriteButtons();
}

void CMachineListbox::startClickTimer() { clickDue_ = qSh::qTimer::getCurTime() + kClickMs; }

bool CMachineListbox::handleMouse(qSh::qMouseEvent const& event) {
  // The platform marks a second press by the times the window system gave
  // the two presses: a busy program may read that press, or its release,
  // after its own click timer ran out, and the double click still plays.
  bool marked = event.getType() == qSh::qMouseEvent::leftDown
                    ? event.isDClick()
                    : event.getType() == qSh::qMouseEvent::leftUp && clickState_ == 4 && secondPressMarked_;
  // clickState_ follows a double click: 0 is idle, 1 the first press, 2 the first click done, 4
  // the second press. A plain double click runs 0, 1, 2, 4 and plays on the last release; an
  // unmarked event that comes more than 500 ms after the last step starts over at 0.
  if (clickState_ && !marked && !qSh::qTimer::notLater(qSh::qTimer::getCurTime(), clickDue_)) clickState_ = 0;
  switch (event.getType()) {
    case qSh::qMouseEvent::leftDown:
      if (clickState_ == 0 && !event.isDClick()) {
        clickState_ = 1;
        startClickTimer();
      } else if (clickState_ == 2 || event.isDClick()) {
        // A marked press is a second press even when the first click's
        // release was read too late for the list's own clock.
        clickState_ = 4;
        secondPressMarked_ = event.isDClick();
        startClickTimer();
      } else {
        clickState_ = 0;
      }
      break;
    case qSh::qMouseEvent::leftUp: {
      // The base class goes first, so the tests below see the selection that this release leaves.
      bool handled = qSh::qListCtl::handleMouse(event);
      qSh::qPoint<short> point = event.getPosition();
      displayToLayer(point);
      // A click on a heading selects its first machine but marks none.
      bool onHeading = std::exchange(steppedOffHeading_, false);
      // The left 25 pixels are the mark's column, the part renderItem keeps free of the selection
      // band.
      if (point.x() <= 25 && !onHeading) toggleFavourite();
      // Both clicks must end on the same row: rememberedId_ is what was selected after the first
      // release.
      if (clickState_ == 4 && getSelected() == rememberedId_) {
        clickState_ = 0;
        setEnabled(false);
        // This may start the machine and delete the dialog, so nothing of the list or the dialog
        // is used afterwards.
        dialog_.handleCtlEvent(&dialog_, qSh::qDialog::evEnter);
        return true;
      }
      if (clickState_ != 4) {
        // The row a second press plays, whether the list's clock or the
        // platform's mark makes it one.
        rememberedId_ = getSelected();
        clickState_ = clickState_ == 1 ? 2 : 0;
        if (clickState_ == 2) startClickTimer();
      }
      return handled;
    }
    case qSh::qMouseEvent::mouseMove:
      // Movement with no button held is swallowed here, before it can reach the default case,
      // which would break off a double click.
      if (event.getButtonState() == qSh::qEvent::mbNone) return true;
      break;
    case qSh::qMouseEvent::captureLost:
      break;
    default:
      clickState_ = 0;
      break;
  }
  return qSh::qListCtl::handleMouse(event);
}

// The list is made without a parent, so its own reports would go to the
// display: the dialog it is plugged into hears of every selection instead,
// a click's as much as a key's.
// A heading is never the selection: a click on one selects the machine
// below it.
bool CMachineListbox::handleCtlEvent(qSh::qCtl* ctl, int event) {
  if (ctl == this && isHeading(getSelectedPos())) {
    // Tells the release in handleMouse that the selected machine is not the row that was clicked,
    // so a click at the left edge of a heading marks nothing.
    steppedOffHeading_ = true;
    selectPosition(getSelectedPos() + 1);
    return true;
  }
  if (ctl == this) return dialog_.handleCtlEvent(this, event);
  return qSh::qListCtl::handleCtlEvent(ctl, event);
}

bool CMachineListbox::handleKbd(qSh::qKbdEvent const& event) {
  if (!event.isKeyDown()) return false;
  int key = event.getKey();
  int count = numItems();
  int pos = getSelectedPos();
  if (key >= qSh::qKbdEvent::vkA && key <= qSh::qKbdEvent::vkA + 25) {
    char letter = char('a' + (key - qSh::qKbdEvent::vkA));
    // Starts behind the selected row and wraps, so pressing a letter again walks through the
    // machines with that initial. With 10 rows and position 8 it tries 9, 0, 1 and so on, and
    // comes to 8 itself last. An empty list does not enter the loop, so the remainder is not taken
    // by 0.
    for (int step = 1; step <= count; ++step) {
      int at = (pos + step) % count;
      if (isHeading(at)) continue;
      char const* title = getItemText(idAtPosition(at));
      if (title && std::tolower(static_cast<unsigned char>(title[0])) == letter) {
        if (at != pos) selectPosition(at);
        break;
      }
    }
    return true;
  }
  int target = pos;
  switch (key) {
    case qSh::qKbdEvent::vkReturn:
      dialog_.handleCtlEvent(&dialog_, qSh::qDialog::evEnter);
      return true;
    // Targets may lie outside the list, since machinePosition clamps them: Page Up from 5 asks for
    // -7 and the search starts at 0.
    case qSh::qKbdEvent::vkPageUp: target = pos - 12; break;
    case qSh::qKbdEvent::vkPageDown: target = pos + 12; break;
    case qSh::qKbdEvent::vkEnd: target = count - 1; break;
    case qSh::qKbdEvent::vkHome: target = 0; break;
    case qSh::qKbdEvent::vkUp: target = pos - 1; break;
    case qSh::qKbdEvent::vkDown: target = pos + 1; break;
    default:
      return qSh::qListCtl::handleKbd(event);
  }
  // The direction goes along so that Up passes over a heading to the machine above it; a search
  // downwards would land on the row just left.
  selectPosition(target, target < pos ? -1 : 1);
  return true;
}

// ---------------------------------------------------------------- art timer

MachineArtTimer::MachineArtTimer(CMachineDlg& dialog, uint32_t period, int segment)
    : qSh::qTimer(period, false, nullptr), dialog_(dialog), segment_(segment) {}

// The pointer must be cleared because showArt, showMachinePicture and the dialog's destructor
// delete whatever artTimer_ still points to.
void MachineArtTimer::timerPopped(uint32_t) {
  if (dialog_.preview_) playSegment(*dialog_.preview_, segment_);
  // A one-shot timer: the framework deletes it once it has popped.
  dialog_.artTimer_ = nullptr;
}

// ---------------------------------------------------------------- the dialog

CMachineDlg::CMachineDlg(qSh::qSuitCase& suitcase, bool favourites)
    : qSh::qDialog2(suitcase, kMachineDefinition, true) {
  DialogSlots& slots = dialogSlots();
  noteDialogOpened();
  slots.machine = this;
  if (qSh::qApp::sound) qSh::qApp::sound->stopAll();
  fireScriptEvent(28, kDialogEventCode);
  showLobbyBackground();
  statics_.reset(openDataArchive("VantrelSlots/UI2_statics.sui"));
  if (statics_) replaceWithHoverButtons(*this, *statics_, kDialogButtons, int(std::size(kDialogButtons)));

  ClientModule& m = clientModule();
  // The opening values, which stay fixed while the player works in the dialog. playMachine finds
  // changes by comparing with them, and the opening bankroll also bounds what may be typed.
  snapshot_ = m.player;
  snapCoinValue_ = m.vars.get(mvCoinValue);
  snapCredits_ = m.vars.get(mvCredits);
  snapBankroll_ = {m.vars.get(mvBankrollLow), m.vars.get(mvBankrollHigh)};
  // No machine is in use while the dialog is open: the server's machine
  // field becomes 0, every other value of the message 0 with it.
  SlotsPlayerState noMachine{};
  noMachine.fieldMask = psHasValues | psLastMachine;
  noMachine.text1 = noMachine.text2 = "";
  // Only the message says 0: m.player.lastMachineId keeps its value, which the close button still
  // goes by.
  if (m.client) m.client->send(msgid::SlotsPlayerState, &noMachine);
  if (CProgressiveBar* bar = machineProgressiveMeter()) bar->countTo(0);

  if (qSh::qCtl* combo = getCtl(mdCoinValue)) combo->setAttrib(1);
  if (auto* coins = dynamic_cast<qSh::qNumEdit*>(getCtl(mdCoinsIn))) {
    coins->setMin(0);
    coins->setMax(kMaxCoinsIn);
    // With no credits on the machine, the field offers the number of coins from the last play
    // started here.
    coins->setValue(int(snapCredits_ ? snapCredits_ : m.vars.get(mvCoinsIn)));
  }
  if (auto* bankroll = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(mdBankroll))) {
    bankroll->setTextLimit(16);
    bankroll->setAttrib(1);
  }
  // A low half of 0 borrows one unit from the high half: high 2, low 0 becomes high 1, low
  // 1,000,000,000. The amount is still $20,000,000.00, and formatMoney carries the unit back for
  // display.
  if (snapBankroll_.low < 1 && snapBankroll_.high > 0) {
    snapBankroll_.high -= 1;
    snapBankroll_.low += kBillion;
  }
  bankrollText_ = formatMoney(snapBankroll_.high, snapBankroll_.low);
  if (qSh::qCtl* bankroll = getCtl(mdBankroll)) bankroll->setText(bankrollText_.c_str());
  clientLog("the machine dialog shows the bankroll " + bankrollText_);

  list_ = new CMachineListbox(*this);
  // Set to the opposite because the click simulated next flips it. That click also saves the view,
  // fills the list and sets the two buttons. list_ has to be assigned before it, since filling
  // selects a row and comes back into selectionChanged.
  m.favouritesOnly = !favourites;
  handleCtlEvent(getCtl(mdFavourites), qSh::qButCtl::evClicked);

  anchorToDisplay(0, true);
  gameInfo const* info = currentGameInfo();
  // Online the bankroll is only shown: it can be neither typed nor reset.
  if (info && info->online) {
    if (qSh::qCtl* bankroll = getCtl(mdBankroll)) {
      bankroll->setEnabled(false);
      qSh::qRect<short> bounds = bankroll->getBounds();
      bankroll->setPosition({bounds.left(), short(bounds.top() + 8)});
    }
    if (qSh::qCtl* reset = getCtl(mdReset)) reset->setVisible(false);
    CatalogRow const* current = currentMachineRow();
    if (current && (current->flags & cgControlsLocked))
      for (unsigned long id : {mdCoinValue, mdCoinsIn})
        if (qSh::qCtl* ctl = getCtl(id)) ctl->setEnabled(false);
  }
  // Without an earlier machine there is nothing to go back to, so the dialog can then be left only
  // by its other buttons.
  if (qSh::qCtl* close = getCtl(mdClose)) close->setEnabled(m.player.lastMachineId != 0);
  setPriority(kDialogPriority);
  setVisible(true);
}

CMachineDlg::~CMachineDlg() {
  DialogSlots& slots = dialogSlots();
  noteDialogClosed();
  if (slots.machine == this) slots.machine = nullptr;
  // A timer left running would pop into a dialog that no longer exists.
  delete std::exchange(artTimer_, nullptr);
  ClientModule& m = clientModule();
  bool closing = m.clientFlags & cfClosing;
  bool loaded = m.layout && m.layout->record;
  if (!closing && !machineChanged_)
    fireScriptEvent(13, loaded && m.layout->record->machineId / 1000 == 3 ? 46 : kDialogEventCode);
  // The server learns the machine in use again, also when the game ends
  // now: the next session resumes it.
  if (loaded) {
    // playMachine may already have put the newly chosen machine here, so the loaded machine's id
    // is lent to the field for this one message and the former value is put back.
    uint16_t machine = m.player.lastMachineId;
    m.player.lastMachineId = uint16_t(m.layout->record->machineId);
    sendPlayerState(psHasValues | psLastMachine);
    m.player.lastMachineId = machine;
    if (CProgressiveBar* bar = machineProgressiveMeter()) bar->resume();
  }
  // A shower's coins would lie over the screen the player comes back to.
  deleteCoinShower();
  // The background stays up only when the game goes on with a newly chosen machine.
  if (closing || !machineChanged_) deleteLobbyBackground();
}

// A missing box or an unknown label counts as 5 cents, so the divisions by the coin value in
// adjustCoinsIn and invalidCredits still have a divisor.
uint32_t CMachineDlg::coinValue() const {
  auto* combo = dynamic_cast<qSh::qComboCtl*>(getCtl(mdCoinValue));
  std::string text = combo ? combo->getText() : "";
  for (CoinValueRow const& row : kCoinValueTable)
    if (text == row.label) return row.cents;
  return 5;
}

MoneyHalves CMachineDlg::fieldBankroll() const {
  qSh::qCtl* field = getCtl(mdBankroll);
  return parseBankrollText(field ? field->getText() : "");
}

void CMachineDlg::setBankrollText(std::string const& text) {
  auto* field = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(mdBankroll));
  // An unchanged text is not written again, which leaves the player's caret and selection alone.
  if (!field || text == field->getText()) return;
  std::string const old = field->getText();
  // The caret is read before the new text goes in, and is held within the old text because
  // bankrollCaret counts digits up to it.
  std::size_t caret = std::min<std::size_t>(std::size_t(field->caretOffset()), old.size());
  field->setText(text.c_str());
  field->setSelect(bankrollCaret(old, caret, text), 0);
}

void CMachineDlg::adjustCoinsIn() {
  // The flag stops the changes made below from coming back into this method or clampCoinsIn
  // through the controls' own events.
  if (adjusting_) return;
  adjusting_ = true;
  auto* coins = dynamic_cast<qSh::qNumEdit*>(getCtl(mdCoinsIn));
  uint32_t c = coinValue();
  int32_t k = coins ? coins->getValue() : 0;
  MoneyHalves b = fieldBankroll();
  // With an opening bankroll of $100.00, typing $20,000.00 is accepted and only rewritten with its
  // separators, while $30,000.00 is over the $25,000.00 limit and the last accepted text comes
  // back.
  bool aboveOpening = b.high > snapBankroll_.high || b.low > snapBankroll_.low;
  if (aboveOpening && (b.high != 0 || b.low > kResetBankroll)) setBankrollText(bankrollText_);
  else setBankrollText(formatMoney(b.high, b.low));
  if (qSh::qCtl* field = getCtl(mdBankroll)) bankrollText_ = field->getText();
  // The coins that the bankroll, or at most 50,000 cents of it, can buy: $100.00 at 25 cents gives
  // 10,000 / 25 = 400, and $1,000.00 gives 50,000 / 25 = 2,000.
  uint32_t most = (b.high != 0 || b.low > uint32_t(kMaxCoinsIn) ? uint32_t(kMaxCoinsIn) : b.low) / c;
  double onMachine = double(snapCoinValue_) * double(clientModule().vars.get(mvCredits));
  uint32_t limit = most;
  // Credits already on the machine may go over that limit if the bankroll covers them. 800 credits
  // of 100 cents are 80,000 cents, more than 2,000 coins of 25, so the limit becomes 3,200. Adding
  // c - 1 rounds a part coin up.
  if (onMachine > double(most) * c && (b.high != 0 || double(b.low) >= onMachine))
    limit = uint32_t(std::floor((onMachine + c - 1) / c));
  if (coins && k > int32_t(limit)) coins->setValue(int(limit));
  adjusting_ = false;
}

void CMachineDlg::clampCoinsIn() {
  auto* coins = dynamic_cast<qSh::qNumEdit*>(getCtl(mdCoinsIn));
  if (adjusting_ || !coins) return;
  adjusting_ = true;
  if (coins->getValue() > kMaxCoinsIn) coins->setValue(kMaxCoinsIn);
  adjusting_ = false;
}

void CMachineDlg::fillCoinValues(uint16_t denominations) {
  auto* combo = dynamic_cast<qSh::qComboCtl*>(getCtl(mdCoinValue));
  if (!combo) return;
  unsigned long selected = combo->getSelected();
  // The label shown now is copied before the items are removed, so that the same value can be
  // found again among the new ones.
  char const* shownText = selected >= 1001 ? combo->getItemText(selected) : nullptr;
  std::string kept = shownText ? shownText : (combo->numItems() ? combo->getItemText(combo->idAtPosition(0)) : "");
  while (combo->numItems() > 0) combo->removeItem(-1);
  unsigned long byValue = 0, byText = 0, below = 0;
  for (CoinValueRow const& row : kCoinValueTable) {
    if (!(denominations & row.flag)) continue;
    combo->insert(row.itemId, row.label, nullptr, combo->numItems());
    if (row.cents == snapCoinValue_) byValue = row.itemId;
    if (!byText && kept == row.label) byText = row.itemId;
    if (row.cents < snapCoinValue_) below = row.itemId;
  }
  // The order of choice is the opening coin value, then the label shown before, then the last
  // listed value below the opening one, then the first item. With an opening value of 25, an
  // earlier label that is no longer offered and rows of 5, 10 and 100 in that order, 10 is picked.
  unsigned long pick = byValue ? byValue : byText ? byText : below ? below : (combo->numItems() ? combo->idAtPosition(0) : 0);
  if (pick) combo->selectItem(pick);
  // The limit on the coins depends on the coin value, which may just have changed.
  adjustCoinsIn();
}

void CMachineDlg::showArt(int art) {
  if (!preview_) {
    preview_ = openDataAnimation("VantrelSlots/UI2_viewer.QSA", this, kArtStreamId, 500);
    if (!preview_) return;
    qSh::qRect<short> bounds = preview_->getBounds();
    preview_->setPosition({short(bounds.left() - 39), short(bounds.top() - 29)});
  }
  // A hidden preview does not stop here, because showMachinePicture sets artShown_ to -1 when it
  // hides it.
  if (art == artShown_) return;
  preview_->setVisible(true);
  // The drawn arts 1 to 20 leave with the segment 20 higher, so 5 leaves with 25; the house art 42
  // leaves with 41. With 0 or -1 there is nothing to leave.
  int leave = artShown_ == lobbyTables::kHouseArt ? lobbyTables::kHouseArtLeave : artShown_ > 0 ? artShown_ + 20 : 0;
  // When the player moves quickly through the list, a pending timer would otherwise start the
  // earlier machine's art over this one.
  delete std::exchange(artTimer_, nullptr);
  if (leave) playSegment(*preview_, leave);
  // The new art waits 133 ms while the old one leaves, and has no delay when nothing was shown.
  artTimer_ = new MachineArtTimer(*this, leave ? 133 : 0, art);
  artShown_ = art;
}

void CMachineDlg::selectionChanged() {
  CatalogRow const* row = list_ ? list_->selectedRow() : nullptr;
  // These bits say which coin values the machine offers. The box is refilled only when they differ
  // from the last machine's, so the player's coin value survives a move between machines with the
  // same set.
  if (row && (row->flags & 0x7E0F) != denominations_) {
    denominations_ = uint16_t(row->flags & 0x7E0F);
    fillCoinValues(denominations_);
  }
  updateFavouriteButtons();
  if (row) clientLog("the machine dialog selects machine " + std::to_string(row->machineId) + ", " + row->title);
  // The walk's machines play in their drawn art; another shows its own
  // installed cabinet, or the house's art without one.
  int art = row ? artSegmentOf(row->machineId) : 0;
  // Null is passed for a machine with drawn art, which makes showMachinePicture hide the picture
  // of an earlier selection.
  if (showMachinePicture(art ? nullptr : row)) return;
  showArt(art ? art : lobbyTables::kHouseArt);
}

bool CMachineDlg::showMachinePicture(CatalogRow const* row) {
  qSh::qRect<short> const kScreen(312, 44, 300, 150);
  // pictureMachine_ goes back to 0 whenever the picture is hidden, so a match means it is already
  // on screen.
  if (row && row->machineId == pictureMachine_ && machinePicture_) return true;
  qSh::qBitmap* picture = row ? machineArtPreview(row->group, row->code, kScreen.width()) : nullptr;
  if (!picture) {
    if (machinePicture_) machinePicture_->setVisible(false);
    pictureMachine_ = 0;
    return false;
  }
  delete machinePicture_;
  machinePicture_ = new qSh::qSprite(kArtStreamId + 1, picture);
  picture->release();
  machinePicture_->setParent(this);
  machinePicture_->setPriority(501);
  // The dialog's controls move inside it once it is laid out; the screen
  // stands where its definition puts it beside them ("Coin value:" at 312, 212).
  qSh::qPoint<short> at = kScreen.getPos();
  if (qSh::qCtl* caption = getCtl(kCoinValueCaption)) {
    qSh::qRect<short> b = caption->getBounds();
    // If the caption now stands at (322, 220), it has moved by 10 and 8, and the picture moves
    // with it from (312, 44) to (322, 52).
    at = {short(at.x() + b.left() - 312), short(at.y() + b.top() - 212)};
  }
  machinePicture_->setPosition(at);
  machinePicture_->setSize(kScreen.getSize());
  machinePicture_->setVisible(true);
  pictureMachine_ = row->machineId;
  // The house's drawing stops behind it.
  delete std::exchange(artTimer_, nullptr);
  if (preview_) preview_->setVisible(false);
  // No art has the number -1, so the next showArt starts its segment again and plays no leaving
  // animation.
  artShown_ = -1;
  return true;
}

void CMachineDlg::updateFavouriteButtons() {
  ClientModule const& m = clientModule();
  bool marks = std::any_of(m.catalogue.begin(), m.catalogue.end(), [](CatalogRow const& r) { return r.flags & cgHotListed; });
  if (qSh::qCtl* favourites = getCtl(mdFavourites)) {
    // Favourites can be clicked only from the full view and with at least one machine marked; with
    // no marks the button is set selected instead.
    favourites->setEnabled(!m.favouritesOnly && marks);
    favourites->setSelected(!m.favouritesOnly && !marks);
  }
  if (qSh::qCtl* all = getCtl(mdAllMachines)) all->setEnabled(m.favouritesOnly);
}

bool CMachineDlg::handleCtlEvent(qSh::qCtl* ctl, int event) {
  // The dialog's own enter and close events become clicks on PLAY and on the close button, so they
  // take the same path as the mouse. A double click in the list arrives this way too.
  if (ctl == this) {
    if (event == qSh::qDialog::evEnter) ctl = getCtl(mdPlay);
    else if (event == qSh::qDialog::evClose) ctl = getCtl(mdClose);
    else return false;
    event = qSh::qButCtl::evClicked;
  }
  if (!ctl) return false;
  ClientModule& m = clientModule();
  switch (ctl->getId()) {
    case mdOptions:
      m.sessionFlags |= sfOpenOptions;
      sendPlayerState(kNavigationStateRequest);
      return true;
    case mdLeave: {
      m.clientFlags |= cfQuitAfterEvent;
      gameInfo const* info = currentGameInfo();
      if (info && info->requestQuit) info->requestQuit();
      return true;
    }
    case mdBankroll:
      if (event == 1) {
        std::string text = ctl->getText(), kept = filterBankrollText(text);
        // Filtered text passes the filter unchanged, so an event raised by this replacement finds
        // nothing more to do.
        if (kept != text) setBankrollText(kept);
      }
      return true;
    case mdCasinoFloor:
      // Back to the walk; its RETURN comes back to the machine being played.
      if (event != qSh::qButCtl::evClicked) return true;
      // The object is gone from here on, so only a free function may follow.
      delete this;
      openMachineLobby();
      return true;
    case mdClose:
      if (event != qSh::qButCtl::evClicked || m.player.lastMachineId == 0) return true;
      // With no machine loaded, closing ends the client. With one that has no credits, closing
      // counts as PLAY, so that coins go in first; otherwise the dialog just goes away.
      if (!m.layout) closeClient();
      else if (m.vars.get(mvCredits) == 0) playMachine();
      else delete this;
      return true;
    case mdCoinsIn:
      // Typed coins stand as the player typed them up to the field's
      // most; PLAY tells when the bankroll cannot pay for them.
      if (event != qSh::qNumEdit::evMaximum && event != qSh::qNumEdit::evMinimum && event != qSh::qNumEdit::evFocusLost)
        clampCoinsIn();
      return true;
    case mdList:
      if (event == qSh::qList::evSelDone || event == qSh::qList::evSelChanged) selectionChanged();
      return true;
    case mdPlay:
      if (event == qSh::qButCtl::evClicked) playMachine();
      return true;
    case mdReset:
      if (event == qSh::qButCtl::evClicked) {
        // The bankroll goes in first because adjustCoinsIn measures the 400 coins against it. At
        // 25 cents they stay 400; at 500 cents the cap of 50,000 cents leaves 100, unless the
        // credits already on the machine are worth more.
        setBankrollText(formatMoney(0, kResetBankroll));
        if (auto* coins = dynamic_cast<qSh::qNumEdit*>(getCtl(mdCoinsIn))) coins->setValue(int(kResetCoinsIn));
        adjustCoinsIn();
      }
      return true;
    // Both buttons flip the same flag, and updateFavouriteButtons leaves at most the one for the
    // other view enabled.
    case mdAllMachines:
    case mdFavourites:
      m.favouritesOnly = !m.favouritesOnly;
      applyHotList();
      if (list_) {
        list_->fill();
        list_->grabFocus();
      }
      updateFavouriteButtons();
      return true;
    case mdCoinValue:
      adjustCoinsIn();
      return true;
    default:
      return false;
  }
}

void CMachineDlg::invalidCredits(int32_t entered, MoneyHalves const& bankroll, uint32_t coin) {
  ClientModule& m = clientModule();
  // The credits the low half can pay for: with 1,000 cents and a coin of 25, an entry of 50 needs
  // 1,250 cents, so the field and the machine are set to 40. The last branch below also caps the
  // number at 400.
  int64_t fresh = int64_t(bankroll.low) / coin;
  m.vars.set(mvCredits, uint32_t(std::max<int64_t>(fresh, 0)));
  auto credits = [](int64_t n) { return std::to_string(n) + (n == 1 ? " credit." : " credits."); };
  std::string first = entered < 1    ? "You can't play with 0 credits."
                      : fresh < 1    ? "Your bankroll is not large enough to play at these stakes."
                                     : "Your bankroll is not large enough to play with " + credits(entered);
  qSh::qCtl* coins = getCtl(mdCoinsIn);
  if (fresh < 1 && entered < 1) {
    showMessageBox("Invalid Credits", first.c_str(), "Change your coins in and try again.", nullptr, coins);
  } else if (fresh < 1) {
    showMessageBox("Invalid Credits", first.c_str(), "Change your bankroll or stakes and try again",
                   "(or click RESET to discard your bankroll and start over).", getCtl(mdBankroll));
  } else {
    fresh = std::min<int64_t>(fresh, kResetCoinsIn);
    m.vars.set(mvCredits, uint32_t(fresh));
    std::string second = "The coins in the machine have been changed to " + credits(fresh);
    if (auto* field = dynamic_cast<qSh::qNumEdit*>(coins)) field->setValue(int(fresh));
    adjustCoinsIn();
    showMessageBox("Invalid Credits", first.c_str(), second.c_str(),
                   "Click PLAY to accept, or change coins in and try again.", coins);
  }
}

void CMachineDlg::playMachine() {
  CatalogRow const* row = list_ ? list_->selectedRow() : nullptr;
  if (!row) {
    showMessageBox("No Machine Selected", nullptr, "You must select a machine before you can continue.");
    return;
  }
  setMachineDir(row->group);
  if (!machineArtIn(row->group, row->code, '8', false)) {
    std::string missing = "The artwork for " + row->title + " is missing.";
    std::string file = row->code + "8.sui";
    showMessageBox("Missing File", missing.c_str(), "Recover the following file and try again:", file.c_str());
    return;
  }
  ClientModule& m = clientModule();
  PlayerState& p = m.player;
  uint32_t mask = 0;
  p.forcedOutcomes = p.forcedOutcomes ? 1 : 0;
  if (p.forcedOutcomes != snapshot_.forcedOutcomes) {
    mask = psForcedOutcomes;
    // Records still queued were made under the other setting and must not be shown as results of
    // the coming plays.
    m.results.clear();
  }
  uint32_t coin = coinValue();
  // The variables are written before the later checks have passed. Changes are therefore measured
  // against the opening snapshot, so a second PLAY after a refusal still reports them.
  m.vars.set(mvCoinValue, coin);
  if (coin != snapCoinValue_) mask |= psCoinValue;
  MoneyHalves bankroll = fieldBankroll();
  std::string formatted = formatMoney(bankroll.high, bankroll.low);
  // A bankroll is refused when it is zero, or when it is above both $10,000,000.00 and the opening
  // one. From an opening $100.00, $12,000,000.00 is refused; from an opening $15,000,000.00 it is
  // accepted. A negative result of compareAmountTexts means the first amount is larger.
  bool invalid = (bankroll.low < 1 && bankroll.high < 1) ||
                 (compareAmountTexts(formatted, formatMoney(0, kBillion)) < 0 &&
                  compareAmountTexts(formatted, formatMoney(snapBankroll_.high, snapBankroll_.low)) < 0);
  if (invalid) {
    std::string opening = formatMoney(snapBankroll_.high, snapBankroll_.low);
    setBankrollText(opening);
    // The opening amount is back in the field and the dialog stays open either way; the message
    // appears only when that amount is below $10,000,000.00.
    if (snapBankroll_.high == 0 && snapBankroll_.low < kBillion) {
      showMessageBox("Invalid Bankroll", "Your bankroll is not valid and the previous value has been",
                     "restored. Click PLAY to accept, change your bankroll and try",
                     "again, or click RESET to discard your bankroll and start over.", getCtl(mdBankroll));
    }
    return;
  }
  m.vars.set(mvBankrollLow, bankroll.low);
  m.vars.set(mvBankrollHigh, bankroll.high);
  if (!(bankroll == snapBankroll_)) mask |= psBankroll;
  auto* coins = dynamic_cast<qSh::qNumEdit*>(getCtl(mdCoinsIn));
  int32_t entered = coins ? coins->getValue() : 0;
  // Worked out in doubles, so the product cannot wrap as a 32-bit one could. A bankroll with a
  // high half holds at least $10,000,000.00 and is not compared with the stake.
  double stake = double(coin) * double(entered);
  if (entered < 1 || stake < 1 || (bankroll.high == 0 && stake > double(bankroll.low))) {
    invalidCredits(entered, bankroll, coin);
    return;
  }
  m.vars.set(mvCredits, uint32_t(entered));
  if (uint32_t(entered) != snapCredits_) mask |= psCredits;
  p.lastMachineId = uint16_t(row->machineId);
  if (p.lastMachineId != snapshot_.lastMachineId) {
    dialogSlots().lobbyOccurrence = 0;
    setPrefInt("whichLobbyOccurrence", 0);
    mask |= psLastMachine;
    // Read by the destructor, which then sends the old machine's script no event and keeps the
    // lobby background up.
    machineChanged_ = true;
  }
  // With nothing changed the mask is 0 and no message is sent.
  if (mask) sendPlayerState(mask | psHasValues);
  bool loaded = m.layout && m.layout->record && uint32_t(m.layout->record->machineId) == row->machineId;
  // The machine already loaded is not selected anew; any other one goes through selectMachine.
  if (loaded) openHighPayWarningAfterChoice(mask ? mask | psHasValues : 0);
  else selectMachine(*row);
  refreshNavBankroll();
  m.vars.set(mvCoinsIn, uint32_t(entered));
  // Comes last, because the steps above still use the dialog's members and its destructor still
  // reports the loaded machine.
  delete this;
}

void openMachineDialog(bool favourites) {
  // The constructor enters the dialog in this slot and the destructor clears it, which keeps it to
  // one dialog at a time. The pointer from new is not kept, because the dialog deletes itself.
  if (dialogSlots().machine) return;
  new CMachineDlg(*loadSuitcase(nullptr, kMachineArchive), favourites);
  clientLog("the machine dialog is open");
}

}  // namespace reelfaceNS
