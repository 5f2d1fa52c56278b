// Sprites: showing and hiding with and without a picture, cropping, pixel
// exact hit testing, and purge sprites under low memory.

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "qAlphaMap.h"
#include "qError.h"
#include "qPal8.h"
#include "qSuitCase.h"

namespace sprite_test {

using namespace qSh;

// The request to be shown is remembered apart from the picture. isVisible stays false until
// setBitmap supplies one, turns false when the picture is taken away, and is true again with the
// next picture without a second setVisible call.
TEST_F(DisplayTest, ShowingASpriteWithoutAPictureWaitsForOne) {
  open();
  auto* s = new qSprite(0, nullptr);
  s->setParent(qApp::display);
  s->setVisible(true);
  EXPECT_FALSE(s->isVisible());
  qBitmap* picture = solid(4, 4, 0xFFFF0000);
  s->setBitmap(picture);
  EXPECT_TRUE(s->isVisible());
  s->setBitmap(nullptr);
  EXPECT_FALSE(s->isVisible());
  s->setBitmap(picture);
  EXPECT_TRUE(s->isVisible());
  // Gives up only the test's own reference. The sprite must still hold the picture, since the pass
  // below draws it.
  picture->release();
  pass();
  EXPECT_EQ(frameAt(3, 3), qColorSpec(0xFFFF0000));
}

TEST_F(DisplayTest, ASpritesSizeCropsItsPictureAndNeverStretchesIt) {
  open();
  qBitmap* picture = solid(10, 8, 0xFF00FF00);
  qRect<short> part(4, 2, 3, 3);
  auto* s = new qSprite(0, picture, &part);
  picture->release();
  EXPECT_EQ(s->getSize(), (qSize<short>(3, 3)));
  // The crop starts at (4, 2) in a 10 by 8 picture, so 10 - 4 = 6 columns and 8 - 2 = 6 rows
  // remain. A request for 50 by 50 is cut to 6 by 6 and the corner stays put.
  s->setSize({50, 50});
  EXPECT_EQ(s->getSize(), (qSize<short>(6, 6)));
  EXPECT_EQ(s->getSrcRect(), (qRect<short>(4, 2, 6, 6)));
  delete s;
}

TEST_F(DisplayTest, HitTestingIsExactToThePixelInEveryFormat) {
  open();
  qColorSpec colors[256];
  for (auto& c : colors) c = qColorSpec(0xFF102030);
  colors[1] = qColorSpec(0x00000000);  // transparent entry
  struct row { char const* what; qBitmap::pixelFormat format; bool withMap; bool alphaValid; uint32_t paint; bool hit; };
  // In the 8-bit rows paint is a palette index, in the others an ARGB colour. The rows with a map
  // use paint that hits without one, so a miss there comes from the map alone.
  for (row r : {row{"8-bit solid", qBitmap::pf8Bit, false, false, 0, true},
                row{"8-bit transparent entry", qBitmap::pf8Bit, false, false, 1, false},
                row{"8-bit map zero", qBitmap::pf8Bit, true, false, 0, false},
                row{"16-bit solid", qBitmap::pf16Bit, false, false, 0xFF808080, true},
                row{"16-bit bit 15", qBitmap::pf16Bit, false, false, 0x00000000, false},
                row{"16-bit map zero", qBitmap::pf16Bit, true, false, 0xFF808080, false},
                row{"32-bit alpha zero", qBitmap::pf32Bit, false, true, 0x00FFFFFF, false},
                row{"32-bit alpha not valid", qBitmap::pf32Bit, false, false, 0x00FFFFFF, true}}) {
    SCOPED_TRACE(r.what);
    qPal8* palette = r.format == qBitmap::pf8Bit ? qPal8::create(colors, false) : nullptr;
    qBitmap* picture = qBitmap::create({4, 4}, r.format, palette, nullptr, nullptr);
    uint8_t* data = picture->lockData();
    // Fills all sixteen pixels as one run, low byte first, which counts on rows without padding
    // between them.
    for (int i = 0; i < 16; ++i) {
      if (r.format == qBitmap::pf8Bit) data[i] = static_cast<uint8_t>(r.paint);
      if (r.format == qBitmap::pf16Bit) {
        uint16_t v = qColorSpec(r.paint).getRGB555();
        data[2 * i] = uint8_t(v);
        data[2 * i + 1] = uint8_t(v >> 8);
      }
      if (r.format == qBitmap::pf32Bit)
        for (int b = 0; b < 4; ++b) data[4 * i + b] = uint8_t(r.paint >> (8 * b));
    }
    picture->unlockData();
    picture->setAlphaValid(r.alphaValid);
    if (r.withMap) {
      auto* map = new qAlphaMap({4, 4}, nullptr);
      qBitmap::setAlphaMap(picture, map);
      map->release();
    }
    auto* s = new qSprite(0, picture);
    picture->release();
    s->setPosition({100, 100});
    s->setParent(qApp::display);
    s->setVisible(true);
    // With the sprite at (100, 100), this point is picture pixel (1, 2).
    EXPECT_EQ(qApp::display->findLayer({101, 102}) == s, r.hit);
    s->setMouseDetect(false);
    EXPECT_EQ(qApp::display->findLayer({101, 102}), qApp::display);  // nothing but the screen
    // Each row places its sprite at the same spot, so this one must be gone before the next is
    // tested.
    delete s;
  }
}

// Packs a single blue picture, entry 0, into an archive that the purge sprites load from. The base
// SetUp runs first, and commit comes before any test opens the archive.
class PurgeSpriteTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    archive_ = (userRoot() / "sprites.sui").string();
    qSuitCasePacker packer(archive_.c_str());
    qBitmap* picture = solid(6, 6, 0xFF0000FF);
    packer.add(picture);
    picture->release();
    packer.commit();
  }
  std::string archive_;
};

TEST_F(PurgeSpriteTest, AHiddenPurgeSpriteGivesUpItsPictureAndReloadsItWhenShown) {
  open();
  auto* s = new qPurgeSprite(0, archive_.c_str(), 0);
  s->setParent(qApp::display);
  // The sprite has a parent but is not yet visible, so its picture can go; true reports that
  // something was purged.
  EXPECT_TRUE(qPurgeSprite::purgeAll());
  EXPECT_TRUE(s->isPurged());
  s->setVisible(true);
  EXPECT_FALSE(s->isPurged());
  EXPECT_TRUE(s->isVisible());
  // Shown on the display: kept under low memory.
  EXPECT_FALSE(qPurgeSprite::purgeAll());
  pass();
  EXPECT_EQ(frameAt(2, 2), qColorSpec(0xFF0000FF));
}

TEST_F(PurgeSpriteTest, AnEntryThatCannotBeLoadedRefusesTheSprite) {
  // The archive holds one entry, so index 5 does not exist. The constructor throws, which leaves
  // no sprite to delete.
  EXPECT_THROW(qPurgeSprite(0, archive_.c_str(), 5), qShellError);
  EXPECT_THROW(qPurgeSprite(0, (userRoot() / "missing.sui").c_str(), 0), qShellError);
}

}  // namespace sprite_test
