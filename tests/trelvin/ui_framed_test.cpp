// Framed dialogs: the client area where the program asked for it, frame
// geometry, anchoring, keeping on screen, moving by the title bar and
// Enter on the focused push button.

#include <gtest/gtest.h>

#include <memory>

#include "golden.h"
#include "qBitmap.h"
#include "qSuitCase.h"
#include "qTheme.h"
#include "ui_fixture.h"

namespace ui_framed_test {

using namespace qSh;

namespace {

class FramedDialog : public qDialog2 {
 public:
  FramedDialog(reports& log, qRect<short> const& bounds, unsigned long attributes = 0)
      : qDialog2(200, 0, bounds, "Framed", attributes, qColorSpec(0xFFC5C5C5), nullptr), log_(log) {}
  bool handleCtlEvent(qCtl* sender, int code) override {
    log_.emplace_back(sender->getId(), code);
    if (code == deleteOn) delete this;
    return true;
  }
  int deleteOn = -1;

 private:
  reports& log_;
};

}  // namespace

TEST_F(UiTest, TheClientAreaOfAFramedDialogIsWhereTheProgramAskedForIt) {
  auto* d = new FramedDialog(log, {100, 100, 200, 150});
  d->setVisible(true);
  short top = d->getInset().top();
  EXPECT_EQ(d->getFrameBounds(false), (qRect<short>(98, static_cast<short>(100 - top), 204,
                                                      static_cast<short>(150 + top + 2))));
  qPoint<short> client = d->getPosition();
  d->parentToDisplay(client);
  EXPECT_EQ(client, (qPoint<short>(100, 100)));
  EXPECT_EQ(d->getSize(), (qSize<short>(200, 150)));
  EXPECT_EQ(d->getFrame()->getParent(), &display());
  // The content flag changes nothing without a composite theme.
  EXPECT_EQ(d->getFrameBounds(true), d->getFrameBounds(false));
  // A control at (10, 10) of the dialog is at (110, 110) on the display.
  qPushButton* b = push(d, 1, {10, 10, 60, 24});
  EXPECT_EQ(at(b, 0, 0), (qPoint<short>(110, 110)));
  pass();
  EXPECT_EQ(display().findLayer({115, 115}), b);
}

// The client area's size is what setContentSize gave, in the standard
// theme and in a composite theme whose frame takes an inset.
TEST_F(UiTest, TheContentSizeIsTheSizeLessTheInset) {
  auto* plain = new FramedDialog(log, {100, 100, 200, 150});
  qTheme* composite = qTheme::create(static_cast<qSuitCase*>(nullptr));
  ASSERT_NE(composite, nullptr);
  auto* themed = new FramedDialog(log, {100, 100, 200, 150});
  themed->setTheme(composite);
  composite->release();
  for (FramedDialog* d : {plain, themed}) {
    d->setVisible(true);
    pass();
    d->setContentSize({180, 120});
    pass();
    EXPECT_EQ(d->getContentSize(), (qSize<short>(180, 120)));
  }
  EXPECT_NE(themed->getInset(), qInset<short>()) << "the composite frame takes an inset";
  delete plain;
  delete themed;
}

TEST_F(UiTest, KeepingOnTheDisplayAndAnchoringMoveTheFrame) {
  auto* d = new FramedDialog(log, {600, 100, 200, 150});
  d->keepOnDisplay({}, false);
  EXPECT_EQ(d->getFrameBounds(false).right(), 640);
  d->setFrameSize({900, 200}, false);
  d->keepOnDisplay({}, false);
  EXPECT_EQ(d->getFramePos(false).x(), 0);
  d->setFrameBounds({10, 10, 200, 150}, false);
  d->anchorToPort(0x1 | 0x2, false);
  EXPECT_EQ(d->getFrameBounds(false), (qRect<short>(0, 10, 640, 150)));
  d->anchorToPort(0, true);
  EXPECT_EQ(d->getFrameBounds(false), (qRect<short>(0, 165, 640, 150)));
  d->anchorToPort(0x8, false);
  EXPECT_EQ(d->getFrameBounds(false).bottom(), 480);
  // The client area follows the frame.
  EXPECT_EQ(d->getSize().width(), 640 - 4);
}

TEST_F(UiTest, DraggingTheTitleMovesTheFrameAndKeepsTheDialogActive) {
  auto* d = new FramedDialog(log, {100, 100, 200, 150});
  d->setVisible(true);
  qRect<short> frame = d->getFrameBounds(false);
  move({static_cast<short>(frame.left() + 50), static_cast<short>(frame.top() + 5)});
  down();
  EXPECT_EQ(qDialog::getActive(), d);
  move({static_cast<short>(frame.left() + 80), static_cast<short>(frame.top() + 45)});
  up();
  EXPECT_EQ(d->getFramePos(false), (qPoint<short>(static_cast<short>(frame.left() + 30),
                                                   static_cast<short>(frame.top() + 40))));
  EXPECT_EQ(log, (reports{{200, qDialog::evMoved}}));
  EXPECT_EQ(qDialog::getActive(), d);
}

TEST_F(UiTest, EnterShowsTheFocusedPushButtonPressedUntilItIsReleased) {
  auto* d = new FramedDialog(log, {100, 100, 200, 150});
  qPushButton* b = push(d, 1, {10, 10, 60, 24});
  d->setVisible(true);
  EXPECT_EQ(d->internalGetFocus(), b);
  display().typeKey(true, qKbdEvent::vkReturn);
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(log.empty());
  display().typeKey(false, qKbdEvent::vkReturn);
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(log, (reports{{1, qButCtl::evClicked}}));
}

TEST_F(UiTest, AFramedDialogDeletedByItsHandlerTakesItsFrameWithIt) {
  auto* d = new FramedDialog(log, {100, 100, 200, 150}, qDialog::attrModal);
  d->setVisible(true);
  d->deleteOn = qDialog::evClose;
  key(qKbdEvent::vkEscape);
  EXPECT_EQ(displayLayers(), 0);
  EXPECT_TRUE(display().getModalList().empty());
  pass();
}

// A picture of a framed dialog is what the display shows of its frame:
// title bar and borders with the client area inside.
TEST_F(UiTest, APictureOfAFramedDialogHoldsItsFrame) {
  auto* d = new FramedDialog(log, {100, 100, 200, 150});
  d->setText("Pictured");
  push(d, 1, {10, 10, 60, 24}, "OK");
  d->setVisible(true);
  pass();
  std::unique_ptr<qBitmap, void (*)(qBitmap*)> picture(d->createLayerImage(qBitmap::pf16Bit),
                                                        [](qBitmap* b) { b->release(); });
  ASSERT_NE(picture, nullptr);
  qRect<short> frame = d->getFrameBounds(false);
  ASSERT_EQ(picture->getSize(), frame.getSize());
  int differing = 0;
  for (short y = 0; y < frame.height(); ++y)
    for (short x = 0; x < frame.width(); ++x) {
      qPoint<short> onDisplay(static_cast<short>(frame.left() + x), static_cast<short>(frame.top() + y));
      if ((picture->getPixel({x, y}).getRGB() & 0xFFFFFF) != (display().frame()->getPixel(onDisplay).getRGB() & 0xFFFFFF))
        ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(UiTest, AFramedDialogMatchesItsGoldenPicture) {
  // An active framed dialog with controls in front of an inactive one: the
  // frames carry the title bars and borders around the client areas.
  auto* back = new FramedDialog(log, {40, 60, 300, 160});
  back->setText("Behind");
  back->setVisible(true);
  auto* d = new FramedDialog(log, {200, 150, 360, 220});
  d->setText("Framed dialog");
  qColorSpec inherit(0u);
  new qStaticCtl(1, d, 0, {16, 14, 320, 20}, "The client area starts below the title bar.", 0, inherit, nullptr);
  auto* sound = new q2StateButton(2, d, 0, {16, 48, 150, 20}, "Sound", 0, inherit, nullptr);
  sound->setSelected(true);
  auto* group = new qGroupCtl(3, d, 0, {180, 40, 160, 90}, "Reels", qGroupCtl::attrFramed, inherit, nullptr);
  new qRadioButton(4, group, 0, {12, 24, 140, 20}, "Three", 0, inherit, nullptr);
  auto* five = new qRadioButton(5, group, 0, {12, 52, 140, 20}, "Five", 0, inherit, nullptr);
  five->setSelected(true);
  auto* ok = push(d, 6, {150, 170, 90, 28}, "OK");
  push(d, 7, {250, 170, 90, 28}, "Cancel");
  d->setVisible(true);
  ok->grabFocus();
  pass();
  golden::expectMatches(*display().frame(), "ui_framed_dialog");
}

}  // namespace ui_framed_test
