// Sin, Cos and ArcTan2 are correctly rounded and give the same bits on every build.
//
// Every build checks the hard cases (results computed offline at high precision by
// scripts/trig-tables.py) row by row, and reproduces a digest of its results on
// each generated set of arguments. Natively, where GCC's quad precision is at hand,
// each result of each set is also held against that reference; a case the reference
// cannot decide must be in the hard-case table.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/TrigStage.h"
#include "TestFiles.h"

#ifdef VT_QUAD_REFERENCE
#include <quadmath.h>
#endif

namespace {

using MyFunc::ArcTan2;
using MyFunc::Cos;
using MyFunc::Sin;

constexpr double kInf = std::numeric_limits<double>::infinity();
using MyFunc::kPi;

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}
double FromBits(std::uint64_t b) {
  return std::bit_cast<double>(b);
}

std::string Hex(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(Bits(x)));
  return buf;
}

// The next double away from zero (or toward it), by bits: the same on every build.
double Away(double x, int steps) {
  return FromBits(Bits(x) + static_cast<std::uint64_t>(static_cast<std::int64_t>(steps)));
}

enum class TFn { Sin, Cos, ArcTan2 };

const char* FnName(TFn f) {
  return f == TFn::Sin ? "sin" : f == TFn::Cos ? "cos" : "atan2";
}

double Eval(TFn f, double a, double b) {
  return f == TFn::Sin ? Sin(a) : f == TFn::Cos ? Cos(a) : ArcTan2(a, b);
}

struct THardCase {
  TFn fn;
  double a, b, expected;
};

std::vector<THardCase> HardCases() {
  std::istringstream in(
      TestFiles::ReadBytes(TestFiles::fs::path(VT_FIXTURE_DIR) / "trig" / "hard-cases.txt"));
  std::vector<THardCase> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    std::vector<double> v;
    words >> name;
    for (std::string w; words >> w;) v.push_back(FromBits(std::stoull(w, nullptr, 16)));
    const TFn fn = name == "sin" ? TFn::Sin : name == "cos" ? TFn::Cos : TFn::ArcTan2;
    rows.push_back(fn == TFn::ArcTan2 ? THardCase{fn, v.at(0), v.at(1), v.at(2)}
                                      : THardCase{fn, v.at(0), 0, v.at(1)});
  }
  return rows;
}

TEST(Trig, HardCasesRowByRow) {
  const std::vector<THardCase> rows = HardCases();
  ASSERT_GT(rows.size(), 1000u);
  for (const THardCase& c : rows)
    EXPECT_EQ(Hex(Eval(c.fn, c.a, c.b)), Hex(c.expected))
        << FnName(c.fn) << " " << Hex(c.a) << " " << Hex(c.b);
}

TEST(Trig, SpecialValues) {
  struct TRow {
    TFn fn;
    double a, b, expected;
  };
  const double pi = FromBits(0x400921fb54442d18);
  const double halfPi = FromBits(0x3ff921fb54442d18);
  const double quarterPi = FromBits(0x3fe921fb54442d18);
  const double threeQuarterPi = FromBits(0x4002d97c7f3321d2);
  const TRow rows[] = {
      {TFn::Sin, 0.0, 0, 0.0},
      {TFn::Sin, -0.0, 0, -0.0},
      {TFn::Cos, 0.0, 0, 1.0},
      {TFn::Cos, -0.0, 0, 1.0},
      {TFn::ArcTan2, 0.0, 0.0, 0.0},
      {TFn::ArcTan2, -0.0, 0.0, -0.0},
      {TFn::ArcTan2, 0.0, -0.0, pi},
      {TFn::ArcTan2, -0.0, -0.0, -pi},
      {TFn::ArcTan2, 0.0, -5.0, pi},
      {TFn::ArcTan2, -0.0, -5.0, -pi},
      {TFn::ArcTan2, 0.0, 5.0, 0.0},
      {TFn::ArcTan2, -0.0, 5.0, -0.0},
      {TFn::ArcTan2, 5.0, 0.0, halfPi},
      {TFn::ArcTan2, 5.0, -0.0, halfPi},
      {TFn::ArcTan2, -5.0, 0.0, -halfPi},
      {TFn::ArcTan2, kInf, 5.0, halfPi},
      {TFn::ArcTan2, -kInf, -5.0, -halfPi},
      {TFn::ArcTan2, kInf, kInf, quarterPi},
      {TFn::ArcTan2, -kInf, kInf, -quarterPi},
      {TFn::ArcTan2, kInf, -kInf, threeQuarterPi},
      {TFn::ArcTan2, -kInf, -kInf, -threeQuarterPi},
      {TFn::ArcTan2, 5.0, kInf, 0.0},
      {TFn::ArcTan2, -5.0, kInf, -0.0},
      {TFn::ArcTan2, 5.0, -kInf, pi},
      {TFn::ArcTan2, -5.0, -kInf, -pi},
  };
  for (const TRow& r : rows)
    EXPECT_EQ(Hex(Eval(r.fn, r.a, r.b)), Hex(r.expected))
        << FnName(r.fn) << "(" << r.a << ", " << r.b << ")";
}

// Not-a-numbers by their bits, which every build must write alike: an argument's
// comes back made quiet (y's when both are), an infinity gives the x86 default.
TEST(Trig, NotANumbersBitForBit) {
  struct TRow {
    const char* name;
    TFn fn;
    std::uint64_t a, b, expected;
  };
  constexpr std::uint64_t kOne = 0x3ff0000000000000u, kInfBits = 0x7ff0000000000000u;
  constexpr std::uint64_t kQuiet = 0x7ff8000000000000u, kDefault = 0xfff8000000000000u;
  constexpr std::uint64_t kPayloadA = 0x7ff8000000000123u, kPayloadB = 0xfff8000000000456u;
  constexpr std::uint64_t kSignaling = 0x7ff0000000000789u;
  const TRow rows[] = {
      {"sin of inf", TFn::Sin, kInfBits, 0, kDefault},
      {"sin of -inf", TFn::Sin, kInfBits | 1ull << 63, 0, kDefault},
      {"cos of inf", TFn::Cos, kInfBits, 0, kDefault},
      {"cos of -inf", TFn::Cos, kInfBits | 1ull << 63, 0, kDefault},
      {"sin of nan", TFn::Sin, kQuiet, 0, kQuiet},
      {"sin of a payload", TFn::Sin, kPayloadA, 0, kPayloadA},
      {"cos of a negative payload", TFn::Cos, kPayloadB, 0, kPayloadB},
      {"sin of a signaling nan", TFn::Sin, kSignaling, 0, kSignaling | kQuiet},
      {"cos of a signaling nan", TFn::Cos, kSignaling, 0, kSignaling | kQuiet},
      {"atan2 of two payloads: y's", TFn::ArcTan2, kPayloadA, kPayloadB, kPayloadA},
      {"atan2 of two payloads, swapped", TFn::ArcTan2, kPayloadB, kPayloadA, kPayloadB},
      {"atan2 of a signaling y and a quiet x", TFn::ArcTan2, kSignaling, kPayloadB,
       kSignaling | kQuiet},
      {"atan2 of a quiet y and a signaling x", TFn::ArcTan2, kPayloadB, kSignaling, kPayloadB},
      {"atan2 of nan and one", TFn::ArcTan2, kPayloadA, kOne, kPayloadA},
      {"atan2 of one and nan", TFn::ArcTan2, kOne, kPayloadB, kPayloadB},
      {"atan2 of zero and nan", TFn::ArcTan2, 0, kSignaling, kSignaling | kQuiet},
      {"atan2 of inf and nan", TFn::ArcTan2, kInfBits, kPayloadA, kPayloadA},
      {"atan2 of nan and -inf", TFn::ArcTan2, kPayloadB, kInfBits | 1ull << 63, kPayloadB},
  };
  for (const TRow& r : rows)
    EXPECT_EQ(Hex(Eval(r.fn, FromBits(r.a), FromBits(r.b))), Hex(FromBits(r.expected))) << r.name;
  double s, c;
  MyFunc::SinCos(FromBits(kPayloadB), s, c);
  EXPECT_EQ(Hex(s), Hex(FromBits(kPayloadB)));
  EXPECT_EQ(Hex(c), Hex(FromBits(kPayloadB)));
  MyFunc::SinCos(FromBits(kInfBits), s, c);
  EXPECT_EQ(Hex(s), Hex(FromBits(kDefault)));
  EXPECT_EQ(Hex(c), Hex(FromBits(kDefault)));
}

// --- Generated sets --------------------------------------------------------------

// SplitMix64: a small generator whose sequence is fixed on every build.
struct TRandom {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // A double of random sign and fraction with its binary exponent in [lo, hi].
  double Scaled(int lo, int hi) {
    const std::uint64_t r = Next();
    const auto e = static_cast<std::uint64_t>(
        lo + static_cast<int>(r % static_cast<std::uint64_t>(hi - lo + 1)));
    return FromBits((r & 0x8000000000000000u) | ((e + 1023) << 52) | (Next() >> 12));
  }
};

struct TArgs {
  std::vector<double> a, b;  // b only for ArcTan2
  void Add(double x, double y = 0) {
    a.push_back(x);
    b.push_back(y);
  }
};

// The directions a tree takes: from every trunk direction along the axes and a few
// oblique ones, each whole-degree half angle added and subtracted as the branches
// do, for 15 levels; every direction reached once.
TArgs TreeDirections() {
  TArgs out;
  const double trunks[] = {MyFunc::VectorAngle(1, 0),  MyFunc::VectorAngle(0, 1),
                           MyFunc::VectorAngle(-1, 0), MyFunc::VectorAngle(0, -1),
                           MyFunc::VectorAngle(1, 1),  MyFunc::VectorAngle(-3, 4),
                           MyFunc::VectorAngle(2, -7)};
  for (double trunk : trunks) {
    for (int degrees = 1; degrees < 360; ++degrees) {
      const double h = degrees / 180.0 * kPi;
      std::vector<double> level{trunk}, seen{trunk};
      for (int k = 2; k <= 15; ++k) {
        std::vector<double> next;
        for (double dir : level) {
          next.push_back(dir + h);
          next.push_back(dir - h);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        seen.insert(seen.end(), next.begin(), next.end());
        level = std::move(next);
      }
      std::sort(seen.begin(), seen.end());
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
      for (double dir : seen) out.Add(dir);
    }
  }
  return out;
}

TArgs RandomAngles() {
  TArgs out;
  TRandom r{1};
  for (int i = 0; i < 400000; ++i) out.Add(r.Scaled(-4, 3));
  for (int i = 0; i < 600000; ++i) out.Add(r.Scaled(-28, 19));
  return out;
}

// The doubles nearest k pi/4 and their neighbours, where the reduced argument is
// smallest or falls on the seam of a table.
TArgs NearQuarterPis() {
  TArgs out;
  for (int k = 1; k <= 30000; ++k) {
    const double x = k * (kPi / 4);
    for (int s = -3; s <= 3; ++s) {
      out.Add(Away(x, s));
      out.Add(-Away(x, s));
    }
  }
  return out;
}

// Arguments on the seams between the fast paths' table intervals, where the
// nearest entry changes, and the quotients on the arc tangent's seams.
TArgs Seams() {
  TArgs out;
  for (int j = 0; j < 404; ++j)
    for (int s = -4; s <= 4; ++s) {
      out.Add(Away((j + 0.5) / 512, s));
      out.Add(Away(kPi / 2 - (j + 0.5) / 512, s));
    }
  return out;
}

// Where the paths without a general reduction meet each other and the reduction
// (2^-9, 1, 2, of both signs), the seams of the table past pi/4, which only |x| < 1
// reaches, and those about pi/2 on [1, 2), where |x| - pi/2 is the reduced argument.
TArgs ShortPathBounds() {
  TArgs out;
  for (double bound : {0x1p-9, 1.0, 2.0})
    for (int s = -16; s <= 16; ++s) {
      out.Add(Away(bound, s));
      out.Add(-Away(bound, s));
    }
  for (int j = 400; j < 513; ++j)
    for (int s = -4; s <= 4; ++s) out.Add(Away((j + 0.5) / 512, s));
  for (int j = 0; j < 220; ++j)
    for (int s = -4; s <= 4; ++s) {
      out.Add(Away(kPi / 2 + (j + 0.5) / 512, s));
      out.Add(-Away(kPi / 2 - (j + 0.5) / 512, s));
    }
  for (int s = -8; s <= 8; ++s) out.Add(Away(kPi / 2, s));
  return out;
}

TArgs ArcTanSeams() {
  TArgs out;
  for (int j = 0; j < 256; ++j)
    for (int s = -4; s <= 4; ++s)
      for (double x : {1.0, -1.0, 3.0}) {
        out.Add(Away((j + 0.5) / 256 * x, s), x);
        out.Add(x, Away((j + 0.5) / 256 * x, s));
      }
  return out;
}

// Near zero and the subnormals, the bounds of the shortcuts and of the fast path,
// and arguments up to the largest double.
TArgs EdgesAndHuge() {
  TArgs out;
  TRandom r{2};
  for (int e = -1074; e <= 1023; ++e) {
    const double p = e < -1022 ? FromBits(std::uint64_t{1} << (e + 1074)) : r.Scaled(e, e);
    for (int s = -2; s <= 2; ++s)
      if (static_cast<std::int64_t>(Bits(p)) + s > 0) out.Add(Away(p, s));
  }
  for (int i = 0; i < 20000; ++i) out.Add(r.Scaled(-1074 + 52, -20));
  for (int i = 0; i < 3000; ++i) out.Add(r.Scaled(20, 1023));
  return out;
}

// Beyond 2^20, where the reduction takes more of pi/2 or of 2/pi: random arguments
// of the medium range and of every binade up to the largest double, and the
// neighbours of the table's huge arguments, among them each binade's nearest to a
// multiple of pi/2.
TArgs HugeArguments() {
  TArgs out;
  TRandom r{4};
  for (int i = 0; i < 100000; ++i) out.Add(r.Scaled(20, 26));
  for (int i = 0; i < 100000; ++i) out.Add(r.Scaled(27, 1023));
  for (const THardCase& c : HardCases())
    if (c.fn == TFn::Sin && (c.a >= 0x1p20 || c.a <= -0x1p20))
      for (int s = -3; s <= 3; ++s)
        if (std::isfinite(Away(c.a, s))) out.Add(Away(c.a, s));
  return out;
}

TArgs RandomPairs() {
  TArgs out;
  TRandom r{3};
  for (int i = 0; i < 600000; ++i) out.Add(r.Scaled(-20, 20), r.Scaled(-20, 20));
  for (int i = 0; i < 100000; ++i) out.Add(r.Scaled(-1074 + 52, 1023), r.Scaled(-1074 + 52, 1023));
  for (int i = 0; i < 50000; ++i) {  // subnormal and near-equal magnitudes
    const double y = FromBits(r.Next() >> (12 + r.Next() % 40));
    out.Add(y, i % 2 ? FromBits(r.Next() >> 12) : Away(y, static_cast<int>(r.Next() % 7) - 3));
  }
  return out;
}

// Picked points are often whole numbers: every vector of a grid, and vectors a few
// units off the axes and diagonals.
TArgs WholeVectors() {
  TArgs out;
  for (int dy = -300; dy <= 300; ++dy)
    for (int dx = -300; dx <= 300; ++dx) out.Add(dy, dx);
  for (int k = 1; k <= 2000; ++k)
    for (double tiny : {1e-9, 1e-12, 1e-300}) {
      out.Add(k * tiny, k);
      out.Add(k, -k * tiny);
      out.Add(Away(k, 1), k);
      out.Add(-k, Away(k, -1));
    }
  return out;
}

std::uint64_t Digest(TFn fn, const TArgs& args) {
  std::uint64_t h = 0xcbf29ce484222325u;  // FNV-1a over the results' bits
  for (std::size_t i = 0; i < args.a.size(); ++i) {
    std::uint64_t v = Bits(Eval(fn, args.a[i], args.b[i]));
    for (int k = 0; k < 8; ++k, v >>= 8) h = (h ^ (v & 0xff)) * 0x100000001b3u;
  }
  return h;
}

struct TSet {
  std::string name;
  TFn fn;
  std::function<TArgs()> make;
  std::uint64_t digest;
};

void PrintTo(const TSet& set, std::ostream* os) {
  *os << set.name;
}

class TrigSets : public testing::TestWithParam<TSet> {};

#ifdef VT_QUAD_REFERENCE
__extension__ typedef __float128 TQuad;

TQuad Reference(TFn fn, double a, double b) {
  return fn == TFn::Sin ? sinq(a) : fn == TFn::Cos ? cosq(a) : atan2q(a, b);
}

MyFunc::detail::TTrigStage Stage(TFn f, double a, double b) {
  using namespace MyFunc::detail;
  return f == TFn::Sin ? SinStage(a) : f == TFn::Cos ? CosStage(a) : ArcTan2Stage(a, b);
}

// The double nearest the reference, unless the reference (good to a few units of
// 2^-112) lies too near a midpoint to tell.
bool Nearest(TQuad ref, double& out) {
  out = static_cast<double>(ref);
  const TQuad r = out;
  if (r == ref) return true;
  const double other = out == 0 ? (ref > 0 ? FromBits(1) : -FromBits(1))
                                : Away(out, (ref > r) == (out > 0) ? 1 : -1);
  const TQuad mid = (r + static_cast<TQuad>(other)) / 2;
  const TQuad gap = fabsq(ref - mid);
  return gap > fabsq(ref) * 0x1p-104;
}
#endif

TEST_P(TrigSets, ExactAndSameOnEveryBuild) {
  const TSet& set = GetParam();
  const TArgs args = set.make();
  std::printf("%s: %zu arguments\n", set.name.c_str(), args.a.size());
  EXPECT_EQ(Digest(set.fn, args), set.digest) << std::hex << "got 0x" << Digest(set.fn, args);
  if (set.fn != TFn::ArcTan2) {
    int apart = 0;
    for (double x : args.a) {
      double s, c;
      MyFunc::SinCos(x, s, c);
      if ((Bits(s) != Bits(Sin(x)) || Bits(c) != Bits(Cos(x))) && ++apart <= 20)
        ADD_FAILURE() << "SinCos(" << Hex(x) << ") differs from Sin and Cos";
    }
  }
#ifdef VT_QUAD_REFERENCE
  std::vector<std::pair<double, double>> known;
  for (const THardCase& c : HardCases())
    if (c.fn == set.fn) known.emplace_back(c.a, c.b);
  // The fast path's error must stay well inside the margin its rounding test
  // assumes: a result can be right by luck where the bound is wrong.
  int wrong = 0, undecided = 0, loose = 0;
  for (std::size_t i = 0; i < args.a.size(); ++i) {
    const double a = args.a[i], b = args.b[i];
    const double got = Eval(set.fn, a, b);
    const MyFunc::detail::TTrigStage fast = Stage(set.fn, a, b);
    if (fast.reached) {
      const TQuad ref = fabsq(Reference(set.fn, a, b));
      const TQuad value = fabsq(static_cast<TQuad>(fast.hi) + fast.lo);
      if (fabsq(value - ref) > ref * (fast.bound / 4) && ++loose <= 20)
        ADD_FAILURE() << FnName(set.fn) << "(" << Hex(a) << ", " << Hex(b)
                      << "): the fast path is off by more than a quarter of its margin";
    }
    double want;
    if (!Nearest(Reference(set.fn, a, b), want)) {
      bool listed = false;
      for (const auto& k : known)
        listed = listed || (Bits(k.first) == Bits(a) && Bits(k.second) == Bits(b));
      if (!listed && ++undecided <= 20)
        ADD_FAILURE() << "not in trig/hard-cases.txt: " << FnName(set.fn) << " " << Hex(a)
                      << (set.fn == TFn::ArcTan2 ? " " + Hex(b) : "");
      continue;
    }
    if (Bits(got) != Bits(want) && ++wrong <= 20)
      ADD_FAILURE() << FnName(set.fn) << "(" << Hex(a) << ", " << Hex(b) << ") = " << Hex(got)
                    << ", nearest " << Hex(want);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(loose, 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Sets, TrigSets,
    testing::Values(TSet{"SinTree", TFn::Sin, TreeDirections, 0xbd232d562a986ff5u},
                    TSet{"CosTree", TFn::Cos, TreeDirections, 0xbe94669392ce3157u},
                    TSet{"SinRandom", TFn::Sin, RandomAngles, 0xbf48ab3d3508ed9eu},
                    TSet{"CosRandom", TFn::Cos, RandomAngles, 0x978cc0036d739ddcu},
                    TSet{"SinNearQuarterPi", TFn::Sin, NearQuarterPis, 0xa5866b04072a6785u},
                    TSet{"CosNearQuarterPi", TFn::Cos, NearQuarterPis, 0x92394cb395b67f09u},
                    TSet{"SinSeams", TFn::Sin, Seams, 0xb6764339e2c67e36u},
                    TSet{"CosSeams", TFn::Cos, Seams, 0x5e2221cf38c32a7u},
                    TSet{"SinShortPathBounds", TFn::Sin, ShortPathBounds, 0xcc6042f87c5f4dfeu},
                    TSet{"CosShortPathBounds", TFn::Cos, ShortPathBounds, 0xa634aecc318cdf49u},
                    TSet{"SinEdges", TFn::Sin, EdgesAndHuge, 0xf0ff837a79dd9119u},
                    TSet{"CosEdges", TFn::Cos, EdgesAndHuge, 0xadf1f321545feefdu},
                    TSet{"SinHuge", TFn::Sin, HugeArguments, 0xcdce3850ba885f08u},
                    TSet{"CosHuge", TFn::Cos, HugeArguments, 0x68591c4c646b56fau},
                    TSet{"ArcTan2Random", TFn::ArcTan2, RandomPairs, 0x3fa8c4e6d190a9abu},
                    TSet{"ArcTan2Whole", TFn::ArcTan2, WholeVectors, 0x73b864a15efc2241u},
                    TSet{"ArcTan2Seams", TFn::ArcTan2, ArcTanSeams, 0x2a95c2803257497cu}),
    [](const testing::TestParamInfo<TSet>& row) { return row.param.name; });

}  // namespace
