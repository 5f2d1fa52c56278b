// Arbitrary bytes read as a menu definition: the only entry of an archive
// made in memory around them. The reader gives a menu or refuses with its
// error; whatever it read must lie within the bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzzApplication.h"
#include "memoryArchive.h"
#include "qError.h"
#include "qMenuDefinition.h"
#include "qSuitCase.h"

using namespace qSh;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1 << 16) return 0;
  fuzzApplication::start();
  std::unique_ptr<qSuitCase> archive(memoryArchive::open(data, size, 11));
  if (!archive) return 0;
  try {
    std::unique_ptr<qMenuDefinition> menu = qMenuDefinition::read(*archive, 0);
    // Every item took at least five bytes of the input.
    if (menu->items.size() * 5 > size) std::abort();
  } catch (qShellError const&) {
  }
  return 0;
}
