// The navigation panel and map: what shows, what the buttons post.

#include "navPanel.h"
#include "numSprite.h"
#include "qEvent.h"
#include "screenTestSupport.h"

namespace nav_panel_test {

using namespace reelfaceNS;

namespace {

class PostedEvents : public qSh::qEvHandler {
 public:
  PostedEvents() { qSh::qEvent::addHandler(*this); }
  ~PostedEvents() override { qSh::qEvent::remHandler(*this, true); }
  bool onAppEvent(qSh::qAppEvent const& e) override {
    posted.emplace_back(e.getType(), int(reinterpret_cast<intptr_t>(e.getData())));
    return true;
  }
  std::vector<std::pair<unsigned long, int>> posted;
};

class NavPanelTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<qSh::qBitmap*> panel;
    for (int i = 0; i < 85; ++i) {
      short w = i == 0 ? 28 : i == 1 ? 170 : i >= 20 && i < 72 ? 150 : 18;
      short h = i <= 1 ? 300 : i >= 20 && i < 72 ? 28 : 20;
      panel.push_back(screentest::solidPicture(w, h, 0xFF000000u | uint32_t(i * 0x030201)));
    }
    addArchive(75, panel);
    std::vector<qSh::qBitmap*> map;
    // The plate, the normal, hover and pressed pictures, and the greyed ones.
    for (int i = 0; i < 25; ++i)
      map.push_back(screentest::solidPicture(i ? 26 : 40, i ? 20 : 150, i < 19 ? 0xFF2040A0u + uint32_t(i) : 0xFF808080u));
    addArchive(78, map);
  }
  void TearDown() override {
    nav.destroy();
    navMap.destroy();
    ScreenTest::TearDown();
  }
  // One main-loop pass that does not wait: posted events and input are delivered.
  static void pump() { passAfter(0); }
  static void mouse(qSh::qMouseEvent::mouseEvType type, short x, short y) {
    display().moveMouse({x, y});
    if (type != qSh::qMouseEvent::mouseMove) display().pressButton(type);
    pump();
    pump();
  }
  NavPanel nav;
  NavMap navMap;
};

TEST_F(NavPanelTest, APinnedPanelStaysOpenShowingTheButtonsForItsStateAtTheTopRight) {
  nav.build(true, false);
  EXPECT_EQ(nav.layer->getPosition(), qSh::qPoint<short>(short(640 - 170), 0));
  EXPECT_TRUE(nav.layer->isOpen());
  EXPECT_TRUE(nav.buttons[0]->isVisible());   // unpin, while pinned
  EXPECT_FALSE(nav.buttons[1]->isVisible());
  EXPECT_TRUE(nav.buttons[7]->isVisible());   // sound on, while it is off
  EXPECT_FALSE(nav.buttons[8]->isVisible());
  EXPECT_FALSE(nav.soundIndicator->isVisible());
  EXPECT_EQ(findSlotSprite(702), nav.bankroll);
  nav.syncPreferences(false, true);
  EXPECT_FALSE(nav.layer->isOpen());
  EXPECT_FALSE(nav.buttons[3]->isVisible());
  EXPECT_TRUE(nav.soundIndicator->isVisible());  // the closed tab shows the sound is on
}

TEST_F(NavPanelTest, AClickOnAButtonPostsItsIndexAndDisablingWhileHeldClearsThePress) {
  PostedEvents events;
  nav.build(true, true);
  qSh::qPoint<short> at = nav.layer->getPosition();
  short x = short(at.x() + 5 + 10), y = short(at.y() + 114 + 10);  // button 5
  mouse(qSh::qMouseEvent::mouseMove, x, y);
  mouse(qSh::qMouseEvent::leftDown, x, y);
  EXPECT_EQ(nav.pressedIndex, 5);
  mouse(qSh::qMouseEvent::leftUp, x, y);
  pump();
  ASSERT_FALSE(events.posted.empty());
  EXPECT_EQ(events.posted.back(), std::make_pair(0x800ul, 5));
  // Released outside a pressed button: nothing acts.
  events.posted.clear();
  mouse(qSh::qMouseEvent::leftDown, x, y);
  mouse(qSh::qMouseEvent::mouseMove, 10, 400);
  mouse(qSh::qMouseEvent::leftUp, 10, 400);
  pump();
  EXPECT_TRUE(events.posted.empty());
  mouse(qSh::qMouseEvent::mouseMove, x, y);
  mouse(qSh::qMouseEvent::leftDown, x, y);
  nav.setButtonsEnabled(false);
  EXPECT_EQ(nav.pressedIndex, -1);
  EXPECT_EQ(nav.buttons[5]->state(), NavButton::disabled);
  EXPECT_NE(nav.buttons[10]->state(), NavButton::disabled);  // quit always reacts
}

TEST_F(NavPanelTest, HoldingAMapScrollButtonPostsAtOnceAndEvery50MsUntilReleasedOutside) {
  PostedEvents events;
  navMap.build();
  short x = 7 + 10, y = 109 + 5;  // button 4
  mouse(qSh::qMouseEvent::mouseMove, x, y);
  mouse(qSh::qMouseEvent::leftDown, x, y);
  pump();
  EXPECT_EQ(events.posted.size(), 1u);
  for (int i = 0; i < 3; ++i) passAfter(50);
  pump();
  EXPECT_EQ(events.posted.size(), 4u);
  for (auto const& e : events.posted) EXPECT_EQ(e, std::make_pair(0x1000ul, 4));
  mouse(qSh::qMouseEvent::mouseMove, 300, 300);
  mouse(qSh::qMouseEvent::leftUp, 300, 300);
  size_t held = events.posted.size();
  for (int i = 0; i < 3; ++i) passAfter(50);
  pump();
  EXPECT_EQ(events.posted.size(), held);
}

// A machine that fits the display has no view to move: the map's buttons
// show greyed and a click posts nothing, until they are enabled again.
TEST_F(NavPanelTest, DisabledMapButtonsShowGreyedAndPostNothing) {
  PostedEvents events;
  navMap.build();
  // Button 0, looked at above and left of the pointer, which the cursor covers.
  short x = 7 + 10, y = 21 + 5;
  auto grey = [&] {
    pass();
    qSh::qColorSpec c = frameAt(x - 8, y - 4);
    return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
  };
  EXPECT_FALSE(grey());
  navMap.setEnabled(false);
  EXPECT_TRUE(grey());
  mouse(qSh::qMouseEvent::mouseMove, x, y);
  mouse(qSh::qMouseEvent::leftDown, x, y);
  mouse(qSh::qMouseEvent::leftUp, x, y);
  EXPECT_TRUE(events.posted.empty());
  EXPECT_TRUE(grey()) << "the pointer lit a disabled button";
  navMap.setEnabled(true);
  EXPECT_FALSE(grey());
  mouse(qSh::qMouseEvent::leftDown, x, y);
  mouse(qSh::qMouseEvent::leftUp, x, y);
  EXPECT_EQ(events.posted, (std::vector<std::pair<unsigned long, int>>{{0x1000ul, 0}}));
}

}  // namespace

}  // namespace nav_panel_test
