// The file type on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "JwwGaibu/internal/JwwFile.h"
#include "JwwGaibu/internal/JwwFileOs.h"

namespace JwwGaibu {

namespace {

TJwwFile Opened(int fd, TJwwFault* fault, TJwwFault why) noexcept {
  if (fault != nullptr) *fault = fd >= 0 ? TJwwFault::None : why;
  return TJwwFile(fd);
}

TJwwFault FromErrno(int e) noexcept {
  switch (e) {
    case 0:
      return TJwwFault::None;
    case ENOENT:
    case ENOTDIR:
      return TJwwFault::NoFile;
    case EEXIST:
      return TJwwFault::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
      return TJwwFault::NotWritable;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return TJwwFault::NoSpace;
    case ETXTBSY:
      return TJwwFault::InUse;
    default:
      return TJwwFault::Failed;
  }
}

// Opening a FIFO for reading blocks until a writer comes, and opening a device may
// act on it: only a regular file is opened, and whether it still is one is asked of
// the open file again (O_NONBLOCK keeps a FIFO swapped in meanwhile from blocking).
TJwwFile OpenRegular(const std::filesystem::path& path, int flags, TJwwFault* fault) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Opened(-1, fault, FromErrno(errno));
  if (!S_ISREG(st.st_mode)) return Opened(-1, fault, TJwwFault::NotAFile);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Opened(-1, fault, FromErrno(errno));
  TJwwFile file(fd);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return Opened(-1, fault, TJwwFault::NotAFile);
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    return Opened(-1, fault, TJwwFault::Failed);
  }
  if (fault != nullptr) *fault = TJwwFault::None;
  return file;
}

}  // namespace

TJwwFile OpenJwwFile(const std::filesystem::path& path, TJwwOpenMode mode,
                     TJwwFault* fault) noexcept {
  switch (mode) {
    case TJwwOpenMode::Read:
    case TJwwOpenMode::ReadDenyWrite:  // POSIX locks are advisory: no one else would heed
      return OpenRegular(path, O_RDONLY, fault);
    case TJwwOpenMode::Overwrite:
      return OpenRegular(path, O_WRONLY, fault);
    case TJwwOpenMode::CreateNew:
      break;
  }
  int fd;
  do {
    fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return Opened(fd, fault, FromErrno(errno));
}

std::ptrdiff_t TJwwFile::Read(char* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::read(handle_, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

namespace JwwFileOs {

bool WriteAll(THandle handle, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t put = ::write(handle, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool Sync(THandle handle) noexcept {
  return ::fsync(handle) == 0;
}

bool Close(THandle handle) noexcept {
  // After EINTR the descriptor is gone on Linux: closing it again could hit another.
  return ::close(handle) == 0 || errno == EINTR;
}

bool Size(THandle handle, std::uint64_t& size) noexcept {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool Seek(THandle handle, std::uint64_t offset) noexcept {
  return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool SetSize(THandle handle, std::uint64_t size) noexcept {
  int r;
  do {
    r = ::ftruncate(handle, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// The mode bits stand for the read-only attribute, as Wine shows them to Windows
// programs: a file that no one may write is read-only, whoever runs us (root too).
TPathKind PathKind(const std::filesystem::path& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TPathKind::None;
  if (!S_ISREG(st.st_mode)) return TPathKind::Other;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? TPathKind::ReadOnly
                                                           : TPathKind::Regular;
}

TMove MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  if (::rename(from.c_str(), to.c_str()) == 0) return TMove::Done;
  // A sticky folder keeps another owner's file from being replaced; the file may
  // still be writable where it stands.
  return errno == EACCES || errno == EPERM ? TMove::Denied : TMove::Failed;
}

void Wait(int milliseconds) noexcept {
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void Remove(const std::filesystem::path& path) noexcept {
  ::unlink(path.c_str());
}

TJwwFault LastFault() noexcept {
  return FromErrno(errno);
}

std::uint32_t ProcessId() noexcept {
  return static_cast<std::uint32_t>(::getpid());
}

void ForEachName(const std::filesystem::path& dir,
                 const std::function<void(const std::filesystem::path& name)>& visit) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  struct TCloser {
    DIR* D;
    ~TCloser() { ::closedir(D); }
  } closer{d};
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(std::filesystem::path(name));
  }
}

}  // namespace JwwFileOs

}  // namespace JwwGaibu
