#!/usr/bin/env bash
# The settings dialog's labels under Wine, at 96 and 144 DPI, with the
# classic controls and with Common Controls 6 (Gossamire.scr's manifest):
# each time every static label's text must fit its box in the font that the
# dialog got, without covering another control (label_probe.cpp).
#   dialog_labels_under_wine.sh <x86|x64> <work dir> <label_probe.cpp>
set -uo pipefail
source "$(dirname "$0")/wine.sh"
wine_init "$1" "$2"
probe=$3
dir="$2/dialog-labels"
rm -rf "$dir" && mkdir -p "$dir"
for file in gossamire.dll Gossamire.scr; do
  cp "$WIN_BIN/$file" "$dir/" || wine_fail "$WIN_BIN/$file was not built: run ./scripts/build --win32"
done
wine_compile "$probe" "$dir/label_probe.exe" -lgdi32
wine_start_xvfb
wine_forget_settings
failed=0
for dpi in 96 144; do
  wine_set_dpi "$dpi"
  for look in classic "Common Controls 6"; do
    manifest=()
    [ "$look" = classic ] || manifest=(Gossamire.scr)
    echo "--- $dpi DPI, $look"
    wine_run 120 "$dir/label_probe.exe" "${manifest[@]}" | tr -d '\r'
    status=${PIPESTATUS[0]}
    wine_wait_server
    [ "$status" = 0 ] || { echo "FAIL: at $dpi DPI with $look, status $status"; failed=1; }
  done
done
[ $failed = 0 ] || wine_fail "labels do not fit (above)"
echo "every label fits its box at 96 and 144 DPI, classic and Common Controls 6"
