#pragma once
// Framework events and the handlers that receive them. An event is either
// delivered at once or posted to the one event queue, which the platform's
// pump step empties every main-loop pass. Handlers form a queue of their own,
// newest first; the first handler that consumes an event ends its delivery.

#include <cstdint>
#include <deque>

#include "qGeometry.h"
#include "qThing.h"

namespace qSh {

class qLayer;
class qAppEvent;
class qEvHandler;
class sysIFace;

class qEvent {
 public:
  enum eventClass : int32_t {
    mouseEvent = 1, kbdEvent = 2, timerEvent = 3, ctlEvent = 4, sysEvent = 5, appEvent = 6,
  };
  // Buttons held during a mouse event (bits).
  enum mouseButtonState : int32_t {
    mbNone = 0, mbLeft = 0x1, mbRight = 0x2, mbMiddle = 0x4,
  };
  // Key qualifiers (bits); Control sets 0x21 and is tested by its 0x20 bit.
  enum keyQualState : int32_t {
    kqNone = 0, kqControlBase = 0x1, kqAlt = 0x2, kqShift = 0x4, kqControl = 0x20,
  };

  virtual ~qEvent();

  eventClass getClass() const { return class_; }
  bool isQueued() const { return queued_; }

  static void internalInit();
  static void internalFlush();
  static void internalTerm();
  // The queue owns the event from now on; deleting it before the next pump
  // step cancels it.
  static void postEvent(qEvent* event);
  // A new application event, not yet posted; null when memory is exhausted.
  static qAppEvent* createAppEvent(unsigned long type, void* data);
  static bool eventsQueued();
  // The bool argument has no effect.
  static void addHandler(qEvHandler& handler, bool = false);
  static void remHandler(qEvHandler& handler, bool firstOnly);
  static void internalDispatch(qEvent const& event);
  // Delivers the event, then deletes it.
  static void internalDispatch(qEvent* event);

  static std::deque<qEvent*>* evQueue;       // oldest first
  static std::deque<qEvHandler*>* hQueue;    // newest first
  static bool hqModified;

 protected:
  explicit qEvent(eventClass cls) : class_(cls) {}
  qEvent(qEvent const& other) : class_(other.class_) {}
  qEvent& operator=(qEvent const&) = delete;

 private:
  friend class sysIFace;
  // Delivers and deletes every queued event, also those posted meanwhile;
  // true when at least one was delivered.
  static bool internalDispatch();
  static bool deliverTo(qEvHandler& handler, qEvent const& event);

  eventClass class_;
  bool queued_ = false;
};

class qMouseEvent : public qEvent {
 public:
  enum mouseEvType : int32_t {
    leftDown = 1, rightDown = 2, middleDown = 3, leftUp = 4, rightUp = 5, middleUp = 6,
    mouseMove = 7, captureLost = 8,
  };

  qMouseEvent() : qMouseEvent(captureLost, mbNone, kqNone, 0, 0, false, nullptr) {}
  qMouseEvent(mouseEvType type, mouseButtonState buttons, keyQualState keys, int x, int y,
              bool doubleClick, qLayer* layer);

  qPoint<short> getPosition() const { return position_; }
  mouseEvType getType() const { return type_; }
  mouseButtonState getButtonState() const { return buttons_; }
  keyQualState getKbdState() const { return keys_; }
  qLayer* getLayer() const { return layer_; }
  bool isDClick() const { return doubleClick_; }

 private:
  qPoint<short> position_;
  mouseEvType type_;
  mouseButtonState buttons_;
  keyQualState keys_;
  qLayer* layer_;
  bool doubleClick_;
};

class qKbdEvent : public qEvent {
 public:
  // The framework's key numbers; the platform maps its own keys onto them.
  enum qVirtkey : int32_t {
    vkNone = 0,
    vkBackspace = 1, vkTab, vkReturn, vkShift, vkControl, vkAlt, vkPause, vkCapsLock,
    vkEscape, vkSpace, vkPageUp, vkPageDown, vkEnd, vkHome, vkLeft, vkUp, vkRight, vkDown,
    vkInsert, vkDelete, vkLeftWin, vkRightWin,
    vkNum0 = 23,                 // keypad 0 to 9: 23 to 32
    vkMultiply = 33, vkAdd, vkSubtract, vkDecimal, vkDivide,
    vkF1 = 38,                   // F1 to F12: 38 to 49
    vkNumLock = 50, vkScrollLock,
    vk0 = 52,                    // digits 0 to 9: 52 to 61
    vkA = 62,                    // letters A to Z: 62 to 87
    vkSemicolon = 88, vkQuote, vkComma, vkPeriod, vkSlash, vkLeftBracket, vkOem8,
    vkBackslash, vkGrave, vkMinus, vkEquals,
    vkLast = vkEquals,
  };
  enum keyState : int32_t { keyPressed = 0, keyReleased = 1, lostCapture = 2 };

  // Lost capture, all else empty.
  qKbdEvent();
  // Copies the count characters.
  qKbdEvent(bool keyDown, bool repeat, qVirtkey key, keyQualState keys, int count,
            char const* chars);
  qKbdEvent(qKbdEvent const& other);
  ~qKbdEvent() override;

  bool isKeyDown() const { return keyDown_; }
  bool isKeyRepeat() const { return repeat_; }
  bool isLostCapture() const { return state_ == lostCapture; }
  qVirtkey getKey() const { return key_; }
  keyQualState getKbdState() const { return keys_; }
  int getCharCount() const { return count_; }
  char const* getChars() const { return chars_; }
  // Unchecked: callers keep i below the count.
  char getChar(int i) const { return chars_[i]; }

  // Whether the key is held down at this moment.
  static bool isGlobalKeyDown(qVirtkey key);

 private:
  void copyChars(int count, char const* chars);

  keyState state_;
  bool keyDown_;
  bool repeat_;
  qVirtkey key_;
  keyQualState keys_;
  int count_ = 0;
  char* chars_ = nullptr;
};

class qTimerEvent : public qEvent {
 public:
  qTimerEvent(unsigned long id, void* userData, unsigned long time)
      : qEvent(timerEvent), id_(id), time_(time), userData_(userData) {}
  unsigned long getId() const { return id_; }
  unsigned long getTime() const { return time_; }
  void* getUserData() const { return userData_; }

 private:
  unsigned long id_;
  unsigned long time_;
  void* userData_;
};

class qCtlEvent : public qEvent {
 public:
  qCtlEvent(unsigned long ctlId, int code) : qEvent(ctlEvent), ctlId_(ctlId), code_(code) {}
  unsigned long getCtl() const { return ctlId_; }
  int getEvent() const { return code_; }

 private:
  unsigned long ctlId_;
  int code_;
};

class qSysEvent : public qEvent {
 public:
  // What the framework reports; programs may use other numbers for themselves.
  enum sysEventType : int32_t {
    displayModeChanged = 1, closeRequested = 2, soundEnded = 4, animationEnded = 5,
    animationFailed = 6, appActivated = 10, appDeactivated = 11, displaySizeChanged = 12,
    displayOptionsChanged = 13,
    soundDisabledChanged = 14,  // the sound manager's disabling bit changed
  };
  qSysEvent(sysEventType type, void* data) : qEvent(sysEvent), type_(type), data_(data) {}
  sysEventType getType() const { return type_; }
  void* getData() const { return data_; }

 private:
  sysEventType type_;
  void* data_;
};

class qAppEvent : public qEvent {
 public:
  qAppEvent(unsigned long type, void* data) : qEvent(appEvent), type_(type), data_(data) {}
  unsigned long getType() const { return type_; }
  void* getData() const { return data_; }

 private:
  unsigned long type_;
  void* data_;
};

// Receives events once added with qEvent::addHandler; each operation returns
// true when it consumed the event.
class qEvHandler : public qThing {
 public:
  qEvHandler();
  ~qEvHandler() override;

  virtual bool onMouseEvent(qMouseEvent const&) { return false; }
  virtual bool onKbdEvent(qKbdEvent const&) { return false; }
  virtual bool onTimerEvent(qTimerEvent const&) { return false; }
  virtual bool onSysEvent(qSysEvent const&) { return false; }
  virtual bool onCtlEvent(qCtlEvent const&) { return false; }
  virtual bool onAppEvent(qAppEvent const&) { return false; }

 private:
  friend class qEvent;
  bool entered_ = false;  // taking part in a delivery now
};

}  // namespace qSh
