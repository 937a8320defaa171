// The anchor of the whole-process writing benchmarks: what a competitor's tool does
// to hand the same tree to the host. The numbers go through to_chars(general, 15) into
// one buffer, four to a line after the same attribute lines, and the buffer is written
// by one fwrite to a new temporary file beside the target, which is then renamed over
// it.
//
//   write_anchor FILE X1 Y1 X2 Y2 LEVELS ANGLE RATIO
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ProcessTree.h"

int main(int argc, char** argv) {
  bench::TTreeArgs args;
  if (!bench::ParseTreeArgs(argc, argv, 2, args)) {
    std::fputs("usage: write_anchor FILE X1 Y1 X2 Y2 LEVELS ANGLE RATIO\n", stderr);
    return 2;
  }
  const std::vector<bench::TSegment> tree = bench::TreeSegments(args);
  constexpr std::size_t kMaxNumber = 32;  // the longest 15-digit text is 23 bytes
  constexpr char kHeader[] = "lg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n";
  // Not zeroed first: every byte written is written by the formatting.
  const std::size_t room = sizeof kHeader + tree.size() * 4 * (kMaxNumber + 2);
  const std::unique_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(room);
  char* p = text.get();
  for (const char c : std::string_view(kHeader)) *p++ = c;
  for (const bench::TSegment& s : tree) {
    for (const double x : {s.X1, s.Y1, s.X2, s.Y2}) {
      p = std::to_chars(p, p + kMaxNumber, x, std::chars_format::general, 15).ptr;
      *p++ = ' ';
    }
    p[-1] = '\r';
    *p++ = '\n';
  }
  const std::string path = argv[1];
  const std::string temp = path + ".anchor.tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wbx");
  if (f == nullptr) return 1;
  const auto size = static_cast<std::size_t>(p - text.get());
  const bool written = std::fwrite(text.get(), 1, size, f) == size;
  if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
