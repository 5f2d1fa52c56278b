// The layer, bitmap, alpha and transform natives, called from a script on
// a small machine screen: composite and translucent layers by handle,
// bitmaps made, filled and given to objects, the alpha plane filled, saved
// and restored exactly, fades started and stopped, hostile handles and
// references; and what a player sees of them in one golden frame.

#include "golden.h"
#include "nativeTestSupport.h"
#include "nativesLayers.h"
#include "qAlphaMap.h"
#include "qDisplay.h"
#include "screen/machineArt.h"
#include "translucentLayer.h"

namespace layer_natives_test {

using namespace reelfaceNS;
using namespace nativetest;
using screentest::element;

namespace {

class LayerNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    addArchive(5, {screentest::solidPicture(20, 10, 0xFFFF0000), screentest::solidPicture(30, 20, 0xFF00FF00),
                   qSh::qBitmap::create({16, 8}, qSh::qColorSpec(0xFF0000FF), qSh::qBitmap::pf16Bit, nullptr)});
    a = new CSlotSprite(element(7, 5, -1, 10, 100, 50, 1), nullptr);
    a->setSource(5, 0, nullptr, false);
    b = new CSlotSprite(element(8, 5, -1, 11, 200, 60, 1), nullptr);
    b->setSource(5, 1, nullptr, false);
    loadCallers({101, 114, 115, 116, 118, 119, 123, 127, 128, 140, 141, 142, 143, 177, 178, 179, 180, 181, 182, 183,
                 187, 193, 194, 195, 216, 217, 218, 220, 225, 226, 227, 228, 232});
  }
  static qSh::qBitmap* bitmapOf(uint32_t handle) {
    return nativeRegistries().handles.find<qSh::qBitmap>(HandleKind::Bitmap, handle);
  }
  static qSh::qLayer* layerOf(uint32_t handle) { return scriptLayer(handle); }
  CSlotSprite* a = nullptr;  // id 7, 20x10 red at (100, 50)
  CSlotSprite* b = nullptr;  // id 8, 30x20 green at (200, 60)
};

TEST_F(LayerNatives, CompositeLayersAreKeyedAndPlacedByHandle) {
  uint32_t layer = call(114, {900, 10, 20, 50, 40, 7, int32_t(0xFF102030)});
  ASSERT_NE(layer, 0u);
  EXPECT_EQ(call(114, {900, 0, 0, 1, 1, 0, 0}), layer);  // the same key: the same layer
  EXPECT_EQ(nativeRegistries().compositeLayers.size(), 1u);
  qSh::qLayer* l = layerOf(layer);
  EXPECT_EQ(l->getBounds(), qSh::qRect<short>(10, 20, 50, 40));
  EXPECT_EQ(l->getPriority(), 7);
  EXPECT_TRUE(l->isVisible());
  call(118, {int32_t(layer), 0});
  EXPECT_FALSE(l->isVisible());
  call(187, {int32_t(layer), 3});
  EXPECT_EQ(l->getPriority(), 3);
  call(128, {int32_t(layer), int32_t(kData), int32_t(kData + 4)});
  EXPECT_EQ(get(0), 10);
  EXPECT_EQ(get(4), 20);
  // Centred over object 8, 5 below its top: x = 200 + (30 - 50) / 2.
  call(142, {int32_t(layer), 8, 5});
  EXPECT_EQ(l->getPosition(), qSh::qPoint<short>(190, 65));
  // A 40x30 box in the gap between 7's right edge (120) and 8's left (200).
  for (uint32_t native : {101u, 116u}) {
    call(native, {int32_t(layer), 7, 8, 40, 30});
    EXPECT_EQ(l->getPosition(), qSh::qPoint<short>(short(120 - (120 - 200 + 40) / 2), short(50 - (30 - 10) / 2)));
  }
  // An object placed between two others, by its own picture's size (a machine-screen position).
  auto* m = new CSlotSprite(element(10, 5, -1, 1, 0, 0, 1), nullptr);
  m->setSource(5, 2, nullptr, false);
  screenOffset() = {5, 0};
  call(119, {10, 7, 8});
  EXPECT_EQ(m->getPosition(), qSh::qPoint<short>(short(120 - (120 - 200 + 16) / 2), short(50 - (8 - 10) / 2)));
  screenOffset() = {0, 0};
  // The background colour: alpha 0 takes it away.
  call(143, {int32_t(layer), int32_t(0xFF00FF00)});
  EXPECT_EQ(static_cast<qSh::qCompLayer*>(l)->getBgColor().getRGB() & 0xFFFFFF, 0x00FF00u);
  call(143, {int32_t(layer), 0x0000FF00});
  call(182, {7});
  EXPECT_TRUE(a->isDirty());
  // An object moves into the layer; the layer finds its shown children by size.
  auto* c = new CSlotSprite(element(9, 5, -1, 1, 0, 0, 1), nullptr);
  c->setSource(5, 1, nullptr, false);
  call(127, {9, int32_t(layer)});
  EXPECT_EQ(c->getParent(), l);
  EXPECT_EQ(call(220, {int32_t(layer), 1, 0, 0}), 0u);  // a screen object has no layer handle
  // Deleting the layer deletes what it holds.
  call(115, {int32_t(layer)});
  EXPECT_EQ(layerOf(layer), nullptr);
  EXPECT_EQ(findSlotSprite(9), nullptr);
  EXPECT_TRUE(nativeRegistries().compositeLayers.empty());
}

TEST_F(LayerNatives, TranslucentWrappersTakeTheLayersPlaceAndGiveItBack) {
  uint32_t layer = call(114, {901, 30, 40, 20, 20, 5, 0});
  uint32_t wrapper = call(193, {int32_t(layer)});
  ASSERT_NE(wrapper, 0u);
  qSh::qLayer* l = layerOf(layer);
  auto* t = static_cast<CTranslucentLayer*>(layerOf(wrapper));
  EXPECT_EQ(l->getParent(), t);
  EXPECT_EQ(t->getPosition(), qSh::qPoint<short>(30, 40));
  call(194, {int32_t(wrapper), 0x1C0});
  EXPECT_EQ(t->transparency(), 0xC0);
  EXPECT_EQ(call(193, {0}), 0u);
  // Deleting the wrapped layer first takes its wrapper away with it; nothing dangles.
  uint32_t outer = call(193, {int32_t(wrapper)});
  call(115, {int32_t(layer)});
  EXPECT_EQ(layerOf(wrapper), nullptr);
  EXPECT_EQ(layerOf(outer), nullptr);
  call(195, {int32_t(wrapper)});  // stale: nothing
}

TEST_F(LayerNatives, BitmapsAreMadeFilledGivenAndReleasedByHandle) {
  uint32_t made = call(178, {40, 20, int32_t(0xFF00FF00), 128});
  qSh::qBitmap* bm = bitmapOf(made);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->getSize(), qSh::qSize<short>(40, 20));
  EXPECT_EQ(bm->getAlphaData()[0], 128);
  EXPECT_EQ(bm->getPixel({5, 5}).getRGB() & 0xF8F8F8, 0x00F800u);
  struct Row {
    std::initializer_list<int32_t> words;
    uint32_t result;
    short x, y;  // a pixel that is red afterwards (or -1)
  } const rows[] = {
      {{int32_t(made), 0, 2, -1, 3, int32_t(0xFFFF0000)}, 1, 39, 4},  // width -1: to the right edge
      {{int32_t(made), 30, 10, 100, 2, int32_t(0xFFFF0000)}, 1, 39, 11},
      {{int32_t(made), 0, 20, 5, 5, int32_t(0xFFFF0000)}, 0, -1, -1},  // y below the bitmap
      {{int32_t(made), 0, -1, 5, 5, int32_t(0xFFFF0000)}, 0, -1, -1},
      {{12345, 0, 0, 5, 5, int32_t(0xFFFF0000)}, 0, -1, -1},
  };
  for (Row const& row : rows) {
    EXPECT_EQ(call(181, row.words), row.result);
    if (row.x >= 0) { EXPECT_EQ(bm->getPixel({row.x, row.y}).getRGB() & 0xF8F8F8, 0xF80000u); }
  }
  EXPECT_EQ(bm->getPixel({0, 1}).getRGB() & 0xF8F8F8, 0x00F800u);
  // Sizes a script cannot mean are refused, and so is more than the bitmaps may hold together.
  for (auto words : {std::initializer_list<int32_t>{0, 5, 0, 0}, {5, -3, 0, 0}, {100000, 100000, 0, 0}})
    EXPECT_EQ(call(178, words), 0u);
  uint32_t big = call(178, {4096, 4095, 0, 0});
  EXPECT_NE(big, 0u);
  EXPECT_EQ(call(178, {4096, 2, 0, 0}), 0u);
  EXPECT_EQ(call(177, {int32_t(big)}), 0u);
  call(179, {int32_t(big)});
  // A copy, given to an object with a source rectangle; -1 means the far edges.
  uint32_t copy = call(177, {int32_t(made)});
  ASSERT_NE(copy, 0u);
  EXPECT_NE(bitmapOf(copy), bm);
  call(180, {7, int32_t(copy), 4, 2, -1, -1});
  EXPECT_EQ(a->getBitmap(), bitmapOf(copy));
  EXPECT_EQ(a->getSrcRect(), qSh::qRect<short>(4, 2, 36, 18));
  // The object's bitmap has one handle however often it is asked for.
  uint32_t shown = call(183, {7});
  EXPECT_EQ(call(183, {7}), shown);
  EXPECT_EQ(bitmapOf(shown), a->getBitmap());
  EXPECT_EQ(call(183, {99}), 0u);
  call(179, {int32_t(copy)});
  call(179, {int32_t(made)});
  EXPECT_EQ(bitmapOf(made), nullptr);
  EXPECT_NE(a->getBitmap(), nullptr);  // the object keeps its own reference
  call(180, {7, 0});
  EXPECT_EQ(a->getBitmap(), nullptr);
  // A handle of another kind names no bitmap.
  uint32_t layer = call(114, {902, 0, 0, 5, 5, 0, 0});
  EXPECT_EQ(call(177, {int32_t(layer)}), 0u);
}

TEST_F(LayerNatives, AlphaFillsAreSavedOnceAndRestoredExactly) {
  uint32_t made = call(178, {8, 4, int32_t(0xFF0000FF), 200});
  qSh::qBitmap* bm = bitmapOf(made);
  std::vector<uint8_t> before(bm->getAlphaData(), bm->getAlphaData() + 32);
  put(0, {0});
  call(217, {int32_t(made), 50, 2, 1, 3, 2, int32_t(kData)});
  EXPECT_NE(get(0), 0);
  EXPECT_EQ(bm->getAlphaData()[1 * 8 + 2], 50);
  EXPECT_EQ(bm->getAlphaData()[1 * 8 + 5], 200);
  EXPECT_EQ(bm->getAlphaData()[0], 200);
  int32_t firstSave = get(0);
  call(217, {int32_t(made), 300, 0, 0, -1, -1, int32_t(kData)});  // the whole plane, clamped to 255
  EXPECT_EQ(get(0), firstSave);  // the first save stays
  EXPECT_EQ(bm->getAlphaData()[31], 255);
  call(218, {int32_t(made), int32_t(kData)});
  EXPECT_EQ(get(0), 0);
  EXPECT_EQ(std::vector<uint8_t>(bm->getAlphaData(), bm->getAlphaData() + 32), before);
  // A picture without a plane: 255 only makes the plane; the restore removes it again.
  uint32_t plain = call(183, {9999});
  EXPECT_EQ(plain, 0u);
  auto* c = new CSlotSprite(element(9, 5, -1, 1, 0, 0, 1), nullptr);
  c->setSource(5, 2, nullptr, false);
  uint32_t noPlane = call(183, {9});
  ASSERT_EQ(bitmapOf(noPlane)->getAlphaData(), nullptr);
  call(217, {int32_t(noPlane), 255, 0, 0, -1, -1, int32_t(kData)});
  ASSERT_NE(bitmapOf(noPlane)->getAlphaData(), nullptr);
  EXPECT_EQ(bitmapOf(noPlane)->getAlphaData()[5], 255);
  call(218, {int32_t(noPlane), int32_t(kData)});
  EXPECT_EQ(bitmapOf(noPlane)->getAlphaData(), nullptr);
  // Scaling an object's alpha by a percentage, saved on the way.
  call(228, {8, 50, int32_t(kData)});
  EXPECT_EQ(b->getBitmap()->getAlphaData()[0], 128);
  uint32_t greenHandle = call(183, {8});
  call(218, {int32_t(greenHandle), int32_t(kData)});
  EXPECT_EQ(b->getBitmap()->getAlphaData()[0], 255);
  call(228, {8, -1, 0});
  EXPECT_EQ(b->getBitmap()->getAlphaData()[0], 255);
}

TEST_F(LayerNatives, RecolouringKeepsTheShapeAndTransformsTurnTheObject) {
  qSh::qAlphaMap* map = new qSh::qAlphaMap({20, 10}, nullptr);
  map->getData()[0] = 77;
  qSh::qBitmap::setAlphaMap(a->getBitmap(), map);
  map->release();
  call(232, {7, 80, 240, 120});  // hue 80 of 240: green
  qSh::qColorSpec c = a->getBitmap()->getPixel({3, 3});
  EXPECT_EQ(a->getBitmap()->getAlphaData()[0], 77);
  EXPECT_GT(c.getGreen(), 200);
  EXPECT_LT(c.getRed(), 30);
  call(226, {7, 30});
  EXPECT_DOUBLE_EQ(a->getRotation(), 30.0);
  call(225, {7, 200, 50});
  EXPECT_DOUBLE_EQ(a->getScale().x(), 2.0);
  EXPECT_DOUBLE_EQ(a->getScale().y(), 0.5);
  call(227, {7, 50, 200, 30});
  EXPECT_DOUBLE_EQ(a->getScale().x(), 1.0);
  EXPECT_DOUBLE_EQ(a->getRotation(), 60.0);
}

TEST_F(LayerNatives, OneFadeRunsAtATimeAndStoppingItDeletesItsObjects) {
  call(140, {0, 1, 500, 255, 0, 7, 8, 99});
  ASSERT_NE(spriteFader::current(), nullptr);
  spriteFader* running = spriteFader::current();
  call(123, {8, 100});  // ignored while the fade runs
  call(140, {1, 0, 100, 0, 255, 8});
  EXPECT_EQ(spriteFader::current(), running);
  passAfter(250);
  EXPECT_LT(a->getBitmap()->getAlphaData()[0], 200);
  call(141, {});
  EXPECT_EQ(spriteFader::current(), nullptr);
  EXPECT_EQ(findSlotSprite(7), nullptr);
  EXPECT_EQ(findSlotSprite(8), nullptr);
  // A plain fade-out deletes its object at the end.
  auto* c = new CSlotSprite(element(9, 5, -1, 1, 0, 0, 1), nullptr);
  c->setSource(5, 0, nullptr, false);
  call(123, {9, 100});
  for (int i = 0; i < 15; ++i) passAfter(10);
  EXPECT_EQ(findSlotSprite(9), nullptr);
}

// A picture with an alpha plane: the left half `left`, the right half `right`.
qSh::qBitmap* halvedAlphaPicture(qSh::qSize<short> size, uint8_t left, uint8_t right) {
  qSh::qBitmap* picture = qSh::qBitmap::create(size, qSh::qColorSpec(0xFF0000FF), qSh::qBitmap::pf16Bit, nullptr);
  std::vector<uint8_t> bytes(size_t(size.width()) * size_t(size.height()));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = int(i % size_t(size.width())) < size.width() / 2 ? left : right;
  auto* map = new qSh::qAlphaMap(size, bytes.data());
  qSh::qBitmap::setAlphaMap(picture, map);
  map->release();
  return picture;
}

// A fade shades its own copy of each sprite's picture with the alpha saved
// from it. A picture the script gives a sprite during the fade, of the same
// size or another, is shown as it is, during the fade and after it: the
// fade never writes into a picture it did not copy.
TEST_F(LayerNatives, AFadeShadesOnlyThePicturesItCopied) {
  qSh::qSize<short> const kSize{40, 30};
  std::vector<CSlotSprite*> sprites;
  for (int16_t id : {20, 21, 22}) {
    sprites.push_back(new CSlotSprite(element(id, 5, -1, 1, 0, 0, 1), nullptr));
    qSh::qBitmap* own = halvedAlphaPicture(kSize, 200, 200);
    sprites.back()->setImage(own, nullptr);
    own->release();
  }
  call(140, {0, 0, 1000, 0, 255, 20, 21, 22});
  ASSERT_NE(spriteFader::current(), nullptr);
  passAfter(300);
  // Sprites 21 and 22 get pictures of their own: 22's of another size.
  struct Given {
    CSlotSprite* sprite;
    qSh::qBitmap* picture;
  } const given[] = {{sprites[1], halvedAlphaPicture(kSize, 0, 120)},
                     {sprites[2], halvedAlphaPicture({20, 10}, 0, 120)}};
  for (Given const& g : given) {
    g.sprite->setImage(g.picture, nullptr);
    g.picture->release();
  }
  auto alphaAt = [](CSlotSprite* sprite, int x) {
    qSh::qBitmap* picture = sprite->getBitmap();
    return int(picture->getAlphaData()[size_t(picture->getSize().width()) * 5 + size_t(x)]);
  };
  for (uint32_t step : {300u, 500u}) {  // at 600 ms, then after the end
    passAfter(step);
    SCOPED_TRACE(step == 300 ? "at 600 ms" : "after the end");
    int level = step == 300 ? 153 : 255;
    EXPECT_EQ(alphaAt(sprites[0], 2), 200 * level / 255) << "the fade's own copy, shaded by its saved alpha";
    for (Given const& g : given) {
      EXPECT_EQ(g.sprite->getBitmap(), g.picture);
      EXPECT_EQ(alphaAt(g.sprite, 2), 0) << "the given picture's transparent half";
      EXPECT_EQ(alphaAt(g.sprite, g.picture->getSize().width() - 2), 120) << "its other half";
    }
  }
  EXPECT_EQ(spriteFader::current(), nullptr);
}

TEST_F(LayerNatives, ACaptureCopiesTheDisplayUnderTheObject) {
  passAfter(10);
  uint32_t shot = call(216, {8, 10, 10});
  ASSERT_NE(shot, 0u);
  EXPECT_EQ(bitmapOf(shot)->getPixel({2, 2}).getRGB() & 0xF8F8F8, 0x00F800u);
  EXPECT_EQ(call(216, {8, 0, 10}), 0u);
  EXPECT_EQ(call(216, {99, 10, 10}), 0u);
}

TEST_F(LayerNatives, HostileHandlesDoNothingAndBadReferencesEndTheRun) {
  for (uint32_t native : {115u, 118u, 187u, 143u, 194u, 195u, 179u, 182u, 225u, 226u, 227u, 232u}) {
    EXPECT_EQ(call(native, {0x12345, 1, 1, 1}), 4u) << native;
    EXPECT_EQ(lastExec, kExecCompleted);
  }
  for (uint32_t native : {177u, 193u, 220u}) EXPECT_EQ(call(native, {0x12345, 1, 1, 1}), 0u) << native;
  uint32_t layer = call(114, {903, 0, 0, 5, 5, 0, 0});
  uint32_t made = call(178, {8, 4, 0, 0});
  struct Row {
    uint32_t native;
    std::initializer_list<int32_t> words;
  } const rows[] = {
      {128, {int32_t(layer), int32_t(kWild), int32_t(kData)}},
      {128, {int32_t(layer), int32_t(kData), int32_t(kData + 254)}},
      {217, {int32_t(made), 5, 0, 0, -1, -1, int32_t(kWild)}},
      {218, {int32_t(made), int32_t(kData + 253)}},
      {228, {7, 50, int32_t(kWild)}},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE("native " + std::to_string(row.native));
    call(row.native, row.words);
    expectRefused();
  }
  // A forged saved value restores nothing and stays.
  put(0, {0x4444});
  call(218, {int32_t(made), int32_t(kData)});
  EXPECT_EQ(get(0), 0x4444);
}

// What a player sees: a machine's symbols turned, scaled, faded and
// recoloured by the script, and a translucent "BIG WIN" banner layer over
// them with a bitmap the script made and lit.
TEST_F(LayerNatives, TheScriptsPictureEffectsOnTheScreen) {
  openAt(qSh::qDisplay::rez640x480);
  addArchive(6, {art::drum(560, 240), art::symbol(art::seven, 120), art::symbol(art::bell, 120),
                 art::symbol(art::cherry, 120), art::symbol(art::bar, 120),
                 art::button(260, 64, "BIG WIN", 0xE53935, 0x8E0000, false)});
  delete a;
  delete b;
  auto place = [](int16_t id, int16_t picture, int16_t depth, short x, short y) {
    auto* s = new CSlotSprite(element(id, 6, -1, depth, x, y, 1), nullptr);
    s->setSource(6, picture, nullptr, false);
    return s;
  };
  place(20, 0, 1, 40, 60);
  for (int i = 0; i < 4; ++i) place(int16_t(21 + i), int16_t(1 + i), 5, short(70 + 130 * i), 120);
  place(25, 5, 5, 0, 0);
  call(226, {21, 15});            // the seven leans
  call(232, {22, 150, 220, 110});  // the bell turns blue
  call(225, {23, 120, 120});      // the cherry grows
  call(228, {24, 35, 0});         // the bar fades to a ghost
  uint32_t banner = call(114, {904, 170, 330, 300, 110, 20, int32_t(0xFF1A237E)});
  call(127, {25, int32_t(banner)});
  findSlotSprite(25)->placeAbsolute({20, 8});
  uint32_t lamp = call(178, {260, 22, int32_t(0xFFFFD54F), 255});
  call(181, {int32_t(lamp), 0, 8, -1, 6, int32_t(0xFFFF6F00)});
  call(217, {int32_t(lamp), 96, 0, 0, 40, -1, 0});
  call(217, {int32_t(lamp), 96, 220, 0, -1, -1, 0});
  place(26, 5, 6, 0, 0);
  call(180, {26, int32_t(lamp), 0, 0, -1, -1});
  call(127, {26, int32_t(banner)});
  findSlotSprite(26)->placeAbsolute({20, 80});
  uint32_t veil = call(193, {int32_t(banner)});
  call(194, {int32_t(veil), 48});
  passAfter(10);
  golden::expectMatches(*display().frame(), "script_picture_effects");
}

}  // namespace

}  // namespace layer_natives_test
