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

// Where a line ends: at `End` for a line alone; in a file, where only the end of what
// has been read is known, at its terminator (LF, or the CR of CR LF) before `End`. The
// fast readings take the line from p to that end; bytes up to `readable` may be read.
template <bool kInFile>
struct TJwwLineEnd {
  const char* End;
  constexpr bool At(const char* q) const noexcept {
    if constexpr (kInFile) {
      return q != End && (*q == '\n' || (*q == '\r' && End - q >= 2 && q[1] == '\n'));
    } else {
      return q == End;
    }
  }
};

// Splits `line` into out.Tok, views into `scratch`, which only grows (one buffer reads a
// file without an allocation per line); valid until `scratch` changes. From a 33rd slot
// on the line is ignored and Count is kJwwMaxTokens.
void TokenizeJwwLine(std::string_view line, std::string& scratch, TJwwTokens& out);

// TokenizeJwwLine's tokens as views of a line of plain bytes and blanks, perhaps ending
// in a free text after a quote, with its short numbers read into out.Num. Returns the
// line's end; null for any other line, leaving `out` for TokenizeJwwLine to fill.
template <bool kInFile>
const char* TokenizePlainJwwLine(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                                 TJwwTokens& out) noexcept;

// The four values, as TextToFloat reads them, of a line of exactly four short numbers (a
// sign, at most 19 digits and one point, no exponent, at most 2^53 without the point).
// Returns the line's end; null for any other line.
template <bool kInFile>
const char* ScanJwwNumberLine(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                              double (&xy)[4]) noexcept;

// The element stage: offered every line that no command took. Appends at most one
// element (or replaces HeldLine); a line that fits no form changes nothing.
void ParseJwwElement(const TJwwTokens& t);

// The element stage for a line of four numbers that no command can take, already read:
// the bare line segment, as ParseJwwElement makes it from that line's tokens.
void ParseJwwBareLine(const double (&xy)[4]);

}  // namespace JwwGaibu
