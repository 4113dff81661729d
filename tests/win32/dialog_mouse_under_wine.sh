#!/usr/bin/env bash
# The Windows settings dialog's scroll bars and species list under Wine, on an
# X server of the test's own, worked as a person would with the mouse and the
# keyboard (xdotool); the probe reports where the scroll bars are and, once
# the dialog has closed, what the registry holds.
#   dialog_mouse_under_wine.sh <x86|x64> <work dir> <dialog_probe.cpp> <species folder>
#
# Stored before each run: MaxBFly 20, BFlySize 50, FlySpeed 75, WantShadow 1,
# MixBFly 0, BGType 1, a "Selected BFly" that is not in the data folder.
# First run, closed with OK:
#   number bar:  two clicks on the right arrow (+1 each), one click in the
#                trough right of the thumb (+10)                 -> MaxBFly 32
#   size bar:    the thumb dragged to a quarter of its track     -> BFlySize ~25
#   speed bar:   Home (to 10), Page Down (+10) and Right (+1)   -> FlySpeed 21
#                (no key can reach a scroll bar of this dialog, which are
#                no tab stops: the probe gives this one the focus)
#   lists:       "One Specific Butterfly", then the second species
# Second run: the bars, the check box and the lists changed, then Cancel: the
# registry keeps every stored value.
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
probe=$3
species=$4
dir="$2/dialog-mouse"
rm -rf "$dir"
mkdir -p "$dir/BFlyData"
dll="$WIN_BIN/gossamire.dll"
command -v xdotool >/dev/null || wine_fail "xdotool not found (./scripts/deps installs it)"
[ -f "$dll" ] || wine_fail "$dll was not built: run ./scripts/build --win32"
# Two small species are enough for a list with a second entry.
small=$(ls -S "$species"/*.bfly 2>/dev/null | tail -n 2)
[ "$(wc -l <<<"$small")" -eq 2 ] || wine_fail "fewer than two species in $species"
cp $small "$dir/BFlyData/" || wine_fail "could not copy the species"

wine_compile "$probe" "$dir/dialog_probe.exe" -lgdi32
cp "$dll" "$dir/gossamire.dll" || wine_fail "could not copy $dll"
wine_start_xvfb
# Values another test stored would change which controls are in the tab order.
wine_forget_settings

# Starts the probe and waits for its report of the scroll bars; sets the
# bar_* arrays (left top right bottom arrow thumb_left thumb_right by id).
declare -A bar
open_dialog() {
  local out=$1
  wine_run_background 300 "$dir/dialog_probe.exe" 'BFlyData\' >"$out" 2>&1
  probe_pid=$WINE_PID
  for _ in $(seq 240); do
    [ "$(grep -c '^bar ' "$out")" -eq 3 ] && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.5
  done
  [ "$(grep -c '^bar ' "$out")" -eq 3 ] || { cat "$out" >&2; wine_fail "the dialog did not report its scroll bars"; }
  while read -r _ id rest; do bar[$id]=$rest; done < <(tr -d '\r' <"$out" | grep '^bar ')
  window=$(xdotool search --onlyvisible --name '^3D Gossamire Settings$' 2>/dev/null | head -n1)
  [ -n "$window" ] || wine_fail "the dialog's window is not on the screen"
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.5
}

# click_bar ID WHERE: WHERE is right-arrow, page-right or thumb.
click_bar() {
  local left top right bottom arrow thumb_left thumb_right x y
  read -r left top right bottom arrow thumb_left thumb_right <<<"${bar[$1]}"
  y=$(((top + bottom) / 2))
  case "$2" in
    right-arrow) x=$((right - arrow / 2)) ;;
    page-right) x=$((left + (thumb_right + right - left - arrow) / 2)) ;;
    thumb) x=$((left + (thumb_left + thumb_right) / 2)) ;;
  esac
  xdotool mousemove "$x" "$y" sleep 0.2 click 1 sleep 0.4
}

# drag_thumb ID FRACTION_PERCENT: drags the thumb's centre to that point of
# the track between the arrows.
drag_thumb() {
  local left top right bottom arrow thumb_left thumb_right y from to track
  read -r left top right bottom arrow thumb_left thumb_right <<<"${bar[$1]}"
  y=$(((top + bottom) / 2))
  from=$((left + (thumb_left + thumb_right) / 2))
  track=$((right - left - 2 * arrow - (thumb_right - thumb_left)))
  to=$((left + arrow + (thumb_right - thumb_left) / 2 + track * $2 / 100))
  xdotool mousemove "$from" "$y" sleep 0.2 mousedown 1 sleep 0.2 \
      mousemove "$(((from + to) / 2))" "$y" sleep 0.2 mousemove "$to" "$y" sleep 0.3 \
      mouseup 1 sleep 0.4
}

finish() {
  local out=$1
  wait "$probe_pid"
  local status=$?
  wine_wait_server
  tr -d '\r' <"$out" >"$out.txt"
  cat "$out.txt"
  [ $status -eq 0 ] || wine_fail "the dialog probe exited with status $status"
}

expect() {
  grep -qx "$1" "$2" || wine_fail "expected $1"
}

# --- First run: OK.
open_dialog "$dir/ok.out"
# The probe has given the focus to the speed bar.
xdotool key --delay 150 Home Next Right
click_bar 1005 right-arrow
click_bar 1005 right-arrow
click_bar 1005 page-right
drag_thumb 1006 25
# The keyboard to the lists: a click on a scroll bar leaves the focus where
# it was, and Tab from the speed bar, the last control, comes round to OK;
# then Cancel, Help, web, check box, the species mode list, the species list.
xdotool key --delay 150 Tab Tab Tab Tab Tab Tab Down Tab Down
sleep 0.3
xdotool key Return
finish "$dir/ok.out"
second=$(awk '$1 == "species" && $2 == 1 { print $3 }' "$dir/ok.out.txt")
[ -n "$second" ] || wine_fail "the probe listed no second species"
expect DisplayDialog=1 "$dir/ok.out.txt"
expect MaxBFly=32 "$dir/ok.out.txt"
expect FlySpeed=21 "$dir/ok.out.txt"
expect WantShadow=1 "$dir/ok.out.txt"
expect MixBFly=1 "$dir/ok.out.txt"
expect BGType=1 "$dir/ok.out.txt"
expect "Selected BFly=$second" "$dir/ok.out.txt"
size=$(sed -n 's/^BFlySize=//p' "$dir/ok.out.txt")
[ -n "$size" ] && [ "$size" -ge 20 ] && [ "$size" -le 30 ] ||
  wine_fail "BFlySize is '$size' after dragging its thumb to a quarter of the track (20 to 30 expected)"
echo "OK stored what the mouse and the keys chose"

# --- Second run: every kind of control changed, then Cancel.
open_dialog "$dir/cancel.out"
xdotool key --delay 150 End
click_bar 1005 page-right
drag_thumb 1006 90
xdotool key --delay 150 Tab Tab Tab Tab Tab space Tab Down Tab Down
sleep 0.3
xdotool key Escape
finish "$dir/cancel.out"
for expected in DisplayDialog=1 MaxBFly=20 BFlySize=50 FlySpeed=75 WantShadow=1 MixBFly=0 \
    BGType=1 "Selected BFly=not-in-the-folder.bfly"; do
  expect "$expected" "$dir/cancel.out.txt"
done
echo "Cancel stored nothing"
