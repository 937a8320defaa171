#!/usr/bin/env bash
# Runs every test: the format check, the native debug, release, portable (the paths a
# compiler without SSE2 takes) and sanitizer builds,
# the fuzzers for a bounded time, and the Windows cross builds for x64 and x86: their
# unit tests, the imports of tree.exe and the end-to-end runs of the real window,
# all under Wine in Xvfb; last, the release is built twice and must give the same bytes.
# Installs what it needs when missing. Exits non-zero on any failure. Whatever way it
# ends, it removes its temporary folders and ends the Wine processes it started.
set -uo pipefail
VT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$VT_ROOT"
export VT_ROOT

VT_TMP=$(mktemp -d) || exit 1
cleanup() {
  # The prefix of the tests under Wine keeps its wineserver until it is told to go; the
  # end-to-end runs end theirs, unless a timeout killed them first.
  if declare -F vt_wine_stop >/dev/null; then
    vt_wine_stop
    local p
    for p in build/mingw-x64/wine-prefix build/mingw-x86/wine-prefix build/run-windows/wine-prefix; do
      [ -d "$p" ] && WINEPREFIX=$VT_ROOT/$p vt_wine_stop
    done
  fi
  rm -rf "$VT_TMP"
}
trap cleanup EXIT

bash scripts/deps.sh all || { echo "installing the build tools failed"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
failures=()
step() {
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== FAILED: $name"
  fi
}

native() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

fuzz() {
  cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs" || return 1
  local ok=0 t corpus work dict
  for t in build/fuzz/fuzz/*_fuzz; do
    [ -x "$t" ] || continue
    corpus="fuzz/corpus/$(basename "$t" _fuzz)"
    work=$(mktemp -d -p "$VT_TMP")
    [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
    dict=()
    [ -f "fuzz/$(basename "$t" _fuzz).dict" ] && dict=(-dict="$VT_ROOT/fuzz/$(basename "$t" _fuzz).dict")
    echo "--- $(basename "$t") for ${VT_FUZZ_SECONDS:-30} s"
    # -len_control=0: lengths up to -max_len from the start; libFuzzer's slow default
    # growth leaves a 30 s run at a few hundred bytes, so long lines went unfuzzed.
    (cd "$work" && "$VT_ROOT/$t" -max_total_time="${VT_FUZZ_SECONDS:-30}" -max_len=65536 \
      -len_control=0 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" . 2>&1 | tail -n 15) || ok=1
    # A crash input is left beside the corpus as crash-*; keep it for a regression test.
    if compgen -G "$work/crash-*" >/dev/null || compgen -G "$work/leak-*" >/dev/null ||
      compgen -G "$work/timeout-*" >/dev/null; then
      mkdir -p build/fuzz-findings && cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* build/fuzz-findings/ 2>/dev/null
      echo "finding kept in build/fuzz-findings"
      ok=1
    fi
    rm -rf "$work"
  done
  return $ok
}

windows() {
  local preset=$1
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"
}

# The unit tests under Wine, then the imports and the end-to-end runs of tree.exe.
windows_tests() {
  local preset=$1
  # shellcheck source=../tests/e2e/wine-env.sh
  source tests/e2e/wine-env.sh && vt_wine_test_prefix || return 1
  ctest --preset "$preset" -j "$jobs" || return 1
  vt_wine_none_left "$VT_ROOT/build/$preset/wine-prefix"
}

# The README's run without a display: it must succeed and end every Wine process it
# started; then Cancel must take away the picture of that run, so that no old picture
# passes for its result. Last of all, the prefix of the tests under Wine is ended the
# same way.
run_windows() {
  env -u DISPLAY bash scripts/run-windows.sh "$VT_TMP/tree.svg" &&
    vt_wine_none_left "$VT_ROOT/build/run-windows/wine-prefix" || return 1
  [ -s "$VT_TMP/tree.svg" ] || { echo "the run after OK drew no picture"; return 1; }
  env -u DISPLAY bash scripts/run-windows.sh --cancel "$VT_TMP/tree.svg" &&
    vt_wine_none_left "$VT_ROOT/build/run-windows/wine-prefix" || return 1
  [ ! -e "$VT_TMP/tree.svg" ] || { echo "the run after Cancel left the earlier picture"; return 1; }
}

wine_ended() {
  declare -F vt_wine_stop >/dev/null || return 1
  vt_wine_stop
  vt_wine_none_left "$WINEPREFIX"
}

# Two release builds in separate folders: the zips must be the same to the byte,
# neither executable may carry a link time, and the guide's page must stand alone.
release_reproducible() {
  local a=build/release-check/a b=build/release-check/b arch pe
  rm -rf build/release-check
  bash scripts/release.sh --build "$a" "$a/tree.zip" >/dev/null &&
    bash scripts/release.sh --build "$b" "$b/tree.zip" >/dev/null || return 1
  cmp "$a/tree.zip" "$b/tree.zip" || { echo "two release builds differ"; return 1; }
  cmp "$a"/jwwgaibu-*-windows.zip "$b"/jwwgaibu-*-windows.zip ||
    { echo "two builds of the tool author's zip differ"; return 1; }
  for arch in x64 x86; do
    pe=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$a/$arch/app/tree.exe") || return 1
    grep -q '^Time/Date.*00:00:00 1970$' <<<"$pe" && grep -q 'Entry 6 0* 0* Debug Directory' <<<"$pe" ||
      { echo "the $arch tree.exe carries a link time or a debug directory"; return 1; }
  done
  python3 tests/release-guide-page.py "$a/tree.zip" || return 1
  echo "the release zip is the same in both builds: $(sha256sum <"$a/tree.zip" | cut -c1-64)"
  echo "the tool author's zip too: $(sha256sum <"$a"/jwwgaibu-*-windows.zip | cut -c1-64)"
}

# The tool author's zip of the release check, unpacked: its C examples built with mingw
# gcc from the zip alone (its header and import library), run under Wine x64 and x86
# beside the zip's DLL on the zip's sample file, and their output read back.
windows_download() {
  local zip dir=$VT_TMP/download arch cc out said
  zip=$(ls build/release-check/a/jwwgaibu-*-windows.zip 2>/dev/null) || { echo "no zip: the release check did not run"; return 1; }
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$dir" || return 1
  local root
  root=$(echo "$dir"/jwwgaibu-*-windows)
  (cd "$root" && sha256sum --quiet -c SHA256SUMS) || { echo "the zip's SHA256SUMS do not hold"; return 1; }
  # shellcheck source=../tests/e2e/wine-env.sh
  source tests/e2e/wine-env.sh && vt_wine_test_prefix || return 1
  for arch in x64:x86_64 x86:i686; do
    cc=${arch#*:}-w64-mingw32-gcc out=$dir/run-${arch%%:*}
    mkdir -p "$out" && cp "$root/${arch%%:*}/jwwgaibu.dll" "$out/" || return 1
    "$cc" -std=c11 -Wall -Werror -I"$root/include" "$root/examples/count.c" -L"$root/${arch%%:*}" -ljwwgaibu \
      -o "$out/count.exe" && "$cc" -std=c11 -Wall -Werror -I"$root/include" "$root/examples/dynamic.c" \
      -o "$out/dynamic.exe" || return 1
    if vt_cannot_run "$out/count.exe"; then
      echo "skipped: the ${arch%%:*} runs (this Wine runs no 32-bit program)"
      continue
    fi
    (cd "$out" && "$VT_WINE" ./count.exe "$(vt_winpath "$root/sample-host-file.txt")" answer.txt) | tr -d '\r' >"$out/said.txt" &&
      cmp examples/c/expected/count-sample.txt "$out/said.txt" ||
      { echo "count from the zip, ${arch%%:*}, said:"; cat "$out/said.txt"; return 1; }
    said=$(cd "$out" && "$VT_WINE" ./dynamic.exe "$(vt_winpath "$root/sample-host-file.txt")" | tr -d '\r')
    [ "$said" = "jwwgaibu 1.0.0: done, 20 elements, 4 lines" ] || { echo "dynamic from the zip said: $said"; return 1; }
    echo "ok: the C examples from the zip, ${arch%%:*}"
  done
}

# The sine and cosine of 4 * 10^7 random arguments of the reduced paths (|x| >= 2, every
# binade to the largest double) against quad precision, on every processor: any result
# that is not the nearest double fails. The release build has made the tool.
trig_reduced() {
  [ -x build/release/tools/trig_check ] || { echo "build/release/tools/trig_check is missing"; return 1; }
  build/release/tools/trig_check --reduced 40000000
}

format() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  clang-format --dry-run --Werror "${files[@]}"
}

step "clang-format" format
step "native debug" native debug
step "native release" native release
step "sine and cosine of reduced arguments against quad precision" trig_reduced
step "native portable (no SSE2 paths)" native portable
step "native asan+ubsan" native asan
step "fuzzers" fuzz
step "windows x64 build" windows mingw-x64
step "windows x86 build" windows mingw-x86
step "windows x64 tests under wine" windows_tests mingw-x64
step "windows x86 tests under wine" windows_tests mingw-x86
step "library: installed package, examples from outside" bash scripts/test-library.sh
step "run under wine (scripts/run-windows.sh)" run_windows
step "wine processes ended" wine_ended
step "release reproducible" release_reproducible
step "tool author's zip: the C examples from it alone under wine" windows_download

echo
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
