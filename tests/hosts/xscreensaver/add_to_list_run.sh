#!/usr/bin/env bash
# `gossamire --add-to-xscreensaver` in a home with no ~/.xscreensaver, then the
# real XScreenSaver daemon: it reads the file written, offers Gossamire after
# the stock modes, and runs it when that mode is selected.
#
#   add_to_list_run.sh BUILD
set -euo pipefail
. "$(dirname "$0")/daemon_as_nobody.sh"
build=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root: the daemon runs as the user nobody through setpriv"
  exit 77
fi
daemon_work gossamire-add
nobody_path="$work/prefix/bin:/usr/bin:/bin"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
chmod -R a+rX "$work/prefix"
mkdir -p "$work/home"
chown 65534:65534 "$work/home"

start_xvfb "$work" -screen 0 640x480x24

as_nobody gossamire --add-to-xscreensaver
# Gossamire is the last of the list's entries; the daemon counts from 1.
count=$(grep -o '\\n' "$work/home/.xscreensaver" | wc -l)
echo "entries in the list: $count"

start_daemon
as_nobody xscreensaver-command -select "$count" >/dev/null
saver=""
for _ in $(seq 150); do
  saver=$(pgrep -u 65534 -x gossamire | head -n1 || true)
  [ -n "$saver" ] && break
  sleep 0.1
done
[ -n "$saver" ] || { echo "the daemon did not run Gossamire"; cat "$work/daemon.log"; exit 1; }
echo "saver: $(tr '\0' ' ' <"/proc/$saver/cmdline")"
# Drawing: its announcement comes before the first frame.
for _ in $(seq 100); do grep -q "^gossamire: module" "$work/daemon.log" && break; sleep 0.1; done
sleep 2
as_nobody xscreensaver-command -deactivate >/dev/null
for _ in $(seq 100); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
sleep 0.5
if ! grep -q "^gossamire: [0-9]* frames" "$work/daemon.log"; then
  echo "Gossamire did not run and end through EndStuff:"; cat "$work/daemon.log"; exit 1
fi
grep "^gossamire: [0-9]* frames" "$work/daemon.log"
