#!/usr/bin/env bash
# Gossamire.scr /s under Wine with a picture folder as the backdrop (BGType
# 2): for each of .jpg, .gif and .bmp, a folder holding only a quadrant
# pattern in that format. The screen must show the pattern upright with true
# colours and butterflies over it. Each run is ended another way: a key, a
# mouse button, a move of the mouse, another program's window taking over
# (the .bmp once more); each time the saver exits with status 0.
#   saver_pictures_under_wine.sh <x86|x64> <work dir> <species folder> <pattern_window.cpp>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
species=$3 other_program=$4
dir="$2/saver-pictures"
rm -rf "$dir" && mkdir -p "$dir"
saver_need_screen_tools

convert -size 128x128 xc:red xc:lime +append \( -size 128x128 xc:blue xc:yellow +append \) \
    -append +repage "$dir/quadrants.png" || wine_fail "cannot make the pattern"
wine_compile "$other_program" "$dir/other_program.exe" -mwindows -lgdi32
wine_start_xvfb 800x600x24
species_folder=$(saver_species_folder "$species")

for run in jpg gif bmp activation; do
  format=${run/activation/bmp}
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
  if ! wait_for_butterflies "$dir/$run.png" 800 600 0 0 200 60 "$saver_pid"; then
    wine_fail ".$format: no butterflies over the upright pattern: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
  fi
  echo ".$format: $QUADRANT_REPORT other pixels $OTHER_PIXELS"
  case $run in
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
    activation)
      how="another program's window"
      rm -f "$dir/stop"
      wine_run_background 60 "$dir/other_program.exe" "$(wine_windows_path "$dir")\\stop"
      ;;
  esac
  wait_for_exit "$saver_pid" 30 || wine_fail ".$format: the saver did not end on $how"
  [ "$EXIT_STATUS" = 0 ] || wine_fail ".$format: the saver exited with status $EXIT_STATUS"
  touch "$dir/stop"
  wine_wait_server
  echo ".$format: the saver ended on $how"
done
