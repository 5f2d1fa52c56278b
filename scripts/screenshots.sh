#!/usr/bin/env bash
# Copies the journey test's two screenshots, the machine lobby and a machine
# after a win, from a build tree into docs/ for the README. The test writes
# them into the build tree on every run; only this command, run by hand
# after looking at them, changes the repository's copies.
#
#   scripts/screenshots.sh [BUILD-DIR]    (default: build-test, where scripts/test.sh runs the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
pictures=(machine-lobby.png machine-win.png)
for picture in "${pictures[@]}"; do
  if [ ! -f "$build/journey/$picture" ]; then
    echo "no $build/journey/$picture: run the journey test first (ctest --test-dir $build -R Journey)" >&2
    exit 1
  fi
done
mkdir -p docs
for picture in "${pictures[@]}"; do
  cp "$build/journey/$picture" "docs/$picture"
  echo "docs/$picture"
done
