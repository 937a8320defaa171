// The number readers against independent references, and FloatText's round trip.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/FloatDigits.h"
#include "MyFunc/internal/FloatWrite.h"

namespace {

// Aborts instead of using assert, so a failed check stops the run even when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// The real grammar, written plainly; on success, the text from_chars needs (no
// blanks, no '+') and whether the mantissa has a digit.
bool RealGrammar(std::string_view t, std::string_view& number, bool& hasDigit) {
  // A mantissa without digits, such as ".", still passes here with hasDigit false; the caller then
  // expects 0.
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool minus = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
  if (i == t.size()) return false;
  const std::size_t start = i;
  hasDigit = false;
  while (i < t.size() && Digit(t[i])) ++i, hasDigit = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && Digit(t[i])) ++i, hasDigit = true;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent mark needs at least one digit after it: "1E" and "1E+" are refused.
    if (i == t.size() || !Digit(t[i])) return false;
    while (i < t.size() && Digit(t[i])) ++i;
  }
  if (i != t.size()) return false;
  // The '-' sits directly before start, so one step back keeps it: " -1.5" has start 2 and yields
  // "-1.5", while "+1.5" yields "1.5".
  number = t.substr(minus ? start - 1 : start);
  return true;
}

// Malformed and out-of-range texts give 0, just as a real zero does.
std::int32_t ReferenceInt(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool minus = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
  const std::string_view rest = t.substr(i);
  int base = 10;
  std::size_t skip = 0;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    skip = 2;
  } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    base = 16;
    skip = 1;
  }
  const std::string_view digits = rest.substr(skip);
  if (digits.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (Digit(c)) {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return 0;
    }
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Tested after each digit, so the 64-bit product cannot overflow, however many digits follow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (base == 10) {
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" gives 0.
    if (value > (minus ? 2147483648ull : 2147483647ull)) return 0;
    const auto v = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(minus ? -v : v);
  }
  // Hex digits are a 32-bit pattern, not a magnitude: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
  // Negating unsigned wraps without undefined behaviour.
  auto pattern = static_cast<std::uint32_t>(value);
  if (minus) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

// FloatText's output grammar: fixed or scientific, at most 15 significant digits.
bool OutputGrammar(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  int significant = 0;
  bool seenNonZero = false, point = false;
  const std::size_t start = i;
  for (; i < s.size() && (Digit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    // Leading zeros do not count, later ones do: "0.00102" has 3 significant digits.
    if (s[i] != '0') seenNonZero = true;
    if (seenNonZero) ++significant;
  }
  const std::string mantissa = s.substr(start, i - start);
  if (mantissa.empty() || mantissa[0] == '.' || mantissa.back() == '.') return false;
  if (point && mantissa.back() == '0') return false;  // trailing zero
  if (mantissa.size() > 1 && mantissa[0] == '0' && mantissa[1] != '.')
    return false;  // leading zero
  // Without an exponent, zero has the single form "0", so "-0" fails.
  if (i == s.size()) return significant <= 15 && (mantissa != "0" || s == "0");
  // A point in a scientific mantissa must follow one nonzero digit: "1.5E20" passes, "12.5E20"
  // does not.
  if (s[i] != 'E' || mantissa[0] == '0' || (point && mantissa[1] != '.')) return false;
  ++i;
  if (i < s.size() && s[i] == '-') ++i;
  // The exponent has no '+' and no leading zero: "1E-7" passes, "1E+7" and "1E07" fail.
  if (i == s.size() || s[i] == '0') return false;
  for (; i < s.size(); ++i)
    if (!Digit(s[i])) return false;
  return significant <= 15;
}

}  // namespace

// The same bytes serve twice: as text for both readers, then as raw doubles for FloatText.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // TextToFloat: 0 outside the grammar, else from_chars's value (0 beyond the range).
  const double value = MyFunc::TextToFloat(text);
  Check(!std::isinf(value) && !std::isnan(value));
  std::string_view number;
  bool hasDigit = false;
  if (!RealGrammar(text, number, hasDigit) || !hasDigit) {
    Check(value == 0);
  } else {
    double expected = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), expected);
    // from_chars reports overflow and underflow alike and leaves expected untouched, so value is
    // judged on its own here.
    if (r.ec == std::errc::result_out_of_range) {
      // 0, or the largest double for the sliver up to its text 1.79769313486232E308.
      if (value != 0) {
        const std::string copy(number);
        const long double wide = std::strtold(copy.c_str(), nullptr);
        // The largest double rounds up at 15 digits, to a text just above the double range.
        // Reading that text must give the largest double back, or the round trip below would fail
        // for it.
        Check(std::fabs(value) == std::numeric_limits<double>::max());
        Check(std::fabs(wide) > 1.79e308L && std::fabs(wide) <= 1.7976931348623201E308L);
      }
    } else {
      Check(r.ec == std::errc() && r.ptr == number.data() + number.size());
      // Equality alone would let -0 pass for 0, hence the sign bit.
      Check(value == expected && std::signbit(value) == std::signbit(expected));
    }
  }

  Check(MyFunc::TextToInt(text) == ReferenceInt(text));

  // FloatText of doubles made from the bytes, 8 at a time.
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    double x;
    // Copied because data need not be aligned for a double; fewer than 8 bytes left at the end are
    // not used.
    std::memcpy(&x, data + at, sizeof x);
    const std::string s = MyFunc::FloatText(x);
    if (std::isnan(x)) {
      Check(s == "NAN");
      continue;
    }
    if (std::isinf(x)) {
      Check(s == (x < 0 ? "-INF" : "INF"));
      continue;
    }
    Check(s.find("INF") == std::string::npos && s.find("NAN") == std::string::npos);
    Check(OutputGrammar(s));
    const double back = MyFunc::TextToFloat(s);
    // Rounding to 15 digits moves a value by at most half a unit of the last digit, relatively
    // worst just above 1: 5e-15. The rest of the factor leaves room for rounding on reading, and
    // 5e-324 covers the smallest denormals.
    Check(std::fabs(back - x) <= 5.2e-15 * std::fabs(x) + 5e-324);
    if (x != 0) {
      // Whatever path FloatText took, the general path gives the same text.
      char general[40];
      char* p = general;
      if (x < 0) *p++ = '-';
      // The general path gets the magnitude only, so the sign is written beforehand; the length
      // comes from the returned end pointer.
      p = MyFunc::detail::FormatDecimal(p, MyFunc::detail::RoundGeneral(std::fabs(x)));
      Check(s == std::string_view(general, static_cast<std::size_t>(p - general)));
    }
  }
  return 0;
}
