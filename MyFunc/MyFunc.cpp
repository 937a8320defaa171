// Number text and plane geometry.
#include "MyFunc/MyFunc.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "MyFunc/internal/Config.h"
#include "MyFunc/internal/FloatDigits.h"
#include "MyFunc/internal/FloatWrite.h"
#include "MyFunc/internal/ShortNumber.h"

namespace MyFunc {

// The writing stages of FloatText (the rounding to 15 digits, the digits' text).
using namespace floattext;

namespace {

constexpr bool IsDigit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

// The n bytes at p (1 <= n <= 8) as the low bytes of a little-endian word, the first
// lowest, read without a byte outside them: where the two reads overlap they agree.
std::uint64_t LoadUpTo8(const char* p, std::size_t n) noexcept {
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return first | std::uint64_t{last} << (8 * (n - 4));
  }
  return std::uint64_t{static_cast<unsigned char>(p[0])} |
         std::uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2)) |
         std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1));
}

// What DecimalValue gives for bytes that are not all digits.
constexpr std::uint64_t kNotDigits = ~std::uint64_t{0};

// The value of the n bytes at p (n <= 10) when they are all digits, else kNotDigits. An
// integer's texts vary at random in length, so the eight last digits are checked and
// combined at once, without a branch per digit.
VT_ALWAYS_INLINE std::uint64_t DecimalValue(const char* p, std::size_t n) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if (n == 0) return 0;
    std::uint64_t high = 0;
    for (; n > 8; --n, ++p) {
      const auto digit = static_cast<unsigned char>(*p - '0');
      if (digit > 9) return kNotDigits;
      high = high * 10 + digit;
    }
    // The bytes above the n are zero and flagged, but only the n low ones count. One
    // shift by the bits above them masks them, another moves them to the top, with no
    // branch on n.
    const std::uint64_t x = LoadUpTo8(p, n) - 0x3030303030303030u;
    const unsigned above = static_cast<unsigned>(64 - 8 * n);
    if (detail::NonDigitTops(x) & (~std::uint64_t{0} >> above)) return kNotDigits;
    return high * 100000000u + detail::EightDigitValue(x << above);
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto digit = static_cast<unsigned char>(p[i] - '0');
    if (digit > 9) return kNotDigits;
    value = value * 10 + digit;
  }
  return value;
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

TShortNumber ReadShortNumberNear(const char* p, const char* end, const char* readable,
                                 double& value) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if (readable - p >= kWindowReadable) {
      TShortNumber r;
      double v;
      if (ReadWindowNumber(p, end, r, v)) {
        if (r.Ok) value = v;
        return r;
      }
    }
  }
  return ReadGroupNumber(p, end, readable, value);
}

}  // namespace detail

namespace {

// The whole grammar: blanks, both kinds of prefix, any number of leading zeros, and
// every text that is no integer.
VT_NOINLINE std::int32_t TextToIntGeneral(std::string_view text) noexcept {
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
    const std::uint64_t value = DecimalValue(p, static_cast<std::size_t>(end - p));
    if (value == kNotDigits || value > (negative ? 2147483648u : 2147483647u)) return 0;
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

}  // namespace

// The common text, a sign or none and up to ten decimal digits, in a few straight
// instructions: a file's integers vary at random in sign and length, so the sign is
// taken without a branch, and every other text goes to the general reader. Aligned to a
// 64-byte block, so that its speed does not move with where the linker puts it.
VT_ALIGN_HOT std::int32_t TextToInt(std::string_view text) noexcept {
  const std::size_t size = text.size();
  if (size - 1 < 11) {
    const char c = text[0];
    const bool negative = c == '-';
    const std::size_t sign = (c == '-') | (c == '+');
    const std::uint64_t value =
        size - sign <= 10 ? DecimalValue(text.data() + sign, size - sign) : kNotDigits;
    if (value != kNotDigits) {
      const auto magnitude = static_cast<std::uint32_t>(value);
      const std::uint32_t pattern = negative ? 0u - magnitude : magnitude;
      return value > 2147483647u + std::uint64_t{negative} ? 0 : static_cast<std::int32_t>(pattern);
    }
  }
  return TextToIntGeneral(text);
}

namespace {

// The exponent of one to three digits that ends a text after a short number's
// digits (their value `magnitude`, `fraction` of them after the point): `magnitude`
// scaled and signed when the scale keeps it on Clinger's fast path, as the full pass
// computes it; false for any other text. A call of its own, so that the pass over a
// short number without one stays as tight as it was.
VT_NOINLINE bool ReadExponentTail(const char* q, const char* end, double& magnitude,
                                  std::size_t fraction, bool negative) noexcept {
  if ((*q | 0x20) != 'e' || end - q < 2) return false;
  ++q;
  const bool expNegative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  const char* const digits = q;
  int exponent = 0;
  if (end - q <= 3) {
    for (; q != end && IsDigit(*q); ++q) exponent = exponent * 10 + (*q - '0');
  }
  const int scale = (expNegative ? -exponent : exponent) - static_cast<int>(fraction);
  if (q != end || q == digits || scale < -22 || scale > 22) return false;
  magnitude =
      scale < 0 ? magnitude / detail::kExactPow10[-scale] : magnitude * detail::kExactPow10[scale];
  if (negative) magnitude = -magnitude;
  return true;
}

}  // namespace

namespace {

// A number's digits as the full conversion needs them: up to 19 significant digits as
// one integer, whether a non-zero digit after them was cut, and the power of ten of the
// last digit kept.
struct TLeadingDigits {
  std::uint64_t Mantissa = 0;
  int Significant = 0;  // digits in Mantissa, counted from the first non-zero one
  bool Truncated = false;
  std::int64_t Scale = 0;
};

// The digits of the short-number stage when it kept them all (19 at most).
TLeadingDigits LeadingOf(const detail::TShortDigits& d) noexcept {
  TLeadingDigits r;
  r.Mantissa = d.Mantissa;
  for (std::uint64_t m = d.Mantissa; m != 0; m /= 10) ++r.Significant;
  r.Scale = -static_cast<std::int64_t>(d.Fraction);
  return r;
}

// The digits from p to `to` (digits with at most one point) when there are more than
// the short-number stage keeps: a long number's digits are walked once more.
TLeadingDigits LeadingOf(const char* p, const char* to) noexcept {
  TLeadingDigits r;
  bool point = false;
  for (; p != to; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (r.Significant < 19) {
      r.Mantissa = r.Mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      if (r.Mantissa != 0) ++r.Significant;
      if (point) --r.Scale;
    } else {
      r.Truncated |= *p != '0';
      if (!point) ++r.Scale;
    }
  }
  return r;
}

// The exponent at p, after its "E" or "e": an optional sign and at least one digit.
// False when it has no digit. Saturated far beyond any scale a text's length can build
// up, so a long exponent can never be cut into one that brings the value into range.
bool ReadExponent(const char*& p, const char* end, std::int64_t& exponent) noexcept {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (p == end || !IsDigit(*p)) return false;
  std::int64_t e = 0;
  for (; p != end && IsDigit(*p); ++p)
    if (e < 1'000'000'000'000'000) e = e * 10 + (*p - '0');
  exponent = negative ? -e : e;
  return true;
}

// The value of a number whose digits and exponent are known: Clinger's fast path where
// both operands are exact, else the correctly rounded conversion of the text from
// `number` (its sign included).
double NumberValue(const char* number, const char* end, const TLeadingDigits& digits,
                   std::int64_t exponent, bool negative) noexcept {
  const std::uint64_t mantissa = digits.Mantissa;
  const std::int64_t scale = digits.Scale + exponent;
  if (mantissa == 0) return negative ? -0.0 : 0.0;

  // Clinger's fast path: both operands exact, so one IEEE operation rounds correctly.
  if (!digits.Truncated && mantissa <= (1ull << 53) && scale >= -22 && scale <= 22) {
    double value = static_cast<double>(mantissa);
    value = scale < 0 ? value / detail::kExactPow10[-scale] : value * detail::kExactPow10[scale];
    return negative ? -value : value;
  }
  // Above 10^22 the digits times the rest of the power stay an exact integer while
  // within 2^53, and that times 10^22 is again one correctly rounded operation.
  if (!digits.Truncated && scale > 22 && scale <= 22 + 15 &&
      mantissa <= (1ull << 53) / detail::kPow10Int[scale - 22]) {
    const double value =
        static_cast<double>(mantissa * detail::kPow10Int[scale - 22]) * detail::kExactPow10[22];
    return negative ? -value : value;
  }

  double value = 0;
  const auto result = std::from_chars(number, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Below the double range the nearest double is a zero of the text's sign.
    if (scale + digits.Significant <= 0) return negative ? -0.0 : 0.0;
    // Above it the value reads as 0 like unreadable text, except up to FloatText's
    // text of the largest double, 1.79769313486232E308, which lies beyond that double
    // and must read back: it, and everything between, gives the largest double.
    std::uint64_t leading = mantissa;
    for (int i = digits.Significant; i < 19; ++i) leading *= 10;
    constexpr std::uint64_t kLargestText = 1797693134862320000u;
    if (scale + digits.Significant == 309 &&
        (leading < kLargestText || (leading == kLargestText && !digits.Truncated)))
      return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return 0;
  }
  if (result.ec != std::errc() || result.ptr != end) return 0;
  return value;
}

// Every text that the window in TextToFloat does not read whole. A call of its own, so
// that the window's pass keeps no registers that only this one needs. The sign, the
// digits and the point are read once, by the stage that the short-number readers
// share; the grammar goes on from where they end.
VT_NOINLINE double TextToFloatRest(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const char* const number = p;
  const detail::TShortDigits d = detail::ShortDigits(p, end, end);

  // The common short number, and the same followed by an exponent of up to three digits
  // (FloatText writes one for small and large magnitudes) while the scale keeps it on
  // Clinger's fast path.
  if (detail::ShortDigitsExact(d)) {
    double magnitude = static_cast<double>(d.Mantissa);
    if (d.End == end) {
      if (d.Fraction != 0) magnitude /= detail::kExactPow10[d.Fraction];
      return d.Negative ? -magnitude : magnitude;
    }
    if (ReadExponentTail(d.End, end, magnitude, d.Fraction, d.Negative)) return magnitude;
  }

  // Any other exponent, then nothing may follow; at least one digit must come before.
  p = d.End;
  std::int64_t exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (!ReadExponent(p, end, exponent)) return 0;
  }
  if (p != end || d.Count == 0) return 0;
  const char* const digits = number + (*number == '+' || *number == '-');
  // from_chars takes a '-', not a '+'.
  return NumberValue(*number == '+' ? number + 1 : number, end,
                     d.Count <= 19 ? LeadingOf(d) : LeadingOf(digits, d.End), exponent, d.Negative);
}

}  // namespace

// Aligned as TextToInt is: placed at a block's middle it ran a tenth slower.
VT_ALIGN_HOT double TextToFloat(std::string_view text) noexcept {
  // A sign and at most sixteen bytes of digits and point, the common text, in one
  // window: its bytes gathered into two words by reads that stay inside the text, with
  // a branch on whether it reaches eight bytes and no other on its shape. The words
  // hold the first byte lowest, so other byte orders take the pass below, as the
  // short-number reader does.
  if (std::endian::native == std::endian::little && text.size() - 1 < 17) {
    const char* const p = text.data();
    const auto c = static_cast<unsigned char>(*p);
    const auto sign = static_cast<std::size_t>((c == '+') | (c == '-'));
    const char* const q = p + sign;
    const std::size_t n = text.size() - sign;
    if (n <= 16) {
      std::uint64_t lo = 0, hi = 0;
      if (n >= 8) {
        std::uint64_t last;
        std::memcpy(&lo, q, 8);
        std::memcpy(&last, q + n - 8, 8);
        hi = n > 8 ? last >> (8 * (16 - n)) : 0;
      } else if (n != 0) {
        lo = LoadUpTo8(q, n);
      }
      detail::TWindowNumber number;
      if (detail::WindowNumber(detail::MakeWindow(lo, hi), n, 1, c == '-', number) && number.Ok &&
          number.Length == n)
        return number.Value;
    }
  }
  return TextToFloatRest(text);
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

namespace {

// The text of a zero, an infinity or a not-a-number.
VT_NOINLINE char* WriteSpecial(char* out, double value) noexcept {
  const char* text = value == 0 ? "0" : std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

}  // namespace

VT_ALIGN_HOT char* WriteFloatText(char* out, double value) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Zeros, infinities and not-a-numbers in one test: the magnitude's bits less one
  // wrap around for a zero, and reach the largest finite double's for the others.
  constexpr std::uint64_t kLargest = 0x7FEFFFFFFFFFFFFFull;
  if ((bits & ~(1ull << 63)) - 1 >= kLargest) [[unlikely]]
    return WriteSpecial(out, value);
  char* p = out;
  *p = '-';
  p += bits >> 63;
  const double magnitude = std::fabs(value);
  TRounded rounded = Round15(magnitude);
  if (rounded.R == 0) [[unlikely]] {
    const detail::TDecimal d = detail::RoundGeneral(magnitude);
    rounded = {d.significand * detail::kPow10Int[15 - d.count], d.exponent};
  }
  return WriteDecimal(p, rounded.R, rounded.E);
}

void AppendFloatText(std::string& out, double value) {
  char buffer[kFloatTextRoom];
  out.append(buffer, WriteFloatText(buffer, value));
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
  double a = ArcTan2(dy, dx);
  // atan2 gives [-pi, pi]; a tiny negative a gives -tiny + 2*pi, which rounds to
  // the double nearest 2*pi, the largest result.
  if (a < 0) a += 2 * kPi;
  return a;
}

}  // namespace MyFunc
