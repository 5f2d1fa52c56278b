// The translucent layer, the point-in-polygon test and the sprite fader.

#include "qAlphaMap.h"
#include "screenTestSupport.h"
#include "translucentLayer.h"

namespace translucent_test {

using namespace reelfaceNS;
using screentest::element;

namespace {

class TranslucentTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    addArchive(5, {screentest::solidPicture(40, 30, 0xFFF00000)});
  }
  CSlotSprite* sprite(int16_t id, short x, short y) {
    auto* s = new CSlotSprite(element(id, 5, -1, 10, x, y, 1), nullptr);
    s->setSource(5, 0, nullptr, true);
    return s;
  }
};

TEST_F(TranslucentTest, TransparencyZeroDrawsAsTheLayerAloneAndDeletingPutsTheLayerBack) {
  CSlotSprite* s = sprite(1, 100, 100);
  qSh::qPoint<short> at = s->getPosition();
  pass();
  qSh::qColorSpec alone = frameAt(110, 110);
  auto* layer = new CTranslucentLayer(s);
  EXPECT_EQ(s->getParent(), layer);
  pass();
  EXPECT_EQ(frameAt(110, 110), alone);
  layer->setTransparency(128);
  pass();
  EXPECT_LT(frameAt(110, 110).getRed(), alone.getRed());
  EXPECT_GT(frameAt(110, 110).getRed(), 0);
  delete layer;
  EXPECT_EQ(s->getParent(), qSh::qApp::display);
  EXPECT_EQ(s->getPosition(), at);
  pass();
  EXPECT_EQ(frameAt(110, 110), alone);
}

TEST_F(TranslucentTest, APointInsideASquareIsInsideInEitherWindingOrder) {
  qSh::qPoint<short> square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  qSh::qPoint<short> reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  struct Case {
    short x, y;
    bool inside;
  } const cases[] = {{5, 5, true}, {15, 5, false}, {5, -1, false}, {-3, 5, false}, {9, 9, true}};
  for (Case const& c : cases) {
    EXPECT_EQ(pointInPolygon(square, 4, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(pointInPolygon(reversed, 4, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(TranslucentTest, AFadeShowsTheAlphaOfItsTimeAndEndsOnItsTarget) {
  CSlotSprite* s = sprite(1, 100, 100);
  qSh::qBitmap* archived = s->getBitmap();
  spriteFader* fader = spriteFader::start(s, 1000, 0, 255, false, false);
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(spriteFader::start(s, 1000, 0, 255, false, false), nullptr);  // one fade at a time
  EXPECT_NE(s->getBitmap(), archived);  // a private copy fades
  EXPECT_FALSE(s->isVisible());
  passAfter(500);
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->getBitmap()->getAlphaData()[0], 500 * 255 / 1000 * 255 / 255);
  EXPECT_EQ(archived->getAlphaData()[0], 255);
  passAfter(600);
  EXPECT_EQ(spriteFader::current(), nullptr);
  EXPECT_EQ(s->getBitmap()->getAlphaData()[0], 255);
  EXPECT_EQ(findSlotSprite(1), s);  // kept: not deleted at the end

  CSlotSprite* t = sprite(2, 200, 100);
  spriteFader::start(t, 1000, 200, 100, true, true);
  passAfter(250);
  EXPECT_EQ(t->getBitmap()->getAlphaData()[0], 255 - 250 * 255 / 1000);
  for (int i = 0; i < 10; ++i) passAfter(500);
  ASSERT_NE(spriteFader::current(), nullptr);  // ping-pong never ends by itself
  spriteFader::stopCurrent();
  EXPECT_EQ(findSlotSprite(2), nullptr);  // deleted at the end
}

// A script may delete a sprite while it fades, or its screen may go: the
// fade goes on without it (its memory is never read again), and ends,
// kept or deleted at the end, with the sprites that are left.
TEST_F(TranslucentTest, ASpriteDeletedWhileItFadesIsLeftOut) {
  for (bool deleteAtEnd : {false, true}) {
    SCOPED_TRACE(deleteAtEnd ? "deleted at the end" : "kept at the end");
    CSlotSprite* gone = sprite(1, 100, 100);
    CSlotSprite* kept = sprite(2, 200, 100);
    spriteFader* fader = spriteFader::start(gone, 1000, 0, 255, false, deleteAtEnd);
    ASSERT_NE(fader, nullptr);
    fader->addSprite(kept);
    passAfter(300);
    delete gone;
    passAfter(300);
    EXPECT_EQ(kept->getBitmap()->getAlphaData()[0], 600 * 255 / 1000);
    passAfter(500);
    EXPECT_EQ(spriteFader::current(), nullptr);
    EXPECT_EQ(findSlotSprite(2), deleteAtEnd ? nullptr : kept);
    if (!deleteAtEnd) delete kept;
  }
}

// A script may delete a fading sprite and make another with the same id,
// which the allocator builds in the freed block: the fade neither shades
// the newcomer's own picture nor deletes it at its end.
TEST_F(TranslucentTest, ASpriteMadeInTheBlockOfAFadedOneIsNeverTouchedByTheFade) {
  addArchive(6, {screentest::solidPicture(80, 60, 0x5A00F000)});  // alpha 90 over 4,800 pixels
  CSlotSprite* old = sprite(7, 100, 100);                          // 40 x 30: 1,200 saved alpha bytes
  ASSERT_NE(spriteFader::start(old, 1000, 255, 0, false, true), nullptr);
  passAfter(300);
  auto* fresh = new (screentest::endKeepingBlock(old)) CSlotSprite(element(7, 6, -1, 10, 100, 100, 1), nullptr);
  fresh->setSource(6, 0, nullptr, true);
  ASSERT_EQ(findSlotSprite(7), old);  // the same id at the same address
  passAfter(300);
  uint8_t const* alpha = fresh->getBitmap()->getAlphaData();
  EXPECT_EQ(alpha[0], 90);
  EXPECT_EQ(alpha[80 * 60 - 1], 90);
  passAfter(500);
  EXPECT_EQ(spriteFader::current(), nullptr);
  EXPECT_EQ(findSlotSprite(7), fresh);  // the fade's end deleted nothing in the old one's place
}

// The script may also give a fading sprite a larger picture, here the
// archive's cached one: the fade writes only into its own copy of the first
// picture, so the new one shows its own alpha during the fade and after it.
TEST_F(TranslucentTest, ASpriteGivenALargerPictureWhileItFadesShowsItAsItIs) {
  addArchive(6, {screentest::solidPicture(80, 60, 0x5A00F000)});  // alpha 90
  CSlotSprite* s = sprite(7, 100, 100);
  ASSERT_NE(spriteFader::start(s, 1000, 255, 0, false, false), nullptr);
  passAfter(300);
  s->setSource(6, 0, nullptr, true);
  for (uint32_t step : {200u, 600u}) {  // during the fade, then after its end
    passAfter(step);
    uint8_t const* alpha = s->getBitmap()->getAlphaData();
    EXPECT_EQ(alpha[0], 90) << step;
    EXPECT_EQ(alpha[80 * 60 - 1], 90) << step;
  }
  EXPECT_EQ(spriteFader::current(), nullptr);
}

}  // namespace

}  // namespace translucent_test
