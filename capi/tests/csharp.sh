#!/usr/bin/env bash
# The C# file and its example as a C# author uses them: compiled with mcs, run with mono
# against the shared library (which checks the structs' layout and the calling
# convention), its output and the file it wrote back held against the expected ones.
#   csharp.sh SOURCE-DIR LIBRARY-DIR WORK-DIR
set -euo pipefail
src=$1 lib=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
mcs -langversion:7 -warnaserror -out:"$work/Count.exe" "$src/csharp/JwwGaibu.cs" "$src/csharp/example/Count.cs"
(cd "$work" && LD_LIBRARY_PATH=$lib mono Count.exe "$src/docs/sample-host-file.txt" out.txt >said.txt)
cmp "$src/csharp/example/expected/count-sample.txt" "$work/said.txt" ||
  { diff "$src/csharp/example/expected/count-sample.txt" "$work/said.txt"; exit 1; }
# What it wrote reads back with its lines moved along x.
(cd "$work" && LD_LIBRARY_PATH=$lib mono Count.exe out.txt again.txt >again.said)
grep -qx 'lines, sum of |dx| + |dy|: 23000' "$work/again.said"
grep -q $'^10 0 10010 0\r$' "$work/out.txt" && grep -q $'^20 0 10020 0\r$' "$work/again.txt"
echo "C# example: ok"
