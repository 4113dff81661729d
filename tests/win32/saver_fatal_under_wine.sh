#!/usr/bin/env bash
# Gossamire.scr /s under Wine with an empty butterfly folder: the module's
# fatal message box ("Error!") must show, visible over the saver, and stay
# until it is closed with Enter; then the program must end by itself with
# status 0. (A second box that the first one's quit request closes at once,
# as Windows does, is not waited for.)
#   saver_fatal_under_wine.sh <x86|x64> <work dir>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
dir="$2/saver-fatal"
rm -rf "$dir" && mkdir -p "$dir/no-species"
command -v xdotool >/dev/null || wine_fail "xdotool not found (./scripts/deps installs it)"
wine_start_xvfb 800x600x24
saver_settings "BFly Path" REG_SZ "$(wine_windows_path "$dir/no-species")\\" \
               BGPath REG_SZ "$(wine_windows_path "$dir")\\" BGType REG_DWORD 2

wine_run_background 120 "$saver" /s
saver_pid=$WINE_PID
boxes=0
deadline=$((SECONDS + 90))
while kill -0 "$saver_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  box=$(xdotool search --onlyvisible --name '^Error!$' 2>/dev/null | head -n1)
  if [ -n "$box" ]; then
    # Visible: what the screen shows where the box is, is the box, not the
    # topmost saver over it. A box that went meanwhile is not looked at.
    geometry=$(timeout 5 xwininfo -id "$box" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
      /Absolute upper-left Y/ {y = $NF} /^ *Width/ {w = $NF} /^ *Height/ {h = $NF}
      END {if (w) print w "x" h "+" x "+" y}')
    [ -n "$geometry" ] || continue
    timeout 10 import -window root -crop "$geometry" +repage "$dir/screen.png" 2>/dev/null &&
      timeout 10 import -window "$box" "$dir/box.png" 2>/dev/null || continue
    differing=$(compare -metric AE "$dir/screen.png" "$dir/box.png" null: 2>&1)
    echo "the box at $geometry; pixels of the screen there that differ from it: $differing"
    [ "${differing%%.*}" -lt 100 ] 2>/dev/null || wine_fail "the box is hidden on the screen"
    boxes=$((boxes + 1))
    # The first box waits for the user: still there a few seconds on.
    if [ $boxes -eq 1 ]; then
      sleep 3
      xdotool search --onlyvisible --name '^Error!$' 2>/dev/null | grep -qx "$box" ||
        wine_fail "the box closed by itself"
    fi
    echo "an \"Error!\" box shows and stays; closing it with Enter"
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    sleep 2
  fi
  sleep 0.5
done
wait_for_exit "$saver_pid" 30 || wine_fail "the saver did not end after its fatal error"
[ $boxes -ge 1 ] || wine_fail "no \"Error!\" box showed"
[ "$EXIT_STATUS" = 0 ] || wine_fail "the saver exited with status $EXIT_STATUS"
wine_wait_server
echo "the saver ended cleanly after its fatal error"
