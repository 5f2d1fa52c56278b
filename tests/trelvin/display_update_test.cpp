// The update pass: dirty rectangles, merging, the fallback to a full
// redraw, presenting only what changed, and the display's small services.

#include <gtest/gtest.h>

#include <cstdio>

#include "display_fixture.h"

namespace display_update_test {

using namespace qSh;

// The old box spans 100..120 on both axes, the new one 110..130 by 105..125. They overlap, and
// their common box of 30x25 = 750 pixels is little more than the 650 they cover together, so the
// pass merges them into one rectangle.
TEST_F(DisplayTest, MovingOneSpriteRedrawsAndPresentsItsOldAndNewPlaceMerged) {
  open();
  qSprite* s = sprite(100, 100, 20, 20, 0xFFFF0000);
  pass();
  s->setPosition({110, 105});
  pass();
  EXPECT_FALSE(display().lastPassWasFull());
  ASSERT_EQ(display().dirtyRectCount(), 1);
  EXPECT_EQ(display().dirtyRect(0), (qRect<short>(100, 100, 30, 25)));
  EXPECT_EQ(display().presents(), (std::vector<qRect<short>>{{100, 100, 30, 25}}));
  EXPECT_EQ(frameAt(100, 100), qColorSpec(0xFF000000));
  EXPECT_EQ(frameAt(125, 120), qColorSpec(0xFFFF0000));
}

TEST_F(DisplayTest, MovingFarPresentsTwoRectangles) {
  open();
  qSprite* s = sprite(0, 0, 10, 10, 0xFFFF0000);
  pass();
  s->setPosition({200, 200});
  pass();
  EXPECT_EQ(display().dirtyRectCount(), 2);
  EXPECT_EQ(display().presents(), (std::vector<qRect<short>>{{0, 0, 10, 10}, {200, 200, 10, 10}}));
}

// The boxes share the edge at x = 10 but no pixel. Merging asks for a real overlap, even where the
// common box, 20x10 here, would waste nothing.
TEST_F(DisplayTest, TouchingRectanglesAreNotMerged) {
  open();
  sprite(0, 0, 10, 10, 0xFFFF0000);
  sprite(10, 0, 10, 10, 0xFF00FF00);
  pass();
  qApp::display->getFirst()->setDirty();
  qApp::display->getLast()->setDirty();
  pass();
  EXPECT_EQ(display().dirtyRectCount(), 2);
}

// Rectangles whose box would cover much more than they do stay apart, cut
// so that nothing is drawn twice: a cross redraws its two bars, not the
// square around them, and ten sprites moving across the display redraw
// about their own places.
TEST_F(DisplayTest, OverlappingChangesWhoseBoxCoversMuchMoreStayApart) {
  open();
  qSprite* across = sprite(0, 100, 200, 10, 0xFFFF0000);
  qSprite* down = sprite(95, 0, 10, 200, 0xFF00FF00);
  pass();
  across->setDirty();
  down->setDirty();
  pass();
  EXPECT_FALSE(display().lastPassWasFull());
  int64_t presented = 0;
  for (qRect<short> const& r : display().presents()) presented += int64_t(r.width()) * r.height();
  // The 10x10 crossing belongs to both bars but is counted once: 200x10 plus 10x190 is 3900
  // pixels, against 40000 for the 200x200 box around the cross.
  EXPECT_EQ(presented, 200 * 10 + 10 * 190);
  EXPECT_EQ(frameAt(50, 105), qColorSpec(0xFFFF0000));
  EXPECT_EQ(frameAt(100, 20), qColorSpec(0xFF00FF00));
  EXPECT_EQ(frameAt(20, 20), qColorSpec(0xFF000000));

  std::vector<qSprite*> movers;
  for (int i = 0; i < 10; ++i)
    movers.push_back(sprite(static_cast<short>(i * 60), static_cast<short>(i * 2), 24, 24, 0xFF0000FF));
  pass();
  for (qSprite* m : movers) m->move(3, 2);
  pass();
  EXPECT_FALSE(display().lastPassWasFull());
  presented = 0;
  for (qRect<short> const& r : display().presents()) presented += int64_t(r.width()) * r.height();
  // A 24x24 sprite moved by (3, 2) needs at most the 27x26 box around its old and new place, so
  // ten of them stay within 7020 pixels.
  EXPECT_LE(presented, 10 * 27 * 26);
  EXPECT_EQ(frameAt(10, 10), qColorSpec(0xFF0000FF));
  EXPECT_EQ(frameAt(2, 2), qColorSpec(0xFF000000));  // left behind by the first mover
}

// Each rectangle is drawn by a walk over every layer: a hundred scattered
// moves cost more that way than one full redraw, which the pass then takes
// (the next such pass without collecting the rectangles); one small move
// among them stays a redraw of its own place. Either way the picture is the
// one a full redraw gives.
TEST_F(DisplayTest, ThePassRedrawsInFullWhenThatIsCheaper) {
  open();
  auto framePixels = [] {
    qBitmap const& f = *display().frame();
    uint8_t const* d = f.getData();
    return std::vector<uint8_t>(d, d + size_t(f.getPitch()) * f.getSize().height());
  };
  // Marking the display itself dirty forces a redraw of the whole picture, which serves as the
  // reference. It draws into the same frame, so the pixels under test have to be copied before
  // this is called.
  auto fullRedrawPixels = [&] {
    qApp::display->setDirty();
    pass();
    return framePixels();
  };
  std::vector<qSprite*> movers;
  for (int i = 0; i < 100; ++i)
    movers.push_back(sprite(static_cast<short>(i % 10 * 60), static_cast<short>(i / 10 * 45), 24, 24,
                            0xFF000000u | uint32_t(i) * 0x020401u));
  pass();
  struct caseRow { char const* what; int moved; bool full; qRect<short> drawn; };
  // The second hundred moves are redrawn in full after counting, the one
  // move after them collected again.
  for (caseRow row : {caseRow{"a hundred scattered moves", 100, true, {0, 0, 640, 480}},
                      caseRow{"the hundred moving again", 100, true, {0, 0, 640, 480}},
                      caseRow{"one small move", 1, false, {6, 4, 27, 26}}}) {
    SCOPED_TRACE(row.what);
    // The third row moves only the first sprite, which the two rounds before left at (6, 4). Going
    // on to (9, 6), its 24x24 box sweeps 24 + 3 by 24 + 2, hence {6, 4, 27, 26}.
    for (int i = 0; i < row.moved; ++i) movers[i]->move(3, 2);
    pass();
    EXPECT_EQ(display().lastPassWasFull(), row.full);
    ASSERT_EQ(display().dirtyRectCount(), 1);
    EXPECT_EQ(display().dirtyRect(0), row.drawn);
    std::vector<uint8_t> shown = framePixels();
    EXPECT_TRUE(shown == fullRedrawPixels());
  }
}

// The sprites are 5x5 on a grid of 20 pixels, so no two rectangles can merge and their number
// decides. With 25 of them each is presented separately; one more than kMaxDirtyRects gives a
// single present.
TEST_F(DisplayTest, ManySmallDisjointChangesFallBackToOneFullRedraw) {
  struct caseRow { int layers; bool full; };
  for (caseRow row : {caseRow{25, false}, caseRow{qDisplay::kMaxDirtyRects + 1, true}}) {
    SCOPED_TRACE(row.layers);
    open();
    std::vector<qSprite*> sprites;
    for (int i = 0; i < row.layers; ++i)
      sprites.push_back(sprite(static_cast<short>(i % 25 * 20), static_cast<short>(i / 25 * 20), 5, 5,
                               0xFFFFFFFF));
    pass();
    for (qSprite* s : sprites) s->setDirty();
    pass();
    EXPECT_EQ(display().lastPassWasFull(), row.full);
    EXPECT_EQ(display().presents().size(), row.full ? 1u : static_cast<size_t>(row.layers));
    for (qSprite* s : sprites) delete s;
    pass();
  }
}

// The leaf moves by two pixels only, so neither the size nor the number of rectangles calls for a
// full redraw; the depth does. With 19 nested composite layers above the sprite the pass still
// redraws by rectangles, with 20 it does not.
TEST_F(DisplayTest, ATreeTwentyLevelsDeepAlwaysRedrawsInFull) {
  for (int depth : {19, 20}) {
    SCOPED_TRACE(depth);
    open();
    qCompLayer* parent = qApp::display;
    auto* top = new qCompLayer(0, {0, 0, 100, 100});
    top->setParent(parent);
    top->setVisible(true);
    parent = top;
    // Composite layers at depths 0 .. depth-1; a sprite below the last.
    for (int level = 1; level < depth; ++level) {
      auto* c = new qCompLayer(0, {0, 0, 100, 100});
      c->setParent(parent);
      c->setVisible(true);
      parent = c;
    }
    qSprite* leaf = sprite(1, 1, 2, 2, 0xFFFFFFFF, parent);
    pass();
    leaf->setPosition({3, 3});
    pass();
    EXPECT_EQ(display().lastPassWasFull(), depth == 20);
    delete top;
    pass();
  }
}

TEST_F(DisplayTest, HiddenAndShownLayersRepairTheirAreas) {
  open();
  qSprite* s = sprite(50, 50, 10, 10, 0xFF00FF00);
  pass();
  // The place of a layer that was just hidden counts as changed: the pass repaints the background
  // there and presents just those 10x10 pixels.
  s->setVisible(false);
  pass();
  EXPECT_EQ(frameAt(55, 55), qColorSpec(0xFF000000));
  EXPECT_EQ(display().presents(), (std::vector<qRect<short>>{{50, 50, 10, 10}}));
  s->setVisible(true);
  pass();
  EXPECT_EQ(frameAt(55, 55), qColorSpec(0xFF00FF00));
}

TEST_F(DisplayTest, HeldUpdatesWaitUntilReleased) {
  open();
  sprite(0, 0, 4, 4, 0xFFFFFFFF);
  display().clearPresents();
  // While updates are held, updateNeeded() answers false although the new sprite awaits drawing,
  // and a direct update() presents nothing. The change is kept, not dropped: the first pass after
  // the release draws it.
  display().holdUpdates(true);
  EXPECT_FALSE(display().updateNeeded());
  display().update();
  EXPECT_TRUE(display().presents().empty());
  display().holdUpdates(false);
  pass();
  EXPECT_EQ(frameAt(1, 1), qColorSpec(0xFFFFFFFF));
}

TEST_F(DisplayTest, TheMainLoopRunsTheUpdatePass) {
  open();
  sprite(0, 0, 4, 4, 0xFFFF0000);
  app().handleEvent();
  EXPECT_FALSE(display().updateNeeded());
  EXPECT_EQ(frameAt(1, 1), qColorSpec(0xFFFF0000));
}

TEST_F(DisplayTest, RedrawLayerNowPresentsItsAreaAtOnce) {
  open();
  qSprite* s = sprite(10, 10, 8, 8, 0xFF0000FF);
  pass();
  s->getBitmap()->fill(qColorSpec(0xFFFFFFFF), qRect<short>(0, 0, 8, 8));
  display().clearPresents();
  // The rectangle is in the layer's own coordinates, so {2, 2, 2, 2} on a sprite at (10, 10)
  // reaches the display as {12, 12, 2, 2}. The rest of the sprite stays blue in the frame, though
  // its bitmap is already white.
  display().redrawLayerNow(s, {2, 2, 2, 2});
  EXPECT_EQ(display().presents(), (std::vector<qRect<short>>{{12, 12, 2, 2}}));
  EXPECT_EQ(frameAt(12, 12), qColorSpec(0xFFFFFFFF));
  EXPECT_EQ(frameAt(10, 10), qColorSpec(0xFF0000FF));
}

// Width and height must both fit, so 801x10 needs 1024x768 for its width alone. A port too big for
// the table, such as 1700x1000, answers rez640x480, just as a real 640x480 port does.
TEST_F(DisplayTest, PortResolutionIsTheSmallestTableSizeThatHoldsThePort) {
  open();
  struct row { qRect<short> port; int rez; };
  for (row r : {row{{0, 0, 1000, 500}, qDisplay::rez1024x768}, row{{0, 0, 1700, 1000}, qDisplay::rez640x480},
                row{{0, 0, 640, 480}, qDisplay::rez640x480}, row{{0, 0, 801, 10}, qDisplay::rez1024x768}}) {
    qDisplay::setPortRect(r.port);
    EXPECT_EQ(display().getPortRez(), r.rez) << r.port.width() << "x" << r.port.height();
  }
  // An empty port stands for the whole display.
  qDisplay::setPortRect({});
  EXPECT_EQ(display().getPortRect(), (qRect<short>(0, 0, 640, 480)));
}

TEST_F(DisplayTest, TheDisplayRefusesAParentAndAPriority) {
  open();
  auto* group = new qCompLayer(0, {0, 0, 10, 10});
  // Both setters answer with the unchanged value, null and 0. The group has not taken the display
  // in, so deleting it below leaves the display alone.
  EXPECT_EQ(display().setParent(group), nullptr);
  EXPECT_EQ(display().setPriority(5), 0);
  EXPECT_EQ(display().getPriority(), 0);
  EXPECT_EQ(display().getParent(), nullptr);
  delete group;
}

// The output is captured over both calls, so the missing second line shows that an open display
// silences consoleWrite().
TEST_F(DisplayTest, ConsoleWriteSpeaksOnlyWithoutADisplay) {
  testing::internal::CaptureStdout();
  display().consoleWrite("before %d\n", 1);
  open();
  display().consoleWrite("after %d\n", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before 1\n");
}

TEST_F(DisplayTest, UpdateOptionsPostsItsSystemEvent) {
  EventLog log;
  display().updateOptions();
  app().handleEvent();
  EXPECT_EQ(log.sys, (std::vector<qSysEvent::sysEventType>{qSysEvent::displayOptionsChanged}));
}

}  // namespace display_update_test
