// Arbitrary bytes opened as a suitcase, every entry loaded with every
// loader that accepts its type, twice (the second time from the cache).
#include <cstdint>
#include <cstring>

#include "qAlphaMap.h"
#include "qBitmap.h"
#include "qCursor.h"
#include "qError.h"
#include "qFile.h"
#include "qFont.h"
#include "qMemory.h"
#include "qPal8.h"
#include "qSuitCase.h"

using namespace qSh;

namespace {

// Every load gets its own try, so a loader that refuses the entry does not keep the later ones
// from running. Only qShellError is swallowed; another exception type passes through and ends the
// run.
template <class Load>
void attempt(Load load) {
  try {
    load();
  } catch (qShellError const&) {
  }
}

void loadEntry(qSuitCase& sc, int i, bool cache) {
  attempt([&] { if (qBitmap* b = sc.loadBitmap(i, cache)) b->release(); });
  attempt([&] { if (qAlphaMap* a = sc.loadAlpha(i, cache)) a->release(); });
  attempt([&] { delete sc.loadPal(i); });
  attempt([&] { if (qFont* f = sc.loadFont(i, cache)) f->release(); });
  attempt([&] { if (qCursor* c = sc.loadCursor(i, cache)) c->release(); });
  attempt([&] { delete sc.loadWav(i); });
  attempt([&] { delete sc.loadBlob(i, cache); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  auto* copy = static_cast<uint8_t*>(qMemory::malloc(size));
  // An empty input skips the copy, because memcpy needs valid pointers even for a count of zero.
  if (size) std::memcpy(copy, data, size);
  auto* stream = new qIMemFile(copy, size, true);
  qSuitCase* sc = nullptr;
  try {
    sc = new qSuitCase(stream);
  } catch (qShellError const&) {
    // The constructor threw, so the stream is still held here.
    delete stream;
    return 0;
  }
  sc->getVersion();
  // The count comes from the input, so 64 caps the work: at most 64 entries x 7 loaders x 2 passes
  // = 896 loads.
  for (int i = 0; i < sc->getCount() && i < 64; ++i) {
    loadEntry(*sc, i, true);
    loadEntry(*sc, i, false);
  }
  delete sc;
  return 0;
}
