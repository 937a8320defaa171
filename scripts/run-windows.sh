#!/usr/bin/env bash
# Builds the Windows program (preset mingw-x64) and runs it under Wine on the sample
# exchange file, as the host would: tree.exe and JWC_TEMP.TXT in a folder of their own.
# With a reachable display the real dialog opens for you; without one it runs in
# Xvfb, OK is pressed by the test driver (Esc with --cancel), and the result is drawn
# as an SVG. The picture of an earlier run is removed first, so a run that draws
# nothing (Cancel) or fails leaves none to be taken for its result.
# Every Wine process it starts is ended when it ends, however it ends; a failed build,
# run or picture makes it exit non-zero.
#
#   scripts/run-windows.sh [--cancel] [OUT.svg]      (default: build/run-windows/tree.svg)
set -euo pipefail
cd "$(dirname "$0")/.."
press=ok
if [ "${1:-}" = --cancel ]; then
  press=cancel
  shift
fi
. tests/e2e/wine-env.sh
vt_need_packages g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 cmake ninja-build g++
vt_need_wine
vt_japanese_locale

run=$PWD/build/run-windows
svg=${1:-$run/tree.svg}
build=build/mingw-x64
if [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; then
  mode=display targets=(tree)
else
  mode=xvfb targets=(tree e2e_driver)
fi
cmake --preset mingw-x64 >/dev/null
cmake --build "$build" -j4 --target "${targets[@]}"

rm -rf "$run/folder"
rm -f "$svg"
mkdir -p "$run/folder"
cp "$build/app/tree.exe" "$run/folder/"
cp tests/fixtures/runs/host.txt "$run/folder/JWC_TEMP.TXT"

# The prefix is this script's own: a WINEPREFIX the caller set is not touched.
unset WINEPREFIX
trap 'vt_wine_stop; vt_stop_xvfb' EXIT
if [ $mode = display ]; then
  vt_wine_prefix "$run/wine-prefix" >/dev/null
  echo "The dialog opens on $DISPLAY; OK writes the tree, Cancel writes hq."
  (cd "$run/folder" && LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG "$VT_WINE" tree.exe </dev/null >/dev/null 2>&1)
else
  vt_start_xvfb 1280x1024
  vt_wine_prefix "$run/wine-prefix" >/dev/null
  log=$run/driver.log
  if [ $press = ok ]; then
    echo "No display: running in Xvfb $DISPLAY and pressing OK."
    scenario=(stored)
  else
    echo "No display: running in Xvfb $DISPLAY and pressing Esc."
    scenario=(keys esc)
  fi
  status=0
  LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG timeout -k 5 60 "$VT_WINE" "$build/tests/e2e/driver.exe" \
    "${scenario[0]}" "$(vt_winpath "$run/folder/tree.exe")" "$(vt_winpath "$run/folder")" \
    "${scenario[@]:1}" </dev/null >"$log" 2>/dev/null || status=$?
  grep -v '^ok\|^pid' "$log" || true
  [ $status -eq 0 ] || { echo "the run under Wine failed (driver exit $status; see $log)" >&2; exit 1; }
fi

result=$run/folder/JWC_TEMP.TXT
if [ ! -f "$result" ]; then
  echo "No result: tree.exe left no JWC_TEMP.TXT, so the host would find no file (the write failed)." >&2
  exit 1
fi
if [ "$(cat "$result")" = $'hq\r' ]; then
  echo "Cancelled: the host gets the single line \"hq\" in $result; nothing is drawn, no settings are stored, and there is no picture."
  exit 0
fi
echo "Result: $result ($(wc -l <"$result") lines)"
[ -f "$run/folder/tree.dat" ] && echo "Settings: $run/folder/tree.dat"
# The picture is drawn by the native tool.
cmake --preset release >/dev/null
cmake --build --preset release --target jww2svg >/dev/null
build/release/tools/jww2svg "$result" "$svg" "tree.exe under Wine"
echo "Picture: $svg"
