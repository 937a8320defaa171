// Runs of pages for the blocks of large lists, straight from the system. The module's
// own: a tool sees only the lists that hold them.
#pragma once

#include <cstddef>

namespace JwwGaibu {

inline constexpr std::size_t kJwwPageRunAlign = std::size_t{2} << 20;

// Pages aligned to kJwwPageRunAlign for runs of blocks of a large list: straight from
// the system, zero, or a run an emptied list gave back, as it was left. Where the
// system has huge pages, a run is faulted in a few of them rather than in thousands of
// small ones. Throws std::bad_alloc.
void* TakeJwwPages(std::size_t bytes);
// `whole`: the run is as TakeJwwPages gave it, and may be kept for the next list that
// asks for as many bytes (its pages are then faulted in already, though no longer zero).
void GiveBackJwwPages(void* pages, std::size_t bytes, bool whole) noexcept;
// Gives the runs kept for reuse back to the system.
void ReleaseJwwPagePool() noexcept;
// Bytes of the runs kept for reuse.
std::size_t JwwPooledPageBytes() noexcept;
// Gives back the whole small pages of a run of `bytes` from byte `keep` on, where the
// system allows it; returns the bytes the run holds afterwards.
std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept;
// Bytes taken by TakeJwwPages and not given back, over all lists.
std::size_t JwwPageBytes() noexcept;

}  // namespace JwwGaibu
