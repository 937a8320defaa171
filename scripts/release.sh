#!/usr/bin/env bash
# Builds tree.exe for x64 and x86 and packs the zip a user downloads:
#
#   tree-VERSION/x64/tree.exe      tree-VERSION/README.ja.md   (the user's guide)
#   tree-VERSION/x86/tree.exe      tree-VERSION/docs/...       (the pictures it shows)
#   tree-VERSION/SHA256SUMS        tree-VERSION/README.ja.html (the guide as one page,
#                                  (of every other file)        pictures inside)
#
# and the zip a tool author downloads, jwwgaibu-VERSION-windows.zip beside it:
#
#   jwwgaibu-VERSION-windows/x64/, x86/   jwwgaibu.dll, libjwwgaibu.dll.a (mingw), jwwgaibu.def
#   jwwgaibu-VERSION-windows/include/jwwgaibu.h, jwwgaibu.py (Python, the DLLs beside it)
#   jwwgaibu-VERSION-windows/csharp/JwwGaibu.cs, examples/*.c (C), sample-host-file.txt, SHA256SUMS
#   jwwgaibu-VERSION-windows/cpp/x64/, x86/   the C++ package for mingw-w64 (cmake --install)
#   jwwgaibu-VERSION-windows/docs/*.html      the library's pages, each one file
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

# doc_page SOURCE.md OUT.html TITLE: a library page as one HTML file, as the guide is;
# links to the other pages go to their HTML.
doc_page() {
  local embed=--self-contained log
  case $(pandoc --help) in *--embed-resources*) embed=--embed-resources ;; esac
  log=$(mktemp)
  sed 's/](\([a-z-]*\)\.md\([#)]\)/](\1.html\2/g' "$1" |
    pandoc -f gfm -t html5 --standalone "$embed" --metadata pagetitle="$3" --metadata lang=en \
      --include-in-header=scripts/guide-head.html -o "$2" 2>"$log" ||
    { cat "$log" >&2; rm -f "$log"; return 1; }
  [ ! -s "$log" ] || { cat "$log" >&2; rm -f "$log"; echo "pandoc complained about $1" >&2; return 1; }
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

# The tool author's download: the library presets for each Windows target, their
# packages installed into cpp/, the C interface's files taken from there.
lib_name=jwwgaibu-$version-windows
lib_out=$(dirname "$out")/$lib_name.zip
lib_stage=$build/lib-stage/$lib_name
rm -rf "$build/lib-stage"
mkdir -p "$lib_stage/include" "$lib_stage/csharp" "$lib_stage/docs"
for arch in x64 x86; do
  cmake --preset "library-mingw-$arch" -B "$build/lib-$arch" >/dev/null
  cmake --build "$build/lib-$arch" -j "$(nproc)" >"$build/lib-$arch/build.log" 2>&1 &&
    cmake --install "$build/lib-$arch" --prefix "$lib_stage/cpp/$arch" >/dev/null ||
    { cat "$build/lib-$arch/build.log"; echo "the $arch library build failed" >&2; exit 1; }
  mkdir -p "$lib_stage/$arch"
  cp "$lib_stage/cpp/$arch/bin/jwwgaibu.dll" "$lib_stage/cpp/$arch/lib/libjwwgaibu.dll.a" \
    "$lib_stage/cpp/$arch/lib/jwwgaibu.def" "$lib_stage/$arch/"
done
cp capi/jwwgaibu.h "$lib_stage/include/"
cp python/jwwgaibu.py docs/sample-host-file.txt "$lib_stage/"
cp csharp/JwwGaibu.cs "$lib_stage/csharp/"
mkdir -p "$lib_stage/examples"
cp examples/c/count.c examples/c/dynamic.c "$lib_stage/examples/"
doc_page docs/library.md "$lib_stage/docs/library.html" "Getting started"
doc_page docs/exchange-file.md "$lib_stage/docs/exchange-file.html" "The exchange file"
doc_page docs/reference.md "$lib_stage/docs/reference.html" "API reference"
doc_page docs/other-languages.md "$lib_stage/docs/other-languages.html" "From other languages"
(cd "$lib_stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
  xargs -d '\n' sha256sum >SHA256SUMS)

mkdir -p "$(dirname "$out")"
trap 'rm -f "$out.part" "$lib_out.part"' EXIT
# pack STAGE-ROOT NAME OUT: the folder NAME under STAGE-ROOT as the zip OUT.
pack() {
python3 - "$1" "$2" "$3" "$stamp" <<'PY'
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
        info.external_attr = (0o100755 if rel.endswith((".exe", ".dll")) else 0o100644) << 16
        with open(os.path.join(root, rel), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".part", out)
PY
}
pack "$build/stage" "$name" "$out"
pack "$build/lib-stage" "$lib_name" "$lib_out"
echo "$out"
echo "$lib_out"
for arch in x64 x86; do
  bytes=$(stat -c %s "$stage/$arch/tree.exe")
  echo "$arch/tree.exe: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB)"
done
(cd "$stage" && cat SHA256SUMS)
