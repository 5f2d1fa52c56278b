// Arbitrary bytes opened as a QSA animation (an archive whose entry 0 is
// the control stream) and played: steps, seeks, grid positions, splits and
// scaling, so that every command verb and frame link the bytes name runs.
#include <cstdint>

#include "fuzzApplication.h"
#include "qAnimStream2.h"
#include "qError.h"

using namespace qSh;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  headlessIFace& platform = fuzzApplication::start();
  std::string path = fuzzApplication::inputFile(data, size, ".sui");
  qAnimStream2* stream = nullptr;
  try {
    stream = new qAnimStream2(path.c_str(), nullptr, 1, 0, size % 2 == 0);
  } catch (qError const&) {
    return 0;
  }
  try {
    stream->start();
    for (int i = 0; i < 40 && stream->frameAdvance(qAnimStream::advanceOne); ++i) {
    }
    stream->seekFrame(5);
    stream->setXYFrame(2, 1);
    stream->setCurSplit(1, 2);
    stream->setPlayMode(qAnimStream2::playRandom);
    stream->setScaleFactor(uint16_t(-100));
    stream->setScaleFactor(50);
    stream->start();
    platform.advanceTime(5000);
    stream->frameAdvance(qAnimStream::advanceToClock);
    int x, y;
    stream->getXYFrame(x, y, 0);
    stream->stop();
  } catch (qError const&) {
    // A damaged archive item raises from the archive reader ("Bad Suitcase!").
  }
  stream->release();
  return 0;
}
