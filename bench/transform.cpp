// Rotating and scaling a 256 x 256 sprite with alpha, frame by frame: the
// sprite transform at quality 1 and 2 (nearest pixel through three shears,
// into the reused target) against pixman's bilinear transform of the same
// picture into a target of the same size.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qBitmap.h"
#include "qTransformObj.h"

using namespace qSh;

namespace {

constexpr short kSide = 256;
constexpr double kScale = 1.25;

// A sprite with soft edges and every colour changing across it.
qBitmap* sprite() {
  qBitmap* b = qBitmap::create({kSide, kSide}, qBitmap::pf32Bit, nullptr, nullptr, nullptr);
  uint8_t* pixels = b->lockData();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      double r = std::hypot(x - 128.0, y - 128.0);
      uint32_t alpha = r < 100 ? 255 : r < 128 ? uint32_t(255 * (128 - r) / 28) : 0;
      uint32_t v = alpha << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x ^ y) & 255);
      std::memcpy(pixels + y * b->getPitch() + x * 4, &v, 4);
    }
  b->unlockData();
  b->setAlphaValid(true);
  return b;
}

// One turn step per frame, as a spinning sprite recomputes.
double angleOf(int64_t frame) { return double(frame % 360) + 0.5; }

void spriteTransform(benchmark::State& state) {
  qBitmap* source = sprite();
  TransformObj transform(source, {0, 0, kSide, kSide}, int(state.range(0)), kScale, kScale, 0);
  int64_t frame = 0, pixels = 0;
  for (auto _ : state) {
    transform.angle = angleOf(frame++);
    transform.recompute();
    pixels += int64_t(transform.getOutSize().width()) * transform.getOutSize().height();
    benchmark::DoNotOptimize(transform.getTarget()->getData());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  source->release();
}

void pixmanBilinear(benchmark::State& state) {
  qBitmap* source = sprite();
  // pixman takes a writable pointer for every image but only reads a source.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                 reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(source->getData())),
                                                 source->getPitch());
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  int64_t frame = 0, pixels = 0;
  std::vector<uint32_t> out;
  for (auto _ : state) {
    double theta = angleOf(frame++) * M_PI / 180, c = std::cos(theta), s = std::sin(theta);
    // The turned and scaled square's bounding box, as the sprite transform makes it.
    int side = int(std::ceil(kSide * kScale * (std::fabs(c) + std::fabs(s))));
    out.resize(std::size_t(side) * side);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, out.data(), side * 4);
    // Target to source: about the centres, turned back and shrunk.
    pixman_f_transform forward, inverse;
    pixman_f_transform_init_translate(&inverse, -side / 2.0, -side / 2.0);
    pixman_f_transform_init_rotate(&forward, c, -s);
    pixman_f_transform_multiply(&inverse, &forward, &inverse);
    pixman_f_transform_init_scale(&forward, 1 / kScale, 1 / kScale);
    pixman_f_transform_multiply(&inverse, &forward, &inverse);
    pixman_f_transform_init_translate(&forward, kSide / 2.0, kSide / 2.0);
    pixman_f_transform_multiply(&inverse, &forward, &inverse);
    pixman_transform fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &inverse);
    pixman_image_set_transform(src, &fixed);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, side, side);
    pixman_image_unref(dst);
    pixels += int64_t(side) * side;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  pixman_image_unref(src);
  source->release();
}

}  // namespace

BENCHMARK(spriteTransform)->ArgName("quality")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(pixmanBilinear)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
