#!/usr/bin/env bash
# Runs the saver under the real XScreenSaver daemon on an Xvfb server of its
# own with SCREENS screens: paints a two-colour picture on every root window,
# activates the saver, checks a screenshot of every screen (butterflies over
# the picture, upright, true colours), deactivates it and checks that every
# saver process ended after EndStuff (its closing summary line).
#
#   xscreensaver_run.sh CHECKER SCREENS HACK [ARGS...]
#
# HACK is the saver as the daemon's programs line names it: a path, or a bare
# name that the daemon finds in its display-mode folder. XScreenSaver will
# not run display modes as root, so the daemon runs as the user nobody with a
# home of its own; HACK and everything it loads must be readable by nobody.
set -euo pipefail
. "$(dirname "$0")/daemon_as_nobody.sh"
checker=$1 screens=$2
shift 2
hack=("$@")
top=e07010 bottom=10a060

daemon_work gossamire-xss
nobody_path=/usr/local/bin:/usr/bin:/bin

screen_args=()
for ((s = 0; s < screens; ++s)); do screen_args+=(-screen "$s" 640x480x24); done
start_xvfb "$work" "${screen_args[@]}"

convert -size 640x240 "xc:#$top" -size 640x240 "xc:#$bottom" -append +repage "$work/desktop.png"
for ((s = 0; s < screens; ++s)); do
  # display sets the root's background and exits with status 1 even then.
  display -display "$display.$s" -window root "$work/desktop.png" || true
done

# The module's default picture folder; without one it never grabs.
mkdir -p "$work/home/Pictures"
cat >"$work/home/.xscreensaver" <<CONF
mode: one
selected: 0
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
grabDesktopImages: True
grabVideoFrames: False
chooseRandomImages: False
programs: GL: ${hack[*]} \n
CONF
chown -R 65534:65534 "$work/home"

start_daemon
as_nobody xscreensaver-command -activate >/dev/null

# The savers: the daemon's display-mode helper starts one per screen.
savers=""
for _ in $(seq 150); do
  savers=$(pgrep -u 65534 -f "gossamire" | while read -r pid; do
    if [ "$(ps -o comm= -p "$(ps -o ppid= -p "$pid" | tr -d ' ')")" = xscreensaver-gf ]; then
      echo "$pid"; fi; done || true)
  [ "$(wc -w <<<"$savers")" -ge "$screens" ] && break
  sleep 0.1
done
echo "saver processes: $savers"
[ "$(wc -w <<<"$savers")" -eq "$screens" ] || { cat "$work/daemon.log"; exit 1; }

# Set-up (the grab) takes a few seconds and the butterflies fly in from
# outside the view: look every two seconds, for up to half a minute.
status=0
for ((s = 0; s < screens; ++s)); do
  for attempt in $(seq 15); do
    sleep 2
    xwd -root -silent -display "$display.$s" | convert xwd:- "$work/screen$s.png"
    "$checker" "$work/screen$s.png" "$top" "$bottom" >"$work/check$s" && break
  done
  echo "screen $s after $((attempt * 2)) s: $(cat "$work/check$s")"
  "$checker" "$work/screen$s.png" "$top" "$bottom" >/dev/null || status=1
  if [ -n "${GOSSAMIRE_KEEP_SCREENSHOTS:-}" ]; then
    cp "$work/screen$s.png" "$GOSSAMIRE_KEEP_SCREENSHOTS-$s.png"
  fi
done

as_nobody xscreensaver-command -deactivate >/dev/null
for _ in $(seq 100); do
  left=$(for pid in $savers; do kill -0 "$pid" 2>/dev/null && echo "$pid"; done || true)
  [ -z "$left" ] && break
  sleep 0.1
done
if [ -n "$left" ]; then
  echo "saver processes still running after deactivation: $left"
  status=1
fi
sleep 0.5
summaries=$(grep -c "^gossamire: [0-9]* frames" "$work/daemon.log" || true)
echo "closing summaries (printed after EndStuff): $summaries"
if [ "$summaries" -ne "$screens" ]; then
  echo "not every saver ended through EndStuff:"
  cat "$work/daemon.log"
  status=1
fi
[ "$status" = 0 ] || { echo "--- daemon log:"; cat "$work/daemon.log"; }
exit $status
