// A file written as it arrives (a download), under its partial name
// beside it (made(madeName::partialDownload, path)), and put under its own
// name only when kept whole: a file cut short never takes the name, and
// its partial file goes with the object.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace programFiles {

class partialFile {
 public:
  explicit partialFile(std::string path);
  ~partialFile();
  partialFile(partialFile const&) = delete;
  partialFile& operator=(partialFile const&) = delete;

  std::string const& partialPath() const { return partial_; }
  bool opened() const { return out_ != nullptr; }
  // Opens the partial file anew, making its folder when missing.
  bool open();
  bool append(char const* bytes, std::size_t count);
  // Flushes the partial file and renames it onto the name; on a failure
  // the name keeps what it held.
  bool keep();

 private:
  std::string path_, partial_;
  std::FILE* out_ = nullptr;
  bool kept_ = false;
};

}  // namespace programFiles
