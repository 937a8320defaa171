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

// Each takes a finite magnitude > 0. The general path serves every such value; the
// fast one declines (false) the few whose rounding its 128-bit power of ten cannot
// settle.
TDecimal RoundGeneral(double magnitude) noexcept;
bool RoundFast(double magnitude, TDecimal& out) noexcept;
TDecimal RoundDecimal(double magnitude) noexcept;  // the paths in FloatText's order

// The text of a value from its rounded digits (sign not included); returns the end.
char* FormatDecimal(char* p, const TDecimal& d) noexcept;

}  // namespace MyFunc::detail
