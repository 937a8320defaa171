// The stage of TextToFloat that reads the common short number, exposed so that the
// exchange-file tokenizer reads numbers while it splits a line, inline in its loop.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

namespace detail {

// Every power of ten a 64-bit integer holds.
inline constexpr std::uint64_t kPow10Int[] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// The digits that begin at p, at most 8 and none at or after `end`: their count, and
// their value in `value`. Reads the 8 bytes from p at once when `readable` allows it;
// bytes from `end` to `readable` are read but never taken.
inline std::size_t DigitGroup(const char* p, const char* end, const char* readable,
                              std::uint64_t& value) noexcept {
  const auto left = static_cast<std::size_t>(end - p);
  if constexpr (std::endian::native == std::endian::little) {
    if (readable - p >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);
      // Each byte less '0': a digit gives 0 to 9, which adding 0x76 keeps below 0x80;
      // any other byte sets its top bit in one of the two. Borrows and carries only run
      // towards later bytes, so the lowest flagged byte is the first that is no digit.
      const std::uint64_t x = v - 0x3030303030303030u;
      const std::uint64_t flags = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
      std::size_t n = flags == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(flags)) / 8;
      if (n > left) n = left;
      if (n == 0) {
        value = 0;
        return 0;
      }
      // The n digits moved to the top bytes, zeros below them standing for leading
      // zeros; then pairs, fours and the eight combined by multiplication.
      std::uint64_t d = x << (8 * (8 - n));
      d = d * 10 + (d >> 8);
      d = ((d & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
           ((d >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
          32;
      value = d;
      return n;
    }
  }
  std::size_t n = 0;
  std::uint64_t m = 0;
  for (unsigned digit; n < 8 && n < left && (digit = static_cast<unsigned char>(p[n]) - 48u) <= 9;
       ++n)
    m = m * 10 + digit;
  value = m;
  return n;
}

// Appends the run of digits at p to `mantissa` and `count`, returning the byte after
// it. Past 19 digits the mantissa is no longer kept (the caller refuses the number).
inline const char* DigitRun(const char* p, const char* end, const char* readable,
                            std::uint64_t& mantissa, std::size_t& count) noexcept {
  for (;;) {
    std::uint64_t group;
    const std::size_t n = DigitGroup(p, end, readable, group);
    p += n;
    count += n;
    if (count <= 19) mantissa = mantissa * kPow10Int[n] + group;
    if (n < 8) return p;
  }
}

}  // namespace detail

// Reads an optional sign, then digits with at most one decimal point, 1 to 19 digits in
// all, no exponent, no blank, stopping at the first byte that cannot continue such a
// number. Ok when the digits as one integer are at most 2^53; `value` is then what
// TextToFloat gives for the bytes before End: both operands of the one division are
// exact (Clinger's fast path), so it rounds correctly, as the full pass does; a number
// without a fraction needs no division at all. Bytes from `end` up to
// `readable` may be read, never taken, so that digits are read eight at a time.
inline TShortNumber ReadShortNumber(const char* p, const char* end, const char* readable,
                                    double& value) noexcept {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  std::size_t count = 0;
  p = detail::DigitRun(p, end, readable, mantissa, count);
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    const std::size_t whole = count;
    p = detail::DigitRun(p + 1, end, readable, mantissa, count);
    fraction = count - whole;
  }
  if (count == 0 || count > 19 || mantissa > (std::uint64_t{1} << 53)) return {p, false};
  double magnitude = static_cast<double>(mantissa);
  if (fraction != 0) magnitude /= detail::kExactPow10[fraction];
  value = negative ? -magnitude : magnitude;
  return {p, true};
}

inline TShortNumber ReadShortNumber(const char* p, const char* end, double& value) noexcept {
  return ReadShortNumber(p, end, end, value);
}

}  // namespace MyFunc
