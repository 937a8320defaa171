// The command chain, and reading whole files: line ends, Ctrl-Z, bad bytes, long
// lines, paths, and files that are missing or are not files.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ChildProcess.h"
#include "CloseLater.h"
#include "JwwGaibu/JwwGaibu.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace JwwGaibu;
namespace fs = std::filesystem;

// A case feeds its lines in order to ParseJwwLine and then runs check against the module's global
// state, so a later line can build on what an earlier one set.
struct LineCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void()> check;
};

// State is reset before a case and not after it, so the last case's values stay behind and a
// following test has to reset for itself. An ASSERT inside a check returns from that lambda alone;
// the remaining cases still run.
void RunCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJwwData();
    for (const std::string& line : c.lines) ParseJwwLine(line);
    c.check();
  }
}

// Samples the state after ResetJwwData: one or two values per group stand for the rest. It also
// serves as the check for input that must leave no trace, such as an empty file or a failed load.
void ExpectAtDefaults() {
  EXPECT_TRUE(JwwFileName.empty());
  EXPECT_EQ(HkValue, 0.0);
  EXPECT_EQ(HsScales[15], 1.0);
  EXPECT_EQ(HzsValues[0], 1189.0);
  EXPECT_EQ(CurAttr.Lg, 0);
  EXPECT_EQ(CurAttr.Lc, 1);
  EXPECT_EQ(CurAttr.Lt, 1);
  // A Need flag is true until the first command of its sort has been taken, so a flag that is
  // still true also shows that no such command was read.
  EXPECT_TRUE(NeedLg && NeedLy && NeedLc && NeedLt && NeedLw && NeedCn);
  EXPECT_EQ(CurFont, kDefaultFont);
  EXPECT_EQ(LgNames[0], "");
  EXPECT_EQ(HpCount, 0);
  EXPECT_FALSE(HpPoints[1].Picked);
  EXPECT_EQ(ZFlags, 0);
  EXPECT_FALSE(PlMode || MsgMode);
  EXPECT_EQ(EntOrder.Count(), 0);
}

TEST(JwwCommands, HeaderValues) {
  RunCases({
      {"hk", {"hk 2.5"}, [] { EXPECT_EQ(HkValue, 2.5); }},
      {"hk alone", {"hk"}, [] { EXPECT_EQ(HkValue, 0.0); }},
      {"HK is not hk", {"HK 3"}, [] { EXPECT_EQ(HkValue, 0.0); }},
      {"hs",
       {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
       [] {
         // The sixteen inputs differ and equal their position plus one, so a shifted, swapped or
         // skipped slot shows up at its index.
         for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(HsScales[i], double(i + 1)) << i;
       }},
      {"hs with fifteen numbers",
       {"hs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2"},
       [] { EXPECT_EQ(HsScales[0], 1.0); }},
      {"hzs",
       {"hzs 420 297"},
       [] {
         EXPECT_EQ(HzsValues[0], 420.0);
         EXPECT_EQ(HzsValues[1], 297.0);
       }},
      {"hcw hch hcd hcc",
       {"hcw 1 2 3 4 5 6 7 8 9 10", "hch 11 12 13 14 15 16 17 18 19 20",
        "hcd 0.5 0 0 0 0 0 0 0 0 0.25", "hcc 1 2 3 4 5 6 7 8 9 x"},
       [] {
         // The ten numbers go to slots 1 to 10, not 0 to 9: the first number of "hcw" is slot 1's
         // width and the tenth is slot 10's.
         EXPECT_EQ(TextTypes[1].Width, 1.0);
         EXPECT_EQ(TextTypes[10].Width, 10.0);
         EXPECT_EQ(TextTypes[1].Height, 11.0);
         EXPECT_EQ(TextTypes[10].Spacing, 0.25);
         EXPECT_EQ(TextTypes[9].Color, 9);
         // The tenth value is "x". The line still has its ten values and is taken, and the
         // unreadable one is stored as 0; a line of nine values, as in the case below, changes
         // nothing.
         EXPECT_EQ(TextTypes[10].Color, 0);
       }},
      {"hcc with nine numbers",
       {"hcc 1 2 3 4 5 6 7 8 9"},
       [] { EXPECT_EQ(TextTypes[1].Color, 2); }},
      {"bz", {"bz"}, [] { EXPECT_TRUE(BzFlag); }},
      {"hn", {"hn 1 2 3 4"}, [] { EXPECT_EQ(HnValues[3], 4.0); }},
      {"hn with three numbers", {"hn 1 2 3"}, [] { EXPECT_EQ(HnValues[0], 0.0); }},
      {"file= with spaces",
       {"file=D:\\Drawings\\site plan.cad"},
       [] { EXPECT_EQ(JwwFileName, "D:\\Drawings\\site plan.cad"); }},
      // The name is taken from byte 6 of the token wherever "file=" stands in it.
      {"file= inside the token", {"xfile=abc"}, [] { EXPECT_EQ(JwwFileName, "=abc"); }},
      {"file= on a trail byte is no command",
       {"\x83"
        "file=abc"},
       [] { EXPECT_EQ(JwwFileName, ""); }},
  });
}

// A "cc" command reads one digit: cc12 gives 1. A 9 or a missing digit sets the colour to 0 and
// does not keep the one from an earlier line.
TEST(JwwCommands, TextTypesAndFonts) {
  RunCases({
      {"first cn fixes the first type",
       {"cn3", "cn0 1 2 0.5 4"},
       [] {
         // The first "cn" fixes FirstTextType at 3, and the later cn0 moves just the current type.
         // The width of 2 below is therefore not from the cn0 line, whose width is 1.
         EXPECT_EQ(FirstTextType, 3);
         EXPECT_EQ(FirstCustomTextType.Width, 2.0);
         EXPECT_EQ(CurTextType, 0);
         EXPECT_EQ(CustomTextType.Width, 1.0);
         EXPECT_EQ(CustomTextType.Height, 2.0);
         EXPECT_EQ(CustomTextType.Spacing, 0.5);
         EXPECT_EQ(CustomTextType.Color, 4);
         // Taking a numbered "cn" clears NeedCn; the font form "cn$" leaves it set, as the font
         // cases below check.
         EXPECT_FALSE(NeedCn);
       }},
      {"first cn custom",
       {"cn0 5 6 7 8"},
       [] {
         // When the first "cn" is itself cn0, its four values go into the first custom type as
         // well as the first type number.
         EXPECT_EQ(FirstTextType, 0);
         EXPECT_EQ(FirstCustomTextType.Width, 5.0);
         EXPECT_EQ(FirstCustomTextType.Color, 8);
       }},
      {"cn0 with three values is no custom type",
       {"cn0 5 6 7"},
       [] {
         // The type number comes from token 0 alone and becomes 0, but the custom sizes need four
         // values: with three, the width keeps its default of 2 and does not become 5.
         EXPECT_EQ(CurTextType, 0);
         EXPECT_EQ(CustomTextType.Width, 2.0);
       }},
      {"empty font first",
       {"cn$", "cn$<Mincho>"},
       [] {
         // An empty font does not use up the place of the first one: after "cn$" the next named
         // font still becomes FirstFont. Compare the case below, where "A" is named first and "B"
         // cannot replace it.
         EXPECT_EQ(FirstFont, "<Mincho>");
         EXPECT_EQ(CurFont, "<Mincho>");
         EXPECT_TRUE(NeedCn);
       }},
      {"second font",
       {"cn$A", "cn$B"},
       [] {
         EXPECT_EQ(FirstFont, "A");
         EXPECT_EQ(CurFont, "B");
       }},
      {"empty font after default",
       {"cn$"},
       [] {
         // With nothing after "cn$" the current font really becomes empty; it does not fall back
         // to kDefaultFont.
         EXPECT_EQ(FirstFont, "");
         EXPECT_EQ(CurFont, "");
       }},
      {"cc9", {"cc3", "cc9"}, [] { EXPECT_EQ(CurTextColor, 0); }},
      {"cc12", {"cc12"}, [] { EXPECT_EQ(CurTextColor, 1); }},
      {"cc8", {"cc8"}, [] { EXPECT_EQ(CurTextColor, 8); }},
      {"cc alone", {"cc5", "cc"}, [] { EXPECT_EQ(CurTextColor, 0); }},
  });
}

// Group and layer numbers are one hexadecimal digit in either case, so they run from 0 to 15. A
// missing digit or another letter selects 0 instead of keeping the earlier choice: "lg3" then
// "lgG" ends at 0.
TEST(JwwCommands, Layers) {
  RunCases({
      {"lg alone", {"lg3", "lg"}, [] { EXPECT_EQ(CurAttr.Lg, 0); }},
      {"lgA", {"lgA"}, [] { EXPECT_EQ(CurAttr.Lg, 10); }},
      {"lga", {"lga"}, [] { EXPECT_EQ(CurAttr.Lg, 10); }},
      {"lgF", {"lgF"}, [] { EXPECT_EQ(CurAttr.Lg, 15); }},
      {"lgG", {"lg3", "lgG"}, [] { EXPECT_EQ(CurAttr.Lg, 0); }},
      {"lg12 takes one digit", {"lg12"}, [] { EXPECT_EQ(CurAttr.Lg, 1); }},
      {"lg value",
       {"lg3 7"},
       [] {
         EXPECT_EQ(CurAttr.Lg, 3);
         // The second token is stored under the group that the same line selects, here slot 3.
         EXPECT_EQ(LgValues[3], 7);
       }},
      {"ly value in its group",
       {"lg2", "ly3 7"},
       [] {
         EXPECT_EQ(CurAttr.Ly, 3);
         // Layer values lie in one array with sixteen slots per group: group 2, layer 3 is 2 * 16
         // + 3 = 35.
         EXPECT_EQ(LyValues[35], 7);
       }},
      {"lgn at current group", {"lg5", "lgnWalls"}, [] { EXPECT_EQ(LgNames[5], "Walls"); }},
      {"lyn at current layer",
       {"lgF", "lyF", "lyn\x95\x5C"},
       [] { EXPECT_EQ(LyNames[255], "\x95\x5C"); }},
      {"lgn empty", {"lgnX", "lgn"}, [] { EXPECT_EQ(LgNames[0], ""); }},
  });
}

// The first value of an attribute is kept apart from the current one: later lines move CurAttr,
// while the First variable stays at what the first line gave.
TEST(JwwCommands, FirstSeenAttributes) {
  RunCases({
      {"two lg lines",
       {"lg2", "lg4"},
       [] {
         EXPECT_EQ(FirstLg, 2);
         EXPECT_EQ(CurAttr.Lg, 4);
         EXPECT_FALSE(NeedLg);
       }},
      {"two ly lines",
       {"ly1", "ly9"},
       [] {
         EXPECT_EQ(FirstLy, 1);
         EXPECT_EQ(CurAttr.Ly, 9);
       }},
      {"lc lt lw",
       {"lc5", "lt2", "lw3", "lc6", "lt4", "lw7"},
       [] {
         EXPECT_EQ(FirstLc, 5);
         EXPECT_EQ(FirstLt, 2);
         EXPECT_EQ(FirstLw, 3);
         EXPECT_EQ(CurAttr.Lc, 6);
         EXPECT_EQ(CurAttr.Lt, 4);
         EXPECT_EQ(CurAttr.Lw, 7);
         // The flags are independent: colour, type and width lines clear their own three and leave
         // those for group and layer set.
         EXPECT_FALSE(NeedLc || NeedLt || NeedLw);
         EXPECT_TRUE(NeedLg && NeedLy);
       }},
      {"first value zero still counts",
       {"lc", "lc5"},
       [] {
         // It is the flag, not a nonzero value, that marks the first one as seen. A bare "lc"
         // reads as 0 and still counts, so the later lc5 does not replace it.
         EXPECT_EQ(FirstLc, 0);
         EXPECT_EQ(CurAttr.Lc, 5);
       }},
      {"lc10 with extended colour",
       {"lc10 123"},
       [] {
         // A second token is read as the extended colour for lc10 here; "lc5 123" below leaves
         // ExtColor at 0, and lc10 without a second token keeps the value set before.
         EXPECT_EQ(CurAttr.Lc, 10);
         EXPECT_EQ(ExtColor, 123);
       }},
      {"lc10 without second token", {"lc10 123", "lc10"}, [] { EXPECT_EQ(ExtColor, 123); }},
      {"lc5 with second token", {"lc5 123"}, [] { EXPECT_EQ(ExtColor, 0); }},
      {"unreadable colour", {"lcx"}, [] { EXPECT_EQ(CurAttr.Lc, 0); }},
      {"pn", {"pn3"}, [] { EXPECT_EQ(PenNo, 3); }},
  });
}

// The marks are bits that are joined by OR: z1 to z5 are 1, 2, 4, 8 and 16. So z1 with z5 is 17,
// all five give 31 in whatever order they come, and z2 given twice stays 2 where adding would give
// 4.
TEST(JwwCommands, MarksAndModes) {
  RunCases({
      {"z2 twice", {"z2", "z2"}, [] { EXPECT_EQ(ZFlags, 2); }},
      {"z1 z5", {"z1", "z5"}, [] { EXPECT_EQ(ZFlags, 17); }},
      {"all marks", {"z3", "z4", "z1", "z2", "z5"}, [] { EXPECT_EQ(ZFlags, 31); }},
      {"z6 is no mark", {"z6"}, [] { EXPECT_EQ(ZFlags, 0); }},
      {"pl twice",
       {"pl", "pl"},
       [] {
         // PlCount rises with each "pl", also while the mode is already on, because the count is
         // what numbers the lines that follow.
         EXPECT_EQ(PlCount, 2);
         EXPECT_TRUE(PlMode);
       }},
      {"msg after pl",
       {"pl", "msg"},
       [] {
         // The two modes exclude each other, and the later command wins. Leaving pl mode this way
         // does not lower PlCount.
         EXPECT_TRUE(MsgMode);
         EXPECT_FALSE(PlMode);
         EXPECT_EQ(PlCount, 1);
       }},
      {"pl after msg",
       {"msg", "pl"},
       [] {
         EXPECT_FALSE(MsgMode);
         EXPECT_TRUE(PlMode);
       }},
      {"# ends both", {"pl", "#"}, [] { EXPECT_FALSE(PlMode || MsgMode); }},
  });
}

// Slots run from 1 to 99, and the suffix sets PickKind: none 0, "-" 1, "ln" 2, "ci" 3, "ch" 4. A
// line outside that range, without a slot number or without both coordinates changes nothing.
TEST(JwwCommands, PickedPoints) {
  RunCases({
      {"plain",
       {"hp1 10 20"},
       [] {
         EXPECT_TRUE(HpPoints[1].Picked);
         EXPECT_EQ(HpPoints[1].X, 10.0);
         EXPECT_EQ(HpPoints[1].Y, 20.0);
         EXPECT_EQ(HpPoints[1].PickKind, 0);
         EXPECT_EQ(HpCount, 1);
       }},
      {"ln",
       {"hp2ln 1 2"},
       [] {
         EXPECT_EQ(HpPoints[2].PickKind, 2);
         EXPECT_EQ(HpPoints[2].X, 1.0);
       }},
      {"minus", {"hp3- 1 2"}, [] { EXPECT_EQ(HpPoints[3].PickKind, 1); }},
      {"ci", {"hp4ci 1 2"}, [] { EXPECT_EQ(HpPoints[4].PickKind, 3); }},
      {"ch", {"hp99ch 1 2"}, [] { EXPECT_EQ(HpPoints[99].PickKind, 4); }},
      {"slot 100", {"hp100 1 2"}, [] { EXPECT_EQ(HpCount, 0); }},
      {"slot 0",
       {"hp0 1 2"},
       [] {
         EXPECT_EQ(HpCount, 0);
         // The array does have an element 0, but slot 0 is refused, so that element must stay
         // unpicked.
         EXPECT_FALSE(HpPoints[0].Picked);
       }},
      {"no slot", {"hp 1 2"}, [] { EXPECT_EQ(HpCount, 0); }},
      {"one number", {"hp1 10"}, [] { EXPECT_FALSE(HpPoints[1].Picked); }},
      {"slot given twice counts twice",
       {"hp1 1 2", "hp1 3 4"},
       [] {
         // HpCount counts the lines taken, not the slots filled: slot 1 given twice makes 2, and
         // the later coordinates win. It is therefore no bound for walking the slots.
         EXPECT_EQ(HpCount, 2);
         EXPECT_EQ(HpPoints[1].X, 3.0);
       }},
      {"unreadable coordinates",
       {"hp5 a b"},
       [] {
         // Two tokens that are present but unreadable still mark the point as picked, with
         // coordinates of 0; compare the missing second number above.
         EXPECT_TRUE(HpPoints[5].Picked);
         EXPECT_EQ(HpPoints[5].X, 0.0);
       }},
      // A later suffix overrides: the slot text "1-" is no number.
      {"minus then ln", {"hp1-ln 1 2"}, [] { EXPECT_EQ(HpCount, 0); }},
      // The last suffix in the order "-", "ln", "ci", "ch" decides, at its first place.
      {"ch decides before the others",
       {"hp5ch-ci 1 2"},
       [] { EXPECT_EQ(HpPoints[5].PickKind, 4); }},
      {"first of a repeated suffix", {"hp6ln7ln 1 2"}, [] { EXPECT_EQ(HpPoints[6].PickKind, 2); }},
      {"suffix on a trail byte",
       {"hp3-\x83ln 1 2"},
       [] {
         // After 0x83 the "l" is the second byte of a character, so there is no "ln" to find. The
         // "-" decides, and the slot text in front of it is "3".
         EXPECT_TRUE(HpPoints[3].Picked);
         EXPECT_EQ(HpPoints[3].PickKind, 1);
       }},
  });
}

// The number is what stands before a suffix "ln", "ci" or "ch". "-" is no suffix here, so "1-" is
// not a number and gives 0; "x" gives 0 as well and does not keep the earlier 3.
TEST(JwwCommands, PickNumber) {
  RunCases({
      {"hhp7", {"hhp7"}, [] { EXPECT_EQ(CurAttr.PickNo, 7); }},
      {"hhp7ci", {"hhp7ci"}, [] { EXPECT_EQ(CurAttr.PickNo, 7); }},
      {"hhp12ln", {"hhp12ln"}, [] { EXPECT_EQ(CurAttr.PickNo, 12); }},
      {"hhpx", {"hhp3", "hhpx"}, [] { EXPECT_EQ(CurAttr.PickNo, 0); }},
      {"hhp1- is not recognised", {"hhp1-"}, [] { EXPECT_EQ(CurAttr.PickNo, 0); }},
      {"hhp with points is no hp line",
       {"hhp7 1 2"},
       [] {
         EXPECT_EQ(CurAttr.PickNo, 7);
         // Two coordinates after "hhp7" do not turn the line into a picked point, although "hp"
         // stands inside the keyword.
         EXPECT_EQ(HpCount, 0);
       }},
      {"suffix on a trail byte",
       {"hhp7ci\x83"
        "ch"},
       [] { EXPECT_EQ(CurAttr.PickNo, 7); }},
  });
}

// Several keywords begin with a shorter one, so the order in which the chain is tried matters:
// "lgn" before "lg", "lyn" before "ly", "cn$" before "cn". Swapping such a pair would read a name
// as a number.
TEST(JwwCommands, EarlierRowsShadowLater) {
  RunCases({
      {"lgn is never lg",
       {"lgn5 9"},
       [] {
         // The name is the rest of token 0, so the separate token "9" is not part of it. It goes
         // to group 0 because "lgn" names the current group and does not select group 5.
         EXPECT_EQ(LgNames[0], "5");
         EXPECT_TRUE(NeedLg);
         EXPECT_EQ(LgValues[5], 0);
       }},
      {"lyn is never ly",
       {"lynA"},
       [] {
         EXPECT_EQ(LyNames[0], "A");
         EXPECT_TRUE(NeedLy);
       }},
      {"cn$ is never cn",
       {"cn$3"},
       [] {
         EXPECT_EQ(CurFont, "3");
         EXPECT_TRUE(NeedCn);
         EXPECT_EQ(CurTextType, 1);
       }},
      {"file= wins over every later row",
       {"lgfile=x"},
       [] {
         // Counting from 1, byte 6 of "lgfile=x" is the "e", so the name is "e=x". NeedLg shows
         // that the same line was not also taken as an "lg" command.
         EXPECT_EQ(JwwFileName, "e=x");
         EXPECT_TRUE(NeedLg);
       }},
      {"begins does not look past a double-byte character",
       {"\x83lg3"},
       [] {
         // 0x83 and "l" form one double-byte character, so the token does not begin with "lg"
         // although those bytes stand in it.
         EXPECT_TRUE(NeedLg);
         EXPECT_EQ(CurAttr.Lg, 0);
       }},
  });
}

// Lines that no command takes reach the element stage.
TEST(JwwCommands, UntakenLinesReachElements) {
  RunCases({
      {"hs below its count is a bare line",
       {"hs 1 2 3"},
       [] {
         // A refused "hs" is not lost: with its three numbers it has the four tokens of a bare
         // line. The keyword itself is read as the first number, which gives X1 = 0, and 3 lands
         // in Y2.
         ASSERT_EQ(EntLines.Count(), 1);
         EXPECT_EQ(EntLines[0].X1, 0.0);
         EXPECT_EQ(EntLines[0].Y2, 3.0);
       }},
      {"hp with one number is no element", {"hp1 10"}, [] { EXPECT_EQ(EntOrder.Count(), 0); }},
      {"hk alone is no element", {"hk"}, [] { EXPECT_EQ(EntOrder.Count(), 0); }},
      {"pl numbers the line",
       {"pl", "pl", "0 0 1 1"},
       [] {
         ASSERT_EQ(EntLines.Count(), 1);
         // A line stored in pl mode carries the current PlCount, here 2 after two "pl" commands.
         EXPECT_EQ(EntLines[0].PlNo, 2);
       }},
      {"lines without tokens", {"", " \t", "\"", "\x01\x1A"}, [] { ExpectAtDefaults(); }},
  });
}

// ---- Files -------------------------------------------------------------------------

class JwwLoad : public ::testing::Test {
 protected:
  // This covers tests that load once; tests that loop over cases reset again for each of them.
  void SetUp() override { ResetJwwData(); }

  // Puts the bytes at a path below the test's folder and returns that path. The size check catches
  // line ends translated on the way out, or bytes left over from a longer file at the same name,
  // either of which would falsify the cases about CR, LF and Ctrl-Z.
  fs::path Write(const std::string& bytes, const fs::path& name = "JWC_TEMP.TXT") {
    const fs::path p = dir_ / name;
    TestFiles::WriteBytes(p, bytes);
    EXPECT_EQ(fs::file_size(p), bytes.size()) << p;
    return p;
  }

  // Must stay declared before dir_, which refers to the path inside it: members are initialised in
  // the order of their declaration.
  TestFiles::TTempDir temp_;
  const fs::path& dir_ = temp_.Path();
};

struct FileCase {
  const char* name;
  std::string bytes;
  std::function<void()> check;
};

TEST_F(JwwLoad, LineEndsAndCtrlZ) {
  using namespace std::string_literals;
  // Literals are split after some hexadecimal escapes because the escape would otherwise swallow
  // the digits that follow: "\x1A3" is one escape, not Ctrl-Z and a "3". The case with NUL bytes
  // needs the s suffix, since a plain literal would end at its first NUL.
  const std::vector<FileCase> cases = {
      {"empty file", "", ExpectAtDefaults},
      {"LF", "hk 2\nlg3\n",
       [] {
         EXPECT_EQ(HkValue, 2.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
      {"CR LF", "hk 2\r\nlg3\r\n",
       [] {
         EXPECT_EQ(HkValue, 2.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
      {"last line without end", "hk 2\nlg3", [] { EXPECT_EQ(CurAttr.Lg, 3); }},
      {"last line CR only", "hk 2\nlg3\r", [] { EXPECT_EQ(CurAttr.Lg, 3); }},
      {"lone CR is dropped and joins", "hk 2\r5\nlg\r3\n",
       [] {
         // The CR is removed before tokens are formed, so "2" and "5" close up to 25 and "lg" with
         // "3" becomes one command.
         EXPECT_EQ(HkValue, 25.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
      {"lone CR after a lead byte in a text is dropped", "ch 0 0 1 0 \"ab\x83\rc\r\n",
       [] {
         ASSERT_EQ(EntTexts.Count(), 1);
         // The CR goes before characters are paired, so 0x83 finds its second byte in the "c" and
         // both are kept.
         EXPECT_EQ(EntTexts[0].Text,
                   "ab\x83"
                   "c");
       }},
      {"CR CR LF", "hk 7\r\r\nlg3\n",
       [] {
         EXPECT_EQ(HkValue, 7.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
      {"empty lines", "\n\r\n\nlg3\n\n", [] { EXPECT_EQ(CurAttr.Lg, 3); }},
      {"Ctrl-Z first byte", "\x1Ahk 2\nlg3\n", ExpectAtDefaults},
      {"Ctrl-Z starts a line", "hk 2\n\x1Alg3\nlw4\n",
       [] {
         // A Ctrl-Z as the first byte of a line ends the file there: neither the rest of that line
         // nor the line after it is read, which the two flags show.
         EXPECT_EQ(HkValue, 2.0);
         EXPECT_TRUE(NeedLg);
         EXPECT_TRUE(NeedLw);
       }},
      {"Ctrl-Z after CR LF", "hk 2\r\n\x1A\r\nlg3\r\n",
       [] {
         EXPECT_EQ(HkValue, 2.0);
         EXPECT_TRUE(NeedLg);
       }},
      {"Ctrl-Z after a lone CR is a byte", "hk 2\n\r\x1Alg3\n", [] { EXPECT_EQ(CurAttr.Lg, 3); }},
      {"Ctrl-Z inside a line",
       "lg\x1A"
       "3\nlw4\n",
       [] {
         // Away from the start of a line the same byte is just dropped, like other control bytes:
         // "lg" and "3" join, and reading goes on with the next line.
         EXPECT_EQ(CurAttr.Lg, 3);
         EXPECT_EQ(CurAttr.Lw, 4);
       }},
      {"Ctrl-Z at the very end", "lg3\n\x1A", [] { EXPECT_EQ(CurAttr.Lg, 3); }},
      {"NUL bytes",
       "h\0k 2\n\0\nlg\0"
       "3\n"s,
       [] {
         // A NUL neither ends nor splits a token: "h", NUL, "k" is read as "hk".
         EXPECT_EQ(HkValue, 2.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
      {"0xFE and 0xFF", "\xFEhk\xFF 3\n\xFF\xFE\n", [] { EXPECT_EQ(HkValue, 3.0); }},
      {"control bytes",
       "\x01lg\x02"
       "4\x7F\n\x1B\x08\n",
       [] { EXPECT_EQ(CurAttr.Lg, 4); }},
      {"more than 32 tokens",
       "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
       "31 32 33 34 35\nlg3\n",
       [] {
         // The line has 36 tokens, the keyword and 35 numbers. The first sixteen numbers fill the
         // scales, the surplus does no harm, and the next line starts cleanly.
         EXPECT_EQ(HsScales[15], 16.0);
         EXPECT_EQ(CurAttr.Lg, 3);
       }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJwwData();
    // Success means that the file could be read, not that it held anything: an empty file and one
    // that starts with Ctrl-Z load with true as well.
    EXPECT_TRUE(LoadJwwFile(Write(c.bytes)));
    c.check();
  }
}

// Lines that run across the reader's internal chunks, and one of tens of megabytes.
TEST_F(JwwLoad, LongLinesAndChunkEdges) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    const char* name;
    std::size_t nameBytes;  // the "lgn" line's name
    std::string lineEnd;
    std::string tail;
    // False where the tail starts with Ctrl-Z right after the LF, which must end the file even
    // when the two bytes lie in different chunks.
    bool lgApplied;
  };
  // Chunks are taken as 1 MiB. "lgn" is 3 bytes, so a name of kMiB - 4 puts the byte after it at
  // the last place of the first chunk: the LF itself, or the CR with its LF in the next chunk. A
  // name of kMiB - 3 moves the LF to the first place of the second chunk.
  const std::vector<Case> cases = {
      {"30 MB line", 30 * kMiB, "\r\n", "lg5\n", true},
      {"LF last byte of a chunk, Ctrl-Z next", kMiB - 4, "\n", "\x1Alg5\n", false},
      {"CR last byte of a chunk", kMiB - 4, "\r\n", "lg5", true},
      {"LF first byte of a chunk, Ctrl-Z next", kMiB - 3, "\n", "\x1Alg5\n", false},
      {"line ends exactly at a chunk", kMiB - 4, "\n", "lg5\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetJwwData();
    EXPECT_TRUE(LoadJwwFile(Write("lgn" + std::string(c.nameBytes, 'N') + c.lineEnd + c.tail)));
    // The length of the name shows that no byte was lost or doubled where the line crosses from
    // one chunk to the next.
    EXPECT_EQ(LgNames[0].size(), c.nameBytes);
    EXPECT_EQ(CurAttr.Lg, c.lgApplied ? 5 : 0);
  }
}

// Lines with the reader's chunk edge at each of their bytes and around them, ended by
// CR LF and by LF: a pass that finds a line's end while it reads the line must leave a
// line that runs past the chunk to the splitter, and read the same. Four numbers, a text
// that ends in a lead byte without its partner, a command of plain bytes, and an element
// of one- and two-digit numbers, which the split reads apart from the others.
TEST_F(JwwLoad, LinesAtEveryChunkEdge) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    std::string line;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"-1.5 2 300.125 -0",
       [] {
         ASSERT_EQ(EntLines.Count(), 1);
         const TJwwEntLine& l = EntLines[0];
         EXPECT_EQ(l.X1, -1.5);
         EXPECT_EQ(l.Y1, 2.0);
         EXPECT_EQ(l.X2, 300.125);
         // -0 compares equal to 0, so the sign bit has to be looked at by itself; a reading that
         // drops the sign of a zero would pass a plain comparison.
         EXPECT_TRUE(l.Y2 == 0 && std::signbit(l.Y2));
       }},
      {"ch 1.5 -2 1 0 \"\x83\x65\x83\x4c A\x83",
       [] {
         ASSERT_EQ(EntTexts.Count(), 1);
         EXPECT_EQ(EntTexts[0].Num1, 1.5);
         EXPECT_EQ(EntTexts[0].Num2, -2.0);
         // The final 0x83 has no second byte and is left out of the text. The CR or LF after it
         // must not be taken as its partner, also when the edge falls between them.
         EXPECT_EQ(EntTexts[0].Text, "\x83\x65\x83\x4c A");
       }},
      {"hp3 10 -20.25",
       [] {
         EXPECT_TRUE(HpPoints[3].Picked);
         EXPECT_EQ(HpPoints[3].X, 10.0);
         EXPECT_EQ(HpPoints[3].Y, -20.25);
       }},
      {"sc 5 -6 30 0 6.283 12 07 9",
       [] {
         ASSERT_EQ(EntScs.Count(), 1);
         const TJwwEntSc& e = EntScs[0];
         EXPECT_EQ(e.Num1, 5.0);
         EXPECT_EQ(e.Num2, -6.0);
         EXPECT_EQ(e.Num3, 30.0);
         EXPECT_TRUE(e.Num4 == 0 && !std::signbit(e.Num4));
         EXPECT_EQ(e.Num5, 6.283);
         EXPECT_EQ(e.Num6, 12.0);
         // A leading zero does not change the value: "07" is 7.
         EXPECT_EQ(e.Num7, 7.0);
         EXPECT_EQ(e.Int8, 9);
       }},
  };
  for (const Case& c : cases) {
    for (const std::string lineEnd : {"\r\n", "\n"}) {
      // `before` is how many bytes after the "lgn" line still fit in front of the edge. At 0 the
      // line starts the second chunk; at its size plus 2 the edge lies just behind a CR LF; the
      // last round puts it inside the "lg5" line. The filler holds because 3 + (kMiB - before - 4)
      // + 1 is kMiB - before.
      for (std::size_t before = 0; before < c.line.size() + 4; ++before) {
        SCOPED_TRACE(testing::Message() << c.line << ", " << lineEnd.size() << "-byte end, "
                                        << before << " before the edge");
        // The "lgn" line, LF included, fills the chunk up to `before` bytes of the next.
        const std::string bytes =
            "lgn" + std::string(kMiB - before - 4, 'N') + "\n" + c.line + lineEnd + "lg5" + lineEnd;
        ResetJwwData();
        ASSERT_TRUE(LoadJwwFile(Write(bytes)));
        c.check();
        // The following command shows that the line ended where it should and that the reader
        // resumed at the right byte.
        EXPECT_EQ(CurAttr.Lg, 5);
      }
    }
  }
}

// A run of lines of four numbers, read in one pass, with the chunk's edge at each of
// its bytes: the run stops at a line that begins like a number but is none, at a
// Ctrl-Z, and at the file's end without an LF, and stores each line once, in order.
TEST_F(JwwLoad, NumberRunsAtEveryChunkEdge) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // The three lines differ in form, not just in values: one ends in LF, one in CR LF, and one
  // starts with a blank and a tab.
  const std::string run = "1 2 3 4\n-0.5 6 7 8\r\n \t9 10.25 11 -12\n";
  const std::vector<std::array<double, 4>> runLines = {
      {1, 2, 3, 4}, {-0.5, 6, 7, 8}, {9, 10.25, 11, -12}};
  struct Case {
    const char* name;
    std::string tail;
    std::vector<std::array<double, 4>> more;  // the lines stored after the run's
    std::int32_t lg;
  };
  // These tails end the run in different ways. "1e3" is still a number and its line is stored with
  // 1000, five numbers store nothing, Ctrl-Z ends the file so that neither its line nor "lg5"
  // counts, and a last line without LF is stored like the others.
  const std::vector<Case> cases = {
      {"an exponent next", "1e3 2 3 4\nlg5\n", {{1000, 2, 3, 4}}, 5},
      {"five numbers, then four", "1 2 3 4 5\n5 6 7 8\nlg5\n", {{5, 6, 7, 8}}, 5},
      {"Ctrl-Z next",
       "\x1A"
       "5 6 7 8\nlg5\n",
       {},
       0},
      {"no LF at the end", "13 14 15 16", {{13, 14, 15, 16}}, 0},
  };
  for (const Case& c : cases) {
    const std::string lines = run + c.tail;
    // The upper bound is inclusive: at lines.size() the whole file ends exactly at the edge, and
    // no byte is left for a second chunk.
    for (std::size_t before = 0; before <= lines.size(); ++before) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << before << " before the edge");
      ResetJwwData();
      ASSERT_TRUE(LoadJwwFile(Write("lgn" + std::string(kMiB - before - 4, 'N') + "\n" + lines)));
      std::vector<std::array<double, 4>> want = runLines;
      want.insert(want.end(), c.more.begin(), c.more.end());
      ASSERT_EQ(EntLines.Count(), static_cast<std::int32_t>(want.size()));
      // Equal counts show that no element of another kind came out of these lines; with the
      // comparison below, they also rule out a line stored twice or skipped.
      ASSERT_EQ(EntOrder.Count(), EntLines.Count());
      for (std::size_t i = 0; i < want.size(); ++i) {
        const TJwwEntLine& l = EntLines[static_cast<std::int32_t>(i)];
        EXPECT_EQ((std::array<double, 4>{l.X1, l.Y1, l.X2, l.Y2}), want[i]) << "line " << i;
      }
      EXPECT_EQ(CurAttr.Lg, c.lg);
    }
  }
}

TEST_F(JwwLoad, BinaryGarbage) {
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::string bytes(4 * (std::size_t{1} << 20), '\0');
  for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
  // Asks just that reading comes to an end with success; what random bytes leave in the state is
  // not checked. Such bytes are likely to hold an LF followed by Ctrl-Z, which ends the file
  // early, hence the second part.
  EXPECT_TRUE(LoadJwwFile(Write(bytes)));

  // One garbage line (no LF, no Ctrl-Z to end the file) and a command after it.
  ResetJwwData();
  // Without an LF the 4 MiB form a single line, and a Ctrl-Z inside it cannot end the file.
  for (char& b : bytes) {
    if (b == '\n') b = 'x';
  }
  // The first byte is the one other place where a Ctrl-Z would end the file, so it is overwritten
  // too.
  bytes[0] = 'x';
  EXPECT_TRUE(LoadJwwFile(Write(bytes + "\nhk 9\n")));
  EXPECT_EQ(HkValue, 9.0);
}

// A missing name, a missing folder and an empty path are told apart from a failed read: they give
// NoFile and leave the state as the reset made it.
TEST_F(JwwLoad, NoFileLeavesDefaults) {
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"missing file", dir_ / "none.txt"},
      {"missing directory", dir_ / "none" / "JWC_TEMP.TXT"},
      {"empty path", fs::path()},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    ResetJwwData();
    EXPECT_EQ(ReadJwwFile(path), TJwwLoadResult::NoFile);
    ExpectAtDefaults();
  }
}

// Something other than a file at the name is never read (a FIFO would wait for a
// writer that never comes, a device may give bytes without end) and says what it is,
// at once; under Wine too, where the Linux side can put them there.
TEST_F(JwwLoad, NotAFileIsNotRead) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  using TestFiles::TSpecial;
  struct TCase {
    const char* Name;
    std::function<bool()> Make;  // puts it at `path`; false where it cannot be made
    std::function<void()> Remove;
  };
  const TCase cases[] = {
      {"a folder", [&] { return fs::create_directory(path); }, [&] { fs::remove(path); }},
      {"a FIFO", [&] { return TestFiles::MakeSpecial(path, TSpecial::Fifo); },
       [&] { TestFiles::RemoveSpecial(path); }},
      {"a link to a device", [&] { return TestFiles::MakeSpecial(path, TSpecial::DeviceLink); },
       [&] { TestFiles::RemoveSpecial(path); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // FIFOs and device links cannot be made in every environment; such a case is reported and
    // passed over, not failed.
    if (!c.Make()) {
      std::printf("%s: not made here, skipped\n", c.Name);
      continue;
    }
    ResetJwwData();
#ifdef _WIN32
    EXPECT_EQ(ReadJwwFile(path), TJwwLoadResult::NotAFile);
    ExpectAtDefaults();
#else
    // The child is killed should it hang all the same.
    const int status = ChildProcess::Run(
        [&path] { return ReadJwwFile(path) == TJwwLoadResult::NotAFile ? 0 : 1; }, 10);
    // The child turns the result into its exit code, 0 for NotAFile and 1 for another result, so
    // an ending other than "exit 0" covers a wrong answer as well as a child that had to be
    // killed.
    EXPECT_EQ(ChildProcess::Ending(status), "exit 0");
#endif
    // The cases share one path, so it has to be free again before the next one is made.
    c.Remove();
  }
}

#ifdef __linux__
// Opens as a file, but every read fails: nothing was applied and the result is false.
TEST_F(JwwLoad, ReadFailure) {
  // The open succeeds, but reading starts at address 0 of the process, which is not mapped, so the
  // first read already gives an error.
  EXPECT_EQ(ReadJwwFile("/proc/self/mem"), TJwwLoadResult::Failed);
  ExpectAtDefaults();
}
#endif

#ifdef _WIN32
// Another program holding the file and sharing it with no one: the open is tried for
// about a second; nothing is read unless it lets go meanwhile.
TEST_F(JwwLoad, FileInUse) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  TestFiles::WriteBytes(path, "hp1 10 20\r\nhp2 30 40\r\n");
  for (const bool letsGo : {false, true}) {
    SCOPED_TRACE(letsGo ? "let go after 200 ms" : "held throughout");
    ResetJwwData();
    // A share mode of 0 refuses other opens for as long as this handle is open, which is the state
    // the reader has to wait out.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const TJwwLoadResult result = WhileHeld(other, letsGo, [&] { return ReadJwwFile(path); });
    if (letsGo) {
      EXPECT_EQ(result, TJwwLoadResult::Loaded);
      // The second point comes from the last line, so the file was read to its end after the wait.
      EXPECT_EQ(HpPoints[2].Y, 40.0);
    } else {
      EXPECT_EQ(result, TJwwLoadResult::InUse);
      ExpectAtDefaults();
    }
  }
}
#endif

// "表" and "ソ" end in 0x5C in Shift-JIS: a byte-wise path would split there.
TEST_F(JwwLoad, JapaneseDirectoryWithSpace) {
  // Built from UTF-8 text, so the path does not depend on the code page the process runs under.
  const fs::path sub = dir_ / fs::path(u8"表 ソ\u30D5\u30A9\u30EB\u30C0");
  fs::create_directories(sub);
  const fs::path file = sub / "JWC_TEMP.TXT";
  TestFiles::WriteBytes(file, "hp1 10 20\r\nhp2 30 40\r\n");
  EXPECT_TRUE(LoadJwwFile(file));
  EXPECT_EQ(HpPoints[2].Y, 40.0);
}

// A whole file as the host writes it: header, attributes, picked points, elements.
TEST(JwwLoadFixture, TypicalFile) {
  ResetJwwData();
  ASSERT_TRUE(LoadJwwFile(fs::path(VT_FIXTURE_DIR) / "reader" / "typical.txt"));
  // The spaces in the path and the 0x5C bytes that are halves of characters stay as they are; the
  // name is neither cut at a blank nor changed at a backslash.
  EXPECT_EQ(JwwFileName, "D:\\Drawings\\\x95\x5C\x8E\xA6 \x83\x5C\x83t\x83g\\site plan.cad");
  EXPECT_EQ(HzsValues[0], 420.0);
  EXPECT_EQ(FirstLg, 2);
  EXPECT_EQ(FirstLy, 10);
  EXPECT_EQ(FirstLc, 5);
  EXPECT_EQ(FirstLt, 2);
  EXPECT_EQ(FirstLw, 1);
  // Differs from FirstLc, which is 5: the file changes its colour on the way, and the first value
  // must survive that.
  EXPECT_EQ(CurAttr.Lc, 3);
  EXPECT_EQ(LgNames[2], "\x95\xBD\x96\xCA");
  EXPECT_EQ(FirstFont, "<\x82\x6C\x82\x72");  // the name is token 0: a space ends it
  EXPECT_EQ(HpPoints[1].X, 100.5);
  EXPECT_EQ(HpPoints[1].Y, -20.0);
  EXPECT_EQ(HpPoints[2].X, 300.0);
  EXPECT_EQ(HpPoints[2].PickKind, 2);
  EXPECT_EQ(HpCount, 2);
  EXPECT_EQ(EntOrder.Count(), 2);  // a line and a circle; the rest follows the Ctrl-Z
  EXPECT_EQ(CurAttr.Lg, 2);
}

// The file loop reads a line of four numbers in one pass, without the tokens; line by
// line, ParseJwwLine takes the general way. Both must leave the same state over files
// of bare lines in every number form mixed with the commands and forms around them:
// modes, marks, texts that pair with a held line, lines of 3 to 5 tokens, trailing
// blanks, tabs, CRs inside lines, exponents and texts that are not numbers.
namespace {

// Numbers go in as bit patterns, so the comparison is exact: 0 and -0 differ, and two equal NaN
// patterns match, which comparing doubles would get the other way round.
void AppendLineState(std::vector<std::uint64_t>& out, const TJwwEntLine& l) {
  const TJwwEntHead& h = l.Head;
  for (const std::int32_t v : {h.PickNo, h.Lg, h.Ly, h.Lc, h.Lt, h.Lw, h.ZFlags, l.PlNo})
    out.push_back(static_cast<std::uint32_t>(v));
  for (const double v : {l.X1, l.Y1, l.X2, l.Y2}) out.push_back(std::bit_cast<std::uint64_t>(v));
}

// Flattens the state into one list, so that two ways of reading can be compared by position. Lines
// are taken in full, also those inside line_text elements; circles, texts and points are covered
// by their counts and their places in EntOrder.
std::vector<std::uint64_t> ReaderState() {
  std::vector<std::uint64_t> s;
  for (std::int32_t i = 0; i < EntOrder.Count(); ++i) {
    s.push_back(static_cast<std::uint32_t>(EntOrder[i].Kind));
    s.push_back(static_cast<std::uint32_t>(EntOrder[i].Index));
  }
  for (std::int32_t i = 0; i < EntLines.Count(); ++i) AppendLineState(s, EntLines[i]);
  for (std::int32_t i = 0; i < EntMsgs.Count(); ++i) AppendLineState(s, EntMsgs[i].LinePart);
  // Includes the line that still waits for its text, which no element shows yet.
  AppendLineState(s, HeldLine);
  for (const std::int32_t v :
       {EntCircles.Count(), EntTexts.Count(), EntPoints.Count(), ZFlags, PlCount,
        static_cast<std::int32_t>(PlMode), static_cast<std::int32_t>(MsgMode), CurAttr.Lc})
    s.push_back(static_cast<std::uint32_t>(v));
  for (const double v : HsScales) s.push_back(std::bit_cast<std::uint64_t>(v));
  return s;
}

std::string GeneratedNumber(std::mt19937& rng) {
  // Forms at the limits of a quick reading: signs or points without digits, exponents, two points,
  // a comma, 2^53 + 1, which a double cannot hold exactly, and a 20-digit number too large for a
  // signed 64-bit integer.
  static const char* const kOdd[] = {"1e3",
                                     "-2.5E-1",
                                     ".",
                                     "-",
                                     "+.",
                                     "5.",
                                     ".5",
                                     "-0",
                                     "1.2.3",
                                     "1,5",
                                     "x1",
                                     "9007199254740993",
                                     "12345678901234567890",
                                     "0.0000000000000000001"};
  if (rng() % 12 == 0) return kOdd[rng() % (sizeof kOdd / sizeof kOdd[0])];
  std::string s;
  if (rng() % 3 == 0) s.push_back(rng() % 4 == 0 ? '+' : '-');
  for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i)
    s.push_back(static_cast<char>('0' + rng() % 10));
  // Up to eleven digits follow the point and there may be none, so forms like "12." come up here
  // too.
  if (rng() % 2) {
    s.push_back('.');
    for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i)
      s.push_back(static_cast<char>('0' + rng() % 10));
  }
  return s;
}

}  // namespace

TEST_F(JwwLoad, NumberLinesReadAsLineByLine) {
  static const char* const kOthers[] = {
      "pl", "msg", "#",  "z1", "z3", "lc3", "hs", "cs 0 0 1 0 \"t", "ch 1 2 3 4 \"u",
      "ci", "pt",  "BL", "sl", "hp1"};
  std::mt19937 rng(7031);
  for (int file = 0; file < 20; ++file) {
    std::vector<std::string> lines;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
      std::string line;
      // Of ten lines about one is a command alone, one a command followed by numbers, and eight
      // are numbers only.
      const auto pick = rng() % 10;
      if (pick == 0) {
        line = kOthers[rng() % (sizeof kOthers / sizeof kOthers[0])];
      } else {
        if (pick == 1) line = kOthers[rng() % (sizeof kOthers / sizeof kOthers[0])];
        if (rng() % 8 == 0) line.append(1, rng() % 2 ? ' ' : '\t');
        // Four lines in five get exactly four numbers, the form of a bare line; the rest get 3 to
        // 5, so the neighbouring counts are tried as well.
        const int tokens = rng() % 5 == 0 ? 3 + static_cast<int>(rng() % 3) : 4;
        for (int k = 0; k < tokens; ++k) {
          // The length is 1 + (rng() % 4) / 3, which is 2 for one remainder in four and 1
          // otherwise. The first number gets no separator on an empty line, so leading blanks come
          // from the step above alone.
          if (k != 0 || !line.empty()) line.append(1 + rng() % 4 / 3, rng() % 5 ? ' ' : '\t');
          line += GeneratedNumber(rng);
        }
        if (rng() % 12 == 0) line.append(1, rng() % 2 ? ' ' : '\t');
        // The line has at least three numbers by now, so the remainder by its size is defined. The
        // CR lands in front of an existing byte, never at the end, where it would merge with the
        // line end.
        if (rng() % 30 == 0) line.insert(rng() % line.size(), 1, '\r');
      }
      bytes += line;
      bytes += rng() % 2 ? "\r\n" : "\n";
      std::string stripped;
      // The file loop drops CRs before it reads a line, while ParseJwwLine is handed the line
      // itself, so they are removed here to give both the same text.
      for (const char c : line) {
        if (c != '\r') stripped.push_back(c);
      }
      lines.push_back(stripped);
    }
    SCOPED_TRACE(file);
    ResetJwwData();
    ASSERT_TRUE(LoadJwwFile(Write(bytes)));
    const std::vector<std::uint64_t> loaded = ReaderState();
    ResetJwwData();
    for (const std::string& line : lines) ParseJwwLine(line);
    const std::vector<std::uint64_t> parsed = ReaderState();
    ASSERT_EQ(loaded.size(), parsed.size());
    // Comparing entry by entry names the first place that differs, which leads back to the element
    // or variable.
    for (std::size_t i = 0; i < loaded.size(); ++i) ASSERT_EQ(loaded[i], parsed[i]) << "at " << i;
    // Guards against a comparison that passes because hardly a line was stored: of 5,000 lines
    // more than 2,000 have to end up in EntLines.
    EXPECT_GT(EntLines.Count(), 2000);
  }
}

}  // namespace

// Command and element lines are split with their short numbers read on the way, their
// free texts left in place, and token 0 led straight to the rows that can take it. A
// control byte in front of a line changes none of its tokens but sends it through the
// full split, where every number is TextToFloat's: both must build the same model.
namespace {

// Appends the values to a byte string for an exact comparison. Strings get their length in front,
// so "ab" then "c" differs from "a" then "bc". Other values are copied as raw bytes, so a struct
// with padding, a pointer or a view must not be passed; that is why records go in field by field.
template <class... T>
void PutBits(std::string& out, const T&... values) {
  const auto one = [&](const auto& v) {
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
      out += std::to_string(v.size()) + ":" + v;
    } else {
      char bytes[sizeof v];
      std::memcpy(bytes, &v, sizeof v);
      out.append(bytes, sizeof v);
    }
  };
  (one(values), ...);
}

void PutRecord(std::string& out, const TJwwEntHead& h) {
  PutBits(out, h.PickNo, h.Lg, h.Ly, h.Lc, h.Lt, h.Lw, h.ZFlags);
}
void PutRecord(std::string& out, const TJwwEntLine& e) {
  PutRecord(out, e.Head);
  PutBits(out, e.PlNo, e.X1, e.Y1, e.X2, e.Y2);
}
void PutRecord(std::string& out, const TJwwEntCircle& e) {
  PutBits(out, e.Num1, e.Num2, e.Num3);
}
void PutRecord(std::string& out, const TJwwEntArc& e) {
  PutBits(out, e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7);
}
void PutRecord(std::string& out, const TJwwEntText& e) {
  PutRecord(out, e.Head);
  PutBits(out, e.TextKind, e.TypeNo, e.Width, e.Num1, e.Num2, e.Num3, e.Num4, e.Font, e.Text);
}
void PutRecord(std::string& out, const TJwwEntPoint& e) {
  PutBits(out, e.Head.Lc, e.Num1, e.Num2);
}
void PutRecord(std::string& out, const TJwwEntPointEx& e) {
  PutBits(out, e.Num1, e.Num2, e.Num3, e.Num4, e.Int5);
}
// The two halves are records with a head of their own, so both go through the overloads above in
// full.
void PutRecord(std::string& out, const TJwwEntMsg& e) {
  PutRecord(out, e.LinePart);
  PutRecord(out, e.TextPart);
}
void PutRecord(std::string& out, const TJwwEntBlk& e) {
  PutBits(out, e.Num1, e.Num2, e.Name);
}
void PutRecord(std::string& out, const TJwwEntSolid2& e) {
  PutBits(out, e.Color, e.X1, e.Y1, e.X2, e.Y2);
}
void PutRecord(std::string& out, const TJwwEntSolid3& e) {
  PutBits(out, e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3);
}
void PutRecord(std::string& out, const TJwwEntSolid4& e) {
  PutBits(out, e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3, e.X4, e.Y4);
}
// Catches the kinds without an overload of their own; the plain functions above win where they
// match exactly. A new kind that lacks Color and Num1 to Num7 does not compile here until it gets
// its own overload.
template <class T>
void PutRecord(std::string& out, const T& e) {  // "sc", "se", "so", "sg"
  PutBits(out, e.Color, e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7);
}

// Puts the elements in file order and then the variables that commands change into one string, so
// that equal strings mean equal readings of what is listed here.
std::string ModelBits() {
  std::string out;
  ForEachEntInOrder([&](const TJwwEntRef& ref, const auto& record) {
    // The kind goes first, so two records of different kinds cannot pass for each other by having
    // the same bytes.
    PutBits(out, ref.Kind);
    PutRecord(out, record);
  });
  PutBits(out, JwwFileName, HkValue, HsScales, HzsValues, HnValues, CustomTextType.Width,
          CustomTextType.Color, CurTextType, CurAttr.PickNo, CurAttr.Lg, CurAttr.Ly, CurAttr.Lc,
          ExtColor, PenNo, ZFlags, PlCount, PlMode, MsgMode, HpCount, CurFont, LgNames[0]);
  for (const TJwwTextType& type : TextTypes) PutBits(out, type.Width, type.Height, type.Color);
  for (const TJwwHpPoint& hp : HpPoints) PutBits(out, hp.Picked, hp.X, hp.Y, hp.PickKind);
  for (std::size_t i = 0; i < 256; ++i) PutBits(out, LyValues[i]);
  PutRecord(out, HeldLine);
  return out;
}

// A number as the host writes them, or one of the texts at the edges of the readings.
std::string MixedNumber(std::mt19937& rng) {
  // Exponents around the last power of ten that a double holds exactly, 1E22 against 1E23, values
  // beyond its range such as 1e400 and -1e-400, digits past 2^53, and exponents that are cut off
  // or malformed such as "1e+" and "1e5.5".
  static const char* const kExponents[] = {"1.2345E-7",
                                           "9.8765E17",
                                           "-4.5e-10",
                                           "+3E22",
                                           "7e-22",
                                           "1E23",
                                           "1e-23",
                                           "2.5e+2",
                                           "1e",
                                           "1e+",
                                           "5E0",
                                           "0E400",
                                           "1e400",
                                           "-1e-400",
                                           "1.5E",
                                           "8.E3",
                                           ".5e1",
                                           "E5",
                                           "1e5.5",
                                           "9007199254740993e-3",
                                           "12345678901234567890e-5"};
  if (rng() % 5 == 0) return kExponents[rng() % (sizeof kExponents / sizeof kExponents[0])];
  return GeneratedNumber(rng);
}

}  // namespace

TEST(JwwCommands, FastReadingsMatchTheFullSplit) {
  // Real keywords, with and without numbers and suffixes, and near misses such as "hk2", "hpx",
  // "Ci" and "BLx", which must be refused alike by both ways.
  static const char* const kKeywords[] = {
      "hk",  "hs",   "hzs", "hcw",   "hch",    "hcd",   "hcc",    "hn",  "lgn", "lyn", "lg3", "lyA",
      "lc",  "lc10", "lt2", "lw1",   "cn$<F>", "cn0",   "cn3",    "cc4", "z1",  "z5",  "pn2", "pl",
      "msg", "#",    "hp1", "hp2ln", "hp3-",   "hp4ci", "hhp7ch", "ci",  "pt",  "BL",  "sl",  "sc",
      "se",  "so",   "sg",  "ch",    "cs",     "c2",    "hpx",    "hk2", "Ci",  "BLx"};
  static const char* const kTexts[] = {
      "",          "A",        "room 12",  "\x83\x65\x83\x4c", " two  blanks",
      "q\"uote=s", "tab\tbed", "lead\x83", "ctl\x1A"};
  std::mt19937 rng(77);
  std::string fast, full;
  for (int file = 0; file < 10; ++file) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
      std::string line = kKeywords[rng() % (sizeof kKeywords / sizeof kKeywords[0])];
      // 0 to 17 numbers: the largest demand is the sixteen of "hs", so commands are met below, at
      // and above their count.
      const int numbers = static_cast<int>(rng() % 18);
      for (int k = 0; k < numbers; ++k) line += (rng() % 6 ? " " : " \t ") + MixedNumber(rng);
      if (rng() % 3 == 0)
        line += " \"" + std::string(kTexts[rng() % (sizeof kTexts / sizeof kTexts[0])]);
      if (rng() % 10 == 0) line += " ";
      lines.push_back(line);
    }
    SCOPED_TRACE(file);
    ResetJwwData();
    // State is not reset between the lines, so modes, marks and attributes carry over; a single
    // line read differently can show in many later records.
    for (const std::string& line : lines) ParseJwwLine(line);
    fast = ModelBits();
    ResetJwwData();
    for (const std::string& line : lines) ParseJwwLine("\x01" + line);
    full = ModelBits();
    ASSERT_EQ(fast.size(), full.size());
    // Compares inside ASSERT_TRUE so that a failure does not print two long strings of raw bytes.
    ASSERT_TRUE(fast == full);
    EXPECT_GT(EntOrder.Count(), 500);
  }
}

// The commands whose keyword must be token 0 whole: the keyword alone is taken, the
// keyword with one more byte after it is no command (nor is it taken by another row),
// on the plain split and on the full one ("\x01" first, a dropped byte, takes the full
// split) alike.
TEST(JwwCommands, EqualsKeywordsTakeNoExtraByte) {
  // `taken` must be false before the command and true after it, because the same function judges
  // both the accepted and the refused form.
  struct TRow {
    const char* keyword;
    const char* args;
    std::function<bool()> taken;
    // Needed for "#", whose effect, pl mode off, is also the reset state: without a "pl" first,
    // `taken` would be true even when the line was ignored.
    const char* before = nullptr;  // a line that sets up what the command changes
  };
  // Rows keep the c_str() pointer of this string, so it has to outlive them unchanged. Ten numbers
  // are what the four commands for the text types need.
  const std::string sevens = " 7 7 7 7 7 7 7 7 7 7";
  const TRow rows[] = {
      {"hk", " 2.5", [] { return HkValue == 2.5; }},
      {"hs", " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2", [] { return HsScales[0] == 2.0; }},
      {"hzs", " 420 297", [] { return HzsValues[0] == 420.0; }},
      {"hcw", sevens.c_str(), [] { return TextTypes[1].Width == 7.0; }},
      {"hch", sevens.c_str(), [] { return TextTypes[1].Height == 7.0; }},
      {"hcd", sevens.c_str(), [] { return TextTypes[1].Spacing == 7.0; }},
      {"hcc", sevens.c_str(), [] { return TextTypes[1].Color == 7; }},
      {"bz", "", [] { return BzFlag; }},
      {"hn", " 1 2 3 4", [] { return HnValues[3] == 4.0; }},
      {"z1", "", [] { return ZFlags == 1; }},
      {"z2", "", [] { return ZFlags == 2; }},
      {"z3", "", [] { return ZFlags == 4; }},
      {"z4", "", [] { return ZFlags == 8; }},
      {"z5", "", [] { return ZFlags == 16; }},
      {"pl", "", [] { return PlCount == 1 && PlMode; }},
      {"msg", "", [] { return MsgMode; }},
      {"#", "", [] { return !PlMode; }, "pl"},
  };
  for (const TRow& row : rows) {
    for (const char* extra : {"", "x", "0", "5", "~", "\xA0"}) {
      for (const char* split : {"", "\x01"}) {
        // The extra byte stands between the keyword and its arguments, so it changes token 0 and
        // leaves the number of tokens as it was.
        const std::string line = std::string(split) + row.keyword + extra + row.args;
        SCOPED_TRACE(line);
        ResetJwwData();
        if (row.before != nullptr) ParseJwwLine(row.before);
        ParseJwwLine(line);
        // The command must be taken exactly when the extra text is the empty one.
        EXPECT_EQ(row.taken(), *extra == 0);
        // Refused lines must not turn into elements either. No row has three numbers, which with
        // the keyword would make the four tokens of a bare line.
        EXPECT_EQ(EntOrder.Count(), 0);
      }
    }
  }
}
