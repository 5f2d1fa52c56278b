#pragma once
// An application whose headless display is open in a 640x480 window, and
// small helpers to build scenes of layers and sprites.

#include <gtest/gtest.h>

#include <vector>

#include "app_fixture.h"
#include "display_scene.h"
#include "headlessDisplay.h"
#include "qBitmap.h"
#include "qDisplay.h"
#include "qEvent.h"
#include "qLayer.h"
#include "qSprite.h"

class DisplayTest : public AppTest {
 public:
  void SetUp() override {
    qSh::headlessDisplay::resetDesktop();
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    qSh::headlessDisplay::resetDesktop();
  }
  static qSh::headlessDisplay& display() { return qSh::headlessDisplay::running(); }
  // Opens a window of the resolution and runs the first full pass.
  static void open(int rez = qSh::qDisplay::rez640x480, uint16_t extraCaps = 0) {
    qSh::qDisplay& screen = *qSh::qApp::display;
    screen.setAppCaps(static_cast<uint16_t>(rez | extraCaps));
    screen.setPreferredMode(qSh::qDisplay::windowed);
    screen.setPreferredRez(rez);
    screen.openDisplay();
    // Programs cover the screen; the tests' screen is black.
    screen.setBgColor(qSh::qColorSpec(0xFF000000));
    pass();
  }
  // A new display that reads the desktop afresh.
  static void remakeDisplay() {
    qSh::qApp::display->internalPreShutdown();
    delete qSh::qApp::display;
    qSh::qApp::display = qSh::qApp::sys->createDisplay();
  }
  // One update pass, as the main loop runs it.
  static void pass() {
    if (auto* headless = dynamic_cast<qSh::headlessDisplay*>(qSh::qApp::display)) headless->clearPresents();
    if (qSh::qApp::display->updateNeeded()) qSh::qApp::display->update();
  }
  // A solid 16-bit picture.
  static qSh::qBitmap* solid(short w, short h, uint32_t color) {
    return qSh::qBitmap::create({w, h}, qSh::qColorSpec(color), qSh::qBitmap::pf16Bit, nullptr);
  }
  // A shown sprite of a solid picture, child of the parent (the display when null).
  static qSh::qSprite* sprite(short x, short y, short w, short h, uint32_t color,
                              qSh::qCompLayer* parent = nullptr, short priority = 0) {
    qSh::qBitmap* picture = solid(w, h, color);
    auto* s = new qSh::qSprite(0, picture);
    picture->release();
    s->setPosition({x, y});
    s->setPriority(priority);
    s->setParent(parent ? parent : qSh::qApp::display);
    s->setVisible(true);
    return s;
  }
  static qSh::qColorSpec frameAt(short x, short y) { return display().frame()->getPixel({x, y}); }
  // The scene of every common kind of layer (display_scene.h).
  static scene::layers buildScene() { return scene::build(*qSh::qApp::display); }
};

// Records what reaches the program's event handlers.
class EventLog : public qSh::qEvHandler {
 public:
  EventLog() { qSh::qEvent::addHandler(*this); }
  ~EventLog() override { qSh::qEvent::remHandler(*this, true); }
  bool onMouseEvent(qSh::qMouseEvent const& e) override {
    mice.push_back(e.getType());
    return true;
  }
  bool onKbdEvent(qSh::qKbdEvent const& e) override {
    keys.push_back(e);
    return true;
  }
  bool onSysEvent(qSh::qSysEvent const& e) override {
    sys.push_back(e.getType());
    return true;
  }
  bool onCtlEvent(qSh::qCtlEvent const& e) override {
    controls.push_back(e.getCtl());
    return true;
  }
  std::vector<qSh::qMouseEvent::mouseEvType> mice;
  std::vector<qSh::qKbdEvent> keys;
  std::vector<qSh::qSysEvent::sysEventType> sys;
  std::vector<unsigned long> controls;
};
