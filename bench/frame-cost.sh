#!/usr/bin/env bash
# What a frame costs in instructions (callgrind), as bench/frame-cost.md
# counts it: gossamire_frame_timer --seed 7 --warmup 110 --frames 10 at
# 1280x720, LP_NUM_THREADS=0 so that llvmpipe rasterises on the timed thread,
# counting the timed frames only (--toggle-collect='*TimedFrame*'). Cases: the
# backdrop alone (no butterfly data), 20 butterflies with shadows, 100 with
# shadows. Prints each case's millions of instructions per frame and its ratio
# to the backdrop alone.
#
#   bench/frame-cost.sh [--species DIR] [--timer PATH] [--backdrop M]
#   bench/frame-cost.sh --counts BACKDROP B20 B100
#
# --species draws another species folder (say, one saved before a change to
# the models); --backdrop takes the backdrop-alone count from an earlier run
# instead of measuring it again (it does not depend on the species); --counts
# only prints the ratios of counts taken earlier (M instructions per frame). A benchmark, not a test: it takes about ten
# minutes and asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
species=$root/build/bin/BFlyData
timer=$root/build/bin/gossamire_frame_timer
counts=()
backdrop=
while [ $# -gt 0 ]; do
  case "$1" in
    --species) species=$(realpath "$2"); shift 2 ;;
    --timer) timer=$(realpath "$2"); shift 2 ;;
    --backdrop) backdrop=$2; shift 2 ;;
    --counts) counts=("$2" "$3" "$4"); shift 4 ;;
    *) echo "usage: $0 [--species DIR] [--timer PATH] [--backdrop M] | --counts BACKDROP B20 B100" >&2
       exit 2 ;;
  esac
done

ratios() {
  awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN {
    printf "%-28s %7.2f M / frame\n", "backdrop alone", a
    printf "%-28s %7.2f M / frame  %.3f x the backdrop alone\n", "20 butterflies + shadows", b, b / a
    printf "%-28s %7.2f M / frame  %.3f x the backdrop alone\n", "100 butterflies + shadows", c, c / a
  }'
}

if [ ${#counts[@]} -eq 3 ]; then
  ratios "${counts[@]}"
  exit 0
fi

command -v valgrind >/dev/null || { echo "frame-cost: valgrind is not installed" >&2; exit 1; }
[ -x "$timer" ] || cmake --build build --target gossamire_frame_timer species -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/no-butterflies"
# The picture scripts/bench-frames draws over, the same every time.
convert -seed 7 -size 1920x1080 plasma:teal-wheat -blur 0x3 -quality 90 "$work/pictures/backdrop.jpg"

# settings FILE MAXBFLY WANTSHADOW BFLYPATH
settings() {
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Marrowfen\\Gossamire]\n' >"$1"
  printf '"MaxBFly"=dword:%08x\n"WantShadow"=dword:%08x\n' "$2" "$3" >>"$1"
  printf '"BGType"=dword:00000002\n"BGPath"="%s/pictures/"\n"BFly Path"="%s"\n' \
    "$work" "$4" >>"$1"
}
settings "$work/backdrop.reg" 100 1 "$work/no-butterflies/"
settings "$work/b20.reg" 20 1 "$species/"
settings "$work/b100.reg" 100 1 "$species/"

frames=10
# Millions of instructions per timed frame of one case.
count() {
  DISPLAY= WAYLAND_DISPLAY= LP_NUM_THREADS=0 GOSSAMIRE_REGISTRY="$work/$1.reg" \
    valgrind --tool=callgrind --toggle-collect='*TimedFrame*' \
    --callgrind-out-file="$work/$1.out" \
    "$timer" --size 1280x720 --seed 7 --warmup 110 --frames "$frames" \
    >"$work/$1.log" 2>&1
  awk -v n="$frames" '/^(summary|totals):/ { print $2 / n / 1e6; exit }' "$work/$1.out"
}

[ -n "$backdrop" ] || backdrop=$(count backdrop)
ratios "$backdrop" "$(count b20)" "$(count b100)"
