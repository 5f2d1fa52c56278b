// One command-line convention for every tool: "--help" (or "-h") prints the
// usage on standard output and exits 0; a command line the tool does not
// understand prints the usage on standard error and exits 2.
#pragma once

#include <cstdio>
#include <cstring>

namespace toolUsage {

inline bool asksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

// An argument that starts with '-' and is not in `known` (a null-terminated
// list of option names) is an option the tool does not have. A '-' before a
// digit starts a negative number, which the tool judges as a value.
inline bool hasUnknownOption(int argc, char** argv, char const* const* known = nullptr) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-' || argv[i][1] == '\0' || (argv[i][1] >= '0' && argv[i][1] <= '9')) continue;
    bool listed = false;
    for (char const* const* k = known; k && *k && !listed; ++k) listed = std::strcmp(argv[i], *k) == 0;
    if (!listed) return true;
  }
  return false;
}

inline int showHelp(char const* usage) {
  std::fputs(usage, stdout);
  return 0;
}

inline int refuse(char const* usage) {
  std::fputs(usage, stderr);
  return 2;
}

}  // namespace toolUsage
