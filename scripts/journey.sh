#!/usr/bin/env bash
# Runs the player's journey test against the optimised build that
# scripts/run.sh makes: the lobby program of that build in its real window
# on a private X server, driven as a player drives it. The test's
# screenshots (among them the README's two) land in <build>/journey.
#
#   scripts/journey.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target journey_tests
KESTOVAR_JOURNEY_PROGRAM="$PWD/$build/bin/lobby" exec "$build/bin/journey_tests"
