// Splits one exchange-file line into at most 32 tokens. Double-byte characters stay
// whole; spaces and tabs separate until the first double quote or equals sign, after
// which the rest of the line is one token (free text, file names with spaces).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "JwwGaibu/internal/JwwNumberLine.h"
#include "JwwGaibu/internal/JwwTokens.h"

namespace JwwGaibu {

namespace {

enum TByteClass : unsigned char { kDrop, kPlain, kLead, kBlank, kQuote, kEquals };

// `separating` is the class of a byte while spaces and tabs still separate tokens;
// once they no longer do, spaces, quotes and equals signs are plain and tabs drop.
constexpr std::array<unsigned char, 256> MakeClasses(bool separating) {
  std::array<unsigned char, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    unsigned char k = kDrop;  // control bytes, 0xFE, 0xFF
    if (IsJwwLeadByte(c)) {
      k = kLead;
    } else if (c >= 0x20 && c <= 0xFD) {
      k = kPlain;
    }
    if (separating) {
      if (IsJwwBlank(static_cast<char>(c))) k = kBlank;
      if (c == '"') k = kQuote;
      if (c == '=') k = kEquals;
    }
    classes[static_cast<std::size_t>(b)] = k;
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kSeparating = MakeClasses(true);
constexpr std::array<unsigned char, 256> kInText = MakeClasses(false);

// The reader relies on what the plain split's tokens can hold.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if ((kSeparating[static_cast<std::size_t>(b)] == kPlain) != IsJwwPlainSplitByte(c))
      return false;
  }
  return true;
}());

unsigned char ClassOf(const std::array<unsigned char, 256>& classes, char c) noexcept {
  return classes[static_cast<unsigned char>(c)];
}

static_assert([] {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (IsJwwNumberByte(c) && !IsJwwPlainSplitByte(c)) return false;
  }
  return true;
}());

}  // namespace

// Defined in JwwNumberLine.h, where the file's loop over bare lines takes it inline.
template const char* ScanJwwNumberLine(const char*, TJwwLineEnd<false>, const char*,
                                       double (&)[4]) noexcept;
template const char* ScanJwwNumberLine(const char*, TJwwLineEnd<true>, const char*,
                                       double (&)[4]) noexcept;

namespace {

// Copies what begins at p, a plain or a lead byte in `classes`, as the token keeps it:
// the run of plain bytes, or the double-byte character, which is dropped when its lead
// byte ends the line and so has no partner.
inline void CopyKept(const std::array<unsigned char, 256>& classes, const char*& p, const char* end,
                     char*& w) noexcept {
  if (ClassOf(classes, *p) == kPlain) {
    do {
      *w++ = *p++;
    } while (p != end && ClassOf(classes, *p) == kPlain);
  } else if (end - p < 2) {
    p = end;
  } else {
    *w++ = *p++;
    *w++ = *p++;
  }
}

}  // namespace

void TokenizeJwwLine(std::string_view line, std::string& scratch, TJwwTokens& out) {
  // Tokens never hold more bytes than the line, so once the buffer is this large
  // nothing below reallocates it and the views stay valid.
  if (scratch.size() < line.size()) scratch.resize(line.size());

  const char* p = line.data();
  const char* const end = p + line.size();
  char* w = scratch.data();
  const char* tokenStart = w;
  std::int32_t slot = 0;
  bool separating = true;
  bool full = false;
  const auto close = [&] {
    out.Tok[static_cast<std::size_t>(slot)] =
        std::string_view(tokenStart, static_cast<std::size_t>(w - tokenStart));
  };

  while (p != end && separating) {
    switch (ClassOf(kSeparating, *p)) {
      case kPlain:
      case kLead:
        CopyKept(kSeparating, p, end, w);
        break;
      case kBlank:
        ++p;
        if (w != tokenStart) {
          close();
          if (slot == kJwwMaxTokens - 1) {  // one slot too many: the rest is ignored
            full = true;
            p = end;
            break;
          }
          ++slot;
          tokenStart = w;
        }
        break;
      case kQuote:
        ++p;
        separating = false;
        break;
      case kEquals:
        *w++ = *p++;
        separating = false;
        break;
      default:
        ++p;
        break;
    }
  }

  while (p != end) {
    switch (ClassOf(kInText, *p)) {
      case kPlain:
      case kLead:
        CopyKept(kInText, p, end, w);
        break;
      default:
        ++p;
        break;
    }
  }

  if (!full) close();
  EndJwwSplit(out, slot + 1, 0);
}

}  // namespace JwwGaibu
