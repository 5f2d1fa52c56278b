#!/usr/bin/env bash
# Builds everything (optimised) and runs the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/trelvin-demo" "$@"
