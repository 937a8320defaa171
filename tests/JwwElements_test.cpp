// The element stage: form order, record fields, resets, mode sequences, list growth,
// corner classification of "sl", and what a failed allocation leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwModelStore.h"
#include "JwwGaibu/internal/JwwTokens.h"
#include "JwwGaibuTestSupport.h"
#include "ReplacedNew.h"
#include "TestFiles.h"

namespace {

using namespace JwwGaibu;

using TOrder = std::vector<std::pair<std::int32_t, std::int32_t>>;

TOrder Order() {
  TOrder out;
  EntOrder.ForEach([&](const TJwwEntRef& r) { out.emplace_back(r.Kind, r.Index); });
  return out;
}

// EntOrder counts exactly the stored elements, and names those of each kind in order.
void ExpectInvariants(std::string_view where) {
  EXPECT_EQ(CheckEntOrder(), "") << where;
}

void Lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) ParseJwwLine(l);
}

// Tokens as the tokenizer would hand them over; the views must outlive the call.
TJwwTokens Tokens(std::initializer_list<std::string_view> toks) {
  TJwwTokens t;
  for (std::string_view s : toks) t.Tok[static_cast<std::size_t>(t.Count++)] = s;
  return t;
}

class ElementsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetJwwData(); }
  void TearDown() override {
    gFailCall = 0;
    ExpectInvariants("after test");
    FreeJwwData();
  }
};

// ---- Which form takes a line ----------------------------------------------------

struct TFormCase {
  const char* Name;
  std::string_view Line;
  std::int32_t Kind;  // 0: the line is ignored
};

void PrintTo(const TFormCase& c, std::ostream* os) {
  *os << c.Line;
}

class FormOrderTest : public ElementsTest, public ::testing::WithParamInterface<TFormCase> {};

// A taken line appends exactly one entry and clears the z marks; every form but the
// bare segment ends PlMode. An ignored line leaves all of it alone.
TEST_P(FormOrderTest, TakesLineAsKind) {
  const TFormCase& c = GetParam();
  ZFlags = 3;
  PlMode = true;
  PlCount = 1;
  ParseJwwLine(c.Line);
  if (c.Kind == 0) {
    EXPECT_EQ(EntOrder.Count(), 0) << c.Line;
    EXPECT_EQ(ZFlags, 3) << c.Line;
    EXPECT_TRUE(PlMode) << c.Line;
  } else {
    EXPECT_EQ(Order(), (TOrder{{c.Kind, 0}})) << c.Line;
    EXPECT_EQ(ZFlags, 0) << c.Line;
    EXPECT_EQ(PlMode, c.Kind == 1) << c.Line;
  }
}

const TFormCase kFormCases[] = {
    {"CircleThreeNumbers", "ci 0 0 5", 2},
    {"ArcSevenNumbers", "ci 1 2 3 4 5 6 7", 3},
    {"ArcExtraTokens", "ci 1 2 3 4 5 6 7 8 9", 3},
    {"CiFiveTokens", "ci 1 2 3 4", 0},
    {"CiSixTokens", "ci 1 2 3 4 5", 0},
    {"CiSevenTokens", "ci 1 2 3 4 5 6", 0},
    {"TextCh", "ch 0 0 1 0 \"AB", 4},
    {"TextC2", "c2 0 0 1 0 \"AB", 4},
    {"TextCsOutsideMsg", "cs 0 0 1 0 \"AB", 4},
    {"TextEmptyAfterQuote", "ch 0 0 1 0 \"", 4},
    {"TextFiveTokens", "ch 0 0 1 0", 0},
    {"TextUpperCase", "CH 0 0 1 0 \"AB", 0},
    {"Point", "pt 1 2", 5},
    {"PointFiveTokens", "pt 1 2 3 4", 0},
    {"PointEx", "pt 1 2 3 4 5", 6},
    {"Block", "BL 1 2 name", 8},
    {"BlockThreeTokens", "BL 1 2", 0},
    {"BlockLowerCase", "bl 1 2 x y", 0},
    {"SolidTwo", "sl 0 0 1 1", 9},
    {"SolidSixTokens", "sl 0 0 1 1 2", 0},
    {"SolidThree", "sl 0 0 1 1 2 0", 10},
    {"SolidEightTokens", "sl 0 0 1 1 2 0 3", 0},
    {"SolidFour", "sl 0 0 1 0 1 1 0 1", 11},
    {"Sc", "sc 1 2 3 4 5 6 7 8", 12},
    {"ScEightTokens", "sc 1 2 3 4 5 6 7", 0},
    {"Se", "se 1 2 3 4 5 6 7 8", 13},
    {"So", "so 1 2 3 4 5 6 7 8", 14},
    {"Sg", "sg 1 2 3 4 5 6 7 8", 15},
    {"BareLine", "0 0 10 0", 1},
    {"BareLineAnyFirstToken", "anything 1 2 3", 1},
    {"CiOnlyBeatsBareLine", "ci 1 2 3", 2},
    {"ChFourTokensIsLine", "ch 1 2 3", 1},
    {"PtFourTokensIsLine", "pt 1 2 3", 1},
    {"SlFourTokensIsLine", "sl 1 2 3", 1},
    {"ScFourTokensIsLine", "sc 1 2 3", 1},
    {"TrailingBlankMakesFive", "1 2 3 4 ", 0},
    {"ThreeNumbers", "1 2 3", 0},
};

INSTANTIATE_TEST_SUITE_P(Elements, FormOrderTest, ::testing::ValuesIn(kFormCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// ---- Record fields --------------------------------------------------------------

// The invariant check itself: it must see an element stored without its order entry,
// and an order entry out of sequence.
TEST_F(ElementsTest, OrderCheckSeesBrokenInvariants) {
  ParseJwwLine("ci 0 0 5");
  EXPECT_EQ(CheckEntOrder(), "");
  AddEntry(EntLines);
  EXPECT_NE(CheckEntOrder(), "");
  AddEntOrder(1, 1);
  EXPECT_NE(CheckEntOrder(), "");
  ResetJwwData();
}

TEST_F(ElementsTest, HeadCopiesCurrentAttributesAndMarks) {
  CurAttr = TJwwAttr{7, 2, 3, 4, 5, 6};
  ZFlags = 17;
  ParseJwwLine("ci 1 2 3");
  const TJwwEntHead h = EntCircles[0].Head;
  EXPECT_EQ((std::vector<std::int32_t>{h.PickNo, h.Lg, h.Ly, h.Lc, h.Lt, h.Lw, h.ZFlags}),
            (std::vector<std::int32_t>{7, 2, 3, 4, 5, 6, 17}));
}

TEST_F(ElementsTest, NumbersInLineOrder) {
  Lines({"ci 1 2 3", "ci 1 2 3 4 5 6 7 8", "pt 1.5 x", "pt 1 2 3 4 9", "pt 1 2 3 4 3.5",
         "BL -1 2e3 blk", "sc 1 2 3 4 5 6 7 8", "se 1 2 3 4 5 6 7 3.5", "so 1 2 3 4 5 6 7 3.5",
         "sg 1 2 3 4 5 6 7 -8"});
  const TJwwEntCircle& ci = EntCircles[0];
  EXPECT_EQ((std::vector<double>{ci.Num1, ci.Num2, ci.Num3}), (std::vector<double>{1, 2, 3}));
  const TJwwEntArc& a = EntArcs[0];
  EXPECT_EQ((std::vector<double>{a.Num1, a.Num2, a.Num3, a.Num4, a.Num5, a.Num6, a.Num7}),
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(EntPoints[0].Num1, 1.5);
  EXPECT_EQ(EntPoints[0].Num2, 0.0);  // unreadable
  EXPECT_EQ(EntPointsEx[0].Num4, 4.0);
  EXPECT_EQ(EntPointsEx[0].Int5, 9);
  EXPECT_EQ(EntPointsEx[1].Int5, 0);  // not a whole number
  EXPECT_EQ(EntBlks[0].Num1, -1.0);
  EXPECT_EQ(EntBlks[0].Num2, 2000.0);
  EXPECT_EQ(EntBlks[0].Name, "blk");
  EXPECT_EQ(EntScs[0].Num7, 7.0);
  EXPECT_EQ(EntScs[0].Int8, 8);
  EXPECT_EQ(EntSes[0].Int8, 0);
  EXPECT_EQ(EntSos[0].Num8, 3.5);
  EXPECT_EQ(EntSgs[0].Num1, 1.0);
  EXPECT_EQ(EntSgs[0].Num8, -8.0);
}

// A record is not cleared before its form fills it: with the lists' storage full of
// other bytes, every field of every kind must still hold what its line and the state
// gave it.
TEST_F(ElementsTest, EveryFieldOfEveryKindIsWritten) {
  using TDoubles = std::vector<double>;
  using TInts = std::vector<std::int32_t>;
  const auto head = [](const TJwwEntHead& h) {
    return TInts{h.PickNo, h.Lg, h.Ly, h.Lc, h.Lt, h.Lw, h.ZFlags};
  };
  CurAttr = TJwwAttr{7, 2, 3, 4, 5, 6};
  ExtColor = 9;
  PenNo = 8;
  gFillNew = true;
  Lines({"1 2 3 4", "ci 1 2 3", "ci 1 2 3 4 5 6 7", "z1", "ch 1 2 3 4 \"t", "pt 1 2",
         "pt 1 2 3 4 5", "msg", "cs 1 2 3 4 \"m", "BL 1 2 b", "sl 1 2 3 4", "sl 1 2 3 4 5 6",
         "sl 1 2 3 4 5 6 7 8", "sc 1 2 3 4 5 6 7 8", "se 1 2 3 4 5 6 7 8", "so 1 2 3 4 5 6 7 8",
         "sg 1 2 3 4 5 6 7 8"});
  gFillNew = false;
  const TInts attr{7, 2, 3, 4, 5, 6, 0};
  const TDoubles d1to4{1, 2, 3, 4};
  const TDoubles d1to7{1, 2, 3, 4, 5, 6, 7};
  const TDoubles d1to8{1, 2, 3, 4, 5, 6, 7, 8};
  const auto expectText = [&](const TJwwEntText& e, std::int32_t kind, const char* text) {
    EXPECT_EQ(head(e.Head), (TInts{7, 2, 3, 2, 5, 6, kind == 0 ? 1 : 0}));
    EXPECT_EQ((TInts{e.TextKind, e.TextColor, e.TypeNo}), (TInts{kind, 0, 1}));
    EXPECT_EQ((TDoubles{e.Width, e.Height, e.Spacing, e.Num1, e.Num2, e.Num3, e.Num4}),
              (TDoubles{3, 3, 0, 1, 2, 3, 4}));
    EXPECT_EQ(e.Font, kDefaultFont);
    EXPECT_EQ(e.Text, text);
  };

  const TJwwEntLine& line = EntLines[0];
  EXPECT_EQ(head(line.Head), attr);
  EXPECT_EQ(line.PlNo, 0);
  EXPECT_EQ((TDoubles{line.X1, line.Y1, line.X2, line.Y2}), d1to4);
  const TJwwEntCircle& ci = EntCircles[0];
  EXPECT_EQ(head(ci.Head), attr);
  EXPECT_EQ((TDoubles{ci.Num1, ci.Num2, ci.Num3}), (TDoubles{1, 2, 3}));
  const TJwwEntArc& arc = EntArcs[0];
  EXPECT_EQ(head(arc.Head), attr);
  EXPECT_EQ((TDoubles{arc.Num1, arc.Num2, arc.Num3, arc.Num4, arc.Num5, arc.Num6, arc.Num7}),
            d1to7);
  expectText(EntTexts[0], 0, "t");
  const TJwwEntPoint& pt = EntPoints[0];
  EXPECT_EQ(head(pt.Head), (TInts{7, 2, 3, 8, 5, 6, 0}));
  EXPECT_EQ((TDoubles{pt.Num1, pt.Num2}), (TDoubles{1, 2}));
  const TJwwEntPointEx& px = EntPointsEx[0];
  EXPECT_EQ(head(px.Head), (TInts{7, 2, 3, 8, 5, 6, 0}));
  EXPECT_EQ((TDoubles{px.Num1, px.Num2, px.Num3, px.Num4}), d1to4);
  EXPECT_EQ(px.Int5, 5);
  const TJwwEntMsg& msg = EntMsgs[0];
  EXPECT_EQ(head(msg.Head), attr);
  EXPECT_EQ(head(msg.LinePart.Head), (TInts{0, 0, 0, 1, 1, 0, 0}));  // HeldLine as reset
  EXPECT_EQ(msg.LinePart.PlNo, 0);
  EXPECT_EQ((TDoubles{msg.LinePart.X1, msg.LinePart.Y1, msg.LinePart.X2, msg.LinePart.Y2}),
            (TDoubles{0, 0, 1, 0}));
  expectText(msg.TextPart, 2, "m");
  const TJwwEntBlk& blk = EntBlks[0];
  EXPECT_EQ(head(blk.Head), attr);
  EXPECT_EQ((TDoubles{blk.Num1, blk.Num2}), (TDoubles{1, 2}));
  EXPECT_EQ(blk.Name, "b");
  // The solid and filled-shape forms: the head, ExtColor, then their numbers.
  const auto expectShape = [&](const auto& e, const TDoubles& numbers, const TDoubles& want) {
    EXPECT_EQ(head(e.Head), attr);
    EXPECT_EQ(e.Color, 9);
    EXPECT_EQ(numbers, want);
  };
  const TJwwEntSolid2& s2 = EntSolids2[0];
  expectShape(s2, {s2.X1, s2.Y1, s2.X2, s2.Y2}, d1to4);
  const TJwwEntSolid3& s3 = EntSolids3[0];
  expectShape(s3, {s3.X1, s3.Y1, s3.X2, s3.Y2, s3.X3, s3.Y3}, {1, 2, 3, 4, 5, 6});
  const TJwwEntSolid4& s4 = EntSolids4[0];
  expectShape(s4, {s4.X1, s4.Y1, s4.X2, s4.Y2, s4.X3, s4.Y3, s4.X4, s4.Y4}, d1to8);
  const auto seven = [](const auto& e) {
    return TDoubles{e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7};
  };
  expectShape(EntScs[0], seven(EntScs[0]), d1to7);
  EXPECT_EQ(EntScs[0].Int8, 8);
  expectShape(EntSes[0], seven(EntSes[0]), d1to7);
  EXPECT_EQ(EntSes[0].Int8, 8);
  expectShape(EntSos[0], seven(EntSos[0]), d1to7);
  EXPECT_EQ(EntSos[0].Num8, 8.0);
  expectShape(EntSgs[0], seven(EntSgs[0]), d1to7);
  EXPECT_EQ(EntSgs[0].Num8, 8.0);
}

TEST_F(ElementsTest, PointsTakePenNoAsColour) {
  PenNo = 5;
  ZFlags = 5;
  Lines({"pt 1 2", "pt 1 2 3 4 5"});
  EXPECT_EQ(EntPoints[0].Head.Lc, 5);
  EXPECT_EQ(EntPoints[0].Head.ZFlags, 5);
  EXPECT_EQ(EntPointsEx[0].Head.Lc, 5);
  EXPECT_EQ(EntPointsEx[0].Head.ZFlags, 0);
}

// Every filled shape carries ExtColor, whatever the line colour is.
TEST_F(ElementsTest, FilledShapesCarryExtColor) {
  ExtColor = 123;
  CurAttr.Lc = 3;
  Lines({"sl 0 0 1 1", "sl 0 0 1 1 2 0", "sl 0 0 1 0 1 1 0 1", "sc 1 2 3 4 5 6 7 8",
         "se 1 2 3 4 5 6 7 8", "so 1 2 3 4 5 6 7 8", "sg 1 2 3 4 5 6 7 8"});
  const std::int32_t colors[] = {EntSolids2[0].Color, EntSolids3[0].Color, EntSolids4[0].Color,
                                 EntScs[0].Color,     EntSes[0].Color,     EntSos[0].Color,
                                 EntSgs[0].Color};
  for (std::int32_t c : colors) EXPECT_EQ(c, 123);
  EXPECT_EQ(EntSolids4[0].Head.Lc, 3);
}

struct TTypeCase {
  std::int32_t TypeNo;
  bool Custom;  // CustomTextType rather than TextTypes[TypeNo]
};

TEST_F(ElementsTest, TextTypeChoice) {
  const TTypeCase cases[] = {{1, false}, {10, false}, {5, false},
                             {0, true},  {-1, true},  {11, true}};
  for (int i = 1; i <= 10; ++i)
    TextTypes[static_cast<std::size_t>(i)] = {i * 1.0, i * 2.0, i * 0.5, i};
  CustomTextType = {7.5, 8.5, 0.25, 9};
  CurTextColor = 6;
  for (const TTypeCase& c : cases) {
    CurTextType = c.TypeNo;
    ParseJwwLine("cv 1 2 3 4 \"t");
    const TJwwEntText& e = EntTexts[EntTexts.Count() - 1];
    const TJwwTextType want =
        c.Custom ? CustomTextType : TextTypes[static_cast<std::size_t>(c.TypeNo)];
    EXPECT_EQ(e.TypeNo, c.TypeNo);
    EXPECT_EQ(e.Width, want.Width) << "type " << c.TypeNo;
    EXPECT_EQ(e.Height, want.Height) << "type " << c.TypeNo;
    EXPECT_EQ(e.Spacing, want.Spacing) << "type " << c.TypeNo;
    EXPECT_EQ(e.Head.Lc, want.Color) << "type " << c.TypeNo;
    EXPECT_EQ(e.TextColor, 6) << "type " << c.TypeNo;
    EXPECT_EQ(e.TextKind, 1) << "type " << c.TypeNo;
  }
}

TEST_F(ElementsTest, TextKindsAndFields) {
  const std::string_view keywords[] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};
  for (std::string_view k : keywords) ParseJwwLine(std::string(k) + " 1 2 3 4 \"A \"B\"  C");
  ASSERT_EQ(EntTexts.Count(), 10);
  for (std::int32_t i = 0; i < 10; ++i) {
    const TJwwEntText& e = EntTexts[i];
    EXPECT_EQ(e.TextKind, i) << keywords[i];
    EXPECT_EQ((std::vector<double>{e.Num1, e.Num2, e.Num3, e.Num4}),
              (std::vector<double>{1, 2, 3, 4}))
        << keywords[i];
    EXPECT_EQ(e.Text, "A \"B\"  C") << keywords[i];
    EXPECT_EQ(e.Font, kDefaultFont) << keywords[i];
  }
}

struct TCutCase {
  const char* Name;
  std::size_t FontBytes, TextBytes;
};

// Cut by bytes to 255; a double-byte character at the cut is split.
TEST_F(ElementsTest, FontAndTextCutTo255Bytes) {
  const TCutCase cases[] = {{"Empty", 0, 0},
                            {"Short", 3, 3},
                            {"Exact", 255, 255},
                            {"Long", 256, 300},
                            {"Huge", 5000, 5000}};
  for (const TCutCase& c : cases) {
    std::string font;
    while (font.size() < c.FontBytes) font += "\x82\xa0";  // double-byte characters
    font.resize(c.FontBytes);
    CurFont = font;
    const std::string text(c.TextBytes, 'x');
    const TJwwTokens t = Tokens({"ch", "0", "0", "1", "0", text});
    ParseJwwElement(t);
    const TJwwEntText& e = EntTexts[EntTexts.Count() - 1];
    EXPECT_EQ(e.Font, font.substr(0, 255)) << c.Name;
    EXPECT_EQ(e.Text, text.substr(0, 255)) << c.Name;
  }
}

// Short texts are copied by words that overlap: every length up to past the string's
// own buffer, each byte different, so a word put one byte off shows.
TEST_F(ElementsTest, ShortFontsAndTextsKeepEveryByte) {
  for (std::size_t n = 0; n <= 24; ++n) {
    std::string font, text;
    for (std::size_t i = 0; i < n; ++i) {
      font.push_back(static_cast<char>('a' + i));
      text.push_back(static_cast<char>('A' + i));
    }
    CurFont = font;
    ParseJwwElement(Tokens({"ch", "0", "0", "1", "0", text}));
    const TJwwEntText& e = EntTexts[EntTexts.Count() - 1];
    EXPECT_EQ(e.Font, font) << n;
    EXPECT_EQ(e.Text, text) << n;
  }
}

TEST_F(ElementsTest, BlockNameKeptWhole) {
  std::string name = "\x83\x75\x83\x8d\x83\x62\x83\x4e ";  // double-byte characters, a space
  while (name.size() < 4000) name += name;
  const TJwwTokens t = Tokens({"BL", "0", "0", name, "ignored"});
  ParseJwwElement(t);
  EXPECT_EQ(EntBlks[0].Name, name);
}

// A short text lives inside its record; a long one takes its own bytes and no more.
TEST_F(ElementsTest, TextHeapInProportionToContent) {
  const std::string longText(255, 'y');
  const TJwwTokens shortLine = Tokens({"ch", "0", "0", "1", "0", "short"});
  const TJwwTokens longLine = Tokens({"ch", "0", "0", "1", "0", longText});
  ParseJwwElement(shortLine);  // the first of each list obtains its block
  gHeapCalls = gHeapBytes = 0;
  ParseJwwElement(shortLine);
  EXPECT_EQ(gHeapBytes, 0u);
  ParseJwwElement(longLine);
  EXPECT_EQ(gHeapCalls, 1u);
  EXPECT_LE(gHeapBytes, 256u + 16u);
}

// A list whose records hold short texts only is given back without a walk over them:
// a long text or name of any kind must still be freed with its list.
TEST_F(ElementsTest, ReleaseFreesLongTextsOfEveryKind) {
  const std::string text = "ch 0 0 1 0 \"" + std::string(300, 'z');
  const std::string pair = "cs 0 0 1 0 \"" + std::string(300, 'z');
  const std::string block = "BL 0 0 " + std::string(300, 'z');
  const std::string font = "cn$" + std::string(40, 'f');
  const struct {
    const char* Name;
    std::vector<std::string_view> Lines;
  } cases[] = {{"text", {"ch 0 0 1 0 \"a", text, "ch 0 0 1 0 \"b"}},
               {"line and text", {"msg", "cs 0 0 1 0 \"a", "msg", pair}},
               {"block", {"BL 0 0 a", block, "BL 0 0 b"}},
               {"font", {font, "ch 0 0 1 0 \"a"}}};
  // The fonts of the state keep the storage of a long name: not the lists' to free.
  const auto freshFonts = [] {
    std::string(kDefaultFont).swap(CurFont);
    std::string().swap(FirstFont);
  };
  for (const auto& c : cases) {
    ResetJwwData();
    freshFonts();
    const std::size_t news = gHeapCalls, deletes = gDeleteCalls;
    for (const std::string_view line : c.Lines) ParseJwwLine(line);
    freshFonts();
    FreeJwwData();
    EXPECT_EQ(gHeapCalls - news, gDeleteCalls - deletes) << c.Name;
  }
}

// Whether a record holds storage of its own is read from its type: every string field,
// in nested records too, is looked at, and one long string of any of them is enough.
TEST_F(ElementsTest, RecordsOwnStorageThroughAnyOfTheirStrings) {
  const std::string kLong(40, 'q');
  const struct {
    const char* Name;
    std::vector<std::string> Lines;  // the last stores the record looked at
    bool Owns;
  } cases[] = {
      {"short texts", {"ch 0 0 1 0 \"t"}, false},
      {"long font", {"cn$" + kLong, "ch 0 0 1 0 \"t"}, true},
      {"long text", {"ch 0 0 1 0 \"" + kLong}, true},
      {"line text, short", {"msg", "0 0 1 1", "cs 0 0 1 0 \"t"}, false},
      {"line text, long", {"msg", "0 0 1 1", "cs 0 0 1 0 \"" + kLong}, true},
      {"block, short", {"BL 0 0 b"}, false},
      {"block, long", {"BL 0 0 " + kLong}, true},
      {"line", {"0 0 1 1"}, false},
  };
  for (const auto& c : cases) {
    ResetJwwData();
    for (const std::string& line : c.Lines) ParseJwwLine(line);
    ASSERT_GT(EntOrder.Count(), 0) << c.Name;
    bool owns = !c.Owns;
    EXPECT_TRUE(VisitEnt(EntOrder[EntOrder.Count() - 1], [&](const auto& record) {
      owns = JwwOwned::Owns(record);
    })) << c.Name;
    EXPECT_EQ(owns, c.Owns) << c.Name;
  }
  ResetJwwData();
  static_assert(JwwOwned::FieldCount<TJwwEntText>() == 13);
  static_assert(JwwOwned::FieldCount<TJwwEntMsg>() == 3);
}

// ---- Corner classification of "sl" ----------------------------------------------

struct TSlCase {
  const char* Name;
  std::string_view Line;
  std::int32_t Kind;
  std::vector<double> Corners;  // X1, Y1, X2, Y2, ...
};

std::vector<double> StoredCorners(std::int32_t kind) {
  if (kind == 9) {
    const TJwwEntSolid2& s = EntSolids2[0];
    return {s.X1, s.Y1, s.X2, s.Y2};
  }
  if (kind == 10) {
    const TJwwEntSolid3& s = EntSolids3[0];
    return {s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3};
  }
  const TJwwEntSolid4& s = EntSolids4[0];
  return {s.X1, s.Y1, s.X2, s.Y2, s.X3, s.Y3, s.X4, s.Y4};
}

void PrintTo(const TSlCase& c, std::ostream* os) {
  *os << c.Line;
}

class SlTest : public ElementsTest, public ::testing::WithParamInterface<TSlCase> {};

TEST_P(SlTest, Classifies) {
  const TSlCase& c = GetParam();
  ParseJwwLine(c.Line);
  ASSERT_EQ(Order(), (TOrder{{c.Kind, 0}})) << c.Line;
  EXPECT_EQ(StoredCorners(c.Kind), c.Corners) << c.Line;
}

const TSlCase kSlCases[] = {
    {"TwoCornersNeverCompared", "sl 1 1 1 1", 9, {1, 1, 1, 1}},
    {"Three_P1P2", "sl 0 0 5e-11 5e-11 3 3", 9, {0, 0, 3, 3}},
    {"Three_P2P3", "sl 0 0 3 3 3 3", 9, {0, 0, 3, 3}},
    {"Three_P1P3NotCompared", "sl 0 0 1 1 0 0", 10, {0, 0, 1, 1, 0, 0}},
    {"Three_XApart", "sl 0 0 2e-10 0 3 3", 10, {0, 0, 2e-10, 0, 3, 3}},
    {"Three_YApart", "sl 0 0 0 -2e-10 3 3", 10, {0, 0, 0, -2e-10, 3, 3}},
    {"Three_UnreadableIsZero", "sl a b 0 0 c d", 9, {0, 0, 0, 0}},
    {"Step1_AllEqual", "sl 1 1 1 1 1 1 1 1", 9, {1, 1, 1, 1}},
    {"Step2_P2P3P4", "sl 0 0 1 1 1 1 1 1", 9, {0, 0, 1, 1}},
    {"Step3_P1P2_P3P4", "sl 0 0 0 0 2 2 2 2", 9, {0, 0, 2, 2}},
    {"Step4_P1P4_P2P3", "sl 0 0 1 1 1 1 0 0", 10, {0, 0, 1, 1, 1, 1}},
    {"Step4_P1P2P4", "sl 0 0 0 0 3 3 0 0", 10, {0, 0, 0, 0, 3, 3}},
    {"Step5_P4P2", "sl 0 0 1 1 2 2 1 1", 10, {0, 0, 1, 1, 2, 2}},
    {"Step6_P4P3", "sl 0 0 1 1 2 2 2 2", 10, {0, 0, 1, 1, 2, 2}},
    {"Step7_P3P1", "sl 0 0 1 1 0 0 3 3", 10, {0, 0, 1, 1, 3, 3}},
    {"Step8_P3P2", "sl 0 0 1 1 1 1 3 3", 10, {0, 0, 1, 1, 3, 3}},
    {"Step9_P2P1", "sl 0 0 0 0 2 2 3 3", 10, {0, 0, 2, 2, 3, 3}},
    {"Step9_WithinTolerance", "sl 0 0 5e-11 -5e-11 2 2 3 3", 10, {0, 0, 2, 2, 3, 3}},
    {"Step10_Distinct", "sl 0 0 1 0 1 1 0 1", 11, {0, 0, 1, 0, 1, 1, 0, 1}},
    {"Step10_JustApart", "sl 0 0 2e-10 0 1 1 0 1", 11, {0, 0, 2e-10, 0, 1, 1, 0, 1}},
    {"Step10_ExtraTokensIgnored", "sl 0 0 1 0 1 1 0 1 0 0", 11, {0, 0, 1, 0, 1, 1, 0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Elements, SlTest, ::testing::ValuesIn(kSlCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Every pattern of equal corners among four, against the steps of the classification
// written out plainly: which pairs coincide decides, and the first step that holds.
TEST_F(ElementsTest, SlEveryPatternOfEqualCorners) {
  for (int code = 0; code < 256; ++code) {
    int at[4];  // which of four distinct points each corner is
    for (int i = 0; i < 4; ++i) at[i] = code >> (2 * i) & 3;
    const auto eq = [&](int a, int b) { return at[a - 1] == at[b - 1]; };
    std::vector<int> want;  // corners stored, from 1
    if (eq(1, 2) && eq(1, 3)) {
      want = {1, 4};
    } else if (eq(2, 3) && eq(2, 4)) {
      want = {1, 2};
    } else if (eq(1, 2) && eq(3, 4)) {
      want = {1, 3};
    } else if (eq(4, 1) || eq(4, 2) || eq(4, 3)) {
      want = {1, 2, 3};
    } else if (eq(3, 1) || eq(3, 2)) {
      want = {1, 2, 4};
    } else if (eq(2, 1)) {
      want = {1, 3, 4};
    } else {
      want = {1, 2, 3, 4};
    }
    std::string line = "sl";
    std::vector<double> corners;
    for (int i = 0; i < 4; ++i) {
      line.append(" ").append(std::to_string(at[i] * 10));
      line.append(" ").append(std::to_string(at[i]));
    }
    for (const int c : want) {
      corners.push_back(at[c - 1] * 10);
      corners.push_back(at[c - 1]);
    }
    ResetJwwData();
    ParseJwwLine(line);
    const std::int32_t kind = static_cast<std::int32_t>(7 + want.size());
    ASSERT_EQ(Order(), (TOrder{{kind, 0}})) << line;
    EXPECT_EQ(StoredCorners(kind), corners) << line;
  }
}

// ---- Mode sequences, read from whole files ----------------------------------------

struct TFileCase {
  const char* File;
  TOrder Order;
  void (*Check)();
};

const TFileCase kFileCases[] = {
    {"polylines.txt",
     {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {1, 5}},
     [] {
       const std::int32_t plNo[] = {1, 1, 1, 0, 3, 0};
       for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(EntLines[i].PlNo, plNo[i]) << "line " << i;
       EXPECT_EQ(EntLines[4].X1, 2.0);
       EXPECT_EQ(PlCount, 3);
       EXPECT_FALSE(PlMode);
     }},
    {"msg_pairs.txt",
     {{7, 0}, {4, 0}, {1, 0}, {7, 1}, {1, 1}},
     [] {
       const TJwwEntMsg& m = EntMsgs[0];
       EXPECT_EQ((std::vector<double>{m.LinePart.X1, m.LinePart.Y1, m.LinePart.X2, m.LinePart.Y2}),
                 (std::vector<double>{2, 2, 3, 3}));
       EXPECT_EQ(m.TextPart.TextKind, 2);
       EXPECT_EQ(m.TextPart.Text, "second");
       EXPECT_EQ(m.TextPart.Num1, 10.0);
       EXPECT_EQ(EntTexts[0].Text, "plain");
       EXPECT_EQ(EntLines[0].X1, 6.0);  // after the text, not the held 4 4 5 5
       // z1 before the held line marks the line part only.
       EXPECT_EQ(EntMsgs[1].LinePart.Head.ZFlags, 1);
       EXPECT_EQ(EntMsgs[1].LinePart.X1, 8.0);
       EXPECT_EQ(EntMsgs[1].Head.ZFlags, 0);
       EXPECT_EQ(EntMsgs[1].TextPart.Head.Lc, 2);  // text type 1's colour
       EXPECT_EQ(EntMsgs[1].Head.Lc, 1);
       EXPECT_EQ(EntLines[1].X1, 1.0);  // "#" ended MsgMode
       EXPECT_EQ(HeldLine.X1, 8.0);
       EXPECT_FALSE(MsgMode);
     }},
    {"msg_without_line.txt",
     {{7, 0}, {1, 0}},
     [] {
       const TJwwEntLine& l = EntMsgs[0].LinePart;
       EXPECT_EQ((std::vector<double>{l.X1, l.Y1, l.X2, l.Y2}), (std::vector<double>{0, 0, 1, 0}));
       EXPECT_EQ(l.Head.Lc, 1);
       EXPECT_EQ(l.Head.Lt, 1);
       EXPECT_FALSE(MsgMode);
     }},
    {"held_then_other.txt",
     {{2, 0}, {1, 0}},
     [] {
       // The held line was dropped by the circle, which ended MsgMode.
       EXPECT_EQ(HeldLine.X1, 5.0);
       EXPECT_EQ(EntLines[0].X1, 7.0);
       EXPECT_EQ(EntCircles[0].Head.ZFlags, 2);  // marked after the line was held
     }},
    {"marks.txt",
     {{5, 0}, {2, 0}},
     [] {
       EXPECT_EQ(EntPoints[0].Head.ZFlags, 5);
       EXPECT_EQ(EntPoints[0].Head.Lc, 7);
       EXPECT_EQ(EntCircles[0].Head.ZFlags, 0);
       EXPECT_EQ(ZFlags, 2);  // marks after the last element wait for the next one
     }},
};

TEST_F(ElementsTest, ModeSequencesFromFiles) {
  for (const TFileCase& c : kFileCases) {
    ResetJwwData();
    ASSERT_TRUE(LoadJwwFile(std::string(VT_FIXTURE_DIR "/elements/") + c.File)) << c.File;
    SCOPED_TRACE(c.File);
    EXPECT_EQ(Order(), c.Order);
    c.Check();
    ExpectInvariants(c.File);
  }
}

// ---- Growth and failed allocation -----------------------------------------------

TEST_F(ElementsTest, ListsGrowByThousandsWithoutMoving) {
  const struct {
    std::int32_t Lines, Capacity;
  } steps[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
  std::string line;
  const TJwwEntLine* first = nullptr;
  std::int32_t read = 0;
  for (const auto& s : steps) {
    for (; read < s.Lines; ++read) {
      line = std::to_string(read) + " 0 1 1";
      ParseJwwLine(line);
      if (read == 0) first = &EntLines[0];
    }
    EXPECT_EQ(EntLines.Capacity(), s.Capacity) << s.Lines << " lines";
    EXPECT_EQ(EntOrder.Capacity(), s.Capacity) << s.Lines << " lines";
    EXPECT_EQ(&EntLines[0], first) << s.Lines << " lines";
    // Only appended entries are written: the storage past the count holds whatever its
    // block held.
    if (s.Lines >= 1000) {
      EXPECT_EQ(EntLines[999].X1, 999.0) << s.Lines << " lines";
    }
  }
}

// Whether a run of a list is mapped, where the system tells (POSIX systems).
void ExpectMapped(const TJwwHeldRun& run, bool mapped) {
#if defined(__unix__) || defined(__APPLE__)
  EXPECT_EQ(JwwRunMapped(run), mapped) << run.Start << ", " << run.Bytes << " bytes";
#else
  (void)run;
  (void)mapped;
#endif
}

// Past their first megabytes, lists take their blocks in runs from the system: entries
// there keep their values and places like the first ones, texts among them are
// released with their lists, and the pages go back to the system when the lists are
// emptied. Lists emptied and filled again read only what they wrote.
TEST_F(ElementsTest, LargeListsKeepEntriesInPageRuns) {
  constexpr std::int32_t kLines = 170'000;  // past the 2 MB a list keeps on the heap
  constexpr std::int32_t kTexts = 60'000;
  const std::string text(40, 'x');  // longer than any string keeps inside itself
  for (std::int32_t i = 0; i < kLines; ++i) {
    ParseJwwLine(std::to_string(i) + " 0 1 1");
    if (i < kTexts) ParseJwwLine("ch " + std::to_string(i) + " 0 1 0 \"" + text);
  }
  const TJwwEntLine* const first = &EntLines[0];
  ParseJwwLine("1 2 3 4");
  EXPECT_EQ(&EntLines[0], first);
  EXPECT_EQ(EntLines.Count(), kLines + 1);
  EXPECT_EQ(EntLines.Capacity(), (kLines / 1000 + 1) * 1000);
  // The heap's blocks, then the first run's, then the second's.
  for (const std::int32_t i : {0, 999, 1000, 32'999, 33'000, 65'999, 66'000, kLines - 1})
    EXPECT_EQ(EntLines[i].X1, static_cast<double>(i)) << i;
  EXPECT_EQ(EntLines[kLines].Y2, 4.0);
  ASSERT_EQ(EntTexts.Count(), kTexts);
  for (const std::int32_t i : {13'999, 14'000, kTexts - 1}) {
    EXPECT_EQ(EntTexts[i].Num1, i) << i;
    EXPECT_EQ(EntTexts[i].Text, text) << i;
  }
  EXPECT_EQ(CheckEntOrder(), "");
  // Mapped on POSIX systems; on Windows the runs are blocks of the heap.
  const std::vector<TJwwHeldRun> runs = JwwListRuns();
  EXPECT_GE(runs.size(), 5u);
  EXPECT_GT(JwwPageBytes(), 0u);
  for (const TJwwHeldRun& run : runs) ExpectMapped(run, true);
  ResetJwwData();
  EXPECT_EQ(JwwPageBytes(), 0u);
  for (const TJwwHeldRun& run : runs) ExpectMapped(run, false);
  for (std::int32_t i = 0; i < kLines; ++i) {
    ParseJwwLine("ch -1 " + std::to_string(i) + " 1 0 \"" + text);
    ParseJwwLine("0 " + std::to_string(-i) + " 1 1");
  }
  for (const std::int32_t i : {0, 32'999, 33'000, kLines - 1}) {
    EXPECT_EQ(EntLines[i].X1, 0.0) << i;
    EXPECT_EQ(EntLines[i].Y1, -i) << i;
    EXPECT_EQ(EntLines[i].PlNo, 0) << i;
    EXPECT_EQ(EntTexts[i].Num2, i) << i;
    EXPECT_EQ(EntTexts[i].Text, text) << i;
  }
  EXPECT_EQ(CheckEntOrder(), "");
  const std::vector<TJwwHeldRun> again = JwwListRuns();
  EXPECT_GE(again.size(), 5u);
  FreeJwwData();
  EXPECT_EQ(JwwPageBytes(), 0u);
  for (const TJwwHeldRun& run : again) ExpectMapped(run, false);
  ResetJwwData();
}

// Lists that keep growing, lines and texts (two sizes of run) at once: every run serves
// one stretch of one list, and FreeJwwData gives every run back.
TEST_F(ElementsTest, ListsThatKeepGrowingTakeEachRunOnce) {
  const std::string text(40, 'x');
  for (const std::int32_t lines : {1'000'000, 300'000}) {
    SCOPED_TRACE(lines);
    const std::int32_t texts = lines / 3;
    for (std::int32_t i = 0; i < lines; ++i) {
      ParseJwwLine(std::to_string(i) + " " + std::to_string(-i) + " 1 1");
      if (i < texts) ParseJwwLine("ch " + std::to_string(i) + " 0 1 0 \"" + text);
    }
    ASSERT_EQ(EntLines.Count(), lines);
    ASSERT_EQ(EntTexts.Count(), texts);
    std::int32_t wrong = 0;
    for (std::int32_t i = 0; i < lines; ++i) {
      if (EntLines[i].X1 != i || EntLines[i].Y1 != -i) ++wrong;
      if (i < texts && (EntTexts[i].Num1 != i || EntTexts[i].Text != text)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(CheckEntOrder(), "");
    const std::vector<TJwwHeldRun> runs = JwwListRuns();
    FreeJwwData();
    EXPECT_EQ(JwwPageBytes(), 0u);
    for (const TJwwHeldRun& run : runs) ExpectMapped(run, false);
    ResetJwwData();
  }
}

// A file read to its end leaves no run holding more than its blocks in use: the lines'
// heap part is 2 MiB and more, the rest lies in runs of which only the blocks taken stay
// (each to its last small page). Appending after it takes a new run.
TEST_F(ElementsTest, AReadFileKeepsNoUnusedRunPages) {
  constexpr std::int32_t kLines = 170'000;
  std::string bytes;
  for (std::int32_t i = 0; i < kLines; ++i) bytes += std::to_string(i) + " 0 1 1\r\n";
  const TestFiles::TTempDir dir;
  const std::string path = (dir.Path() / "elements_large_file.txt").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  ASSERT_TRUE(LoadJwwFile(path));
  std::remove(path.c_str());
  ASSERT_EQ(EntLines.Count(), kLines);
#if defined(__unix__) || defined(__APPLE__)
  const std::size_t inUse = static_cast<std::size_t>(EntLines.Capacity()) * sizeof(TJwwEntLine);
  EXPECT_GT(JwwPageBytes(), 0u);
  EXPECT_LE(JwwPageBytes(), inUse - (std::size_t{2} << 20) + 2 * 4096);
#endif
  for (std::int32_t i = 0; i < 40'000; ++i) ParseJwwLine("1 2 3 " + std::to_string(i));
  EXPECT_EQ(EntLines[kLines - 1].X1, kLines - 1.0);
  EXPECT_EQ(EntLines[kLines + 39'999].Y2, 39'999.0);
  EXPECT_EQ(CheckEntOrder(), "");
}

// A failed allocation at any point of an append leaves every count where it was, and
// the next append succeeds.
TEST_F(ElementsTest, FailedAllocationKeepsOrderAndListsInStep) {
  const TJwwTokens line = Tokens({"1", "2", "3", "4"});
  for (std::size_t failAt = 1; failAt <= 5; ++failAt) {
    ResetJwwData();
    for (int i = 0; i < 1000; ++i) ParseJwwElement(line);
    ZFlags = 1;
    gHeapCalls = 0;
    gFailCall = failAt;
    bool threw = false;
    try {
      ParseJwwElement(line);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    gFailCall = 0;
    const bool grew = EntLines.Count() == 1001;
    EXPECT_NE(threw, grew) << "allocation " << failAt;
    EXPECT_EQ(EntLines.Count(), EntOrder.Count()) << "allocation " << failAt;
    ExpectInvariants("after the failure");
    ParseJwwElement(line);
    EXPECT_EQ(EntLines.Count(), grew ? 1002 : 1001) << "allocation " << failAt;
  }
}

}  // namespace
