# Shared by the tests that run Gossamire.scr under Wine; source it after
# wine.sh and wine_init. The screen shows a quadrant pattern (red top left,
# green top right, blue bottom left, yellow bottom right) as the backdrop;
# these functions set the saver up, look at screenshots and end it.

SAVER_KEY='HKCU\Software\Marrowfen\Gossamire'
saver="$WIN_BIN/Gossamire.scr"
[ -f "$saver" ] || wine_fail "$saver was not built: run ./scripts/build --win32"
QUADRANT_COLOURS=("#FF0000" "#00FF00" "#0000FF" "#FFFF00")
QUADRANT_NAMES=("red top left" "green top right" "blue bottom left" "yellow bottom right")

# Replaces the saver's settings with the given values: saver_settings
# NAME TYPE DATA [NAME TYPE DATA...] (TYPE REG_SZ or REG_DWORD).
saver_settings() {
  wine_forget_settings
  while [ $# -ge 3 ]; do
    "$WINE_LOADER" reg add "$SAVER_KEY" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 ||
      wine_fail "cannot store the setting $1"
    shift 3
  done
}

# The shipped species' folder, in Windows form with its closing backslash.
saver_species_folder() {
  local folder
  folder=$(wine_windows_path "$1")
  [ -n "$folder" ] || wine_fail "no Windows path for $1"
  echo "$folder\\"
}

screenshot() {
  import -window root "$1" 2>/dev/null || wine_fail "no screenshot of $DISPLAY"
}

# The fraction (0 to 1) of pixels of FILE's area WxH+X+Y within 25% of COLOUR.
colour_fraction() {
  local file=$1 geometry=$2 colour=$3
  convert "$file" -crop "$geometry" +repage -fuzz 25% \
      -fill black -opaque white -fill white -opaque "$colour" -fill black +opaque white \
      -format '%[fx:mean]' info:
}

# Looks at the quadrants of the area WxH+X+Y of FILE, inside a margin of 10
# pixels: each must be mostly its own colour (so the picture is upright and
# its colours true). Sets QUADRANTS_OK (1 or 0), OTHER_PIXELS (pixels of
# another colour: butterflies and shadows) and QUADRANT_REPORT.
look_at_quadrants() {
  local file=$1 width=$2 height=$3 left=$4 top=$5
  local qw=$((width / 2 - 20)) qh=$((height / 2 - 20)) i fraction
  local xs=($((left + 10)) $((left + width / 2 + 10)) $((left + 10)) $((left + width / 2 + 10)))
  local ys=($((top + 10)) $((top + 10)) $((top + height / 2 + 10)) $((top + height / 2 + 10)))
  QUADRANTS_OK=1 OTHER_PIXELS=0 QUADRANT_REPORT=""
  for i in 0 1 2 3; do
    fraction=$(colour_fraction "$file" "${qw}x${qh}+${xs[$i]}+${ys[$i]}" "${QUADRANT_COLOURS[$i]}")
    [ -n "$fraction" ] || wine_fail "ImageMagick could not read $file"
    QUADRANT_REPORT+="${QUADRANT_NAMES[$i]}: $fraction; "
    awk -v f="$fraction" 'BEGIN { exit !(f >= 0.6) }' || QUADRANTS_OK=0
    OTHER_PIXELS=$(awk -v f="$fraction" -v n="$OTHER_PIXELS" -v a=$((qw * qh)) \
                   'BEGIN { printf "%d", n + (1 - f) * a }')
  done
}

# Takes screenshots until the area shows the quadrants upright with at least
# MIN other pixels over them, for at most SECONDS; the last one is FILE.
# wait_for_butterflies FILE WIDTH HEIGHT LEFT TOP MIN SECONDS [PID]
# With PID, gives up as soon as that process has ended.
wait_for_butterflies() {
  local file=$1 width=$2 height=$3 left=$4 top=$5 minimum=$6 seconds=$7 pid=${8:-}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    sleep 2
    screenshot "$file"
    look_at_quadrants "$file" "$width" "$height" "$left" "$top"
    if [ "$QUADRANTS_OK" = 1 ] && [ "$OTHER_PIXELS" -ge "$minimum" ]; then return 0; fi
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then return 1; fi
  done
  return 1
}

# Waits at most SECONDS for the process PID to end; its status in EXIT_STATUS
# (empty when it did not end).
wait_for_exit() {
  local pid=$1 seconds=$2
  local deadline=$((SECONDS + seconds))
  EXIT_STATUS=""
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_STATUS=$?
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# The saver's visible full-screen window, once it is there.
saver_window() {
  xdotool search --onlyvisible --name '^Gossamire$' 2>/dev/null | head -n1
}

# For the tests that drive the screen with the mouse and keys and read it back.
saver_need_screen_tools() {
  local tool
  for tool in xdotool import convert; do
    command -v "$tool" >/dev/null || wine_fail "$tool not found (./scripts/deps installs it)"
  done
}
