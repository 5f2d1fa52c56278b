// The machine screen a client gets for every catalogue machine: the
// family's cabinet, buttons and meters from the shared geometry, and reels
// side by side inside the art of each variant, between the title and the
// meter panel.

#include <gtest/gtest.h>

#include <memory>

#include "machineCatalog.h"
#include "machineFactory.h"
#include "screenGeometry.h"
#include "SlotsMachine.h"

namespace screen_layout_test {

using namespace reelhostNS;
namespace sg = screenGeometry;

namespace {

class ScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override { startMachineRandom(20261215); }
  void TearDown() override { stopMachineRandom(); }
};

struct Placed {
  int x, y, w, h;
};

Placed reelBox(ReelLayout const& reel, int v) {
  int16_t const xs[3] = {reel.head.xSmall, reel.head.xMiddle, reel.head.xLarge};
  int16_t const ys[3] = {reel.head.ySmall, reel.head.yMiddle, reel.head.yLarge};
  int16_t const ws[3] = {reel.widthSmall, reel.widthMiddle, reel.widthLarge};
  int16_t const hs[3] = {reel.heightSmall, reel.heightMiddle, reel.heightLarge};
  return {xs[v], ys[v], ws[v], hs[v]};
}

// Where the message line's text stands in a variant's art.
Placed messageBox(MachineLayout const& layout, int v) {
  for (int t = 0; t < layout.countC; ++t) {
    TextElement const& text = layout.listC[t];
    if (text.head.elementId != sg::kMessageTextId) continue;
    int16_t const xs[3] = {text.head.xSmall, text.head.xMiddle, text.head.xLarge};
    int16_t const ys[3] = {text.head.ySmall, text.head.yMiddle, text.head.yLarge};
    int16_t const ws[3] = {text.boxWidthSmall, text.boxWidthMiddle, text.boxWidthLarge};
    return {xs[v], ys[v], ws[v], sg::scaled(sg::kMessageBox.h, v)};
  }
  return {0, 0, 0, 0};
}

}  // namespace

TEST_F(ScreenLayout, EveryCatalogueMachineShowsItsFamilyScreen) {
  for (CatalogRow const& row : machineCatalog()) {
    std::unique_ptr<SlotsMachine> machine(newMachine(row.machineId));
    ASSERT_NE(machine, nullptr);
    MachineLayout* layout = machine->screenLayout(0);
    ASSERT_NE(layout, nullptr) << row.machineId;
    SCOPED_TRACE(row.machineId);

    ASSERT_GE(layout->countA, 1);
    EXPECT_EQ(layout->listA[0].elementId, sg::kCabinetId);
    EXPECT_EQ(layout->listA[0].kind, sg::kMachineArchive);
    ASSERT_GE(layout->countB, sg::kButtonCount);
    for (int b = 0; b < sg::kButtonCount; ++b) {
      EXPECT_EQ(layout->listB[b].head.elementId, sg::kButtonIds[b]);
      EXPECT_EQ(layout->listB[b].head.index, sg::buttonPicture(b, 0));
      EXPECT_EQ(layout->listB[b].head.xMiddle, sg::kButtonBoxes[b].x);
    }
    for (int b = sg::kButtonCount; b < layout->countB; ++b) EXPECT_TRUE(layout->listB[b].head.flags & 0x40);
    int meters = layout->layoutLineCount > 1 ? sg::kMeterCount : sg::kMeterCount - 1;
    ASSERT_GE(layout->countD, meters);
    for (int m = 0; m < meters; ++m) EXPECT_EQ(layout->listD[m].head.elementId, sg::kMeterIds[m]);
    // Every machine paying on lines has them drawn and labelled, a
    // classic's one line too.
    if (!machine->payLines.empty()) {
      EXPECT_NE(layout->layoutWord9, 0);
    }

    for (int v = 0; v < 3; ++v) {
      int scale100 = v == 0 ? 80 : v == 2 ? 128 : 100;
      Placed message = messageBox(*layout, v);
      for (int r = 0; r < layout->reelCount; ++r) {
        ReelLayout const& reel = layout->reels[r];
        EXPECT_EQ(reel.head.kind, sg::kMachineArchive);
        EXPECT_EQ(reel.head.index, sg::kReelBackPicture);
        Placed p = reelBox(reel, v);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x + p.w, sg::kArtWidth[v]);
        // Below the title band, above the meter panel.
        EXPECT_GE(p.y, (sg::kTitleBox.y + sg::kTitleBox.h) * scale100 / 100);
        EXPECT_LE(p.y + p.h, sg::kMeterPanelTop * scale100 / 100);
        // The message line stands clear below the bay's frame wherever the
        // bay fits between the title band and the line.
        EXPECT_FALSE(p.y < message.y + message.h && message.y < p.y + p.h && p.x < message.x + message.w &&
                     message.x < p.x + p.w)
            << "the message line lies over reel " << r + 1 << " in art " << sg::kVariantLetters[v];
        if (r > 0) { EXPECT_GT(p.x, reelBox(layout->reels[r - 1], v).x + reelBox(layout->reels[r - 1], v).w - 1); }
      }
    }
    freeMachineLayout(layout);
  }
}

TEST_F(ScreenLayout, FamiliesFollowTheGroups) {
  struct Case {
    uint32_t id;
    int reels;
    sg::Family family;
  } const cases[] = {{1001, 3, sg::Family::classic},  {3027, 4, sg::Family::classic},
                     {9001, 3, sg::Family::classic},  {2045, 5, sg::Family::video},
                     {4001, 5, sg::Family::video},    {5001, 5, sg::Family::jackpot},
                     {6001, 3, sg::Family::jackpot},  {7003, 4, sg::Family::special},
                     {8030, 5, sg::Family::interactive}, {8101, 3, sg::Family::classic},
                     {8111, 5, sg::Family::later}};
  for (Case const& c : cases) EXPECT_EQ(sg::familyOf(c.id, c.reels), c.family) << c.id;
}

TEST(ScreenGeometry, DesignLengthsScaleWithTheArt) {
  EXPECT_EQ(sg::scaled(800, 0), 640);
  EXPECT_EQ(sg::scaled(800, 2), 1024);
  EXPECT_EQ(sg::scaled(600, 0), 480);
  EXPECT_EQ(sg::scaled(600, 2), 768);
  EXPECT_EQ(sg::scaled(-5, 0), -4);
  EXPECT_EQ(sg::scaled(123, 1), 123);
}

}  // namespace screen_layout_test
