# shellcheck shell=bash source-path=SCRIPTDIR
# shellcheck disable=SC2034 # the arrays of commands go to vt_pairs by name
# Writing as whole processes, each against its anchor (write_anchor: the same numbers
# through to_chars(general, 15), one fwrite, a new temporary file renamed over the
# target):
#   writer       writer_process: a 15-level tree through the emitters and SaveJwwFile
#   tree-run-15  tree_headless DIR 15 25 0.72 on a host file of 1,000 lines: read,
#                dialog, settings, generate, write, as the user runs the tool
# Runs with BUILD, DATA and ROUNDS set (bench/process/common.sh); ROUNDS defaults to 21
# here, as the runs are short.
set -euo pipefail
ROUNDS=${ROUNDS:-21}
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
anchor=$BUILD/bench/write_anchor
writer=$BUILD/bench/writer_process
headless=$BUILD/app/tree_headless
for p in "$anchor" "$writer" "$headless"; do
  [ -x "$p" ] || { echo "write.part.sh: missing $p (build the release preset)" >&2; exit 1; }
done
work=$DATA/write
rm -rf "$work"
mkdir -p "$work/run" "$work/anchor" "$work/writer"

# A host's file as the tool finds it: header values, attributes, two picked points,
# then line elements up to 1,000 lines in all.
awk 'BEGIN {
  printf "hk 1\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nhzs 0 0\r\n"
  printf "lg1\r\nly2\r\nlc3\r\nlt1\r\nlw0\r\ncn1\r\nhp1 123.456 78.9\r\nhp2 181.2 240.1\r\n"
  for (i = 11; i < 1000; i++) {
    x = i * 1.25
    printf "%.15g %.15g %.15g %.15g\r\n", x, x * 0.5, x + 10.125, x * 0.5 + 3.3
  }
}' >"$work/host.txt"
tree=(123.456 78.9 181.2 240.1 15 25 0.72)

# Before every timed run each side finds the same file to replace, the host's as the
# host leaves it: a replace frees the old file's blocks, which costs more the larger
# the file (on a file system mounted with discard, a wait for the disk), so neither
# side replaces its own last output.
fresh_host() {
  local d
  for d in run anchor writer; do cp "$work/host.txt" "$work/$d/JWC_TEMP.TXT"; done
}

# The first run stores the typed parameters; every timed run finds them stored.
fresh_host
"$headless" "$work/run" 15 25 0.72
lines=$(wc -l <"$work/run/JWC_TEMP.TXT")
[ "$lines" -eq 32772 ] || { echo "write.part.sh: the run wrote $lines lines, not 32772" >&2; exit 1; }

subject=("$writer" "$work/writer/JWC_TEMP.TXT" "${tree[@]}")
competitor=("$anchor" "$work/anchor/JWC_TEMP.TXT" "${tree[@]}")
vt_pairs subject competitor fresh_host
vt_ratio writer "$VT_WALL"
echo "info: writer ms: $(vt_each A "$VT_WALL" 1000 %.2f), anchor $(vt_each B "$VT_WALL" 1000 %.2f)"
subject=("$headless" "$work/run" 15 25 0.72)
vt_pairs subject competitor fresh_host
vt_ratio tree-run-15 "$VT_WALL"
echo "info: tree-run-15 ms: $(vt_each A "$VT_WALL" 1000 %.2f), anchor $(vt_each B "$VT_WALL" 1000 %.2f)"
rm -rf "$work"
