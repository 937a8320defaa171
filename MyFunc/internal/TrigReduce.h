// The reduction of the sine's and cosine's argument by multiples of pi/2: inline for
// the common arguments, where a call would pass its result through memory, and calls
// for the huge ones and the slow path. Internal to MyFunc.
#pragma once

#include "MyFunc/internal/TrigCore.h"
#include "MyFunc/internal/TrigWide.h"

namespace MyFunc::trig {

// x = (4n + quadrant) pi/2 + r for an integer n, |r| <= pi/4 and a hair.
struct TFastReduced {
  TDd r;
  unsigned quadrant;
};

// ax = (quadrant + f) * pi/2 with |f| <= 1/2; r = |f| * pi/2.
struct TReduced {
  TWide r;
  unsigned quadrant;
  bool negative;
};

// Cody and Waite's reduction for |x| <= 2^20: k times each part of pi/2 but the last
// is exact. Three parts leave r good to 2^-100, enough unless r is tiny. x is taken
// of either sign (k and the quadrant are then negative or positive alike).
VT_ALWAYS_INLINE TFastReduced ReduceSmall(double x) {
  const double shifted = x * T::kTwoOverPi + kShifter;
  const double kd = shifted - kShifter;
  const auto quadrant = static_cast<unsigned>(Bits(shifted)) & 3u;
  const double a = x - kd * T::kPiOver2Parts[0];
  TDd r;
  if (a * a >= 0x1p-26) {  // |a| >= 2^-13 outweighs k times the second part
    r = FastTwoSum(a, -(kd * T::kPiOver2Parts[1]));
    r.lo -= kd * T::kPiOver2Parts[2] + kd * T::kPiOver2Parts[3];
  } else {
    r = TwoSum(a, -(kd * T::kPiOver2Parts[1]));
    for (int i = 2; i < 4; ++i) {
      const TDd t = TwoSum(r.hi, -(kd * T::kPiOver2Parts[i]));
      r = {t.hi, t.lo + r.lo};
    }
    r = TwoSum(r.hi, r.lo - kd * T::kPiOver2Parts[4]);
  }
  return {r, quadrant};
}

// The reduction for 2^20 < |x|, in double-double: false for an infinity or a
// not-a-number, and for a fraction below 2^-62, which no double has.
bool ReduceLarge(double x, TFastReduced& out);

// Payne and Hanek's reduction of a finite positive ax in wide fixed point, for the
// slow path.
TReduced WideReduce(double ax);

}  // namespace MyFunc::trig
