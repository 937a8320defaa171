#!/usr/bin/env bash
# Builds tree.exe for x64 and x86 and packs the zip a user downloads:
#
#   tree-VERSION/x64/tree.exe      tree-VERSION/README.ja.md   (the user's guide)
#   tree-VERSION/x86/tree.exe      tree-VERSION/docs/...       (the pictures it shows)
#   tree-VERSION/SHA256SUMS        tree-VERSION/README.ja.html (the guide as one page,
#                                  (of every other file)        pictures inside)
#
# Two runs on the same commit give the same bytes: the executables carry no link time,
# the page no date, and the zip's entries are stored in name order with the commit's
# time and fixed modes. Prints the zip's path, the executables' sizes and SHA256SUMS.
#
#   scripts/release.sh [--build DIR] [OUT.zip]
#
# --build  where the two builds and the staged folder go (default: build/dist)
# OUT.zip  default: DIR/tree-VERSION.zip
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packages.sh
. scripts/packages.sh
vt_need_packages pandoc

build=build/dist
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    -*) echo "usage: $0 [--build DIR] [OUT.zip]" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || { echo "usage: $0 [--build DIR] [OUT.zip]" >&2; exit 2; }

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
name=tree-$version
out=${1:-$build/$name.zip}
# The entries' time: the commit's, so it says when the release was made, yet is the
# same for every build of that commit.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
[ -z "$(git status --porcelain 2>/dev/null)" ] ||
  echo "note: the work tree has uncommitted changes; the release is not that of the commit" >&2

# guide_page DIR: DIR/README.ja.html from DIR/README.ja.md, one file that a double click
# opens in any browser: UTF-8, its pictures inside as data URIs, no date. A line break
# between two Japanese characters joins them (a browser would show it as a space).
# Pandoc's only expected complaint is that it has no Japanese names for its own
# headings (none are used); any other, such as a picture it could not read, fails the
# release.
guide_page() {
  local dir=$1 embed=--self-contained log
  case $(pandoc --help) in *--embed-resources*) embed=--embed-resources ;; esac
  log=$(mktemp)
  pandoc -f gfm+east_asian_line_breaks -t html5 --standalone "$embed" --resource-path="$dir" \
    --metadata pagetitle="ツリー線 — 使い方" --metadata lang=ja \
    --include-in-header=scripts/guide-head.html \
    -o "$dir/README.ja.html" "$dir/README.ja.md" 2>"$log" || { cat "$log" >&2; rm -f "$log"; return 1; }
  if grep -v 'translations/ja\|translation defined\|Could not load translations' "$log" >&2; then
    rm -f "$log"
    echo "pandoc complained about the guide" >&2
    return 1
  fi
  rm -f "$log"
}

# Only tree.exe: the tests are not part of a release.
for arch in x64 x86; do
  cmake --preset "mingw-$arch" -B "$build/$arch" -DVT_TESTS=OFF >/dev/null
  cmake --build "$build/$arch" -j "$(nproc)" --target tree >"$build/$arch/build.log" 2>&1 ||
    { cat "$build/$arch/build.log"; echo "the $arch build failed" >&2; exit 1; }
done

stage=$build/stage/$name
rm -rf "$build/stage"
mkdir -p "$stage/x64" "$stage/x86" "$stage/docs"
cp "$build/x64/app/tree.exe" "$stage/x64/tree.exe"
cp "$build/x86/app/tree.exe" "$stage/x86/tree.exe"
# The guide sits at the top of the zip; the pictures it shows come along in docs/.
mapfile -t pictures < <(grep -o '](\([A-Za-z0-9._-]*\.\(svg\|png\)\))' docs/README.ja.md | sed 's/^](\(.*\))$/\1/' | sort -u)
for p in "${pictures[@]}"; do cp "docs/$p" "$stage/docs/$p"; done
sed 's/](\([A-Za-z0-9._-]*\.\(svg\|png\)\))/](docs\/\1)/g' docs/README.ja.md >"$stage/README.ja.md"
guide_page "$stage"
(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
  xargs -d '\n' sha256sum >SHA256SUMS)

mkdir -p "$(dirname "$out")"
trap 'rm -f "$out.part"' EXIT
python3 - "$build/stage" "$name" "$out" "$stamp" <<'PY'
import os, sys, time, zipfile

root, name, out, stamp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
when = time.gmtime(max(stamp, 315532800))[:6]  # a zip cannot hold a time before 1980
files = []
for folder, _, names in os.walk(os.path.join(root, name)):
    files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
with zipfile.ZipFile(out + ".part", "w") as z:
    for rel in sorted(files, key=lambda p: p.replace(os.sep, "/")):
        info = zipfile.ZipInfo(rel.replace(os.sep, "/"), when)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3  # Unix, so the mode below is read
        info.external_attr = (0o100755 if rel.endswith(".exe") else 0o100644) << 16
        with open(os.path.join(root, rel), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".part", out)
PY
echo "$out"
for arch in x64 x86; do
  bytes=$(stat -c %s "$stage/$arch/tree.exe")
  echo "$arch/tree.exe: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB)"
done
(cd "$stage" && cat SHA256SUMS)
