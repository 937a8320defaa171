// The arc tangent, correctly rounded, from IEEE double operations alone, as the sine
// and cosine are: a fast path in double-double (internal/TrigArcTan.h) whose rounding
// test decides all but a few calls, and for those Newton's iteration in wide fixed
// point.
#include <bit>
#include <cstdint>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/TrigArcTan.h"
#include "MyFunc/internal/TrigWide.h"

namespace MyFunc {

namespace trig {

namespace {

// t = n/d with n and d from their parts; t <= 1. The quotient's bit of weight
// 2^(et - i) is the i-th bit of the long division of N by D.
TWide WideQuotient(TParts n, TParts d) {
  const int et = n.e - d.e;
  TWide t;
  std::uint64_t rem = n.m;
  for (int i = 0;; ++i) {
    const int at = kFractionBits + et - i;
    if (at < 0) break;
    if (rem >= d.m) {
      rem -= d.m;
      SetBit(t, at);
    }
    rem <<= 1;
  }
  return t;
}

}  // namespace

// atan(t) for t = n/d below 2^-61 lies below t by less than t^3/3, far less than
// such a quotient's distance from any midpoint but an exact one: it rounds as t
// does, an exact tie (possible among subnormals) going toward zero.
double TinyQuotient(TParts n, TParts d) {
  const int et = n.e - d.e;
  std::uint64_t q = 0, rem = n.m;
  for (int i = 0; i < 56; ++i) {  // q = floor(N/D * 2^55), from 2^54 up
    q <<= 1;
    if (rem >= d.m) {
      rem -= d.m;
      q |= 1;
    }
    rem <<= 1;
  }
  const int length = 64 - std::countl_zero(q);
  int shift = length - 53;
  if (et - 55 + shift < -1074) shift = -1074 - et + 55;
  if (shift > 56) return 0;
  const std::uint64_t mant = q >> shift;
  const bool half = ((q >> (shift - 1)) & 1) != 0;
  const bool below = (q & ((std::uint64_t{1} << (shift - 1)) - 1)) != 0 || rem != 0;
  return Compose(mant + (half && below ? 1 : 0), et - 55 + shift);
}

// Newton's iteration on sin a - t cos a = 0: with cos a as the inverse slope, each
// step squares the error, from the fast path's 2^-69.5 to below 2^-300 in three.
// The series give sin a and cos a once; each step then turns them by its own small
// angle, whose sine and cosine take a few terms.
double SlowArcTan(TParts n, TParts d, TDd start, TOctant oct) {
  const TWide t = WideQuotient(n, d);
  TWide a = WideOf(start.hi);
  if (start.lo >= 0) {
    Add(a, WideOf(start.lo));
  } else {
    Sub(a, WideOf(-start.lo));
  }
  TWide s, c;
  WideSinCos(a, s, c);
  for (int step = 0; step < 3; ++step) {
    // a moves by delta = (t c - s) c, of either sign.
    const TWide tc = Mul(t, c);
    const bool up = Less(s, tc);
    TWide g = up ? tc : s;
    Sub(g, up ? s : tc);
    const TWide delta = Mul(g, c);
    if (up) {
      Add(a, delta);
    } else {
      Sub(a, delta);
    }
    // |delta| < 2^-69 (a >= atan 2^-62 lies far above it): sin delta = delta -
    // delta^3/6 + delta^5/120 and cos delta = 1 - delta^2/2 + delta^4/24 leave out
    // less than 2^-400.
    const TWide d2 = Mul(delta, delta);
    TWide d3 = Mul(d2, delta);
    DivSmall(d3, 6);
    TWide d5 = Mul(d3, d2);
    DivSmall(d5, 20);
    TWide sinD = delta;
    Sub(sinD, d3);
    Add(sinD, d5);
    TWide half = d2;
    DivSmall(half, 2);
    TWide d4 = Mul(d2, d2);
    DivSmall(d4, 24);
    TWide cosD = WideOne();
    Sub(cosD, half);
    Add(cosD, d4);
    // sin(a +- |delta|) = s cos delta +- c sin |delta|, cos(a +- |delta|) =
    // c cos delta -+ s sin |delta|.
    const TWide cs = Mul(c, sinD);
    const TWide ss = Mul(s, sinD);
    s = Mul(s, cosD);
    c = Mul(c, cosD);
    if (up) {
      Add(s, cs);
      Sub(c, ss);
    } else {
      Sub(s, cs);
      Add(c, ss);
    }
  }
  if (!oct.swapped && !oct.xNegative) return ToDouble(a);
  if (oct.swapped && oct.xNegative) {
    TWide v = WideOf(T::kPiOver2Wide);
    Add(v, a);
    return ToDouble(v);
  }
  TWide v = WideOf(oct.swapped ? T::kPiOver2Wide : T::kPiWide);
  Sub(v, a);
  return ToDouble(v);
}

}  // namespace trig

double ArcTan2(double y, double x) noexcept {
  return trig::ArcTan2Into<false>(y, x, nullptr);
}

}  // namespace MyFunc
