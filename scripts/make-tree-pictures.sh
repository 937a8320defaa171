#!/bin/sh
# Remakes the tree pictures of docs/ with the program itself: each tree is one
# headless run (OK pressed with the given parameters) on a host file that picked
# (0, 0) and (0, 100), drawn by jww2svg.
#
#   scripts/make-tree-pictures.sh [BUILD_DIR]     (default: build/debug)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/debug}
cmake --build "$build" --target tree_headless jww2svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name levels angle ratio
while read -r name levels angle ratio; do
  cp tests/fixtures/runs/picture.txt "$work/JWC_TEMP.TXT"
  rm -f "$work/tree.dat"
  "$build/app/tree_headless" "$work" "$levels" "$angle" "$ratio"
  "$build/tools/jww2svg" "$work/JWC_TEMP.TXT" "docs/$name.svg" \
    "levels $levels, half angle $angle, ratio $ratio"
  echo "docs/$name.svg: levels $levels, half angle $angle, ratio $ratio"
done <<'TREES'
tree-08-30-070 8 30 0.7
tree-10-20-080 10 20 0.8
tree-10-45-070 10 45 0.7
tree-12-15-085 12 15 0.85
tree-12-60-060 12 60 0.6
tree-09-40-100 9 40 1
TREES
