// One whole run of the tree tool at 15 levels, headless: the host's 1,000-line
// exchange file read, the dialog's OK, the settings stored, 32767 segments generated
// and the exchange file rewritten. The anchors format the same 131,068 numbers with
// to_chars(general, 15), or with snprintf("%.15g"), into one buffer and write them with
// one fwrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "app/RunTree.h"
#include "bench/BenchRatios.h"
#include "toolkit/headless/Headless.h"

namespace {

namespace fs = std::filesystem;

fs::path Dir() {
  static const fs::path dir = [] {
    fs::path d = bench::RunTempPath("tree_run");
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A host's file: header values, attributes, two picked points, then line elements up
// to 1,000 lines in all.
const std::string& HostFile() {
  static const std::string text = [] {
    std::string t =
        "hk 1\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nhzs 0 0\r\n"
        "lg1\r\nly2\r\nlc3\r\nlt1\r\nlw0\r\ncn1\r\nhp1 123.456 78.9\r\nhp2 181.2 240.1\r\n";
    for (int i = 11; i < 1000; ++i) {
      const double x = i * 1.25;
      t += MyFunc::FloatText(x) + " " + MyFunc::FloatText(x * 0.5) + " " +
           MyFunc::FloatText(x + 10.125) + " " + MyFunc::FloatText(x * 0.5 + 3.3) + "\r\n";
    }
    return t;
  }();
  return text;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RunOnce() {
  Toolkit::Headless::TScreen screen;
  screen.ExeName = Dir() / "tree.exe";
  Toolkit::Headless::SetScreen(screen);
  Toolkit::Headless::SetDriver([](Toolkit::TForm&) { Toolkit::Headless::PressEnter(); });
  RunTreeApp();
}

// The coordinates of the 15-level tree, from one run's output.
const std::vector<double>& TreeNumbers() {
  static const std::vector<double> numbers = [] {
    Write(Dir() / "JWC_TEMP.TXT", HostFile());
    Write(Dir() / "tree.dat", "15\r\n0\r\n25\r\n100\r\n0.72\r\n");
    RunOnce();
    std::ifstream in(Dir() / "JWC_TEMP.TXT", std::ios::binary);
    std::vector<double> v;
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
      if (i < 5) continue;
      std::size_t at = 0;
      for (int k = 0; k < 4; ++k) {
        const std::size_t end = std::min(line.find_first_of(" \r", at), line.size());
        v.push_back(MyFunc::TextToFloat(std::string_view(line).substr(at, end - at)));
        at = end + 1;
      }
    }
    return v;
  }();
  return numbers;
}

template <bool (*Write)(const std::vector<double>&, const fs::path&, std::string&)>
void BM_Anchor(benchmark::State& state) {
  const std::vector<double>& numbers = TreeNumbers();
  const fs::path path = Dir() / "anchor.txt";
  std::string text;
  for (auto _ : state) {
    if (!Write(numbers, path, text)) state.SkipWithError("anchor write failed");
  }
  state.counters["numbers"] = static_cast<double>(numbers.size());
}

void BM_AnchorToCharsOneFwrite(benchmark::State& state) {
  BM_Anchor<bench::ToCharsOneFwrite>(state);
}
BENCHMARK(BM_AnchorToCharsOneFwrite)->Unit(benchmark::kMillisecond);

void BM_AnchorSnprintfOneFwrite(benchmark::State& state) {
  BM_Anchor<bench::SnprintfOneFwrite>(state);
}
BENCHMARK(BM_AnchorSnprintfOneFwrite)->Unit(benchmark::kMillisecond);

void BM_TreeRun15(benchmark::State& state) {
  if (TreeNumbers().size() != 131068) state.SkipWithError("the tree has the wrong size");
  for (auto _ : state) {
    state.PauseTiming();
    Write(Dir() / "JWC_TEMP.TXT", HostFile());
    state.ResumeTiming();
    RunOnce();
  }
}
BENCHMARK(BM_TreeRun15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result =
      bench::RunWithRatios(argc, argv,
                           {
                               {"BM_TreeRun15", "BM_AnchorToCharsOneFwrite", "at most 0.6"},
                               {"BM_TreeRun15", "BM_AnchorSnprintfOneFwrite", "at most 0.3"},
                           });
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return result;
}
