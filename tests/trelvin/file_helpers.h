#pragma once
// Plain reading and writing of test files, independent of the framework.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline void writeTestFile(std::filesystem::path const& path, std::string const& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readTestFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
