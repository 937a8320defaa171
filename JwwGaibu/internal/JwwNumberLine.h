// The line of four numbers, most of a drawing: read where it is scanned, and stored in
// runs of such lines, so that consecutive lines cost no call between the scan and the
// list they are appended to.
#pragma once

#include <cstddef>

#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/internal/ShortNumber.h"

namespace JwwGaibu {

// The four numbers of a line that begins at p and ends at `end` or before, with any
// blanks before the first and exactly blanks between them: the end of the fourth, or
// null when the bytes from p are not such numbers.
inline const char* ScanFourJwwNumbers(const char* p, const char* end, const char* readable,
                                      double (&xy)[4]) noexcept {
  while (p != end && IsJwwBlank(*p)) ++p;
  // A keyword's line is told at its first byte, before a number reading fails on it.
  if (p == end || !IsJwwNumberByte(static_cast<unsigned char>(*p))) return nullptr;
  for (std::size_t i = 0;; ++i) {
    // A token ends at a blank or at the end of the line; any other byte after the
    // number makes it some other token (an exponent, a second point, a quote...).
    const MyFunc::TShortNumber number = MyFunc::ReadShortNumber(p, end, readable, xy[i]);
    if (!number.Ok) return nullptr;
    p = number.End;
    if (i == 3) return p;
    if (p == end || !IsJwwBlank(*p)) return nullptr;
    do {
      ++p;
    } while (p != end && IsJwwBlank(*p));
    if (p == end) return nullptr;  // blanks after the last token begin an empty slot
  }
}

template <bool kInFile>
const char* ScanJwwNumberLine(const char* p, TJwwLineEnd<kInFile> line, const char* readable,
                              double (&xy)[4]) noexcept {
  const char* const last = ScanFourJwwNumbers(p, line.End, readable, xy);
  return last != nullptr && line.At(last) ? last : nullptr;
}

// The lines of a file's bytes from p on, up to `end`, that ScanJwwNumberLine reads, each
// stored as ParseJwwBareLine stores it, up to the first line that is no such line or
// that runs past `end`: returns where that line begins (or `end`).
const char* ParseJwwBareLines(const char* p, const char* end);

}  // namespace JwwGaibu
