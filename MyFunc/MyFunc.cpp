// Number text and plane geometry.
#include "MyFunc/MyFunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "MyFunc/FloatDigits.h"

namespace MyFunc {
namespace {

constexpr bool IsDigit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

constexpr int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Powers of ten that a double holds exactly: the range of Clinger's fast path.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kPow10[] = {1ull,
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

constexpr auto kPow5 = [] {
  struct {
    std::uint64_t v[28];
    constexpr std::uint64_t operator[](int i) const { return v[i]; }
  } t{};
  t.v[0] = 1;
  for (int i = 1; i < 28; ++i) t.v[i] = t.v[i - 1] * 5;
  return t;
}();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(std::uint64_t v) noexcept {
  int n = 1;
  while (n < 20 && v >= kPow10[n]) ++n;
  return n;
}

// Writes the n decimal digits of v (leading zeros included) at p.
void WriteDigits(char* p, std::uint64_t v, int n) noexcept {
  char* q = p + n;
  while (v >= 100) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--q = kDigitPairs[pair + 1];
    *--q = kDigitPairs[pair];
  }
  if (v >= 10) {
    const auto pair = static_cast<std::size_t>(v) * 2;
    *--q = kDigitPairs[pair + 1];
    *--q = kDigitPairs[pair];
  } else {
    *--q = static_cast<char>('0' + v);
  }
  while (q != p) *--q = '0';
}

// 64 x 64 -> 128-bit products and shifts, without __int128 where the target lacks it
// (the i686 build).
struct TU128 {
  std::uint64_t hi, lo;
};

TU128 Multiply(std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 U128;
  const U128 r = static_cast<U128>(a) * b;
  return {static_cast<std::uint64_t>(r >> 64), static_cast<std::uint64_t>(r)};
#else
  const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
#endif
}

// Strips trailing zeros of a 15-digit significand (at most 14 of them).
void StripZeros(detail::TDecimal& d) noexcept {
  if (d.significand % 100000000u == 0) {
    d.significand /= 100000000u;
    d.count -= 8;
  }
  if (d.significand % 10000u == 0) {
    d.significand /= 10000u;
    d.count -= 4;
  }
  if (d.significand % 100u == 0) {
    d.significand /= 100u;
    d.count -= 2;
  }
  if (d.significand % 10u == 0) {
    d.significand /= 10u;
    d.count -= 1;
  }
}

// The second rounding step: 18 digits (r18 from 10^17 to 10^18 inclusive, the top
// from a carry) to 15, a 16th digit of 5 or more rounding up. k is floor(log10) of
// the 18-digit value.
detail::TDecimal From18Digits(std::uint64_t r18, int k) noexcept {
  std::uint64_t r15 = r18 / 1000;
  if (r18 % 1000 >= 500) ++r15;
  if (r15 == kPow10[15]) {
    r15 = kPow10[14];
    ++k;
  }
  detail::TDecimal d{r15, 15, k + 1};
  StripZeros(d);
  return d;
}

}  // namespace

namespace detail {

TDecimal RoundGeneral(double magnitude) noexcept {
  // libstdc++'s to_chars (Ryu printf) rounds to nearest with ties to even:
  // d.ddddddddddddddddde[+-]xx[x].
  char sci[32];
  const auto result =
      std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 17);
  std::uint64_t r18 = static_cast<std::uint64_t>(sci[0] - '0');
  for (int i = 2; i < 19; ++i) r18 = r18 * 10 + static_cast<std::uint64_t>(sci[i] - '0');
  int exponent = 0;
  for (const char* p = sci + 21; p != result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  if (sci[20] == '-') exponent = -exponent;
  return From18Digits(r18, exponent);
}

bool RoundInteger(double magnitude, TDecimal& out) noexcept {
  if (!(magnitude < 1e15)) return false;
  const auto n = static_cast<std::uint64_t>(magnitude);
  if (static_cast<double>(n) != magnitude) return false;
  // Fixed notation writes all E digits of an integer, so trailing zeros may stay.
  const int count = DigitCount(n);
  out = TDecimal{n, count, count};
  return true;
}

bool RoundExact(double magnitude, TDecimal& out) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int e2 = biased - 1075;  // magnitude = m * 2^e2
  // floor(log10(magnitude)) is k0 or k0 + 1.
  const int k0 = ((biased - 1023) * 78913) >> 18;
  const int q = 17 - k0;  // magnitude * 10^q lies in [10^17, 10^19)
  if (q < 0 || q > 27) return false;
  // magnitude * 10^q = m * 5^q * 2^(q + e2), exactly, as floor v plus a remainder.
  const TU128 p = Multiply(m, kPow5[q]);
  const int shift = -(q + e2);
  std::uint64_t v;
  int cmpHalf;  // the remainder against one half: -1, 0 or 1
  bool remZero;
  if (shift <= 0) {
    // An integer; p fits 64 bits here since v < 10^19.
    if (-shift >= 64 || p.hi != 0) return false;
    v = p.lo << -shift;
    cmpHalf = -1;
    remZero = true;
  } else if (shift < 64) {
    if ((p.hi >> shift) != 0) return false;
    v = (p.lo >> shift) | (p.hi << (64 - shift));
    const std::uint64_t rem = p.lo & ((1ull << shift) - 1);
    const std::uint64_t half = 1ull << (shift - 1);
    cmpHalf = rem < half ? -1 : (rem == half ? 0 : 1);
    remZero = rem == 0;
  } else {
    return false;
  }
  int k = k0;
  if (v >= kPow10[18]) {
    // One digit too many: the rounding point moves up a place.
    const auto last = static_cast<int>(v % 10);
    v /= 10;
    ++k;
    cmpHalf = last < 5 ? -1 : (last > 5 || !remZero ? 1 : 0);
  }
  if (cmpHalf > 0 || (cmpHalf == 0 && (v & 1) != 0)) ++v;
  out = From18Digits(v, k);
  return true;
}

TDecimal RoundDecimal(double magnitude) noexcept {
  TDecimal d;
  if (RoundInteger(magnitude, d) || RoundExact(magnitude, d)) return d;
  return RoundGeneral(magnitude);
}

char* FormatDecimal(char* p, const TDecimal& d) noexcept {
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -e; ++i) *p++ = '0';
      WriteDigits(p, d.significand, n);
      return p + n;
    }
    if (n <= e) {
      WriteDigits(p, d.significand, n);
      p += n;
      for (int i = n; i < e; ++i) *p++ = '0';
      return p;
    }
    // Digits written one place to the right, then the integer part moved left.
    WriteDigits(p + 1, d.significand, n);
    std::memmove(p, p + 1, static_cast<std::size_t>(e));
    p[e] = '.';
    return p + n + 1;
  }
  WriteDigits(p + 1, d.significand, n);
  p[0] = p[1];
  if (n > 1) {
    p[1] = '.';
    p += n + 1;
  } else {
    p += 1;
  }
  *p++ = 'E';
  int x = e - 1;
  if (x < 0) {
    *p++ = '-';
    x = -x;
  }
  const int xn = x >= 100 ? 3 : (x >= 10 ? 2 : 1);
  WriteDigits(p, static_cast<std::uint64_t>(x), xn);
  return p + xn;
}

}  // namespace detail

std::int32_t TextToInt(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (p == end) return 0;
  std::uint32_t magnitude = 0;
  const bool hex =
      *p == '$' || (*p | 0x20) == 'x' || (*p == '0' && end - p >= 2 && (p[1] | 0x20) == 'x');
  if (!hex) {
    while (p != end && *p == '0') ++p;  // leading zeros do not count towards the range
    if (end - p > 10) return 0;
    std::uint64_t value = 0;
    for (; p != end; ++p) {
      const auto digit = static_cast<unsigned char>(*p - '0');
      if (digit > 9) return 0;
      value = value * 10 + digit;
    }
    if (value > (negative ? 2147483648u : 2147483647u)) return 0;
    magnitude = static_cast<std::uint32_t>(value);
  } else {
    p += *p == '0' ? 2 : 1;
    if (p == end) return 0;
    while (p != end && *p == '0') ++p;
    if (end - p > 8) return 0;
    for (; p != end; ++p) {
      const int v = HexValue(*p);
      if (v < 0) return 0;
      magnitude = (magnitude << 4) | static_cast<std::uint32_t>(v);
    }
  }
  // A sign before a hexadecimal prefix negates the pattern.
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

double TextToFloat(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();

  // The common short number, a sign, digits and a point with at most 19 digits in all
  // and no exponent, in one tight pass: the mantissa cannot overflow, nothing is cut,
  // and where it is within Clinger's range the result is the one the full pass below
  // gives. Anything else falls through to that pass from the start.
  {
    const char* q = p;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    const char* const digits = q;
    std::uint64_t mantissa = 0;
    for (; q != end && IsDigit(*q); ++q)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
    std::size_t count = static_cast<std::size_t>(q - digits);
    std::size_t fraction = 0;
    if (q != end && *q == '.') {
      const char* const point = ++q;
      for (; q != end && IsDigit(*q); ++q)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
      fraction = static_cast<std::size_t>(q - point);
      count += fraction;
    }
    if (q == end && count != 0 && count <= 19) {
      if (mantissa == 0) return negative ? -0.0 : 0.0;
      if (mantissa <= (1ull << 53) && fraction <= 22) {
        const double value = static_cast<double>(mantissa) / kExactPow10[fraction];
        return negative ? -value : value;
      }
    }
  }

  while (p != end && *p == ' ') ++p;
  const char* number = p;  // where from_chars starts: '-' it takes, '+' it does not
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    if (!negative) number = p + 1;
    ++p;
  }
  if (p == end) return 0;

  // One pass checks the grammar and gathers up to 19 significant digits.
  std::uint64_t mantissa = 0;
  int significant = 0;  // digits in mantissa, counted from the first non-zero one
  bool truncated = false;
  std::int64_t scale = 0;  // power of ten of the mantissa's last digit, before the exponent
  bool anyDigit = false;
  for (; p != end && IsDigit(*p); ++p) {
    anyDigit = true;
    if (significant < 19) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      if (mantissa != 0) ++significant;
    } else {
      truncated |= *p != '0';
      ++scale;
    }
  }
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p); ++p) {
      anyDigit = true;
      if (significant < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        if (mantissa != 0) ++significant;
        --scale;
      } else {
        truncated |= *p != '0';
      }
    }
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p != end && (*p == '+' || *p == '-')) expNegative = (*p++ == '-');
    if (p == end || !IsDigit(*p)) return 0;
    // Saturated far beyond any scale a text's length can build up, so a long
    // exponent can never be cut into one that brings the value into range.
    std::int64_t exponent = 0;
    for (; p != end && IsDigit(*p); ++p)
      if (exponent < 1'000'000'000'000'000) exponent = exponent * 10 + (*p - '0');
    scale += expNegative ? -exponent : exponent;
  }
  if (p != end || !anyDigit) return 0;
  if (mantissa == 0) return negative ? -0.0 : 0.0;

  // Clinger's fast path: both operands exact, so one IEEE operation rounds correctly.
  if (!truncated && mantissa <= (1ull << 53) && scale >= -22 && scale <= 22) {
    double value = static_cast<double>(mantissa);
    value = scale < 0 ? value / kExactPow10[-scale] : value * kExactPow10[scale];
    return negative ? -value : value;
  }

  double value = 0;
  const auto result = std::from_chars(number, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Below the double range the nearest double is a zero of the text's sign.
    if (scale + significant <= 0) return negative ? -0.0 : 0.0;
    // Above it the value reads as 0 like unreadable text, except up to FloatText's
    // text of the largest double, 1.79769313486232E308, which lies beyond that double
    // and must read back: it, and everything between, gives the largest double.
    std::uint64_t leading = mantissa;
    for (int i = significant; i < 19; ++i) leading *= 10;
    constexpr std::uint64_t kLargestText = 1797693134862320000u;
    if (scale + significant == 309 &&
        (leading < kLargestText || (leading == kLargestText && !truncated)))
      return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return 0;
  }
  if (result.ec != std::errc() || result.ptr != end) return 0;
  return value;
}

void AppendIntText(std::string& out, std::int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendHexText(std::string& out, std::int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[8];
  char* p = buffer + 8;
  auto pattern = static_cast<std::uint32_t>(value);
  do {
    *--p = kDigits[pattern & 15u];
    pattern >>= 4;
  } while (pattern != 0);
  out.append(p, buffer + 8);
}

void AppendFloatText(std::string& out, double value) {
  if (value == 0) {
    out.push_back('0');
    return;
  }
  if (std::isnan(value)) {
    out.append("NAN");
    return;
  }
  if (std::isinf(value)) {
    out.append(value < 0 ? "-INF" : "INF");
    return;
  }
  // The longest text is "-" plus 15 digits plus "E-" plus 3 digits, or "-0.000" plus 15
  // digits; 32 bytes leave room for FormatDecimal's shifted writes.
  char buffer[32];
  char* p = buffer;
  if (std::signbit(value)) *p++ = '-';
  p = detail::FormatDecimal(p, detail::RoundDecimal(std::fabs(value)));
  out.append(buffer, p);
}

std::string IntText(std::int32_t value) {
  std::string s;
  AppendIntText(s, value);
  return s;
}

std::string HexText(std::int32_t value) {
  std::string s;
  AppendHexText(s, value);
  return s;
}

std::string FloatText(double value) {
  std::string s;
  AppendFloatText(s, value);
  return s;
}

double PointDistance(double x1, double y1, double x2, double y2) noexcept {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

double VectorAngle(double dx, double dy) noexcept {
  if (std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10) return 0;
  double a = std::atan2(dy, dx);
  // atan2 gives [-pi, pi]; a tiny negative a gives -tiny + 2*pi, which rounds to
  // the double nearest 2*pi, the largest result.
  if (a < 0) a += 2 * 3.14159265358979323846;
  return a;
}

}  // namespace MyFunc
