#pragma once
// The cases of a test suite run one after another in one process (see
// testMain.cpp), except those of a suite marked here: each of its cases
// gets a process of its own, begun as a fresh one would begin. A suite is
// marked when its cases make something a process can make only once (the
// application object of a program that ends with its process, say).
// A parameterised suite is marked by its fixture's name.

namespace kestovarTests {
bool markCasesForOwnProcesses(char const* suite);
}

#define CASES_IN_OWN_PROCESSES(suite)                     \
  [[maybe_unused]] static bool const ownProcesses##suite = \
      kestovarTests::markCasesForOwnProcesses(#suite)
