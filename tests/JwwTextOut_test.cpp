// Texts from Unicode into code page 932: the inverse of the module's decoding over
// the whole table, and a clear stop at the first character without a form.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

using namespace JwwGaibu;

namespace {

// Every byte pair the decoder reads as a character, both ways: each character goes
// back to a pair that reads as it, and a pair goes back to itself unless another pair
// reads as the same character (then to the one Windows writes).
TEST(JwwTextOutTest, IsTheDecodersInverseOverTheWholeTable) {
  std::map<std::int32_t, int> pairsOf;
  int characters = 0, duplicates = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::size_t pos = 0;
      const std::int32_t c = NextJwwChar(bytes, pos);
      if (c < 0 || pos != 2) continue;
      ++characters;
      std::string utf8;
      AppendUtf8(utf8, c);
      const TJwwEncoded back = Utf8ToJwwText(utf8);
      ASSERT_EQ(back.Result, TJwwEncodeResult::Converted) << std::hex << lead << trail;
      std::size_t again = 0;
      ASSERT_EQ(back.Text.size(), 2u) << std::hex << lead << trail;
      EXPECT_EQ(NextJwwChar(back.Text, again), c) << std::hex << lead << trail;
      if (back.Text != bytes) ++duplicates;
      ++pairsOf[c];
    }
  }
  int extraPairs = 0;
  for (const auto& [c, n] : pairsOf) extraPairs += n - 1;
  EXPECT_EQ(duplicates, extraPairs);  // only pairs that share a character move
  EXPECT_GT(characters, 7000);
  // Every single byte that reads as a character.
  for (int b = 0; b <= 0xDF; ++b) {
    const std::string bytes(1, static_cast<char>(b));
    std::size_t pos = 0;
    const std::int32_t c = NextJwwChar(bytes, pos);
    if (c < 0) continue;
    std::string utf8;
    AppendUtf8(utf8, c);
    EXPECT_EQ(Utf8ToJwwText(utf8).Text, bytes) << b;
  }
}

TEST(JwwTextOutTest, PicksThePairWindowsWrites) {
  const struct {
    const char* Utf8;
    std::string_view Bytes;
  } cases[] = {
      {"≒", "\x81\xe0"},   // not the NEC row's 87 90
      {"￢", "\x81\xca"},  // not EE F9 or FA 54
      {"Ⅰ", "\x87\x54"},   // NEC row 13 before the IBM rows
      {"ⅰ", "\xfa\x40"},   // the IBM rows before the NEC-selected EE EF
      {"纊", "\xfa\x5c"},  // not ED 40
      {"日本", "\x93\xfa\x96\x7b"},
      {"ｱ", "\xb1"},
      {"\xee\x80\x80", "\xf0\x40"},  // U+E000, the first user-defined character
  };
  for (const auto& c : cases) {
    const TJwwEncoded e = Utf8ToJwwText(c.Utf8);
    EXPECT_EQ(e.Result, TJwwEncodeResult::Converted) << c.Utf8;
    EXPECT_EQ(e.Text, c.Bytes) << c.Utf8;
  }
}

TEST(JwwTextOutTest, StopsAtTheFirstCharacterWithoutAForm) {
  const struct {
    const char* Name;
    std::string_view Utf8;
    TJwwEncodeResult Result;
    std::size_t Pos;
    std::int32_t Char;
    std::string_view Text;
  } cases[] = {
      {"all convert", "ab日", TJwwEncodeResult::Converted, 0, 0, "ab\x93\xfa"},
      {"an emoji", "ab\xf0\x9f\x98\x80z", TJwwEncodeResult::NoCp932Form, 2, 0x1F600, "ab"},
      {"a Korean letter", "\xea\xb0\x80", TJwwEncodeResult::NoCp932Form, 0, 0xAC00, ""},
      {"a cut sequence", "a\xe6\x97", TJwwEncodeResult::NotUnicode, 1, -1, "a"},
      {"a lone trail byte", "a\x80", TJwwEncodeResult::NotUnicode, 1, -1, "a"},
      {"an overlong form", "\xc0\xaf", TJwwEncodeResult::NotUnicode, 0, -1, ""},
      {"a surrogate in UTF-8", "\xed\xa0\x80", TJwwEncodeResult::NotUnicode, 0, -1, ""},
  };
  for (const auto& c : cases) {
    const TJwwEncoded e = Utf8ToJwwText(c.Utf8);
    EXPECT_EQ(e.Result, c.Result) << c.Name;
    EXPECT_EQ(e.Text, c.Text) << c.Name;
    if (c.Result == TJwwEncodeResult::Converted) continue;
    EXPECT_EQ(e.Pos, c.Pos) << c.Name;
    EXPECT_EQ(e.Char, c.Char) << c.Name;
  }
}

TEST(JwwTextOutTest, ReadsUtf16ForWindowsCallers) {
  EXPECT_EQ(Utf16ToJwwText(u"日本ｱa").Text,
            "\x93\xfa\x96\x7b\xb1"
            "a");
  const TJwwEncoded emoji = Utf16ToJwwText(u"a\U0001F600");
  EXPECT_EQ(emoji.Result, TJwwEncodeResult::NoCp932Form);
  EXPECT_EQ(emoji.Pos, 1u);
  EXPECT_EQ(emoji.Char, 0x1F600);
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  const TJwwEncoded bad = Utf16ToJwwText(lone);
  EXPECT_EQ(bad.Result, TJwwEncodeResult::NotUnicode);
  EXPECT_EQ(bad.Pos, 1u);
}

}  // namespace
