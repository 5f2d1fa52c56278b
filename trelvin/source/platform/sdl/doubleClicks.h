#pragma once
// Which presses of a mouse button are double clicks, decided by the times
// the window system stamped on the presses rather than by when the program
// read them: a busy program that reads two quick clicks late still sees a
// double click, and two slow clicks read together stay two clicks.

#include <cstdint>
#include <cstdlib>

namespace qSh {

class doubleClicks {
 public:
  // The longest time between the two presses, in milliseconds, and how far
  // the pointer may move between them, in pixels either way.
  doubleClicks(uint32_t interval, int radius) : interval_(interval), radius_(radius) {}

  // A press of the button at the point, at the window system's millisecond
  // time (which wraps): true when it is the second press of a double
  // click. The press after a double click starts a new one.
  bool press(uint8_t button, int x, int y, uint32_t time) {
    bool second = waiting_ && button == first_.button && std::abs(x - first_.x) <= radius_ &&
                  std::abs(y - first_.y) <= radius_ && uint32_t(time - first_.time) <= interval_;
    waiting_ = !second;
    first_ = {button, x, y, time};
    return second;
  }

 private:
  struct pressed {
    uint8_t button = 0;
    int x = 0, y = 0;
    uint32_t time = 0;
  };
  uint32_t interval_;
  int radius_;
  bool waiting_ = false;
  pressed first_;
};

}  // namespace qSh
