// The lobby's link as the player sees it: the pictures shown while an
// online link is made and while the player is logged in, none of them
// stand-alone; and the fallback module, started after the first connect
// and let go when the lobby ends.

#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "messageRecords.h"
#include "ownProcesses.h"
#include "qDisplay.h"
#include "qSprite.h"

// Each case starts the lobby program, which keeps its shell for the life of its process.
CASES_IN_OWN_PROCESSES(LobbyLinkTest);

namespace lobby_link_test {

namespace {

using namespace lobbyClientNS;

constexpr unsigned long kConnectingPicture = 1234, kLoggingInPicture = 1235;

class LobbyLinkTest : public LobbyProgramTest {
 protected:
  void TearDown() override {
    if (fallback_) fallback_->release();
    LobbyProgramTest::TearDown();
  }
  static qSh::qSprite* picture(unsigned long id) { return shownPicture(id); }
  static void linkStatus(bool up) {
    LobbyLinkStatus status{up ? 1u : 0u};
    client()->onMessage(msgid::LobbyLinkStatus, &status, nullptr, 0);
  }
  static void expectCentred(qSh::qSprite* shown, short priority) {
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPriority(), priority);
    qSh::qRect<short> at = shown->getBounds(), port = qSh::qApp::display->getPortRect();
    EXPECT_LE(std::abs(at.left() + at.right() - port.left() - port.right()), 1);
    EXPECT_LE(std::abs(at.top() + at.bottom() - port.top() - port.bottom()), 1);
  }

  qSh::qModule* fallback_ = nullptr;
};

// Online: the connecting picture until the link is up, the logging-in
// picture over it until the game table is in; a link reported down brings
// the connecting picture back until it is up again.
TEST_F(LobbyLinkTest, OnlineTheLinkPicturesShowUntilTheGamesAreIn) {
  startOnline("ann");
  ASSERT_TRUE(runUntil([] { return picture(kConnectingPicture) != nullptr; }));
  expectCentred(picture(kConnectingPicture), 1000);
  ASSERT_TRUE(runUntil([] { return picture(kLoggingInPicture) != nullptr; }));
  expectCentred(picture(kLoggingInPicture), 4001);
  ASSERT_TRUE(runUntil(loggedIn));
  ASSERT_TRUE(client()->online());
  EXPECT_EQ(picture(kConnectingPicture), nullptr);
  EXPECT_EQ(picture(kLoggingInPicture), nullptr);

  linkStatus(false);
  expectCentred(picture(kConnectingPicture), 1000);
  linkStatus(true);
  EXPECT_EQ(picture(kConnectingPicture), nullptr);
}

// Stand-alone the link is made at once: the display stays black behind
// the window, with no picture, whatever the link reports.
TEST_F(LobbyLinkTest, StandAloneNoLinkPictureShows) {
  start("/u=ann /s");
  bool seen = false;
  ASSERT_TRUE(runUntil([&] {
    seen = seen || picture(kConnectingPicture) || picture(kLoggingInPicture);
    return loggedIn();
  }));
  EXPECT_FALSE(seen);
  linkStatus(false);
  EXPECT_EQ(picture(kConnectingPicture), nullptr);
}

// "go" once the first connect has succeeded, "release" when the lobby ends.
int goCalls = 0, releaseCalls = 0;

TEST_F(LobbyLinkTest, TheFallbackModuleStartsAfterTheConnectAndIsLetGoAtTheEnd) {
  void (*go)() = [] { ++goCalls; };
  void (*release)() = [] { ++releaseCalls; };
  start("/u=ann /s");
  fallback_ = new online_test::TestModule(
      "qDefault", {{"go", reinterpret_cast<void*>(go)}, {"release", reinterpret_cast<void*>(release)}});
  ASSERT_TRUE(runUntil(loggedIn));
  EXPECT_EQ(goCalls, 1);
  EXPECT_EQ(releaseCalls, 0);
  EXPECT_EQ(fallback_->getRefCount(), 2) << "the lobby holds the module";
  client()->quit();
  EXPECT_FALSE(run(100)) << "the program did not end";
  EXPECT_EQ(goCalls, 1);
  EXPECT_EQ(releaseCalls, 1);
  EXPECT_EQ(fallback_->getRefCount(), 1) << "the lobby let the module go";
}

}  // namespace

}  // namespace lobby_link_test
