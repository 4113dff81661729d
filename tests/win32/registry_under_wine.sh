#!/usr/bin/env bash
# The settings store in Wine's registry: the Windows registry probe's round
# trips and string limits (which the Linux build passes too), then the key exported by regedit /E compared line
# for line with the file the Linux store writes for the same record.
#   registry_under_wine.sh <x86|x64> <work dir> <Linux registry_probe>
#
# regedit /E writes "Windows Registry Editor Version 5.00" in UTF-16 with
# CRLF line ends; the Linux store writes REGEDIT4: 8-bit text in the system
# code page, LF line ends. The export is brought to that form (UTF-16 to
# Windows-1252, the ANSI code page the module's strings are in, CRLF to LF,
# the version 5 header to REGEDIT4; the value lines of the two versions are
# written alike for strings and numbers) and must then equal the Linux file,
# line for line, its values taken in name order (see below).
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
linux_probe=$3
dir="$2/registry"
rm -rf "$dir"
mkdir -p "$dir"
probe="$WIN_TREE/probes/registry_probe.exe"
[ -f "$probe" ] || wine_fail "$probe was not built: run ./scripts/build --win32"
[ -x "$linux_probe" ] || wine_fail "$linux_probe was not built"
cp "$probe" "$dir/" || wine_fail "could not copy $probe"

wine_run 300 "$dir/registry_probe.exe" check | tr -d '\r' | tee "$dir/check.out"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || wine_fail "the registry checks failed under Wine (status $status)"

# The same checks of the Linux store, for the record.
(cd "$dir" && GOSSAMIRE_REGISTRY="$dir/linux-check.reg" "$linux_probe" check) >"$dir/linux-check.out" ||
  { cat "$dir/linux-check.out"; wine_fail "the registry checks failed on Linux"; }

wine_run 120 "$dir/registry_probe.exe" save || wine_fail "the registry probe could not save"
(cd "$dir" && timeout 120 "$WINE_LOADER" regedit /E export.reg \
    'HKEY_CURRENT_USER\Software\Marrowfen\Gossamire') ||
  wine_fail "regedit /E did not export the key"
wine_wait_server
[ -s "$dir/export.reg" ] || wine_fail "regedit /E wrote no file"

GOSSAMIRE_REGISTRY="$dir/linux.reg" "$linux_probe" save || wine_fail "the Linux probe could not save"

# To the Linux store's form.
if [ "$(head -c 2 "$dir/export.reg" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
  echo "regedit /E wrote UTF-16 (little-endian, with a byte order mark)"
  iconv -f UTF-16 -t WINDOWS-1252 "$dir/export.reg" >"$dir/export.ansi" ||
    wine_fail "the export does not convert to Windows-1252"
else
  echo "regedit /E wrote 8-bit text"
  cp "$dir/export.reg" "$dir/export.ansi"
fi
tr -d '\r' <"$dir/export.ansi" |
  sed '1s/^Windows Registry Editor Version 5\.00$/REGEDIT4/' >"$dir/export.regedit4"
echo "--- exported by Wine's regedit, brought to REGEDIT4:"
cat -A "$dir/export.regedit4"
echo "--- written by the Linux store:"
cat -A "$dir/linux.reg"
# Wine keeps a key's values ordered by name, Windows and the Linux store in
# the order they were written; regedit ends each key with a blank line. So
# the header and key lines are compared as they are, the value lines in name
# order, and blank lines at the end are left out.
in_name_order() {
  sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}' "$1" | awk 'NR <= 3 { print; next } { print | "LC_ALL=C sort" }'
}
in_name_order "$dir/export.regedit4" >"$dir/export.sorted"
in_name_order "$dir/linux.reg" >"$dir/linux.sorted"
[ "$(wc -l <"$dir/linux.sorted")" -eq 11 ] || wine_fail "the Linux store did not write the 8 values"
diff "$dir/export.sorted" "$dir/linux.sorted" ||
  wine_fail "the exported key and the Linux store differ"
echo "the key exported by regedit equals the Linux store's file line for line (values in name order)"
