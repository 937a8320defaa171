// Number text and plane geometry: the documented tables row by row,
// then FloatText and TextToFloat against exact references on many values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/FloatDigits.h"
#include "MyFunc/internal/FloatWrite.h"
#include "MyFunc/internal/ShortNumber.h"

namespace {

using namespace MyFunc;

// Row names for INSTANTIATE_TEST_SUITE_P.
template <class Case>
std::string RowName(const testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

// Concatenation by append: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
std::string Cat(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a);
  s.append(b);
  return s;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// --- TextToInt -------------------------------------------------------------------

struct TIntCase {
  const char* name;
  std::string_view text;
  std::int32_t expected;
};

const TIntCase kIntCases[] = {
    {"plain", "12", 12},
    {"blank_before", " 12", 12},
    {"blanks_before", "   12", 12},
    {"blank_after", "12 ", 0},
    {"tab_before", "\t12", 0},
    {"plus", "+7", 7},
    {"minus", "-7", -7},
    {"double_minus", "--7", 0},
    {"plus_minus", "+-7", 0},
    {"blank_after_sign", "- 7", 0},
    {"empty", "", 0},
    {"lone_blank", " ", 0},
    {"lone_minus", "-", 0},
    {"lone_plus", "+", 0},
    {"leading_zeros", "007", 7},
    {"many_leading_zeros", "0000000000000000000000042", 42},
    {"zero", "0", 0},
    {"max", "2147483647", 2147483647},
    {"max_plus_one", "2147483648", 0},
    {"min", "-2147483648", -2147483647 - 1},
    {"min_minus_one", "-2147483649", 0},
    {"huge", "99999999999999999999999", 0},
    {"hex_dollar_lower", "$ff", 255},
    {"hex_dollar_upper", "$FF", 255},
    {"hex_0x", "0x1F", 31},
    {"hex_0X_mixed", "0X1f", 31},
    {"hex_x", "x10", 16},
    {"hex_X", "X10", 16},
    {"hex_all_ones", "$FFFFFFFF", -1},
    {"hex_top_bit", "$80000000", -2147483647 - 1},
    {"hex_nine_digits_zero_first", "$0FFFFFFFF", -1},
    {"hex_nine_significant", "$100000000", 0},
    {"hex_lone_dollar", "$", 0},
    {"hex_0x_no_digits", "0x", 0},
    {"hex_not_digit", "$G", 0},
    {"hex_blank_after", "$1 ", 0},
    {"hex_blank_before", " $1A", 26},
    {"hex_negated", "-$10", -16},
    {"hex_double_prefix", "0x$1", 0},
    {"decimal_point", "1.0", 0},
    {"exponent", "1e3", 0},
    {"trailing_letter", "12a", 0},
    {"comma", "1,5", 0},
    {"shift_jis_byte", "1\x82", 0},
    // Up to ten digits after a sign are read in one pass that hands every other text on.
    {"minus_zero", "-0", 0},
    {"ten_digits", "1234567890", 1234567890},
    {"ten_digits_signed", "-1234567890", -1234567890},
    {"plus_max", "+2147483647", 2147483647},
    {"ten_digits_over", "9999999999", 0},
    {"ten_digits_over_signed", "-4294967296", 0},
    {"zeros_to_ten_signed", "-0000000001", -1},
    {"eleven_digits_zero_first", "00000000001", 1},
    {"blank_then_nine_digits", " 123456789", 123456789},
    {"blank_then_ten_digits", " 2147483647", 2147483647},
    {"letter_in_high_digits", "1x34567890", 0},
    {"letter_in_last_digit", "123456789x", 0},
    {"hex_ten_bytes", "0x12345678", 0x12345678},
    {"sign_after_nine_digits", "12345678-9", 0},
};

class TextToIntTable : public testing::TestWithParam<TIntCase> {};

TEST_P(TextToIntTable, Reads) {
  EXPECT_EQ(TextToInt(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Rows, TextToIntTable, testing::ValuesIn(kIntCases), RowName<TIntCase>);

// --- TextToFloat -----------------------------------------------------------------

struct TFloatCase {
  const char* name;
  std::string_view text;
  double expected;
};

const TFloatCase kFloatCases[] = {
    {"plain", "1.5", 1.5},
    {"blank_before", " 1.5", 1.5},
    {"blank_after", "1.5 ", 0},
    {"tab_before", "\t1.5", 0},
    {"no_integer_part", ".5", 0.5},
    {"no_fraction", "5.", 5},
    {"lone_point", ".", 0},
    {"plus", "+3", 3},
    {"minus_exponent", "-2.5E2", -250},
    {"lower_e", "1e5", 100000},
    {"exponent_plus_zeros", "1E+05", 100000},
    {"negative_exponent", "1.5e-3", 0.0015},
    {"only_exponent_upper", "E5", 0},
    {"only_exponent_lower", "e5", 0},
    {"point_exponent", ".e5", 0},
    {"lone_e", "e", 0},
    {"e_without_digits", "1e", 0},
    {"e_sign_without_digits", "1e+", 0},
    {"e_minus_without_digits", "1.5E-", 0},
    {"exponent_then_blank", "1.5E5 ", 0},
    {"blank_then_exponent", " 1.5E5", 150000},
    {"four_exponent_digits", "1.5E0005", 150000},
    {"large_as_written", "1.193E18", 1.193e18},
    {"small_as_written", "-6.7731E-6", -6.7731e-6},
    {"exponent_scale_22", "1.5E-21", 1.5e-21},
    {"exponent_scale_23", "1.5E-22", 1.5e-22},
    {"exponent_scale_above_22", "1.5E22", 1.5e22},
    {"comma", "1,5", 0},
    {"hex_0x", "0x10", 0},
    {"hex_dollar", "$10", 0},
    {"inf", "INF", 0},
    {"inf_lower", "inf", 0},
    {"infinity", "Infinity", 0},
    {"nan", "NAN", 0},
    {"nan_mixed", "nAn", 0},
    {"two_points", "1.2.3", 0},
    {"double_minus", "--1", 0},
    {"fraction_exponent", "1e5.5", 0},
    {"underflow", "1e-400", 0},
    {"overflow", "1e400", 0},
    {"overflow_negative", "-1e400", 0},
    {"largest_double_text", "1.79769313486232E308", std::numeric_limits<double>::max()},
    {"largest_double_text_negative", "-1.79769313486232E308", -std::numeric_limits<double>::max()},
    {"between_largest_and_its_text", "1.797693134862319E308", std::numeric_limits<double>::max()},
    {"largest_text_long_form",
     "179769313486232000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000",
     std::numeric_limits<double>::max()},
    {"just_above_largest_text", "1.797693134862320000000000001E308", 0},
    {"above_largest_text", "1.79769313486233E308", 0},
    {"overflow_below_1_8e308", "1.7999E308", 0},
    {"long_overflow", "123456789012345678901234567890e300", 0},
    {"empty", "", 0},
    {"lone_blank", " ", 0},
    {"lone_minus", "-", 0},
    {"minus_point", "-.", 0},
    {"blank_after_sign", "- 1", 0},
    {"point_one", "0.1", 0.1},
    {"twenty_digits", "12345678901234567890", 12345678901234567890.0},
    {"long_fraction", "0.1000000000000000000000000000001", 0.1},
    {"largest", "1.7976931348623157e308", 1.7976931348623157e308},
    {"smallest_subnormal", "4.9406564584124654e-324", 4.9406564584124654e-324},
    {"half_smallest_rounds_up", "2.4703282292062328e-324", 4.9406564584124654e-324},
    {"half_smallest_below", "2.4703282292062327e-324", 0},
    {"subnormal", "1e-320", 1e-320},
    {"smallest_normal", "2.2250738585072014e-308", 2.2250738585072014e-308},
    {"long_exponent", "1e000000000000000000000000000005", 1e5},
    {"big_exponent_zero_mantissa", "0e999999999999", 0},
    {"clinger_edge", "9007199254740993", 9007199254740992.0},
    {"exact_pow22", "1e22", 1e22},
    {"beyond_pow22", "1e23", 1e23},
};

class TextToFloatTable : public testing::TestWithParam<TFloatCase> {};

TEST_P(TextToFloatTable, Reads) {
  const double got = TextToFloat(GetParam().text);
  EXPECT_EQ(got, GetParam().expected) << '"' << GetParam().text << '"';
  EXPECT_FALSE(std::isinf(got));
}

INSTANTIATE_TEST_SUITE_P(Rows, TextToFloatTable, testing::ValuesIn(kFloatCases),
                         RowName<TFloatCase>);

TEST(TextToFloat, UnderflowKeepsTheSign) {
  EXPECT_TRUE(std::signbit(TextToFloat("-1e-400")));
  EXPECT_FALSE(std::signbit(TextToFloat("1e-400")));
  EXPECT_TRUE(std::signbit(TextToFloat("-0")));
  EXPECT_TRUE(std::signbit(TextToFloat("-0.0E5")));
}

// Many leading zeros and a long exponent cancel out only in the exact value: an
// exponent read short would bring 10^900000 into range.
TEST(TextToFloat, LongExponentsAgainstLongMantissas) {
  const std::string zeros(99'999, '0');
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"0." + zeros + "1e1000000", 0},   {"-0." + zeros + "123e1000000", 0},
      {"0." + zeros + "1e100022", 1e22}, {"0." + zeros + "15e100000", 1.5},
      {"1e" + std::string(40, '9'), 0},  {"1e-" + std::string(40, '9'), 0},
      {"1" + zeros + "e-99999", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToFloat(c.text), c.expected)
        << c.text.substr(0, 12) << "... of " << c.text.size();
  }
}

// The short-number stage stops at the first byte that cannot continue the number; what
// it read is then exactly what TextToFloat gives for those bytes.
TEST(ReadShortNumber, StopsAtTheNumberAndAgreesWithTextToFloat) {
  const struct {
    std::string_view text;
    std::size_t read;  // bytes before End
    bool ok;
  } cases[] = {
      {"12.5 7", 4, true},
      {"-0.25e3", 5, true},
      {"+.5\"", 3, true},
      {"5.", 2, true},
      {"-0", 2, true},
      {"1.2.3", 3, true},
      {"9007199254740992", 16, true},  // 2^53
      {"9007199254740993", 16, false},
      {"1234567.123456789", 17, true},
      {"-1234.56789012345", 17, true},  // a sign and sixteen bytes
      {"123456789012345", 15, true},
      {"1234567890123456", 16, true},
      {"0.000000000000000001", 20, true},   // 19 digits
      {"12345678901234567890", 20, false},  // 20 digits
      {".", 1, false},
      {"-", 1, false},
      {"", 0, false},
      {" 1", 0, false},
      {"x1", 0, false},
  };
  for (const auto& c : cases) {
    double value = 42;
    const char* const begin = c.text.data();
    const TShortNumber r = ReadShortNumber(begin, begin + c.text.size(), value);
    EXPECT_EQ(static_cast<std::size_t>(r.End - begin), c.read) << c.text;
    EXPECT_EQ(r.Ok, c.ok) << c.text;
    // Digits after the end may be read ahead, never taken.
    const std::string buffer = std::string(c.text) + "123456789012345678";
    double ahead = 42;
    const TShortNumber a = ReadShortNumber(buffer.data(), buffer.data() + c.text.size(),
                                           buffer.data() + buffer.size(), ahead);
    EXPECT_EQ(static_cast<std::size_t>(a.End - buffer.data()), c.read) << c.text;
    EXPECT_EQ(a.Ok, c.ok) << c.text;
    if (a.Ok) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ahead), std::bit_cast<std::uint64_t>(value));
    }
    if (!r.Ok) continue;
    const double expected = TextToFloat(c.text.substr(0, c.read));
    EXPECT_EQ(value, expected) << c.text;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << c.text;
  }
}

// What the short-number stage gives by its definition, for the bytes up to `end`: the
// run of a sign, digits and one point, and whether its 1 to 19 digits as one integer
// are at most 2^53.
std::pair<std::size_t, bool> ShortNumberReference(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  std::uint64_t mantissa = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      if (++digits <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(t[i] - '0');
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return {i, digits >= 1 && digits <= 19 && mantissa <= (std::uint64_t{1} << 53)};
}

// Numbers of every length around the sixteen bytes read at once, cut by `end` anywhere,
// followed by what may or may not go on with them (digits, points, signs, blanks):
// the stage must stop where the definition stops, whatever lies beyond `end`.
TEST(ReadShortNumber, AgreesWithItsDefinitionAroundTheReadAhead) {
  std::mt19937 rng(11);
  static constexpr std::string_view kTail = "0123456789..+- \t\r\nex";
  int taken = 0;
  for (int i = 0; i < 400000; ++i) {
    std::string s;
    if (rng() % 3 == 0) s.push_back(rng() % 2 ? '-' : '+');
    const auto whole = static_cast<int>(rng() % 19);
    for (int d = 0; d < whole; ++d) s.push_back(static_cast<char>('0' + rng() % 10));
    if (rng() % 4 != 0) {
      s.push_back('.');
      const auto fraction = static_cast<int>(rng() % 19);
      for (int d = 0; d < fraction; ++d) s.push_back(static_cast<char>('0' + rng() % 10));
    }
    const std::size_t number = s.size();
    const auto tail = static_cast<int>(rng() % 24);
    for (int k = 0; k < tail; ++k) s.push_back(kTail[rng() % kTail.size()]);
    const std::size_t end = rng() % 4 == 0 ? rng() % (s.size() + 1) : rng() % 2 ? number : s.size();
    SCOPED_TRACE(testing::Message() << '"' << s << "\" end " << end);

    double value = 42;
    const TShortNumber r = ReadShortNumber(s.data(), s.data() + end, s.data() + s.size(), value);
    const auto [read, ok] = ShortNumberReference(std::string_view(s).substr(0, end));
    ASSERT_EQ(static_cast<std::size_t>(r.End - s.data()), read);
    ASSERT_EQ(r.Ok, ok);
    // More bytes in reach after the text, as in a file's chunk: the number is read from
    // more bytes at once where the text is long enough, and must read the same.
    std::string more = s;
    for (int k = 0; k < 32; ++k) more.push_back(kTail[rng() % kTail.size()]);
    double moreValue = 42;
    const TShortNumber m =
        ReadShortNumber(more.data(), more.data() + end, more.data() + more.size(), moreValue);
    ASSERT_EQ(m.End - more.data(), r.End - s.data());
    ASSERT_EQ(m.Ok, ok);
    if (!ok) continue;
    ++taken;
    const double expected = TextToFloat(std::string_view(s).substr(0, read));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(moreValue), std::bit_cast<std::uint64_t>(expected));
  }
  EXPECT_GT(taken, 200000);
}

// TextToFloat of a text without an exponent, by the grammar written out plainly and
// from_chars on the digits.
double PlainTextReference(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return 0;
  std::string whole, fraction;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      (point ? fraction : whole) += t[i];
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  if (whole.empty() && fraction.empty()) return 0;
  const std::string digits =
      (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
  double v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return negative ? -v : v;
}

// Whole texts of every length around the sixteen bytes that TextToFloat reads at once,
// some with one byte that spoils them (a blank, a comma, a second point or sign, a
// letter, a zero byte, a tab) anywhere: each reads as the grammar says, to the bit.
TEST(TextToFloat, WholeTextsAroundSixteenBytes) {
  std::mt19937 rng(12);
  static constexpr std::string_view kSpoilers{" ,.+-x\0\t", 8};
  for (int i = 0; i < 300000; ++i) {
    std::string s;
    if (rng() % 2 == 0) s.push_back(rng() % 2 ? '-' : '+');
    const auto whole = static_cast<int>(rng() % 18);
    for (int d = 0; d < whole; ++d) s.push_back(static_cast<char>('0' + rng() % 10));
    if (rng() % 3 != 0) {
      s.push_back('.');
      const auto fraction = static_cast<int>(rng() % 18);
      for (int d = 0; d < fraction; ++d) s.push_back(static_cast<char>('0' + rng() % 10));
    }
    if (!s.empty() && rng() % 3 == 0) s[rng() % s.size()] = kSpoilers[rng() % kSpoilers.size()];
    SCOPED_TRACE(testing::Message() << '"' << s << '"');
    // A text in storage of its own and no longer, so that a read past its end shows.
    const std::unique_ptr<char[]> own = std::make_unique<char[]>(s.size());
    std::memcpy(own.get(), s.data(), s.size());
    const double got = TextToFloat(std::string_view(own.get(), s.size()));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got),
              std::bit_cast<std::uint64_t>(PlainTextReference(s)));
  }
}

// --- FloatText -------------------------------------------------------------------

struct TTextCase {
  const char* name;
  double value;
  const char* expected;
};

const TTextCase kTextCases[] = {
    {"zero", 0.0, "0"},
    {"negative_zero", -0.0, "0"},
    {"hundred", 100, "100"},
    {"one_and_half", 1.5, "1.5"},
    {"negative_quarters", -2.25, "-2.25"},
    {"point_one_plus_point_two", 0.1 + 0.2, "0.3"},
    {"one_third", 1.0 / 3, "0.333333333333333"},
    {"two_thirds", 2.0 / 3, "0.666666666666667"},
    {"pi", 3.14159265358979323846, "3.14159265358979"},
    {"ten_to_minus_4", 0.0001, "0.0001"},
    {"small_fixed", 0.00012345, "0.00012345"},
    {"five_e_minus_5", 0.00005, "5E-5"},
    {"ten_to_minus_5", 0.00001, "1E-5"},
    {"ten_to_minus_6", 0.000001, "1E-6"},
    {"negative_ten_to_minus_7", -0.0000001, "-1E-7"},
    {"one_and_half_e_minus_7", 0.00000015, "1.5E-7"},
    {"ten_to_14", 1e14, "100000000000000"},
    {"just_below_ten_to_15", 999999999999999.625, "1E15"},
    {"ten_to_15", 1e15, "1E15"},
    {"ten_to_20", 1e20, "1E20"},
    {"eighteen_digits", 123456789012345678.0, "1.23456789012346E17"},
    {"sixteenth_digit_5", 100000000000000.5, "100000000000001"},
    {"sixteenth_digit_5_fraction", 63706724187406.25, "63706724187406.3"},
    {"below_half_but_18_digits_round_up", 355.5097615372365, "355.509761537237"},
    {"largest", std::numeric_limits<double>::max(), "1.79769313486232E308"},
    {"smallest_subnormal", std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    {"smallest_normal", std::numeric_limits<double>::min(), "2.2250738585072E-308"},
    {"just_below_ten", 9.9999999999999982, "10"},
    {"infinity", std::numeric_limits<double>::infinity(), "INF"},
    {"negative_infinity", -std::numeric_limits<double>::infinity(), "-INF"},
    {"nan", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"negative_large", -1.5e300, "-1.5E300"},
    {"integer_with_zeros", 1200, "1200"},
    {"largest_fixed_integer", 999999999999999.0, "999999999999999"},
    {"point_five", 0.5, "0.5"},
    {"cad_coordinate", 103.75, "103.75"},
};

class FloatTextTable : public testing::TestWithParam<TTextCase> {};

TEST_P(FloatTextTable, Writes) {
  EXPECT_EQ(FloatText(GetParam().value), GetParam().expected);
  std::string appended = "x";
  AppendFloatText(appended, GetParam().value);
  EXPECT_EQ(appended, Cat("x", GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, FloatTextTable, testing::ValuesIn(kTextCases), RowName<TTextCase>);

// --- IntText, HexText ------------------------------------------------------------

TEST(IntText, Rows) {
  const struct {
    std::int32_t value;
    const char* text;
  } rows[] = {{0, "0"},
              {7, "7"},
              {-7, "-7"},
              {2147483647, "2147483647"},
              {-2147483647 - 1, "-2147483648"},
              {1000, "1000"}};
  for (const auto& row : rows) {
    EXPECT_EQ(IntText(row.value), row.text) << row.value;
    std::string s = "a";
    AppendIntText(s, row.value);
    EXPECT_EQ(s, Cat("a", row.text));
  }
}

TEST(HexText, Rows) {
  const struct {
    std::int32_t value;
    const char* text;
  } rows[] = {{0, "0"},
              {9, "9"},
              {10, "A"},
              {15, "F"},
              {16, "10"},
              {255, "FF"},
              {-1, "FFFFFFFF"},
              {-2147483647 - 1, "80000000"},
              {2147483647, "7FFFFFFF"},
              {0xABCDE, "ABCDE"}};
  for (const auto& row : rows) {
    EXPECT_EQ(HexText(row.value), row.text) << row.value;
    std::string s = "a";
    AppendHexText(s, row.value);
    EXPECT_EQ(s, Cat("a", row.text));
    EXPECT_EQ(TextToInt(Cat("$", HexText(row.value))), row.value);
  }
}

// --- FloatText against an exact decimal expansion -------------------------------

// The exact decimal digits of a positive finite double and its decimal exponent
// (value = 0.digits x 10^exponent), by big-integer arithmetic in base 10^9.
struct TExact {
  std::string digits;
  int exponent;
};

TExact ExactDecimal(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((1ull << 52) - 1);
  int e = biased - 1075;
  if (biased == 0) {
    e = -1074;
  } else {
    m |= 1ull << 52;
  }
  std::vector<std::uint32_t> limbs;  // least significant first, base 10^9
  limbs.push_back(static_cast<std::uint32_t>(m % 1000000000u));
  limbs.push_back(static_cast<std::uint32_t>(m / 1000000000u % 1000000000u));
  limbs.push_back(static_cast<std::uint32_t>(m / 1000000000000000000u));
  auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t % 1000000000u);
      carry = t / 1000000000u;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
      carry /= 1000000000u;
    }
  };
  int pointShift = 0;  // value = integer x 10^-pointShift
  if (e >= 0) {
    for (int i = e; i > 0; i -= 29) multiply(1u << (i >= 29 ? 29 : i));
  } else {
    // m * 2^e = m * 5^-e / 10^-e
    for (int i = -e; i > 0; i -= 13) {
      std::uint32_t p = 1;
      for (int j = 0; j < (i >= 13 ? 13 : i); ++j) p *= 5;
      multiply(p);
    }
    pointShift = -e;
  }
  std::string s;
  char chunk[16];
  for (std::size_t i = limbs.size(); i-- > 0;) {
    std::snprintf(chunk, sizeof chunk, "%09u", static_cast<unsigned>(limbs[i]));
    s += chunk;
  }
  const auto first = s.find_first_not_of('0');
  s.erase(0, first);
  const int exponent = static_cast<int>(s.size()) - pointShift;
  s.erase(s.find_last_not_of('0') + 1);
  return {s, exponent};
}

// Adds one to the decimal digit string; returns true when a digit was added in front.
bool Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// The documented text of a finite non-zero double, built from its rules alone,
// without any of FloatText's code.
std::string ReferenceText(double value) {
  TExact exact = ExactDecimal(std::fabs(value));
  std::string d = exact.digits;
  int E = exact.exponent;
  // Step 1: 18 significant digits, ties to even.
  if (d.size() > 18) {
    const std::string rest = d.substr(18);
    d.resize(18);
    const bool above =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above;
    if ((above || (tie && (d[17] - '0') % 2 == 1)) && Increment(d)) {
      ++E;
      d.resize(18);
    }
  }
  d.resize(18, '0');
  // Step 2: 15 digits, a 16th digit of 5 or more rounds up.
  const char sixteenth = d[15];
  d.resize(15);
  if (sixteenth >= '5' && Increment(d)) {
    ++E;
    d.resize(15);
  }
  d.erase(d.find_last_not_of('0') + 1);
  const int n = static_cast<int>(d.size());
  std::string text = value < 0 ? "-" : "";
  if (E >= -3 && E <= 15) {
    if (E > 0) {
      if (n <= E) {
        text += d + std::string(static_cast<std::size_t>(E - n), '0');
      } else {
        text.append(d, 0, static_cast<std::size_t>(E));
        text += '.';
        text.append(d, static_cast<std::size_t>(E));
      }
    } else {
      text += "0.";
      text.append(static_cast<std::size_t>(-E), '0');
      text += d;
    }
  } else {
    text += d.substr(0, 1);
    if (n > 1) {
      text += '.';
      text.append(d, 1);
    }
    text += 'E';
    text += std::to_string(E - 1);
  }
  return text;
}

TEST(FloatTextExact, ReferenceAgreesWithTheTable) {
  for (const auto& row : kTextCases) {
    if (std::isfinite(row.value) && row.value != 0) {
      EXPECT_EQ(ReferenceText(row.value), row.expected) << row.name;
    }
  }
}

double FromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Doubles of every kind that the rounding can trip on.
std::vector<double> MakeHardDoubles() {
  std::mt19937_64 rng(20240601);
  std::vector<double> values;
  // Random bit patterns: every magnitude, subnormals included.
  for (int i = 0; i < 30000; ++i) {
    const double x = FromBits(rng() & 0x7FFFFFFFFFFFFFFFull);
    if (std::isfinite(x) && x != 0) values.push_back(x);
  }
  for (int i = 0; i < 5000; ++i) values.push_back(FromBits(rng() % (1ull << 52) + 1));  // subnormal
  // CAD range, where the fast paths work: random mantissas at exponents 1e-10..1e17.
  for (int i = 0; i < 120000; ++i) {
    const int biased = 1023 - 34 + static_cast<int>(rng() % 92);
    values.push_back(FromBits((std::uint64_t(biased) << 52) | (rng() & ((1ull << 52) - 1))));
  }
  // Powers of ten and their neighbours.
  for (int k = -323; k <= 308; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    double x = 0;
    std::from_chars(text, text + std::strlen(text), x);
    double lo = x, hi = x;
    for (int j = 0; j < 4; ++j) {
      if (lo != 0) values.push_back(lo);
      if (std::isfinite(hi)) values.push_back(hi);
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, kInfinity);
    }
  }
  // Half-way at the 16th digit: the doubles nearest d1..d15 5 x 10^p and neighbours.
  for (int i = 0; i < 20000; ++i) {
    char text[48];
    const int p = static_cast<int>(rng() % 600) - 320;
    std::snprintf(text, sizeof text, "%015llu5e%d",
                  static_cast<unsigned long long>(rng() % 900000000000000ull + 100000000000000ull),
                  p);
    double x = 0;
    const auto r = std::from_chars(text, text + std::strlen(text), x);
    if (r.ec != std::errc() || x == 0 || !std::isfinite(x)) continue;
    values.push_back(x);
    values.push_back(std::nextafter(x, 0.0));
    values.push_back(std::nextafter(x, kInfinity));
  }
  // Exact ties at the 18th digit: m * 2^-j whose expansion has 19 digits ending in 5.
  for (int j = 1; j <= 60; ++j) {
    long double pow5 = 1;
    for (int t = 0; t < j; ++t) pow5 *= 5;
    for (int i = 0; i < 40; ++i) {
      // m odd with m * 5^j in [10^18, 10^19) and m < 2^53.
      const long double lo = 1e18L / pow5, hi = 1e19L / pow5;
      if (lo >= 9007199254740992.0L) break;
      const long double span = (hi < 9007199254740992.0L ? hi : 9007199254740992.0L) - lo;
      auto m =
          static_cast<std::uint64_t>(lo + span * static_cast<long double>(rng() % 1000000) / 1e6L) |
          1u;
      values.push_back(std::ldexp(static_cast<double>(m), -j));
    }
  }
  // Short decimals and integers, the CAD coordinates.
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<double>(rng() % 2000000) / 100.0);
    values.push_back(static_cast<double>(rng() % 100000) / 8.0);
    values.push_back(static_cast<double>(rng() % 1000000000000000ull));
  }
  return values;
}

const std::vector<double>& HardDoubles() {
  static const std::vector<double> values = MakeHardDoubles();
  return values;
}

TEST(FloatTextExact, ManyDoublesAgainstExactExpansion) {
  const auto values = HardDoubles();
  int failures = 0;
  for (double x : values) {
    const std::string expected = ReferenceText(x);
    if (FloatText(x) != expected || FloatText(-x) != Cat("-", expected)) {
      char bits[32];
      std::snprintf(bits, sizeof bits, "%.17g", x);
      ADD_FAILURE() << bits << ": " << FloatText(x) << " != " << expected;
      if (++failures > 20) break;
    }
  }
  RecordProperty("values", static_cast<int>(values.size()));
}

// The fast path must give exactly what the general path gives, or decline. It may
// decline only within 2^-44 of a unit of the 18th digit of a rounding edge, which no
// double of the hard set comes near.
TEST(FloatTextExact, FastPathMatchesTheGeneralPath) {
  int taken = 0, declined = 0, failures = 0;
  for (double x : HardDoubles()) {
    const detail::TDecimal general = detail::RoundGeneral(x);
    detail::TDecimal fast;
    if (!detail::RoundFast(x, fast)) {
      ++declined;
      continue;
    }
    ++taken;
    if (fast.significand != general.significand || fast.exponent != general.exponent ||
        fast.count != general.count) {
      char a[40], b[40];
      *detail::FormatDecimal(a, fast) = 0;
      *detail::FormatDecimal(b, general) = 0;
      ADD_FAILURE() << x << ": " << a << " != " << b;
      if (++failures > 20) return;
    }
  }
  EXPECT_EQ(declined, 0);
  EXPECT_GT(taken, 200000);
}

TEST(FloatText, ReadsBackWithin15Digits) {
  for (double x : HardDoubles()) {
    const std::string text = FloatText(x);
    const double back = TextToFloat(text);
    // Half a unit of the 15th digit is at most 5e-15 of the value; the 18-digit step
    // and the read-back rounding add a little, a subnormal's coarse grid a little more.
    EXPECT_LE(std::fabs(back - x), 5.2e-15 * x + 5e-324) << text;
    if (HasFailure()) return;
  }
}

// --- TextToFloat correctly rounded -----------------------------------------------

TEST(TextToFloatExact, AgreesWithFromChars) {
  std::mt19937_64 rng(7);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    char text[64];
    const int digits = 1 + static_cast<int>(rng() % 22);
    int n = 0;
    for (int d = 0; d < digits; ++d) text[n++] = static_cast<char>('0' + rng() % 10);
    if (rng() % 2) {
      const int point = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
      std::memmove(text + point + 1, text + point, static_cast<std::size_t>(n - point));
      text[point] = '.';
      ++n;
    }
    if (rng() % 2) n += std::snprintf(text + n, 16, "e%d", static_cast<int>(rng() % 700) - 350);
    double expected = 0;
    const auto r = std::from_chars(text, text + n, expected);
    const double got = TextToFloat(std::string_view(text, static_cast<std::size_t>(n)));
    if (r.ec == std::errc::result_out_of_range) {
      EXPECT_EQ(got, 0) << text;
      continue;
    }
    ASSERT_EQ(r.ec, std::errc()) << std::string(text, static_cast<std::size_t>(n));
    ASSERT_EQ(got, expected) << std::string(text, static_cast<std::size_t>(n));
    const std::string signedText = Cat("-", std::string_view(text, static_cast<std::size_t>(n)));
    ASSERT_EQ(TextToFloat(signedText), -expected) << signedText;
    ASSERT_EQ(TextToFloat(Cat("+", std::string_view(text, static_cast<std::size_t>(n)))), expected);
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

// Exact arithmetic on non-negative integers, 32 bits a limb, least significant first:
// enough to hold a decimal value against the halfway points between doubles.
struct TBig {
  std::vector<std::uint32_t> limbs;

  explicit TBig(std::uint64_t v) {
    for (; v != 0; v >>= 32) limbs.push_back(static_cast<std::uint32_t>(v));
  }
  TBig& Times(std::uint32_t k) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * k + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }
  TBig& Times10(int n) {
    for (int i = 0; i < n; ++i) Times(10);
    return *this;
  }
  TBig& Shift(int bits) {
    for (int i = 0; i < bits; ++i) Times(2);
    return *this;
  }
  friend int Compare(TBig a, TBig b) {
    while (!a.limbs.empty() && a.limbs.back() == 0) a.limbs.pop_back();
    while (!b.limbs.empty() && b.limbs.back() == 0) b.limbs.pop_back();
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    }
    return 0;
  }
};

// The sign of digits * 10^scale - (2 * m + 1) * 2^(e - 1), the halfway point above the
// positive double m * 2^e.
int CompareWithHalfway(std::uint64_t digits, int scale, std::uint64_t m, int e) {
  TBig x(digits), h(2 * m + 1);
  x.Times10(scale > 0 ? scale : 0);
  h.Times10(scale < 0 ? -scale : 0);
  if (e - 1 >= 0) {
    h.Shift(e - 1);
  } else {
    x.Shift(1 - e);
  }
  return Compare(x, h);
}

// The double nearest digits * 10^scale (ties to even), by exact comparison with the
// halfway points around a first guess, so that the reference does not rest on a
// library's conversion (the i686 C++ library's from_chars gives 8.32496941532e29 one
// unit too low).
double NearestDouble(std::uint64_t digits, int scale, double guess) {
  if (digits == 0) return 0;
  double d = guess;
  for (;;) {
    int e2 = 0;
    const double below = std::nextafter(d, 0.0);
    const auto m = static_cast<std::uint64_t>(std::ldexp(std::frexp(below, &e2), 53));
    const int low = CompareWithHalfway(digits, scale, m, e2 - 53);  // against (below, d)
    const auto dm = static_cast<std::uint64_t>(std::ldexp(std::frexp(d, &e2), 53));
    const int high = CompareWithHalfway(digits, scale, dm, e2 - 53);  // against (d, above)
    if (low < 0 || (low == 0 && m % 2 == 0)) {
      d = below;
    } else if (high > 0 || (high == 0 && dm % 2 == 1)) {
      d = std::nextafter(d, std::numeric_limits<double>::infinity());
    } else {
      return d;
    }
  }
}

// Numbers with an exponent where the one-operation reading has its edges: digits as
// an integer at and just above 2^53, 19 and 20 digits, total powers of ten at -22 and
// -23, at 22 and 23, and up to where m * 10^(s-22) leaves 2^53; "E" and "e", exponent
// signs, leading zeros and exponents of one to five digits, zeros of either sign. The
// value expected is the nearest double, found exactly.
TEST(TextToFloatExact, ExponentsAreTheNearestDouble) {
  static const char* const kMantissas[] = {"9007199254740992",
                                           "9007199254740993",
                                           "900719925474099.2",
                                           "90071992547409.93",
                                           "1234567890123456789",
                                           "12345678901234567890",
                                           "1.2345",
                                           "9.8765",
                                           "5",
                                           "0",
                                           "0.000",
                                           "1.",
                                           ".5",
                                           "99999",
                                           "4503599627370497",
                                           "0000000000000000001",
                                           "1000000000000000000"};
  std::mt19937_64 rng(53);
  int checked = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string m = kMantissas[rng() % (sizeof kMantissas / sizeof kMantissas[0])];
    if (rng() % 3 == 0) {  // random digits, the point anywhere
      m.clear();
      for (int d = 0, n = 1 + static_cast<int>(rng() % 20); d < n; ++d)
        m.push_back(static_cast<char>('0' + rng() % 10));
      if (rng() % 2) m.insert(static_cast<std::size_t>(rng() % (m.size() + 1)), 1, '.');
    }
    const int exponent = static_cast<int>(rng() % 91) - 45;
    std::string e = rng() % 2 ? "E" : "e";
    if (exponent < 0) {
      e += '-';
    } else if (rng() % 2) {
      e += '+';
    }
    e.append(rng() % 4 == 0 ? static_cast<std::size_t>(1 + rng() % 3) : 0, '0');
    e += std::to_string(exponent < 0 ? -exponent : exponent);
    const std::string text = m + e;
    double guess = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), guess);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    std::uint64_t digits = 0;
    int fraction = 0;
    bool point = false;
    for (const char c : m) {
      if (c == '.') {
        point = true;
      } else {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');  // 20 digits: see below
        fraction += point;
      }
    }
    // Twenty digits do not fit: the reference then keeps from_chars, which the native
    // builds hold exact, and the reading under test leaves them to the full pass.
    const bool fits = std::count_if(m.begin(), m.end(), [](char c) { return c != '.'; }) <= 19;
    const double expected = fits ? NearestDouble(digits, exponent - fraction, guess) : guess;
    for (const char* sign : {"", "-", "+"}) {
      const std::string signedText = sign + text;
      const double want = *sign == '-' ? -expected : expected;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(TextToFloat(signedText)),
                std::bit_cast<std::uint64_t>(want))
          << signedText;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 300000);
  // Not numbers, whatever the exponent: the grammar still holds.
  for (const char* text : {"1e", "1e+", "E5", ".e5", "1e5.", "1e5 ", " 1e5x", "1e--5", "1E+-5"})
    EXPECT_EQ(TextToFloat(text), 0) << text;
  EXPECT_EQ(TextToFloat(" 1e5"), 1e5);
}

// --- Locale ----------------------------------------------------------------------

TEST(NumberText, IgnoresACommaLocale) {
  const char* candidates[] = {
      "de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",  "de_DE",
      "fr_FR",       "nl_NL.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8", "German_Germany.1252"};
  const std::string savedAll = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    std::setlocale(LC_ALL, savedAll.c_str());
    GTEST_SKIP() << "no comma-decimal locale installed";
  }
  std::setlocale(LC_NUMERIC, chosen);
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale really is active";
  EXPECT_EQ(FloatText(1.5), "1.5");
  EXPECT_EQ(FloatText(-2.25), "-2.25");
  EXPECT_EQ(FloatText(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FloatText(1e20), "1E20");
  EXPECT_EQ(FloatText(63706724187406.25), "63706724187406.3");
  EXPECT_EQ(FloatText(0.1234567890123456789e-200), "1.23456789012346E-201");
  EXPECT_EQ(TextToFloat("1.5"), 1.5);
  EXPECT_EQ(TextToFloat("1,5"), 0);
  EXPECT_EQ(TextToFloat("-2.5E2"), -250);
  EXPECT_EQ(TextToFloat("0.1000000000000000000000001"), 0.1);
  EXPECT_EQ(IntText(-1234567), "-1234567");
  EXPECT_EQ(TextToInt("1234567"), 1234567);
  std::setlocale(LC_ALL, savedAll.c_str());
}

// --- Geometry --------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;

TEST(VectorAngle, Rows) {
  const struct {
    const char* name;
    double dx, dy, expected;
  } rows[] = {
      {"east", 1, 0, 0},
      {"north", 0, 1, kPi / 2},
      {"west", -1, 0, kPi},
      {"south", 0, -1, 3 * kPi / 2},
      {"tiny_by_guard", 1e-11, -1e-11, 0},
      {"guard_is_strict", 1e-10, 0, 0},
      {"hair_below_east", 1, -1e-17, 2 * kPi},
      {"north_east", 1, 1, kPi / 4},
      {"south_west", -1, -1, 5 * kPi / 4},
  };
  for (const auto& row : rows) {
    const double a = VectorAngle(row.dx, row.dy);
    EXPECT_EQ(a, row.expected) << row.name;
    EXPECT_GE(a, 0) << row.name;
  }
  // The largest result is the double nearest 2*pi, and it is below 2*pi.
  EXPECT_EQ(VectorAngle(1, -1e-17), 6.283185307179586);
  EXPECT_LT(VectorAngle(1, -1e-300), 2 * kPi + 1e-15);
  // (1e-10, -1e-12): past the guard, atan2's negative angle gets 2*pi added.
  EXPECT_EQ(VectorAngle(1e-10, -1e-12), std::atan2(-1e-12, 1e-10) + 2 * kPi);
  // Half-way guard: only one coordinate small is not enough.
  EXPECT_EQ(VectorAngle(1e-11, 1), std::atan2(1, 1e-11));
}

TEST(PointDistance, Rows) {
  EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(PointDistance(3, 4, 0, 0), 5);
  EXPECT_EQ(PointDistance(1, 1, 1, 1), 0);
  EXPECT_EQ(PointDistance(-1, -1, 2, 3), 5);
  EXPECT_EQ(PointDistance(0, 0, 0, -2.5), 2.5);
  const double a = PointDistance(1.25, -7.5, 103.75, 12.125);
  EXPECT_EQ(a, PointDistance(103.75, 12.125, 1.25, -7.5));
}

}  // namespace
