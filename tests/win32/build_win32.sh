#!/usr/bin/env bash
# Brings the cross-built Win32 tree beside the Linux one up to date, so that
# the Win32 tests never look at a stale gossamire.dll.
#   build_win32.sh <source dir>
set -uo pipefail
tree="$1/build-win32"
if [ ! -f "$tree/CMakeCache.txt" ]; then
  echo "FAIL: the Win32 tree $tree is not configured: run ./scripts/build --win32 first" >&2
  exit 1
fi
if ! cmake --build "$tree" >"$tree/test-build.log" 2>&1; then
  cat "$tree/test-build.log" >&2
  echo "FAIL: building the Win32 tree failed" >&2
  exit 1
fi
[ -f "$tree/bin/gossamire.dll" ] || { echo "FAIL: $tree/bin/gossamire.dll was not built" >&2; exit 1; }
echo "$tree/bin/gossamire.dll is up to date"
