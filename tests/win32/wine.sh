# Shared by the tests that run Windows programs under Wine; source it, then
# call wine_init first:
#
#   source "$(dirname "$0")/wine.sh"
#   wine_init x64 "$work"             # or x86; $work holds the shared prefix
#   wine_compile probe.cpp "$work/probe.exe"
#   wine_start_xvfb                   # only for tests that need a screen
#   wine_run 120 "$work/probe.exe" ARG...
#
# wine_init picks the build tree, the cross compiler, the Wine loader and one
# Wine prefix per architecture ($work/prefix, made on first use; CTest's
# RESOURCE_LOCK keeps two tests from sharing it at once). x64 programs run
# with 64-bit Wine; x86 ones with 32-bit Wine, and where this machine's kernel
# cannot run 32-bit programs at all the test exits with WINE_SKIP (77), which
# CTest reports as skipped, after printing why. Everything a test starts
# through these functions (Xvfb, the prefix's wineserver and its programs) is
# ended when the test's shell exits.
#
# Set by wine_init:
#   WIN_ARCH      x86 | x64
#   WIN_TREE      the Windows build tree (build-win32 or build-win64)
#   WIN_BIN       its bin/ folder (gossamire.dll, Gossamire.scr)
#   WIN_GXX       the cross compiler for probes
#   WIN_OBJDUMP   the cross objdump
#   WINE_LOADER   the Wine loader of the architecture
#   WINEPREFIX, WINEARCH, WINELOADER, WINESERVER, WINEDEBUG, WINEDLLOVERRIDES (exported)

WINE_SKIP=77
WINE_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/xvfb.sh
. "$WINE_SOURCE_DIR/tests/support/xvfb.sh"
wine_work=""
wine_background_pids=()

wine_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_skip() {
  echo "SKIPPED: $*"
  exit "$WINE_SKIP"
}

# The architecture's tools and prefix; skips x86 where 32-bit programs cannot run.
wine_init() {
  WIN_ARCH=$1
  local work=$2 triplet tree
  case "$WIN_ARCH" in
    x64)
      triplet=x86_64-w64-mingw32 tree=build-win64 WINEARCH=win64
      WINE_LOADER=/usr/lib/wine/wine64
      ;;
    x86)
      triplet=i686-w64-mingw32 tree=build-win32 WINEARCH=win32
      WINE_LOADER=/usr/lib/wine/wine
      ;;
    *) wine_fail "unknown Windows architecture '$WIN_ARCH' (x86 or x64)" ;;
  esac
  WIN_TREE="$WINE_SOURCE_DIR/$tree"
  WIN_BIN="$WIN_TREE/bin"
  WIN_GXX=$(command -v "$triplet-g++-win32" || command -v "$triplet-g++") ||
    wine_fail "$triplet-g++ not found (./scripts/deps installs it)"
  WIN_OBJDUMP=$(command -v "$triplet-objdump") ||
    wine_fail "$triplet-objdump not found (./scripts/deps installs it)"
  [ -x "$WINE_LOADER" ] ||
    wine_fail "$WINE_LOADER not found (./scripts/deps installs wine64 and wine32:i386)"
  WINESERVER=/usr/lib/wine/wineserver
  [ -x "$WINESERVER" ] || wine_fail "$WINESERVER not found (./scripts/deps installs wine)"
  wine_probe_loader

  mkdir -p "$work" || wine_fail "cannot make $work"
  work=$(cd "$work" && pwd)
  wine_work=$work
  export WINEPREFIX="$work/prefix" WINEARCH WINELOADER="$WINE_LOADER" WINESERVER
  export WINEDEBUG=-all
  # No Mono or Gecko: the prefix would otherwise offer to download them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Tests bring their own X server when they need one.
  unset DISPLAY WAYLAND_DISPLAY
  trap wine_cleanup EXIT
}

# Whether the kernel runs the loader at all: a 32-bit loader on a kernel
# without 32-bit support fails with "Exec format error" before Wine starts.
# That, and only that, is a skip; any other failure is the test's failure.
wine_probe_loader() {
  local output status
  output=$("$WINE_LOADER" --version 2>&1)
  status=$?
  if [ $status -eq 0 ]; then
    echo "$WIN_ARCH: $output ($WINE_LOADER)"
    return
  fi
  if [ $status -eq 126 ] || grep -qi 'exec format error' <<<"$output"; then
    wine_skip "this machine cannot run 32-bit programs: $WINE_LOADER gives: $output"
  fi
  wine_fail "$WINE_LOADER --version failed with status $status: $output"
}

# The prefix is shared by every test of its architecture and keeps what the
# last one stored: a test that depends on the settings starts from none.
wine_forget_settings() {
  "$WINE_LOADER" reg delete 'HKCU\Software\Marrowfen\Gossamire' /f >/dev/null 2>&1
}

# Cross-compiles a probe: wine_compile SOURCE OUT.exe [EXTRA FLAGS...]
wine_compile() {
  local source=$1 out=$2
  shift 2
  "$WIN_GXX" -std=c++17 -O2 -Wall -Wextra -Werror -static-libgcc -static-libstdc++ \
      "$source" -o "$out" "$@" || wine_fail "$(basename "$source") did not compile for $WIN_ARCH"
}

# An X server of the test's own on a free display (the shared starter,
# tests/support/xvfb.sh, in the work folder); sets DISPLAY.
# wine_start_xvfb [WxHxDEPTH]
wine_start_xvfb() {
  local screen=${1:-1280x1024x24}
  command -v Xvfb >/dev/null || wine_fail "Xvfb not found (./scripts/deps installs xvfb)"
  [ -n "$wine_work" ] || wine_fail "wine_start_xvfb before wine_init"
  start_xvfb "$wine_work" -screen 0 "$screen" || wine_fail "Xvfb did not start"
  export DISPLAY=$display
}

# Runs a Windows program in the prefix, from the program's folder, and
# returns its exit status (124 when it ran out of time):
# wine_run SECONDS PROGRAM [ARG...]
wine_run() {
  local seconds=$1 program=$2
  shift 2
  (cd "$(dirname "$program")" && timeout "$seconds" "$WINE_LOADER" "$program" "$@")
}

# Same, in the background; the pid is in WINE_PID and the program is ended
# with the test if it is still running then.
wine_run_background() {
  wine_run "$@" &
  WINE_PID=$!
  wine_background_pids+=("$WINE_PID")
}

# Waits until every program of the prefix has ended and its server with them.
wine_wait_server() {
  timeout 60 "$WINESERVER" -w
}

# A scaled display: the prefix's DPI (LogPixels; 96 is unscaled) until the
# test ends, when the prefix gets its default back for the other tests.
# wine_set_dpi DPI
wine_set_dpi() {
  "$WINE_LOADER" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 || wine_fail "cannot set the prefix's DPI to $1"
  wine_dpi_set=1
}
wine_dpi_set=""

wine_cleanup() {
  local pid
  for pid in "${wine_background_pids[@]}"; do kill "$pid" 2>/dev/null; done
  if [ -n "$wine_dpi_set" ]; then
    "$WINE_LOADER" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  fi
  # Programs of the prefix that outlive the test: this prefix's server ends them.
  if ! timeout 20 "$WINESERVER" -w 2>/dev/null; then
    "$WINESERVER" -k 2>/dev/null
  fi
  stop_xvfb
  wait 2>/dev/null
  return 0
}

# The Windows form of a path, as programs in the prefix see it.
wine_windows_path() {
  "$WINE_LOADER" winepath -w "$1" 2>/dev/null | tr -d '\r'
}
