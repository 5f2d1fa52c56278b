// The machine sounds, synthesised: bell-like tones with their overtones
// and decays, a wooden thump for a reel stop, and a ratchet for the spin.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "machineArt.h"

namespace machineArt {

namespace {

// Builds each sound as a buffer of doubles at 22050 samples a second and turns it into a WAV file
// in memory. The recipe functions start from silence and let tone and noise add into the buffer,
// so overlapping parts mix by summing and may pass 1.0 on the way. Only wav limits the level, once
// the whole mix is known. machineSounds runs the recipes and files the results by sound index.
constexpr int kRate = 22050;

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(size_t(seconds * kRate), 0.0); }

// A struck tone: a fundamental with two overtones, a 3 ms attack and an
// exponential decay.
void tone(Samples& out, double at, double frequency, double length, double volume, double decay) {
  // Both times are in seconds. The buffer grows when the tone runs past its end, so a recipe's
  // opening silence sets a minimum length, not a limit.
  size_t first = size_t(at * kRate), count = size_t(length * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  for (size_t i = 0; i < count; ++i) {
    double t = double(i) / kRate;
    // The ramp from zero avoids a click at the start. The end has no fade: length times decay must
    // be large enough to hide the cut, as in 0.05 s at decay 90, which ends near e^-4.5, about 1%
    // of the level.
    double envelope = std::min(1.0, t / 0.003) * std::exp(-t * decay);
    double wave = std::sin(2 * M_PI * frequency * t) + 0.35 * std::sin(2 * M_PI * 2 * frequency * t) +
                  0.12 * std::sin(2 * M_PI * 3.01 * frequency * t);
    out[first + i] += volume * envelope * wave;
  }
}

// A short burst of filtered noise (deterministic).
void noise(Samples& out, double at, double length, double volume, double decay, double smoothing) {
  size_t first = size_t(at * kRate), count = size_t(length * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  // The seed restarts on every call, so all bursts share one noise sequence and the files come out
  // the same on each run.
  uint32_t seed = 12345;
  double filtered = 0;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
    // A one-pole low-pass: smoothing 1 would pass the noise unchanged, and smaller values make it
    // duller.
    filtered += (white - filtered) * smoothing;
    double t = double(i) / kRate;
    out[first + i] += volume * std::exp(-t * decay) * filtered;
  }
}

std::vector<uint8_t> wav(Samples const& samples) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](char const* t) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
  };
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, so it is 36 header bytes plus the data,
  // not 44.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  // Scales down only: a peak of 1.8 gives gain 0.5, while a mix peaking at 0.9 or less keeps its
  // level. This keeps the conversion below within 16 bits.
  double gain = peak > 0.9 ? 0.9 / peak : 1.0;
  for (double s : samples) u16(uint16_t(int16_t(std::lround(s * gain * 32767))));
  return out;
}

// Equal temperament: 12 semitones double the frequency, so note(12) is 880 Hz and note(3) about
// 523 Hz.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Samples buttonClick() {
  Samples s = silence(0.06);
  tone(s, 0, 1400, 0.05, 0.5, 90);
  noise(s, 0, 0.01, 0.3, 400, 0.6);
  return s;
}

Samples coinDrop() {
  Samples s = silence(0.45);
  tone(s, 0, note(10), 0.4, 0.5, 9);   // G5
  tone(s, 0.07, note(15), 0.38, 0.5, 9);  // C6
  return s;
}

Samples arpeggio(std::vector<int> const& notes, double step, double length, double volume) {
  Samples s = silence(step * double(notes.size()) + length);
  for (size_t i = 0; i < notes.size(); ++i) tone(s, step * double(i), note(notes[i]), length, volume, 7);
  return s;
}

Samples reelStop() {
  Samples s = silence(0.16);
  tone(s, 0, 95, 0.15, 0.9, 30);
  tone(s, 0, 190, 0.08, 0.3, 60);
  noise(s, 0, 0.03, 0.35, 120, 0.25);
  return s;
}

Samples bigWin() {
  // A rising fanfare, then a held major chord with bells over it.
  Samples s = arpeggio({3, 7, 10, 15, 19, 22, 27}, 0.09, 0.4, 0.45);
  // One step after the last of the seven notes. It must follow the arpeggio's step and note count.
  // The chord then runs to 1.83 s, past the arpeggio's 1.03 s buffer, which tone extends.
  double at = 0.09 * 7;
  for (int n : {15, 19, 22, 27}) tone(s, at, note(n), 1.2, 0.3, 2.2);
  for (int i = 0; i < 8; ++i) tone(s, at + 0.12 * i, note(i % 2 ? 34 : 31), 0.25, 0.15, 14);
  return s;
}

Samples spinLoop() {
  // A ratchet of even clicks: the loop's end meets its start.
  constexpr int kClicks = 12;
  constexpr double kLength = 0.48;
  Samples s = silence(kLength);
  for (int i = 0; i < kClicks; ++i) {
    double at = i * kLength / kClicks;
    noise(s, at, 0.012, 0.35, 300, 0.5);
    tone(s, at, 260, 0.02, 0.25, 160);
  }
  // Holds the loop to its exact length should a click ring past the end. The last one now starts
  // at 0.44 s and ends at 0.46 s, leaving the same gap as between the others.
  s.resize(size_t(kLength * kRate));
  return s;
}

}  // namespace

std::vector<std::vector<uint8_t>> machineSounds() {
  std::vector<std::vector<uint8_t>> sounds(screenGeometry::kSoundCount);
  sounds[screenGeometry::buttonSound] = wav(buttonClick());
  sounds[screenGeometry::coinSound] = wav(coinDrop());
  sounds[screenGeometry::smallWinSound] = wav(arpeggio({3, 7, 10}, 0.08, 0.3, 0.5));
  sounds[screenGeometry::reelStopSound] = wav(reelStop());
  sounds[screenGeometry::mediumWinSound] = wav(arpeggio({3, 7, 10, 15, 10, 15, 19}, 0.09, 0.35, 0.45));
  sounds[screenGeometry::bigWinSound] = wav(bigWin());
  sounds[screenGeometry::spinLoopSound] = wav(spinLoop());
  return sounds;
}

}  // namespace machineArt
