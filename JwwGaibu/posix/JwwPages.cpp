// Runs of list blocks on a POSIX system: mapped anonymous memory, zero already, and on
// Linux marked for transparent huge pages, so a list of a million elements is faulted
// in a few dozen pages, not in eighteen thousand. Runs that emptied lists give back
// whole are kept, up to a bound, for the next lists.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "JwwGaibu/JwwPages.h"

namespace JwwGaibu {

namespace {

struct TPooledRun {
  void* Start;
  std::size_t Bytes;
};
constexpr std::size_t kPoolRuns = 32;
constexpr std::size_t kPoolBytesMax = std::size_t{64} << 20;

// What the pages hold for the whole process, as the lists that take them do; here, not
// with the reader's state, as nothing but the page functions below touches it.
struct TPageState {
  std::size_t InUse = 0;  // bytes taken by lists and not given back
  // Runs that emptied lists gave back whole, kept for the next lists to fill: a drawing
  // read again into the same process then writes to pages it has already, where a new
  // mapping would have the system zero and fault them once more. Lists write every
  // entry whole when they append it, so what a kept run still holds is never read.
  std::array<TPooledRun, kPoolRuns> Pool{};
  std::size_t PoolRuns = 0;
  std::size_t PoolBytes = 0;
};
TPageState Pages;

}  // namespace

void* TakeJwwPages(std::size_t bytes) {
  for (std::size_t i = Pages.PoolRuns; i-- > 0;) {
    if (Pages.Pool[i].Bytes != bytes) continue;
    void* const run = Pages.Pool[i].Start;
    Pages.Pool[i] = Pages.Pool[--Pages.PoolRuns];
    Pages.PoolBytes -= bytes;
    Pages.InUse += bytes;
    return run;
  }
  // Mapped one alignment larger, then cut to a run that starts on a huge-page boundary:
  // only whole aligned huge pages can back it.
  const std::size_t span = bytes + kJwwPageRunAlign;
  void* const mapped =
      mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t run = (start + kJwwPageRunAlign - 1) & ~std::uintptr_t{kJwwPageRunAlign - 1};
  if (run != start) munmap(mapped, run - start);
  // The tail from the page after the run on; the run's own last page stays whole.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t after = (run + bytes + page - 1) / page * page;
  if (after < start + span) munmap(reinterpret_cast<void*>(after), start + span - after);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(run), bytes, MADV_HUGEPAGE);  // a hint; refused is fine
#endif
  Pages.InUse += bytes;
  return reinterpret_cast<void*>(run);
}

void GiveBackJwwPages(void* pages, std::size_t bytes, bool whole) noexcept {
  Pages.InUse -= bytes;
  if (whole && Pages.PoolRuns < kPoolRuns && Pages.PoolBytes + bytes <= kPoolBytesMax) {
    Pages.Pool[Pages.PoolRuns++] = {pages, bytes};
    Pages.PoolBytes += bytes;
    return;
  }
  munmap(pages, bytes);
}

void ReleaseJwwPagePool() noexcept {
  for (std::size_t i = 0; i < Pages.PoolRuns; ++i) munmap(Pages.Pool[i].Start, Pages.Pool[i].Bytes);
  Pages.PoolRuns = 0;
  Pages.PoolBytes = 0;
}

std::size_t JwwPooledPageBytes() noexcept {
  return Pages.PoolBytes;
}

std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t kept = (keep + page - 1) / page * page;
  if (kept >= bytes || munmap(static_cast<char*>(pages) + kept, bytes - kept) != 0) return bytes;
  Pages.InUse -= bytes - kept;
  return kept;
}

std::size_t JwwPageBytes() noexcept {
  return Pages.InUse;
}

}  // namespace JwwGaibu
