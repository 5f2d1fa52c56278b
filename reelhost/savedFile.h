#pragma once
// Whole-file reads and crash-safe writes for the server's saved files
// (player database, progressive clocks).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace reelhostNS {

enum class ReadResult { ok, missing, failed };

// Reads the whole file into bytes. Files larger than maxBytes count as
// failed, so a damaged or hostile file cannot make the server allocate
// without bound.
ReadResult readWholeFile(std::string const& path, std::string& bytes, std::size_t maxBytes);

// Replaces the file through the framework's crash-safe replacement (a
// temporary file of its own name, flushed, renamed over the file with its
// permissions kept, the folder synced): a crash leaves the old or the new
// file, never a broken one. With keepBackup the file being replaced stays
// as path + ".bak" (one backup, the last good file).
bool writeFileAtomically(std::string const& path, std::string_view bytes, bool keepBackup = false);

// Keeps a damaged file out of the way of the next save without losing it:
// it is renamed to path + ".damaged" (or ".damaged-2", ...). The new name,
// or empty when the rename failed.
std::string setAside(std::string const& path);

// Why no save can replace the file at `path` as things stand, or nothing:
// a folder stands at its name, or what stands at its folder's name is not
// a folder. Saves would fail until someone moves it away.
std::optional<std::string> whySavesCannotSucceed(std::string const& path);

// Removes what crashed saves left in the folder: temporary files of the
// replacement's pattern for each of the names.
void removeStaleTemporaries(std::string const& folder, std::span<std::string_view const> names);

}  // namespace reelhostNS
