// WAV images come from archives and files: any bytes must parse or be
// refused with "Invalid wav data", and what parses must describe a sound
// the mixer can play, with its samples starting inside the input. A data
// chunk may declare more than the input holds: readers stop at its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qError.h"
#include "qFile.h"
#include "qSound.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  qSh::qIMemFile input(data, size, false);
  int32_t rate = 22050;
  int16_t channels = 2, bits = 16;
  try {
    uint32_t length = qSh::qSoundObj::internalParseWav(input, rate, channels, bits);
    long start = input.getCurrentPosition();
    (void)length;
    if (start < 0 || uint64_t(start) > size) std::abort();
    if (rate <= 0 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) std::abort();
  } catch (qSh::qError const&) {
  }
  return 0;
}
