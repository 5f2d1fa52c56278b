#pragma once
// A colour as one 32-bit word 0xAARRGGBB, with the packed 16-bit and 12-bit
// forms the pixel code uses. Alpha 0 is fully transparent, 255 opaque.

#include <cstdint>

namespace qSh {

class qColorSpec {
 public:
  constexpr qColorSpec() = default;
  constexpr qColorSpec(uint32_t value) : v_(value) {}
  constexpr qColorSpec(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
      : v_(pack(red, green, blue, alpha)) {}

  constexpr void set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    v_ = pack(red, green, blue, alpha);
  }
  constexpr void setRGB(uint32_t value) { v_ = value; }
  constexpr uint32_t getRGB() const { return v_; }

  constexpr uint8_t getRed() const { return static_cast<uint8_t>(v_ >> 16); }
  constexpr uint8_t getGreen() const { return static_cast<uint8_t>(v_ >> 8); }
  constexpr uint8_t getBlue() const { return static_cast<uint8_t>(v_); }
  constexpr uint8_t getAlpha() const { return static_cast<uint8_t>(v_ >> 24); }
  constexpr void setRed(uint8_t c) { v_ = (v_ & 0xFF00FFFFu) | uint32_t(c) << 16; }
  constexpr void setGreen(uint8_t c) { v_ = (v_ & 0xFFFF00FFu) | uint32_t(c) << 8; }
  constexpr void setBlue(uint8_t c) { v_ = (v_ & 0xFFFFFF00u) | c; }
  constexpr void setAlpha(uint8_t c) { v_ = (v_ & 0x00FFFFFFu) | uint32_t(c) << 24; }

  constexpr bool isTransparent() const { return getAlpha() == 0; }
  constexpr void setTransparent(bool transparent) { setAlpha(transparent ? 0 : 255); }

  constexpr bool operator==(qColorSpec const&) const = default;

  // RGB555: the top five bits of each channel; bit 15 is set exactly when
  // alpha is 0 (partial alpha is dropped).
  constexpr uint16_t getRGB555() const {
    return static_cast<uint16_t>((getRed() >> 3) << 10 | (getGreen() >> 3) << 5 | getBlue() >> 3 |
                                 (getAlpha() == 0 ? 0x8000 : 0));
  }
  // RGB444: the top four bits of each channel; the palette lookup's index.
  constexpr uint16_t getRGB444() const {
    return static_cast<uint16_t>((getRed() >> 4) << 8 | (getGreen() >> 4) << 4 | getBlue() >> 4);
  }
  // Each 5-bit channel c widens to (c << 3) | (c >> 2); bit 15 means alpha
  // 0 and keeps the colour.
  static constexpr qColorSpec colorFromRGB555(uint16_t value, uint8_t alpha) {
    return qColorSpec(expand5(value >> 10), expand5(value >> 5), expand5(value),
                      (value & 0x8000) ? uint8_t(0) : alpha);
  }
  static constexpr qColorSpec colorFromRGB565(uint16_t value, uint8_t alpha) {
    unsigned g = (value >> 5) & 0x3F;
    return qColorSpec(expand5(value >> 11), static_cast<uint8_t>(g << 2 | g >> 3), expand5(value),
                      alpha);
  }

  // Moves red, green and blue p per cent toward white (p > 0) or black.
  qColorSpec percent(int p) const;
  // Integer luminance.
  constexpr uint8_t grayScale() const {
    unsigned g = (151u * getGreen() + 77u * getRed() + 28u * getBlue()) >> 8;
    return static_cast<uint8_t>(g > 255 ? 255 : g);
  }

  // Hue, lightness and saturation on a 0-240 scale.
  static qColorSpec colorFromHLS(int hue, int lightness, int saturation, uint8_t alpha);
  void getHLS(int& hue, int& lightness, int& saturation) const;

 private:
  static constexpr uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }
  static constexpr uint8_t expand5(unsigned v) {
    v &= 0x1F;
    return static_cast<uint8_t>(v << 3 | v >> 2);
  }

  uint32_t v_ = 0;
};

}  // namespace qSh
