#!/usr/bin/env bash
# Gossamire.scr loads gossamire.dll only by its full path, from its own folder
# or the installed program folder. A stray gossamire.dll in the current
# directory and one on PATH (each leaving a mark beside itself when loaded)
# are never loaded: not when the module sits beside the saver (here the
# stand-in that records calls, and the saver runs its 90 frames as usual),
# and not when there is none beside it (the saver says it cannot run).
#   saver_module_search_under_wine.sh <x86|x64> <work dir>
set -uo pipefail
here=$(dirname "$0")
source "$here/wine.sh"
wine_init "$1" "$2"
source "$here/saver_support.sh"
dir="$2/saver-module-search"
rm -rf "$dir" && mkdir -p "$dir/beside" "$dir/alone" "$dir/cwd" "$dir/path"
command -v xdotool >/dev/null || wine_fail "xdotool not found (./scripts/deps installs it)"
# The display first: a prefix that Wine makes without one cannot show windows.
wine_start_xvfb 800x600x24
recording="$WIN_BIN/recording/gossamire.dll"
[ -f "$recording" ] || wine_fail "$recording was not built: run ./scripts/build --win32"
cp "$saver" "$recording" "$dir/beside/" && cp "$saver" "$dir/alone/" ||
  wine_fail "cannot copy the saver"

cat >"$dir/decoy.cpp" <<'SOURCE'
#include <windows.h>
#include <cwchar>
// Marks its being loaded with a file named after itself plus ".loaded".
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length + 8 >= MAX_PATH) return TRUE;
  std::wcscpy(path + length, L".loaded");
  const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  return TRUE;
}
SOURCE
wine_compile "$dir/decoy.cpp" "$dir/cwd/gossamire.dll" -shared
cp "$dir/cwd/gossamire.dll" "$dir/path/gossamire.dll" || wine_fail "cannot copy the decoy"
WINEPATH=$(wine_windows_path "$dir/path")
export WINEPATH
marks() { ls "$dir"/cwd/*.loaded "$dir"/path/*.loaded 2>/dev/null; }

# Runs a saver from the current directory that holds a decoy, in the background.
run_from_decoys() {
  (cd "$dir/cwd" && timeout 120 "$WINE_LOADER" "$1" /s) &
  WINE_PID=$!
  wine_background_pids+=("$WINE_PID")
}

# The module beside the saver: it runs, and no decoy is touched.
GOSSAMIRE_RECORD=$(wine_windows_path "$dir")\\calls.txt
export GOSSAMIRE_RECORD
run_from_decoys "$dir/beside/Gossamire.scr"
wait_for_exit "$WINE_PID" 110 || wine_fail "the saver with its module beside it did not end"
[ "$EXIT_STATUS" = 0 ] || wine_fail "the saver exited with status $EXIT_STATUS"
[ -z "$(marks)" ] || wine_fail "a decoy was loaded: $(marks)"
tr -d '\r' <"$dir/calls.txt" 2>/dev/null | grep -q '^EndStuff' ||
  wine_fail "the module beside the saver was not run to its end"
echo "with the module beside it, the saver ran it and loaded no decoy"

# No module beside the saver: the decoys are still not taken. (An installed
# module in the prefix's Program Files would be, rightly; then the saver runs
# until it is ended here.)
rm -f "$dir/calls.txt"
run_from_decoys "$dir/alone/Gossamire.scr"
deadline=$((SECONDS + 60))
box=""
while [ -z "$box" ] && [ $SECONDS -lt $deadline ] && kill -0 "$WINE_PID" 2>/dev/null; do
  [ -z "$(marks)" ] || wine_fail "a decoy was loaded: $(marks)"
  box=$(xdotool search --onlyvisible --name '^Gossamire$' 2>/dev/null | head -n1)
  sleep 0.5
done
[ -z "$(marks)" ] || wine_fail "a decoy was loaded: $(marks)"
[ -n "$box" ] || [ -f "$WINEPREFIX/drive_c/Program Files/Marrowfen/Gossamire/gossamire.dll" ] ||
  wine_fail "the saver without a module showed no box"
if [ -n "$box" ]; then
  echo "without a module, the saver says it cannot run; closing the box"
  timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_for_exit "$WINE_PID" 30 || wine_fail "the saver did not end after its box"
fi
wine_wait_server
[ -z "$(marks)" ] || wine_fail "a decoy was loaded: $(marks)"
echo "no decoy was loaded"
