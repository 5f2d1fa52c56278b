/*
 * Shows the other players to this one: a chat pane with its list of people, and a top-ten list fed
 * from stored standings. Server messages enter through handleChatMessage and refreshTopTen; text
 * typed by the player leaves through sendInput. Each dialog enters itself in dialogSlots() on
 * construction and takes itself out on destruction, and the free functions look it up there on
 * every call, so chat that arrives without a pane is dropped. Names and chat from the server pass
 * through plainText before they are shown, stored or compared.
 */
#include "socialDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "aboutDialogs.h"
#include "clientDialogs.h"
#include "clientFormat.h"
#include "clientState.h"
#include "machineScreen.h"
#include "qApp.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qEnhEditCtl.h"
#include "qError.h"
#include "qList.h"
#include "reel.h"
#include "screenPlacement.h"
#include "slotClient.h"
#include "suitcaseLoader.h"

namespace reelfaceNS {

namespace {

constexpr uint16_t kSocialArchive = 46;
constexpr int kChatDefinition = 10, kTopTenDefinition = 12;
constexpr short kChatPriority = 31000, kTopTenPriority = 32100;
enum ChatControl : unsigned long { ccInput = 10, ccConversation = 11, ccPeople = 12, ccSend = 15 };
constexpr unsigned long kTopTenList = 16;
// Item ids are handed out from 100 upwards as lines are inserted. A selection is remembered and
// restored only for ids up to 110.
constexpr unsigned long kOwnLine = 100, kLastRemembered = 110;
constexpr int kDefaultChatWidth = 200, kMinChatWidth = 25, kMaxChatWidth = 300, kMinControlWidth = 60;
constexpr std::size_t kMaxChatLine = 255;
// A line from the server is cut here: the pane shows chat, not documents.
constexpr std::size_t kMaxShownLine = 1024;
constexpr char kGroupPrefix[] = "(Group) ";

// Chat text comes from other players: control characters would move the
// pane's caret or break its lines, so each becomes a space.
std::string plainText(char const* text) {
  std::string shown(text ? text : "");
  if (shown.size() > kMaxShownLine) shown.resize(kMaxShownLine);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return shown;
}

// Exact case and with the trailing space, 8 characters in all, since the terminator is not
// counted. The text must not be null.
bool isGroupEntry(char const* text) { return std::strncmp(text, kGroupPrefix, sizeof kGroupPrefix - 1) == 0; }

// Accepts any case and needs no space after the bracket, so "(GROUP)x" counts. The length test
// comes first because std::equal reads seven characters of the name whatever its size.
bool startsWithGroupAnyCase(std::string_view name) {
  constexpr std::string_view prefix = "(group)";
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool reelsTurning() { return spinningReelCount() != 0; }

char const* userName() {
  gameInfo const* info = currentGameInfo();
  return info && info->userName ? info->userName : "";
}

slotsChatDialog* chatPane() { return dialogSlots().chat; }

// Null without a pane, and also when the control is not a list; callers treat both as nothing to
// do.
qSh::qList* peopleList() {
  slotsChatDialog* pane = chatPane();
  return pane ? dynamic_cast<qSh::qList*>(pane->getCtl(ccPeople)) : nullptr;
}

// The counter only grows here, so the id of a removed entry does not come back for another one.
unsigned long nextChatItemId() { return ++dialogSlots().chatItemCounter; }

void addListEntry(std::string const& text) {
  qSh::qList* list = peopleList();
  // An entry already listed is not added again, so the server may announce the same person more
  // than once.
  if (!list || list->itemPosition(text.c_str(), 0, false, true) >= 0) return;
  list->insert(nextChatItemId(), text.c_str(), nullptr, -1);
}

void removeListEntry(std::string const& text) {
  qSh::qList* list = peopleList();
  if (!list) return;
  int pos = list->itemPosition(text.c_str(), 0, false, true);
  if (pos >= 0) list->removeItem(pos);
}

// The game screen stands beside the pane, or in the middle without it.
void placeGameScreenBesidePane() {
  if (clientModule().layout) placeMachineScreen(machineScreenOffset(), 0, 0, true);
}

void moveControl(qSh::qCtl* ctl, int x, int y, int width, int height) {
  if (ctl) ctl->setBounds({short(x), short(y), short(width), short(height)});
}

}  // namespace

// ---------------------------------------------------------------- chat pane

slotsChatDialog::slotsChatDialog(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kChatDefinition, false) {
  dialogSlots().chat = this;
  // The distances are measured once, from the archive's own layout, before layOut first moves
  // anything; every later layout is computed from them. The text's right margin includes its left
  // offset: with content 220 wide and text 200 wide it is 20, and at content 300 the text becomes
  // 280.
  qSh::qSize<short> content = getContentSize();
  if (qSh::qCtl* text = getCtl(ccConversation)) {
    qSh::qRect<short> b = text->getBounds();
    textBottomMargin_ = content.height() - (b.top() + b.height());
    textRightMargin_ = content.width() - b.width();
  }
  if (qSh::qCtl* input = getCtl(ccInput)) {
    qSh::qRect<short> b = input->getBounds();
    inputBottomDistance_ = content.height() - b.top();
    inputRightMargin_ = content.width() - (b.left() + b.width());
    inputHeight_ = b.height();
  }
  constexpr HoverPictures kSendButton[] = {{ccSend, 1, 2}};
  // Done before layOut, which looks the send button up by its id and has to move the replacement.
  replaceWithHoverButtons(*this, suitcase, kSendButton, 1);
  layOut(getPrefInt("chatWidth", kDefaultChatWidth));
  setPriority(kChatPriority);
}

slotsChatDialog::~slotsChatDialog() {
  // Takes off the 20 that layOut adds, so the next pane opens at the same width. Saving the full
  // frame width would make the pane grow by 20 at each opening.
  setPrefInt("chatWidth", frameWidth() - 20);
  if (dialogSlots().chat == this) dialogSlots().chat = nullptr;
}

int slotsChatDialog::frameWidth() const { return getFrameSize(false).width(); }

// Stands the pane at the right edge over the full height; width excludes 20 pixels of frame. On a
// display 800 wide, width 200 gives left 800 - 200 - 21 = 579 and frame width 220, ending at 799.
// The controls are placed afterwards because they depend on the content size that results.
void slotsChatDialog::layOut(int width) {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!display) return;
  qSh::qRect<short> port = display->getPortRect();
  int dw = port.width(), dh = port.height();
  setFrameBounds({short(dw - width - 21), 0, short(width + 20), short(dh)}, false);
  qSh::qSize<short> content = getContentSize();
  int cw = content.width(), ch = content.height();
  qSh::qCtl* text = getCtl(ccConversation);
  if (!text) return;
  qSh::qRect<short> t = text->getBounds();
  moveControl(text, t.left(), t.top(), std::max(kMinControlWidth, cw - textRightMargin_),
              std::max(0, ch - t.top() - textBottomMargin_));
  if (qSh::qCtl* people = getCtl(ccPeople)) {
    qSh::qRect<short> p = people->getBounds();
    moveControl(people, p.left(), p.top(), std::max(kMinControlWidth, cw - textRightMargin_), p.height());
  }
  qSh::qCtl* input = getCtl(ccInput);
  if (!input) return;
  // Measured from the bottom, so the input line keeps its distance from the lower edge at any
  // height. It never gets narrower than kMinControlWidth, and the send button follows 3 pixels to
  // its right.
  int inputTop = ch - inputBottomDistance_;
  int inputWidth = std::max(kMinControlWidth, cw - inputRightMargin_ - t.left());
  moveControl(input, t.left(), inputTop, inputWidth, inputHeight_);
  if (qSh::qCtl* send = getCtl(ccSend)) {
    qSh::qRect<short> s = send->getBounds();
    moveControl(send, t.left() + inputWidth + 3, inputTop, s.width(), s.height());
  }
}

bool slotsChatDialog::handleCtlEvent(qSh::qCtl* ctl, int event) {
  bool send = ctl && ctl->getId() == ccSend && ctl != this && event == qSh::qButCtl::evClicked;
  // While reels turn, a click on the send button is the one thing acted on; resizing would move
  // the game screen under them.
  if (reelsTurning()) {
    if (send) sendInput();
    return true;
  }
  if (ctl == this) {
    // The pane's own controls follow the drag step by step, but the game screen moves once, when
    // the drag ends.
    if (event == qSh::qDialog::evResized || event == qSh::qDialog::evResizeEnded) layOut(frameWidth() - 20);
    if (event == qSh::qDialog::evResizeEnded) placeGameScreenBesidePane();
    if (event == qSh::qDialog::evEnter) sendInput();
  } else if (send) {
    sendInput();
  }
  return true;
}

// Only the width may change: a size with another height is refused, as is any size while reels
// turn. Widths from 25 to 300 pass; 301 is refused and the pane is laid out again at its present
// width.
bool slotsChatDialog::validateResize(qSh::qSize<short> const& size) {
  if (reelsTurning() || size.height() != getFrameSize(false).height()) return false;
  if (size.width() > kMaxChatWidth) {
    layOut(frameWidth() - 20);
    return false;
  }
  return size.width() >= kMinChatWidth;
}

void slotsChatDialog::sendInput() {
  qSh::qCtl* input = getCtl(ccInput);
  if (!input) return;
  std::string line = input->getText() ? input->getText() : "";
  // An overlong line stays in the input, so the player can shorten it instead of losing it.
  if (line.empty() || line.size() > kMaxChatLine) return;
  // The record holds a bare pointer to the text of line, which must therefore stay alive and
  // unchanged until send returns.
  SlotsChat chat{0, 0, userName(), line.c_str()};
  if (CSlotClient* client = clientModule().client) client->send(msgid::SlotsChat, &chat);
  input->setText("");
}

// Does nothing in an offline game. The calls that change nothing return early, so the game screen
// is placed again only when the pane really appears or disappears.
void showChatPane(bool show) {
  gameInfo const* info = currentGameInfo();
  if (info && !info->online) return;
  slotsChatDialog* pane = chatPane();
  if (!show) {
    if (!pane || !pane->isVisible()) return;
    pane->setVisible(false);
  } else if (!pane) {
    CSlotSuitcase* archive = nullptr;
    try {
      // A load error is swallowed here and reported below as one session error that carries the
      // product's title.
      archive = loadSuitcase(nullptr, kSocialArchive);
    } catch (qSh::qError const&) {
    }
    if (!archive)
      throw qSh::qAppError((clientModule().profile.title + " cannot start due to the following reason: " +
                            "Client has been destroyed").c_str(), 0, "dialogs", 4308, false);
    pane = new slotsChatDialog(*archive);
    qSh::qDialog::setActive(nullptr);
    pane->setVisible(true);
  } else if (pane->isVisible()) {
    return;
  } else {
    pane->setVisible(true);
  }
  placeGameScreenBesidePane();
}

bool isChatVisible() {
  slotsChatDialog* pane = chatPane();
  return pane && pane->isVisible();
}

int visibleChatWidth() { return isChatVisible() ? chatPane()->getFrameSize(false).width() : 0; }

// Inserts the text as given, so callers clean server text with plainText first; a line break
// inside a message would otherwise pass for a new line from someone else. The view then scrolls to
// the end.
void appendChatLine(std::string const& text, bool newline) {
  slotsChatDialog* pane = chatPane();
  auto* conversation = pane ? dynamic_cast<qSh::qEnhEditCtl*>(pane->getCtl(ccConversation)) : nullptr;
  if (!conversation) return;
  std::string line = text + (newline ? "\n" : "");
  conversation->insertText(line.c_str(), -1, 0);
  conversation->keepOffsetVisible(conversation->textLength());
}

void announceJackpotHit(char const* winner) { appendChatLine(plainText(winner) + " hit Jackpot!", true); }

void addChatPerson(char const* name) { addListEntry(plainText(name)); }

// Null is a command, not a name: it removes the people and keeps the group entries. Callers use it
// when the player joins or leaves a group.
void addChatGroup(char const* text) {
  if (text) {
    addListEntry(plainText(text));
    return;
  }
  qSh::qList* list = peopleList();
  if (!list) return;
  // Runs from the end, so that a removal does not shift entries still to be visited.
  for (int pos = list->numItems() - 1; pos >= 0; --pos) {
    char const* entry = list->getItemText(list->idAtPosition(pos));
    if (!entry || !isGroupEntry(entry)) list->removeItem(pos);
  }
}

void removeChatPerson(char const* name) { removeListEntry(plainText(name)); }

void setChatTitle(char const* group) {
  if (slotsChatDialog* pane = chatPane(); pane && group) pane->setText(("Chat - " + plainText(group)).c_str());
}

// Returns true for a message it knows even when there is no pane to show it in, and false for the
// rest.
bool handleChatMessage(int id, void* record) {
  switch (id) {
    case msgid::SlotsUser: {
      char const* name = static_cast<SlotsUser*>(record)->userName;
      if (startsWithGroupAnyCase(name ? name : ""))
        addChatGroup(name);
      else
        addChatPerson(name);
      return true;
    }
    case msgid::SlotsChat: {
      auto* chat = static_cast<SlotsChat*>(record);
      appendChatLine(plainText(chat->sender) + ": " + plainText(chat->text), true);
      return true;
    }
    case msgid::SlotsGroupChat: {
      auto* chat = static_cast<SlotsGroupChat*>(record);
      appendChatLine(plainText(chat->sender) + ": " + plainText(chat->text), true);
      return true;
    }
    case msgid::SlotsUserLeft:
      removeChatPerson(static_cast<SlotsUserLeft*>(record)->userName);
      return true;
    case msgid::SlotsUserList: {
      auto* list = static_cast<SlotsUserList*>(record);
      for (uint16_t i = 0; i < list->count; ++i) addChatPerson(list->users[i].userName);
      return true;
    }
    case msgid::SlotsGroupJoined:
      // The people shown belonged to the former room, so they go before the title changes to the
      // new group.
      addChatGroup(nullptr);
      setChatTitle(static_cast<SlotsGroupJoined*>(record)->groupName);
      return true;
    case msgid::SlotsGroupLeft:
      addChatGroup(nullptr);
      return true;
    case msgid::SlotsGroupMembers: {
      auto* members = static_cast<SlotsGroupMembers*>(record);
      appendChatLine("Members of group \"" + plainText(members->groupName) + "\":", true);
      for (uint16_t i = 0; i < members->count; ++i)
        appendChatLine("     " + plainText(members->members[i].userName) + "\n", false);
      appendChatLine("", true);
      return true;
    }
    case msgid::SlotsGroupList: {
      auto* groups = static_cast<SlotsGroupList*>(record);
      // The prefix marks the entry as a group, which is what lets it survive
      // addChatGroup(nullptr). Removal below builds the same text, or the entry would not be
      // found.
      for (uint16_t i = 0; i < groups->count; ++i) addChatGroup((kGroupPrefix + plainText(groups->groupNames[i])).c_str());
      return true;
    }
    case msgid::SlotsGroupAdded:  // the group is gone
      removeListEntry(kGroupPrefix + plainText(static_cast<SlotsGroupAdded*>(record)->groupName));
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- standings

Standings& standings() {
  static Standings s;
  return s;
}

// The rank lists hold pointers into entries_, so both are emptied together; a list left filled
// would point at destroyed entries.
void Standings::clear() {
  entries_.clear();
  for (auto& list : ranks_) list.clear();
}

// An entry whose rank lies outside the ten lists stays in the map only.
void Standings::moveToRank(StandingEntry* entry, uint32_t rank) {
  // entry->rank must still hold the old rank here, since it tells which list to take the entry
  // from. update() therefore stores the new rank after this call.
  if (entry->rank < ranks_.size()) std::erase(ranks_[entry->rank], entry);
  if (rank < ranks_.size()) ranks_[rank].push_back(entry);
}

// Merges the message into what is known: entries it does not name stay, and a count of 0 clears
// everything. The key is round and name together, so one player can stand in several rounds.
void Standings::update(GameTopTen const& message) {
  if (message.count == 0) {
    clear();
    return;
  }
  for (uint16_t i = 0; i < message.count; ++i) {
    TopTenEntry const& in = message.entries[i];
    std::string name = plainText(in.userName);
    auto [it, added] = entries_.try_emplace(Key{in.roundNumber, name});
    StandingEntry& entry = it->second;
    if (added) {
      entry = {name, in.roundNumber, in.f3, in.credit, in.rank, in.f6};
      if (in.rank < ranks_.size()) ranks_[in.rank].push_back(&entry);
      continue;
    }
    entry.second = in.f3;
    entry.credit = in.credit;
    // An unchanged rank keeps the entry's place in its list; moving it anyway would put it behind
    // others of the same rank.
    if (entry.rank != in.rank) moveToRank(&entry, in.rank);
    entry.rank = in.rank;
    entry.flag = in.f6;
  }
}

// Looks through every round and returns the first entry in the map's order that bears the name.
StandingEntry const* Standings::findByName(std::string const& name) const {
  for (auto const& [key, entry] : entries_)
    if (entry.userName == name) return &entry;
  return nullptr;
}

StandingEntry const* Standings::find(uint16_t round, std::string const& name) const {
  auto it = entries_.find(Key{round, name});
  return it == entries_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- top ten

slotsTopTenDialog::slotsTopTenDialog(qSh::qSuitCase& suitcase) : qSh::qDialog2(suitcase, kTopTenDefinition, false) {
  // The former list goes first, so its destructor reports the close and empties the slot before
  // this one counts as opened and takes it. Deleting null does nothing.
  delete dialogSlots().topTen;
  noteDialogOpened();
  dialogSlots().topTen = this;
  setFramePos({0, 0}, false);
  setPriority(kTopTenPriority);
}

slotsTopTenDialog::~slotsTopTenDialog() {
  noteDialogClosed();
  if (dialogSlots().topTen == this) dialogSlots().topTen = nullptr;
}

bool slotsTopTenDialog::handleKbd(qSh::qKbdEvent const& event) {
  if (event.getKey() != qSh::qKbdEvent::vkEscape) return false;
  // The dialog must have been made with new. Its destructor empties the slot, and no member may be
  // used after this.
  delete this;
  return true;
}

void refreshTopTen(GameTopTen const& message) {
  DialogSlots& slots = dialogSlots();
  // What the player had selected, to select it again.
  bool ownSelected = false;
  std::pair<uint16_t, std::string> remembered;
  bool rememberedEntry = false;
  // The selection is copied as round and name, not kept as a pointer: the update below may clear
  // the standings, and the items' data pointers would then lead nowhere.
  if (slots.topTen) {
    auto* list = dynamic_cast<qSh::qList*>(slots.topTen->getCtl(kTopTenList));
    unsigned long selected = list ? list->getSelected() : 0;
    if (selected == kOwnLine) {
      ownSelected = true;
    } else if (selected > kOwnLine && selected <= kLastRemembered) {
      if (auto* entry = static_cast<StandingEntry*>(list->getItemData(selected))) {
        remembered = {entry->round, entry->userName};
        rememberedEntry = true;
      }
    }
  }
  standings().update(message);
  if (!slots.topTen) {
    // The list does not open on top of another dialog. The standings are already updated by now,
    // so a later message can show them.
    if (slots.openCount != 0) return;
    try {
      // The result is not stored because the constructor enters the dialog in slots.topTen, which
      // the lines below rely on.
      new slotsTopTenDialog(*loadSuitcase(nullptr, kSocialArchive));
    } catch (qSh::qError const& error) {
      clientLog(std::string("the top-ten list cannot open: ") + error.getMessage());
      return;  // no archive: no list
    }
    slots.topTen->setVisible(true);
  }
  auto* list = dynamic_cast<qSh::qList*>(slots.topTen->getCtl(kTopTenList));
  if (!list) return;
  while (list->numItems() > 0) list->removeItem(list->numItems() - 1);
  unsigned long id = kOwnLine;
  if (StandingEntry const* own = standings().findByName(userName())) {
    std::string line = "User " + own->userName + " current position is " + std::to_string(own->rank);
    list->insert(id++, line.c_str(), nullptr, -1);
  }
  // The own line is selected again only if it was inserted, which shows in id having moved past
  // 100. A selection set here also keeps the loop from choosing another.
  unsigned long selectId = ownSelected && id > kOwnLine ? kOwnLine : 0;
  for (int rank = 0; rank < 10; ++rank) {
    for (StandingEntry* entry : standings().rank(rank)) {
      if (entry->userName.empty()) continue;
      std::string line = safeFormat("%2d (Round %2d) credit = %4d ", {rank, uint32_t(entry->round), entry->credit}) +
                         entry->userName;
      if (rememberedEntry && !selectId && entry->round == remembered.first && entry->userName == remembered.second)
        selectId = id;
      // The entry travels as the item's data, so the next refresh can read its round and name.
      // With an own line at 100, the first entry gets 101.
      list->insert(id++, line.c_str(), entry, -1);
    }
  }
  // Zero means that nothing is to be selected, and an entry that has slid past id 110 loses its
  // selection.
  if (selectId >= kOwnLine && selectId <= kLastRemembered) list->selectItem(selectId);
}

}  // namespace reelfaceNS
