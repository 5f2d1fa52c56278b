// The software mixer: 32 looping voices at assorted rates (all resampled to
// the 44,100 Hz stereo output) and pans, mixed one second at a time on the
// headless platform, timed on the processor (one core). The figure to read
// is "audio_share": the processor time to mix one second of audio as a
// share of that second (it must stay below 0.01).
//
// Against SDL2: 8 and 32 looping voices already in the output format
// (44,100 Hz stereo 16-bit), each at its own volume, mixed one second at a
// time by our mixer and by SDL2 as SDL's own mixing library does it (the
// sounds converted once when loaded, then added with SDL_MixAudioFormat).
// Our time should stay within 1.2 times SDL's.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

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

int32_t const kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};

// Voice v of the sets at the output format: its length in frames and volume.
int outputFormatFrames(int v) { return 30000 + v * 977; }
uint8_t outputFormatVolume(int v) { return uint8_t(120 + v * 4); }

// One application for the whole run: a process makes only one, and the
// benchmark functions are called more than once. Each function plays its
// own set of voices.
class mixingApp {
 public:
  mixingApp() : root_(std::filesystem::temp_directory_path() / ("trelvin-bench-sound-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_);
    qSh::headlessIFace::choose();
    ::setenv("KESTOVAR_USER_ROOT", root_.c_str(), 1);
    qApp::internalInitQShell();
    program_ = qModule::createForProgram();
    qApp::app->internalSetAppModule(program_, false);
  }
  ~mixingApp() {
    qApp::app->internalTerminate();
    program_->release();
    qApp::internalTermQShell();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // 32 voices of assorted formats, rates and pans.
  int playAssorted() {
    qApp::sound->stopAll();
    int voices = 0;
    for (int v = 0; v < 32; ++v) {
      qSoundEffect* sound = tone(kRates[v % 8], int16_t(1 + v % 2), int16_t(v % 3 ? 16 : 8), 30000 + v * 977, v);
      qSndPlayParms parms;
      parms.pan = int8_t(v * 8 - 127);
      parms.volume = uint8_t(120 + v * 4);
      parms.rate = v % 5 == 0 ? kRates[(v + 3) % 8] : 0;  // some play at another rate than their own
      voices += play(sound, parms);
    }
    return voices;
  }
  // n voices in the output format, each at its own volume.
  int playOutputFormat(int n) {
    qApp::sound->stopAll();
    int voices = 0;
    for (int v = 0; v < n; ++v) {
      qSndPlayParms parms;
      parms.volume = outputFormatVolume(v);
      voices += play(tone(44100, 2, 16, outputFormatFrames(v), v), parms);
    }
    return voices;
  }
  headlessIFace& platform() { return headlessIFace::running(); }

 private:
  static int play(qSoundEffect* sound, qSndPlayParms const& parms) {
    bool playing = qApp::sound->play(sound, true, false, parms) != 0;
    sound->release();  // the playing voice keeps it
    return playing;
  }
  std::filesystem::path root_;
  qModule* program_ = nullptr;
};

mixingApp& app() {
  static mixingApp instance;
  return instance;
}

void audioShare(benchmark::State& state) {
  state.counters["audio_share"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MixThirtyTwoVoices(benchmark::State& state) {
  if (app().playAssorted() != 32) state.SkipWithError("a voice was refused");
  for (auto _ : state) benchmark::DoNotOptimize(app().platform().renderSound(44100).data());
  audioShare(state);
}
BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

void MixOutputFormatVoices(benchmark::State& state) {
  int n = int(state.range(0));
  if (app().playOutputFormat(n) != n) state.SkipWithError("a voice was refused");
  for (auto _ : state) benchmark::DoNotOptimize(app().platform().renderSound(44100).data());
  audioShare(state);
}
BENCHMARK(MixOutputFormatVoices)->ArgName("count")->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The same voices mixed by SDL2: the output buffer cleared, then each
// looping voice added at its volume (SDL's scale of 0-128).
void SdlMixOutputFormatVoices(benchmark::State& state) {
  int n = int(state.range(0));
  struct voice {
    std::vector<uint8_t> data;
    std::size_t pos = 0;
    int volume;
  };
  std::vector<voice> voices;
  for (int v = 0; v < n; ++v) {
    qSoundEffect* sound = tone(44100, 2, 16, outputFormatFrames(v), v);
    voices.push_back({std::vector<uint8_t>(sound->getData(), sound->getData() + sound->getDataLength()), 0,
                      outputFormatVolume(v) * SDL_MIX_MAXVOLUME / 255});
    sound->release();
  }
  std::vector<uint8_t> out(44100 * 4);
  for (auto _ : state) {
    std::memset(out.data(), 0, out.size());
    for (voice& v : voices)
      for (std::size_t done = 0; done < out.size();) {
        std::size_t n = std::min(out.size() - done, v.data.size() - v.pos);
        SDL_MixAudioFormat(out.data() + done, v.data.data() + v.pos, AUDIO_S16SYS, Uint32(n), v.volume);
        done += n;
        v.pos = (v.pos + n) % v.data.size();
      }
    benchmark::DoNotOptimize(out.data());
  }
  audioShare(state);
}
BENCHMARK(SdlMixOutputFormatVoices)->ArgName("count")->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
