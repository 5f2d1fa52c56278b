#pragma once
// What a real window showed, as a picture: read back from the X server,
// written to and read from PNG files, and compared with a golden picture
// within a tolerance that forgives small font and timing differences but
// never a dark or wrong screen. For the tests that drive a whole program.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "x_window.h"

namespace window_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB row by row
};

inline Picture readPNG(std::filesystem::path const& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return picture;
  picture.width = int(image.width), picture.height = int(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    picture.rgb.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
  return picture;
}

inline bool writePNG(Picture const& picture, std::filesystem::path const& path) {
  std::vector<uint8_t> bytes;
  for (uint32_t p : picture.rgb) bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width), image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  std::filesystem::create_directories(path.parent_path());
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// The window as it shows now.
inline Picture windowPicture(std::string const& display, std::string const& window) {
  WindowBox box;
  Picture picture;
  picture.rgb = windowPixels(display, window, &box);
  picture.width = box.width, picture.height = box.height;
  return picture;
}

struct Area {
  int x, y, width, height;
};

// The share of the area's pixels (the whole picture when the area is
// empty) that differ visibly, by more than a few steps in some channel: a
// moved text line or a cursor costs a fraction of a per cent, another
// screen most of them.
inline double differingShare(Picture const& a, Picture const& b, Area area = {}) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1;
  if (area.width <= 0 || area.height <= 0) area = {0, 0, a.width, a.height};
  std::size_t differing = 0;
  for (int row = area.y; row < area.y + area.height; ++row)
    for (int column = area.x; column < area.x + area.width; ++column) {
      std::size_t i = std::size_t(row) * std::size_t(a.width) + std::size_t(column);
      for (int shift : {0, 8, 16})
        if (std::abs(int(a.rgb[i] >> shift & 0xFF) - int(b.rgb[i] >> shift & 0xFF)) > 24) {
          ++differing;
          break;
        }
    }
  return double(differing) / double(area.width * area.height);
}

// The share of a rectangle's pixels that are light, every channel above 200:
// the cream and white of panes, pages and fields.
inline double lightShare(Picture const& picture, Area area) {
  if (picture.rgb.size() < std::size_t(picture.width) * std::size_t(area.y + area.height)) return 0;
  std::size_t light = 0;
  for (int row = area.y; row < area.y + area.height; ++row)
    for (int column = area.x; column < area.x + area.width; ++column) {
      uint32_t p = picture.rgb[std::size_t(row) * std::size_t(picture.width) + std::size_t(column)];
      if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) ++light;
    }
  return double(light) / double(area.width * area.height);
}

// The share of a rectangle's pixels brighter than the threshold in some channel.
inline double brightShare(Picture const& picture, Area area, int threshold = 160) {
  std::size_t bright = 0;
  for (int row = area.y; row < area.y + area.height; ++row)
    for (int column = area.x; column < area.x + area.width; ++column) {
      uint32_t p = picture.rgb[std::size_t(row) * std::size_t(picture.width) + std::size_t(column)];
      if (int(p >> 16 & 0xFF) > threshold || int(p >> 8 & 0xFF) > threshold || int(p & 0xFF) > threshold) ++bright;
    }
  return double(bright) / double(area.width * area.height);
}

}  // namespace window_test
