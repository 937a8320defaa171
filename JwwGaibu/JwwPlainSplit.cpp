// The split of a line of plain bytes into views of the line, with its short numbers
// read on the way. Apart from the full tokenizer and the four-number scan, so that
// the short-number reader is inlined into that scan as before (a second caller in the
// same unit made the compiler call it instead).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "JwwGaibu/JwwTokens.h"
#include "MyFunc/ShortNumber.h"

namespace JwwGaibu {

namespace {

bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// The end of a free text from `text` to `end` whose bytes all stand as they are, with
// nothing for a byte pair to decide but where the text ends: no control byte, no 0xFE
// or 0xFF. A lead byte left without its partner is dropped: the bytes after the last
// one that is no lead byte pair up in order, since such a byte always ends a character.
// Null for any other text, and when the bytes cannot be read sixteen at a time.
const char* KeptTextEnd(const char* text, const char* end, const char* readable) noexcept {
#if defined(MYFUNC_SHORT_NUMBER_SSE2)
  if (readable - end < 16) return nullptr;
  for (const char* q = text; q < end; q += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // 0xFE, 0xFF and 0x00 to 0x1F moved to the 34 smallest signed bytes.
    const __m128i refused = _mm_cmplt_epi8(_mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x82))),
                                           _mm_set1_epi8(static_cast<char>(0xA2)));
    auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(refused));
    if (end - q < 16) bits &= (std::uint32_t{1} << (end - q)) - 1;
    if (bits != 0) return nullptr;
  }
  const char* q = end;
  while (q != text && IsJwwLeadByte(static_cast<unsigned char>(q[-1]))) --q;
  return (end - q) % 2 == 0 ? end : end - 1;
#else
  (void)text;
  (void)end;
  (void)readable;
  return nullptr;
#endif
}

}  // namespace

bool TokenizePlainJwwLine(std::string_view line, TJwwTokens& out) noexcept {
  return TokenizePlainJwwLine(line, line.data() + line.size(), out);
}

bool TokenizePlainJwwLine(std::string_view line, const char* readable, TJwwTokens& out) noexcept {
  const char* p = line.data();
  const char* const end = p + line.size();
  std::int32_t slot = 0;  // the current slot, counted as the full tokenizer counts it
  std::uint32_t numRead = 0;
  // The slots written so far; the full tokenizer empties them when the line is its.
  const auto giveUp = [&](std::int32_t slots) {
    if (out.Count < slots) out.Count = slots;
    return false;
  };
  for (;;) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end) {
      // Blanks after the last token begin a slot that stays empty, and a line of
      // blanks only leaves slot 0 empty: either way the current slot counts.
      out.Tok[static_cast<std::size_t>(slot)] = {};
      break;
    }
    const char* const start = p;
    if (IsJwwNumberByte(static_cast<unsigned char>(*p))) {
      double value = 0;
      const MyFunc::TShortNumber number = MyFunc::ReadShortNumber(p, end, readable, value);
      if (number.Ok) {
        // The bytes it took are a number's, all plain; a token that goes on after them
        // (an exponent, say) is scanned on below and read by TextToFloat later.
        p = number.End;
        if (p == end || IsBlank(*p)) {
          out.Num[static_cast<std::size_t>(slot)] = value;
          numRead |= std::uint32_t{1} << slot;
        }
      }
    }
    while (p != end && IsJwwPlainSplitByte(static_cast<unsigned char>(*p))) ++p;
    if (p != end && !IsBlank(*p)) {
      // A quote that begins a token other than token 0 makes the rest of the line that
      // token, with the quote dropped; it stays a view while the text holds no byte the
      // tokenizer drops. Token 0 stays plain, so no keyword the split cannot hold ends
      // up in it.
      if (*p != '"' || p != start || slot == 0) return giveUp(slot + 1);
      const char* const text = p + 1;
      const char* q = KeptTextEnd(text, end, readable);
      if (q == nullptr) q = text;
      while (q != end) {
        const auto c = static_cast<unsigned char>(*q);
        if (IsJwwLeadByte(c)) {
          if (end - q < 2) break;  // a lead byte that ends the line has no partner: dropped
          // A pair with a control byte (a CR, which the file drops first) is left to the
          // full split.
          if (static_cast<unsigned char>(q[1]) < 0x20) return giveUp(slot + 1);
          q += 2;
        } else if (c >= 0x20 && c <= 0xFD) {
          ++q;  // after the quote, blanks, quotes and equals signs are the text's too
        } else {
          return giveUp(slot + 1);  // a tab or a byte the tokenizer drops
        }
      }
      out.Tok[static_cast<std::size_t>(slot)] =
          std::string_view(text, static_cast<std::size_t>(q - text));
      break;
    }
    out.Tok[static_cast<std::size_t>(slot)] =
        std::string_view(start, static_cast<std::size_t>(p - start));
    if (p == end) break;
    // One slot too many: left to the full tokenizer.
    if (slot == kJwwMaxTokens - 1) return giveUp(kJwwMaxTokens);
    ++slot;
  }
  const std::int32_t previous = out.Count < kJwwMaxTokens ? out.Count : kJwwMaxTokens;
  out.Count = slot + 1;
  out.NumRead = numRead;
  for (std::int32_t i = out.Count; i < previous; ++i) out.Tok[static_cast<std::size_t>(i)] = {};
  return true;
}

}  // namespace JwwGaibu
