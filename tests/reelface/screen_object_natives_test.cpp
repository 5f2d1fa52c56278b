// The screen object natives, called from a script on a small machine
// screen: queries, visibility and enabling, pictures, placement, creation
// and deletion, script sprites and their animation steps, and references
// that point outside the script's memory.

#include "idleDisp.h"
#include "machineScreen.h"
#include "nativeTestSupport.h"
#include "qSprite.h"
#include "screenBuild.h"
#include "screenPlacement.h"

namespace screen_object_natives_test {

using namespace reelfaceNS;
using namespace nativetest;
using screentest::element;

namespace {

class ScreenObjectNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // Archive 5: a 20x10 red, 30x20 green, 40x16 blue block and 8x8 grey.
    addArchive(5, {screentest::solidPicture(20, 10, 0xFFFF0000), screentest::solidPicture(30, 20, 0xFF00FF00),
                   screentest::solidPicture(40, 16, 0xFF0000FF), screentest::solidPicture(8, 8, 0xFF808080)});
    LayoutElement e{5, -1, 7, 10, 100, 50, 200, 150, 300, 250, 1};
    a = new CSlotSprite(e, nullptr);
    a->setSource(5, 0, nullptr, true);
    b = new CSlotSprite(element(8, 5, -1, 11, 400, 300, 1), nullptr);
    b->setSource(5, 1, nullptr, true);
    loadCallers({1, 2, 3, 23, 73, 133, 156, 157, 169, 8, 9, 10, 11, 12, 13, 14, 21, 22, 26, 28, 32, 33, 38, 40, 41, 42, 43, 44, 47, 55, 56, 57,
                 62, 77, 78, 79, 81, 84, 86, 87, 90, 91, 92, 124, 125, 139, 148, 168, 170, 171, 172, 184, 203, 210, 214,
                 235, 236});
  }
  CSlotSprite* a = nullptr;  // id 7, 20x10 at (200, 150) in '8' art
  CSlotSprite* b = nullptr;  // id 8, 30x20 at (400, 300)
};

TEST_F(ScreenObjectNatives, QueriesAnswerForTheObjectAndZeroForAnUnknownId) {
  screenOffset() = {0, 0};
  a->setEnabled(true);
  struct Row {
    uint32_t native;
    std::initializer_list<int32_t> words;
    int32_t expected;
  } const rows[] = {
      {2, {7}, 1},   {2, {8}, 0},   {2, {99}, 0},  {3, {7}, 1},     {3, {99}, 0},     {8, {7}, 20},
      {9, {8}, 20},  {8, {99}, 0},  {10, {7}, 200}, {11, {7}, 150}, {10, {99}, 0},    {12, {7}, 1},
      {12, {0x10007}, 1},  // only the low 16 bits name the object
      {12, {99}, 0}, {13, {7}, 200}, {14, {7}, 150}, {22, {}, 0},   {148, {5, 2}, (16 << 16) | 40},
      {235, {}, 480}, {236, {}, 640}, {26, {}, 0},  {168, {}, 0},
  };
  for (Row const& row : rows) EXPECT_EQ(callSigned(row.native, row.words), row.expected) << "native " << row.native;
  // A picture that does not load leaves the argument count.
  EXPECT_EQ(call(148, {5, 9}), 2u);
  EXPECT_EQ(call(148, {77, 0}), 2u);
}

TEST_F(ScreenObjectNatives, DesignCoordinatesFollowTheArtVariant) {
  struct Row {
    char letter;
    int32_t y;
    int32_t x;
  } const rows[] = {{'1', 100 - 84, 100 - 112}, {'6', 100 + 60, 100 + 80}, {'8', 100, 100}};
  for (Row const& row : rows) {
    client.letter = row.letter;
    EXPECT_EQ(callSigned(1, {100}), row.y) << row.letter;
    put(0, {100, 100});
    call(124, {int32_t(kData), int32_t(kData + 4)});
    EXPECT_EQ(get(0), row.x);
    EXPECT_EQ(get(4), row.y);
    call(125, {int32_t(kData), int32_t(kData + 4)});
    EXPECT_EQ(get(0), 100);
    EXPECT_EQ(get(4), 100);
  }
  client.letter = '6';
  EXPECT_EQ(callSigned(13, {7}), 100);
  EXPECT_EQ(callSigned(14, {7}), 50);
  call(184, {7, int32_t(kData)});
  int32_t const designs[] = {100, 50, 200, 150, 300, 250};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(get(4 * i), designs[i]);
}

TEST_F(ScreenObjectNatives, PositionsAreMachineScreenPositions) {
  screenOffset() = {-30, 12};
  a->relayout('8', 2);
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(170, 162));
  EXPECT_EQ(callSigned(10, {7}), 200);
  EXPECT_EQ(callSigned(11, {7}), 150);
  EXPECT_EQ(callSigned(22, {}), -30);
}

TEST_F(ScreenObjectNatives, ListsAndArgumentsShowHideEnableAndDelete) {
  put(0, {0, 7, 8, 99});
  call(38, {4, int32_t(kData)});
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  call(84, {1, 7, 99});
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  put(0, {1, 7, 8});
  call(32, {3, int32_t(kData)});
  EXPECT_TRUE(a->isEnabled() && b->isEnabled());
  call(86, {0, 8});
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  call(55, {7, 33});
  EXPECT_EQ(a->getPriority(), 33);
  call(214, {7, 8});
  EXPECT_EQ(a->linkId(), 8);
  put(0, {8, 99});
  call(42, {2, int32_t(kData)});
  EXPECT_EQ(findSlotSprite(8), nullptr);
  call(90, {7});
  EXPECT_EQ(findSlotSprite(7), nullptr);
}

TEST_F(ScreenObjectNatives, PictureNativesTakeTheirFlagsAndRectangleFromTheArgumentCount) {
  // Three arguments: not cached; nine: the rectangle; eight: the rectangle words are ignored.
  call(87, {5, 2, 7});
  EXPECT_EQ(a->pictureIndex(), 2);
  EXPECT_FALSE(a->stateFlags() & ssCachePictures);
  call(87, {5, 1, 7, 1, 1, 2, 3, 12, 13});
  EXPECT_EQ(a->pictureIndex(), 1);
  EXPECT_EQ(a->getSrcRect(), qSh::qRect<short>(2, 3, 10, 10));
  call(87, {5, 2, 7, 1, 1, 2, 3, 12});
  EXPECT_EQ(a->getSrcRect(), qSh::qRect<short>(0, 0, 40, 16));
  // The array form: three words mean cached.
  put(0, {5, 3, 7});
  call(28, {3, int32_t(kData)});
  EXPECT_EQ(a->pictureIndex(), 3);
  EXPECT_TRUE(a->stateFlags() & ssCachePictures);
  // Anchored: keeping the right edge and the bottom.
  a->setSource(5, 0, nullptr, true);
  call(81, {5, 2, 7, 0x42});
  EXPECT_EQ(a->pictureIndex(), 2);
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(200 + 20 - 40, 150 + 10 - 16));
  // Preloading and flushing do not disturb the objects.
  put(0, {5, 0, 1});
  call(40, {3, int32_t(kData)});
  call(91, {5, 2});
  call(56, {3, int32_t(kData)});
  call(92, {-1});
  EXPECT_EQ(a->pictureIndex(), 2);
}

TEST_F(ScreenObjectNatives, OverlaysAreAddedHiddenAndCleared) {
  call(170, {7, 5, 3, 0, 0, 4, 4, 2, 3});
  a->setDirty();
  qSh::qApp::display->update();
  put(0, {0, 0, 8, 8, 1, 1, 0, 0, 8, 8, 2, 2, 0, 0, 8, 8, 3, 3});
  call(210, {7, 5, 3, int32_t(kData), 18});
  call(210, {7, 5, 3, int32_t(kData), 17});  // only 18 words are taken
  call(172, {7, 1});
  EXPECT_TRUE(a->stateFlags() & ssOverlaysHidden);
  call(171, {7});
  call(172, {7, 0});
  EXPECT_FALSE(a->stateFlags() & ssOverlaysHidden);
}

TEST_F(ScreenObjectNatives, RelativePlacementAndMoves) {
  struct Row {
    int32_t mode;
    short x, y;
  } const rows[] = {
      {1, 400 - 20, 300 + 5}, {2, 400 + 30, 305}, {4, 400 + 5, 305}, {0x2000, 400 + 10, 305},
  };
  for (Row const& row : rows) {
    call(47, {row.mode, 7, 8, -1});
    EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(row.x, row.y)) << row.mode;
  }
  // Centre the two across the display with a gap of 4.
  call(47, {0x100, 7, 8, -1});
  short left = (640 - 30 - 20 - 4) / 2;
  EXPECT_EQ(b->getPosition(), qSh::qPoint<short>(left, 300));
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(short(left + 30 + 4), 305));
  // Moving at once, relative and to a design point; then back to the design position.
  put(0, {1, 5, -5, 0, 7});
  call(33, {5, int32_t(kData)});
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(short(left + 39), 300));
  put(0, {0, 10, 20, 0, 7});
  call(33, {5, int32_t(kData)});
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(10, 20));
  put(0, {7});
  call(44, {1, int32_t(kData)});
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(200, 150));
  // A timed move arrives at the end of its time.
  put(0, {0, 60, 70, 200, 7});
  call(33, {5, int32_t(kData)});
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(200, 150));
  for (int i = 0; i < 8; ++i) passAfter(40);
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(60, 70));
}

TEST_F(ScreenObjectNatives, DesignPositionsAreSetAndShifted) {
  put(0, {7, 11, 12});
  call(57, {3, int32_t(kData)});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(a->designPoint(c), qSh::qPoint<short>(11, 12));
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(11, 12));
  put(0, {7, 1, 2, 3, 4, 5, 6});
  call(57, {7, int32_t(kData)});
  EXPECT_EQ(a->designPoint(1), qSh::qPoint<short>(3, 4));
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(3, 4));
  // Shifting every object but the window-placed ones.
  auto* fixed = new CSlotSprite(element(9, 5, 3, 1, 5, 5, stWindowPlaced | 1), nullptr);
  call(139, {0x00010002, int32_t(0xFFFF0003), 0});
  EXPECT_EQ(a->designPoint(0), qSh::qPoint<short>(2, 4));
  EXPECT_EQ(a->designPoint(1), qSh::qPoint<short>(2, 7));
  EXPECT_EQ(fixed->designPoint(1), qSh::qPoint<short>(5, 5));
}

TEST_F(ScreenObjectNatives, CreatedObjectsReplaceTheIdsTheyTake) {
  call(41, {5, 2, 7, 20, 1, 2, 3, 4, 5, 6});
  CSlotSprite* made = findSlotSprite(7);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pictureIndex(), 2);
  EXPECT_EQ(made->designPoint(1), qSh::qPoint<short>(3, 4));
  call(62, {5, 0, 8, 20, 1, 2, 3, 4, 5, 6, 1, 2});
  auto* button = dynamic_cast<CBtnSprite*>(findSlotSprite(8));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->pressedIndex(), 1);
  call(203, {8, 5, 3, 2, 1});
  EXPECT_EQ(button->pressedIndex(), 2);
  // Purging hides and drops the picture; restoring brings both back.
  put(0, {0, 7});
  call(43, {2, int32_t(kData)});
  EXPECT_TRUE(made->isPurged());
  EXPECT_FALSE(made->isVisible());
  put(0, {1, 7});
  call(43, {2, int32_t(kData)});
  EXPECT_FALSE(made->isPurged());
  EXPECT_TRUE(made->isVisible());
}

TEST_F(ScreenObjectNatives, ScriptSpritesAreMadeAnimatedAndDeletedByHandle) {
  nativeRegistries().nextScriptSpriteId = 65400;
  put(0, {5, 6});
  call(77, {int32_t(kData), 2});
  uint32_t first = uint32_t(get(0)), second = uint32_t(get(4));
  auto* s0 = nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, first);
  auto* s1 = nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, second);
  ASSERT_TRUE(s0 && s1);
  EXPECT_EQ(s0->getId(), 65400u);
  EXPECT_EQ(s0->getPriority(), 5);
  EXPECT_EQ(s0->getParent(), qSh::qApp::display);
  // The animation steps of the command bytes.
  struct Row {
    uint8_t bytes[4];
    qSh::qSprite* sprite;
    short dx, dy;
    uint32_t result;
  } const rows[] = {
      {{0x40, 0x23, 0x05, 0x10}, s0, 517, 784, 1},
      {{0xC1, 0x03, 0x85, 0x03}, s1, -5, 3, 1},
      {{0x60, 0x08, 0x00, 0x05}, s0, 0, -5, 0},
  };
  for (Row const& row : rows) {
    qSh::qPoint<short> before = row.sprite->getPosition();
    std::memcpy(fixture.runtime.rtResolveRef(kData + 16).data(), row.bytes, 4);
    EXPECT_EQ(call(79, {0, 5, int32_t(kData), int32_t(kData + 16)}), row.result);
    EXPECT_EQ(row.sprite->getPosition(), qSh::qPoint<short>(short(before.x() + row.dx), short(before.y() + row.dy)));
  }
  ASSERT_NE(s1->getBitmap(), nullptr);
  EXPECT_EQ(s1->getBitmap()->getSize().width(), 8);
  // Deleting by handle: a forged handle and a stale one do nothing.
  put(0, {int32_t(first), 12345, int32_t(first)});
  call(78, {int32_t(kData), 3});
  EXPECT_EQ(nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, first), nullptr);
  EXPECT_NE(nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, second), nullptr);
  // The ids start again at 10000 before they run out.
  nativeRegistries().nextScriptSpriteId = 65500;
  call(77, {int32_t(kData), 50});
  EXPECT_EQ(nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, uint32_t(get(0)))->getId(),
            10000u);
}

// The script moves its own sprites relative to where they stand: a scroll
// of the machine screen takes them along with the layout's sprites.
TEST_F(ScreenObjectNatives, AScrollOfTheScreenTakesTheScriptSpritesAlong) {
  screenOffset() = {0, 0};
  put(0, {5, 6});
  call(77, {int32_t(kData), 2});
  auto* s0 = nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, uint32_t(get(0)));
  auto* s1 = nativeRegistries().handles.find<qSh::qSprite>(HandleKind::ScriptSprite, uint32_t(get(4)));
  ASSERT_TRUE(s0 && s1);
  s1->setPosition({120, 90});
  qSh::qPoint<short> before = a->getPosition();
  placeMachineScreen({0, -40}, '8', 2, false);
  qSh::qPoint<short> shift(short(a->getPosition().x() - before.x()), short(a->getPosition().y() - before.y()));
  ASSERT_EQ(shift.y(), -40);
  EXPECT_EQ(s0->getPosition(), shift);
  EXPECT_EQ(s1->getPosition(), qSh::qPoint<short>(short(120 + shift.x()), 50));
  placeMachineScreen({0, -40}, '8', 2, false);  // no move: nothing more
  EXPECT_EQ(s1->getPosition(), qSh::qPoint<short>(short(120 + shift.x()), 50));
  tearDownMachineScreen();  // the screen's last move goes with it, as at the client's end
}

TEST_F(ScreenObjectNatives, NativesOfTheMachineAndItsArchivesDoNothingWithoutThem) {
  // No machine layout: the view offset is the player's value A, the art switch leaves the buttons alone.
  clientModule().player.clientValueA = 12;
  EXPECT_EQ(callSigned(23, {}), 12);
  a->setEnabled(true);
  call(73, {0, 7, 8});
  EXPECT_TRUE(a->isEnabled());
  // Scrolling without limit objects keeps the screen where it is; nothing moved.
  EXPECT_EQ(callSigned(21, {0, 0, 0}), 0);
  EXPECT_EQ(callSigned(168, {}), 0);
  EXPECT_EQ(callSigned(169, {}), 0);
  // An archive that does not load is traced, not raised.
  std::memcpy(fixture.runtime.rtResolveRef(kData).data(), "nothere", 8);
  for (uint32_t native : {133u, 157u}) {
    call(native, {77, int32_t(kData), 1});
    EXPECT_EQ(lastExec, kExecCompleted);
    EXPECT_TRUE(fixture.traced("does not load")) << fixture.allTraces();
  }
  // A backdrop only goes to a text sprite.
  call(156, {7, 5, 1});
  EXPECT_EQ(lastExec, kExecCompleted);
  EXPECT_EQ(a->pictureIndex(), 0);
}

TEST_F(ScreenObjectNatives, HostileReferencesEndTheRunAndTouchNothing) {
  struct Row {
    uint32_t native;
    std::initializer_list<int32_t> words;
  } const rows[] = {
      {32, {3, int32_t(kWild)}},       {38, {2, int32_t(kData + 250)}}, {33, {-1, int32_t(kData)}},
      {28, {9, int32_t(kData + 240)}}, {42, {1000000, int32_t(kData)}}, {124, {int32_t(kWild), int32_t(kData)}},
      {125, {int32_t(kData), int32_t(kData + 254)}}, {184, {7, int32_t(kData + 240)}}, {77, {int32_t(kWild), 3}},
      {78, {int32_t(kData), -1}},      {79, {0, 5, int32_t(kData), int32_t(kWild)}}, {210, {7, 5, 3, int32_t(kData + 200), 18}},
      {57, {7, int32_t(0x00050000 | kData)}},  // another function's data, not on the stack
      {133, {5, int32_t(kData + 252), 0}},      // a name that does not end inside the globals
  };
  put(252, {0x41414141});
  for (Row const& row : rows) {
    call(row.native, row.words);
    SCOPED_TRACE("native " + std::to_string(row.native));
    expectRefused();
  }
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->getPosition(), qSh::qPoint<short>(200, 150));
  // Unknown ids in every slot do nothing.
  for (uint32_t native : {2u, 3u, 8u, 55u, 81u, 87u, 170u, 171u, 172u, 203u, 214u})
    EXPECT_EQ(call(native, {99, 99, 99, 99}), native == 2 || native == 3 || native == 8 ? 0u : 4u) << native;
}

}  // namespace

}  // namespace screen_object_natives_test
