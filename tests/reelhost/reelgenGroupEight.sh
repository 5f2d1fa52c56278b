#!/bin/bash
# `reelgen --group8` on a copy of the generated group 8 files: with every
# member recorded it writes them back byte for byte; a member whose rows are
# gone gets them again, in their place, from full runs at its recorded
# filler stops; a member not recorded at all (as after taking the other
# side of a merge) and a member named are designed again as the design gives
# them; member lists it cannot use are refused without touching the files.
# 8009 is the member used: its design runs take seconds.
set -eu
reelgen=$1
machines=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/group8"

reset() {
  cp "$machines/returns.txt" "$work/returns.txt"
  cp "$machines/group8/groupEightData.cpp" "$work/group8/groupEightData.cpp"
}
same() {
  cmp "$machines/returns.txt" "$work/returns.txt"
  cmp "$machines/group8/groupEightData.cpp" "$work/group8/groupEightData.cpp"
}

reset
"$reelgen" --group8 "$work" > /dev/null
same

grep -v '^ 8009 ' "$machines/returns.txt" > "$work/returns.txt"
"$reelgen" --group8 "$work" > /dev/null
same

grep -v '^// filler stops of 8009' "$machines/group8/groupEightData.cpp" > "$work/group8/groupEightData.cpp"
"$reelgen" --group8 "$work" > /dev/null
same

reset
"$reelgen" --group8 --members 8009 "$work" > /dev/null
same

for members in 8099 80x9 8009, "" ,8009; do
  if "$reelgen" --group8 --members "$members" "$work" > /dev/null 2>&1; then
    echo "reelgen took --members '$members'"
    exit 1
  fi
  same
done
echo "group 8 regenerates as recorded"
