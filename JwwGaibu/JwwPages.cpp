// Runs of list blocks straight from the system. On a POSIX system they are mapped
// anonymous memory, zero already, and on Linux marked for transparent huge pages: a list
// of a million elements is then faulted in a few dozen pages, not in eighteen thousand.
// Runs that emptied lists give back whole are kept, up to a bound, for the next lists.
// Elsewhere they come from the heap, which keeps what it is given back itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "JwwGaibu/JwwPages.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define JWW_MAPPED_PAGES 1
#endif

namespace JwwGaibu {

namespace {
std::size_t gPageBytes = 0;
}  // namespace

#ifdef JWW_MAPPED_PAGES

namespace {

// Runs that emptied lists gave back whole, kept for the next lists to fill: a drawing
// read again into the same process then writes to pages it has already, where a new
// mapping would have the system zero and fault them once more. Lists write every entry
// whole when they append it, so what a kept run still holds is never read.
struct TPooledRun {
  void* Start;
  std::size_t Bytes;
};
constexpr std::size_t kPoolRuns = 32;
constexpr std::size_t kPoolBytesMax = std::size_t{64} << 20;
std::array<TPooledRun, kPoolRuns> gPool{};
std::size_t gPoolRuns = 0;
std::size_t gPoolBytes = 0;

}  // namespace

void* TakeJwwPages(std::size_t bytes) {
  for (std::size_t i = gPoolRuns; i-- > 0;) {
    if (gPool[i].Bytes != bytes) continue;
    void* const run = gPool[i].Start;
    gPool[i] = gPool[--gPoolRuns];
    gPoolBytes -= bytes;
    gPageBytes += bytes;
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
  gPageBytes += bytes;
  return reinterpret_cast<void*>(run);
}

void GiveBackJwwPages(void* pages, std::size_t bytes, bool whole) noexcept {
  gPageBytes -= bytes;
  if (whole && gPoolRuns < kPoolRuns && gPoolBytes + bytes <= kPoolBytesMax) {
    gPool[gPoolRuns++] = {pages, bytes};
    gPoolBytes += bytes;
    return;
  }
  munmap(pages, bytes);
}

void ReleaseJwwPagePool() noexcept {
  for (std::size_t i = 0; i < gPoolRuns; ++i) munmap(gPool[i].Start, gPool[i].Bytes);
  gPoolRuns = 0;
  gPoolBytes = 0;
}

std::size_t JwwPooledPageBytes() noexcept {
  return gPoolBytes;
}

std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t kept = (keep + page - 1) / page * page;
  if (kept >= bytes || munmap(static_cast<char*>(pages) + kept, bytes - kept) != 0) return bytes;
  gPageBytes -= bytes - kept;
  return kept;
}

#else

void* TakeJwwPages(std::size_t bytes) {
  return ::operator new(bytes);
}

// The heap keeps what it is given back for the next lists itself.
void GiveBackJwwPages(void* pages, std::size_t, bool) noexcept {
  ::operator delete(pages);
}

void ReleaseJwwPagePool() noexcept {}

std::size_t JwwPooledPageBytes() noexcept {
  return 0;
}

// A block of the heap is given back whole or not at all.
std::size_t ShrinkJwwPages(void*, std::size_t bytes, std::size_t) noexcept {
  return bytes;
}

#endif

std::size_t JwwPageBytes() noexcept {
  return gPageBytes;
}

}  // namespace JwwGaibu
