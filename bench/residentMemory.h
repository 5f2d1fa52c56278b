#pragma once
// The process's resident memory, as the kernel counts it, for benchmarks
// that report memory beside time.

#include <cstdio>

#include <unistd.h>

inline double residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(::sysconf(_SC_PAGESIZE));
}
