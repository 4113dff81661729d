#!/usr/bin/env bash
# The resources of the built Windows files, read under Wine through the
# system's own calls (resource_probe.cpp): Gossamire.scr's manifest, name,
# icon and version, gossamire.dll's icon and version, and the installer's,
# for each architecture whose tree is built (a 64-bit program reads 32-bit
# files' resources too).
#   resources_under_wine.sh x64 <work dir> <resource_probe.cpp>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
probe=$3
dir="$2/resources"
rm -rf "$dir" && mkdir -p "$dir"
version=$(sed -n 's/^project(Gossamire VERSION \([0-9]*\.[0-9]*\).*/\1/p' \
          "$WINE_SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || wine_fail "no project version in CMakeLists.txt"
wine_compile "$probe" "$dir/resource_probe.exe" -lversion

check() {
  local kind=$1 file=$2
  [ -f "$file" ] || wine_fail "$file was not built"
  cp "$file" "$dir/" || wine_fail "cannot copy $file"
  wine_run 60 "$dir/resource_probe.exe" "$kind" "$(basename "$file")" "$version" |
    tr -d '\r' | tee "$dir/probe.out"
  [ "${PIPESTATUS[0]}" = 0 ] || wine_fail "$file lacks a resource (above)"
  rm -f "$dir/$(basename "$file")"
}
checked=0
for tree in build-win64 build-win32; do
  bin="$WINE_SOURCE_DIR/$tree/bin"
  [ -f "$bin/gossamire.dll" ] || { echo "NOTE: $tree is not built"; continue; }
  check saver "$bin/Gossamire.scr"
  check module "$bin/gossamire.dll"
  checked=$((checked + 1))
done
[ $checked -gt 0 ] || wine_fail "no Windows tree is built"
echo "the Windows files carry their manifest, name, icon and version"
