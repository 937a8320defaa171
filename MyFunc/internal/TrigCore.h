// The pieces that the sine, cosine and arc tangent share: bit access, double-double
// arithmetic, the rounding test and its margins, and the quadrant's signs. Internal to
// MyFunc; the evaluation and its stage entry points for the tests build on it.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "MyFunc/internal/Config.h"
#include "MyFunc/internal/TrigTables.h"

namespace MyFunc::detail {

// hi + lo: the fast path's value; bound: the relative error its rounding test
// allows. reached is false where the argument takes no fast path (zero, tiny
// arguments, infinities and not-a-numbers, exact and extreme quotients).
struct TTrigStage {
  double hi = 0, lo = 0, bound = 0;
  bool reached = false;
};

}  // namespace MyFunc::detail

namespace MyFunc::trig {

namespace T = TrigTables;

inline constexpr std::uint64_t kSignBit = 0x8000000000000000u;
inline constexpr std::uint64_t kFractionMask = 0x000fffffffffffffu;
inline constexpr std::uint64_t kHiddenBit = 0x0010000000000000u;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rounding tests' margins: some three times the fast paths' worst relative
// errors (below 2^-69.5, shown where each is computed), which leaves room for the
// test's own rounding (2^-69 at most, see Decided).
inline constexpr double kSinCosError = 0x1p-68;
inline constexpr double kArcTanError = 0x1p-68;

inline std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}
inline double FromBits(std::uint64_t b) {
  return std::bit_cast<double>(b);
}
inline double Abs(double x) {
  return FromBits(Bits(x) & ~kSignBit);
}
inline bool SignBit(double x) {
  return (Bits(x) & kSignBit) != 0;
}
inline double WithSign(double magnitude, bool negative) {
  return FromBits(Bits(magnitude) | (negative ? kSignBit : 0));
}

// -1 or 1, built from the bit so that no branch is taken on a sign that is as
// likely either way.
inline double Unit(bool negative) {
  return FromBits(0x3ff0000000000000u | (static_cast<std::uint64_t>(negative) << 63));
}

// A positive finite double as m * 2^e with m in [2^52, 2^53), subnormals included.
struct TParts {
  std::uint64_t m;
  int e;
};

inline TParts Decompose(double a) {
  const std::uint64_t b = Bits(a) & ~kSignBit;
  const int field = static_cast<int>(b >> 52);
  const std::uint64_t fraction = b & kFractionMask;
  if (field == 0) {
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, -1074 - shift};
  }
  return {fraction | kHiddenBit, field - 1075};
}

// m * 2^e for m up to 2^53; a result below 2^-1022 must have e = -1074.
inline double Compose(std::uint64_t m, int e) {
  if ((m >> 53) != 0) {
    m >>= 1;
    ++e;
  }
  if (m < kHiddenBit) return FromBits(m);
  return FromBits((static_cast<std::uint64_t>(e + 1075) << 52) | (m & kFractionMask));
}

// v + kShifter - kShifter is the integer nearest 0 <= v < 2^51, ties to even, in one
// rounding (v + 0.5 may round up to j where v's binade lies below j's, and v - j
// would not be exact); the low bits of v + kShifter are that integer's.
inline constexpr double kShifter = 0x1.8p52;
inline int NearestInt(double v) {
  return static_cast<int>((v + kShifter) - kShifter);
}

// --- Double-double arithmetic

struct TDd {
  double hi, lo;
};

inline TDd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|, or a = 0.
inline TDd FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo, each of at most 26 significant bits.
inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;
  hi = c - (c - a);
  lo = a - hi;
}

// Dekker's exact product.
inline TDd TwoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// The double nearest every value within error * |hi| of hi + lo, when there is one.
// lo need not be below an ulp of hi: with |lo| <= 2^-16 |hi|, rounding lo +- margin
// moves the ends by 2^-69 |hi| at most, which the margins allow for.
inline bool Decided(TDd v, double error, double& out) {
  const double margin = error * v.hi;  // either sign: up and down only trade places
  const double up = v.hi + (v.lo + margin);
  const double down = v.hi + (v.lo - margin);
  if (up != down) return false;
  out = up;
  return true;
}

// The same for b of at most 26 significant bits, which needs no split.
inline TDd TwoProdShort(double a, double b) {
  const double p = a * b;
  double ah, al;
  Split(a, ah, al);
  return {p, (ah * b - p) + al * b};
}

// sin(|x| = q * pi/2 + r) is sin r, cos r, -sin r, -cos r for q = 0 .. 3, and
// cos(|x|) = sin(|x| + pi/2); sin is odd, cos even.
struct TQuadrant {
  bool useCos;
  bool negative;
};

inline TQuadrant Quadrant(unsigned q, bool cosine, bool rNegative, bool xNegative) {
  q += cosine ? 1u : 0u;
  const bool useCos = (q & 1) != 0;
  // Without branches: the signs are as likely either way.
  return {useCos, ((q & 2) != 0) != ((!useCos && rNegative) != (!cosine && xNegative))};
}

// A not-a-number argument comes back made quiet, and an infinity gives the x86 default
// not-a-number: both chosen here rather than left to the operations a compiler picks.
inline constexpr std::uint64_t kQuietBit = 0x0008000000000000u;
inline constexpr std::uint64_t kDefaultNaN = 0xfff8000000000000u;

}  // namespace MyFunc::trig
