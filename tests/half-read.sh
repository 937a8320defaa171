#!/usr/bin/env bash
# The headless program on an exchange file it cannot read whole (memory runs out
# part-way under an address-space limit): a line on standard error, exit status 3,
# and "hq" for the host. The same file without the limit draws a tree.
#   tests/half-read.sh TREE_HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_host() {
  { printf 'hp1 0 0\r\nhp2 0 100\r\n'; yes '1 2 3 4' | head -n 2000000; } >"$work/JWC_TEMP.TXT"
}
fail() { echo "FAIL: $*"; exit 1; }

make_host
timeout 60 "$headless" "$work" >/dev/null 2>"$work/err" || fail "the whole file: exit $?"
[ "$(head -c 4 "$work/JWC_TEMP.TXT")" = "lg0"$'\r' ] || fail "the whole file drew no tree"

make_host
rm -f "$work/tree.dat"
# About 150 MB of elements against 100 MB of address space.
(ulimit -v 102400 && exec timeout 60 "$headless" "$work") >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "exit $status under the limit, not 3"
grep -q '^tree_headless: ' "$work/err" || fail "nothing said on standard error"
[ "$(od -An -c "$work/JWC_TEMP.TXT" | tr -d ' \n')" = 'hq\r\n' ] || fail "the host did not get hq"
[ ! -e "$work/tree.dat" ] || fail "settings were stored"
echo "passed"
