#!/usr/bin/env bash
# Gossamire.scr /s under Wine with a picture folder as the backdrop (BGType
# 2): for each of .jpg, .gif and .bmp, a folder holding only a quadrant
# pattern in that format. The screen must show the pattern upright with true
# colours and butterflies over it. Each run is ended another way: a key, a
# mouse button, a move of the mouse; each time the saver exits with status 0.
#   saver_pictures_under_wine.sh <x86|x64> <work dir> <species folder>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
species=$3
dir="$2/saver-pictures"
rm -rf "$dir" && mkdir -p "$dir"
saver="$WIN_BIN/Gossamire.scr"
[ -f "$saver" ] || wine_fail "$saver was not built: run ./scripts/build --win32"
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || wine_fail "$tool not found (./scripts/deps installs it)"
done

convert -size 128x128 xc:red xc:lime +append \( -size 128x128 xc:blue xc:yellow +append \) \
    -append +repage "$dir/quadrants.png" || wine_fail "cannot make the pattern"
wine_start_xvfb 800x600x24
species_folder=$(saver_species_folder "$species")

for format in jpg gif bmp; do
  folder="$dir/$format"
  mkdir -p "$folder"
  case $format in
    jpg) convert "$dir/quadrants.png" -quality 95 "$folder/quadrants.jpg" ;;
    gif) convert "$dir/quadrants.png" "$folder/quadrants.gif" ;;
    bmp) convert "$dir/quadrants.png" -type TrueColor "BMP3:$folder/quadrants.bmp" ;;
  esac || wine_fail "cannot write the .$format pattern"
  saver_settings "BFly Path" REG_SZ "$species_folder" \
                 BGPath REG_SZ "$(wine_windows_path "$folder")\\" \
                 BGType REG_DWORD 2 MaxBFly REG_DWORD 40
  xdotool mousemove 400 300
  wine_run_background 120 "$saver" /s
  saver_pid=$WINE_PID
  if ! wait_for_butterflies "$dir/$format.png" 800 600 0 0 200 60 "$saver_pid"; then
    wine_fail ".$format: no butterflies over the upright pattern: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
  fi
  echo ".$format: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
  case $format in
    jpg)
      how="a key"
      window=$(saver_window)
      [ -n "$window" ] && timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
      xdotool key space
      ;;
    gif)
      how="a mouse button"
      xdotool click 1
      ;;
    bmp)
      how="a move of the mouse"
      xdotool mousemove 600 450
      ;;
  esac
  wait_for_exit "$saver_pid" 30 || wine_fail ".$format: the saver did not end on $how"
  [ "$EXIT_STATUS" = 0 ] || wine_fail ".$format: the saver exited with status $EXIT_STATUS"
  wine_wait_server
  echo ".$format: the saver ended on $how"
done
