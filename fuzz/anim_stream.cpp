// Arbitrary bytes opened as an animation stream and played: every frame
// stepped through, a seek forwards and backwards, frames due by the clock,
// and the play parameters changed on the way.
#include <cstdint>

#include "fuzzApplication.h"
#include "qAnimStream.h"
#include "qError.h"

using namespace qSh;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  headlessIFace& platform = fuzzApplication::start();
  std::string path = fuzzApplication::inputFile(data, size, ".stm");
  qAnimStream* stream = nullptr;
  try {
    stream = new qAnimStream(path.c_str(), nullptr, 1, 0);
  } catch (qError const&) {
    return 0;
  }
  stream->start();
  for (int i = 0; i < 40 && stream->frameAdvance(qAnimStream::advanceOne); ++i) {
  }
  stream->seekFrame(3);
  stream->seekFrame(1);
  stream->setScaleFactor(50);
  stream->start();
  platform.advanceTime(1000);
  stream->frameAdvance(qAnimStream::advanceToClock);
  stream->setFrameTime(7);
  stream->stop();
  stream->release();
  return 0;
}
