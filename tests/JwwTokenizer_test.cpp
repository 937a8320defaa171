// The line tokenizer: separators, the free-text mode after a quote or an equals sign,
// double-byte characters, dropped bytes and the 32-slot limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu/JwwTokens.h"

namespace {

using JwwGaibu::TJwwTokens;
using JwwGaibu::TokenizeJwwLine;

struct TokenCase {
  const char* name;
  std::string line;
  std::vector<std::string> tokens;  // slots 0 to Count - 1
};

// "t0 t1 ... tN". Built by append: GCC 12 at -O3 warns falsely on chains of
// std::string operator+ (-Wrestrict).
std::string Numbered(int from, int to, const char* tail = "") {
  std::string s;
  for (int i = from; i <= to; ++i) {
    if (i != from) s.push_back(' ');
    s.push_back('t');
    s.append(std::to_string(i));
  }
  s.append(tail);
  return s;
}

std::vector<std::string> NumberedTokens(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(std::string("t").append(std::to_string(i)));
  return v;
}

std::vector<TokenCase> Cases() {
  using namespace std::string_literals;
  std::vector<TokenCase> cases = {
      {"empty line", "", {""}},
      {"blanks only", " \t  \t", {""}},
      {"control bytes only", "\x01\x02\x1A\x1F", {""}},
      {"quote only", "\"", {""}},
      {"two tokens", "hk 2", {"hk", "2"}},
      {"trailing blank begins an empty slot", "hk 2 ", {"hk", "2", ""}},
      {"runs of blanks end a token once", "  hk\t\t2", {"hk", "2"}},
      {"four numbers", "1 2 3 4", {"1", "2", "3", "4"}},
      {"four numbers and a blank", "1 2 3 4 ", {"1", "2", "3", "4", ""}},
      {"text after quote keeps spaces", "ch 0 0 1 0 \"AB CD", {"ch", "0", "0", "1", "0", "AB CD"}},
      {"leading spaces of the text", "ch 0 0 1 0 \"  AB", {"ch", "0", "0", "1", "0", "  AB"}},
      {"later quote stays", "ch 0 0 1 0 \"A\"B", {"ch", "0", "0", "1", "0", "A\"B"}},
      {"nothing after the quote", "ch 0 0 1 0 \"", {"ch", "0", "0", "1", "0", ""}},
      {"file name with spaces", "file=C:\\My Dir\\a b.txt", {"file=C:\\My Dir\\a b.txt"}},
      {"equals sign kept and ends separating", "a=b c", {"a=b c"}},
      {"quote inside a token", "x\"y z", {"xy z"}},
      {"tab after quote dropped", "\"A\tB", {"AB"}},
      {"lead byte takes a space", "\x83 x", {"\x83 x"}},
      {"lead byte takes a quote", "\x83\" x", {"\x83\"", "x"}},
      {"lead byte takes an equals sign", "\x83= b", {"\x83=", "b"}},
      {"lead byte takes a control byte", "\x83\x01", {"\x83\x01"}},
      {"lead byte takes a lead byte", "\x83\x83 a", {"\x83\x83", "a"}},
      {"lead byte at line end dropped", "ab\x83", {"ab"}},
      {"lone lead byte after blank", "ab \x83", {"ab", ""}},
      {"0x80 and 0xFD are lead bytes", "\x80 \xFD ", {"\x80 \xFD "}},
      {"0xFE 0xFF and Ctrl-Z dropped",
       "a\xFE\xFF"
       "b\x1A"
       "c",
       {"abc"}},
      {"NUL dropped", "h\0k 2"s, {"hk", "2"}},
      {"half-width katakana single", "\xB1 \xDF", {"\xB1", "\xDF"}},
      {"Shift-JIS text",
       "ch 0 0 1 0 \"\x95\x5C \x83\x5C",
       {"ch", "0", "0", "1", "0", "\x95\x5C \x83\x5C"}},
  };
  cases.push_back({"32 tokens", Numbered(0, 31), NumberedTokens(0, 31)});
  cases.push_back({"33rd slot ignored", Numbered(0, 40), NumberedTokens(0, 31)});
  cases.push_back({"32 tokens and a blank", Numbered(0, 31, " "), NumberedTokens(0, 31)});
  cases.push_back(
      {"text after the 32nd slot ignored", Numbered(0, 31, " \"a b"), NumberedTokens(0, 31)});
  std::vector<std::string> last = NumberedTokens(0, 30);
  last.push_back("a b c");
  cases.push_back({"text in the 32nd slot", Numbered(0, 30, " \"a b c"), last});
  return cases;
}

TEST(JwwTokenizer, Cases) {
  // One scratch and one token table for every row, as for the lines of a file: each
  // row must also clear what the rows before it left.
  std::string scratch;
  TJwwTokens t;
  for (const TokenCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TokenizeJwwLine(c.line, scratch, t);
    ASSERT_EQ(t.Count, static_cast<std::int32_t>(c.tokens.size()));
    for (std::size_t i = 0; i < t.Tok.size(); ++i) {
      const std::string_view want = i < c.tokens.size() ? c.tokens[i] : std::string_view();
      EXPECT_EQ(t.Tok[i], want) << "slot " << i;
    }
  }
}

TEST(JwwTokenizer, TokensLiveInScratchNotInLine) {
  std::string line = "hp1 10 20";
  std::string scratch;
  TJwwTokens t;
  TokenizeJwwLine(line, scratch, t);
  line.assign(line.size(), 'x');
  ASSERT_EQ(t.Count, 3);
  EXPECT_EQ(t.Tok[0], "hp1");
  EXPECT_EQ(t.Tok[2], "20");
}

TEST(JwwTokenizer, LongLineAfterShortOnes) {
  std::string scratch;
  TJwwTokens t;
  TokenizeJwwLine("a b", scratch, t);
  const std::string text(5'000'000, 'z');
  TokenizeJwwLine("lgn" + text + " x", scratch, t);
  ASSERT_EQ(t.Count, 2);
  EXPECT_EQ(t.Tok[0], "lgn" + text);
  EXPECT_EQ(t.Tok[1], "x");
}

}  // namespace
