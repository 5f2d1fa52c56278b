// The SDL2 audio output: SDL's audio thread plays the part of the sound
// worker, pulling each buffer from the mixer through its callback.

#include <SDL.h>
#include <dlfcn.h>

#include "sdlIFace.h"
#include "sound/soundDevice.h"

namespace qSh {

namespace {

// ALSA's library writes every step of a failed open to the error stream
// (eight lines on a machine without a sound card). While SDL opens the
// output, the library's error handler says nothing; the sound manager puts
// the one line that says why there is no sound into the log. The library is
// the one SDL uses, whether SDL linked it or opens it later by name.
class quietAlsa {
 public:
  quietAlsa() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (library_) setHandler_ = reinterpret_cast<setHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&silent);
  }
  ~quietAlsa() {
    if (setHandler_) setHandler_(nullptr);  // the library's own handler again
    if (library_) dlclose(library_);
  }
  quietAlsa(quietAlsa const&) = delete;
  quietAlsa& operator=(quietAlsa const&) = delete;

 private:
  using handler = void (*)(char const*, int, char const*, int, char const*, ...);
  using setHandler = int (*)(handler);
  static void silent(char const*, int, char const*, int, char const*, ...) {}

  void* library_;
  setHandler setHandler_ = nullptr;
};

class sdlSound : public soundDevice {
 public:
  // Closes again at once when the device cannot be opened; check opened().
  explicit sdlSound(soundSink& sink) : sink_(sink) {
    quietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    initialised_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = soundSink::kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms a buffer
    want.callback = &sdlSound::pull;
    want.userdata = this;
    // SDL converts when the hardware wants another format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }
  // SDL_CloseAudioDevice waits for a running callback to return.
  ~sdlSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool opened() const { return device_ != 0; }
  int channels() const override { return 2; }

 private:
  static void pull(void* self, Uint8* stream, int bytes) {
    auto& me = *static_cast<sdlSound*>(self);
    me.sink_.render(reinterpret_cast<int16_t*>(stream), bytes / 4, 2);
  }

  soundSink& sink_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

soundDevice* sdlIFace::openSoundDevice(soundSink& sink) {
  auto* device = new sdlSound(sink);
  soundProblem_.clear();
  if (device->opened()) return device;
  soundProblem_ = SDL_GetError();
  delete device;
  return nullptr;
}

}  // namespace qSh
