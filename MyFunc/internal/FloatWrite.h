// The writing stages of FloatText: a double's magnitude rounded to 15 significant
// digits, and the text of those digits. Internal to MyFunc; the tests hold each path
// against the others and against an exact reference.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "MyFunc/internal/Config.h"
#include "MyFunc/internal/FloatDigits.h"
#include "MyFunc/internal/ShortNumber.h"

// Internal linkage in every unit that includes it, as in one: the compiler then knows
// each callee's registers, and the hot path of FloatText keeps no stack frame for the
// rare call to the slow rounding.
namespace MyFunc::floattext {
namespace {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 64 x 64 -> 128-bit products and shifts, without __int128 where the target lacks it
// (the i686 build).
struct TU128 {
  std::uint64_t hi, lo;
};

inline TU128 Multiply(std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 U128;
  const U128 r = static_cast<U128>(a) * b;
  return {static_cast<std::uint64_t>(r >> 64), static_cast<std::uint64_t>(r)};
#else
  const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
#endif
}

// Strips trailing zeros of a 15-digit significand (at most 14 of them).
inline void StripZeros(detail::TDecimal& d) noexcept {
  if (d.significand % 100000000u == 0) {
    d.significand /= 100000000u;
    d.count -= 8;
  }
  if (d.significand % 10000u == 0) {
    d.significand /= 10000u;
    d.count -= 4;
  }
  if (d.significand % 100u == 0) {
    d.significand /= 100u;
    d.count -= 2;
  }
  if (d.significand % 10u == 0) {
    d.significand /= 10u;
    d.count -= 1;
  }
}

// The second rounding step: 18 digits (r18 from 10^17 to 10^18 inclusive, the top
// from a carry) to 15, a 16th digit of 5 or more rounding up. k is floor(log10) of
// the 18-digit value.
inline detail::TDecimal From18Digits(std::uint64_t r18, int k) noexcept {
  std::uint64_t r15 = r18 / 1000;
  if (r18 % 1000 >= 500) ++r15;
  if (r15 == detail::kPow10Int[15]) {
    r15 = detail::kPow10Int[14];
    ++k;
  }
  detail::TDecimal d{r15, 15, k + 1};
  StripZeros(d);
  return d;
}

// 10^q for every q that a double's 15-digit rounding needs, as the top 128 bits of
// its binary expansion, cut (not rounded), and the power of two of their last bit:
// 10^q = (Hi * 2^64 + Lo + f) * 2^Exp2 with 0 <= f < 1.
struct TPow10 {
  std::uint64_t Hi, Lo;
  int Exp2;
};

// q = 14 - floor(log10 x) and one less: from the largest double to the smallest
// subnormal.
inline constexpr int kMinQ = -294;
inline constexpr int kMaxQ = 338;

struct TPow10Table {
  TPow10 V[kMaxQ - kMinQ + 1];
  const TPow10& operator[](int q) const noexcept { return V[q - kMinQ]; }
};

// By exact big-integer arithmetic when compiling (some 25,000 limb operations), so the
// table holds no numbers typed in by hand and no initialiser runs before main.
inline constexpr TPow10Table MakePow10Table() noexcept {
  TPow10Table t{};
  constexpr int kLimbs = 40;  // 1280 bits, 32 to a limb, least significant first
  std::uint32_t a[kLimbs] = {};
  // 32 bits of a from bit s on; bits below 0 are zeros.
  auto bits32 = [&a](int s) -> std::uint64_t {
    if (s <= -32) return 0;
    if (s < 0) return std::uint64_t{a[0]} << -s & 0xFFFFFFFFu;
    const int j = s / 32, o = s % 32;
    std::uint64_t v = a[j] >> o;
    if (o != 0 && j + 1 < kLimbs) v |= std::uint64_t{a[j + 1]} << (32 - o);
    return v & 0xFFFFFFFFu;
  };
  auto top128 = [&](int shift) {
    int j = kLimbs - 1;
    while (a[j] == 0) --j;
    const int bits = 32 * j + 32 - std::countl_zero(a[j]);
    return TPow10{bits32(bits - 32) << 32 | bits32(bits - 64),
                  bits32(bits - 96) << 32 | bits32(bits - 128), bits - 128 + shift};
  };
  a[0] = 1;  // 10^0, then times 10 for each q > 0
  for (int q = 0; q <= kMaxQ; ++q) {
    if (q > 0) {
      std::uint64_t carry = 0;
      for (auto& limb : a) {
        const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
        limb = static_cast<std::uint32_t>(v);
        carry = v >> 32;
      }
    }
    t.V[q - kMinQ] = top128(0);
  }
  // floor(2^1248 / 10^-q) for q < 0, dividing by 10 once per step: nested floors of
  // divisions are the floor of the whole division. 2^1248 / 10^294 still has 271 bits.
  constexpr int kScale = 1248;
  for (auto& limb : a) limb = 0;
  a[kScale / 32] = 1u << (kScale % 32);
  for (int q = -1; q >= kMinQ; --q) {
    std::uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const std::uint64_t v = rest << 32 | a[i];
      a[i] = static_cast<std::uint32_t>(v / 10);
      rest = v % 10;
    }
    t.V[q - kMinQ] = top128(-kScale);
  }
  return t;
}

inline constexpr TPow10Table kPow10Table = MakePow10Table();

// A magnitude rounded to 0.d1..d15 x 10^E: R holds d1..d15 (10^14 <= R < 10^15), or 0
// when the rounding was declined.
struct TRounded {
  std::uint64_t R;
  int E;
};

// m * 2^e2 * 10^q (m shifted up by lead bits to fill 64) as an integer part below
// 2^54 and a 64-bit fraction, at most two units below the exact one, never above.
// Not Ok when the product's fraction bits would not fit the split into two words,
// which no power Round15 picks from a filled table gives.
struct TScaled {
  std::uint64_t Int, Fraction;
  bool Ok;
};

inline TScaled Scale(std::uint64_t mn, int e2, int lead, const TPow10& pow) noexcept {
  const TU128 high = Multiply(mn, pow.Hi);
  const std::uint64_t cross = Multiply(mn, pow.Lo).hi;
  const std::uint64_t tLo = high.lo + cross;
  const std::uint64_t tHi = high.hi + (tLo < cross ? 1 : 0);
  const int g = lead - e2 - pow.Exp2 - 128;  // fraction bits held in tHi
  if (g < 1 || g > 63) return {0, 0, false};
  return {tHi >> g, (tHi << (64 - g)) | (tLo >> g), true};
}

// The parts of a finite magnitude > 0 that Round15 works from.
struct TBinary {
  std::uint64_t Mn;  // the significand shifted up by Lead bits, its top bit set
  int E2;            // magnitude = m * 2^E2 for the significand m
  int Lead;          // zeros above m's top bit
  int K0;            // floor(log10 magnitude), or one less
};

VT_ALWAYS_INLINE TBinary Binary(double magnitude) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((1ull << 52) - 1);
  TBinary b{};
  if (biased != 0) [[likely]] {
    b.Mn = (m | 1ull << 52) << 11;
    b.E2 = biased - 1075;
    b.Lead = 11;
  } else {
    b.Lead = std::countl_zero(m);
    b.Mn = m << b.Lead;
    b.E2 = -1074;
  }
  // magnitude lies in [2^l, 2^(l+1)), so k = floor(log10) is k0 or k0 + 1.
  const int l = b.E2 + 63 - b.Lead;
  b.K0 = (l * 315653) >> 20;  // floor(l * log10 2), exact for |l| <= 2620
  return b;
}

// Rounding to 18 digits, ties to even, then to 15 with a 16th digit of 5 or more
// going up, comes down to one edge: the 15th digit goes up from 0.4995 of it on, and
// a product's fraction that close to it is left to the exact path.
inline constexpr std::uint64_t kEdge = 9214148664817921032ull;  // 0.4995 * 2^64, cut
inline constexpr std::uint64_t kDoubt = 1ull << 20;

// A finite magnitude > 0 rounded by a 64 x 128-bit product with the table's power of
// ten, for either k: declined in the rare case that the product's last bits could tip
// the rounding; the exact path decides those.
VT_NOINLINE inline TRounded Round15EitherK(double magnitude) noexcept {
  const TBinary b = Binary(magnitude);
  const int k0 = b.K0;
  // magnitude * 10^(14 - k0) holds the 15 digits before its point, or 16 when k is
  // k0 + 1 (a coin toss for computed values): then the 16th digit and the fraction
  // together decide the rounding, so one product serves both cases.
  const TScaled scaled = Scale(b.Mn, b.E2, b.Lead, kPow10Table[14 - k0]);  // in [10^14, 10^16)
  if (!scaled.Ok) [[unlikely]]
    return {};
  const bool wide = scaled.Int >= detail::kPow10Int[15];
  // Both cases are computed and one is taken by mask: which holds is no pattern a
  // branch could learn, and a compiler makes a branch of a choice when one side
  // costs more.
  const std::uint64_t wideMask = 0 - static_cast<std::uint64_t>(wide);
  const std::uint64_t tenth = scaled.Int / 10;
  const std::uint64_t y = scaled.Int ^ ((scaled.Int ^ tenth) & wideMask);
  const std::uint64_t digit16 = (scaled.Int - tenth * 10) & wideMask;  // 0 with 15 digits
  // With 16 digits the edge is a 16th digit of 4 and a fraction of 0.995, where the
  // product's error counts a tenth as much: the doubt spans ten times the width.
  constexpr std::uint64_t kWideEdge = 18354510353341003856ull;  // 10 * kEdge - 4 * 2^64
  const std::uint64_t edgeDigit = 4 & wideMask;
  const std::uint64_t edge = kEdge ^ ((kEdge ^ kWideEdge) & wideMask);
  const std::uint64_t doubt = kDoubt + ((9 * kDoubt) & wideMask);
  const bool onEdgeDigit = digit16 == edgeDigit;
  const std::uint64_t fraction = scaled.Fraction;
  if (onEdgeDigit & (fraction - (edge - doubt) < 2 * doubt)) [[unlikely]]
    return {};
  const bool up = (digit16 > edgeDigit) | (onEdgeDigit & (fraction >= edge));
  std::uint64_t q = y + (up ? 1 : 0);
  int e = k0 + (wide ? 1 : 0) + 1;
  if (q == detail::kPow10Int[15]) [[unlikely]] {  // 999999999999999.5 and the like carry
    q = detail::kPow10Int[14];
    ++e;
  }
  if (q < detail::kPow10Int[14]) [[unlikely]]
    return {};  // the product is never more than one unit low
  return {q, e};
}

// The doubles near 10^j, for j from -323 to 308, as repeated multiplication and
// division by 10 give them: exact from 10^0 to 10^22, elsewhere up to some hundred
// units of their last place off (more among the subnormals). Round15 only guesses k
// with them: a wrong guess costs time, never a digit.
inline constexpr int kMinPow10Double = -323;
inline constexpr auto kPow10Double = [] {
  std::array<double, 308 - kMinPow10Double + 1> t{};
  double p = 1;
  for (int j = 0; j <= 308; ++j) {
    t[static_cast<std::size_t>(j - kMinPow10Double)] = p;
    if (j < 308) p *= 10;
  }
  p = 1;
  for (int j = 0; j >= kMinPow10Double; --j) {
    t[static_cast<std::size_t>(j - kMinPow10Double)] = p;
    p /= 10;
  }
  return t;
}();

// Round15EitherK's rounding with k taken at once, so that the product always holds 15
// digits before its point: a comparison with the double nearest 10^(k0 + 1) picks k,
// and the product itself tells whether it picked right. When it holds 15 digits it is
// m * 2^e2 * 10^(14 - k) for the k it has, which is then floor(log10 magnitude),
// rounded as Round15EitherK rounds a product of 15 digits; otherwise, and near the
// edge, Round15EitherK decides. A product of 10^15 and a little may read as 10^15 - 1
// and a fraction near 1, so that one is left to it too. Inlined into WriteFloatText,
// which it makes faster (measured); the rounding for either k stays a function of its
// own, off the common path.
VT_ALWAYS_INLINE TRounded Round15(double magnitude) noexcept {
  const TBinary b = Binary(magnitude);
  const int k =
      b.K0 + (magnitude >= kPow10Double[static_cast<std::size_t>(b.K0 + 1 - kMinPow10Double)]);
  const TScaled scaled = Scale(b.Mn, b.E2, b.Lead, kPow10Table[14 - k]);
  // 10^15 - 1 is left out: rounding it up would carry.
  const bool fifteen = scaled.Int - detail::kPow10Int[14] < 9 * detail::kPow10Int[14] - 1;
  if (!(scaled.Ok & fifteen) | (scaled.Fraction - (kEdge - kDoubt) < 2 * kDoubt)) [[unlikely]]
    return Round15EitherK(magnitude);
  // Up or not is a coin toss for computed values: added, not branched on.
  return {scaled.Int + static_cast<std::uint64_t>(scaled.Fraction >= kEdge), k + 1};
}

// The exponent of scientific notation, "E", sign and digits, at p; returns the end.
inline char* WriteExponent(char* p, int e) noexcept {
  *p++ = 'E';
  int x = e - 1;
  if (x < 0) {
    *p++ = '-';
    x = -x;
  }
  if (x >= 100) {
    *p++ = static_cast<char>('0' + x / 100);
    x %= 100;
  } else if (x < 10) {
    *p++ = static_cast<char>('0' + x);
    return p;
  }
  std::memcpy(p, kDigitPairs + 2 * x, 2);
  return p + 2;
}

#if defined(MYFUNC_SSE2)

// The 16 digits of r < 10^16 as ASCII, the first in the lowest byte: r split into four
// groups of four digits, each group spread over four 16-bit lanes, where one
// multiplication by a reciprocal and one by a power of two give v / 1000, v / 100,
// v / 10 and v, and each lane less ten times the lane before it is one digit.
inline __m128i SixteenDigits(std::uint64_t r) noexcept {
  const auto high = static_cast<std::uint32_t>(r / 100000000);
  const auto low = static_cast<std::uint32_t>(r % 100000000);
  // The two halves in the two 64-bit lanes, each split at once into v / 10^4 (the
  // product with 2^45 / 10^4, rounded up, is exact for every 32-bit v) and v % 10^4.
  const __m128i halves = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(high)),
                                            _mm_cvtsi32_si128(static_cast<int>(low)));
  const __m128i groupQuotients =
      _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i remainders =
      _mm_sub_epi64(halves, _mm_mul_epu32(groupQuotients, _mm_set1_epi32(10000)));
  // 16-bit lanes a b c d, then a a b b c c d d, then four of each, times 4 so that
  // every quotient below keeps enough bits.
  const __m128i abcd = _mm_shuffle_epi32(
      _mm_or_si128(groupQuotients, _mm_slli_epi64(remainders, 16)), _MM_SHUFFLE(3, 1, 2, 0));
  const __m128i pairs = _mm_slli_epi16(_mm_unpacklo_epi16(abcd, abcd), 2);
  const __m128i ab = _mm_unpacklo_epi32(pairs, pairs);
  const __m128i cd = _mm_unpackhi_epi32(pairs, pairs);
  // 4v * 8389 >> 25 = v / 1000, 4v * 5243 >> 21 = v / 100, 4v * 6554 >> 18 = v / 10,
  // 4v * 32768 >> 17 = v, exact for v < 10^4; mulhi takes 16 bits of each shift.
  const __m128i reciprocal = _mm_setr_epi16(8389, 5243, 6554, -32768, 8389, 5243, 6554, -32768);
  const __m128i shift =
      _mm_setr_epi16(1 << 7, 1 << 11, 1 << 14, -32768, 1 << 7, 1 << 11, 1 << 14, -32768);
  const __m128i ten = _mm_set1_epi16(10);
  auto digits = [&](__m128i v) {
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(v, reciprocal), shift);
    return _mm_sub_epi16(quotients, _mm_slli_epi64(_mm_mullo_epi16(quotients, ten), 16));
  };
  return _mm_add_epi8(_mm_packus_epi16(digits(ab), digits(cd)), _mm_set1_epi8('0'));
}

// For a point at byte k of a 16-byte text: the bytes before it, the bytes after it, and
// the point itself.
struct alignas(16) TPointMasks {
  unsigned char Before[16], After[16], Dot[16];
};
inline constexpr auto kPointMasks = [] {
  std::array<TPointMasks, 16> t{};
  for (std::size_t k = 0; k < t.size(); ++k) {
    for (std::size_t i = 0; i < 16; ++i) {
      t[k].Before[i] = i < k ? 0xFF : 0;
      t[k].After[i] = i > k ? 0xFF : 0;
      t[k].Dot[i] = i == k ? '.' : 0;
    }
  }
  return t;
}();

inline __m128i Load16(const unsigned char* p) noexcept {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// The text of 0.d1..d15 x 10^e for r = d1..d15 (10^14 <= r < 10^15), trailing zeros
// dropped; returns the end. Whole 16-byte words are stored, so up to 32 bytes from p
// may be written.
inline char* WriteDecimal(char* p, std::uint64_t r, int e) noexcept {
  const __m128i digits = _mm_srli_si128(SixteenDigits(r), 1);  // d1..d15 and a zero byte
  const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(digits, _mm_set1_epi8('0')));
  const int n = static_cast<int>(std::bit_width(static_cast<unsigned>(~zeros & 0x7FFF)));
  if (e >= -3 && e <= 0) {
    std::memcpy(p, "0.000000", 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 - e), digits);
    return p + 2 - e + n;
  }
  // The digits before the point where they are, the rest one byte on, and the point
  // between them: a fixed text's integer part takes e digits (the ones beyond n are
  // zeros, which it needs anyway), a scientific one's the first digit.
  const bool fixed = e >= 1 && e <= 15;
  const TPointMasks& masks = kPointMasks[static_cast<std::size_t>(fixed ? e : 1)];
  const __m128i text =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(Load16(masks.Before), digits),
                                _mm_and_si128(Load16(masks.After), _mm_slli_si128(digits, 1))),
                   Load16(masks.Dot));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), text);
  if (fixed) return n <= e ? p + e : p + n + 1;
  return WriteExponent(p + (n > 1 ? n + 1 : 1), e);
}

#else

// 8 decimal digits of v < 10^8 as ASCII, the first digit in the lowest byte: the two
// halves of four digits, then four pairs, then eight digits, each split by one
// multiplication in every lane of the word.
inline std::uint64_t EightDigitText(std::uint32_t v) noexcept {
  // (v / 10^4) | (v % 10^4) << 32, with one multiplication for the remainder's part.
  const std::uint64_t high = v / 10000;
  const std::uint64_t merged = (std::uint64_t{v} << 32) - high * ((10000ull << 32) - 1);
  const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t pairs = ((merged - hundreds * 100) << 16) | hundreds;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  return (((pairs - tens * 10) << 8) | tens) | 0x3030303030303030ull;
}

// Two words of ASCII digits, the first digit in the lowest byte: Lo holds d1..d8, Hi
// d9..d15 and a zero byte. Stored as they are, they need no byte moved in memory.
struct TDigits {
  std::uint64_t Lo, Hi;
};

inline void Store(char* p, std::uint64_t word) noexcept {
  std::memcpy(p, &word, 8);
}

// The digits from d(k+1) on: the pair shifted down by k bytes (0 <= k < 15).
inline TDigits Skip(const TDigits& d, int k) noexcept {
  if (k == 0) return d;
  if (k >= 8) return {d.Hi >> (8 * (k - 8)), 0};
  return {(d.Lo >> (8 * k)) | (d.Hi << (64 - 8 * k)), d.Hi >> (8 * k)};
}

inline void StoreDigits(char* p, const TDigits& d) noexcept {
  Store(p, d.Lo);
  Store(p + 8, d.Hi);
}

// The text of 0.d1..d15 x 10^e for r = d1..d15 (10^14 <= r < 10^15), trailing zeros
// dropped; returns the end. Whole words are stored, so up to 32 bytes from p may be
// written.
inline char* WriteDecimal(char* p, std::uint64_t r, int e) noexcept {
  static_assert(std::endian::native == std::endian::little, "digits are stored low byte first");
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  const std::uint64_t first = EightDigitText(static_cast<std::uint32_t>(r / 100000000));  // 0d1..d7
  const std::uint64_t last = EightDigitText(static_cast<std::uint32_t>(r % 100000000));   // d8..d15
  const int n = last != kZeros ? 15 - (std::countl_zero(last - kZeros) >> 3)
                               : 7 - (std::countl_zero(first - kZeros) >> 3);
  const TDigits d{(first >> 8) | (last << 56), last >> 8};
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      std::memcpy(p, "0.000000", 8);
      StoreDigits(p + 2 - e, d);
      return p + 2 - e + n;
    }
    // The digits beyond n are zeros, which an integer part needs anyway.
    StoreDigits(p, d);
    if (n <= e) return p + e;
    p[e] = '.';
    StoreDigits(p + e + 1, Skip(d, e));
    return p + n + 1;
  }
  StoreDigits(p, d);
  p[1] = '.';
  StoreDigits(p + 2, Skip(d, 1));
  return WriteExponent(p + (n > 1 ? n + 1 : 1), e);
}

#endif  // MYFUNC_SSE2

}  // namespace
}  // namespace MyFunc::floattext

namespace MyFunc::detail {
namespace {

// The fast rounding path alone: false for the few magnitudes whose rounding its 128-bit
// power of ten cannot settle, which FloatText hands to RoundGeneral.
inline bool RoundFast(double magnitude, TDecimal& out) noexcept {
  const floattext::TRounded rounded = floattext::Round15(magnitude);
  if (rounded.R == 0) return false;
  out = TDecimal{rounded.R, 15, rounded.E};
  floattext::StripZeros(out);
  return true;
}

// The text of a value from its rounded digits (sign not included); returns the end.
inline char* FormatDecimal(char* p, const TDecimal& d) noexcept {
  return floattext::WriteDecimal(p, d.significand * kPow10Int[15 - d.count], d.exponent);
}

}  // namespace
}  // namespace MyFunc::detail
