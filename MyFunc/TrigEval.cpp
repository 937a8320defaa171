// Sine and cosine, correctly rounded, from IEEE double operations alone: no library
// call, no extended precision, no fused multiply-add, so every compiler and target
// writes the same bits.
//
// Each first evaluates its result as a double-double whose relative error stays below
// 2^-69.5 (internal/TrigEval.h), and returns it when both ends of that error interval
// round to the same double; that decides all but one call in 10,000 or so. The rest
// take a slow path in wide fixed-point integer arithmetic (352 fraction bits), far
// closer than any double's sine or cosine comes to a rounding boundary.
#include <cstdint>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/TrigEval.h"
#include "MyFunc/internal/TrigWide.h"

namespace MyFunc {

namespace trig {

double SlowSinCos(double x, bool cosine) {
  const TReduced red = WideReduce(Abs(x));
  TWide s, c;
  WideSinCos(red.r, s, c);
  const TQuadrant q = Quadrant(red.quadrant, cosine, red.negative, SignBit(x));
  return WithSign(ToDouble(q.useCos ? c : s), q.negative);
}

double SinCosOutside(double x, bool cosine) {
  const std::uint64_t b = Bits(x) & ~kSignBit;
  if (b > 0x7ff0000000000000u) return FromBits(Bits(x) | kQuietBit);
  if (b == 0x7ff0000000000000u) return FromBits(kDefaultNaN);
  return SlowSinCos(x, cosine);
}

}  // namespace trig

double Sin(double x) noexcept {
  double s = 0;
  trig::SinCosInto<true, false>(x, &s, nullptr);
  return s;
}

double Cos(double x) noexcept {
  double c = 0;
  trig::SinCosInto<false, true>(x, nullptr, &c);
  return c;
}

void SinCos(double x, double& s, double& c) noexcept {
  trig::SinCosInto<true, true>(x, &s, &c);
}

}  // namespace MyFunc
