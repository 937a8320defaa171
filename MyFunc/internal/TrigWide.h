// Wide fixed-point numbers for the slow paths of the sine, cosine and arc tangent: 11
// fraction words, least significant first, then one integer word. Values are never
// negative. Internal to MyFunc.
#pragma once

#include <cstdint>

#include "MyFunc/internal/TrigCore.h"

namespace MyFunc::trig {

inline constexpr int kWords = 12;
inline constexpr int kFractionBits = 32 * (kWords - 1);

struct TWide {
  std::uint32_t w[kWords] = {};
};

inline TWide WideOf(const std::uint32_t (&words)[kWords]) {
  TWide a;
  for (int i = 0; i < kWords; ++i) a.w[i] = words[i];
  return a;
}

inline TWide WideOne() {
  TWide a;
  a.w[kWords - 1] = 1;
  return a;
}

inline bool IsZero(const TWide& a) {
  for (std::uint32_t w : a.w)
    if (w != 0) return false;
  return true;
}

inline bool Less(const TWide& a, const TWide& b) {
  for (int i = kWords - 1; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
  return false;
}

inline void Add(TWide& a, const TWide& b) {
  std::uint64_t carry = 0;
  for (int i = 0; i < kWords; ++i) {
    carry += static_cast<std::uint64_t>(a.w[i]) + b.w[i];
    a.w[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
}

// a >= b.
inline void Sub(TWide& a, const TWide& b) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t d = static_cast<std::uint64_t>(a.w[i]) - b.w[i] - borrow;
    a.w[i] = static_cast<std::uint32_t>(d);
    borrow = (d >> 32) & 1;
  }
}

// The product, truncated to the fraction words; the integer part must fit one word.
// A zero word of a adds nothing: the series' terms, as they shrink, skip their rows.
inline TWide Mul(const TWide& a, const TWide& b) {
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
inline void DivSmall(TWide& a, std::uint32_t d) {
  int i = kWords - 1;
  while (i >= 0 && a.w[i] == 0) --i;
  std::uint64_t rem = 0;
  for (; i >= 0; --i) {
    const std::uint64_t cur = (rem << 32) | a.w[i];
    a.w[i] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
}

inline bool Bit(const TWide& a, int i) {
  return ((a.w[i / 32] >> (i % 32)) & 1) != 0;
}
inline void SetBit(TWide& a, int i) {
  a.w[i / 32] |= 1u << (i % 32);
}

// A non-negative double below 2^32; bits below 2^-352 are dropped.
inline TWide WideOf(double a) {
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
inline double ToDouble(const TWide& a) {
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
inline void WideSinCos(const TWide& r, TWide& s, TWide& c) {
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

}  // namespace MyFunc::trig
