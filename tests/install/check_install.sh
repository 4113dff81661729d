#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed host: it
# must find the module in lib/ and the shipped species in share/.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/gossamire-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/gossamire lib/libgossamire.so share/gossamire/BFlyData/GOT-F.bfly; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
out=$(env -u DISPLAY HOME="$prefix" GOSSAMIRE_REGISTRY="$prefix/store.reg" \
      "$prefix/bin/gossamire" --offscreen --size 64x48 --frames 5 2>&1)
echo "$out"
if grep -q "No BFly Data Found" <<<"$out"; then
  echo "the installed module did not find its species"
  exit 1
fi
grep -q "gossamire: 5 frames" <<<"$out"
