#!/usr/bin/env bash
# Gossamire.scr /p HWND under Wine: a Windows program makes a magenta parent
# window at (100, 100), 320 x 240, and starts the saver for it; the saver
# must make a child window filling the parent, draw into it (a .bmp quadrant
# pattern as the backdrop, upright with true colours, and butterflies), and
# end, with status 0, when the parent window is destroyed.
#
# Wine renders OpenGL in a child window of another process's window into an
# X window of its own, off the screen, and does not copy it into the parent
# on the screen; so the drawing is read from that X window (the one 320 x 240
# window besides the parent's).
#   saver_preview_under_wine.sh <x86|x64> <work dir> <preview_parent.cpp> <species folder>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
parent_source=$3 species=$4
dir="$2/saver-preview"
rm -rf "$dir" && mkdir -p "$dir/pictures"
for tool in import convert; do
  command -v "$tool" >/dev/null || wine_fail "$tool not found (./scripts/deps installs it)"
done

wine_compile "$parent_source" "$dir/preview_parent.exe" -lgdi32
convert -size 128x128 xc:red xc:lime +append \( -size 128x128 xc:blue xc:yellow +append \) \
    -append +repage -type TrueColor "BMP3:$dir/pictures/quadrants.bmp" ||
  wine_fail "cannot make the pattern"
wine_start_xvfb 800x600x24
saver_settings "BFly Path" REG_SZ "$(saver_species_folder "$species")" \
               BGPath REG_SZ "$(wine_windows_path "$dir/pictures")\\" \
               BGType REG_DWORD 2 MaxBFly REG_DWORD 40

wine_run_background 180 "$dir/preview_parent.exe" "$(wine_windows_path "$saver")" \
    "$(wine_windows_path "$dir")" >"$dir/parent.out" 2>&1
parent_pid=$WINE_PID
for _ in $(seq 120); do
  [ -f "$dir/ready" ] && break
  kill -0 "$parent_pid" 2>/dev/null || break
  sleep 0.5
done
[ -f "$dir/ready" ] || { cat "$dir/parent.out" >&2; wine_fail "the saver's preview window did not appear"; }

drawing=""
for _ in $(seq 120); do
  drawing=$(xwininfo -root -tree | grep ' 320x240+' | grep -v '"Preview parent"' |
            awk '{print $1}' | head -n1)
  [ -n "$drawing" ] && break
  sleep 0.5
done
[ -n "$drawing" ] || wine_fail "no X window holds the preview's drawing"
screenshot() {
  import -window "$drawing" "$1" 2>/dev/null || wine_fail "no picture of the preview's window"
}
if ! wait_for_butterflies "$dir/preview.png" 320 240 0 0 100 60 "$parent_pid"; then
  cat "$dir/parent.out" >&2
  wine_fail "the preview does not show butterflies over the backdrop: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
fi
echo "the preview draws butterflies over the backdrop: $QUADRANT_REPORT other pixels $OTHER_PIXELS"

touch "$dir/release"
wait_for_exit "$parent_pid" 60 || wine_fail "the parent program did not end"
tr -d '\r' <"$dir/parent.out"
[ "$EXIT_STATUS" = 0 ] || wine_fail "the saver did not end cleanly with its parent window"
wine_wait_server
