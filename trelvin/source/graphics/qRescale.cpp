// Filtered rescale: a separable two-pass resampling (rows into a scratch
// image, then columns into the target) under one of seven kernels, after
// Schumacher's general filtered image rescaling. Qualities 0 and 1 go to
// the trapezoid mapper instead.

#include <algorithm>
#include <cmath>
#include <vector>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qPal8.h"
#include "qPixel.h"
#include "qTrap.h"
#include "qWorkBitmap.h"

namespace qSh {

namespace {

// The kernels' own value of pi (Lanczos).
constexpr double kPi = 3.141592;

using Kernel = double (*)(double);

double boxKernel(double t) { return t > -0.5 && t <= 0.5 ? 1 : 0; }
double triangleKernel(double t) {
  double a = std::fabs(t);
  return a < 1 ? 1 - a : 0;
}
double bellKernel(double t) {
  double a = std::fabs(t);
  if (a < 0.5) return 0.75 - a * a;
  if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
  return 0;
}
double bSplineKernel(double t) {
  double a = std::fabs(t);
  if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}
double sinc(double x) { return x == 0 ? 1 : std::sin(kPi * x) / (kPi * x); }
double lanczosKernel(double t) {
  double a = std::fabs(t);
  return a < 3 ? sinc(a) * sinc(a / 3) : 0;
}
double mitchellKernel(double t) {
  double a = std::fabs(t);
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
  if (a < 2) return (-(7.0 / 3.0) * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
  return 0;
}
double hermiteKernel(double t) {
  double a = std::fabs(t);
  return a < 1 ? 2 * a * a * a - 3 * a * a + 1 : 0;
}

struct Filter {
  Kernel kernel;
  double support;
};

// By quality 2 to 8; 8 and above is Hermite.
constexpr Filter kFilters[] = {
    {boxKernel, 0.5},     {triangleKernel, 1}, {bellKernel, 1.5},    {bSplineKernel, 2},
    {lanczosKernel, 3},   {mitchellKernel, 2}, {hermiteKernel, 1},
};

Filter filterFor(unsigned long quality) {
  return kFilters[std::min<unsigned long>(quality, 8) - 2];
}

// One image taking part: a bitmap's pixels read or written as red, green,
// blue and alpha bytes.
// Byte is uint8_t const for a picture that is only read.
template <typename Byte>
struct RescaleImage {
  int bytesPerPixel;
  int width, height;
  std::size_t pitch;
  Byte* pixels;
  qColorSpec const* colors;  // 8-bit: the palette's colours
  Byte* alpha;
  std::size_t alphaPitch;

  static RescaleImage of(qBitmap const& bitmap, Byte* pixels) {
    qPal8* palette = bitmap.getFormat() == qBitmap::pf8Bit ? bitmap.getPalette() : nullptr;
    uint8_t* alpha = bitmap.getAlphaData();
    return {int(bitmap.getFormat()), bitmap.getSize().width(), bitmap.getSize().height(),
            std::size_t(bitmap.getPitch()), pixels, palette ? palette->getIx2rgb32() : nullptr,
            alpha, std::size_t(bitmap.getSize().width())};
  }

  // Pixel (x, y) into four bytes: red, green, blue, alpha. Without an alpha
  // plane, 8-bit and 16-bit pixels leave the alpha byte as it was.
  void get(int x, int y, uint8_t* q) const {
    uint8_t const* p = pixels + std::size_t(y) * pitch + std::size_t(x) * bytesPerPixel;
    switch (bytesPerPixel) {
      case 1: {
        uint32_t c = colors ? colors[*p].getRGB() : 0;
        q[0] = uint8_t(c >> 16), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c);
        break;
      }
      case 2: {
        uint16_t v = pixel::load<uint16_t>(p);
        q[0] = uint8_t(((v >> 10) & 31) * 8), q[1] = uint8_t(((v >> 5) & 31) * 8), q[2] = uint8_t((v & 31) * 8);
        break;
      }
      case 3: q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255; return;
      default: {
        uint32_t c = pixel::load<uint32_t>(p);
        q[0] = uint8_t(c >> 16), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c), q[3] = uint8_t(c >> 24);
        return;
      }
    }
    if (alpha) q[3] = alpha[std::size_t(y) * alphaPitch + x];
  }

  // Writes four bytes at (x, y); 8-bit targets and points outside are left alone.
  void put(int x, int y, uint8_t const* q) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels + std::size_t(y) * pitch + std::size_t(x) * bytesPerPixel;
    switch (bytesPerPixel) {
      case 2:
        pixel::store<uint16_t>(p, uint16_t((q[0] >> 3) << 10 | (q[1] >> 3) << 5 | (q[2] >> 3)));
        if (alpha) alpha[std::size_t(y) * alphaPitch + x] = q[3];
        break;
      case 3: p[0] = q[0], p[1] = q[1], p[2] = q[2]; break;
      case 4: pixel::store<uint32_t>(p, uint32_t(q[3]) << 24 | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]); break;
      default: break;
    }
  }
};

struct Weight {
  int index;
  double weight;
};
using WeightList = std::vector<Weight>;

// Mirrors an index at the image's edges; a filter reaching further than the
// image is wide stays on its last pixel.
int mirror(int j, int size) {
  if (j < 0) j = -j;
  if (j >= size) j = 2 * size - j - 1;
  return std::clamp(j, 0, size - 1);
}

// The weights of every target sample along one axis.
std::vector<WeightList> weightsFor(int targetSize, int sourceSize, Filter filter) {
  auto lists = std::vector<WeightList>(std::size_t(targetSize));
  double scale = double(targetSize) / sourceSize;
  double width = scale < 1 ? filter.support / scale : filter.support;
  for (int i = 0; i < targetSize; ++i) {
    WeightList& list = lists[std::size_t(i)];
    list.reserve(std::size_t(2 * width + 1));
    double centre = i / scale;
    for (double j = std::ceil(centre - width); j <= std::floor(centre + width); ++j) {
      double weight = scale < 1 ? filter.kernel((centre - j) * scale) * scale : filter.kernel(centre - j);
      list.push_back({mirror(int(j), sourceSize), weight});
    }
  }
  return lists;
}

// One line of samples resampled by the lists; sums clamped to [0, 255].
void resampleLine(std::vector<uint8_t> const& in, std::vector<WeightList> const& lists, int channels,
                  std::vector<uint8_t>& out) {
  for (std::size_t i = 0; i < lists.size(); ++i)
    for (int k = 0; k < channels; ++k) {
      double sum = 0;
      for (Weight const& w : lists[i]) sum += in[std::size_t(w.index) * 4 + k] * w.weight;
      out[i * 4 + k] = uint8_t(std::clamp(sum, 0.0, 255.0));
    }
}

void rescaleFiltered(RescaleImage<uint8_t> const& target, RescaleImage<uint8_t const> const& source,
                     Filter filter) {
  int channels = target.alpha || target.bytesPerPixel > 3 ? 4 : 3;
  RescaleImage<uint8_t> scratch{4, target.width, source.height, std::size_t(target.width) * 4, nullptr, nullptr,
                       nullptr, 0};
  std::vector<uint8_t> scratchPixels(scratch.pitch * std::size_t(source.height));
  scratch.pixels = scratchPixels.data();

  std::vector<WeightList> columns = weightsFor(target.width, source.width, filter);
  std::vector<uint8_t> row(std::size_t(source.width) * 4), rowOut(std::size_t(target.width) * 4);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) source.get(x, y, &row[std::size_t(x) * 4]);
    resampleLine(row, columns, channels, rowOut);
    for (int i = 0; i < target.width; ++i) scratch.put(i, y, &rowOut[std::size_t(i) * 4]);
  }

  std::vector<WeightList> rows = weightsFor(target.height, source.height, filter);
  std::vector<uint8_t> column(std::size_t(source.height) * 4), columnOut(std::size_t(target.height) * 4);
  for (int x = 0; x < target.width; ++x) {
    for (int y = 0; y < source.height; ++y) scratch.get(x, y, &column[std::size_t(y) * 4]);
    resampleLine(column, rows, channels, columnOut);
    for (int j = 0; j < target.height; ++j) target.put(x, j, &columnOut[std::size_t(j) * 4]);
  }
}

void rescaleWithKernel(qBitmap& target, qBitmap const& source, unsigned long quality) {
  pixel::PixelLock lock(target);
  if (!lock.data() || !source.getData()) return;
  auto to = RescaleImage<uint8_t>::of(target, lock.data());
  auto from = RescaleImage<uint8_t const>::of(source, source.getData());
  if (from.width < 1 || from.height < 1 || (from.bytesPerPixel == 1 && !from.colors)) return;
  rescaleFiltered(to, from, filterFor(quality));
}

}  // namespace

qBitmap* qBitmap::create(qBitmap const& source, qRect<short> const& rect, unsigned long quality) {
  if (quality <= 1) {
    qTrap trap{rect.top(), rect.top() + rect.height(), rect.left(), rect.left() + rect.width(),
               rect.left(), rect.left() + rect.width()};
    return create(source, trap, quality);
  }
  if (rect.width() < 1 || rect.height() < 1) return nullptr;
  qBitmap* target = newSixteenBit(rect.getSize(), source.getAlphaMap() != nullptr);
  if (target) rescaleWithKernel(*target, source, quality);
  return target;
}

}  // namespace qSh
