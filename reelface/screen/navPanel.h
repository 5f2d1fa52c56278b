#pragma once
// The navigation panel, a slide-out drawer at the top right of the game
// screen with thirteen buttons and the player's bankroll, and the
// navigation map, a column of six buttons at the top left that scrolls a
// tall machine. Both post application events that the game screen's input
// handler turns into actions: 0x800 with a panel button's index, 0x1000
// with a map button's index. The menu header at the top right, with the
// layout's window-placed buttons of its depth as menu buttons, belongs to
// the same furniture.

#include <cstdint>

#include "qLayer.h"
#include "qSprite.h"
#include "qTimer.h"

namespace qSh {
class qMouseEvent;
}

struct MachineLayout;

namespace reelfaceNS {

class NavBankrollSprite;
struct NavPanel;

enum NavEvents : unsigned long { navPanelEvent = 0x800, navMapEvent = 0x1000 };

class NavButton : public qSh::qSprite {
 public:
  enum State { normal = 0, hover = 1, pressed = 2, disabled = 3 };
  NavButton(NavPanel& panel, int index);
  ~NavButton() override;
  void setState(State state);
  void setEnabled(bool enabled);
  // Takes the event for the panel; hit: the layer under the pointer is this button.
  void mouse(qSh::qMouseEvent const& event, bool hit);
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }

 private:
  void act();

  qSh::qBitmap* pictures_[4] = {};
  State state_ = normal;
  bool armed_ = false;
  int index_;
  NavPanel& panel_;
  bool enabled_ = true;
};

class NavPanelLayer : public qSh::qCompLayer {
 public:
  explicit NavPanelLayer(NavPanel& panel);
  ~NavPanelLayer() override;
  void setOpen(bool open);
  void setTabEnabled(bool enabled);
  bool isOpen() const { return open_; }
  bool handleMouse(qSh::qMouseEvent const& event) override;

 private:
  qSh::qBitmap* tab_[2] = {};  // enabled, disabled
  qSh::qBitmap* openPicture_ = nullptr;
  bool tabEnabled_ = true;
  bool open_ = false;
  NavPanel& panel_;
  short drawerOffset_ = 0;
  qSh::qSprite* drawer_ = nullptr;
};

struct NavPanel {
  NavPanelLayer* layer = nullptr;
  NavButton* buttons[13] = {};
  qSh::qSprite* soundIndicator = nullptr;
  bool pinned = false;
  bool soundOn = true;
  int pressedIndex = -1;
  int hoveredIndex = -1;
  short panelWidth = 0;
  short tabWidth = 0;
  NavBankrollSprite* bankroll = nullptr;
  // Off while a play is shown: the game keeps the drawer's ways off the
  // machine, and the bankroll after the play, until the play's end.
  bool buttonsEnabled = true;

  // Built once per client; a second build only makes a new bankroll meter.
  // Pinned is the player's option (not auto-hide); sound on the mixer's state.
  void build(bool pinnedOption, bool soundOnOption);
  // The open drawer's width, from its picture, before the panel is built.
  static short openWidth();
  // The tile of the backdrop that fills what a machine smaller than the
  // display leaves of it, from the drawer's archive; one reference for the
  // caller, null when the archive lacks it.
  static qSh::qBitmap* backdropTile();
  void place();
  void updateBankroll(uint32_t high, uint32_t low);
  void setButtonsEnabled(bool enabled);
  void syncPreferences(bool pinnedOption, bool soundOnOption);
  // Without a sound output the sound switch shows, unavailable.
  void setSoundOutput(bool present);
  void destroy();
  // The open state's contents: which buttons show.
  void showContents(bool open);
};

class NavMapButton : public qSh::qSprite {
 public:
  NavMapButton(int index, uint32_t repeatInterval);
  ~NavMapButton() override;
  bool handleMouse(qSh::qMouseEvent const& event) override;
  // A disabled button shows its greyed picture and ignores the mouse.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  int state() const { return state_; }
  void post() const;

 private:
  class RepeatTimer : public qSh::qTimer {
   public:
    RepeatTimer(NavMapButton& button, uint32_t interval) : qTimer(interval, true, nullptr), button_(button) {}
    void timerPopped(uint32_t) override;

   private:
    NavMapButton& button_;
  };
  void setState(int state);
  void capture(bool on);
  void stopRepeat();

  qSh::qBitmap* pictures_[4] = {};  // normal, hover, pressed, greyed
  int state_ = 0;
  RepeatTimer* repeat_ = nullptr;
  bool captured_ = false;
  bool armed_ = false;
  int value_;
  uint32_t interval_;
  bool enabled_ = true;
};

struct NavMap {
  qSh::qCompLayer* layer = nullptr;
  NavMapButton* buttons[6] = {};
  void build();
  // The buttons move the view of a machine taller than the display; for
  // one that fits they show greyed and do nothing.
  void setEnabled(bool enabled);
  void destroy();
};

// The menu header (sprite 301) and the menu buttons standing on it.
struct MenuHeader {
  static constexpr short kDepth = 31001, kButtonDepth = 31002;
  qSh::qSprite* sprite = nullptr;
  bool visible = false;

  // At every machine set-up: a new header, and every window-placed button
  // of the layout at the header's depth made a menu button above it.
  void build(MachineLayout const& layout);
  // Hides the header and the machine's sprites that belong with it.
  void hide();
  // At the display's top right, 4 pixels in and 7 down.
  void place();
  void destroy();
};

}  // namespace reelfaceNS
