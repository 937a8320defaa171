#!/usr/bin/env bash
# Runs every test: the format check, the native debug, release and sanitizer builds,
# the fuzzers for a bounded time, and the Windows cross builds for x64 and x86: their
# unit tests, the imports of tree.exe and the end-to-end runs of the real window,
# all under Wine in Xvfb.
# Installs what it needs when missing. Exits non-zero on any failure.
set -uo pipefail
VT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$VT_ROOT"
export VT_ROOT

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
    work=$(mktemp -d)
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
  # shellcheck source=wine-env.sh
  source scripts/wine-env.sh
  ctest --preset "$preset" -j "$jobs"
}

format() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  clang-format --dry-run --Werror "${files[@]}"
}

step "clang-format" format
step "native debug" native debug
step "native release" native release
step "native asan+ubsan" native asan
step "fuzzers" fuzz
step "windows x64 build" windows mingw-x64
step "windows x86 build" windows mingw-x86
step "windows x64 tests under wine" windows_tests mingw-x64
step "windows x86 tests under wine" windows_tests mingw-x86

echo
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
