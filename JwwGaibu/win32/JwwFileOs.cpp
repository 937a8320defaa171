// The file type on Windows: wide names throughout, so a folder name that the ANSI code
// page cannot spell still reaches the file system whole.
#include <windows.h>

#include <string_view>

#include "JwwGaibu/internal/JwwFile.h"
#include "JwwGaibu/internal/JwwFileOs.h"

namespace JwwGaibu {

namespace {

TJwwFault FromLastError(DWORD e) noexcept {
  switch (e) {
    case ERROR_SUCCESS:
      return TJwwFault::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return TJwwFault::NoFile;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return TJwwFault::Exists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return TJwwFault::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      return TJwwFault::NotWritable;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return TJwwFault::NoSpace;
    default:
      return TJwwFault::Failed;
  }
}

TJwwFile Failure(TJwwFault* fault, TJwwFault why) noexcept {
  if (fault != nullptr) *fault = why;
  return TJwwFile();
}

bool IsRegular(DWORD attributes) noexcept {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Wine gives no attributes for a pipe or a device of the Linux side (a FIFO, a link to
// /dev/zero), only this error: it stands at the name, but is no file.
bool IsSpecialFile(DWORD error) noexcept {
  return error == ERROR_INVALID_PARAMETER;
}

}  // namespace

TJwwFile OpenJwwFile(const std::filesystem::path& path, TJwwOpenMode mode,
                     TJwwFault* fault) noexcept {
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case TJwwOpenMode::Read:
      break;
    case TJwwOpenMode::ReadDenyWrite:
      share = FILE_SHARE_READ;
      break;
    case TJwwOpenMode::Overwrite:
      // Sharing only reading: a program that holds the file for writing keeps us out,
      // rather than the two writing it at once.
      access = GENERIC_WRITE;
      share = FILE_SHARE_READ;
      break;
    case TJwwOpenMode::CreateNew:
      access = GENERIC_WRITE;
      share = FILE_SHARE_READ;
      disposition = CREATE_NEW;
      break;
  }
  if (mode != TJwwOpenMode::CreateNew) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD e = ::GetLastError();
      return Failure(fault, IsSpecialFile(e) ? TJwwFault::NotAFile : FromLastError(e));
    }
    if (!IsRegular(attributes)) return Failure(fault, TJwwFault::NotAFile);
  }
  // FILE_FLAG_OPEN_REPARSE_POINT: a new file is never made through a link.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL |
      (mode == TJwwOpenMode::CreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_FLAG_SEQUENTIAL_SCAN);
  HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    // A directory at a new file's name refuses access rather than saying it exists.
    if (mode == TJwwOpenMode::CreateNew && e == ERROR_ACCESS_DENIED &&
        ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return Failure(fault, TJwwFault::Exists);
    }
    return Failure(fault, FromLastError(e));
  }
  TJwwFile file(h);
  // A name such as a console or a pipe opens something that is not on a disk.
  if (::GetFileType(h) != FILE_TYPE_DISK) return Failure(fault, TJwwFault::NotAFile);
  if (fault != nullptr) *fault = TJwwFault::None;
  return file;
}

std::ptrdiff_t TJwwFile::Read(char* data, std::size_t size) noexcept {
  const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(handle_, data, want, &got, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(got);
}

namespace JwwFileOs {

bool WriteAll(THandle handle, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!::WriteFile(handle, data, want, &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

bool Sync(THandle handle) noexcept {
  return ::FlushFileBuffers(handle) != 0;
}

bool Close(THandle handle) noexcept {
  return ::CloseHandle(handle) != 0;
}

bool Size(THandle handle, std::uint64_t& size) noexcept {
  LARGE_INTEGER s{};
  if (!::GetFileSizeEx(handle, &s)) return false;
  size = static_cast<std::uint64_t>(s.QuadPart);
  return true;
}

bool Seek(THandle handle, std::uint64_t offset) noexcept {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) != 0;
}

bool SetSize(THandle handle, std::uint64_t size) noexcept {
  return Seek(handle, size) && ::SetEndOfFile(handle) != 0;
}

TPathKind PathKind(const std::filesystem::path& path) noexcept {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return IsSpecialFile(::GetLastError()) ? TPathKind::Other : TPathKind::None;
  }
  if (!IsRegular(attributes)) return TPathKind::Other;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? TPathKind::ReadOnly : TPathKind::Regular;
}

TMove MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return TMove::Done;
  const DWORD e = ::GetLastError();
  // A scanner or the host holding the file open refuses the move for a moment; a
  // directory at the name refuses it for good.
  const bool held =
      (e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION) &&
      PathKind(to) == TPathKind::Regular;
  return held ? TMove::Refused : TMove::Failed;
}

void Wait(int milliseconds) noexcept {
  ::Sleep(static_cast<DWORD>(milliseconds));
}

void Remove(const std::filesystem::path& path) noexcept {
  ::DeleteFileW(path.c_str());
}

TJwwFault LastFault() noexcept {
  return FromLastError(::GetLastError());
}

std::uint32_t ProcessId() noexcept {
  return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

void ForEachName(const std::filesystem::path& dir,
                 const std::function<void(const std::filesystem::path& name)>& visit) {
  WIN32_FIND_DATAW found;
  const HANDLE h = ::FindFirstFileW((dir / L"*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  struct TCloser {
    HANDLE H;
    ~TCloser() { ::FindClose(H); }
  } closer{h};
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    visit(std::filesystem::path(name));
  } while (::FindNextFileW(h, &found));
}

}  // namespace JwwFileOs

}  // namespace JwwGaibu
