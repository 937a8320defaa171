#!/usr/bin/env bash
# How tree_headless ends, by its exit code and what it leaves the host: usage errors
# (no arguments, 3 or 4 of them),
# values the dialog refuses (a full-width digit is refused by every build, whatever
# the system's code page), a folder with a Japanese name, a folder or a pipe at the
# exchange file's name (told once, left alone), and the exchange file that cannot be
# written (natively a full drive, through a file size limit with SIGXFSZ at its
# default, and a folder and file that may not be written).
#   tests/headless-exits.sh RUNNER          (a native tree_headless)
#   tests/headless-exits.sh "WINE tree_headless.exe"
# Exits 77 (skipped) when this Wine cannot run the program.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 1 ] || { echo "usage: $0 RUNNER" >&2; exit 2; }
read -r -a runner <<<"$1"
wine=0
if [ "${#runner[@]}" -gt 1 ]; then
  wine=1
  # shellcheck source=e2e/wine-env.sh
  . "$here/e2e/wine-env.sh"
  if vt_cannot_run "${runner[-1]}"; then echo "skipped: this Wine cannot run ${runner[-1]}"; exit 77; fi
fi
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0

# check NAME WANT_EXIT DIR ARGS...: runs the runner on DIR (a Z: path under Wine); the
# standard error goes to DIR.err. A non-ASCII argument reaches Wine through UTF-8.
status=0
run() {
  local dir=$1
  shift
  [ $wine -eq 1 ] && dir="Z:$dir"
  LC_ALL=C.UTF-8 timeout 120 "${runner[@]}" "$dir" "$@" >/dev/null 2>"$work/err"
  status=$?
}
verdict() {
  local name=$1 ok=$2
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit $status"
    sed 's/^/  /' "$work/err"
  fi
}
host() {
  mkdir -p "$1"
  cp "$here/fixtures/runs/host.txt" "$1/JWC_TEMP.TXT"
}
is_hq() { [ "$(od -An -c "$1" 2>/dev/null | tr -d ' \n')" = 'hq\r\n' ]; }

LC_ALL=C.UTF-8 timeout 60 "${runner[@]}" >/dev/null 2>"$work/err"
status=$?
verdict "no arguments" $([ $status -eq 2 ] && echo 1 || echo 0)

# LEVELS alone, or LEVELS and ANGLE without RATIO: usage, and the host's file untouched.
for extra in "8" "8 45"; do
  d="$work/args-$extra"
  host "$d"
  # shellcheck disable=SC2086
  run "$d" $extra
  verdict "DIR $extra is usage" $([ $status -eq 2 ] && grep -q '^usage: ' "$work/err" &&
    cmp -s "$here/fixtures/runs/host.txt" "$d/JWC_TEMP.TXT" && [ ! -e "$d/tree.dat" ] && echo 1 || echo 0)
done

run "$work/missing"
verdict "not a directory" $([ $status -eq 2 ] && echo 1 || echo 0)

d="$work/full-width"
host "$d"
run "$d" "５" 30 0.5
verdict "a full-width digit is refused" $([ $status -eq 1 ] && is_hq "$d/JWC_TEMP.TXT" && [ ! -e "$d/tree.dat" ] && echo 1 || echo 0)

d="$work/表 ソ 木"
host "$d"
run "$d" 3 30 0.5
verdict "a folder with a Japanese name" $([ $status -eq 0 ] && [ "$(head -c 3 "$d/JWC_TEMP.TXT")" = lg2 ] &&
  [ -f "$d/tree.dat" ] && echo 1 || echo 0)

d="$work/folder-at-the-name"
mkdir -p "$d/JWC_TEMP.TXT"
run "$d"
verdict "a folder at the exchange file's name: nothing read or written" $([ $status -eq 8 ] &&
  grep -q 'ファイルではないもの' "$work/err" && [ -d "$d/JWC_TEMP.TXT" ] &&
  [ -z "$(ls -A "$d/JWC_TEMP.TXT")" ] && [ "$(ls -A "$d")" = JWC_TEMP.TXT ] && echo 1 || echo 0)

# A pipe at the name: one message that says so, nothing read or written, the pipe
# left. (Under Wine the pipe opens as a file; the file layer tells it apart.)
d="$work/pipe-at-the-name"
mkdir -p "$d"
mkfifo "$d/JWC_TEMP.TXT"
run "$d"
verdict "a pipe at the exchange file's name: one message" $([ $status -eq 8 ] &&
  [ "$(grep -c '^tree_headless: ' "$work/err")" -eq 1 ] && grep -q 'パイプ' "$work/err" &&
  [ -p "$d/JWC_TEMP.TXT" ] && [ "$(ls -A "$d")" = JWC_TEMP.TXT ] && echo 1 || echo 0)

if [ $wine -eq 0 ]; then
  d="$work/full-drive"
  host "$d"
  # SIGXFSZ at its default: the program ignores it itself, so the limit is a full
  # drive and the write fails instead of the run being killed. The limit holds for
  # standard error too, unless it is a pipe.
  { (trap - XFSZ; ulimit -f 0 && exec timeout 60 "${runner[@]}" "$d" >/dev/null); } 2>&1 | cat >"$work/err"
  status=${PIPESTATUS[0]}
  verdict "no space left (a file-size limit)" $([ $status -eq 4 ] && [ ! -e "$d/JWC_TEMP.TXT" ] &&
    [ -z "$(find "$d" -name '*.tmp')" ] && grep -q '空き容量' "$work/err" && echo 1 || echo 0)

  # Root may write anything: the run is made as nobody.
  d="$work/read-only"
  host "$d"
  chmod 0444 "$d/JWC_TEMP.TXT"
  chmod 0555 "$d"
  as=()
  [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0755 "$work"
  # A copy that nobody may run, wherever the build lies.
  install -m 0755 "${runner[0]}" "$work/runner"
  LC_ALL=C.UTF-8 timeout 60 "${as[@]}" "$work/runner" "$d" >/dev/null 2>"$work/err"
  status=$?
  verdict "the folder and the file read-only" $([ $status -eq 5 ] &&
    cmp -s "$here/fixtures/runs/host.txt" "$d/JWC_TEMP.TXT" && grep -q '読み取り専用' "$work/err" && echo 1 || echo 0)
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
