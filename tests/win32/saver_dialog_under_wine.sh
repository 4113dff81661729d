#!/usr/bin/env bash
# Gossamire.scr with "/c", "-C" and no argument under Wine: each time the
# module's settings dialog ("3D Gossamire Settings") shows, modal, and when
# it is closed with Escape the program ends with status 0.
#   saver_dialog_under_wine.sh <x86|x64> <work dir>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
command -v xdotool >/dev/null || wine_fail "xdotool not found (./scripts/deps installs it)"
wine_start_xvfb 800x600x24
saver_settings MaxBFly REG_DWORD 20

for arguments in "/c" "-C" ""; do
  label=${arguments:-no argument}
  if [ -n "$arguments" ]; then
    wine_run_background 120 "$saver" "$arguments"
  else
    wine_run_background 120 "$saver"
  fi
  saver_pid=$WINE_PID
  window=""
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name '^3D Gossamire Settings$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.5
  done
  [ -n "$window" ] || wine_fail "$label: the settings dialog did not show"
  sleep 1
  kill -0 "$saver_pid" 2>/dev/null || wine_fail "$label: the program did not wait for the dialog"
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key Escape
  wait_for_exit "$saver_pid" 30 || wine_fail "$label: the program did not end with the dialog"
  [ "$EXIT_STATUS" = 0 ] || wine_fail "$label: the program exited with status $EXIT_STATUS"
  wine_wait_server
  echo "$label: the settings dialog showed and the program ended with it"
done
