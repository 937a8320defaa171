#!/usr/bin/env bash
# Runs every row of tests/fixtures/runs/headless-runs.txt through two builds of
# tree_headless and compares what they leave, byte for byte: the exchange file and
# the settings file. A runner is a program, or "EMULATOR PROGRAM" for a Windows one
# under Wine (then its folder is given as a Z: path).
#   tests/headless-diff.sh NATIVE_RUNNER "WINE tree_headless.exe"
# Exits 77 (skipped) when a runner is missing or this Wine cannot run it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/fixtures/runs"
[ $# -eq 2 ] || { echo "usage: $0 RUNNER RUNNER" >&2; exit 2; }
read -r -a first <<<"$1"
read -r -a second <<<"$2"
for r in "${first[-1]}" "${second[-1]}"; do
  [ -f "$r" ] || { echo "skipped: no runner $r"; exit 77; }
done
if [ "${#second[@]}" -gt 1 ] || [ "${#first[@]}" -gt 1 ]; then
  # shellcheck source=e2e/wine-env.sh
  . "$here/e2e/wine-env.sh"
  for r in "${first[-1]}" "${second[-1]}"; do
    case $r in *.exe) if vt_cannot_run "$r"; then echo "skipped: this Wine cannot run $r"; exit 77; fi ;; esac
  done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run RUNNER_WORDS... -- DIR ARGS...
run() {
  local -a cmd=()
  while [ "$1" != -- ]; do cmd+=("$1"); shift; done
  shift
  local dir=$1
  shift
  local log=$dir.log
  [ "${#cmd[@]}" -gt 1 ] && dir="Z:$dir"
  timeout 120 "${cmd[@]}" "$dir" "$@" >"$log" 2>&1
  echo "exit $?" >>"$log"
}

# shellcheck source=table-rows.sh
. "$here/table-rows.sh"
passed=0 failed=0
# check_row NAME HOST ARGS: one row of the table, through both runners.
check_row() {
  local name=$1 host=${2:-} args=${3:-} side
  for side in a b; do
    mkdir -p "$work/$name/$side"
    cp "$fixtures/$host" "$work/$name/$side/JWC_TEMP.TXT"
  done
  # shellcheck disable=SC2086
  run "${first[@]}" -- "$work/$name/a" $args
  # shellcheck disable=SC2086
  run "${second[@]}" -- "$work/$name/b" $args
  if cmp -s "$work/$name/a/JWC_TEMP.TXT" "$work/$name/b/JWC_TEMP.TXT" &&
    cmp -s "$work/$name/a/tree.dat" "$work/$name/b/tree.dat" &&
    [ "$(head -c 2 "$work/$name/a/JWC_TEMP.TXT")" != hq ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name ($host, $args):"
    for side in a b; do
      echo "  runner $side: $(tail -n 3 "$work/$name/$side.log" | tr '\n' ' ')"
      echo "    $(ls -l "$work/$name/$side" | tail -n +2 | awk '{print $5, $9}' | tr '\n' ' ')"
    done
    diff <(tr -d '\r' <"$work/$name/a/JWC_TEMP.TXT") <(tr -d '\r' <"$work/$name/b/JWC_TEMP.TXT") | head -6
  fi
}
vt_each_row "$fixtures/headless-runs.txt" check_row
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
