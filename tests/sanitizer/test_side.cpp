// Overflows a header function's addition, called from this test object
// ("test") or from the library ("library"); the test build must report it.
#include <climits>
#include <cstdio>
#include <cstring>

#include "header_overflow.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  bool fromLibrary = std::strcmp(argv[1], "library") == 0;
  int sum = fromLibrary ? addThroughLibrary(INT_MAX, argc) : addInHeader(INT_MAX, argc);
  std::printf("%d\n", sum);
  return 0;
}
