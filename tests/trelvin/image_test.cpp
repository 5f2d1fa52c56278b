/*
 * Draws a small scene into a bitmap, writes it as a PNG, reads the file back as RGBA and compares
 * the two pixel by pixel.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmapImage.h"
#include "golden.h"
#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qLnStyle.h"

namespace image_test {

using namespace qSh;

using golden::readRGBA;

TEST(BitmapImage, WritesWhatWasDrawn) {
  // A small scene: a raised frame, a filled circle and a translucent bar.
  qBitmap* bm = qBitmap::create({40, 30}, 0xFFC0C0C0u, qBitmap::pf16Bit, nullptr);
  bm->frame3D({0, 0, 40, 30}, 0xFF808080u, qBitmap::raised, 0u);
  qColorSpec blue(0xFF0000FFu);
  qLnStyle* pen = qLnStyle::create(qLnStyle::solid, 1, 0xFFFF0000u, qLnStyle::copyMode);
  bm->setLnStyle(pen);
  // The ellipse below still draws with this pen, so the bitmap has to keep its own reference.
  pen->release();
  bm->ellipse({5, 5, 20, 20}, &blue);
  bm->fill(0x80FFFF00u, {0, 12, 40, 4});
  bm->setPixel({39, 29}, 0u);  // transparent

  // The process id keeps test runs side by side from sharing a file.
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("kestovar_bitmap_image_test-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(kestovar::writePNG(*bm, path.c_str()));
  int width = 0, height = 0;
  std::vector<uint8_t> pixels = readRGBA(path.string(), width, height);
  std::filesystem::remove(path);
  ASSERT_EQ(width, 40);
  ASSERT_EQ(height, 30);
  for (short y = 0; y < 30; ++y)
    for (short x = 0; x < 40; ++x) {
      // Expected colours come from the bitmap itself, so rounding in its pixel format cannot fail
      // the test.
      qColorSpec c = bm->getPixel({x, y});
      uint8_t const* p = &pixels[(std::size_t(y) * 40 + x) * 4];
      ASSERT_EQ(qColorSpec(p[0], p[1], p[2], p[3]), c) << x << "," << y;
    }
  EXPECT_FALSE(kestovar::writePNG(*bm, "/nonexistent-folder/x.png"));
  bm->release();
}

}  // namespace image_test
