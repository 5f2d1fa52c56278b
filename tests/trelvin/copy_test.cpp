#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qError.h"
#include "qMemory.h"
#include "qPal8.h"

namespace copy_test {

using namespace qSh;

namespace {

using Format = qBitmap::pixelFormat;

// A palette whose entry i has red i, green 0, blue 255 - i, so that every
// index survives the RGB444 lookup of its own colour's code when i is a
// multiple of 17; entry 0 is transparent.
qPal8* rampPalette() {
  std::vector<qColorSpec> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = qColorSpec(uint8_t(i), 0, uint8_t(255 - i), 255);
  colors[0] = 0u;
  return qPal8::create(colors.data(), false);
}

// A one-row bitmap of the given raw pixel values, with an alpha plane when
// alpha is given (for 32-bit bitmaps: alpha-valid set, the plane ignored).
qBitmap* rowBitmap(Format format, std::vector<uint32_t> const& values,
                   std::vector<uint8_t> const* alpha = nullptr) {
  auto width = static_cast<short>(values.size());
  auto* pixels = static_cast<uint8_t*>(qMemory::malloc(values.size() * format));
  for (std::size_t i = 0; i < values.size(); ++i) {
    uint32_t v = values[i];
    std::memcpy(pixels + i * format, &v, format);  // little-endian: the low bytes
  }
  qAlphaMap* map = alpha && format != qBitmap::pf32Bit ? new qAlphaMap({width, 1}, alpha->data()) : nullptr;
  qBitmap* bm = qBitmap::create({width, 1}, format, format == qBitmap::pf8Bit ? rampPalette() : nullptr,
                                pixels, map);
  if (map) map->release();
  if (format == qBitmap::pf32Bit) bm->setAlphaValid(alpha != nullptr);
  return bm;
}

uint32_t rawPixel(qBitmap const* bm, int x, int y = 0) {
  uint32_t v = 0;
  std::memcpy(&v, bm->getData() + y * bm->getPitch() + x * bm->getFormat(), bm->getFormat());
  return v;
}

void copyRow(qBitmap* dst, qBitmap* src) {
  dst->copyFrom(*src, {0, 0}, {0, 0}, src->getSize());
}

// Raw values of one colour in each format, with the ramp palette's index.
uint32_t inFormat(Format f, uint32_t index, uint16_t rgb555, uint32_t argb) {
  return f == qBitmap::pf8Bit ? index : f == qBitmap::pf16Bit ? rgb555 : argb;
}

struct FormatPair {
  Format dst, src;
};

std::vector<FormatPair> allPairs() {
  std::vector<FormatPair> pairs;
  for (Format d : {qBitmap::pf8Bit, qBitmap::pf16Bit, qBitmap::pf32Bit})
    for (Format s : {qBitmap::pf8Bit, qBitmap::pf16Bit, qBitmap::pf32Bit}) pairs.push_back({d, s});
  return pairs;
}

}  // namespace

TEST(CopyFrom, TransparentAndAlphaZeroPixelsNeverArriveInAnyPair) {
  for (FormatPair pair : allPairs()) {
    SCOPED_TRACE(testing::Message() << "dst " << pair.dst << " src " << pair.src);
    // Source: transparent (or alpha 0) everywhere except the last pixel,
    // which is opaque white-ish (ramp index 255 = red 255, blue 0).
    uint32_t clear = inFormat(pair.src, 0, 0x8000, 0x00FF00FFu);
    uint32_t red = inFormat(pair.src, 255, 0x7C00, 0xFFFF0000u);
    std::vector<uint32_t> values = {clear, clear, clear, red};
    for (bool withAlpha : {false, true}) {
      // Without alpha, a 32-bit source is never transparent, and a
      // transparent palette entry does reach 32-bit pixels.
      if (!withAlpha && (pair.src == qBitmap::pf32Bit ||
                         (pair.dst == qBitmap::pf32Bit && pair.src == qBitmap::pf8Bit)))
        continue;
      std::vector<uint8_t> alpha = {0, 0, 0, 255};
      qBitmap* src = rowBitmap(pair.src, values, withAlpha ? &alpha : nullptr);
      // The ramp palette's entry 17: red 17, blue 238.
      uint32_t blue = inFormat(pair.dst, 17, 0x001D, 0xFF1100EEu);
      std::vector<uint8_t> dstAlpha(4, 77);
      qBitmap* dst = rowBitmap(pair.dst, {blue, blue, blue, blue}, &dstAlpha);
      copyRow(dst, src);
      for (int x = 0; x < 3; ++x) EXPECT_EQ(rawPixel(dst, x), blue) << x;
      if (pair.dst != qBitmap::pf32Bit) {
        EXPECT_EQ(dst->getAlphaData()[0], 77);
        EXPECT_EQ(dst->getAlphaData()[3], 255);
      }
      // Red arrives; the 8-bit ramp's nearest entry is red 248, blue 7.
      qColorSpec last = dst->getPixel({3, 0});
      EXPECT_GE(last.getRed(), 248);
      EXPECT_LE(last.getBlue(), 7);
      dst->release();
      src->release();
    }
  }
}

// With an alpha map the map decides a 16-bit pixel's alpha; bit 15 is only
// part of its stored value, and its colour arrives like any other.
TEST(CopyFrom, SixteenBitSourceWithAlphaMapIgnoresTheTransparencyBit) {
  std::vector<uint8_t> alpha = {255, 255};
  qBitmap* src = rowBitmap(qBitmap::pf16Bit, {0xFC00, 0x83E0}, &alpha);
  for (bool dstAlpha : {false, true}) {
    SCOPED_TRACE(dstAlpha);
    std::vector<uint8_t> dstPlane(2, 255);
    qBitmap* dst = rowBitmap(qBitmap::pf32Bit, {0xFF0000FFu, 0xFF0000FFu}, dstAlpha ? &dstPlane : nullptr);
    copyRow(dst, src);
    EXPECT_EQ(rawPixel(dst, 0), 0xFFFF0000u);
    EXPECT_EQ(rawPixel(dst, 1), 0xFF00FF00u);
    dst->release();
  }
  src->release();
}

TEST(CopyFrom, ThirtyTwoBitSourceWithOneClearPixelConvertsTheRest) {
  for (Format dstFormat : {qBitmap::pf8Bit, qBitmap::pf16Bit, qBitmap::pf32Bit}) {
    std::vector<uint32_t> values(9, 0xFFFF0000u);
    values[4] = 0x00FF0000u;
    std::vector<uint8_t> alpha(9, 255);
    qBitmap* src = rowBitmap(qBitmap::pf32Bit, values, &alpha);
    qBitmap* dst = rowBitmap(dstFormat, std::vector<uint32_t>(9, inFormat(dstFormat, 17, 0x001D, 0xFF1100EEu)));
    copyRow(dst, src);
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(dst->getPixel({short(x), 0}).getRed() >= 248, x != 4) << dstFormat << " " << x;
    dst->release();
    src->release();
  }
}

TEST(CopyFrom, BlendRulesPerPair) {
  struct Case {
    char const* what;
    Format dst, src;
    uint32_t dstValue, srcValue;
    int dstAlpha, srcAlpha;  // -1: none; for 32-bit, in the pixel's top byte
    uint32_t expected;
    int expectedAlpha;  // -1: not checked
  };
  Case const cases[] = {
      // lerp A with the top byte 0 on a 32-bit destination without alpha.
      {"32<-32 lerp A", qBitmap::pf32Bit, qBitmap::pf32Bit, 0xFF0000FFu, 0x80FF0000u, -1, 0, 0x007F007Fu, -1},
      {"32<-32 whole", qBitmap::pf32Bit, qBitmap::pf32Bit, 0xFF0000FFu, 0xFF123456u, -1, 0, 0x00123456u, -1},
      {"32<-32 no alpha", qBitmap::pf32Bit, qBitmap::pf32Bit, 0x0u, 0x00123456u, -1, -1, 0xFF123456u, -1},
      {"32<-32 opaque dst", qBitmap::pf32Bit, qBitmap::pf32Bit, 0xFF0000FFu, 0x80FF0000u, 0, 0, 0xFF7F007Fu, -1},
      {"32<-32 clear dst", qBitmap::pf32Bit, qBitmap::pf32Bit, 0x000000FFu, 0x80FF0000u, 0, 0, 0x80FF0000u, -1},
      // over: (255*128 + 0 - 0) >> 8 = 127 red; blue (0 + 255*64 - (128*255*64 >> 8)) >> 8 = 31;
      // alpha min(255, 64 + 128 - 64*128/256) = 160.
      {"32<-32 over", qBitmap::pf32Bit, qBitmap::pf32Bit, 0x400000FFu, 0x80FF0000u, 0, 0, 0xA07F001Fu, -1},
      {"32<-16 key", qBitmap::pf32Bit, qBitmap::pf16Bit, 0xFF0000FFu, 0x7C00u, -1, -1, 0xFFFF0000u, -1},
      {"32<-16 lerp A", qBitmap::pf32Bit, qBitmap::pf16Bit, 0xFF0000FFu, 0x7C00u, -1, 128, 0x007F007Fu, -1},
      {"32<-8 entry as stored", qBitmap::pf32Bit, qBitmap::pf8Bit, 0xFF000000u, 0u, -1, 255, 0x00000000u, -1},
      {"32<-8 opaque", qBitmap::pf32Bit, qBitmap::pf8Bit, 0x0u, 0u, -1, -1, 0xFF000000u, -1},
      // 16-bit: 5-bit channels. Red 31 over blue 31 at 128: 15 each.
      {"16<-16 lerp A", qBitmap::pf16Bit, qBitmap::pf16Bit, 0x001Fu, 0x7C00u, -1, 128, 0x3C0Fu, -1},
      {"16<-16 key", qBitmap::pf16Bit, qBitmap::pf16Bit, 0x001Fu, 0xFC00u, -1, -1, 0x001Fu, -1},
      {"16<-16 clear dst", qBitmap::pf16Bit, qBitmap::pf16Bit, 0x001Fu, 0x7C00u, 0, 128, 0x7C00u, 128},
      // over at t=64, w=128: red (31*128)>>8 = 15, blue (31*64 - (128*31*64>>8))>>8 = 3;
      // alpha 64 + 128 - ((64*128 + 255) >> 8) = 160.
      {"16<-16 over", qBitmap::pf16Bit, qBitmap::pf16Bit, 0x001Fu, 0x7C00u, 64, 128, 0x3C03u, 160},
      {"16<-32 opaque", qBitmap::pf16Bit, qBitmap::pf32Bit, 0x0u, 0x00FF0000u, -1, -1, 0x7C00u, -1},
      // 8-bit blends in 8 bits from 32-bit sources: red 127, blue 127 + ... from ramp 17.
      {"16<-32 lerp A", qBitmap::pf16Bit, qBitmap::pf32Bit, 0x001Fu, 0x80FF0000u, -1, 0, 0x3C0Fu, -1},
      {"16<-8 key", qBitmap::pf16Bit, qBitmap::pf8Bit, 0x1234u, 0u, -1, -1, 0x1234u, -1},
      {"16<-8 entry", qBitmap::pf16Bit, qBitmap::pf8Bit, 0x1234u, 255u, -1, -1, 0x7C00u, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto alphaOf = [](Format f, int a) -> std::vector<uint8_t> const* {
      static std::vector<uint8_t> planes[2];
      static int which = 0;
      if (a < 0 || f == qBitmap::pf32Bit) return a < 0 ? nullptr : &planes[0];
      planes[++which % 2] = {static_cast<uint8_t>(a)};
      return &planes[which % 2];
    };
    uint32_t srcValue = c.srcValue;
    if (c.src == qBitmap::pf32Bit && c.srcAlpha >= 0 && c.srcAlpha != 0) srcValue |= uint32_t(c.srcAlpha) << 24;
    qBitmap* src = rowBitmap(c.src, {srcValue}, alphaOf(c.src, c.srcAlpha));
    qBitmap* dst = rowBitmap(c.dst, {c.dstValue}, alphaOf(c.dst, c.dstAlpha));
    copyRow(dst, src);
    EXPECT_EQ(rawPixel(dst, 0), c.expected);
    if (c.expectedAlpha >= 0) {
      ASSERT_NE(dst->getAlphaData(), nullptr);
      EXPECT_EQ(dst->getAlphaData()[0], c.expectedAlpha);
    }
    dst->release();
    src->release();
  }
}

TEST(CopyFrom, VectorBlendMatchesTheScalarRule) {
  std::mt19937 random(7);
  for (int width : {1, 3, 8, 13, 37}) {
    std::vector<uint32_t> src(width), dst(width);
    for (int x = 0; x < width; ++x) {
      uint32_t alphaPick = random() % 4;
      uint32_t alpha = alphaPick == 0 ? 0 : alphaPick == 1 ? 255 : random() % 256;
      src[x] = (random() & 0xFFFFFF) | alpha << 24;
      dst[x] = random();
    }
    std::vector<uint8_t> alpha(width, 0);
    qBitmap* s = rowBitmap(qBitmap::pf32Bit, src, &alpha);
    qBitmap* d = rowBitmap(qBitmap::pf32Bit, dst);
    copyRow(d, s);
    for (int x = 0; x < width; ++x) {
      int w = int(src[x] >> 24);
      uint32_t expected;
      if (w == 0) {
        expected = dst[x];
      } else if (w == 255) {
        expected = src[x] & 0xFFFFFF;
      } else {
        expected = 0;
        for (int shift : {0, 8, 16}) {
          int sc = int(src[x] >> shift & 255), dc = int(dst[x] >> shift & 255);
          expected |= uint32_t(dc + (((sc - dc) * w) >> 8)) << shift;
        }
      }
      EXPECT_EQ(rawPixel(d, x), expected) << width << " " << x;
    }
    d->release();
    s->release();
  }
}

// The row blend onto 16-bit pixels widens them (top bits repeated), blends
// in 8 bits and cuts back; it must give what the per-pixel routine gives
// for a destination whose alpha plane is all opaque.
TEST(CopyFrom, VectorBlendOntoSixteenBitsMatchesTheGeneralRoutine) {
  std::mt19937 random(11);
  for (int width : {1, 4, 7, 8, 9, 16, 29, 64}) {
    std::vector<uint32_t> src(width), dst(width);
    for (int x = 0; x < width; ++x) {
      uint32_t alphaPick = random() % 4;
      uint32_t alpha = alphaPick == 0 ? 0 : alphaPick == 1 ? 255 : random() % 256;
      src[x] = (random() & 0xFFFFFF) | alpha << 24;
      dst[x] = random() & 0xFFFF;  // bit 15 too: kept under clear pixels
    }
    // Runs of one kind, which the vector code takes in one step.
    if (width == 64) {
      for (int x = 0; x < 16; ++x) src[x] &= 0xFFFFFF;
      for (int x = 16; x < 32; ++x) src[x] |= 0xFF000000u;
    }
    std::vector<uint8_t> alpha(width, 0), opaque(width, 255);
    qBitmap* s = rowBitmap(qBitmap::pf32Bit, src, &alpha);
    qBitmap* fast = rowBitmap(qBitmap::pf16Bit, dst);
    qBitmap* general = rowBitmap(qBitmap::pf16Bit, dst, &opaque);
    copyRow(fast, s);
    copyRow(general, s);
    for (int x = 0; x < width; ++x) {
      int w = int(src[x] >> 24);
      uint32_t expected = dst[x];
      if (w != 0) {
        expected = 0;
        for (int shift : {10, 5, 0}) {
          int five = int(dst[x] >> shift & 31);
          int d8 = five << 3 | five >> 2;
          int s8 = int(src[x] >> (shift == 10 ? 16 : shift == 5 ? 8 : 0) & 255);
          int v = w == 255 ? s8 : d8 + (((s8 - d8) * w) >> 8);
          expected |= uint32_t(v >> 3) << shift;
        }
      }
      EXPECT_EQ(rawPixel(fast, x), expected) << width << " " << x;
      EXPECT_EQ(rawPixel(general, x), expected) << width << " " << x;
    }
    general->release();
    fast->release();
    s->release();
  }
}

// A 16-bit source with an alpha plane onto a destination without one takes
// runs of whole and clear pixels in one step; it must give what the
// per-pixel routine gives for a destination whose alpha plane is all opaque.
TEST(CopyFrom, AlphaPlaneOntoSixteenBitsMatchesTheGeneralRoutine) {
  std::mt19937 random(13);
  for (int width : {1, 2, 5, 16, 33, 64}) {
    std::vector<uint32_t> src(width), dst(width);
    std::vector<uint8_t> alpha(width), opaque(width, 255);
    for (int x = 0; x < width; ++x) {
      uint32_t alphaPick = random() % 4;
      alpha[x] = uint8_t(alphaPick == 0 ? 0 : alphaPick == 1 ? 255 : random() % 256);
      src[x] = random() & 0xFFFF;  // bit 15 too: the plane overrides it
      dst[x] = random() & 0xFFFF;
    }
    // Long runs of one kind, and runs that end the row.
    if (width == 64) {
      std::fill(alpha.begin(), alpha.begin() + 20, 0);
      std::fill(alpha.begin() + 20, alpha.begin() + 45, 255);
      std::fill(alpha.end() - 7, alpha.end(), 255);
    }
    qBitmap* s = rowBitmap(qBitmap::pf16Bit, src, &alpha);
    qBitmap* fast = rowBitmap(qBitmap::pf16Bit, dst);
    qBitmap* general = rowBitmap(qBitmap::pf16Bit, dst, &opaque);
    copyRow(fast, s);
    copyRow(general, s);
    for (int x = 0; x < width; ++x) {
      uint32_t expected = alpha[x] == 0 ? dst[x] : alpha[x] == 255 ? src[x] : rawPixel(general, x);
      EXPECT_EQ(rawPixel(fast, x), rawPixel(general, x)) << width << " " << x;
      EXPECT_EQ(rawPixel(fast, x), expected) << width << " " << x;
    }
    general->release();
    fast->release();
    s->release();
  }
}

namespace {

// A 16-bit bitmap holding the given raw values row after row, with an
// alpha plane when alpha is given.
qBitmap* sixteenBitBitmap(int width, int height, std::vector<uint16_t> const& values,
                          std::vector<uint8_t> const* alpha = nullptr) {
  qSize<short> const size(static_cast<short>(width), static_cast<short>(height));
  qAlphaMap* map = alpha ? new qAlphaMap(size, alpha->data()) : nullptr;
  qBitmap* bm = qBitmap::create(size, qBitmap::pf16Bit, nullptr, nullptr, map);
  if (map) map->release();
  uint8_t* data = bm->lockData();
  for (int y = 0; y < height; ++y)
    std::memcpy(data + y * bm->getPitch(), values.data() + y * width, std::size_t(width) * 2);
  bm->unlockData();
  return bm;
}

// What a 16-bit pixel of alpha w in its source's plane makes of a 16-bit
// pixel without alpha, the plain way: kept at 0, replaced as it is at 255,
// else each five-bit channel D + ((S - D) * w >> 8).
uint16_t throughAlphaPlane(uint16_t s, uint16_t d, int w) {
  if (w == 0) return d;
  if (w == 255) return s;
  uint16_t v = 0;
  for (int shift : {10, 5, 0}) {
    int const sc = s >> shift & 31, dc = d >> shift & 31;
    v = static_cast<uint16_t>(v | (dc + (((sc - dc) * w) >> 8)) << shift);
  }
  return v;
}

struct AlphaShape {
  std::string name;
  std::vector<uint8_t> row;  // the alpha of each row of the copied rectangle
  int fromX;                 // the rectangle's left column in its source
};

// Rows of alpha built around runs of whole and clear pixels of the lengths
// where a scan of eight bytes at a time turns (none, one, a group less,
// exactly, one more, and multiples of eight), at the row's start, inside it
// and at its end, copied from the source's first column or an odd one.
std::vector<AlphaShape> alphaShapes() {
  std::vector<AlphaShape> shapes;
  auto run = [](int length, uint8_t value) { return std::vector<uint8_t>(std::size_t(length), value); };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> row;
    for (auto const& part : parts) row.insert(row.end(), part.begin(), part.end());
    return row;
  };
  for (int length : {0, 1, 7, 8, 9, 63, 64, 65})
    for (uint8_t value : {uint8_t(0), uint8_t(255)})
      for (int fromX : {0, 3}) {
        std::string const name = std::to_string(length) + "x" + std::to_string(value) + " from " + std::to_string(fromX);
        shapes.push_back({name + " at the row start", join({run(length, value), {128, 0, 255}}), fromX});
        shapes.push_back({name + " inside", join({{200}, run(length, value), {17}}), fromX});
        shapes.push_back({name + " at the row end", join({{255, 0, 128}, run(length, value)}), fromX});
        // The row's last run goes on in the next row's first.
        shapes.push_back({name + " at both ends", join({run(length, value), {1, 254}, run(length, value)}), fromX});
      }
  for (int width : {1, 9, 37, 71}) {
    shapes.push_back({"all whole " + std::to_string(width), run(width, 255), 1});
    shapes.push_back({"all clear " + std::to_string(width), run(width, 0), 1});
  }
  // Every weight, mixed with runs of every kind.
  std::mt19937 random(31);
  std::vector<uint8_t> mixed(300);
  for (std::size_t x = 0; x < mixed.size(); ++x) {
    uint32_t kind = random() % 3;
    mixed[x] = x < 256 ? uint8_t(x) : uint8_t(kind == 0 ? 0 : kind == 1 ? 255 : random() % 256);
  }
  std::shuffle(mixed.begin(), mixed.end(), random);
  shapes.push_back({"mixed partial", mixed, 5});
  return shapes;
}

}  // namespace

// A 16-bit source with an alpha plane onto a destination without one finds
// its runs of whole and clear pixels several bytes at a time: every run
// boundary, row edge and place in the plane must give what the plain
// per-pixel rule gives, and no pixel outside the rectangle may change.
TEST(CopyFrom, AlphaPlaneRunsMatchThePlainRule) {
  std::mt19937 random(29);
  auto pixels = [&random](std::size_t count) {
    std::vector<uint16_t> values(count);
    for (uint16_t& v : values) v = static_cast<uint16_t>(random());  // bit 15 too
    return values;
  };
  for (AlphaShape const& shape : alphaShapes()) {
    SCOPED_TRACE(shape.name);
    int const width = int(shape.row.size()), height = 3;
    // The source's columns around the rectangle carry on its rows' first
    // and last alpha, so that a run read past the rectangle shows.
    int const srcWidth = shape.fromX + width + 9;
    std::vector<uint8_t> alpha;
    for (int y = 0; y < height; ++y) {
      alpha.insert(alpha.end(), std::size_t(shape.fromX), shape.row.front());
      alpha.insert(alpha.end(), shape.row.begin(), shape.row.end());
      alpha.insert(alpha.end(), std::size_t(srcWidth - shape.fromX - width), shape.row.back());
    }
    std::vector<uint16_t> const srcPixels = pixels(alpha.size());
    int const dstWidth = width + 4, dstHeight = height + 2;
    std::vector<uint16_t> const dstPixels = pixels(std::size_t(dstWidth * dstHeight));
    qBitmap* src = sixteenBitBitmap(srcWidth, height, srcPixels, &alpha);
    qBitmap* dst = sixteenBitBitmap(dstWidth, dstHeight, dstPixels);
    dst->copyFrom(*src, {static_cast<short>(shape.fromX), 0}, {2, 1},
                  {static_cast<short>(width), static_cast<short>(height)});
    for (int y = 0; y < dstHeight; ++y)
      for (int x = 0; x < dstWidth; ++x) {
        uint16_t expected = dstPixels[std::size_t(y * dstWidth + x)];
        int const sx = x - 2 + shape.fromX, sy = y - 1;
        if (x >= 2 && x < 2 + width && sy >= 0 && sy < height) {
          std::size_t const at = std::size_t(sy * srcWidth + sx);
          expected = throughAlphaPlane(srcPixels[at], expected, alpha[at]);
        }
        ASSERT_EQ(rawPixel(dst, x, y), expected) << "at " << x << "," << y;
      }
    dst->release();
    src->release();
  }
}

// A 32-bit bitmap without valid alpha copied onto a 16-bit one keeps its
// pixels cut to RGB555 for the next copy; every way of writing its pixels
// must be seen by the copies after it, whole or of a part.
TEST(CopyFrom, ThirtyTwoBitsCutToSixteenFollowEveryWrite) {
  struct Write {
    char const* name;
    void (*apply)(qBitmap& source, qBitmap& other);
  };
  Write const writes[] = {
      {"setPixel", [](qBitmap& s, qBitmap&) { s.setPixel({4, 2}, qColorSpec(0xFFFF8040u)); }},
      {"fill", [](qBitmap& s, qBitmap&) { s.fill(qColorSpec(0xFF102030u), qRect<short>(2, 1, 5, 3)); }},
      {"hLine", [](qBitmap& s, qBitmap&) {
         static bool const solid[8] = {true, true, true, true, true, true, true, true};
         s.hLine(3, 0, 12, qColorSpec(0xFFF0E0D0u), 1, solid);
       }},
      {"copyFrom", [](qBitmap& s, qBitmap& o) { s.copyFrom(o, {0, 0}, {1, 1}, {6, 2}); }},
      {"copyPixels", [](qBitmap& s, qBitmap& o) { s.copyPixels(o, {0, 0}, {5, 0}, {4, 4}); }},
      {"lockData", [](qBitmap& s, qBitmap&) {
         uint8_t* data = s.lockData();
         std::memset(data + s.getPitch(), 0x5A, std::size_t(s.getPitch()));
         s.unlockData();
       }},
  };
  auto narrow = [](uint32_t p) {
    return uint32_t((p >> 9 & 0x7C00u) | (p >> 6 & 0x03E0u) | (p >> 3 & 0x001Fu));
  };
  std::mt19937 random(37);
  for (Write const& write : writes) {
    SCOPED_TRACE(write.name);
    auto randomBitmap = [&random] {
      qBitmap* bm = qBitmap::create({13, 5}, qBitmap::pf32Bit, nullptr, nullptr, nullptr);
      uint8_t* data = bm->lockData();
      for (int i = 0; i < 13 * 5 * 4; ++i) data[i] = static_cast<uint8_t>(random());
      bm->unlockData();
      return bm;
    };
    qBitmap* source = randomBitmap();
    qBitmap* other = randomBitmap();
    qBitmap* dst = qBitmap::create({13, 5}, qBitmap::pf16Bit, nullptr, nullptr, nullptr);
    dst->copyFrom(*source, {0, 0}, {0, 0}, source->getSize());
    write.apply(*source, *other);
    for (qRect<short> part : {qRect<short>(0, 0, 13, 5), qRect<short>(3, 1, 7, 3)}) {
      dst->copyFrom(*source, part.getPos(), part.getPos(), part.getSize());
      for (int y = part.top(); y < part.bottom(); ++y)
        for (int x = part.left(); x < part.right(); ++x)
          ASSERT_EQ(rawPixel(dst, x, y), narrow(rawPixel(source, x, y))) << "at " << x << "," << y;
    }
    dst->release();
    other->release();
    source->release();
  }
}

// Copies in one format without alpha take whole blocks of pixels at a time
// (a block with no keyed pixel is stored as it is); every width and every
// place of a keyed pixel, inside a block or in the row's tail, must give
// what the per-pixel rule gives.
TEST(CopyFrom, OpaqueCopiesInOneFormatMatchThePerPixelRule) {
  std::mt19937 random(17);
  for (int width : {1, 7, 16, 64, 65, 130, 200})
    for (int keyedEvery : {0, 1, 3, 97}) {
      std::vector<uint32_t> src16(width), src32(width), dst16(width), dst32(width);
      for (int x = 0; x < width; ++x) {
        bool keyed = keyedEvery && (x * 7 + width) % keyedEvery == 0;
        src16[x] = (random() & 0x7FFF) | (keyed ? 0x8000 : 0);
        src32[x] = keyedEvery ? random() : random() | 0xFF000000u;  // any top byte, or opaque
        dst16[x] = random() & 0xFFFF;
        dst32[x] = random();
      }
      for (auto [format, src, dst] : {std::tuple{qBitmap::pf16Bit, &src16, &dst16},
                                      std::tuple{qBitmap::pf32Bit, &src32, &dst32}}) {
        qBitmap* s = rowBitmap(format, *src);
        qBitmap* d = rowBitmap(format, *dst);
        copyRow(d, s);
        for (int x = 0; x < width; ++x) {
          uint32_t v = (*src)[x];
          uint32_t expected = format == qBitmap::pf32Bit ? v | 0xFF000000u : (v & 0x8000) ? (*dst)[x] : v;
          ASSERT_EQ(rawPixel(d, x), expected) << "format " << format << " width " << width << " x " << x;
        }
        d->release();
        s->release();
      }
    }
}

namespace {

// A 16-bit bitmap without alpha holding the given rows of raw values.
qBitmap* bitmap16(int width, int height, std::vector<uint16_t> const& values) {
  auto* pixels = static_cast<uint16_t*>(qMemory::malloc(values.size() * 2));
  std::copy(values.begin(), values.end(), pixels);
  return qBitmap::create({short(width), short(height)}, qBitmap::pf16Bit, nullptr, pixels, nullptr);
}

// Copies the whole picture onto a scratch bitmap of its own format.
void copyWhole(qBitmap* source) {
  qBitmap* scratch = qBitmap::create(source->getSize(), 0xFF000000u, source->getFormat(), nullptr);
  scratch->copyFrom(*source, {0, 0}, {0, 0}, source->getSize());
  scratch->release();
}

}  // namespace

// Rectangles of keyed 16-bit copies: whole pictures (whose rows follow each
// other and go as one block) and inner ones at odd widths and offsets, with
// keyed pixels at the start, middle and end of the copied rows and among
// the last pixels a whole vector block leaves over, or at the rectangle's
// last pixel alone, or nowhere. Each is copied onto a fresh destination
// before and after a whole copy of its source, which changes how later
// copies of a picture without keyed pixels go.
TEST(CopyFrom, KeyedRectanglesMatchThePerPixelRule) {
  struct Case {
    int srcWidth, srcHeight, sx, sy, dx, dy, width, height;
    int dstPad;  // destination columns right of the rectangle
  };
  enum class Keys { spread, lastPixel, none };
  Case const cases[] = {
      {97, 5, 0, 0, 0, 0, 97, 5, 3},   {64, 4, 0, 0, 0, 0, 64, 4, 0},  {131, 6, 3, 1, 5, 2, 77, 4, 3},
      {131, 6, 3, 1, 0, 2, 77, 4, 0},  {200, 4, 1, 0, 0, 3, 199, 4, 3}, {17, 3, 2, 1, 1, 1, 15, 2, 3},
      {1, 4, 0, 0, 2, 0, 1, 4, 3},     {800, 3, 0, 0, 0, 0, 800, 3, 0}, {800, 3, 7, 0, 3, 1, 781, 2, 3},
  };
  std::mt19937 random(23);
  for (Case const& c : cases)
    for (Keys keys : {Keys::spread, Keys::lastPixel, Keys::none}) {
      SCOPED_TRACE(testing::Message() << "source " << c.srcWidth << "x" << c.srcHeight << " rect " << c.sx
                                      << "," << c.sy << " " << c.width << "x" << c.height << " keys " << int(keys));
      // Spread keys, by the rectangle's row y % 4: its first and last
      // pixels, its middle one, every third of its last 40, or none.
      auto keyedAt = [&](int x, int y) {
        int const col = x - c.sx, row = y - c.sy;
        if (keys == Keys::none || col < 0 || col >= c.width || row < 0 || row >= c.height) return false;
        if (keys == Keys::lastPixel) return col == c.width - 1 && row == c.height - 1;
        switch (row % 4) {
          case 0: return col == 0 || col == c.width - 1;
          case 1: return col == c.width / 2;
          case 2: return col >= c.width - 40 && col % 3 == 0;
          default: return false;
        }
      };
      std::vector<uint16_t> src(std::size_t(c.srcWidth) * c.srcHeight);
      for (int y = 0; y < c.srcHeight; ++y)
        for (int x = 0; x < c.srcWidth; ++x)
          src[y * c.srcWidth + x] = uint16_t((random() & 0x7FFF) | (keyedAt(x, y) ? 0x8000 : 0));
      int const dstWidth = c.dx + c.width + c.dstPad, dstHeight = c.dy + c.height + 1;
      std::vector<uint16_t> dst(std::size_t(dstWidth) * dstHeight);
      for (uint16_t& v : dst) v = uint16_t(random());
      qBitmap* source = bitmap16(c.srcWidth, c.srcHeight, src);
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) copyWhole(source);
        qBitmap* target = bitmap16(dstWidth, dstHeight, dst);
        target->copyFrom(*source, {short(c.sx), short(c.sy)}, {short(c.dx), short(c.dy)},
                         {short(c.width), short(c.height)});
        for (int y = 0; y < dstHeight; ++y)
          for (int x = 0; x < dstWidth; ++x) {
            int const sx = x - c.dx + c.sx, sy = y - c.dy + c.sy;
            bool const inside = x >= c.dx && x < c.dx + c.width && y >= c.dy && y < c.dy + c.height;
            uint16_t const from = inside ? src[sy * c.srcWidth + sx] : 0x8000;
            uint16_t const expected = (from & 0x8000) ? dst[y * dstWidth + x] : from;
            ASSERT_EQ(rawPixel(target, x, y), expected) << "pass " << pass << " at " << x << "," << y;
          }
        target->release();
      }
      source->release();
    }
}

// The key-free mark rests on every write going through the lock: reading
// the pixels hands out no pointer a write could go through.
static_assert(std::is_same_v<decltype(std::declval<qBitmap const&>().getData()), uint8_t const*>);
static_assert(std::is_same_v<decltype(std::declval<qBitmap&>().getData()), uint8_t const*>);
static_assert(std::is_same_v<decltype(std::declval<qBitmap&>().lockData()), uint8_t*>);

// A picture that a whole copy found without keyed pixels is copied as raw
// rows from then on, until anything writes it: every way of writing, and
// every way of seeing only part of it, must leave a keyed pixel keyed.
TEST(CopyFrom, KeyedPixelsWrittenAfterAKeyFreeCopyStayKeyed) {
  constexpr uint16_t kColour = 0x1234, kOld = 0x0555;
  struct Case {
    char const* name;
    bool keyedFromTheStart;  // pixel (1, 1); else the source is key-free until `write`
    void (*write)(qBitmap* source);
  };
  Case const cases[] = {
      {"setPixel with alpha 0", false,
       [](qBitmap* s) {
         copyWhole(s);
         s->setPixel({1, 1}, qColorSpec(0u));
       }},
      {"fill with alpha 0", false,
       [](qBitmap* s) {
         copyWhole(s);
         s->fill(qColorSpec(0u), qRect<short>(1, 1, 1, 1));
       }},
      {"raw write under lock", false,
       [](qBitmap* s) {
         copyWhole(s);
         uint8_t* pixels = s->lockData();
         reinterpret_cast<uint16_t*>(pixels + s->getPitch())[1] = 0x8000;
         s->unlockData();
       }},
      {"a copy of the row above it", true,
       [](qBitmap* s) {
         qBitmap* scratch = qBitmap::create(s->getSize(), 0xFF000000u, qBitmap::pf16Bit, nullptr);
         scratch->copyFrom(*s, {0, 0}, {0, 0}, {4, 1});
         scratch->release();
       }},
      {"a whole copy while cut to its first row", true,
       [](qBitmap* s) {
         s->internalRedimension({4, 1});
         copyWhole(s);
         s->internalRedimension({4, 2});
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pixels(8, kColour);
    if (c.keyedFromTheStart) pixels[5] = 0x8000;
    qBitmap* source = bitmap16(4, 2, pixels);
    c.write(source);
    qBitmap* target = bitmap16(4, 2, std::vector<uint16_t>(8, kOld));
    target->copyFrom(*source, {0, 0}, {0, 0}, source->getSize());
    EXPECT_EQ(rawPixel(target, 1, 1), kOld);
    EXPECT_EQ(rawPixel(target, 0, 1), kColour);
    target->release();
    source->release();
  }
}

// Opaque 32-bit rows cut to 16 bits go a vector at a time; every width,
// with its tail of single pixels, keeps each channel's top five bits and
// never sets bit 15, whatever the top byte held.
TEST(CopyFrom, OpaqueThirtyTwoBitsCutToSixteenKeepTheTopFiveBits) {
  std::mt19937 random(29);
  for (int width : {1, 7, 8, 9, 17, 200}) {
    std::vector<uint32_t> src(width);
    for (uint32_t& v : src) v = random();
    qBitmap* s = rowBitmap(qBitmap::pf32Bit, src);
    qBitmap* d = rowBitmap(qBitmap::pf16Bit, std::vector<uint32_t>(width, 0x8000));
    copyRow(d, s);
    for (int x = 0; x < width; ++x) {
      uint32_t const v = src[x];
      uint32_t const expected = (v >> 19 & 31) << 10 | (v >> 11 & 31) << 5 | (v >> 3 & 31);
      ASSERT_EQ(rawPixel(d, x), expected) << "width " << width << " x " << x;
    }
    d->release();
    s->release();
  }
}

TEST(CopyFrom, EightBitThroughTheLookup) {
  // Two entries with one RGB444 code come out as the lower index.
  std::vector<qColorSpec> colors(256, qColorSpec(0xFF000000u));
  colors[3] = 0xFF204060u;
  colors[9] = 0xFF214161u;
  qPal8* palette = qPal8::create(colors.data(), false);
  qBitmap* src = qBitmap::create({2, 1}, qBitmap::pf8Bit, palette, nullptr, nullptr);
  uint8_t* indexes = src->lockData();
  indexes[0] = 9;
  indexes[1] = 3;
  src->unlockData();
  qBitmap* dst = qBitmap::create({2, 1}, 0xFF000000u, qBitmap::pf8Bit, qPal8::create(*palette, false));
  copyRow(dst, src);
  EXPECT_EQ(rawPixel(dst, 0), 3u);
  EXPECT_EQ(rawPixel(dst, 1), 3u);
  dst->release();
  src->release();
}

TEST(CopyFrom, ClippingOfPointsAndAreas) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 10; ++i) values.push_back(0xFF000000u | i);
  qBitmap* src = rowBitmap(qBitmap::pf32Bit, values);
  qBitmap* dst = rowBitmap(qBitmap::pf32Bit, std::vector<uint32_t>(10, 0xEEEEEEEEu));
  dst->copyFrom(*src, {0, 0}, {-5, 0}, {10, 1});
  for (int x = 0; x < 5; ++x) EXPECT_EQ(rawPixel(dst, x), 0xFF000000u | (x + 5));
  EXPECT_EQ(rawPixel(dst, 5), 0xEEEEEEEEu);
  dst->copyFrom(*src, {-3, 0}, {0, 0}, {10, 1});
  EXPECT_EQ(rawPixel(dst, 3), 0xFF000000u);
  // Far outside, empty clips, negative sizes: nothing happens.
  dst->copyFrom(*src, {0, 0}, {30000, 30000}, {10, 1});
  dst->copyFrom(*src, {30000, 0}, {0, 0}, {10, 1});
  dst->copyFrom(*src, {0, 0}, {0, 0}, {-10, 1});
  dst->fill(0xFFEEEEEEu, {0, 0, 10, 1});
  dst->setClip({7, 0, 2, 1});
  dst->copyFrom(*src, {0, 0}, {0, 0}, {10, 1});
  EXPECT_EQ(rawPixel(dst, 6), 0xFFEEEEEEu);
  EXPECT_EQ(rawPixel(dst, 7), 0xFF000007u);
  EXPECT_EQ(rawPixel(dst, 9), 0xFFEEEEEEu);
  dst->release();
  src->release();
}

TEST(TileCopy, RepeatsTheSourceFromThePhase) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 10; ++i) values.push_back(0xFF000000u | i);
  qBitmap* tile = rowBitmap(qBitmap::pf32Bit, values);
  qBitmap* dst = qBitmap::create({30, 2}, 0u, qBitmap::pf32Bit, nullptr);
  dst->tileCopy(*tile, {0, 0, 25, 1}, {0, 0});
  for (int x = 0; x < 25; ++x) EXPECT_EQ(rawPixel(dst, x) & 0xFF, uint32_t(x % 10)) << x;
  EXPECT_EQ(rawPixel(dst, 25), 0u);
  dst->tileCopy(*tile, {0, 1, 12, 1}, {7, 0});
  for (int x = 0; x < 12; ++x) EXPECT_EQ(rawPixel(dst, x, 1) & 0xFF, uint32_t((x + 7) % 10)) << x;
  // The clip cuts the rectangle; the phase follows the cut.
  dst->setClip({3, 0, 5, 2});
  dst->tileCopy(*tile, {0, 1, 12, 1}, {0, 0});
  EXPECT_EQ(rawPixel(dst, 3, 1) & 0xFF, 3u);
  EXPECT_EQ(dst->getClip(), qRect<short>(3, 0, 5, 2));
  // A tile of size 0 and an empty rectangle draw nothing and end.
  std::vector<uint8_t> before(dst->getData(), dst->getData() + 2 * dst->getPitch());
  qBitmap* empty = qBitmap::create({0, 0}, 0u, qBitmap::pf32Bit, nullptr);
  dst->tileCopy(*empty, {0, 0, 25, 2}, {0, 0});
  dst->setClip({});
  dst->tileCopy(*tile, {0, 0, 0, 0}, {0, 0});
  EXPECT_EQ(std::vector<uint8_t>(dst->getData(), dst->getData() + 2 * dst->getPitch()), before);
  empty->release();
  dst->release();
  tile->release();
}

TEST(CopyPixels, RawAndFormatChecked) {
  qBitmap* src = rowBitmap(qBitmap::pf16Bit, {0x8000, 0x1234, 0xFFFF});
  qBitmap* dst = rowBitmap(qBitmap::pf16Bit, {0, 0, 0});
  dst->copyPixels(*src, {0, 0}, {0, 0}, {3, 1});
  EXPECT_EQ(rawPixel(dst, 0), 0x8000u);
  EXPECT_EQ(rawPixel(dst, 2), 0xFFFFu);
  qBitmap* wide = rowBitmap(qBitmap::pf32Bit, {0, 0, 0});
  try {
    wide->copyPixels(*src, {0, 0}, {0, 0}, {3, 1});
    FAIL();
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Bitmap copy error -- mismatched bitmaps!");
    EXPECT_EQ(e.getCode(), 2);
  }
  wide->release();
  dst->release();
  src->release();
}

TEST(Fill, ThroughACoverageMap) {
  uint8_t coverage[4] = {0, 255, 128, 255};
  qAlphaMap map({2, 2}, coverage);
  qBitmap* b32 = qBitmap::create({3, 3}, 0xFF0000FFu, qBitmap::pf32Bit, nullptr);
  // The map's (0, 0) lands at (1, 1); map bytes outside the map are never read.
  b32->fill(0xFFFF0000u, map, {0, 0}, {1, 1}, {5, 5});
  EXPECT_EQ(rawPixel(b32, 1, 1), 0xFF0000FFu);  // weight 0
  // Weight (255 * 255) >> 8 = 254: lerp B, red (255 * 254) >> 8 = 253, blue (255 * 1) >> 8 = 0.
  EXPECT_EQ(rawPixel(b32, 2, 1), 0xFFFD0000u);
  // Weight 127: red (255 * 127) >> 8 = 126, blue (255 * 128) >> 8 = 127.
  EXPECT_EQ(rawPixel(b32, 1, 2), 0xFF7E007Fu);
  b32->fill(0xFFFF0000u, map, {0, 0}, {-1, -1}, {2, 2});
  EXPECT_EQ(rawPixel(b32, 0, 0), 0xFFFD0000u);
  b32->release();

  qBitmap* b16 = qBitmap::create({2, 1}, 0xFF0000FFu, qBitmap::pf16Bit, nullptr);
  b16->fill(0xFFFF0000u, map, {0, 1}, {0, 0}, {2, 1});
  // Without an alpha map: lerp A on 5 bits, weight 127: red 15, blue 31 - 16 = 15.
  EXPECT_EQ(rawPixel(b16, 0), 0x3C0Fu);
  b16->release();
}

}  // namespace copy_test
