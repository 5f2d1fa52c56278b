#pragma once
// Compares a bitmap with a golden PNG picture in the test executable's
// golden folder, pixel for pixel. When they differ (or the golden is missing) the actual
// picture is written beside the golden as <name>.actual.png for review.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmapImage.h"
#include "qBitmap.h"

namespace golden {

// The executable's golden folder (goldenFolder.cpp).
std::filesystem::path folder();

inline std::vector<uint8_t> readRGBA(std::string const& path, int& width, int& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  width = int(image.width), height = int(image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

inline void expectMatches(qSh::qBitmap const& actual, char const* name) {
  std::filesystem::path dir = folder();
  std::string goldenPath = (dir / (std::string(name) + ".png")).string();
  std::string actualPath = (dir / (std::string(name) + ".actual.png")).string();
  // Of this process alone: another suite may compare the same picture at once.
  std::string scratch = (std::filesystem::temp_directory_path() /
                         (std::string("kestovar-") + name + "-" + std::to_string(::getpid()) + ".png"))
                            .string();
  ASSERT_TRUE(kestovar::writePNG(actual, scratch.c_str()));
  int aw = 0, ah = 0, gw = 0, gh = 0;
  std::vector<uint8_t> got = readRGBA(scratch, aw, ah);
  std::vector<uint8_t> want = readRGBA(goldenPath, gw, gh);
  std::filesystem::remove(scratch);
  if (!want.empty() && aw == gw && ah == gh && got == want) {
    std::filesystem::remove(actualPath);
    return;
  }
  kestovar::writePNG(actual, actualPath.c_str());
  ADD_FAILURE() << name << " differs from its golden picture " << goldenPath << "; the actual picture is "
                << actualPath;
}

}  // namespace golden
