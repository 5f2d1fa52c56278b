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

namespace {

// The blend a 16-bit target takes, pixel by pixel: the destination's
// channels widened to eight bits (top bits repeated), (colour x alpha +
// destination x (256 - alpha)) >> 8 with an opaque pixel its colour, cut back
// to five bits; bit 15 cleared, and a clear pixel leaves all as it was.
uint16_t referenceBlend(uint16_t d, uint32_t s) {
  uint32_t const alpha = s >> 24;
  if (alpha == 0) return d;
  uint16_t out = 0;
  for (auto [shift, from] : {std::pair{10, 16}, std::pair{5, 8}, std::pair{0, 0}}) {  // red, green, blue
    uint32_t const five = d >> shift & 31, wide = five << 3 | five >> 2;
    uint32_t const colour = s >> from & 255;
    uint32_t const mixed = alpha == 255 ? colour : (colour * alpha + wide * (256 - alpha)) >> 8;
    out = static_cast<uint16_t>(out | (mixed >> 3) << shift);
  }
  return out;
}

}  // namespace

// Against the blend written out pixel by pixel: rows painted from every
// start modulo the vector widths, of every length to past two vectors, of
// clear, opaque and partial pixels mixed and long opaque stretches; the
// picture cut at each side of the bitmap (its width no multiple of a
// vector) and by clips of many widths and places; targets with bit 15 set
// here and there.
TEST(SparsePicture, BlendsOnto16BitPixelByPixel) {
  constexpr short kPicWidth = 90, kPicHeight = 48, kTargetWidth = 101, kTargetHeight = 40;
  std::mt19937 random(5);
  std::vector<uint32_t> pixels(std::size_t(kPicWidth) * kPicHeight, 0);
  uint32_t const alphas[] = {0, 255, 255, 1, 128, 235, 254};
  for (int y = 0; y < kPicHeight; ++y) {
    int const start = y % 19, length = 1 + (y * 7) % 45;
    for (int x = start; x < std::min<int>(start + length, kPicWidth); ++x) {
      uint32_t alpha = y % 4 == 3 ? 255 : alphas[random() % std::size(alphas)];
      if (x == start || x == start + length - 1) alpha = std::max<uint32_t>(alpha, 1);
      pixels[std::size_t(y) * kPicWidth + x] = alpha << 24 | (random() & 0xFFFFFFu);
    }
  }
  qSparsePicture sparse(pixels.data(), kPicWidth, kPicHeight, kPicWidth);
  std::vector<uint16_t> before(std::size_t(kTargetWidth) * kTargetHeight);
  for (uint16_t& p : before) p = static_cast<uint16_t>(random());

  struct Placing {
    qPoint<short> at;
    qRect<short> clip;
  };
  std::vector<Placing> placings = {{{0, 0}, {0, 0, kTargetWidth, kTargetHeight}},
                                   {{-7, -5}, {0, 0, kTargetWidth, kTargetHeight}},
                                   {{kTargetWidth - 20, 3}, {0, 0, kTargetWidth, kTargetHeight}},
                                   {{kTargetWidth - kPicWidth, kTargetHeight - kPicHeight}, {0, 0, kTargetWidth, kTargetHeight}}};
  for (short left = 0; left < 24; left += 3)
    for (short width : {1, 7, 15, 16, 17, 31, 33, 60})
      placings.push_back({{short(left % 5 - 2), 0}, {left, short(left % 4), width, kTargetHeight}});
  for (Placing const& p : placings) {
    SCOPED_TRACE(testing::Message() << "at " << p.at.x() << "," << p.at.y() << " clip " << p.clip.left() << ","
                                    << p.clip.top() << " " << p.clip.width() << "x" << p.clip.height());
    qBitmap* drawn = qBitmap::create({kTargetWidth, kTargetHeight}, qBitmap::pf16Bit, nullptr, nullptr, nullptr);
    uint8_t* data = drawn->lockData();
    for (int y = 0; y < kTargetHeight; ++y)
      std::memcpy(data + y * drawn->getPitch(), before.data() + std::size_t(y) * kTargetWidth, kTargetWidth * 2);
    drawn->unlockData();
    sparse.drawOnto(*drawn, p.at, p.clip);
    int wrong = 0;
    for (int y = 0; y < kTargetHeight; ++y)
      for (int x = 0; x < kTargetWidth; ++x) {
        uint16_t expected = before[std::size_t(y) * kTargetWidth + x];
        int const px = x - p.at.x(), py = y - p.at.y();
        if (p.clip.hasPoint({short(x), short(y)}) && px >= 0 && px < kPicWidth && py >= 0 && py < kPicHeight)
          expected = referenceBlend(expected, pixels[std::size_t(py) * kPicWidth + px]);
        uint16_t const got = reinterpret_cast<uint16_t const*>(drawn->getData() + y * drawn->getPitch())[x];
        if (got != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << expected;
      }
    EXPECT_EQ(wrong, 0);
    drawn->release();
  }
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

// A picture laid over the same place again, onto the target it was drawn
// onto, onto another of the same size and onto a wider one, and after it
// has been drawn at many other places: every draw blends exactly as the
// first one there did.
TEST(SparsePicture, DrawsAgainWhereItHasDrawnBefore) {
  std::vector<uint32_t> pixels = sparsePixels();
  qSparsePicture sparse(pixels.data(), kWidth, kHeight, kWidth);
  struct Shown {
    qBitmap* bitmap;
    std::vector<uint16_t> expected;  // row after row, the bitmap's width apart
  };
  std::mt19937 random(3);
  auto make = [&](short width) {
    Shown shown{qBitmap::create({width, kHeight}, qBitmap::pf16Bit, nullptr, nullptr, nullptr),
                std::vector<uint16_t>(std::size_t(width) * kHeight)};
    for (uint16_t& p : shown.expected) p = static_cast<uint16_t>(random() & 0x7FFF);
    uint8_t* data = shown.bitmap->lockData();
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(data + y * shown.bitmap->getPitch(), shown.expected.data() + std::size_t(y) * width, width * 2u);
    shown.bitmap->unlockData();
    return shown;
  };
  Shown targets[] = {make(kWidth), make(kWidth), make(kWidth + 37)};
  struct Draw {
    int target;
    qPoint<short> at;
  };
  std::vector<Draw> draws = {{0, {0, 0}}, {0, {0, 0}}, {1, {0, 0}}, {2, {0, 0}}};
  for (short x = 1; x <= 9; ++x) draws.push_back({0, {short(x * 3), short(x % 3 - 1)}});
  draws.push_back({0, {0, 0}});
  draws.push_back({2, {3, -1}});
  qRect<short> const clip(5, 1, 70, 9);
  for (std::size_t step = 0; step < draws.size(); ++step) {
    Shown& shown = targets[draws[step].target];
    qPoint<short> const at = draws[step].at;
    short const width = shown.bitmap->getSize().width();
    SCOPED_TRACE(testing::Message() << "draw " << step << " onto target " << draws[step].target);
    sparse.drawOnto(*shown.bitmap, at, clip);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x) {
        int const px = x - at.x(), py = y - at.y();
        if (clip.hasPoint({short(x), short(y)}) && px >= 0 && px < kWidth && py >= 0 && py < kHeight) {
          uint16_t& e = shown.expected[std::size_t(y) * width + x];
          e = referenceBlend(e, pixels[std::size_t(py) * kWidth + px]);
        }
      }
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x) {
        uint16_t const got = reinterpret_cast<uint16_t const*>(shown.bitmap->getData() + y * shown.bitmap->getPitch())[x];
        uint16_t const expected = shown.expected[std::size_t(y) * width + x];
        if (got != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }
  for (Shown& shown : targets) shown.bitmap->release();
}
