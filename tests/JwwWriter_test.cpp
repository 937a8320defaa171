// The output buffer and the exchange file it becomes: exact bytes, the 255-byte cut,
// growth, and every way the write can fail leaving no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "CloseLater.h"
#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwFile.h"
#include "JwwGaibu/internal/JwwOutBuffer.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;
using namespace JwwGaibu;

namespace {

using TestFiles::Names;
using TestFiles::ReadBytes;
using TestFiles::WriteBytes;
using Listing = std::vector<std::string>;

void FillBuffer(const std::vector<std::string>& lines) {
  ResetJwwData();
  for (const std::string& line : lines) AddOutLine(line);
}

// A file's contents for ReplaceJwwFile.
std::function<void(TJwwFile&)> PutText(std::string text) {
  return [text = std::move(text)](TJwwFile& file) { file.Put(text); };
}

// Shows control bytes and Shift-JIS bytes readably in a failure message.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

class JwwWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetJwwData(); }
  void TearDown() override { FreeJwwData(); }

  TestFiles::TTempDir temp_;
  const fs::path& dir_ = temp_.Path();
};

// ---- Exact bytes ---------------------------------------------------------------

struct BytesCase {
  const char* name;
  std::vector<std::string> lines;
  std::string expected;
};

TEST_F(JwwWriterTest, WritesExactBytes) {
  const BytesCase cases[] = {
      {"empty buffer is hq alone", {}, "hq\r\n"},
      {"attribute lines", {"lg0", "ly0"}, "lg0\r\nly0\r\n"},
      {"quote joins the next line", {"p\"", "q", "r"}, "p\"q\r\nr\r\n"},
      {"joined line's own quote is not examined", {"p\"", "q\"", "r"}, "p\"q\"\r\nr\r\n"},
      {"last line ending in a quote has no line end", {"a", "b\""}, "a\r\nb\""},
      {"a lone quote line at the end", {"\""}, "\""},
      {"quote inside a line has no effect", {"a\"b", "c"}, "a\"b\r\nc\r\n"},
      {"quotes inside lines join nothing beside one at an end",
       {"a\"b", "c", "d\"", "e\"f", "g", "\"h", "i"},
       "a\"b\r\nc\r\nd\"e\"f\r\ng\r\n\"h\r\ni\r\n"},
      {"empty entry is an empty line", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"quote joins an empty entry", {"p\"", "", "r"}, "p\"\r\nr\r\n"},
      {"only an empty entry", {""}, "\r\n"},
      {"two joins in a row", {"a\"", "b", "c\"", "d"}, "a\"b\r\nc\"d\r\n"},
      {"Shift-JIS and control bytes unchanged",
       {"ch 0 0 1 1 0 \"\x95\x5C\x8E\xA6", std::string("x\0\x1A\xFF", 4)},
       std::string("ch 0 0 1 1 0 \"\x95\x5C\x8E\xA6\r\n") + std::string("x\0\x1A\xFF\r\n", 6)},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const BytesCase& c : cases) {
    FillBuffer(c.lines);
    ASSERT_TRUE(SaveJwwFile(path)) << c.name;
    EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(c.expected)) << c.name;
    EXPECT_EQ(OutLines.Count(), static_cast<std::int32_t>(c.lines.size()))
        << c.name << ": saving must leave the buffer as it was";
  }
}

TEST_F(JwwWriterTest, ReplacesALongerFile) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  WriteBytes(path, std::string(100000, 'x'));
  FillBuffer({});
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_EQ(ReadBytes(path), "hq\r\n");
}

// Directory names whose Shift-JIS form has 0x5C as a second byte (表, ソ) or holds
// blanks must reach the file system whole.
TEST_F(JwwWriterTest, WritesUnderNonAsciiDirectory) {
  const fs::path sub = dir_ / fs::path(u8"表 ソフト dir");
  fs::create_directories(sub);
  const fs::path path = sub / "JWC_TEMP.TXT";
  FillBuffer({"lg0", "0 0 1 1"});
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_EQ(ReadBytes(path), "lg0\r\n0 0 1 1\r\n");
}

// ---- The 255-byte cut ----------------------------------------------------------

TEST_F(JwwWriterTest, CutsLinesAfter255Bytes) {
  struct CutCase {
    const char* name;
    std::string text;
    std::string stored;
  };
  const std::string b255(255, 'b');
  const CutCase cases[] = {
      {"empty", "", ""},
      {"254 bytes", std::string(254, 'a'), std::string(254, 'a')},
      {"255 bytes whole", b255, b255},
      {"256 bytes lose the last", b255 + "Z", b255},
      {"1000 bytes", b255 + std::string(745, 'Z'), b255},
      // A character that the 255th byte would split goes whole: no lone lead byte.
      {"a double-byte char across the cut", std::string(254, 'a') + "\x82\xA0",
       std::string(254, 'a')},
      {"a double-byte char that ends at the cut", std::string(253, 'a') + "\x82\xA0Z",
       std::string(253, 'a') + "\x82\xA0"},
      {"half-width katakana are one byte", std::string(254, 'a') + "\xB1\xB2",
       std::string(254, 'a') + "\xB1"},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const CutCase& c : cases) {
    FillBuffer({c.text});
    EXPECT_EQ(OutLines[0].Text, c.stored) << c.name;
    ASSERT_TRUE(SaveJwwFile(path)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.stored + "\r\n") << c.name;
  }
}

// ---- Growth --------------------------------------------------------------------

// The lengths' list grows a thousand lines at a time, and no line's bytes move while
// it grows and the byte blocks fill, past the heap's blocks into runs of pages.
TEST_F(JwwWriterTest, GrowsByThousandsAndWritesAllInOrder) {
  std::string expected;
  const char* first = nullptr;
  const char* later = nullptr;
  for (int i = 1; i <= 6001; ++i) {
    const std::string line = "line" + std::to_string(i) + std::string(60, 'x');
    AddOutLine(line);
    if (i == 1) first = OutLines[0].Text.data();
    if (i == 4001) later = OutLines[4000].Text.data();
    expected += line + "\r\n";
    EXPECT_EQ(OutStore.Sizes.Capacity(), (i + 999) / 1000 * 1000) << "after line " << i;
  }
  EXPECT_EQ(OutLines[0].Text.data(), first) << "bytes must not move when the buffer grows";
  EXPECT_EQ(OutLines[4000].Text.data(), later) << "bytes must not move when the buffer grows";
  EXPECT_EQ(OutLines[4000].Text, "line4001" + std::string(60, 'x'));
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_EQ(ReadBytes(path), expected);
}

// Lines formatted in place: each keeps its own bytes (at most 255) while later lines
// fill the byte blocks after it and new blocks begin, and the file holds them all.
TEST_F(JwwWriterTest, LinesWrittenInPlaceKeepTheirBytes) {
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = static_cast<std::size_t>(i * 37 % 300);
    std::string line = std::to_string(i) + ':';
    line.resize(std::max(length, line.size()), static_cast<char>('a' + i % 26));
    char* p = ReserveOutLine(line.size());
    std::memcpy(p, line.data(), line.size());
    CommitOutLine(p + line.size());
    expected.push_back(line.substr(0, 255));
  }
  ASSERT_EQ(OutLines.Count(), 3000);
  std::string file;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(OutLines[i].Text, expected[static_cast<std::size_t>(i)]) << "line " << i;
    file += expected[static_cast<std::size_t>(i)] + "\r\n";
  }
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_TRUE(ReadBytes(path) == file);
}

// A line is found from the lengths and the blocks when it is read: lines read while
// others are still added, forwards and backwards, in every block, also after a reserve
// that began a block and put no line into it (its room was too small for the next),
// read as they were added, and the file holds them all.
TEST_F(JwwWriterTest, LinesReadWhileAddingKeepTheirBytes) {
  std::vector<std::string> expected;
  std::string file;
  auto add = [&](std::string line) {
    AddOutLine(line);
    file += line + "\r\n";
    expected.push_back(std::move(line));
  };
  for (int i = 0; i < 9000; ++i) {
    add(std::to_string(i) + std::string(static_cast<std::size_t>(i * 53 % 200), 'x'));
    if (i % 1500 == 700) {
      ReserveOutLine(60 * 1024);  // a block of its own, left without a line
      ReserveOutLine(3 * 1024 * 1024);
    }
    if (i % 1234 == 0 || i % 1500 == 701) {
      const std::int32_t read = i % 3 == 0 ? i : i / 2;
      ASSERT_EQ(OutLines[read].Text, expected[static_cast<std::size_t>(read)]) << "line " << read;
    }
  }
  ASSERT_EQ(OutLines.Count(), 9000);
  const char* const first = OutLines[0].Text.data();
  for (std::int32_t i = 0; i < OutLines.Count(); ++i) {
    ASSERT_EQ(OutLines[i].Text, expected[static_cast<std::size_t>(i)]) << "line " << i;
  }
  EXPECT_EQ(OutLines[0].Text.data(), first);
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_TRUE(ReadBytes(path) == file);
}

// A file far larger than one write block: with joins straddling block boundaries, with
// a single join in its last line, and with none, when the blocks go out as they stand;
// and text past the heap's blocks and two runs of pages, some 3 MB.
TEST_F(JwwWriterTest, WritesAcrossManyBlocks) {
  struct TCase {
    const char* name;
    int quoteEvery;  // every this many lines ends with a double quote; 0: none
    int lines;
  };
  const TCase cases[] = {{"joins throughout", 7, 5000},
                         {"one join at the end", 4999, 5000},
                         {"no join", 0, 5000},
                         {"joins throughout, past two runs", 7, 24000},
                         {"no join, past two runs", 0, 24000}};
  for (const TCase& c : cases) {
    ResetJwwData();
    std::string expected;
    for (int i = 0; i < c.lines; ++i) {
      std::string line(static_cast<std::size_t>(i % 255), static_cast<char>('a' + i % 26));
      if (c.quoteEvery != 0 && i % c.quoteEvery == c.quoteEvery - 1) line += '"';
      AddOutLine(line);
    }
    for (std::int32_t i = 0; i < OutLines.Count(); ++i) {
      const std::string line(OutLines[i].Text);
      expected += line;
      if (!line.empty() && line.back() == '"') {
        if (i + 1 == OutLines.Count()) break;
        expected += OutLines[++i].Text;
      }
      expected += "\r\n";
    }
    const fs::path path = dir_ / "JWC_TEMP.TXT";
    ASSERT_TRUE(SaveJwwFile(path)) << c.name;
    const std::string written = ReadBytes(path);
    ASSERT_GT(written.size(), 3 * kJwwFileBlock) << c.name;
    EXPECT_TRUE(written == expected)
        << c.name << ": sizes " << written.size() << " and " << expected.size();
  }
}

// ---- Failures ------------------------------------------------------------------

TEST_F(JwwWriterTest, FailedOpenReturnsFalseAndLeavesNoFile) {
  struct FailCase {
    const char* name;
    fs::path path;
    TJwwFault fault;  // ReplaceJwwFile's
  };
  const fs::path regular = dir_ / "regular.txt";
  WriteBytes(regular, "keep me");
  const fs::path inPlace = dir_ / "JWC_TEMP.TXT";
  fs::create_directory(inPlace);
  const FailCase cases[] = {
      {"directory that does not exist", dir_ / "missing" / "JWC_TEMP.TXT", TJwwFault::Failed},
      {"path under a regular file", regular / "JWC_TEMP.TXT", TJwwFault::Failed},
      {"directory in place of the file", inPlace, TJwwFault::NotAFile},
  };
  for (const FailCase& c : cases) {
    FillBuffer({"lg0", "ly0"});
    EXPECT_EQ(WriteJwwFile(c.path), TJwwSaveResult::Failed) << c.name;
    // What the writer is told, for either role: nothing there is no cause of its own.
    for (const TJwwFileRole role : {TJwwFileRole::Handover, TJwwFileRole::Lasting}) {
      EXPECT_EQ(ReplaceJwwFile(c.path, PutText("x"), role), c.fault) << c.name;
    }
    std::error_code ec;
    EXPECT_FALSE(fs::is_regular_file(c.path, ec)) << c.name;
  }
  EXPECT_EQ(ReadBytes(regular), "keep me");
  EXPECT_TRUE(fs::is_directory(inPlace)) << "a directory at the path is not deleted";
  EXPECT_EQ(Names(dir_), (Listing{"JWC_TEMP.TXT", "regular.txt"})) << "no temporary file is left";
}

// Names a user might have made, or a run killed earlier left, are passed over.
TEST_F(JwwWriterTest, TemporaryNamesInTheWayAreLeftAlone) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  WriteBytes(path, "the host's own input");
  fs::create_directory(JwwTempPath(path, 0));
  WriteBytes(JwwTempPath(path, 1), "someone's file");
  FillBuffer({"lg0"});
  ASSERT_TRUE(SaveJwwFile(path));
  EXPECT_EQ(ReadBytes(path), "lg0\r\n");
  EXPECT_TRUE(fs::is_directory(JwwTempPath(path, 0)));
  EXPECT_EQ(ReadBytes(JwwTempPath(path, 1)), "someone's file");
  EXPECT_EQ(Names(dir_).size(), 3u) << "the temporary file that was used is gone";
}

// Temporary files that killed runs left: only regular files of the file's own pattern
// that nobody has written for minutes are removed; a fresh one may belong to a run in
// progress, and any other name is someone else's.
TEST_F(JwwWriterTest, StaleTemporaryFilesOfKilledRunsAreRemoved) {
  enum TKind { File, Dir };
  // Ages against the limit, in minutes; kFresh: just written.
  constexpr int kOld = kStaleTempMinutes + 5;
  constexpr int kFresh = 0;
  struct TCase {
    const char* Name;
    fs::path Leaf;
    TKind Kind;
    int Age;
    bool Removed;
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  const TCase cases[] = {
      {"another run's, old", "JWC_TEMP.TXT.~1A2B-0.tmp", File, kOld, true},
      {"another run's later attempt, old", "JWC_TEMP.TXT.~FFFFFFFF-4096.tmp", File, kOld, true},
      {"this process's own id, old", JwwTempPath(path, 3).filename(), File, kOld, true},
      {"another run's, fresh", "JWC_TEMP.TXT.~1A2B-1.tmp", File, kFresh, false},
      {"a minute younger than the limit", "JWC_TEMP.TXT.~1A2B-5.tmp", File, kStaleTempMinutes - 1,
       false},
      {"a minute older than the limit", "JWC_TEMP.TXT.~1A2B-6.tmp", File, kStaleTempMinutes + 1,
       true},
      {"a folder of the pattern, old", "JWC_TEMP.TXT.~1A2B-2.tmp", Dir, kOld, false},
      {"lower-case hex, old", "JWC_TEMP.TXT.~5e6f-0.tmp", File, kOld, false},
      {"more after the pattern, old", "JWC_TEMP.TXT.~1A2B-0.tmp.bak", File, kOld, false},
      {"no process id, old", "JWC_TEMP.TXT.~-0.tmp", File, kOld, false},
      {"no attempt, old", "JWC_TEMP.TXT.~1A2B-.tmp", File, kOld, false},
      {"nine hex digits, old", "JWC_TEMP.TXT.~123456789-0.tmp", File, kOld, false},
      {"another file's temporary, old", "tree.dat.~1A2B-0.tmp", File, kOld, false},
      {"the pattern without the file's name, old", ".~1A2B-0.tmp", File, kOld, false},
  };
  WriteBytes(path, "the host's own input");
  const auto now = fs::file_time_type::clock::now();
  for (const TCase& c : cases) {
    const fs::path p = dir_ / c.Leaf;
    if (c.Kind == Dir) {
      fs::create_directory(p);
    } else {
      WriteBytes(p, "left by a killed run");
    }
    // Wine cannot set a folder's time; a folder is kept whatever its age.
    std::error_code ec;
    if (c.Age != kFresh) fs::last_write_time(p, now - std::chrono::minutes(c.Age), ec);
    ASSERT_TRUE(!ec || c.Kind == Dir) << c.Name << ": " << ec.message();
  }
  FillBuffer({"lg0"});
  ASSERT_EQ(WriteJwwFile(path), TJwwSaveResult::Saved);
  EXPECT_EQ(ReadBytes(path), "lg0\r\n");
  std::size_t kept = 1;
  for (const TCase& c : cases) {
    EXPECT_EQ(fs::exists(dir_ / c.Leaf), !c.Removed) << c.Name;
    kept += c.Removed ? 0 : 1;
  }
  EXPECT_EQ(Names(dir_).size(), kept) << "the run's own temporary file is gone";
}

// The names a run tries are never used up: however many fresh ones stand in the way
// (runs in progress, or killed a moment ago with this process's id), the next free
// one is taken, and the old ones of this id are cleared first.
TEST_F(JwwWriterTest, NoNumberOfTakenNamesStopsTheWrite) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  struct TCase {
    const char* Name;
    bool Old;
  } cases[] = {{"150 fresh names of this process", false}, {"150 old names of this process", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    WriteBytes(path, "the host's own input");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (std::int32_t i = 0; i < 150; ++i) {
      WriteBytes(JwwTempPath(path, i), "taken");
      if (c.Old) fs::last_write_time(JwwTempPath(path, i), old);
    }
    FillBuffer({"lg0"});
    ASSERT_EQ(WriteJwwFile(path), TJwwSaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), "lg0\r\n");
    EXPECT_EQ(Names(dir_).size(), c.Old ? 1u : 151u);
  }
}

// Pieces of the file as the writer hands them on: small ones gathered in the block, a
// large one written as it stands, after what was gathered before it.
TEST_F(JwwWriterTest, PiecesReachTheFileInOrder) {
  const std::string large(16 * 1024, 'L');
  const std::string huge(kJwwFileBlock + 7, 'H');
  struct TCase {
    const char* Name;
    std::vector<std::string> Pieces;
  } cases[] = {
      {"a short piece, then a large one", {"short\r\n", large}},
      {"a large piece, then a short one", {large, "tail"}},
      {"short, large, short, larger than a block", {"a", large, "b", huge, "c"}},
      {"a block nearly full, then a large piece", {std::string(kJwwFileBlock - 3, 's'), large}},
      {"a block nearly full, then a short piece", {std::string(kJwwFileBlock - 3, 's'), "12345"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path path = dir_ / "pieces.txt";
    fs::remove(path);
    TJwwFault fault = TJwwFault::Failed;
    TJwwFile file = OpenJwwFile(path, TJwwOpenMode::CreateNew, &fault);
    ASSERT_TRUE(file.IsOpen());
    std::string want;
    for (const std::string& piece : c.Pieces) {
      file.Put(piece);
      want += piece;
    }
    ASSERT_TRUE(file.Commit(false));
    EXPECT_TRUE(ReadBytes(path) == want)
        << "sizes " << ReadBytes(path).size() << " and " << want.size();
  }
}

#ifndef _WIN32

// Root ignores permission bits: the piece of the test that meets them runs in a child
// that is no longer root.
bool DropRoot() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

#endif  // !_WIN32

// ---- Written in place ------------------------------------------------------------

#ifdef __linux__

// Caps the size of any file this process writes; a write beyond it fails with EFBIG
// instead of killing the process. Root is bound by it too.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &cap) == 0;
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
  bool ok_ = false;
};

#endif  // __linux__

// About 190 KB: three full write blocks and a tail. `bytes` is the file's size.
std::vector<std::string> BigBuffer(std::size_t& bytes) {
  std::vector<std::string> lines;
  bytes = 0;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("1234.56789012345 -987.654321098765 " + std::to_string(i) + " 0.5 padding");
    bytes += lines.back().size() + 2;
  }
  return lines;
}

// Runs `write` where the file at `path` can be written only in place and not removed:
// natively as a user who may not write its folder (a child that is no longer root),
// on Windows while another program reads the file, letting others read and write it
// (so neither a replace nor a delete goes through). `write`'s result, or -1.
int OnlyInPlace(const fs::path& path, const std::function<int()>& write) {
#ifdef _WIN32
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return -1;
  const int result = write();
  CloseHandle(reader);
  return result;
#else
  const fs::path dir = path.parent_path();
  fs::permissions(dir.parent_path(), fs::perms(0755));  // nobody may reach it
  fs::permissions(dir, fs::perms(0555));
  const int status = ChildProcess::Run([&write] { return DropRoot() ? write() : 99; });
  fs::permissions(dir, fs::perms(0755));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The host's file as a person may leave it: writable by anyone, or read-only (the
// attribute on Windows; no write bit at all on POSIX, which is how Wine shows it).
void SetWritable(const fs::path& path, bool writable) {
  fs::permissions(path, writable ? fs::perms(0666) : fs::perms(0444));
}

bool IsReadOnly(const fs::path& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Written where it stands, the new contents longer, shorter or as long as the old,
// which may be empty: the file holds exactly the new bytes. A read-only file is left as
// it was, and keeps its attribute.
TEST_F(JwwWriterTest, WrittenInPlace) {
  struct TCase {
    const char* Name;
    std::string Old;
    std::vector<std::string> Lines;
    bool Writable;
    TJwwSaveResult Result;
    std::string After;
  };
  const std::string large(100000, 'x');
  const TCase cases[] = {
      {"longer than the file",
       "the host's own input",
       {"lg0", "ly0", std::string(200, 'a')},
       true,
       TJwwSaveResult::Saved,
       "lg0\r\nly0\r\n" + std::string(200, 'a') + "\r\n"},
      {"shorter than the file", large, {"lg0"}, true, TJwwSaveResult::Saved, "lg0\r\n"},
      {"as long as the file", "12345", {"lg0"}, true, TJwwSaveResult::Saved, "lg0\r\n"},
      {"into an empty file", "", {"lg0"}, true, TJwwSaveResult::Saved, "lg0\r\n"},
      {"hq into a large file", large, {}, true, TJwwSaveResult::Saved, "hq\r\n"},
      {"the file read-only too: left as it was",
       "the host's own input",
       {"lg0"},
       false,
       TJwwSaveResult::NotWritable,
       "the host's own input"},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(path, c.Old);
    SetWritable(path, c.Writable);
    FillBuffer(c.Lines);
    const int result = OnlyInPlace(path, [&path] { return static_cast<int>(WriteJwwFile(path)); });
    EXPECT_EQ(result, static_cast<int>(c.Result));
    EXPECT_TRUE(ReadBytes(path) == c.After) << "size " << ReadBytes(path).size();
    EXPECT_EQ(IsReadOnly(path), !c.Writable);
    EXPECT_EQ(Names(dir_), Listing{"JWC_TEMP.TXT"}) << "no temporary file";
    SetWritable(path, true);
  }
}

// A write in place that fails before it has changed a byte of the file leaves the old
// file whole; one that fails after cannot take back what it wrote, and since the file
// may not be removed either, the path holds a cut file, and says so. Here the contents
// fail themselves: thrown out of `fill`, or shorter the second time.
TEST_F(JwwWriterTest, InPlaceFailingPartWay) {
  // The write in place runs `fill` twice: first for the new bytes past the old end,
  // then for those before it. On Windows the temporary file took one call before.
#ifdef _WIN32
  constexpr int kFirstPass = 2;
#else
  constexpr int kFirstPass = 1;
#endif
  struct TCase {
    const char* Name;
    int ThrowsIn;  // the call that throws after its first piece; 0: none
    int ShortIn;   // the call that leaves out its second piece; 0: none
    TJwwFault Result;
    bool Whole;  // the old file left whole
  };
  const TCase cases[] = {
      {"throws while writing past the old end", kFirstPass, 0, TJwwFault::Failed, true},
      {"throws while overwriting", kFirstPass + 1, 0, TJwwFault::PartWritten, false},
      {"shorter the second time", 0, kFirstPass + 1, TJwwFault::PartWritten, false},
  };
  const std::string old(2000, 'o');
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const TCase& c : cases) {
    for (const TJwwFileRole role : {TJwwFileRole::Handover, TJwwFileRole::Lasting}) {
      SCOPED_TRACE(std::string(c.Name) + (role == TJwwFileRole::Lasting ? ", lasting" : ""));
      WriteBytes(path, old);
      SetWritable(path, true);
      const int result = OnlyInPlace(path, [&path, &c, role] {
        int calls = 0;
        return static_cast<int>(ReplaceJwwFile(
            path,
            [&calls, &c](TJwwFile& file) {
              ++calls;
              file.Put(std::string(1500, 'n'));
              if (calls == c.ThrowsIn) throw std::runtime_error("no more");
              if (calls != c.ShortIn) file.Put(std::string(1500, 'm'));
            },
            role));
      });
      EXPECT_EQ(result, static_cast<int>(c.Result));
      const std::string now = ReadBytes(path);
      EXPECT_EQ(now == old, c.Whole) << "size " << now.size();
      EXPECT_EQ(Names(dir_), Listing{"JWC_TEMP.TXT"}) << "no temporary file";
    }
  }
}

// A full drive (here a file-size limit) met while writing in place in a folder that
// refuses new files: the new bytes past the old end are written first, so the limit is
// met before any old byte changes, and the file is put back as it was, whatever its
// size. Natively a child that is no longer root sets the limit; under Wine, where no
// folder refuses root, tests/size-limit.sh runs the program under the limit with such a
// folder made for it on the Linux side (immutable), holding the file.
TEST_F(JwwWriterTest, InPlaceUnderASizeLimit) {
  constexpr std::uint64_t kCap = 64 * 1024;
#ifdef _WIN32
  // Wine tells a write past the limit as a general failure (ERROR_GEN_FAILURE); a full
  // drive it tells as one (ERROR_DISK_FULL).
  constexpr TJwwSaveResult kLimitSave = TJwwSaveResult::Failed;
  constexpr TJwwFault kLimitFault = TJwwFault::Failed;
#else
  constexpr TJwwSaveResult kLimitSave = TJwwSaveResult::NoSpace;
  constexpr TJwwFault kLimitFault = TJwwFault::NoSpace;
#endif
#ifdef _WIN32
  const char* limit = std::getenv("VT_FILE_SIZE_LIMIT");
  const char* folder = std::getenv("VT_NO_NEW_FILES_DIR");
  if (limit == nullptr || std::to_string(kCap) != limit || folder == nullptr) {
    GTEST_SKIP() << "runs under a file-size limit of " << kCap << " bytes only";
  }
  const fs::path dir = TestFiles::U8(folder);
#else
  const fs::path& dir = dir_;
#endif
  std::size_t bigSize = 0;
  const std::vector<std::string> big = BigBuffer(bigSize);
  ASSERT_GT(bigSize, 2 * kCap);
  std::string text;
  for (const std::string& line : big) text += line + "\r\n";
  struct TCase {
    const char* Name;
    std::size_t Old;
    TJwwFileRole Role;
  };
  const TCase cases[] = {
      {"an empty file", 0, TJwwFileRole::Handover},
      {"a short file", 1000, TJwwFileRole::Handover},
      {"half the limit", kCap / 2, TJwwFileRole::Handover},
      {"one byte below the limit", kCap - 1, TJwwFileRole::Handover},
      {"at the limit", kCap, TJwwFileRole::Handover},
      {"a lasting file", 1000, TJwwFileRole::Lasting},
  };
  const fs::path path = dir / "JWC_TEMP.TXT";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string old;
    for (std::size_t i = 0; i < c.Old; ++i) old += static_cast<char>('a' + i % 23);
    WriteBytes(path, old);
    SetWritable(path, true);
    FillBuffer(big);
    const bool handover = c.Role == TJwwFileRole::Handover;
    const auto write = [&path, &text, handover] {
      return handover
                 ? static_cast<int>(WriteJwwFile(path))
                 : static_cast<int>(ReplaceJwwFile(path, PutText(text), TJwwFileRole::Lasting));
    };
#ifdef _WIN32
    const int result = write();
#else
    const int result = OnlyInPlace(path, [&write] {
      FileSizeCap cap(kCap);
      return cap.Ok() ? write() : 98;
    });
#endif
    EXPECT_EQ(result, handover ? static_cast<int>(kLimitSave) : static_cast<int>(kLimitFault));
    EXPECT_TRUE(ReadBytes(path) == old) << "size " << ReadBytes(path).size();
    EXPECT_EQ(Names(dir), Listing{"JWC_TEMP.TXT"}) << "no temporary file";
  }
}
#ifdef __linux__

TEST_F(JwwWriterTest, WriteFailingPartWayReturnsFalseAndLeavesNoFile) {
  std::size_t bigSize = 0;
  const std::vector<std::string> big = BigBuffer(bigSize);
  struct PartCase {
    const char* name;
    std::vector<std::string> lines;
    rlim_t cap;
  };
  const PartCase cases[] = {
      {"no byte may be written", big, 0},
      {"one byte", big, 1},
      {"inside the first block", big, 30000},
      {"exactly one block", big, kJwwFileBlock},
      {"inside the last block", big, bigSize - 5000},
      {"all but the last byte", big, bigSize - 1},
      {"hq with no byte", {}, 0},
      {"hq held back until close", {}, 3},
      {"short file held back until close", {"lg0", "ly0"}, 9},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const PartCase& c : cases) {
    WriteBytes(path, "the host's own input");
    FillBuffer(c.lines);
    TJwwSaveResult saved = TJwwSaveResult::Saved;
    {
      FileSizeCap cap(c.cap);
      ASSERT_TRUE(cap.Ok()) << c.name;
      saved = WriteJwwFile(path);
    }
    EXPECT_EQ(saved, TJwwSaveResult::NoSpace) << c.name << ", cap " << c.cap;
    EXPECT_TRUE(fs::is_empty(dir_))
        << c.name << ", cap " << c.cap << ": neither the file nor its temporary may stay";
  }
  // The same cap at the full size lets the write through: the cases above fail only
  // because of the cap.
  FillBuffer(big);
  bool saved = false;
  {
    FileSizeCap cap(bigSize);
    saved = SaveJwwFile(path);
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(path).size(), bigSize);
}

// A writer killed part-way (here by the file-size limit's signal, as when the session
// ends) leaves the host its own file whole, or the new one whole: never a cut file.
TEST_F(JwwWriterTest, WriterKilledPartWayLeavesAWholeFile) {
  std::size_t size = 0;
  const std::vector<std::string> big = BigBuffer(size);
  const std::string old = "hp1 0 0\r\nhp2 0 100\r\n";
  const rlim_t caps[] = {0, 1, 4096, kJwwFileBlock, kJwwFileBlock + 1, size / 2, size - 1, size};
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const rlim_t cap : caps) {
    SCOPED_TRACE("cap " + std::to_string(cap));
    WriteBytes(path, old);
    const int status = ChildProcess::Run([&big, &path, cap] {
      FillBuffer(big);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit fileCap{cap, RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &fileCap) != 0) return 3;
      return SaveJwwFile(path) ? 0 : 1;
    });
    const std::string now = ReadBytes(path);
    if (cap < size) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
          << ChildProcess::Ending(status);
      EXPECT_EQ(now, old);
    } else {
      EXPECT_EQ(ChildProcess::Ending(status), "exit 0");
      EXPECT_EQ(now.size(), size);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      if (e.path() != path) fs::remove(e.path());  // the killed writer's temporary file
    }
  }
}

#endif  // __linux__

// ---- Files that are not to be replaced ----------------------------------------------

// Anything at the path that is not a regular file is never opened (a FIFO would block
// the run for good, a device would swallow the output) and is left where it is; under
// Wine too, where the Linux side can put them there.
TEST_F(JwwWriterTest, NotAFileAtThePathIsLeftAlone) {
  using TestFiles::TSpecial;
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  const std::pair<const char*, TSpecial> cases[] = {{"a FIFO", TSpecial::Fifo},
                                                    {"a link to a device", TSpecial::DeviceLink}};
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    if (!TestFiles::MakeSpecial(path, kind)) {
      std::printf("%s: not made here, skipped\n", name);
      continue;
    }
    FillBuffer({"lg0"});
#ifdef _WIN32
    EXPECT_EQ(WriteJwwFile(path), TJwwSaveResult::Failed);
    EXPECT_EQ(ReplaceJwwFile(path, PutText("x"), TJwwFileRole::Lasting), TJwwFault::NotAFile);
#else
    const int status = ChildProcess::Run(
        [&path] {
          return WriteJwwFile(path) == TJwwSaveResult::Failed &&
                         ReplaceJwwFile(path, PutText("x"), TJwwFileRole::Lasting) ==
                             TJwwFault::NotAFile
                     ? 0
                     : 1;
        },
        10);
    EXPECT_EQ(ChildProcess::Ending(status), "exit 0");
#endif
    EXPECT_TRUE(TestFiles::IsSpecial(path)) << "left where it is";
    TestFiles::RemoveSpecial(path);
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing made beside it";
  }
}

// A read-only file is the user's say that it stays as it is: Windows would refuse the
// replace, Wine and POSIX would not, so the writer asks first. The host's file and the
// settings file alike are left whole and keep the attribute; nothing is made beside.
TEST_F(JwwWriterTest, ReadOnlyFileIsLeftAsItIs) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const TJwwFileRole role : {TJwwFileRole::Handover, TJwwFileRole::Lasting}) {
    SCOPED_TRACE(role == TJwwFileRole::Handover ? "handed over" : "lasting");
    WriteBytes(path, "the host's own input");
    SetWritable(path, false);
    FillBuffer({"lg0"});
    if (role == TJwwFileRole::Handover) {
      EXPECT_EQ(WriteJwwFile(path), TJwwSaveResult::NotWritable);
    } else {
      EXPECT_EQ(ReplaceJwwFile(path, PutText("4\r\n"), role), TJwwFault::NotWritable);
    }
    EXPECT_EQ(ReadBytes(path), "the host's own input");
    EXPECT_TRUE(IsReadOnly(path));
    EXPECT_EQ(Names(dir_), Listing{"JWC_TEMP.TXT"});
    SetWritable(path, true);
  }
}

#ifndef _WIN32

// A folder where everyone may make files but only a file's owner may replace it (the
// sticky bit, as in /tmp), holding another owner's file: the replace is refused for
// permission, so the file is written in place when it may be, and is not writable
// otherwise, as on Windows; never "any other failure".
TEST_F(JwwWriterTest, ReplaceRefusedForPermission) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another owner: run as root";
  struct TCase {
    const char* Name;
    fs::perms File;
    TJwwSaveResult Result;
    const char* After;
  } cases[] = {
      {"the file writable: written in place", fs::perms(0666), TJwwSaveResult::Saved, "lg0\r\n"},
      {"the file not writable: left as it was", fs::perms(0644), TJwwSaveResult::NotWritable,
       "the host's own input"},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  fs::permissions(dir_.parent_path(), fs::perms(0755));
  fs::permissions(dir_, fs::perms(01777));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(path, "the host's own input");
    fs::permissions(path, c.File);
    FillBuffer({"lg0"});
    const int status = ChildProcess::Run([&path] {
      if (!DropRoot()) return 99;
      return static_cast<int>(WriteJwwFile(path));
    });
    EXPECT_EQ(ChildProcess::Ending(status), "exit " + std::to_string(static_cast<int>(c.Result)));
    EXPECT_EQ(ReadBytes(path), c.After);
    EXPECT_EQ(Names(dir_), Listing{"JWC_TEMP.TXT"}) << "no temporary file";
  }
  fs::permissions(dir_, fs::perms(0755));
}

// A folder that refuses new files, and no file in it to write in place: not writable,
// for either role, and nothing is left there.
TEST_F(JwwWriterTest, FolderThatRefusesNewFilesWithoutTheFile) {
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  fs::permissions(dir_.parent_path(), fs::perms(0755));
  fs::permissions(dir_, fs::perms(0555));
  FillBuffer({"lg0"});
  const int status = ChildProcess::Run([&path] {
    if (!DropRoot()) return 99;
    const bool lasting =
        ReplaceJwwFile(path, PutText("4\r\n"), TJwwFileRole::Lasting) == TJwwFault::NotWritable;
    return lasting ? static_cast<int>(WriteJwwFile(path)) : 98;
  });
  fs::permissions(dir_, fs::perms(0755));
  EXPECT_EQ(ChildProcess::Ending(status),
            "exit " + std::to_string(static_cast<int>(TJwwSaveResult::NotWritable)));
  EXPECT_TRUE(fs::is_empty(dir_));
}

#endif  // !_WIN32

#ifdef _WIN32

// Another program (a scanner, an indexer, the host) holding the file open refuses the
// replace: it is tried for about a second, then the file is written in place, but only
// when that program merely reads it: one that may write it too keeps it for itself, as
// two writers at once would mix their bytes. One that lets go within the second has
// the replace go through.
TEST_F(JwwWriterTest, RefusedReplace) {
  struct TCase {
    const char* Name;
    DWORD Access;  // how the other program opened the file
    DWORD Share;
    bool LetsGo;  // after about 200 ms
    TJwwSaveResult Result;
    const char* After;
  } cases[] = {
      {"reading, others may write: written in place", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false, TJwwSaveResult::Saved, "lg0\r\n"},
      {"reading, others may read: left as it was", GENERIC_READ, FILE_SHARE_READ, false,
       TJwwSaveResult::InUse, "the host's own input"},
      {"reading and writing, others may too: left as it was", GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false, TJwwSaveResult::InUse, "the host's own input"},
      {"shared with no one: left as it was", GENERIC_READ, 0, false, TJwwSaveResult::InUse,
       "the host's own input"},
      {"a refused replace on Windows is retried", GENERIC_READ, FILE_SHARE_READ, true,
       TJwwSaveResult::Saved, "lg0\r\n"},
  };
  const fs::path path = dir_ / "JWC_TEMP.TXT";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(path, "the host's own input");
    HANDLE other = CreateFileW(path.c_str(), c.Access, c.Share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    FillBuffer({"lg0"});
    const TJwwSaveResult saved = WhileHeld(other, c.LetsGo, [&] { return WriteJwwFile(path); });
    EXPECT_EQ(saved, c.Result);
    EXPECT_EQ(ReadBytes(path), c.After);
    EXPECT_EQ(Names(dir_), Listing{"JWC_TEMP.TXT"});
  }
}

#endif  // _WIN32

}  // namespace
