// LoadJwwFile on generated files, against the plain reader a competitor would write
// (bench/PlainReader.h: from_chars splits each line into numbers, nothing is stored).
// Two files: bare line segments only, at 10,000 to 1,000,000 lines (throughput, and time
// per line as the file grows), and a mixed file of 1,000,000 lines (exponents, texts,
// picked points, attributes, circles, points, blocks, solids). Prints the ratios, peak
// storage, and the bytes one stored element costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibuTestSupport.h"
#include "bench/BenchRatios.h"
#include "bench/LoadFiles.h"
#include "bench/PlainReader.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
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
// These are the program's operator new and delete: the malloc below them, and the size
// in front of each block, are theirs, which GCC cannot tell once the pair is inlined
// into a caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  gLive -= *reinterpret_cast<std::size_t*>(base);
  std::free(base);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using namespace JwwGaibu;
namespace fs = std::filesystem;

constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};
constexpr std::int64_t kMixedLines = 1'000'000;

struct TInput {
  fs::path Path;
  std::int64_t Bytes = 0;
};

fs::path TempPath(const std::string& name) {
  return bench::RunTempPath("load_" + name + ".txt");
}

const TInput& Input(const std::string& name, std::int64_t lines) {
  static std::map<std::pair<std::string, std::int64_t>, TInput> inputs;
  TInput& in = inputs[{name, lines}];
  if (in.Bytes == 0) {
    in.Path = TempPath(name + "_" + std::to_string(lines));
    const std::string text = bench::MakeLoadFile(name == "mixed", lines);
    std::FILE* f = std::fopen(in.Path.string().c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    in.Bytes = static_cast<std::int64_t>(text.size());
  }
  return in;
}

void RemoveInputs() {
  std::error_code ec;
  for (const std::int64_t n : kSizes) fs::remove(Input("lines", n).Path, ec);
  fs::remove(Input("mixed", kMixedLines).Path, ec);
}

std::map<std::string, std::size_t> gPeakHeap;  // by benchmark name

// `fresh`: each load into memory the process takes anew from the system, as the tool's
// one load is; otherwise the first blocks of each list come back warm from the heap
// (the runs of pages after them are mapped anew by every load).
void Load(benchmark::State& state, const std::string& name, std::int64_t lines,
          bool fresh = false) {
  const TInput& in = Input(name, lines);
  for (auto _ : state) {
    if (fresh) {
      // The heap's free pages go back to the system.
      state.PauseTiming();
      FreeJwwData();
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
      state.ResumeTiming();
    }
    ResetJwwData();
    const std::size_t before = gPeak = gLive;
    if (!LoadJwwFile(in.Path)) state.SkipWithError("LoadJwwFile failed");
    // The lists only grow while a file loads: their pages are at their peak now.
    gPeakHeap[name + " file, " + std::to_string(lines) + " lines"] =
        gPeak - before + JwwPageBytes();
    benchmark::DoNotOptimize(EntOrder.Count());
  }
  FreeJwwData();
  state.SetBytesProcessed(in.Bytes * state.iterations());
  state.SetItemsProcessed(lines * state.iterations());
}

void Plain(benchmark::State& state, const std::string& name, std::int64_t lines) {
  const TInput& in = Input(name, lines);
  for (auto _ : state) benchmark::DoNotOptimize(bench::PlainReader(in.Path));
  state.SetBytesProcessed(in.Bytes * state.iterations());
  state.SetItemsProcessed(lines * state.iterations());
}

void BM_LoadLines(benchmark::State& state) {
  Load(state, "lines", state.range(0));
}
void BM_PlainLines(benchmark::State& state) {
  Plain(state, "lines", state.range(0));
}
void BM_LoadMixed(benchmark::State& state) {
  Load(state, "mixed", state.range(0));
}
void BM_PlainMixed(benchmark::State& state) {
  Plain(state, "mixed", state.range(0));
}

BENCHMARK(BM_LoadLines)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
void BM_LoadLinesFresh(benchmark::State& state) {
  Load(state, "lines", state.range(0), true);
}
BENCHMARK(BM_LoadLinesFresh)->Arg(kSizes[0])->Arg(kSizes[2]);
BENCHMARK(BM_PlainLines)->Arg(kSizes[2]);
BENCHMARK(BM_LoadMixed)->Arg(kMixedLines);
void BM_LoadMixedFresh(benchmark::State& state) {
  Load(state, "mixed", state.range(0), true);
}
BENCHMARK(BM_LoadMixedFresh)->Arg(kMixedLines);
BENCHMARK(BM_PlainMixed)->Arg(kMixedLines);

// Storage bytes per stored element for files of one form only: the heap and the pages
// the lists take from the system.
double BytesPerElement(std::string_view lineText, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.append(lineText).append("\r\n");
  const fs::path path = TempPath("one_form");
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
  std::fclose(f);
  ResetJwwData();
  const std::size_t before = gLive + JwwPageBytes();
  LoadJwwFile(path);
  const double per = static_cast<double>(gLive + JwwPageBytes() - before) / count;
  FreeJwwData();
  fs::remove(path);
  return per;
}

void Report() {
  for (const auto& [name, bytes] : gPeakHeap)
    std::printf("peak heap of %s: %.1f MB\n", name.c_str(), static_cast<double>(bytes) / 1e6);
#if defined(__unix__) || defined(__APPLE__)
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident set of the run: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1e3);
#endif
  const std::string longText(255, 'x');
  std::printf("storage bytes per element (of one form, EntOrder entry included):\n");
  std::printf("  line segment, 100,000   %7.2f (goal <= 72)\n",
              BytesPerElement("1.5 -2 300.25 4", 100'000));
  std::printf("  line segment, 1,000,000 %7.2f (goal <= 72)\n",
              BytesPerElement("1.5 -2 300.25 4", 1'000'000));
  std::printf("  text, 8 bytes           %7.1f\n",
              BytesPerElement("ch 0 0 1 0 \"ABCDEFGH", 100'000));
  std::printf("  text, 255 bytes         %7.1f\n",
              BytesPerElement("ch 0 0 1 0 \"" + longText, 100'000));
}

}  // namespace

int main(int argc, char** argv) {
  const int rc =
      bench::RunWithRatios(argc, argv,
                           {
                               {"BM_LoadLines/1000000", "BM_PlainLines/1000000",
                                "<= 0.667: 1.5x the plain reader's throughput"},
                               {"BM_LoadMixed/1000000", "BM_PlainMixed/1000000",
                                "<= 0.833: 1.2x the plain reader's throughput"},
                               {"BM_LoadLines/1000000", "BM_LoadLines/10000",
                                "<= 110: time per line at 1,000,000 lines 1.1x that at 10,000"},
                               {"BM_LoadMixedFresh/1000000", "BM_PlainMixed/1000000",
                                "none; the mixed file with each load in memory fresh from the "
                                "system"},
                               {"BM_LoadLinesFresh/1000000", "BM_LoadLinesFresh/10000",
                                "none; the same with each load in memory fresh from the system, as "
                                "the tool's one load is"},
                           });
  if (rc == 0) Report();
  RemoveInputs();
  return rc;
}
