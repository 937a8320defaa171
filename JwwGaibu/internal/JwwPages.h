// Runs of pages for the blocks of large lists, straight from the system. The module's
// own: a tool sees only the lists that hold them.
#pragma once

#include <cstddef>

namespace JwwGaibu {

inline constexpr std::size_t kJwwPageRunAlign = std::size_t{2} << 20;

// Fresh pages, zero, aligned to kJwwPageRunAlign, for a run of blocks of a large list:
// mapped from the system when taken (on POSIX systems; on Windows a block of the heap).
// Where the system has huge pages, the runs of the first 256 MiB a process holds are
// faulted in a few of them rather than in thousands of small ones. Throws
// std::bad_alloc.
void* TakeJwwPages(std::size_t bytes);
// Gives a run of `bytes` (as TakeJwwPages or ShrinkJwwPages left it) back to the system.
void GiveBackJwwPages(void* pages, std::size_t bytes) noexcept;
// Gives back the whole small pages of a run of `bytes` from byte `keep` on, where the
// system allows it; returns the bytes the run holds afterwards.
std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept;

}  // namespace JwwGaibu
