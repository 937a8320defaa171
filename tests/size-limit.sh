#!/usr/bin/env bash
# Runs tests of one test program under a file-size limit, with SIGXFSZ ignored, so a
# write past it fails as on a full drive: for the Windows programs under Wine, which
# cannot set one themselves. The program learns the limit from VT_FILE_SIZE_LIMIT and
# skips what needs it otherwise; a skip here is a failure.
#   tests/size-limit.sh BYTES "WINE" TEST_EXE GTEST_FILTER
# Exits 77 (skipped) when this Wine cannot run the program.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] || { echo "usage: $0 BYTES RUNNER TEST_EXE GTEST_FILTER" >&2; exit 2; }
bytes=$1 exe=$3 filter=$4
read -r -a runner <<<"$2"
# shellcheck source=e2e/wine-env.sh
. "$here/e2e/wine-env.sh"
vt_need_wine || exit 1
if vt_cannot_run "$exe"; then echo "skipped: this Wine cannot run $exe"; exit 77; fi
# The server writes the prefix's registry: it is started before the limit, which it
# would inherit otherwise.
"$VT_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Standard output is a pipe, which no file-size limit holds.
(trap '' XFSZ; ulimit -f $((bytes / 1024)) &&
  exec env VT_FILE_SIZE_LIMIT="$bytes" "${runner[@]}" "$exe" --gtest_filter="$filter") | cat >"$out"
status=${PIPESTATUS[0]}
cat "$out"
[ "$status" -eq 0 ] || exit 1
if grep -q '^\[  SKIPPED \]' "$out" || ! grep -q '^\[  PASSED  \]' "$out"; then
  echo "FAIL: the tests did not run under the limit"
  exit 1
fi
