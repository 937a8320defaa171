// The settings file: where it lives, how hand-edited files read, what OK stores, and
// that a failed store leaves the previous file as it was.
#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include "ChildProcess.h"
#include "JwwGaibu/internal/JwwFile.h"
#include "TreeHarness.h"

namespace {

using namespace TreeTest;

TEST(TreeSettings, PathBesideTheExecutable) {
  struct TCase {
    const char* Exe;
    const char* Want;
  } cases[] = {
      {"dir/tree.exe", "dir/tree.dat"},
      {"dir/tree", "dir/tree.dat"},
      {"dir/a.b.exe", "dir/a.b.dat"},
      {"d.x/tree", "d.x/tree.dat"},
      {"dir/tree.", "dir/tree.dat"},
      {"dir/.exe", "dir/.dat"},
      {"表 ソ dir/ツリー線.exe", "表 ソ dir/ツリー線.dat"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Unit1::SettingsPath(U8(c.Exe)), U8(c.Want)) << c.Exe;
  }
}

// What the dialog shows for a settings file's bytes (nullptr: no file).
TEST(TreeSettings, HandEditedFilesRead) {
  struct TCase {
    const char* Name;
    const char* Bytes;
    const char* Levels;
    const char* Angle;
    const char* Length;
    const char* Ratio;
    bool GivenLength;
  } cases[] = {
      {"no file", nullptr, "4", "45", "100", "1", false},
      {"empty", "", "0", "0", "0", "0", false},
      {"only 8 and 1", "8\r\n1\r\n", "8", "0", "0", "0", true},
      {"letters in the angle", "5\r\n0\r\nabc\r\n70\r\n0.5\r\n", "5", "0", "70", "0.5", false},
      {"length mode 2", "5\r\n2\r\n30\r\n70\r\n0.5\r\n", "5", "30", "70", "0.5", true},
      {"LF only, no last line end", "6\n1\n10\n20\n2", "6", "10", "20", "2", true},
      {"a lone CR is dropped", "1\r2\r\n0\r\n3\r\n4\r\n5\r\n", "12", "3", "4", "5", false},
      {"lines after the fifth ignored", "3\r\n0\r\n1\r\n2\r\n3\r\n9\r\n9\r\n", "3", "1", "2", "3",
       false},
      {"more than 15 digits shown rounded", "3\r\n0\r\n1.23456789012345678\r\n2\r\n3\r\n", "3",
       "1.23456789012346", "2", "3", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    if (c.Bytes != nullptr) WriteBytes(dir.Settings(), c.Bytes);
    RunIn(dir, [&c](TForm1& f) {
      EXPECT_EQ(f.Edit1.Text(), c.Levels);
      EXPECT_EQ(f.Edit2.Text(), c.Angle);
      EXPECT_EQ(f.Edit3.Text(), c.Length);
      EXPECT_EQ(f.Edit4.Text(), c.Ratio);
      EXPECT_EQ(f.RadioButton2.Checked(), c.GivenLength);
      EXPECT_NE(f.RadioButton1.Checked(), c.GivenLength);
      hl::PressEscape();
    });
    if (c.Bytes != nullptr) {
      EXPECT_EQ(ReadBytes(dir.Settings()), c.Bytes);
    }
  }
}

TEST(TreeSettings, OkStoresTheAcceptedValues) {
  struct TCase {
    const char* Name;
    const char* Before;
    TInputs In;
    const char* After;
  } cases[] = {
      {"the design's example",
       nullptr,
       {"5", "30", "100", "0.7"},
       "5\r\n0\r\n30\r\n100\r\n0.7\r\n"},
      {"mode 2 is stored as 1",
       "5\r\n2\r\n30\r\n70\r\n0.5\r\n",
       {},
       "5\r\n1\r\n30\r\n70\r\n0.5\r\n"},
      {"rounded to 15 digits",
       nullptr,
       {"2", "1.23456789012345678", "3", " 1e0", true},
       "2\r\n1\r\n1.23456789012346\r\n3\r\n1\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    if (c.Before != nullptr) WriteBytes(dir.Settings(), c.Before);
    RunIn(dir, [&c](TForm1& f) {
      if (c.In.Levels.empty()) {
        hl::PressEnter();
      } else {
        Enter(f, c.In);
      }
    });
    EXPECT_EQ(ReadBytes(dir.Settings()), c.After);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tree.dat"}));
  }
}

// An OK at the stored parameters leaves the file untouched; any other bytes there
// are replaced by the accepted values.
TEST(TreeSettings, FileThatHoldsTheValuesIsLeftAlone) {
  struct TCase {
    const char* Name;
    const char* Before;
    bool Kept;
  } cases[] = {
      {"the same bytes", "5\r\n0\r\n30\r\n100\r\n0.7\r\n", true},
      {"one more line", "5\r\n0\r\n30\r\n100\r\n0.7\r\n9\r\n", false},
      {"the last line end missing", "5\r\n0\r\n30\r\n100\r\n0.7\r", false},
      {"LF only", "5\n0\n30\n100\n0.7\n", false},
      {"the same values written otherwise", "5\r\n0\r\n30.0\r\n1E2\r\n.7\r\n", false},
      {"longer than any stored text", nullptr, false},
  };
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string before =
        c.Before != nullptr ? c.Before : "5\r\n0\r\n30\r\n100\r\n0.7\r\n" + std::string(300, ' ');
    WriteBytes(dir.Settings(), before);
    fs::last_write_time(dir.Settings(), old);
    const fs::file_time_type stamp = fs::last_write_time(dir.Settings());  // as the system keeps it
    RunIn(dir, [](TForm1& f) { Enter(f, {"5", "30", "100", "0.7"}); });
    EXPECT_EQ(ReadBytes(dir.Settings()), "5\r\n0\r\n30\r\n100\r\n0.7\r\n");
    EXPECT_EQ(fs::last_write_time(dir.Settings()) == stamp, c.Kept);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tree.dat"}));
  }
}

// The stored parameters survive a store that cannot be made, and the tree is still
// generated and handed back.
TEST(TreeSettings, FailedStoreKeepsThePreviousFile) {
  const std::string before = "2\r\n1\r\n90\r\n10\r\n1\r\n";
  const std::string tree =
      "lg2\r\nly3\r\nlc5\r\nlt2\r\nlw0\r\n100 50 101 50\r\n101 50 101 51\r\n101 50 101 49\r\n";
  {
    SCOPED_TRACE("a directory stands where the file would go");
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    fs::create_directory(dir.Settings());
    RunIn(dir, [](TForm1& f) { Enter(f, {"2", "90", "1", "1", true}); });
    EXPECT_TRUE(fs::is_directory(dir.Settings()));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tree.dat"}));
    EXPECT_EQ(ReadBytes(dir.Exchange()), tree);
  }
  {
    // Windows refuses to replace a read-only file, Wine and POSIX would not: it is left
    // as it is everywhere, attribute and all, without a word.
    SCOPED_TRACE("the file is read-only");
    TTempDir dir;
    WriteBytes(dir.Exchange(), Fixture("host.txt"));
    WriteBytes(dir.Settings(), before);
    fs::permissions(dir.Settings(), fs::perms(0444));
    RunIn(dir, [](TForm1& f) { Enter(f, {"2", "90", "1", "1", true}); });
    EXPECT_EQ(ReadBytes(dir.Settings()), before);
    EXPECT_EQ(fs::status(dir.Settings()).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tree.dat"}));
    EXPECT_EQ(ReadBytes(dir.Exchange()), tree);
    fs::permissions(dir.Settings(), fs::perms(0666));
  }
#ifndef _WIN32
  {
    // The disk fills part-way through the five lines. The exchange file fails the
    // same way and is deleted by its writer; only the settings are judged here.
    SCOPED_TRACE("the write fails part-way");
    TTempDir dir;
    WriteBytes(dir.Settings(), before);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    RunIn(dir, [](TForm1& f) { Enter(f, {"12", "33.25", "1", "0.75"}); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadBytes(dir.Settings()), before);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"tree.dat"});
  }
#endif
}

// A directory, or a user's file, at the name of a temporary file is passed over: the
// parameters are still stored, and what stood there stays.
TEST(TreeSettings, TemporaryNamesInTheWayAreLeftAlone) {
  TTempDir dir;
  WriteBytes(dir.Settings(), "2\r\n1\r\n90\r\n10\r\n1\r\n");
  fs::create_directory(JwwGaibu::JwwTempPath(dir.Settings(), 0));
  WriteBytes(JwwGaibu::JwwTempPath(dir.Settings(), 1), "someone's file");
  RunIn(dir, [](TForm1& f) { Enter(f, {"5", "30", "100", "0.7"}); });
  EXPECT_EQ(ReadBytes(dir.Settings()), "5\r\n0\r\n30\r\n100\r\n0.7\r\n");
  EXPECT_TRUE(fs::is_directory(JwwGaibu::JwwTempPath(dir.Settings(), 0)));
  EXPECT_EQ(ReadBytes(JwwGaibu::JwwTempPath(dir.Settings(), 1)), "someone's file");
  EXPECT_EQ(Names(dir.Path()).size(), 4u);
}

#ifndef _WIN32
// A FIFO in place of the settings file is no settings file: the defaults stand, at once.
TEST(TreeSettings, FifoReadsAsNoFile) {
  TTempDir dir;
  ASSERT_EQ(mkfifo(dir.Settings().c_str(), 0600), 0);
  const int status = ChildProcess::Run(
      [&dir] {
        std::string shown;
        RunIn(dir, [&shown](TForm1& f) {
          shown = f.Edit1.Text() + " " + f.Edit2.Text();
          hl::PressEscape();
        });
        return shown == "4 45" ? 0 : 1;
      },
      10);
  EXPECT_EQ(ChildProcess::Ending(status), "exit 0");
}
#endif

}  // namespace
