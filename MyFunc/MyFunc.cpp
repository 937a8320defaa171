// Number text and plane geometry (design Part 1.1).
#include "MyFunc/MyFunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace MyFunc {
namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t TextToInt(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (p == end) return 0;
  bool hex = false;
  if (*p == '$' || *p == 'x' || *p == 'X') {
    hex = true;
    ++p;
  } else if (*p == '0' && end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
  }
  if (p == end) return 0;
  std::uint32_t magnitude = 0;
  if (hex) {
    while (p != end && *p == '0') ++p;
    int count = 0;
    for (; p != end; ++p, ++count) {
      const int v = HexValue(*p);
      if (v < 0 || count == 8) return 0;
      magnitude = (magnitude << 4) | static_cast<std::uint32_t>(v);
    }
  } else {
    std::uint64_t value = 0;
    for (; p != end; ++p) {
      if (!IsDigit(*p)) return 0;
      value = value * 10 + static_cast<std::uint64_t>(*p - '0');
      if (value > 2147483648u) return 0;
    }
    if (value == 2147483648u && !negative) return 0;
    magnitude = static_cast<std::uint32_t>(value);
  }
  // A sign before a hexadecimal prefix negates the pattern (the design leaves it open).
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

double TextToFloat(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const char* number = p;  // where from_chars starts: '-' it takes, '+' it does not
  if (p != end && (*p == '+' || *p == '-')) {
    if (*p == '+') number = p + 1;
    ++p;
  }
  if (p == end) return 0;
  bool anyDigit = false;
  bool nonZero = false;
  long scale = 0;  // decimal position of the first non-zero digit, before the exponent
  long intDigits = 0;
  for (; p != end && IsDigit(*p); ++p) {
    anyDigit = true;
    if (*p != '0') nonZero = true;
    if (nonZero) ++intDigits;
  }
  scale = intDigits;
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p); ++p) {
      anyDigit = true;
      if (!nonZero) {
        if (*p != '0') nonZero = true;
        else --scale;
      }
    }
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p != end && (*p == '+' || *p == '-')) expNegative = (*p++ == '-');
    if (p == end || !IsDigit(*p)) return 0;
    long exponent = 0;
    for (; p != end && IsDigit(*p); ++p)
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    scale += expNegative ? -exponent : exponent;
  }
  if (p != end) return 0;
  if (!anyDigit || !nonZero) return 0;
  double value = 0;
  const auto result = std::from_chars(number, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the double range reads as 0 like unreadable text; below it, the nearest
    // double is a zero of the text's sign.
    if (scale > 0) return 0;
    return *number == '-' ? -0.0 : 0.0;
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
  // 18 significant digits, rounded to nearest with ties to even: d.ddddddddddddddddde±x
  char sci[40];
  const auto result = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                    std::chars_format::scientific, 17);
  char digits[16];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 14);
  int exponent = 0;
  std::from_chars(sci + 20 + (sci[20] == '+' ? 1 : 0), result.ptr, exponent);
  int E = exponent + 1;
  if (sci[16] >= '5') {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++E;
    }
  }
  int n = 15;
  while (n > 1 && digits[n - 1] == '0') --n;

  if (value < 0) out.push_back('-');
  if (E >= -3 && E <= 15) {
    if (E > 0) {
      if (n <= E) {
        out.append(digits, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(E - n), '0');
      } else {
        out.append(digits, static_cast<std::size_t>(E));
        out.push_back('.');
        out.append(digits + E, static_cast<std::size_t>(n - E));
      }
    } else {
      out.append("0.");
      out.append(static_cast<std::size_t>(-E), '0');
      out.append(digits, static_cast<std::size_t>(n));
    }
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(n - 1));
    }
    out.push_back('E');
    AppendIntText(out, E - 1);
  }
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
  if (a < 0) a += 2 * 3.14159265358979323846;
  return a;
}

}  // namespace MyFunc
