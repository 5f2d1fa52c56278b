// Routing of mouse, wheel and keys through the layer tree: climbing to the
// program's handlers, capture, focus, modal controls and hungry layers.

#include <gtest/gtest.h>

#include <optional>

#include "display_fixture.h"
#include "qDialog.h"
#include "qStaticCtl.h"

namespace display_input_test {

using namespace qSh;

namespace {

// A sprite that records the mouse and key events it is offered and takes
// only those it is told to.
class Recorder : public qSprite {
 public:
  Recorder(bool takesMouse, bool takesKeys)
      : qSprite(0, nullptr), takesMouse_(takesMouse), takesKeys_(takesKeys) {}
  bool handleMouse(qMouseEvent const& e) override {
    // Notes the event before answering, so refused events are recorded too; returning false sends
    // them on up the tree.
    mice.push_back(e.getType());
    return takesMouse_;
  }
  bool handleKbd(qKbdEvent const& e) override {
    // Lost capture is checked first and noted as -1; otherwise a press is the key's code and a
    // release its negative.
    keys.push_back(e.isLostCapture() ? -1 : e.isKeyDown() ? e.getKey() : -e.getKey());
    return takesKeys_;
  }
  std::vector<qMouseEvent::mouseEvType> mice;
  std::vector<int> keys;

 private:
  bool takesMouse_, takesKeys_;
};

Recorder* recorder(short x, short y, bool takesMouse, bool takesKeys, qCompLayer* parent = nullptr) {
  auto* r = new Recorder(takesMouse, takesKeys);
  // Every pixel is opaque, since transparent ones let the mouse through to the layer below, so the
  // whole 20x20 square can be hit.
  qBitmap* picture = DisplayTest::solid(20, 20, 0xFFFFFFFF);
  r->setBitmap(picture);
  picture->release();
  r->setPosition({x, y});
  r->setParent(parent ? parent : qApp::display);
  r->setVisible(true);
  return r;
}

class PlainDialog : public qDialog {
 public:
  PlainDialog(short x, short y, short priority, unsigned long attributes)
      : qDialog(7, priority, {x, y, 100, 100}, "", attributes, qColorSpec(0xFF808080), nullptr) {}
  bool handleCtlEvent(qCtl*, int) override { return true; }
};

// A shown dialog; the newest is the active one.
qDialog* dialog(short x, short y, short priority, unsigned long attributes = 0) {
  auto* d = new PlainDialog(x, y, priority, attributes);
  d->setVisible(true);
  return d;
}

}  // namespace

TEST_F(DisplayTest, AClickNobodyTakesClimbsToTheProgramsHandlers) {
  open();
  EventLog log;
  Recorder* r = recorder(10, 10, false, false);
  display().moveMouse({15, 15});
  display().pressButton(qMouseEvent::leftDown);
  // The press is followed by a move of its own, so one move and one press make three events. Later
  // tests count on the same three.
  EXPECT_EQ(r->mice, (std::vector<qMouseEvent::mouseEvType>{qMouseEvent::mouseMove, qMouseEvent::leftDown,
                                                          qMouseEvent::mouseMove}));
  EXPECT_EQ(log.mice, r->mice);
}

TEST_F(DisplayTest, AClickFollowedByNoMoveStillUpdatesTheMouseLayer) {
  open();
  Recorder* r = recorder(10, 10, true, false);
  display().setMousePos({15, 15});  // the pointer got there without a move event
  // If the layer were already known here, the last check would prove nothing about the press.
  EXPECT_NE(display().getMouseLayer(), r);
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(display().getMouseLayer(), r);
}

TEST_F(DisplayTest, TransparentPixelsLetTheClickThroughToTheLayerBelow) {
  open();
  Recorder* below = recorder(10, 10, true, false);
  qBitmap* holed = solid(20, 20, 0xFFFF0000);
  holed->fill(qColorSpec(0x00000000), qRect<short>(0, 0, 10, 10));  // alpha 0 sets bit 15
  auto* top = new qSprite(0, holed);
  holed->release();
  top->setPosition({10, 10});
  top->setParent(qApp::display);
  top->setVisible(true);
  // Both sprites cover the same square. (12, 12) is pixel (2, 2) of the top one, inside its hole;
  // (25, 25) is pixel (15, 15), outside it.
  EXPECT_EQ(qApp::display->findLayer({12, 12}), below);
  EXPECT_EQ(qApp::display->findLayer({25, 25}), top);
  display().moveMouse({12, 12});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(below->mice.size(), 3u);
}

TEST_F(DisplayTest, ReleasingCaptureAndFocusTellsTheLayer) {
  open();
  Recorder* r = recorder(0, 0, true, true);
  display().captureMouse(r);
  display().setKbdFocus(r);
  display().releaseMouse();
  display().releaseKbd();
  // Only the loss is reported: taking the capture or the focus sends the layer nothing.
  EXPECT_EQ(r->mice, (std::vector<qMouseEvent::mouseEvType>{qMouseEvent::captureLost}));
  EXPECT_EQ(r->keys, (std::vector<int>{-1}));
  EXPECT_EQ(display().getCapture(), nullptr);
}

TEST_F(DisplayTest, TheCaptureGetsTheMouseWhereverItIs) {
  open();
  Recorder* r = recorder(0, 0, true, false);
  display().captureMouse(r);
  // Far outside the 20x20 square at the origin, so only the capture can bring these events to the
  // layer.
  display().moveMouse({300, 300});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(r->mice.size(), 3u);
  delete r;  // the capture goes with it
  EXPECT_EQ(display().getCapture(), nullptr);
}

// The pointer that leaves the window is the system's again, also in a drag
// held by a layer's capture (which still gets the moves): the framework's
// cursor is taken off the picture where it was.
TEST_F(DisplayTest, LeavingTheWindowShowsTheSystemPointerWithOrWithoutACapture) {
  // Counts pixels that are not the black set by open(). The recorder at (300, 300) is white too
  // but lies outside the counted square.
  auto cursorPixels = [] {  // the lit pixels where the framework's arrow is drawn
    int lit = 0;
    for (short y = 100; y < 132; ++y)
      for (short x = 100; x < 132; ++x) lit += !(frameAt(x, y) == qColorSpec(0xFF000000));
    return lit;
  };
  for (bool captured : {false, true}) {
    SCOPED_TRACE(captured ? "with a capture" : "without a capture");
    open();
    Recorder* held = recorder(300, 300, true, false);
    if (captured) display().captureMouse(held);
    display().moveMouse({100, 100});
    pass();
    ASSERT_FALSE(display().systemCursorShown());
    ASSERT_GT(cursorPixels(), 0);
    display().moveMouse({700, 100}, false);
    pass();
    EXPECT_TRUE(display().systemCursorShown());
    EXPECT_EQ(cursorPixels(), 0);
    // With the capture the layer gets both moves, the one inside and the one outside; without it,
    // the pointer is never over the layer.
    EXPECT_EQ(held->mice.size(), captured ? 2u : 0u);
    // Removes the layer, and the capture if it holds it, before the next round reuses the display.
    delete held;
  }
}

TEST_F(DisplayTest, WheelNotchesBecomeKeyPairs) {
  // lines: the system's setting of lines per notch; none when it cannot be
  // read, which moves one line per notch.
  struct row {
    bool takes;
    int notches;
    std::optional<int> lines;
    size_t pairs;
    size_t toHandlers;
    qKbdEvent::qVirtkey key;
  };
  // Three notches of 3 lines give 9 Down presses. Zero lines per notch means a page per notch, so
  // 2 notches give 2 Page Up presses.
  for (row r : {row{true, -3, 3, 9, 0, qKbdEvent::vkDown}, row{false, -3, 3, 0, 9, qKbdEvent::vkDown},
                row{true, 2, 0, 2, 0, qKbdEvent::vkPageUp}, row{true, 0, 3, 0, 0, qKbdEvent::vkDown},
                row{true, -3, std::nullopt, 3, 0, qKbdEvent::vkDown}}) {
    SCOPED_TRACE(r.notches);
    open();
    EventLog log;
    Recorder* layer = recorder(0, 0, false, r.takes);
    // No focus is set here; the wheel finds its layer by the pointer, which has to be over it.
    display().setMousePos({5, 5});
    display().wheel(r.notches, r.lines);
    size_t downs = 0;
    // Releases were recorded as negative codes, so this counts presses only.
    for (int k : layer->keys) downs += k == r.key;
    // A layer that refuses is offered only the first notch; the rest go
    // where that one ended.
    EXPECT_EQ(downs, r.takes ? r.pairs : (r.notches ? 1u : 0u));
    EXPECT_EQ(log.keys.size(), r.toHandlers);
    delete layer;
  }
}

TEST_F(DisplayTest, AClimbedWheelSkipsTheLayerThatRefusedOnce) {
  open();
  struct takingGroup : qCompLayer {
    takingGroup() : qCompLayer(0, {0, 0, 100, 100}) {}
    bool handleKbd(qKbdEvent const& e) override {
      taken += e.isKeyDown();
      return true;
    }
    int taken = 0;
  };
  auto* parent = new takingGroup;
  parent->setParent(qApp::display);
  parent->setVisible(true);
  Recorder* child = recorder(0, 0, false, false, parent);
  display().setMousePos({5, 5});
  display().wheel(-2, 3);
  EXPECT_EQ(child->keys.size(), 1u);  // offered only the first notch
  // Two notches of three lines make six presses. The parent gets all of them, including the first,
  // which the child refused.
  EXPECT_EQ(parent->taken, 6);
}

TEST_F(DisplayTest, AModalDialogTakesClicksOutsideItAndPassesThoseInside) {
  open();
  Recorder* outside = recorder(300, 300, true, false);
  qDialog* d = dialog(0, 0, 10);
  Recorder* inside = recorder(10, 10, true, false, d);
  display().setModalDialog(d);
  display().moveMouse({305, 305});
  display().pressButton(qMouseEvent::leftDown);
  // The point is over this recorder and outside the dialog's 100x100 square, so the dialog must
  // have kept the events from it.
  EXPECT_TRUE(outside->mice.empty());
  display().moveMouse({15, 15});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(inside->mice.size(), 3u);
}

TEST_F(DisplayTest, AHungryLayerKeepsItsInputUnderAModalDialog) {
  open();
  auto* hungry = new qHungryLayer(0, {300, 300, 50, 50});
  hungry->setParent(qApp::display);
  hungry->setVisible(true);
  // Sits at (300, 300) on the screen, its parent's corner, beyond the dialog. The recorder itself
  // is not hungry; it keeps its input through its parent.
  Recorder* r = recorder(0, 0, true, false, hungry);
  qDialog* d = dialog(0, 0, 10);
  display().setModalDialog(d);
  display().moveMouse({305, 305});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(r->mice.size(), 3u);
}

TEST_F(DisplayTest, AModalPopupTakesEveryClickAndLosesFocusOnDeactivation) {
  open();
  Recorder* r = recorder(0, 0, true, false);
  struct popup : qCtl {
    popup()
        : qCtl(ctPopup, 0, 3, nullptr, 0, {200, 200, 50, 50}, "", 0, nullptr, nullptr, 0u, nullptr) {}
    // Counts every mouse event, moves too, so a move and a press come to three.
    bool handleMouse(qMouseEvent const&) override { return ++clicks, true; }
    bool handleKbd(qKbdEvent const& e) override { return lost += e.isLostCapture(), true; }
    int clicks = 0, lost = 0;
  };
  auto* p = new popup;
  p->setParent(qApp::display);
  p->setVisible(true);
  display().setModalDialog(p);
  display().moveMouse({5, 5});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_TRUE(r->mice.empty());
  EXPECT_EQ(p->clicks, 3);
  // The test never gives the popup the focus itself, yet the popup is told of the loss exactly
  // once.
  display().onActivate(false);
  EXPECT_EQ(p->lost, 1);
}

TEST_F(DisplayTest, AModalDialogIsRaisedAboveTheOtherDialogs) {
  open();
  dialog(0, 0, 300);
  qDialog* d = dialog(0, 0, 10);
  display().setModalDialog(d);
  // The raise goes 100 above the highest of the other dialogs: 300 gives 400 here, and that 400
  // gives 500 for the next one below.
  EXPECT_EQ(d->getBasePriority(), 400);
  qDialog* alone = dialog(0, 0, 5);
  alone->setVisible(false);
  qDialog* next = dialog(0, 0, 1);
  display().setModalDialog(next);
  EXPECT_EQ(next->getBasePriority(), 500);
}

TEST_F(DisplayTest, KeysGoToTheFocusAndOtherwiseToTheHandlers) {
  open();
  EventLog log;
  Recorder* r = recorder(0, 0, false, true);
  display().typeKey(true, qKbdEvent::vkA, "a");
  EXPECT_EQ(log.keys.size(), 1u);
  display().setKbdFocus(r);
  display().typeKey(true, qKbdEvent::vkA, "abc");
  // One event carries all three characters, so the layer records a single press. It takes the key,
  // so the log stays at one.
  EXPECT_EQ(r->keys, (std::vector<int>{qKbdEvent::vkA}));
  EXPECT_EQ(log.keys.size(), 1u);
  // Keys typed while the loop was busy arrive as one event with every character.
  display().releaseKbd();
  display().typeKey(true, qKbdEvent::vkA, "abc");
  ASSERT_EQ(log.keys.size(), 2u);
  EXPECT_EQ(std::string(log.keys[1].getChars(), log.keys[1].getCharCount()), "abc");
}

TEST_F(DisplayTest, AControlNotifiesTheProgramThroughTheDisplay) {
  open();
  EventLog log;
  auto* c = new qStaticCtl(42, qApp::display, 0, {0, 0, 10, 10}, "", 0, qColorSpec(0u), nullptr);
  // The control's event reaches the log by way of its parent, the display, and is recorded under
  // the control's id, 42.
  EXPECT_TRUE(c->handleCtlEvent(c, 1));
  EXPECT_EQ(log.controls, (std::vector<unsigned long>{42}));
}

TEST_F(DisplayTest, FocusOnAnotherDialogsControlDropsTheActiveDialog) {
  open();
  qDialog* first = dialog(0, 0, 1);
  qDialog* second = dialog(200, 0, 1);
  auto* control = new qStaticCtl(1, second, 0, {0, 0, 10, 10}, "", 0, qColorSpec(0u), nullptr);
  // Showing the second dialog made it the active one, so the first is made active again by hand.
  qDialog::setActive(first);
  EXPECT_TRUE(first->isSelected());
  display().setKbdFocus(control);
  // The second dialog does not take over when its control gets the focus; no dialog is active.
  EXPECT_EQ(qDialog::getActive(), nullptr);
  EXPECT_FALSE(first->isSelected());
  // A modal dialog stays active when the click lands elsewhere.
  qDialog* keeper = dialog(0, 0, 1, qDialog::attrModal);
  EXPECT_EQ(qDialog::getActive(), keeper);
  // The point lies outside all three dialogs, so the click lands on none of them.
  display().moveMouse({500, 400});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(qDialog::getActive(), keeper);
}

}  // namespace display_input_test
