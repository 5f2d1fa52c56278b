// Dialogs: activation and modal contagion, the focus walk, moving and
// resizing with the mouse, Enter and Escape on key-up, application
// activation, and dialogs that their own handlers delete.

#include <gtest/gtest.h>

#include <algorithm>

#include "ui_fixture.h"

namespace ui_dialog_test {

using namespace qSh;

namespace {
using kq = qEvent::keyQualState;
constexpr kq kShift = qEvent::kqShift;
}  // namespace

// The second dialog asks for no attributes. It takes the modal bit from the modal dialog already
// open, since a plain dialog could not take the activation from that one.
TEST_F(UiTest, ADialogBuiltWhileAModalOneIsOpenIsModalToo) {
  RecordingDialog* modal = dialog({10, 10, 200, 100}, qDialog::attrModal);
  EXPECT_TRUE(qDialog::hasModalDialog());
  EXPECT_EQ(qDialog::getActive(), modal);
  RecordingDialog* later = dialog({300, 10, 200, 100});
  EXPECT_TRUE(later->getAttrib() & qDialog::attrModal);
  EXPECT_EQ(display().getModalList().front(), later);
  EXPECT_EQ(qDialog::getActive(), later);
  // Closing it activates the modal one below.
  delete later;
  EXPECT_EQ(qDialog::getActive(), modal);
  EXPECT_TRUE(modal->isSelected());
}

TEST_F(UiTest, AnActiveModalDialogStaysActive) {
  RecordingDialog* modal = dialog({10, 10, 200, 100}, qDialog::attrModal);
  qDialog::setActive(nullptr);
  EXPECT_EQ(qDialog::getActive(), modal);
  modal->setVisible(false);
  EXPECT_EQ(qDialog::getActive(), modal);
  EXPECT_TRUE(modal->isSelected());
  // The modal bit cannot be taken away.
  modal->clearAttrib(qDialog::attrModal);
  EXPECT_TRUE(modal->getAttrib() & qDialog::attrModal);
}

// The plain dialog has to be built first: built after the modal one it would become modal itself.
TEST_F(UiTest, SetActiveWithAPlainDialogLeavesAModalOneActive) {
  RecordingDialog* plain = dialog({300, 10, 200, 100});
  RecordingDialog* modal = dialog({10, 10, 200, 100}, qDialog::attrModal);
  qDialog::setActive(plain);
  EXPECT_EQ(qDialog::getActive(), modal);
  EXPECT_FALSE(plain->isSelected());
}

// The base priority is 0 here. Activating the second dialog takes the hundred back from the first
// and moves the keyboard focus along.
TEST_F(UiTest, TheActiveDialogIsDrawnAHundredAboveItsBasePriority) {
  RecordingDialog* first = dialog();
  EXPECT_EQ(first->getPriority(), 100);
  RecordingDialog* second = dialog();
  EXPECT_EQ(first->getPriority(), 0);
  EXPECT_EQ(second->getPriority(), 100);
  EXPECT_EQ(display().getKbdFocus(), second);
}

// The walk follows the order in which the controls were added, not their place: c stands beside a,
// yet comes after b, because the panel holding b was added earlier. The walk goes down into the
// panel, which takes no focus itself, and passes over the label and the disabled button.
TEST_F(UiTest, TabWalksTheFocusableEnabledControlsAndWraps) {
  RecordingDialog* d = dialog();
  qPushButton* a = push(d, 1, {10, 30, 40, 20});
  new qStaticCtl(2, d, 0, {60, 30, 40, 20}, "label", 0, qColorSpec(0u), nullptr);
  qPushButton* off = push(d, 3, {110, 30, 40, 20});
  off->setEnabled(false);
  auto* panel = new qCompLayer(0, {0, 60, 200, 60});
  panel->setParent(d);
  panel->setVisible(true);
  qPushButton* b = push(panel, 4, {10, 0, 40, 20});
  qPushButton* c = push(d, 5, {160, 30, 40, 20});
  EXPECT_EQ(d->internalGetFocus(), nullptr);
  struct step { kq qualifier; qCtl* focus; };
  // Each step starts from the focus the step before left, so their order matters. Shift+Tab from a
  // wraps backward to c.
  for (step s : {step{qEvent::kqNone, a}, step{qEvent::kqNone, b}, step{qEvent::kqNone, c},
                 step{qEvent::kqNone, a}, step{kShift, c}, step{kShift, b}}) {
    key(qKbdEvent::vkTab, s.qualifier);
    EXPECT_EQ(d->internalGetFocus(), s.focus);
    EXPECT_TRUE(s.focus->hasFocus());
  }
  EXPECT_FALSE(a->hasFocus());
}

TEST_F(UiTest, ShowingADialogFocusesItsFirstControlAndOneWithoutControlsKeepsNone) {
  // Built with new and shown by hand, because showing sets the focus and the controls must exist
  // by then. The label comes first but cannot take the focus.
  auto* d = new RecordingDialog(log, {100, 100, 300, 200});
  new qStaticCtl(1, d, 0, {10, 30, 40, 20}, "label", 0, qColorSpec(0u), nullptr);
  qPushButton* b = push(d, 2, {60, 30, 40, 20});
  d->setVisible(true);
  EXPECT_EQ(d->internalGetFocus(), b);
  RecordingDialog* empty = dialog();
  key(qKbdEvent::vkTab);
  EXPECT_EQ(empty->internalGetFocus(), nullptr);
}

TEST_F(UiTest, DraggingTheTitleLeftLeavesTwentyPixelsInThePort) {
  RecordingDialog* d = dialog();
  move({150, 105});
  down();
  move({-400, 105});
  up();
  // The press is 50 pixels in from the left edge, so the pointer at -400 asks for a left edge of
  // -450. The move stops at 20 - 300 = -280, which leaves a strip to grab again, and the whole
  // drag makes one report.
  EXPECT_EQ(d->getPosition(), (qPoint<short>(-280, 100)));
  EXPECT_EQ(log, (reports{{100, qDialog::evMoved}}));
  // Down past the bottom: the title bar stays in the port.
  move({0, 105});
  down();
  move({0, 900});
  up();
  EXPECT_EQ(d->getPosition().y(), 480 - d->getInset().top());
}

TEST_F(UiTest, AFixedDialogDoesNotMove) {
  RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrFixed);
  move({150, 105});
  down();
  move({250, 205});
  up();
  EXPECT_EQ(d->getPosition(), (qPoint<short>(100, 100)));
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, AResizeKeepsTheMinimumSizeAndAsksTheDialog) {
  RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrResizable);
  // Bottom-right corner towards the top-left, far past the minimum.
  move({398, 298});
  down();
  move({0, 0});
  up();
  // The press is 2 pixels inside the corner at (400, 300), so the pointer at (0, 0) asks for a
  // negative size. The size stops at 16 by 20, and the top-left corner, which is not dragged,
  // stays.
  EXPECT_EQ(d->getSize(), (qSize<short>(16, 20)));
  EXPECT_EQ(d->getPosition(), (qPoint<short>(100, 100)));
  EXPECT_EQ(log, (reports{{100, qDialog::evResizeBegan}, {100, qDialog::evResized}, {100, qDialog::evResizeEnded}}));
  // A size the dialog refuses keeps the bounds and reports no resize.
  log.clear();
  // The dialog now spans 100 to 116 across, so the press at 114 takes its right edge again. The
  // pointer at 300 asks for a width of about 200, over the 100 allowed. Begin and end are still
  // reported as a pair.
  d->maxWidth = 100;
  move({114, 118});
  down();
  move({300, 118});
  up();
  EXPECT_EQ(d->getSize(), (qSize<short>(16, 20)));
  EXPECT_EQ(log, (reports{{100, qDialog::evResizeBegan}, {100, qDialog::evResizeEnded}}));
}

TEST_F(UiTest, TheLeftEdgeMovesAndTheRightEdgeStays) {
  RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrResizable);
  move({101, 200});
  down();
  move({51, 200});
  up();
  // The drag of 50 takes the left edge from 100 to 50 and the width from 300 to 350, so the right
  // edge stays at 400.
  EXPECT_EQ(d->getBounds(), (qRect<short>(50, 100, 350, 200)));
}

TEST_F(UiTest, HoveringOverAnEdgeCapturesTheMouseUntilItLeaves) {
  RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrResizable);
  move({101, 200});
  EXPECT_EQ(display().getCapture(), d);
  move({200, 200});
  EXPECT_EQ(display().getCapture(), nullptr);
}

TEST_F(UiTest, AClickOutsideAModalDialogBeepsAndOutsideAPlainOnePassesThrough) {
  EventLog handlers;
  RecordingDialog* plain = dialog({10, 10, 100, 100});
  (void)plain;
  // Counts the left presses that reach the handlers: 1 after the click outside the plain dialog,
  // and still 1 after the modal dialog has swallowed the next one.
  auto presses = [&handlers] { return std::count(handlers.mice.begin(), handlers.mice.end(), qMouseEvent::leftDown); };
  move({500, 400});
  down();
  EXPECT_EQ(platform().beepCount(), 0);
  EXPECT_EQ(presses(), 1);
  up();
  dialog({100, 100, 300, 200}, qDialog::attrModal);
  move({500, 400});
  down();
  EXPECT_EQ(platform().beepCount(), 1);
  EXPECT_EQ(presses(), 1);
}

TEST_F(UiTest, EnterAndEscapeActOnTheirKeyUp) {
  RecordingDialog* d = dialog();
  // A key-up without its key-down does nothing, so a dialog opened by a key press does not act on
  // that key's release.
  display().typeKey(false, qKbdEvent::vkReturn);
  display().typeKey(false, qKbdEvent::vkEscape);
  EXPECT_TRUE(log.empty());
  display().typeKey(true, qKbdEvent::vkReturn);
  EXPECT_TRUE(log.empty());
  display().typeKey(false, qKbdEvent::vkReturn);
  key(qKbdEvent::vkEscape);
  EXPECT_EQ(log, (reports{{100, qDialog::evEnter}, {100, qDialog::evClose}}));
  (void)d;
}

TEST_F(UiTest, EnterPressesTheFocusedPushButtonOnlyWhenItIsEnabled) {
  RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrEnterPresses);
  qPushButton* b = push(d, 7, {10, 30, 60, 20});
  key(qKbdEvent::vkTab);
  ASSERT_EQ(d->internalGetFocus(), b);
  // The focused button takes the first Enter, and the dialog reports no evEnter for it. With the
  // button disabled the same key falls through to the dialog.
  key(qKbdEvent::vkReturn);
  b->setEnabled(false);
  key(qKbdEvent::vkReturn);
  EXPECT_EQ(log, (reports{{7, qButCtl::evClicked}, {100, qDialog::evEnter}}));
}

TEST_F(UiTest, TheFocusedControlLeavesWithTheApplicationAndComesBack) {
  RecordingDialog* d = dialog();
  qPushButton* b = push(d, 7, {10, 30, 60, 20});
  key(qKbdEvent::vkTab);
  ASSERT_TRUE(b->hasFocus());
  qEvent::internalDispatch(qSysEvent(qSysEvent::appDeactivated, nullptr));
  EXPECT_FALSE(b->hasFocus());
  // The dialog shows no focus while the application is inactive, yet b gets it back on activation
  // without a key or a click.
  EXPECT_EQ(d->internalGetFocus(), nullptr);
  qEvent::internalDispatch(qSysEvent(qSysEvent::appActivated, nullptr));
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(d->internalGetFocus(), b);
}

// Every way a dialog reports, with the dialog deleting itself on that
// report: nothing touches it afterwards (the sanitizers watch).
TEST_F(UiTest, ADialogDeletedByItsOwnHandlerIsSafeOnEveryPath) {
  enum class act { click, space, enter, enterOnButton, escape, move, resizeBegin, resize, resizeEnd,
                   toggle, toggleSpace, radio, radioSpace, arrow };
  // The code names the report on which the dialog deletes itself. It has a meaning only together
  // with its sender: 2 is a push button's click but also the dialog's answer to Escape.
  struct row { act how; int code; };
  for (row r : {row{act::click, 2}, row{act::space, 2}, row{act::enter, 1}, row{act::enterOnButton, 2},
                row{act::escape, 2}, row{act::move, 3}, row{act::resizeBegin, 4}, row{act::resize, 5},
                row{act::resizeEnd, 6}, row{act::toggle, 1}, row{act::toggleSpace, 1}, row{act::radio, 1},
                row{act::radioSpace, 1}, row{act::arrow, 1}}) {
    SCOPED_TRACE(int(r.how));
    RecordingDialog* d = dialog({100, 100, 300, 200}, qDialog::attrResizable | qDialog::attrEnterPresses);
    d->deleteOn = r.code;
    qPushButton* b = push(d, 1, {20, 40, 60, 20});
    q2StateButton* c = check(d, 2, {20, 70, 80, 20});
    auto* group = new qGroupCtl(3, d, 0, {20, 100, 200, 60}, "", 0, qColorSpec(0u), nullptr);
    qRadioButton* r1 = radio(group, 4, {0, 0, 80, 20});
    radio(group, 5, {0, 30, 80, 20});
    switch (r.how) {
      case act::click: click(at(b)); break;
      case act::space: b->grabFocus(); key(qKbdEvent::vkSpace); break;
      case act::enter: key(qKbdEvent::vkReturn); break;
      case act::enterOnButton: b->grabFocus(); key(qKbdEvent::vkReturn); break;
      case act::escape: key(qKbdEvent::vkEscape); break;
      case act::move: move({200, 105}); down(); move({210, 115}); up(); break;
      // The three cases share one drag and differ in the code that deletes. With 4 the dialog goes
      // when the resize begins, so the rest of the drag runs without it.
      case act::resizeBegin: case act::resize: case act::resizeEnd:
        move({398, 298}); down(); move({420, 310}); up(); break;
      case act::toggle: click(at(c)); break;
      case act::toggleSpace: c->grabFocus(); key(qKbdEvent::vkSpace); break;
      case act::radio: click(at(r1)); break;
      case act::radioSpace: r1->grabFocus(); key(qKbdEvent::vkSpace); break;
      case act::arrow: group->grabFocus(); key(qKbdEvent::vkDown); break;
    }
    // From here on d must not be used. The log outlasts the dialog, and its last entry has to be
    // the deleting code: a later one would come from a dialog already gone.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().second, r.code);
    EXPECT_EQ(qDialog::getActive(), nullptr);
    EXPECT_EQ(display().getKbdFocus(), nullptr);
    // The display keeps working.
    click({600, 450});
    pass();
    log.clear();
  }
}

}  // namespace ui_dialog_test
