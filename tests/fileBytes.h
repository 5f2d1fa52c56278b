#pragma once
// The whole of a file the code under test wrote, as bytes; empty when the
// file cannot be read.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Copied through the stream buffers in blocks: a byte at a time, a file of
// megabytes costs seconds in the sanitized tests.
inline std::string readFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}
