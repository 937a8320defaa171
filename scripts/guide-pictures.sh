#!/usr/bin/env bash
# Remakes the guide's two pictures of the screen, docs/dialog.png and docs/in-use.png,
# as the end-to-end runs take them: tree.exe under Wine in a fresh prefix set up by the
# guide's own commands, the dialog as it opens and the box of a file held at the
# write, each cut whole out of the screen. Run it when the dialog, a message or the
# guide's Wine steps change; the end-to-end runs fail until the pictures are remade.
#
#   scripts/guide-pictures.sh [BUILD_DIR]     (default: build/mingw-x64)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/mingw-x64}")
cmake --build "$build" --target tree e2e_driver
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# The run fails while docs/ holds the old pictures; only the new ones count here.
bash tests/e2e/run.sh --prefix "$build/wine-prefix" --shots "$shots" --docs docs \
  "$build/app/tree.exe" "$build/tests/e2e/driver.exe" >"$shots/run.log" 2>&1 || true
for pic in dialog.png in-use.png; do
  [ -f "$shots/guide-$pic" ] || { tail -n 30 "$shots/run.log" >&2; echo "no picture $pic was taken" >&2; exit 1; }
  cp "$shots/guide-$pic" "docs/$pic"
  echo "docs/$pic"
done
