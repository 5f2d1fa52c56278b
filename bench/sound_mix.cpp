// The software mixer: 32 looping voices at assorted rates (all resampled to
// the 44,100 Hz stereo output) and pans, mixed one second at a time on the
// headless platform, timed on the processor (one core). The figure to read
// is "audio_share": the processor time to mix one second of audio as a
// share of that second (it must stay below 0.01).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "headlessIFace.h"
#include "qApp.h"
#include "qMemory.h"
#include "qModule.h"
#include "qSound.h"

using namespace qSh;

namespace {

qSoundEffect* tone(int32_t rate, int16_t channels, int16_t bits, int frames, int seed) {
  uint32_t length = uint32_t(frames * channels * bits / 8);
  auto* data = static_cast<uint8_t*>(qMemory::malloc(length));
  for (uint32_t i = 0; i < length; ++i) data[i] = uint8_t((i * 7 + uint32_t(seed) * 13) ^ (i >> 5));
  return new qSoundEffect(rate, channels, bits, data, length);
}

// One application for the whole run: a process makes only one, and the
// benchmark function is called more than once.
class mixingApp {
 public:
  mixingApp() : root_(std::filesystem::temp_directory_path() / "trelvin-bench-sound") {
    std::filesystem::create_directories(root_);
    ::setenv("KESTOVAR_BACKEND", "headless", 1);
    ::setenv("KESTOVAR_USER_ROOT", root_.c_str(), 1);
    qApp::internalInitQShell();
    program_ = qModule::createForProgram();
    qApp::app->internalSetAppModule(program_, false);
    int32_t const rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
    for (int v = 0; v < 32; ++v) {
      qSoundEffect* sound = tone(rates[v % 8], int16_t(1 + v % 2), int16_t(v % 3 ? 16 : 8), 30000 + v * 977, v);
      qSndPlayParms parms;
      parms.pan = int8_t(v * 8 - 127);
      parms.volume = uint8_t(120 + v * 4);
      parms.rate = v % 5 == 0 ? rates[(v + 3) % 8] : 0;  // some play at another rate than their own
      if (qApp::sound->play(sound, true, false, parms) != 0) ++voices_;
      sound->release();  // the playing voice keeps it
    }
  }
  ~mixingApp() {
    qApp::app->internalTerminate();
    program_->release();
    qApp::internalTermQShell();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  int voices() const { return voices_; }
  headlessIFace& platform() { return static_cast<headlessIFace&>(*qApp::sys); }

 private:
  std::filesystem::path root_;
  qModule* program_ = nullptr;
  int voices_ = 0;
};

void MixThirtyTwoVoices(benchmark::State& state) {
  static mixingApp app;
  if (app.voices() != 32) state.SkipWithError("a voice was refused");
  for (auto _ : state) benchmark::DoNotOptimize(app.platform().renderSound(44100).data());
  state.counters["audio_share"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
