#pragma once
// The whole of a file the code under test wrote, as bytes; empty when the
// file cannot be read.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
