// The writer's whole output of a 15-level tree (32767 segments through OutLine, then
// SaveJwwFile) against the anchor: the same 131,068 numbers formatted with
// snprintf("%.15g") and written with one fwrite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"

namespace {

struct Segment {
  double X1, Y1, X2, Y2;
};

void Grow(std::vector<Segment>& out, double x, double y, double angle, double length, int level) {
  const double x2 = x + length * std::cos(angle);
  const double y2 = y + length * std::sin(angle);
  out.push_back({x, y, x2, y2});
  if (level == 15) return;
  const double half = 0.4363323129985824;  // 25 degrees
  Grow(out, x2, y2, angle + half, length * 0.72, level + 1);
  Grow(out, x2, y2, angle - half, length * 0.72, level + 1);
}

// A tree picked from (123.456, 78.9) toward (181.2, 240.1): every coordinate carries a
// full mantissa, as the generator's are.
const std::vector<Segment>& Tree() {
  static const std::vector<Segment> tree = [] {
    std::vector<Segment> t;
    t.reserve(32767);
    Grow(t, 123.456, 78.9, std::atan2(240.1 - 78.9, 181.2 - 123.456), 57.3, 1);
    return t;
  }();
  return tree;
}

std::filesystem::path OutPath(const char* name) {
  return std::filesystem::temp_directory_path() / name;
}

void BM_AnchorSnprintfOneFwrite(benchmark::State& state) {
  const std::vector<Segment>& tree = Tree();
  const std::string path = OutPath("vt_writer_bench_anchor.txt").string();
  std::string text;
  for (auto _ : state) {
    text.clear();
    char num[32];
    for (const Segment& s : tree) {
      const double v[4] = {s.X1, s.Y1, s.X2, s.Y2};
      for (int k = 0; k < 4; ++k) {
        const int n = std::snprintf(num, sizeof num, "%.15g", v[k]);
        text.append(num, static_cast<std::size_t>(n));
        text += k == 3 ? "\r\n" : " ";
      }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
      state.SkipWithError("anchor write failed");
    }
    if (f != nullptr) std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tree.size()) * 4);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
BENCHMARK(BM_AnchorSnprintfOneFwrite)->Unit(benchmark::kMillisecond);

void BM_WriterTree(benchmark::State& state) {
  using namespace JwwGaibu;
  const std::vector<Segment>& tree = Tree();
  const std::filesystem::path path = OutPath("vt_writer_bench_tree.txt");
  for (auto _ : state) {
    ResetJwwData();
    ResetOutAttr();
    OutLayerGroup(FirstLg);
    OutLayer(FirstLy);
    OutPenColor(FirstLc, 0);
    OutLineType(FirstLt, 0);
    OutLineWidth(FirstLw);
    for (const Segment& s : tree) OutLine(s.X1, s.Y1, s.X2, s.Y2);
    if (!SaveJwwFile(path)) state.SkipWithError("SaveJwwFile failed");
    FreeJwwData();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tree.size()) * 4);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
BENCHMARK(BM_WriterTree)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto anchor = reporter.times_.find("BM_AnchorSnprintfOneFwrite");
  const auto writer = reporter.times_.find("BM_WriterTree");
  if (anchor != reporter.times_.end() && writer != reporter.times_.end() && anchor->second > 0) {
    std::printf("writer / anchor (snprintf %%.15g + one fwrite): %.3fx\n",
                writer->second / anchor->second);
  }
  benchmark::Shutdown();
  return 0;
}
