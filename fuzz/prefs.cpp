// Preference text from disk is untrusted: any bytes must parse without a
// crash, a hang or unbounded memory, and the result must be well formed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qFile.h"
#include "qIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  qSh::qIMemFile input(data, size, false);
  qSh::qIniFile::sectionMap sections;
  qSh::qIniFile::parse(input, sections);
  for (auto const& [name, entries] : sections) {
    if (name.empty()) std::abort();  // entries need a named section
    for (auto const& [key, value] : entries)
      if (key.empty() || value.empty()) std::abort();
  }
  return 0;
}
