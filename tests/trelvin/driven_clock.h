#pragma once
// The headless display open in its window, and main-loop passes after the
// driven clock moved on: how timed things (sequences, animations) are
// played in tests.

#include "display_fixture.h"

class DrivenClockTest : public DisplayTest {
 public:
  void SetUp() override {
    DisplayTest::SetUp();
    open();
    platform().setCurTime(1000);
  }
  // One main-loop pass after the clock moved on by ms. A message is queued
  // first so that a pass without idle procedures does not wait for one.
  static void passAfter(uint32_t ms) {
    platform().advanceTime(ms);
    platform().postMessage([] {});
    qSh::qApp::app->handleEvent();
  }
  static uint32_t now() { return platform().getCurTime(); }
};
