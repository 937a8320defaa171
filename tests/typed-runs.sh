#!/usr/bin/env bash
# The typed-runs table that the runs under Wine are held against must be what the
# headless program writes for the same inputs: runs each row and compares the hashes
# and the exit status.
#   tests/typed-runs.sh TREE_HEADLESS
set -uo pipefail
headless=$1
here=$(cd "$(dirname "$0")" && pwd)
table="$here/fixtures/runs/typed-runs.txt"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# shellcheck source=table-rows.sh
. "$here/table-rows.sh"
passed=0 failed=0
# check_row NAME ARGS OUT_HASH DAT_HASH STATUS [HOST]: one row of the table.
check_row() {
  local name=$1 args=${2:-} out_hash=${3:-} dat_hash=${4:-} want_status=${5:-} host=${6:-}
  local dir="$work/$name" status got_out got_dat
  mkdir -p "$dir"
  cp "$here/fixtures/runs/${host:-host.txt}" "$dir/JWC_TEMP.TXT"
  # shellcheck disable=SC2086
  timeout 30 "$headless" "$dir" $args >"$work/$name.log" 2>&1
  status=$?
  got_out=$(sha256sum <"$dir/JWC_TEMP.TXT" 2>/dev/null | cut -c1-64)
  got_dat=none
  [ -e "$dir/tree.dat" ] && got_dat=$(sha256sum <"$dir/tree.dat" | cut -c1-64)
  if [ "$got_out" = "$out_hash" ] && [ "$got_dat" = "$dat_hash" ] && [ "$status" = "$want_status" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit $status (want $want_status), JWC_TEMP.TXT ${got_out:-missing}, settings $got_dat"
    sed 's/^/  /' "$work/$name.log"
  fi
}
vt_each_row "$table" check_row
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
