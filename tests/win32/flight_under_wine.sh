#!/usr/bin/env bash
# Same seed, same flight: the flight probe built for Linux and for Windows
# (run under Wine) must print the same 10,000 random values and, after 60
# frames of 1/60 s, the same swarm within 1e-3 in every coordinate. How far
# the two agree every 60 frames after that, up to 600, is printed, not
# asserted: the Linux and
# Windows maths libraries may round sin, cos and the like differently, and
# flight amplifies such differences over time.
#   flight_under_wine.sh <x86|x64> <work dir> <Linux flight_probe> <species folder>
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
linux_probe=$3
species=$4
dir="$2/flight"
rm -rf "$dir"
mkdir -p "$dir/BFlyData"
probe="$WIN_TREE/probes/flight_probe.exe"
[ -f "$probe" ] || wine_fail "$probe was not built: run ./scripts/build --win32"
[ -x "$linux_probe" ] || wine_fail "$linux_probe was not built"
cp "$species"/*.bfly "$dir/BFlyData/" || wine_fail "no species in $species"
cp "$probe" "$dir/" || wine_fail "could not copy $probe"

(cd "$dir" && "$linux_probe" BFlyData/ >linux.out) || wine_fail "the Linux flight probe failed"
# Wine's OpenGL needs an X display for the probe's hidden window.
wine_start_xvfb 1024x768x24
wine_run 300 "$dir/flight_probe.exe" 'BFlyData\' >"$dir/windows.raw" ||
  wine_fail "the Windows flight probe failed under Wine"
wine_wait_server
tr -d '\r' <"$dir/windows.raw" >"$dir/windows.out"

section() {  # section FILE FIRST_LINE LAST_LINE_EXCLUSIVE
  awk -v a="$2" -v b="$3" '$0 == a { on = 1; next } $0 == b { on = 0 } on' "$1"
}
section "$dir/linux.out" random "frame 60" >"$dir/linux.random"
section "$dir/windows.out" random "frame 60" >"$dir/windows.random"
[ "$(wc -l <"$dir/linux.random")" -eq 10000 ] || wine_fail "the Linux probe printed no 10,000 random values"
cmp -s "$dir/linux.random" "$dir/windows.random" ||
  wine_fail "the random values differ: $(diff "$dir/linux.random" "$dir/windows.random" | head -n 3)"
echo "the first 10,000 random values are identical"

# compare FRAME: prints the count and the largest coordinate difference; fails
# when the butterflies or their states differ.
compare() {
  local next=$2
  paste -d' ' <(section "$dir/linux.out" "frame $1" "$next") \
              <(section "$dir/windows.out" "frame $1" "$next") |
    awk -v frame="$1" '
      NF != 10 || $1 != $6 { print "frame " frame ": the swarms differ in size or order"; bad = 1; exit }
      $2 != $7 { states++ }
      { for (i = 3; i <= 5; ++i) { d = $i - $(i + 5); if (d < 0) d = -d; if (d > max) max = d } n++ }
      END {
        if (bad) exit 1
        if (n == 0) { print "frame " frame ": no butterflies"; exit 1 }
        printf "frame %d: %d butterflies, %d in another state, largest difference %.3g\n", frame, n, states, max
        if (states) exit 2
        if (max > 1e-3) exit 3
      }'
}
compare 60 "frame 120" || wine_fail "after 60 frames the swarms do not agree within 1e-3"
for frame in $(seq 120 60 600); do
  compare "$frame" "frame $((frame + 60))" ||
    echo "after $frame frames the swarms have drifted apart (reported, not a failure)"
done
