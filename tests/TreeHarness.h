// Shared by the tree tool's tests: a temporary directory standing for the
// executable's, file bytes in and out, and one headless run of the program.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1/Unit1.h"
#include "app/RunTree.h"
#include "toolkit/headless/Headless.h"

namespace TreeTest {

namespace fs = std::filesystem;
namespace hl = Toolkit::Headless;

// A path from UTF-8 text, whatever the system's narrow code page.
inline fs::path U8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Fixture(std::string_view name) {
  return ReadBytes(fs::path(VT_FIXTURE_DIR) / "runs" / U8(name));
}

// A fresh directory under the system's temporary one, removed with its contents.
class TTempDir {
 public:
  explicit TTempDir(std::string_view leaf = "dir") {
    static std::atomic<int> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vt-tree-";
    if (info != nullptr) {
      name += info->test_suite_name();
      name += '-';
      name += info->name();
    }
    name += '-';
    name += std::to_string(serial++);
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / name;
    fs::remove_all(root_);
    path_ = root_ / U8(leaf);
    fs::create_directories(path_);
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path Exe() const { return path_ / "tree.exe"; }
  fs::path Exchange() const { return path_ / "JWC_TEMP.TXT"; }
  fs::path Settings() const { return path_ / "tree.dat"; }

 private:
  fs::path root_;
  fs::path path_;
};

// One run of the program as if installed in `dir`, the person acting through `act`.
inline void RunIn(const TTempDir& dir, const std::function<void(TForm1&)>& act,
                  hl::TScreen screen = {}) {
  screen.ExeName = dir.Exe();
  hl::SetScreen(screen);
  hl::SetDriver([&act](Toolkit::TForm& form) { act(static_cast<TForm1&>(form)); });
  EXPECT_EQ(RunTreeApp(), 0);
  hl::SetDriver({});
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
