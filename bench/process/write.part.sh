#!/usr/bin/env bash
# Writing as whole processes, each against its anchor (write_anchor: the same numbers
# through to_chars(general, 15), one fwrite, a new temporary file renamed over the
# target):
#   writer       writer_process: a 15-level tree through the emitters and SaveJwwFile
#   tree-run-15  tree_headless DIR 15 25 0.72 on a host file of 1,000 lines: read,
#                dialog, settings, generate, write, as the user runs the tool
# Env: BUILD (a release build folder), DATA (a scratch folder), ROUNDS (default 21).
# Prints "ratio: NAME MEDIAN (MIN–MAX)" for each.
set -euo pipefail
: "${BUILD:?BUILD must name a release build folder}" "${DATA:?DATA must name a scratch folder}"
rounds=${ROUNDS:-21}
anchor=$BUILD/bench/write_anchor
writer=$BUILD/bench/writer_process
headless=$BUILD/app/tree_headless
for p in "$anchor" "$writer" "$headless"; do
  [ -x "$p" ] || { echo "write.part.sh: missing $p (build the release preset)" >&2; exit 1; }
done
work=$DATA/write
rm -rf "$work"
mkdir -p "$work/run" "$work/anchor" "$work/writer"

# ---- alternation (to be replaced by bench/process/common.sh's at merge) --------------
# Microseconds of one run of the command, from bash's own clock: no process of its own.
vt_time_us() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >/dev/null
  t1=$EPOCHREALTIME
  echo $((${t1/./} - ${t0/./}))
}
# alternate NAME SETUP SUBJECT... -- ANCHOR...: ROUNDS rounds of SETUP (untimed) and
# the subject, SETUP and the anchor, the two in turn first; prints the median of the
# rounds' ratios and their range.
vt_alternate() {
  local name=$1 setup=$2
  shift 2
  local -a subject=() anchorCmd=()
  while [ "$1" != -- ]; do subject+=("$1"); shift; done
  shift
  anchorCmd=("$@")
  $setup; "${subject[@]}" >/dev/null; $setup; "${anchorCmd[@]}" >/dev/null  # warm the caches
  local ratios=() s a
  for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
      $setup; s=$(vt_time_us "${subject[@]}")
      $setup; a=$(vt_time_us "${anchorCmd[@]}")
    else
      $setup; a=$(vt_time_us "${anchorCmd[@]}")
      $setup; s=$(vt_time_us "${subject[@]}")
    fi
    ratios+=("$(awk -v s="$s" -v a="$a" 'BEGIN { printf "%.4f", s / a }')")
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v name="$name" '
    { v[NR] = $1 }
    END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "ratio: %s %.3f (%.3f–%.3f)\n", name, m, v[1], v[NR]
    }'
}
# ---- end of alternation ----------------------------------------------------------------

# A host's file as the tool finds it: header values, attributes, two picked points,
# then line elements up to 1,000 lines in all.
awk 'BEGIN {
  printf "hk 1\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nhzs 0 0\r\n"
  printf "lg1\r\nly2\r\nlc3\r\nlt1\r\nlw0\r\ncn1\r\nhp1 123.456 78.9\r\nhp2 181.2 240.1\r\n"
  for (i = 11; i < 1000; i++) {
    x = i * 1.25
    printf "%.15g %.15g %.15g %.15g\r\n", x, x * 0.5, x + 10.125, x * 0.5 + 3.3
  }
}' >"$work/host.txt"
tree=(123.456 78.9 181.2 240.1 15 25 0.72)

fresh_host() { cp "$work/host.txt" "$work/run/JWC_TEMP.TXT"; }
nothing() { :; }

# The first run stores the typed parameters; every timed run finds them stored.
fresh_host
"$headless" "$work/run" 15 25 0.72
lines=$(wc -l <"$work/run/JWC_TEMP.TXT")
[ "$lines" -eq 32772 ] || { echo "write.part.sh: the run wrote $lines lines, not 32772" >&2; exit 1; }

vt_alternate writer nothing "$writer" "$work/writer/JWC_TEMP.TXT" "${tree[@]}" -- \
  "$anchor" "$work/anchor/JWC_TEMP.TXT" "${tree[@]}"
vt_alternate tree-run-15 fresh_host "$headless" "$work/run" 15 25 0.72 -- \
  "$anchor" "$work/anchor/JWC_TEMP.TXT" "${tree[@]}"
rm -rf "$work"
