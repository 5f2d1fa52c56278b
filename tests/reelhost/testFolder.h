/*
 * Ties the folder's life to the object's; file() gives paths inside it.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.

#include <filesystem>
#include <string>

#include <unistd.h>

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "reelhost-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TestFolder() {
    // With an error code to fill, a failed removal is ignored rather than thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(std::string const& name) const { return (path_ / name).string(); }
  std::filesystem::path const& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
