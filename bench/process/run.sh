#!/usr/bin/env bash
# The whole-process benchmarks: each run of the tool's code and of its competitor is a
# process of its own, started cold on files in a warm page cache, as a user meets it.
#
#   bench/process/run.sh BUILD [ROUNDS]
#
# BUILD: a release build folder (cmake --preset release && cmake --build --preset
# release builds it; this script builds nothing). ROUNDS: pairs of runs per ratio
# (default 7). The generated files go to DATA (default BUILD/process-data), made once
# and kept for the next call; about 3 GB. CORE (taskset's list; default the last
# processor) is what the measured processes are pinned to: the tool and its competitor
# each run on one thread.
# Every part bench/process/*.part.sh is run in turn with BUILD, DATA and ROUNDS set,
# and prints its lines "ratio: <name> <median> (<min>–<max>)".
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bench/process/run.sh BUILD [ROUNDS]" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=$(cd "$1" && pwd)
ROUNDS=${2:-${ROUNDS:-7}}
DATA=${DATA:-$BUILD/process-data}
CORE=${CORE:-$(($(nproc) - 1))}
export BUILD DATA ROUNDS CORE

if [ ! -x "$BUILD/bench/process/process_time" ]; then
  echo "run.sh: $BUILD holds no bench/process programs: build the release preset first" >&2
  exit 2
fi
command -v taskset >/dev/null || {
  echo "run.sh: taskset (util-linux) is missing" >&2
  exit 2
}

echo "info: pinned to processors $CORE, $ROUNDS rounds, files in $DATA"
echo "info: transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo none)," \
  "defrag: $(cat /sys/kernel/mm/transparent_hugepage/defrag 2>/dev/null || echo none)"
status=0
for part in "$here"/*.part.sh; do
  echo "info: $(basename "$part")"
  bash "$part" || status=1
done
exit $status
