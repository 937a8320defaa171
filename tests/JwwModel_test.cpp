// Reading the model as a tool does: the elements in file order with their typed
// records, and the texts converted from code page 932.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "JwwGaibu/JwwGaibu.h"

namespace {

using namespace JwwGaibu;

// One word per element: the kind's name and a field only its own record has.
struct TDescribe {
  std::string& Out;
  void Add(const TJwwEntRef& ref, std::string_view what) {
    Out += std::string(EntKindName(ref.Kind)) + "#" + std::to_string(ref.Index) + ":" +
           std::string(what) + " ";
  }
  void operator()(const TJwwEntRef& r, const TJwwEntLine& e) { Add(r, std::to_string(e.PlNo)); }
  void operator()(const TJwwEntRef& r, const TJwwEntCircle& e) {
    Add(r, std::to_string(static_cast<int>(e.Num3)));
  }
  void operator()(const TJwwEntRef& r, const TJwwEntText& e) { Add(r, e.Text); }
  void operator()(const TJwwEntRef& r, const TJwwEntMsg& e) {
    Add(r, std::to_string(static_cast<int>(e.LinePart.X2)) + e.TextPart.Text);
  }
  void operator()(const TJwwEntRef& r, const TJwwEntBlk& e) { Add(r, e.Name); }
  void operator()(const TJwwEntRef& r, const TJwwEntSolid3& e) { Add(r, std::to_string(e.Color)); }
  template <class T>
  void operator()(const TJwwEntRef& r, const T&) {
    Add(r, "?");
  }
};

TEST(JwwModel, ForEachEntInOrderGivesEachElementWithItsOwnRecord) {
  ResetJwwData();
  for (std::string_view line :
       {"ci 0 0 5", "pl", "0 0 10 0", "ch 1 2 3 4 \"A B", "msg", "0 0 7 0", "cs 0 0 1 0 \"T",
        "BL 1 2 door", "lc10 3", "sl 0 0 1 0 1 1", "pt 1 2", "0 0 1 1", "ci 1 1 2"}) {
    ParseJwwLine(line);
  }
  std::string seen;
  ForEachEntInOrder(TDescribe{seen});
  EXPECT_EQ(seen,
            "circle#0:5 line#0:1 text#0:A B line_text#0:7T block#0:door solid3#0:3 point#0:? "
            "line#1:0 circle#1:2 ");

  // The head of an entry is its record's; entries naming nothing give null.
  EXPECT_EQ(EntHeadOf(EntOrder[5]), &EntSolids3[0].Head);
  EXPECT_EQ(EntHeadOf(EntOrder[5])->Lc, 10);
  for (const TJwwEntRef bad :
       {TJwwEntRef{ekLine, 2}, TJwwEntRef{ekLine, -1}, TJwwEntRef{TJwwEntKind{0}, 0},
        TJwwEntRef{TJwwEntKind{16}, 0}, TJwwEntRef{ekSolid2, 0}}) {
    EXPECT_EQ(EntHeadOf(bad), nullptr) << bad.Kind << "/" << bad.Index;
    EXPECT_FALSE(VisitEnt(bad, [](const auto&) { FAIL(); }));
  }
  FreeJwwData();
}

TEST(JwwModel, EveryKindHasOneNameAndItsRecordType) {
  for (std::int32_t kind = 1; kind <= 15; ++kind) {
    EXPECT_FALSE(EntKindName(kind).empty()) << kind;
    for (std::int32_t other = 1; other < kind; ++other)
      EXPECT_NE(EntKindName(kind), EntKindName(other));
  }
  EXPECT_EQ(EntKindName(0), "");
  EXPECT_EQ(EntKindName(16), "");
  // The visit types the record by its kind, here kind 15 as the last one.
  ResetJwwData();
  ParseJwwLine("sg 1 2 3 4 5 6 7 8.5");
  bool typed = false;
  VisitEnt(TJwwEntRef{ekSg, 0},
           [&](const auto& e) { typed = std::is_same_v<std::decay_t<decltype(e)>, TJwwEntSg>; });
  EXPECT_TRUE(typed);
  FreeJwwData();
}

struct TCharCase {
  const char* Name;
  std::string_view Bytes;
  std::u8string_view Utf8;  // U+FFFD where a byte does not convert
};

TEST(JwwModel, TextsConvertFromTheJapaneseCodePage) {
  const TCharCase cases[] = {
      {"ascii, backslash and tilde as they are", "a\\~ 1\t", u8"a\\~ 1\t"},
      {"half-width katakana", "\xA1\xB1\xDF", u8"｡ｱﾟ"},
      {"first and last of a row", "\x81\x40\x9F\xFC", u8"\u3000\u6ECC"},
      {"kanji, hiragana, full-width", "\x88\x9F\x82\xA0\x81\x5F\x81\x60", u8"亜あ＼～"},
      {"NEC row 13 and IBM extensions", "\x87\x40\xED\x40\xFA\x40\xFC\x4B", u8"①纊ⅰ黑"},
      {"user-defined area", "\xF0\x40\xF9\xFC", u8"\uE000\uE757"},
      {"unassigned pairs keep their trail byte", "\x85\x40\xEB\x41\x81\xAD",
       u8"\uFFFD@\uFFFDA\uFFFDｭ"},
      {"a lead byte before a byte that cannot trail", "\x88\x20\x88\x7F\x88\xFD",
       u8"\uFFFD \uFFFD\x7F\uFFFD\uFFFD"},
      {"a lead byte at the end", "x\x88", u8"x\uFFFD"},
      {"single bytes outside the code page", "\x80\xA0\xFD\xFE\xFF",
       u8"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"the default font", kDefaultFont, u8"<ＭＳ ゴシック>"},
  };
  for (const TCharCase& c : cases) {
    const std::string got = JwwTextToUtf8(c.Bytes);
    EXPECT_EQ(got, std::string(c.Utf8.begin(), c.Utf8.end())) << c.Name;
  }
  // Every pair of bytes: a character takes its two bytes, anything else one; the
  // pairs that convert are those of Python's cp932 codec, by count and by the sum of
  // their code points (9604 pairs, sum 333558700).
  std::int64_t pairs = 0, sum = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::size_t at = 0;
      const std::int32_t c = NextJwwChar(std::string_view(bytes, 2), at);
      ASSERT_TRUE(c >= -1 && c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF)) << lead << " " << trail;
      const bool leads = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
      ASSERT_EQ(at, leads && c >= 0 ? 2u : 1u) << lead << " " << trail;
      if (at == 2) {
        ++pairs;
        sum += c;
      }
    }
  }
  EXPECT_EQ(pairs, 9604);
  EXPECT_EQ(sum, 333558700);

  // A byte that does not convert is reported as such and passed by itself.
  std::size_t pos = 0;
  EXPECT_EQ(NextJwwChar("\x85\x40", pos), -1);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(NextJwwChar("\x85\x40", pos), '@');
  EXPECT_EQ(pos, 2u);
}

}  // namespace
