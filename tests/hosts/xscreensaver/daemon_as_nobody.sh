# Sourced by the scripts that run the real XScreenSaver daemon. It will not
# run display modes as root, so the daemon and its commands run as the user
# nobody with a home of its own ($work/home).
#   daemon_work NAME        a work folder nobody can read, $work; on exit the
#                           daemon and the X server end and the folder goes
#   as_nobody CMD...        CMD as nobody, with PATH=$nobody_path
#   start_daemon            the daemon, logging to $work/daemon.log; returns
#                           once it answers
# Set nobody_path before as_nobody or start_daemon runs.
. "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh"

daemon_work() {
  work=$(mktemp -d "/tmp/$1-XXXXXX")
  chmod 755 "$work"
  xvfb_pid="" daemon_pid=""
  trap daemon_cleanup EXIT
}

daemon_cleanup() {
  local status=$?
  if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null; wait "$daemon_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
  exit "$status"
}

as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH="$nobody_path" HOME="$work/home" DISPLAY="$display" "$@"
}

start_daemon() {
  # A session of its own: when it ends, the daemon signals its whole process
  # group, which would otherwise hold this script.
  setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH="$nobody_path" HOME="$work/home" DISPLAY="$display" \
    xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  for _ in $(seq 100); do
    as_nobody xscreensaver-command -version >/dev/null 2>&1 && break
    sleep 0.1
  done
}
