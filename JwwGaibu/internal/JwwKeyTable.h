// Internal to the module: how a table of rows takes a line, for the command chain and
// the element forms alike. The rows are tried in table order on token 0 and the token
// count; the first whose keyword test and count test both pass applies its effect, and
// no later row is tried. Token 0's first two bytes lead straight to the one or few rows
// that can take it, each tried as code compiled for that row: a few compares and a
// direct call, one jump from the key, rather than a branch for every row of the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "JwwGaibu/internal/JwwTokens.h"

namespace JwwGaibu {

// How a row's keyword is compared with token 0, by bytes and case-sensitively.
enum class TJwwKeyTest : std::uint8_t {
  Equals,    // token 0 is the keyword
  Begins,    // token 0 begins with it
  Contains,  // it stands in token 0, starting on a character
  Anything,  // token 0 is not examined (the row has no keyword)
};

// The token counts a row takes, Min to Max.
struct TJwwCounts {
  std::int32_t Min, Max;
};
constexpr TJwwCounts AtLeast(std::int32_t n) noexcept {
  return {n, kJwwMaxTokens};
}
constexpr TJwwCounts Exactly(std::int32_t n) noexcept {
  return {n, n};
}
inline constexpr TJwwCounts kAnyCount = AtLeast(1);

struct TJwwKeyRow {
  std::string_view Keyword;
  TJwwKeyTest Test;
  TJwwCounts Counts;
  void (*Apply)(const TJwwTokens&);
};

// Whether bytes `from` on of `key` are those of `s`, which is at least as long. Keywords
// are a few bytes long: a plain loop beats a call to memcmp per row.
constexpr bool JwwSameBytesFrom(std::string_view s, std::string_view key,
                                std::size_t from) noexcept {
  for (std::size_t i = from; i < key.size(); ++i) {
    if (s[i] != key[i]) return false;
  }
  return true;
}

// Position of the first occurrence of `key` in `s` that starts on a character, not on
// the second byte of a double-byte one; npos when there is none.
inline std::size_t FindJwwAtCharStart(std::string_view s, std::string_view key) noexcept {
  if (key.empty() || s.size() < key.size()) return std::string_view::npos;
  // Occurrences at a character start are among all occurrences: with none at all the
  // walk below is not needed (the common case, found by memchr).
  if (s.find(key) == std::string_view::npos) return std::string_view::npos;
  const std::size_t last = s.size() - key.size();
  for (std::size_t i = 0; i <= last;) {
    const char c = s[i];
    if (c == key[0] && JwwSameBytesFrom(s.substr(i), key, 1)) return i;
    i += IsJwwLeadByte(static_cast<unsigned char>(c)) ? 2u : 1u;
  }
  return std::string_view::npos;
}

// The bytes that stand first or second in a table's keywords, each with a class of its
// own from 1 on; every other byte, and the end of a short token, is class 0. A byte of
// class f > 0 is the one byte of that class, so a key of classes names token 0's first
// two bytes whenever they are a keyword's.
struct TJwwKeyClasses {
  std::uint8_t First[256] = {};
  std::uint8_t Second[256] = {};
  std::uint8_t FirstCount = 1, SecondCount = 1;  // classes in use, 0 included

  constexpr void Add(std::string_view keyword) {
    const auto b0 = static_cast<unsigned char>(keyword[0]);
    if (First[b0] == 0) First[b0] = FirstCount++;
    if (keyword.size() < 2) return;
    const auto b1 = static_cast<unsigned char>(keyword[1]);
    if (Second[b1] == 0) Second[b1] = SecondCount++;
  }

  constexpr std::size_t Keys() const noexcept { return std::size_t{FirstCount} * SecondCount; }
  constexpr std::size_t KeyOf(std::string_view tok0) const noexcept {
    const std::size_t first = tok0.empty() ? 0 : First[static_cast<unsigned char>(tok0[0])];
    const std::size_t second = tok0.size() < 2 ? 0 : Second[static_cast<unsigned char>(tok0[1])];
    return first * SecondCount + second;
  }
};

// Whether row `r` can take a token 0 whose first two bytes have the classes f and s.
// `plainTokens`: token 0 holds no quote or equals sign.
constexpr bool JwwRowFits(const TJwwKeyRow& r, const TJwwKeyClasses& classes, bool plainTokens,
                          std::size_t f, std::size_t s) noexcept {
  if (r.Test == TJwwKeyTest::Anything) return true;
  if (r.Test == TJwwKeyTest::Contains) {
    if (!plainTokens) return true;
    for (const char k : r.Keyword) {
      if (!IsJwwPlainSplitByte(static_cast<unsigned char>(k))) return false;
    }
    return true;
  }
  if (classes.First[static_cast<unsigned char>(r.Keyword[0])] != f) return false;
  return r.Keyword.size() < 2 || classes.Second[static_cast<unsigned char>(r.Keyword[1])] == s;
}

// The table of `Rows` (a constexpr array of TJwwKeyRow). `PlainTokens`: token 0 is one
// of the plain split's, which holds no quote or equals sign, so a "contains" row whose
// keyword has one is left out. `Otherwise` takes a line that no row took.
template <const auto& Rows, bool PlainTokens, void (*Otherwise)(const TJwwTokens&)>
class TJwwKeyTable {
 public:
  static void Apply(const TJwwTokens& t) { kApplyByKey[kClasses.KeyOf(t.Tok[0])](t); }

  // How many rows can take a token 0 that begins like `tok0` (for checks when compiling).
  static constexpr std::size_t RowsFor(std::string_view tok0) noexcept {
    return kByKey.Size[kClasses.KeyOf(tok0)];
  }

 private:
  static constexpr std::size_t kRowCount = std::size(Rows);
  static_assert(kRowCount < 256);

  static constexpr TJwwKeyClasses kClasses = [] {
    TJwwKeyClasses k;
    for (const TJwwKeyRow& r : Rows) {
      if (r.Test != TJwwKeyTest::Anything) k.Add(r.Keyword);
    }
    return k;
  }();
  static constexpr std::size_t kKeys = kClasses.Keys();

  static_assert([] {
    for (const TJwwKeyRow& r : Rows) {
      if (r.Keyword.empty() != (r.Test == TJwwKeyTest::Anything)) return false;
    }
    return true;
  }());

  static constexpr std::size_t kSecondClasses = kClasses.SecondCount;

  static constexpr std::size_t kMaxRowsPerKey = [] {
    std::size_t most = 0;
    for (std::size_t key = 0; key < kKeys; ++key) {
      std::size_t n = 0;
      for (const TJwwKeyRow& r : Rows)
        n += JwwRowFits(r, kClasses, PlainTokens, key / kSecondClasses, key % kSecondClasses) ? 1u
                                                                                              : 0u;
      if (n > most) most = n;
    }
    return most;
  }();

  // For each key, the rows that can take it, in table order.
  struct TRowsByKey {
    std::uint8_t Row[kKeys][kMaxRowsPerKey == 0 ? 1 : kMaxRowsPerKey];
    std::uint8_t Size[kKeys];
  };
  static constexpr TRowsByKey kByKey = [] {
    TRowsByKey r{};
    for (std::size_t key = 0; key < kKeys; ++key) {
      for (std::size_t row = 0; row < kRowCount; ++row) {
        if (JwwRowFits(Rows[row], kClasses, PlainTokens, key / kSecondClasses,
                       key % kSecondClasses))
          r.Row[key][r.Size[key]++] = static_cast<std::uint8_t>(row);
      }
    }
    return r;
  }();

  // The row's keyword test. Its first bytes, up to two, are those of the key, known
  // to match: only the bytes after them are compared.
  template <std::size_t Row>
  static bool Matches(std::string_view tok0) noexcept {
    constexpr std::string_view key = Rows[Row].Keyword;
    constexpr TJwwKeyTest test = Rows[Row].Test;
    constexpr std::size_t known = key.size() < 2 ? key.size() : 2;
    if constexpr (test == TJwwKeyTest::Equals) {
      return tok0.size() == key.size() && JwwSameBytesFrom(tok0, key, known);
    } else if constexpr (test == TJwwKeyTest::Begins) {
      // A keyword at byte 1 always starts on a character.
      return key.size() == known ||
             (tok0.size() >= key.size() && JwwSameBytesFrom(tok0, key, known));
    } else if constexpr (test == TJwwKeyTest::Contains) {
      return FindJwwAtCharStart(tok0, key) != std::string_view::npos;
    } else {
      return true;
    }
  }

  template <std::size_t Key, std::size_t I>
  static bool TryRow(const TJwwTokens& t) {
    if constexpr (I >= kByKey.Size[Key]) {
      return false;
    } else {
      constexpr std::size_t row = kByKey.Row[Key][I];
      constexpr TJwwCounts counts = Rows[row].Counts;
      if (t.Count < counts.Min) return false;
      if constexpr (counts.Max < kJwwMaxTokens) {
        if (t.Count > counts.Max) return false;
      }
      if (!Matches<row>(t.Tok[0])) return false;
      constexpr auto apply = Rows[row].Apply;
      apply(t);
      return true;
    }
  }

  template <std::size_t Key, std::size_t... I>
  static void ApplyRows(const TJwwTokens& t, std::index_sequence<I...>) {
    if (!(TryRow<Key, I>(t) || ...)) Otherwise(t);
  }

  template <std::size_t Key>
  static void ApplyKey(const TJwwTokens& t) {
    ApplyRows<Key>(t, std::make_index_sequence<kMaxRowsPerKey>{});
  }

  using TApply = void (*)(const TJwwTokens&);

  // A key without rows goes straight to `Otherwise`.
  static constexpr std::array<TApply, kKeys> kApplyByKey =
      []<std::size_t... Key>(std::index_sequence<Key...>) {
    return std::array<TApply, kKeys>{{(kByKey.Size[Key] == 0 ? Otherwise : &ApplyKey<Key>)...}};
  }
  (std::make_index_sequence<kKeys>{});
};

}  // namespace JwwGaibu
