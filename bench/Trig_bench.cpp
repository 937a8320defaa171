// Sin, Cos and ArcTan2 per call against the C library's std::sin, std::cos and
// std::atan2, on the directions a 15-level tree takes and on random arguments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "bench/BenchRatios.h"

namespace {

using MyFunc::kPi;

// Every direction of a 15-level tree at half angle 25 degrees, in the order the
// branches take them.
void Grow(std::vector<double>& out, int level, double dir, double h) {
  if (level > 15) return;
  out.push_back(dir + h);
  out.push_back(dir - h);
  Grow(out, level + 1, dir + h, h);
  Grow(out, level + 1, dir - h, h);
}

const std::vector<double>& TreeAngles() {
  static const std::vector<double> v = [] {
    std::vector<double> out{MyFunc::VectorAngle(57.744, 161.2)};
    Grow(out, 2, out[0], 25 / 180.0 * kPi);
    return out;
  }();
  return v;
}

const std::vector<double>& RandomAngles() {
  static const std::vector<double> v = [] {
    std::mt19937_64 g(1);
    std::uniform_real_distribution<double> u(-100, 100);
    std::vector<double> out(32768);
    for (double& x : out) x = u(g);
    return out;
  }();
  return v;
}

// The vectors between picked points: whole and decimal coordinates.
const std::vector<double>& TreeVectors() {
  static const std::vector<double> v = [] {
    std::mt19937_64 g(2);
    std::uniform_int_distribution<int> u(-5000, 5000);
    std::vector<double> out(2 * 32768);
    for (double& x : out) x = u(g) * 0.1;
    return out;
  }();
  return v;
}

const std::vector<double>& RandomVectors() {
  static const std::vector<double> v = [] {
    std::mt19937_64 g(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> out(2 * 32768);
    for (double& x : out) x = std::ldexp(u(g), static_cast<int>(g() % 40) - 20);
    return out;
  }();
  return v;
}

template <double (*F)(double), const std::vector<double>& (*Args)()>
void Unary(benchmark::State& state) {
  const std::vector<double>& args = Args();
  for (auto _ : state) {
    double sum = 0;
    for (double x : args) sum += F(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

template <double (*F)(double, double), const std::vector<double>& (*Args)()>
void Binary(benchmark::State& state) {
  const std::vector<double>& args = Args();
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) sum += F(args[i], args[i + 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size() / 2));
}

double LibSin(double x) {
  return std::sin(x);
}
double LibCos(double x) {
  return std::cos(x);
}
double LibAtan2(double y, double x) {
  return std::atan2(y, x);
}

BENCHMARK(Unary<MyFunc::Sin, TreeAngles>)->Name("Sin/tree");
BENCHMARK(Unary<LibSin, TreeAngles>)->Name("std::sin/tree");
BENCHMARK(Unary<MyFunc::Sin, RandomAngles>)->Name("Sin/random");
BENCHMARK(Unary<LibSin, RandomAngles>)->Name("std::sin/random");
BENCHMARK(Unary<MyFunc::Cos, TreeAngles>)->Name("Cos/tree");
BENCHMARK(Unary<LibCos, TreeAngles>)->Name("std::cos/tree");
BENCHMARK(Unary<MyFunc::Cos, RandomAngles>)->Name("Cos/random");
BENCHMARK(Unary<LibCos, RandomAngles>)->Name("std::cos/random");
BENCHMARK(Binary<MyFunc::ArcTan2, TreeVectors>)->Name("ArcTan2/tree");
BENCHMARK(Binary<LibAtan2, TreeVectors>)->Name("std::atan2/tree");
BENCHMARK(Binary<MyFunc::ArcTan2, RandomVectors>)->Name("ArcTan2/random");
BENCHMARK(Binary<LibAtan2, RandomVectors>)->Name("std::atan2/random");

}  // namespace

int main(int argc, char** argv) {
  const char* goal = "at most 1.5";
  return bench::RunWithRatios(argc, argv,
                              {{"Sin/tree", "std::sin/tree", goal},
                               {"Sin/random", "std::sin/random", goal},
                               {"Cos/tree", "std::cos/tree", goal},
                               {"Cos/random", "std::cos/random", goal},
                               {"ArcTan2/tree", "std::atan2/tree", goal},
                               {"ArcTan2/random", "std::atan2/random", goal}});
}
