# shellcheck shell=bash source-path=SCRIPTDIR
# shellcheck disable=SC2034 # the arrays of commands go to vt_pairs by name
# Python's way to the lines (python_lines.py: the module imported, the file loaded, every
# line record in one buffer) against the tool's whole load (process_load), each a whole
# process, on 100 MB of line segments. The Python module must stay within 1.5 times.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's python3, whatever stands before it on PATH.
python=$(PATH=/usr/bin:$PATH command -v python3)
file=$(vt_data lines bytes 100000000)
subject=(env "PYTHONPATH=$BUILD/capi" PYTHONDONTWRITEBYTECODE=1 "$python" "$here/python_lines.py" "$file")
anchor=("$BUILD/bench/process/process_load" "$file")
vt_pairs subject anchor
vt_ratio "python-lines-100MB/tool-load" "$VT_WALL"
echo "info: python-lines-100MB seconds: python $(vt_each A "$VT_WALL" 1 %.3f), tool $(vt_each B "$VT_WALL" 1 %.3f);" \
  "peak MiB: python $(vt_each A "$VT_PEAK" 1/1024 %.0f), tool $(vt_each B "$VT_PEAK" 1/1024 %.0f)"
