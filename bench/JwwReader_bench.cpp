// LoadJwwFile on a generated ~50 MB file of command lines (attributes, layers, text
// settings, picked points, header values), against reading the same file in the same
// chunks and only splitting it into lines. Tokenizing alone is measured between the
// two to show where the time goes. Prints MB/s and the ratios to the anchor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace {

using namespace JwwGaibu;
namespace fs = std::filesystem;

constexpr std::size_t kTargetBytes = 50u << 20;
constexpr std::size_t kChunk = std::size_t{1} << 20;

std::string MakeFile() {
  std::mt19937 rng(20240601);
  auto pick = [&](std::uint32_t n) { return static_cast<std::int32_t>(rng() % n); };
  auto coord = [&] {
    return MyFunc::FloatText(static_cast<double>(pick(2'000'000)) / 100.0 - 10'000.0);
  };
  static constexpr const char* kHex = "0123456789ABCDEF";
  std::string s;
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
      default:
        s += "cn$<\x82\x6C\x82\x72\x96\xBE\x92\xA9>";
        break;
    }
    s += "\r\n";
  }
  return s;
}

// What the report at exit reads: the function-local input is gone by then.
std::map<std::string, double> gSeconds;  // per pass of the file
std::size_t gBytes = 0;
fs::path gPath;

struct TInput {
  fs::path Path;
  std::size_t Bytes = 0;
};

const TInput& Input() {
  static const TInput in = [] {
    TInput t;
    t.Path = fs::temp_directory_path() / "jww-reader-bench-JWC_TEMP.TXT";
    const std::string text = MakeFile();
    std::FILE* f = std::fopen(t.Path.string().c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    t.Bytes = text.size();
    gBytes = t.Bytes;
    gPath = t.Path;
    return t;
  }();
  return in;
}

template <class F>
void Timed(benchmark::State& state, const char* subject, F&& pass) {
  const TInput& in = Input();
  double total = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    pass(in);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  gSeconds[subject] = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(in.Bytes) * state.iterations());
}

// Calls `line` for each line of the file, read in the reader's chunk size.
template <class F>
std::int64_t ForEachLine(const TInput& in, F&& line) {
  std::FILE* f = std::fopen(in.Path.string().c_str(), "rb");
  if (f == nullptr) std::abort();
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::string pending;
  std::int64_t lines = 0;
  for (;;) {
    const std::size_t got = std::fread(chunk.get(), 1, kChunk, f);
    const char* p = chunk.get();
    const char* const end = p + got;
    while (p != end) {
      const auto* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) {
        pending.append(p, end);
        break;
      }
      if (pending.empty()) {
        line(std::string_view(p, static_cast<std::size_t>(lf - p)));
      } else {
        pending.append(p, lf);
        line(std::string_view(pending));
        pending.clear();
      }
      ++lines;
      p = lf + 1;
    }
    if (got < kChunk) break;
  }
  std::fclose(f);
  return lines;
}

void BM_SplitLines(benchmark::State& state) {
  Timed(state, "split", [](const TInput& in) {
    std::size_t bytes = 0;
    benchmark::DoNotOptimize(ForEachLine(in, [&](std::string_view l) { bytes += l.size(); }));
    benchmark::DoNotOptimize(bytes);
  });
}

void BM_SplitAndTokenize(benchmark::State& state) {
  Timed(state, "tokenize", [](const TInput& in) {
    std::string scratch;
    TJwwTokens t;
    std::int64_t tokens = 0;
    ForEachLine(in, [&](std::string_view l) {
      TokenizeJwwLine(l, scratch, t);
      tokens += t.Count;
    });
    benchmark::DoNotOptimize(tokens);
  });
}

void BM_LoadJwwFile(benchmark::State& state) {
  Timed(state, "load", [](const TInput& in) {
    ResetJwwData();
    if (!LoadJwwFile(in.Path)) std::abort();
    benchmark::DoNotOptimize(HpCount);
  });
}

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndTokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJwwFile)->Unit(benchmark::kMillisecond);

// Prints the ratios once every benchmark has run, when the program ends; declared
// after gSeconds, so it goes before it.
struct TRatioReport {
  TRatioReport() = default;
  TRatioReport(const TRatioReport&) = delete;
  TRatioReport& operator=(const TRatioReport&) = delete;
  ~TRatioReport() {
    if (gSeconds.count("split") == 0) return;
    const double mb = static_cast<double>(gBytes) / 1e6;
    std::printf("\nfile: %.1f MB of command lines\n", mb);
    for (const auto& [name, seconds] : gSeconds) {
      std::printf("%-9s %8.1f MB/s  %6.2fx the time of splitting into lines\n", name.c_str(),
                  mb / seconds, seconds / gSeconds["split"]);
    }
    std::error_code ec;
    fs::remove(gPath, ec);
  }
} gRatioReport;

}  // namespace

BENCHMARK_MAIN();
