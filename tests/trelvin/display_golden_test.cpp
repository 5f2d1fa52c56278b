// What the headless display presents for each kind of scene, compared
// pixel for pixel with golden pictures.

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "golden.h"
#include "qAlphaMap.h"
#include "qCursor.h"
#include "qMoreLayers.h"

namespace display_golden_test {

using namespace qSh;

namespace {

// A 32-bit picture whose alpha falls off from the centre.
qBitmap* glowPicture(short size, uint32_t rgb) {
  qBitmap* picture = qBitmap::create({size, size}, qColorSpec(0u), qBitmap::pf32Bit, nullptr);
  picture->setAlphaValid(true);
  uint8_t* data = picture->lockData();
  int half = size / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int d = std::abs(x - half) + std::abs(y - half);
      // Distance counts steps along both axes, so the glow is a diamond. For size 128, half is 64:
      // alpha is 255 at the centre, 255 - 127 = 128 at distance 32 and 0 from 64 on. Testing d
      // first keeps the corners from going negative and avoids dividing by zero when size is 1.
      uint32_t alpha = d >= half ? 0 : uint32_t(255 - 255 * d / half);
      uint32_t v = alpha << 24 | rgb;
      // Bytes go in lowest first and rows have no padding: the centre pixel of a 0xFF8000 glow is
      // stored as 00 80 FF FF.
      for (int b = 0; b < 4; ++b) data[(size_t(y) * size + x) * 4 + b] = uint8_t(v >> (8 * b));
    }
  picture->unlockData();
  return picture;
}

qAlphaMap* ringMap(short size) {
  std::vector<uint8_t> bytes(size_t(size) * size);
  int half = size / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Squared distances avoid a root. For size 120 the ring takes d2 strictly between 900 and
      // 3600, so 31 pixels right of the centre (961) gets 200 and 30 pixels (900) gets 0.
      int d2 = (x - half) * (x - half) + (y - half) * (y - half);
      bytes[size_t(y) * size + x] = d2 < half * half && d2 > half * half / 4 ? 200 : 0;
    }
  return new qAlphaMap({size, size}, bytes.data());
}

// The frame's colours, row by row.
std::vector<uint32_t> pixelsOf(qBitmap const& frame) {
  std::vector<uint32_t> pixels;
  for (short y = 0; y < frame.getSize().height(); ++y)
    for (short x = 0; x < frame.getSize().width(); ++x) pixels.push_back(frame.getPixel({x, y}).getRGB());
  return pixels;
}

}  // namespace

TEST_F(DisplayTest, GoldenCompositeLayersWithBackgroundsAndTiles) {
  open();
  // open() sets a black background itself, so a test's own colour has to come after it.
  qApp::display->setBgColor(qColorSpec(0xFF203040));
  auto* panel = new qCompLayer(0, {40, 40, 300, 200});
  panel->setBgColor(qColorSpec(0xFF806040));
  panel->setParent(qApp::display);
  panel->setVisible(true);
  auto* tiled = new qCompLayer(0, {360, 40, 240, 180});
  qBitmap* check = solid(16, 16, 0xFFC0C0C0);
  check->fill(qColorSpec(0xFF404040), qRect<short>(0, 0, 8, 8));
  check->fill(qColorSpec(0xFF404040), qRect<short>(8, 8, 8, 8));
  auto* tile = new qSprite(0, check);
  check->release();
  tile->setVisible(true);
  tiled->setBgTile(tile);
  tiled->setTileOffset({5, 3});
  tiled->setParent(qApp::display);
  tiled->setVisible(true);
  auto* inner = new qCompLayer(0, {20, 20, 100, 100});
  inner->setBgColor(qColorSpec(0x80FFFFFF));  // half-transparent over the panel
  inner->setParent(panel);
  inner->setVisible(true);
  // Positions count from the parent, so this square lands at 40 + 20 + 10 = 70 on both axes of the
  // screen.
  sprite(10, 10, 30, 30, 0xFFFF0000, inner);
  // The panel is 300x200, so only the left 100 columns and top 50 rows remain.
  sprite(200, 150, 200, 100, 0xFF00A000, panel);  // cut by the panel's edge
  pass();
  golden::expectMatches(*display().frame(), "composite_layers");
}

TEST_F(DisplayTest, GoldenSpritesWithTransparencyAlphaAndCropping) {
  open();
  qApp::display->setBgColor(qColorSpec(0xFF000060));
  sprite(50, 50, 200, 120, 0xFF30A030);
  qBitmap* holed = solid(100, 100, 0xFFE0E000);
  holed->fill(qColorSpec(0u), qRect<short>(25, 25, 50, 50));  // transparent centre
  auto* frame = new qSprite(0, holed);
  holed->release();
  // The hole falls on screen columns 145 to 194 and rows 115 to 164, wholly over the green sprite,
  // so green and not the background must show through.
  frame->setPosition({120, 90});
  frame->setParent(qApp::display);
  frame->setVisible(true);
  qBitmap* glow = glowPicture(128, 0xFF8000);
  auto* shine = new qSprite(0, glow);
  glow->release();
  shine->setPosition({300, 200});
  shine->setParent(qApp::display);
  shine->setVisible(true);
  qBitmap* stripes = solid(64, 64, 0xFFFFFFFF);
  for (short y = 0; y < 64; y += 8) stripes->fill(qColorSpec(0xFFFF0000), qRect<short>(0, y, 64, 4));
  // The crop starts on a stripe boundary: row 8 is red, row 12 white, and the 24 rows hold three
  // such pairs.
  qRect<short> part(8, 8, 32, 24);
  auto* cropped = new qSprite(0, stripes, &part);
  stripes->release();
  cropped->setPosition({500, 60});
  cropped->setParent(qApp::display);
  cropped->setVisible(true);
  pass();
  golden::expectMatches(*display().frame(), "sprites");
}

TEST_F(DisplayTest, GoldenAlphaLayerPaintsItsColourThroughTheMap) {
  open();
  qApp::display->setBgColor(qColorSpec(0xFF404040));
  qAlphaMap* map = ringMap(120);
  auto* ring = new qAlphaLayer(0, map, qColorSpec(0xFF00C0FF));
  map->release();
  ring->setPosition({100, 100});
  ring->setParent(qApp::display);
  ring->setVisible(true);
  qRect<short> quarter(0, 0, 60, 60);
  map = ringMap(120);
  auto* part = new qAlphaLayer(0, map, qColorSpec(0xFFFF4000), &quarter);
  map->release();
  part->setPosition({300, 100});
  part->setParent(qApp::display);
  part->setVisible(true);
  pass();
  golden::expectMatches(*display().frame(), "alpha_layer");
}

TEST_F(DisplayTest, GoldenSoftwareCursorOverASceneAndWhatItLeavesBehind) {
  open();
  qApp::display->setBgColor(qColorSpec(0xFF102010));
  sprite(100, 100, 80, 80, 0xFF8080FF);
  qBitmap* arrow = solid(12, 12, 0xFFFFFFFF);
  arrow->fill(qColorSpec(0u), qRect<short>(6, 6, 6, 6));
  qCursor* cursor = qCursor::create(arrow, {1, 1});
  arrow->release();
  display().setCursor(cursor);
  cursor->release();
  // Draws the scene before the pointer moves, so the later passes have to change a frame that
  // already exists.
  pass();
  display().moveMouse({140, 140});
  pass();
  golden::expectMatches(*display().frame(), "cursor_over_sprite");
  display().moveMouse({300, 300});
  pass();
  // Where the cursor was, the sprite shows again.
  EXPECT_EQ(frameAt(140, 140).getRGB555(), qColorSpec(0xFF8080FF).getRGB555());
  // Comparing five bits per channel leaves out the low bits that a 16-bit picture cannot hold.
  EXPECT_EQ(frameAt(300, 300).getRGB555(), qColorSpec(0xFFFFFFFF).getRGB555());
}

// Whatever the sequence of changes, the partly updated frame equals a
// frame drawn afresh from the same tree.
TEST_F(DisplayTest, PartialUpdatesLeaveTheSameFrameAsAFullRedraw) {
  open();
  qApp::display->setBgColor(qColorSpec(0xFF202020));
  std::vector<qSprite*> sprites;
  // Neighbours are 30 and 20 pixels apart but 40x30 in size, so each overlaps the next by 10x10
  // and the drawing order matters.
  for (int i = 0; i < 12; ++i)
    sprites.push_back(sprite(static_cast<short>(30 * i), static_cast<short>(20 * i), 40, 30,
                             0xFF000000u | uint32_t(i * 0x151515 + 0x400000)));
  pass();
  uint32_t seed = 7;
  for (int step = 0; step < 40; ++step) {
    // The fixed seed makes every run take the same steps. Step 0 turns 7 into 3429651764, which
    // picks sprite 8, moves it by -9 and -10, gives it priority 4 and hides it.
    seed = seed * 1103515245u + 12345u;
    qSprite* s = sprites[seed % sprites.size()];
    s->move(static_cast<short>(int(seed >> 8) % 21 - 10), static_cast<short>(int(seed >> 16) % 21 - 10));
    if (step % 7 == 0) s->setPriority(static_cast<short>(seed % 5));
    if (step % 11 == 0) s->setVisible(!s->isVisible());
    pass();
  }
  // Copied now, because the next pass draws over the frame.
  std::vector<uint32_t> partly = pixelsOf(*display().frame());
  qApp::display->setDirty();
  pass();
  // Without this check, a second pass that drew nothing would leave the frame equal to the copy
  // and prove nothing.
  EXPECT_TRUE(display().lastPassWasFull());
  EXPECT_EQ(pixelsOf(*display().frame()), partly);
}

// The scene the SDL window test shows for real.
TEST_F(DisplayTest, GoldenSceneOfEveryCommonLayer) {
  open();
  buildScene();
  pass();
  golden::expectMatches(*display().frame(), "scene");
}

}  // namespace display_golden_test
