// The module's texts (code page 932 bytes) as Unicode, for tools that show them. The
// reader and the writer never convert: they keep the bytes as the host wrote them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

namespace {

constexpr std::size_t kTrails = 188;  // 0x40-0x7E and 0x80-0xFC

constexpr std::u8string_view kRows[] = {
#include "JwwGaibu/JwwCp932.inc"
};

constexpr std::size_t kRowCount = std::size(kRows);
static_assert(kRowCount == 0x1F + 0x10 + 0x03);

// Row of a lead byte in kRows, or -1 for the user-defined area (computed) and for a
// byte that leads no double-byte character.
constexpr int RowOf(unsigned char lead) noexcept {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xEF) return lead - 0xE0 + 0x1F;
  if (lead >= 0xFA && lead <= 0xFC) return lead - 0xFA + 0x2F;
  return -1;
}

constexpr int TrailIndex(unsigned char trail) noexcept {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0x80 && trail <= 0xFC) return trail - 0x80 + 0x3F;
  return -1;
}

// The rows decoded once, at compile time: 0 marks a pair that does not convert.
using TTable = std::array<std::uint16_t, kRowCount * kTrails>;

constexpr TTable Decode() {
  TTable table{};
  for (std::size_t r = 0; r < kRowCount; ++r) {
    const std::u8string_view row = kRows[r];
    std::size_t p = 0;
    for (std::size_t t = 0; t < kTrails; ++t) {
      const auto b = static_cast<unsigned char>(row[p]);
      std::uint32_t c = 0;
      if (b < 0x80) {
        p += 1;  // a space: not assigned
      } else if (b < 0xE0) {
        c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(row[p + 1]) & 0x3Fu);
        p += 2;
      } else {
        c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(row[p + 1]) & 0x3Fu) << 6) |
            (static_cast<unsigned char>(row[p + 2]) & 0x3Fu);
        p += 3;
      }
      table[r * kTrails + t] = static_cast<std::uint16_t>(c);
    }
    if (p != row.size()) throw "a row of the code page table is not 188 characters";
  }
  return table;
}

constexpr TTable kTable = Decode();

static_assert(kTable[0] == 0x3000);                                      // 81 40: ideographic space
static_assert(kTable[(0x88 - 0x81) * kTrails + 0x9F - 0x41] == 0x4E9C);  // 88 9F

}  // namespace

std::int32_t NextJwwChar(std::string_view text, std::size_t& pos) noexcept {
  const auto b = static_cast<unsigned char>(text[pos++]);
  if (b < 0x80) return b;
  if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);  // half-width katakana
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (!lead || pos >= text.size()) return -1;
  const int trail = TrailIndex(static_cast<unsigned char>(text[pos]));
  if (trail < 0) return -1;
  std::int32_t c = 0;
  if (b >= 0xF0 && b <= 0xF9) {
    c = 0xE000 + (b - 0xF0) * static_cast<std::int32_t>(kTrails) + trail;  // user-defined
  } else {
    c = kTable[static_cast<std::size_t>(RowOf(b)) * kTrails + static_cast<std::size_t>(trail)];
  }
  if (c == 0) return -1;
  ++pos;
  return c;
}

void AppendUtf8(std::string& out, std::int32_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

namespace {

// The code page 932 bytes of code point c (one or two, as a number: 0x82A0), or -1.
// Where several pairs decode to one character, the one Windows writes: the lowest,
// except that the IBM rows (0xFA to 0xFC) go before the NEC-selected ones (0xED, 0xEE).
std::int32_t Cp932Of(std::int32_t c) noexcept {
  if (c < 0x80) return c;
  if (c >= 0xFF61 && c <= 0xFF9F) return 0xA1 + (c - 0xFF61);                 // half-width katakana
  if (c >= 0xE000 && c < 0xE000 + 10 * static_cast<std::int32_t>(kTrails)) {  // user-defined
    const std::int32_t n = c - 0xE000, t = n % static_cast<std::int32_t>(kTrails);
    return (0xF0 + n / static_cast<std::int32_t>(kTrails)) << 8 |
           (t < 0x3F ? 0x40 + t : 0x80 + t - 0x3F);
  }
  if (c > 0xFFFF) return -1;
  std::int32_t nec = -1;
  for (std::size_t r = 0; r < kRowCount; ++r) {
    for (std::size_t t = 0; t < kTrails; ++t) {
      if (kTable[r * kTrails + t] != c) continue;
      const std::int32_t lead = r < 0x1F   ? 0x81 + static_cast<std::int32_t>(r)
                                : r < 0x2F ? 0xE0 + static_cast<std::int32_t>(r) - 0x1F
                                           : 0xFA + static_cast<std::int32_t>(r) - 0x2F;
      const std::int32_t trail = t < 0x3F ? 0x40 + static_cast<std::int32_t>(t)
                                          : 0x80 + static_cast<std::int32_t>(t) - 0x3F;
      const std::int32_t code = lead << 8 | trail;
      if (lead == 0xED || lead == 0xEE) {
        if (nec < 0) nec = code;
        continue;
      }
      return code;
    }
  }
  return nec;
}

// The next code point of UTF-8 at pos, moved past it; -1 for bytes that are not
// UTF-8 (pos moved past the first).
std::int32_t NextUtf8(std::string_view s, std::size_t& pos) noexcept {
  const auto b = static_cast<unsigned char>(s[pos++]);
  if (b < 0x80) return b;
  const int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  if (extra < 0 || pos + static_cast<std::size_t>(extra) > s.size()) return -1;
  std::int32_t c = b & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto t = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((t & 0xC0) != 0x80) return -1;
    c = c << 6 | (t & 0x3F);
  }
  constexpr std::int32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  pos += static_cast<std::size_t>(extra);
  return c;
}

// Code points from `next` into code page 932 bytes, up to the first that has none.
template <class Next>
TJwwEncoded Encode(std::size_t size, Next&& next) {
  TJwwEncoded out;
  out.Text.reserve(size);
  for (std::size_t pos = 0; pos < size;) {
    const std::size_t at = pos;
    const std::int32_t c = next(pos);
    const std::int32_t code = c < 0 ? -1 : Cp932Of(c);
    if (code < 0) {
      out.Result = c < 0 ? TJwwEncodeResult::NotUnicode : TJwwEncodeResult::NoCp932Form;
      out.Pos = at;
      out.Char = c;
      return out;
    }
    if (code > 0xFF) out.Text.push_back(static_cast<char>(code >> 8));
    out.Text.push_back(static_cast<char>(code & 0xFF));
  }
  return out;
}

}  // namespace

TJwwEncoded Utf8ToJwwText(std::string_view utf8) {
  return Encode(utf8.size(), [&](std::size_t& pos) { return NextUtf8(utf8, pos); });
}

TJwwEncoded Utf16ToJwwText(std::u16string_view utf16) {
  return Encode(utf16.size(), [&](std::size_t& pos) -> std::int32_t {
    const std::int32_t u = utf16[pos++];
    if (u < 0xD800 || u > 0xDFFF) return u;
    if (u > 0xDBFF || pos >= utf16.size() || utf16[pos] < 0xDC00 || utf16[pos] > 0xDFFF) return -1;
    return 0x10000 + ((u - 0xD800) << 10 | (utf16[pos++] - 0xDC00));
  });
}

std::string JwwTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::int32_t c = NextJwwChar(text, pos);
    AppendUtf8(out, c < 0 ? 0xFFFD : c);
  }
  return out;
}

}  // namespace JwwGaibu
