// The tree tool when memory runs out anywhere in a run: every allocation of a whole
// run (the read, the settings, filling the dialog, the tree, the write) is made to
// fail in turn. No exception may leave the program's main routine, and whatever the
// person is told about the host's file must be what the host then finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "MallocDelete.h"
#include "TreeHarness.h"

namespace {
std::size_t gAllocs = 0;  // allocations counted while armed
std::size_t gFailAt = 0;  // the one that fails, counted from 1; 0 for none
bool gArmed = false;
}  // namespace

void* operator new(std::size_t n) {
  if (gArmed && ++gAllocs == gFailAt) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

namespace {

using namespace TreeTest;

struct TOutcome {
  bool Exists = false;
  std::string File;  // the exchange file afterwards
  bool Settings = false;
  Unit1::TRunEnd End = Unit1::TRunEnd::Done;
  std::vector<std::string> Messages;
  std::size_t Allocs = 0;  // the run's allocations
};

// One run at the stored defaults, OK pressed, its `failAt`-th allocation failing.
TOutcome RunFailing(std::size_t failAt) {
  TTempDir dir;
  WriteBytes(dir.Exchange(), Fixture("host.txt"));
  hl::TScreen screen;
  screen.ExeName = dir.Exe();
  hl::SetScreen(screen);
  hl::SetDriver([](Toolkit::TForm&) { hl::PressEnter(); });
  gAllocs = 0;
  gFailAt = failAt;
  gArmed = true;
  const int code = RunTreeApp();
  gArmed = false;
  EXPECT_EQ(code, 0);
  TOutcome out;
  out.Allocs = gAllocs;
  out.End = Unit1::RunEnd;
  out.Messages = hl::LastRun().Messages;
  // A dialog once shown always closes: every failure went through a handler's end,
  // none around it.
  if (hl::LastRun().Shown) {
    EXPECT_TRUE(hl::LastRun().Closed);
  }
  std::error_code ec;
  out.Exists = fs::is_regular_file(dir.Exchange(), ec);
  if (out.Exists) out.File = ReadBytes(dir.Exchange());
  out.Settings = fs::exists(dir.Settings(), ec);
  for (const std::string& name : Names(dir.Path())) {
    EXPECT_EQ(name.find(".~"), std::string::npos) << name << ": a temporary file was left";
  }
  hl::SetDriver({});
  return out;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

TEST(TreeFault, EveryFailedAllocationIsToldAndTheHostFindsWhatWasSaid) {
  const TOutcome whole = RunFailing(0);
  ASSERT_TRUE(whole.Messages.empty());
  ASSERT_EQ(whole.End, Unit1::TRunEnd::Done);
  const std::string tree = whole.File;
  ASSERT_EQ(SplitCrLf(tree).size(), 5u + 15u);
  ASSERT_GT(whole.Allocs, 20u);

  std::size_t ends[16] = {};
  for (std::size_t k = 1; k <= whole.Allocs; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(whole.Allocs));
    const TOutcome out = RunFailing(k);
    ++ends[static_cast<std::size_t>(out.End)];
    if (out.Messages.empty()) {
      // Only the settings file's failures stay silent: the tree is drawn all the same.
      EXPECT_EQ(out.End, Unit1::TRunEnd::Done);
      EXPECT_EQ(out.File, tree);
      continue;
    }
    EXPECT_NE(out.End, Unit1::TRunEnd::Done);
    EXPECT_NE(Unit1::ExitCodeOf(out.End), 0);
    ASSERT_EQ(out.Messages.size(), 1u) << out.Messages[0] << "\n----\n" << out.Messages.back();
    const std::string& said = out.Messages[0];
    using Unit1::THostGets;
    if (EndsWith(said, Unit1::HostText(THostGets::Hq))) {
      EXPECT_EQ(out.File, "hq\r\n") << said;
    } else if (EndsWith(said, Unit1::HostText(THostGets::Own)) ||
               EndsWith(said, Unit1::HostText(THostGets::OwnDrawn))) {
      EXPECT_EQ(out.File, Fixture("host.txt")) << said;
    } else if (EndsWith(said, Unit1::HostText(THostGets::Nothing))) {
      EXPECT_FALSE(out.Exists) << said;
    } else {
      ADD_FAILURE() << "not what the host finds after this: " << said;
    }
    // Lines are spoken of only once the tree was drawn, so the settings were stored.
    if (EndsWith(said, Unit1::HostText(THostGets::OwnDrawn))) {
      EXPECT_TRUE(out.Settings);
    }
  }
  // The sweep reached the read, the handlers (the settings, the controls, the tree) and
  // the write.
  EXPECT_GT(ends[static_cast<std::size_t>(Unit1::TRunEnd::HalfRead)], 0u);
  EXPECT_GT(ends[static_cast<std::size_t>(Unit1::TRunEnd::Fault)], 0u);
  EXPECT_GT(ends[static_cast<std::size_t>(Unit1::TRunEnd::WriteFailed)], 0u);
}

}  // namespace
