#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qSparsePicture.h"

using namespace qSh;

namespace {

constexpr short kWidth = 100, kHeight = 12;

// Mostly clear ARGB words: slanted bands with soft edges (opaque middles,
// partial alpha beside them), a level opaque stretch, single specks, a run
// that ends the row, and painted pixels a few clear ones apart and many.
std::vector<uint32_t> sparsePixels() {
  std::mt19937 random(7);
  std::vector<uint32_t> pixels(std::size_t(kWidth) * kHeight, 0);
  auto set = [&](int x, int y, uint32_t alpha) {
    if (x >= 0 && x < kWidth) pixels[std::size_t(y) * kWidth + x] = alpha << 24 | (random() & 0xFFFFFFu);
  };
  for (int y = 0; y < kHeight; ++y) {
    // A narrow band blends whole; a wide one's middle, longer than the
    // shortest run the picture copies, is copied.
    for (auto [band, half] : {std::pair{5, 2}, std::pair{30, 18}}) {
      int middle = band + 2 * y;
      set(middle - half - 1, y, 1 + random() % 254);
      for (int x = middle - half; x <= middle + half; ++x) set(x, y, 255);
      set(middle + half + 1, y, 1 + random() % 254);
    }
    if (y % 3 == 0) set(int(random() % kWidth), y, 1 + random() % 255);
  }
  for (int x = kWidth - 9; x < kWidth; ++x) set(x, 4, 200);
  for (int x = 12; x < 60; ++x) set(x, 7, 255);  // a level stretch, copied
  set(3, 10, 255), set(9, 10, 90), set(60, 10, 90);
  return pixels;
}

// A target of the given kind filled with varied pixels.
qBitmap* target(qBitmap::pixelFormat format, bool alpha) {
  std::mt19937 random(11);
  qAlphaMap* map = nullptr;
  if (alpha && format != qBitmap::pf32Bit) {
    std::vector<uint8_t> bytes(std::size_t(kWidth) * kHeight);
    for (uint8_t& b : bytes) b = uint8_t(random());
    map = new qAlphaMap({kWidth, kHeight}, bytes.data());
  }
  qBitmap* b = qBitmap::create({kWidth, kHeight}, format, nullptr, nullptr, map);
  if (map) map->release();
  if (format == qBitmap::pf32Bit) b->setAlphaValid(alpha);
  uint8_t* data = b->lockData();
  for (int i = 0; i < kHeight * b->getPitch(); ++i) data[i] = uint8_t(random());
  b->unlockData();
  return b;
}

std::vector<uint8_t> bytesOf(qBitmap const& b) {
  return {b.getData(), b.getData() + std::size_t(kHeight) * b.getPitch()};
}

}  // namespace

// The sparse picture draws exactly what copyFrom draws from a 32-bit bitmap
// of the same pixels: onto the targets with a row blend of their own and
// onto those that take the general routine, placed partly outside, cut by a
// clip and by the target's own drawing area.
TEST(SparsePicture, DrawsWhatTheBitmapOfItsPixelsDraws) {
  std::vector<uint32_t> pixels = sparsePixels();
  qSparsePicture sparse(pixels.data(), kWidth, kHeight, kWidth);
  qBitmap* whole = qBitmap::create({kWidth, kHeight}, qBitmap::pf32Bit, nullptr, nullptr, nullptr);
  whole->setAlphaValid(true);
  std::memcpy(whole->lockData(), pixels.data(), pixels.size() * 4);
  whole->unlockData();

  struct Target {
    qBitmap::pixelFormat format;
    bool alpha;
  };
  struct Placing {
    qPoint<short> at;
    qRect<short> clip;
    qRect<short> ownClip;
  };
  for (Target kind : {Target{qBitmap::pf16Bit, false}, Target{qBitmap::pf32Bit, false},
                      Target{qBitmap::pf16Bit, true}, Target{qBitmap::pf32Bit, true}})
    for (Placing p : {Placing{{0, 0}, {0, 0, kWidth, kHeight}, {}},
                      Placing{{-13, 3}, {0, 0, kWidth, kHeight}, {}},
                      Placing{{9, -2}, {7, 1, 40, 8}, {}},
                      Placing{{0, 0}, {0, 0, kWidth, kHeight}, {20, 2, 31, 5}},
                      Placing{{2, 1}, {33, 0, 1, kHeight}, {}}}) {
      SCOPED_TRACE(testing::Message() << "format " << kind.format << " alpha " << kind.alpha << " at "
                                      << p.at.x() << "," << p.at.y());
      qBitmap* expected = target(kind.format, kind.alpha);
      qBitmap* drawn = target(kind.format, kind.alpha);
      qRect<short> area = p.clip;
      if (!p.ownClip.isEmpty()) area &= p.ownClip, drawn->setClip(p.ownClip);
      expected->setClip(area);
      expected->copyFrom(*whole, {0, 0}, p.at, {kWidth, kHeight});
      sparse.drawOnto(*drawn, p.at, p.clip);
      EXPECT_EQ(bytesOf(*drawn), bytesOf(*expected));
      drawn->release();
      expected->release();
    }
  whole->release();
}

TEST(SparsePicture, InkedIsTheBoxOfThePaintedPixels) {
  std::vector<uint32_t> pixels(std::size_t(kWidth) * kHeight, 0x00FFFFFFu);  // clear, whatever the colour
  qSparsePicture empty(pixels.data(), kWidth, kHeight, kWidth);
  EXPECT_TRUE(empty.getInked().isEmpty());
  pixels[std::size_t(2) * kWidth + 50] = 0x01000000u;
  pixels[std::size_t(7) * kWidth + 4] = 0xFF000000u;
  qSparsePicture two(pixels.data(), kWidth, kHeight, kWidth);
  EXPECT_EQ(two.getInked(), qRect<short>(4, 2, 47, 6));
  EXPECT_EQ(two.getSize(), qSize<short>(kWidth, kHeight));
}
