#!/usr/bin/env bash
# Cross-compiles the load probe and runs it on gossamire.dll under Wine, with
# no display and a private Wine prefix kept in the work folder (made on the
# first run, a few seconds; later runs about two). The prefix takes some
# 600 MB, the copies of Wine's own DLLs.
#   run_under_wine.sh <gossamire.dll> <load_probe.cpp> <work dir> <mingw g++>
set -uo pipefail
dll=$1 probe=$2 work=$3 compiler=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v wine >/dev/null || fail "wine not found (./scripts/deps installs wine and wine32:i386)"
command -v "$compiler" >/dev/null || fail "$compiler not found (install g++-mingw-w64-i686)"
[ -f "$dll" ] || fail "$dll was not built: run ./scripts/build --win32"

mkdir -p "$work"
"$compiler" -std=c++17 -O2 -Wall -Wextra -Werror -static-libgcc -static-libstdc++ \
    "$probe" -o "$work/load_probe.exe" || fail "the load probe did not compile"
cp "$dll" "$work/gossamire.dll" || fail "could not copy $dll"

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
# No Mono or Gecko: the prefix would otherwise offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's server ends as soon as its last program has: nothing outlives
# the test, and no linger time is spent waiting for it.
wineserver -p0
timeout 300 wine "$work/load_probe.exe" 'gossamire.dll'
status=$?
timeout 60 wineserver -w
[ $status -eq 0 ] || fail "the load probe exited with status $status"
