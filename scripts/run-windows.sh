#!/usr/bin/env bash
# Builds the Windows program (preset mingw-x64) and runs it under Wine on the sample
# exchange file, as the host would: tree.exe and JWC_TEMP.TXT in a folder of their own.
# With a reachable display the real dialog opens for you; without one it runs in
# Xvfb, OK is pressed by the test driver, and the result is drawn as an SVG.
#
#   scripts/run-windows.sh [OUT.svg]      (default: build/run-windows/tree.svg)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/e2e/wine-env.sh
vt_need_packages g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 cmake ninja-build
vt_need_wine
vt_japanese_locale

cmake --preset mingw-x64 >/dev/null
build=build/mingw-x64
# The driver is there when the end-to-end tests are part of the build.
cmake --build "$build" -j4 --target tree e2e_driver 2>/dev/null ||
  cmake --build "$build" -j4 --target tree

run=$PWD/build/run-windows
svg=${1:-$run/tree.svg}
rm -rf "$run/folder"
mkdir -p "$run/folder"
cp "$build/app/tree.exe" "$run/folder/"
cp tests/fixtures/runs/host.txt "$run/folder/JWC_TEMP.TXT"
exe_win=$(vt_winpath "$run/folder/tree.exe")
driver=$(find "$build" -name driver.exe -print -quit)

if [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; then
  vt_wine_prefix "$run/wine-prefix" >/dev/null 2>&1
  echo "The dialog opens on $DISPLAY; OK writes the tree, Cancel writes hq."
  (cd "$run/folder" && LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG "$VT_WINE" tree.exe </dev/null >/dev/null 2>&1)
else
  [ -n "$driver" ] || { echo "driver.exe was not built: the end-to-end tests are not in the build" >&2; exit 1; }
  trap 'timeout 20 "$VT_WINESERVER" -k >/dev/null 2>&1; vt_stop_xvfb' EXIT
  vt_start_xvfb 1280x1024
  vt_wine_prefix "$run/wine-prefix" >/dev/null 2>&1
  echo "No display: running in Xvfb $DISPLAY and pressing OK."
  LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG timeout -k 5 60 "$VT_WINE" "$driver" stored "$exe_win" \
    "$(vt_winpath "$run/folder")" </dev/null 2>/dev/null | grep -v '^ok\|^pid' || true
fi

echo "Result: $run/folder/JWC_TEMP.TXT ($(wc -l <"$run/folder/JWC_TEMP.TXT") lines); settings: $run/folder/tree.dat"
# The SVG needs the native drawing tool.
if [ -f tools/jww2svg.cpp ]; then
  cmake --preset release >/dev/null && cmake --build --preset release --target jww2svg >/dev/null &&
    build/release/tools/jww2svg "$run/folder/JWC_TEMP.TXT" "$svg" "tree.exe under Wine" &&
    echo "Picture: $svg"
fi
