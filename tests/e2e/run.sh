#!/usr/bin/env bash
# End-to-end runs of tree.exe under Wine in Xvfb, driven by driver.exe as a person
# would. Builds nothing: takes the built programs.
#
#   tests/e2e/run.sh [--prefix DIR] [--headless PATH] [--shots DIR] [--docs DIR] TREE_EXE DRIVER_EXE
#
# --prefix   a Wine prefix to create once and reuse (default: a temporary one)
# --headless app/tree_headless of a native build: the typed runs are then compared
#            with its output as well as with tests/fixtures/runs/typed-runs.txt
# --shots    a folder that keeps the pictures of the screen: the dialog the frames case
#            checks, each message box, and with --docs the guide's two pictures
#            (guide-dialog.png, guide-in-use.png)
# --docs     the guide's folder (docs/): its Wine steps are followed in a fresh prefix,
#            where the dialog and the box, cut whole out of the screen, must be the
#            guide's pictures dialog.png and in-use.png (scripts/guide-pictures.sh
#            makes them anew)
# Each case runs in a fresh folder holding tree.exe and the fixture exchange file.
# Prints "N passed, N failed"; exits 1 on any failure, 77 when this Wine cannot run
# the program (a 32-bit one without 32-bit Wine).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../fixtures/runs"
prefix= headless= shots= docs=
while [ $# -gt 2 ]; do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --headless) headless=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --docs) docs=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: $0 [--prefix DIR] [--headless PATH] [--shots DIR] [--docs DIR] TREE_EXE DRIVER_EXE" >&2; exit 2; }
tree_exe=$(realpath "$1")
driver_exe=$(realpath "$2")
for f in "$tree_exe" "$driver_exe"; do [ -f "$f" ] || { echo "missing: $f" >&2; exit 2; }; done

# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
# shellcheck source=../table-rows.sh
. "$here/../table-rows.sh"
vt_need_wine || exit 1
# The prefix is this script's own: the one a caller may have exported is not touched.
unset WINEPREFIX
if vt_cannot_run "$tree_exe"; then
  echo "skipped: this Wine runs no 32-bit programs (install wine32:i386)"
  exit 77
fi
vt_japanese_locale || exit 1

work=$(mktemp -d) || exit 1
cleanup() {
  vt_wine_stop
  vt_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

vt_start_xvfb 1280x1024 || exit 1
vt_wine_prefix "${prefix:-$work/prefix}" >/dev/null 2>&1 ||
  { echo "the Wine prefix ${prefix:-$work/prefix} could not be made" >&2; exit 1; }
read -r screen_w screen_h < <(xwininfo -root 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
screen_w=${screen_w:-1280} screen_h=${screen_h:-1024}

passed=0 failed=0
fail() { echo "  FAIL: $*"; case_ok=0; }

# Kills, by process id, any tree.exe of this case that outlived its driver.
kill_leftovers() {
  local exe_win=$1 p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/cmdline" | grep -qxF "$exe_win"; } 2>/dev/null || continue
    kill -9 "${p#/proc/}" 2>/dev/null && echo "  killed stuck tree.exe (pid ${p#/proc/})"
  done
}

# new_case NAME [FOLDER_NAME]: a fresh folder with tree.exe and the host's file.
new_case() {
  case_name=$1
  case_dir="$work/${2:-$1}"
  mkdir -p "$case_dir"
  cp "$tree_exe" "$case_dir/tree.exe"
  cp "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT"
  case_ok=1
  echo "== $case_name"
}

# drive SCENARIO [ARGS...]: runs the driver on this case's tree.exe, from CWD if set.
drive() {
  local scenario=$1; shift
  local exe_win cwd_win log="$work/driver.log"
  exe_win=$(vt_winpath "${drive_exe:-$case_dir/tree.exe}")
  cwd_win=$(vt_winpath "${run_cwd:-$case_dir}")
  LANG=$VT_WINE_LANG LC_ALL=$VT_WINE_LANG timeout -k 5 60 "$VT_WINE" "$driver_exe" \
    "$scenario" "$exe_win" "$cwd_win" "$@" </dev/null >"$log" 2>/dev/null &
  local pid=$! served=0
  while kill -0 "$pid" 2>/dev/null; do
    served=$(serve_snaps "$log" "$served")
    sleep 0.1
  done
  wait "$pid"
  local rc=$?
  kill_leftovers "$exe_win"
  grep -v '^ok\|^pid\|^snap\|^rect' "$log" | sed 's/^/  /'
  if [ "$scenario" = held ] && [ "${3:-}" = none ]; then
    grep -q '^ok no message box appears' "$log" || fail "a message box appeared"
  elif [ "$scenario" = held ] || [ "$scenario" = held-keys ] || [ "$scenario" = fault ]; then
    grep -q '^ok the message box appears' "$log" || fail "the message box never appeared"
  elif [ "$scenario" = held-headless ]; then
    grep -q '^ok exit code 6' "$log" || fail "tree_headless.exe did not exit with 6"
  else
    grep -q '^ok the dialog appears' "$log" || fail "the dialog never appeared"
  fi
  [ $rc -eq 0 ] || fail "driver $scenario (exit $rc)"
}

# serve_snaps LOG SERVED: takes the pictures the driver asked for ("snap NAME ...") after
# the first SERVED ones, each once the screen has settled (two grabs alike), as
# $case_dir/NAME.png; prints the new count.
serve_snaps() {
  local log=$1 served=$2 name i a="$work/grab-a.xwd" b="$work/grab-b.xwd"
  while read -r _ name _; do
    xwd -root -silent >"$a" 2>/dev/null
    for ((i = 0; i < 20; i++)); do
      sleep 0.2
      xwd -root -silent >"$b" 2>/dev/null
      cmp -s "$a" "$b" && break
      mv "$b" "$a"
    done
    convert "xwd:$a" "png:$case_dir/$name.png.tmp" 2>/dev/null &&
      mv "$case_dir/$name.png.tmp" "$case_dir/$name.png"
    served=$((served + 1))
  done < <(grep '^snap ' "$log" | tail -n +"$((served + 1))")
  rm -f "$a" "$b"
  echo "$served"
}

end_case() {
  if [ $case_ok -eq 1 ]; then passed=$((passed + 1)); echo "  passed"; else failed=$((failed + 1)); fi
}

expect_hq() {
  [ "$(od -An -c "$case_dir/JWC_TEMP.TXT" 2>/dev/null | tr -d ' \n')" = 'hq\r\n' ] ||
    fail "JWC_TEMP.TXT is not the single line hq"
}

expect_no_settings() { [ ! -e "$case_dir/tree.dat" ] || fail "a settings file was written"; }

# expect_run NAME: the case's files are the ones the table (and the headless run) give.
expect_run() {
  local name=$1 args out_hash dat_hash
  vt_find_row "$fixtures/typed-runs.txt" "$name" || { fail "no row $name in typed-runs.txt"; return; }
  args=${vt_row[1]:-} out_hash=${vt_row[2]:-} dat_hash=${vt_row[3]:-}
  [ "$(sha256sum <"$case_dir/JWC_TEMP.TXT" | cut -c1-64)" = "$out_hash" ] ||
    fail "JWC_TEMP.TXT differs from the table's $name run"
  [ -f "$case_dir/tree.dat" ] && [ "$(sha256sum <"$case_dir/tree.dat" | cut -c1-64)" = "$dat_hash" ] ||
    fail "tree.dat differs from the table's $name run"
  if [ -n "$headless" ]; then
    local ref="$work/headless-$name"
    mkdir -p "$ref"
    cp "$fixtures/$(host_of "$name")" "$ref/JWC_TEMP.TXT"
    # shellcheck disable=SC2086
    timeout 30 "$headless" "$ref" $args >/dev/null 2>&1 || fail "headless run $name"
    cmp -s "$ref/JWC_TEMP.TXT" "$case_dir/JWC_TEMP.TXT" || fail "JWC_TEMP.TXT differs from the headless run"
    cmp -s "$ref/tree.dat" "$case_dir/tree.dat" || fail "tree.dat differs from the headless run"
  fi
}

args_of() { vt_find_row "$fixtures/typed-runs.txt" "$1" && echo "${vt_row[1]:-}"; }
# The host's file of a row: its sixth field, host.txt when there is none.
host_of() {
  vt_find_row "$fixtures/typed-runs.txt" "$1"
  echo "${vt_row[5]:-host.txt}"
}

# ---- The window ----
new_case window
drive window
expect_hq; expect_no_settings
end_case

# ---- The keyboard ----
new_case keys-tab-enter
drive keys tab-enter
expect_run defaults
end_case
for how in esc alt-n close-button alt-f4; do
  new_case "keys-$how"
  drive keys "$how"
  expect_hq; expect_no_settings
  end_case
done

# pixels PNG X Y W H: the colours of a rectangle of the picture, "R,G,B" a line, row
# by row; nothing when the picture cannot be read.
pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# ring PNG L T R B: the outermost pixels of a window's rectangle (right and bottom
# exclusive), all the way round.
ring() {
  local f=$1 l=$2 t=$3 r=$4 b=$5
  pixels "$f" "$l" "$t" $((r - l)) 1
  pixels "$f" "$l" $((b - 1)) $((r - l)) 1
  pixels "$f" "$l" $((t + 1)) 1 $((b - t - 2))
  pixels "$f" $((r - 1)) $((t + 1)) 1 $((b - t - 2))
}

# left_column PNG "L T R B": the leftmost column of a window's rectangle.
left_column() {
  local f=$1
  # shellcheck disable=SC2086
  set -- $2
  pixels "$f" "$1" "$2" 1 $(($4 - $2))
}

# rect_of NAME: "L T R B" of a window on the screen, as the driver last reported it
# (its lines end in CR LF); nothing unless that is four numbers.
rect_of() {
  tr -d '\r' <"$work/driver.log" | sed -n "s/^rect $1 \(-\{0,1\}[0-9]\{1,\}\( -\{0,1\}[0-9]\{1,\}\)\{3\}\)$/\1/p"
}

# The pictures of the frames case. Edit3's left border column must be Edit1's (both
# edits are 21 high and alike): RadioButton2 overlaps it by a pixel. The button that
# must show the default frame has the ring OK has when the dialog opens, the other
# one Cancel's ring then; the two must differ.
check_frames() {
  local name framed shot e1 e3 b1 b2 form def plain on off
  e1=$(rect_of Edit1) e3=$(rect_of Edit3) b1=$(rect_of Button1) b2=$(rect_of Button2)
  form=$(rect_of form)
  [ -n "$e1" ] && [ -n "$e3" ] && [ -n "$b1" ] && [ -n "$b2" ] && [ -n "$form" ] ||
    { fail "the driver gave no rectangles"; return; }
  # shellcheck disable=SC2086
  def=$(ring "$case_dir/open.png" $b1) plain=$(ring "$case_dir/open.png" $b2)
  # shellcheck disable=SC2086
  set -- $b1
  [ "$(wc -l <<<"$def")" -eq $((2 * ($3 - $1 + $4 - $2) - 4)) ] ||
    { fail "open.png cannot be read"; return; }
  [ "$def" != "$plain" ] || fail "open: OK and Cancel look alike: no default frame to be seen"
  [ -z "$shots" ] || mkdir -p "$shots"
  while read -r _ name framed; do
    shot="$case_dir/$name.png"
    [ -f "$shot" ] || { fail "$name: no picture"; continue; }
    [ "$(left_column "$shot" "$e3")" = "$(left_column "$shot" "$e1")" ] ||
      fail "$name: Edit3's left border is not whole"
    on=$b1 off=$b2
    [ "$framed" = Button1 ] || on=$b2 off=$b1
    # shellcheck disable=SC2086
    [ "$(ring "$shot" $on)" = "$def" ] || fail "$name: $framed lacks the default frame"
    # shellcheck disable=SC2086
    [ "$(ring "$shot" $off)" = "$plain" ] || fail "$name: the other button shows a default frame"
    if [ -n "$shots" ]; then
      # shellcheck disable=SC2086
      set -- $form
      convert "$shot" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage "$shots/frames-$name.png" ||
        fail "$name: the picture could not be kept"
    fi
  done < <(tr -d '\r' <"$work/driver.log" | grep '^snap ')
}

# ---- Edit3's border and the default frame, in pictures of the screen ----
new_case frames
drive frames "$(vt_winpath "$case_dir")"
expect_hq; expect_no_settings
check_frames
end_case

# ---- Typed values, the same bytes as the headless run ----
for name in picked given vertical oblique; do
  new_case "typed-$name"
  cp "$fixtures/$(host_of $name)" "$case_dir/JWC_TEMP.TXT"
  # shellcheck disable=SC2046
  drive type $(args_of $name)
  expect_run $name
  end_case
done

# ---- Refused values: the focus moves, nothing is generated ----
new_case invalid
drive invalid
expect_hq; expect_no_settings
end_case

# ---- The host's file held open by another program, at the start or at the write ----
expect_no_temp() {
  [ -z "$(find "$case_dir" -name 'JWC_TEMP.TXT.~*')" ] || fail "a temporary file was left behind"
}
# keep_box_shot NAME: the driver's picture of a box, kept among the shots as NAME.png.
keep_box_shot() {
  if [ -n "$shots" ] && [ -f "$work/box.bmp" ]; then
    mkdir -p "$shots"
    convert "$work/box.bmp" "$shots/$1.png" 2>/dev/null || cp "$work/box.bmp" "$shots/$1.bmp"
  fi
  rm -f "$work/box.bmp"
}
guide="$here/../../docs/README.ja.md"
# guide_row FIRST [N]: the cells after the first of the guide's table row whose first
# cell is FIRST (of the N-th row after it, with N), one a line; nothing without one.
guide_row() {
  awk -v first="$1" -v n="${2:-0}" '
    function cell(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    /^\|/ {
      k = split($0, f, "|")
      if (at == "" && cell(f[2]) == first) at = 0
      if (at != "" && at++ == n) { for (i = 3; i < k; i++) print cell(f[i]); exit }
    }' "$guide"
}
# expect_row FINDS SEES FIRST [N]: the row says that the host finds FINDS (a part of
# its cell) and that the person sees SEES (its cell).
expect_row() {
  local finds=$1 sees=$2 cells
  shift 2
  mapfile -t cells < <(guide_row "$@")
  [ "${#cells[@]}" -ge 2 ] || { fail "the guide has no row \"$1\"${2:+ (+$2)}"; return; }
  [[ ${cells[0]} == *"$finds"* ]] || fail "the guide's row \"$1\"${2:+ (+$2)} does not say the host finds $finds: ${cells[0]}"
  [ "${cells[1]}" = "$sees" ] || fail "the guide's row \"$1\"${2:+ (+$2)} does not say the screen shows $sees: ${cells[1]}"
}
# One case a line: when the other program holds the file, how (tests/e2e/holder.cpp),
# the answer to the box (none: no box may show) and the guide's row of the case, as
# its first cell (a "+" and a number: the row that many below it).
row_start='起動したとき、ほかのプログラムが `JWC_TEMP.TXT` を独占して開いていた。そのプログラムが閉じてから［再試行］'
row_read='書き込むとき、ほかのプログラムが `JWC_TEMP.TXT` を読み取りのために開いていた（ウイルス対策ソフトなど）'
row_write='書き込むとき、ほかのプログラムが `JWC_TEMP.TXT` を書き込みのために開いていたか、独占して開いていた。そのプログラムが閉じてから［再試行］'
while read -r when how answer row next; do
  new_case "held-$when-$how-$answer"
  drive held "$(vt_winpath "$case_dir/JWC_TEMP.TXT")" "$when" "$answer" "$(vt_winpath "$work/box.bmp")" "$how"
  sees='［再試行］［キャンセル］'
  if [ "$answer" = cancel ]; then
    cmp -s "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT" || fail "the host's own file was not left as it was"
    if [ "$when" = write ]; then
      # OK stored the values before the write, which the person then gave up.
      vt_find_row "$fixtures/typed-runs.txt" defaults &&
        [ "$(sha256sum <"$case_dir/tree.dat" 2>/dev/null | cut -c1-64)" = "${vt_row[3]:-}" ] ||
        fail "OK's values were not stored in tree.dat"
    else
      expect_no_settings
    fi
    finds='ホストが書いたまま'
  else
    expect_run defaults
    finds='作図結果全体'
    [ "$when" = start ] && finds='そのあとの OK やキャンセルのとおり'
    [ "$answer" = none ] && sees='なし'
  fi
  expect_row "$finds" "$sees" "${!row}" ${next:+"$next"}
  expect_no_temp
  shot=held-$when-$answer
  [ "$how" = exclusive ] || shot=held-$when-$how-$answer
  keep_box_shot "$shot"
  end_case
done <<'CASES'
start exclusive retry row_start
start exclusive cancel row_start 1
write exclusive retry row_write
write exclusive cancel row_write 1
write writing retry row_write
write writing cancel row_write 1
write reading none row_read
CASES
# Held through two Retries that fail again, then Cancel, by keys alone.
new_case held-write-keys
drive held-keys "$(vt_winpath "$case_dir/JWC_TEMP.TXT")" "$(vt_winpath "$work/box.bmp")"
cmp -s "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT" || fail "the host's own file was not left as it was"
expect_no_temp
keep_box_shot held-write-keys
end_case
# ---- Memory running out: a test build whose allocation fails where its name says ----
fault_exe="$(dirname "$driver_exe")/tree_fault.exe"
if [ -f "$fault_exe" ]; then
  # A run that fails nothing counts each stage's allocations: the last one of the show
  # lies in reading the settings or filling the controls, the last one of OK (before
  # the close) in drawing the tree, the first one of the close in the write.
  new_case fault-count
  cp "$fault_exe" "$case_dir/tree-fault-count.exe"
  drive_exe="$case_dir/tree-fault-count.exe" drive show 0
  counts=$(tr -d '\r' <"$case_dir/fault-counts.txt" 2>/dev/null)
  n_show=$(sed -n 's/^show //p' <<<"$counts") n_ok=$(sed -n 's/^ok //p' <<<"$counts")
  [ "${n_show:-0}" -gt 0 ] && [ "${n_ok:-0}" -gt 0 ] || fail "no allocation counts: $counts"
  end_case
  for row in "show 1 メモリが足りなくなったため own" "show ${n_show:-1} メモリが足りなくなったため hq" \
    "ok ${n_ok:-1} メモリが足りなくなったため hq" "close 1 JWC_TEMP.TXT を書き込めませんでした。 none"; do
    read -r stage k words after <<<"$row"
    new_case "fault-$stage-$k"
    cp "$fault_exe" "$case_dir/tree-fault-$stage-$k.exe"
    drive_exe="$case_dir/tree-fault-$stage-$k.exe" drive fault "$stage" "$words"
    case $after in
      hq) expect_hq ;;
      own) cmp -s "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT" || fail "the host's own file was not left as it was" ;;
      none) [ ! -e "$case_dir/JWC_TEMP.TXT" ] || fail "JWC_TEMP.TXT was left, though the box said it was not" ;;
    esac
    expect_no_temp
    end_case
  done
fi
headless_exe="$(dirname "$tree_exe")/tree_headless.exe"
if [ -f "$headless_exe" ]; then
  new_case held-headless
  drive_exe=$headless_exe drive held-headless "$(vt_winpath "$case_dir/JWC_TEMP.TXT")" "$(vt_winpath "$case_dir")"
  cmp -s "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT" || fail "the host's own file was not left as it was"
  expect_no_settings; expect_no_temp
  end_case
fi

# pointer_at X Y: moves the X pointer and waits until the server reports it there, so
# that tree.exe finds it there whenever it asks, and not only the driver.
pointer_at() {
  local i
  for ((i = 0; i < 50; i++)); do
    xdotool mousemove "$1" "$2" 2>/dev/null
    [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$1 y:$2" ] && return 0
    sleep 0.1
  done
  fail "the pointer could not be moved to $1,$2"
}

# ---- Placement at the cursor (Xvfb's screen is the monitor) ----
for at in "$((screen_w / 2)) $((screen_h / 2)) centre" "$((screen_w - 1)) $((screen_h / 2)) right" \
  "$((screen_w / 2)) $((screen_h - 1)) bottom" "0 0 top-left"; do
  set -- $at
  new_case "place-$3"
  pointer_at "$1" "$2"
  drive place "$1" "$2"
  expect_hq
  end_case
done

# ---- The settings file beside the exe, across two runs ----
new_case settings
# shellcheck disable=SC2046
drive type $(args_of stored)
expect_run stored
cp "$case_dir/JWC_TEMP.TXT" "$work/first-run.txt"
cp "$case_dir/tree.dat" "$work/first-run.dat"
cp "$fixtures/host.txt" "$case_dir/JWC_TEMP.TXT"
# shellcheck disable=SC2046
drive stored $(args_of stored)
cmp -s "$work/first-run.txt" "$case_dir/JWC_TEMP.TXT" || fail "the second run drew another tree"
cmp -s "$work/first-run.dat" "$case_dir/tree.dat" || fail "the second run changed tree.dat"
end_case

# ---- Started from another current directory ----
new_case other-cwd
run_cwd="$work/elsewhere"
mkdir -p "$run_cwd"
# shellcheck disable=SC2046
drive type $(args_of picked)
run_cwd=
expect_run picked
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files were written in the current directory"
end_case

# ---- A folder whose name holds 0x5C second bytes (表, ソ in code page 932) and a space ----
new_case double-byte-folder "表 ソ folder"
# shellcheck disable=SC2046
drive type $(args_of picked)
expect_run picked
end_case

# cut_out PNG "L T R B" OUT: the rectangle, whole, out of a picture of the screen.
cut_out() {
  local f=$1 out=$3
  # shellcheck disable=SC2086
  set -- $2
  # No time stamps: the same picture gives the same bytes.
  [ $# -eq 4 ] && convert "$f" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage -strip \
    -define png:exclude-chunk=date,time "png:$out" 2>/dev/null
}

# same_picture A B [MASK]: the two pictures alike, pixel for pixel, but for the
# rectangle MASK ("L T R B" within them), which is blacked out in both first.
same_picture() {
  local a=$1 b=$2 mask=${3:-} draw=()
  if [ -n "$mask" ]; then
    # shellcheck disable=SC2086
    set -- $mask
    draw=(-fill black -draw "rectangle $1,$2 $(($3 - 1)),$(($4 - 1))")
  fi
  convert "$a" "${draw[@]}" "$work/same-a.png" 2>/dev/null &&
    convert "$b" "${draw[@]}" "$work/same-b.png" 2>/dev/null &&
    compare -metric AE "$work/same-a.png" "$work/same-b.png" null: 2>/dev/null
}

# ---- The guide's Wine steps, in a fresh prefix, and the guide's pictures ----
# The guide's block of commands that sets up a prefix is run as a user would type it,
# in a home of its own and a shell of no Japanese locale; only Managed=N is added,
# because Xvfb has no window manager: Wine then draws the frames itself. The dialog and
# the box in that prefix are the guide's pictures (dialog.png, in-use.png), cut whole
# out of the screen: docs/ must hold them as they are now.
if [ -n "$docs" ]; then
  guide=$docs/README.ja.md
  new_case guide-wine
  setup=$(awk '/^ *```sh$/ { on = 1; block = ""; next }
    on && /^ *```$/ { on = 0; if (block ~ /wine reg add/) print block; next }
    on { sub(/^ +/, ""); block = block $0 "\n" }' "$guide")
  # The start: LANG=... WINEPREFIX=~/... wine tree.exe, the prefix the block made.
  start=$(grep -o '^ *LANG=[^ ]* WINEPREFIX=~/[^ ]* wine tree\.exe$' "$guide" | sed 's/^ *//')
  start_prefix=$(sed -n 's|^LANG=[^ ]* WINEPREFIX=~/\([^ ]*\) wine tree\.exe$|\1|p' <<<"$start")
  guide_ready=0
  if [ -z "$setup" ] || grep -q '^sudo ' <<<"$setup"; then
    fail "the guide has no block of commands for the prefix (without sudo)"
  elif [ "${start%% *}" != "LANG=$VT_WINE_LANG" ] || [ -z "$start_prefix" ]; then
    fail "the guide does not start tree.exe in the locale $VT_WINE_LANG and a prefix of its own (found: $start)"
  else
    vt_wine_stop
    # A first boot now and then fails on a loaded machine: a second try, afresh.
    for try in 1 2; do
      home="$work/guide-home-$try"
      mkdir -p "$home"
      export WINEPREFIX=$home/$start_prefix
      if (cd "$home" && HOME=$home LANG=C.UTF-8 LC_ALL='' timeout 300 bash -e -x -c "unset WINEPREFIX; $setup") \
        >"$work/guide-setup.log" 2>&1 && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] &&
        HOME=$home timeout 60 "$VT_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
          >>"$work/guide-setup.log" 2>&1; then
        guide_ready=1
        break
      fi
      vt_wine_stop
    done
    [ $guide_ready -eq 1 ] ||
      { tail -n 20 "$work/guide-setup.log" | sed 's/^/  /'; fail "the guide's commands failed"; }
  fi
  end_case
  # guide_picture NAME [MASK]: $case_dir/NAME, kept in the shots as guide-NAME, must
  # be docs/NAME.
  guide_picture() {
    [ -f "$case_dir/$1" ] || return
    [ -z "$shots" ] || { mkdir -p "$shots" && cp "$case_dir/$1" "$shots/guide-$1"; }
    same_picture "$docs/$1" "$case_dir/$1" "${2:-}" ||
      fail "docs/$1 is not what the guide's prefix shows now: scripts/guide-pictures.sh makes it anew"
  }
  if [ $guide_ready -eq 1 ]; then
    # The dialog as it opens; Edit1's caret blinks, so its rectangle is left out.
    new_case guide-dialog
    drive picture "$(vt_winpath "$case_dir")"
    expect_hq; expect_no_settings
    form=$(rect_of form) edit=$(rect_of Edit1)
    # shellcheck disable=SC2086
    set -- $form $edit
    if [ $# -eq 8 ] && cut_out "$case_dir/dialog.png" "$form" "$case_dir/dialog.png"; then
      guide_picture dialog.png "$(($5 - $1)) $(($6 - $2)) $(($7 - $1)) $(($8 - $2))"
    else
      fail "the dialog could not be cut out of the screen"
    fi
    end_case
    new_case guide-in-use
    drive held "$(vt_winpath "$case_dir/JWC_TEMP.TXT")" write cancel "$(vt_winpath "$work/box.bmp")"
    cut_out "$work/box.bmp" "$(rect_of box)" "$case_dir/in-use.png" ||
      fail "the box could not be cut out of the screen"
    guide_picture in-use.png
    rm -f "$work/box.bmp"
    end_case
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
