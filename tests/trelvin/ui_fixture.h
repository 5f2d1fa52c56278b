#pragma once
// Dialogs and controls on the headless display, driven by scripted mouse
// and keys as a person would drive them.

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "display_fixture.h"
#include "qButton.h"
#include "qDialog.h"
#include "qStaticCtl.h"
#include "qTheme.h"

// The folder of the test program, where the generated archives lie.
inline std::filesystem::path binFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Gives the theme to the control and everything inside it.
inline void applyTheme(qSh::qLayer* layer, qSh::qTheme* theme) {
  if (layer->getType() == qSh::qLayer::ltControl || layer->getType() == qSh::qLayer::ltDialog)
    static_cast<qSh::qCtl*>(layer)->setTheme(theme);
  if (auto* composite = dynamic_cast<qSh::qCompLayer*>(layer))
    for (qSh::qLayer* child = composite->getFirst(); child; child = child->getNext()) applyTheme(child, theme);
}

// What the controls of a dialog reported: (sender id, code).
using reports = std::vector<std::pair<unsigned long, int>>;

// A dialog that records every report in a log outside itself and, when
// told so, deletes itself on a code, as a program's dialog closes.
class RecordingDialog : public qSh::qDialog {
 public:
  RecordingDialog(reports& log, qSh::qRect<short> const& bounds, unsigned long attributes = 0,
                  short priority = 0)
      : qDialog(100, priority, bounds, "Dialog", attributes, qSh::qColorSpec(0xFFC5C5C5), nullptr),
        log_(log) {}
  RecordingDialog(reports& log, qSh::qSuitCase& archive, int index, bool modal = false)
      : qDialog(archive, index, modal), log_(log) {}
  bool handleCtlEvent(qSh::qCtl* sender, int code) override {
    log_.emplace_back(sender->getId(), code);
    if (code == deleteOn) delete this;
    return true;
  }
  bool validateResize(qSh::qSize<short> const& size) override { return size.width() <= maxWidth; }
  int deleteOn = -1;
  short maxWidth = 0x7FFF;

 private:
  reports& log_;
};

class UiTest : public DisplayTest {
 public:
  void SetUp() override {
    DisplayTest::SetUp();
    open();
  }
  // The newest dialog is the active one.
  RecordingDialog* dialog(qSh::qRect<short> const& bounds = {100, 100, 300, 200},
                          unsigned long attributes = 0) {
    auto* d = new RecordingDialog(log, bounds, attributes);
    d->setVisible(true);
    return d;
  }
  static qSh::qPushButton* push(qSh::qCompLayer* parent, unsigned long id, qSh::qRect<short> const& r,
                                char const* caption = "OK") {
    return new qSh::qPushButton(id, parent, 0, r, caption, 0, qSh::qColorSpec(0u), nullptr);
  }
  static qSh::qRadioButton* radio(qSh::qCompLayer* parent, unsigned long id, qSh::qRect<short> const& r) {
    return new qSh::qRadioButton(id, parent, 0, r, "Radio", 0, qSh::qColorSpec(0u), nullptr);
  }
  static qSh::q2StateButton* check(qSh::qCompLayer* parent, unsigned long id, qSh::qRect<short> const& r) {
    return new qSh::q2StateButton(id, parent, 0, r, "Check", 0, qSh::qColorSpec(0u), nullptr);
  }
  // The display position of a point of the layer.
  static qSh::qPoint<short> at(qSh::qLayer* layer, short dx = 3, short dy = 3) {
    qSh::qPoint<short> p(dx, dy);
    p += layer->getPosition();
    layer->parentToDisplay(p);
    return p;
  }
  static void move(qSh::qPoint<short> p) { display().moveMouse(p); }
  static void down() { display().pressButton(qSh::qMouseEvent::leftDown); }
  static void up() { display().pressButton(qSh::qMouseEvent::leftUp); }
  static void click(qSh::qPoint<short> p) {
    move(p);
    down();
    up();
  }
  static void key(qSh::qKbdEvent::qVirtkey k, qSh::qEvent::keyQualState q = qSh::qEvent::kqNone) {
    display().typeKey(true, k, {}, q);
    display().typeKey(false, k, {}, q);
  }
  // The display's children other than the placeholders that removed
  // layers leave until the next updates.
  static int displayLayers() {
    int n = 0;
    for (qSh::qLayer* l = display().getFirst(); l; l = l->getNext()) n += l->getType() != qSh::qLayer::ltPlaceHolder;
    return n;
  }
  reports log;
};

// The same on the driven clock: timers (repeats, auto-scroll) and
// type-ahead times run as the test moves the clock on.
class UiClockTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    platform().setCurTime(1000);
  }
  // One main-loop pass after the clock moved on by ms.
  static void passAfter(uint32_t ms) {
    platform().advanceTime(ms);
    platform().postMessage([] {});
    qSh::qApp::app->handleEvent();
  }
};
