// The fast path of the arc tangent: the octant, the table of atan(j/256) and a short
// series, with its error bound. Internal to MyFunc; with kStage the entry point for the
// tests takes the fast path's value instead of its rounded result.
#pragma once

#include "MyFunc/internal/TrigCore.h"

namespace MyFunc::trig {

// The result from atan(t) (t <= 1): atan(t), pi - atan(t), pi/2 - atan(t) or
// pi/2 + atan(t), as the octant asks.
struct TOctant {
  bool swapped;
  bool xNegative;
};

// atan(t) for t = n/d below 2^-61, rounded as t is.
double TinyQuotient(TParts n, TParts d);

// The correctly rounded result in wide fixed point, from the fast path's start.
double SlowArcTan(TParts n, TParts d, TDd start, TOctant oct);

// offset + sign * atan t, from a table rather than branches: the octant is as
// likely one as another. The offset 0 leaves a as it is.
struct TOffset {
  double hi, lo, sign;
};
inline constexpr TOffset kOffsets[4] = {{0, 0, 1},
                                        {T::kPiHi, T::kPiLo, -1},
                                        {T::kPiOver2Hi, T::kPiOver2Lo, -1},
                                        {T::kPiOver2Hi, T::kPiOver2Lo, 1}};

// atan2 for finite positive y and x. With kStage, the fast path's value goes to
// *stage instead, untested.
template <bool kStage>
VT_ALWAYS_INLINE double ArcTanPositive(double ay, double ax, bool xNegative,
                                       detail::TTrigStage* stage) {
  const TOctant oct{ay > ax, xNegative};
  double sn = oct.swapped ? ax : ay;
  double sd = oct.swapped ? ay : ax;
  // Most pairs need no scaling: their exact products below neither overflow nor
  // lose bits. The others are scaled so that sd lies in [1, 2).
  if (!(sd <= 0x1p400 && sd >= 0x1p-400 && sn >= sd * 0x1p-61)) {
    const TParts n = Decompose(sn);
    const TParts d = Decompose(sd);
    const int et = n.e - d.e;  // t = n/d lies in [2^(et-1), 2^(et+1))
    if (et < -62) {
      // pi/2 +- t and pi - t round as pi/2 and pi do.
      if (oct.swapped) return T::kPiOver2Hi;
      if (xNegative) return T::kPiHi;
      return TinyQuotient(n, d);
    }
    sn = Compose(n.m, et - 52);
    sd = Compose(d.m, -52);
  }
  // The error, relative to atan t (which every octant's result is at least, and
  // at least s and 2^-9, the table's c being 0 or from 2^-8 up):
  //  - th + tl: tl to 2^-52, 2^-105 t; 1 + t c (den.hi + denLo) to 2^-105;
  //  - sh + sl: the remainders num - sh den.hi and sn - th sd are exact, and sl,
  //    below 2^-52 s, takes 2^-51.5 from the reciprocal and denLo: 2^-103.5 s;
  //  - tail, below 2^-19.6 s, rounded four times and -1/3 off by 2^-53.4: 2^-70.3 s;
  //    the series cut after s^9: 2^-93 s;
  //  - the three sums after the exact FastTwoSum, below 2^-19.5 s: 2^-72.6 s each;
  //    atan c, pi/2 and pi: 2^-106;
  // so below 2^-69.6 (the largest seen on millions of pairs: 2^-70.7).
  // t = n/d as th + tl.
  // The low words only need a relative error of 2^-52: they take a reciprocal
  // computed beside the quotient, not a second division after it.
  const double th = sn / sd;
  const double sdInverse = 1.0 / sd;
  const TDd back = TwoProd(th, sd);
  const double tl = ((sn - back.hi) - back.lo) * sdInverse;

  // atan t = atan c + atan s, c = j/256 nearest t, s = (t - c) / (1 + t c), |s| <= 2^-9.
  const int j = NearestInt(th * 256.0);
  const double c = j * (1.0 / 256);
  const TDd tc = TwoProdShort(th, c);
  const TDd den = FastTwoSum(1.0, tc.hi);
  const double denLo = den.lo + (tc.lo + tl * c);
  const double num = th - c;
  const double sh = num / den.hi;
  const double denInverse = 1.0 / den.hi;
  const TDd q = TwoProd(sh, den.hi);
  const double sl = (((num - q.hi) - q.lo) + tl - sh * denLo) * denInverse;
  const double z = sh * sh;
  const double tail = sh * z * (-1.0 / 3 + z * (0.2 + z * (-1.0 / 7 + z * (1.0 / 9))));
  const TDd h = FastTwoSum(T::kAtan[j][0], sh);
  TDd a{h.hi, ((tail - sl * z) + sl) + (T::kAtan[j][1] + h.lo)};
  const TDd start = a;
  // offset + sign * atan t: the offset 0 leaves a as it is.
  const TOffset& off = kOffsets[(oct.swapped ? 2 : 0) + (xNegative ? 1 : 0)];
  const TDd sum = FastTwoSum(off.hi, off.sign * a.hi);
  a = {sum.hi, sum.lo + (off.lo + off.sign * a.lo)};
  if constexpr (kStage) {
    *stage = {a.hi, a.lo, kArcTanError, true};
    return 0;
  }
  double out;
  if (Decided(a, kArcTanError, out)) return out;
  return SlowArcTan(Decompose(sn), Decompose(sd), start, oct);
}

template <bool kStage>
VT_ALWAYS_INLINE double ArcTan2Into(double y, double x, detail::TTrigStage* stage) {
  // A not-a-number made quiet, y's when both are: x + y would leave the choice to
  // the operand order the compiler picks.
  if (y != y) return FromBits(Bits(y) | kQuietBit);
  if (x != x) return FromBits(Bits(x) | kQuietBit);
  const bool xNegative = SignBit(x);
  const double ay = Abs(y);
  const double ax = Abs(x);
  double r;
  if (ay == 0) {
    r = xNegative ? T::kPiHi : 0;
  } else if (ax == 0) {
    r = T::kPiOver2Hi;
  } else if (ax == kInfinity) {
    r = ay == kInfinity ? (xNegative ? T::kThreePiOver4 : T::kPiOver4) : (xNegative ? T::kPiHi : 0);
  } else if (ay == kInfinity) {
    r = T::kPiOver2Hi;
  } else {
    r = ArcTanPositive<kStage>(ay, ax, xNegative, stage);
  }
  return WithSign(r, SignBit(y));
}

}  // namespace MyFunc::trig
