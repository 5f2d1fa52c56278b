#pragma once
// Whole-file reads and crash-safe writes for the server's saved files
// (player database, progressive clocks).

#include <cstddef>
#include <string>
#include <string_view>

namespace reelhostNS {

enum class ReadResult { ok, missing, failed };

// Reads the whole file into bytes. Files larger than maxBytes count as
// failed, so a damaged or hostile file cannot make the server allocate
// without bound.
ReadResult readWholeFile(std::string const& path, std::string& bytes, std::size_t maxBytes);

// Writes bytes to a temporary file in the same folder, flushes it to the
// disk and renames it over path: a crash leaves the old or the new file,
// never a broken one. The folder is created when missing.
bool writeFileAtomically(std::string const& path, std::string_view bytes);

}  // namespace reelhostNS
