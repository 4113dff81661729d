# shellcheck shell=bash
# Sourced by scripts and test scripts: an X server of the script's own, on the
# first free display, which Xvfb reports through -displayfd once it accepts
# connections.
#   start_xvfb WORK_FOLDER SCREEN_ARGS...    e.g. start_xvfb "$work" -screen 0 640x480x24
# sets xvfb_pid and display (":N"); returns 1 when the server ended or did not
# answer within ten seconds. stop_xvfb ends it by its pid and waits for it.
start_xvfb() {
  local folder=$1 fd
  shift
  display=""
  : >"$folder/displayfd"
  exec {fd}>"$folder/displayfd"
  # The server goes with the script even when it is killed (a test timeout).
  setpriv --pdeathsig KILL Xvfb -displayfd "$fd" "$@" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  exec {fd}>&-
  for _ in $(seq 200); do
    [ -s "$folder/displayfd" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  [ -s "$folder/displayfd" ] || return 1
  display=":$(head -n1 "$folder/displayfd")"
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
