#!/usr/bin/env bash
# Brings one cross-built Windows tree beside the Linux one up to date, so that
# the Windows tests never look at a stale gossamire.dll or Gossamire.scr.
#   build_windows.sh <Windows tree>
set -uo pipefail
tree="$1"
if [ ! -f "$tree/CMakeCache.txt" ]; then
  echo "FAIL: the Windows tree $tree is not configured: run ./scripts/build --win32 first" >&2
  exit 1
fi
if ! cmake --build "$tree" >"$tree/test-build.log" 2>&1; then
  cat "$tree/test-build.log" >&2
  echo "FAIL: building the Windows tree $tree failed" >&2
  exit 1
fi
[ -f "$tree/bin/gossamire.dll" ] || { echo "FAIL: $tree/bin/gossamire.dll was not built" >&2; exit 1; }
echo "$tree is up to date"
