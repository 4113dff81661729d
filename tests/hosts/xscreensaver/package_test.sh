#!/usr/bin/env bash
# Builds the Debian package with CPack, checks it with lintian, installs it
# (apt-get, which runs dpkg -i), runs the installed display mode from XScreenSaver by its bare
# name (as XScreenSaver finds its own), purges it (dpkg --purge) and checks that every file
# it brought is gone. It installs for real, so it runs only as root and only
# on a machine without gossamire installed; the purge at the end (also on
# failure) leaves the machine as it was.
#
#   package_test.sh BUILD CHECKER
set -euo pipefail
build=$1 checker=$2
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
grep -q "^  bfly make DIR -o FOLDER" "$work/bfly-help" || { echo "bfly --help from the package"; exit 1; }
[ "$(man -w bfly)" = /usr/share/man/man1/bfly.1.gz ] || { echo "man -w bfly: $(man -w bfly)"; exit 1; }
MANWIDTH=80 man bfly >"$work/bfly-man" 2>&1
grep -Eq "^ +bfly +make +PICTURE +--name +NAME" "$work/bfly-man" || { echo "man bfly does not read"; exit 1; }

cp "$checker" "$work/screenshot_check"
"$here/xscreensaver_run.sh" "$work/screenshot_check" 1 gossamire --root

purge >/dev/null
installed=0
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
