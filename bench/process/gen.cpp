// Writes an exchange file for the whole-process benchmarks, streamed to disk, and
// prints the number of its lines.
//
//   process_gen lines|mixed lines|bytes N FILE
//
// "lines N": the head and N lines; "bytes N": lines until the file holds N bytes or more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "bench/LoadFiles.h"

namespace {

std::int64_t CountLines(std::string_view s) {
  std::int64_t n = 0;
  for (const char c : s) n += c == '\n' ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc == 5 ? argv[1] : "";
  const std::string_view unit = argc == 5 ? argv[2] : "";
  if ((kind != "lines" && kind != "mixed") || (unit != "lines" && unit != "bytes")) {
    std::fputs("usage: process_gen lines|mixed lines|bytes N FILE\n", stderr);
    return 2;
  }
  const bool mixed = kind == "mixed";
  const std::int64_t n = std::strtoll(argv[3], nullptr, 10);
  std::FILE* f = std::fopen(argv[4], "wb");
  if (f == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  std::mt19937_64 rng(static_cast<std::uint64_t>(n) + (mixed ? 1 : 0));
  std::string out(mixed ? bench::kMixedHead : bench::kLinesHead);
  std::int64_t bytes = 0;
  std::int64_t lines = 0;
  bool ok = true;
  for (std::int64_t i = 0;; ++i) {
    const bool done = unit == "lines" ? i >= n : bytes + static_cast<std::int64_t>(out.size()) >= n;
    if (done || out.size() >= (std::size_t{1} << 20)) {
      ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
      bytes += static_cast<std::int64_t>(out.size());
      lines += CountLines(out);
      out.clear();
    }
    if (done) break;
    if (mixed) {
      bench::AppendMixedLine(rng, i, out);
    } else {
      bench::AppendBareLine(rng, out);
    }
  }
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "process_gen: %s could not be written\n", argv[4]);
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(lines));
  return 0;
}
