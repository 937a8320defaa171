// Texts as the tokenizer reads them back: where a cut keeps double-byte characters
// whole, and which bytes of a text would not come back as written.
#pragma once

#include <cstddef>
#include <string_view>

#include "JwwGaibu/internal/JwwTokens.h"

namespace JwwGaibu {

// The longest start of `text` of at most `room` bytes that ends on a character
// boundary (a lead byte always takes the byte after it).
constexpr std::size_t JwwCharCut(std::string_view text, std::size_t room) noexcept {
  if (text.size() <= room) return text.size();
  std::size_t pos = 0;
  while (pos < room) {
    const std::size_t next =
        IsJwwLeadByte(static_cast<unsigned char>(text[pos])) ? pos + 2 : pos + 1;
    if (next > room) break;
    pos = next;
  }
  return pos;
}

// The position of the first byte that the tokenizer would drop or split at, or npos.
// `separating`: the text stands where blanks still end a token (a name or a font), so
// a blank, a tab or a double quote there ends or changes it; after an equals sign the
// rest reads as free text. Free text loses control bytes, 0xFE, 0xFF and a lead byte
// without the byte after it.
constexpr std::size_t JwwBadTextByte(std::string_view text, bool separating) noexcept {
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (IsJwwLeadByte(b)) {
      if (pos + 1 == text.size()) return pos;
      ++pos;
      continue;
    }
    if (b < 0x20 || b >= 0xFE) return pos;
    if (separating) {
      if (b == ' ' || b == '"') return pos;
      if (b == '=') separating = false;
    }
  }
  return std::string_view::npos;
}

}  // namespace JwwGaibu
