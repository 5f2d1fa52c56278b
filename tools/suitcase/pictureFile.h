#pragma once
// What the archive tool's operations share: reading and writing files and
// PNG pictures, and turning pictures into the framework's bitmaps and back.
// Failures raise std::runtime_error with a message for the user.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qSh {
class qAlphaMap;
class qBitmap;
}  // namespace qSh

namespace suitcaseTool {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void failWith(std::string const& message);
Bytes readFile(std::filesystem::path const& path);
void writeFile(std::filesystem::path const& path, uint8_t const* data, size_t size);

struct Image {
  uint32_t width = 0, height = 0;
  Bytes bgra;  // blue, green, red, alpha per pixel
  bool hasAlpha = false;
};

Image readPng(std::filesystem::path const& path);
// A picture named in a manifest: a PNG file relative to the folder, or
// "solid:WxH:AARRGGBB" for a picture of one colour (hexadecimal).
Image readPicture(std::filesystem::path const& folder, std::string const& source);
void writePng(std::filesystem::path const& path, uint32_t width, uint32_t height, Bytes const& pixels, bool grey);

// The picture's alpha channel, or its grey values when it has none.
qSh::qAlphaMap* alphaOf(Image const& image);
// 16 bits (fully transparent pixels flagged; partial alpha as an alpha
// map), or 32 bits with the picture's alpha.
qSh::qBitmap* picture16(Image const& image);
qSh::qBitmap* picture32(Image const& image);
// A bitmap's pixels as blue, green, red, alpha bytes.
Bytes bitmapPixels(qSh::qBitmap const& bitmap);

}  // namespace suitcaseTool
