#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian, installs it
# (apt-get, which runs dpkg -i), runs the installed display mode from XScreenSaver by its bare
# name (as XScreenSaver finds its own), purges it (dpkg --purge) and checks that every file
# it brought is gone. It installs for real, so it runs only as root and only
# on a machine without gossamire installed; the purge at the end (also on
# failure) leaves the machine as it was. Between the two, an ordinary user
# (nobody, through setpriv) makes a species with the installed bfly, and the
# installed saver then offers it beside the shipped ones.
#
#   package_test.sh BUILD CHECKER TOP_VIEW_PICTURE
set -euo pipefail
build=$1 checker=$2 top_view=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root to install the package"
  exit 77
fi
if dpkg-query -W -f='${Status}' gossamire 2>/dev/null | grep -q "ok installed"; then
  echo "gossamire is installed on this machine already: not touching it"
  exit 77
fi

work=$(mktemp -d /tmp/gossamire-deb-XXXXXX)
chmod 755 "$work"
installed=0
# apt-get runs dpkg, waiting for another installation's lock (helpers that
# share the machine install packages too) and resolving what the package
# needs as on a clean machine.
lock=(-o DPkg::Lock::Timeout=900)
purge() { DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" purge -y -qq gossamire; }
cleanup() {
  local status=$?
  if [ "$installed" = 1 ]; then purge >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/gossamire_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Recommends

# lintian: no error, no warning, and nothing overridden; informational
# tags are shown.
lintian_out=$(lintian --display-info --show-overrides --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$lintian_out"
if grep -q "^[EWO]:" <<<"$lintian_out"; then
  echo "lintian reports errors, warnings or overrides"
  exit 1
fi
# The module is no library of the system's: no maintainer script runs ldconfig.
if dpkg-deb -I "$deb" | grep -qw "postinst\|postrm\|triggers"; then
  echo "the package has maintainer scripts or triggers"
  exit 1
fi

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^/usr$\|^$' >"$work/files"
DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" install -y -qq --no-install-recommends "$deb" \
  >/dev/null
installed=1
for f in /usr/libexec/xscreensaver/gossamire /usr/share/xscreensaver/config/gossamire.xml \
         /usr/bin/gossamire /usr/lib/*/gossamire/libgossamire.so \
         /usr/share/gossamire/BFlyData/GOT-F.bfly /usr/share/doc/gossamire/changelog.Debian.gz \
         /usr/share/man/man6/gossamire.6x.gz /usr/share/applications/screensavers/gossamire.desktop \
         /usr/share/doc/gossamire/copyright /usr/bin/bfly /usr/share/man/man1/bfly.1.gz; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done
# The species tool runs from the package, and its manual page is found by name.
bfly --help >"$work/bfly-help"
grep -q "^  bfly make DIR \[-o FOLDER\]" "$work/bfly-help" || { echo "bfly --help from the package"; exit 1; }
[ "$(man -w bfly)" = /usr/share/man/man1/bfly.1.gz ] || { echo "man -w bfly: $(man -w bfly)"; exit 1; }
MANWIDTH=80 man bfly >"$work/bfly-man" 2>&1
grep -Eq "^ +bfly +make +PICTURE +--name +NAME" "$work/bfly-man" || { echo "man bfly does not read"; exit 1; }

cp "$checker" "$work/screenshot_check"
"$here/xscreensaver_run.sh" "$work/screenshot_check" 1 gossamire --root

# An ordinary user adds a species without root: bfly make writes into the
# user's own species folder, and the next run finds it among the shipped ones.
user_home="$work/user"
mkdir -p "$user_home"
chown 65534:65534 "$user_home"
as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$user_home" PATH=/usr/bin:/bin DISPLAY= WAYLAND_DISPLAY= "$@"
}
"$top_view" /usr/share/gossamire/BFlyData/Peacock.bfly "$work/garden.png"
chmod 644 "$work/garden.png"
as_user bfly make "$work/garden.png" --name "Garden Peacock" >"$work/make-out" 2>&1 ||
  { cat "$work/make-out"; echo "bfly make as a user failed"; exit 1; }
own="$user_home/.local/share/gossamire/BFlyData"
[ -f "$own/garden.bfly" ] || { cat "$work/make-out"; echo "no $own/garden.bfly"; exit 1; }
# The host's list of species (printed for a name there is not) holds both.
as_user gossamire --offscreen --species "No Such Species" --frames 1 >"$work/list" 2>&1 || true
for name in "Garden Peacock  garden.bfly" "Monarch  GOT-F.bfly"; do
  grep -qF "  $name" "$work/list" || { cat "$work/list"; echo "species list lacks: $name"; exit 1; }
done
as_user gossamire --offscreen --species "Garden Peacock" --size 320x240 --frames 2 \
  --out "$user_home/made.png" >"$work/run" 2>&1 || { cat "$work/run"; echo "run with it failed"; exit 1; }
[ -s "$user_home/made.png" ] || { cat "$work/run"; echo "the run wrote no frame"; exit 1; }
echo "a user made \"Garden Peacock\" and the installed saver flies it"

# Purged, the package leaves nothing and warns of nothing: the user's own
# folder is the user's, and none of the package's folders holds a stranger.
DEBIAN_FRONTEND=noninteractive dpkg --purge gossamire >"$work/purge" 2>&1 ||
  { cat "$work/purge"; echo "dpkg --purge failed"; exit 1; }
installed=0
if grep -qi "warning" "$work/purge"; then
  cat "$work/purge"
  echo "dpkg --purge warned"
  exit 1
fi
[ -f "$own/garden.bfly" ] || { echo "purging took the user's species"; exit 1; }
left=0
while read -r f; do
  # Folders shared with other packages stay; everything of ours must go.
  if [ -d "$f" ]; then
    if ! dpkg -S "$f" >/dev/null 2>&1 && [ -n "$(ls -A "$f")" ]; then
      echo "left behind with contents: $f"
      left=1
    fi
  elif [ -e "$f" ] || [ -L "$f" ]; then
    echo "left behind: $f"
    left=1
  fi
done <"$work/files"
for d in /usr/share/gossamire /usr/share/doc/gossamire; do
  if [ -e "$d" ]; then
    echo "left behind: $d"
    left=1
  fi
done
if [ "$left" = 0 ]; then echo "purge removed all $(wc -l <"$work/files") paths of the package"; fi
exit $left
