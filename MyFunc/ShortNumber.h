// The stage of TextToFloat that reads the common short number, exposed so that the
// exchange-file tokenizer reads numbers while it splits a line, inline in its loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace MyFunc {

namespace detail {

// Powers of ten that a double holds exactly: the range of Clinger's fast path.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace detail

struct TShortNumber {
  const char* End;  // the first byte that cannot continue the number
  bool Ok;
};

// Reads an optional sign, then digits with at most one decimal point, 1 to 19 digits in
// all, no exponent, no blank, stopping at the first byte that cannot continue such a
// number. Ok when the digits as one integer are at most 2^53; `value` is then what
// TextToFloat gives for the bytes before End: both operands of the one division are
// exact (Clinger's fast path), so it rounds correctly, as the full pass does.
inline TShortNumber ReadShortNumber(const char* p, const char* end, double& value) noexcept {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const digits = p;
  std::uint64_t mantissa = 0;
  for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
    mantissa = mantissa * 10 + d;
  std::size_t count = static_cast<std::size_t>(p - digits);
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const point = ++p;
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
      mantissa = mantissa * 10 + d;
    fraction = static_cast<std::size_t>(p - point);
    count += fraction;
  }
  // More than 19 digits may have wrapped the mantissa: the count rejects them first.
  if (count == 0 || count > 19 || mantissa > (std::uint64_t{1} << 53)) return {p, false};
  const double magnitude =
      mantissa == 0 ? 0.0 : static_cast<double>(mantissa) / detail::kExactPow10[fraction];
  value = negative ? -magnitude : magnitude;
  return {p, true};
}

}  // namespace MyFunc
