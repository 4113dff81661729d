#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed host: it
# must find the module in its private folder under lib/ and the shipped
# species in share/. A plain install brings nothing of Debian's packaging.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/gossamire-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/gossamire share/gossamire/BFlyData/GOT-F.bfly share/gossamire/Backdrops/meadow.jpg \
         share/doc/gossamire/copyright bin/bfly share/man/man1/bfly.1.gz; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
modules=$(cd "$prefix" && find lib -name 'libgossamire*')
if [ "$(wc -l <<<"$modules")" != 1 ] || ! grep -qx 'lib/\([a-z0-9_]*-[a-z0-9_-]*/\)\{0,1\}gossamire/libgossamire.so' <<<"$modules"; then
  echo "the module is not (only) in lib/[TRIPLET/]gossamire/: $modules"
  exit 1
fi
debian=$(cd "$prefix" && find . -path '*lintian*' -o -name 'changelog.Debian*' -o -name triggers)
[ -z "$debian" ] || { echo "Debian's packaging files in a plain install: $debian"; exit 1; }
out=$(env -u DISPLAY -u XDG_DATA_HOME HOME="$prefix" GOSSAMIRE_REGISTRY="$prefix/store.reg" \
      "$prefix/bin/gossamire" --offscreen --size 64x48 --frames 5 --out "$prefix/last.png" 2>&1)
echo "$out"
if grep -q "No BFly Data Found" <<<"$out"; then
  echo "the installed module did not find its species"
  exit 1
fi
grep -q "gossamire: 5 frames" <<<"$out"
# Installed, the species folder is the user's own, with a link to each
# shipped species; a link whose species is gone is skipped without a word.
own="$prefix/.local/share/gossamire/BFlyData"
[ "$(readlink "$own/GOT-F.bfly")" = "$(realpath "$prefix/share/gossamire/BFlyData")/GOT-F.bfly" ] || {
  echo "no link to the shipped species in the user's folder $own"
  exit 1
}
ln -s "$prefix/share/gossamire/BFlyData/Gone.bfly" "$own/Gone.bfly"
# The installed host names the species as the installed module finds them.
species=$(env -u DISPLAY -u XDG_DATA_HOME HOME="$prefix" GOSSAMIRE_REGISTRY="$prefix/store.reg" \
          "$prefix/bin/gossamire" --offscreen --size 64x48 --frames 2 --species monarch \
          --out "$prefix/monarch.png" 2>&1) || {
  echo "the installed host did not find the species Monarch: $species"
  exit 1
}
if grep -qi "error" <<<"$species"; then
  echo "a dangling link in the user's species folder showed an error: $species"
  exit 1
fi
# With no pictures in its home, the installed module still shows a picture
# (the system's wallpapers or its shipped backdrops), never a blank page.
spread=$(convert "$prefix/last.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || { echo "a blank backdrop ($spread)"; exit 1; }
