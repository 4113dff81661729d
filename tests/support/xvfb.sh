# Sourced by test scripts: an X server of the script's own, on the first
# free display, which Xvfb reports through -displayfd.
#   start_xvfb WORK_FOLDER SCREEN_ARGS...    e.g. start_xvfb "$work" -screen 0 640x480x24
# sets xvfb_pid (for the script's own cleanup) and display (":N").
start_xvfb() {
  local folder=$1
  shift
  exec 3>"$folder/displayfd"
  # The server goes with the script even when it is killed (a test timeout).
  setpriv --pdeathsig KILL Xvfb -displayfd 3 "$@" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$folder/displayfd" ] && break; sleep 0.1; done
  display=":$(head -n1 "$folder/displayfd")"
}
