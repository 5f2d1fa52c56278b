#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan and runs
# each for a short fixed time (seconds as the first argument, default 30),
# starting from its seed corpus in fuzz/corpus/<target>/ when there is one;
# as many targets run at a time as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds=${1:-30}

build=build-fuzz
# Line tables only, as in the test build: enough for the reports.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTOVAR_SANITIZE=ON -DKESTOVAR_FUZZ=ON -DKESTOVAR_TESTS=OFF -DKESTOVAR_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1" >/dev/null
targets=()
for source in fuzz/*.cpp; do targets+=("fuzz_$(basename "$source" .cpp)"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target: its last line when it ends clean, its last 40 lines and a
# failure when it finds a fault. Each report is printed whole.
run_target() {
  local target=$1 name=${1#fuzz_} work seeds=()
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  if ! "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    printf '== %s for %ss\n%s\n%s found a fault\n' "$target" "$seconds" "$(tail -n 40 "$work.log")" "$target"
    rm -rf "$work" "$work.log"
    return 1
  fi
  printf '== %s for %ss: %s\n' "$target" "$seconds" "$(tail -n 1 "$work.log")"
  rm -rf "$work" "$work.log"
}
export -f run_target
export build seconds

# As many targets at a time as there are cores, each on one of them.
if ! printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target "$1"' _ {}; then
  echo "a fuzz target found a fault (its report is above)"
  exit 1
fi
