/*
 * Runs the lobby's dialogs, each loaded by an entry number from the dialog archive. A constructor
 * prepares its controls and calls show; from then on the dialog is driven by events. Its handler
 * notes the activity, works out the choice from sender and code, passes it to the owner's
 * functions and usually closes, which deletes the dialog. From the dialog itself, kClicked is the
 * close box and kDefault, where it is handled, the main choice. The owner may be null, so it is
 * tested before use. The statistics and help dialogs also keep their frames in the profile.
 */
#include "windowDialogs.h"

#include <algorithm>
#include <tuple>

#include "blowfish.h"
#include "chatText.h"
#include "messageRecords.h"
#include "openDialogs.h"
#include "panelFrames.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qEnhEditCtl2.h"
#include "qFileSystem.h"
#include "qList.h"
#include "qModule.h"
#include "qNumEdit.h"
#include "qSuitCase.h"
#include "reservations.h"
#include "shell.h"

namespace lobbyClientNS {

namespace {

// Event kinds of the dialogs' controls.
constexpr int kDefault = 1, kClicked = 2, kDoubleClick = 4, kResized = 5;
constexpr int kTextLimit = 20;
// Upper bounds in characters: a group name is cut to the first before it is sent, and a line of
// the player list is broken at the second.
constexpr std::size_t kLongestGroupName = 255, kLongestListLine = 127;

std::string trimmed(std::string text) {
  // Taken as unsigned, because a byte above 127 can be negative in a plain char and would then
  // count as blank. Control characters and the space are blank, so a tab at either end goes too.
  auto blank = [](unsigned char c) { return c <= 32; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// The dialog's own text as a format with one "%s" filled in without printf.
std::string formatted(std::string text, std::initializer_list<std::string> values) {
  std::size_t at = 0;
  // The search goes on behind each inserted value, so a "%s" inside a player's name is left as it
  // is. "%s asks %s" with "a%s" and "b" gives "a%s asks b". Values left over when the text has no
  // more places are dropped.
  for (std::string const& value : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

}  // namespace

// ------------------------------------------------------------ base

lobbyDlg::lobbyDlg(qSh::qSuitCase& archive, int entry, bool flag, lobbyDialogOwner const* owner)
    : qDialog2(archive, entry, flag), owner_(owner) {
  // The owner's list holds a plain pointer to the dialog from here until the destructor takes it
  // out again.
  if (owner_) owner_->dialogs.add(this);
}

// Called at the end of each dialog's construction: showing the dialog may
// send events to its handler, which the dialog's own class supplies.
void lobbyDlg::show() {
  anchorToDisplay(0, true);
  // Over a game the dialog stands with the game's own dialogs, seen whole;
  // one already raised above an open modal dialog stays there.
  if (owner_ && owner_->gameRuns && owner_->gameRuns() && getPriority() < kOverGamePriority)
    setPriority(kOverGamePriority);
  setVisible(true);
}

lobbyDlg::~lobbyDlg() {
  // The dialog leaves the list before dialogClosed is called, so the callback finds a list without
  // it.
  if (owner_) owner_->dialogs.remove(this);
  if (owner_ && owner_->dialogClosed) owner_->dialogClosed();
  if (qSh::qApp::display) qSh::qApp::display->scheduleUpdate(true);
}

// The handlers call this before they look at the event, so an event they then ignore counts as
// activity as well.
void lobbyDlg::noteActivity() {
  if (owner_) owner_->dialogs.noteActivity();
}

// The object is gone after this call, so a handler may use only locals and globals afterwards and
// copies what it still needs beforehand. It also means that a dialog must be created with new.
void lobbyDlg::close() { delete this; }

// A control that is not in the archive and one without text both give the empty string, so callers
// test only for empty.
std::string lobbyDlg::fieldText(unsigned long id) {
  qSh::qCtl* field = getCtl(id);
  return field && field->getText() ? field->getText() : "";
}

void lobbyDlg::enable(unsigned long id, bool on) {
  if (qSh::qCtl* c = getCtl(id)) c->setEnabled(on);
}

namespace {

// Does nothing when the control is missing or is not an edit field; the dialog then works without
// the limit.
void limitField(qSh::qDialog& dialog, unsigned long id) {
  if (auto* field = dynamic_cast<qSh::qEnhEditCtl*>(dialog.getCtl(id))) field->setTextLimit(kTextLimit);
}

// A missing control, or one that is not a button, counts as not selected.
bool selected(qSh::qDialog& dialog, unsigned long id) {
  auto* box = dynamic_cast<qSh::qButCtl*>(dialog.getCtl(id));
  return box && box->isSelected();
}

}  // namespace

// ------------------------------------------------------------ groups

createGroup::createGroup(qSh::qSuitCase& archive, lobbyDialogOwner const* owner) : lobbyDlg(archive, 27, true, owner) {
  limitField(*this, kName);
  // Create starts disabled because the name is empty; the handler enables it once the field holds
  // text.
  enable(kCreate, false);
  if (auto* members = dynamic_cast<qSh::qNumEdit*>(getCtl(kMaxMembers))) {
    members->setMin(2);
    members->setMax(100);
    members->setIncr(1);
    members->setBigIncr(1);
    members->setValue(9);
  }
  show();
}

bool createGroup::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  // The name field sends the same code that means the main choice when the dialog sends it, so the
  // sender decides. Here it only brings the Create button in line with the text.
  if (id == kName && code == kDefault) {
    enable(kCreate, !fieldText(kName).empty());
    return true;
  }
  if ((sender == this && code == kDefault) || (id == kCreate && code == kClicked)) {
    // The button looks at the raw text, the creation at the trimmed one. Three spaces therefore
    // enable Create but leave an empty name here, and the owner shows the error instead of
    // creating a group. The dialog closes in both cases.
    std::string name = trimmed(fieldText(kName)).substr(0, kLongestGroupName);
    auto* members = dynamic_cast<qSh::qNumEdit*>(getCtl(kMaxMembers));
    // Without the number control the capacity is 9, the value the constructor sets in it.
    int capacity = members ? members->getValue() : 9;
    if (owner_ && !name.empty()) owner_->createGroup(name, selected(*this, kPrivate), capacity);
    else if (owner_) owner_->showText("Error: group names may not consist solely of spaces.");
    close();
    return true;
  }
  if ((sender == this && code == kClicked) || (id == kCancel && code == kClicked)) close();
  return true;
}

// The name on show and the user kept for the answer are separate arguments: shownName goes only
// into the text, while user and group identify the request when it is answered.
askJoinGroup::askJoinGroup(std::string const& shownName, qSh::qSuitCase& archive, lobbyDialogOwner const* owner,
                           std::string const& user, std::string const& group)
    : lobbyDlg(archive, 33, true, owner), user_(user), group_(group) {
  if (qSh::qCtl* text = getCtl(kText)) text->setText(formatted(text->getText(), {shownName}).c_str());
  show();
}

bool askJoinGroup::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool yes = (sender == this && code == kDefault) || (id == kYes && code == kClicked);
  bool no = (sender == this && code == kClicked) || (id == kNo && code == kClicked);
  // An event that is neither answer leaves the request open and the dialog standing. The close box
  // counts as no, so the request gets an answer that way too.
  if (!yes && !no) return true;
  if (owner_) owner_->answerJoinRequest(group_, user_, yes);
  close();
  return true;
}

// ------------------------------------------------------------ seats

askRejoinDlg::askRejoinDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& reservation,
                           std::string const& game, std::string const& place)
    : lobbyDlg(archive, 21, true, owner), reservation_(reservation) {
  if (qSh::qCtl* text = getCtl(kText)) {
    std::string format = text->getText() ? text->getText() : "";
    // The order of the values matters: the first "%s" of the archive's text takes the place, the
    // second the game.
    text->setText(formatted(format, {place, game}).c_str());
  }
  show();
}

bool askRejoinDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool yes = (sender == this && code == kDefault) || (id == kYes && code == kClicked);
  bool no = (sender == this && code == kClicked) || (id == kNo && code == kClicked);
  if (!yes && !no) return true;
  // Without a connection nothing is sent and the dialog still closes, so neither answer reaches
  // the lobby in that case.
  if (owner_ && owner_->connected()) {
    if (yes) {
      // The message borrows the characters of reservation_, so it has to be sent before close
      // deletes the dialog and the string with it.
      LobbyTakeSeat take{reservation_.c_str(), false};
      owner_->sendToLobby(msgid::LobbyTakeSeat, &take);
    } else {
      LobbyLeaveSeat leave{reservation_.c_str()};
      owner_->sendToLobby(msgid::LobbyLeaveSeat, &leave);
    }
  }
  close();
  return true;
}

askReconnectDlg::askReconnectDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner)
    : lobbyDlg(archive, 20, true, owner) {
  show();
}

bool askReconnectDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool game = (sender == this && code == kDefault) || (id == kGame && code == kClicked);
  bool lobby = id == kLobby && code == kClicked;
  bool exit = (sender == this && code == kClicked) || (id == kExit && code == kClicked);
  lobbyDialogOwner const* owner = owner_;
  if (!owner || (!game && !lobby && !exit)) return true;
  // Quitting leaves the dialog open here, unlike the two other choices, which close it after
  // asking for the reconnect.
  if (exit) {
    owner->quit();
    return true;
  }
  // Going to the lobby differs from going back to the game only in this step. It has to come
  // before reconnectSoon, so that the reservation is already given up when the reconnect is asked
  // for.
  if (lobby) forgetReservation(owner->userName(), true);
  owner->reconnectSoon();
  close();
  return true;
}

// The two kinds of notice differ only in the archive entry, 38 for a scheduled move and 19
// otherwise; the handling is the same.
tellMigrateDlg::tellMigrateDlg(bool scheduled, qSh::qSuitCase& archive, lobbyDialogOwner const* owner)
    : lobbyDlg(archive, scheduled ? 38 : 19, true, owner) {
  show();
}

bool tellMigrateDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  // The move happens either way: the close box takes note of it as OK does.
  if ((sender == this && (code == kDefault || code == kClicked)) || (id == kOk && code == kClicked)) {
    if (owner_) owner_->reconnectSoon();
    close();
  }
  return true;
}

// ------------------------------------------------------------ confirmation

getConfirmation::getConfirmation(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& prompt)
    : lobbyDlg(archive, 26, false, owner) {
  if (qSh::qCtl* text = getCtl(kPrompt)) text->setText(prompt.c_str());
  if (auto* field = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(kText))) {
    field->setTextLimit(int(confirmationCode::kMaxTextLength));
    field->grabFocus();
  }
  show();
}

bool getConfirmation::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool confirm = (sender == this && code == kDefault) || (id == kOk && code == kClicked);
  bool quit = (sender == this && code == kClicked) || (id == kQuit && code == kClicked);
  if (!confirm && !quit) return true;
  // Owner and typed text are copied to locals because the dialog closes before either is used. The
  // confirmation or the quit thus runs when this dialog is already off the owner's list.
  lobbyDialogOwner const* owner = owner_;
  std::string typed = fieldText(kText).substr(0, confirmationCode::kMaxTextLength);
  close();
  if (!owner) return true;
  if (confirm) owner->sendConfirmation(typed);
  else owner->quit();
  return true;
}

// ------------------------------------------------------------ statistics

namespace {

// The frame where the profile keeps it, kept on the display; centred when
// the profile holds no size.
void placeFromProfile(qSh::qDialog2& dialog, char const* prefix) {
  qSh::qApp& app = *qSh::qApp::app;
  // The prefix and the key make the profile name, such as "StatsLeft". A key that is not there
  // reads as 0, so a first run takes the centring branch below.
  auto value = [&](char const* key) { return app.getProfileInt(settings::kSection, (std::string(prefix) + key).c_str(), 0); };
  int left = value("Left"), top = value("Top"), width = value("Width"), height = value("Height");
  qSh::qRect<short> port = qSh::qApp::display->getPortRect();
  if (width == 0 || height == 0) {
    qSh::qSize<short> size = dialog.getFrameSize(false);
    dialog.setFramePos({short(port.left() + (port.width() - size.width()) / 2),
                        short(port.top() + (port.height() - size.height()) / 2)},
                       false);
    return;
  }
  // The size is cut first and the position after it, which keeps the later subtraction from going
  // below zero. With a display 800 wide, a saved left of 700 and width of 300 end at 1000, so left
  // becomes 500 and the width stays.
  width = std::min(width, int(port.right()));
  height = std::min(height, int(port.bottom()));
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (left + width > port.right()) left = port.right() - width;
  if (top + height > port.bottom()) top = port.bottom() - height;
  dialog.setFrameBounds({short(left), short(top), short(width), short(height)}, false);
}

// Writes the same four keys that placeFromProfile reads, with the frame taken in the same way
// (false), so a frame that fits the display comes back unchanged.
void saveToProfile(qSh::qDialog2 const& dialog, char const* prefix) {
  qSh::qRect<short> frame = dialog.getFrameBounds(false);
  qSh::qApp& app = *qSh::qApp::app;
  std::string p = prefix;
  app.setProfileInt(settings::kSection, (p + "Left").c_str(), frame.left());
  app.setProfileInt(settings::kSection, (p + "Top").c_str(), frame.top());
  app.setProfileInt(settings::kSection, (p + "Width").c_str(), frame.width());
  app.setProfileInt(settings::kSection, (p + "Height").c_str(), frame.height());
}

}  // namespace

statsDialog::statsDialog(qSh::qSuitCase& archive, lobbyDialogOwner const* owner) : lobbyDlg(archive, 49, false, owner) {
  // A null text puts the waiting text on the page until the statistics are there.
  showStatsPage(nullptr);
  show();
  // Placed once shown: showing anchors the dialog in the display's middle.
  placeFromProfile(*this, "Stats");
  // The controls are laid out again because the frame restored from the profile may differ from
  // the archive's size.
  arrange();
}

// Saved in this destructor, while the dialog's base classes still exist and can tell the frame.
statsDialog::~statsDialog() { saveToProfile(*this, "Stats"); }

void statsDialog::arrange() {
  qSh::qCtl* page = getCtl(kPage);
  qSh::qCtl* done = getCtl(kDone);
  if (!page || !done) return;
  qSh::qSize<short> content = getSize();
  qSh::qSize<short> button = done->getBounds().getSize();
  // The page fills what the button leaves. With a content of 400 by 300 and a button of 80 by 25,
  // the page is 380 by 240 at 10, 10 and the button stands at 310, 265: a gap of 15 between them
  // and a margin of 10 around. The max with 0 keeps a tiny dialog from giving negative sizes.
  page->setBounds({10, 10, short(std::max(0, content.width() - 20)),
                   short(std::max(0, content.height() - button.height() - 35))});
  done->setBounds({short(std::max(0, content.width() - button.width() - 10)),
                   short(std::max(0, content.height() - button.height() - 10)), button.width(), button.height()});
}

// The smallest size accepted is 100 wide and 200 high.
bool statsDialog::validateResize(qSh::qSize<short> const& size) { return size.height() > 199 && size.width() > 99; }

void statsDialog::showStatsPage(std::string const* text) {
  auto* page = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(kPage));
  if (!page) return;
  // The old page is disposed of before the new text goes in, since the same control serves both
  // the waiting text and the result.
  page->DisposeHTML();
  page->setAttrib(page->getAttrib() | 0x60);
  page->setText(text ? text->c_str() : kWaiting);
}

bool statsDialog::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if (sender == this && code == kResized) arrange();
  else if ((sender == this || id == kDone) && code == kClicked) close();
  return true;
}

// ------------------------------------------------------------ display

namespace {

// One radio button with the display mode it stands for. The rez values 1, 2 and 4 are single bits,
// so the same number serves as the display's setting and as a mask for the available sizes.
struct displayChoice {
  unsigned long id;
  int mode, rez;
};
constexpr displayChoice kDisplayChoices[] = {
    {setDisplay::kFull640, qSh::qDisplay::fullScreen, 1},   {setDisplay::kWindow640, qSh::qDisplay::windowed, 1},
    {setDisplay::kFull800, qSh::qDisplay::fullScreen, 2},   {setDisplay::kWindow800, qSh::qDisplay::windowed, 2},
    {setDisplay::kFull1024, qSh::qDisplay::fullScreen, 4},  {setDisplay::kWindow1024, qSh::qDisplay::windowed, 4},
};

}  // namespace

setDisplay::setDisplay(lobbyDialogOwner const* owner, qSh::qSuitCase& archive) : lobbyDlg(archive, 29, false, owner) {
  qSh::qDisplay& display = *qSh::qApp::display;
  uint32_t full = display.getAvailRezBits(qSh::qDisplay::fullScreen);
  uint32_t window = display.getAvailRezBits(qSh::qDisplay::windowed);
  auto supported = [&](displayChoice const& c) { return ((c.mode == qSh::qDisplay::fullScreen ? full : window) & c.rez) != 0; };
  // Sizes the display does not offer are disabled. The 1024 window is left out here because the
  // next block treats it together with the recommendation mark.
  for (displayChoice const& c : kDisplayChoices)
    if (c.id != kWindow1024 && !supported(c)) enable(c.id, false);
  if (!(window & 4)) {
    // The recommended size cannot be had in a window: the mark goes to the
    // first of these the display can show.
    if (qSh::qCtl* radio = getCtl(kWindow1024)) radio->setText("1024x768");
    enable(kWindow1024, false);
    struct mark {
      unsigned long id;
      int mode, rez;
      char const* text;
    };
    static constexpr mark kMarks[] = {{kFull1024, qSh::qDisplay::fullScreen, 4, "1024x768*"},
                                      {kWindow800, qSh::qDisplay::windowed, 2, "800x600*"},
                                      {kFull800, qSh::qDisplay::fullScreen, 2, "800x600*"},
                                      {kWindow640, qSh::qDisplay::windowed, 1, "640x480*"}};
    mark const* chosen = nullptr;
    // The first supported entry wins, so the order of the table is the order of preference. With
    // sizes 1 and 2 only, both full screen and windowed, the 1024 full screen fails and the 800
    // window gets the star. If none is supported the mark falls to the 640 full screen.
    for (mark const& m : kMarks)
      if (!chosen && supported({m.id, m.mode, m.rez})) chosen = &m;
    unsigned long id = chosen ? chosen->id : kFull640;
    if (qSh::qCtl* radio = getCtl(id)) radio->setText(chosen ? chosen->text : "640x480*");
  }
  // A current size without a button of its own is shown as 1024 by 768, so that one button is
  // always a match for the loop below.
  int rez = display.getRez() == 1 || display.getRez() == 2 ? display.getRez() : 4;
  int mode = display.getMode() == qSh::qDisplay::fullScreen ? qSh::qDisplay::fullScreen : qSh::qDisplay::windowed;
  for (displayChoice const& c : kDisplayChoices)
    if (c.mode == mode && c.rez == rez)
      if (auto* radio = dynamic_cast<qSh::qButCtl*>(getCtl(c.id))) radio->setSelected(true);
  show();
}

std::pair<int, int> setDisplay::chosenMode() {
  for (displayChoice const& c : kDisplayChoices)
    if (selected(*this, c.id)) return {c.mode, c.rez};
  // With no button selected the current mode is returned, which the handler then sees as no
  // change.
  return {qSh::qApp::display->getMode(), qSh::qApp::display->getRez()};
}

bool setDisplay::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  bool ok = (sender == this && code == kDefault) || (id == kOk && code == kClicked);
  bool cancel = (sender == this && code == kClicked) || (id == kCancel && code == kClicked);
  if (!ok && !cancel) return true;
  // The buttons have to be read before close, as they go with the dialog. The zeros on cancel are
  // never used, because the test below asks for ok first.
  std::pair<int, int> chosen = ok ? chosenMode() : std::pair<int, int>{0, 0};
  close();
  qSh::qDisplay& display = *qSh::qApp::display;
  // The mode is set only when it differs, and after the dialog has gone, so the display does not
  // change under it.
  if (ok && (chosen.first != display.getMode() || chosen.second != display.getRez()))
    display.setDisplayMode(chosen.first, chosen.second, false);
  return true;
}

// ------------------------------------------------------------ download

progBar::progBar(uint32_t total, qSh::qDialog* placeholder)
    : qUserCtl(kId, nullptr, 1, {0, 0, 0, 0}, "", 0, qSh::qColorSpec(0u), nullptr) {
  // The bar is created with an empty rectangle, so its width can be measured only after it is
  // plugged in. setTotal comes last because it computes the fill from inner_.
  plugIn(placeholder);
  qSh::qInset<short> frame = qSh::qBitmap::frame3DInset(qSh::qBitmap::sunken);
  inner_ = std::max(0, getBounds().width() - frame.left() - frame.right());
  setVisible(true);
  setTotal(total);
}

// In unsigned arithmetic as wide as the byte counts, so a large download
// neither overflows nor divides by zero.
void progBar::recompute() {
  // Adding a third of the total lets a pixel fill once two thirds of it are reached. With 100
  // pixels and 300 bytes, 1 byte gives 200 / 300, so 0 pixels, and 2 bytes give 300 / 300, so 1.
  int filled = int((uint64_t(progress_) * uint64_t(inner_) + total_ / 3) / total_);
  filled = std::min(filled, inner_);
  // Many small receipts move the bar by less than a pixel; leaving here saves a redraw for each of
  // them.
  if (filled == filled_) return;
  filled_ = filled;
  setDirty();
}

void progBar::setProgress(uint32_t value) {
  progress_ = value;
  recompute();
}

void progBar::setTotal(uint32_t value) {
  // At least 1, because recompute divides by it. The dialog keeps its own total for the text,
  // which can still say 0.
  total_ = std::max<uint32_t>(value, 1);
  recompute();
}

bool progBar::render(qSh::qBitmap& target, qSh::qPoint<short> const& origin, qSh::qRect<short> const&) {
  qSh::qPoint<short> at = origin;
  at += getPosition();
  qSh::qRect<short> bounds(at.x(), at.y(), getBounds().width(), getBounds().height());
  target.frame3D(bounds, qSh::qColorSpec(0xFF008000u), qSh::qBitmap::sunken, qSh::qColorSpec(0u));
  qSh::qInset<short> frame = qSh::qBitmap::frame3DInset(qSh::qBitmap::sunken);
  short left = short(bounds.left() + frame.left()), top = short(bounds.top() + frame.top());
  short height = short(bounds.height() - frame.top() - frame.bottom());
  if (height <= 0) return true;
  qSh::qColorSpec done(0xFF009000u), rest(0xFF004000u);
  // The two parts meet without overlap and together cover inner_: with 196 pixels and 50 filled,
  // the second begins at 50 and is 146 wide. An empty part is not drawn, so no rectangle of width
  // 0 is passed on.
  if (filled_ > 0) target.drawRect({left, top, short(filled_), height}, &done);
  if (inner_ - filled_ > 0) target.drawRect({short(left + filled_), top, short(inner_ - filled_), height}, &rest);
  return true;
}

dlProgress::dlProgress(uint32_t total, lobbyDialogOwner const* owner, std::function<void()> cancel,
                       qSh::qSuitCase& archive, std::string const* text)
    : lobbyDlg(archive, 30, false, owner), bar_(new progBar(total, this)), cancel_(std::move(cancel)), total_(total) {
  if (text)
    if (qSh::qCtl* message = getCtl(kText)) message->setText(text->c_str());
  show();
}

bool dlProgress::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  if (!sender || sender->getId() != kCancel || code != kClicked) return true;
  // The cancel serves as long as the owner lives; the dialog is gone after
  // close.
  std::function<void()> cancel = owner_ ? cancel_ : nullptr;
  close();
  if (cancel) cancel();
  return true;
}

void dlProgress::showReceived(uint32_t bytes) {
  bar_->setProgress(bytes);
  if (qSh::qCtl* message = getCtl(kMessage))
    message->setText(("Received " + std::to_string(bytes) + " of " + std::to_string(total_) + " bytes.").c_str());
}

void dlProgress::showConnecting() {
  if (qSh::qCtl* message = getCtl(kMessage)) message->setText("Connecting to download site...");
}

// The new total reaches the bar at once, but the text keeps the old one until the next
// showReceived.
void dlProgress::setTotal(uint32_t bytes) {
  total_ = bytes;
  bar_->setTotal(bytes);
}

// ------------------------------------------------------------ players

findUserDlg::findUserDlg(bool join, qSh::qSuitCase& archive, lobbyDialogOwner const* owner)
    : lobbyDlg(archive, 32, false, owner), join_(join) {
  if (join_) {
    setText("Name of Player to Join");
    if (qSh::qCtl* find = getCtl(kFind)) find->setText("Join");
  }
  limitField(*this, kName);
  show();
}

bool findUserDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if ((sender == this && code == kDefault) || (id == kFind && code == kClicked)) {
    if (owner_) owner_->joinPlayer(fieldText(kName), join_, false);
    close();
  } else if ((sender == this && code == kClicked) || (id == kCancel && code == kClicked)) {
    close();
  }
  return true;
}

// A null player means there is nobody to join: Join is disabled, and havePlayer_ keeps that apart
// from a player whose name is empty.
foundUserDlg::foundUserDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const* message,
                           std::string const* player)
    : lobbyDlg(archive, 31, false, owner), player_(player ? *player : ""), havePlayer_(player != nullptr) {
  if (message)
    if (qSh::qCtl* text = getCtl(kMessage)) text->setText(message->c_str());
  if (!havePlayer_) enable(kJoin, false);
  show();
}

bool foundUserDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if (id == kJoin && code == kClicked) {
    if (havePlayer_ && owner_) owner_->joinPlayer(player_, true, false);
    close();
  } else if ((sender == this && (code == kDefault || code == kClicked)) || (id == kDone && code == kClicked)) {
    close();
  }
  return true;
}

statsGetNameDlg::statsGetNameDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, std::string const& game)
    : lobbyDlg(archive, 48, false, owner), game_(game) {
  limitField(*this, kName);
  enable(kGetStats, false);
  show();
}

bool statsGetNameDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  // As in the group dialog, this code from the field means only that the button follows the text;
  // the request itself comes from the dialog or the button.
  if (id == kName && code == kDefault) {
    enable(kGetStats, !fieldText(kName).empty());
  } else if ((sender == this && code == kDefault) || (id == kGetStats && code == kClicked)) {
    std::string player = fieldText(kName);
    if (owner_) owner_->showStats(game_, player);
    close();
  } else if ((sender == this && code == kClicked) || (id == kCancel && code == kClicked)) {
    close();
  }
  return true;
}

listPlayersDlg::listPlayersDlg(qSh::qSuitCase& archive, lobbyDialogOwner const* owner)
    : lobbyDlg(archive, 34, false, owner) {
  enable(kJoin, false);
  enable(kObserve, false);
  show();
}

void listPlayersDlg::fillPlayerList(std::string const& text) {
  // Shared by all lists of this kind and never reset, so a second fill of the same list does not
  // repeat item numbers.
  static unsigned long nextItem = 1;
  auto* list = dynamic_cast<qSh::qList*>(getCtl(kList));
  if (!list) return;
  std::string line;
  // Adds the collected line and starts a new one. Empty lines are skipped, so two line ends in a
  // row leave no gap in the list.
  auto flush = [&] {
    if (!line.empty()) list->insert(nextItem++, line.c_str(), nullptr, -1);
    line.clear();
  };
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      flush();
      continue;
    }
    // Carriage returns, tabs and bytes above 127 are dropped, not replaced, so "ab\tc" is listed
    // as "abc".
    if (u < 32 || u > 127) continue;
    line += c;
    if (line.size() == kLongestListLine) flush();
  }
  // The text need not end with a line end; this adds what is left.
  flush();
}

// A player's line is told from other lines by its indent: exactly four spaces and then a visible
// character. "    Ann" is one, "Ann" and a line with five leading spaces are not.
bool listPlayersDlg::isPlayerLine(std::string const& line) {
  return line.size() >= 5 && line.compare(0, 4, "    ") == 0 && static_cast<unsigned char>(line[4]) > ' ';
}

std::string listPlayersDlg::selectedLine() {
  auto* list = dynamic_cast<qSh::qList*>(getCtl(kList));
  if (!list || list->getSelectedPos() < 0) return {};
  char const* text = list->getItemText(list->getSelected());
  return text ? text : "";
}

bool listPlayersDlg::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  // Read on each event before close can delete the list; with nothing selected the line is empty
  // and no player.
  std::string line = selectedLine();
  bool player = isPlayerLine(line);
  if (id == kList && code == kClicked) {
    enable(kJoin, player);
    enable(kObserve, player);
  } else if ((id == kJoin && code == kClicked) || (id == kList && code == kDoubleClick) ||
             (id == kObserve && code == kClicked)) {
    // A double click on a line that names no player does nothing and leaves the dialog open.
    if (!player) return true;
    // The four spaces of the indent are cut off, so "    Ann" joins "Ann". The last argument is
    // true only for the Observe button; a double click joins.
    if (owner_) owner_->joinPlayer(line.substr(4), true, id == kObserve);
    close();
  } else if ((id == kDone && code == kClicked) || (sender == this && (code == kDefault || code == kClicked))) {
    close();
  }
  return true;
}

aboutBox::aboutBox(qSh::qSuitCase& archive, lobbyDialogOwner const* owner) : lobbyDlg(archive, 18, true, owner) {
  qSh::qModule::qVersion v = qSh::qApp::app->getAppModule()->getVersion();
  if (qSh::qCtl* text = getCtl(kText)) {
    std::string shown = text->getText() ? text->getText() : "";
    // Each number replaces the first "%d" still in the text, so "%d.%d.%d" with 1, 2 and 3 becomes
    // "1.2.3". Digits cannot form a new "%d", so the search may begin at the front each time.
    for (int number : {int(v.major), int(v.minor), int(v.third)}) {
      std::size_t at = shown.find("%d");
      if (at != std::string::npos) shown.replace(at, 2, std::to_string(number));
    }
    text->setText(shown.c_str());
  }
  show();
}

bool aboutBox::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if ((sender == this && (code == kDefault || code == kClicked)) || (id == kOk && code == kClicked)) close();
  return true;
}

// ------------------------------------------------------------ settings and help

chatPref::chatPref(qSh::qSuitCase& archive, lobbyDialogOwner const* owner, chatPrefOptions const& options)
    : lobbyDlg(archive, 23, false, owner), options_(options) {
  for (auto [id, shown, value] : {std::tuple{kObserver, options.showObserver, options.observer},
                                  std::tuple{kTable, options.showTable, options.table}})
    if (auto* box = dynamic_cast<qSh::qButCtl*>(getCtl(id))) {
      box->setVisible(shown);
      // A box that is not shown is also unselected, whatever value the options carry for it.
      box->setSelected(shown && value);
    }
  int mode = owner_ ? owner_->chatMode() : 1;
  unsigned long const radios[] = {kBlock, kFilter, kRaw};
  // The position in radios is the mode's number: 0 block, 1 filter, 2 raw. Another number selects
  // none of the three, and chosenMode then reads that as 1.
  unsigned long radio = mode >= 0 && mode <= 2 ? radios[mode] : 0;
  if (auto* shown = dynamic_cast<qSh::qButCtl*>(getCtl(radio))) shown->setSelected(true);
  show();
}

int chatPref::chosenMode() {
  if (selected(*this, kBlock)) return 0;
  if (selected(*this, kRaw)) return 2;
  return 1;
}

bool chatPref::boxChecked(unsigned long id) {
  // The options are asked along with the box, so a hidden box reports false. An id other than
  // kObserver is taken as the table box.
  bool shown = id == kObserver ? options_.showObserver : options_.showTable;
  return shown && selected(*this, id);
}

bool chatPref::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  if ((sender == this && code == kDefault) || (id == kOk && code == kClicked)) {
    // All values are read before the first callback. The plain callback takes precedence over
    // callbackEx and does not get the table value; the owner is sent the mode even when neither is
    // set.
    int mode = chosenMode();
    bool observer = boxChecked(kObserver), table = boxChecked(kTable);
    if (options_.callback) options_.callback(mode, observer);
    else if (options_.callbackEx) options_.callbackEx(mode, observer, table);
    if (owner_) owner_->sendChatMode(mode);
    close();
  } else if ((sender == this && code == kClicked) || (id == kCancel && code == kClicked)) {
    close();
  }
  return true;
}

helpDialog::helpDialog(std::string const& path, qSh::qSuitCase& archive, lobbyDialogOwner const* owner, int topic)
    : lobbyDlg(archive, 36, false, owner) {
  arrange();
  open(path, topic);
  enable(kBack, false);
  enable(kForward, false);
  show();
  // Placed once shown, as the statistics: showing anchors it in the middle.
  placeFromProfile(*this, "Help");
  // The first arrange used the archive's size; this one fits the page to the frame taken from the
  // profile.
  arrange();
}

helpDialog::~helpDialog() { saveToProfile(*this, "Help"); }

void helpDialog::arrange() {
  qSh::qCtl* back = getCtl(kBack);
  qSh::qCtl* page = getCtl(kPage);
  if (!back || !page) return;
  qSh::qSize<short> content = getSize();
  qSh::qRect<short> b = back->getBounds();
  // The Back button's left edge serves as the margin on all sides. With the button at 8 and its
  // bottom at 32, the page begins at 40, and a content of 400 by 300 leaves it 384 by 252.
  short margin = b.left();
  short top = short(b.bottom() + margin);
  page->setBounds(qSh::qRect<short>(margin, top, short(std::max(0, content.width() - 2 * margin)),
                                    short(std::max(0, content.height() - top - margin))));
}

namespace {

// Pages open archives by plain name only (their links are the pages'
// authors' choice): the help archives' folders join the search path.
std::string plainHelpName(std::string const& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  // Kept for the whole run, so each folder joins the search path once however often help is
  // opened. "Help/rules" adds "Help" and returns "rules"; a name without a slash adds nothing.
  static std::vector<std::string> added;
  std::string folder = path.substr(0, slash);
  if (std::find(added.begin(), added.end(), folder) == added.end()) {
    added.push_back(folder);
    qSh::qApp::app->addSearchDirectory(qSh::qDir(qSh::qApp::app->getAppDir(), folder.c_str()));
  }
  return path.substr(slash + 1);
}

}  // namespace

bool helpDialog::open(std::string const& path, int topic) {
  auto* page = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(kPage));
  if (!page) return false;
  page->DisposeHTML();
  // The full path decides whether the archive is there; the page then gets the plain name, which
  // relies on the folder plainHelpName has added. A negative topic becomes 0.
  bool found = openLobbyArchive(path.c_str()) != nullptr;
  if (found) page->OpenHTMLPage(plainHelpName(path), std::max(topic, 0), true);
  if (!found) {
    // The path is shown as text: a file name may hold markup characters.
    page->setAttrib(page->getAttrib() | 0x60);
    std::string escaped;
    // One pass over the path, so the ampersands this puts in are not escaped a second time.
    for (char c : path) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;"
                                                                                             : std::string(1, c);
    std::string text =
        "<html>\n<body>\n<p>Error - help file \"" + escaped + "\" couldn't be found.</p>\n</body>\n</html>";
    page->setText(text.c_str());
    enable(kBack, false);
    enable(kForward, false);
  }
  // Search follows the result each time, so it comes back when a later openHelpFile finds its
  // archive.
  enable(kSearch, found);
  return found;
}

void helpDialog::openHelpFile(std::string const& path, int topic) { open(path, topic); }

bool helpDialog::handleCtlEvent(qSh::qCtl* sender, int code) {
  noteActivity();
  unsigned long id = sender ? sender->getId() : 0;
  auto* page = dynamic_cast<qSh::qEnhEditCtl*>(getCtl(kPage));
  if (sender == this && code == kResized) {
    arrange();
  } else if ((sender == this && code == kClicked) || (id == kDone && code == kClicked)) {
    close();
  } else if (id == kBack && page) {
    page->GoBack();
  } else if (id == kForward && page) {
    page->GoForward();
  } else if (id == kPage && code == kResized && page) {
    enable(kBack, page->CanGoBack());
    enable(kForward, page->CanGoForward());
  } else if (id == kSearch && code == kClicked && page) {
    page->HandleFind();
  }
  return true;
}

}  // namespace lobbyClientNS
