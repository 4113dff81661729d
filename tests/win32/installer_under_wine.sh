#!/usr/bin/env bash
# The installer under Wine, as a user would run it: built for the
# architecture by scripts/package-windows and named for it, with its icon and
# version; installed silently (/S) over an earlier install (of both
# architectures, as the earlier installers left them: the same folder, the
# saver in both system folders, an entry in each registry view, the user's
# settings), which it replaces: its files, one Add/Remove Programs entry, the
# settings kept. The saver runs from where it was installed with no settings
# stored; then the uninstaller removes everything the installer put in place
# but leaves the user's settings, and the prefix's files are as they were
# before.
#   installer_under_wine.sh <x86|x64> <work dir> <species folder> <resource_probe.cpp>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
species=$3 resource_probe=$4
dir="$2/installer"
rm -rf "$dir" && mkdir -p "$dir"
for tool in makensis xdotool import convert; do
  command -v "$tool" >/dev/null || wine_fail "$tool not found (./scripts/deps installs it)"
done
"$WINE_SOURCE_DIR/scripts/package-windows" --species "$species" "$WIN_ARCH" >"$dir/package.log" 2>&1 ||
  { cat "$dir/package.log" >&2; wine_fail "the $WIN_ARCH installer was not built"; }
cat "$dir/package.log"
version=$(sed -n 's/^project(Gossamire VERSION \([0-9]*\.[0-9]*\).*/\1/p' \
          "$WINE_SOURCE_DIR/CMakeLists.txt")
bits=64
[ "$WIN_ARCH" = x86 ] && bits=32
name="Gossamire-$version-Setup-$bits-bit.exe"
setup="$WIN_TREE/$name"
cp "$setup" "$dir/" || wine_fail "no $setup"
echo "the $WIN_ARCH installer is $name"

# Its icon and version, as Explorer shows them.
wine_compile "$resource_probe" "$dir/resource_probe.exe" -lversion
wine_run 60 "$dir/resource_probe.exe" installer "$name" "$version" | tr -d '\r'
[ "${PIPESTATUS[0]}" = 0 ] || wine_fail "the installer lacks its icon or version"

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
reg_add() {
  "$WINE_LOADER" reg add "$@" /f >/dev/null 2>&1 || wine_fail "cannot write the registry: $*"
}
# On x64, where the earlier 32-bit installers put their saver.
wow64=""
[ "$WIN_ARCH" = x64 ] && wow64="$drive_c/windows/syswow64"

# What a previous run may have left: this test owns these places.
rm -rf "$drive_c/Program Files/Marrowfen" "$system/Gossamire.scr" ${wow64:+"$wow64/Gossamire.scr"}
for view in /reg:64 /reg:32; do
  "$WINE_LOADER" reg delete "$uninstall_key" /f $view >/dev/null 2>&1
done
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

# --- An earlier install of each architecture, as the earlier installers left
# it, and a user's settings.
mkdir -p "$home/BFlyData"
for file in gossamire.dll readme.htm uninstall.exe; do echo "earlier $file" >"$home/$file"; done
first_species=$(basename "$(ls "$species"/*.bfly | head -n1)")
echo "earlier species" >"$home/BFlyData/$first_species"
echo "earlier saver" >"$system/Gossamire.scr"
entries=(/reg:64)
if [ -n "$wow64" ]; then
  echo "earlier 32-bit saver" >"$wow64/Gossamire.scr"
  entries+=(/reg:32)
elif [ "$WIN_ARCH" = x86 ]; then
  entries=(/reg:32)
fi
for view in "${entries[@]}"; do
  reg_add "$uninstall_key" /v DisplayName /t REG_SZ /d "3D Gossamire Screensaver" $view
  reg_add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 0.9 $view
done
reg_add 'HKCU\Software\Marrowfen\Gossamire' /v MaxBFly /t REG_DWORD /d 20

# --- Install.
wine_run 300 "$dir/$name" /S || wine_fail "the silent install failed"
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
grep -q "DisplayVersion.*REG_SZ.*$version\$" "$dir/uninstall-key.txt" ||
  wine_fail "the Add/Remove Programs entry still has the earlier version"
# What the earlier install left is replaced.
cmp -s "$home/uninstall.exe" <(echo "earlier uninstall.exe") && wine_fail "the earlier uninstaller is still there"
cmp -s "$home/readme.htm" <(echo "earlier readme.htm") && wine_fail "the earlier readme is still there"
if [ -n "$wow64" ]; then
  [ ! -e "$wow64/Gossamire.scr" ] || wine_fail "the earlier 32-bit Gossamire.scr is still in SysWOW64"
  reg_query "$uninstall_key" /reg:32 | grep -q . &&
    wine_fail "the earlier 32-bit Add/Remove Programs entry is still there: two entries"
fi
echo "the earlier install is replaced: one entry, version $version"
reg_query 'HKCU\Software\Marrowfen\Gossamire' /v MaxBFly | grep -q 'REG_DWORD *0x14' ||
  wine_fail "the install lost the user's settings"
echo "the user's settings are kept"
wine_forget_settings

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
reg_add 'HKCU\Software\Marrowfen\Gossamire' /v MaxBFly /t REG_DWORD /d 20
wine_run 300 "$home/uninstall.exe" /S || wine_fail "the silent uninstall failed"
# The uninstaller runs on from a copy of itself; wait for it.
wine_wait_server
[ ! -e "$drive_c/Program Files/Marrowfen" ] || wine_fail "Program Files\\Marrowfen is still there: $(ls -R "$drive_c/Program Files/Marrowfen")"
[ ! -e "$system/Gossamire.scr" ] || wine_fail "Gossamire.scr is still in the system folder"
reg_query "$uninstall_key" | grep -q . && wine_fail "the Add/Remove Programs entry is still there"
reg_query 'HKCU\Software\Marrowfen\Gossamire' /v MaxBFly | grep -q 'REG_DWORD *0x14' ||
  wine_fail "the uninstaller removed the user's settings"
echo "the uninstall kept the user's settings"
wine_forget_settings
snapshot >"$dir/after.txt"
diff "$dir/before.txt" "$dir/after.txt" || wine_fail "the prefix's files differ from before the install"
temporary | comm -13 "$dir/temporary-before.txt" - | sed 's/^/left in a temporary folder: /'
echo "the uninstall left nothing behind"
