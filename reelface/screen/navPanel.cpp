/*
 * Builds and runs the slide-out panel, the map buttons and the menu header. The panel's layer
 * receives the mouse, opens or closes the drawer and hands each event to its buttons, which share
 * the pressed and hovered indexes, pin and sound state in NavPanel; a completed click changes that
 * state where needed and then posts an application event. Map buttons handle the mouse themselves
 * and can repeat while held. Both rely on mouse capture to notice the pointer leaving, and the
 * layer must be constructed before anything is placed by the panel's widths.
 */
#include "navPanel.h"

#include <cstdint>

#include "numSprite.h"
#include "screenBuild.h"
#include "slotSprite.h"
#include "qApp.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "screenClient.h"

namespace reelfaceNS {

namespace {

constexpr int kPanelArchive = 75, kMapArchive = 78, kHeaderArchive = 67, kHeaderPicture = 8;
// After the drawer's own pictures and the bankroll's glyphs.
constexpr int kBackdropPicture = 85;
constexpr unsigned long kHeaderId = 301;
// The machine's own sprites that go with the header.
constexpr int16_t kHeaderCompanions[] = {302, 146, 143, 193, 194};
// Buttons 0 and 1 share one place, as do 7 and 8; showContents shows just one of each pair in the
// open drawer.
constexpr short kButtonX[13] = {6, 6, 130, 5, 5, 5, 5, 5, 5, 5, 6, 6, 76};
constexpr short kButtonY[13] = {0, 0, 1, 50, 82, 114, 146, 178, 178, 210, 242, 274, 274};
constexpr short kMapY[6] = {21, 48, 73, 82, 109, 120};
constexpr short kPieceY[8] = {50, 82, 114, 146, 178, 210, 242, 274};
constexpr int kEnabledPieces[8] = {11, 12, 13, 14, 15, 17, 18, 19};
constexpr int kDisabledPieces[8] = {2, 3, 4, 5, 15, 8, 18, 10};
// The buttons that the client enables and disables together.
constexpr bool kSwitchable[13] = {false, false, true, true, true, true, true, false, false, true, false, true, true};

// The caller owns the reference returned and must release it; a null result has to be expected.
qSh::qBitmap* panelPicture(int archive, int index) { return loadScreenPicture(archive, index, 0, false); }

// The number itself travels in the pointer argument, so the receiver must convert it back and
// never dereference it.
void post(unsigned long type, int value) {
  qSh::qEvent::postEvent(new qSh::qAppEvent(type, reinterpret_cast<void*>(static_cast<intptr_t>(value))));
}

// The closed tab: picture 0 with its pieces drawn on.
qSh::qBitmap* closedTab(int const* pieces) {
  qSh::qBitmap* base = panelPicture(kPanelArchive, 0);
  if (!base) return nullptr;
  // The pieces go onto a new bitmap made from the base, not onto the loaded picture. A missing
  // piece just leaves its place as the base shows it.
  qSh::qBitmap* tab = qSh::qBitmap::create(*base, true);
  base->release();
  if (!tab) return nullptr;
  for (int i = 0; i < 8; ++i)
    if (qSh::qBitmap* piece = panelPicture(kPanelArchive, pieces[i])) {
      tab->copyFrom(*piece, {0, 0}, {5, kPieceY[i]}, piece->getSize());
      piece->release();
    }
  return tab;
}

}  // namespace

// ---------------------------------------------------------------------------

NavButton::NavButton(NavPanel& panel, int index) : qSprite(static_cast<unsigned long>(704 + index), nullptr), index_(index), panel_(panel) {
  // One run of 13 pictures per state, in the order of the State enum: button 3 takes 36, 49, 62
  // and 23.
  int const first[4] = {33, 46, 59, 20};
  for (int s = 0; s < 4; ++s) pictures_[s] = panelPicture(kPanelArchive, first[s] + index);
  setBitmap(pictures_[normal]);
  setPosition({kButtonX[index], kButtonY[index]});
  setPriority(1);
}

NavButton::~NavButton() {
  for (qSh::qBitmap* p : pictures_)
    if (p) p->release();
}

void NavButton::setState(State state) {
  state_ = state;
  setBitmap(pictures_[state]);
  setPriority(state == hover ? 2 : 1);
}

void NavButton::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    armed_ = false;
    // A press left recorded here would keep the unpinned drawer open, since the layer does not
    // close it while pressedIndex is 0 or more.
    if (panel_.pressedIndex == index_) panel_.pressedIndex = -1;
  }
  setState(enabled ? normal : disabled);
}

// armed_ remembers a press that began on this button, even while the pointer is elsewhere. Sliding
// off shows normal, sliding back shows pressed again, and only a release in the pressed state
// acts.
void NavButton::mouse(qSh::qMouseEvent const& event, bool hit) {
  if (!enabled_) return;
  switch (event.getType()) {
    case qSh::qMouseEvent::leftDown:
      if (hit && (state_ == normal || state_ == hover)) {
        setState(pressed);
        armed_ = true;
        panel_.pressedIndex = index_;
      } else if (!hit) {
        armed_ = false;
        setState(normal);
      }
      break;
    case qSh::qMouseEvent::leftUp:
      // Cleared before act() and before the layer's own check after the buttons, which closes the
      // drawer only when no press is left.
      if (armed_ && panel_.pressedIndex == index_) panel_.pressedIndex = -1;
      armed_ = false;
      if (hit && state_ == pressed) {
        setState(hover);
        act();
      } else if (hit && state_ == normal) {
        setState(hover);
      } else if (!hit) {
        setState(normal);
      }
      break;
    case qSh::qMouseEvent::mouseMove:
      if (hit && state_ == normal) {
        if (armed_) {
          setState(pressed);
        } else {
          // The old hovered button may come later in the layer's loop, so it is reset from here.
          // hoveredIndex is not cleared when the pointer leaves, which is why the state is checked
          // too.
          if (panel_.hoveredIndex >= 0 && panel_.hoveredIndex != index_ && panel_.buttons[panel_.hoveredIndex] &&
              panel_.buttons[panel_.hoveredIndex]->state_ == hover)
            panel_.buttons[panel_.hoveredIndex]->setState(normal);
          setState(hover);
          panel_.hoveredIndex = index_;
        }
      } else if (!hit) {
        setState(normal);
      }
      break;
    case qSh::qMouseEvent::captureLost:
      armed_ = false;
      setState(normal);
      break;
    default: break;
  }
}

void NavButton::act() {
  // The paired buttons change the panel first and post afterwards: 1 pins the drawer open, 0
  // unpins and closes it, 7 turns sound on and 8 turns it off. The others only post.
  switch (index_) {
    case 0:
    case 1:
      panel_.pinned = index_ == 1;
      if (panel_.layer) panel_.layer->setOpen(panel_.pinned);
      break;
    case 7:
    case 8:
      panel_.soundOn = index_ == 7;
      if (panel_.layer) panel_.showContents(panel_.layer->isOpen());
      break;
    default: break;
  }
  post(navPanelEvent, index_);
}

// ---------------------------------------------------------------------------

NavPanelLayer::NavPanelLayer(NavPanel& panel) : qCompLayer(703, {0, 0, 0, 0}), panel_(panel) {
  tab_[0] = closedTab(kEnabledPieces);
  tab_[1] = closedTab(kDisabledPieces);
  openPicture_ = panelPicture(kPanelArchive, 1);
  // The panel's widths are set here, and build() and place() compute positions from them later.
  panel.panelWidth = openPicture_ ? openPicture_->getSize().width() : 0;
  panel.tabWidth = tab_[0] ? tab_[0]->getSize().width() : 0;
  // Puts the closed tab at the drawer's right edge: a panel 180 wide with a tab of 40 gives 140.
  drawerOffset_ = static_cast<short>(panel.panelWidth - panel.tabWidth);
  qSh::qSize<short> size = openPicture_ ? openPicture_->getSize() : qSh::qSize<short>(0, 0);
  setSize(size);
  drawer_ = new qSh::qSprite(700, nullptr);
  drawer_->setPriority(0);
  drawer_->setVisible(true);
  drawer_->setParent(this);
}

NavPanelLayer::~NavPanelLayer() {
  for (qSh::qBitmap* p : {tab_[0], tab_[1], openPicture_})
    if (p) p->release();
}

// Also used to refresh an unchanged state, so it sets picture, position and contents every time.
void NavPanelLayer::setOpen(bool open) {
  if (open) {
    drawer_->setBitmap(openPicture_);
    drawer_->setPosition({0, 0});
  } else {
    drawer_->setBitmap(tab_[tabEnabled_ ? 0 : 1]);
    drawer_->setPosition({drawerOffset_, 0});
  }
  open_ = open;
  panel_.showContents(open);
}

void NavPanelLayer::setTabEnabled(bool enabled) {
  tabEnabled_ = enabled;
  // While the drawer is open the choice is only stored; the next setOpen(false) picks the picture.
  if (!open_) drawer_->setBitmap(tab_[enabled ? 0 : 1]);
}

// Moves over the layer or its children open the drawer and capture the mouse, so that later moves
// outside still arrive and can close it. A pinned drawer stays open, and a press in progress
// delays both closing and release of the capture.
bool NavPanelLayer::handleMouse(qSh::qMouseEvent const& event) {
  qSh::qDisplay* display = qSh::qApp::display;
  qSh::qLayer* under = event.getLayer();
  bool inside = under && (under == this || containsLayer(under));
  auto type = event.getType();
  if (type == qSh::qMouseEvent::mouseMove) {
    if (inside) {
      if (!open_) setOpen(true);
      if (display && display->getCapture() != this) display->captureMouse(this);
    } else {
      if (open_ && !panel_.pinned && panel_.pressedIndex < 0) setOpen(false);
      if (panel_.pressedIndex < 0 && display && display->getCapture() == this) display->releaseMouse();
    }
  } else if (type == qSh::qMouseEvent::captureLost) {
    if (!panel_.pinned) setOpen(false);
  }
  if (type == qSh::qMouseEvent::captureLost) {
    // Passing hit as false disarms the button without a click.
    if (panel_.pressedIndex >= 0 && panel_.buttons[panel_.pressedIndex]) panel_.buttons[panel_.pressedIndex]->mouse(event, false);
    if (panel_.hoveredIndex >= 0 && panel_.buttons[panel_.hoveredIndex]) panel_.buttons[panel_.hoveredIndex]->setState(NavButton::normal);
    panel_.pressedIndex = -1;
    return false;
  }
  // Kept in a local because the button may clear pressedIndex on release; the loop below would
  // otherwise send it the same event twice.
  int first = panel_.pressedIndex;
  if (first >= 0 && panel_.buttons[first]) panel_.buttons[first]->mouse(event, under == panel_.buttons[first]);
  for (int i = 0; i < 13; ++i)
    if (i != first && panel_.buttons[i]) panel_.buttons[i]->mouse(event, under == panel_.buttons[i]);
  // Catches a press that was dragged out and released outside: the button has just cleared
  // pressedIndex, so the closing that the moves put off happens now.
  if (!inside && panel_.pressedIndex < 0) {
    if (display && display->getCapture() == this) display->releaseMouse();
    if (!panel_.pinned && open_) setOpen(false);
  }
  return false;
}

// ---------------------------------------------------------------------------

void NavPanel::build(bool pinnedOption, bool soundOnOption) {
  qSh::qDisplay* display = qSh::qApp::display;
  // The machine set-up deletes the registered sprites first, the old
  // bankroll meter among them.
  if (bankroll && findSlotSprite(702) == bankroll) delete bankroll;
  bankroll = new NavBankrollSprite;
  // An existing panel keeps its state and only takes in the new meter; both option arguments are
  // ignored on this path.
  if (layer) {
    bankroll->setParent(layer);
    bankroll->placeAbsolute({45, 36});
    bankroll->setVisible(layer->isOpen());
    return;
  }
  // Must come before the indicator and place(), which use the widths its constructor sets.
  layer = new NavPanelLayer(*this);
  for (int i = 0; i < 13; ++i) {
    buttons[i] = new NavButton(*this, i);
    buttons[i]->setVisible(true);
    buttons[i]->setParent(layer);
  }
  soundIndicator = new qSh::qSprite(701, nullptr);
  if (qSh::qBitmap* p = panelPicture(kPanelArchive, 16)) {
    soundIndicator->setBitmap(p);
    p->release();
  }
  // Five pixels into the closed tab: with widths 180 and 40, x is 145. The height is that of sound
  // buttons 7 and 8.
  soundIndicator->setPosition({static_cast<short>(panelWidth - tabWidth + 5), 178});
  soundIndicator->setPriority(2);
  soundIndicator->setParent(layer);
  bankroll->setParent(layer);
  bankroll->placeAbsolute({45, 36});
  bankroll->setVisible(false);
  // Both options must be set before setOpen, whose showContents call reads them to choose between
  // the paired buttons.
  soundOn = soundOnOption;
  pinned = pinnedOption;
  layer->setOpen(pinned);
  layer->setPriority(31003);
  if (display) layer->setParent(display);
  place();
  layer->setVisible(true);
}

short NavPanel::openWidth() {
  qSh::qBitmap* open = panelPicture(kPanelArchive, 1);
  if (!open) return 0;
  short width = open->getSize().width();
  open->release();
  return width;
}

qSh::qBitmap* NavPanel::backdropTile() { return panelPicture(kPanelArchive, kBackdropPicture); }

void NavPanel::showContents(bool open) {
  // All buttons follow the drawer first, then the pairs are corrected. Open, pinned and with sound
  // on, buttons 0 and 8 show while 1 and 7 are hidden; closed, only the indicator can show.
  for (int i = 0; i < 13; ++i)
    if (buttons[i]) buttons[i]->setVisible(open);
  if (bankroll) bankroll->setVisible(open);
  if (open) {
    if (buttons[1]) buttons[1]->setVisible(!pinned);
    if (buttons[0]) buttons[0]->setVisible(pinned);
    if (buttons[7]) buttons[7]->setVisible(!soundOn);
    if (buttons[8]) buttons[8]->setVisible(soundOn);
    if (soundIndicator) soundIndicator->setVisible(false);
  } else if (soundIndicator) {
    soundIndicator->setVisible(soundOn);
  }
}

void NavPanel::place() {
  qSh::qDisplay* display = qSh::qApp::display;
  // Aligned by the open width even when closed, as the tab is offset inside the layer. It has to
  // be called again when the display's width changes.
  if (layer && display) layer->setPosition({static_cast<short>(display->getSize().width() - panelWidth), 0});
}

void NavPanel::updateBankroll(uint32_t high, uint32_t low) {
  if (bankroll) bankroll->update(high, low);
}

void NavPanel::setButtonsEnabled(bool enabled) {
  buttonsEnabled = enabled;
  if (layer) layer->setTabEnabled(enabled);
  // Buttons 0, 1, 7, 8 and 10 are left alone; 7 and 8 follow setSoundOutput instead.
  for (int i = 0; i < 13; ++i)
    if (kSwitchable[i] && buttons[i]) buttons[i]->setEnabled(enabled);
}

// Takes over the options without posting events. An unpinned drawer closes here even if it was
// open.
void NavPanel::syncPreferences(bool pinnedOption, bool soundOnOption) {
  soundOn = soundOnOption;
  pinned = pinnedOption;
  if (layer) layer->setOpen(pinned);
}

void NavPanel::setSoundOutput(bool present) {
  for (int i : {7, 8})
    if (buttons[i]) buttons[i]->setEnabled(present);
}

// The state returns to its defaults as well, so the next build makes a whole new panel.
void NavPanel::destroy() {
  delete layer;  // with its children: drawer, buttons, indicator and bankroll
  *this = NavPanel{};
}

// ---------------------------------------------------------------------------

NavMapButton::NavMapButton(int index, uint32_t repeatInterval)
    : qSprite(static_cast<unsigned long>(722 + index), nullptr), value_(index), interval_(repeatInterval) {
  // Four runs of six pictures follow the background at 0: button 2 uses 3, 9, 15 and 21.
  pictures_[0] = panelPicture(kMapArchive, index + 1);
  pictures_[1] = panelPicture(kMapArchive, index + 7);
  pictures_[2] = panelPicture(kMapArchive, index + 13);
  pictures_[3] = panelPicture(kMapArchive, index + 19);
  // Art without a greyed picture shows the pressed one.
  if (!pictures_[3]) pictures_[3] = panelPicture(kMapArchive, index + 13);
  setBitmap(pictures_[0]);
  setPosition({7, kMapY[index]});
  setPriority(1);
}

NavMapButton::~NavMapButton() {
  // The timer holds a reference to this button and must not fire after it is gone.
  stopRepeat();
  for (qSh::qBitmap* p : pictures_)
    if (p) p->release();
}

void NavMapButton::setState(int state) {
  state_ = state;
  setBitmap(pictures_[state]);
}

void NavMapButton::setEnabled(bool enabled) {
  // Repeating the current setting must not break off a press or a repeat in progress.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  stopRepeat();
  capture(false);
  armed_ = false;
  // The greyed look is only a picture: state() reports 0 for a disabled button, not 3.
  state_ = 0;
  setBitmap(pictures_[enabled ? 0 : 3]);
}

void NavMapButton::post() const { reelfaceNS::post(navMapEvent, value_); }

void NavMapButton::capture(bool on) {
  qSh::qDisplay* display = qSh::qApp::display;
  captured_ = on;
  if (!display) return;
  if (on && display->getCapture() != this) display->captureMouse(this);
  if (!on && display->getCapture() == this) display->releaseMouse();
}

void NavMapButton::stopRepeat() {
  if (repeat_) repeat_->cancel();
  repeat_ = nullptr;
}

void NavMapButton::RepeatTimer::timerPopped(uint32_t) {
  // The timer keeps running while a held pointer is off the button; posts pause until the pointer
  // returns and the state is 2 again.
  if (button_.state_ == 2) button_.post();
}

// With an interval of 0 the button posts once, on a release over it after a press there. With an
// interval it posts at the press and then from the timer, and the release only stops the repeat.
bool NavMapButton::handleMouse(qSh::qMouseEvent const& event) {
  if (!enabled_) return true;
  bool hit = event.getLayer() == this;
  switch (event.getType()) {
    case qSh::qMouseEvent::leftDown:
      if (hit) {
        setState(2);
        armed_ = true;
        capture(true);
        // A second press event without a release between must not start another timer.
        if (interval_ && !repeat_) {
          repeat_ = new RepeatTimer(*this, interval_);
          post();
        }
      } else {
        setState(0);
        armed_ = false;
        capture(false);
      }
      return true;
    case qSh::qMouseEvent::leftUp:
      if (hit) {
        if (armed_) {
          setState(0);
          armed_ = false;
          if (!interval_) post();
          stopRepeat();
        } else {
          setState(1);
          capture(true);
        }
      } else {
        setState(0);
        armed_ = false;
        capture(false);
        stopRepeat();
      }
      return true;
    case qSh::qMouseEvent::mouseMove:
      // An armed button keeps the capture wherever the pointer goes, so the drag can come back; a
      // merely hovered one gives it up on leaving.
      if (captured_ && armed_) {
        setState(hit ? 2 : 0);
      } else if (captured_) {
        if (hit) setState(1);
        else {
          setState(0);
          capture(false);
        }
      } else if (hit) {
        setState(1);
        capture(true);
      }
      return true;
    case qSh::qMouseEvent::captureLost:
      setState(0);
      armed_ = false;
      // The capture is already gone, so only the flag is reset, without a call to release it.
      captured_ = false;
      stopRepeat();
      return false;
    default: return false;
  }
}

void NavMap::build() {
  if (layer) return;
  qSh::qDisplay* display = qSh::qApp::display;
  qSh::qBitmap* background = panelPicture(kMapArchive, 0);
  qSh::qSize<short> size = background ? background->getSize() : qSh::qSize<short>(0, 0);
  layer = new qSh::qCompLayer(720, {0, 0, size.width(), size.height()});
  auto* back = new qSh::qSprite(721, background);
  if (background) background->release();
  back->setVisible(true);
  back->setParent(layer);
  for (int i = 0; i < 6; ++i) {
    // Only buttons 4 and 5 repeat while held, at an interval of 50; the first four post once per
    // click.
    buttons[i] = new NavMapButton(i, i >= 4 ? 50 : 0);
    buttons[i]->setVisible(true);
    buttons[i]->setParent(layer);
  }
  layer->setPriority(31002);
  if (display) layer->setParent(display);
  layer->setVisible(true);
}

void NavMap::setEnabled(bool enabled) {
  for (NavMapButton* button : buttons)
    if (button) button->setEnabled(enabled);
}

void NavMap::destroy() {
  delete layer;
  *this = NavMap{};
}

// ---------------------------------------------------------------------------

void MenuHeader::build(MachineLayout const& layout) {
  // Deleting a null sprite does nothing, so the first build needs no check.
  delete sprite;
  qSh::qBitmap* picture = panelPicture(kHeaderArchive, kHeaderPicture);
  sprite = new qSh::qSprite(kHeaderId, picture);
  if (picture) picture->release();
  sprite->setPriority(kDepth);
  if (qSh::qApp::display) sprite->setParent(qSh::qApp::display);
  for (int i = 0; i < layout.countB; ++i) {
    ButtonElement const& element = layout.listB[i];
    // Only window-placed buttons at exactly the header's depth are taken; they are raised by one,
    // to 31002, to stand above it.
    if ((element.head.flags & stWindowPlaced) && element.head.depth == kDepth)
      makeMenuButton(element)->setPriority(kButtonDepth);
  }
  // The flag outlives the sprite, so a header hidden before a new machine set-up stays hidden
  // after it.
  sprite->setVisible(visible);
}

void MenuHeader::hide() {
  // Recorded even when there is no sprite yet, since build() applies it. Companions that the
  // machine lacks are passed over.
  visible = false;
  if (sprite) sprite->setVisible(false);
  for (int16_t id : kHeaderCompanions)
    if (CSlotSprite* companion = findSlotSprite(id)) companion->setVisible(false);
}

void MenuHeader::place() {
  qSh::qDisplay* display = qSh::qApp::display;
  if (!sprite || !display) return;
  qSh::qBitmap* picture = sprite->getBitmap();
  short width = picture ? picture->getSize().width() : 0;
  // On a display 800 wide, a picture 200 wide stands at x = 596.
  sprite->setPosition({short(display->getSize().width() - width - 4), 7});
}

void MenuHeader::destroy() {
  delete sprite;
  *this = MenuHeader{};
}

}  // namespace reelfaceNS
