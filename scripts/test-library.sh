#!/usr/bin/env bash
# The exchange-file module as another tool's developer gets it: the library presets
# installed into a fresh prefix for each target, then the projects under examples/,
# the pages' own examples (docs/examples) and the get-started page's tools and commands
# (docs/library.md) built from outside the tree with find_package alone, natively and
# for Windows (mingw-x64, run under Wine, with the toolchain file from the prefix), and
# the tools run on fixtures with their output compared byte for byte. A package of
# another target is refused by the install and by find_package.
#
# Usage: scripts/test-library.sh [native|windows|all]   (default: all)
set -uo pipefail
VT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$VT_ROOT"
export VT_ROOT

jobs=${VT_JOBS:-$(nproc 2>/dev/null || echo 2)}
work=build/test-library  # the library presets build in build/library*
fixtures=tests/fixtures
failed=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# check_same NAME EXPECTED-FILE ACTUAL-FILE
check_same() {
  if cmp -s "$2" "$3"; then
    echo "ok: $1"
  else
    fail "$1 differs from $2"
    diff <(od -c "$2") <(od -c "$3") | head -n 20
  fi
}

# install_package PRESET PREFIX: builds the library preset and installs it; says how
# long the build took.
install_package() {
  local preset=$1 prefix=$2 start=$SECONDS
  rm -rf "$prefix"
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" >/dev/null &&
    cmake --install "build/$preset" --prefix "$prefix" >/dev/null || return 1
  echo "$preset: configured and built in $((SECONDS - start)) s"
  # The package holds the two modules, their config and, for Windows, the toolchain
  # files: nothing of the program.
  local extra
  extra=$(cd "$prefix" && find . -type f | grep -Ev \
    '^\./include/(MyFunc|JwwGaibu)/[A-Za-z0-9]+\.h$|^\./lib/lib(MyFunc|JwwGaibu)\.a$|^\./include/jwwgaibu\.h$|^\./lib/libjwwgaibu\.(so(\.1(\.[0-9]+\.[0-9]+)?)?|dll\.a)$|^\./lib/jwwgaibu\.def$|^\./bin/jwwgaibu\.dll$|^\./(lib|bin)/jwwgaibu\.py$|^\./lib/__pycache__/jwwgaibu\.[a-z0-9_-]+\.pyc$|^\./share/JwwGaibu/JwwGaibu\.cs$|^\./share/doc/JwwGaibu/(library|exchange-file|reference|other-languages)\.md$|^\./share/doc/JwwGaibu/sample-host-file\.txt$|^\./lib/cmake/JwwGaibu/JwwGaibu[A-Za-z-]*\.cmake$|^\./share/JwwGaibu/mingw-(common|x86_64|i686)\.cmake$|^\./share/JwwGaibu/sample-host-file\.txt$|^\./bin/jwwcheck(\.exe)?$')
  [ -z "$extra" ] || { echo "installed beyond the package: $extra"; return 1; }
  [ -f "$prefix/include/JwwGaibu/JwwGaibu.h" ] && [ -f "$prefix/lib/libJwwGaibu.a" ] || return 1
  cmp -s docs/sample-host-file.txt "$prefix/share/JwwGaibu/sample-host-file.txt" ||
    { echo "the sample host file is not installed"; return 1; }
  # The project's warnings-as-errors stay its own.
  ! grep -q -e '-Werror' -e '-Wconversion' "$prefix"/lib/cmake/JwwGaibu/*.cmake
}

# consumer NAME SOURCE-DIR PREFIX [CMAKE-ARGS...]: configures and builds a project
# that finds the package in PREFIX alone, in a fresh build directory.
consumer() {
  local name=$1 src=$2 prefix=$3
  shift 3
  rm -rf "$work/$name"
  cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$VT_ROOT/$prefix" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; return 1; }
}

# run_rect NAME RECT-EXE FIXTURE EXPECTED [RUNNER...]: the tool beside a copy of the
# fixture as the host leaves it, started from another folder, then the file it wrote.
run_rect() {
  local name=$1 exe=$2 fixture=$3 expected=$4
  shift 4
  local dir="$work/run/$name"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$exe" "$dir/" && cp "$fixture" "$dir/JWC_TEMP.TXT"
  (cd "$work/run" && "$@" "./$name/$(basename "$exe")") || { fail "$name exited with $?"; return; }
  check_same "$name" "$expected" "$dir/JWC_TEMP.TXT"
}

# run_tool NAME EXE FIXTURE EXPECTED "ARGS" [RUNNER...]: run_rect for a tool that takes
# arguments (split on blanks).
run_tool() {
  local name=$1 exe=$2 fixture=$3 expected=$4 args=$5
  shift 5
  local dir="$work/run/$name" argv
  read -r -a argv <<<"$args"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$exe" "$dir/" && cp "$fixture" "$dir/JWC_TEMP.TXT"
  (cd "$work/run" && "$@" "./$name/$(basename "$exe")" "${argv[@]}") || { fail "$name exited with $?"; return; }
  check_same "$name" "$expected" "$dir/JWC_TEMP.TXT"
}

# read_back NAME INPUT OUTPUT CHECK: the native describe's JSON of a tool's input and of
# its answer, held against each other by the Python expression CHECK (a, b the models).
read_back() {
  local name=$1 input=$2 output=$3 check=$4 d=$work/native-describe/describe
  "$d" --json "$input" >"$work/run/$name.in.json" && "$d" --json "$output" >"$work/run/$name.out.json" ||
    { fail "$name: describe could not read it"; return; }
  python3 - "$work/run/$name.in.json" "$work/run/$name.out.json" "$check" <<'EOF' || { fail "$name read back"; return; }
import json, sys
a = json.load(open(sys.argv[1], encoding="utf-8"))
b = json.load(open(sys.argv[2], encoding="utf-8"))
assert eval(sys.argv[3]), sys.argv[3]
EOF
  echo "ok: $name read back"
}

# The move and label examples on the sample host file and the fixtures; their answers
# are read back natively.
run_writers() {
  local tag=$1 move=$2 label=$3
  shift 3
  local c name file
  for c in "sample:docs/sample-host-file.txt" "rich:$fixtures/model/rich.txt"; do
    name=${c%%:*} file=${c#*:}
    run_tool "$tag move $name" "$move" "$file" "examples/move/expected/$name.txt" "10 -5.5" "$@"
    read_back "$tag move $name" "$file" "$work/run/$tag move $name/JWC_TEMP.TXT" \
      '[e["KindName"] for e in a["Elements"]] == [e["KindName"] for e in b["Elements"]] and len(b["Elements"]) > 10'
  done
  for c in "sample:docs/sample-host-file.txt" "plan:$fixtures/model/plan.txt" "rich:$fixtures/model/rich.txt"; do
    name=${c%%:*} file=${c#*:}
    run_tool "$tag label $name" "$label" "$file" "examples/label/expected/$name.txt" "" "$@"
    read_back "$tag label $name" "$file" "$work/run/$tag label $name/JWC_TEMP.TXT" \
      '[e.get("Text") for e in b["Elements"]] == ["検査済み No.1"] and a["HpPoints"][0]["Slot"] == 1 and b["Elements"][0]["Num1"] == a["HpPoints"][0]["X"]'
  done
}

# check_checker TAG JWWCHECK PATH-FN [RUNNER...]: the installed jwwcheck passes the sample
# host file and the examples' answers, and names what is wrong in a bad answer.
check_checker() {
  local tag=$1 exe=$2 path=$3
  shift 3
  local f said
  for f in docs/sample-host-file.txt examples/move/expected/sample.txt examples/label/expected/rich.txt; do
    "$@" "$exe" "$($path "$VT_ROOT/$f")" >"$work/run/check.out" || { fail "$tag jwwcheck on $f"; cat "$work/run/check.out"; }
  done
  printf 'lg0\r\nci 0 0 INF\r\n0 0 1 1\n' >"$work/run/bad.txt"
  local rc=0
  "$@" "$exe" "$($path "$VT_ROOT/$work/run/bad.txt")" >"$work/run/check.out" || rc=$?
  [ "$rc" = 1 ] || fail "$tag jwwcheck: a bad answer exits $rc, not 1"
  said=$(tr -d '\r' <"$work/run/check.out")
  [ "$said" = "$(printf 'line 2: value 3 "INF" is not a number: reads as 0\nline 3: ends with LF alone, not CR LF')" ] ||
    fail "$tag jwwcheck said: $said"
  echo "ok: $tag jwwcheck"
}

# run_describe NAME EXPECTED RUNNER... : the tool's standard output.
run_describe() {
  local name=$1 expected=$2
  shift 2
  mkdir -p "$work/run"
  "$@" >"$work/run/$name.out" || { fail "$name exited with $?"; return; }
  check_same "$name" "$expected" "$work/run/$name.out"
}

# The cases both builds run: rect on three host files, describe on two.
run_cases() {
  local tag=$1 rect=$2 describe=$3 path=$4
  shift 4
  local runner=("$@")
  run_rect "$tag rect, two picked points" "$rect" "$fixtures/model/plan.txt" \
    examples/rect/expected/plan.txt "${runner[@]}"
  run_rect "$tag rect, the rich drawing" "$rect" "$fixtures/model/rich.txt" \
    examples/rect/expected/rich.txt "${runner[@]}"
  run_rect "$tag rect, one picked point" "$rect" "$fixtures/model/one-point.txt" \
    examples/rect/expected/one-point.txt "${runner[@]}"
  local c name file
  for c in "rich:$fixtures/model/rich.txt" "plan:$fixtures/model/plan.txt"; do
    name=${c%%:*} file=${c#*:}
    run_describe "$tag describe $name" "examples/describe/expected/$name.txt" \
      "${runner[@]}" "$describe" "$($path "$VT_ROOT/$file")"
    run_describe "$tag describe --json $name" "examples/describe/expected/$name.json" \
      "${runner[@]}" "$describe" --json "$($path "$VT_ROOT/$file")"
  done
}

same_path() { printf '%s' "$1"; }

# Every variable, record and function the installed headers declare is in the reference.
# The headers as installed: a header added to the package is checked with the rest.
reference_complete() {
  python3 - "$@" <<'EOF'
import re, sys
page = open("docs/reference.md", encoding="utf-8").read()
missing = []
for header in sys.argv[1:]:
    text = open(header, encoding="utf-8").read()
    names = set(re.findall(r"^(?:struct|class) (\w+)", text, re.M))
    # Functions: a return type, then the name (a macro's use has no type before it).
    names |= set(re.findall(r"^[A-Za-z][\w:<>,*& ]*[ *&](\w+)\(", text, re.M))
    # extern "C" { opens a C header's block of declarations; it declares no name.
    for decl in re.findall(r'^extern (?!"C")([^;=]*)', text, re.M):
        names |= {part.split()[-1] for part in decl.split(",")}
    names -= {"template"}
    missing += [n for n in sorted(names) if not re.search(r"\b%s\b" % n, page)]
if missing:
    print("not in docs/reference.md:", " ".join(missing))
    sys.exit(1)
EOF
}

# A tool author's headers show the model, the life cycle and the calls: no allocator,
# block table, cursor, cache or tuning knob of the module's insides, and no include of
# a header that is not installed. The names are looked for in the code, comments and
# texts left out. (TByteBlock, TLineCursor, TPointText, ByteBlocks, PointEnds and
# LastStart are the output buffer's: they leave JwwGaibu.h with its own change.)
headers_clean() {
  python3 - "$@" <<'EOF'
import os, re, sys
forbidden = r"""
  kJwwListHeapBytes kJwwPageRunAlign kJwwAlwaysWalkOnRelease
  TRun spare_ spareBlocks_ heapBlocks_ runs_ next_ blockEnd_ last_ walkOnRelease_
  TByteBlock TLineCursor TPointText ByteBlocks PointEnds LastStart
  TakeJwwPages GiveBackJwwPages ShrinkJwwPages JwwPageBytes JwwPooledPageBytes
  ReleaseJwwPagePool CheckEntOrder GiveBackSpare AddToFill AddEntry ReleaseList
  RoundDecimal RoundFast FormatDecimal TDecimal SinStage CosStage ArcTan2Stage
""".split()
# Words that name an allocator, a cache or a tuning knob wherever they stand in a name.
words = ["Pool", "Pages", "Cache", "Cursor", "Spare", "HeapBytes", "Ahead", "Thread", "Mutex"]
# The prefix's include folder: the C interface's header stands in it, the C++ ones a
# folder down.
include_dir = os.path.commonpath([os.path.dirname(h) for h in sys.argv[1:]])
installed = {os.path.relpath(h, include_dir) for h in sys.argv[1:]}
bad = []
for header in sys.argv[1:]:
    text = open(header, encoding="utf-8").read()
    for inc in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
        if "internal/" in inc or inc not in installed:
            bad.append(f"{header}: includes {inc}")
    code = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
    code = re.sub(r'"(?:\\.|[^"\\])*"', '""', code)
    idents = set(re.findall(r"[A-Za-z_]\w*", code))
    bad += [f"{header}: {i}" for i in sorted(idents)
            if i in forbidden or any(w in i for w in words)]
if bad:
    print("internal names in the installed headers:\n  " + "\n  ".join(bad))
    sys.exit(1)
EOF
}

# archives_clean NM PREFIX: the installed archives define no entry point that only a
# test calls or that nothing calls (those live in tests/support, or went), and call
# nothing that starts a thread or installs a fork handler. (RoundDecimal, RoundFast,
# FormatDecimal and the *Stage functions are MyFunc's: they leave with its own change.)
archives_clean() {
  local nm=$1 prefix=$2 bad status=0
  bad=$("$nm" -C --defined-only "$prefix"/lib/lib*.a | awk '$2 ~ /^[TtDdBbRrVvWw]$/' |
    grep -E '\b(CheckEntOrder|JwwPageBytes|JwwPooledPageBytes|ReleaseJwwPagePool|RoundDecimal|RoundFast|FormatDecimal|SinStage|CosStage|ArcTan2Stage)(\[abi:[^]]*\])?\(')
  [ -z "$bad" ] || { echo "test-only or dead entry points in the archives:"; echo "$bad"; status=1; }
  bad=$("$nm" -C -u "$prefix"/lib/lib*.a |
    grep -E '\b(pthread_create|pthread_atfork|pthread_mutex_lock|std::thread|_beginthreadex|_beginthread|CreateThread)\b')
  [ -z "$bad" ] || { echo "the archives start threads or install fork handlers:"; echo "$bad"; status=1; }
  return $status
}

# get_started PART: the get-started page followed as its reader does: its files written
# into a fresh folder (by the native part), then its command blocks of PART (`sh native`
# or `sh windows`) run there in order, in one shell, with `src` and `prefix` set as the
# page says.
get_started() {
  local part=$1 dir=$work/get-started
  if [ "$part" = native ]; then rm -rf "$dir" && mkdir -p "$dir" || return 1; fi
  python3 - "$dir" "$part" >"$dir/$part.sh" <<'EOF' || return 1
import pathlib, re, sys
page = open("docs/library.md", encoding="utf-8").read()
folder, part = sys.argv[1], sys.argv[2]
for lang, info, body in re.findall(r"^```(\w+) ?([^\n]*)\n(.*?)^```$", page, re.M | re.S):
    if info.startswith("file=") and part == "native":
        path = pathlib.Path(folder, info[len("file="):])
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(body, encoding="utf-8")
    elif lang == "sh" and info == part:
        print(body)
EOF
  [ -s "$dir/$part.sh" ] || { echo "docs/library.md has no sh $part block"; return 1; }
  # shellcheck disable=SC2016
  (cd "$dir" && VT_WINE=${VT_WINE:-} src=$VT_ROOT prefix=$VT_ROOT/$work/get-started-prefix \
    bash -euo pipefail -c 'wine() { "$VT_WINE" "$@"; }; source "$0"' "$part.sh") \
    >"$dir/$part.log" 2>&1 || { cat "$dir/$part.log"; return 1; }
}

# check_get_started TAG HELLO LINE [RUNNER...]: what the page's two tools give on the
# sample file: hello's line, and line's answer (the same bytes from every build).
check_get_started() {
  local tag=$1 hello=$2 line=$3
  shift 3
  local said
  said=$("$@" "$hello" "$VT_ROOT/$fixtures/model/plan.txt" | tr -d '\r')
  [ "$said" = "2 elements, 2 picked points" ] || fail "$tag get-started hello said: $said"
  check_same "$tag get-started line" "$work/get-started/line-expected.txt" \
    "$(dirname "$line")/JWC_TEMP.TXT"
}

native() {
  local prefix=$work/prefix-native
  install_package library "$prefix" || { fail "native install"; return; }
  local headers
  mapfile -t headers < <(find "$prefix/include" -name '*.h' | sort)
  reference_complete "${headers[@]}" || fail "the reference misses declarations"
  if headers_clean "${headers[@]}"; then
    echo "ok: the installed headers show no internals"
  else
    fail "internals in the installed headers"
  fi
  if archives_clean nm "$prefix"; then
    echo "ok: the native archives hold no test-only entry point and start no thread"
  else
    fail "test-only entry points or threads in the native archives"
  fi
  echo "ok: native install"
  local p
  for p in rect describe move label; do consumer "native-$p" "examples/$p" "$prefix" || fail "native $p build"; done
  consumer native-docs docs/examples "$prefix" || fail "the reference's examples, native"
  local e
  for e in "$work"/native-docs/example*; do
    [ -f "$e" ] && [ -x "$e" ] || continue
    "$e" >/dev/null || fail "the reference's $(basename "$e") exited with $?"
  done
  run_cases native "$work/native-rect/rect" "$work/native-describe/describe" same_path
  run_writers native "$work/native-move/move" "$work/native-label/label"
  check_checker native "$prefix/bin/jwwcheck" same_path
  c_interface native "$prefix" gcc
  other_languages "$prefix"
  if get_started native; then
    printf 'lg2\r\nlyA\r\nlc5\r\nlt2\r\nlw1\r\n100.5 -20 300 0\r\n' >"$work/get-started/line-expected.txt"
    check_get_started native "$work/get-started/build/hello/hello" "$work/get-started/build/line/line"
    check_same "native get-started move" examples/move/expected/sample.txt "$work/get-started/build/move/JWC_TEMP.TXT"
  else
    fail "the get-started page, native"
  fi
  # JSON numbers read back to the doubles the file's text gives.
  python3 - "$work/run/native describe --json rich.out" <<'EOF' || fail "JSON numbers round trip"
import json, sys
model = json.load(open(sys.argv[1], encoding="utf-8"))
want = [0.1, -2.5e-3, 12345.678901234567, 4.9406564584124654e-324]
assert model["HnValues"] == want, model["HnValues"]
assert model["Elements"][10]["Text"].encode("utf-8", "surrogateescape") == b"BAD\x85@"
EOF
}

# targets_apart WINDOWS-PREFIX: the Windows package does not go over a native one, and a
# native tool does not take the Windows package; both say why.
targets_apart() {
  local win=$1 native=$work/prefix-apart
  install_package library "$native" >/dev/null || { fail "native install"; return; }
  local before
  before=$(cat "$native"/lib/*.a "$native"/lib/cmake/JwwGaibu/* | sha256sum)
  if cmake --install build/library-mingw-x64 --prefix "$native" >"$work/apart.log" 2>&1; then
    fail "the Windows package was installed over the native one"
  elif ! grep -q "holds the JwwGaibu package built for Linux" "$work/apart.log"; then
    fail "the install refused the native prefix without saying why"
    cat "$work/apart.log"
  elif [ "$(cat "$native"/lib/*.a "$native"/lib/cmake/JwwGaibu/* | sha256sum)" != "$before" ]; then
    fail "the refused install changed the native package"
  else
    echo "ok: the Windows package refused over the native one"
  fi
  rm -rf "$work/apart-consumer"
  if cmake -S examples/rect -B "$work/apart-consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$VT_ROOT/$win" >"$work/apart.log" 2>&1; then
    fail "a native tool found the Windows package"
  elif ! grep -q "built for Windows x86_64 gnu" "$work/apart.log"; then
    fail "find_package refused the Windows package without saying why"
    cat "$work/apart.log"
  else
    echo "ok: a native tool refuses the Windows package"
  fi
}

windows() {
  local prefix=$work/prefix-mingw-x64
  install_package library-mingw-x64 "$prefix" || { fail "mingw-x64 install"; return; }
  if archives_clean x86_64-w64-mingw32-nm "$prefix"; then
    echo "ok: the mingw-x64 archives hold no test-only entry point and start no thread"
  else
    fail "test-only entry points or threads in the mingw-x64 archives"
  fi
  echo "ok: mingw-x64 install"
  targets_apart "$prefix"
  local tc=(-DCMAKE_TOOLCHAIN_FILE="$VT_ROOT/$prefix/share/JwwGaibu/mingw-x86_64.cmake")
  local p
  for p in rect describe move label; do consumer "win-$p" "examples/$p" "$prefix" "${tc[@]}" || fail "windows $p build"; done
  consumer win-docs docs/examples "$prefix" "${tc[@]}" || fail "the reference's examples, windows"
  # shellcheck source=../tests/e2e/wine-env.sh
  source tests/e2e/wine-env.sh && vt_wine_test_prefix || { fail "no Wine prefix"; return; }
  trap vt_wine_stop EXIT  # its wineserver stays until told to go
  run_cases windows "$work/win-rect/rect.exe" "$work/win-describe/describe.exe" vt_winpath "$VT_WINE"
  run_writers windows "$work/win-move/move.exe" "$work/win-label/label.exe" "$VT_WINE"
  check_checker windows "$prefix/bin/jwwcheck.exe" vt_winpath "$VT_WINE"
  c_interface windows-x64 "$prefix" x86_64-w64-mingw32-gcc "$VT_WINE"
  if [ ! -f "$work/get-started/line-expected.txt" ]; then
    fail "the get-started page's Windows part needs its native part first"
  elif get_started windows; then
    local exe=$work/get-started/build-win
    check_get_started windows "$exe/hello/hello.exe" "$exe/line/line.exe" "$VT_WINE"
    check_same "windows get-started move" examples/move/expected/sample.txt "$exe/move/JWC_TEMP.TXT"
    # A console program, and one the host starts without a console.
    [[ $(x86_64-w64-mingw32-objdump -p "$exe/hello/hello.exe") == *"(Windows CUI)"* ]] ||
      fail "the get-started hello.exe is not a console program"
    [[ $(x86_64-w64-mingw32-objdump -p "$exe/line/line.exe") == *"(Windows GUI)"* ]] ||
      fail "the get-started line.exe is not a program of the WIN32 subsystem"
  else
    fail "the get-started page, windows"
  fi

  # The 32-bit package the same way; its runs need a Wine that runs 32-bit programs.
  prefix=$work/prefix-mingw-x86
  install_package library-mingw-x86 "$prefix" || { fail "mingw-x86 install"; return; }
  if archives_clean i686-w64-mingw32-nm "$prefix"; then
    echo "ok: the mingw-x86 archives hold no test-only entry point and start no thread"
  else
    fail "test-only entry points or threads in the mingw-x86 archives"
  fi
  echo "ok: mingw-x86 install"
  tc=(-DCMAKE_TOOLCHAIN_FILE="$VT_ROOT/$prefix/share/JwwGaibu/mingw-i686.cmake")
  for p in rect describe move label; do consumer "win32-$p" "examples/$p" "$prefix" "${tc[@]}" || fail "windows x86 $p build"; done
  if vt_cannot_run "$work/win32-rect/rect.exe"; then
    echo "skipped: the x86 runs (this Wine runs no 32-bit program)"
  else
    run_cases "windows x86" "$work/win32-rect/rect.exe" "$work/win32-describe/describe.exe" vt_winpath "$VT_WINE"
    run_writers "windows x86" "$work/win32-move/move.exe" "$work/win32-label/label.exe" "$VT_WINE"
    check_checker "windows x86" "$prefix/bin/jwwcheck.exe" vt_winpath "$VT_WINE"
    c_interface windows-x86 "$prefix" i686-w64-mingw32-gcc "$VT_WINE"
  fi
}

# other_languages PREFIX: the page "From other languages" followed as its reader does,
# from the installed package: its files written into a fresh folder, its sh blocks run
# there in order with `prefix` set, and what they print held against its text blocks.
other_languages() {
  local prefix=$VT_ROOT/$1 dir=$work/other-languages
  rm -rf "$dir" && mkdir -p "$dir" || return 1
  python3 - "$dir" <<'EOF' || return 1
import pathlib, re, sys
page = open("docs/other-languages.md", encoding="utf-8").read()
folder = pathlib.Path(sys.argv[1])
script, expected = [], []
for lang, info, body in re.findall(r"^```(\w+) ?([^\n]*)\n(.*?)^```$", page, re.M | re.S):
    if info.startswith("file="):
        (folder / info[len("file="):]).write_text(body, encoding="utf-8")
    elif lang == "sh":
        script.append(body)
    elif lang == "text":
        expected.append(body)
    else:
        sys.exit("a block the test does not run: " + lang)
(folder / "page.sh").write_text("".join(script), encoding="utf-8")
(folder / "expected.txt").write_text("".join(expected), encoding="utf-8")
EOF
  # Debian's python3, whatever stands before it on PATH.
  (cd "$dir" && PATH=/usr/bin:$PATH prefix=$prefix bash -euo pipefail page.sh) >"$dir/said.txt" 2>"$dir/err.txt" ||
    { cat "$dir/err.txt"; fail "the page From other languages: its commands failed"; return; }
  check_same "the page From other languages" "$dir/expected.txt" "$dir/said.txt"
}

# c_interface TAG PREFIX GCC [RUNNER...]: the C interface as a C author gets it from the
# installed package: the shared library exports the jww_ functions alone and, for
# Windows, needs only the system's DLLs; count.c is built with GCC against it (the import
# library for Windows) and run on the sample host file, its answer read back by a second
# run that must write the same bytes; for Windows also dynamic.c, which loads the DLL
# with LoadLibraryW, and count.c against an import library made from the .def alone,
# as MSVC's lib.exe makes one.
c_interface() {
  local tag=$1 prefix=$2 cc=$3
  shift 3
  local dir=$work/c-$tag exports lib exe=""
  rm -rf "$dir" && mkdir -p "$dir" || return 1
  local flags=(-std=c11 -Wall -Wextra -Wpedantic -Werror -I"$prefix/include")
  if [[ $cc == *mingw* ]]; then
    exe=.exe
    lib=$prefix/bin/jwwgaibu.dll
    local dump=${cc%-gcc}-objdump
    # Imports: Windows' own DLLs only (no libstdc++, libgcc or winpthread beside it).
    local dlls
    dlls=$("$dump" -p "$lib" | sed -n 's/^\tDLL Name: //p' | sort -u | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "$tag jwwgaibu.dll imports $dlls"
    exports=$(sed -n 's/^ *\([A-Za-z_0-9]*\) @[0-9]*$/\1/p' "$prefix/lib/jwwgaibu.def")
    cp "$lib" "$dir/" || return 1
    "$cc" "${flags[@]}" examples/c/count.c -L"$prefix/lib" -ljwwgaibu -o "$dir/count.exe" &&
      "$cc" "${flags[@]}" examples/c/dynamic.c -o "$dir/dynamic.exe" || { fail "$tag C examples build"; return; }
    "${cc%-gcc}-dlltool" -d "$prefix/lib/jwwgaibu.def" -D jwwgaibu.dll -l "$dir/jwwgaibu.lib" &&
      "$cc" "${flags[@]}" examples/c/count.c "$dir/jwwgaibu.lib" -o "$dir/count-def.exe" ||
      fail "$tag count against an import library made from the .def"
  else
    lib=$prefix/lib/libjwwgaibu.so
    [[ $(objdump -p "$lib") == *"SONAME               libjwwgaibu.so.1"* ]] || fail "$tag soname"
    exports=$(nm -D --defined-only "$lib" | awk '{print $3}')
    # The Python module from the prefix, the library beside it.
    env PYTHONPATH="$prefix/lib" JWW_SAMPLE="$VT_ROOT/docs/sample-host-file.txt" PYTHONDONTWRITEBYTECODE=1 \
      "$(PATH=/usr/bin:$PATH command -v python3)" -m pytest -q -p no:cacheprovider python/tests >"$dir/pytest.log" 2>&1 ||
      { cat "$dir/pytest.log"; fail "$tag Python module from the prefix"; }
    "$cc" "${flags[@]}" examples/c/count.c -L"$prefix/lib" -ljwwgaibu -Wl,-rpath,"$VT_ROOT/$prefix/lib" \
      -o "$dir/count" || { fail "$tag count build"; return; }
  fi
  [ -z "$(grep -v '^jww_' <<<"$exports")" ] && [ "$(wc -l <<<"$exports")" -ge 40 ] ||
    fail "$tag exports beyond the C interface: $(grep -v '^jww_' <<<"$exports" | head -n 5)"
  local path=same_path
  [ -n "$exe" ] && path=vt_winpath
  local runs=(count)
  [ -n "$exe" ] && runs+=(count-def)
  local r said
  for r in "${runs[@]}"; do
    (cd "$dir" && "$@" "./$r$exe" "$($path "$VT_ROOT/docs/sample-host-file.txt")" out.txt) |
      tr -d '\r' >"$dir/$r.said" || { fail "$tag $r exited with $?"; continue; }
    check_same "$tag C $r" examples/c/expected/count-sample.txt "$dir/$r.said"
    (cd "$dir" && "$@" "./$r$exe" out.txt again.txt >/dev/null) && cmp -s "$dir/out.txt" "$dir/again.txt" ||
      fail "$tag C $r: what it wrote does not read back to the same file"
  done
  if [ -n "$exe" ]; then
    said=$(cd "$dir" && "$@" ./dynamic.exe "$($path "$VT_ROOT/docs/sample-host-file.txt")" | tr -d '\r')
    [ "$said" = "jwwgaibu 1.0.0: done, 20 elements, 4 lines" ] || fail "$tag C dynamic said: $said"
    echo "ok: $tag C dynamic"
  fi
}

mkdir -p "$work"
case "${1:-all}" in
  native) native ;;
  windows) windows ;;
  *)
    native
    windows
    ;;
esac
[ "$failed" -eq 0 ] && echo "library: all passed"
[ "$failed" -eq 0 ]
