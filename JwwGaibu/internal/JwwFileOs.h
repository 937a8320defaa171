// What the file type needs of the operating system; one definition per platform
// (posix/JwwFileOs.cpp, win32/JwwFileOs.cpp), the build compiling its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "JwwGaibu/internal/JwwFile.h"

namespace JwwGaibu::JwwFileOs {

using THandle = TJwwFile::THandle;

// Writes all `size` bytes, resuming short writes.
bool WriteAll(THandle handle, const char* data, std::size_t size) noexcept;
// Waits until the file's data is on disk.
bool Sync(THandle handle) noexcept;
bool Close(THandle handle) noexcept;
// The file's size; its position set, from its start; its size set (only ever cut).
bool Size(THandle handle, std::uint64_t& size) noexcept;
bool Seek(THandle handle, std::uint64_t offset) noexcept;
bool SetSize(THandle handle, std::uint64_t size) noexcept;

enum class TPathKind : std::uint8_t {
  None,
  Regular,
  ReadOnly,  // a regular file with the read-only attribute (on POSIX: no write bit at all)
  Other,     // a folder, a pipe, a device, ...
};
// What stands at the path, links followed.
TPathKind PathKind(const std::filesystem::path& path) noexcept;

enum class TMove : std::uint8_t {
  Done,
  Refused,  // another program holds the target open; worth trying again shortly
  Denied,   // permissions refuse replacing the target (a sticky folder, another's file)
  Failed,
};
// Replaces `to` by `from` in one step.
TMove MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
// How long ReplaceJwwFile waits between two tries of a refused move, and how often;
// ReadJwwFile waits the same for an open that another program refuses.
inline constexpr int kMoveRetryMs = 50;
inline constexpr int kMoveTries = 20;
void Wait(int milliseconds) noexcept;

void Remove(const std::filesystem::path& path) noexcept;
// What the system's last failure, on this thread, means to the person at the screen;
// asked at once after the failing call, before anything else can change it.
TJwwFault LastFault() noexcept;
std::uint32_t ProcessId() noexcept;
// Calls `visit` with the name of each entry of `dir` ("." and ".." left out); what it
// throws goes on to the caller. Stands in for std::filesystem's iterator, whose
// error-code forms are noexcept yet allocate, so that memory running out ends the process.
void ForEachName(const std::filesystem::path& dir,
                 const std::function<void(const std::filesystem::path& name)>& visit);

}  // namespace JwwGaibu::JwwFileOs
