// Animation streams at 640x480: decoding one frame and showing it (the
// display's update pass included), with full-screen frames stored as
// LZSS-compressed 16-bit pixels and as JPEG. The stream's own rate is 15
// frames per second (66 ms a frame); "x_stream_rate" is how many times
// faster than that one core decodes and shows frames.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "animWriter.h"
#include "headlessIFace.h"
#include "qAnimStream.h"
#include "qApp.h"
#include "qDisplay.h"

using namespace qSh;

namespace {

constexpr uint16_t kWidth = 640, kHeight = 480;
constexpr int kFrames = 8;
constexpr uint32_t kFrameTime = 66;

// A picture with broad gradients and fine texture, moving from frame to
// frame, like a rendered animation.
animWriter::Bytes framePixels(int frame) {
  animWriter::Bytes bgra(size_t(kWidth) * kHeight * 4);
  uint32_t seed = 2463534242u + uint32_t(frame);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      uint8_t* p = &bgra[(size_t(y) * kWidth + x) * 4];
      int wave = ((x + 8 * frame) / 40 + y / 30) & 1;
      p[0] = uint8_t(x * 255 / kWidth);
      p[1] = uint8_t((y + 6 * frame) * 255 / (kHeight + 48));
      p[2] = uint8_t(wave ? 200 : 60) + uint8_t(seed & 15);
      p[3] = 255;
    }
  return bgra;
}

std::string writeStream(animWriter::pixelKind kind, size_t& bytes) {
  animWriter::stream s;
  s.width = kWidth, s.height = kHeight, s.frameTime = kFrameTime;
  for (int i = 0; i < kFrames; ++i) {
    animWriter::picture p;
    p.kind = kind, p.width = kWidth, p.height = kHeight, p.bgra = framePixels(i);
    s.frames.push_back({std::nullopt, {p}});
  }
  animWriter::Bytes file = animWriter::streamBytes(s);
  bytes = file.size();
  std::string path = "/tmp/kestovar-bench-anim-" + std::to_string(getpid()) + "-" + std::to_string(kind) + ".stm";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return path;
}

void decodeAndShow(benchmark::State& state, animWriter::pixelKind kind) {
  size_t bytes = 0;
  std::string path = writeStream(kind, bytes);
  auto* stream = new qAnimStream(path.c_str(), qApp::display, 1, 0);
  stream->start();
  for (auto _ : state) {
    // The next frame is shown and the one after it decoded ahead; the
    // first frame follows the last.
    if (stream->getCurFrame() == kFrames - 1)
      stream->seekFrame(0);
    else
      stream->frameAdvance(qAnimStream::advanceOne);
    qApp::display->update();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["x_stream_rate"] =
      benchmark::Counter(double(state.iterations()) * kFrameTime / 1000.0, benchmark::Counter::kIsRate);
  // Against 614,400 bytes of 16-bit pixels: the frames are really compressed.
  state.counters["kB_per_frame"] = double(bytes) / kFrames / 1000.0;
  stream->release();
  std::remove(path.c_str());
}

void BM_DecodeAndShowLzssFrame(benchmark::State& state) { decodeAndShow(state, animWriter::rgb555); }
void BM_DecodeAndShowJpegFrame(benchmark::State& state) { decodeAndShow(state, animWriter::jpeg); }

}  // namespace

BENCHMARK(BM_DecodeAndShowLzssFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndShowJpegFrame)->Unit(benchmark::kMillisecond);

// One application for the whole run, on the headless display at 640x480.
int main(int argc, char** argv) {
  qSh::headlessIFace::choose();
  qApp::internalInitQShell();
  qApp::app->internalSetAppModule(nullptr, false);
  qApp::display->setAppCaps(qDisplay::rez640x480);
  qApp::display->setPreferredMode(qDisplay::windowed);
  qApp::display->setPreferredRez(qDisplay::rez640x480);
  qApp::display->openDisplay();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qApp::app->internalTerminate();
  qApp::internalTermQShell();
  return 0;
}
