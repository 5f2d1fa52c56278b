/*
 * Builds the lobby window's controls, places them for the display size, and turns clicks, keys and
 * menu picks into calls on the owner object. buildControls fills controls_, labels_ and frames_,
 * which own the widgets; lookups by id return null for parts that were not built, so the layout
 * can name them without knowing the mode. The game list lives in entries_, whose items refer to
 * records in owner_.games(), while first_, end_ and poppedGroup_ decide which stretch is visible.
 * Changes of state set their flags first and then call layout(), because the layout methods read
 * those flags.
 */
#include "lobbyControls.h"

#include <strings.h>

#include <algorithm>
#include <utility>

#include "chatPane.h"
#include "lobbyArchives.h"
#include "messageLine.h"
#include "messageRecords.h"
#include "panelFrames.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qButton.h"
#include "qDisplay.h"
#include "qEditCtl.h"
#include "qError.h"
#include "qList.h"
#include "qSprite.h"
#include "qSuitCase.h"
#include "qTheme.h"
#include "qTimer.h"
#include "reservations.h"
#include "blowfish.h"
#include "sysIFace.h"
#include "qPopup.h"
#include "shell.h"
#include "windowDialogs.h"

namespace lobbyClientNS {

namespace {

constexpr char kButtonsArchive[] = "Lobby/GameButtonsN.sui", kThemeArchive[] = "theme2.sui";
constexpr int kDividerEntry = 27;
// Titles are cut to this length both when a group is popped and when headers are compared with it,
// so a longer title still matches its own saved form.
constexpr std::size_t kPoppedGroupLength = 127;
constexpr char kBrand[] = "Kestovar";

// Every formula clamps: a tiny display never gives a negative size.
short size(int value) { return short(std::clamp(value, 0, 0x7FFF)); }
// Positions may be negative, so only the range of a short is enforced. A plain cast would wrap
// 40000 to -25536; here it becomes 32767.
short coord(int value) { return short(std::clamp(value, -0x7FFF, 0x7FFF)); }

// A null layer is skipped, which lets the layout name controls this window never built. On a
// display 300 wide the chat width 300 - 367 = -67 is set as 0.
void place(qSh::qLayer* layer, int x, int y, int width, int height) {
  if (layer) layer->setBounds(qSh::qRect<short>(coord(x), coord(y), size(width), size(height)));
}

std::string firstChars(std::string const& text) { return text.substr(0, kPoppedGroupLength); }

// The keys are counted on from vkF1 and vkA, which relies on the enumeration numbering them
// consecutively: F4 is vkF1 + 3 and Q is vkA + 16.
constexpr auto kF4 = qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkF1 + 3),
               kF9 = qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkF1 + 8),
               kQ = qSh::qKbdEvent::qVirtkey(qSh::qKbdEvent::vkA + ('Q' - 'A'));

}  // namespace

// The players and groups lists leave typed characters to the window, which
// puts them into the active input line.
class lobbyListCtl : public qSh::qListCtl {
 public:
  using qListCtl::qListCtl;
  // The theme's rows are one font high but draw the name a pixel into the
  // row, which cut off the letters below the line (g, j, p, y): two pixels
  // of air give the whole name room.
  bool calcItemSize(qSh::qLItem*, qSh::qSize<short>& size) override {
    qSh::qTheme* theme = getTheme();
    if (!theme) return false;
    qSh::qInset<short> inset = getInset();
    size = qSh::qSize<short>(short(getSize().width() - inset.left() - inset.right()),
                             short(theme->calcListItemHeight(this, nullptr) + kRowAir));
    return true;
  }
  bool handleKbd(qSh::qKbdEvent const& event) override {
    if (event.getCharCount() > 0) {
      // The cast keeps bytes above 127 positive, so they fail the range test and go to the base
      // list, as do events that carry no text.
      auto first = static_cast<unsigned char>(event.getChar(0));
      if (first >= 32 && first <= 127) return false;
    }
    return qListCtl::handleKbd(event);
  }

 private:
  static constexpr short kRowAir = 2;
};

// ------------------------------------------------------------ input history

void inputHistory::add(std::string const& text) {
  // Empty lines are ignored. A line already held, compared without regard to case, is not stored
  // twice: the cursor moves to the old copy, which keeps its old spelling.
  if (text.empty()) return;
  auto same = std::find_if(lines_.begin(), lines_.end(),
                           [&](std::string const& line) { return strcasecmp(line.c_str(), text.c_str()) == 0; });
  if (same != lines_.end()) {
    current_ = std::size_t(same - lines_.begin());
  } else {
    if (lines_.size() == kLines) {
      lines_.pop_front();
      if (current_ > 0) --current_;
    }
    lines_.push_back(text);
    current_ = lines_.size() - 1;
  }
  // Makes the next recall return the line under the cursor instead of stepping past it first.
  justAdded_ = true;
}

// Gives nothing while the history is empty. With three lines, the third just added, going back
// yields indexes 2, 1, 0 and then 2 again; going forward from 2 wraps to 0.
std::optional<std::string> inputHistory::recall(bool forward) {
  if (lines_.empty()) return std::nullopt;
  if (current_ >= lines_.size()) current_ = 0;
  if (justAdded_) {
    justAdded_ = false;
    return lines_[current_];
  }
  if (forward) current_ = current_ + 1 == lines_.size() ? 0 : current_ + 1;
  else current_ = current_ == 0 ? lines_.size() - 1 : current_ - 1;
  return lines_[current_];
}

// ------------------------------------------------------------ construction

lobbyControls::lobbyControls(std::string const& userName, bool online, lobbyWindowOwner owner, bool directStart)
    : owner_(std::move(owner)), userName_(userName), online_(online), directStart_(directStart),
      chat_(online && !directStart) {
  if (!directStart_) background_ = std::make_unique<windowBackground>();
  std::unique_ptr<qSh::qSuitCase> buttons = openLobbyArchive(kButtonsArchive);
  dividerPicture_ = loadPicture(buttons.get(), kDividerEntry);
  qSh::qDisplay* display = qSh::qApp::display;
  display->setBgColor(qSh::qColorSpec(0xFF000000u));
  // The group left open last time comes from the profile; the destructor writes it back under the
  // same key.
  char const* popped = qSh::qApp::app->getProfileString(settings::kSection, "PoppedGroup", "");
  poppedGroup_ = firstChars(popped ? popped : "");
  display->setTitle((std::string(kBrand) + " - " + userName_).c_str());
  // The order matters: layout places what buildControls made, the controls are then switched off,
  // and the event handler is registered last so that no event reaches half-built controls.
  buildControls();
  layout();
  setControlsEnabled(false, 0, false);
  qSh::qEvent::addHandler(*this);
}

// Which widgets exist depends on the mode: the chat parts need chat_, the Player button needs
// online_, and the game area is left out of a direct start. Text buttons, lists and panes get a
// placeholder rectangle until layout() runs.
void lobbyControls::buildControls() {
  qSh::qDisplay* display = qSh::qApp::display;
  std::unique_ptr<qSh::qSuitCase> parts = openLobbyArchive(kPartsArchive);
  std::unique_ptr<qSh::qSuitCase> tiles = openLobbyArchive(kTilesArchive);
  std::unique_ptr<qSh::qSuitCase> themeArchive = openLobbyArchive(kThemeArchive);
  qSh::qTheme* theme = themeArchive ? qSh::qTheme::create(themeArchive.release()) : nullptr;
  qSh::qRect<short> somewhere(0, 0, 10, 10);

  // A picture button uses four consecutive archive entries, so a first entry of 13 means 13 to 16.
  // If one of them is missing, an empty text button with the same id takes its place.
  auto pictureButton = [&](unsigned long id, short priority, int firstEntry) {
    qSh::qBitmap* states[4] = {};
    for (int i = 0; i < 4; ++i) states[i] = loadPicture(parts.get(), firstEntry + i);
    bool complete = std::all_of(states, states + 4, [](qSh::qBitmap* b) { return b != nullptr; });
    qSh::qPushButton* button = nullptr;
    if (complete) {
      button = new qSh::qPushButton(id, display, priority, qSh::qRect<short>(states[0]->getSize()), 0, *states[0],
                                         *states[1], *states[2], *states[3]);
    } else {
      button = new qSh::qPushButton(id, display, priority, somewhere, "", 0, theme);
    }
    // Gives up the references from loadPicture, in the fallback case too, where some of the four
    // may have loaded.
    for (qSh::qBitmap* b : states)
      if (b) b->release();
    controls_.push_back(button);
    return button;
  };
  auto textButton = [&](unsigned long id, short priority, char const* text) {
    controls_.push_back(new qSh::qPushButton(id, display, priority, somewhere, text, 0, theme));
  };
  // Labels and, further down, frames go into lists of their own: control() does not find them,
  // layer() does.
  auto label = [&](unsigned long id, short priority, int entry) {
    labels_.push_back(new myTabCtl(id, display, priority, entry, parts.get(), somewhere));
  };
  auto input = [&](unsigned long id, short priority) {
    auto* line = new messageLineCtl(id, display, priority, somewhere, "", qSh::qColorSpec(0xFF000000u), 0, theme);
    line->setTextLimit(kInputLimit);
    controls_.push_back(line);
  };
  auto pane = [&](unsigned long id, short priority, int lines, std::unique_ptr<cChatQueue>& queue) {
    // Chat reads best dark on light: senders in blue, system lines in red.
    auto* shown = new chatPaneCtl(id, display, priority, somewhere, "", qSh::qColorSpec(0xFF000000u), 0,
                                  qSh::qColorSpec(0xFFFFF8E7u), nullptr);
    // A line appended is laid out and drawn from where the page ended.
    shown->EnableHTMLContinue(true);
    controls_.push_back(shown);
    // The queue is handed a bare pointer to the pane, so it must be destroyed before the pane; the
    // destructor keeps to that order.
    queue = std::make_unique<cChatQueue>(shown, lines);
  };
  auto list = [&](unsigned long id, short priority) {
    controls_.push_back(new lobbyListCtl(id, display, priority, somewhere, 0, theme));
  };

  pictureButton(kPageUp, 2204, 13)->setVisible(false);
  pictureButton(kPageDown, 2205, 17)->setVisible(false);
  if (chat_) {
    label(kLobbyLabel, 9, 5);
    input(kLobbyInput, 10);
    label(kGroupInputLabel, 9, 4);
    input(kGroupInput, 10);
    textButton(kGroupSend, 12, "Send");
    textButton(kLobbySend, 11, "Send");
    label(kLobbyPaneLabel, 7, 1);
    pane(kLobbyPane, 17, cChatQueue::kLobbyLines, lobbyQueue_);
    label(kGroupPaneLabel, 7, 3);
    pane(kGroupPane, 17, cChatQueue::kGroupLines, groupQueue_);
    label(kPlayersLabel, 8, 45);
    list(kPlayers, 7);
    label(kGroupsLabel, 8, 0);
    list(kGroups, 7);
    pictureButton(kCreateGroup, 14, 27);
    pictureButton(kJoinGroup, 15, 31);
    pictureButton(kLeaveGroup, 15, 35);
    pictureButton(kGroupMembers, 16, 39);
    struct frameRow {
      unsigned long id;
      int style;
      uint32_t background;
    };
    for (frameRow f : {frameRow{kPlayersFrame, 2, 0}, {kGroupPaneFrame, 1, 0xFF000000u},
                       {kGroupInputFrame, 2, 0xFFDED6B5u}, {kLobbyPaneFrame, 1, 0xFF000000u},
                       {kLobbyInputFrame, 2, 0xFFDED6B5u}, {kGroupsFrame, 2, 0}})
      frames_.push_back(new myGameContainerCtl(f.id, display, 9, somewhere, f.background, tiles.get(), f.style));
    // The group half stays hidden until setGroupState enters state 1. These are the same seven ids
    // as kGroupParts there, and the two lists have to agree.
    for (unsigned long hidden : {kGroupInputLabel, kGroupInput, kGroupSend, kGroupPaneLabel, kGroupPane,
                                 kGroupPaneFrame, kGroupInputFrame})
      if (qSh::qLayer* shown = layer(hidden)) shown->setVisible(false);
  }
  textButton(kGameMenu, 13, "Game");
  if (online_) textButton(kPlayerMenu, 13, "Player");
  textButton(kOptionsMenu, 13, "Options");
  textButton(kHelpMenu, 13, "Help");
  if (!directStart_) {
    label(kGameAreaLabel, 7, 2);
    frames_.push_back(new myGameContainerCtl(kGameAreaFrame, display, 20, somewhere, 0xFF000000u, tiles.get(), 0));
  }
  if (theme) theme->release();
}

// The popup and the game entries go first, then the chat queues ahead of the panes they were
// given, then the remaining widgets. The open group is saved on the way.
lobbyControls::~lobbyControls() {
  if (dividerPicture_) dividerPicture_->release();
  qSh::qApp::app->setProfileString(settings::kSection, "PoppedGroup", poppedGroup_.c_str());
  delete menu_;
  for (gameEntry& entry : entries_) {
    delete entry.button;
    delete entry.divider;
  }
  lobbyQueue_.reset();
  groupQueue_.reset();
  for (qSh::qCtl* c : controls_) delete c;
  for (myTabCtl* l : labels_) delete l;
  for (myGameContainerCtl* f : frames_) delete f;
  background_.reset();
  update();
}

// Null means the control was not built in this mode. Callers use that as a test, for instance to
// see whether the players list or the Player button exists.
qSh::qCtl* lobbyControls::control(unsigned long id) const {
  for (qSh::qCtl* c : controls_)
    if (c->getId() == id) return c;
  return nullptr;
}

qSh::qPushButton* lobbyControls::gameButton(int n) const {
  return n >= 0 && n < entryCount() ? entries_[n].button : nullptr;
}

qSh::qSprite* lobbyControls::divider(int n) const {
  return n >= 0 && n < entryCount() ? entries_[n].divider : nullptr;
}

void lobbyControls::update() const {
  if (qSh::qApp::display) qSh::qApp::display->scheduleUpdate(true);
}

// Searches controls, then labels, then frames, for code that shows or hides a part whatever its
// kind.
qSh::qLayer* lobbyControls::layer(unsigned long id) const {
  if (qSh::qCtl* c = control(id)) return c;
  if (myTabCtl* l = label(id)) return l;
  return frame(id);
}

myTabCtl* lobbyControls::label(unsigned long id) const {
  for (myTabCtl* l : labels_)
    if (l->getId() == id) return l;
  return nullptr;
}

myGameContainerCtl* lobbyControls::frame(unsigned long id) const {
  for (myGameContainerCtl* f : frames_)
    if (f->getId() == id) return f;
  return nullptr;
}

short lobbyControls::labelHeight(unsigned long id) const {
  myTabCtl* l = label(id);
  return l ? l->height() : 0;
}

short lobbyControls::stripHeight(unsigned long id) const {
  myGameContainerCtl* f = frame(id);
  return f ? f->stripHeight() : 0;
}

// ------------------------------------------------------------ layout

namespace {

void placeFrame(myGameContainerCtl* frame, int x, int y, int width, int height) {
  if (!frame) return;
  place(frame, x, y, width, height);
  frame->arrangeFrame();
}

void placeLabel(qSh::qLayer* label, int x, int y) {
  if (label) label->setPosition({coord(x), coord(y)});
}

}  // namespace

void lobbyControls::layout() {
  qSh::qSize<short> port = qSh::qApp::display->getPortSize();
  short W = port.width(), H = port.height();
  if (background_) background_->fitDisplay();
  if (chat_) {
    layoutChat(W, H);
    layoutLists(H);
  }
  layoutMenuRow(H);
  bool players = control(kPlayers) != nullptr;
  // With the players list the game area is a column 175 wide at the right: at 800 by 600 it starts
  // at x 613 and its frame runs from y 33 to 563. Without the list it spans the width less 12 on
  // each side and starts lower. gameListArea() repeats these figures and must change with them.
  int x = players ? W - 187 : 12, y1 = players ? 12 : 45, width = players ? 175 : W - 24;
  placeLabel(label(kGameAreaLabel), x, y1 + 1);
  placeFrame(frame(kGameAreaFrame), x, y1 + 21, width, (H - 49) - y1 - 9);
  // Without a game table, or while hidden for a game, the entries keep their places and end_ keeps
  // its old value.
  if (owner_.hasGameTable() && !hiddenForGame_) {
    if (!entries_.empty())
      for (unsigned long id : {kGameAreaLabel, kGameAreaFrame, kGameMenu, kPlayerMenu, kOptionsMenu, kHelpMenu})
        if (qSh::qLayer* shown = layer(id)) shown->setVisible(true);
    layoutGameList(gameListArea());
  }
  if (background_) {
    qSh::qLayer* areaLabel = label(kGameAreaLabel);
    background_->placeTopBar(areaLabel ? areaLabel->getPosition().x() : -1, chat_ || players);
  }
  update();
}

qSh::qRect<short> lobbyControls::gameListArea() const {
  qSh::qSize<short> port = qSh::qApp::display->getPortSize();
  short W = port.width(), H = port.height();
  bool players = control(kPlayers) != nullptr;
  int x = players ? W - 187 : 12, y1 = players ? 12 : 45, width = players ? 175 : W - 24;
  return qSh::qRect<short>(coord(x), coord(y1 + 35), size(width), size((H - 49) - y1 - 35));
}

void lobbyControls::layoutChat(short W, short H) {
  // In group view the height is shared: for H = 600, c is 189, the group input label sits at 185
  // and the lobby part starts at 243. Otherwise the lobby part starts at 45.
  int c = (H - 222) / 2;
  int y0 = groupView_ ? c + 54 : 45, yg = c - 5;
  int width = W - 367;
  if (groupView_) {
    short strip = stripHeight(kGroupPaneFrame);
    placeLabel(label(kGroupPaneLabel), 174, 46);
    placeFrame(frame(kGroupPaneFrame), 174, 45 + labelHeight(kGroupPaneLabel), width, strip);
    place(control(kGroupPane), 174, 45 + labelHeight(kGroupPaneLabel) + strip, width, (c - 75) - strip);
    short inputStrip = stripHeight(kGroupInputFrame), h999 = labelHeight(kGroupInputLabel);
    placeLabel(label(kGroupInputLabel), 174, yg + 1);
    placeFrame(frame(kGroupInputFrame), 174, yg + h999, width, inputStrip + 24);
    // The input line ends at 174 + W - 425 = W - 251 and the Send button starts at W - 252, so the
    // two overlap by one pixel.
    place(control(kGroupInput), 174, yg + h999 + inputStrip, W - 425, 24);
    place(control(kGroupSend), W - 252, yg + h999 + inputStrip + 1, 60, 22);
  }
  short strip = stripHeight(kLobbyPaneFrame), h1104 = labelHeight(kLobbyPaneLabel);
  placeLabel(label(kLobbyPaneLabel), 174, y0 + 1);
  placeFrame(frame(kLobbyPaneFrame), 174, y0 + h1104, width, strip);
  // The strip is added to the top and taken off the height, so the pane's bottom edge does not
  // depend on it.
  place(control(kLobbyPane), 174, y0 + h1104 + strip, width, (H - 117 - y0) - strip);
  short inputStrip = stripHeight(kLobbyInputFrame), h1100 = labelHeight(kLobbyLabel);
  placeLabel(label(kLobbyLabel), 174, H - 91);
  placeFrame(frame(kLobbyInputFrame), 174, H - 92 + h1100, width, inputStrip + 24);
  place(control(kLobbyInput), 174, H - 92 + h1100 + inputStrip, W - 425, 24);
  place(control(kLobbySend), W - 252, H - 92 + h1100 + inputStrip + 1, 60, 22);
}

void lobbyControls::layoutLists(short H) {
  // About a third of the free height goes to the groups and the rest to the players. With H = 600
  // and both labels 20 high, budget is 400, G is 398 / 3 = 132 and P is 266.
  int budget = H - 160 - labelHeight(kGroupsLabel) - labelHeight(kPlayersLabel);
  int G = std::max(0, (budget - 2) / 3), P = std::max(0, (budget - 2) - G);
  short groupsStrip = stripHeight(kGroupsFrame), playersStrip = stripHeight(kPlayersFrame);
  placeLabel(label(kGroupsLabel), 12, 46);
  int frameTop = 45 + labelHeight(kGroupsLabel);
  placeFrame(frame(kGroupsFrame), 12, frameTop, 150, G + 1);
  int listTop = frameTop + groupsStrip - 4, listHeight = G - groupsStrip + 4;
  place(control(kGroups), 13, listTop, 148, listHeight);
  // On a short display listHeight can be negative while place() sets the list's height to 0. The
  // same floor is needed here, or the buttons would climb over the list.
  int y = listTop + std::max(0, listHeight) + 2;
  for (unsigned long id : {kCreateGroup, kJoinGroup, kLeaveGroup, kGroupMembers}) {
    place(control(id), 20, y, 150, 17);
    y += 19;
  }
  placeLabel(label(kPlayersLabel), 12, y - 2 + 1);
  int playersTop = y - 2 + 1 + labelHeight(kPlayersLabel);
  placeFrame(frame(kPlayersFrame), 12, playersTop, 150, P + 1);
  place(control(kPlayers), 13, playersTop + playersStrip - 4, 148, P - playersStrip + 4);
}

void lobbyControls::layoutMenuRow(short H) {
  int x = 0;
  place(control(kGameMenu), x, H - 23, 60, 22);
  x = 61;
  // Offline there is no Player button and the rest closes up: Options is at 125 and Help at 196
  // online, at 61 and 132 offline.
  if (qSh::qCtl* player = control(kPlayerMenu)) {
    place(player, x, H - 23, 63, 22);
    x += 64;
  }
  place(control(kOptionsMenu), x, H - 23, 70, 22);
  place(control(kHelpMenu), x + 71, H - 23, 48, 22);
}

// ------------------------------------------------------------ game list

lobbyGame const* lobbyControls::recordOf(int n) const {
  // Leads from a list position to the owner's record. Null means the position is out of range or
  // the table is now shorter than the stored index. The pointer is good only while the table is
  // unchanged.
  if (n < 0 || n >= entryCount()) return nullptr;
  std::vector<lobbyGame> const& games = owner_.games();
  int record = entries_[n].record;
  return record < int(games.size()) ? &games[record] : nullptr;
}

// Entries come in three kinds: hidden records are group headers, labelled ones that are not hidden
// are members, and the rest stand alone at top level. An entry whose record is gone is neither
// header nor member and so counts as top level.
bool lobbyControls::isMember(int n) const {
  lobbyGame const* game = recordOf(n);
  return game && !game->hidden && !game->label.empty();
}

bool lobbyControls::isHeader(int n) const {
  lobbyGame const* game = recordOf(n);
  return game && game->hidden;
}

bool lobbyControls::isPoppedHeader(int n) const {
  return isHeader(n) && firstChars(recordOf(n)->title) == poppedGroup_;
}

void lobbyControls::showEntry(int n, bool shown) {
  gameEntry& entry = entries_[n];
  if (entry.button) entry.button->setVisible(shown);
  if (entry.divider) entry.divider->setVisible(shown);
}

// Members hold no link to their group; they belong to the nearest non-member before them. With a
// header at 3 and members at 4 to 6, position 5 gives 3 if that header is popped and -1 otherwise.
// The header itself gives -1.
int lobbyControls::poppedGroupOf(int n) const {
  if (!isMember(n)) return -1;
  for (int h = n - 1; h >= 0; --h)
    if (!isMember(h)) return isPoppedHeader(h) ? h : -1;
  return -1;
}

// Members of a closed group are not shown, so a page cannot begin with one.
bool lobbyControls::canStartPage(int n) const { return !isMember(n) || poppedGroupOf(n) >= 0; }

// Fills columns from first_ onwards and returns the position after the last entry placed. An entry
// is positioned first and tested for fit afterwards; one that does not fit is replayed in the next
// column or, on a full page, hidden again at the end. With dry set the same walk only computes:
// nothing is moved, shown or created, and end_ keeps its value.
int lobbyControls::layoutGameList(qSh::qRect<short> const& area, bool dry) {
  qSh::qCtl* previous = control(kPageUp);
  qSh::qCtl* next = control(kPageDown);
  short dividerHeight = dividerPicture_ ? dividerPicture_->getSize().height() : 0;
  int x = area.left(), y = area.top(), height = area.height();
  int columns = std::max(1, area.width() / kColumnWidth), column = 1;
  int offset = 0, lastTop = -1, loopEnd = entryCount(), end = first_;
  bool popped = false, firstMemberSeen = false;
  // A page that starts inside the popped group goes on with that group.
  if (int header = poppedGroupOf(first_); header >= 0) {
    // The header is treated as already placed, so its divider can close the group on this page,
    // and the pull-up meant for the first member under a visible header is skipped.
    lastTop = header;
    popped = firstMemberSeen = true;
  }
  int columnFirst = -1;     // the first entry placed in the current column
  int closedGroup = -1;     // a header before the page whose divider closes its group here
  bool groupGoesOn = false;  // the page ends inside the popped group
  std::optional<int> xoff;
  // A divider belongs to its header's entry, which may lie before the page. closedGroup remembers
  // that case for the hiding loop below.
  auto showDivider = [&](int n, int dy) {
    if (!dry && entries_[n].divider) {
      entries_[n].divider->setPosition({coord(x + *xoff + 3), coord(y + offset + dy)});
      entries_[n].divider->setVisible(true);
      if (n < first_) closedGroup = n;
    }
  };
  for (int i = first_; i < loopEnd; ++i) {
    gameEntry& entry = entries_[i];
    if (i == first_ && !dry && previous) {
      previous->setVisible(i > 0);
      if (i > 0) previous->setPosition({coord(x + 2), coord(y - 4)});
    }
    // Leaves room for the page-up button. A dry pass must do the same, or it would measure a
    // longer page than the real one.
    if (i == first_ && i > 0) offset += 11;
    qSh::qSize<short> buttonSize = entry.button->getSize();
    if (!xoff) xoff = (kColumnWidth - buttonSize.width()) / 2;
    int indent = 0;
    if (isMember(i)) {
      // Members of a closed group take no room and do not advance end.
      if (!popped) {
        if (!dry) entry.button->setVisible(false);
        continue;
      }
      indent = 7;
      if (!firstMemberSeen) {
        // The first member tucks 18 pixels up under its header; the flag keeps this from being
        // repeated for the members after it.
        offset -= 18;
        firstMemberSeen = true;
      }
    } else {
      // A top-level entry closes whatever came before it. An open group gets its divider under the
      // last member, with room for its height; a closed header's divider is laid 24 pixels back,
      // over space already used, and costs only 2.
      if (popped) {
        showDivider(lastTop, 0);
        offset += dividerHeight + 2;
        popped = false;
      } else if (lastTop >= 0 && (entries_[lastTop].divider || (dry && isHeader(lastTop)))) {
        // A dry pass may meet headers whose divider has not been made yet, as that happens below
        // in a real pass. Being a header is enough there, so the 2 pixels are still counted.
        showDivider(lastTop, -24);
        offset += 2;
      }
      if (isHeader(i)) {
        if (!dry && !entry.divider && !directStart_ && dividerPicture_) {
          entry.divider = new qSh::qSprite(kDividerBase + i, dividerPicture_);
          entry.divider->setPriority(short(2000 + std::min(i, 20000)));
          entry.divider->setParent(qSh::qApp::display);
        }
        if (isPoppedHeader(i)) popped = true;
      }
      lastTop = i;
    }
    if (!dry) {
      entry.button->setPosition({coord(x + indent + *xoff), coord(y + offset)});
      entry.button->setVisible(true);
    }
    if (columnFirst < 0) columnFirst = i;
    end = i + 1;
    // Extra room is asked for: 8 while a group is open and 13 in the last column. With a button 40
    // high, an open group, the last column and an area height of 504, need is 61 and the entry
    // fits while offset is below 453.
    int need = buttonSize.height() + (popped ? 8 : 0) + (column == columns ? 13 : 0);
    // The first entry of a column stays whatever its height, so that every
    // page shows something.
    if (offset + need < height + 10 || i == columnFirst) {
      offset += buttonSize.height();
      continue;
    }
    // A popped group whose header stands lower in this column moves, from
    // its header, to the next column or page; one whose header heads this
    // column (or an earlier one) has no more room to win there and goes on
    // from the entry that did not fit.
    bool continues = popped && lastTop <= columnFirst;
    if (column < columns) {
      x += kColumnWidth;
      offset = 0;
      ++column;
      columnFirst = -1;
      // A group that goes on starts the new column as if already inside it, with no header and no
      // pull-up. Otherwise both flags are cleared, because the replayed entry sets them again
      // where needed.
      popped = firstMemberSeen = continues;
      // One less than the target, since the loop's own increment follows. Outside an open group
      // lastTop is the entry that did not fit, so that entry is simply replayed.
      i = (continues ? i : lastTop) - 1;
    } else {
      if (!dry && next) {
        next->setPosition({coord(x + 2), coord(y + height - 1)});
        next->setVisible(true);
      }
      // Lowering loopEnd ends the loop. With an open group's header at 9 and entry 12 not fitting,
      // the page ends at 9 if the group moves whole and at 12 if it goes on.
      end = loopEnd = popped && !continues ? lastTop : i;
      groupGoesOn = continues;
      popped = false;
    }
  }
  if (dry) return end;
  // No further entry will close the last group, so it is done here. A group that goes on to
  // another page has its divider hidden instead.
  if (popped) showDivider(lastTop, 0);
  else if (groupGoesOn && entries_[lastTop].divider) entries_[lastTop].divider->setVisible(false);
  else if (lastTop >= 0 && entries_[lastTop].divider) showDivider(lastTop, -24);
  // Tests loopEnd and not end: closed members at the tail of the list leave end short although
  // nothing more is to be shown.
  if (loopEnd == entryCount() && next) next->setVisible(false);
  // This loop runs after the dividers have been placed, so the one that closes a group begun on an
  // earlier page has to be made visible again.
  for (int n = 0; n < first_; ++n) {
    showEntry(n, false);
    if (n == closedGroup) entries_[n].divider->setVisible(true);
  }
  // Also hides entries that were placed above and then found not to fit.
  for (int n = loopEnd; n < entryCount(); ++n) showEntry(n, false);
  end_ = end;
  return end;
}

// Borrows first_ for one dry pass and puts it back, so a start can be tried without changing the
// display.
int lobbyControls::measureFrom(int first) {
  int kept = first_;
  first_ = first;
  int end = layoutGameList(gameListArea(), true);
  first_ = kept;
  return end;
}

// Each page move lays the list out once: the new first entry is found by
// measuring, not by laying out every candidate. A page starts at a
// top-level entry, or inside the popped group where a page before could
// not hold all of it.
void lobbyControls::pageDown() {
  if (end_ >= entryCount()) return;
  // Starting at least one past first_ guarantees progress. If end_ is 12, entries 12 and 13 are
  // closed members and 14 is a header, the new page starts at 14.
  for (int n = std::max(first_ + 1, end_); n < entryCount(); ++n)
    if (canStartPage(n)) {
      first_ = n;
      break;
    }
  layout();
}

void lobbyControls::pageUp() {
  int f = first_;
  int chosen = f;
  for (int n = f - 1; n >= 0; --n) {
    if (!canStartPage(n)) continue;
    chosen = n;
    if (measureFrom(n) < f) break;
  }
  if (chosen == f) return;
  first_ = chosen;
  layout();
}

// Does nothing if the entry is out of range or already on the page. Going up, it takes the nearest
// possible start at or before the entry; going down, it tries one start after another until the
// measured page ends beyond the entry.
void lobbyControls::scrollToEntry(int a) {
  if (a < 0 || a >= entryCount()) return;
  int chosen = first_;
  if (a < first_) {
    for (int n = first_ - 1; n >= 0 && a < chosen; --n)
      if (canStartPage(n)) chosen = n;
  } else if (a >= end_) {
    for (int n = first_ + 1; n < entryCount() && measureFrom(chosen) <= a; ++n)
      if (canStartPage(n)) chosen = n;
  }
  if (chosen == first_) return;
  first_ = chosen;
  layout();
}

// With a button it appends one entry and does not lay out; with null it chooses the open group and
// lays out the list. It owns the button from here on, and deletes it when a limit refuses the
// entry.
void lobbyControls::addGameButton(qSh::qPushButton* button, int gameIndex, std::string const& label) {
  if (button) {
    // A game whose button could not be made has no entry: the button's id
    // names the record the entry belongs to.
    unsigned long record = button->getId() - kGameButtonBase;
    // The record is unsigned, so an id below kGameButtonBase wraps to a huge value and is refused
    // by the same test.
    if (entries_.size() < kMaxGameEntries && record < kMaxGameEntries)
      entries_.push_back({button, nullptr, gameIndex, int(record), label});
    else delete button;
    return;
  }
  // The remembered group is looked for first. If no header matches, the first header whose label
  // starts with a byte from 1 to 127 is opened instead; an empty label counts as 0 and is passed
  // over.
  int target = -1;
  for (int n = 0; n < entryCount() && target < 0; ++n)
    if (isPoppedHeader(n)) target = n;
  for (int n = 0; n < entryCount() && target < 0; ++n) {
    if (!isHeader(n)) continue;
    std::string const& headerLabel = recordOf(n)->label;
    auto first = static_cast<unsigned char>(headerLabel.empty() ? 0 : headerLabel[0]);
    if (first >= 1 && first <= 127) {
      target = n;
      poppedGroup_ = firstChars(recordOf(n)->title);
    }
  }
  // The layout comes first because scrollToEntry depends on the end_ it sets.
  layout();
  if (target >= 0) scrollToEntry(target);
}

void lobbyControls::clickGameButton(int record) {
  auto clicked = std::find_if(entries_.begin(), entries_.end(),
                              [record](gameEntry const& entry) { return entry.record == record; });
  // Positions and records can differ, hence the search by record. If nothing matches, n equals
  // entryCount() and recordOf returns null, so the end iterator is not dereferenced.
  int n = int(clicked - entries_.begin());
  if (!recordOf(n)) return;
  // The owner gets the first say. Only when it does not take the game does a click on a header
  // open that group, which closes the one open before.
  if (owner_.goToGame(uint32_t(clicked->gameIndex), clicked->label)) {
    forgetReservation(owner_.userName(), true);
    return;
  }
  if (!isHeader(n)) return;
  poppedGroup_ = firstChars(recordOf(n)->title);
  // A page that began inside the group just closed begins at its header.
  while (first_ > 0 && !canStartPage(first_)) --first_;
  layout();
  scrollToEntry(n);
}

// ------------------------------------------------------------ state

void lobbyControls::setControlsEnabled(bool enabled, int groupState, bool leader) {
  // The Game menu button appears in none of the lists here, so this method leaves it as it is.
  for (unsigned long id : {kLobbyInput, kLobbySend, kOptionsMenu, kHelpMenu, kLobbyPane, kGroupPane, kPlayers, kGroups})
    if (qSh::qCtl* c = control(id)) c->setEnabled(enabled);
  if (qSh::qCtl* player = control(kPlayerMenu)) player->setEnabled(enabled);
  if (enabled) {
    if (qSh::qCtl* input = control(kLobbyInput)) input->grabFocus();
    // Which group buttons may be used depends on the state, so enabling leaves them to
    // setGroupState, while disabling can switch them off outright.
    setGroupState(groupState, leader);
    return;
  }
  for (unsigned long id : {kGroupSend, kCreateGroup, kJoinGroup, kLeaveGroup, kGroupMembers})
    if (qSh::qCtl* c = control(id)) c->setEnabled(false);
}

void lobbyControls::enableMenuButtons(bool enabled) {
  if (qSh::qCtl* player = control(kPlayerMenu)) player->setEnabled(enabled);
  if (qSh::qCtl* options = control(kOptionsMenu)) options->setEnabled(enabled);
}

void lobbyControls::setGroupState(int groupState, bool leader) {
  static constexpr unsigned long kGroupParts[] = {kGroupInput,     kGroupInputFrame, kGroupPane,      kGroupPaneFrame,
                                                  kGroupSend,      kGroupPaneLabel,  kGroupInputLabel};
  // State 1 is the one that shows the group view. Old text is cleared on entry, and groupView_ is
  // set before layout() because layoutChat splits the height by it.
  if (chat_ && groupState == 1 && !groupView_) {
    if (groupQueue_) groupQueue_->resetText();
    for (unsigned long id : kGroupParts)
      if (qSh::qLayer* part = layer(id)) part->setVisible(true);
    groupView_ = true;
    layout();
  } else if (groupState != 1 && groupView_) {
    for (unsigned long id : kGroupParts)
      if (qSh::qLayer* part = layer(id)) part->setVisible(false);
    groupView_ = false;
    // With the group line hidden, typed characters have to go back to the lobby line.
    groupLineActive_ = false;
    layout();
  }
  bool mayPick = (leader || groupState == 0) && !locked_;
  for (gameEntry& entry : entries_) entry.button->setEnabled(mayPick);
  auto* groups = dynamic_cast<qSh::qList*>(control(kGroups));
  bool groupSelected = groups && groups->getSelectedPos() >= 0;
  auto enable = [&](unsigned long id, bool on) {
    if (qSh::qCtl* c = control(id)) c->setEnabled(on);
  };
  // In state 2, which a join request sets, Create, Join and Leave are all off: the first two need
  // state 0 and Leave needs state 1.
  enable(kCreateGroup, groupState == 0 && !locked_);
  enable(kGroupSend, groupState != 0);
  enable(kLeaveGroup, groupState == 1 && !locked_);
  enable(kJoinGroup, groupState == 0 && !locked_ && groupSelected);
  enable(kGroupMembers, (groupSelected || groupState != 0) && !locked_);
  update();
}

void lobbyControls::setLocked(bool locked) {
  // Set first, since setGroupState reads it. The two lists are switched separately because
  // setGroupState does not change whether they are enabled.
  locked_ = locked;
  setGroupState(owner_.groupState(), owner_.leader());
  for (unsigned long id : {kPlayers, kGroups})
    if (qSh::qCtl* list = control(id)) list->setEnabled(!locked);
}

void lobbyControls::hideForGame() {
  if (hiddenForGame_) return;
  // Set before layout(), which would otherwise show the menu buttons and the list again.
  hiddenForGame_ = true;
  for (int n = 0; n < entryCount(); ++n) showEntry(n, false);
  for (unsigned long id : {kGameAreaLabel, kGameAreaFrame, kGameMenu, kPlayerMenu, kOptionsMenu, kHelpMenu})
    if (qSh::qLayer* part = layer(id)) part->setVisible(false);
  layout();
}

void lobbyControls::clearLobbyContents() {
  if (!entries_.empty() && lobbyQueue_) {
    lobbyQueue_->resetText();
    for (unsigned long id : {kPlayers, kGroups})
      if (auto* list = dynamic_cast<qSh::qList*>(control(id)))
        while (list->numItems() > 0) list->removeItem(0);
  }
  for (gameEntry& entry : entries_) {
    delete entry.button;
    delete entry.divider;
  }
  entries_.clear();
  // Both are positions in entries_ and mean nothing once it is empty. The page buttons are hidden
  // by hand because layoutGameList touches the page-up button only when it has an entry to place.
  first_ = end_ = 0;
  for (unsigned long id : {kPageUp, kPageDown})
    if (qSh::qCtl* c = control(id)) c->setVisible(false);
}

void lobbyControls::addHelpTopic(std::string const& name, std::string const& file) {
  // The first file given for a name stays; names are compared without regard to case. A topic's
  // position in this list also makes its menu item number.
  for (auto const& topic : helpTopics_)
    if (strcasecmp(topic.first.c_str(), name.c_str()) == 0) return;
  helpTopics_.emplace_back(name, file);
}

void lobbyControls::addLobbyChatLine(std::string const& sender, std::string const& text, bool red, bool green) {
  if (!lobbyQueue_) return;
  lobbyQueue_->postLine(sender, text, red ? 0xFF0000u : green ? 0x8000u : 0u);
  update();
}

void lobbyControls::addGroupChatLine(std::string const& sender, std::string const& text) {
  if (!groupQueue_) return;
  groupQueue_->postLine(sender, text, 0);
  update();
}

namespace {

void addItem(qSh::qCtl* control, std::string const& name, unsigned long itemId) {
  auto* list = dynamic_cast<qSh::qList*>(control);
  if (!list || list->itemPosition(name.c_str(), -1, false, true) >= 0) return;
  list->insert(itemId, name.c_str(), nullptr, -1);
}

bool removeItem(qSh::qCtl* control, std::string const& name) {
  auto* list = dynamic_cast<qSh::qList*>(control);
  if (!list) return false;
  int at = list->itemPosition(name.c_str(), -1, false, true);
  // A row may carry a space before the name, so a second search tries that form. copyPlayerName
  // strips the same space.
  if (at < 0) at = list->itemPosition((" " + name).c_str(), -1, false, true);
  if (at < 0) return false;
  list->removeItem(at);
  return true;
}

}  // namespace

void lobbyControls::addPlayer(std::string const& name, unsigned long itemId) {
  addItem(control(kPlayers), name, itemId);
  update();
}

void lobbyControls::removePlayer(std::string const& name) {
  if (removeItem(control(kPlayers), name)) setGroupState(owner_.groupState(), owner_.leader());
  update();
}

void lobbyControls::addGroup(std::string const& name, unsigned long itemId) {
  addItem(control(kGroups), name, itemId);
  update();
}

void lobbyControls::removeGroup(std::string const& name) {
  removeItem(control(kGroups), name);
  update();
}

// ------------------------------------------------------------ player actions

void lobbyControls::sendLobbyChat(std::string const& text) {
  // Empty lines stop here, so neither the Send button nor Enter needs a check of its own.
  if (text.empty()) return;
  LobbyChat chat{0, owner_.userName().c_str(), text.c_str()};
  owner_.sendToLobby(msgid::LobbyChat, &chat);
}

void lobbyControls::sendGroupChat(std::string const& text) {
  if (text.empty()) return;
  LobbyGroupChat chat{0, owner_.userName().c_str(), text.c_str()};
  owner_.sendToLobby(msgid::LobbyGroupChat, &chat);
}

void lobbyControls::sendGroupMessage(int id, std::string const& groupName) {
  // 1007, 1008 and 1009 carry the one text.
  LobbyJoinGroup group{groupName.c_str()};
  owner_.sendToLobby(id, &group);
}

std::string lobbyControls::selectedGroup() const {
  // An empty string stands for no list, no selection and no text alike; callers test for it before
  // sending.
  auto* groups = dynamic_cast<qSh::qList*>(control(kGroups));
  if (!groups || groups->getSelectedPos() < 0) return {};
  char const* text = groups->getItemText(groups->getSelected());
  return text ? text : "";
}

qSh::qEditCtl* lobbyControls::activeInput() const {
  // The lobby line is used unless the group view is open and its line was the last one active.
  // Without chat neither control exists and the result is null.
  return dynamic_cast<qSh::qEditCtl*>(control(groupView_ && groupLineActive_ ? kGroupInput : kLobbyInput));
}

// Only a line sent with Enter goes into the line's history for Up and
// Down: the keys recall what was sent from the keyboard.
void lobbyControls::sendFromInput(qSh::qEditCtl* input, bool group, bool record) {
  if (!input) return;
  std::string text = input->getText() ? input->getText() : "";
  if (record) (group ? groupHistory_ : lobbyHistory_).add(text);
  if (group) sendGroupChat(text);
  else sendLobbyChat(text);
  input->setText("");
}

bool lobbyControls::onMouseEvent(qSh::qMouseEvent const& event) {
  // Dividers are sprites and not controls, so clicks on them are caught here and matched by layer.
  if (event.getType() != qSh::qMouseEvent::leftUp || !event.getLayer()) return false;
  for (int n = 0; n < entryCount(); ++n)
    if (entries_[n].divider && entries_[n].divider == event.getLayer()) {
      owner_.noteUserActivity();
      owner_.requestGameName(entries_[n].record);
      return true;
    }
  return false;
}

bool lobbyControls::onCtlEvent(qSh::qCtlEvent const& event) {
  unsigned long id = event.getCtl();
  int kind = event.getEvent();
  if (id == 32001) return false;
  // Game buttons live in entries_ and not in controls_, so they must be handled before the test
  // for our own controls. Subtracting the base from the id gives the record.
  if (id >= kGameButtonBase && id < kGameButtonBase + kMaxGameEntries) {
    owner_.noteUserActivity();
    if (kind == 2) clickGameButton(int(id - kGameButtonBase));
    return true;
  }
  bool ours = control(id) != nullptr || (menu_ && menu_->getId() == id);
  // From here on the event counts as handled, even if its kind has no effect below.
  if (!ours) return false;
  owner_.noteUserActivity();
  switch (id) {
    case kLobbyInput:
      if (kind == 3) groupLineActive_ = false;
      break;
    case kGroupInput:
      if (kind == 3) groupLineActive_ = true;
      break;
    case kLobbySend:
      if (kind == 2 && owner_.connected())
        sendFromInput(dynamic_cast<qSh::qEditCtl*>(control(kLobbyInput)), false, false);
      break;
    case kGroupSend:
      if (kind == 2 && owner_.connected())
        sendFromInput(dynamic_cast<qSh::qEditCtl*>(control(kGroupInput)), true, false);
      break;
    case kPlayers:
      if (kind == 5) copyPlayerName();
      // Kind 5 passes through without effect, as the shared code looks only at 2 and 3. Those
      // refresh the buttons that depend on the selected group.
      [[fallthrough]];
    case kGroups:
      if (kind == 2 || kind == 3) setGroupState(owner_.groupState(), owner_.leader());
      break;
    case kCreateGroup:
      if (kind == 2) owner_.showCreateGroup();
      break;
    case kJoinGroup:
      if (kind == 2 && owner_.groupState() == 0) {
        std::string group = selectedGroup();
        if (!group.empty()) {
          // Only state 0 gets this far, so once the owner reports 2 another press sends no second
          // request.
          owner_.setGroupState(2);
          sendGroupMessage(msgid::LobbyJoinGroup, group);
        }
      }
      break;
    case kLeaveGroup:
      if (kind == 2 && owner_.groupState() != 0) sendGroupMessage(msgid::LobbyLeaveGroup, "");
      break;
    case kGroupMembers:
      if (kind == 2) {
        std::string group = selectedGroup();
        if (group.empty() && owner_.groupState() != 0) group = owner_.groupName();
        if (!group.empty()) sendGroupMessage(msgid::LobbyListGroup, group);
      }
      break;
    case kGameMenu:
    case kPlayerMenu:
    case kOptionsMenu:
    case kHelpMenu:
      if (kind == 2) openMenuFor(id);
      break;
    case kPageUp:
      if (kind == 2) pageUp();
      break;
    case kPageDown:
      if (kind == 2) pageDown();
      break;
    default:
      // The popup is not deleted from within its own event; the next openMenuFor or the destructor
      // does that.
      if (menu_ && menu_->getId() == id && kind == 2) menuCommand(int(menu_->getSelected()));
      break;
  }
  return true;
}

void lobbyControls::copyPlayerName() {
  auto* players = dynamic_cast<qSh::qList*>(control(kPlayers));
  char const* text = players ? players->getItemText(players->getClicked()) : nullptr;
  if (!text) return;
  std::string name = text[0] == ' ' ? text + 1 : text;
  qSh::qApp::sys->setClipboard(name);
}

bool lobbyControls::onKbdEvent(qSh::qKbdEvent const& event) {
  owner_.noteUserActivity();
  qSh::qEditCtl* input = activeInput();
  bool group = groupView_ && groupLineActive_;
  // Printable characters go to the active input line. The selection is moved to the end first, so
  // that they are appended and not inserted at an older caret position.
  if (input && event.getCharCount() > 0) {
    auto first = static_cast<unsigned char>(event.getChar(0));
    if (first >= 32 && first <= 127) {
      std::string before = input->getText() ? input->getText() : "";
      int end = int(before.size());
      input->setSelect(end, 0);
      input->handleKbd(event);
      std::string after = input->getText() ? input->getText() : "";
      // If the line did not accept the character, the focus stays where it was.
      if (after.size() > before.size()) {
        input->grabFocus();
        input->setSelect(int(after.size()), 0);
      }
      return true;
    }
  }
  int qualifiers = event.getKbdState();
  qSh::qKbdEvent::qVirtkey key = event.getKey();
  if (event.isKeyDown()) {
    // Control may be let go before the Q: what counts is whether it was
    // held when Q went down.
    if (key == kQ) quitArmed_ = (qualifiers & qSh::qEvent::kqControl) != 0;
    return false;
  }
  // Either is enough: Control was held when Q went down, or it is still held as Q comes up.
  // Commands run on key up; key down only records the Q state.
  if (key == kQ && (quitArmed_ || (qualifiers & qSh::qEvent::kqControl))) {
    quitArmed_ = false;
    owner_.quit();
    return true;
  }
  if (qualifiers == 0) {
    // The function keys lie beyond the named keys of the enumeration.
    switch (int(key)) {
      case qSh::qKbdEvent::vkReturn:
        sendFromInput(input, group, true);
        return true;
      case qSh::qKbdEvent::vkUp:
      case qSh::qKbdEvent::vkDown:
        if (input) {
          // The two input lines have separate histories. Down steps forward and Up steps back, and
          // an empty history leaves the text as it is.
          if (std::optional<std::string> line =
                  (group ? groupHistory_ : lobbyHistory_).recall(key == qSh::qKbdEvent::vkDown)) {
            input->setText(line->c_str());
            input->setSelect(int(line->size()), 0);
          }
        }
        return true;
      case kF4:
        owner_.requestGameName(-1);
        return true;
      case kF9:
        cipherTimingTest();
        return true;
      default:
        return false;
    }
  }
  return false;
}

// F9: how long the confirmation cipher takes, for whoever watches with a
// debugger; nothing is shown or kept.
void lobbyControls::cipherTimingTest() {
  std::string buffer = "The quick brown fox jumped over the lazy dogs.";
  auto pass = [&buffer] {
    // The terminating zero is coded as well, 47 bytes for 46 characters in the first pass, and the
    // last decoded byte is dropped again before the next one.
    std::vector<uint8_t> coded =
        encryptWithTestKey(reinterpret_cast<uint8_t const*>(buffer.c_str()), buffer.size() + 1);
    std::vector<uint8_t> plain = decryptServerField(coded.data(), coded.size(), kDefaultTestKey);
    buffer.assign(reinterpret_cast<char const*>(plain.data()), plain.empty() ? 0 : plain.size() - 1);
  };
  // One pass runs before the clock starts, so a one-time cost stays out of the thousand that are
  // timed.
  pass();
  uint32_t started = qSh::qTimer::getCurTime();
  for (int n = 0; n < 1000; ++n) pass();
  (void)qSh::qTimer::deltaCurTime(started);
}

// ------------------------------------------------------------ menus

namespace {

enum menuEntry : int { kGameMenuEntry = 51, kHelpMenuEntry = 52, kOptionsMenuEntry = 53, kPlayerMenuEntry = 54 };
enum menuItem : int {
  kChangePlayer = 11, kDisplaySize = 12, kFindUser = 13, kAllStats = 14, kMyStats = 15, kPlayerStats = 16,
  kGoToUser = 17, kAbout = 18, kLobbyHelp = 19, kPlayerList = 20, kQuit = 21, kChatPrefs = 22,
};
// Topic n gets item number 19000 + n, well above the fixed items, which end at 22.
constexpr int kHelpTopicItems = 19000;

}  // namespace

void lobbyControls::openMenuFor(unsigned long buttonId) {
  // The pointer is cleared as well as deleted: the early returns below would otherwise leave it
  // dangling for onCtlEvent and the destructor.
  delete menu_;
  menu_ = nullptr;
  int entry = buttonId == kGameMenu     ? kGameMenuEntry
              : buttonId == kHelpMenu   ? kHelpMenuEntry
              : buttonId == kOptionsMenu ? kOptionsMenuEntry
                                         : kPlayerMenuEntry;
  std::unique_ptr<qSh::qSuitCase> archive = lobbyDialogSuitcase();
  if (!archive) return;
  // If the popup cannot be built, menu_ stays null and the click opens nothing.
  try {
    menu_ = new qSh::qPopup(*archive, entry, qSh::qApp::display);
  } catch (qSh::qError const&) {
    return;
  }
  bool restricted = !chat_;
  if (entry == kGameMenuEntry) {
    int at = menu_->itemPosition(kChangePlayer, 0);
    if (at >= 0)
      menu_->setItemText(kChangePlayer, online_ ? "Change player or go offline..." : "Change player or go online...");
  } else if (entry == kPlayerMenuEntry && restricted) {
    for (int item : {kPlayerList, kGoToUser, kFindUser, kAllStats}) menu_->enableItem(item, false);
  } else if (entry == kOptionsMenuEntry && restricted) {
    menu_->enableItem(kChatPrefs, false);
  } else if (entry == kHelpMenuEntry) {
    for (std::size_t n = 0; n < helpTopics_.size(); ++n)
      menu_->insert(kHelpTopicItems + n, helpTopics_[n].first.c_str(), nullptr, 0);
  }
  qSh::qCtl* button = control(buttonId);
  qSh::qPoint<short> at = button ? button->getPosition() : qSh::qPoint<short>(0, 0);
  menu_->showMenu(33, at);
  update();
}

void lobbyControls::menuCommand(int item) {
  // The upper bound follows the current number of topics: with three, 19000 to 19002 are accepted,
  // and 19003 reaches the switch, which ignores it.
  if (item >= kHelpTopicItems && item < kHelpTopicItems + int(helpTopics_.size())) {
    owner_.showLobbyHelp(helpTopics_[item - kHelpTopicItems].second, 0);
    return;
  }
  switch (item) {
    case kChangePlayer: owner_.changePlayer(); break;
    case kQuit: owner_.quit(); break;
    case kLobbyHelp: owner_.showLobbyHelp("", 0); break;
    case kAbout: owner_.showAboutBox(); break;
    case kDisplaySize: owner_.showDisplaySettings(); break;
    case kChatPrefs: owner_.showChatPrefs(); break;
    case kPlayerList: owner_.requestGameName(-1); break;
    case kGoToUser: owner_.showFindPlayer(true); break;
    case kFindUser: owner_.showFindPlayer(false); break;
    // The two calls that pass poppedGroup_ use the open group's title, cut to 127 characters; they
    // differ in giving the user's own name or an empty one.
    case kMyStats: owner_.showStats(poppedGroup_, owner_.userName()); break;
    case kAllStats: owner_.showStats("Overall", owner_.userName()); break;
    case kPlayerStats: owner_.showStats(poppedGroup_, ""); break;
    default: break;
  }
}

}  // namespace lobbyClientNS
