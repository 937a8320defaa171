// LoadJwwFile on generated element-heavy files of 10,000 to 1,000,000 lines, against a
// plain reader of the same file (split at spaces, four numbers a line by from_chars).
// Prints MB/s, the growth of time per line, the ratio to the anchor, peak memory and
// the heap bytes one stored element costs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

// Live and peak heap of the whole program.
namespace {
std::size_t gLive = 0;
std::size_t gPeak = 0;
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + sizeof(std::max_align_t));
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  gLive += n;
  if (gLive > gPeak) gPeak = gLive;
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  gLive -= *reinterpret_cast<std::size_t*>(base);
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using namespace JwwGaibu;

constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};

// Mostly bare line segments; one line in ten is another form or an attribute command.
std::string MakeFile(std::int64_t lines) {
  std::mt19937_64 rng(static_cast<std::uint64_t>(lines));
  auto num = [&] {
    const auto pick = rng() % 4;
    const double sign = rng() % 2 ? -1.0 : 1.0;
    if (pick == 0) return MyFunc::FloatText(sign * static_cast<double>(rng() % 100000) / 7.0);
    if (pick == 1) return MyFunc::FloatText(sign * static_cast<double>(rng() % 1000000) / 100.0);
    return MyFunc::FloatText(sign * static_cast<double>(rng() % 5000));
  };
  std::string out = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw1\r\n";
  for (std::int64_t i = 0; i < lines; ++i) {
    switch (rng() % 60) {
      case 0:
        out += "ci " + num() + " " + num() + " " + num();
        break;
      case 1:
        out += "ci " + num() + " " + num() + " " + num() + " 0 6.283 1 0";
        break;
      case 2:
        out += "ch " + num() + " " + num() + " 1 0 \"\x83\x65\x83\x4c\x83\x58\x83\x67 A-1";
        break;
      case 3:
        out += "pt " + num() + " " + num();
        break;
      case 4:
        out += "BL " + num() + " " + num() + " block_" + std::to_string(rng() % 50);
        break;
      case 5:
        out += "sl " + num() + " " + num() + " 10 0 10 10 0 10";
        break;
      case 6:
        out += "sc " + num() + " " + num() + " 3 0 6.283 1 0 2";
        break;
      case 7:
        out += "lc" + std::to_string(rng() % 9 + 1);
        break;
      case 8:
        out += "z1";
        break;
      case 9:
        out += "pl";
        break;
      case 10:
        out += "#";
        break;
      default:
        out += num() + " " + num() + " " + num() + " " + num();
        break;
    }
    out += "\r\n";
  }
  return out;
}

struct TInput {
  std::filesystem::path Path;
  std::uintmax_t Bytes = 0;
};

const TInput& Input(std::int64_t lines) {
  static std::map<std::int64_t, TInput> inputs;
  TInput& in = inputs[lines];
  if (in.Bytes == 0) {
    in.Path = std::filesystem::temp_directory_path() /
              ("JwwLoad_bench_" + std::to_string(lines) + ".txt");
    const std::string text = MakeFile(lines);
    std::FILE* f = std::fopen(in.Path.string().c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    in.Bytes = text.size();
  }
  return in;
}

// Seconds per run of each (subject, lines), filled by the benchmarks themselves.
std::map<std::pair<std::string, std::int64_t>, double> gSeconds;
std::map<std::int64_t, std::size_t> gPeakHeap;

template <class F>
void Timed(benchmark::State& state, const char* subject, F&& run) {
  const TInput& in = Input(state.range(0));
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    run(in);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  gSeconds[{subject, state.range(0)}] = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(in.Bytes) * state.iterations());
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_LoadJwwFile(benchmark::State& state) {
  Timed(state, "load", [&](const TInput& in) {
    ResetJwwData();
    const std::size_t before = gPeak = gLive;
    if (!LoadJwwFile(in.Path)) state.SkipWithError("LoadJwwFile failed");
    gPeakHeap[state.range(0)] = gPeak - before;
    benchmark::DoNotOptimize(EntOrder.Count());
  });
  FreeJwwData();
}

// The anchor: the same file through fread chunks, lines split at LF, tokens at
// spaces, the first four tokens of every line converted.
void BM_PlainReader(benchmark::State& state) {
  Timed(state, "plain", [](const TInput& in) {
    std::FILE* f = std::fopen(in.Path.string().c_str(), "rb");
    if (f == nullptr) std::abort();
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buf(new char[kChunk]);
    std::string carry;
    double sum = 0;
    auto line = [&](std::string_view l) {
      double v[4] = {};
      int n = 0;
      std::size_t p = 0;
      while (n < 4 && p < l.size()) {
        while (p < l.size() && l[p] == ' ') ++p;
        const std::size_t e = std::min(l.find(' ', p), l.size());
        std::from_chars(l.data() + p, l.data() + e, v[n++]);
        p = e;
      }
      sum += v[0] + v[1] + v[2] + v[3];
    };
    for (;;) {
      const std::size_t got = std::fread(buf.get(), 1, kChunk, f);
      std::string_view chunk(buf.get(), got);
      while (!chunk.empty()) {
        const std::size_t lf = chunk.find('\n');
        if (lf == std::string_view::npos) {
          carry.append(chunk);
          break;
        }
        if (carry.empty()) {
          line(chunk.substr(0, lf));
        } else {
          carry.append(chunk.substr(0, lf));
          line(carry);
          carry.clear();
        }
        chunk.remove_prefix(lf + 1);
      }
      if (got < kChunk) break;
    }
    if (!carry.empty()) line(carry);
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  });
}

// Heap bytes per stored element for files of one form only.
double BytesPerElement(std::string_view lineText, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(lineText).append("\n");
  const auto path = std::filesystem::temp_directory_path() / "JwwLoad_bench_one_form.txt";
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ResetJwwData();
  const std::size_t before = gLive;
  LoadJwwFile(path);
  const double per = static_cast<double>(gLive - before) / count;
  FreeJwwData();
  std::filesystem::remove(path);
  return per;
}

void Report() {
  std::printf("\n%-10s %10s %12s %12s %12s %14s\n", "lines", "MB", "load MB/s", "plain MB/s",
              "load/plain", "peak heap MB");
  for (std::int64_t n : kSizes) {
    const double mb = static_cast<double>(Input(n).Bytes) / 1e6;
    const double load = gSeconds[{"load", n}], plain = gSeconds[{"plain", n}];
    std::printf("%-10lld %10.2f %12.1f %12.1f %12.3f %14.1f\n", static_cast<long long>(n), mb,
                mb / load, mb / plain, plain / load, static_cast<double>(gPeakHeap[n]) / 1e6);
  }
  const double perLine10k = gSeconds[{"load", kSizes[0]}] / static_cast<double>(kSizes[0]);
  const double perLine1m = gSeconds[{"load", kSizes[2]}] / static_cast<double>(kSizes[2]);
  std::printf("time per line, 1,000,000 lines / 10,000 lines: %.3f (limit 1.2)\n",
              perLine1m / perLine10k);
  std::printf("throughput, load / plain reader at 1,000,000 lines: %.3f (floor 0.8)\n",
              gSeconds[{"plain", kSizes[2]}] / gSeconds[{"load", kSizes[2]}]);
#if defined(__unix__) || defined(__APPLE__)
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident set of the run: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1e3);
#endif
  const std::string longText(255, 'x');
  std::printf("heap bytes per element (100,000 of one form, EntOrder entry included):\n");
  std::printf("  line segment            %7.1f\n", BytesPerElement("1.5 -2 300.25 4", 100'000));
  std::printf("  text, 8 bytes           %7.1f\n",
              BytesPerElement("ch 0 0 1 0 \"ABCDEFGH", 100'000));
  std::printf("  text, 255 bytes         %7.1f\n",
              BytesPerElement("ch 0 0 1 0 \"" + longText, 100'000));
}

BENCHMARK(BM_PlainReader)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJwwFile)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Report();
  for (std::int64_t n : kSizes) std::filesystem::remove(Input(n).Path);
  return 0;
}
