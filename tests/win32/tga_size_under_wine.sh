#!/usr/bin/env bash
# Runs tga_size_probe.exe of one architecture's build under Wine: the module's
# TGA decoder refuses an image too large for the address space and still
# decodes a small one. It writes a 40 MiB data file in the work folder and
# removes it again.
#   tga_size_under_wine.sh <x86|x64> <work dir>
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
dir="$2/tga-size"
mkdir -p "$dir"
probe="$WIN_BIN/tga_size_probe.exe"
[ -f "$probe" ] || wine_fail "$probe was not built: run ./scripts/build --win32"
folder=$(wine_windows_path "$dir")
[ -n "$folder" ] || wine_fail "no Windows path for $dir"
wine_run 300 "$probe" "$folder"
status=$?
wine_wait_server
rm -f "$dir"/*.bfly
[ $status -eq 0 ] || wine_fail "the TGA size probe exited with status $status"
