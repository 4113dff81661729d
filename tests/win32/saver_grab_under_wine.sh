#!/usr/bin/env bash
# Gossamire.scr /s under Wine on an X server of the test's own, with the
# shipped species and the backdrop grabbed from the screen (BGType 0). A
# Windows program paints a quadrant pattern over the screen; the saver
# starts over it, grabs it and draws butterflies over the grab. Then the
# pattern's program ends: the saver's backdrop still shows the pattern,
# upright with true colours (so it is the grab, not the window beneath).
# A real move of the mouse ends the saver, with exit status 0.
# With a DPI (144, 192) the display is scaled: the saver must still cover the
# whole screen and grab the whole desktop, not a corner of either.
#   saver_grab_under_wine.sh <x86|x64> <work dir> <pattern_window.cpp> <species folder> [DPI]
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
pattern_source=$3 species=$4 dpi=${5:-}
dir="$2/saver-grab${dpi:+-$dpi}"
rm -rf "$dir" && mkdir -p "$dir"
saver_need_screen_tools

wine_compile "$pattern_source" "$dir/pattern_window.exe" -mwindows -lgdi32
wine_start_xvfb 800x600x24
if [ -n "$dpi" ]; then
  wine_set_dpi "$dpi"
  echo "a display scaled to $dpi DPI"
fi
# The picture folder must exist, or the saver shows the wallpaper instead of
# a grab; Wine's prefix has no C:\WINDOWS\Web\Wallpaper.
saver_settings "BFly Path" REG_SZ "$(saver_species_folder "$species")" \
               BGPath REG_SZ "$(wine_windows_path "$dir")\\" \
               BGType REG_DWORD 0 MaxBFly REG_DWORD 40

stop=$(wine_windows_path "$dir")\\stop
wine_run_background 120 "$dir/pattern_window.exe" "$stop"
pattern_pid=$WINE_PID
for _ in $(seq 60); do
  xdotool search --onlyvisible --name '^Quadrant pattern$' >/dev/null 2>&1 && break
  sleep 0.5
done
screenshot "$dir/pattern.png"
look_at_quadrants "$dir/pattern.png" 800 600 0 0
[ "$QUADRANTS_OK" = 1 ] || wine_fail "the pattern did not show: $QUADRANT_REPORT"

xdotool mousemove 400 300
wine_run_background 120 "$saver" /s
saver_pid=$WINE_PID
if ! wait_for_butterflies "$dir/over-pattern.png" 800 600 0 0 200 60 "$saver_pid"; then
  wine_fail "no butterflies over the grabbed pattern: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
fi
echo "butterflies over the pattern: $QUADRANT_REPORT other pixels $OTHER_PIXELS"

# The pattern's window goes; what shows now is the saver's own backdrop.
touch "$dir/stop"
wait_for_exit "$pattern_pid" 20 || wine_fail "the pattern window did not end"
if ! wait_for_butterflies "$dir/grab.png" 800 600 0 0 200 20 "$saver_pid"; then
  wine_fail "the backdrop is not the grabbed pattern: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
fi
echo "the grab, upright in true colours: $QUADRANT_REPORT other pixels $OTHER_PIXELS"

# A few pixels of jitter do not end it; a real move does.
xdotool mousemove 402 301
sleep 2
kill -0 "$saver_pid" 2>/dev/null || wine_fail "the saver ended on a 2-pixel jitter"
xdotool mousemove 500 400
wait_for_exit "$saver_pid" 30 || wine_fail "the saver did not end when the mouse moved"
[ "$EXIT_STATUS" = 0 ] || wine_fail "the saver exited with status $EXIT_STATUS"
wine_wait_server
echo "the saver ended on a move of the mouse"
