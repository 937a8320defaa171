// The writer's whole output of a 15-level tree (32767 segments through OutLine, then
// SaveJwwFile) against the anchors: the same 131,068 numbers formatted with
// to_chars(general, 15), or with snprintf("%.15g"), into one buffer and written with
// one fwrite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "bench/BenchRatios.h"
#include "bench/EmitTree.h"

namespace {

// One line from (X1, Y1) to (X2, Y2). Grow fills the fields by position, so their order matters
// there.
struct Segment {
  double X1, Y1, X2, Y2;
};

// Depth first: a segment is stored before its subtrees, and the plus side is finished before the
// minus side begins. Both children start at this segment's end. Entered at level 1 and stopped
// after level 15, it yields 2^15 - 1 = 32767 segments, the number Tree reserves.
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
  return bench::RunTempPath(name);
}

const std::vector<double>& TreeNumbers() {
  static const std::vector<double> numbers = [] {
    std::vector<double> v;
    for (const Segment& s : Tree()) v.insert(v.end(), {s.X1, s.Y1, s.X2, s.Y2});
    return v;
  }();
  return numbers;
}

// Times one way of writing the numbers, chosen at compile time. TreeNumbers is called before the
// loop, so building the tree is not timed. The text buffer outlives the iterations, so capacity
// that one write leaves in it is there for the next.
template <bool (*Write)(const std::vector<double>&, const std::filesystem::path&, std::string&)>
void BM_Anchor(benchmark::State& state, const char* file) {
  const std::vector<double>& numbers = TreeNumbers();
  const std::filesystem::path path = OutPath(file);
  std::string text;
  for (auto _ : state) {
    if (!Write(numbers, path, text)) state.SkipWithError("anchor write failed");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void BM_AnchorToCharsOneFwrite(benchmark::State& state) {
  BM_Anchor<bench::ToCharsOneFwrite>(state, "vt_writer_bench_to_chars.txt");
}
BENCHMARK(BM_AnchorToCharsOneFwrite)->Unit(benchmark::kMillisecond);

void BM_AnchorSnprintfOneFwrite(benchmark::State& state) {
  BM_Anchor<bench::SnprintfOneFwrite>(state, "vt_writer_bench_snprintf.txt");
}
BENCHMARK(BM_AnchorSnprintfOneFwrite)->Unit(benchmark::kMillisecond);

void BM_WriterTree(benchmark::State& state) {
  using namespace JwwGaibu;
  const std::vector<Segment>& tree = Tree();
  const std::filesystem::path path = OutPath("vt_writer_bench_tree.txt");
  for (auto _ : state) {
    // Reset, emit, save and free all sit inside the loop, so the measured time covers the whole
    // cycle and not the save alone.
    ResetJwwData();
    bench::EmitTree(tree);
    if (!SaveJwwFile(path)) state.SkipWithError("SaveJwwFile failed");
    FreeJwwData();
  }
  // Four numbers a segment, 32767 * 4 = 131068, which gives the same unit as the anchors' item
  // rate.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tree.size()) * 4);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}
BENCHMARK(BM_WriterTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The first two strings of each entry repeat the names of registered benchmarks, so renaming a
  // function above means changing its entries here.
  return bench::RunWithRatios(
      argc, argv,
      {
          {"BM_WriterTree", "BM_AnchorToCharsOneFwrite", "at most 0.6, as for the whole run"},
          {"BM_WriterTree", "BM_AnchorSnprintfOneFwrite", "well under 0.3"},
      });
}
