#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan and runs
# each for a short fixed time (seconds as the first argument, default 30),
# starting from its seed corpus in fuzz/corpus/<target>/ when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
seconds=${1:-30}

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTOVAR_SANITIZE=ON -DKESTOVAR_FUZZ=ON -DKESTOVAR_TESTS=OFF -DKESTOVAR_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-O1" >/dev/null
targets=()
for source in fuzz/*.cpp; do targets+=("fuzz_$(basename "$source" .cpp)"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  work=$(mktemp -d)
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  echo "== $target for ${seconds}s"
  if ! "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    echo "$target found a fault"
    exit 1
  fi
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done
