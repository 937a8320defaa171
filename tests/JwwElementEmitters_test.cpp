// The element emitters and records written back: each line reads back as the form it
// was written for, refused elements leave the buffer as it was, and a drawing written
// back, read again and written again gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "JwwCheck.h"
#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using namespace JwwGaibu;

namespace {

std::vector<std::string> Buffered() {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < OutLines.Count(); ++i) out.emplace_back(OutLines[i].Text);
  return out;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kLong(300, 'a');

struct EmitCase {
  const char* Name;
  std::function<TJwwOutResult()> Emit;
  TJwwOutResult Result;
  std::vector<std::string> Lines;
  TJwwEntKind Kind;  // what the lines read back as; ignored when nothing is written
};

class JwwElementEmittersTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetJwwData(); }
  void TearDown() override { FreeJwwData(); }
};

TEST_F(JwwElementEmittersTest, EachFormWritesTheLineItsReaderReads) {
  const std::string sjis = "\x93\xfa\x96\x7b";  // two double-byte characters
  const EmitCase cases[] = {
      {"circle",
       [] { return OutCircle(1, 2.5, 3); },
       TJwwOutResult::Written,
       {"ci 1 2.5 3"},
       ekCircle},
      {"arc",
       [] {
         return OutArc({1, 2, 3, 0, 1.5, 1, 0});
       },
       TJwwOutResult::Written,
       {"ci 1 2 3 0 1.5 1 0"},
       ekArc},
      {"text ch",
       [&] {
         return OutText(0, {1, 2, 3, 0}, "AB CD");
       },
       TJwwOutResult::Written,
       {"ch 1 2 3 0 \"AB CD"},
       ekText},
      {"text c2 in code page 932",
       [&] {
         return OutText(9, {0, 0, 1, 0}, sjis);
       },
       TJwwOutResult::Written,
       {"c2 0 0 1 0 \"" + sjis},
       ekText},
      {"text with a quote inside",
       [] {
         return OutText(4, {0, 0, 1, 0}, "a\"b");
       },
       TJwwOutResult::Written,
       {"co 0 0 1 0 \"a\"b"},
       ekText},
      {"point", [] { return OutPoint(-1, 1E20); }, TJwwOutResult::Written, {"pt -1 1E20"}, ekPoint},
      {"point with five values",
       [] {
         return OutPointEx({1, 2, 0, 1}, -7);
       },
       TJwwOutResult::Written,
       {"pt 1 2 0 1 -7"},
       ekPointEx},
      {"line and text",
       [&] {
         return OutLineText({0, 0, 10, 0}, {5, 1, 1, 0}, "x");
       },
       TJwwOutResult::Written,
       {"msg", "0 0 10 0", "cs 5 1 1 0 \"x"},
       ekMsg},
      {"block",
       [&] { return OutBlock(3, 4, "door" + sjis); },
       TJwwOutResult::Written,
       {"BL 3 4 door" + sjis},
       ekBlk},
      {"block name with an equals sign",
       [] { return OutBlock(0, 0, "a=b"); },
       TJwwOutResult::Written,
       {"BL 0 0 a=b"},
       ekBlk},
      {"solid of two corners",
       [] {
         return OutSolid(std::array{0.0, 0.0, 1.0, 1.0});
       },
       TJwwOutResult::Written,
       {"sl 0 0 1 1"},
       ekSolid2},
      {"solid of three",
       [] {
         return OutSolid(std::array{0.0, 0.0, 1.0, 0.0, 1.0, 1.0});
       },
       TJwwOutResult::Written,
       {"sl 0 0 1 0 1 1"},
       ekSolid3},
      {"solid of four",
       [] {
         return OutSolid(std::array{0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0});
       },
       TJwwOutResult::Written,
       {"sl 0 0 1 0 1 1 0 1"},
       ekSolid4},
      {"sc",
       [] {
         return OutSc({1, 2, 3, 4, 5, 6, 7}, 8);
       },
       TJwwOutResult::Written,
       {"sc 1 2 3 4 5 6 7 8"},
       ekSc},
      {"se",
       [] {
         return OutSe({1, 2, 3, 4, 5, 6, 7}, -8);
       },
       TJwwOutResult::Written,
       {"se 1 2 3 4 5 6 7 -8"},
       ekSe},
      {"so",
       [] {
         return OutSo({1, 2, 3, 4, 5, 6, 7, 8.5});
       },
       TJwwOutResult::Written,
       {"so 1 2 3 4 5 6 7 8.5"},
       ekSo},
      {"sg",
       [] {
         return OutSg({1, 2, 3, 4, 5, 6, 7, 0.001});
       },
       TJwwOutResult::Written,
       {"sg 1 2 3 4 5 6 7 0.001"},
       ekSg},
      {"segment of no length",
       [] { return OutSegment(1, 1, 1, 1); },
       TJwwOutResult::Written,
       {"1 1 1 1"},
       ekLine},
      // Refused: nothing written.
      {"circle radius infinite",
       [] { return OutCircle(0, 0, kInf); },
       TJwwOutResult::NotFinite,
       {},
       ekLine},
      {"arc with NaN",
       [] {
         return OutArc({0, 0, 1, std::nan(""), 0, 1, 0});
       },
       TJwwOutResult::NotFinite,
       {},
       ekLine},
      {"empty text",
       [] {
         return OutText(0, {0, 0, 1, 0}, "");
       },
       TJwwOutResult::QuoteEnd,
       {},
       ekLine},
      {"text ending with a quote",
       [] {
         return OutText(0, {0, 0, 1, 0}, "say \"");
       },
       TJwwOutResult::QuoteEnd,
       {},
       ekLine},
      {"text with a tab",
       [] {
         return OutText(0, {0, 0, 1, 0}, "a\tb");
       },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"text with a lone lead byte",
       [] {
         return OutText(0, {0, 0, 1, 0}, "a\x82");
       },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"text with 0xFF",
       [] {
         return OutText(0, {0, 0, 1, 0}, "a\xff");
       },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"text kind 10",
       [] {
         return OutText(10, {0, 0, 1, 0}, "a");
       },
       TJwwOutResult::BadKind,
       {},
       ekLine},
      {"text kind -1",
       [] {
         return OutText(-1, {0, 0, 1, 0}, "a");
       },
       TJwwOutResult::BadKind,
       {},
       ekLine},
      {"pair with an empty text",
       [] {
         return OutLineText({0, 0, 1, 0}, {0, 0, 1, 0}, "");
       },
       TJwwOutResult::QuoteEnd,
       {},
       ekLine},
      {"pair with an infinite line",
       [] {
         return OutLineText({0, 0, kInf, 0}, {0, 0, 1, 0}, "a");
       },
       TJwwOutResult::NotFinite,
       {},
       ekLine},
      {"block without a name",
       [] { return OutBlock(0, 0, ""); },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"block name with a blank",
       [] { return OutBlock(0, 0, "a b"); },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"block name with a quote",
       [] { return OutBlock(0, 0, "a\"b"); },
       TJwwOutResult::BadByte,
       {},
       ekLine},
      {"block name too long",
       [&] { return OutBlock(0, 0, kLong); },
       TJwwOutResult::TooLong,
       {},
       ekLine},
      {"solid with INF",
       [] {
         return OutSolid(std::array{0.0, 0.0, -kInf, 1.0});
       },
       TJwwOutResult::NotFinite,
       {},
       ekLine},
  };
  for (const EmitCase& c : cases) {
    ResetJwwData();
    EXPECT_EQ(c.Emit(), c.Result) << c.Name;
    EXPECT_EQ(Buffered(), c.Lines) << c.Name;
    if (c.Lines.empty()) continue;
    const std::vector<std::string> lines = Buffered();
    ResetJwwData();
    for (const std::string& line : lines) ParseJwwLine(line);
    ASSERT_EQ(EntOrder.Count(), 1) << c.Name;
    EXPECT_EQ(EntOrder[0].Kind, c.Kind) << c.Name;
  }
}

// A text too long for a line is cut where a character ends, and the result says so.
TEST_F(JwwElementEmittersTest, LongTextsAreCutOnACharacterBoundary) {
  const std::string prefix = "ch 0 0 1 0 \"";  // 12 bytes: 243 for the text
  for (const std::size_t singles : {std::size_t{0}, std::size_t{1}, std::size_t{242}}) {
    ResetJwwData();
    std::string text(singles, 'a');
    while (text.size() < 300) text += "\x88\x9f";
    EXPECT_EQ(OutText(0, {0, 0, 1, 0}, text), TJwwOutResult::TextCut) << singles;
    const std::string line(OutLines[0].Text);
    EXPECT_LE(line.size(), 255u);
    EXPECT_GE(line.size(), 254u);
    const std::string kept = line.substr(prefix.size());
    EXPECT_EQ(kept, text.substr(0, kept.size())) << singles;
    EXPECT_EQ((kept.size() - singles) % 2, 0u) << singles;  // no half character
  }
}

// After a read without ResetOutAttr the first command of each kind is still written:
// the values a read left in CurAttr are the input's, not the output's.
TEST_F(JwwElementEmittersTest, AttributesAfterAReadWithoutResetAreWritten) {
  for (const char* line : {"lg2", "ly3", "lc5", "lt2", "lw4", "lg2", "ly3", "lc5", "lt2", "lw4"})
    ParseJwwLine(line);
  OutLayerGroup(FirstLg);
  OutLayer(FirstLy);
  OutPenColor(FirstLc, omAsIs);
  OutLineType(FirstLt, omAsIs);
  OutLineWidth(FirstLw);
  EXPECT_EQ(Buffered(), (std::vector<std::string>{"lg2", "ly3", "lc5", "lt2", "lw4"}));
  // And then only changes, as after ResetOutAttr.
  OutLineType(FirstLt, omAsIs);
  OutLineType(3, omAsIs);
  EXPECT_EQ(Buffered().back(), "lt3");
  EXPECT_EQ(OutLines.Count(), 6);
  // What a tool reads after the load is what the load set.
  EXPECT_EQ(FirstLc, 5);
}

// A released buffer holds no setting: what the emitters noted goes with its lines,
// even when a line is added before the next setting.
TEST_F(JwwElementEmittersTest, AReleasedBufferHoldsNoSetting) {
  ResetOutAttr();
  OutLayerGroup(1);
  FreeJwwData();
  EXPECT_TRUE(OutLine(0, 0, 1, 1));
  OutLayerGroup(1);
  EXPECT_EQ(Buffered(), (std::vector<std::string>{"0 0 1 1", "lg1"}));
}

// ResetOutAttr still makes every attribute pending, and a refused element changes
// no attribute state.
TEST_F(JwwElementEmittersTest, ResetOutAttrMakesEveryAttributePending) {
  ResetOutAttr();
  OutPenColor(1, omAsIs);
  OutPenColor(1, omAsIs);
  ResetOutAttr();
  OutPenColor(1, omAsIs);
  EXPECT_EQ(Buffered(), (std::vector<std::string>{"lc1", "lc1"}));
}

TEST_F(JwwElementEmittersTest, OutLineSaysWhetherItWrote) {
  ResetOutAttr();
  EXPECT_TRUE(OutLine(0, 0, 1, 0));
  EXPECT_FALSE(OutLine(1, 1, 1.000000005, 0.999999995));
  EXPECT_FALSE(OutLine(0, 0, kInf, 0));
  EXPECT_EQ(OutLines.Count(), 1);
}

// ---- Records written back -------------------------------------------------------

// What the commands written for a record carry back: everything but the pick number,
// a text type's table values, the polyline's number (its membership travels) and a
// line width outside the host's range. Numbers by their bits, or (`asWritten`) as the
// commands write them, for files whose numbers may have more than 15 digits. One line
// per element.
std::string Travelling(bool asWritten = false) {
  std::ostringstream out;
  auto bits = [&](double v) {
    if (asWritten) {
      out << ' ' << MyFunc::FloatText(v);
    } else {
      out << ' ' << std::hex << std::bit_cast<std::uint64_t>(v) << std::dec;
    }
  };
  auto head = [&](const TJwwEntHead& h, bool lc) {
    out << ' ' << h.Lg << ' ' << h.Ly << ' ' << (lc ? h.Lc : -1) << ' ' << h.Lt << ' '
        << (h.Lw >= 0 && h.Lw <= 30000 ? h.Lw : 0) << ' ' << h.ZFlags;
  };
  std::int32_t lastPl = 0;
  auto line = [&](const TJwwEntLine& e) {
    head(e.Head, true);
    out << (e.PlNo != 0 ? (e.PlNo == lastPl ? " pl-same" : " pl-new") : " pl-none");
    lastPl = e.PlNo;
    for (const double v : {e.X1, e.Y1, e.X2, e.Y2}) bits(v);
  };
  auto text = [&](const TJwwEntText& e) {
    const bool custom = e.TypeNo < 1 || e.TypeNo > 10;
    head(e.Head, custom);
    out << ' ' << e.TextKind << ' ' << e.TextColor << ' ' << e.TypeNo;
    if (custom) {
      for (const double v : {e.Width, e.Height, e.Spacing}) bits(v);
    }
    for (const double v : {e.Num1, e.Num2, e.Num3, e.Num4}) bits(v);
    out << " [" << e.Font << "] [" << e.Text << "]";
  };
  ForEachEntInOrder([&](const TJwwEntRef& ref, const auto& e) {
    using T = std::decay_t<decltype(e)>;
    out << EntKindName(ref.Kind);
    if constexpr (std::is_same_v<T, TJwwEntLine>) {
      line(e);
    } else if constexpr (std::is_same_v<T, TJwwEntText>) {
      text(e);
    } else if constexpr (std::is_same_v<T, TJwwEntMsg>) {
      head(e.Head, true);
      line(e.LinePart);
      text(e.TextPart);
    } else {
      lastPl = 0;
      head(e.Head, true);
      if constexpr (std::is_same_v<T, TJwwEntCircle>) {
        for (const double v : {e.Num1, e.Num2, e.Num3}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntArc>) {
        for (const double v : {e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntPoint>) {
        for (const double v : {e.Num1, e.Num2}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntPointEx>) {
        for (const double v : {e.Num1, e.Num2, e.Num3, e.Num4}) bits(v);
        out << ' ' << e.Int5;
      } else if constexpr (std::is_same_v<T, TJwwEntBlk>) {
        for (const double v : {e.Num1, e.Num2}) bits(v);
        out << " [" << e.Name << "]";
      } else if constexpr (std::is_same_v<T, TJwwEntSolid2>) {
        out << ' ' << e.Color;
        for (const double v : {e.X1, e.Y1, e.X2, e.Y2}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntSolid3>) {
        out << ' ' << e.Color;
        for (const double v : {e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntSolid4>) {
        out << ' ' << e.Color;
        for (const double v : {e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3, e.X4, e.Y4}) bits(v);
      } else if constexpr (std::is_same_v<T, TJwwEntSc> || std::is_same_v<T, TJwwEntSe>) {
        out << ' ' << e.Color;
        for (const double v : {e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7}) bits(v);
        out << ' ' << e.Int8;
      } else {
        out << ' ' << e.Color;
        for (const double v : {e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, e.Num8})
          bits(v);
      }
    }
    out << '\n';
  });
  return out.str();
}

// Writes every element of the model back, in file order. The positions in EntOrder of
// those refused are kept, and of those written changed (a text cut to fit, a font kept)
// the positions they take in what is written.
struct TWritten {
  std::vector<std::size_t> Refused, ChangedAt, ChangedIn;
};

std::string WriteBack(const fs::path& file, TWritten& w) {
  ResetOutAttr();
  w = {};
  std::size_t i = 0;
  for (const TJwwEntRef ref : EntOrder) {
    const TJwwOutResult r = OutEntRef(ref);
    if (r == TJwwOutResult::TextCut || r == TJwwOutResult::FontKept) {
      w.ChangedAt.push_back(i);
      w.ChangedIn.push_back(i - w.Refused.size());
    } else if (r != TJwwOutResult::Written) {
      w.Refused.push_back(i);
    }
    ++i;
  }
  EXPECT_EQ(WriteJwwFile(file), TJwwSaveResult::Saved);
  return TestFiles::ReadBytes(file);
}

// The lines of `text` but those at `drop`, which is in order.
std::string Without(const std::string& text, const std::vector<std::size_t>& drop) {
  std::istringstream in(text);
  std::string out, line;
  std::size_t i = 0, next = 0;
  for (; std::getline(in, line); ++i) {
    if (next < drop.size() && drop[next] == i) {
      ++next;
      continue;
    }
    out += line + '\n';
  }
  return out;
}

struct RoundTrip {
  std::string Before, After, FirstOut, SecondOut;
  TWritten Written;
};

// A read, written back, read again as B, and B written back again; Before and After
// leave out the elements refused and those changed on the way.
RoundTrip RunRoundTrip(const fs::path& input, const fs::path& dir, bool asWritten = false) {
  RoundTrip t;
  ResetJwwData();
  EXPECT_EQ(ReadJwwFile(input), TJwwLoadResult::Loaded) << input;
  const std::string before = Travelling(asWritten);
  t.FirstOut = WriteBack(dir / "a.txt", t.Written);
  std::vector<std::size_t> left = t.Written.Refused;
  left.insert(left.end(), t.Written.ChangedAt.begin(), t.Written.ChangedAt.end());
  std::sort(left.begin(), left.end());
  t.Before = Without(before, left);
  ResetJwwData();
  EXPECT_EQ(ReadJwwFile(dir / "a.txt"), TJwwLoadResult::Loaded);
  t.After = Without(Travelling(asWritten), t.Written.ChangedIn);
  TWritten again;
  t.SecondOut = WriteBack(dir / "b.txt", again);
  EXPECT_TRUE(again.Refused.empty());
  FreeJwwData();
  return t;
}

// Every fixture and every file of the reader's fuzz corpus: read, written back, read
// again: the same elements in the same order, each field as its command wrote it (the
// corpus holds numbers of more digits than any command keeps), but for the elements
// refused; written again: the same bytes.
TEST_F(JwwElementEmittersTest, FilesRoundTrip) {
  const TestFiles::TTempDir dir;
  std::vector<fs::path> files;
  for (const char* sub : {"elements", "model"}) {
    for (const auto& f : fs::directory_iterator(fs::path(VT_FIXTURE_DIR) / sub))
      files.push_back(f.path());
  }
  for (const auto& f : fs::directory_iterator(fs::path(VT_FIXTURE_DIR) / ".." / ".." / "fuzz" /
                                              "corpus" / "reader"))
    files.push_back(f.path());
  files.push_back(fs::path(VT_FIXTURE_DIR) / ".." / ".." / "docs" / "sample-host-file.txt");
  ASSERT_GT(files.size(), 10u);
  for (const fs::path& file : files) {
    const RoundTrip t = RunRoundTrip(file, dir.Path(), true);
    EXPECT_EQ(t.After, t.Before) << file;
    EXPECT_EQ(t.SecondOut, t.FirstOut) << file;
  }
}

// A number of at most 15 significant digits, of any size.
double Number15(std::mt19937& rng) {
  std::uniform_int_distribution<std::int64_t> digits(-999999999999999, 999999999999999);
  std::uniform_int_distribution<int> exponent(-30, 30);
  return MyFunc::TextToFloat(std::to_string(digits(rng)) + "E" + std::to_string(exponent(rng)));
}

// Random drawings of every form, with attributes, marks, polylines, text settings and
// code page 932 texts: every element comes back, every field it carries bit for bit.
TEST_F(JwwElementEmittersTest, RandomDrawingsRoundTrip) {
  const TestFiles::TTempDir dir;
  std::mt19937 rng(2027);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto num = [&] { return MyFunc::FloatText(pick(4) == 0 ? pick(3) : Number15(rng)); };
  auto nums = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += ' ';
      s += num();
    }
    return s;
  };
  const char* const kTexts[] = {"A", "plan \x90\x7d\x96\xca", "\xb1\xb2 x=y", "a \"b\" c",
                                "   lead"};
  const char* const kWords[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
  for (int file = 0; file < 40; ++file) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      std::string line;
      switch (pick(22)) {
        case 0:
          line = "lg" + std::string(1, "0123456789ABCDEF"[pick(16)]);
          break;
        case 1:
          line = "ly" + std::string(1, "0123456789abcdef"[pick(16)]);
          break;
        case 2:
          line = "lc" + std::to_string(pick(12));
          break;
        case 3:
          line = "lt" + std::to_string(pick(40));
          break;
        case 4:
          line = "lw" + std::to_string(pick(3) * 100);
          break;
        case 5:
          line = "z" + std::to_string(1 + pick(5));
          break;
        case 6:
          line = pick(2) ? "pl" : "#";
          break;
        case 7:
          line = "cn" + std::to_string(pick(13)) +
                 (pick(2) ? nums(3) + " " + std::to_string(pick(9)) : "");
          break;
        case 8:
          line = "cc" + std::to_string(pick(9));
          break;
        case 9:
          line = std::string("cn$") + (pick(2) ? "Gothic" : "\x96\xbe\x92\xa9");
          break;
        case 10:
          line = "pn" + std::to_string(pick(9));
          break;
        case 11:
          line = "lc10 " + std::to_string(pick(300));
          break;
        case 12:
          line = "msg";
          break;
        case 13:
          line = "ci" + nums(pick(2) ? 3 : 7);
          break;
        case 14:
          line = kWords[pick(10)] + nums(4) + " \"" + kTexts[pick(5)];
          break;
        case 15:
          line = "pt" + nums(2);
          break;
        case 16:
          line = "pt" + nums(4) + " " + std::to_string(pick(100) - 50);
          break;
        case 17:
          line = "BL" + nums(2) + " blk" + std::to_string(pick(5));
          break;
        case 18:
          line = "sl" + nums(2 * (2 + pick(3)));
          break;
        case 19:
          line = std::string(pick(2) ? "sc" : "se") + nums(7) + " " + std::to_string(pick(9));
          break;
        case 20:
          line = std::string(pick(2) ? "so" : "sg") + nums(8);
          break;
        default:
          line = num() + nums(3);
          break;
      }
      text += line + "\r\n";
    }
    const fs::path input = dir.Path() / "input.txt";
    std::ofstream(input, std::ios::binary) << text;
    const RoundTrip t = RunRoundTrip(input, dir.Path());
    ASSERT_GT(std::count(t.Before.begin(), t.Before.end(), '\n'), 50) << file;
    EXPECT_TRUE(t.Written.Refused.empty()) << file;
    EXPECT_TRUE(t.Written.ChangedAt.empty()) << file;
    EXPECT_EQ(t.After, t.Before) << file;
    // What the emitters wrote is clean to the checker of a tool's answer.
    for (const JwwCheck::TFinding& f : JwwCheck::CheckJwwBytes(t.FirstOut))
      ADD_FAILURE() << file << " line " << f.Line << ": " << f.Message;
    EXPECT_EQ(t.SecondOut, t.FirstOut) << file;
  }
}

// A record changed in a copy goes back with its change: the common tool's move.
TEST_F(JwwElementEmittersTest, AChangedCopyGoesBack) {
  for (const char* line : {"lg1", "ly2", "ci 0 0 5", "z2", "pt 1 1"}) ParseJwwLine(line);
  ResetOutAttr();
  TJwwEntCircle c = EntCircles[0];
  c.Num1 += 10;
  EXPECT_EQ(OutEnt(c), TJwwOutResult::Written);
  TJwwEntPoint p = EntPoints[0];
  p.Num2 -= 0.5;
  EXPECT_EQ(OutEnt(p), TJwwOutResult::Written);
  EXPECT_EQ(OutEntRef(TJwwEntRef{ekSg, 0}), TJwwOutResult::BadKind);
  EXPECT_EQ(Buffered(), (std::vector<std::string>{"lg1", "ly2", "lc1", "lt1", "lw0", "ci 10 0 5",
                                                  "z2", "pt 1 0.5"}));
}

TEST(JwwResultNameTest, EveryValueHasBothNames) {
  auto check = [](auto last) {
    using E = decltype(last);
    for (int i = 0; i <= static_cast<int>(last); ++i) {
      EXPECT_FALSE(JwwResultName(static_cast<E>(i)).empty()) << i;
      EXPECT_FALSE(JwwResultName(static_cast<E>(i), TJwwLanguage::Japanese).empty()) << i;
      EXPECT_NE(JwwResultName(static_cast<E>(i)),
                JwwResultName(static_cast<E>(i), TJwwLanguage::Japanese));
    }
    EXPECT_TRUE(JwwResultName(static_cast<E>(static_cast<int>(last) + 1)).empty());
  };
  check(TJwwLoadResult::NotAFile);
  check(TJwwSaveResult::PartWritten);
  check(TJwwOutResult::FontKept);
}

}  // namespace

namespace {

static_assert(std::ranges::random_access_range<TJwwList<TJwwEntCircle>>);

// The lists as ranges: range-for, the standard algorithms, size, empty and a checked at,
// across the 1000-entry blocks.
TEST(JwwListRangeTest, ListsAreRanges) {
  ResetJwwData();
  EXPECT_TRUE(EntCircles.empty());
  EXPECT_THROW((void)EntCircles.at(0), std::out_of_range);
  for (int i = 0; i < 1500; ++i) ParseJwwLine("ci " + std::to_string(i) + " 0 1");
  double sum = 0;
  for (const auto& c : EntCircles) sum += c.Num1;
  EXPECT_EQ(sum, 1499.0 * 1500 / 2);
  EXPECT_EQ(EntCircles.size(), 1500u);
  EXPECT_FALSE(EntCircles.empty());
  EXPECT_EQ(EntCircles.at(1200).Num1, 1200);
  EXPECT_THROW((void)EntCircles.at(1500), std::out_of_range);
  EXPECT_THROW((void)EntCircles.at(-1), std::out_of_range);
  EXPECT_EQ(
      std::ranges::count_if(EntCircles, [](const TJwwEntCircle& c) { return c.Num1 >= 1000; }),
      500);
  EXPECT_EQ((EntCircles.begin() + 1001)->Num1, 1001);
  EXPECT_EQ(EntCircles.end() - EntCircles.begin(), 1500);
  EXPECT_TRUE(
      std::ranges::all_of(EntOrder, [](const TJwwEntRef& r) { return r.Kind == ekCircle; }));
  FreeJwwData();
}

}  // namespace

namespace {

// The sample of a whole host file in the docs: every command and every element form,
// so every list and every kind of state is filled.
TEST(JwwSampleFileTest, FillsEveryList) {
  const fs::path file = fs::path(VT_FIXTURE_DIR) / ".." / ".." / "docs" / "sample-host-file.txt";
  const std::string bytes = TestFiles::ReadBytes(file);
  ASSERT_FALSE(bytes.empty());
  // CR LF throughout, and texts in code page 932.
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
            std::count(bytes.begin(), bytes.end(), '\r'));
  ResetJwwData();
  ASSERT_EQ(ReadJwwFile(file), TJwwLoadResult::Loaded);
  const auto counts = EntCounts();
  for (std::int32_t kind = 1; kind <= kJwwEntKindCount; ++kind)
    EXPECT_GT(counts[static_cast<std::size_t>(kind)], 0) << EntKindName(kind);
  EXPECT_EQ(JwwFileName, "D:\\Drawings\\plan.cad");
  EXPECT_TRUE(BzFlag);
  EXPECT_EQ(HzsValues[0], 594);
  EXPECT_EQ(HsScales[1], 50);
  EXPECT_EQ(HnValues[2], 1);
  EXPECT_EQ(TextTypes[10].Height, 10);
  EXPECT_EQ(TextTypes[10].Color, 7);
  EXPECT_EQ(JwwTextToUtf8(LgNames[1]), "建具");
  EXPECT_EQ(JwwTextToUtf8(LyNames[1 * 16 + 2]), "扉");
  EXPECT_EQ(LgValues[0], 1);
  EXPECT_EQ(LyValues[3], 1);
  EXPECT_EQ(HpCount, 3);
  EXPECT_EQ(HpPoints[2].PickKind, 2);
  EXPECT_EQ(JwwTextToUtf8(FirstFont), "ＭＳ明朝");
  EXPECT_EQ(FirstTextType, 3);
  EXPECT_EQ(FirstLc, 2);
  EXPECT_EQ(PlCount, 1);
  EXPECT_EQ(EntLines[1].PlNo, 1);
  EXPECT_EQ(EntSolids3[0].Head.ZFlags, 5);
  EXPECT_EQ(EntSolids3[0].Color, 120);
  EXPECT_EQ(EntTexts[EntTexts.Count() - 1].Head.ZFlags, 26);
  EXPECT_EQ(EntTexts[EntTexts.Count() - 1].Head.PickNo, 2);
  EXPECT_EQ(JwwTextToUtf8(EntMsgs[0].TextPart.Text), "引出線の注記");
  EXPECT_EQ(EntPoints[0].Head.Lc, 2);
  FreeJwwData();
}

}  // namespace

namespace {

// A shape the reader stores with three corners of which two coincide (from a line of
// four) goes back so that it reads as the same three corners, not as two.
TEST(JwwShapeWriteBackTest, CoincidingCornersReadBackAsThemselves) {
  for (const char* line : {"sl 0 0 0 0 1 1 0 0", "sl 0 0 1 1 1 1 0 0", "sl 0 0 1 1 0 0 1 1",
                           "sl 0 0 1 0 1 1 1 1E-11", "sl 5 5 5 5 6 6"}) {
    ResetJwwData();
    ParseJwwLine(line);
    const std::string before = Travelling();
    ResetOutAttr();
    for (const TJwwEntRef ref : EntOrder) EXPECT_EQ(OutEntRef(ref), TJwwOutResult::Written) << line;
    const std::vector<std::string> lines = Buffered();
    ResetJwwData();
    for (const std::string& l : lines) ParseJwwLine(l);
    EXPECT_EQ(Travelling(), before) << line;
  }
  FreeJwwData();
}

}  // namespace
