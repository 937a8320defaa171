// Arbitrary bytes through the reader, once line by line and once as a file; after each
// pass the element lists must agree with EntOrder and the state must stay in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace {

using namespace JwwGaibu;

[[noreturn]] void Fail(const char* what, std::int64_t value) {
  std::fprintf(stderr, "reader_fuzz: %s (%lld)\n", what, static_cast<long long>(value));
  std::abort();
}

void Require(bool ok, const char* what, std::int64_t value = 0) {
  if (!ok) Fail(what, value);
}

void CheckText(const TJwwEntText& e) {
  Require(e.Font.size() <= 255, "font longer than 255 bytes",
          static_cast<std::int64_t>(e.Font.size()));
  Require(e.Text.size() <= 255, "text longer than 255 bytes",
          static_cast<std::int64_t>(e.Text.size()));
}

void CheckState() {
  const std::string order = CheckEntOrder();
  if (!order.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", order.c_str());
    std::abort();
  }

  Require(CurAttr.Lg >= 0 && CurAttr.Lg <= 15, "CurAttr.Lg out of range", CurAttr.Lg);
  Require(CurAttr.Ly >= 0 && CurAttr.Ly <= 15, "CurAttr.Ly out of range", CurAttr.Ly);
  Require(CurTextColor >= 0 && CurTextColor <= 8, "CurTextColor out of range", CurTextColor);
  EntTexts.ForEach(CheckText);
  EntMsgs.ForEach([](const TJwwEntMsg& m) { CheckText(m.TextPart); });
  EntLines.ForEach([](const TJwwEntLine& l) {
    Require(l.PlNo >= 0 && l.PlNo <= PlCount, "PlNo beyond PlCount", l.PlNo);
  });
}

std::filesystem::path TempFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("reader_fuzz_" + std::to_string(std::random_device{}()) + ".txt");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ResetJwwData();
  for (std::size_t start = 0; start <= bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    ParseJwwLine(bytes.substr(start, end - start));
    start = end + 1;
  }
  CheckState();

  ResetJwwData();
  {
    std::ofstream out(TempFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Require(LoadJwwFile(TempFile()), "an existing file did not load");
  CheckState();

  FreeJwwData();
  return 0;
}
