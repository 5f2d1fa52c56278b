// Buttons, group boxes, static and user controls: press tracking, Space,
// radio exclusivity, arrow keys in a group, pictures per state.

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui_button_test {

using namespace qSh;

TEST_F(UiTest, APushButtonReportsOneClickOnlyWhenReleasedInside) {
  RecordingDialog* d = dialog();
  qPushButton* b = push(d, 1, {20, 40, 60, 20});
  move(at(b));
  down();
  EXPECT_TRUE(b->isSelected());
  move({20, 20});
  EXPECT_FALSE(b->isSelected());
  move(at(b));
  EXPECT_TRUE(b->isSelected());
  up();
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(log, (reports{{1, qButCtl::evClicked}}));
  // Released outside: nothing.
  move(at(b));
  down();
  move({20, 20});
  up();
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(display().getCapture(), nullptr);
}

TEST_F(UiTest, APushButtonPressedBySpaceAndLosingTheFocusReportsNothing) {
  RecordingDialog* d = dialog();
  qPushButton* b = push(d, 1, {20, 40, 60, 20});
  qPushButton* other = push(d, 2, {90, 40, 60, 20});
  b->grabFocus();
  display().typeKey(true, qKbdEvent::vkSpace);
  EXPECT_TRUE(b->isSelected());
  key(qKbdEvent::vkTab);
  EXPECT_EQ(d->internalGetFocus(), other);
  EXPECT_FALSE(b->isSelected());
  display().typeKey(false, qKbdEvent::vkSpace);
  EXPECT_TRUE(log.empty());
  // Space on the other one clicks it.
  key(qKbdEvent::vkSpace);
  EXPECT_EQ(log, (reports{{2, qButCtl::evClicked}}));
}

TEST_F(UiTest, ADisabledButtonIgnoresTheMouse) {
  RecordingDialog* d = dialog();
  qPushButton* b = push(d, 1, {20, 40, 60, 20});
  b->setEnabled(false);
  click(at(b));
  EXPECT_FALSE(b->isSelected());
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, ATwoStateButtonTogglesByClickAndSpaceAndRestoresWhenReleasedOutside) {
  RecordingDialog* d = dialog();
  q2StateButton* c = check(d, 1, {20, 40, 80, 20});
  click(at(c));
  EXPECT_TRUE(c->isSelected());
  move(at(c));
  down();
  EXPECT_FALSE(c->isSelected());
  move({20, 20});
  EXPECT_TRUE(c->isSelected());
  up();
  EXPECT_TRUE(c->isSelected());
  key(qKbdEvent::vkSpace);
  EXPECT_FALSE(c->isSelected());
  // Space held while the focus goes: the state before the press comes back.
  display().typeKey(true, qKbdEvent::vkSpace);
  display().typeKey(true, qKbdEvent::vkSpace);  // the key repeats
  EXPECT_TRUE(c->isSelected());
  dialog({400, 300, 100, 100});  // another dialog takes the keyboard
  EXPECT_FALSE(c->isSelected());
  EXPECT_EQ(log, (reports{{1, qButCtl::evToggled}, {1, qButCtl::evToggled}}));
}

TEST_F(UiTest, RadioButtonsOfOneParentExcludeEachOther) {
  RecordingDialog* d = dialog();
  qRadioButton* a = radio(d, 1, {20, 40, 80, 20});
  qRadioButton* b = radio(d, 2, {20, 70, 80, 20});
  click(at(a));
  EXPECT_TRUE(a->isSelected());
  click(at(b));
  EXPECT_TRUE(b->isSelected());
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(b->getSelected(), b);
  // Clicking the selected one changes and reports nothing.
  click(at(b));
  EXPECT_EQ(log, (reports{{1, qButCtl::evSelected}, {2, qButCtl::evSelected}}));
  // Pressed and released outside: the sibling selected before comes back.
  move(at(a));
  down();
  EXPECT_TRUE(a->isSelected());
  EXPECT_FALSE(b->isSelected());
  move({20, 20});
  EXPECT_TRUE(b->isSelected());
  move(at(a));
  move({20, 20});
  up();
  EXPECT_TRUE(b->isSelected());
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(UiTest, AGroupWithoutSelectionTakesTheFocusAndTheArrowsSelect) {
  RecordingDialog* d = dialog();
  auto* group = new qGroupCtl(10, d, 0, {20, 40, 200, 100}, "Group", qGroupCtl::attrFramed,
                              qColorSpec(0u), nullptr);
  qRadioButton* a = radio(group, 1, {10, 20, 80, 20});
  qRadioButton* b = radio(group, 2, {10, 45, 80, 20});
  qRadioButton* c = radio(group, 3, {10, 70, 80, 20});
  key(qKbdEvent::vkTab);
  EXPECT_EQ(d->internalGetFocus(), group);
  EXPECT_TRUE(group->hasFocus());
  EXPECT_EQ(group->internalGetFocus(), nullptr);
  key(qKbdEvent::vkRight);
  EXPECT_EQ(group->internalGetFocus(), a);
  EXPECT_TRUE(a->isSelected());
  key(qKbdEvent::vkDown);
  EXPECT_TRUE(b->isSelected());
  key(qKbdEvent::vkLeft);
  key(qKbdEvent::vkUp);
  EXPECT_EQ(group->internalGetFocus(), c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(log, (reports{{1, 1}, {2, 1}, {1, 1}, {3, 1}}));
  // Disabling the group disables its buttons.
  group->setEnabled(false);
  EXPECT_FALSE(b->isEnabled());
  // The group itself never takes the mouse, only its children.
  EXPECT_EQ(group->findLayer({25, 45}), nullptr);
}

TEST_F(UiTest, AGroupFocusesItsSelectedRadioButton) {
  RecordingDialog* d = dialog();
  auto* group = new qGroupCtl(10, d, 0, {20, 40, 200, 100}, "", 0, qColorSpec(0u), nullptr);
  radio(group, 1, {10, 20, 80, 20});
  qRadioButton* b = radio(group, 2, {10, 45, 80, 20});
  b->setSelected(true);
  key(qKbdEvent::vkTab);
  EXPECT_EQ(group->internalGetFocus(), b);
  // Space on a selected radio button reports it again.
  key(qKbdEvent::vkSpace);
  EXPECT_EQ(log, (reports{{2, 1}}));
}

namespace {

qBitmap* picture(uint32_t color) { return DisplayTest::solid(30, 20, color); }

}  // namespace

TEST_F(UiTest, APictureButtonShowsThePictureOfItsState) {
  RecordingDialog* d = dialog();
  qBitmap* normal = picture(0xFF0000FF);
  qBitmap* pressed = picture(0xFF00FF00);
  qBitmap* disabled = picture(0xFF808080);
  qBitmap* disabledPressed = picture(0xFF404040);
  auto* b = new qPushButton(1, d, 0, {20, 40, 99, 99}, 0, *normal, *pressed, *disabled, *disabledPressed);
  // The image theme sizes the button to its picture.
  EXPECT_EQ(b->getSize(), (qSize<short>(30, 20)));
  EXPECT_EQ(b->getImage(), normal);
  move(at(b));
  down();
  EXPECT_EQ(b->getImage(), pressed);
  up();
  b->setEnabled(false);
  EXPECT_EQ(b->getImage(), disabled);
  pass();
  // Away from the mouse cursor, which is drawn over the frame.
  EXPECT_EQ(frameAt(at(b, 25, 15).x(), at(b, 25, 15).y()), qColorSpec(0xFF848484));
  // A button whose disabled pair is incomplete keeps its picture.
  auto* half = new q2StateButton(2, d, 0, {80, 40, 30, 20}, "", 0, qColorSpec(0u), nullptr);
  half->setImages(normal, pressed, disabled, nullptr);
  EXPECT_EQ(half->getTheme(), qCtl::stdImgTheme);
  EXPECT_EQ(half->getImage(), normal);
  half->setEnabled(false);
  EXPECT_EQ(half->getImage(), normal);
  // Four null pictures on a button without pictures change nothing.
  qPushButton* plain = push(d, 3, {150, 40, 60, 20});
  plain->setImages(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(plain->getTheme(), qCtl::stdTheme);
  for (qBitmap* p : {normal, pressed, disabled, disabledPressed}) p->release();
}

TEST_F(UiTest, APictureButtonIsNotHitOnItsTransparentPixels) {
  RecordingDialog* d = dialog();
  qBitmap* holed = qBitmap::create({20, 20}, qColorSpec(0xFF0000FF), qBitmap::pf32Bit, nullptr);
  holed->setAlphaValid(true);
  holed->fill(qColorSpec(0u), qRect<short>(0, 0, 10, 20));
  auto* b = new qPushButton(1, d, 0, {20, 40, 20, 20}, 0, *holed, *holed, *holed, *holed);
  holed->release();
  EXPECT_EQ(b->internalHitTest({22, 45}), qCtl::hitNone);
  EXPECT_EQ(b->internalHitTest({35, 45}), qCtl::hitCtl);
}

TEST_F(UiTest, StaticAndPlaceholderControlsTakeNoFocusAndDrawNothingOfTheirOwn) {
  RecordingDialog* d = dialog();
  qBitmap* pic = picture(0xFF0000FF);
  auto* s = new qStaticCtl(1, d, 0, {20, 40, 30, 20}, 0, *pic);
  pic->release();
  EXPECT_STREQ(s->getText(), "");
  EXPECT_FALSE(s->getAttrib() & qCtl::attrTakesFocus);
  auto* placeholder = new qDummyUserCtl(2, d, 0, {100, 40, 50, 50}, "user", 0, qColorSpec(0xFFFF0000), nullptr);
  (void)placeholder;
  pass();
  // The dialog's own colour shows where the placeholder lies.
  EXPECT_EQ(frameAt(220, 160), frameAt(260, 160));
  EXPECT_EQ(frameAt(125, 145), qColorSpec(0xFF0000FF));
}

}  // namespace ui_button_test
