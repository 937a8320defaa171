#!/usr/bin/env bash
# Runs tests of one test program under a file-size limit, with SIGXFSZ ignored, so a
# write past it fails as on a full drive: for the Windows programs under Wine, which
# cannot set one themselves. The program learns the limit from VT_FILE_SIZE_LIMIT, and
# from VT_NO_NEW_FILES_DIR a folder where no file may be made or removed, not even by
# root (made immutable), holding a writable JWC_TEMP.TXT; it skips what needs them
# otherwise, and a skip here is a failure.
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
# The server writes the prefix's registry, and a first start of the program may bring
# the prefix up to date: both are done before the limit, which they would inherit
# otherwise.
"$VT_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
timeout 120 "${runner[@]}" "$exe" --gtest_list_tests >/dev/null 2>&1 </dev/null
work=$(mktemp -d)
out=$work/out
trap 'chattr -i "$work/dir" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/dir" && : >"$work/dir/JWC_TEMP.TXT" && chmod 0666 "$work/dir/JWC_TEMP.TXT" || exit 1
if ! chattr +i "$work/dir" 2>/dev/null; then
  echo "skipped: no folder can be made immutable here (chattr +i)"
  exit 77
fi
# Standard output is a pipe, which no file-size limit holds.
(trap '' XFSZ; ulimit -f $((bytes / 1024)) &&
  exec env VT_FILE_SIZE_LIMIT="$bytes" VT_NO_NEW_FILES_DIR="$(vt_winpath "$work/dir")" timeout 120 "${runner[@]}" "$exe" --gtest_filter="$filter") |
  cat >"$out"
status=${PIPESTATUS[0]}
cat "$out"
[ "$status" -eq 0 ] || exit 1
if grep -q '^\[  SKIPPED \]' "$out" || ! grep -q '^\[  PASSED  \]' "$out"; then
  echo "FAIL: the tests did not run under the limit"
  exit 1
fi
