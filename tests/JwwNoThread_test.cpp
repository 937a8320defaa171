// The module runs on its caller's thread alone: a load large enough for its lists to
// take many runs of pages starts no thread, and none is left after FreeJwwData. A
// program of its own, so that no other test's threads are counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "JwwGaibu/JwwGaibu.h"
#include "TestFiles.h"

namespace {

using namespace JwwGaibu;

#ifdef __linux__
// The threads of this process, as the system lists them.
std::size_t Threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}
#endif

TEST(JwwNoThread, ALargeLoadAndItsReleaseLeaveOneThread) {
#ifndef __linux__
  GTEST_SKIP() << "counts the threads in /proc/self/task";
#else
  ASSERT_EQ(Threads(), 1u);
  // 500,000 bare lines and 100,000 texts: some 36 MB of lists, well past the runs
  // after which a list once had its next runs made ahead by a thread.
  constexpr std::int32_t kLines = 500'000;
  std::string bytes;
  for (std::int32_t i = 0; i < kLines; ++i) {
    bytes += std::to_string(i) + " 0 1 1\r\n";
    if (i % 5 == 0)
      bytes += "ch " + std::to_string(i) + " 0 1 0 \"a text longer than fits a string\r\n";
  }
  const TestFiles::TTempDir dir;
  const std::filesystem::path path = dir.Path() / "JWC_TEMP.TXT";
  TestFiles::WriteBytes(path, bytes);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    ResetJwwData();
    ASSERT_TRUE(LoadJwwFile(path));
    ASSERT_EQ(EntLines.Count(), kLines);
    ASSERT_EQ(EntTexts.Count(), kLines / 5);
    EXPECT_EQ(Threads(), 1u) << "after the load";
    FreeJwwData();
    EXPECT_EQ(Threads(), 1u) << "after FreeJwwData";
  }
#endif
}

}  // namespace
