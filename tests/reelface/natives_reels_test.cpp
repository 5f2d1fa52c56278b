// The reel and spin-result natives called from a script on three headless
// reels: spin records read, taken and dropped, a spin played from a queued
// record to its stops, cells read and covered, strips swapped, and hostile
// references that end the run.

#include "machineNativeTest.h"
#include "numSprite.h"
#include "reel.h"
#include "screenBuild.h"
#include "slotSprite.h"

namespace natives_reels_test {

using namespace reelfaceNS;
using machinenatives::kScratch;
using screentest::element;

namespace {

constexpr int kStops = 10;
constexpr short kWindowW = 60, kWindowH = 120;

class ReelNatives : public machinenatives::MachineNativeTest {
 protected:
  void SetUp() override {
    MachineNativeTest::SetUp();
    std::vector<qSh::qBitmap*> symbols;
    for (uint32_t colour : {0xFFE00000u, 0xFF00C000u, 0xFF0000E0u, 0xFFE0E000u, 0xFFE000E0u})
      symbols.push_back(screentest::solidPicture(40, 30, colour));
    addArchive(1, symbols);
    // Archive 7: digit pictures 0-9, 8x12 each.
    std::vector<qSh::qBitmap*> digits;
    for (int i = 0; i < 10; ++i) digits.push_back(screentest::solidPicture(8, 12, 0xFFFFFFFFu));
    addArchive(7, digits);
    // Three reels at x 100, 200, 300; stop i shows picture i % 5 and has the symbol 100 + i.
    for (int r = 0; r < 3; ++r) {
      auto& stops = strips_.emplace_back();
      for (int i = 0; i < kStops; ++i) stops.push_back({40, 40, 40, int16_t(i % 5), 100 + i, int16_t(i)});
      ReelLayout layout{element(int16_t(200 + r), 0, -1, 50, short(100 + 100 * r), 100, 0), 0,
                        kWindowW, kWindowH, kWindowW, kWindowH, kWindowW, kWindowH, int16_t(kStops), stops.data()};
      makeReel(layout, r);
    }
  }
  void queueRecord(int32_t sequence, std::array<int16_t, 5> stops) {
    SpinRecord record{};
    record.sequence = sequence;
    std::copy(stops.begin(), stops.end(), record.stops);
    record.randoms[0] = 1000 + sequence;
    clientModule().results.push_back(record);
  }
  static CReel* reel(int i) { return machineReels()[size_t(i)]; }
  static void tick() { passAfter(20); }

  std::vector<std::vector<ReelStopLayout>> strips_;
};

struct Row {
  char const* what;
  uint32_t native;
  std::vector<int32_t> words;
  int32_t expected;
};

TEST_F(ReelNatives, SpinResultsAreReadFromTheOldestRecord) {
  queueRecord(1, {3, 4, 9, 0, 0});
  queueRecord(2, {5, 6, 7, 0, 0});
  for (Row const& row : std::vector<Row>{
           {"reel 2 of the older record", 7, {2}, 9},
           {"reel 5 is no reel of a record", 7, {5}, -99},
           {"negative reel", 7, {-1}, -99},
           {"the symbol at the stop", 186, {1, 0}, 104},
           {"the one before it", 186, {1, 1}, 103},
           {"after the strip's last entry comes entry 0", 186, {2, 2}, 100},
           {"a reel the machine lacks", 186, {3, 0}, 0},
       })
    EXPECT_EQ(value(row.native, row.words), row.expected) << row.what;

  EXPECT_EQ(value(185, {}), 0);  // no result: word 63 keeps the count
  EXPECT_EQ(clientModule().results.size(), 2u);
  EXPECT_EQ(peek(256 + mvSpinSequence), 1);
  EXPECT_EQ(peek(256 + mvSpinRandoms), 1001);
  value(74, {});
  EXPECT_EQ(value(7, {2}), 7);  // now the newer record
  EXPECT_EQ(clientModule().results.size(), 1u);

  value(243, {0});  // keeps the queue
  EXPECT_EQ(clientModule().results.size(), 1u);
  value(243, {1});
  EXPECT_TRUE(clientModule().results.empty());
  queueRecord(3, {1, 1, 1, 0, 0});
  value(188, {});
  EXPECT_EQ(value(7, {0}), -99);
  EXPECT_EQ(value(186, {0, 0}), 0);
  value(74, {});  // an empty queue leaves the last record's words
  EXPECT_EQ(peek(256 + mvSpinSequence), 1);
}

TEST_F(ReelNatives, ReelCellsAndGeometry) {
  reel(1)->stepStop(false);  // reel 1 shows stop 1
  for (Row const& row : std::vector<Row>{
           {"middle symbol", 5, {1, 0}, 101},
           {"above", 5, {1, 1}, 100},
           {"below", 5, {1, 2}, 102},
           {"no fourth row", 5, {1, 3}, 0},
           {"no reel 3", 5, {3, 0}, 0},
           {"stop index above wraps to the strip's end", 6, {0, 1}, 9},
           {"stop index below", 6, {0, 2}, 1},
           {"no reel", 6, {-1, 0}, 0},
           {"800x600 art ignores word 2", 15, {0, 1}, 40},
       })
    EXPECT_EQ(value(row.native, row.words), row.expected) << row.what;
  client.letter = '6';
  EXPECT_EQ(value(15, {0, 1}), 39);
  EXPECT_EQ(value(15, {0, 0}), 38);

  // Native 82: the top row (screen row 1) of reel 2 at (300, 100), 60 wide, 40 high.
  value(82, {2, 1, int32_t(kScratch), int32_t(kScratch + 4), int32_t(kScratch + 8), int32_t(kScratch + 12)});
  EXPECT_EQ(std::vector<int32_t>({peek(kScratch), peek(kScratch + 4), peek(kScratch + 8), peek(kScratch + 12)}),
            std::vector<int32_t>({300, 100, 360, 140}));
  value(82, {0, 0, int32_t(kScratch), int32_t(kScratch + 4), int32_t(kScratch + 8), int32_t(kScratch + 12)});
  EXPECT_EQ(peek(kScratch + 4), 140);  // the middle third
}

TEST_F(ReelNatives, ASpinPlaysFromAQueuedRecordToItsStops) {
  queueRecord(5, {3, 7, 1, 0, 0});
  value(185, {});
  for (int r = 0; r < 3; ++r) value(37, {r, 500 + 200 * r, 30, value(7, {r}), 0});
  EXPECT_EQ(spinningReelCount(), 3);
  EXPECT_EQ(value(6, {0, 0}), 0);  // no stop index while reels spin
  // A reel that moves already is not started again.
  int offset = reel(0)->offset();
  value(37, {0, 100, -30, 9, 0});
  EXPECT_EQ(reel(0)->targetStop(), 3);
  EXPECT_EQ(reel(0)->offset(), offset);
  for (int i = 0; i < 1000 && spinningReelCount() > 0; ++i) tick();
  ASSERT_EQ(spinningReelCount(), 0);
  value(74, {});
  EXPECT_TRUE(clientModule().results.empty());
  EXPECT_EQ(std::vector<int32_t>({value(6, {0, 0}), value(6, {1, 0}), value(6, {2, 0})}),
            std::vector<int32_t>({3, 7, 1}));
  EXPECT_EQ(value(5, {1, 2}), 108);
  int stopped = 0;
  for (auto const& event : client.events) stopped += event.first == 14;
  EXPECT_EQ(stopped, 3);

  // Stopping at once: every reel on its target, events in reel order.
  client.events.clear();
  for (int r = 0; r < 3; ++r) value(37, {r, 5000, 30, 2 + r, 1});
  tick();
  value(196, {});
  EXPECT_EQ(spinningReelCount(), 0);
  EXPECT_EQ(std::vector<int32_t>({value(6, {0, 0}), value(6, {1, 0}), value(6, {2, 0})}),
            std::vector<int32_t>({2, 3, 4}));
  ASSERT_GE(client.events.size(), 3u);
  EXPECT_EQ(client.events[client.events.size() - 3], std::make_pair(14, 0));
  EXPECT_EQ(client.events.back(), std::make_pair(14, 2));

  value(50, {0, 1});  // one stop up
  EXPECT_EQ(value(6, {0, 0}), 1);
  value(50, {0, 0});
  value(50, {0, 0});
  EXPECT_EQ(value(6, {0, 0}), 3);
  value(191, {1, 1});
  EXPECT_TRUE(reel(1)->state() & CReel::rsTickEvents);
  value(213, {0});
  EXPECT_FALSE(reelSetup().longBounce);
  value(242, {9, 0x10004, 0x1C0});
  EXPECT_EQ(reelSetup().spinSoundArchive, 9);
  EXPECT_EQ(reelSetup().spinSound, 4);
  EXPECT_EQ(reelSetup().spinSoundVolume, 0xC0);
  value(175, {8, 3});
  EXPECT_EQ(reelSetup().spinSoundVolume, 255);
  value(176, {6, 2});
  EXPECT_EQ(reelSetup().stopSoundArchive, 6);
  EXPECT_EQ(reelSetup().stopSound, 2);
}

TEST_F(ReelNatives, CellCoversBackdropsAndOverlays) {
  ReelSymbolSprite* middle = reel(0)->rowSprite(0);
  ASSERT_NE(middle, nullptr);
  value(48, {0, 0, 3, 77});
  EXPECT_EQ(reel(0)->coverSprite(), middle);
  EXPECT_EQ(middle->getPriority(), 77);
  ASSERT_NE(middle->getBitmap(), nullptr);
  EXPECT_EQ(middle->getBitmap()->getSize().height(), 30);  // the whole picture
  qSh::qPoint<short> before = middle->getPosition();
  value(51, {0, 4});  // the nudge moves the cover down at once
  EXPECT_EQ(middle->getPosition().y(), before.y() + 4);
  value(129, {0});
  EXPECT_EQ(reel(0)->coverSprite(), nullptr);
  value(202, {0, 1, 0, 2, -1});  // suitcase 0: no picture
  EXPECT_EQ(reel(0)->rowSprite(1)->getBitmap(), nullptr);
  value(49, {0, 2});
  EXPECT_EQ(reel(0)->coverSprite(), reel(0)->rowSprite(2));
  EXPECT_EQ(reel(0)->rowSprite(2)->getBitmap(), nullptr);
  // A spin start forgets the cover.
  value(37, {0, 100, 30, 0, 0});
  EXPECT_EQ(reel(0)->coverSprite(), nullptr);
  value(196, {});

  // Picture swap: the new picture's handle goes, the old picture comes back as a handle.
  HandleTable& handles = nativeRegistries().handles;
  qSh::qBitmap* swapped = screentest::solidPicture(10, 10, 0xFF808080u);
  uint32_t given = handles.add(HandleKind::Bitmap, swapped, [](void* b) { static_cast<qSh::qBitmap*>(b)->release(); });
  qSh::qBitmap* old = reel(1)->rowSprite(0)->getBitmap();
  int32_t back = value(209, {1, 0, int32_t(given)});
  EXPECT_EQ(reel(1)->rowSprite(0)->getBitmap(), swapped);
  EXPECT_EQ(handles.find<qSh::qBitmap>(HandleKind::Bitmap, given), nullptr);
  EXPECT_EQ(handles.find<qSh::qBitmap>(HandleKind::Bitmap, uint32_t(back)), old);
  EXPECT_TRUE(handles.destroy(HandleKind::Bitmap, uint32_t(back)));
  EXPECT_EQ(value(209, {7, 0, int32_t(given)}), 0);

  // Row sprite priority, extra offset and visibility.
  ReelSymbolSprite* above = reel(2)->rowSprite(1);
  value(204, {2, 1, 90});
  EXPECT_EQ(above->getPriority(), 90);
  qSh::qPoint<short> at = above->getPosition();
  value(205, {2, 1, 3, -2});
  value(205, {2, 1, 5, -2});
  EXPECT_EQ(above->getPosition(), qSh::qPoint<short>(short(at.x() + 5), short(at.y() - 2)));
  value(190, {2, 1, 4});
  ASSERT_NE(above->backdrop, nullptr);
  EXPECT_EQ(above->backdrop->getPriority(), 89);
  EXPECT_TRUE(above->backdrop->isVisible());
  value(211, {2, 1, 0, 1});  // keep: the backdrop stays shown
  EXPECT_FALSE(above->isVisible());
  EXPECT_TRUE(above->backdrop->isVisible());
  value(211, {2, 1, 0, 0});
  EXPECT_FALSE(above->backdrop->isVisible());
  value(190, {2, 1, -1});
  EXPECT_EQ(above->backdrop, nullptr);
  value(206, {2});
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < CReel::kSymbolSprites; ++i) EXPECT_NE(reel(r)->symbolSprite(i)->backdrop, nullptr);

  value(207, {1, 1, 3, 120});
  for (int i = 0; i < CReel::kSymbolSprites; ++i) {
    ASSERT_NE(reel(1)->symbolSprite(i)->overlay, nullptr);
    EXPECT_EQ(reel(1)->symbolSprite(i)->overlay->getPriority(), 120);
  }
  EXPECT_TRUE(reel(1)->rowSprite(0)->overlay->isVisible());
  value(207, {1, 0, 0, 0});
  EXPECT_EQ(reel(1)->symbolSprite(0)->overlay, nullptr);
}

TEST_F(ReelNatives, ALayoutPlacesOffsetRowSpritesAfresh) {
  qSh::qPoint<short> middle = reel(0)->rowSprite(0)->getPosition();
  qSh::qPoint<short> below = reel(0)->rowSprite(2)->getPosition();
  value(205, {0, 0, 5, 3});
  value(205, {0, 0, 2, 0});
  value(205, {0, 2, -4, 6});
  EXPECT_EQ(reel(0)->rowSprite(0)->getPosition(), qSh::qPoint<short>(short(middle.x() + 2), middle.y()));
  EXPECT_EQ(reel(0)->rowSprite(2)->getPosition(), qSh::qPoint<short>(short(below.x() - 4), short(below.y() + 6)));
  reel(0)->layoutSymbols(0);
  EXPECT_EQ(reel(0)->rowSprite(0)->getPosition(), middle);
  EXPECT_EQ(reel(0)->rowSprite(2)->getPosition(), below);
  // The offset does not follow the sprite to the stop it shows after a step.
  reel(0)->stepStop(false);
  reel(0)->layoutSymbols(0);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(reel(0)->rowSprite(row)->extraOffset, qSh::qPoint<short>()) << row;
  EXPECT_EQ(reel(0)->rowSprite(0)->getPosition(), middle);
  // A new offset after the layout moves the sprite by all of it.
  value(205, {0, 0, 5, 3});
  EXPECT_EQ(reel(0)->rowSprite(0)->getPosition(), qSh::qPoint<short>(short(middle.x() + 5), short(middle.y() + 3)));
}

TEST_F(ReelNatives, ObjectsPicturesAndNumbersOverCells) {
  LayoutElement head = element(600, 1, 0, 10, 0, 0, 1);
  PictureCache cache;
  CSlotSprite* object = makeElementSprite(head, cache);
  ASSERT_NE(object, nullptr);
  ReelSymbolSprite* below = reel(1)->rowSprite(2);
  value(83, {1, 2, 600, 66});
  EXPECT_EQ(object->getBitmap(), below->getBitmap());
  EXPECT_EQ(object->getPosition(), below->getPosition());
  EXPECT_EQ(object->getPriority(), 66);
  value(83, {1, 2, 601, 66});  // no such object: nothing

  value(45, {1, 2, 610, 70, 2, 2});  // the bottom cell of reel 2
  CSlotSprite* picture = findSlotSprite(610);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->designPoint(1), qSh::qPoint<short>(300, 180));
  EXPECT_EQ(picture->getBitmap()->getSize().width(), 40);

  value(85, {7, 0, 620, 80, 125, 0, 0});  // "125" over the middle cell of reel 0
  auto* meter = dynamic_cast<CNumSprite*>(findSlotSprite(620));
  ASSERT_NE(meter, nullptr);
  EXPECT_STREQ(meter->text(), "125");
  // x = 100 + (60 - 24) / 2, y = 100 + 40 + 20 - 5.
  EXPECT_EQ(meter->designPoint(1), qSh::qPoint<short>(118, 155));
  value(85, {7, 0, 620, 80, 7, 0, 0});  // the same id again replaces the meter
  meter = dynamic_cast<CNumSprite*>(findSlotSprite(620));
  ASSERT_NE(meter, nullptr);
  EXPECT_STREQ(meter->text(), "7");
  value(85, {3, 0, 621, 80, 7, 0, 0});  // no digit pictures: nothing
  EXPECT_EQ(findSlotSprite(621), nullptr);
  value(85, {7, 0, 622, 80, 7, 9, 0});  // no reel 9
  EXPECT_EQ(findSlotSprite(622), nullptr);
}

TEST_F(ReelNatives, StripsAreSwappedAndGivenBack) {
  reel(0)->stepStop(false);
  reel(0)->stepStop(false);
  reel(0)->stepStop(false);  // stop 3
  // Reel 0: three stops 104, 999 (a symbol the strip lacks), 100; reel 1: one stop.
  poke(kScratch, {3, 104, 7, 0, 999, 8, 0, 100, 9, 0, 1, 102, 0, 0});
  poke(kScratch + 64, {999, 4});
  value(198, {int32_t(kScratch), 2, int32_t(kScratch + 64), 1});
  ASSERT_TRUE(reel(0)->hasSavedStrip());
  EXPECT_EQ(reel(0)->stopCount(), 3);
  EXPECT_EQ(reel(0)->currentStop(), 0);  // 3 modulo 3
  EXPECT_EQ(reel(0)->stop(1).symbol, 999);
  EXPECT_EQ(reel(0)->stop(1).pictureIndex, 4);  // remapped
  EXPECT_EQ(reel(0)->stop(1).extra, 8);
  EXPECT_EQ(reel(0)->stop(0).pictureIndex, 4);  // as the old stop with symbol 104
  EXPECT_EQ(reel(1)->stopCount(), 1);
  EXPECT_EQ(reel(2)->stopCount(), kStops);
  EXPECT_EQ(value(5, {0, 2}), 999);
  // A second swap does not replace a swapped strip.
  poke(kScratch, {1, 101, 0, 0});
  value(134, {int32_t(kScratch), 1});
  EXPECT_EQ(reel(0)->stopCount(), 3);
  value(134, {0, 3});
  EXPECT_FALSE(reel(0)->hasSavedStrip());
  EXPECT_EQ(reel(0)->stopCount(), kStops);
  EXPECT_EQ(reel(0)->currentStop(), 3);
  EXPECT_EQ(reel(1)->stopCount(), kStops);
}

// A reference outside the script's memory ends the run with the error
// result and a trace line naming the native; nothing is written or swapped.
TEST_F(ReelNatives, HostileReferencesEndTheRun) {
  struct Hostile {
    char const* what;
    uint32_t native;
    std::vector<int32_t> words;
  };
  int32_t const past = 256 + 384 * 4;  // the first byte after the globals
  for (Hostile const& row : std::vector<Hostile>{
           {"cell rectangle past the globals", 82, {0, 0, int32_t(kScratch), past, int32_t(kScratch), int32_t(kScratch)}},
           {"cell rectangle across the end", 82, {0, 0, past - 2, int32_t(kScratch), int32_t(kScratch), int32_t(kScratch)}},
           {"cell rectangle to a missing function's data", 82, {0, 0, 0x7FFF0000, 0, 0, 0}},
           {"strip data past the globals", 134, {past - 8, 1}},
           {"a strip longer than its data", 134, {past - 8, 1}},
           {"remap pairs past the globals", 198, {int32_t(kScratch), 1, past - 4, 2}},
           {"a huge pair count", 198, {int32_t(kScratch), 1, int32_t(kScratch), 0x7FFFFFFF}},
       }) {
    poke(past - 8, {200, 0});
    script.traces.clear();
    EXPECT_EQ(call(row.native, row.words), kExecFailed) << row.what;
    EXPECT_TRUE(script.traced("outside the script's memory")) << row.what << "\n" << script.allTraces();
  }
  EXPECT_FALSE(reel(0)->hasSavedStrip());
  EXPECT_EQ(script.runtime.runCount(), 0u);
}

}  // namespace

}  // namespace natives_reels_test
