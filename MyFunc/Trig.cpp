// Sine, cosine and arc tangent, correctly rounded, from IEEE double operations
// alone: no library call, no extended precision, no fused multiply-add, so every
// compiler and target writes the same bits.
//
// Each function first evaluates its result as a double-double whose relative error
// stays below 2^-69.5, and returns it when both ends of that error interval round to
// the same double; that decides all but one call in 10,000 or so. The rest take a
// slow path in wide fixed-point integer arithmetic (352 fraction bits), far closer
// than any double's sine, cosine or arc tangent comes to a rounding boundary.
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "MyFunc/MyFunc.h"
#include "MyFunc/internal/TrigStage.h"
#include "MyFunc/internal/TrigTables.h"

// The reduction of the common arguments is kept in its caller, where the compiler
// takes the hint: a call would pass its result through memory.
#if defined(__GNUC__)
#define VT_TRIG_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define VT_TRIG_INLINE __forceinline
#else
#define VT_TRIG_INLINE inline
#endif

namespace MyFunc {

namespace {

namespace T = TrigTables;

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kFractionMask = 0x000fffffffffffffu;
constexpr std::uint64_t kHiddenBit = 0x0010000000000000u;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rounding tests' margins: some three times the fast paths' worst relative
// errors (below 2^-69.5, shown where each is computed), which leaves room for the
// test's own rounding (2^-69 at most, see Decided).
constexpr double kSinCosError = 0x1p-68;
constexpr double kArcTanError = 0x1p-68;

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}
double FromBits(std::uint64_t b) {
  return std::bit_cast<double>(b);
}
double Abs(double x) {
  return FromBits(Bits(x) & ~kSignBit);
}
bool SignBit(double x) {
  return (Bits(x) & kSignBit) != 0;
}
double WithSign(double magnitude, bool negative) {
  return FromBits(Bits(magnitude) | (negative ? kSignBit : 0));
}

// -1 or 1, built from the bit so that no branch is taken on a sign that is as
// likely either way.
double Unit(bool negative) {
  return FromBits(0x3ff0000000000000u | (static_cast<std::uint64_t>(negative) << 63));
}

// A positive finite double as m * 2^e with m in [2^52, 2^53), subnormals included.
struct TParts {
  std::uint64_t m;
  int e;
};

TParts Decompose(double a) {
  const std::uint64_t b = Bits(a) & ~kSignBit;
  const int field = static_cast<int>(b >> 52);
  const std::uint64_t fraction = b & kFractionMask;
  if (field == 0) {
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, -1074 - shift};
  }
  return {fraction | kHiddenBit, field - 1075};
}

// m * 2^e for m up to 2^53; a result below 2^-1022 must have e = -1074.
double Compose(std::uint64_t m, int e) {
  if ((m >> 53) != 0) {
    m >>= 1;
    ++e;
  }
  if (m < kHiddenBit) return FromBits(m);
  return FromBits((static_cast<std::uint64_t>(e + 1075) << 52) | (m & kFractionMask));
}

// v + kShifter - kShifter is the integer nearest 0 <= v < 2^51, ties to even, in one
// rounding (v + 0.5 may round up to j where v's binade lies below j's, and v - j
// would not be exact); the low bits of v + kShifter are that integer's.
constexpr double kShifter = 0x1.8p52;
int NearestInt(double v) {
  return static_cast<int>((v + kShifter) - kShifter);
}

// --- Double-double arithmetic

struct TDd {
  double hi, lo;
};

TDd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|, or a = 0.
TDd FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo, each of at most 26 significant bits.
void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;
  hi = c - (c - a);
  lo = a - hi;
}

// Dekker's exact product.
TDd TwoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// The double nearest every value within error * |hi| of hi + lo, when there is one.
// lo need not be below an ulp of hi: with |lo| <= 2^-16 |hi|, rounding lo +- margin
// moves the ends by 2^-69 |hi| at most, which the margins allow for.
bool Decided(TDd v, double error, double& out) {
  const double margin = error * v.hi;  // either sign: up and down only trade places
  const double up = v.hi + (v.lo + margin);
  const double down = v.hi + (v.lo - margin);
  if (up != down) return false;
  out = up;
  return true;
}

// The same for b of at most 26 significant bits, which needs no split.
TDd TwoProdShort(double a, double b) {
  const double p = a * b;
  double ah, al;
  Split(a, ah, al);
  return {p, (ah * b - p) + al * b};
}

// --- Wide fixed-point numbers for the slow path: 11 fraction words, least
// significant first, then one integer word. Values are never negative.

constexpr int kWords = 12;
constexpr int kFractionBits = 32 * (kWords - 1);

struct TWide {
  std::uint32_t w[kWords] = {};
};

TWide WideOf(const std::uint32_t (&words)[kWords]) {
  TWide a;
  for (int i = 0; i < kWords; ++i) a.w[i] = words[i];
  return a;
}

TWide WideOne() {
  TWide a;
  a.w[kWords - 1] = 1;
  return a;
}

bool IsZero(const TWide& a) {
  for (std::uint32_t w : a.w)
    if (w != 0) return false;
  return true;
}

bool Less(const TWide& a, const TWide& b) {
  for (int i = kWords - 1; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
  return false;
}

void Add(TWide& a, const TWide& b) {
  std::uint64_t carry = 0;
  for (int i = 0; i < kWords; ++i) {
    carry += static_cast<std::uint64_t>(a.w[i]) + b.w[i];
    a.w[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
}

// a >= b.
void Sub(TWide& a, const TWide& b) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t d = static_cast<std::uint64_t>(a.w[i]) - b.w[i] - borrow;
    a.w[i] = static_cast<std::uint32_t>(d);
    borrow = (d >> 32) & 1;
  }
}

// The product, truncated to the fraction words; the integer part must fit one word.
// A zero word of a adds nothing: the series' terms, as they shrink, skip their rows.
TWide Mul(const TWide& a, const TWide& b) {
  std::uint32_t r[2 * kWords] = {};
  for (int i = 0; i < kWords; ++i) {
    if (a.w[i] == 0) continue;
    std::uint64_t carry = 0;
    for (int j = 0; j < kWords; ++j) {
      carry += static_cast<std::uint64_t>(a.w[i]) * b.w[j] + r[i + j];
      r[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    r[i + kWords] = static_cast<std::uint32_t>(carry);
  }
  TWide p;
  for (int i = 0; i < kWords; ++i) p.w[i] = r[i + kWords - 1];
  return p;
}

// The leading zero words, which a shrinking term has more of at each step, take no
// division.
void DivSmall(TWide& a, std::uint32_t d) {
  int i = kWords - 1;
  while (i >= 0 && a.w[i] == 0) --i;
  std::uint64_t rem = 0;
  for (; i >= 0; --i) {
    const std::uint64_t cur = (rem << 32) | a.w[i];
    a.w[i] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
}

bool Bit(const TWide& a, int i) {
  return ((a.w[i / 32] >> (i % 32)) & 1) != 0;
}
void SetBit(TWide& a, int i) {
  a.w[i / 32] |= 1u << (i % 32);
}

// A non-negative double below 2^32; bits below 2^-352 are dropped.
TWide WideOf(double a) {
  TWide r;
  if (a == 0) return r;
  const TParts p = Decompose(a);
  for (int i = 0; i < 53; ++i) {
    const int at = p.e + kFractionBits + i;
    if (at >= 0 && ((p.m >> i) & 1) != 0) SetBit(r, at);
  }
  return r;
}

// The double nearest a, for a from 2^-290 up. The value a stands for is never a
// midpoint, and it lies far closer to a than any midpoint does.
double ToDouble(const TWide& a) {
  int top = 32 * kWords - 1;
  while (top >= 0 && !Bit(a, top)) --top;
  if (top < 53) return 0;
  std::uint64_t m = 0;
  for (int i = top; i > top - 53; --i) m = (m << 1) | (Bit(a, i) ? 1u : 0u);
  const bool half = Bit(a, top - 53);
  bool below = false;
  for (int i = top - 54; i >= 0 && !below; --i) below = Bit(a, i);
  if (half && (below || (m & 1) != 0)) ++m;
  return Compose(m, top - 52 - kFractionBits);
}

// sin r and cos r for 0 <= r <= pi/4 and a hair, by their Taylor series.
void WideSinCos(const TWide& r, TWide& s, TWide& c) {
  const TWide r2 = Mul(r, r);
  TWide term = r;
  s = r;
  for (std::uint32_t k = 2;; k += 2) {
    term = Mul(term, r2);
    DivSmall(term, k * (k + 1));
    if (IsZero(term)) break;
    if ((k / 2) % 2 == 1) {
      Sub(s, term);
    } else {
      Add(s, term);
    }
  }
  term = WideOne();
  c = WideOne();
  for (std::uint32_t k = 1;; k += 2) {
    term = Mul(term, r2);
    DivSmall(term, k * (k + 1));
    if (IsZero(term)) break;
    if (((k + 1) / 2) % 2 == 1) {
      Sub(c, term);
    } else {
      Add(c, term);
    }
  }
}

// 32 bits of 2/pi from bit `first` on, bit 1 being the first after the point.
std::uint32_t TwoOverPiWord(int first) {
  constexpr int kCount = static_cast<int>(std::size(T::kTwoOverPiBits));
  const int at = first - 1 + 512;  // kept positive (first > -500), so / and % round down
  const int index = at / 32 - 16;
  const int offset = at % 32;
  auto word = [](int i) -> std::uint64_t {
    return i >= 0 && i < kCount ? T::kTwoOverPiBits[i] : 0;
  };
  const std::uint64_t pair = (word(index) << 32) | word(index + 1);
  return static_cast<std::uint32_t>((pair << offset) >> 32);
}

// ax = (quadrant + f) * pi/2 with |f| <= 1/2; r = |f| * pi/2.
struct TReduced {
  TWide r;
  unsigned quadrant;
  bool negative;
};

// Payne and Hanek's reduction: only the bits of 2/pi that reach the fraction and
// the quadrant of m * 2^e * 2/pi take part; those before them add multiples of 4.
TReduced WideReduce(double ax) {
  const TParts p = Decompose(ax);
  const int first = p.e - 31;
  // m times the 384 bits of 2/pi from `first` on, weighted so that 352 bits of the
  // product lie after the point.
  std::uint32_t chunk[kWords];
  for (int j = 0; j < kWords; ++j) chunk[kWords - 1 - j] = TwoOverPiWord(first + 32 * j);
  const std::uint32_t m[2] = {static_cast<std::uint32_t>(p.m),
                              static_cast<std::uint32_t>(p.m >> 32)};
  std::uint32_t prod[kWords + 2] = {};
  for (int i = 0; i < 2; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < kWords; ++j) {
      carry += static_cast<std::uint64_t>(m[i]) * chunk[j] + prod[i + j];
      prod[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    prod[i + kWords] = static_cast<std::uint32_t>(carry);
  }
  TReduced red;
  TWide f;
  for (int i = 0; i < kWords - 1; ++i) f.w[i] = prod[i];
  red.quadrant = prod[kWords - 1] & 3;
  red.negative = (f.w[kWords - 2] >> 31) != 0;
  if (red.negative) {
    TWide one = WideOne();
    Sub(one, f);
    f = one;
    ++red.quadrant;
  }
  red.r = Mul(f, WideOf(T::kPiOver2Wide));
  return red;
}

// sin(|x| = q * pi/2 + r) is sin r, cos r, -sin r, -cos r for q = 0 .. 3, and
// cos(|x|) = sin(|x| + pi/2); sin is odd, cos even.
struct TQuadrant {
  bool useCos;
  bool negative;
};

TQuadrant Quadrant(unsigned q, bool cosine, bool rNegative, bool xNegative) {
  q += cosine ? 1u : 0u;
  const bool useCos = (q & 1) != 0;
  // Without branches: the signs are as likely either way.
  return {useCos, ((q & 2) != 0) != ((!useCos && rNegative) != (!cosine && xNegative))};
}

double SlowSinCos(double x, bool cosine) {
  const TReduced red = WideReduce(Abs(x));
  TWide s, c;
  WideSinCos(red.r, s, c);
  const TQuadrant q = Quadrant(red.quadrant, cosine, red.negative, SignBit(x));
  return WithSign(ToDouble(q.useCos ? c : s), q.negative);
}

// The result for an argument that takes no fast path: an infinity gives the x86
// default not-a-number and a not-a-number itself made quiet, both chosen here
// rather than left to the operations a compiler picks; any other the slow path.
constexpr std::uint64_t kQuietBit = 0x0008000000000000u;
constexpr std::uint64_t kDefaultNaN = 0xfff8000000000000u;

double SinCosOutside(double x, bool cosine) {
  const std::uint64_t b = Bits(x) & ~kSignBit;
  if (b > 0x7ff0000000000000u) return FromBits(Bits(x) | kQuietBit);
  if (b == 0x7ff0000000000000u) return FromBits(kDefaultNaN);
  return SlowSinCos(x, cosine);
}

// x = (4n + quadrant) pi/2 + r for an integer n, |r| <= pi/4 and a hair.
struct TFastReduced {
  TDd r;
  unsigned quadrant;
};

// Cody and Waite's reduction for |x| <= 2^20: k times each part of pi/2 but the last
// is exact. Three parts leave r good to 2^-100, enough unless r is tiny. x is taken
// of either sign (k and the quadrant are then negative or positive alike).
VT_TRIG_INLINE TFastReduced ReduceSmall(double x) {
  const double shifted = x * T::kTwoOverPi + kShifter;
  const double kd = shifted - kShifter;
  const auto quadrant = static_cast<unsigned>(Bits(shifted)) & 3u;
  const double a = x - kd * T::kPiOver2Parts[0];
  TDd r;
  if (a * a >= 0x1p-26) {  // |a| >= 2^-13 outweighs k times the second part
    r = FastTwoSum(a, -(kd * T::kPiOver2Parts[1]));
    r.lo -= kd * T::kPiOver2Parts[2] + kd * T::kPiOver2Parts[3];
  } else {
    r = TwoSum(a, -(kd * T::kPiOver2Parts[1]));
    for (int i = 2; i < 4; ++i) {
      const TDd t = TwoSum(r.hi, -(kd * T::kPiOver2Parts[i]));
      r = {t.hi, t.lo + r.lo};
    }
    r = TwoSum(r.hi, r.lo - kd * T::kPiOver2Parts[4]);
  }
  return {r, quadrant};
}

// Cody and Waite's reduction again for 2^20 < |x| < 2^27, with parts of 26 bits on
// fixed grids: k times each is exact, and so are x - k P0 (the two lie within a
// factor of 2) and that minus k P1 (a multiple of 2^-51, x's being of 2^-32, below
// 1). Past these only the parts that reach r's last bits take part.
TFastReduced ReduceMedium(double x) {
  const double* part = T::kPiOver2Parts26;
  const double shifted = x * T::kTwoOverPi + kShifter;
  const double kd = shifted - kShifter;
  const auto quadrant = static_cast<unsigned>(Bits(shifted)) & 3u;
  const double b = (x - kd * part[0]) - kd * part[1];
  TDd r;
  if (b * b >= 0x1p-26) {  // |b| >= 2^-13: k P3 and on fall below 2^-90 |b|
    r = FastTwoSum(b, -(kd * part[2]));
    r.lo -= kd * part[3] + kd * part[4];
  } else {
    r = TwoSum(b, -(kd * part[2]));
    for (int i = 3; i < 6; ++i) {
      const TDd t = TwoSum(r.hi, -(kd * part[i]));
      r = {t.hi, t.lo + r.lo};
    }
    r = TwoSum(r.hi, r.lo - kd * part[6]);
  }
  return {r, quadrant};
}

// Payne and Hanek's reduction for finite |x| >= 2^27, in 32-bit words: the
// significand m times the 224 bits of 2/pi from the one of weight 2^(1 - e) on
// (|x| = m 2^e) gives the quadrant and the fraction f. The bits before them add
// multiples of 4, those after less than 2^-169; no double lies within 2^-61.5 pi/2
// of a multiple of pi/2 (scripts/trig-tables.py searches every binade), so f keeps
// 107 bits, of which the double-double takes 106. False for an infinity or a
// not-a-number, and for a fraction below 2^-62, which no double has.
constexpr int kReduceWords = 7;

bool ReduceLarge(double x, TFastReduced& out) {
  if (x < 0x1p27 && x > -0x1p27) {
    out = ReduceMedium(x);
    return true;
  }
  const std::uint64_t b = Bits(x) & ~kSignBit;
  if (b >= 0x7ff0000000000000u) return false;
  const std::uint64_t m = (b & kFractionMask) | kHiddenBit;
  const int e = static_cast<int>(b >> 52) - 1075;  // -25 and up
  // The bit of 2/pi of weight 2^(1 - e), counted from 0 for the first after the
  // point; 64 added keeps it positive, so / and % round down.
  const int at = e - 2 + 64;
  const int index = at / 32 - 2;
  const int offset = at % 32;
  auto word = [](int i) -> std::uint64_t { return i >= 0 ? T::kTwoOverPiBits[i] : 0; };
  // The words are held in 64 bits: a pair of 32-bit stores read back as one 64-bit
  // load would wait for both.
  std::uint64_t c[kReduceWords];  // least significant first
  for (int j = 0; j < kReduceWords; ++j) {
    const std::uint64_t pair = (word(index + j) << 32) | word(index + j + 1);
    c[kReduceWords - 1 - j] = ((pair << offset) >> 32);
  }
  // m * c modulo 2^224: the top two bits are the quadrant, the 222 below f.
  const std::uint64_t mLo = m & 0xffffffffu, mHi = m >> 32;
  std::uint64_t w[kReduceWords];
  std::uint64_t carry = 0;
  for (int j = 0; j < kReduceWords; ++j) {
    carry += mLo * c[j];
    w[j] = carry & 0xffffffffu;
    carry >>= 32;
  }
  carry = 0;
  for (int j = 1; j < kReduceWords; ++j) {
    carry += mHi * c[j - 1] + w[j];
    w[j] = carry & 0xffffffffu;
    carry >>= 32;
  }
  auto pair = [&w](int i) { return (w[i + 1] << 32) | w[i]; };
  // f = (a 2^2) 2^-64 + b 2^-128 + c 2^-192, the lowest word dropped. f >= 1/2
  // turns into f - 1 toward the next quadrant: its magnitude is the complement of
  // f's bits (short by 2^-190). Without branches: either is as likely.
  std::uint64_t fa = pair(5), fb = pair(3), fc = pair(1);
  const std::uint64_t above = (fa >> 61) & 1;
  const auto quadrant = static_cast<unsigned>((fa >> 62) + above);
  const std::uint64_t flip = 0 - above;
  fa = (fa ^ flip) << 2;
  fb ^= flip;
  fc ^= flip;
  if (fa == 0) return false;
  // The 128 bits of f from its leading one: f = (h 2^-64 + l 2^-128) 2^-n.
  const int n = std::countl_zero(fa);
  const int shift = n + 2;  // fa's bits came 2 places from fb's
  const std::uint64_t h = (fa << n) | (fb >> (64 - shift));
  const std::uint64_t l = (fb << shift) | (fc >> (64 - shift));
  const double hi =
      FromBits((static_cast<std::uint64_t>(1022 - n) << 52) | ((h >> 11) & kFractionMask));
  const auto rest = static_cast<std::int64_t>(((h & 0x7ff) << 42) | (l >> 22));
  const double lo =
      static_cast<double>(rest) * FromBits(static_cast<std::uint64_t>(1023 - 106 - n) << 52);
  const TDd p = TwoProd(hi, T::kPiOver2Hi);
  const TDd r = FastTwoSum(p.hi, p.lo + (hi * T::kPiOver2Lo + lo * T::kPiOver2Hi));
  const bool xNegative = SignBit(x);
  const double sign = Unit((above != 0) != xNegative);
  out = {{r.hi * sign, r.lo * sign}, (xNegative ? 0u - quadrant : quadrant) & 3u};
  return true;
}

// sin x and cos x from x = (kQuadrant + 4n) pi/2 + r, with the quadrant known where
// it is written, so that no sign and no choice between sine and cosine waits for
// the argument: |r| = c + d + dLo with c = j/512 nearest |r|, d = |r| - c exact (|r|
// itself for j = 0, else a multiple of 2^-62 below 2^-10) and dLo, without kLo,
// zero. sin(c + d + dLo) is
//   S + C (d + dLo) + S cosTail + C (sinTail - d^2 dLo / 2),  cosTail with - d dLo,
// from the table's S = sin c and C = cos c (to 2^-105), and cos(c + d + dLo) the same
// sum with S and C swapped and d, dLo negated, as the sine's series is odd and the
// cosine's even. The error, relative to the result (at least S/2 for the sine, C/2
// for the cosine, with j >= 1; for j = 0, the sine's is about |r| itself):
//  - C's rest after its 26-bit head: 2^-79 C, times d;
//  - the head times d1 and d2 (26 bits each) is exact, and so is the first sum, as S
//    lies at least 2^-10 above C d1 (j >= 1) or is zero;
//  - cosTail, below 2^-21 and rounded three times: 2^-73, times S; sinTail, below
//    2^-32, to 2^-82; the series cut after d^7 and d^6: below 2^-90; dLo's products,
//    below 2^-20 dLo: 2^-72 dLo;
//  - the rest, below 2^-25 of the result, rounded five times: 2^-76.
// So below 2^-71.5 with r's own error: inside the quarter of kSinCosError the tests
// hold it to.
template <bool kSin, bool kCos, bool kStage, bool kLo, unsigned kQuadrant>
VT_TRIG_INLINE void TableSinCos(double x, TDd r, double* s, double* c, detail::TTrigStage* stage) {
  const bool rNegative = SignBit(r.hi);
  const double a = std::fabs(r.hi);
  const double dLo = kLo ? FromBits(Bits(r.lo) ^ (Bits(r.hi) & kSignBit)) : 0;
  const double jShifted = a * 512.0 + kShifter;
  const double* e = T::kSinCos[Bits(jShifted) & 0x3ff];
  const double d = a - (jShifted - kShifter) * (1.0 / 512);
  const double z = d * d;
  const double sinTail = d * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)));
  double cosTail = -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720));
  double sinPart = sinTail;
  if constexpr (kLo) {
    cosTail -= d * dLo;
    sinPart = (dLo + sinTail) - 0.5 * z * dLo;
  }
  double d1, d2;
  Split(d, d1, d2);
  auto result = [&](bool cosine) {
    const TQuadrant q = Quadrant(kQuadrant, cosine, rNegative, SignBit(x));
    // u = 0: the sine's sum, u = 4: the cosine's (with -d).
    const int u = q.useCos ? 4 : 0;
    const double unit = q.useCos ? -1.0 : 1.0;
    const double main = e[u];
    const TDd h = FastTwoSum(main, e[6 - u] * (unit * d1));
    const double lo = (e[6 - u] * (unit * d2) +
                       ((e[7 - u] * (unit * d) + e[4 - u] * (unit * sinPart)) + main * cosTail)) +
                      (e[u + 1] + h.lo);
    if constexpr (kStage) {
      *stage = {h.hi, lo, kSinCosError, true};
      return 0.0;
    }
    double out;
    if (!Decided({h.hi, lo}, kSinCosError, out)) return SlowSinCos(x, cosine);
    return WithSign(out, q.negative);
  };
  if constexpr (kSin) *s = result(false);
  if constexpr (kCos) *c = result(true);
}

// The sine into *s and the cosine into *c, each when asked for; the tree wants
// both of one angle, which share the reduction and the series. With kStage, the
// fast path's value of the one asked for goes to *stage instead, untested.
template <bool kSin, bool kCos, bool kStage = false>
VT_TRIG_INLINE void SinCosInto(double x, double* s, double* c,
                               detail::TTrigStage* stage = nullptr) {
  // The fast path for small x works on x itself and compares rather than takes |x|:
  // both stay in the floating-point registers.
  TFastReduced red;
  bool tiny = false;
  if (!(x <= 0x1p20 && x >= -0x1p20)) {
    if (!ReduceLarge(x, red)) {
      if constexpr (kStage) return;
      if constexpr (kSin) *s = SinCosOutside(x, false);
      if constexpr (kCos) *c = SinCosOutside(x, true);
      return;
    }
  } else {
    // sin x = x (1 - x^2/6 ...) and cos x = 1 - x^2/2 ... round to x and 1 below
    // these. (By squares: one comparison, not a branch on the sign.)
    tiny = x * x < 0x1p-52;
    if (tiny) {
      if constexpr (kSin && !kStage) *s = x;
      if constexpr (!kCos) return;
      if (x * x < 0x1p-54) {
        if constexpr (!kStage) *c = 1.0;
        return;
      }
    }
    if (x * x < 0x1p-18) {
      // |x| < 2^-9: the table's first entry, sin 0 = 0 and cos 0 = 1, leaves the
      // short series alone: x + x^3 (-1/6 ...) and 1 - x^2/2 ....
      const double z = x * x;
      const TDd values[2] = {{x, x * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)))},
                             {1.0, -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720))}};
      auto near = [&](bool cosine) {
        const TDd v = values[cosine ? 1 : 0];
        if constexpr (kStage) {
          *stage = {v.hi, v.lo, kSinCosError, true};
          return 0.0;
        }
        double out;
        return Decided(v, kSinCosError, out) ? out : SlowSinCos(x, cosine);
      };
      if constexpr (kSin) {
        if (!tiny) *s = near(false);
      }
      if constexpr (kCos) *c = near(true);
      return;
    }
    if (x * x < 1.0) {
      // 2^-9 <= |x| < 1: no reduction, |x| itself on the table (which runs to 1).
      TableSinCos<kSin, kCos, kStage, false, 0>(x, {std::fabs(x), 0}, s, c, stage);
      return;
    }
    if (x * x < 4.0) {
      // 1 <= |x| < 2: |x| - pi/2, of either sign, is r. |x| minus the first part of
      // pi/2 is exact (the two lie within a factor of 2), the rest's two parts leave
      // 2^-140 out, and no double lies within 2^-54 of pi/2: r is good to 2^-86.
      const TDd t = TwoSum(std::fabs(x) - T::kPiOver2Parts[0], -T::kPiOver2RestHi);
      TableSinCos<kSin, kCos, kStage, true, 1>(x, {t.hi, t.lo - T::kPiOver2RestLo}, s, c, stage);
      return;
    }
    red = ReduceSmall(x);
  }
  const TDd r = red.r;
  // r = c + d, c = j/512 nearest r, |d| <= 1/1024: sin(c + d) from the table of
  // sin |c| and cos |c| and short series. d.lo may be far above an ulp of d.hi: its
  // share of d^3/6 is kept too.
  const double jShifted = r.hi * 512.0 + kShifter;
  const auto jBits =
      static_cast<std::int64_t>(Bits(jShifted) & kFractionMask) - (std::int64_t{1} << 51);
  const bool cNegative = jBits < 0;
  const TDd d{r.hi - (jShifted - kShifter) * (1.0 / 512), r.lo};
  const double z = d.hi * d.hi;
  const double sinTail = d.hi * z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)));
  const double cosTail = -z * 0.5 + z * z * (1.0 / 24 - z * (1.0 / 720)) - d.hi * d.lo;
  // d = d1 + d2 with d1 of 26 bits and d2 of 27, so a 26-bit head times each is exact.
  double d1, d2;
  Split(d.hi, d1, d2);
  const double* e = T::kSinCos[(jBits ^ (jBits >> 63)) - (jBits >> 63)];
  auto result = [&](bool cosine) {
    const TQuadrant q = Quadrant(red.quadrant, cosine, false, false);
    // sin: S + C d + S cosTail + C sinTail;  cos: C - S d + C cosTail - S sinTail,
    // with S = sin c and C = cos c. The signs are multiplied in, built from bits,
    // as either is as likely as the other; none of them waits for d.
    const int u = q.useCos ? 4 : 0;
    const double mainUnit = Unit(!q.useCos && cNegative);
    const double slopeUnit = Unit(q.useCos && !cNegative);
    const double main = e[u] * mainUnit;
    const double mainLo = e[u + 1] * mainUnit;
    const double slope = e[4 - u] * slopeUnit;
    const double slopeHead = e[6 - u] * slopeUnit;
    const double slopeRest = e[7 - u] * slopeUnit;
    const TDd h = FastTwoSum(main, slopeHead * d1);
    const double lo =
        (slopeHead * d2 +
         ((slopeRest * d.hi + slope * ((d.lo + sinTail) - 0.5 * z * d.lo)) + main * cosTail)) +
        (mainLo + h.lo);
    if constexpr (kStage) {
      *stage = {h.hi, lo, kSinCosError, true};
      return 0.0;
    }
    double out;
    if (!Decided({h.hi, lo}, kSinCosError, out)) return SlowSinCos(x, cosine);
    return out * Unit(q.negative);
  };
  if constexpr (kSin) {
    if (!tiny) *s = result(false);
  }
  if constexpr (kCos) *c = result(true);
}

// --- Arc tangent

// t = n/d with n and d from their parts; t <= 1. The quotient's bit of weight
// 2^(et - i) is the i-th bit of the long division of N by D.
TWide WideQuotient(TParts n, TParts d) {
  const int et = n.e - d.e;
  TWide t;
  std::uint64_t rem = n.m;
  for (int i = 0;; ++i) {
    const int at = kFractionBits + et - i;
    if (at < 0) break;
    if (rem >= d.m) {
      rem -= d.m;
      SetBit(t, at);
    }
    rem <<= 1;
  }
  return t;
}

// atan(t) for t = n/d below 2^-61 lies below t by less than t^3/3, far less than
// such a quotient's distance from any midpoint but an exact one: it rounds as t
// does, an exact tie (possible among subnormals) going toward zero.
double TinyQuotient(TParts n, TParts d) {
  const int et = n.e - d.e;
  std::uint64_t q = 0, rem = n.m;
  for (int i = 0; i < 56; ++i) {  // q = floor(N/D * 2^55), from 2^54 up
    q <<= 1;
    if (rem >= d.m) {
      rem -= d.m;
      q |= 1;
    }
    rem <<= 1;
  }
  const int length = 64 - std::countl_zero(q);
  int shift = length - 53;
  if (et - 55 + shift < -1074) shift = -1074 - et + 55;
  if (shift > 56) return 0;
  const std::uint64_t mant = q >> shift;
  const bool half = ((q >> (shift - 1)) & 1) != 0;
  const bool below = (q & ((std::uint64_t{1} << (shift - 1)) - 1)) != 0 || rem != 0;
  return Compose(mant + (half && below ? 1 : 0), et - 55 + shift);
}

// The result from atan(t) (t <= 1): atan(t), pi - atan(t), pi/2 - atan(t) or
// pi/2 + atan(t), as the octant asks.
struct TOctant {
  bool swapped;
  bool xNegative;
};

// Newton's iteration on sin a - t cos a = 0: with cos a as the inverse slope, each
// step squares the error, from the fast path's 2^-69.5 to below 2^-300 in three.
// The series give sin a and cos a once; each step then turns them by its own small
// angle, whose sine and cosine take a few terms.
double SlowArcTan(TParts n, TParts d, TDd start, TOctant oct) {
  const TWide t = WideQuotient(n, d);
  TWide a = WideOf(start.hi);
  if (start.lo >= 0) {
    Add(a, WideOf(start.lo));
  } else {
    Sub(a, WideOf(-start.lo));
  }
  TWide s, c;
  WideSinCos(a, s, c);
  for (int step = 0; step < 3; ++step) {
    // a moves by delta = (t c - s) c, of either sign.
    const TWide tc = Mul(t, c);
    const bool up = Less(s, tc);
    TWide g = up ? tc : s;
    Sub(g, up ? s : tc);
    const TWide delta = Mul(g, c);
    if (up) {
      Add(a, delta);
    } else {
      Sub(a, delta);
    }
    // |delta| < 2^-69 (a >= atan 2^-62 lies far above it): sin delta = delta -
    // delta^3/6 + delta^5/120 and cos delta = 1 - delta^2/2 + delta^4/24 leave out
    // less than 2^-400.
    const TWide d2 = Mul(delta, delta);
    TWide d3 = Mul(d2, delta);
    DivSmall(d3, 6);
    TWide d5 = Mul(d3, d2);
    DivSmall(d5, 20);
    TWide sinD = delta;
    Sub(sinD, d3);
    Add(sinD, d5);
    TWide half = d2;
    DivSmall(half, 2);
    TWide d4 = Mul(d2, d2);
    DivSmall(d4, 24);
    TWide cosD = WideOne();
    Sub(cosD, half);
    Add(cosD, d4);
    // sin(a +- |delta|) = s cos delta +- c sin |delta|, cos(a +- |delta|) =
    // c cos delta -+ s sin |delta|.
    const TWide cs = Mul(c, sinD);
    const TWide ss = Mul(s, sinD);
    s = Mul(s, cosD);
    c = Mul(c, cosD);
    if (up) {
      Add(s, cs);
      Sub(c, ss);
    } else {
      Sub(s, cs);
      Add(c, ss);
    }
  }
  if (!oct.swapped && !oct.xNegative) return ToDouble(a);
  if (oct.swapped && oct.xNegative) {
    TWide v = WideOf(T::kPiOver2Wide);
    Add(v, a);
    return ToDouble(v);
  }
  TWide v = WideOf(oct.swapped ? T::kPiOver2Wide : T::kPiWide);
  Sub(v, a);
  return ToDouble(v);
}

// atan2 for finite positive y and x. With kStage, the fast path's value goes to
// *stage instead, untested.
template <bool kStage>
double ArcTanPositive(double ay, double ax, bool xNegative, detail::TTrigStage* stage) {
  const TOctant oct{ay > ax, xNegative};
  double sn = oct.swapped ? ax : ay;
  double sd = oct.swapped ? ay : ax;
  // Most pairs need no scaling: their exact products below neither overflow nor
  // lose bits. The others are scaled so that sd lies in [1, 2).
  if (!(sd <= 0x1p400 && sd >= 0x1p-400 && sn >= sd * 0x1p-61)) {
    const TParts n = Decompose(sn);
    const TParts d = Decompose(sd);
    const int et = n.e - d.e;  // t = n/d lies in [2^(et-1), 2^(et+1))
    if (et < -62) {
      // pi/2 +- t and pi - t round as pi/2 and pi do.
      if (oct.swapped) return T::kPiOver2Hi;
      if (xNegative) return T::kPiHi;
      return TinyQuotient(n, d);
    }
    sn = Compose(n.m, et - 52);
    sd = Compose(d.m, -52);
  }
  // The error, relative to atan t (which every octant's result is at least, and
  // at least s and 2^-9, the table's c being 0 or from 2^-8 up):
  //  - th + tl: tl to 2^-52, 2^-105 t; 1 + t c (den.hi + denLo) to 2^-105;
  //  - sh + sl: the remainders num - sh den.hi and sn - th sd are exact, and sl,
  //    below 2^-52 s, takes 2^-51.5 from the reciprocal and denLo: 2^-103.5 s;
  //  - tail, below 2^-19.6 s, rounded four times and -1/3 off by 2^-53.4: 2^-70.3 s;
  //    the series cut after s^9: 2^-93 s;
  //  - the three sums after the exact FastTwoSum, below 2^-19.5 s: 2^-72.6 s each;
  //    atan c, pi/2 and pi: 2^-106;
  // so below 2^-69.6 (the largest seen on millions of pairs: 2^-70.7).
  // t = n/d as th + tl.
  // The low words only need a relative error of 2^-52: they take a reciprocal
  // computed beside the quotient, not a second division after it.
  const double th = sn / sd;
  const double sdInverse = 1.0 / sd;
  const TDd back = TwoProd(th, sd);
  const double tl = ((sn - back.hi) - back.lo) * sdInverse;

  // atan t = atan c + atan s, c = j/256 nearest t, s = (t - c) / (1 + t c), |s| <= 2^-9.
  const int j = NearestInt(th * 256.0);
  const double c = j * (1.0 / 256);
  const TDd tc = TwoProdShort(th, c);
  const TDd den = FastTwoSum(1.0, tc.hi);
  const double denLo = den.lo + (tc.lo + tl * c);
  const double num = th - c;
  const double sh = num / den.hi;
  const double denInverse = 1.0 / den.hi;
  const TDd q = TwoProd(sh, den.hi);
  const double sl = (((num - q.hi) - q.lo) + tl - sh * denLo) * denInverse;
  const double z = sh * sh;
  const double tail = sh * z * (-1.0 / 3 + z * (0.2 + z * (-1.0 / 7 + z * (1.0 / 9))));
  const TDd h = FastTwoSum(T::kAtan[j][0], sh);
  TDd a{h.hi, ((tail - sl * z) + sl) + (T::kAtan[j][1] + h.lo)};
  const TDd start = a;
  // offset + sign * atan t, from a table rather than branches: the octant is as
  // likely one as another. The offset 0 leaves a as it is.
  struct TOffset {
    double hi, lo, sign;
  };
  static constexpr TOffset kOffsets[4] = {{0, 0, 1},
                                          {T::kPiHi, T::kPiLo, -1},
                                          {T::kPiOver2Hi, T::kPiOver2Lo, -1},
                                          {T::kPiOver2Hi, T::kPiOver2Lo, 1}};
  const TOffset& off = kOffsets[(oct.swapped ? 2 : 0) + (xNegative ? 1 : 0)];
  const TDd sum = FastTwoSum(off.hi, off.sign * a.hi);
  a = {sum.hi, sum.lo + (off.lo + off.sign * a.lo)};
  if constexpr (kStage) {
    *stage = {a.hi, a.lo, kArcTanError, true};
    return 0;
  }
  double out;
  if (Decided(a, kArcTanError, out)) return out;
  return SlowArcTan(Decompose(sn), Decompose(sd), start, oct);
}

template <bool kStage>
double ArcTan2Into(double y, double x, detail::TTrigStage* stage) {
  // A not-a-number made quiet, y's when both are: x + y would leave the choice to
  // the operand order the compiler picks.
  if (y != y) return FromBits(Bits(y) | kQuietBit);
  if (x != x) return FromBits(Bits(x) | kQuietBit);
  const bool xNegative = SignBit(x);
  const double ay = Abs(y);
  const double ax = Abs(x);
  double r;
  if (ay == 0) {
    r = xNegative ? T::kPiHi : 0;
  } else if (ax == 0) {
    r = T::kPiOver2Hi;
  } else if (ax == kInfinity) {
    r = ay == kInfinity ? (xNegative ? T::kThreePiOver4 : T::kPiOver4) : (xNegative ? T::kPiHi : 0);
  } else if (ay == kInfinity) {
    r = T::kPiOver2Hi;
  } else {
    r = ArcTanPositive<kStage>(ay, ax, xNegative, stage);
  }
  return WithSign(r, SignBit(y));
}

}  // namespace

detail::TTrigStage detail::SinStage(double x) noexcept {
  TTrigStage stage;
  double s = 0;
  SinCosInto<true, false, true>(x, &s, nullptr, &stage);
  return stage;
}

detail::TTrigStage detail::CosStage(double x) noexcept {
  TTrigStage stage;
  double c = 0;
  SinCosInto<false, true, true>(x, nullptr, &c, &stage);
  return stage;
}

detail::TTrigStage detail::ArcTan2Stage(double y, double x) noexcept {
  TTrigStage stage;
  ArcTan2Into<true>(y, x, &stage);
  return stage;
}

double Sin(double x) noexcept {
  double s = 0;
  SinCosInto<true, false>(x, &s, nullptr);
  return s;
}

double Cos(double x) noexcept {
  double c = 0;
  SinCosInto<false, true>(x, nullptr, &c);
  return c;
}

void SinCos(double x, double& s, double& c) noexcept {
  SinCosInto<true, true>(x, &s, &c);
}

double ArcTan2(double y, double x) noexcept {
  return ArcTan2Into<false>(y, x, nullptr);
}

}  // namespace MyFunc
