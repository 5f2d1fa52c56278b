/*
 * Collects bytes in a partial file and renames it once the writing has succeeded. open() comes
 * first, append() adds bytes and keep() finishes; without a successful keep(), the destructor
 * deletes the partial file.
 */
#include "partialFile.h"

#include <filesystem>
#include <utility>

#include "programFiles.h"

namespace programFiles {

namespace fs = std::filesystem;

partialFile::partialFile(std::string path)
    : path_(std::move(path)), partial_(made(madeName::partialDownload, path_)) {}

partialFile::~partialFile() {
  if (out_) std::fclose(out_);
  std::error_code ignored;
  if (!kept_) fs::remove(partial_, ignored);
}

bool partialFile::open() {
  if (out_) std::fclose(out_);
  std::error_code ignored;
  fs::create_directories(fs::path(partial_).parent_path(), ignored);
  out_ = std::fopen(partial_.c_str(), "wb");
  return out_ != nullptr;
}

bool partialFile::append(char const* bytes, std::size_t count) {
  return out_ && std::fwrite(bytes, 1, count, out_) == count;
}

bool partialFile::keep() {
  if (!out_) return false;
  bool flushed = std::fflush(out_) == 0;
  // fclose() stands first in the expression so that the file is closed even after a failed flush.
  flushed = std::fclose(out_) == 0 && flushed;
  out_ = nullptr;
  std::error_code error;
  if (flushed) fs::rename(partial_, path_, error);
  kept_ = flushed && !error;
  return kept_;
}

}  // namespace programFiles
