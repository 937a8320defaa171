// The dialog: what OK refuses and where the focus then goes, where the form lands,
// and what the keyboard does.
#include <gtest/gtest.h>

#include "TreeHarness.h"

namespace {

using namespace TreeTest;

// Runs the whole program headless, once per case, and checks how its dialog answers typing, keys
// and the cursor's place. Each test hands RunIn a lambda that acts on the form while the program
// is running, and each lambda ends with the dialog closed, by Escape or by an accepted OK. What
// the lambda recorded, and the settings and exchange files left in the temporary directory, are
// then compared with the expected values. Validation and placement take their cases from tables,
// and focus is compared by control name, with an empty name when no control is active.
std::string FocusName(const TForm1& f) {
  const Toolkit::TControl* c = f.ActiveControl();
  return c != nullptr ? c->Name() : "";
}

// OK with these texts: either the focus moves to the named edit and nothing happens,
// or (Focus empty) the tree is generated and the dialog closes.
struct TValidationCase {
  const char* Name;
  TInputs In;
  // Empty also selects the set of checks made after the run: generated and closed, or refused with
  // the files untouched by a result.
  const char* Focus;
};

// Both ends of each range are pinned: levels 1 to 15 as an integer, with $F read as 15, and an
// angle strictly between 0 and 360, so 359.999 passes and 360 does not. The length is checked even
// when the picked distance is chosen. With several bad values, the first in the order levels,
// angle, length, ratio takes the focus.
const TValidationCase kValidation[] = {
    {"all valid", {"15", "359.999", "1", "2"}, ""},
    {"levels 16", {"16", "45", "100", "1"}, "Edit1"},
    {"levels 0", {"0", "45", "100", "1"}, "Edit1"},
    {"levels -1", {"-1", "45", "100", "1"}, "Edit1"},
    {"levels 4.0 is no integer", {"4.0", "45", "100", "1"}, "Edit1"},
    {"levels empty", {"", "45", "100", "1"}, "Edit1"},
    {"levels in hex", {"$F", "45", "100", "1"}, ""},
    {"angle 360", {"4", "360", "100", "1"}, "Edit2"},
    {"angle 0", {"4", "0", "100", "1"}, "Edit2"},
    {"angle negative", {"4", "-10", "100", "1"}, "Edit2"},
    {"angle with a comma", {"4", "4,5", "100", "1"}, "Edit2"},
    {"angle 180", {"4", "180", "100", "1"}, ""},
    {"length 0, picked distance chosen", {"4", "45", "0", "1"}, "Edit3"},
    {"length empty, picked distance chosen", {"4", "45", "", "1"}, "Edit3"},
    {"length 0, given length chosen", {"4", "45", "0", "1", true}, "Edit3"},
    {"ratio 0", {"4", "45", "100", "0"}, "Edit4"},
    {"ratio letters", {"4", "45", "100", "abc"}, "Edit4"},
    {"everything wrong: levels first", {"99", "0", "0", "0"}, "Edit1"},
    {"angle, length and ratio wrong: angle first", {"4", "400", "-1", "0"}, "Edit2"},
    {"length and ratio wrong: length first", {"4", "45", "x", "0"}, "Edit3"},
};

TEST(TreeDialog, ValidationMovesTheFocusOrGenerates) {
  for (const TValidationCase& c : kValidation) {
    SCOPED_TRACE(c.Name);
    // A new directory for each case: a settings file left by an accepted case would make the later
    // check that a refusal writes none fail.
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    // Matches no control's name, so a dialog that closed when it should have refused also fails
    // the focus comparison.
    std::string focus = "?";
    bool closed = true;
    std::string selected;
    RunIn(dir, [&](TForm1& f) {
      Enter(f, c.In);
      closed = hl::IsClosed(f);
      if (!closed) {
        focus = FocusName(f);
        selected = hl::SelectedText(static_cast<Toolkit::TEdit&>(*f.ActiveControl()));
        // A refused OK leaves the dialog open, so Escape has to end the run before the files can
        // be checked.
        hl::PressEscape();
      }
    });
    if (*c.Focus == '\0') {
      EXPECT_TRUE(closed);
      EXPECT_TRUE(fs::exists(dir.Settings()));
      // "hq\r\n" is what the exchange file holds after a run that generated nothing, so any other
      // content marks a result.
      EXPECT_NE(ReadBytes(dir.Exchange()), "hq\r\n");
    } else {
      EXPECT_FALSE(closed);
      EXPECT_EQ(focus, c.Focus);
      // The refused edit's whole text is selected, ready to be typed over.
      const std::string typed = focus == "Edit1"   ? c.In.Levels
                                : focus == "Edit2" ? c.In.Angle
                                : focus == "Edit3" ? c.In.Length
                                                   : c.In.Ratio;
      // Edit4 is the fallback in the choice above; a focus on some other control has already
      // failed the name check.
      EXPECT_EQ(selected, typed);
      EXPECT_FALSE(fs::exists(dir.Settings()));
      EXPECT_EQ(ReadBytes(dir.Exchange()), "hq\r\n");
    }
  }
}

// The outer size is 291 + 6 by 211 + 25 here, so W / 2 is 148 (297 / 2 truncated).
struct TPlacementCase {
  const char* Name;
  std::vector<Toolkit::TRect> Monitors;
  Toolkit::TPoint Cursor;
  // Expected position of the form's outer top-left corner, in the same coordinates as the
  // monitors, so it can be negative.
  int Left, Top;
};

const std::vector<Toolkit::TRect> kOne{{0, 0, 1920, 1080}};
// Rectangles are left, top, width, height: the second monitor covers x from -1280 up to 0 and ends
// 56 rows above the primary's bottom.
const std::vector<Toolkit::TRect> kLeftSecond{{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
// A lower monitor that begins 150 pixels right of the upper one's left edge.
const std::vector<Toolkit::TRect> kStackedOffset{{0, 0, 1920, 1080}, {150, 1080, 1920, 1080}};

// Before any correction the form's left is the cursor's x - 148 and its top is y - 4: (960, 540)
// gives (812, 536). The monitor is the one with the larger overlap: with x = -5 the form spans
// -153 to 144, 153 columns on the left monitor against 144, so it ends at 0 and starts at -297.
// With x = 2 it is 146 against 151, and the primary wins. When the form is larger than its
// monitor, the right and bottom edges are the ones aligned, hence 200 - 297 and 150 - 236.
const TPlacementCase kPlacement[] = {
    {"centre", kOne, {960, 540}, 812, 536},
    {"right edge", kOne, {1919, 540}, 1920 - 297, 536},
    {"bottom edge", kOne, {960, 1079}, 812, 1080 - 236},
    {"top-left corner", kOne, {0, 0}, 0, 0},
    {"near the top", kOne, {3, 10}, 0, 6},
    {"off every monitor: the nearest", kOne, {3000, 2000}, 1920 - 297, 1080 - 236},
    {"second monitor, negative x", kLeftSecond, {-1270, 500}, -1280, 496},
    {"straddling, mostly on the left monitor", kLeftSecond, {-5, 600}, -297, 596},
    {"straddling, mostly on the primary", kLeftSecond, {2, 500}, 0, 496},
    {"below the shorter left monitor", kLeftSecond, {-5, 1070}, 0, 1080 - 236},
    // Mostly on the upper monitor at first; pulled right to its left edge, mostly on
    // the lower one, whose top then holds it.
    {"left edge moves it onto the lower monitor", kStackedOffset, {5, 1034}, 0, 1080},
    {"form larger than its monitor", {{0, 0, 200, 150}}, {100, 75}, 200 - 297, 150 - 236},
    {"larger, monitor off the origin", {{-500, -300, 100, 100}}, {-450, -250}, -697, -436},
};

// The position is read inside the lambda, before Escape, and compared after the run.
TEST(TreeDialog, PlacementAtTheCursorInsideItsMonitor) {
  for (const TPlacementCase& c : kPlacement) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    hl::TScreen screen;
    screen.Monitors = c.Monitors;
    screen.Cursor = c.Cursor;
    int left = 0, top = 0, width = 0, height = 0;
    RunIn(
        dir,
        [&](TForm1& f) {
          left = f.Left();
          top = f.Top();
          width = f.Width();
          height = f.Height();
          hl::PressEscape();
        },
        screen);
    // The size is checked as well, since every expected position in the table is worked out from
    // 297 by 236.
    EXPECT_EQ(width, 297);
    EXPECT_EQ(height, 236);
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(top, c.Top);
  }
}

// The directory starts without a settings file, so these are the values the dialog shows when
// there is none to read.
TEST(TreeDialog, ShowsTheStoredValuesWithTheFocusInEdit1) {
  TTempDir dir;
  RunIn(dir, [](TForm1& f) {
    EXPECT_TRUE(hl::Visible(f));
    EXPECT_EQ(FocusName(f), "Edit1");
    EXPECT_EQ(hl::SelectedText(f.Edit1), "4");
    EXPECT_EQ(f.Edit2.Text(), "45");
    EXPECT_EQ(f.Edit3.Text(), "100");
    EXPECT_EQ(f.Edit4.Text(), "1");
    EXPECT_TRUE(f.RadioButton1.Checked());
    EXPECT_FALSE(f.RadioButton2.Checked());
    hl::PressEscape();
    EXPECT_FALSE(hl::Visible(f));
  });
}

// Tab walks Edit1, Edit2, OK, Cancel, the group box (its selected radio button, then
// Edit3), Edit4, and round again; an edit reached by Tab has its text selected.
TEST(TreeDialog, TabOrder) {
  struct TCase {
    const char* Name;
    bool GivenLength;
    bool Backward;
    // The focus after each key press, starting from Edit1; the closing Edit1 shows that the
    // seventh press wraps round.
    std::vector<std::string> Walk;
  } cases[] = {
      {"forward",
       false,
       false,
       {"Edit2", "Button1", "Button2", "RadioButton1", "Edit3", "Edit4", "Edit1"}},
      {"forward, given length",
       true,
       false,
       {"Edit2", "Button1", "Button2", "RadioButton2", "Edit3", "Edit4", "Edit1"}},
      {"backward",
       false,
       true,
       {"Edit4", "Edit3", "RadioButton1", "Button2", "Button1", "Edit2", "Edit1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    // The second line of the settings is the length choice, 1 for the given length; it makes
    // RadioButton2 the selected button, and so the group box's tab stop.
    if (c.GivenLength) WriteBytes(dir.Settings(), "4\r\n1\r\n45\r\n100\r\n1\r\n");
    std::vector<std::string> walk;
    RunIn(dir, [&](TForm1& f) {
      for (std::size_t i = 0; i < c.Walk.size(); ++i) {
        c.Backward ? hl::PressShiftTab() : hl::PressTab();
        walk.push_back(FocusName(f));
        // The walk also passes buttons and radio buttons, so the kind is checked before the cast
        // to TEdit.
        if (f.ActiveControl()->Kind() == Toolkit::TControlKind::Edit) {
          auto& edit = static_cast<Toolkit::TEdit&>(*f.ActiveControl());
          EXPECT_EQ(hl::SelectedText(edit), edit.Text()) << walk.back();
        }
      }
      hl::PressEscape();
    });
    EXPECT_EQ(walk, c.Walk);
  }
}

TEST(TreeDialog, KeysThatPressAButtonOrChooseTheLength) {
  {
    SCOPED_TRACE("Alt+Y presses OK from any control");
    TTempDir dir;
    RunIn(dir, [](TForm1&) {
      // Moves the focus to Edit2 first, so the shortcut is tried away from the control the dialog
      // opens on.
      hl::PressTab();
      hl::PressAlt('y');
    });
    // The settings file is written only when OK is accepted, so its content proves the press; 0 on
    // the second line is the picked distance.
    EXPECT_EQ(ReadBytes(dir.Settings()), "4\r\n0\r\n45\r\n100\r\n1\r\n");
  }
  {
    SCOPED_TRACE("arrow and Space in the group box choose the given length");
    TTempDir dir;
    RunIn(dir, [](TForm1& f) {
      // Four tabs from Edit1 pass Edit2, Button1 and Button2 and land on the selected radio
      // button.
      for (int i = 0; i < 4; ++i) hl::PressTab();
      ASSERT_EQ(FocusName(f), "RadioButton1");
      hl::PressArrow(hl::TArrow::Down);
      EXPECT_EQ(FocusName(f), "RadioButton2");
      EXPECT_FALSE(f.RadioButton1.Checked());
      EXPECT_TRUE(f.RadioButton2.Checked());
      // Down on the last radio button wraps to the first, and the Up that follows wraps back,
      // leaving RadioButton2 checked.
      hl::PressArrow(hl::TArrow::Down);
      EXPECT_TRUE(f.RadioButton1.Checked());
      hl::PressArrow(hl::TArrow::Up);
      hl::PressTab();
      // Tab selected Edit3's whole text, so the 7 replaces 100 instead of being added to it.
      hl::Type("7");
      // Goes back to the checked RadioButton2, where Space keeps the choice and Enter presses OK
      // though the focus is on no button of that kind.
      hl::PressShiftTab();
      hl::PressSpace();
      hl::PressEnter();
    });
    EXPECT_EQ(ReadBytes(dir.Settings()), "4\r\n1\r\n45\r\n7\r\n1\r\n");
  }
}

}  // namespace
