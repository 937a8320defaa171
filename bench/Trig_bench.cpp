// Sin, Cos and ArcTan2 per call against the C library's std::sin, std::cos and
// std::atan2, on the directions a 15-level tree takes and on random arguments; the
// sine and cosine also binade by binade, from [1, 2) up to the largest doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "bench/BenchRatios.h"

namespace {

using MyFunc::kPi;

// Every direction of a 15-level tree at half angle 25 degrees, in the order the
// branches take them.
void Grow(std::vector<double>& out, int level, double dir, double h) {
  // The level is that of the two directions about to be stored, not of their parent. Both are
  // stored before either subtree is entered, and h stays the same at every depth.
  if (level > 15) return;
  out.push_back(dir + h);
  out.push_back(dir - h);
  Grow(out, level + 1, dir + h, h);
  Grow(out, level + 1, dir - h, h);
}

const std::vector<double>& TreeAngles() {
  static const std::vector<double> v = [] {
    // The trunk's direction, level 1. The vector is (181.2 - 123.456, 240.1 - 78.9), the one the
    // writer benchmark's tree starts along.
    std::vector<double> out{MyFunc::VectorAngle(57.744, 161.2)};
    // Starts at level 2 because the trunk is already stored: 1 + 2 + 4 + ... + 2^14 = 32767
    // angles. The direction is passed by value, so the vector may reallocate during the recursion
    // without disturbing it.
    Grow(out, 2, out[0], 25 / 180.0 * kPi);
    return out;
  }();
  return v;
}

const std::vector<double>& RandomAngles() {
  // The fixed seed repeats the same arguments in every run, and 32768 of them is close to the
  // tree's 32767.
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
    // Whole tenths from -500 to 500: a draw of 1234 becomes about 123.4. Neighbours in the flat
    // array form one vector, which Binary reads as a pair.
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
    // Scales a value from [-1, 1) by a power of two from 2^-20 to 2^19. Each component gets its
    // own exponent, so the two of a pair often differ widely in size.
    for (double& x : out) x = std::ldexp(u(g), static_cast<int>(g() % 40) - 20);
    return out;
  }();
  return v;
}

// 2^18 random doubles of random sign in [2^e, 2^(e+1)): 2 MiB, more than L2 holds.
template <int kExponent>
const std::vector<double>& Binade() {
  // Each exponent instantiates its own vector, built on first use and kept until the program ends.
  static const std::vector<double> v = [] {
    // The conversion wraps for a negative exponent and the sum wraps back: -20 gives seed 80.
    std::mt19937_64 g(static_cast<std::uint64_t>(kExponent) + 100);
    std::vector<double> out(1 << 18);
    for (double& x : out) {
      const std::uint64_t r = g();
      // Assembles the double from its fields: the sign from r's top bit, the biased exponent, and
      // 52 random mantissa bits. For exponent 0 the middle field is 1023, the pattern of 1.0, so
      // the size falls in [1, 2). The exponent must stay within -1022 to 1023: a biased 0 would
      // give subnormals, and 2047 infinities or NaNs.
      const std::uint64_t bits = (r & 0x8000000000000000u) |
                                 (static_cast<std::uint64_t>(kExponent + 1023) << 52) | (g() >> 12);
      std::memcpy(&x, &bits, sizeof x);
    }
    return out;
  }();
  return v;
}

// The function and its arguments are template parameters, so subject and anchor run through the
// same loop. Args() is called ahead of it to keep the generation out of the time, and the sum
// handed to DoNotOptimize keeps the calls from being dropped as unused.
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
    // Takes the pairs in order, the first value as y and the second as x; the bound i + 1 keeps
    // the second one in range.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) sum += F(args[i], args[i + 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size() / 2));
}

// std::sin is an overloaded library function, whose address a program should not rely on taking; a
// plain wrapper gives the template one definite function.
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
// The binades, each subject named "Sin/2^E" beside "std::sin/2^E".
#define VT_BINADE(E)                                           \
  BENCHMARK(Unary<MyFunc::Sin, Binade<E>>)->Name("Sin/2^" #E); \
  BENCHMARK(Unary<LibSin, Binade<E>>)->Name("std::sin/2^" #E); \
  BENCHMARK(Unary<MyFunc::Cos, Binade<E>>)->Name("Cos/2^" #E); \
  BENCHMARK(Unary<LibCos, Binade<E>>)->Name("std::cos/2^" #E);
// Each exponent here must also stand in kBinades, from which main rebuilds the names. #E turns -20
// into "Sin/2^-20", the same text that std::to_string gives there.
VT_BINADE(-20)
VT_BINADE(-10)
VT_BINADE(-4)
VT_BINADE(-1)
VT_BINADE(0)
VT_BINADE(1)
VT_BINADE(10)
VT_BINADE(19)
VT_BINADE(20)
VT_BINADE(30)
VT_BINADE(50)
VT_BINADE(100)
VT_BINADE(200)
VT_BINADE(400)
VT_BINADE(700)
VT_BINADE(1000)
VT_BINADE(1023)
#undef VT_BINADE
constexpr int kBinades[] = {-20, -10, -4,  -1,  0,   1,   10,   19,  20,
                            30,  50,  100, 200, 400, 700, 1000, 1023};

BENCHMARK(Binary<MyFunc::ArcTan2, TreeVectors>)->Name("ArcTan2/tree");
BENCHMARK(Binary<LibAtan2, TreeVectors>)->Name("std::atan2/tree");
BENCHMARK(Binary<MyFunc::ArcTan2, RandomVectors>)->Name("ArcTan2/random");
BENCHMARK(Binary<LibAtan2, RandomVectors>)->Name("std::atan2/random");

}  // namespace

int main(int argc, char** argv) {
  const char* goal = "at most 1.5";
  std::vector<bench::TRatio> ratios = {{"Sin/tree", "std::sin/tree", goal},
                                       {"Sin/random", "std::sin/random", goal},
                                       {"Cos/tree", "std::cos/tree", goal},
                                       {"Cos/random", "std::cos/random", goal},
                                       {"ArcTan2/tree", "std::atan2/tree", goal},
                                       {"ArcTan2/random", "std::atan2/random", "at most 1.3"}};
  std::vector<std::string> names;  // kept alive: the ratios point into them
  // Must cover every name added below, two functions with two names each per binade. A
  // reallocation could move short strings, whose characters lie inside the string object, and
  // leave the stored c_str() pointers dangling.
  names.reserve(4 * std::size(kBinades));
  for (int e : kBinades) {
    for (const char* fn : {"Sin", "Cos"}) {
      names.push_back(std::string(fn) + "/2^" + std::to_string(e));
      names.push_back(std::string("std::") + (fn[0] == 'S' ? "sin" : "cos") + "/2^" +
                      std::to_string(e));
      // The last two names are the subject and its anchor, such as "Sin/2^10" and "std::sin/2^10".
      ratios.push_back({names[names.size() - 2].c_str(), names.back().c_str(), goal});
    }
  }
  return bench::RunWithRatios(argc, argv, ratios);
}
