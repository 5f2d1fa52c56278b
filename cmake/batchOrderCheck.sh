#!/bin/sh
# Runs the syntax-only compile of a batch in the opposite order. The compiler
# writes no object then: an empty file takes its place, so that the build
# sees the step done and repeats it only when its inputs change.
if ! "$@"; then
  echo "This batch compiles only in its own order: a source takes a name, a using or a macro" \
       "from a batch mate, a batch mate's using or macro breaks it, or a source leaves a macro," \
       "a global using-directive or a #pragma pack behind for its batch mates (cmake/batchOrder.cmake)." >&2
  exit 1
fi
while [ $# -gt 1 ]; do
  if [ "$1" = -o ]; then
    : >"$2"
    exit 0
  fi
  shift
done
