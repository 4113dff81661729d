#!/usr/bin/env bash
# Checks that a built module exports exactly the thirteen plain entry points
# and nothing else.
#   check_exports.sh dll <gossamire.dll> <objdump>  a cross-built Windows module
#   check_exports.sh so <libgossamire.so> <nm>      the Linux shared library
set -uo pipefail

expected="DisplayDialog
DrawStuff
EndStuff
GetModuleFlags
GetModuleName
GetModuleType
GetModuleVersion
GetRegistryPath
HandleInteractiveStuff
SetEngineInfo
SetModuleFont
SetupStuff
UpdateStuff"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Compares a sorted name list with the expected one and shows the difference.
compare() {
  local what=$1 actual=$2
  if [ "$actual" != "$expected" ]; then
    echo "$what exports differ from the thirteen entry points (- expected, + found):" >&2
    diff <(echo "$expected") <(echo "$actual") >&2
    exit 1
  fi
  echo "$what exports exactly the thirteen entry points:"
  echo "$actual" | sed 's/^/  /'
}

check_dll() {
  local dll=$1 objdump=$2
  command -v "$objdump" >/dev/null || fail "$objdump not found (./scripts/deps installs it)"
  [ -f "$dll" ] || fail "$dll was not built: run ./scripts/build --win32"

  local dump
  dump=$("$objdump" -p "$dll") || fail "$objdump could not read $dll"
  # The name pointer table: one "[ n] Name" line per named export.
  local names
  names=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | LC_ALL=C sort)
  [ -n "$names" ] || fail "$dll has no export name table"
  compare "$dll" "$names"
  # Every exported address must carry one of those names: no ordinal-only extras.
  local addresses
  addresses=$(echo "$dump" | sed -n '/^Number in:/,/^Table Addresses/p' |
              sed -n 's/^[[:space:]]*Export Address Table[[:space:]]*\([0-9a-fA-F]\{1,\}\)$/\1/p')
  [ -n "$addresses" ] || fail "no export address count in the objdump output"
  [ $((16#$addresses)) -eq 13 ] ||
    fail "gossamire.dll has $((16#$addresses)) export addresses, 13 expected"
}

check_so() {
  local so=$1 nm=$2
  command -v "$nm" >/dev/null || fail "$nm not found"
  [ -f "$so" ] || fail "$so was not built"
  local symbols
  symbols=$("$nm" -D --defined-only "$so") || fail "$nm could not read $so"
  # Functions (T, W, i) must be exactly the thirteen.
  local functions
  functions=$(echo "$symbols" | awk '$2 ~ /^[TtWi]$/ {print $3}' | LC_ALL=C sort)
  compare "$(basename "$so")" "$functions"
  # Nothing else may be visible either (the linker's own markers aside).
  local others
  others=$(echo "$symbols" | awk '$2 !~ /^[TtWi]$/ && $3 !~ /^(_edata|_end|__bss_start)$/ {print}')
  [ -z "$others" ] || fail "$(basename "$so") also exports:
$others"
}

case "${1:-}" in
  dll) check_dll "$2" "$3" ;;
  so) check_so "$2" "$3" ;;
  *) fail "usage: $0 dll <gossamire.dll> <objdump> | so <libgossamire.so> <nm>" ;;
esac
