#!/usr/bin/env bash
# Gossamire-Setup.exe under Wine, as a user would run it: built for the
# architecture by scripts/package-windows, installed silently (/S), the saver
# run from where it was installed with no settings stored, then uninstalled
# silently: everything the installer put in place is gone, the settings key
# with it, and the prefix's files are as they were before the install.
#   installer_under_wine.sh <x86|x64> <work dir> <species folder>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
species=$3
dir="$2/installer"
rm -rf "$dir" && mkdir -p "$dir"
for tool in makensis xdotool import convert; do
  command -v "$tool" >/dev/null || wine_fail "$tool not found (./scripts/deps installs it)"
done
"$WINE_SOURCE_DIR/scripts/package-windows" --species "$species" "$WIN_ARCH" >"$dir/package.log" 2>&1 ||
  { cat "$dir/package.log" >&2; wine_fail "the $WIN_ARCH installer was not built"; }
cat "$dir/package.log"
setup="$WIN_TREE/Gossamire-Setup.exe"
cp "$setup" "$dir/" || wine_fail "no $setup"

drive_c="$WINEPREFIX/drive_c"
home="$drive_c/Program Files/Marrowfen/Gossamire"
# The system folder of the prefix's own architecture: a 64-bit prefix for
# x64, a 32-bit one for x86 (so System32 in both; SysWOW64 is where the x86
# installer's files land on 64-bit Windows, which this test cannot run).
system="$drive_c/windows/system32"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gossamire'
saver_expected=0
[ -f "$WIN_BIN/Gossamire.scr" ] && saver_expected=1

# Every Wine program of the test sees the same X server: the saver's window
# must not meet the desktop that a first program with a display brings up.
wine_start_xvfb 800x600x24

reg_query() {
  "$WINE_LOADER" reg query "$@" 2>/dev/null | tr -d '\r'
}

# What a previous run may have left: this test owns these places.
rm -rf "$drive_c/Program Files/Marrowfen" "$system/Gossamire.scr"
"$WINE_LOADER" reg delete "$uninstall_key" /f >/dev/null 2>&1
"$WINE_LOADER" reg delete 'HKCU\Software\Marrowfen' /f >/dev/null 2>&1
wine_wait_server
# Everything in the prefix's drive before the install, but for the temporary
# folders: the uninstaller runs from a copy of itself in the user's temporary
# folder and leaves that copy's empty folder (~nsuN.tmp) there, as NSIS
# uninstallers do; it is listed, not counted.
snapshot() {
  (cd "$drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o \
     -path './users/*/AppData/Local/Temp' -prune -o -print | LC_ALL=C sort)
}
temporary() {
  (cd "$drive_c" && find ./windows/temp ./users/*/Temp ./users/*/AppData/Local/Temp 2>/dev/null |
     LC_ALL=C sort)
}
temporary >"$dir/temporary-before.txt"
snapshot >"$dir/before.txt"

# --- Install.
wine_run 300 "$dir/Gossamire-Setup.exe" /S || wine_fail "the silent install failed"
wine_wait_server
for file in gossamire.dll readme.htm uninstall.exe; do
  [ -f "$home/$file" ] || wine_fail "the install did not put $file in Program Files\\Marrowfen\\Gossamire"
done
cmp -s "$WIN_BIN/gossamire.dll" "$home/gossamire.dll" || wine_fail "the installed module is not the built one"
count=0
for file in "$species"/*.bfly; do
  cmp -s "$file" "$home/BFlyData/$(basename "$file")" ||
    wine_fail "the species $(basename "$file") was not installed whole"
  count=$((count + 1))
done
echo "installed: gossamire.dll, readme.htm, uninstall.exe and $count species"
if [ $saver_expected = 1 ]; then
  cmp -s "$WIN_BIN/Gossamire.scr" "$system/Gossamire.scr" ||
    wine_fail "Gossamire.scr is not in the system folder"
  echo "installed: Gossamire.scr in the system folder"
else
  echo "NOTE: $WIN_BIN/Gossamire.scr is not built; the installer holds no saver program"
fi
reg_query "$uninstall_key" >"$dir/uninstall-key.txt"
cat "$dir/uninstall-key.txt"
grep -q 'DisplayName.*REG_SZ.*3D Gossamire Screensaver' "$dir/uninstall-key.txt" ||
  wine_fail "no Add/Remove Programs entry"
grep -qi 'UninstallString.*REG_SZ.*Program Files\\Marrowfen\\Gossamire\\uninstall.exe' \
  "$dir/uninstall-key.txt" || wine_fail "the Add/Remove Programs entry names no uninstaller"

# --- The installed saver with no settings stored finds the installed species.
if [ $saver_expected = 1 ]; then
  reg_query 'HKCU\Software\Marrowfen\Gossamire' | grep -q . &&
    wine_fail "settings are stored before the saver ever ran"
  xdotool mousemove 400 300
  wine_run_background 120 "$system/Gossamire.scr" /s
  saver_pid=$WINE_PID
  # Butterflies: pixels other than the backdrop's one colour (with nothing
  # stored the backdrop falls back to a plain one in this prefix).
  others=0
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    sleep 2
    kill -0 "$saver_pid" 2>/dev/null || break
    if xdotool search --name '^Error!$' >/dev/null 2>&1; then
      screenshot "$dir/error.png"
      wine_fail "the installed saver showed an error box (see $dir/error.png)"
    fi
    screenshot "$dir/saver.png"
    most=$(convert "$dir/saver.png" -format %c histogram:info:- | sort -rn | head -n1 | tr -d ' ' | cut -d: -f1)
    others=$((800 * 600 - ${most:-480000}))
    [ "$others" -ge 200 ] && break
  done
  if ! kill -0 "$saver_pid" 2>/dev/null; then
    wait "$saver_pid"
    wine_fail "the installed saver ended by itself with status $? ($others pixels off the backdrop)"
  fi
  [ "$others" -ge 200 ] || wine_fail "no butterflies on the screen ($others pixels off the backdrop)"
  echo "the installed saver shows butterflies: $others pixels off the backdrop"
  window=$(saver_window)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key space
  wait_for_exit "$saver_pid" 30 || wine_fail "the installed saver did not end on a key"
  [ "$EXIT_STATUS" = 0 ] || wine_fail "the installed saver exited with status $EXIT_STATUS"
  wine_wait_server
fi

# --- Uninstall, with settings stored as the dialog would have.
"$WINE_LOADER" reg add 'HKCU\Software\Marrowfen\Gossamire' /v MaxBFly /t REG_DWORD /d 20 /f \
  >/dev/null 2>&1 || wine_fail "cannot store a setting"
wine_run 300 "$home/uninstall.exe" /S || wine_fail "the silent uninstall failed"
# The uninstaller runs on from a copy of itself; wait for it.
wine_wait_server
[ ! -e "$drive_c/Program Files/Marrowfen" ] || wine_fail "Program Files\\Marrowfen is still there: $(ls -R "$drive_c/Program Files/Marrowfen")"
[ ! -e "$system/Gossamire.scr" ] || wine_fail "Gossamire.scr is still in the system folder"
reg_query "$uninstall_key" | grep -q . && wine_fail "the Add/Remove Programs entry is still there"
reg_query 'HKCU\Software\Marrowfen\Gossamire' | grep -q . && wine_fail "the settings key is still there"
reg_query 'HKCU\Software\Marrowfen' | grep -q . && wine_fail "HKCU\\Software\\Marrowfen is still there"
snapshot >"$dir/after.txt"
diff "$dir/before.txt" "$dir/after.txt" || wine_fail "the prefix's files differ from before the install"
temporary | comm -13 "$dir/temporary-before.txt" - | sed 's/^/left in a temporary folder: /'
echo "the uninstall left nothing behind"
