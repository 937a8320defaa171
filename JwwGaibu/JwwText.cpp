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
