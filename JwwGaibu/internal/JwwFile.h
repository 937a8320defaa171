// The one file type of the exchange file and the settings file, and the writing of a
// file whole: its new contents go to a temporary file of our own beside it, which then
// replaces it in one step, so a reader finds the old file or the new one, never a cut one.
//
// Internal to the module: this header is not installed, and tools outside it reach the
// files only through LoadJwwFile, ReadJwwFile, SaveJwwFile and WriteJwwFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace JwwGaibu {

// Writes are gathered into blocks of this size before they reach the file.
inline constexpr std::size_t kJwwFileBlock = 64 * 1024;

enum class TJwwOpenMode : std::uint8_t {
  Read,           // an existing regular file; others may read and write it meanwhile
  ReadDenyWrite,  // the same, but no other program may write it while it is open
  CreateNew,      // a new file where nothing stands yet, not even a link
  Overwrite,      // an existing regular file, for writing in place: its bytes stay until
                  // overwritten, and no other program may write it meanwhile
};

// Why a file could not be opened, or written: what the person at the screen is told.
enum class TJwwFault : std::uint8_t {
  None,
  NoFile,       // nothing there
  Exists,       // CreateNew: something stands at the name already
  InUse,        // another program holds the file and shares it with no one
  NotWritable,  // the folder or the file may not be written (permissions, read-only)
  NoSpace,      // the drive is full, or a file-size limit was reached
  Failed,       // anything else
  NotAFile,     // a folder, a pipe or a device stands at the name
  PartWritten,  // a write in place failed after changing the file, which stays cut
};

// An open file; closed when it goes out of scope. Writes are buffered here and
// nowhere else; Commit tells whether every one of them reached the system.
class TJwwFile {
 public:
#ifdef _WIN32
  using THandle = void*;
  static inline THandle const kNone = reinterpret_cast<THandle>(static_cast<std::intptr_t>(-1));
#else
  using THandle = int;
  static constexpr THandle kNone = -1;
#endif

  TJwwFile() = default;
  explicit TJwwFile(THandle handle) noexcept : handle_(handle) {}
  TJwwFile(TJwwFile&& other) noexcept;
  TJwwFile& operator=(TJwwFile&& other) noexcept;
  TJwwFile(const TJwwFile&) = delete;
  TJwwFile& operator=(const TJwwFile&) = delete;
  ~TJwwFile();

  bool IsOpen() const noexcept {
    return handle_ != kNone;
  }

  // Up to `size` bytes into `data`: the count read, 0 at the end of the file, -1 when
  // the read fails.
  std::ptrdiff_t Read(char* data, std::size_t size) noexcept;

  // Appends bytes to the file; a failure shows in Commit.
  void Put(std::string_view bytes) noexcept;

  // For a write in place, in pieces: the bytes put from now on are counted from 0
  // again, and only those from `from` up to `to` of them reach the file, at the same
  // offset. False when what was gathered could not be written or the file not positioned.
  bool Window(std::uint64_t from, std::uint64_t to) noexcept;
  // The bytes put since the file was opened or its window set, all of them counted.
  std::uint64_t PutCount() const noexcept {
    return put_;
  }
  // The size of the file, and its size changed (by what is gathered written first).
  bool Size(std::uint64_t& size) const noexcept;
  bool Resize(std::uint64_t size) noexcept;

  // Writes what is gathered and closes, first waiting until the disk holds it when
  // `sync` is set: true only when every write, the sync and the close succeeded.
  bool Commit(bool sync) noexcept;

  // Why the first failed write, sync or close failed; None while none has.
  TJwwFault Fault() const noexcept {
    return fault_;
  }

 private:
  void Fail() noexcept;
  // Writes what is gathered, unless a write failed already.
  void Flush() noexcept;

  THandle handle_ = kNone;
  std::unique_ptr<char[]> block_;  // kJwwFileBlock bytes once the first Put needs them
  std::size_t used_ = 0;
  TJwwFault fault_ = TJwwFault::None;
  std::uint64_t put_ = 0;
  std::uint64_t from_ = 0;
  std::uint64_t to_ = UINT64_MAX;
};

TJwwFile OpenJwwFile(const std::filesystem::path& path, TJwwOpenMode mode,
                     TJwwFault* fault = nullptr) noexcept;

// The name of the temporary file beside `target` that a writer tries at its
// `attempt`-th try: the target's name with a suffix no user's file carries.
std::filesystem::path JwwTempPath(const std::filesystem::path& target, std::int32_t attempt);

// True when `name` is a temporary file name that JwwTempPath gives for a target named
// `target`, of any process and attempt.
bool IsJwwTempName(std::string_view name, std::string_view target) noexcept;

// How old a temporary file must be before a later run removes it as left by a run
// that was killed: far longer than any run spends writing one.
inline constexpr int kStaleTempMinutes = 10;

// What the file written by ReplaceJwwFile is for.
enum class TJwwFileRole : std::uint8_t {
  // Read by another program as soon as we end (the exchange file): a failed write
  // deletes the file, so that program finds none rather than its own input back.
  Handover,
  // Kept from run to run (the settings file): a failed write leaves the old file, and
  // the new one is on disk before it replaces the old, so a power cut cannot empty it.
  Lasting,
};

// Writes the file at `path` whole: `fill` puts the contents into a new temporary file
// beside it, which then replaces the file in one step. Temporary files of killed runs
// beside it are removed first. A read-only file, or something that is not a file, is
// left as it is (NotWritable, NotAFile). When no temporary file can be made there (a
// folder that may not be written), or the replace is refused (another program holds
// the file, or permissions refuse it), the file is written in place, its new bytes past
// its old end first: a full drive is met before any old byte changes, and the file is
// put back as it was. None when the contents were written, else why not; what stands
// at the path is then as `role` says, or untouched when it is not a regular file; a
// write in place that failed after changing the file removes it, or is PartWritten.
// `fill` must put the same bytes each time it is called; it may be called three times.
TJwwFault ReplaceJwwFile(const std::filesystem::path& path,
                         const std::function<void(TJwwFile&)>& fill, TJwwFileRole role) noexcept;

}  // namespace JwwGaibu
