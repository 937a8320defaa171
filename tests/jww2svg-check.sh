#!/usr/bin/env bash
# jww2svg on the drawing that holds every element kind: the picture is the one the
# README shows, and it has each kind, each layer with its names and the picked points.
# Usage: jww2svg-check.sh JWW2SVG
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" "$here/fixtures/model/rich.txt" "$out" "every element kind"

status=0
for cls in line circle arc text point point_ex line_text block solid2 solid3 solid4 \
  sc se so sg picked; do
  grep -q "class=\"$cls\"" "$out" || { echo "no element of class $cls"; status=1; }
done
for want in '<title>0-0 外構 / 敷地線</title>' '<title>1-0 建物 / 塗り</title>' \
  'transform="rotate(-45 ' '>寸法 20</text>' '<title>扉</title>' '>BAD�@</text>' \
  '<path class="solid3" stroke="#b9770e" fill="#b9770e"'; do
  grep -qF "$want" "$out" || { echo "missing: $want"; status=1; }
done
# Kept in step with the tool: remake it with the command above, output docs/model.svg.
cmp -s "$out" "$here/../docs/model.svg" || { echo "docs/model.svg is not the tool's picture"; status=1; }
exit $status
