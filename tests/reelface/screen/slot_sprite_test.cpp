// The machine-screen sprite base, its registry and the buttons.

#include "screenBuild.h"
#include "screenTestSupport.h"

namespace slot_sprite_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

class SlotSpriteTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Pictures 0-3 of archive 5: a 20x10 red, green, blue and grey block.
    addArchive(5, {screentest::solidPicture(20, 10, 0xFFFF0000), screentest::solidPicture(20, 10, 0xFF00FF00),
                   screentest::solidPicture(20, 10, 0xFF0000FF), screentest::solidPicture(20, 10, 0xFF808080)});
  }
  static qSh::qBitmap* shown(CSlotSprite* s) { return s->getBitmap(); }
  // The colour of the sprite's picture at its top-left, or 0 with none.
  static uint32_t shownColour(CSlotSprite* s) {
    qSh::qBitmap* b = s->getBitmap();
    return b ? b->getPixel({0, 0}).getRGB() & 0xF8F8F8 : 0;
  }
};

// The earlier sprite's deletion leaves the later one registered, so that
// the machine screen's teardown still finds and deletes it.
TEST_F(SlotSpriteTest, TheLaterOfTwoSpritesWithOneIdIsRegisteredAndOnlyItsDeletionErasesTheEntry) {
  auto* first = new CSlotSprite(element(7, 5, 0, 10, 0, 0, 1), nullptr);
  auto* second = new CSlotSprite(element(7, 5, 1, 10, 0, 0, 1), nullptr);
  EXPECT_EQ(findSlotSprite(7), second);
  delete first;  // not the registered one: the entry stays
  EXPECT_EQ(findSlotSprite(7), second);
  delete second;
  EXPECT_EQ(findSlotSprite(7), nullptr);
}

// A layout that gives two elements one id (a button and a meter) leaves the
// earlier sprite out of the registry: the screen's teardown deletes it too,
// or every set-up of the machine would leave one more on the display.
TEST_F(SlotSpriteTest, TheTeardownAlsoDeletesASpriteWhoseIdALaterOneTook) {
  auto onDisplay = [] {
    int count = 0;
    for (qSh::qLayer* l = qSh::qApp::display->getFirst(); l; l = l->getNext()) count += dynamic_cast<CSlotSprite*>(l) != nullptr;
    return count;
  };
  new CSlotSprite(element(7, 5, 0, 10, 0, 0, 1), nullptr);
  new CSlotSprite(element(7, 5, 1, 10, 0, 0, 1), nullptr);
  EXPECT_EQ(onDisplay(), 2);
  deleteAllSlotSprites();
  EXPECT_EQ(onDisplay(), 0);
}

TEST_F(SlotSpriteTest, DesignPositionsAreCentredForTheDisplayOfTheSizeCodeAndShiftedByTheScreenOffset) {
  LayoutElement e{5, 0, 9, 10, 100, 50, 200, 150, 300, 250, 1};
  auto* s = new CSlotSprite(e, nullptr);
  struct Case {
    char letter;
    int sizeCode;
    short x, y;
  } const cases[] = {
      {'8', 1, 200 - 80, 150 - 60},   // 800x600 art on a 640x480 display
      {'6', 4, 100 + 192, 50 + 144},  // 640x480 art on 1024x768
      {'1', 4, 300, 250},
      {'8', 2, 200, 150},
      {'x', 2, 100 + 80, 50 + 60},  // an unknown letter counts as '6'
      {'8', 99, 200 - 80, 150 - 60},  // an unknown size code counts as 640x480
  };
  for (Case const& c : cases) {
    qSh::qPoint<short> p = s->designPosition(c.letter, c.sizeCode);
    EXPECT_EQ(p.x(), c.x) << c.letter << " " << c.sizeCode;
    EXPECT_EQ(p.y(), c.y) << c.letter << " " << c.sizeCode;
  }
  // Built for the current letter '8' at size code 2, then moved with the offset.
  EXPECT_EQ(s->getPosition(), qSh::qPoint<short>(200, 150));
  screenOffset() = {-30, 12};
  s->relayout('8', 2);
  EXPECT_EQ(s->getPosition(), qSh::qPoint<short>(170, 162));
}

TEST_F(SlotSpriteTest, PurgingTwiceAndRestoringOnceBringsBackThePictureRectangleAndVisibility) {
  auto* s = new CSlotSprite(element(3, 5, -1, 10, 0, 0, 1), nullptr);
  s->setSource(5, 2, nullptr, true);
  qSh::qRect<short> part(2, 1, 10, 5);
  s->setImage(s->getBitmap(), &part);
  ASSERT_TRUE(s->isVisible());
  s->setPurged(true);
  s->setPurged(true);
  EXPECT_TRUE(s->isPurged());
  EXPECT_EQ(shown(s), nullptr);
  EXPECT_FALSE(s->isVisible());
  s->setPurged(false);
  EXPECT_FALSE(s->isPurged());
  ASSERT_NE(shown(s), nullptr);
  EXPECT_EQ(s->getSrcRect(), part);
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(shownColour(s), 0x0000F8u);

  // A hidden sprite comes back hidden; a sprite without the archive bit is never purged.
  s->setVisible(false);
  s->setPurged(true);
  s->setPurged(false);
  EXPECT_FALSE(s->isVisible());
  auto* plain = new CSlotSprite(element(4, 5, 2, 10, 0, 0, 0), nullptr);
  plain->setPurged(true);
  EXPECT_FALSE(plain->isPurged());
}

TEST_F(SlotSpriteTest, LimitSpritesNameThemselvesUnlessWindowPlacedAndForgetThemselvesWhenDeleted) {
  auto* top = new CSlotSprite(element(101, 5, 0, 1, 0, 0, 1 | stTopLimit), nullptr);
  auto* both = new CSlotSprite(element(102, 5, 0, 1, 0, 0, 1 | stBottomLimit | stRightLimit), nullptr);
  new CSlotSprite(element(103, 5, 0, 1, 0, 0, 1 | stLeftLimit | stWindowPlaced), nullptr);
  EXPECT_EQ(limitSpriteId(limitTop), 101);
  EXPECT_EQ(limitSpriteId(limitBottom), 102);  // the first bit present decides
  EXPECT_EQ(limitSpriteId(limitRight), 0);
  EXPECT_EQ(limitSpriteId(limitLeft), 0);
  delete top;
  delete both;
  EXPECT_EQ(limitSpriteId(limitTop), 0);
  EXPECT_EQ(limitSpriteId(limitBottom), 0);
}

TEST_F(SlotSpriteTest, LinkedSpritesFollowPictureAndVisibilityAndACircularChainEnds) {
  auto* a = new CSlotSprite(element(1, 5, 0, 1, 0, 0, 1), nullptr);
  auto* b = new CSlotSprite(element(2, 5, 0, 1, 30, 0, 1), nullptr);
  auto* c = new CSlotSprite(element(3, 5, 0, 1, 60, 0, 1), nullptr);
  a->setLinkId(2);
  b->setLinkId(3);
  c->setLinkId(1);  // back to the start
  a->setSource(5, 1, nullptr, false);
  EXPECT_EQ(shownColour(b), 0x00F800u);
  EXPECT_EQ(shownColour(c), 0x00F800u);
  a->setVisible(false);
  EXPECT_FALSE(b->isVisible());
  EXPECT_FALSE(c->isVisible());
  b->setLinkId(99);  // an id nobody has ends the walk
  a->setVisible(true);
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(c->isVisible());
}

TEST_F(SlotSpriteTest, PictureElementsMakeSpritesOnlyForPlainArtAndTheBackgroundTile) {
  struct Case {
    uint16_t flags;
    bool makes;
  } const cases[] = {
      {1, true}, {16, true}, {1 | stTopLimit, true}, {1 | stRightLimit | stLeftLimit, true},
      {0, false}, {2, false}, {1 | stMachineButton, false}, {17, false},
  };
  PictureCache cache;
  for (Case const& c : cases) {
    CSlotSprite* s = makeElementSprite(element(40, 5, 0, 1, 0, 0, c.flags), cache);
    EXPECT_EQ(s != nullptr, c.makes) << c.flags;
    EXPECT_EQ(findSlotSprite(40) != nullptr, c.makes) << c.flags;
  }
  // A tile becomes the display's background tile, not a child.
  CSlotSprite* tile = makeElementSprite(element(41, 5, 3, 1, 0, 0, 16), cache);
  EXPECT_EQ(qSh::qApp::display->getBgTile(), tile);
  delete tile;
  EXPECT_EQ(qSh::qApp::display->getBgTile(), nullptr);
}

TEST_F(SlotSpriteTest, ButtonsShowDisabledPicturesAndTheControlsLockOnlyRemembersTheRequest) {
  ButtonElement row{element(50, 5, 0, 20, 10, 10, stMachineButton), 1, 2};
  CBtnSprite* button = makeButtonSprite(row);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(shownColour(button), 0xF80000u);
  button->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(shownColour(button), 0x0000F8u);
  button->showPressed(true);
  EXPECT_EQ(shownColour(button), 0x00F800u);
  button->setEnabled(true);
  EXPECT_EQ(shownColour(button), 0xF80000u);

  // Without a disabled picture a disabled button shows nothing.
  ButtonElement bare{element(51, 5, 0, 20, 40, 10, stMachineButton), 1, -1};
  CBtnSprite* second = makeButtonSprite(bare);
  second->setEnabled(false);
  EXPECT_EQ(shown(second), nullptr);
  second->setEnabled(true);
  EXPECT_EQ(shownColour(second), 0xF80000u);

  client.locked = true;
  second->setEnabled(true);
  EXPECT_FALSE(second->isEnabled());
  EXPECT_TRUE(second->stateFlags() & ssEnableRequest);
  lockSpritesForMachine();
  EXPECT_TRUE(second->stateFlags() & ssEnableRequest);
  EXPECT_FALSE(button->isEnabled());

  // A window-placed row makes no machine button.
  ButtonElement menu{element(52, 5, 0, 20, 0, 0, stWindowPlaced), 1, 2};
  EXPECT_EQ(makeButtonSprite(menu), nullptr);
}

TEST_F(SlotSpriteTest, MenuButtonsStandAgainstTheWindowEdges) {
  openAt(qSh::qDisplay::rez1024x768);
  struct Case {
    uint16_t anchors;
    short designX, designY;
    short x, y;
  } const cases[] = {
      {0, 100, 100, 100 + 112, 100 + 84},            // centred: half the extra width
      {stRightLimit | stBottomLimit, 700, 500, 700 + 224, 500 + 168},
      {stLeftLimit | stTopLimit, 100, 100, 100, 100},
      {stRightLimit, 790, 0, 1024 - 20, 84},          // never beyond the right edge
  };
  int16_t id = 60;
  for (Case const& c : cases) {
    ButtonElement row{element(id++, 5, 0, 20, c.designX, c.designY, stWindowPlaced | c.anchors), 1, 2};
    CSlotMenuButton* b = makeMenuButton(row);
    EXPECT_EQ(b->getPosition(), qSh::qPoint<short>(c.x, c.y)) << c.anchors;
    screenOffset() = {50, 50};  // the screen offset does not move it
    b->setPosition({0, 0});
    EXPECT_EQ(b->getPosition(), qSh::qPoint<short>(c.x, c.y)) << c.anchors;
    screenOffset() = {0, 0};
  }
}

TEST_F(SlotSpriteTest, AnOverlayBoxOfWidthMinusOneDrawsThePictureWhole) {
  auto* s = new CSlotSprite(element(70, 5, -1, 10, 100, 100, 1), nullptr);
  s->setSource(5, 3, nullptr, true);
  SpriteOverlay overlay;
  overlay.picture = screentest::solidPicture(6, 4, 0xFFFF0000);
  overlay.box[1] = {0, 0, -1, 2};  // whole width, two rows
  overlay.offset[1] = {3, 2};
  s->addOverlay(overlay);
  pass();
  EXPECT_EQ(frameAt(100, 100).getRGB() & 0xF8F8F8, 0x808080u);
  EXPECT_EQ(frameAt(103, 102).getRGB() & 0xF8F8F8, 0xF80000u);
  EXPECT_EQ(frameAt(108, 103).getRGB() & 0xF8F8F8, 0xF80000u);
  EXPECT_EQ(frameAt(109, 102).getRGB() & 0xF8F8F8, 0x808080u);
  EXPECT_EQ(frameAt(103, 104).getRGB() & 0xF8F8F8, 0x808080u);
  s->setOverlaysHidden(true);
  pass();
  EXPECT_EQ(frameAt(103, 102).getRGB() & 0xF8F8F8, 0x808080u);
}

}  // namespace

}  // namespace slot_sprite_test
