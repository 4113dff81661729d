#!/usr/bin/env bash
# Gossamire.scr /s under Wine with a stand-in module that records each call:
# SetEngineInfo with the screen's size and the saver's window first;
# SetupStuff until it returns true (the third call), then per frame
# UpdateStuff and DrawStuff in a double-buffered context with depth, the
# steps being the real time between frames and at least 1/60 s (the frame
# cap); the module's quit request after 90 frames ends the program with
# status 0, and EndStuff, with the context still current, is the last call.
#   saver_frames_under_wine.sh <x86|x64> <work dir>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
dir="$2/saver-frames"
rm -rf "$dir" && mkdir -p "$dir"
for file in "$WIN_BIN/Gossamire.scr" "$WIN_BIN/recording/gossamire.dll"; do
  [ -f "$file" ] || wine_fail "$file was not built: run ./scripts/build --win32"
  cp "$file" "$dir/" || wine_fail "cannot copy $file"
done
wine_start_xvfb 800x600x24
GOSSAMIRE_RECORD=$(wine_windows_path "$dir")\\calls.txt
export GOSSAMIRE_RECORD
wine_run 120 "$dir/Gossamire.scr" /s
status=$?
wine_wait_server
calls="$dir/calls.txt"
[ -f "$calls" ] || wine_fail "the module recorded no call"
tr -d '\r' <"$calls" >"$dir/calls.log"
calls="$dir/calls.log"
[ $status -eq 0 ] || { cat "$calls"; wine_fail "the saver exited with status $status"; }

report=$(awk '
  NR == 1 && $0 != "SetEngineInfo 800 600 window" { print "first call: " $0; bad = 1 }
  $1 == "SetupStuff" { setups++; if (updates) { print "SetupStuff after frames began"; bad = 1 } }
  $1 == "UpdateStuff" {
    if (setups != 3) { print "a frame before set-up completed"; bad = 1 }
    if (pending) { print "two UpdateStuff calls without a DrawStuff"; bad = 1 }
    pending = 1; updates++; step = $2 + 0; sum += step
    if (updates > 1 && (min == "" || step < min)) min = step
    if (step > max) max = step
  }
  $1 == "DrawStuff" {
    if (!pending) { print "DrawStuff without UpdateStuff"; bad = 1 }
    pending = 0; draws++
    if (NF < 3 || $3 !~ /^depth=[1-9]/ ) { print "no depth buffer: " $0; bad = 1 }
    if (draws == 1) first = $2 + 0
    last = $2 + 0
    if (draws > 1) drawn += laststep
  }
  $1 == "UpdateStuff" && draws >= 1 { laststep = $2 + 0 }
  /without a double-buffered context/ { print; bad = 1 }
  { lastline = $0 }
  END {
    if (lastline != "EndStuff context") { print "last call: " lastline; bad = 1 }
    if (draws != 90) { print "frames drawn: " draws; bad = 1 }
    elapsed = last - first
    # Steps 2..90 span the time from the first to the last DrawStuff.
    if (elapsed <= 0 || drawn < 0.95 * elapsed || drawn > 1.05 * elapsed) {
      printf "steps add up to %.3f s, the frames took %.3f s\n", drawn, elapsed; bad = 1
    }
    if (min < 1 / 60 - 0.0005) { printf "a step of %.4f s: faster than 60 frames a second\n", min; bad = 1 }
    printf "frames %d, steps %.4f to %.4f s, %.3f s of steps over %.3f s of frames\n", draws, min, max, drawn, elapsed
    exit bad
  }' "$calls")
ok=$?
echo "$report"
[ $ok -eq 0 ] || { head -n 8 "$calls"; tail -n 4 "$calls"; wine_fail "the calls broke the host's contract"; }
