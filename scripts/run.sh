#!/usr/bin/env bash
# Builds everything (optimised) and runs the main program: the lobby in its
# window. Without a display it says so and plays a headless session
# instead: the framework's main loop, then a session of play against the
# game server through the networking library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/lobby" "$@"
fi

echo "No display: playing a headless session instead of opening the lobby."
"$build/bin/trelvin-demo"
echo
echo "A session of 1000 spins on machine 1001 at one coin against the game server:"
exec "$build/bin/reelclient" --machine 1001 --bet 1 --spins 1000 "$@"
