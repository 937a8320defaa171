// jwwcheck FILE: lists, with line numbers, what the host would ignore or misread in a
// tool's answer. Exit 0 when clean, 1 with findings, 2 when the file cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "JwwCheck.h"

namespace {

template <class Char>
int Run(int argc, Char** argv) {
  if (argc != 2) {
    std::fputs("usage: jwwcheck FILE\n", stderr);
    return 2;
  }
  std::ifstream in(std::filesystem::path(argv[1]), std::ios::binary);
  if (!in) {
    std::fputs("jwwcheck: cannot read the file\n", stderr);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto findings = JwwCheck::CheckJwwBytes(bytes);
  for (const JwwCheck::TFinding& f : findings)
    std::printf("line %d: %s\n", f.Line, f.Message.c_str());
  return findings.empty() ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return Run(argc, argv);
}
#else
int main(int argc, char** argv) {
  return Run(argc, argv);
}
#endif
