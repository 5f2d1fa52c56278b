// The game server's about and credits boxes, opened and closed by message
// 8039 from a client and by a person clicking their buttons on the
// lobby's (here the headless) display.

#include <gtest/gtest.h>

#include "aboutBox.h"
#include "golden.h"
#include "headlessDisplay.h"
#include "qDisplay.h"
#include "qSuitCase.h"
#include "server_fixture.h"

namespace about_box_test {

using namespace reelhostNS;

// Drives the dialogs from outside, by a client's message or by mouse events on a headless screen,
// and judges the outcome by two shared pointers, theAboutDialog and theCreditsDialog, which are
// null while their box is closed. SetUp opens the display before it starts the server. After the
// input both helpers advance the server, so a test can check the pointers as soon as they return.
// The version text is tested apart, with neither server nor display.
class AboutBoxTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    qSh::qDisplay& screen = *qSh::qApp::display;
    screen.setAppCaps(qSh::qDisplay::rez640x480);
    screen.setPreferredMode(qSh::qDisplay::windowed);
    screen.setPreferredRez(qSh::qDisplay::rez640x480);
    screen.openDisplay();
    startServer();
  }
  static qSh::headlessDisplay& display() { return qSh::headlessDisplay::running(); }
  void showAbout(TestClient& client, bool show) {
    client.send(msgid::SlotsShowAbout, SlotsShowAbout{show});
    // The message needs server time to take effect; the repaint after it makes the frame current
    // for tests that read pixels.
    advance(5);
    if (qSh::qApp::display->updateNeeded()) qSh::qApp::display->update();
  }
  // A click in the middle of a control, as a person makes it.
  void click(qSh::qCtl* ctl) {
    // The centre is worked out in three steps: an 80 x 20 control at (10, 30) gives (40, 10), then
    // (50, 40) within its parent, which parentToDisplay turns in place into a screen point. The
    // control is not touched after the press, because the click may close the box that holds it.
    qSh::qPoint<short> p(short(ctl->getSize().width() / 2), short(ctl->getSize().height() / 2));
    p += ctl->getPosition();
    ctl->parentToDisplay(p);
    display().moveMouse(p);
    display().pressButton(qSh::qMouseEvent::leftDown);
    display().pressButton(qSh::qMouseEvent::leftUp);
    advance(2);
  }
};

TEST_F(AboutBoxTest, ShowingTwiceOpensOneBoxWithTheVersionAndTheSplash) {
  TestClient& client = newClient();
  showAbout(client, true);
  aboutDialog* box = theAboutDialog;
  ASSERT_NE(box, nullptr);
  showAbout(client, true);
  EXPECT_EQ(theAboutDialog, box);
  EXPECT_STREQ(box->getText(), "Kestovar Slots");
  ASSERT_NE(box->getCtl(89), nullptr);
  EXPECT_STREQ(box->getCtl(89)->getText(), "Version 1.0.0");
  EXPECT_EQ(box->getBasePriority(), 32100);
  // The splash picture is drawn where the placeholder was.
  qSh::qCtl* splash = box->getCtl(68);
  ASSERT_NE(dynamic_cast<mySplash*>(splash), nullptr);
  qSh::qPoint<short> corner = splash->getPosition();
  splash->parentToDisplay(corner);
  qSh::qColorSpec top = display().frame()->getPixel({short(corner.x() + 5), short(corner.y() + 5)});
  EXPECT_LT(top.grayScale(), 0x60) << "the night-blue top of the splash";
  // Centred on the display.
  qSh::qRect<short> frame = box->getFrameBounds(false);
  // Whole-number halving can lose a pixel: a frame 301 wide placed at 169 has its middle at 169 +
  // 150 = 319, hence the tolerance of 1.
  EXPECT_LE(std::abs(frame.left() + frame.width() / 2 - 320), 1);
  EXPECT_LE(std::abs(frame.top() + frame.height() / 2 - 240), 1);
  golden::expectMatches(*display().frame(), "about_box");
}

TEST_F(AboutBoxTest, TheCreditsButtonOpensOneCreditsBox) {
  TestClient& client = newClient();
  showAbout(client, true);
  ASSERT_NE(theAboutDialog, nullptr);
  click(theAboutDialog->getCtl(59));
  creditsDialog* credits = theCreditsDialog;
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->getBasePriority(), 32101);
  // Moved aside, as a person would drag it, to reach the about box.
  credits->setFramePos({0, 0}, false);
  click(theAboutDialog->getCtl(59));
  EXPECT_EQ(theCreditsDialog, credits);
  // Closing the about box by its button leaves the credits open.
  click(theAboutDialog->getCtl(45));
  EXPECT_EQ(theAboutDialog, nullptr);
  ASSERT_EQ(theCreditsDialog, credits);
  click(credits->getCtl(46));
  EXPECT_EQ(theCreditsDialog, nullptr);
}

TEST_F(AboutBoxTest, HidingClosesBothBoxesAndDoesNothingWhenNoneIsOpen) {
  TestClient& client = newClient();
  showAbout(client, false);
  EXPECT_EQ(theAboutDialog, nullptr);
  showAbout(client, true);
  theAboutDialog->handleCtlEvent(theAboutDialog->getCtl(59), 2);
  ASSERT_NE(theCreditsDialog, nullptr);
  // One hide message takes the credits box down too, unlike the about box's own button, which
  // leaves it open.
  showAbout(client, false);
  EXPECT_EQ(theAboutDialog, nullptr);
  EXPECT_EQ(theCreditsDialog, nullptr);
}

TEST_F(AboutBoxTest, TheCloseBoxClosesTheBoxAndTheServerClosesItWhenItGoes) {
  TestClient& client = newClient();
  showAbout(client, true);
  theAboutDialog->handleCtlEvent(theAboutDialog, qSh::qDialog::evClose);
  EXPECT_EQ(theAboutDialog, nullptr);
  showAbout(client, true);
  // Proves the box is open again, so the null after the delete comes from the server's going.
  ASSERT_NE(theAboutDialog, nullptr);
  delete reelhostNS::theServer;
  EXPECT_EQ(theAboutDialog, nullptr) << "the box's code goes with the module";
}

// A format with exactly three plain integer conversions is used, with flags, widths and %%
// allowed; the other rows fall back to the dotted numbers.
TEST(AboutBoxVersion, TheDefinitionsTextIsAFormatOnlyWithThreeIntegers) {
  struct row {
    char const* format;
    char const* expected;
  } rows[] = {
      {"Version %d.%d.%d", "Version 1.2.3"},
      {"v%i-%u-%03d 100%%", "v1-2-003 100%"},
      {"%d.%d", "1.2.3"},
      {"%d.%d.%d.%d", "1.2.3"},
      {"%s %d %d", "1.2.3"},
      {"%n%d%d%d", "1.2.3"},
      {"%ld.%d.%d", "1.2.3"},
      {"%*d.%d.%d", "1.2.3"},
      {"%1$d.%d.%d", "1.2.3"},
      {"trailing %", "1.2.3"},
      {"", "1.2.3"},
  };
  for (row const& r : rows) EXPECT_EQ(versionText(r.format, 1, 2, 3), r.expected) << r.format;
  // The full text would be 80 + 3 = 83 characters, so 63 shows that the format was accepted and
  // its result cut; the fallback would have 5.
  EXPECT_EQ(versionText(std::string(80, 'x') + "%d%d%d", 1, 2, 3).size(), 63u) << "at most 63 characters";
}

}  // namespace about_box_test
