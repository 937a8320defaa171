// The load a good engineer would write for the same files, the anchor of process_load:
// the file read in 1 MiB chunks, lines split at LF by memchr, every number on a line
// read by from_chars and kept in one std::vector<double>; a token that is no number is
// skipped. Prints the number of values kept.
//
//   process_anchor_load FILE
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/PlainReader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: process_anchor_load FILE\n", stderr);
    return 2;
  }
  std::vector<double> values;
  bench::ForEachLine(argv[1], [&](std::string_view l) {
    bench::ForEachNumber(l, [&](double v) { values.push_back(v); });
  });
  std::printf("%zu\n", values.size());
  return 0;
}
