#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# shellcheck disable=SC2034 # the arrays of commands go to vt_pairs by name
# The Windows build's load as whole processes under Wine, against the same competitor
# built for Windows: process_load.exe (reset, the whole file into the model, release)
# and process_anchor_load.exe (1 MiB reads, memchr, from_chars, every value kept in a
# std::vector), both cross-built by mingw-w64, on the files run.sh reads natively (bare
# line segments and mixed content, 10 MB and 100 MB); then the program itself,
# tree_headless.exe, on each file as the host's, against the competitor on the same.
#
#   bench/process/wine.sh BUILD WINBUILD [ROUNDS]
#
# BUILD: the native release build folder (its process_time starts and times each run,
# its process_gen makes the files); WINBUILD: the folder of the mingw-x64-bench preset
# (cmake --preset mingw-x64-bench && cmake --build --preset mingw-x64-bench). This
# script builds nothing. ROUNDS: pairs of runs per ratio (default 7). DATA, CORE as
# for run.sh (the files are shared with it).
#
# Every run is one Windows process under Wine, the program's start to its exit, and
# before each, untimed in the pair, process_empty.exe (a program that does nothing)
# runs and is timed the same way: Wine's own start and end of a process, which a user
# of Windows does not pay. Its median is subtracted from both sides of every pair
# before the ratio is taken. The prefix (WINEPREFIX, default WINBUILD/bench-prefix) is
# made on first use, and its wineserver, pinned to CORE like the programs, runs from the
# first run to the last, so no run pays for starting it; it is ended on exit.
#
# Prints for each file "ratio: wine-load-<kind>-<size>/competitor <median> (<min>–<max>)"
# and "ratio: wine-headless-<kind>-<size>/competitor ..." with Wine's start subtracted,
# and "info:" lines with the ratio of the whole processes
# as timed, the seconds behind it, the peak memory, and Wine's start.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: bench/process/wine.sh BUILD WINBUILD [ROUNDS]" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=$(cd "$1" && pwd)
WINBUILD=$(cd "$2" && pwd)
ROUNDS=${3:-${ROUNDS:-7}}
DATA=${DATA:-$BUILD/process-data}
if [ -z "${CORE:-}" ]; then
  n=$(nproc)
  if [ "$n" -gt 1 ]; then CORE="$((n - 2)),$((n - 1))"; else CORE=0; fi
fi
export BUILD DATA ROUNDS CORE
# shellcheck source=common.sh
. "$here/common.sh"

if [ ! -x "$VT_TIMER" ] || [ ! -x "$VT_GEN" ]; then
  echo "wine.sh: $BUILD holds no bench/process programs: build the release preset first" >&2
  exit 2
fi
win=$WINBUILD/bench/process
for p in bench/process/process_load bench/process/process_anchor_load bench/process/process_empty app/tree_headless; do
  [ -f "$WINBUILD/$p.exe" ] || {
    echo "wine.sh: $WINBUILD/$p.exe is missing: build the mingw-x64-bench preset first" >&2
    exit 2
  }
done
command -v taskset >/dev/null || {
  echo "wine.sh: taskset (util-linux) is missing" >&2
  exit 2
}
# Wine's 64-bit loader itself: it becomes the Windows process, so the timer's child is
# the program and its user and system seconds and peak memory are the program's. (The
# wine command starts a launcher, start.exe, which starts the program as a process of
# its own and waits for it.)
wine=${WINE64:-$(command -v wine64 || true)}
for w in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
  if [ -z "$wine" ] && [ -x "$w" ]; then wine=$w; fi
done
[ -n "$wine" ] || {
  echo "wine.sh: Wine's 64-bit loader wine64 is missing (WINE64= names it)" >&2
  exit 2
}
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${WINEPREFIX:-$WINBUILD/bench-prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop_wine() { timeout 20 "$wineserver" -k >/dev/null 2>&1 </dev/null || true; }
trap stop_wine EXIT
mkdir -p "$WINEPREFIX"
# The prefix is the benchmark's own: a server left from before is ended, so that the
# one of these runs is started pinned.
stop_wine
taskset -c "$CORE" "$wineserver" -p </dev/null >/dev/null 2>&1 || true
# The prefix's service processes start with its first program: here, outside the runs.
boot=(wineboot)
[ -f "$WINEPREFIX/system.reg" ] || boot=(wineboot -i)
timeout 300 "$wine" "${boot[@]}" </dev/null >/dev/null 2>&1 || {
  echo "wine.sh: wineboot could not make the prefix $WINEPREFIX" >&2
  exit 1
}

# The Windows name of a file, through drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Before every timed run: one run of the empty program, its report kept in EMPTY.
EMPTY=()
empty_run() {
  local out
  out=$(vt_run "$wine" "$win/process_empty.exe") || return 1
  EMPTY+=("$out")
}

# Median of Wine's start in FIELD, of the runs in EMPTY.
empty_median() {
  local run
  for run in "${EMPTY[@]}"; do echo "$run"; done |
    awk -v f="$1" '{ print $f }' | vt_median_range '%.6f' | awk '{ print $1 }'
}

# ratio_less NAME FIELD START: as vt_ratio, START taken from both sides of every pair.
ratio_less() {
  local name=$1 field=$2 start=$3 r
  for ((r = 0; r < ${#VT_A[@]}; r++)); do
    echo "${VT_A[r]} ${VT_B[r]}"
  done | awk -v f="$2" -v s="$start" '{ print ($f - s) / ($(f + 5) - s) }' |
    { printf 'ratio: %s ' "$name"; vt_median_range '%.3f'; }
}

# A host's file as the host has just written it, before every run of the headless rows:
# tree_headless replaces the file it reads.
host=$DATA/wine-host
fresh_host() {
  cp "$file" "$host/JWC_TEMP.TXT" && empty_run
}

# measure NAME [SETUP]: the pairs of the arrays subject and competitor, each run after
# one of the empty program (and SETUP first, when given); prints the ratio with Wine's
# start subtracted and what stands behind it.
all_empty=()
measure() {
  local name=$1 start
  EMPTY=()
  vt_pairs subject competitor "${2:-empty_run}"
  all_empty+=("${EMPTY[@]}")
  start=$(empty_median "$VT_WALL")
  ratio_less "$name/competitor" "$VT_WALL" "$start"
  echo "info: $name whole processes, Wine's start included: $(vt_ratio x "$VT_WALL" | cut -d' ' -f3-)"
  echo "info: $name seconds: tool $(vt_each A "$VT_WALL" 1 %.3f)," \
    "competitor $(vt_each B "$VT_WALL" 1 %.3f), Wine's start $start;" \
    "user and system: tool $(vt_each A "$VT_USER" 1 %.3f) $(vt_each A "$VT_SYS" 1 %.3f)," \
    "competitor $(vt_each B "$VT_USER" 1 %.3f) $(vt_each B "$VT_SYS" 1 %.3f);" \
    "peak MiB: tool $(vt_each A "$VT_PEAK" 1/1024 %.0f)," \
    "competitor $(vt_each B "$VT_PEAK" 1/1024 %.0f)"
}

echo "info: Wine $("$wine" --version 2>/dev/null), prefix $WINEPREFIX"
echo "info: pinned to processors $CORE, $ROUNDS rounds, files in $DATA"
for kind in lines mixed; do
  for size in 10MB:10000000 100MB:100000000; do
    file=$(vt_data "$kind" bytes "${size#*:}")
    subject=("$wine" "$win/process_load.exe" "$(winpath "$file")")
    competitor=("$wine" "$win/process_anchor_load.exe" "$(winpath "$file")")
    measure "wine-load-$kind-${size%:*}"
  done
done
# The program itself: tree_headless.exe reads the host's file, presses OK and writes
# the host's file back with the stored (default) parameters: from the bare lines, which
# hold no picked point, the five attribute lines; from the mixed file, whose picked
# points place a tree, those and the tree's 15 segments (4 levels), about 1 KB.
rm -rf "$host"
mkdir -p "$host"
for kind in lines mixed; do
  for size in 10MB:10000000 100MB:100000000; do
    file=$(vt_data "$kind" bytes "${size#*:}")
    subject=("$wine" "$WINBUILD/app/tree_headless.exe" "$(winpath "$host")")
    competitor=("$wine" "$win/process_anchor_load.exe" "$(winpath "$host/JWC_TEMP.TXT")")
    measure "wine-headless-$kind-${size%:*}" fresh_host
  done
done
rm -rf "$host"
EMPTY=("${all_empty[@]}")
VT_A=("${EMPTY[@]}")
echo "info: Wine's start (process_empty.exe), seconds: $(vt_each A "$VT_WALL" 1 %.4f);" \
  "user $(vt_each A "$VT_USER" 1 %.4f), system $(vt_each A "$VT_SYS" 1 %.4f);" \
  "peak MiB $(vt_each A "$VT_PEAK" 1/1024 %.1f)"
