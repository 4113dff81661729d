#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed host: it
# must find the module in lib/ and the shipped species in share/.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/gossamire-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/gossamire lib/libgossamire.so share/gossamire/BFlyData/GOT-F.bfly \
         share/gossamire/Backdrops/meadow.jpg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
out=$(env -u DISPLAY HOME="$prefix" GOSSAMIRE_REGISTRY="$prefix/store.reg" \
      "$prefix/bin/gossamire" --offscreen --size 64x48 --frames 5 --out "$prefix/last.png" 2>&1)
echo "$out"
if grep -q "No BFly Data Found" <<<"$out"; then
  echo "the installed module did not find its species"
  exit 1
fi
grep -q "gossamire: 5 frames" <<<"$out"
# With no pictures in its home, the installed module still shows a picture
# (the system's wallpapers or its shipped backdrops), never a blank page.
spread=$(convert "$prefix/last.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || { echo "a blank backdrop ($spread)"; exit 1; }
