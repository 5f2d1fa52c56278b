#pragma once
// The game screen's input handler: the player's mouse and keys become
// script events; the arrow keys scroll the view; the display-mode event
// lays the screen out again; the menu buttons' application events run
// their commands.

#include <cstdint>

#include "qEvent.h"

namespace reelfaceNS {

// Script event classes the handler fires.
enum InputEvent : uint32_t {
  ieMove = 1, iePress = 2, ieRelease = 3, ieKey = 11, iePressSprite = 15, ieHover = 18,
  ieDisplayChanged = 24, ieInputClaim = 27,
};
// The code of screen-wide mouse events.
inline constexpr uint32_t kScreenEventCode = 168;

class CSlotEvHandler : public qSh::qEvHandler {
 public:
  CSlotEvHandler();
  ~CSlotEvHandler() override;

  bool onMouseEvent(qSh::qMouseEvent const& event) override;
  bool onKbdEvent(qSh::qKbdEvent const& event) override;
  bool onSysEvent(qSh::qSysEvent const& event) override;
  bool onCtlEvent(qSh::qCtlEvent const& event) override;
  bool onAppEvent(qSh::qAppEvent const& event) override;

  qSh::qPoint<short> pointer() const { return pointer_; }
  // Client native 197: the script takes the input it is handling.
  void claimInput() { inputClaimed_ = true; }
  // Client native 160: the press goes on, but its object's picture is left as it is.
  void leavePressedPicture() { pressedHeld_ = showingPressed_ = false; }
  // A screen object is going away: a press on it ends.
  void forgetPressed(int16_t id);

  // The script event code of a key (class 11), with the qualifier bits.
  static uint32_t keyCode(qSh::qKbdEvent::qVirtkey key, qSh::qEvent::keyQualState qualifiers);
  void scrollView(int16_t delta);
  void centreAnchor(int16_t spriteId, int offset);

 private:
  template <typename Handle>
  bool guarded(Handle handle);
  bool mouse(qSh::qMouseEvent const& event);
  bool key(qSh::qKbdEvent const& event);
  bool system(qSh::qSysEvent const& event);
  bool application(qSh::qAppEvent const& event);
  void leftDown();
  void leftUp();
  void pointerMoved();
  void otherButton(bool down);
  void releasePress();

  qSh::qPoint<short> pointer_;
  bool overEnabled_ = true;
  bool overSlotSprite_ = false;
  bool pressedHeld_ = false;   // a press began on a machine-screen object with press pictures
  bool pressActive_ = false;   // a press began on an object
  bool showingPressed_ = false;
  bool inputClaimed_ = false;
  int layoutState_ = 0;
};

}  // namespace reelfaceNS
