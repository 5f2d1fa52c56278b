#pragma once
// A headless application made once per fuzzing process, for targets whose
// parsers read files by name and run on the framework's clock, and a file
// in a private folder that holds each input.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "headlessIFace.h"
#include "qApp.h"

namespace fuzzApplication {

inline qSh::headlessIFace& start() {
  static bool made = [] {
    std::string root = "/tmp/kestovar-fuzz-" + std::to_string(getpid());
    qSh::headlessIFace::choose();
    ::setenv("KESTOVAR_USER_ROOT", root.c_str(), 1);
    qSh::qApp::internalInitQShell();
    qSh::qApp::app->internalSetAppModule(nullptr, false);
    return true;
  }();
  (void)made;
  return qSh::headlessIFace::running();
}

// Writes the input to the process's own file and returns its path.
inline std::string inputFile(uint8_t const* data, size_t size, char const* extension) {
  std::string path = "/tmp/kestovar-fuzz-input-" + std::to_string(getpid()) + extension;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace fuzzApplication
