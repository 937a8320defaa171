// LoadJwwFile on a generated ~50 MB file of command lines (attributes, layers, text
// settings, picked points, header values), against the plain reader a competitor
// would write (bench/PlainReader.h), and against the limit of reading the same file in
// the same chunks and only splitting it into lines. Tokenizing alone is measured to
// show where the time goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"
#include "bench/BenchRatios.h"
#include "bench/PlainReader.h"

namespace {

using namespace JwwGaibu;
namespace fs = std::filesystem;

// 50 * 1,048,576 = 52,428,800 bytes. The line that reaches this size is still finished, so the
// file ends slightly above it.
constexpr std::size_t kTargetBytes = 50u << 20;

// The seed is fixed, so repeated runs of one build time the same text. Each turn of the loop
// appends one whole command line.
std::string MakeFile() {
  std::mt19937 rng(20240601);
  auto pick = [&](std::uint32_t n) { return static_cast<std::int32_t>(rng() % n); };
  // Steps of 0.01 from -10,000.00 to 9,999.99: a pick of 1,234,567 gives 12,345.67 - 10,000 =
  // 2,345.67.
  auto coord = [&] {
    return MyFunc::FloatText(static_cast<double>(pick(2'000'000)) / 100.0 - 10'000.0);
  };
  static constexpr const char* kHex = "0123456789ABCDEF";
  std::string s;
  // The last line starts below the target and is far shorter than 256 bytes, so the string never
  // reallocates while it grows.
  s.reserve(kTargetBytes + 256);
  while (s.size() < kTargetBytes) {
    switch (pick(16)) {
      case 0:
        s += "lg";
        s += kHex[pick(16)];
        break;
      case 1:
        s += "ly";
        s += kHex[pick(16)];
        s += ' ' + MyFunc::IntText(pick(100));
        break;
      case 2:
        s += "lc" + MyFunc::IntText(pick(10) + 1);
        break;
      case 3:
        s += "lt" + MyFunc::IntText(pick(9) + 1);
        break;
      case 4:
        s += "lw" + MyFunc::IntText(pick(5));
        break;
      case 5:
        s += "cn" + MyFunc::IntText(pick(10) + 1);
        break;
      case 6:
        s += "cn0 2.5 2.5 0.5 " + MyFunc::IntText(pick(9));
        break;
      case 7:
        s += "cc" + MyFunc::IntText(pick(9));
        break;
      case 8:
      // Three of the sixteen picks land here, so about 3 lines in 16 are picked points, numbered 1
      // to 99, half of them with the "ln" suffix.
      case 9:
      case 10:
        s += "hp" + MyFunc::IntText(pick(99) + 1);
        s += pick(2) == 0 ? "" : "ln";
        s += ' ' + coord() + ' ' + coord();
        break;
      case 11:
        s += "hhp" + MyFunc::IntText(pick(50)) + "ci";
        break;
      case 12:
        s += "hk " + MyFunc::IntText(pick(100) + 1);
        break;
      case 13:
        s += "hs 1 1 1 1 50 100 1 1 1 1 1 1 1 1 1 1";
        break;
      case 14:
        s += "lgn\x95\xBD\x96\xCA " + MyFunc::IntText(pick(16));
        break;
      // Only a pick of 15 gets here, as 0 to 14 have their own cases.
      default:
        s += "cn$<\x82\x6C\x82\x72\x96\xBE\x92\xA9>";
        break;
    }
    s += "\r\n";
  }
  return s;
}

struct TInput {
  fs::path Path;
  std::int64_t Bytes = 0;
};

// The file is made on the first call and shared by all benchmarks. Binary mode keeps "\r\n" as
// written, so Bytes is also the size on disk.
const TInput& Input() {
  static const TInput in = [] {
    TInput t;
    t.Path = bench::RunTempPath("reader_JWC_TEMP.TXT");
    const std::string text = MakeFile();
    std::FILE* f = std::fopen(t.Path.string().c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    t.Bytes = static_cast<std::int64_t>(text.size());
    return t;
  }();
  return in;
}

template <class F>
void Passes(benchmark::State& state, F&& pass) {
  // Fetched before the loop, so that generating the file is never timed.
  const TInput& in = Input();
  for (auto _ : state) pass(in);
  state.SetBytesProcessed(in.Bytes * state.iterations());
}

void BM_SplitLines(benchmark::State& state) {
  Passes(state, [](const TInput& in) {
    std::size_t bytes = 0;
    benchmark::DoNotOptimize(
        bench::ForEachLine(in.Path, [&](std::string_view l) { bytes += l.size(); }));
    benchmark::DoNotOptimize(bytes);
  });
}

void BM_SplitAndTokenize(benchmark::State& state) {
  Passes(state, [](const TInput& in) {
    // Both live for a whole pass, so any capacity scratch gains serves the later lines too.
    std::string scratch;
    TJwwTokens t;
    std::int64_t tokens = 0;
    bench::ForEachLine(in.Path, [&](std::string_view l) {
      TokenizeJwwLine(l, scratch, t);
      tokens += t.Count;
    });
    benchmark::DoNotOptimize(tokens);
  });
}

void BM_PlainReader(benchmark::State& state) {
  Passes(state, [](const TInput& in) { benchmark::DoNotOptimize(bench::PlainReader(in.Path)); });
}

void BM_LoadJwwFile(benchmark::State& state) {
  Passes(state, [](const TInput& in) {
    // The reset is timed as part of each load; the final FreeJwwData, after the loop, is not.
    ResetJwwData();
    if (!LoadJwwFile(in.Path)) std::abort();
    benchmark::DoNotOptimize(HpCount);
  });
  FreeJwwData();
}

// Registered without arguments, these run under their bare function names. The ratio table in main
// must spell them identically, or RunWithRatios skips the pair.
BENCHMARK(BM_SplitLines);
BENCHMARK(BM_SplitAndTokenize);
BENCHMARK(BM_PlainReader);
BENCHMARK(BM_LoadJwwFile);

}  // namespace

int main(int argc, char** argv) {
  // The tokenizing ratio includes the splitting on both sides: 1.5 would mean tokenizing adds half
  // the splitting time.
  const int rc = bench::RunWithRatios(
      argc, argv,
      {
          {"BM_LoadJwwFile", "BM_PlainReader", "the plain reader's time: below 1 is faster"},
          {"BM_LoadJwwFile", "BM_SplitLines", "the limit: reading and splitting only"},
          {"BM_SplitAndTokenize", "BM_SplitLines", "tokenizing alone"},
      });
  std::error_code ec;
  // With ec, a failed removal does not throw, and rc is still returned.
  fs::remove(Input().Path, ec);
  return rc;
}
