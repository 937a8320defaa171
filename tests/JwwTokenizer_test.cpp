// The line tokenizer: separators, the free-text mode after a quote or an equals sign,
// double-byte characters, dropped bytes and the 32-slot limit.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "JwwGaibu/internal/JwwTokens.h"
#include "MyFunc/MyFunc.h"

namespace {

using JwwGaibu::TJwwLineEnd;
using JwwGaibu::TJwwTokens;
using JwwGaibu::TokenizeJwwLine;

// The fast readings of a line alone, which may read the bytes after it up to `readable`:
// whether they take it (then they must return the line's end).
bool PlainSplitTakes(std::string_view line, const char* readable, TJwwTokens& out) {
  const char* const end = line.data() + line.size();
  const char* const got =
      JwwGaibu::TokenizePlainJwwLine(line.data(), TJwwLineEnd<false>{end}, readable, out);
  EXPECT_TRUE(got == nullptr || got == end);
  return got != nullptr;
}
bool NumberScanTakes(std::string_view line, const char* readable, double (&xy)[4]) {
  const char* const end = line.data() + line.size();
  const char* const got =
      JwwGaibu::ScanJwwNumberLine(line.data(), TJwwLineEnd<false>{end}, readable, xy);
  EXPECT_TRUE(got == nullptr || got == end);
  return got != nullptr;
}
bool NumberScanTakes(std::string_view line, double (&xy)[4]) {
  return NumberScanTakes(line, line.data() + line.size(), xy);
}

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

// A number text for the line scan: mostly the short form it reads, with the texts at
// its edges (19 and 20 digits, 2^53 and one above, leading zeros, signs and points
// alone) and texts only the full reading takes or refuses (exponents, two points,
// commas, letters, two signs).
std::string NumberText(std::mt19937& rng) {
  static const char* const kEdges[] = {"9007199254740992",
                                       "9007199254740993",
                                       "900719925474099.3",
                                       "90071992547409.93",
                                       "1234567890123456789",
                                       "12345678901234567890",
                                       "0.0000000000000000001",
                                       "0000000000000000000000",
                                       "-0",
                                       "+0",
                                       "-0.0",
                                       ".",
                                       "-",
                                       "+",
                                       "+.",
                                       "-.",
                                       "5.",
                                       ".5",
                                       "-.5",
                                       "+5.",
                                       "1e5",
                                       "1E-3",
                                       "2.5e+2",
                                       "1.2.3",
                                       "1,5",
                                       "--1",
                                       "+-1",
                                       "0x10",
                                       "1a",
                                       "12345.1428571429",
                                       "0.1",
                                       "0.3",
                                       "1e",
                                       "99999999999999999999999"};
  const auto pick = rng() % 8;
  if (pick == 0) return kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])];
  std::string s;
  if (rng() % 3 == 0) s.push_back(rng() % 2 ? '-' : '+');
  const int whole = static_cast<int>(rng() % (pick == 1 ? 21 : 7));
  for (int i = 0; i < whole; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
  if (rng() % 2) {
    s.push_back('.');
    const int fraction = static_cast<int>(rng() % (pick == 2 ? 21 : 12));
    for (int i = 0; i < fraction; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
  }
  if (pick == 3) s += rng() % 2 ? "e" : "E-";
  if (pick == 3 || s.empty()) s.push_back(static_cast<char>('0' + rng() % 10));
  return s;
}

// The plain split must give the full tokenizer's tokens wherever it takes a line, its
// views lying inside the line, and every number it read on the way must be
// TextToFloat's for that token, also with digits after the line that it may read
// ahead; where it gives up, the full tokenizer run after it must still empty every
// slot it set. Lines mix plain bytes, number texts and bytes that stop the plain split, have
// runs of 31 to 34 tokens, and some end in a free text after a quote (which may be
// glued to a token, hold spaces, quotes, double-byte characters, tabs and dropped
// bytes, or end in a lone lead byte).
TEST(JwwTokenizer, PlainSplitMatchesTheFullTokenizer) {
  constexpr std::size_t kLongReadAhead = 160;
  std::mt19937 rng(20240611);
  static constexpr char kPlain[] = "0123456789.-+eEabchlpz#$xX";
  static constexpr char kOther[] = {'"',    '=',    '\x01', '\x0D', '\x1A', '\x1F',
                                    '\x7F', '\x80', '\x83', '\x9F', '\xA0', '\xB1',
                                    '\xDF', '\xE0', '\xFC', '\xFD', '\xFE', '\xFF'};
  static constexpr char kText[] = {'A', ' ', ' ', '"', '=', 'x', '\x83', '\x65', '\xB1', '\t'};
  std::string fullScratch, scratch;
  TJwwTokens full, fast;
  int plainTaken = 0, givenUp = 0, texts = 0, numbersRead = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    const int tokens =
        rng() % 8 == 0 ? 30 + static_cast<int>(rng() % 5) : static_cast<int>(rng() % 7);
    const bool mixed = rng() % 3 == 0;
    if (rng() % 4 == 0) line.append(rng() % 3, rng() % 2 ? ' ' : '\t');
    for (int k = 0; k < tokens; ++k) {
      if (k != 0) line.append(1 + rng() % 2, rng() % 5 == 0 ? '\t' : ' ');
      if (rng() % 3 == 0) {
        line += NumberText(rng);
        continue;
      }
      const int len = 1 + static_cast<int>(rng() % 9);
      for (int b = 0; b < len; ++b) {
        if (mixed && rng() % 12 == 0) {
          line.push_back(kOther[rng() % sizeof kOther]);
        } else {
          line.push_back(kPlain[rng() % (sizeof kPlain - 1)]);
        }
      }
    }
    if (rng() % 4 == 0) line.append(1 + rng() % 2, rng() % 2 ? ' ' : '\t');
    if (rng() % 4 == 0) {
      line.push_back('"');
      const int len = static_cast<int>(rng() % 12);
      for (int b = 0; b < len; ++b) {
        const char c = kText[rng() % sizeof kText];
        if (c != '\t' || rng() % 4 == 0) line.push_back(c);
      }
    }
    if (mixed && rng() % 4 == 0) line.push_back(kOther[rng() % sizeof kOther]);
    SCOPED_TRACE(line);

    TokenizeJwwLine(line, fullScratch, full);
    // Eight bytes to read ahead, or room to read a text sixteen bytes at a time, with
    // bytes after the line that must not be taken.
    const std::string buffer =
        line +
        (rng() % 2 ? std::string("12345678") : std::string(kLongReadAhead, "9 \"\x83"[rng() % 4]));
    const std::string_view inBuffer = std::string_view(buffer).substr(0, line.size());
    if (PlainSplitTakes(inBuffer, buffer.data() + buffer.size(), fast)) {
      ++plainTaken;
      texts += line.find('"') != std::string::npos;
      for (std::size_t s = 0; s < fast.Tok.size(); ++s) {
        const std::string_view tok = fast.Tok[s];
        if (!tok.empty()) {
          ASSERT_GE(tok.data(), inBuffer.data()) << "slot " << s;
          ASSERT_LE(tok.data() + tok.size(), inBuffer.data() + inBuffer.size()) << "slot " << s;
        }
        if ((fast.NumRead >> s & 1u) == 0) continue;
        ++numbersRead;
        ASSERT_LT(static_cast<std::int32_t>(s), fast.Count);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.Num[s]),
                  std::bit_cast<std::uint64_t>(MyFunc::TextToFloat(tok)))
            << "slot " << s;
      }
    } else {
      ++givenUp;
      TokenizeJwwLine(line, scratch, fast);
      ASSERT_EQ(fast.NumRead, 0u);
    }
    ASSERT_EQ(fast.Count, full.Count);
    for (std::size_t s = 0; s < full.Tok.size(); ++s)
      ASSERT_EQ(fast.Tok[s], full.Tok[s]) << "slot " << s;
  }
  EXPECT_GT(plainTaken, 50000);
  EXPECT_GT(givenUp, 20000);
  EXPECT_GT(texts, 5000);
  EXPECT_GT(numbersRead, 100000);
}

// Whenever the one-pass scan of four numbers takes a line, the full tokenizer must
// find exactly four tokens in it, begun like a number, and TextToFloat must give the
// same bits for each. Lines have 3 to 5 tokens, blanks and tabs before, between and
// after, keywords, and bytes that end the scan (CR, quote, letters).
TEST(JwwTokenizer, NumberLineScanMatchesTokensAndTextToFloat) {
  std::mt19937 rng(20250101);
  static const char* const kWords[] = {"ci", "hs", "BL", "pt", "sl", "lg1", "\"x", "a=b"};
  std::string scratch;
  TJwwTokens t;
  int taken = 0, refused = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string line;
    if (rng() % 6 == 0) line.append(1 + rng() % 2, rng() % 2 ? ' ' : '\t');
    const int tokens = rng() % 4 == 0 ? 3 + static_cast<int>(rng() % 3) : 4;
    for (int k = 0; k < tokens; ++k) {
      if (k != 0) line.append(1 + rng() % 3 / 2, rng() % 6 == 0 ? '\t' : ' ');
      if (rng() % 40 == 0) {
        line += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
      } else {
        line += NumberText(rng);
      }
    }
    if (rng() % 10 == 0) line.append(1, rng() % 3 == 0 ? '\r' : (rng() % 2 ? ' ' : '\t'));
    SCOPED_TRACE(line);

    double xy[4] = {-1, -1, -1, -1};
    // Digits after the line's end that the scan may read ahead but must not take.
    const std::string buffer = line + "98765432109876543210";
    double ahead[4] = {-1, -1, -1, -1};
    const bool aheadTaken = NumberScanTakes(std::string_view(buffer).substr(0, line.size()),
                                            buffer.data() + buffer.size(), ahead);

    // The same line in a file, where the scan finds the line's end itself: it may leave
    // a line to the splitter, but what it takes is the splitter's line, up to the LF
    // and without the CR before it, read as the scan of that line alone reads it.
    static const char* const kEnds[] = {"\r\n", "\n", "\r\r\n", "\r", ""};
    const std::string file = line + kEnds[rng() % 5] + "98765432109876543210";
    double inFile[4] = {-1, -1, -1, -1};
    const char* const fileEnd = file.data() + file.size();
    const char* const terminator =
        JwwGaibu::ScanJwwNumberLine(file.data(), TJwwLineEnd<true>{fileEnd}, fileEnd, inFile);
    std::string_view split = std::string_view(file).substr(0, file.find('\n'));
    if (!split.empty() && split.back() == '\r') split.remove_suffix(1);
    double inSplit[4];
    if (split.size() == file.size() || split.find('\r') != std::string_view::npos ||
        !NumberScanTakes(split, inSplit)) {
      ASSERT_EQ(terminator, nullptr);
    } else {
      ASSERT_EQ(terminator, file.data() + split.size());
      for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(inFile[k]),
                  std::bit_cast<std::uint64_t>(inSplit[k]));
      }
    }

    if (!NumberScanTakes(line, xy)) {
      ASSERT_FALSE(aheadTaken);
      ++refused;
      continue;
    }
    ASSERT_TRUE(aheadTaken);
    for (std::size_t k = 0; k < 4; ++k)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(ahead[k]), std::bit_cast<std::uint64_t>(xy[k]));
    ++taken;
    TokenizeJwwLine(line, scratch, t);
    ASSERT_EQ(t.Count, 4);
    ASSERT_FALSE(t.Tok[0].empty());
    ASSERT_TRUE(JwwGaibu::IsJwwNumberByte(static_cast<unsigned char>(t.Tok[0][0])));
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(xy[k]),
                std::bit_cast<std::uint64_t>(MyFunc::TextToFloat(t.Tok[k])))
          << "token " << k << " " << t.Tok[k];
    }
  }
  EXPECT_GT(taken, 40000);
  EXPECT_GT(refused, 60000);
}

}  // namespace
