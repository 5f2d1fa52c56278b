// LZSS decode and encode speed beside zlib's inflate of the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 1 MB of 16-bit RGB555 pixels: soft gradients, flat areas and some noise,
// as the pictures of a slot machine look.
Bytes picture16() {
  // The fixed seed gives the same pixels on every run, so ratios and speeds can be compared
  // between runs.
  std::mt19937 random(7);
  int const width = 1024, height = 512;
  Bytes bytes(size_t(width) * height * 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int red = (x / 32) & 31, green = (y / 16) & 31, blue = ((x + y) / 64) & 31;
      // Panels are 128 by 64 pixels: at x 128, y 128 the sum is 1 + 2 = 3, so that panel is flat.
      if ((x / 128 + y / 64) % 3 == 0) red = green = blue = 4;  // flat panels
      // Comes after the flat panels so that they get noise too: their blue goes from 4 to 5.
      if (random() % 6 == 0) blue ^= 1;                          // dither noise
      uint16_t pixel = uint16_t(red << 10 | green << 5 | blue);
      size_t at = (size_t(y) * width + x) * 2;
      // Low byte first, whatever the byte order of the host.
      bytes[at] = uint8_t(pixel);
      bytes[at + 1] = uint8_t(pixel >> 8);
    }
  return bytes;
}

// 1 MB of words drawn from a small vocabulary, in lines.
Bytes text() {
  static char const* const words[] = {"the", "reel", "spins", "and", "pays", "line", "credits", "bonus",
                                      "wild", "scatter", "jackpot", "player", "bet", "of", "to", "win"};
  std::mt19937 random(11);
  std::string out;
  while (out.size() < (1u << 20)) {
    out += words[random() % 16];
    out += random() % 12 == 0 ? ".\n" : " ";
  }
  // The last word may run past 1 MB; the cut makes the size exact.
  out.resize(1u << 20);
  return Bytes(out.begin(), out.end());
}

Bytes lzss(Bytes const& input) {
  Bytes out;
  // The lambda captures nothing, so the output vector reaches it through the void pointer; each
  // chunk is appended in turn.
  qSh::lzssEncode(input.data(), uint32_t(input.size()),
                  [](void* c, uint8_t const* b, uint32_t n) { static_cast<Bytes*>(c)->insert(static_cast<Bytes*>(c)->end(), b, b + n); },
                  &out);
  return out;
}

Bytes deflate(Bytes const& input) {
  // The worst-case size going in; compress2 overwrites it with the real length, to which the
  // buffer is then cut.
  uLongf size = compressBound(uLong(input.size()));
  Bytes out(size);
  compress2(out.data(), &size, input.data(), uLong(input.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

Bytes const& sample(int which) {
  // Both samples are built on the first call, which each benchmark makes before its timed loop.
  static Bytes const picture = picture16(), words = text();
  return which == 0 ? picture : words;
}

void setLabel(benchmark::State& state, Bytes const& input, size_t compressed) {
  // Counts unpacked bytes for decoding as well, so the speeds compare whatever the ratio.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  state.SetLabel(std::string(state.range(0) == 0 ? "picture16" : "text") + " ratio " +
                 std::to_string(double(compressed) / double(input.size())).substr(0, 5));
}

void LzssDecode(benchmark::State& state) {
  Bytes const& input = sample(int(state.range(0)));
  // Packed once, outside the timing; the output has the exact unpacked size.
  Bytes packed = lzss(input), out(input.size());
  for (auto _ : state) {
    qSh::lzssDecode(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  setLabel(state, input, packed.size());
}

void ZlibInflate(benchmark::State& state) {
  Bytes const& input = sample(int(state.range(0)));
  Bytes packed = deflate(input), out(input.size());
  for (auto _ : state) {
    // Set again on each pass, since uncompress reads it as the room available and writes back the
    // length produced.
    uLongf size = uLongf(out.size());
    uncompress(out.data(), &size, packed.data(), uLong(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  setLabel(state, input, packed.size());
}

void LzssEncode(benchmark::State& state) {
  Bytes const& input = sample(int(state.range(0)));
  size_t compressed = 0;
  // The time includes growing the output vector, which starts empty on each pass.
  for (auto _ : state) compressed = lzss(input).size();
  setLabel(state, input, compressed);
}

}  // namespace

BENCHMARK(LzssDecode)->ArgName("corpus")->Arg(0)->Arg(1);
BENCHMARK(ZlibInflate)->ArgName("corpus")->Arg(0)->Arg(1);
BENCHMARK(LzssEncode)->ArgName("corpus")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
