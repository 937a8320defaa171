// What the user's guide promises about typed values and the settings file, held
// against whole headless runs: which fields take an exponent, how many lines a tree
// of vanishing or overflowing segments draws, what a broken tree.dat shows, and that
// the settings are stored on OK even when the host's file then cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "TreeHarness.h"

namespace {

using namespace TreeTest;

// The tree's segments in the host's file: every line after the five attribute lines.
int Segments(std::string_view file) {
  const std::vector<std::string> lines = SplitCrLf(file);
  return lines.size() < 5 ? -1 : static_cast<int>(lines.size()) - 5;
}

struct TTypedCase {
  const char* Name;
  TInputs In;
  const char* Refused;  // the edit that OK selects; "" when the tree is drawn
  int Segments;         // when drawn
};

// The host's points are 300 apart, so the picked-distance trunk of n levels is 300 / n.
const TTypedCase kTyped[] = {
    {"4 levels: 2^4 - 1 lines", {"4", "45", "100", "1"}, "", 15},
    {"an angle in exponent form", {"4", "4.5e1", "100", "1"}, "", 15},
    {"a given length in exponent form", {"4", "45", "1e2", "1", true}, "", 15},
    {"a ratio in exponent form", {"4", "45", "100", "7E-1"}, "", 15},
    {"no exponent for the levels", {"1e1", "45", "100", "1"}, "Edit1", 0},
    {"a length beyond the largest number reads as 0", {"4", "45", "1e309", "1", true}, "Edit3", 0},
    {"a ratio too near 0 to be a number reads as 0", {"4", "45", "100", "1e-400"}, "Edit4", 0},
    // 75 × 1e-300 is far below the 1e-8 a segment must reach in x or y.
    {"ratio 1e-300: the trunk alone", {"4", "45", "100", "1e-300"}, "", 1},
    {"ratio 1e-300 at 15 levels: the trunk alone", {"15", "45", "100", "1e-300"}, "", 1},
    // Level 2 is 1e309 long: infinite, and so is every coordinate beyond the trunk.
    {"length 1e308, ratio 10: the trunk alone", {"4", "45", "1e308", "10", true}, "", 1},
    // Finite lengths whose sums overflow: the trunk and level 2 fit, some of level 3.
    {"length 1e308, ratio 1: fewer lines", {"4", "45", "1e308", "1", true}, "", 5},
    // Level 2, 75e-8 long, is drawn; level 3, 75e-16, and all beyond are too short.
    {"ratio 1e-8: trunk and level 2", {"4", "45", "100", "1e-8"}, "", 3},
};

TEST(TreeGuide, TypedValuesDrawWhatTheGuideSays) {
  for (const TTypedCase& c : kTyped) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    std::string refusedAt;
    RunIn(dir, [&](TForm1& f) {
      Enter(f, c.In);
      if (!hl::IsClosed(f)) {
        const Toolkit::TControl* at = f.ActiveControl();
        refusedAt = at != nullptr ? at->Name() : "?";
        hl::PressEscape();
      }
    });
    EXPECT_EQ(refusedAt, c.Refused);
    if (*c.Refused == '\0') {
      EXPECT_EQ(Segments(ReadBytes(dir.Exchange())), c.Segments);
    } else {
      EXPECT_EQ(ReadBytes(dir.Exchange()), "hq\r\n");
    }
  }
}

// A tree.dat that is no settings file at all: every field shows 0, OK refuses them, and
// values typed over them are stored.
TEST(TreeGuide, BrokenSettingsShowZerosUntilRetyped) {
  TTempDir dir;
  WriteBytes(dir.Exchange(), Fixture("host.txt"));
  WriteBytes(dir.Settings(), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  std::string refusedAt;
  RunIn(dir, [&](TForm1& f) {
    for (const Toolkit::TEdit* e : {&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit4})
      EXPECT_EQ(e->Text(), "0") << e->Name();
    EXPECT_TRUE(f.RadioButton1.Checked());
    hl::PressEnter();
    ASSERT_FALSE(hl::IsClosed(f));
    refusedAt = f.ActiveControl() != nullptr ? f.ActiveControl()->Name() : "?";
    Enter(f, {"5", "30", "100", "0.7"});
  });
  EXPECT_EQ(refusedAt, "Edit1");
  EXPECT_EQ(ReadBytes(dir.Settings()), "5\r\n0\r\n30\r\n100\r\n0.7\r\n");
}

// The settings are stored before the host's file is written: a write that fails (here
// a folder takes the file's place while the dialog is open) loses the drawing, not the
// values.
TEST(TreeGuide, SettingsAreStoredEvenWhenTheWriteFails) {
  TTempDir dir;
  RunIn(dir, [&dir](TForm1& f) {
    fs::remove(dir.Exchange());
    fs::create_directory(dir.Exchange());
    Enter(f, {"6", "20", "100", "0.8"});
  });
  EXPECT_EQ(hl::LastRun().Messages.size(), 1u);
  EXPECT_TRUE(fs::is_directory(dir.Exchange()));
  EXPECT_EQ(ReadBytes(dir.Settings()), "6\r\n0\r\n20\r\n100\r\n0.8\r\n");
}

}  // namespace
