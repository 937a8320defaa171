// The fast paths of Sin, Cos and ArcTan2 before their rounding test, exposed so that
// the exactness test can hold the error bound itself, not only the results, against
// a reference. Not for use outside MyFunc.
#pragma once

namespace MyFunc::detail {

// hi + lo: the fast path's value; bound: the relative error its rounding test
// allows. reached is false where the argument takes no fast path (zero, tiny
// arguments, infinities and not-a-numbers, exact and extreme quotients).
struct TTrigStage {
  double hi = 0, lo = 0, bound = 0;
  bool reached = false;
};

TTrigStage SinStage(double x) noexcept;
TTrigStage CosStage(double x) noexcept;
TTrigStage ArcTan2Stage(double y, double x) noexcept;

}  // namespace MyFunc::detail
