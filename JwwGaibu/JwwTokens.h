// Internal to the module: one tokenized line, shared by the command chain and the
// element stage. The views point into the line or into a scratch buffer owned by the
// caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

// First byte of a double-byte character. Wider than code page 932's own lead ranges
// (0x81-0x9F, 0xE0-0xFC): 0x80 and 0xFD pair with the next byte as well.
constexpr bool IsJwwLeadByte(unsigned char c) noexcept {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD);
}

// A byte that the tokenizer copies as it is while blanks still separate: what a token
// of TokenizePlainJwwLine is made of.
constexpr bool IsJwwPlainSplitByte(unsigned char c) noexcept {
  return !IsJwwLeadByte(c) && c > 0x20 && c <= 0xFD && c != '"' && c != '=';
}

// A byte of the short number form that ScanJwwNumberLine reads: a digit, a sign or the
// decimal point. Every such byte is one of the plain split's.
constexpr bool IsJwwNumberByte(unsigned char c) noexcept {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The bytes that stand first or second in a table's keywords, each with a class of its
// own from 1 on; every other byte is class 0. A table indexed by the classes of token
// 0's first two bytes leads a line straight to the rows that can take it.
struct TJwwKeyClasses {
  std::uint8_t First[256] = {};
  std::uint8_t Second[256] = {};
  std::uint8_t FirstCount = 1, SecondCount = 1;  // classes in use, 0 included

  constexpr void Add(std::string_view keyword) {
    const auto b0 = static_cast<unsigned char>(keyword[0]);
    if (First[b0] == 0) First[b0] = FirstCount++;
    if (keyword.size() < 2) return;
    const auto b1 = static_cast<unsigned char>(keyword[1]);
    if (Second[b1] == 0) Second[b1] = SecondCount++;
  }
};

// A byte that separates tokens before any quote or equals sign.
constexpr bool IsJwwBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// A byte that a line of four numbers can begin with: a number's, or a blank before it.
// Any other first byte tells a command's or an element's line without a number read.
constexpr bool MayBeginJwwNumberLine(unsigned char c) noexcept {
  return IsJwwNumberByte(c) || IsJwwBlank(static_cast<char>(c));
}

// Slots of a line; from a further slot on the line is ignored.
constexpr std::int32_t kJwwMaxTokens = 32;

struct TJwwTokens {
  std::array<std::string_view, kJwwMaxTokens> Tok;  // slots from Count on are empty
  // Slots begun: the number of tokens, plus one when the line ends in separators.
  // An empty line, or one of separators only, gives 1 with Tok[0] empty. At most
  // kJwwMaxTokens.
  std::int32_t Count = 0;
  // Bit i set: Num[i] is TextToFloat of Tok[i], read while the line was split.
  std::uint32_t NumRead = 0;
  double Num[kJwwMaxTokens];
};

// Ends a split of `count` slots with the numbers `numRead`. Slots past the count must
// read empty; only those the previous line used can be set.
inline void EndJwwSplit(TJwwTokens& out, std::int32_t count, std::uint32_t numRead) noexcept {
  const std::int32_t previous = out.Count < kJwwMaxTokens ? out.Count : kJwwMaxTokens;
  out.Count = count;
  out.NumRead = numRead;
  for (std::int32_t i = count; i < previous; ++i) out.Tok[static_cast<std::size_t>(i)] = {};
}

// Token i as a number: the value read with the split, else TextToFloat of the token.
inline double JwwReal(const TJwwTokens& t, std::size_t i) noexcept {
  return (t.NumRead >> i & 1u) != 0 ? t.Num[i] : MyFunc::TextToFloat(t.Tok[i]);
}
// Token i as an integer.
inline std::int32_t JwwInt(const TJwwTokens& t, std::size_t i) noexcept {
  return MyFunc::TextToInt(t.Tok[i]);
}

// Splits `line` into tokens stored in `scratch`; `out.Tok` views into `scratch` and
// stays valid until `scratch` is next changed. `scratch` only ever grows, so a file
// read through one buffer allocates nothing per line. From the slot after the last
// one on, the line is ignored and Count is kJwwMaxTokens.
void TokenizeJwwLine(std::string_view line, std::string& scratch, TJwwTokens& out);

// The same split for a line of plain single bytes and blanks only (no double-byte
// character, quote, equals sign, control byte, 0xFE or 0xFF), optionally ended by a
// free text: a double quote that begins a token after token 0, then bytes that the
// text keeps as they are (double-byte characters, no tab, no control byte, not even as
// the second byte of a pair). Its tokens are then runs of the line, so `out.Tok` views
// into `line` itself and nothing is copied; each token that is a short number (as
// ScanJwwNumberLine reads them) is read on the way, into `out.Num`. Returns false,
// with `out` not yet valid, for any other line and for a line that begins one slot too
// many; TokenizeJwwLine then gives its tokens. Bytes after the line up to `readable`
// may be read, never taken.
bool TokenizePlainJwwLine(std::string_view line, const char* readable, TJwwTokens& out) noexcept;
bool TokenizePlainJwwLine(std::string_view line, TJwwTokens& out) noexcept;
// The same split for the line of a file that begins at p, where the line's end is not
// yet known: the split stops at it. The line's terminator (the CR of CR LF, or LF) when
// the bytes from p up to it are a line that TokenizePlainJwwLine takes, with its
// tokens; null for any other line, and when no terminator follows before `end`. Bytes
// up to `end` may be read.
const char* TokenizePlainJwwLineTo(const char* p, const char* end, TJwwTokens& out) noexcept;

// The split and the number reading at once, for the line that makes most of a file: four
// tokens, each a short number (an optional sign, digits with at most one decimal point,
// at most 19 digits, no exponent) whose digits without the point do not exceed 2^53.
// True, with the four values, only when the line's tokens are exactly those four (token
// count 4: no blank after the last) and each value is what TextToFloat gives for its
// token. False for any other line, which the full split then reads.
bool ScanJwwNumberLine(std::string_view line, double (&xy)[4]) noexcept;
// The same, where the bytes after the line up to `readable` may be read (never taken):
// a line inside a larger buffer has its numbers read sixteen bytes at once.
bool ScanJwwNumberLine(std::string_view line, const char* readable, double (&xy)[4]) noexcept;
// The same for a line of a file that begins at p, where the line's end is not yet known:
// the number scan stops at it. The line's terminator (the CR of CR LF, or LF) when the
// bytes from p up to it are a line that ScanJwwNumberLine takes, with its four values;
// null for any other line, and when no terminator follows the fourth number before
// `end`. Bytes up to `end` may be read.
const char* ScanJwwNumberLineTo(const char* p, const char* end, double (&xy)[4]) noexcept;

// The element stage: offered every line that no command took. Appends at most one
// element (or replaces HeldLine); a line that fits no form changes nothing.
void ParseJwwElement(const TJwwTokens& t);

// The element stage for a line of four numbers that no command can take, already read:
// the bare line segment, as ParseJwwElement makes it from that line's tokens.
void ParseJwwBareLine(const double (&xy)[4]);

}  // namespace JwwGaibu
