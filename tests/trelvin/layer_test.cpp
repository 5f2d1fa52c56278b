// The layer tree: order, dirty marking, placeholders, hit testing,
// automatic size, backgrounds and detaching.

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "qLayer.h"

namespace layer_test {

using namespace qSh;

namespace {

// The layer comes back hidden and without a parent; the test has to attach it.
qLayer* plain(short x, short y, short w, short h, short priority = 0) {
  auto* l = new qLayer(0, {w, h}, {x, y}, priority);
  return l;
}

// Every layer of the child list, in order.
std::vector<qLayer*> children(qCompLayer const& parent) {
  // The list runs from the bottom layer to the top one and includes placeholders.
  std::vector<qLayer*> list;
  for (qLayer* l = parent.getFirst(); l; l = l->getNext()) list.push_back(l);
  return list;
}

}  // namespace

TEST_F(DisplayTest, ANewLayerIsHiddenAndMarksNothingUntilShown) {
  open();
  qLayer* l = plain(10, 10, 5, 5);
  EXPECT_FALSE(l->isVisible());
  // Attaching a hidden layer changes nothing on the screen, so the marking waits for setVisible.
  l->setParent(qApp::display);
  EXPECT_FALSE(l->isDirty());
  EXPECT_FALSE(display().updateNeeded());
  l->setVisible(true);
  EXPECT_TRUE(l->isDirty());
  EXPECT_TRUE(display().updateNeeded());
}

TEST_F(DisplayTest, EqualPrioritiesKeepInsertionOrderAndTheLaterIsHitFirst) {
  open();
  qSprite* first = sprite(0, 0, 10, 10, 0xFFFF0000, nullptr, 5);
  qSprite* second = sprite(0, 0, 10, 10, 0xFF00FF00, nullptr, 5);
  qSprite* low = sprite(0, 0, 10, 10, 0xFF0000FF, nullptr, 1);
  // Sorted by rising priority, 1, 5, 5. Painting follows this order, so the last layer covers the
  // others and is also the one hit.
  EXPECT_EQ(children(*qApp::display), (std::vector<qLayer*>{low, first, second}));
  EXPECT_EQ(qApp::display->findLayer({5, 5}), second);
  pass();
  EXPECT_EQ(frameAt(5, 5), qColorSpec(0xFF00FF00));
}

TEST_F(DisplayTest, SetPriorityResortsAndReturnsTheOldValue) {
  open();
  qSprite* a = sprite(0, 0, 4, 4, 0xFFFFFFFF, nullptr, 1);
  qSprite* b = sprite(0, 0, 4, 4, 0xFFFFFFFF, nullptr, 2);
  // Clears the marks left by creating the sprites; otherwise the isDirty checks below would prove
  // nothing.
  pass();
  // Setting the same priority again is no change and must not cause a repaint.
  EXPECT_EQ(a->setPriority(1), 1);
  EXPECT_FALSE(a->isDirty());
  EXPECT_EQ(a->setPriority(3), 1);
  EXPECT_EQ(children(*qApp::display), (std::vector<qLayer*>{b, a}));
  EXPECT_TRUE(a->isDirty());
}

TEST_F(DisplayTest, ARemovedVisibleChildLeavesAPlaceholderForOnePass) {
  open();
  qSprite* keep = sprite(0, 0, 4, 4, 0xFFFFFFFF);
  qSprite* gone = sprite(20, 20, 10, 10, 0xFFFF0000);
  pass();
  ASSERT_EQ(frameAt(25, 25), qColorSpec(0xFFFF0000));
  gone->setParent(nullptr);
  std::vector<qLayer*> list = children(*qApp::display);
  ASSERT_EQ(list.size(), 2u);
  // The placeholder stands where the sprite was, so that the next pass repaints the area it
  // uncovered.
  EXPECT_EQ(list[1]->getType(), qLayer::ltPlaceHolder);
  pass();  // no page flipping: one pass repairs the only buffer
  EXPECT_EQ(children(*qApp::display), (std::vector<qLayer*>{keep}));
  EXPECT_EQ(frameAt(25, 25), qColorSpec(0xFF000000));
  // Once detached, the sprite belongs to the test, which has to delete it.
  delete gone;
}

TEST_F(DisplayTest, ARemovedHiddenCleanChildLeavesNoPlaceholder) {
  open();
  qSprite* s = sprite(0, 0, 4, 4, 0xFFFFFFFF);
  s->setVisible(false);
  // This pass repairs the area after hiding. Only then is the sprite clean, with nothing left for
  // a placeholder to mark.
  pass();
  s->setParent(nullptr);
  EXPECT_EQ(qApp::display->getFirst(), nullptr);
  delete s;
}

TEST_F(DisplayTest, ACompositeHitsOnlyWithABackground) {
  open();
  auto* group = new qCompLayer(0, {10, 10, 50, 50});
  group->setParent(qApp::display);
  group->setVisible(true);
  EXPECT_EQ(qApp::display->findLayer({20, 20}), qApp::display);  // nothing but the screen
  group->setBgColor(qColorSpec(0x00FF0000));  // alpha 0: no background
  // Any colour with alpha 0 is stored as plain 0, whatever its red, green and blue.
  EXPECT_EQ(group->getBgColor(), qColorSpec(0u));
  EXPECT_EQ(qApp::display->findLayer({20, 20}), qApp::display);  // nothing but the screen
  group->setBgColor(qColorSpec(0xFF123456));
  EXPECT_EQ(qApp::display->findLayer({20, 20}), group);
  group->setBgColor(qColorSpec(0x00FFFFFF));
  EXPECT_EQ(qApp::display->findLayer({20, 20}), qApp::display);  // nothing but the screen
}

TEST_F(DisplayTest, AutomaticSizeCoversTheShownChildrenAboveTheFloor) {
  open();
  auto* group = new qCompLayer(0, {0, 0, 0, 0});
  group->setParent(qApp::display);
  sprite(10, 10, 5, 5, 0xFFFFFFFF, group);
  sprite(0, 30, 20, 4, 0xFFFFFFFF, group);
  // The farthest edges count: max(10 + 5, 0 + 20) = 20 wide and max(10 + 5, 30 + 4) = 34 high.
  EXPECT_EQ(group->getSize(), (qSize<short>(20, 34)));
  // Counted in, this sprite would stretch the group to 105 by 105. A negative priority also keeps
  // it from being drawn or hit.
  sprite(100, 100, 5, 5, 0xFFFF0000, group, -1);  // below the floor
  EXPECT_EQ(group->getSize(), (qSize<short>(20, 34)));
  group->setVisible(true);
  pass();
  EXPECT_EQ(frameAt(102, 102), qColorSpec(0xFF000000));
  EXPECT_EQ(qApp::display->findLayer({102, 102}), qApp::display);  // nothing but the screen
}

TEST_F(DisplayTest, ParentToDisplayFailsOutsideTheDisplaysTree) {
  open();
  auto* group = new qCompLayer(0, {5, 6, 10, 10});
  qLayer* child = plain(1, 1, 2, 2);
  child->setParent(group);
  qPoint<short> p(0, 0);
  EXPECT_FALSE(child->parentToDisplay(p));
  // The point is moved even though the call fails. It gains the group's position but not the
  // child's own, as it is taken to be in the parent's coordinates.
  EXPECT_EQ(p, (qPoint<short>(5, 6)));
  group->setParent(qApp::display);
  p = {0, 0};
  EXPECT_TRUE(child->parentToDisplay(p));
  qPoint<short> local(20, 20);
  EXPECT_TRUE(child->displayToLayer(local));
  // The child's own position counts here: 20 - 5 - 1 = 14 and 20 - 6 - 1 = 13.
  EXPECT_EQ(local, (qPoint<short>(14, 13)));
}

TEST_F(DisplayTest, ClearLayerThenRestoreLayerBringsTheChildrenBack) {
  open();
  auto* group = new qCompLayer(0, {0, 0, 100, 100});
  group->setParent(qApp::display);
  group->setVisible(true);
  qSprite* a = sprite(0, 0, 10, 10, 0xFFFF0000, group);
  qSprite* b = sprite(20, 0, 10, 10, 0xFF00FF00, group);
  pass();
  // The returned pointer is the head of the detached list and the way back to both children, so it
  // must be kept for restoreLayer.
  qLayer* detached = group->clearLayer();
  EXPECT_EQ(group->getFirst(), nullptr);
  pass();
  EXPECT_EQ(frameAt(5, 5), qColorSpec(0xFF000000));
  group->restoreLayer(detached);
  EXPECT_EQ(children(*group), (std::vector<qLayer*>{a, b}));
  EXPECT_TRUE(group->isDirty());
  pass();
  EXPECT_EQ(frameAt(5, 5), qColorSpec(0xFFFF0000));
  EXPECT_EQ(frameAt(25, 5), qColorSpec(0xFF00FF00));
}

TEST_F(DisplayTest, ADetachedChildOutlivesItsDeletedParent) {
  open();
  auto* group = new qCompLayer(0, {0, 0, 100, 100});
  group->setParent(qApp::display);
  sprite(0, 0, 10, 10, 0xFFFF0000, group);
  sprite(20, 0, 10, 10, 0xFF00FF00, group);
  qLayer* detached = group->clearLayer();
  delete group;
  pass();
  // After clearLayer the group no longer owns the children. Had deleting it freed them, this would
  // free them twice.
  qCompLayer::deleteChildList(detached);  // neither dangles
}

TEST_F(DisplayTest, ATileWithoutSizeDrawsNothing) {
  open();
  auto* group = new qCompLayer(0, {0, 0, 50, 50});
  group->setParent(qApp::display);
  group->setVisible(true);
  qBitmap* empty = solid(1, 1, 0xFFFFFFFF);
  // The empty rectangle, not the 1 by 1 bitmap, sets the tile's size. A grid stepping by a width
  // of 0 would never advance.
  qRect<short> none(0, 0, 0, 0);
  auto* tile = new qSprite(0, empty, &none);
  empty->release();
  tile->setVisible(true);
  group->setBgTile(tile);
  pass();
  EXPECT_EQ(frameAt(10, 10), qColorSpec(0xFF000000));
}

TEST_F(DisplayTest, TheTileGridFollowsTheOffset) {
  open();
  auto* group = new qCompLayer(0, {10, 10, 40, 40});
  group->setParent(qApp::display);
  group->setVisible(true);
  qBitmap* picture = solid(4, 4, 0xFF0000FF);
  picture->fill(qColorSpec(0xFFFFFF00), qRect<short>(0, 0, 1, 1));
  auto* tile = new qSprite(0, picture);
  picture->release();
  tile->setVisible(true);
  // Null comes back because the group had no tile before.
  EXPECT_EQ(group->setBgTile(tile), nullptr);
  group->setTileOffset({1, 2});
  pass();
  // The tile's corner pixel lands one left and two up of every grid point.
  EXPECT_EQ(frameAt(13, 12), qColorSpec(0xFFFFFF00));
  EXPECT_EQ(frameAt(17, 16), qColorSpec(0xFFFFFF00));
  // The first tile starts at (9, 8), outside the layer, so its corner pixel is clipped and blue
  // shows here.
  EXPECT_EQ(frameAt(10, 10), qColorSpec(0xFF0000FF));
  // The layer covers 10 to 49 both ways, so 50 is the first point past it.
  EXPECT_EQ(frameAt(50, 50), qColorSpec(0xFF000000));  // outside the layer
}

TEST_F(DisplayTest, IterationStopsWhenAVisitSaysSo) {
  open();
  qSprite* a = sprite(0, 0, 1, 1, 0xFFFFFFFF, nullptr, 1);
  qSprite* b = sprite(0, 0, 1, 1, 0xFFFFFFFF, nullptr, 2);
  struct collect : qLayerIterator {
    std::vector<qLayer*> seen;
    bool visit(qLayer* child, void*) override {
      seen.push_back(child);
      return false;
    }
  } top;
  // With true the walk starts at the topmost child, b. The false from its visit ends the walk
  // before a and becomes the result.
  EXPECT_FALSE(qApp::display->iterateChildren(top, nullptr, true));
  EXPECT_EQ(top.seen, (std::vector<qLayer*>{b}));
  EXPECT_TRUE(qApp::display->containsLayer(a));
}

TEST_F(DisplayTest, ALayerImageHoldsTheSubtree) {
  open();
  auto* group = new qCompLayer(0, {30, 30, 20, 10});
  group->setParent(qApp::display);
  group->setVisible(true);
  sprite(5, 0, 5, 5, 0xFFFF0000, group);
  qBitmap* image = group->createLayerImage(qBitmap::pf16Bit);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getSize(), (qSize<short>(20, 10)));
  // Image coordinates start at the group's corner, not the display's: the sprite covers x 5 to 9
  // and y 0 to 4. The mask leaves alpha out of the comparison.
  EXPECT_EQ(image->getPixel({6, 1}).getRGB() & 0xFFFFFF, 0xFF0000u);
  image->release();
}

}  // namespace layer_test
