#!/usr/bin/env bash
# What ./scripts/run builds before its first frame, in a freshly configured
# tree (a dry run: nothing is compiled): the host, the module and the making
# of the shipped species and backdrops, and not one test or benchmark.
#
#   run_build.sh SOURCE
set -euo pipefail
source=$1
tree=$(mktemp -d /tmp/gossamire-run-build-XXXXXX)
trap 'rm -rf "$tree"' EXIT
# Ninja lists every command a target needs from scratch without running one.
cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for target in $("$source/scripts/build" --run-targets); do
  ninja -C "$tree" -t commands "$target"
done >"$tree/run.txt"
ninja -C "$tree" -t commands all >"$tree/all.txt"
compiled() { grep -o ' -c [^ ]*' "$1" | sed 's/^ -c //' | sort -u; }
compiled "$tree/run.txt" >"$tree/run-sources"
echo "sources compiled for a run: $(wc -l <"$tree/run-sources") of $(compiled "$tree/all.txt" | wc -l)"
status=0
for needed in hosts/main.cpp module/exports.cpp tools/species/ tools/backdrops/; do
  grep -q "$source/$needed" "$tree/run-sources" || { echo "not built for a run: $needed"; status=1; }
done
# The data the module looks for beside itself is made, not only its makers.
for made in "bin/BFlyData" "bin/Backdrops"; do
  grep -q "$tree/$made" "$tree/run.txt" || { echo "not made for a run: $made"; status=1; }
done
if grep -E "$source/(tests|bench|fuzz)/" "$tree/run-sources"; then
  echo "tests or benchmarks built for a run (above)"
  status=1
fi
exit $status
