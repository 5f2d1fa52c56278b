// Arbitrary bytes as the cue text of an animation's sound archive. Every cue
// read must lie in the coordinates the text may give, and the cues stay few.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nativesSound.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view text(reinterpret_cast<char const*>(data), size);
  reelfaceNS::FrameSoundCues cues = reelfaceNS::parseFrameSoundCues(text);
  size_t count = 0;
  for (auto const& [row, list] : cues) {
    if (row < 0) std::abort();
    for (reelfaceNS::FrameSoundCue const& cue : list)
      if (cue.column < 0 || cue.soundId == 99999) std::abort();
    count += list.size();
  }
  if (count > 4096) std::abort();
  return 0;
}
