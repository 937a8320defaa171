// Shared by the tree tool's tests: one headless run of the program in a temporary
// directory standing for the executable's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"
#include "Unit1/Unit1.h"
#include "app/RunTree.h"
#include "toolkit/headless/Headless.h"

namespace TreeTest {

namespace fs = std::filesystem;
namespace hl = Toolkit::Headless;

using TestFiles::Fixture;
using TestFiles::Names;
using TestFiles::ReadBytes;
using TestFiles::TTempDir;
using TestFiles::U8;
using TestFiles::WriteBytes;

// One run of the program as if installed in `dir`, the person acting through `act`.
inline void RunIn(const TTempDir& dir, const std::function<void(TForm1&)>& act,
                  hl::TScreen screen = {}) {
  screen.ExeName = dir.Exe();
  hl::SetScreen(screen);
  hl::SetDriver([&act](Toolkit::TForm& form) { act(static_cast<TForm1&>(form)); });
  EXPECT_EQ(RunTreeApp(), 0);
  hl::SetDriver({});
  hl::SetAsker({});
}

inline std::vector<std::string> SplitCrLf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Types the four values, picks the length choice, and presses Enter.
struct TInputs {
  std::string Levels, Angle, Length, Ratio;
  bool GivenLength = false;
};

inline void Enter(TForm1& f, const TInputs& in) {
  hl::TypeInto(f.Edit1, in.Levels);
  hl::TypeInto(f.Edit2, in.Angle);
  hl::Click(in.GivenLength ? f.RadioButton2 : f.RadioButton1);
  hl::TypeInto(f.Edit3, in.Length);
  hl::TypeInto(f.Edit4, in.Ratio);
  hl::PressEnter();
}

}  // namespace TreeTest
