#!/usr/bin/env bash
# The display mode's settings description is valid against the format's
# schema; the schema itself accepts every description Debian's XScreenSaver
# ships, and refuses ours once a slider loses its range.
set -euo pipefail
dir=$1
schema=$dir/xscreensaver-config.xsd
xmllint --noout --schema "$schema" "$dir/gossamire.xml"
shipped=0
for f in /usr/share/xscreensaver/config/*.xml; do
  [ -e "$f" ] || continue
  xmllint --noout --schema "$schema" "$f" 2>/dev/null || { echo "schema refuses $f"; exit 1; }
  shipped=$((shipped + 1))
done
echo "$shipped descriptions shipped with XScreenSaver accepted"
broken=$(mktemp)
trap 'rm -f "$broken"' EXIT
sed 's/ low="5"//' "$dir/gossamire.xml" >"$broken"
if xmllint --noout --schema "$schema" "$broken" 2>/dev/null; then
  echo "the schema accepts a slider without its low end"
  exit 1
fi
