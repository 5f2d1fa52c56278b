// The control base and themes: inheritance of colour and font, automatic
// size, sibling walks, hit testing without a theme, capture on disabling,
// placeholders, and theme references.

#include <gtest/gtest.h>

#include "qError.h"
#include "qFont.h"
#include "qModule.h"
#include "ui_fixture.h"

namespace ui_control_test {

using namespace qSh;

namespace {

// A control of any kind with no theme, as subclasses build them.
class BareCtl : public qCtl {
 public:
  BareCtl(qCompLayer* parent, qRect<short> const& r, qColorSpec color)
      : qCtl(ctStatic, 0, 9, parent, 0, r, "", 0, nullptr, nullptr, color, nullptr) {}
  // Stores the enabled state as it stands while the event is being delivered, so a test can tell
  // whether the event came before or after a change of state.
  bool handleMouse(qMouseEvent const& e) override {
    mice.push_back({e.getType(), isEnabled()});
    return true;
  }
  std::vector<std::pair<qMouseEvent::mouseEvType, bool>> mice;
};

// Counts what the standard theme is asked to do.
class CountingTheme : public qStdTheme {
 public:
  // Counts first and then forwards, so controls are still laid out as under the standard theme.
  void internalCalcLayout(qCtl* ctl) override {
    ++layouts;
    qStdTheme::internalCalcLayout(ctl);
  }
  void renderDefault(qCtl* ctl, qBitmap& target, qPoint<short> const& origin,
                     qRect<short> const& update) override {
    ++drawn;
    qStdTheme::renderDefault(ctl, target, origin, update);
  }
  // Counts through a pointer because the test reads the number after the last release of the
  // theme. The pointer starts as null, so a test has to set it before that release.
  void cleanUpNow() override { ++*cleanups; }
  int layouts = 0, drawn = 0;
  int* cleanups = nullptr;
};

// A user control that paints itself red.
class RedCtl : public qUserCtl {
 public:
  RedCtl(qCompLayer* parent, qRect<short> const& r)
      : qUserCtl(5, parent, 0, r, "", 0, qColorSpec(0u), nullptr) {}
  // Bounds are relative to the parent, so the origin is added to reach coordinates in the target.
  // Returning true says the control has drawn itself, which keeps the theme's default drawing out.
  bool render(qBitmap& target, qPoint<short> const& origin, qRect<short> const&) override {
    qRect<short> r = getBounds();
    r += origin;
    target.fill(qColorSpec(0xFFFF0000), r);
    return true;
  }
};

}  // namespace

TEST_F(UiTest, AControlInheritsTheDialogsColourAndFontAndOnTheDisplayGetsBlackAndTheDefaultFont) {
  qFont* font = qFont::create(qFont::stdFont(4));
  ASSERT_NE(font, nullptr);
  auto* d = new RecordingDialog(log, {10, 10, 200, 100});
  d->setColor(qColorSpec(0xFF336699));
  d->setFont(font);
  // Drops the test's own reference. The dialog holds the font from here on, so the pointer can
  // still be compared below.
  font->release();
  // Colour 0 and a null font mean that none is given, which makes the control take both from its
  // dialog.
  qStaticCtl* inside = new qStaticCtl(1, d, 0, {5, 30, 50, 20}, "in", 0, qColorSpec(0u), nullptr);
  EXPECT_EQ(inside->getColor(), qColorSpec(0xFF336699));
  EXPECT_EQ(inside->getFont(), font);
  qStaticCtl* alone = new qStaticCtl(2, qApp::display, 0, {300, 300, 50, 20}, "out", 0, qColorSpec(0u), nullptr);
  EXPECT_EQ(alone->getColor(), qColorSpec(0xFF000000));
  EXPECT_EQ(alone->getFont(), app().getDefaultFont());
  // A colour of its own is kept.
  qStaticCtl* own = new qStaticCtl(3, d, 0, {5, 60, 50, 20}, "own", 0, qColorSpec(0xFF00FF00), nullptr);
  EXPECT_EQ(own->getColor(), qColorSpec(0xFF00FF00));
}

// A width and height of 0 ask for automatic size. The push buttons reach 50 + 30 = 80 to the right
// and 10 + 30 = 40 down, which gives 80 x 40.
TEST_F(UiTest, AControlWithoutWidthTakesTheSizeOfItsVisibleChildren) {
  RecordingDialog* d = dialog();
  auto* group = new qGroupCtl(1, d, 0, {10, 30, 0, 0}, "", 0, qColorSpec(0u), nullptr);
  push(group, 2, {0, 0, 40, 20});
  push(group, 3, {50, 10, 30, 30});
  // Were this hidden button counted, the group would be 100 + 20 = 120 high.
  radio(group, 4, {0, 100, 60, 20})->setVisible(false);
  EXPECT_EQ(group->getSize(), (qSize<short>(80, 40)));
}

TEST_F(UiTest, SiblingWalksSkipOtherLayersAndEndWithNull) {
  RecordingDialog* d = dialog();
  qPushButton* first = push(d, 1, {10, 30, 40, 20});
  // The sprite becomes a child of the dialog between the two buttons. It is a layer but no
  // control, so the walks have to step over it in both directions.
  sprite(60, 30, 10, 10, 0xFFFFFFFF, d);
  qPushButton* last = push(d, 2, {80, 30, 40, 20});
  EXPECT_EQ(first->nextCtl(), last);
  EXPECT_EQ(last->prevCtl(), first);
  EXPECT_EQ(last->nextCtl(), nullptr);
  EXPECT_EQ(first->prevCtl(), nullptr);
}

TEST_F(UiTest, AControlWithoutThemeIsHitOnlyWithAColour) {
  auto* clear = new BareCtl(qApp::display, {0, 0, 50, 50}, qColorSpec(0u));
  auto* coloured = new BareCtl(qApp::display, {100, 0, 50, 50}, qColorSpec(0xFF102030));
  // No dialog: alpha 0 became opaque black; make it transparent again.
  clear->setColor(qColorSpec(0u));
  // The point is given in the parent's coordinates, not the control's own: below, 110 hits a
  // control that starts at 100. A miss lets the search fall through to the display itself.
  EXPECT_EQ(clear->internalHitTest({10, 10}), qCtl::hitNone);
  EXPECT_EQ(display().findLayer({10, 10}), &display());
  EXPECT_EQ(coloured->internalHitTest({110, 10}), qCtl::hitCtl);
  EXPECT_EQ(display().findLayer({110, 10}), coloured);
}

TEST_F(UiTest, DisablingTheCaptureHolderReleasesItWhileAlreadyDisabled) {
  auto* c = new BareCtl(qApp::display, {0, 0, 50, 50}, qColorSpec(0xFF102030));
  display().captureMouse(c);
  // Disabling has to clear the enabled state before it gives up the capture, so that a handler of
  // captureLost already sees the control as disabled. The recorded pair holds false for that
  // reason.
  c->setEnabled(false);
  EXPECT_EQ(display().getCapture(), nullptr);
  ASSERT_EQ(c->mice.size(), 1u);
  EXPECT_EQ(c->mice[0], std::make_pair(qMouseEvent::captureLost, false));
}

TEST_F(UiTest, PlugInReplacesThePlaceholderAndRefusesAnUnknownId) {
  RecordingDialog* d = dialog();
  auto* placeholder = new qDummyUserCtl(7, d, 3, {20, 40, 60, 30}, "", 0, qColorSpec(0u), nullptr);
  auto* mine = new RedCtl(qApp::display, {0, 0, 1, 1});
  auto* stray = new RedCtl(qApp::display, {0, 0, 1, 1});
  // No control of the dialog has id 99, so plugIn has nothing to replace. It must throw before
  // changing anything: the placeholder stays and the stray control keeps its parent.
  stray->setId(99);
  EXPECT_THROW(stray->plugIn(d), qShellError);
  EXPECT_EQ(d->getCtl(7), placeholder);
  EXPECT_EQ(stray->getParent(), &display());
  // plugIn finds the placeholder by id, so the id is set first. Parent, bounds and priority 3 then
  // come from the placeholder, and the control's own 1 x 1 rectangle is lost.
  mine->setId(7);
  mine->plugIn(d);
  EXPECT_EQ(d->getCtl(7), mine);
  EXPECT_EQ(mine->getParent(), d);
  EXPECT_EQ(mine->getBounds(), (qRect<short>(20, 40, 60, 30)));
  EXPECT_EQ(mine->getPriority(), 3);
}

TEST_F(UiTest, AControlThatDrawsItselfIsNotDrawnByItsTheme) {
  int cleanups = 0;
  auto* theme = new CountingTheme;
  theme->cleanups = &cleanups;
  RecordingDialog* d = dialog();
  auto* red = new RedCtl(d, {10, 30, 20, 20});
  red->setTheme(theme);
  auto* plain = new qDummyUserCtl(6, d, 0, {40, 30, 20, 20}, "", 0, qColorSpec(0u), nullptr);
  plain->setTheme(theme);
  // The placeholder draws nothing either: its own drawing declines the theme's.
  pass();
  EXPECT_EQ(theme->drawn, 0);
  // The pixel has to lie inside the red control's 20 x 20 area on the display, so it depends on
  // where the fixture places its dialog.
  EXPECT_EQ(frameAt(115, 135), qColorSpec(0xFFFF0000));
  // Setting the same theme again lays nothing out.
  int layouts = theme->layouts;
  red->setTheme(theme);
  EXPECT_EQ(theme->layouts, layouts);
  // The controls hold references; the last release cleans up once.
  EXPECT_EQ(theme->getRefCount(), 3);
  // The three references are the test's own from new and one for each control; setting the same
  // theme twice added none. Deleting the dialog drops two, so the release below brings the count
  // to 0 and runs the clean-up.
  delete d;
  EXPECT_EQ(cleanups, 0);
  EXPECT_EQ(theme->release(), 0);
  EXPECT_EQ(cleanups, 1);
}

TEST_F(UiTest, APlugInModuleWithoutTheEntryGivesNoThemeAndIsNotKept) {
  EXPECT_EQ(qTheme::create("testmodule", "arg"), nullptr);
  EXPECT_EQ(qTheme::create("no-such-module", "arg"), nullptr);
  EXPECT_EQ(qTheme::create("../testmodule", "arg"), nullptr);
  // Loading the module again shows whether the failed create above let go of it: a reference left
  // behind would make the count higher than 1.
  qModule* module = qModule::load("testmodule");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->getRefCount(), 1);
  module->release();
}

}  // namespace ui_control_test
