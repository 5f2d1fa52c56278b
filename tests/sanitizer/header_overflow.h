#pragma once

// An inline function of the code under test, kept out of line as larger
// ones are: every object that calls it holds a copy, and the linker keeps
// one of them for the whole program.
[[gnu::noinline]] inline int addInHeader(int a, int b) { return a + b; }

// Compiled as the code under test is.
int addThroughLibrary(int a, int b);
