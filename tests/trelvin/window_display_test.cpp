// The display's window: which resolution and mode a request gets, the
// events a switch posts, Alt+Enter, minimising, activation and closing.

#include <gtest/gtest.h>

#include <cstring>

#include "display_fixture.h"
#include "qError.h"
#include "qPal8.h"

namespace window_display_test {

using namespace qSh;

namespace {

using rows = std::vector<qSize<short>>;

}  // namespace

TEST_F(DisplayTest, AProgramWithoutCapabilitiesGetsNoWindow) {
  EventLog log;
  display().openDisplay();
  app().handleEvent();
  EXPECT_EQ(display().getMode(), qDisplay::noDisplay);
  EXPECT_FALSE(display().windowShown());
  EXPECT_EQ(log.sys, (std::vector<qSysEvent::sysEventType>{qSysEvent::displaySizeChanged,
                                                           qSysEvent::displayModeChanged}));
}

// A program that sets no palette of its own still sees its 8-bit pictures
// without one in colour: opening the display makes the default palette.
TEST_F(DisplayTest, AnEightBitPictureWithoutAPaletteShowsInTheDefaultPalette) {
  ASSERT_EQ(app().getAppPalette(), nullptr);
  open();
  ASSERT_NE(app().getAppPalette(), nullptr);
  EXPECT_TRUE(app().getAppPalette()->isSystemPalette());
  qBitmap* picture = qBitmap::create({8, 8}, qBitmap::pf8Bit, nullptr, nullptr, nullptr);
  std::memset(picture->lockData(), 20 + 5 * 36, std::size_t(picture->getPitch()) * 8);  // red in the colour cube
  picture->unlockData();
  auto* s = new qSprite(0, picture);
  picture->release();
  s->setParent(qApp::display);
  s->setVisible(true);
  pass();
  EXPECT_EQ(frameAt(4, 4).getRGB555() & 0x7FFF, 0x7C00);
}

TEST_F(DisplayTest, FullScreenTakesTheNearestModeTheDeviceAndProgramAllow) {
  struct row { rows modes; uint16_t caps; int mode; int rez; };
  for (row r : {
           row{{{1024, 768}, {800, 600}}, qDisplay::rez1024x768, qDisplay::fullScreen, qDisplay::rez1024x768},
           // no 1024x768 device mode: the nearest earlier row
           row{{{800, 600}, {640, 480}}, qDisplay::rez1024x768 | qDisplay::rez800x600, qDisplay::fullScreen,
               qDisplay::rez800x600},
           // no earlier row: the nearest later one
           row{{{1152, 864}}, qDisplay::rez1024x768 | qDisplay::rez1152x864, qDisplay::fullScreen,
               qDisplay::rez1152x864},
           // nothing allowed is available: a window
           row{{{800, 600}}, qDisplay::rez1024x768, qDisplay::windowed, qDisplay::rez1024x768},
       }) {
    headlessDisplay::setDesktop({0, 0, 1280, 984}, {1280, 1024}, r.modes);
    remakeDisplay();
    display().setAppCaps(r.caps);
    display().setPreferredMode(qDisplay::fullScreen);
    display().setPreferredRez(qDisplay::rez1024x768);
    display().openDisplay();
    EXPECT_EQ(display().getMode(), r.mode);
    EXPECT_EQ(display().getRez(), r.rez);
  }
}

TEST_F(DisplayTest, AFullScreenModeThatCannotBeSetGivesAWindow) {
  headlessDisplay::setFullScreenFails(true);
  open(qDisplay::rez800x600);
  display().setDisplayMode(qDisplay::fullScreen, qDisplay::rez800x600, false);
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
  EXPECT_EQ(display().getSize(), (qSize<short>(800, 600)));
}

// The error box must not stay hidden behind a full-screen picture.
TEST_F(DisplayTest, AFatalErrorLeavesFullScreenForAWindowOfTheSameResolution) {
  open(qDisplay::rez800x600);
  display().setDisplayMode(qDisplay::fullScreen, qDisplay::rez800x600, false);
  ASSERT_EQ(display().getMode(), qDisplay::fullScreen);
  app().fatalDialog("Something broke");
  EXPECT_EQ(platform().lastFatal(), "Something broke");
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
  EXPECT_EQ(display().getRez(), qDisplay::rez800x600);
}

TEST_F(DisplayTest, AWindowTooLargeForTheWorkAreaStepsBackThroughTheTable) {
  headlessDisplay::setDesktop({0, 0, 1024, 728}, {1024, 768}, {});
  remakeDisplay();
  open(qDisplay::rez1280x800);
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
  EXPECT_EQ(display().getRez(), qDisplay::rez800x600);
  EXPECT_EQ(display().getSize(), (qSize<short>(800, 600)));
  // Centred in the work area.
  EXPECT_EQ(display().lastPlacement().client, (qRect<short>(112, 64, 800, 600)));
}

TEST_F(DisplayTest, AnUnknownResolutionIsRefused) {
  open();
  EXPECT_THROW(display().setDisplayMode(qDisplay::windowed, 3, true), qShellError);
}

TEST_F(DisplayTest, AltEnterTogglesBetweenWindowAndFullScreen) {
  open(qDisplay::rez800x600);
  display().onAltEnter();
  EXPECT_EQ(display().getMode(), qDisplay::fullScreen);
  EXPECT_EQ(display().getRez(), qDisplay::rez800x600);
  display().onAltEnter();
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
  EXPECT_EQ(display().getRez(), qDisplay::rez800x600);
}

TEST_F(DisplayTest, ASwitchPostsSizeThenModeChanged) {
  open();
  EventLog log;
  app().handleEvent();
  log.sys.clear();
  display().setDisplayMode(qDisplay::windowed, qDisplay::rez640x480, true);
  app().handleEvent();
  EXPECT_EQ(log.sys, (std::vector<qSysEvent::sysEventType>{qSysEvent::displaySizeChanged,
                                                           qSysEvent::displayModeChanged}));
}

TEST_F(DisplayTest, MinimisingStopsDrawingAndRestoringRedrawsEverything) {
  open();
  qSprite* s = sprite(0, 0, 10, 10, 0xFFFF0000);
  pass();
  display().setVisible(false);
  EXPECT_TRUE(display().isMinimized());
  s->setPosition({50, 50});
  pass();
  EXPECT_TRUE(display().presents().empty());
  EXPECT_FALSE(s->isDirty());
  display().setVisible(true);
  pass();
  EXPECT_TRUE(display().lastPassWasFull());
  EXPECT_EQ(frameAt(55, 55), qColorSpec(0xFFFF0000));
  EXPECT_EQ(frameAt(5, 5), qColorSpec(0xFF000000));
}

TEST_F(DisplayTest, ActivationAndClosingPostTheirEvents) {
  open();
  EventLog log;
  app().handleEvent();
  log.sys.clear();
  auto* held = sprite(0, 0, 5, 5, 0xFFFFFFFF);
  display().captureMouse(held);
  display().onActivate(false);
  EXPECT_EQ(display().getCapture(), nullptr);
  display().onActivate(true);
  display().onCloseRequest();
  app().handleEvent();
  EXPECT_EQ(log.sys, (std::vector<qSysEvent::sysEventType>{qSysEvent::appDeactivated, qSysEvent::appActivated,
                                                           qSysEvent::closeRequested}));
}

TEST_F(DisplayTest, AResizableWindowGrowsWithoutANewBackBuffer) {
  open(qDisplay::rez640x480, qDisplay::capResizable);
  qBitmap* buffer = display().getBackBuffer();
  EXPECT_EQ(buffer->getSize(), (qSize<short>(704, 528)));
  display().onResize({700, 500}, false);
  EXPECT_EQ(display().getBackBuffer(), buffer);
  EXPECT_EQ(display().getSize(), (qSize<short>(700, 500)));
}

// Maximising the window makes it cover the work area, frameless and on top,
// as the program's own full-window mode does; restoring it brings back the
// framed window of the program's resolution.
TEST_F(DisplayTest, MaximisingAndRestoringTheWindowSwitchTheDisplayMode) {
  open(qDisplay::rez800x600, qDisplay::capResizable);
  display().onResize({1280, 960}, true);  // the client area of the maximised framed window
  EXPECT_TRUE(display().isFullWindow());
  EXPECT_EQ(display().lastPlacement().how, headlessDisplay::placement::frameless);
  EXPECT_TRUE(display().lastPlacement().topmost);
  EXPECT_EQ(display().getSize(), (qSize<short>(1280, 984)));
  display().onResize({800, 600}, false);
  EXPECT_FALSE(display().isFullWindow());
  EXPECT_EQ(display().lastPlacement().how, headlessDisplay::placement::framed);
  EXPECT_EQ(display().getSize(), (qSize<short>(800, 600)));
  EXPECT_EQ(display().getRez(), qDisplay::rez800x600);
}

// A new work area re-fits the window into it, after the window system's
// messages that came with the change (one of them moved the task bar again).
TEST_F(DisplayTest, AChangedWorkAreaReFitsTheWindowAfterTheMessagesWaiting) {
  open(qDisplay::rez800x600);
  ASSERT_EQ(display().getPosition(), (qPoint<short>(240, 192)));
  headlessDisplay::setDesktop({0, 0, 1280, 984}, {1280, 1024}, {});
  platform().postMessage([] { headlessDisplay::setDesktop({300, 300, 980, 724}, {1280, 1024}, {}); });
  display().onWorkAreaChange();
  EXPECT_EQ(display().getPosition(), (qPoint<short>(300, 300)));
  EXPECT_EQ(display().getSize(), (qSize<short>(800, 600)));
  EXPECT_EQ(display().getMode(), qDisplay::windowed);
}

// A display change keeps the resolution while it fits the screen and
// re-fits the window only when it no longer lies within the work area;
// a screen too small for it takes the last accepted row that fits.
TEST_F(DisplayTest, ADisplayChangeReFitsTheWindowWhereItMust) {
  struct row {
    char const* what;
    qRect<short> work;
    qSize<short> screen;
    int rez;
    qSize<short> size;
    bool placedAgain;
  };
  for (row r : {row{"still fits", {0, 0, 1280, 984}, {1280, 1024}, qDisplay::rez1024x768, {1024, 768}, false},
                row{"work area shrank", {0, 0, 1024, 740}, {1280, 1024}, qDisplay::rez800x600, {800, 600}, true},
                row{"screen shrank", {0, 0, 800, 570}, {800, 600}, qDisplay::rez640x480, {640, 480}, true}}) {
    SCOPED_TRACE(r.what);
    headlessDisplay::resetDesktop();
    remakeDisplay();
    open(qDisplay::rez1024x768, qDisplay::rez640x480 | qDisplay::rez800x600);
    qRect<short> before(display().getPosition(), display().getSize());
    display().clearPresents();
    headlessDisplay::setDesktop(r.work, r.screen, {});
    display().onDesktopChange();
    EXPECT_EQ(display().getRez(), r.rez);
    EXPECT_EQ(display().getSize(), r.size);
    EXPECT_EQ(display().getMode(), qDisplay::windowed);
    EXPECT_EQ(!(qRect<short>(display().getPosition(), display().getSize()) == before), r.placedAgain);
  }
}

// What the display tells the program about the machine: a window for every
// program that is not a console program, full screen where the device
// offers modes, and the mark of a machine without them.
struct capabilityCase {
  char const* name;
  bool console;
  bool fullScreenModes;
  uint16_t flags;
};

void PrintTo(capabilityCase const& c, std::ostream* out) { *out << c.name; }

class DisplayCapabilityTest : public DisplayTest, public ::testing::WithParamInterface<capabilityCase> {
 protected:
  void SetUp() override {
    headlessDisplay::resetDesktop();
    if (!GetParam().fullScreenModes) headlessDisplay::setDesktop({0, 0, 1280, 984}, {1280, 1024}, {});
    consoleProgram_ = GetParam().console;
    AppTest::SetUp();
  }
};

TEST_P(DisplayCapabilityTest, TheDisplaySetsTheMachinesCapabilities) {
  uint16_t const displayBits = qApp::afWindowedMode | qApp::afFullScreen | qApp::afNoAcceleration;
  EXPECT_EQ(app().getAppFlags() & displayBits, GetParam().flags);
  EXPECT_EQ(app().canUseWindowedMode(), (GetParam().flags & qApp::afWindowedMode) != 0);
  EXPECT_EQ(app().canUseFullScreen(), (GetParam().flags & qApp::afFullScreen) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DisplayCapabilityTest,
    ::testing::Values(capabilityCase{"WindowAndModes", false, true, qApp::afWindowedMode | qApp::afFullScreen},
                      capabilityCase{"WindowWithoutModes", false, false,
                                     qApp::afWindowedMode | qApp::afNoAcceleration},
                      capabilityCase{"ConsoleProgram", true, true, 0}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace window_display_test
