/*
 * Shades colours and converts them between 8-bit RGB and a hue, lightness and saturation scale,
 * where hue runs from 0 to 239 and the other two from 0 to 240. Both directions work in doubles
 * and round to the nearest step, so a round trip can differ slightly from the original.
 */
#include "qColor.h"

#include <algorithm>
#include <cmath>

namespace qSh {

namespace {

uint8_t toChannel(double value) {
  return static_cast<uint8_t>(std::clamp(std::floor(value * 255 + 0.5), 0.0, 255.0));
}

// The piecewise-linear hue ramp between the two lightness bounds.
double hueRamp(double m1, double m2, double x) {
  while (x > 360) x -= 360;
  while (x < 0) x += 360;
  if (x < 60) return m1 + (m2 - m1) * x / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
  return m1;
}

}  // namespace

// Positive p moves each channel towards 255, negative p towards 0: 100 becomes 177 at 50 and 50 at
// -50. Alpha is kept.
qColorSpec qColorSpec::percent(int p) const {
  auto shade = [p](int c) {
    int v = p > 0 ? c + (255 - c) * p / 100 : c - (-p * c) / 100;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
  };
  return qColorSpec(shade(getRed()), shade(getGreen()), shade(getBlue()), getAlpha());
}

qColorSpec qColorSpec::colorFromHLS(int h, int l, int s, uint8_t alpha) {
  // Wraps negative hues, so -1 becomes 239 and -240 becomes 0. Adding 1 before negating avoids
  // overflow at the smallest int.
  if (h < 0)
    h = 239 - ((-(h + 1)) % 240);
  else
    h %= 240;
  l = std::clamp(l, 0, 240);
  s = std::clamp(s, 0, 240);
  if (s == 0) {
    auto grey = static_cast<uint8_t>(std::floor(l * 255.0 / 240 + 0.5));
    return qColorSpec(grey, grey, grey, alpha);
  }
  double L = l / 240.0, S = s / 240.0;
  double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  double m1 = 2 * L - m2;
  double H = h * 360.0 / 240;
  return qColorSpec(toChannel(hueRamp(m1, m2, H + 120)), toChannel(hueRamp(m1, m2, H)),
                    toChannel(hueRamp(m1, m2, H - 120)), alpha);
}

void qColorSpec::getHLS(int& hue, int& lightness, int& saturation) const {
  double r = getRed() / 255.0, g = getGreen() / 255.0, b = getBlue() / 255.0;
  double max = std::max({r, g, b}), min = std::min({r, g, b});
  double L = (max + min) / 2;
  lightness = std::clamp(static_cast<int>(std::floor(L * 240 + 0.5)), 0, 240);
  // Greys have no hue, and going on would divide by a zero d.
  if (max == min) {
    hue = 0;
    saturation = 0;
    return;
  }
  double d = max - min;
  double sat = L <= 0.5 ? d / (max + min) : d / (2 - max - min);
  saturation = std::clamp(static_cast<int>(std::floor(sat * 240 + 0.5)), 0, 240);
  // u counts sixths of the circle: pure blue gives 4, hence hue 160. Reds leaning to blue come out
  // negative and are wrapped below.
  double u = r == max ? (g - b) / d : g == max ? (b - r) / d + 2 : (r - g) / d + 4;
  int h = static_cast<int>(std::floor(u * 240 / 6 + 0.5));
  while (h < 0) h += 240;
  while (h >= 240) h -= 240;
  hue = h;
}

}  // namespace qSh
