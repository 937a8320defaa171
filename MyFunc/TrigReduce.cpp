// The reduction of the sine's and cosine's argument for 2^20 < |x|, and the wide one of
// the slow path.
#include <bit>
#include <cstdint>
#include <iterator>

#include "MyFunc/internal/TrigReduce.h"

namespace MyFunc::trig {

namespace {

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

// The words of 2/pi and of the product that the double-double reduction of the huge
// arguments takes.
constexpr int kReduceWords = 7;

}  // namespace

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

// Payne and Hanek's reduction for finite |x| >= 2^27, in 32-bit words: the
// significand m times the 224 bits of 2/pi from the one of weight 2^(1 - e) on
// (|x| = m 2^e) gives the quadrant and the fraction f. The bits before them add
// multiples of 4, those after less than 2^-169; no double lies within 2^-61.5 pi/2
// of a multiple of pi/2 (scripts/trig-tables.py searches every binade), so f keeps
// 107 bits, of which the double-double takes 106. False for an infinity or a
// not-a-number, and for a fraction below 2^-62, which no double has.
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

}  // namespace MyFunc::trig
