#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The content tools write the content in an optimised build of their own,
# compiled as scripts/run.sh compiles its build so that the two share their
# compiled objects through ccache; under the sanitizers the tools would take
# many times as long to write the same content. It builds only the tools,
# so its configure leaves the tests and benchmarks out.
tools=build-tools
cmake -S . -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTOVAR_TESTS=OFF -DKESTOVAR_BENCH=OFF >/dev/null
cmake --build "$tools" -j "$(nproc)" --target content_tools

build=build-test
# The sanitized build is compiled by clang: it compiles the test sources
# with the same checks in about a third of GCC's time, and the suite runs a
# tenth faster. A build folder set up with another compiler is set up
# afresh, since CMake would otherwise drop every other setting given here.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Line tables (-g1) are all the sanitizers' stack traces need, and cost a
# fifth less to compile and link than full debugging information. The
# benchmarks measure the optimised build; here each of their cases runs once
# at its smallest size, to show that it still runs.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTOVAR_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1" \
      -DKESTOVAR_CONTENT_TOOLS_BUILD="$PWD/$tools" -DKESTOVAR_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
# A freed block stays unusable until 32 MB more have been freed (256 MB by
# default): use after free is still caught, and the many pictures the tests
# draw and drop no longer keep a quarter of a gigabyte of fresh pages moving
# through every process, which cost the suite a sixth of its time.
# The leak checker can misread the thread-local blocks of a library that
# was loaded and closed again, and crash at exit after a clean run (GCC 12's
# did, more often on a loaded machine): it does not record those blocks.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
