// The file type's buffered writes and the replacing of a file whole; the system calls
// themselves are in posix/JwwFileOs.cpp and win32/JwwFileOs.cpp.
#include "JwwGaibu/internal/JwwFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "JwwGaibu/internal/JwwFileOs.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

namespace {

// A fault of a write as its writer tells it: nothing there, or a name taken, is no
// cause a person can act on once writing has begun; either, or no fault recorded at
// all, is a failure.
TJwwFault WriteFault(TJwwFault fault) noexcept {
  const bool told =
      fault != TJwwFault::None && fault != TJwwFault::NoFile && fault != TJwwFault::Exists;
  return told ? fault : TJwwFault::Failed;
}

}  // namespace

TJwwFile::TJwwFile(TJwwFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)),
      block_(std::move(other.block_)),
      used_(std::exchange(other.used_, 0)),
      fault_(std::exchange(other.fault_, TJwwFault::None)),
      put_(std::exchange(other.put_, 0)),
      from_(std::exchange(other.from_, 0)),
      to_(std::exchange(other.to_, UINT64_MAX)) {}

TJwwFile& TJwwFile::operator=(TJwwFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) JwwFileOs::Close(handle_);
    handle_ = std::exchange(other.handle_, kNone);
    block_ = std::move(other.block_);
    used_ = std::exchange(other.used_, 0);
    fault_ = std::exchange(other.fault_, TJwwFault::None);
    put_ = std::exchange(other.put_, 0);
    from_ = std::exchange(other.from_, 0);
    to_ = std::exchange(other.to_, UINT64_MAX);
  }
  return *this;
}

// A file dropped without Commit was not written whole; its writer removes it.
TJwwFile::~TJwwFile() {
  if (IsOpen()) JwwFileOs::Close(handle_);
}

// Called at once after the failing call: the first failure is the one that counts.
void TJwwFile::Fail() noexcept {
  if (fault_ != TJwwFault::None) return;
  fault_ = WriteFault(JwwFileOs::LastFault());
}

void TJwwFile::Put(std::string_view bytes) noexcept {
  // Every byte is counted; only the window's reach the file.
  const std::uint64_t start = put_;
  put_ += bytes.size();
  if (start < from_ || put_ > to_) {
    const std::uint64_t from = std::max(start, from_);
    const std::uint64_t to = std::min(put_, to_);
    if (from >= to) return;
    bytes =
        bytes.substr(static_cast<std::size_t>(from - start), static_cast<std::size_t>(to - from));
  }
  if (fault_ != TJwwFault::None || bytes.empty()) return;
  // A large piece goes to the file as it stands, after what is gathered: copying it
  // into the block first would only add a pass over its bytes.
  if (bytes.size() >= kJwwFileBlock / 4) {
    if (!JwwFileOs::WriteAll(handle_, block_.get(), used_) ||
        !JwwFileOs::WriteAll(handle_, bytes.data(), bytes.size())) {
      Fail();
    }
    used_ = 0;
    return;
  }
  if (!block_) {
    block_.reset(new (std::nothrow) char[kJwwFileBlock]);
    if (!block_) {
      fault_ = TJwwFault::Failed;
      return;
    }
  }
  if (kJwwFileBlock - used_ < bytes.size()) Flush();
  if (fault_ != TJwwFault::None) return;
  std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void TJwwFile::Flush() noexcept {
  if (fault_ == TJwwFault::None && !JwwFileOs::WriteAll(handle_, block_.get(), used_)) Fail();
  used_ = 0;
}

bool TJwwFile::Window(std::uint64_t from, std::uint64_t to) noexcept {
  Flush();
  if (fault_ == TJwwFault::None && !JwwFileOs::Seek(handle_, from)) Fail();
  put_ = 0;
  from_ = from;
  to_ = to;
  return fault_ == TJwwFault::None;
}

bool TJwwFile::Size(std::uint64_t& size) const noexcept {
  return JwwFileOs::Size(handle_, size);
}

// Also after a failed write: it is how a write in place puts the file back.
bool TJwwFile::Resize(std::uint64_t size) noexcept {
  Flush();
  if (JwwFileOs::SetSize(handle_, size)) return true;
  Fail();
  return false;
}

bool TJwwFile::Commit(bool sync) noexcept {
  if (!IsOpen()) return false;
  Flush();
  // A full disk or a size limit may show only now: the sync and the close count too.
  if (sync && fault_ == TJwwFault::None && !JwwFileOs::Sync(handle_)) Fail();
  if (!JwwFileOs::Close(std::exchange(handle_, kNone))) Fail();
  block_.reset();
  return fault_ == TJwwFault::None;
}

namespace {

constexpr std::string_view kTempMark = ".~";
constexpr std::string_view kTempEnd = ".tmp";

}  // namespace

std::filesystem::path JwwTempPath(const std::filesystem::path& target, std::int32_t attempt) {
  // The process id keeps two runs apart; the attempt, names already taken.
  std::string suffix(kTempMark);
  MyFunc::AppendHexText(suffix, static_cast<std::int32_t>(JwwFileOs::ProcessId()));
  suffix += '-';
  MyFunc::AppendIntText(suffix, attempt);
  suffix += kTempEnd;
  std::filesystem::path temp = target;
  temp += suffix;
  return temp;
}

bool IsJwwTempName(std::string_view name, std::string_view target) noexcept {
  if (name.size() <= target.size() || name.substr(0, target.size()) != target) return false;
  std::string_view rest = name.substr(target.size());
  if (rest.substr(0, kTempMark.size()) != kTempMark) return false;
  rest.remove_prefix(kTempMark.size());
  // Up to eight upper-case hex digits of a process id, as AppendHexText writes them.
  std::size_t hex = 0;
  while (hex < rest.size() &&
         ((rest[hex] >= '0' && rest[hex] <= '9') || (rest[hex] >= 'A' && rest[hex] <= 'F'))) {
    ++hex;
  }
  if (hex == 0 || hex > 8 || hex == rest.size() || rest[hex] != '-') return false;
  rest.remove_prefix(hex + 1);
  // The attempt: up to ten decimal digits.
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 10) return false;
  return rest.substr(digits) == kTempEnd;
}

namespace {

// A run killed while it wrote (the session ended, the host gave up on it) leaves its
// temporary file; nothing else would ever remove it. Only names of this file's own
// pattern, only regular files, and only those nobody has written for minutes: a run
// still writing touches its file all the time.
void RemoveStaleTemps(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::u8string target8 = path.filename().u8string();
  const std::string_view target(reinterpret_cast<const char*>(target8.data()), target8.size());
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::minutes(kStaleTempMinutes);
  // The cleanup is not the write's business: a folder that cannot be listed, or memory
  // that runs out here, leaves the old files for another run.
  try {
    JwwFileOs::ForEachName(dir, [&](const fs::path& entry) {
      const std::u8string name8 = entry.u8string();
      const std::string_view name(reinterpret_cast<const char*>(name8.data()), name8.size());
      if (!IsJwwTempName(name, target)) return;
      const fs::path file = dir / entry;
      std::error_code e;
      if (fs::symlink_status(file, e).type() != fs::file_type::regular || e) return;
      const fs::file_time_type written = fs::last_write_time(file, e);
      if (!e && written < oldest) JwwFileOs::Remove(file);
    });
  } catch (...) {
  }
}

// A new temporary file beside `path` filled by `fill`, with `fault` None when it was
// written whole; an empty path when none could be made, `fault` telling why.
std::filesystem::path WriteTemp(const std::filesystem::path& path,
                                const std::function<void(TJwwFile&)>& fill, bool sync,
                                TJwwFault& fault) {
  // Every name that is taken holds something; there are only so many of them, so the
  // search ends at a free name unless the folder refuses new files.
  for (std::int32_t attempt = 0; attempt < std::numeric_limits<std::int32_t>::max(); ++attempt) {
    std::filesystem::path temp = JwwTempPath(path, attempt);
    fault = TJwwFault::None;
    TJwwFile file = OpenJwwFile(temp, TJwwOpenMode::CreateNew, &fault);
    if (fault == TJwwFault::Exists) continue;
    if (!file.IsOpen()) return {};
    try {
      fill(file);
      file.Commit(sync);
      fault = file.Fault();
    } catch (...) {
      fault = TJwwFault::Failed;
    }
    return temp;
  }
  fault = TJwwFault::Failed;
  return {};
}

// What a write in place left: why it failed, and whether the file is cut (changed,
// and not put back as it was).
struct TInPlace {
  TJwwFault Fault;
  bool Cut;
};

// The file written where it stands: for when no replace is possible. The new bytes
// past its old end go first; once they are written the rest only overwrites bytes the
// file holds already, so a full drive or a size limit is met before any old byte
// changes, and the file is then cut back to its old size, as it was.
TInPlace WriteInPlace(const std::filesystem::path& path, const std::function<void(TJwwFile&)>& fill,
                      bool sync) {
  TJwwFault fault = TJwwFault::None;
  TJwwFile file = OpenJwwFile(path, TJwwOpenMode::Overwrite, &fault);
  if (!file.IsOpen()) return {fault, false};
  std::uint64_t old = 0;
  if (!file.Size(old)) return {TJwwFault::Failed, false};
  bool changing = false;  // the old bytes are being overwritten
  try {
    if (file.Window(old, UINT64_MAX)) {
      fill(file);
      const std::uint64_t size = file.PutCount();
      changing = file.Window(0, std::min(size, old));
      if (changing) {
        fill(file);
        if (file.PutCount() == size && (size >= old || file.Resize(size)) && file.Commit(sync)) {
          return {TJwwFault::None, false};
        }
      }
    }
  } catch (...) {
    // The contents failed, not the file: a failure like any other, told below.
  }
  fault = file.Fault() != TJwwFault::None ? file.Fault() : TJwwFault::Failed;
  if (changing) return {fault, true};
  return {fault, !file.Resize(old)};
}

}  // namespace

TJwwFault ReplaceJwwFile(const std::filesystem::path& path,
                         const std::function<void(TJwwFile&)>& fill, TJwwFileRole role) noexcept {
  using JwwFileOs::TPathKind;
  // A handed-over file is read at once, from the system's cache: a sync would only
  // wait for the disk, and a power cut would end its reader's session as well.
  const bool sync = role == TJwwFileRole::Lasting;
  switch (JwwFileOs::PathKind(path)) {
    case TPathKind::Other:  // a FIFO or a device would block or misbehave; a folder is not ours
      return TJwwFault::NotAFile;
    case TPathKind::ReadOnly:  // Windows refuses to replace it, Wine and POSIX would not
      return TJwwFault::NotWritable;
    case TPathKind::None:
    case TPathKind::Regular:
      break;
  }
  TJwwFault fault = TJwwFault::Failed;
  bool cut = false;
  const auto inPlace = [&] {
    const TInPlace written = WriteInPlace(path, fill, sync);
    fault = written.Fault;
    cut = written.Cut;
  };
  try {
    RemoveStaleTemps(path);
    const std::filesystem::path temp = WriteTemp(path, fill, sync, fault);
    if (!temp.empty() && fault == TJwwFault::None) {
      JwwFileOs::TMove move = JwwFileOs::MoveOver(temp, path);
      for (int tries = 1; move == JwwFileOs::TMove::Refused && tries < JwwFileOs::kMoveTries;
           ++tries) {
        JwwFileOs::Wait(JwwFileOs::kMoveRetryMs);
        move = JwwFileOs::MoveOver(temp, path);
      }
      if (move == JwwFileOs::TMove::Done) return TJwwFault::None;
      JwwFileOs::Remove(temp);
      fault = TJwwFault::Failed;
      if (move == JwwFileOs::TMove::Refused || move == JwwFileOs::TMove::Denied) inPlace();
    } else if (!temp.empty()) {
      JwwFileOs::Remove(temp);
    } else if (fault == TJwwFault::NotWritable && JwwFileOs::PathKind(path) == TPathKind::Regular) {
      // A folder where the file may be written but nothing created: the host still
      // gets the whole output, as before files were replaced whole.
      inPlace();
    }
    if (fault == TJwwFault::None) return fault;
  } catch (...) {
    // Only the names can run out of storage here, before a temporary file exists.
    fault = TJwwFault::Failed;
  }
  fault = WriteFault(fault);
  // A cut file is for no reader; a handed-over one is removed too, so that its reader
  // finds none rather than its own input back.
  if ((cut || role == TJwwFileRole::Handover) && JwwFileOs::PathKind(path) == TPathKind::Regular) {
    JwwFileOs::Remove(path);
  }
  return cut && JwwFileOs::PathKind(path) != TPathKind::None ? TJwwFault::PartWritten : fault;
}

}  // namespace JwwGaibu
