// The output buffer under a failed allocation: a call of OutLine or AddOutLine that
// throws std::bad_alloc adds no line and leaves no trace in the lines added after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"
#include "ReplacedNew.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using namespace JwwGaibu;

namespace {

// One call of the run: a segment through OutLine, or a text through AddOutLine; Line
// is what it adds.
struct TStep {
  bool Segment;
  double X1, Y1, X2, Y2;
  std::string Line;
};

std::string SegmentText(double x1, double y1, double x2, double y2) {
  return MyFunc::FloatText(x1) + ' ' + MyFunc::FloatText(y1) + ' ' + MyFunc::FloatText(x2) + ' ' +
         MyFunc::FloatText(y2);
}

// Segments that start where the one before started or ended, or where one two calls
// back ended, with texts between them that lie over the bytes a failed segment had
// begun: short commands, long lines, empty ones, some ending in a double quote. Over
// 5,000 lines, so the lengths' list and the byte blocks each grow several times.
std::vector<TStep> Steps() {
  std::vector<TStep> steps;
  std::mt19937 random(26);
  auto segment = [&steps](double x1, double y1, double x2, double y2) {
    steps.push_back({true, x1, y1, x2, y2, SegmentText(x1, y1, x2, y2)});
  };
  auto text = [&steps](std::string line) { steps.push_back({false, 0, 0, 0, 0, std::move(line)}); };
  double x = 7777, y = 8888;
  for (int k = 0; steps.size() < 5200; ++k) {
    const double tipX = x + 1.0 / (k + 3), tipY = y - 0.5 * k;
    segment(x, y, tipX, tipY);
    switch (random() % 5) {
      case 0:
        text("1 2 3");
        break;
      case 1:
        text(std::string(random() % 250, static_cast<char>('a' + k % 26)));
        break;
      case 2:
        text(k % 3 == 0 ? "ch 0 0 1 1 0 \"" : "");
        break;
      default:
        break;
    }
    segment(tipX, tipY, tipX + 3, tipY + 3);  // from the end two calls back, or the last
    segment(tipX, tipY, tipX - 3, tipY + 3);  // from the last start
    x = tipX + 3;
    y = tipY + 3;
  }
  return steps;
}

// The file the host gets for these lines.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string file;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    file += lines[i];
    if (!lines[i].empty() && lines[i].back() == '"') {
      if (i + 1 == lines.size()) break;
      file += lines[++i];
    }
    file += "\r\n";
  }
  return file;
}

// The run with allocation `failAt` of its own made to fail (0: none): which steps threw.
std::vector<char> Emit(const std::vector<TStep>& steps, std::size_t failAt) {
  std::vector<char> threw(steps.size(), 0);
  ResetJwwData();
  gHeapCalls = 0;
  gFailCall = failAt;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStep& s = steps[i];
    try {
      if (s.Segment) {
        OutLine(s.X1, s.Y1, s.X2, s.Y2);
      } else {
        AddOutLine(s.Line);
      }
    } catch (const std::bad_alloc&) {
      threw[i] = 1;
    }
  }
  gFailCall = 0;
  return threw;
}

TEST(JwwOutBuffer, FailedAllocationAtEveryStepLeavesTheOtherLinesWhole) {
  const std::vector<TStep> steps = Steps();
  Emit(steps, 0);  // what the process makes once, on its first use, is then made
  Emit(steps, 0);
  const std::size_t allocations = gHeapCalls;
  ASSERT_GE(allocations, 8u) << "the run must grow the buffer's storage several times";
  TestFiles::TTempDir temp;
  const fs::path path = temp.Path() / "JWC_TEMP.TXT";
  for (std::size_t failAt = 1; failAt <= allocations; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(allocations));
    const std::vector<char> threw = Emit(steps, failAt);
    std::vector<std::string> expected;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (threw[i] != 0) {
        ++failed;
      } else {
        expected.push_back(steps[i].Line);
      }
    }
    EXPECT_EQ(failed, 1u) << "each allocation of the run is one of its calls'";
    ASSERT_EQ(OutLines.Count(), static_cast<std::int32_t>(expected.size()));
    for (std::int32_t i = 0; i < OutLines.Count(); ++i) {
      ASSERT_EQ(OutLines[i].Text, expected[static_cast<std::size_t>(i)]) << "line " << i;
    }
    ASSERT_TRUE(SaveJwwFile(path));
    EXPECT_TRUE(TestFiles::ReadBytes(path) == FileOf(expected));
  }
  FreeJwwData();
}

}  // namespace
