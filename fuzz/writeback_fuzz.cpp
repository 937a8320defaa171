// Arbitrary bytes read as lines, every element written back, the answer read again and
// written back again: the two answers must be the same lines, every line at most 255
// bytes, and no line may end with a double quote (it would take the next one in).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"

namespace {

using namespace JwwGaibu;

void ReadLines(std::string_view bytes) {
  ResetJwwData();
  for (std::size_t start = 0; start < bytes.size() && bytes[start] != '\x1A';) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line;
    for (const char c : bytes.substr(start, end - start)) {
      if (c != '\r') line.push_back(c);
    }
    ParseJwwLine(line);
    start = end + 1;
  }
}

// Every element written back, in file order; the answer's lines.
std::vector<std::string> WriteBack() {
  ResetOutAttr();
  for (const TJwwEntRef& ref : EntOrder) (void)OutEntRef(ref);
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < OutLines.Count(); ++i) {
    const std::string_view line = OutLines[i].Text;
    if (line.size() > 255 || (!line.empty() && line.back() == '"')) {
      std::fprintf(stderr, "writeback_fuzz: a bad line was written: %.*s\n",
                   static_cast<int>(line.size()), line.data());
      std::abort();
    }
    out.emplace_back(line);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> first = WriteBack();
  std::string answer;
  for (const std::string& line : first) answer += line + "\n";
  ReadLines(answer);
  const std::vector<std::string> second = WriteBack();
  if (second != first) {
    std::size_t i = 0;
    while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
    std::fprintf(stderr, "writeback_fuzz: the second answer differs at line %zu\n", i + 1);
    std::abort();
  }
  FreeJwwData();
  return 0;
}
