// Number text and plane geometry: the one definition of how numbers are read from
// and written to text anywhere in the program. Nothing here consults the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace MyFunc {

inline constexpr double kPi = 3.14159265358979323846;

// Lenient readers: text outside the grammar, or beyond the type's range, reads as 0.
std::int32_t TextToInt(std::string_view text) noexcept;
double TextToFloat(std::string_view text) noexcept;

// The value of a hexadecimal digit (0-9, A-F, a-f), or -1 for any other byte.
constexpr int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string IntText(std::int32_t value);
std::string HexText(std::int32_t value);  // two's-complement pattern, upper case
std::string FloatText(double value);      // at most 15 significant digits, "." always

// The most bytes WriteFloatText may write from out. Its text is at most 22 bytes
// ("-" + 15 digits + "E-324"); the digits are moved in fixed-size copies.
inline constexpr std::size_t kFloatTextRoom = 40;
// FloatText(value) written at out, which has kFloatTextRoom bytes of room; returns the
// end of the text.
char* WriteFloatText(char* out, double value) noexcept;

// Appending forms for hot paths; they write exactly what the functions above return.
void AppendIntText(std::string& out, std::int32_t value);
void AppendHexText(std::string& out, std::int32_t value);
void AppendFloatText(std::string& out, double value);

double PointDistance(double x1, double y1, double x2, double y2) noexcept;
double VectorAngle(double dx, double dy) noexcept;  // radians in [0, 2*pi)

// Correctly rounded, and the same bits on every build: the double nearest the exact
// value. NaN for an infinite or NaN argument; ArcTan2 keeps C's zero and infinity
// cases (atan2(+-0, -0) = +-pi, atan2(+-inf, +inf) = +-pi/4, ...).
double Sin(double x) noexcept;
double Cos(double x) noexcept;
void SinCos(double x, double& s, double& c) noexcept;  // Sin(x) and Cos(x), at once
double ArcTan2(double y, double x) noexcept;

}  // namespace MyFunc
