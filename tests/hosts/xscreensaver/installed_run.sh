#!/usr/bin/env bash
# Installs the build into a prefix under /tmp that the user nobody can read
# and runs the installed display mode under XScreenSaver on SCREENS screens.
#
#   installed_run.sh BUILD CHECKER SCREENS
set -euo pipefail
build=$1 checker=$2 screens=$3
here=$(dirname "$0")
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root: the daemon runs as the user nobody through setpriv"
  exit 77
fi
prefix=$(mktemp -d /tmp/gossamire-prefix-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$checker" "$prefix/screenshot_check"
chmod -R a+rX "$prefix"
# More and bigger butterflies than the defaults, given as the run's options.
"$here/xscreensaver_run.sh" "$prefix/screenshot_check" "$screens" \
  "$prefix/libexec/xscreensaver/gossamire" --root --count 40 --size 100
