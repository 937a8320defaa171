// Runs of list blocks on a POSIX system: anonymous memory mapped when a list takes a
// run, zero already, and unmapped when the list gives it back. On Linux the runs of
// the first 256 MiB a process holds are marked for transparent huge pages, so a list
// of a million elements is faulted in a few dozen pages, not in eighteen thousand. The
// lists own their runs; the one state here is the count of the bytes they hold.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "JwwGaibu/internal/JwwPages.h"

namespace JwwGaibu {

namespace {

// The hint pays while the system has huge pages free: with transparent huge pages on
// `madvise`, a fault in a hinted run takes a free huge page, or compacts memory for
// one. Whole loads against the same without the hint (docs/performance.md): 0.6 to 0.9
// of the time at 10 and 100 MB; at 1 GB hinted whole, 1.0 to 1.4 in the median and
// from 0.6 to 2 from run to run. Past 256 MiB held the runs take small pages, and a
// 1 GB load takes the time it takes without the hint, or a little less.
constexpr std::size_t kHugeHintBytes = std::size_t{256} << 20;
std::size_t Held = 0;  // bytes of the runs taken and not given back

std::uintptr_t SmallPage() noexcept {
  return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Mapped one alignment larger, then cut to a run that starts on a huge-page boundary:
// only whole aligned huge pages can back it.
void* TakeJwwPages(std::size_t bytes) {
  const std::size_t span = bytes + kJwwPageRunAlign;
  void* const mapped =
      mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t run = (start + kJwwPageRunAlign - 1) & ~std::uintptr_t{kJwwPageRunAlign - 1};
  if (run != start) munmap(mapped, run - start);
  // The tail from the page after the run on; the run's own last page stays whole.
  const std::uintptr_t page = SmallPage();
  const std::uintptr_t after = (run + bytes + page - 1) / page * page;
  if (after < start + span) munmap(reinterpret_cast<void*>(after), start + span - after);
#ifdef MADV_HUGEPAGE
  if (Held + bytes <= kHugeHintBytes) {
    madvise(reinterpret_cast<void*>(run), bytes, MADV_HUGEPAGE);  // a hint; refused is fine
  }
#endif
  Held += bytes;
  return reinterpret_cast<void*>(run);
}

void GiveBackJwwPages(void* pages, std::size_t bytes) noexcept {
  Held -= bytes;
  munmap(pages, bytes);
}

std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept {
  const std::uintptr_t page = SmallPage();
  const std::size_t kept = (keep + page - 1) / page * page;
  if (kept >= bytes || munmap(static_cast<char*>(pages) + kept, bytes - kept) != 0) return bytes;
  Held -= bytes - kept;
  return kept;
}

}  // namespace JwwGaibu
