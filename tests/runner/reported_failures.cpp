// Cases that fail on purpose, for the check that the test executables'
// main reports them: a failure and a leak in processes of their own, and a
// failure among cases that share the executable's process.
#include <gtest/gtest.h>

#include "ownProcesses.h"

// Defines __has_feature for a compiler without it: GCC says it builds with
// the address sanitizer by __SANITIZE_ADDRESS__, clang by
// __has_feature(address_sanitizer).
#include <sanitizer/common_interface_defs.h>

CASES_IN_OWN_PROCESSES(OwnProcess);

TEST(OwnProcess, Fails) { FAIL() << "a failure in a process of its own"; }
TEST(OwnProcess, Passes) {}
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
TEST(OwnProcess, Leaks) {
  int* lost = new int[4];
  lost[0] = 1;
}
#endif
TEST(Shared, Passes) {}
TEST(Shared, Fails) { FAIL() << "a failure in the shared process"; }
