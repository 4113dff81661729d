#!/usr/bin/env bash
# The Windows settings dialog end to end under Wine, on an X server of the
# test's own: the probe stores known settings and opens the dialog from
# gossamire.dll's resources; the keyboard (xdotool) tabs to the shadow check
# box and clears it, tabs to the species mode list and picks the next entry,
# and presses Enter for OK; the probe then prints what the registry holds.
#   dialog_under_wine.sh <x86|x64> <work dir> <dialog_probe.cpp>
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
probe=$3
dir="$2/dialog"
mkdir -p "$dir"
dll="$WIN_BIN/gossamire.dll"
command -v xdotool >/dev/null || wine_fail "xdotool not found (./scripts/deps installs it)"
[ -f "$dll" ] || wine_fail "$dll was not built: run ./scripts/build --win32"

wine_compile "$probe" "$dir/dialog_probe.exe"
cp "$dll" "$dir/gossamire.dll" || wine_fail "could not copy $dll"
wine_start_xvfb
wine_forget_settings
wine_run_background 300 "$dir/dialog_probe.exe" >"$dir/dialog_probe.out" 2>&1
probe_pid=$WINE_PID

window=""
for _ in $(seq 240); do
  window=$(xdotool search --onlyvisible --name '^3D Gossamire Settings$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$window" ] || { cat "$dir/dialog_probe.out" >&2; wine_fail "the dialog did not appear"; }
sleep 1
# The focus starts on OK; the tab stops follow: Cancel, Help, web, check box,
# the species mode list.
xdotool mousemove --window "$window" 5 5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --delay 150 Tab Tab Tab Tab space Tab Down Return
wait "$probe_pid"
status=$?
wine_wait_server
cat "$dir/dialog_probe.out"
[ $status -eq 0 ] || wine_fail "the dialog probe exited with status $status"
for expected in DisplayDialog=1 MaxBFly=20 WantShadow=0 MixBFly=1; do
  grep -qx "$expected" <(tr -d '\r' <"$dir/dialog_probe.out") || wine_fail "expected $expected"
done
echo "the dialog saved the choices made with the keyboard"
