// The plain reader a competitor would write, the loading benchmarks' anchor: the file
// read in 1 MiB chunks, lines split at LF by memchr, and from_chars doing the split of
// each line into numbers. It stores nothing but a sum.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bench {

inline constexpr std::size_t kPlainChunk = std::size_t{1} << 20;

// Calls line(view) for every line of the file, read in chunks of kPlainChunk; returns
// the number of lines. A line that runs past a chunk is gathered in a string first.
template <class F>
std::int64_t ForEachLine(const std::filesystem::path& path, F&& line) {
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) std::abort();
  static std::vector<char> chunk(kPlainChunk);
  std::string carry;
  std::int64_t lines = 0;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, kPlainChunk, f);
    const char* p = chunk.data();
    const char* const end = p + got;
    while (p != end) {
      const auto* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) {
        carry.append(p, end);
        break;
      }
      if (carry.empty()) {
        line(std::string_view(p, static_cast<std::size_t>(lf - p)));
      } else {
        carry.append(p, lf);
        line(std::string_view(carry));
        carry.clear();
      }
      ++lines;
      p = lf + 1;
    }
    if (got < kPlainChunk) break;
  }
  if (!carry.empty()) {
    line(std::string_view(carry));
    ++lines;
  }
  std::fclose(f);
  return lines;
}

// Calls number(v) for every number of one line: from_chars reads a number where it can
// and tells where it ended; any other token is skipped to the next blank.
template <class F>
void ForEachNumber(std::string_view l, F&& number) {
  const char* p = l.data();
  const char* const end = p + l.size();
  while (p != end) {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) break;
    double v;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc()) {
      number(v);
      p = r.ptr;
    }
    while (p != end && *p != ' ' && *p != '\t') ++p;
  }
}

// One line: the sum of its numbers.
inline double PlainNumbers(std::string_view l) {
  double sum = 0;
  ForEachNumber(l, [&](double v) { sum += v; });
  return sum;
}

// The whole file through the plain reader: the sum of its numbers.
inline double PlainReader(const std::filesystem::path& path) {
  double sum = 0;
  ForEachLine(path, [&](std::string_view l) { sum += PlainNumbers(l); });
  return sum;
}

}  // namespace bench
