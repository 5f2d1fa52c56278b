#!/usr/bin/env bash
# Builds everything (optimised) and runs the main program. Until the lobby
# exists, that is a headless demonstration: the framework's main loop, then a
# session of play against the game server through the networking library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

"$build/bin/trelvin-demo"
echo
echo "A session of 1000 spins on machine 1001 at one coin against the game server:"
exec "$build/bin/reelclient" --machine 1001 --bet 1 --spins 1000 "$@"
