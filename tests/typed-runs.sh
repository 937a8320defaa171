#!/usr/bin/env bash
# The typed-runs table that the runs under Wine are held against must be what the
# headless program writes for the same inputs: runs each row and compares the hashes.
#   tests/typed-runs.sh TREE_HEADLESS
set -uo pipefail
headless=$1
here=$(cd "$(dirname "$0")" && pwd)
table="$here/fixtures/runs/typed-runs.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
while IFS='|' read -r name args out_hash dat_hash; do
  name=$(echo "$name" | xargs) args=$(echo "$args" | xargs)
  out_hash=$(echo "$out_hash" | xargs) dat_hash=$(echo "$dat_hash" | xargs)
  dir="$work/$name"
  mkdir -p "$dir"
  cp "$here/fixtures/runs/host.txt" "$dir/JWC_TEMP.TXT"
  # shellcheck disable=SC2086
  timeout 30 "$headless" "$dir" $args >/dev/null 2>&1
  got_out=$(sha256sum <"$dir/JWC_TEMP.TXT" | cut -c1-64)
  got_dat=$(sha256sum <"$dir/tree.dat" 2>/dev/null | cut -c1-64)
  if [ "$got_out" = "$out_hash" ] && [ "$got_dat" = "$dat_hash" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: JWC_TEMP.TXT $got_out, settings $got_dat"
  fi
done < <(grep -v '^#' "$table" | grep '|')
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
