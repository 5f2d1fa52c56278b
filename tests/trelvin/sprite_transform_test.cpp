// Rotated and scaled sprites on the headless display: the angles and scales
// they keep, where the turned picture is shown, what is drawn and repaired,
// and hit testing through the turned picture.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "display_fixture.h"
#include "golden.h"
#include "qAlphaMap.h"
#include "qModule.h"
#include "qPal8.h"
#include "sysIFace.h"
#include "x_window.h"

namespace sprite_transform_test {

using namespace qSh;

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// A sprite without a parent: enough for what it stores.
qSprite* looseSprite(short w, short h) {
  qBitmap* picture = DisplayTest::solid(w, h, 0xFFFFFFFF);
  auto* s = new qSprite(0, picture);
  picture->release();
  return s;
}

// A 32-bit picture of four coloured quarters with transparent margins, so
// that the turn and its direction show.
qBitmap* quarters(short w, short h) {
  qBitmap* picture = qBitmap::create({w, h}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  picture->setAlphaValid(true);
  uint32_t const colors[4] = {0xFFE04040, 0xFF40E040, 0xFF4040E0, 0xFFE0E040};
  uint8_t* pixels = picture->lockData();
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      uint32_t v = colors[(y >= h / 2) * 2 + (x >= w / 2)];
      if ((x + y) % 9 == 0) v = 0x80FFFFFF;  // half-transparent stripes
      std::memcpy(pixels + y * picture->getPitch() + x * 4, &v, 4);
    }
  picture->unlockData();
  return picture;
}

}  // namespace

TEST_F(DisplayTest, SpriteKeepsItsAngleAndScaleAndDropsAnIdentity) {
  qSprite* s = looseSprite(10, 6);
  s->setRotation(370);
  EXPECT_DOUBLE_EQ(s->getRotation(), 10);
  s->rotate(-20);
  EXPECT_DOUBLE_EQ(s->getRotation(), 350);
  s->setRotation(-1e300);  // reduced at once, never looped down
  EXPECT_GE(s->getRotation(), 0);
  EXPECT_LT(s->getRotation(), 360);

  s->setRotation(90);
  EXPECT_EQ(s->getSize(), (qSize<short>(6, 10)));
  s->setRotation(0);
  EXPECT_FALSE(s->isTransformed());
  EXPECT_DOUBLE_EQ(s->getRotation(), 0);
  EXPECT_EQ(s->getScale(), (qPoint<double>(1, 1)));
  EXPECT_EQ(s->getSize(), (qSize<short>(10, 6)));

  // Asking for the identity makes no transform, except through rotate.
  s->setRotation(360);
  s->setScale({1, 1});
  s->scale({1, 1});
  s->setScaleRotation({1, 1 + 1e-9}, 1e-9);
  s->scaleRotate({1, 1}, 0);
  EXPECT_FALSE(s->isTransformed());
  s->rotate(0);
  EXPECT_TRUE(s->isTransformed());
  s->rotate(0);  // with a transform, the identity drops it
  EXPECT_FALSE(s->isTransformed());

  // Scales multiply; coming back to (1, 1) at angle 0 drops the transform.
  s->scale({2, 3});
  s->scale({2, 1});
  EXPECT_EQ(s->getScale(), (qPoint<double>(4, 3)));
  s->scaleRotate({0.25, 1.0 / 3}, 0);
  EXPECT_FALSE(s->isTransformed());
  s->scaleRotate({2, 2}, 400);
  EXPECT_EQ(s->getScale(), (qPoint<double>(2, 2)));
  EXPECT_DOUBLE_EQ(s->getRotation(), 40);
  delete s;
}

TEST_F(DisplayTest, SpriteTransformQualityIsKeptUntilANewOneIsGiven) {
  qSprite* s = looseSprite(10, 6);
  struct step { qSprite::transformType quality; qSize<short> size; };
  // At 90 degrees and scale 1 qualities 1 and 2 turn exactly; quality 3
  // resamples the unturned box, one pixel smaller each way.
  for (step st : {step{qSprite::ttKeep, {6, 10}}, step{qSprite::ttWholeBitmap, {9, 5}},
                  step{qSprite::ttKeep, {9, 5}}, step{qSprite::ttRotateScale, {6, 10}}}) {
    s->setRotation(90, st.quality);
    EXPECT_EQ(s->getSize(), st.size) << int(st.quality);
  }
  delete s;
}

TEST_F(DisplayTest, ScaledSpriteShowsItsPictureAboutTheSameCentre) {
  qSprite* s = looseSprite(20, 10);
  s->setPosition({100, 100});
  s->setScale({2, 2});
  EXPECT_EQ(s->getSize(), (qSize<short>(40, 20)));
  EXPECT_EQ(s->getPosition(), (qPoint<short>(90, 95)));
  // Placing it places the scaled picture; the unscaled corner follows.
  s->setPosition({0, 0});
  EXPECT_EQ(s->getPosition(), (qPoint<short>(0, 0)));
  s->setScale({1, 1});
  EXPECT_EQ(s->getPosition(), (qPoint<short>(10, 5)));
  EXPECT_EQ(s->getSize(), (qSize<short>(20, 10)));
  delete s;
}

TEST_F(DisplayTest, TurningASpriteRepairsWhereItWasAndDrawsWhereItIs) {
  open();
  qSprite* bar = sprite(100, 100, 60, 10, 0xFFFFFFFF);
  pass();
  ASSERT_EQ(frameAt(155, 104), qColorSpec(0xFFFFFFFF));
  bar->setRotation(90);
  pass();
  // The bar stands upright about its centre (130, 105).
  EXPECT_EQ(frameAt(155, 104), qColorSpec(kBlack));
  EXPECT_EQ(frameAt(102, 104), qColorSpec(kBlack));
  EXPECT_EQ(frameAt(128, 77), qColorSpec(0xFFFFFFFF));
  EXPECT_EQ(frameAt(128, 133), qColorSpec(0xFFFFFFFF));
  bar->setScale({0.5, 0.5});
  pass();
  EXPECT_EQ(frameAt(128, 77), qColorSpec(kBlack));
  EXPECT_EQ(frameAt(128, 104), qColorSpec(0xFFFFFFFF));
  bar->setScaleRotation({1, 1}, 0);
  pass();
  EXPECT_FALSE(bar->isTransformed());
  EXPECT_EQ(frameAt(155, 104), qColorSpec(0xFFFFFFFF));
  EXPECT_EQ(frameAt(128, 90), qColorSpec(kBlack));
  // A hidden sprite turns without drawing; showing it draws the turned picture.
  bar->setVisible(false);
  bar->setRotation(90);
  pass();
  EXPECT_EQ(frameAt(128, 77), qColorSpec(kBlack));
  bar->setVisible(true);
  pass();
  EXPECT_EQ(frameAt(128, 77), qColorSpec(0xFFFFFFFF));
}

TEST_F(DisplayTest, TurnedSpriteFollowsItsBitmapSizeAndPixels) {
  open();
  qSprite* s = sprite(200, 200, 40, 10, 0xFFFF0000);
  s->setRotation(90);
  ASSERT_EQ(s->getSize(), (qSize<short>(10, 40)));
  pass();
  EXPECT_EQ(frameAt(218, 190), qColorSpec(0xFFFF0000));

  // New pixels show once the program says so.
  s->getBitmap()->fill(qColorSpec(0xFF00FF00), qRect<short>(0, 0, 40, 10));
  s->bitMapChanged();
  pass();
  EXPECT_EQ(frameAt(218, 190), qColorSpec(0xFF00FF00));

  // Cropping crops the turned picture.
  s->setSize({20, 10});
  EXPECT_EQ(s->getSize(), (qSize<short>(10, 20)));

  // Another bitmap keeps the turn.
  qBitmap* other = solid(30, 16, 0xFF0000FF);
  s->setBitmap(other);
  other->release();
  EXPECT_DOUBLE_EQ(s->getRotation(), 90);
  EXPECT_EQ(s->getSize(), (qSize<short>(16, 30)));
  pass();
  EXPECT_EQ(frameAt(s->getPosition().x() + 8, s->getPosition().y() + 15), qColorSpec(0xFF0000FF));

  // No bitmap: the transform goes with it, and a new bitmap shows plainly.
  s->setBitmap(nullptr);
  EXPECT_FALSE(s->isTransformed());
  qBitmap* again = solid(40, 10, 0xFFFF00FF);
  s->setBitmap(again);
  again->release();
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->getSize(), (qSize<short>(40, 10)));

  // A turn asked for without a bitmap applies to the next one.
  s->setBitmap(nullptr);
  s->setRotation(90);
  EXPECT_EQ(s->getSize(), (qSize<short>(0, 0)));
  qBitmap* last = solid(40, 10, 0xFFFFFF00);
  s->setBitmap(last);
  last->release();
  EXPECT_EQ(s->getSize(), (qSize<short>(10, 40)));
  pass();
  EXPECT_EQ(frameAt(218, 190), qColorSpec(0xFFFFFF00));
}

TEST_F(DisplayTest, HitTestLooksThroughTheTurnedPicture) {
  open();
  qColorSpec colors[256];
  for (auto& c : colors) c = qColorSpec(0xFF102030);
  qPal8* appPalette = qPal8::create(colors, false);
  delete qApp::app->setAppPalette(appPalette);
  struct row {
    char const* what;
    qBitmap::pixelFormat format;
    bool withPalette, withMap, alphaValid;
    bool cornerHit;  // the empty corner of a picture turned by 45 degrees
  };
  for (row r : {row{"8-bit", qBitmap::pf8Bit, true, false, false, false},
                row{"8-bit on the application palette", qBitmap::pf8Bit, false, false, false, false},
                row{"16-bit", qBitmap::pf16Bit, false, false, false, false},
                row{"16-bit with map", qBitmap::pf16Bit, false, true, false, false},
                row{"32-bit with alpha", qBitmap::pf32Bit, false, false, true, false},
                // Without valid alpha a 32-bit picture is solid everywhere.
                row{"32-bit opaque", qBitmap::pf32Bit, false, false, false, true}}) {
    SCOPED_TRACE(r.what);
    qPal8* palette = r.withPalette ? qPal8::create(colors, false) : nullptr;
    qBitmap* picture = qBitmap::create({20, 20}, r.format, palette, nullptr, nullptr);
    uint8_t* pixels = picture->lockData();
    std::memset(pixels, r.format == qBitmap::pf8Bit ? 3 : 0x11, size_t(picture->getPitch()) * 20);
    if (r.alphaValid)
      for (int i = 0; i < 400; ++i) pixels[4 * i + 3] = 0xFF;
    picture->unlockData();
    picture->setAlphaValid(r.alphaValid);
    if (r.withMap) {
      std::vector<uint8_t> solidMap(400, 255);
      auto* map = new qAlphaMap({20, 20}, solidMap.data());
      qBitmap::setAlphaMap(picture, map);
      map->release();
    }
    auto* s = new qSprite(0, picture);
    picture->release();
    s->setPosition({300, 300});
    s->setParent(qApp::display);
    s->setVisible(true);
    s->setRotation(45);
    qPoint<short> at = s->getPosition();
    qSize<short> size = s->getSize();
    ASSERT_GT(size.width(), 20);
    EXPECT_EQ(qApp::display->findLayer({short(at.x() + size.width() / 2), short(at.y() + size.height() / 2)}), s);
    EXPECT_EQ(qApp::display->findLayer({short(at.x() + 1), short(at.y() + 1)}) == s, r.cornerHit);
    // Beyond the turned picture's box: nothing, although the unturned one was there.
    s->setScale({0.5, 0.5});
    EXPECT_NE(qApp::display->findLayer({301, 301}), s);
    delete s;
  }
}

TEST_F(DisplayTest, ScalesThatMakeNoPictureShowNothingAndCanBeUndone) {
  open();
  qSprite* s = sprite(50, 50, 256, 256, 0xFFFFFFFF);
  pass();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  struct row { char const* what; qPoint<double> scale; double angle; };
  for (row r : {row{"zero", {0, 0}, 0}, row{"zero width", {0, 1}, 30}, row{"beyond 16-bit sides", {1e6, 1e6}, 0},
                row{"gigabytes", {40, 40}, 10}, row{"not a number", {1, 1}, nan},
                row{"not a number scale", {nan, 2}, 0}, row{"infinite", {INFINITY, 1}, 0}}) {
    SCOPED_TRACE(r.what);
    s->setScaleRotation(r.scale, r.angle);
    EXPECT_TRUE(s->isTransformed());
    EXPECT_EQ(s->getSize(), (qSize<short>(0, 0)));
    pass();
    EXPECT_EQ(frameAt(178, 178), qColorSpec(kBlack));
    EXPECT_EQ(qApp::display->findLayer({178, 178}), qApp::display);
    s->setScaleRotation({1, 1}, 0);
    pass();
    EXPECT_EQ(frameAt(178, 178), qColorSpec(0xFFFFFFFF));
  }
}

TEST_F(DisplayTest, GoldenRotatedAndScaledSprites) {
  open();
  qApp::display->setBgColor(qColorSpec(0xFF203040));
  qBitmap* picture = quarters(64, 48);
  struct placed { short x, y; qPoint<double> scale; double angle; qSprite::transformType quality; };
  for (placed p : {placed{40, 40, {1, 1}, 0, qSprite::ttKeep}, placed{200, 40, {1.5, 1.5}, 30, qSprite::ttScaleRotate},
                   placed{400, 40, {2, 1}, 90, qSprite::ttRotateScale}, placed{60, 260, {1, 1}, 270, qSprite::ttKeep},
                   placed{260, 260, {0.75, 1.25}, 200, qSprite::ttRotateScale},
                   placed{460, 260, {1.25, 1.25}, 45, qSprite::ttWholeBitmap}}) {
    auto* s = new qSprite(0, picture);
    s->setPosition({p.x, p.y});
    s->setParent(qApp::display);
    s->setVisible(true);
    s->setScaleRotation(p.scale, p.angle, p.quality);
  }
  picture->release();
  pass();
  golden::expectMatches(*display().frame(), "sprites_rotated_scaled");
}

namespace {

// A shown sprite that counts the button presses it is offered and takes them.
class ClickCounter : public qSprite {
 public:
  ClickCounter(short x, short y, short side, uint32_t color) : qSprite(0, nullptr) {
    qBitmap* picture = DisplayTest::solid(side, side, color);
    setBitmap(picture);
    picture->release();
    setPosition({x, y});
    setParent(qApp::display);
    setVisible(true);
  }
  bool handleMouse(qMouseEvent const& e) override {
    presses += e.getType() == qMouseEvent::leftDown;
    return true;
  }
  int presses = 0;
};

}  // namespace

TEST_F(DisplayTest, AClickInATurnedSpritesEmptyCornerReachesTheLayerBelow) {
  open();
  auto* below = new ClickCounter(280, 280, 60, 0xFF808080);
  auto* turned = new ClickCounter(300, 300, 20, 0xFFFF0000);
  turned->setRotation(45);
  pass();
  qPoint<short> corner(short(turned->getPosition().x() + 1), short(turned->getPosition().y() + 1));
  EXPECT_EQ(frameAt(corner.x(), corner.y()), frameAt(282, 282));  // the grey below shows
  display().moveMouse(corner);
  display().pressButton(qMouseEvent::leftDown);
  display().pressButton(qMouseEvent::leftUp);
  EXPECT_EQ(below->presses, 1);
  EXPECT_EQ(turned->presses, 0);
  display().moveMouse({310, 310});
  display().pressButton(qMouseEvent::leftDown);
  EXPECT_EQ(turned->presses, 1);
}

namespace {

// Runs the main loop until the condition holds or five seconds passed.
template <typename Condition>
bool pumpUntil(Condition done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    qApp::sys->wake();  // one pass never waits for input that is not coming
    qApp::app->handleEvent();
    ::usleep(2000);
  }
  return done();
}

// Runs an xdotool command line (for ten seconds at most); its output, trimmed.
std::string xdotool(std::string const& args) {
  std::string out;
  if (FILE* pipe = ::popen(("timeout 10 xdotool " + args + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

// The same click as a player makes it: on the SDL2 window under Xvfb, the
// pointer moved and the button pressed by xdotool.
TEST(SpriteWindow, AClickInATurnedSpritesEmptyCornerReachesTheLayerBelow) {
  std::unique_ptr<XvfbServer> xserver;
  START_WINDOW_TEST_OR_SKIP(xserver);
  ::unsetenv("KESTOVAR_BACKEND");
  // The window's pixels go straight to X: under Xvfb an accelerated
  // framebuffer would run Mesa's software JIT, whose blocks the leak
  // checker cannot attribute.
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  qApp::internalInitQShell();
  qModule* program = qModule::createForProgram();
  qApp::app->internalSetAppModule(program, false);
  {
    DisplayTest::open();
    auto* below = new ClickCounter(280, 280, 60, 0xFF808080);
    auto* turned = new ClickCounter(300, 300, 20, 0xFFFF0000);
    turned->setRotation(45);
    DisplayTest::pass();
    std::string window = xdotool("search --sync --onlyvisible --pid " + std::to_string(::getpid()) + " | head -1");
    ASSERT_FALSE(window.empty()) << "the program's window was not found";
    // The pointer's arrival is taken in first: the window ignores a press
    // that comes with the focus it gains.
    auto clickAt = [&](qPoint<short> p, qLayer* over) {
      xdotool("mousemove --sync --window " + window + " " + std::to_string(p.x()) + " " + std::to_string(p.y()));
      EXPECT_TRUE(pumpUntil([&] { return qApp::display->getMouseLayer() == over; }));
      ::usleep(50000);
      xdotool("click 1");
    };
    clickAt({short(turned->getPosition().x() + 1), short(turned->getPosition().y() + 1)}, below);
    EXPECT_TRUE(pumpUntil([&] { return below->presses == 1; }));
    EXPECT_EQ(turned->presses, 0);
    clickAt({310, 310}, turned);
    EXPECT_TRUE(pumpUntil([&] { return turned->presses == 1; }));
    EXPECT_EQ(below->presses, 1);
  }
  qApp::app->internalTerminate();
  program->release();
  qApp::internalTermQShell();
}

}  // namespace sprite_transform_test
