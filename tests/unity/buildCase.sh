#!/bin/sh
# Builds a case's batch, which must compile in its own order, then the
# compile of the batch in the opposite order, and compares the outcome with
# the expected one: accepted or refused.
cmake=$1 build=$2 case=$3 expected=$4
"$cmake" --build "$build" --target "$case" || { echo "the batch does not compile in its own order"; exit 1; }
log=$build/$case.log
if "$cmake" --build "$build" --target "${case}_batch_order" >"$log" 2>&1; then
  outcome=accepted
elif grep -q "compiles only in its own order" "$log"; then
  outcome=refused
else
  outcome="not checked"
fi
cat "$log"
echo "$case: expected $expected, got $outcome"
[ "$outcome" = "$expected" ]
