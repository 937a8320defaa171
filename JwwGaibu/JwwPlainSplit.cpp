// The split of a line of plain bytes into views of the line, with its short numbers
// read on the way. Apart from the full tokenizer and the four-number scan, so that
// the short-number reader is inlined into that scan as before (a second caller in the
// same unit made the compiler call it instead).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/internal/Config.h"
#include "MyFunc/internal/ShortNumber.h"

namespace JwwGaibu {

namespace {

// IsJwwPlainSplitByte as a table: one load a byte, where the test takes five compares.
constexpr auto kPlainSplitBytes = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 256; ++c) t[c] = IsJwwPlainSplitByte(static_cast<unsigned char>(c));
  return t;
}();

bool IsPlainSplitByte(char c) noexcept {
  return kPlainSplitBytes[static_cast<unsigned char>(c)];
}

// 1 for the bytes that may end a token at once: blanks and the bytes of a line's
// terminator. Bytes, not bools, so that two of them are joined without a branch.
constexpr auto kMayEndToken = [] {
  std::array<std::uint8_t, 256> t{};
  for (const char c : {' ', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] = 1;
  return t;
}();

// The free text from `text` on, when all its bytes stand as they are, with nothing for a
// byte pair to decide but where the text ends: no control byte, no 0xFE or 0xFF before
// the line's end. A lead byte left without its partner there is dropped: the bytes after
// the last one that is no lead byte pair up in order, since such a byte always ends a
// character. Sets `textEnd` and returns the line's end; null for any other text, and
// when the bytes cannot be read sixteen at a time.
template <bool kInFile>
const char* KeptText(const char* text, TJwwLineEnd<kInFile> line, const char* readable,
                     const char*& textEnd) noexcept {
#if defined(MYFUNC_SSE2)
  for (const char* q = text; readable - q >= 16; q += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // 0xFE, 0xFF and 0x00 to 0x1F moved to the 34 smallest signed bytes.
    const __m128i refused = _mm_cmplt_epi8(_mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x82))),
                                           _mm_set1_epi8(static_cast<char>(0xA2)));
    auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(refused));
    if constexpr (!kInFile) {
      if (line.End - q < 16) bits |= std::uint32_t{1} << (line.End - q);
    }
    if (bits == 0) continue;
    const char* const stop = q + std::countr_zero(bits);
    if (!line.At(stop)) return nullptr;
    const char* r = stop;
    while (r != text && IsJwwLeadByte(static_cast<unsigned char>(r[-1]))) --r;
    textEnd = (stop - r) % 2 == 0 ? stop : stop - 1;
    return stop;
  }
#else
  (void)text;
  (void)line;
  (void)readable;
  (void)textEnd;
#endif
  return nullptr;
}

// The free text after a quote that begins a token other than token 0: the rest of the
// line, the quote dropped, kept a view while the text holds no byte the tokenizer
// drops. Sets `textEnd` and returns the line's end; null when the split gives the line
// up to the full tokenizer.
template <bool kInFile>
const char* QuotedText(const char* text, TJwwLineEnd<kInFile> line, const char* readable,
                       const char*& textEnd) noexcept {
  if (const char* const stop = KeptText(text, line, readable, textEnd)) return stop;
  const char* const end = line.End;
  const char* q = text;
  while (!line.At(q)) {
    if (q == end) return nullptr;  // the line goes on past what was read
    const auto c = static_cast<unsigned char>(*q);
    if (IsJwwLeadByte(c)) {
      if (line.At(q + 1)) break;  // a lead byte that ends the line has no partner: dropped
      // A pair with a control byte (a CR, which the file drops first) is left to the
      // full split, and so is a pair cut by the end of what was read.
      if (q + 1 == end || static_cast<unsigned char>(q[1]) < 0x20) return nullptr;
      q += 2;
    } else if (c >= 0x20 && c <= 0xFD) {
      ++q;  // after the quote, blanks, quotes and equals signs are the text's too
    } else {
      return nullptr;  // a tab or a byte the tokenizer drops
    }
  }
  textEnd = q;
  return line.At(q) ? q : q + 1;
}

// The bytes of the token that begins at p: returns the byte after them. When the token
// is a short number whole, `number` is set and its value is in `value`; a token that
// goes on after a number's bytes (an exponent, say) is scanned on as plain bytes and
// read by TextToFloat later.
template <bool kInFile>
const char* PlainToken(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                       double& value, bool& number) noexcept {
  const char* const end = line.End;
  if (IsJwwNumberByte(static_cast<unsigned char>(*p))) {
    // A digit or two alone, the counts and flags of most commands' lines: read without
    // the sixteen-byte reading. A coordinate is longer, which one test of the two bytes
    // after the first tells.
    if (end - p >= 3 && (kMayEndToken[static_cast<unsigned char>(p[1])] |
                         kMayEndToken[static_cast<unsigned char>(p[2])]) != 0) {
      const auto ends = [&](const char* q) { return IsJwwBlank(*q) || line.At(q); };
      const unsigned d0 = static_cast<unsigned char>(p[0]) - 48u;
      const unsigned d1 = static_cast<unsigned char>(p[1]) - 48u;
      if (d0 <= 9 && ends(p + 1)) {
        value = static_cast<double>(d0);
        number = true;
        return p + 1;
      }
      if (d0 <= 9 && d1 <= 9 && ends(p + 2)) {
        value = static_cast<double>(d0 * 10 + d1);
        number = true;
        return p + 2;
      }
    }
    const MyFunc::TShortNumber read = MyFunc::ReadShortNumber(p, end, readable, value);
    if (read.Ok) {
      p = read.End;
      if ((p != end && IsJwwBlank(*p)) || line.At(p)) {
        number = true;
        return p;
      }
    }
  }
  while (p != end && IsPlainSplitByte(*p)) ++p;
  return p;
}

// The plain split of the line from p: token by token, a quote's free text last; its
// end as TJwwLineEnd finds it, or null when the split gives the line up. The file's and
// the lone line's splits are two copies of this loop, each with the number reader
// inlined.
template <bool kInFile>
VT_FLATTEN const char* SplitPlain(const char* p, const TJwwLineEnd<kInFile> line,
                                  const char* readable, TJwwTokens& out) noexcept {
  const char* const end = line.End;
  std::int32_t slot = 0;  // the current slot, counted as the full tokenizer counts it
  std::uint32_t numRead = 0;
  // The slots written so far; the full tokenizer empties them when the line is its.
  const auto giveUp = [&](std::int32_t slots) -> const char* {
    if (out.Count < slots) out.Count = slots;
    return nullptr;
  };
  for (;;) {
    while (p != end && IsJwwBlank(*p)) ++p;
    if (line.At(p)) {
      // Blanks after the last token begin a slot that stays empty, and a line of
      // blanks only leaves slot 0 empty: either way the current slot counts.
      out.Tok[static_cast<std::size_t>(slot)] = {};
      break;
    }
    if (p == end) return giveUp(slot + 1);  // the line goes on past what was read
    const char* const start = p;
    double value = 0;
    bool number = false;
    p = PlainToken(p, line, readable, value, number);
    if (number) {
      out.Num[static_cast<std::size_t>(slot)] = value;
      numRead |= std::uint32_t{1} << slot;
    }
    // Most tokens end at a blank; any other byte but the line's end stops the split.
    const bool blank = p != end && IsJwwBlank(*p);
    if (!blank && !line.At(p)) {
      // Only a quote that begins a token other than token 0 goes on, so that no keyword
      // the split cannot hold ends up in token 0.
      if (p == end || *p != '"' || p != start || slot == 0) return giveUp(slot + 1);
      const char* const text = p + 1;
      const char* textEnd = nullptr;
      p = QuotedText(text, line, readable, textEnd);
      if (p == nullptr) return giveUp(slot + 1);
      out.Tok[static_cast<std::size_t>(slot)] =
          std::string_view(text, static_cast<std::size_t>(textEnd - text));
      break;
    }
    out.Tok[static_cast<std::size_t>(slot)] =
        std::string_view(start, static_cast<std::size_t>(p - start));
    if (!blank) break;  // at the line's end
    // One slot too many: left to the full tokenizer.
    if (slot == kJwwMaxTokens - 1) return giveUp(kJwwMaxTokens);
    ++slot;
  }
  EndJwwSplit(out, slot + 1, numRead);
  return p;
}

}  // namespace

template <bool kInFile>
const char* TokenizePlainJwwLine(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                                 TJwwTokens& out) noexcept {
  return SplitPlain(p, line, readable, out);
}
template const char* TokenizePlainJwwLine(const char*, TJwwLineEnd<false>, const char*,
                                          TJwwTokens&) noexcept;
template const char* TokenizePlainJwwLine(const char*, TJwwLineEnd<true>, const char*,
                                          TJwwTokens&) noexcept;

}  // namespace JwwGaibu
