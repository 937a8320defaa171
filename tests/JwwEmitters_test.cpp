// The attribute emitters, the mode-1 number maps and the line element: which lines
// each sequence of calls appends, starting from ResetOutAttr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

using namespace JwwGaibu;

namespace {

std::vector<std::string> BufferedLines() {
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < OutLines.Count(); ++i) lines.emplace_back(OutLines[i].Text);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "[" + line + "]";
  return out;
}

struct FirstSeen {
  std::int32_t Lc = 1;
  std::int32_t Lt = 1;
  std::int32_t Lw = 0;
};

struct EmitCase {
  const char* name;
  FirstSeen first;
  std::function<void()> calls;
  std::vector<std::string> expected;
};

class JwwEmittersTest : public ::testing::TestWithParam<EmitCase> {
 protected:
  void SetUp() override { ResetJwwData(); }
  void TearDown() override { FreeJwwData(); }
};

std::vector<EmitCase> EmitCases() {
  return {
      // Layer groups and layers.
      {"lg0 written although CurAttr.Lg is 0, once",
       {},
       [] {
         OutLayerGroup(0);
         OutLayerGroup(0);
       },
       {"lg0"}},
      {"a written group makes the layer pending",
       {},
       [] {
         OutLayerGroup(3);
         OutLayer(0);
         OutLayer(0);
         OutLayerGroup(3);
         OutLayer(0);
       },
       {"lg3", "ly0"}},
      {"a changed group rewrites an unchanged layer",
       {},
       [] {
         OutLayerGroup(1);
         OutLayer(5);
         OutLayerGroup(2);
         OutLayer(5);
       },
       {"lg1", "ly5", "lg2", "ly5"}},
      {"group 10 and 16 in hex",
       {},
       [] {
         OutLayerGroup(10);
         OutLayerGroup(16);
       },
       {"lgA", "lg10"}},
      {"layer 15 and a negative layer in hex",
       {},
       [] {
         OutLayer(15);
         OutLayer(-1);
       },
       {"lyF", "lyFFFFFFFF"}},
      // Line widths.
      {"width -1 takes FirstLw 3", {1, 1, 3}, [] { OutLineWidth(-1); }, {"lw3"}},
      {"width -1 with FirstLw 40000 is 0", {1, 1, 40000}, [] { OutLineWidth(-1); }, {"lw0"}},
      {"width -1 with FirstLw -7 is 0", {1, 1, -7}, [] { OutLineWidth(-1); }, {"lw0"}},
      {"width 30000 kept", {}, [] { OutLineWidth(30000); }, {"lw30000"}},
      {"width 30001 is 0", {}, [] { OutLineWidth(30001); }, {"lw0"}},
      {"width -5 is 0", {}, [] { OutLineWidth(-5); }, {"lw0"}},
      {"width compared after adjustment",
       {1, 1, 3},
       [] {
         OutLineWidth(-1);
         OutLineWidth(3);
         OutLineWidth(40000);
         OutLineWidth(0);
       },
       {"lw3", "lw0"}},
      // Colours.
      {"colour 5 mode 1", {}, [] { OutPenColor(5, 1); }, {"lc5"}},
      {"colour 12 mode 1 maps to 103", {}, [] { OutPenColor(12, 1); }, {"lc103"}},
      {"colour 12 mode 0 unchanged", {}, [] { OutPenColor(12, 0); }, {"lc12"}},
      {"colour 12 mode 2 unchanged", {}, [] { OutPenColor(12, 2); }, {"lc12"}},
      {"colour 0 mode 1 takes FirstLc", {7, 1, 0}, [] { OutPenColor(0, 1); }, {"lc7"}},
      {"colour compared after mapping",
       {},
       [] {
         OutPenColor(12, 1);
         OutPenColor(12, 1);
         OutPenColor(103, 0);
         OutPenColor(12, 0);
       },
       {"lc103", "lc12"}},
      {"colour 1 written once though it is CurAttr.Lc",
       {},
       [] {
         OutPenColor(1, 0);
         OutPenColor(1, 0);
       },
       {"lc1"}},
      // Line types.
      {"type 9 mode 1", {}, [] { OutLineType(9, 1); }, {"lt9"}},
      {"type 12 mode 1 maps to 13", {}, [] { OutLineType(12, 1); }, {"lt13"}},
      {"type 18 mode 1 maps to 19", {}, [] { OutLineType(18, 1); }, {"lt19"}},
      {"type 19 mode 1 maps to 31", {}, [] { OutLineType(19, 1); }, {"lt31"}},
      {"type -3 mode 1 takes FirstLt", {1, 4, 0}, [] { OutLineType(-3, 1); }, {"lt4"}},
      {"type 19 mode 0 unchanged", {}, [] { OutLineType(19, 0); }, {"lt19"}},
      // The tree's own sequence.
      {"tree's five calls with defaults",
       {},
       [] {
         OutLayerGroup(FirstLg);
         OutLayer(FirstLy);
         OutPenColor(FirstLc, 0);
         OutLineType(FirstLt, 0);
         OutLineWidth(FirstLw);
       },
       {"lg0", "ly0", "lc1", "lt1", "lw0"}},
      // Line elements.
      {"plain segment", {}, [] { OutLine(0, 0, 100, 50.5); }, {"0 0 100 50.5"}},
      {"shorter than 1e-8 both ways is dropped",
       {},
       [] { OutLine(1, 1, 1.000000005, 0.999999995); },
       {}},
      {"zero length is dropped", {}, [] { OutLine(-3.5, 2, -3.5, 2); }, {}},
      {"2e-8 in x is kept", {}, [] { OutLine(1, 1, 1.00000002, 1); }, {"1 1 1.00000002 1"}},
      {"vertical segment kept", {}, [] { OutLine(0, 0, 0, 1); }, {"0 0 0 1"}},
      {"tiny in x, long in y kept",
       {},
       [] { OutLine(5, 0, 5.000000001, -2.25); },
       {"5 0 5.000000001 -2.25"}},
      {"full-mantissa coordinates",
       {},
       [] { OutLine(1234.56789012345, -0.1, 1.0 / 3.0, 2e-4); },
       {"1234.56789012345 -0.1 0.333333333333333 0.0002"}},
      {"an infinite or undefined coordinate is dropped",
       {},
       [] {
         constexpr double inf = std::numeric_limits<double>::infinity();
         OutLine(0, 0, inf, 1);
         OutLine(-inf, 0, 1, 1);
         OutLine(0, std::numeric_limits<double>::quiet_NaN(), 1, 1);
         OutLine(0, 0, 1, -inf);
         OutLine(0, 0, 1e308, -1e308);
       },
       {"0 0 1E308 -1E308"}},
  };
}

TEST_P(JwwEmittersTest, AppendsLines) {
  const EmitCase& c = GetParam();
  FirstLc = c.first.Lc;
  FirstLt = c.first.Lt;
  FirstLw = c.first.Lw;
  ResetOutAttr();
  c.calls();
  EXPECT_EQ(Joined(BufferedLines()), Joined(c.expected));
}

std::string RowName(const ::testing::TestParamInfo<EmitCase>& row) {
  std::string name;
  for (const char* p = row.param.name; *p != '\0'; ++p) {
    const char ch = *p;
    const bool alnum =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    name += alnum ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sequences, JwwEmittersTest, ::testing::ValuesIn(EmitCases()), RowName);

// A call that writes nothing leaves every variable as it was; one that writes clears
// only its own Need flag (and a group re-arms the layer).
TEST(JwwEmitters, NeedFlagsAndCurrentValues) {
  ResetJwwData();
  ResetOutAttr();
  OutLayerGroup(3);
  EXPECT_FALSE(NeedLg);
  EXPECT_TRUE(NeedLy);
  OutLayer(0);
  EXPECT_FALSE(NeedLy);
  OutLayerGroup(3);
  EXPECT_FALSE(NeedLy) << "an unchanged group writes nothing and re-arms nothing";
  EXPECT_EQ(CurAttr.Lg, 3);

  OutPenColor(12, 1);
  EXPECT_EQ(CurAttr.Lc, 103);
  EXPECT_FALSE(NeedLc);
  EXPECT_TRUE(NeedLt);
  EXPECT_TRUE(NeedLw);

  const TJwwAttr before = CurAttr;
  OutLine(0, 0, 1, 1);
  OutLine(0, 0, 0, 0);
  EXPECT_EQ(CurAttr.Lc, before.Lc);
  EXPECT_TRUE(NeedLt) << "a line element leaves the attributes alone";
  FreeJwwData();
}

// A segment's start is often a point an earlier segment started or ended at: every
// line reads as its four numbers' own texts, whatever the lines before it share with
// it. Segments between points of a small pool share their points in every way (the
// last start, an end long ago, many ends between), with signed zeros and nearby
// doubles among them.
TEST(JwwEmitters, SharedPointsKeepTheirOwnText) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                std::nextafter(1.0, 2.0),
                                -1234.56789012345,
                                1e-300,
                                123456789012345678.0,
                                0.1 + 0.2};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
  while (values.size() < 40) values.push_back(coordinate(random));
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Most points share one coordinate with many others, so that a point often meets one
  // it is not that differs in the other coordinate only.
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 700; ++i) {
    const double few = values[static_cast<std::size_t>(i % 2)];
    const double any = i % 3 == 0 ? values[pick(values.size())] : coordinate(random);
    points.emplace_back(i % 3 == 1 ? few : any, i % 3 == 2 ? few : any);
  }
  ResetJwwData();
  std::vector<std::string> expected;
  std::vector<std::size_t> ends = {0};
  std::size_t start = 0;
  for (int i = 0; i < 20000; ++i) {
    // From the last start, the last end, an end of the last 300 lines, or anywhere.
    switch (pick(4)) {
      case 0:
        break;
      case 1:
        start = ends.back();
        break;
      case 2:
        start = ends[ends.size() - 1 - pick(std::min<std::size_t>(ends.size(), 300))];
        break;
      default:
        start = pick(points.size());
    }
    ends.push_back(pick(points.size()));
    const auto [x1, y1] = points[start];
    const auto [x2, y2] = points[ends.back()];
    if (i % 997 == 0) {
      AddOutLine("lc1");  // other lines between the segments
      expected.emplace_back("lc1");
    }
    OutLine(x1, y1, x2, y2);
    if (std::fabs(x2 - x1) >= 1e-8 || std::fabs(y2 - y1) >= 1e-8) {
      expected.push_back(MyFunc::FloatText(x1) + ' ' + MyFunc::FloatText(y1) + ' ' +
                         MyFunc::FloatText(x2) + ' ' + MyFunc::FloatText(y2));
    }
  }
  const std::vector<std::string> lines = BufferedLines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
  FreeJwwData();
}

// Nothing of a released buffer reaches the next one: its segments' texts are made
// anew, whatever now lies where the old lines' bytes were.
TEST(JwwEmitters, ReleasedBufferLendsNoPointText) {
  for (const bool free : {false, true}) {
    ResetJwwData();
    OutLine(1.5, 2.5, 3.25, 4.125);
    if (free) FreeJwwData();
    ResetJwwData();
    AddOutLine(std::string(200, 'z'));  // likely where the old block's bytes were
    OutLine(3.25, 4.125, 1.5, 2.5);     // starts at the old line's end and start
    OutLine(1.5, 2.5, 7, 8);
    EXPECT_EQ(Joined(BufferedLines()),
              "[" + std::string(200, 'z') + "][3.25 4.125 1.5 2.5][1.5 2.5 7 8]")
        << (free ? "after FreeJwwData" : "after ResetJwwData");
  }
  FreeJwwData();
}

// What the reader stores from a few element lines, and what the attribute emitters
// then write, first at the values ResetOutAttr gives, then as the tree calls them:
// together they show every setting ResetOutAttr resets (the head's attributes, a
// text's type, colour and font, the custom text type, the pen, the extended colour, the
// Need flags) and what it keeps (PickNo, ZFlags, PlMode and PlCount, the first-seen
// values, the picked points).
std::string ReadAndWrite() {
  for (std::string_view line : {"0 0 1 0", "ci 0 0 5", "ch 1 2 3 4 \"a", "cn0", "ch 1 2 3 4 \"b",
                                "pt 1 2", "sc 1 2 3 4 5 6 7 8"}) {
    ParseJwwLine(line);
  }
  std::string seen;
  ForEachEntInOrder([&seen](const TJwwEntRef& ref, const auto& e) {
    const TJwwEntHead& h = e.Head;
    seen += std::string(EntKindName(ref.Kind)) + " " + std::to_string(h.PickNo) + "/" +
            std::to_string(h.Lg) + "/" + std::to_string(h.Ly) + "/" + std::to_string(h.Lc) + "/" +
            std::to_string(h.Lt) + "/" + std::to_string(h.Lw) + "/" + std::to_string(h.ZFlags);
    using T = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<T, TJwwEntLine>) seen += " pl" + std::to_string(e.PlNo);
    if constexpr (std::is_same_v<T, TJwwEntText>) {
      seen += " type" + std::to_string(e.TypeNo) + " colour" + std::to_string(e.TextColor) + " " +
              std::to_string(e.Width) + "x" + std::to_string(e.Height) + "+" +
              std::to_string(e.Spacing) + " " + std::string(e.Font);
    }
    if constexpr (std::is_same_v<T, TJwwEntSc>) seen += " colour" + std::to_string(e.Color);
    seen += "; ";
  });
  seen += "first type " + std::to_string(FirstTextType) + "; hp " + std::to_string(HpPoints[1].X);
  OutLayerGroup(0);
  OutLayer(0);
  OutPenColor(1, 0);
  OutLineType(1, 0);
  OutLineWidth(0);
  OutLayerGroup(FirstLg);
  OutLayer(FirstLy);
  OutPenColor(FirstLc, 0);
  OutLineType(FirstLt, 0);
  OutLineWidth(FirstLw);
  return seen + " " + Joined(BufferedLines());
}

// A host's file changes every setting the writer shares with the reader; after
// ResetOutAttr the lines read and written are those of a freshly reset model with the
// same first-seen values.
TEST(JwwEmitters, ResetOutAttrGivesTheWriterTheDefaultsAgain) {
  constexpr std::string_view kHost[] = {"lg2", "ly3", "lc4",     "lt5",         "lw6",
                                        "lg5", "ly6", "lc10 77", "lt8",         "lw9",
                                        "cn4", "cc3", "pn5",     "cn0 9 8 7 6", "cn$x"};
  constexpr std::string_view kKept[] = {"hp1 12.5 3", "pl", "z1"};

  ResetJwwData();
  FirstLg = 2;  // as the host's first attribute lines leave them
  FirstLy = 3;
  FirstLc = 4;
  FirstLt = 5;
  FirstLw = 6;
  for (std::string_view line : kKept) ParseJwwLine(line);
  CurAttr.PickNo = 42;
  const std::string fresh = ReadAndWrite();
  FreeJwwData();

  ResetJwwData();
  for (std::string_view line : kHost) ParseJwwLine(line);
  for (std::string_view line : kKept) ParseJwwLine(line);
  CurAttr.PickNo = 42;
  ResetOutAttr();
  EXPECT_EQ(ReadAndWrite(), fresh);
  FreeJwwData();
}

TEST(JwwEmitters, MapNumbers) {
  struct MapCase {
    std::int32_t value;
    std::int32_t color;
    std::int32_t lineType;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // FirstLc is 7 and FirstLt 4 here, so the fallbacks show.
  const MapCase cases[] = {
      {kMin, 7, 4},
      {-1, 7, 4},
      {0, 7, 4},
      {1, 1, 1},
      {9, 9, 9},
      {10, 101, 11},
      {11, 102, 12},
      {18, 109, 19},
      {19, 110, 31},
      {20, 111, 32},
      // The top of the range wraps as 32-bit arithmetic does.
      {kMax, kMin + 90, kMin + 11},
  };
  ResetJwwData();
  FirstLc = 7;
  FirstLt = 4;
  for (const MapCase& c : cases) {
    EXPECT_EQ(MapPenColor(c.value), c.color) << "MapPenColor(" << c.value << ")";
    EXPECT_EQ(MapLineType(c.value), c.lineType) << "MapLineType(" << c.value << ")";
  }
}

}  // namespace
