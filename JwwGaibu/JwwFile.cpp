// The file type's buffered writes and the replacing of a file whole; the system calls
// themselves are in JwwFile_posix.cpp and JwwFile_win.cpp.
#include "JwwGaibu/JwwFile.h"

#include <cstring>
#include <string>
#include <utility>

#include "JwwGaibu/JwwFileOs.h"
#include "MyFunc/MyFunc.h"

namespace JwwGaibu {

TJwwFile::TJwwFile(TJwwFile&& other) noexcept
    : Handle(std::exchange(other.Handle, kNone)),
      Block(std::move(other.Block)),
      Used(std::exchange(other.Used, 0)),
      Failed(std::exchange(other.Failed, false)) {}

TJwwFile& TJwwFile::operator=(TJwwFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) JwwFileOs::Close(Handle);
    Handle = std::exchange(other.Handle, kNone);
    Block = std::move(other.Block);
    Used = std::exchange(other.Used, 0);
    Failed = std::exchange(other.Failed, false);
  }
  return *this;
}

// A file dropped without Commit was not written whole; its writer removes it.
TJwwFile::~TJwwFile() {
  if (IsOpen()) JwwFileOs::Close(Handle);
}

void TJwwFile::Put(std::string_view bytes) noexcept {
  if (Failed || bytes.empty()) return;
  // A large piece goes to the file as it stands, after what is gathered: copying it
  // into the block first would only add a pass over its bytes.
  if (bytes.size() >= kJwwFileBlock / 4) {
    Failed = !JwwFileOs::WriteAll(Handle, Block.get(), Used) ||
             !JwwFileOs::WriteAll(Handle, bytes.data(), bytes.size());
    Used = 0;
    return;
  }
  if (!Block) {
    Block.reset(new (std::nothrow) char[kJwwFileBlock]);
    if (!Block) {
      Failed = true;
      return;
    }
  }
  if (kJwwFileBlock - Used < bytes.size()) {
    Failed = !JwwFileOs::WriteAll(Handle, Block.get(), Used);
    Used = 0;
  }
  if (Failed) return;
  std::memcpy(Block.get() + Used, bytes.data(), bytes.size());
  Used += bytes.size();
}

bool TJwwFile::Commit(bool sync) noexcept {
  if (!IsOpen()) return false;
  bool ok = !Failed && JwwFileOs::WriteAll(Handle, Block.get(), Used);
  Used = 0;
  // A full disk or a size limit may show only now: the sync and the close count too.
  if (sync) ok = ok && JwwFileOs::Sync(Handle);
  const bool closed = JwwFileOs::Close(std::exchange(Handle, kNone));
  Block.reset();
  return ok && closed;
}

std::filesystem::path JwwTempPath(const std::filesystem::path& target, std::int32_t attempt) {
  // The process id keeps two runs apart; the attempt, names already taken.
  std::string suffix = ".~";
  MyFunc::AppendHexText(suffix, static_cast<std::int32_t>(JwwFileOs::ProcessId()));
  suffix += '-';
  MyFunc::AppendIntText(suffix, attempt);
  suffix += ".tmp";
  std::filesystem::path temp = target;
  temp += suffix;
  return temp;
}

namespace {

// Names tried before the write gives up: each one holds something it did not make.
constexpr std::int32_t kTempAttempts = 100;

// A new temporary file beside `path`, or an empty path when none can be made.
std::filesystem::path WriteTemp(const std::filesystem::path& path,
                                const std::function<void(TJwwFile&)>& fill, bool sync,
                                bool& written) {
  written = false;
  for (std::int32_t attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::filesystem::path temp = JwwTempPath(path, attempt);
    TJwwOpenError error = TJwwOpenError::None;
    TJwwFile file = OpenJwwFile(temp, TJwwOpenMode::CreateNew, &error);
    if (error == TJwwOpenError::Exists) continue;
    if (!file.IsOpen()) return {};
    try {
      fill(file);
      written = file.Commit(sync);
    } catch (...) {
      written = false;
    }
    return temp;
  }
  return {};
}

// When another program keeps the replace refused, the output still reaches the file.
bool WriteInPlace(const std::filesystem::path& path, const std::function<void(TJwwFile&)>& fill,
                  bool sync) {
  TJwwFile file = OpenJwwFile(path, TJwwOpenMode::Truncate);
  if (!file.IsOpen()) return false;
  try {
    fill(file);
    if (file.Commit(sync)) return true;
  } catch (...) {
  }
  file = TJwwFile();
  JwwFileOs::Remove(path);  // cut part-way: not for a reader to find
  return false;
}

}  // namespace

bool ReplaceJwwFile(const std::filesystem::path& path, const std::function<void(TJwwFile&)>& fill,
                    TJwwFileRole role) noexcept {
  using JwwFileOs::TPathKind;
  // A handed-over file is read at once, from the system's cache: a sync would only
  // wait for the disk, and a power cut would end its reader's session as well.
  const bool sync = role == TJwwFileRole::Lasting;
  // A FIFO or a device at the path would block or misbehave; a directory is not ours.
  if (JwwFileOs::PathKind(path) == TPathKind::Other) return false;
  try {
    bool written = false;
    const std::filesystem::path temp = WriteTemp(path, fill, sync, written);
    if (written) {
      JwwFileOs::TMove move = JwwFileOs::MoveOver(temp, path);
      for (int tries = 1; move == JwwFileOs::TMove::Refused && tries < JwwFileOs::kMoveTries;
           ++tries) {
        JwwFileOs::Wait(JwwFileOs::kMoveRetryMs);
        move = JwwFileOs::MoveOver(temp, path);
      }
      if (move == JwwFileOs::TMove::Done) return true;
      JwwFileOs::Remove(temp);
      if (move == JwwFileOs::TMove::Refused && WriteInPlace(path, fill, sync)) return true;
    } else if (!temp.empty()) {
      JwwFileOs::Remove(temp);
    }
  } catch (...) {
    // Only the names can run out of storage here, before a temporary file exists.
  }
  if (role == TJwwFileRole::Handover && JwwFileOs::PathKind(path) == TPathKind::Regular) {
    JwwFileOs::Remove(path);
  }
  return false;
}

}  // namespace JwwGaibu
