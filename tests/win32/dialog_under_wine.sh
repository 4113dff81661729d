#!/usr/bin/env bash
# The Win32 settings dialog end to end under Wine, on an X server of the
# test's own: the probe stores known settings and opens the dialog from
# gossamire.dll's resources; the keyboard (xdotool) tabs to the shadow check
# box and clears it, tabs to the species mode list and picks the next entry,
# and presses Enter for OK; the probe then prints what the registry holds.
#   dialog_under_wine.sh <gossamire.dll> <dialog_probe.cpp> <work dir> <mingw g++>
set -uo pipefail
dll=$1 probe=$2 work=$3 compiler=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in wine Xvfb xdotool "$compiler"; do
  command -v "$tool" >/dev/null || fail "$tool not found (./scripts/deps installs it)"
done
[ -f "$dll" ] || fail "$dll was not built: run ./scripts/build --win32"

mkdir -p "$work"
work=$(cd "$work" && pwd)
"$compiler" -std=c++17 -O2 -Wall -Wextra -Werror -static-libgcc -static-libstdc++ \
    "$probe" -o "$work/dialog_probe.exe" || fail "the dialog probe did not compile"
cp "$dll" "$work/gossamire.dll" || fail "could not copy $dll"

xvfb_pid="" probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -f "$work/display"
}
trap cleanup EXIT

exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p0
(cd "$work" && timeout 300 wine dialog_probe.exe >"$work/dialog_probe.out" 2>&1) &
probe_pid=$!

window=""
for _ in $(seq 240); do
  window=$(xdotool search --onlyvisible --name '^3D Gossamire Settings$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$window" ] || { cat "$work/dialog_probe.out" >&2; fail "the dialog did not appear"; }
sleep 1
# The focus starts on OK; the tab stops follow: Cancel, Help, web, check box,
# the species mode list.
xdotool mousemove --window "$window" 5 5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --delay 150 Tab Tab Tab Tab space Tab Down Return
wait "$probe_pid"
status=$?
probe_pid=""
timeout 60 wineserver -w
cat "$work/dialog_probe.out"
[ $status -eq 0 ] || fail "the dialog probe exited with status $status"
for expected in DisplayDialog=1 MaxBFly=20 WantShadow=0 MixBFly=1; do
  grep -qx "$expected" <(tr -d '\r' <"$work/dialog_probe.out") || fail "expected $expected"
done
echo "the dialog saved the choices made with the keyboard"
