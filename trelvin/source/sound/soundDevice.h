#pragma once
// What the sound manager's mixer needs of a platform's audio output. The
// device pulls mixed audio from its sink, on a thread of its own or at a
// driven clock; the format is fixed: 44,100 frames per second of signed
// 16-bit samples in host order, stereo or mono.

#include <cstdint>

namespace qSh {

class soundSink {
 public:
  static constexpr int kOutputRate = 44100;

  virtual ~soundSink() = default;
  // Fills frames frames of channels interleaved samples. Called from the
  // device's thread; never while the sink's owner holds its own lock.
  virtual void render(int16_t* samples, int frames, int channels) = 0;
  // True while render would only write silence: a driven output skips such
  // stretches instead of mixing hours of zeros when a test jumps the clock.
  virtual bool silent() const = 0;
};

class soundDevice {
 public:
  // Stops pulling: once the destructor returns, render is not running and
  // is not called again.
  virtual ~soundDevice() = default;
  virtual int channels() const = 0;
};

}  // namespace qSh
