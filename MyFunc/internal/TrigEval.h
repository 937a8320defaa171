// The fast paths of the sine and cosine, stage by stage: the argument's range picks
// a reduction, and the table and short series evaluate the reduced argument. Internal
// to MyFunc; with kStage the entry points for the tests take the fast path's value
// instead of its rounded result.
#pragma once

#include <cmath>
#include <cstdint>

#include "MyFunc/internal/TrigCore.h"
#include "MyFunc/internal/TrigReduce.h"

namespace MyFunc::trig {

// The slow path: the correctly rounded sine (cosine) from the wide reduction.
double SlowSinCos(double x, bool cosine);

// The result for an argument that takes no fast path: an infinity or a not-a-number,
// or a huge argument the double-double reduction declines.
double SinCosOutside(double x, bool cosine);

// sin x and cos x from x = (kQuadrant + 4n) pi/2 + r, with the quadrant known where
// it is written, so that no sign and no choice between sine and cosine waits for
// the argument: |r| = c + d + dLo with c = j/512 nearest |r|, d = |r| - c exact (|r|
// itself for j = 0, else a multiple of 2^-62 below 2^-10) and dLo, without kLo,
// zero. sin(c + d + dLo) is
//   S + C (d + dLo) + S cosTail + C (sinTail - d^2 dLo / 2),  cosTail with - d dLo,
// from the table's S = sin c and C = cos c (to 2^-105), and cos(c + d + dLo) the same
// sum with S and C swapped and d, dLo negated, as the sine's series is odd and the
// cosine's even. The error, relative to the result (at least S/2 for the sine, C/2
// for the cosine, with j >= 1; for j = 0, the sine's is about |r| itself):
//  - C's rest after its 26-bit head: 2^-79 C, times d;
//  - the head times d1 and d2 (26 bits each) is exact, and so is the first sum, as S
//    lies at least 2^-10 above C d1 (j >= 1) or is zero;
//  - cosTail, below 2^-21 and rounded three times: 2^-73, times S; sinTail, below
//    2^-32, to 2^-82; the series cut after d^7 and d^6: below 2^-90; dLo's products,
//    below 2^-20 dLo: 2^-72 dLo;
//  - the rest, below 2^-25 of the result, rounded five times: 2^-76.
// So below 2^-71.5 with r's own error: inside the quarter of kSinCosError the tests
// hold it to.
template <bool kSin, bool kCos, bool kStage, bool kLo, unsigned kQuadrant>
VT_ALWAYS_INLINE void TableSinCos(double x, TDd r, double* s, double* c,
                                  detail::TTrigStage* stage) {
  const bool rNegative = SignBit(r.hi);
  const double a = std::fabs(r.hi);
  const double dLo = kLo ? FromBits(Bits(r.lo) ^ (Bits(r.hi) & kSignBit)) : 0;
  const double jShifted = a * 512.0 + kShifter;
  const double* e = T::kSinCos[Bits(jShifted) & 0x3ff];
  const double d = a - (jShifted - kShifter) * (1.0 / 512);
  const double z = d * d;
  const double sinTail = d * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)));
  double cosTail = -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720));
  double sinPart = sinTail;
  if constexpr (kLo) {
    cosTail -= d * dLo;
    sinPart = (dLo + sinTail) - 0.5 * z * dLo;
  }
  double d1, d2;
  Split(d, d1, d2);
  auto result = [&](bool cosine) {
    const TQuadrant q = Quadrant(kQuadrant, cosine, rNegative, SignBit(x));
    // u = 0: the sine's sum, u = 4: the cosine's (with -d).
    const int u = q.useCos ? 4 : 0;
    const double unit = q.useCos ? -1.0 : 1.0;
    const double main = e[u];
    const TDd h = FastTwoSum(main, e[6 - u] * (unit * d1));
    const double lo = (e[6 - u] * (unit * d2) +
                       ((e[7 - u] * (unit * d) + e[4 - u] * (unit * sinPart)) + main * cosTail)) +
                      (e[u + 1] + h.lo);
    if constexpr (kStage) {
      *stage = {h.hi, lo, kSinCosError, true};
      return 0.0;
    }
    double out;
    if (!Decided({h.hi, lo}, kSinCosError, out)) return SlowSinCos(x, cosine);
    return WithSign(out, q.negative);
  };
  if constexpr (kSin) *s = result(false);
  if constexpr (kCos) *c = result(true);
}

// |x| < 2^-9: the table's first entry, sin 0 = 0 and cos 0 = 1, leaves the short
// series alone: x + x^3 (-1/6 ...) and 1 - x^2/2 .... Below 2^-26 and 2^-27, sin x =
// x (1 - x^2/6 ...) and cos x = 1 - x^2/2 ... round to x and 1, and take no test (by
// squares: one comparison, not a branch on the sign).
template <bool kSin, bool kCos, bool kStage>
VT_ALWAYS_INLINE void NearZeroSinCos(double x, double* s, double* c, detail::TTrigStage* stage) {
  const bool tiny = x * x < 0x1p-52;
  if (tiny) {
    if constexpr (kSin && !kStage) *s = x;
    if constexpr (!kCos) return;
    if (x * x < 0x1p-54) {
      if constexpr (!kStage) *c = 1.0;
      return;
    }
  }
  const double z = x * x;
  const TDd values[2] = {{x, x * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)))},
                         {1.0, -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720))}};
  auto near = [&](bool cosine) {
    const TDd v = values[cosine ? 1 : 0];
    if constexpr (kStage) {
      *stage = {v.hi, v.lo, kSinCosError, true};
      return 0.0;
    }
    double out;
    return Decided(v, kSinCosError, out) ? out : SlowSinCos(x, cosine);
  };
  if constexpr (kSin) {
    if (!tiny) *s = near(false);
  }
  if constexpr (kCos) *c = near(true);
}

// sin x and cos x from x = (4n + red.quadrant) pi/2 + red.r, |red.r| <= pi/4 and a
// hair: r = c + d, c = j/512 nearest r, |d| <= 1/1024, sin(c + d) from the table of
// sin |c| and cos |c| and short series. d.lo may be far above an ulp of d.hi: its
// share of d^3/6 is kept too.
template <bool kSin, bool kCos, bool kStage>
VT_ALWAYS_INLINE void ReducedSinCos(double x, const TFastReduced& red, double* s, double* c,
                                    detail::TTrigStage* stage) {
  const TDd r = red.r;
  const double jShifted = r.hi * 512.0 + kShifter;
  const auto jBits =
      static_cast<std::int64_t>(Bits(jShifted) & kFractionMask) - (std::int64_t{1} << 51);
  const bool cNegative = jBits < 0;
  const TDd d{r.hi - (jShifted - kShifter) * (1.0 / 512), r.lo};
  const double z = d.hi * d.hi;
  const double sinTail = d.hi * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)));
  const double cosTail = -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720)) - d.hi * d.lo;
  // d = d1 + d2 with d1 of 26 bits and d2 of 27, so a 26-bit head times each is exact.
  double d1, d2;
  Split(d.hi, d1, d2);
  const double* e = T::kSinCos[(jBits ^ (jBits >> 63)) - (jBits >> 63)];
  auto result = [&](bool cosine) {
    const TQuadrant q = Quadrant(red.quadrant, cosine, false, false);
    // sin: S + C d + S cosTail + C sinTail;  cos: C - S d + C cosTail - S sinTail,
    // with S = sin c and C = cos c. The signs are multiplied in, built from bits,
    // as either is as likely as the other; none of them waits for d.
    const int u = q.useCos ? 4 : 0;
    const double mainUnit = Unit(!q.useCos && cNegative);
    const double slopeUnit = Unit(q.useCos && !cNegative);
    const double main = e[u] * mainUnit;
    const double mainLo = e[u + 1] * mainUnit;
    const double slope = e[4 - u] * slopeUnit;
    const double slopeHead = e[6 - u] * slopeUnit;
    const double slopeRest = e[7 - u] * slopeUnit;
    const TDd h = FastTwoSum(main, slopeHead * d1);
    const double lo =
        (slopeHead * d2 +
         ((slopeRest * d.hi + slope * ((d.lo + sinTail) - 0.5 * z * d.lo)) + main * cosTail)) +
        (mainLo + h.lo);
    if constexpr (kStage) {
      *stage = {h.hi, lo, kSinCosError, true};
      return 0.0;
    }
    double out;
    if (!Decided({h.hi, lo}, kSinCosError, out)) return SlowSinCos(x, cosine);
    return out * Unit(q.negative);
  };
  if constexpr (kSin) *s = result(false);
  if constexpr (kCos) *c = result(true);
}

// The sine into *s and the cosine into *c, each when asked for; the tree wants both
// of one angle, which share the reduction and the series. With kStage, the fast
// path's value of the one asked for goes to *stage instead, untested. The argument's
// range picks the stage: the fast path for small x works on x itself and compares
// rather than takes |x|, so that both stay in the floating-point registers.
template <bool kSin, bool kCos, bool kStage = false>
VT_ALWAYS_INLINE void SinCosInto(double x, double* s, double* c,
                                 detail::TTrigStage* stage = nullptr) {
  TFastReduced red;
  if (!(x <= 0x1p20 && x >= -0x1p20)) {
    if (!ReduceLarge(x, red)) {
      if constexpr (kStage) return;
      if constexpr (kSin) *s = SinCosOutside(x, false);
      if constexpr (kCos) *c = SinCosOutside(x, true);
      return;
    }
  } else if (x * x < 0x1p-18) {
    NearZeroSinCos<kSin, kCos, kStage>(x, s, c, stage);
    return;
  } else if (x * x < 1.0) {
    // 2^-9 <= |x| < 1: no reduction, |x| itself on the table (which runs to 1).
    TableSinCos<kSin, kCos, kStage, false, 0>(x, {std::fabs(x), 0}, s, c, stage);
    return;
  } else if (x * x < 4.0) {
    // 1 <= |x| < 2: |x| - pi/2, of either sign, is r. |x| minus the first part of
    // pi/2 is exact (the two lie within a factor of 2), the rest's two parts leave
    // 2^-140 out, and no double lies within 2^-54 of pi/2: r is good to 2^-86.
    const TDd t = TwoSum(std::fabs(x) - T::kPiOver2Parts[0], -T::kPiOver2RestHi);
    TableSinCos<kSin, kCos, kStage, true, 1>(x, {t.hi, t.lo - T::kPiOver2RestLo}, s, c, stage);
    return;
  } else {
    red = ReduceSmall(x);
  }
  ReducedSinCos<kSin, kCos, kStage>(x, red, s, c, stage);
}

}  // namespace MyFunc::trig
