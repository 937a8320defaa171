// Whole runs of the tree tool: a host's exchange file in, the dialog driven, the
// exact bytes of the exchange file and the settings file out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "ChildProcess.h"
#include "MyFunc/MyFunc.h"
#include "TreeHarness.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_ASAN 1
#endif
#endif

namespace {

using namespace TreeTest;

constexpr std::string_view kAttrs = "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n";

struct TSegment {
  double X1, Y1, X2, Y2;
};

// The segment lines after the five attribute commands.
std::vector<TSegment> Segments(const std::string& file) {
  std::vector<TSegment> out;
  const std::vector<std::string> lines = SplitCrLf(file);
  for (std::size_t i = 5; i < lines.size(); ++i) {
    double v[4] = {};
    std::size_t at = 0;
    for (double& x : v) {
      const std::size_t end = std::min(lines[i].find(' ', at), lines[i].size());
      x = MyFunc::TextToFloat(std::string_view(lines[i]).substr(at, end - at));
      at = end + 1;
    }
    out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

// Runs with the host fixture (p1 = (100, 50), p2 = (400, 50): trunk direction 0), or
// the given host's file, and the given inputs; returns the exchange file.
std::string TreeOf(const TInputs& in, const TTempDir& dir, std::string_view host = {}) {
  WriteBytes(dir.Exchange(), host.empty() ? Fixture("host.txt") : std::string(host));
  RunIn(dir, [&in](TForm1& f) { Enter(f, in); });
  EXPECT_TRUE(hl::LastRun().Closed);
  return ReadBytes(dir.Exchange());
}

// Each segment named by the segment whose tip it starts from (0: p1) and by its turn
// from that parent; its direction and length follow from the parent's.
struct TExpectedSegment {
  int Parent;
  int Turn;  // +1 plus branch, -1 minus branch, 0 the trunk
};

void ExpectTreeOrder(const std::vector<TSegment>& segs, const std::vector<TExpectedSegment>& want,
                     double trunk, double h, double r) {
  ASSERT_EQ(segs.size(), want.size());
  std::vector<double> dir(want.size() + 1, 0.0), len(want.size() + 1, trunk / r);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto parent = static_cast<std::size_t>(want[i].Parent);
    const TSegment& s = segs[i];
    const double startX = parent == 0 ? 100.0 : segs[parent - 1].X2;
    const double startY = parent == 0 ? 50.0 : segs[parent - 1].Y2;
    dir[i + 1] = dir[parent] + want[i].Turn * h;
    len[i + 1] = len[parent] * r;
    SCOPED_TRACE("segment " + std::to_string(i + 1));
    EXPECT_NEAR(s.X1, startX, 1e-9);
    EXPECT_NEAR(s.Y1, startY, 1e-9);
    EXPECT_NEAR(std::hypot(s.X2 - s.X1, s.Y2 - s.Y1), len[i + 1], 1e-9);
    EXPECT_NEAR(
        std::remainder(std::atan2(s.Y2 - s.Y1, s.X2 - s.X1) - dir[i + 1], 2 * std::numbers::pi),
        0.0, 1e-9);
  }
}

TEST(TreeOrder, WorkedExampleThreeLevels) {
  TTempDir dir;
  const std::string file = TreeOf({"3", "30", "100", "0.5"}, dir);
  EXPECT_EQ(file.substr(0, kAttrs.size()), kAttrs);
  ExpectTreeOrder(Segments(file), {{0, 0}, {1, 1}, {1, -1}, {2, 1}, {2, -1}, {3, 1}, {3, -1}},
                  100.0, std::numbers::pi / 6, 0.5);
}

TEST(TreeOrder, FourLevelsWriteEachNodesPairThenItsSubtrees) {
  TTempDir dir;
  const std::string file = TreeOf({"4", "20", "60", "0.8", true}, dir);
  ExpectTreeOrder(Segments(file),
                  {{0, 0},
                   {1, 1},
                   {1, -1},
                   {2, 1},
                   {2, -1},
                   {4, 1},
                   {4, -1},
                   {5, 1},
                   {5, -1},
                   {3, 1},
                   {3, -1},
                   {10, 1},
                   {10, -1},
                   {11, 1},
                   {11, -1}},
                  60.0, 20.0 / 180.0 * std::numbers::pi, 0.8);
}

// The exact bytes: attribute commands first (the host's first-seen values, not the
// later "lg0"/"ly0"/"lc1"), then the segments start to tip.
TEST(TreeRun, ExactBytesInEachLengthMode) {
  struct TCase {
    const char* Name;
    TInputs In;
    std::string_view Want;
    std::string_view Host = {};  // host.txt when empty
  } cases[] = {
      {"picked distance / 3",
       {"3", "45", "100", "0.5"},
       "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n"
       "100 50 200 50\r\n"
       "200 50 235.355339059327 85.3553390593274\r\n"
       "200 50 235.355339059327 14.6446609406726\r\n"
       "235.355339059327 85.3553390593274 235.355339059327 110.355339059327\r\n"
       "235.355339059327 85.3553390593274 260.355339059327 85.3553390593274\r\n"
       "235.355339059327 14.6446609406726 260.355339059327 14.6446609406726\r\n"
       "235.355339059327 14.6446609406726 235.355339059327 -10.3553390593274\r\n"},
      {"given length 10",
       {"2", "90", "10", "1", true},
       "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n"
       "100 50 110 50\r\n"
       "110 50 110 60\r\n"
       "110 50 110 40\r\n"},
      {"one level", {"1", "10", "1", "1"}, "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n100 50 400 50\r\n"},
      // 17 / 180 x pi and 17 x pi / 180 are neighbouring doubles, and here the last
      // digit shows which one turned the branches.
      {"half angle 17, divided before it is multiplied",
       {"2", "17", "100", "0.5"},
       "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n"
       "100 50 250 50\r\n"
       "250 50 321.722856697228 71.9278778542052\r\n"
       "250 50 321.722856697228 28.0721221457947\r\n"},
      // From 10 on the mapping of colours and line types would change them (to 103, 13).
      {"colour and line type 12 written as the host gave them",
       {"1", "45", "1", "1"},
       "lg1\r\nly4\r\nlc12\r\nlt12\r\nlw3\r\n0 0 10 0\r\n",
       "lg1\r\nly4\r\nlc12\r\nlt12\r\nlw3\r\nhp1 0 0\r\nhp2 10 0\r\nlc1\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    EXPECT_EQ(TreeOf(c.In, dir, c.Host), c.Want);
  }
}

// 2^15 - 1 segments; the hash pins every digit, on every build of the program.
TEST(TreeRun, FifteenLevelsGolden) {
  TTempDir dir;
  const std::string file = TreeOf({"15", "25", "100", "0.8"}, dir);
  EXPECT_EQ(SplitCrLf(file).size(), 5u + 32767u);
  EXPECT_EQ(file.substr(0, kAttrs.size()), kAttrs);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(file)));
  EXPECT_STREQ(hash, "3868059e4af47fe3");
}

// Every way out but a successful OK leaves "hq" and does not touch the settings.
TEST(TreeRun, ClosingWithoutOkWritesHq) {
  struct TCase {
    const char* Name;
    std::function<void(TForm1&)> Act;
  } cases[] = {
      {"Cancel clicked", [](TForm1& f) { hl::Click(f.Button2); }},
      {"Esc", [](TForm1&) { hl::PressEscape(); }},
      {"Alt+N", [](TForm1&) { hl::PressAlt('N'); }},
      {"caption close button", [](TForm1&) { hl::CloseByCaption(); }},
      {"Enter on the focused Cancel",
       [](TForm1&) {
         hl::PressTab();
         hl::PressTab();
         hl::PressTab();
         hl::PressEnter();
       }},
      {"invalid OK, then Cancel",
       [](TForm1& f) {
         hl::TypeInto(f.Edit1, "16");
         hl::PressEnter();
         hl::PressEscape();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    WriteBytes(dir.Settings(), "7\r\n1\r\n12.5\r\n80\r\n0.9\r\n");
    RunIn(dir, c.Act);
    EXPECT_TRUE(hl::LastRun().Closed);
    EXPECT_EQ(hl::LastRun().CloseCount, 1);
    EXPECT_EQ(ReadBytes(dir.Exchange()), "hq\r\n");
    EXPECT_EQ(ReadBytes(dir.Settings()), "7\r\n1\r\n12.5\r\n80\r\n0.9\r\n");
  }
}

TEST(TreeRun, InvalidThenCorrectedGeneratesOnce) {
  TTempDir dir;
  WriteBytes(dir.Exchange(), Fixture("host.txt"));
  RunIn(dir, [](TForm1& f) {
    hl::TypeInto(f.Edit1, "3");
    hl::TypeInto(f.Edit4, "0");
    hl::PressEnter();
    EXPECT_TRUE(f.Edit4.Focused());
    EXPECT_FALSE(hl::IsClosed(f));
    hl::Type("0.5");
    hl::PressEnter();
  });
  const std::string file = ReadBytes(dir.Exchange());
  EXPECT_EQ(SplitCrLf(file).size(), 5u + 7u);
  EXPECT_EQ(file.find("lg"), file.rfind("lg"));
  EXPECT_EQ(ReadBytes(dir.Settings()), "3\r\n0\r\n45\r\n100\r\n0.5\r\n");
}

TEST(TreeRun, MissingExchangeFile) {
  {
    SCOPED_TRACE("OK with a given length: the trunk runs from (0, 0) along +x");
    TTempDir dir;
    RunIn(dir, [](TForm1& f) { Enter(f, {"2", "90", "5", "1", true}); });
    EXPECT_EQ(ReadBytes(dir.Exchange()),
              "lg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n0 0 5 0\r\n5 0 5 5\r\n5 0 5 -5\r\n");
  }
  {
    SCOPED_TRACE("OK with the picked distance: nothing but the attributes");
    TTempDir dir;
    RunIn(dir, [](TForm1&) { hl::PressEnter(); });
    EXPECT_EQ(ReadBytes(dir.Exchange()), "lg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n");
    EXPECT_EQ(ReadBytes(dir.Settings()), "4\r\n0\r\n45\r\n100\r\n1\r\n");
  }
  {
    SCOPED_TRACE("Cancel");
    TTempDir dir;
    RunIn(dir, [](TForm1&) { hl::PressEscape(); });
    EXPECT_EQ(ReadBytes(dir.Exchange()), "hq\r\n");
    EXPECT_FALSE(fs::exists(dir.Settings()));
  }
}

// Both files belong to the executable's directory, never to the current one; the
// directory's name may hold characters whose second Shift-JIS byte is 0x5C.
TEST(TreeRun, FilesLiveBesideTheExecutable) {
  for (const char* leaf : {"plain", "表 ソ dir", "a.b"}) {
    SCOPED_TRACE(leaf);
    TTempDir dir(leaf);
    TTempDir elsewhere;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    WriteBytes(dir.Settings(), "2\r\n1\r\n90\r\n10\r\n1\r\n");
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.Path());
    RunIn(dir, [](TForm1&) { hl::PressEnter(); });
    fs::current_path(before);
    EXPECT_EQ(ReadBytes(dir.Exchange()),
              "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n100 50 110 50\r\n110 50 110 60\r\n110 50 110 "
              "40\r\n");
    EXPECT_EQ(ReadBytes(dir.Settings()), "2\r\n1\r\n90\r\n10\r\n1\r\n");
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  }
}

#ifndef _WIN32

// The address space the process holds now (unused where ASan skips the test below).
[[maybe_unused]] rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A file that cannot be read whole (here memory runs out part-way) must not give a
// tree from the points read so far: the person is told, and the host gets "hq".
TEST(TreeRun, FileReadOnlyInPartDrawsNothing) {
#ifdef VT_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at start, so an "
                  "address-space limit cannot be set under it";
#else
  TTempDir dir;
  std::string host = "hp1 0 0\r\nhp2 0 100\r\n";
  for (int i = 0; i < 1000000; ++i) host += "1 2 3 4\r\n";  // about 70 MB of elements
  host += "lg2\r\nhp1 500 500\r\nhp2 500 600\r\n";
  struct TCase {
    const char* Name;
    rlim_t Room;  // address space the load may take; 0 for no limit
    const char* Ending;
    const char* Trunk;  // the first segment, or nullptr for "hq"
  } cases[] = {
      {"the whole file: the last picked points", 0, "exit 1", "500 500 500 525"},
      {"memory runs out part-way", rlim_t{32} << 20, "exit 2", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(dir.Exchange(), host);
    const int status = ChildProcess::Run([&dir, &c] {
      if (c.Room != 0) {
        const rlimit cap{AddressSpaceInUse() + c.Room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) return 9;
      }
      RunIn(dir, [](TForm1&) { hl::PressEnter(); });
      // 1: the dialog was shown and nothing reported; 2: not shown, one message.
      return (hl::LastRun().Shown ? 1 : 0) + 2 * static_cast<int>(hl::LastRun().Messages.size());
    });
    EXPECT_EQ(ChildProcess::Ending(status), c.Ending);
    const std::string file = ReadBytes(dir.Exchange());
    if (c.Trunk == nullptr) {
      EXPECT_EQ(file, "hq\r\n");
    } else {
      const std::vector<std::string> lines = SplitCrLf(file);
      ASSERT_GT(lines.size(), 5u);
      EXPECT_EQ(lines[5], c.Trunk);
    }
  }
#endif
}

// The exchange file cannot be written when the dialog closes: the person is told the
// cause, what to do, and what the host will find; settings that cannot be stored are
// not spoken of. Root ignores permission bits, so those rows run as nobody.
TEST(TreeRun, WriteFailuresAreTold) {
  enum TAfter { NoFile, HostsOwn, Tree, FolderLeft };
  struct TCase {
    const char* Name;
    rlim_t Cap;  // the largest file the run may write; RLIM_INFINITY for no limit
    bool FolderInPlace, FolderReadOnly, FileReadOnly;
    bool Ok;  // else Esc: nothing drawn
    Unit1::TRunEnd End;
    std::vector<const char*> Said;  // in the one message; none for no message
    TAfter After;
  } cases[] = {
      {"the drive is full",
       0,
       false,
       false,
       false,
       true,
       Unit1::TRunEnd::NoSpace,
       {"空き容量が足りない", "空きを作って", "JWC_TEMP.TXT は残っていないので"},
       NoFile},
      {"the folder and the file read-only",
       RLIM_INFINITY,
       false,
       true,
       true,
       true,
       Unit1::TRunEnd::NotWritable,
       {"読み取り専用", "書き込めるフォルダーに tree.exe を置いて",
        "元の内容のままで、作図した線はホストに渡りません。"},
       HostsOwn},
      {"the same after Esc: no drawn lines spoken of",
       RLIM_INFINITY,
       false,
       true,
       true,
       false,
       Unit1::TRunEnd::NotWritable,
       {"読み取り専用", "JWC_TEMP.TXT はホストが書いた元の内容のままです。"},
       HostsOwn},
      {"the folder read-only, the file writable: written in place",
       RLIM_INFINITY,
       false,
       true,
       false,
       true,
       Unit1::TRunEnd::Done,
       {},
       Tree},
      {"a folder in place of the file: nothing read, nothing written",
       RLIM_INFINITY,
       true,
       false,
       false,
       true,
       Unit1::TRunEnd::NotAFile,
       {"ファイルではないもの（フォルダー", "手を付けていません",
        "ホストが読み込めるファイルはありません"},
       FolderLeft},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir, out;
    // Nobody must reach both folders, and write the report.
    for (const fs::path& p : {dir.Path().parent_path(), out.Path().parent_path()})
      fs::permissions(p, fs::perms(0755));
    fs::permissions(out.Path(), fs::perms::all);
    const fs::path report = out.Path() / "report";
    if (c.FolderInPlace) {
      fs::create_directory(dir.Exchange());
    } else {
      WriteBytes(dir.Exchange(), Fixture("host.txt"));
      fs::permissions(dir.Exchange(), fs::perms(c.FileReadOnly ? 0444 : 0666));
    }
    if (c.FolderReadOnly) fs::permissions(dir.Path(), fs::perms(0555));
    const bool asNobody = c.FolderReadOnly && geteuid() == 0;
    const int status = ChildProcess::Run([&] {
      if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
      rlimit saved{};
      getrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit cap = saved;
      cap.rlim_cur = c.Cap;
      if (setrlimit(RLIMIT_FSIZE, &cap) != 0) return 8;
      RunIn(dir, [&c](TForm1&) { c.Ok ? hl::PressEnter() : hl::PressEscape(); });
      setrlimit(RLIMIT_FSIZE, &saved);
      std::string said = std::to_string(static_cast<int>(Unit1::RunEnd));
      for (const std::string& m : hl::LastRun().Messages) said += '\x1e' + m;
      for (const std::string& q : hl::LastRun().Questions) said += "\x1eQ" + q;
      // The write's boxes come after the dialog has gone: none stands behind it.
      if (hl::LastRun().OverDialog != 0) said = "over the dialog";
      WriteBytes(report, said);
      return 0;
    });
    fs::permissions(dir.Path(), fs::perms(0755));
    EXPECT_EQ(ChildProcess::Ending(status), "exit 0");
    const std::string said = ReadBytes(report);
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
      const std::size_t end = said.find('\x1e', at);
      parts.push_back(said.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_EQ(parts[0], std::to_string(static_cast<int>(c.End)));
    ASSERT_EQ(parts.size(), c.Said.empty() ? 1u : 2u) << said;
    for (const char* words : c.Said) EXPECT_NE(parts[1].find(words), std::string::npos) << words;
    if (parts.size() > 1) {
      EXPECT_NE(parts[1].find("JWC_TEMP.TXT"), std::string::npos);
      if (!c.Ok) {
        EXPECT_EQ(parts[1].find("作図した線"), std::string::npos) << parts[1];
      }
    }
    std::error_code ec;
    switch (c.After) {
      case NoFile:
        EXPECT_FALSE(fs::is_regular_file(dir.Exchange(), ec));
        break;
      case HostsOwn:
        EXPECT_EQ(ReadBytes(dir.Exchange()), Fixture("host.txt"));
        break;
      case Tree:
        EXPECT_EQ(ReadBytes(dir.Exchange()).substr(0, kAttrs.size()), kAttrs);
        break;
      case FolderLeft:
        EXPECT_TRUE(fs::is_directory(dir.Exchange()));
        EXPECT_TRUE(fs::is_empty(dir.Exchange()));
        break;
    }
    for (const std::string& name : Names(dir.Path())) {
      EXPECT_EQ(name.find(".~"), std::string::npos) << name << ": a temporary file was left";
    }
  }
}

#endif  // !_WIN32

#ifdef _WIN32

// Another program holds the host's file and shares it with no one, when the run starts
// or when it writes: the person is asked whether to try again. Retry, once that
// program has let go, goes on as if nothing had happened; Cancel ends, and the host
// keeps its own file, as the question said it would.
TEST(TreeRun, FileInUseIsAskedAbout) {
  enum TWhen { AtStart, AtWrite };
  struct TCase {
    const char* Name;
    TWhen When;
    bool Retry;
    const char* Asked;  // words of the question
    bool Drawn;         // else the host's own file is left
  } cases[] = {
      {"held at the start, Cancel", AtStart, false, "読み込めません", false},
      {"held at the start, let go, Retry", AtStart, true, "読み込めません", true},
      {"held at the write, Cancel", AtWrite, false, "書き込めません", false},
      {"held at the write, let go, Retry", AtWrite, true, "書き込めません", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    HANDLE held = INVALID_HANDLE_VALUE;
    auto hold = [&] {
      held = CreateFileW(dir.Exchange().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    };
    auto letGo = [&] {
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      held = INVALID_HANDLE_VALUE;
    };
    if (c.When == AtStart) hold();
    hl::SetAsker([&](std::string_view) {
      if (c.Retry) letGo();
      return c.Retry;
    });
    RunIn(dir, [&](TForm1&) {
      if (c.When == AtWrite) hold();
      hl::PressEnter();
    });
    letGo();
    ASSERT_EQ(hl::LastRun().Questions.size(), 1u);
    const std::string& asked = hl::LastRun().Questions[0];
    EXPECT_NE(asked.find(c.Asked), std::string::npos) << asked;
    EXPECT_NE(asked.find("別のプログラムが使用中"), std::string::npos) << asked;
    EXPECT_NE(asked.find("［再試行］"), std::string::npos) << asked;
    EXPECT_NE(asked.find("元の内容のまま"), std::string::npos) << asked;
    EXPECT_TRUE(hl::LastRun().Messages.empty());
    EXPECT_EQ(hl::LastRun().Shown, c.When == AtWrite || c.Retry);
    EXPECT_EQ(Unit1::RunEnd, c.Retry ? Unit1::TRunEnd::Done : Unit1::TRunEnd::InUse);
    if (c.Drawn) {
      EXPECT_EQ(ReadBytes(dir.Exchange()).substr(0, kAttrs.size()), kAttrs);
    } else {
      EXPECT_EQ(ReadBytes(dir.Exchange()), Fixture("host.txt"));
    }
    for (const std::string& name : Names(dir.Path())) {
      EXPECT_EQ(name.find(".~"), std::string::npos) << name << ": a temporary file was left";
    }
  }
}

#endif  // _WIN32

// A person who walks away: Run still returns, and since the form never closed the
// host's file is left as it was.
TEST(TreeRun, DriverLeavingTheFormOpenEndsTheRun) {
  TTempDir dir;
  WriteBytes(dir.Exchange(), Fixture("host.txt"));
  RunIn(dir, [](TForm1& f) { hl::TypeInto(f.Edit1, "9"); });
  EXPECT_TRUE(hl::LastRun().Shown);
  EXPECT_FALSE(hl::LastRun().Closed);
  EXPECT_EQ(ReadBytes(dir.Exchange()), Fixture("host.txt"));
  EXPECT_EQ(hl::LastRun().Title, "Vexmor－ツリー線");
}

}  // namespace
