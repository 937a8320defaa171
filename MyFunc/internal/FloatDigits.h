// The rounding stage of FloatText, exposed so that the tests can hold each path
// against the others and against an exact reference. Not for use outside MyFunc.
#pragma once

#include <cstdint>

namespace MyFunc::detail {

// A positive value rounded to at most 15 significant digits: the value is
// 0.d1...dn x 10^exponent, where significand holds d1...dn without trailing zeros.
struct TDecimal {
  std::uint64_t significand = 0;
  int count = 0;  // n, the number of digits in significand (1 to 15)
  int exponent = 0;
};

// A finite magnitude > 0 rounded by the general path, which serves every such value
// (the fast path, RoundFast, is in MyFunc/internal/FloatWrite.h).
TDecimal RoundGeneral(double magnitude) noexcept;

}  // namespace MyFunc::detail
