# shellcheck shell=bash source-path=SCRIPTDIR
# shellcheck disable=SC2034 # the arrays of commands go to vt_pairs by name
# The tool's load (process_load: reset, the whole file into the model, release) against
# the competitor's (process_anchor_load: 1 MiB reads, memchr, from_chars, every value
# kept in a std::vector), each a whole process: time and peak memory on files of bare
# line segments and of mixed content at 10 MB, 100 MB and 1 GB; then the tool's time
# per line at 10^5, 10^6, 10^7 lines and at 1 GB, each against that at 10^5.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

load=("$BUILD/bench/process/process_load")
anchor=("$BUILD/bench/process/process_anchor_load")

for kind in lines mixed; do
  for size in 10MB:10000000 100MB:100000000 1GB:1000000000; do
    file=$(vt_data "$kind" bytes "${size#*:}")
    subject=("${load[@]}" "$file")
    competitor=("${anchor[@]}" "$file")
    vt_pairs subject competitor
    vt_ratio "load-$kind-${size%:*}/competitor" "$VT_WALL"
    vt_ratio "load-$kind-${size%:*}-peak/competitor" "$VT_PEAK"
    echo "info: load-$kind-${size%:*} seconds: tool $(vt_each A "$VT_WALL" 1 %.3f)," \
      "competitor $(vt_each B "$VT_WALL" 1 %.3f); user and system: tool $(vt_each A "$VT_USER" 1 %.3f)" \
      "$(vt_each A "$VT_SYS" 1 %.3f), competitor $(vt_each B "$VT_USER" 1 %.3f) $(vt_each B "$VT_SYS" 1 %.3f);" \
      "peak MiB: tool $(vt_each A "$VT_PEAK" 1/1024 %.0f)," \
      "competitor $(vt_each B "$VT_PEAK" 1/1024 %.0f)"
  done
done

small=$(vt_data lines lines 100000)
small_lines=$(vt_lines "$small")
base=("${load[@]}" "$small")
for size in 1e6:"lines lines 1000000" 1e7:"lines lines 10000000" 1GB:"lines bytes 1000000000"; do
  # shellcheck disable=SC2086 # the three words of vt_data
  file=$(vt_data ${size#*:})
  lines=$(vt_lines "$file")
  subject=("${load[@]}" "$file")
  vt_pairs subject base
  vt_ratio "load-per-line-${size%%:*}/1e5" "$VT_WALL" "$small_lines/$lines"
  echo "info: load per line, ns: $small_lines lines $(vt_each B "$VT_WALL" "1e9/$small_lines" %.0f)," \
    "$lines lines $(vt_each A "$VT_WALL" "1e9/$lines" %.0f)"
done
