# shellcheck shell=bash
# What the parts of the whole-process benchmarks share; sourced by each *.part.sh.
#
# A part runs with BUILD (the release build folder), DATA (the scratch folder of the
# generated files) and ROUNDS (pairs of runs per ratio) set; CORE (taskset's list,
# default 14) holds the processors every measured process is pinned to. It prints lines
#   ratio: <name> <median> (<min>–<max>)
# and may print lines "info: ..." beside them.
#
# Each measured run is one whole process started by process_time, which reports its
# wall, user and system seconds and its peak resident set. A ratio pairs a subject with
# an anchor: after one unmeasured run of each (their files are then in the page cache),
# the two run one right after the other ROUNDS times, each first in every other round,
# and the ratio is taken pair by pair, so drift on a shared machine falls on both alike.

: "${BUILD:?BUILD: the release build folder}"
: "${DATA:?DATA: the scratch folder for generated files}"
: "${ROUNDS:=7}"
: "${CORE:=14}"

VT_TIMER="$BUILD/bench/process/process_time"
VT_GEN="$BUILD/bench/process/process_gen"

# One measured run of the command: "wall user system peak-KiB status".
vt_run() {
  local out
  out=$(taskset -c "$CORE" "$VT_TIMER" "$@") || return 1
  if [ "${out##* }" != 0 ]; then
    echo "vt_run: $* exited with ${out##* }" >&2
    return 1
  fi
  echo "$out"
}

# vt_data KIND UNIT N: the path of a generated file (process_gen KIND UNIT N), made once
# and kept in DATA; its number of lines is in the same name with .lines added.
vt_data() {
  local f="$DATA/$1-$2-$3.txt"
  if [ ! -s "$f" ] || [ ! -s "$f.lines" ]; then
    mkdir -p "$DATA"
    "$VT_GEN" "$1" "$2" "$3" "$f.part" >"$f.lines.part" || return 1
    mv "$f.part" "$f"
    mv "$f.lines.part" "$f.lines"
  fi
  echo "$f"
}

# vt_lines FILE: the number of lines of a file vt_data made.
vt_lines() {
  cat "$1.lines"
}

# vt_pairs A B [SETUP]: runs the commands held in the arrays named A and B in turn
# ROUNDS times, the first of each pair A in even rounds and B in odd ones; the
# reports of their runs are left in VT_A and VT_B, one entry a run. SETUP, a command,
# runs untimed before every run (a fresh input file, say).
vt_pairs() {
  local -n vt_a=$1 vt_b=$2
  local setup=${3:-:}
  VT_A=()
  VT_B=()
  $setup && vt_run "${vt_a[@]}" >/dev/null || return 1
  $setup && vt_run "${vt_b[@]}" >/dev/null || return 1
  local r a b
  for ((r = 0; r < ROUNDS; r++)); do
    if ((r % 2 == 0)); then
      $setup && a=$(vt_run "${vt_a[@]}") || return 1
      $setup && b=$(vt_run "${vt_b[@]}") || return 1
    else
      $setup && b=$(vt_run "${vt_b[@]}") || return 1
      $setup && a=$(vt_run "${vt_a[@]}") || return 1
    fi
    VT_A+=("$a")
    VT_B+=("$b")
  done
}

# Field numbers of a run's report, for the parts.
# shellcheck disable=SC2034
{
  VT_WALL=1
  VT_USER=2
  VT_SYS=3
  VT_PEAK=4
}

# A scale "A" or "A/B" (awk -v s=...) as the number sc.
VT_SCALE='BEGIN { n = split(s, q, "/"); sc = n == 2 ? q[1] / q[2] : q[1] + 0 }'

# "median (min–max)" of the numbers on standard input, printed with FORMAT.
vt_median_range() {
  sort -g | awk -v fmt="$1" '
    { v[NR] = $1 }
    END {
      if (NR == 0) exit 1
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf fmt " (" fmt "–" fmt ")\n", m, v[1], v[NR]
    }'
}

# vt_ratio NAME FIELD [SCALE]: of the last vt_pairs, prints
#   ratio: NAME <median> (<min>–<max>)
# of subject / anchor in FIELD, pair by pair, times SCALE (default 1; "A" or "A/B").
vt_ratio() {
  local name=$1 field=$2 scale=${3:-1} r
  for ((r = 0; r < ${#VT_A[@]}; r++)); do
    echo "${VT_A[r]} ${VT_B[r]}"
  done | awk -v f="$field" -v s="$scale" "$VT_SCALE"'{ print $f / $(f + 5) * sc }' |
    { printf 'ratio: %s ' "$name"; vt_median_range '%.3f'; }
}

# vt_each A|B FIELD SCALE FORMAT: "median (min–max)" of one side's runs of the last
# vt_pairs, FIELD times SCALE.
vt_each() {
  local -n vt_side="VT_$1"
  local run
  for run in "${vt_side[@]}"; do
    echo "$run"
  done | awk -v f="$2" -v s="$3" "$VT_SCALE"'{ print $f * sc }' | vt_median_range "$4"
}
