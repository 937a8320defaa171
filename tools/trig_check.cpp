// Holds Sin, Cos and ArcTan2 against quad precision on many random arguments of chosen
// ranges: each result must be the double nearest the reference, and the fast
// path's value must lie within a quarter of the margin its rounding test allows.
// Prints the largest error seen, relative to that margin, and writes the arguments
// whose fast path leaves the rounding undecided (or that the reference cannot
// decide) as lines for scripts/trig-tables.py, which adds them to the hard cases.
//
//   trig_check [COUNT [OUT]]   COUNT arguments per range (default 4,000,000)
//   trig_check --reduced COUNT  COUNT random arguments with |x| >= 2, the reduced
//                               paths', spread over the processors; fails on any
//                               result that is not the nearest double
#include <quadmath.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/TrigStage.h"

namespace {

__extension__ typedef __float128 TQuad;

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}
double FromBits(std::uint64_t b) {
  return std::bit_cast<double>(b);
}

// Uniform in [lo, hi), of random sign.
double In(std::mt19937_64& g, double lo, double hi) {
  const std::uint64_t r = g();
  const double v = lo + (hi - lo) * (static_cast<double>(r >> 11) * 0x1p-53);
  return (r & 1) != 0 ? -v : v;
}

// The double nearest ref, unless ref lies too near a midpoint to tell.
bool Nearest(TQuad ref, double& out) {
  out = static_cast<double>(ref);
  const TQuad r = out;
  if (r == ref) return true;
  const double other = FromBits((ref > r) == (out > 0) ? Bits(out) + 1 : Bits(out) - 1);
  const TQuad mid = (r + static_cast<TQuad>(other)) / 2;
  return fabsq(ref - mid) > fabsq(ref) * 0x1p-104;
}

struct TCount {
  long wrong = 0, loose = 0, undecided = 0, slow = 0;
  double worst = 0;  // the largest error / margin
};

// Counts what is wrong with one result; true where the call is a hard case: its
// fast path leaves the rounding undecided, or the reference cannot decide it.
bool Judge(const char* call, TQuad ref, const MyFunc::detail::TTrigStage& st, double got,
           TCount& n) {
  bool hard = false;
  if (st.reached) {
    const TQuad value = fabsq(static_cast<TQuad>(st.hi) + st.lo);
    const double e = static_cast<double>(fabsq(value - fabsq(ref)) / (fabsq(ref) * st.bound));
    if (e > n.worst) n.worst = e;
    if (e > 0.25 && ++n.loose <= 20)
      std::printf("%s: fast path off by %.3f of its margin\n", call, e);
    const double margin = st.bound * st.hi;
    if (st.hi + (st.lo + margin) != st.hi + (st.lo - margin)) {
      ++n.slow;
      hard = true;
    }
  }
  double want;
  if (!Nearest(ref, want)) {
    ++n.undecided;
    hard = true;
  } else if (Bits(got) != Bits(want) && ++n.wrong <= 20) {
    std::printf("%s = %a, nearest %a\n", call, got, want);
  }
  return hard;
}

void Check(bool cosine, double x, TCount& n, std::FILE* out) {
  char call[64];
  std::snprintf(call, sizeof call, "%s(%a)", cosine ? "cos" : "sin", x);
  const bool hard = cosine ? Judge(call, cosq(x), MyFunc::detail::CosStage(x), MyFunc::Cos(x), n)
                           : Judge(call, sinq(x), MyFunc::detail::SinStage(x), MyFunc::Sin(x), n);
  if (hard && out != nullptr)
    std::fprintf(out, "%s %016llx\n", cosine ? "cos" : "sin",
                 static_cast<unsigned long long>(Bits(x)));
}

void CheckArcTan2(double y, double x, TCount& n, std::FILE* out) {
  char call[96];
  std::snprintf(call, sizeof call, "atan2(%a, %a)", y, x);
  if (Judge(call, atan2q(y, x), MyFunc::detail::ArcTan2Stage(y, x), MyFunc::ArcTan2(y, x), n) &&
      out != nullptr)
    std::fprintf(out, "atan2 %016llx %016llx\n", static_cast<unsigned long long>(Bits(y)),
                 static_cast<unsigned long long>(Bits(x)));
}

// A random double with |x| >= 2 for the reduced paths, as likely in each of their
// ranges: by pi/2 in double-double up to 2^20, with 26-bit parts up to 2^27, by the
// bits of 2/pi beyond; in each a random binade, significand and sign.
double Reduced(std::mt19937_64& g) {
  static constexpr int kFirst[3] = {1, 20, 27}, kLast[3] = {19, 26, 1023};
  const int range = static_cast<int>(g() % 3);
  const int e = kFirst[range] +
                static_cast<int>(g() % static_cast<unsigned>(kLast[range] - kFirst[range] + 1));
  const std::uint64_t r = g();
  return FromBits((r & 0x800fffffffffffffu) | (static_cast<std::uint64_t>(1023 + e) << 52));
}

// The reduced paths on `count` arguments, in as many slices as there are processors:
// each slice its own generator, so that the arguments do not depend on the timing.
int CheckReduced(long count) {
  const unsigned slices = std::max(1u, std::thread::hardware_concurrency());
  std::vector<TCount> n(2 * slices);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < slices; ++t)
    threads.emplace_back([&, t] {
      std::mt19937_64 g(1000 + t);
      for (long i = t; i < count; i += slices) {
        const double x = Reduced(g);
        Check(false, x, n[2 * t], nullptr);
        Check(true, x, n[2 * t + 1], nullptr);
      }
    });
  for (std::thread& t : threads) t.join();
  int failed = 0;
  for (unsigned f = 0; f < 2; ++f) {
    TCount sum;
    for (unsigned t = 0; t < slices; ++t) {
      const TCount& c = n[2 * t + f];
      sum.wrong += c.wrong;
      sum.loose += c.loose;
      sum.slow += c.slow;
      sum.undecided += c.undecided;
      if (c.worst > sum.worst) sum.worst = c.worst;
    }
    std::printf(
        "%s on |x| >= 2 (reduced): %ld arguments, %ld wrong, %ld off, worst %.4f of the "
        "margin, %ld to the slow path, %ld undecided by quad\n",
        f == 0 ? "sin" : "cos", count, sum.wrong, sum.loose, sum.worst, sum.slow, sum.undecided);
    failed += sum.wrong + sum.loose != 0 ? 1 : 0;
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--reduced")
    return CheckReduced(std::atol(argv[2]));
  const long count = argc > 1 ? std::atol(argv[1]) : 4000000;
  std::FILE* out = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
  struct TRange {
    double lo, hi;
  };
  // The table without reduction, the reduction by pi/2 alone, their bounds, and
  // the ranges on either side.
  const TRange ranges[] = {{0x1p-10, 0x1p-9}, {0x1p-9, 0.125}, {0.125, 0.5},
                           {0.5, 1.0},        {1.0, 2.0},      {2.0, 4.0},
                           {0.999, 1.001},    {1.999, 2.001},  {1.5707, 1.5709}};
  std::mt19937_64 g(7);
  int failed = 0;
  for (const TRange& r : ranges) {
    TCount n[2];
    for (long i = 0; i < count; ++i) {
      const double x = In(g, r.lo, r.hi);
      Check(false, x, n[0], out);
      Check(true, x, n[1], out);
    }
    for (int f = 0; f < 2; ++f) {
      std::printf(
          "%s on [%g, %g): %ld arguments, %ld wrong, %ld off, worst %.4f of the margin, "
          "%ld to the slow path, %ld undecided by quad\n",
          f == 0 ? "sin" : "cos", r.lo, r.hi, count, n[f].wrong, n[f].loose, n[f].worst, n[f].slow,
          n[f].undecided);
      failed += n[f].wrong + n[f].loose != 0 ? 1 : 0;
    }
  }
  // ArcTan2 on pairs of random sign whose exponents lie within 20 of 0, as the
  // benchmark's, and on ratios near 1.
  for (int kind = 0; kind < 2; ++kind) {
    TCount n;
    for (long i = 0; i < count; ++i) {
      const double y = In(g, 1, 2) * FromBits(static_cast<std::uint64_t>(1003 + g() % 41) << 52);
      const double x =
          kind == 0 ? In(g, 1, 2) * FromBits(static_cast<std::uint64_t>(1003 + g() % 41) << 52)
                    : y * In(g, 0.5, 2);
      CheckArcTan2(y, x, n, out);
    }
    std::printf(
        "atan2 (%s): %ld pairs, %ld wrong, %ld off, worst %.4f of the margin, %ld to the "
        "slow path, %ld undecided by quad\n",
        kind == 0 ? "exponents -20 to 20" : "ratios 1/2 to 2", count, n.wrong, n.loose, n.worst,
        n.slow, n.undecided);
    failed += n.wrong + n.loose != 0 ? 1 : 0;
  }
  if (out != nullptr) std::fclose(out);
  return failed == 0 ? 0 : 1;
}
