#!/usr/bin/env bash
# Cross-compiles the load probe and runs it on gossamire.dll of one
# architecture's build under Wine, with no display.
#   run_under_wine.sh <x86|x64> <work dir> <load_probe.cpp>
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
probe=$3
dir="$2/load"
mkdir -p "$dir"
dll="$WIN_BIN/gossamire.dll"
[ -f "$dll" ] || wine_fail "$dll was not built: run ./scripts/build --win32"

wine_compile "$probe" "$dir/load_probe.exe"
cp "$dll" "$dir/gossamire.dll" || wine_fail "could not copy $dll"
wine_run 300 "$dir/load_probe.exe" gossamire.dll
status=$?
wine_wait_server
[ $status -eq 0 ] || wine_fail "the load probe exited with status $status"
