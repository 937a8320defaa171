// The stage of TextToFloat that reads the common short number, exposed so that the
// exchange-file tokenizer reads numbers while it splits a line, inline in its loop.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MyFunc/internal/Config.h"

namespace MyFunc {

namespace detail {

// Powers of ten that a double holds exactly: the range of Clinger's fast path.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace detail

struct TShortNumber {
  const char* End;  // the first byte that cannot continue the number
  bool Ok;
};

namespace detail {

// Every power of ten a 64-bit integer holds.
inline constexpr std::uint64_t kPow10Int[] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// Eight digit values 0 to 9 in the bytes of a little-endian word, the first byte the
// most significant digit, as one number: pairs, fours and the eight combined by
// multiplication.
constexpr std::uint64_t EightDigitValue(std::uint64_t d) noexcept {
  d = d * 10 + (d >> 8);
  return ((d & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
          ((d >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
         32;
}

// For a word whose bytes are each less '0': the top bit of every byte that was no
// digit. A digit gives 0 to 9, which adding 0x76 keeps below 0x80; any other byte sets
// its top bit in one of the two. Borrows and carries only run towards later bytes, so
// the lowest flagged byte is the first that is no digit.
constexpr std::uint64_t NonDigitTops(std::uint64_t x) noexcept {
  return (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
}

// The digits that begin at p, at most 8 and none at or after `end`: their count, and
// their value in `value`. Reads the 8 bytes from p at once when `readable` allows it;
// bytes from `end` to `readable` are read but never taken.
inline std::size_t DigitGroup(const char* p, const char* end, const char* readable,
                              std::uint64_t& value) noexcept {
  const auto left = static_cast<std::size_t>(end - p);
  if constexpr (std::endian::native == std::endian::little) {
    if (readable - p >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);
      const std::uint64_t x = v - 0x3030303030303030u;
      const std::uint64_t flags = NonDigitTops(x);
      std::size_t n = flags == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(flags)) / 8;
      if (n > left) n = left;
      if (n == 0) {
        value = 0;
        return 0;
      }
      // The n digits moved to the top bytes, zeros below them standing for leading
      // zeros.
      value = EightDigitValue(x << (8 * (8 - n)));
      return n;
    }
  }
  std::size_t n = 0;
  std::uint64_t m = 0;
  for (unsigned digit; n < 8 && n < left && (digit = static_cast<unsigned char>(p[n]) - 48u) <= 9;
       ++n)
    m = m * 10 + digit;
  value = m;
  return n;
}

// Appends the run of digits at p to `mantissa` and `count`, returning the byte after
// it. Past 19 digits the mantissa is no longer kept (the caller refuses the number).
inline const char* DigitRun(const char* p, const char* end, const char* readable,
                            std::uint64_t& mantissa, std::size_t& count) noexcept {
  for (;;) {
    std::uint64_t group;
    const std::size_t n = DigitGroup(p, end, readable, group);
    p += n;
    count += n;
    if (count <= 19) mantissa = mantissa * kPow10Int[n] + group;
    if (n < 8) return p;
  }
}

// The low k bytes of sixteen set, for k from 0 to 16, as two little-endian words: byte 0
// is the lowest of Lo.
struct alignas(16) TLowBytes {
  std::uint64_t Lo, Hi;
};
inline constexpr auto kLowBytes = [] {
  std::array<TLowBytes, 17> t{};
  for (std::size_t k = 0; k < t.size(); ++k) {
    const std::size_t lo = k < 8 ? k : 8;
    const std::size_t hi = k < 8 ? 0 : k - 8;
    t[k].Lo = lo == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * lo)) - 1;
    t[k].Hi = hi == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * hi)) - 1;
  }
  return t;
}();

#if defined(MYFUNC_SSE2)

inline __m128i LowBytes(std::size_t k) noexcept {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(&kLowBytes[k]));
}

#else

// The top bit of each byte of x whose value is not 0: no carry crosses a byte.
constexpr std::uint64_t NonZeroBytes(std::uint64_t x) noexcept {
  return (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x) & 0x8080808080808080u;
}

// The top bits of the eight bytes gathered into bits 0 to 7: each lands on its own
// bit of the product's top byte, and no two partial products meet.
constexpr std::uint32_t ByteBits(std::uint64_t tops) noexcept {
  return static_cast<std::uint32_t>(((tops >> 7) * 0x0102040810204080u) >> 56);
}

// Bit i set where byte i of the word is a digit.
constexpr std::uint32_t DigitBits8(std::uint64_t v) noexcept {
  const std::uint64_t x = v ^ 0x3030303030303030u;  // a digit's byte becomes 0 to 9
  // A byte from 10 on sets its top bit, alone or after adding 0x76 to its low seven.
  const std::uint64_t above9 = (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x);
  return ByteBits(~above9 & 0x8080808080808080u);
}

// Bit i set where byte i of the word is a point.
constexpr std::uint32_t PointBits8(std::uint64_t v) noexcept {
  return ByteBits(~NonZeroBytes(v ^ 0x2E2E2E2E2E2E2E2Eu) & 0x8080808080808080u);
}

#endif

// The powers of ten a window read divides by, and their negatives: dividing by the
// negative gives the negated quotient exactly (and -0 for a zero), so the sign needs no
// step after the division.
inline constexpr auto kSignedPow10 = [] {
  std::array<std::array<double, 16>, 2> t{};
  for (std::size_t k = 0; k < 16; ++k) {
    t[0][k] = kExactPow10[k];
    t[1][k] = -kExactPow10[k];
  }
  return t;
}();

// The sixteen bytes after a number's sign, as one register where SSE2 has them.
#if defined(MYFUNC_SSE2)
using TWindow = __m128i;

inline TWindow LoadWindow(const char* q) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

inline TWindow MakeWindow(std::uint64_t lo, std::uint64_t hi) noexcept {
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}
#else
struct TWindow {
  std::uint64_t Lo, Hi;
};

inline TWindow LoadWindow(const char* q) noexcept {
  TWindow w;
  std::memcpy(&w.Lo, q, 8);
  std::memcpy(&w.Hi, q + 8, 8);
  return w;
}

inline TWindow MakeWindow(std::uint64_t lo, std::uint64_t hi) noexcept {
  return {lo, hi};
}
#endif

// What the sixteen bytes of a window give: the number's length after its sign, and
// Ok with its value when it has a digit.
struct TWindowNumber {
  std::size_t Length;
  double Value;
  bool Ok;
};

// Bit i of Digits and of Points for byte i of a window.
struct TWindowBits {
  std::uint32_t Digits, Points;
};

#if defined(MYFUNC_SSE2)
// The bytes of a window that are digits, as a mask of whole bytes.
inline __m128i DigitBytes(TWindow bytes) noexcept {
  // Moved so that '0' is the smallest signed byte: the digits are then the ten smallest.
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 10)));
}
#endif

inline TWindowBits WindowBits(TWindow bytes) noexcept {
#if defined(MYFUNC_SSE2)
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(DigitBytes(bytes))),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))))};
#else
  return {DigitBits8(bytes.Lo) | DigitBits8(bytes.Hi) << 8,
          PointBits8(bytes.Lo) | PointBits8(bytes.Hi) << 8};
#endif
}

// Where a number that a window begins with stops, from the window's digits and points:
// at the first byte that is neither, at a second point, or where `ends` (bit 16 the byte
// after the sixteen) says; bit 17 always.
constexpr std::uint32_t NumberStop(std::uint32_t digits, std::uint32_t points,
                                   std::uint32_t ends) noexcept {
  return (~(digits | points) & 0xFFFFu) | (points & (points - 1)) | ends | std::uint32_t{1} << 17;
}

// The value of the number that the sixteen bytes of a window begin with, once where it
// stops is known: bit i of `stop` set where byte i cannot belong to it (bit 16 for the
// byte after the sixteen, and bit 17 always), `points` the window's points. False, with
// nothing set, when the number has more than 15 digits or may go on past the sixteen
// bytes.
//
// The digits before the point move up one byte, over it, which leaves the first byte 0:
// the sixteen bytes then read as the digits times a power of ten, below 10^15 and so
// exact as a double, and the one division by 10^(15 - digits before the point) gives
// what the digits over 10^(digits after the point) give, since both divide the same
// number by exact operands. A whole number divides by the power that undoes the move,
// exactly.
inline bool WindowNumberStopped(TWindow bytes, std::uint32_t stop, std::uint32_t points,
                                bool negative, TWindowNumber& out) noexcept {
  const std::array<double, 16>& powers = kSignedPow10[negative];
  const auto length = static_cast<std::size_t>(std::countr_zero(stop));
  const std::uint32_t point = points & ((std::uint32_t{1} << length) - 1);
  if (length - (point != 0) > 15) return false;
  // Digits before the point; all of them when there is none.
  const auto at = static_cast<std::size_t>(std::countr_zero(point | (std::uint32_t{1} << length)));

  // The digits times 10^(15 - digit count), from the sixteen bytes with the digits before
  // the point moved up over it and every other byte 0.
#if defined(MYFUNC_SSE2)
  const __m128i values = _mm_and_si128(_mm_xor_si128(bytes, _mm_set1_epi8('0')), DigitBytes(bytes));
  const __m128i before = _mm_and_si128(values, LowBytes(at));
  const __m128i after = _mm_andnot_si128(LowBytes(at), _mm_and_si128(values, LowBytes(length)));
  const __m128i joined = _mm_or_si128(_mm_slli_si128(before, 1), after);
  // Pairs, fours and eights of digits by multiply-adds of 16-bit lanes, the first digit
  // the most significant.
  const __m128i zero = _mm_setzero_si128();
  const __m128i pairs =
      _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(joined, zero), _mm_set1_epi32(0x1000A)),
                      _mm_madd_epi16(_mm_unpackhi_epi8(joined, zero), _mm_set1_epi32(0x1000A)));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x10064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x12710));
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
  const std::uint64_t scaled = std::uint64_t{first} * 100000000u + second;
#else
  const std::uint64_t xlo = bytes.Lo ^ 0x3030303030303030u, xhi = bytes.Hi ^ 0x3030303030303030u;
  const TLowBytes& upToBefore = kLowBytes[at];
  const TLowBytes& upToEnd = kLowBytes[length];
  const TLowBytes& upToAfter = kLowBytes[at + 1];
  const std::uint64_t beforeLo = xlo & upToBefore.Lo, beforeHi = xhi & upToBefore.Hi;
  const std::uint64_t joinedLo = beforeLo << 8 | (xlo & upToEnd.Lo & ~upToAfter.Lo);
  const std::uint64_t joinedHi =
      (beforeHi << 8 | beforeLo >> 56) | (xhi & upToEnd.Hi & ~upToAfter.Hi);
  const std::uint64_t scaled = EightDigitValue(joinedLo) * 100000000u + EightDigitValue(joinedHi);
#endif

  out = {length, static_cast<double>(scaled) / powers[15 - at], length != (point != 0)};
  return true;
}

// A number of at most sixteen bytes after its sign, with the same amount of work
// whatever its shape (digits before and after the point, sign or none): a drawing's
// numbers vary at random in length, so branches on their shape would be guessed wrong.
// The sixteen bytes after the sign are classified at once; the number's end and its
// point follow from those bits. `room` is the bytes of the window that belong to the
// text, and `nextEnds` is 1 unless the byte after the sixteen is a digit of the text.
// False, with nothing set, when the number has more than 15 digits or may go on past
// the sixteen bytes.
inline bool WindowNumber(TWindow bytes, std::size_t room, std::uint32_t nextEnds, bool negative,
                         TWindowNumber& out) noexcept {
  const TWindowBits bits = WindowBits(bytes);
  // The number ends at the first byte that is neither digit nor point, at a second
  // point, or at the end of the room. Sixteen bytes with a point in them are common,
  // and the byte after them goes on with the number if it is a digit: that is one more
  // bit, so that no branch waits on it.
  const std::uint32_t ends = (room < 16 ? std::uint32_t{1} << room : 0) | nextEnds << 16;
  return WindowNumberStopped(bytes, NumberStop(bits.Digits, bits.Points, ends), bits.Points,
                             negative, out);
}

// The bytes a window read needs from p: a sign, sixteen bytes of the number and the
// one after them.
inline constexpr std::ptrdiff_t kWindowReadable = 18;

// ReadShortNumber for a number of at most sixteen bytes after its sign, by one window.
// Reads kWindowReadable bytes from p.
inline bool ReadWindowNumber(const char* p, const char* end, TShortNumber& result,
                             double& value) noexcept {
  if (p == end) {
    result = {p, false};
    return true;
  }
  // No flag is made of two others: GCC then keeps one in a spilled byte and reads it
  // back as a word, which waits until the byte's store retires.
  const auto c = static_cast<unsigned char>(*p);
  const auto sign = static_cast<std::size_t>((c == '+') | (c == '-'));
  const char* const q = p + sign;
  const auto room = static_cast<std::size_t>(end - q);
  const auto next = static_cast<unsigned char>(q[16]);
  const std::uint32_t nextEnds = (static_cast<unsigned>(next - '0') > 9) | (room <= 16);
  TWindowNumber number;
  if (!WindowNumber(LoadWindow(q), room, nextEnds, c == '-', number)) return false;
  value = number.Value;
  result = {q + number.Length, number.Ok};
  return true;
}

// The bytes a wide window read needs from p: two windows.
inline constexpr std::ptrdiff_t kWideReadable = 32;

// ReadWindowNumber for a number whose text goes on for kWindowReadable bytes from p or
// more, with kWideReadable bytes from p in reach. The bytes are classified from p, not
// from after the sign, so that where the number ends waits on the loads from p alone,
// not on the sign's byte before them: the next number's read waits on that end.
inline bool ReadWideWindowNumber(const char* p, TShortNumber& result, double& value) noexcept {
  const TWindowBits low = WindowBits(LoadWindow(p));
  const TWindowBits high = WindowBits(LoadWindow(p + 16));
  const auto c = static_cast<unsigned char>(*p);
  const auto sign = static_cast<unsigned>((c == '+') | (c == '-'));
  // Bit i for byte i after the sign, up to the byte after the sixteen and beyond.
  const std::uint32_t digits = (low.Digits | high.Digits << 16) >> sign;
  const std::uint32_t points = (low.Points | high.Points << 16) >> sign;
  // As WindowNumber's stop with room to spare: the byte after the sixteen ends the
  // number unless it is a digit.
  const std::uint32_t stop = NumberStop(digits, points, ~digits & 0x10000u);
  const char* const q = p + sign;
  TWindowNumber number;
  if (!WindowNumberStopped(LoadWindow(q), stop, points, c == '-', number)) return false;
  value = number.Value;
  result = {q + number.Length, number.Ok};
  return true;
}

// The digits of a number read as ReadShortNumber reads them: where they end, their
// value as one integer (kept only up to 19 digits) and count, how many of them follow
// the point, and the sign. The stage that the short-number readers share.
struct TShortDigits {
  const char* End;
  std::uint64_t Mantissa;
  std::size_t Count;
  std::size_t Fraction;
  bool Negative;
};

// An optional sign, then digits with at most one point, eight digits at a time, for
// any length and any read-ahead.
inline TShortDigits ShortDigits(const char* p, const char* end, const char* readable) noexcept {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  std::size_t count = 0;
  p = DigitRun(p, end, readable, mantissa, count);
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    const std::size_t whole = count;
    p = DigitRun(p + 1, end, readable, mantissa, count);
    fraction = count - whole;
  }
  return {p, mantissa, count, fraction, negative};
}

// Whether the digits are few and small enough for Clinger's fast path.
inline bool ShortDigitsExact(const TShortDigits& d) noexcept {
  return d.Count != 0 && d.Count <= 19 && d.Mantissa <= (std::uint64_t{1} << 53);
}

// ReadShortNumber eight digits at a time, for any length and any read-ahead.
inline TShortNumber ReadGroupNumber(const char* p, const char* end, const char* readable,
                                    double& value) noexcept {
  const TShortDigits d = ShortDigits(p, end, readable);
  if (!ShortDigitsExact(d)) return {d.End, false};
  double magnitude = static_cast<double>(d.Mantissa);
  if (d.Fraction != 0) magnitude /= kExactPow10[d.Fraction];
  value = d.Negative ? -magnitude : magnitude;
  return {d.End, true};
}

// ReadShortNumber where the wide read does not apply or does not decide: near the end
// of the text or of what may be read, or a number of more than fifteen digits. Out of
// line: such numbers are few, and inline the reading would make a caller's loop over
// numbers too large to be kept whole.
TShortNumber ReadShortNumberNear(const char* p, const char* end, const char* readable,
                                 double& value) noexcept;

}  // namespace detail

// Reads an optional sign, then digits with at most one decimal point, 1 to 19 digits in
// all, no exponent, no blank, stopping at the first byte that cannot continue such a
// number. Ok when the digits as one integer are at most 2^53; `value` is then what
// TextToFloat gives for the bytes before End: both operands of the one division are
// exact (Clinger's fast path), so it rounds correctly, as the full pass does. Bytes
// from `end` up to `readable` may be read, never taken, so that a number is read
// sixteen bytes at once, or eight digits at a time.
inline TShortNumber ReadShortNumber(const char* p, const char* end, const char* readable,
                                    double& value) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if (readable - p >= detail::kWideReadable && end - p >= detail::kWindowReadable) {
      TShortNumber r;
      double v;
      if (detail::ReadWideWindowNumber(p, r, v)) {
        if (r.Ok) value = v;
        return r;
      }
    }
  }
  return detail::ReadShortNumberNear(p, end, readable, value);
}

// A number with nothing to read ahead, such as a whole text: its bytes are read eight
// digits at a time. The sixteen-byte reading needs more bytes than a text of one short
// number holds, and would only make the call too large to inline.
inline TShortNumber ReadShortNumber(const char* p, const char* end, double& value) noexcept {
  return detail::ReadGroupNumber(p, end, end, value);
}

}  // namespace MyFunc
