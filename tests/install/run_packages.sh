#!/usr/bin/env bash
# What ./scripts/run installs: the scripts/deps command it runs, asked for its
# list, names what the saver builds and runs with and no package that only
# the tests, the Windows builds or packaging use; ./scripts/test's command
# installs all of those too. Listing installs nothing: apt-get, dpkg and sudo
# are stand-ins here that only record being called.
#
#   run_packages.sh SOURCE
set -euo pipefail
source=$1
work=$(mktemp -d /tmp/gossamire-run-packages-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get dpkg sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
export PATH="$work/bin:$PATH"

# The deps command of each script, as the script spells it.
deps_command() {
  grep -E '^[[:space:]]*\./scripts/deps( |$)' "$source/$1" | head -n 1 | sed 's/^[[:space:]]*//'
}
status=0
for script in run test; do
  command=$(deps_command "scripts/$script")
  if [ -z "$command" ]; then echo "scripts/$script runs no ./scripts/deps"; exit 1; fi
  echo "scripts/$script: $command"
  (cd "$source" && $command --list) >"$work/$script.txt" || {
    echo "'$command --list' failed"
    status=1
  }
done
if [ -e "$work/called" ]; then
  echo "listing tried to install:"; cat "$work/called"; exit 1
fi
[ $status -eq 0 ] || exit $status
echo "./scripts/run installs at most $(wc -l <"$work/run.txt") packages:"
tr '\n' ' ' <"$work/run.txt"; echo

# Needed to build and run the saver.
for needed in build-essential cmake pkg-config libgl-dev libegl-dev libx11-dev libgtk-3-dev \
  libwebp-dev libgif-dev libjpeg-dev libpng-dev libstb-dev libwayland-dev wayland-protocols \
  x11-utils; do
  grep -qx "$needed" "$work/run.txt" || { echo "missing for the saver: $needed"; status=1; }
done
# Only the tests, the Windows builds, packaging or fuzzing use these.
test_only='wine|mingw|nsis|:i386|sway|grim|wtype|weston|mate-screensaver|xscreensaver|'
test_only+='clang|valgrind|xvfb|xdotool|gtest|googletest|gmock|benchmark|lintian|dpkg-dev|'
test_only+='imagemagick|assimp|opencv|portal|pipewire|dbus|ninja'
if grep -E "$test_only" "$work/run.txt"; then
  echo "./scripts/run would install the test-only packages above"
  status=1
fi
# ./scripts/test installs the rest: everything the run installs and the tests' own.
if [ -n "$(comm -23 <(sort "$work/run.txt") <(sort "$work/test.txt"))" ]; then
  echo "./scripts/test leaves out packages ./scripts/run installs"
  status=1
fi
for needed in googletest libgtest-dev xvfb wine g++-mingw-w64-x86-64 sway clang valgrind; do
  grep -qx "$needed" "$work/test.txt" || { echo "./scripts/test does not install $needed"; status=1; }
done
exit $status
