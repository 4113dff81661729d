#!/usr/bin/env bash
# Runs the installed display mode under MATE's screensaver, headless: Xvfb, a
# private session bus and settings of the test's own, and the install tree
# laid over /usr in a private mount namespace (MATE runs display modes only
# from its fixed folders such as /usr/libexec/xscreensaver). Checks that
# mate-screensaver-preferences lists Gossamire and previews it, and that the
# daemon, set to Gossamire and activated, shows butterflies full screen over
# the wallpaper (no XScreenSaver daemon runs, so the grab must give way) and
# that deactivation ends the saver through EndStuff (its closing summary).
#
#   mate_run.sh BUILD CHECKER [SCREENSHOT_PREFIX]
#
# With SCREENSHOT_PREFIX the preferences and the saver's screenshots are
# kept as PREFIX-preferences.png and PREFIX-saver.png.
set -euo pipefail
. "$(dirname "$0")/../support/xvfb.sh"
build=$1 checker=$2 keep=${3:-}
top=e07010 bottom=10a060
for program in mate-screensaver mate-screensaver-preferences mate-screensaver-command \
               Xvfb dbus-daemon unshare convert import; do
  command -v "$program" >/dev/null || { echo "$program is not installed"; exit 77; }
done

if [ -z "${GOSSAMIRE_MATE_NAMESPACE:-}" ]; then
  # Mounts made from here on are this test's alone; without root the user
  # namespace gives the right to make them.
  own=(-m)
  [ "$(id -u)" -eq 0 ] || own=(-r -m)
  exec env GOSSAMIRE_MATE_NAMESPACE=1 unshare "${own[@]}" --propagation private "$0" "$@"
fi

work=$(mktemp -d /tmp/gossamire-mate-XXXXXX)
chmod 755 "$work"
xvfb_pid="" bus_pid="" daemon_pid="" prefs_pid="" strays=()
cleanup() {
  local status=$?
  for pid in "$prefs_pid" "$daemon_pid" "${strays[@]}" "$bus_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  umount /usr 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

DESTDIR="$work/inst" cmake --install "$build" --prefix /usr >/dev/null
mount -t overlay overlay -o "lowerdir=$work/inst/usr:/usr" /usr

start_xvfb "$work" -screen 0 1024x768x24

# A bus with no services to start: the stock session configuration has GTK
# start helpers that would outlive the test.
cat >"$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
setpriv --pdeathsig KILL dbus-daemon --config-file="$work/bus.conf" --nofork >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done

home=$work/home
mkdir -p "$home/.config/glib-2.0/settings" "$home/.config/gossamire" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$home/.config/glib-2.0/settings/keyfile" <<CONF
[org/mate/screensaver]
mode='single'
themes=['screensavers-gossamire']
lock-enabled=false
idle-activation-enabled=false
CONF
# MATE passes the display mode neither GOSSAMIRE_REGISTRY nor XDG_*: the
# settings are the user's own. The grab is the default backdrop; the
# wallpaper the store names is a two-colour picture.
convert -size 640x240 "xc:#$top" -size 640x240 "xc:#$bottom" -append +repage \
  "BMP3:$work/wallpaper.bmp"
store_wallpaper() {
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"Wallpaper"="%s"\n' \
    "$1" >"$home/.config/gossamire/registry.reg"
}
store_wallpaper "$work/wallpaper.bmp"
# The picture kept for people to see shows a shipped backdrop instead.
[ -z "$keep" ] || store_wallpaper /usr/share/gossamire/Backdrops/garden.jpg

# A clean session environment; env execs the program, so $! is the program.
session=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" LANG=C.UTF-8 DISPLAY="$display"
         DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" XDG_RUNTIME_DIR="$work/runtime"
         GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 GIO_USE_VFS=local)
# The children of a process whose command line names Gossamire.
savers_of() {
  local parent=$1
  ps -o pid=,args= --ppid "$parent" | awk '/gossamire/ {print $1}'
}
wait_for_saver() {
  local parent=$1 pid=""
  for _ in $(seq 100); do
    pid=$(savers_of "$parent" | head -n1)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  echo "$pid"
}

# The preferences list the entry and, with Gossamire chosen, preview it.
"${session[@]}" mate-screensaver-preferences >"$work/prefs.log" 2>&1 &
prefs_pid=$!
preview=$(wait_for_saver "$prefs_pid")
if [ -z "$preview" ]; then
  echo "mate-screensaver-preferences does not run Gossamire"; cat "$work/prefs.log"; exit 1
fi
strays+=("$preview")
echo "preferences preview: $(tr '\0' ' ' <"/proc/$preview/cmdline")"
if [ -n "$keep" ]; then
  sleep 5  # set-up and butterflies flying into the preview
  import -display "$display" -window root "$keep-preferences.png"
  # The preferences window alone (it sits at the top left: no window manager).
  geometry=$(xwininfo -display "$display" -root -tree | awk '/"Screensaver Preferences"/ {print $(NF-1)}' | head -n1)
  [ -z "$geometry" ] || mogrify -crop "${geometry%%+*}+0+0" +repage "$keep-preferences.png"
fi
kill "$prefs_pid"
wait "$prefs_pid" 2>/dev/null || true
prefs_pid=""
store_wallpaper "$work/wallpaper.bmp"

"${session[@]}" mate-screensaver --no-daemon --debug >"$work/ms.log" 2>&1 &
daemon_pid=$!
ready=no
for _ in $(seq 100); do
  if "${session[@]}" mate-screensaver-command --query 2>/dev/null | grep -q "is inactive"; then
    ready=yes; break
  fi
  sleep 0.1
done
[ "$ready" = yes ] || { echo "the daemon did not start"; cat "$work/ms.log"; exit 1; }
"${session[@]}" mate-screensaver-command --activate
saver=$(wait_for_saver "$daemon_pid")
if [ -z "$saver" ]; then
  echo "the daemon did not run Gossamire"; grep -i "command\|theme" "$work/ms.log"; exit 1
fi
strays+=("$saver")
echo "saver: $(tr '\0' ' ' <"/proc/$saver/cmdline")"

# Set-up and butterflies flying in from outside the view take a few seconds.
status=0
for attempt in $(seq 15); do
  sleep 2
  import -display "$display" -window root "$work/screen.png"
  "$checker" "$work/screen.png" "$top" "$bottom" >"$work/check" && break
done
echo "screen after $((attempt * 2)) s: $(cat "$work/check")"
"$checker" "$work/screen.png" "$top" "$bottom" >/dev/null || status=1
[ -z "$keep" ] || cp "$work/screen.png" "$keep-saver.png"

"${session[@]}" mate-screensaver-command --deactivate
for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$saver" 2>/dev/null; then
  echo "the saver still runs after deactivation"; status=1
fi
"${session[@]}" mate-screensaver-command --query
sleep 0.5
if ! grep -q "^gossamire: [0-9]* frames" "$work/ms.log"; then
  echo "the saver did not end through EndStuff (no closing summary)"; status=1
fi
"${session[@]}" mate-screensaver-command --exit || true
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=""
[ "$status" = 0 ] || { echo "--- daemon log:"; grep -v "^$" "$work/ms.log" | tail -40; }
exit $status
