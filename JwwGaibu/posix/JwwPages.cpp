// Runs of list blocks on a POSIX system: mapped anonymous memory, zero already, and on
// Linux marked for transparent huge pages, so a list of a million elements is faulted
// in a few dozen pages, not in eighteen thousand. Runs that emptied lists give back
// whole are kept, up to a bound, for the next lists.
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "JwwGaibu/internal/JwwPages.h"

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

// Mapped one alignment larger, then cut to a run that starts on a huge-page boundary:
// only whole aligned huge pages can back it. Null when the system refuses.
void* MapRun(std::size_t bytes) noexcept {
  const std::size_t span = bytes + kJwwPageRunAlign;
  void* const mapped =
      mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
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
  return reinterpret_cast<void*>(run);
}

// The system zeroes fresh pages when they are first written, as fast as it can copy:
// for a large drawing that costs as much as reading its numbers. A list that keeps
// growing gets its next run from a thread of its own, which maps it and writes a zero
// into each of its pages while the reader fills the run before it. A list has run
// ahead only from its kQuietRuns-th run on, so small drawings start no thread and keep
// no run they do not fill; one run is made ahead for each size of run the lists take.
constexpr std::size_t kQuietRuns = 8;
constexpr std::size_t kAheadSizes = 8;

struct TAheadSize {
  std::size_t Bytes = 0;  // 0: not used yet
  std::size_t Taken = 0;  // runs of this size the lists have taken
  void* Ready = nullptr;  // made ahead, waiting for the next take
  bool Wanted = false;    // the thread is to make the next one
};

struct TAhead {
  std::mutex Lock;
  std::condition_variable Wake;
  std::array<TAheadSize, kAheadSizes> Sizes{};
  bool Started = false;
  bool Failed = false;  // the system refused the thread: every run is made on take
};

// Made once and never destroyed: the thread may still wait on it while the process
// exits.
TAhead& Ahead() {
  static TAhead* const ahead = new TAhead;
  return *ahead;
}

void MakeRunsAhead() {
  TAhead& a = Ahead();
  std::unique_lock<std::mutex> lock(a.Lock);
  for (;;) {
    TAheadSize* next = nullptr;
    a.Wake.wait(lock, [&] {
      for (TAheadSize& s : a.Sizes) {
        if (s.Wanted && s.Ready == nullptr) {
          next = &s;
          return true;
        }
      }
      return false;
    });
    next->Wanted = false;
    const std::size_t bytes = next->Bytes;
    lock.unlock();
    void* const run = MapRun(bytes);
    if (run != nullptr) {
      const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
      volatile char* const p = static_cast<char*>(run);
      for (std::size_t at = 0; at < bytes; at += page) p[at] = 0;
    }
    lock.lock();
    next->Ready = run;
  }
}

// A child of fork has no thread making runs, and must not find the lock held by it: the
// lock is taken across the fork, and the child starts a thread of its own if it needs
// one.
void ForkWithoutTheThread() noexcept {
  static const bool once = [] {
    pthread_atfork([] { Ahead().Lock.lock(); }, [] { Ahead().Lock.unlock(); },
                   [] {
                     TAhead& a = Ahead();
                     a.Started = false;
                     a.Lock.unlock();
                   });
    return true;
  }();
  (void)once;
}

// The run made ahead for a take of `bytes`, or null; asks for the next one.
void* TakeRunAhead(std::size_t bytes) noexcept {
  TAhead& a = Ahead();
  const std::lock_guard<std::mutex> lock(a.Lock);
  if (a.Failed) return nullptr;
  TAheadSize* size = nullptr;
  for (TAheadSize& s : a.Sizes) {
    if (s.Bytes == bytes || s.Bytes == 0) {
      size = &s;
      break;
    }
  }
  if (size == nullptr) return nullptr;
  size->Bytes = bytes;
  void* const run = size->Ready;
  size->Ready = nullptr;
  if (++size->Taken < kQuietRuns) return run;
  if (!a.Started) {
    try {
      std::thread(MakeRunsAhead).detach();
      a.Started = true;
      ForkWithoutTheThread();
    } catch (const std::exception&) {  // no thread: runs are made on take, as before
      a.Failed = true;
      return run;
    }
  }
  size->Wanted = true;
  a.Wake.notify_one();
  return run;
}

// Gives the runs made ahead back to the system and asks for no more: the next drawing's
// lists start quiet again, as a small drawing's lists never get runs ahead. (A run the
// thread is making meanwhile waits for the next take of its size.)
void ReleaseRunsAhead() noexcept {
  TAhead& a = Ahead();
  const std::lock_guard<std::mutex> lock(a.Lock);
  for (TAheadSize& s : a.Sizes) {
    if (s.Ready != nullptr) munmap(s.Ready, s.Bytes);
    s.Ready = nullptr;
    s.Wanted = false;
    s.Taken = 0;
  }
}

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
  void* run = TakeRunAhead(bytes);
  if (run == nullptr) run = MapRun(bytes);
  if (run == nullptr) throw std::bad_alloc();
  Pages.InUse += bytes;
  return run;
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
  ReleaseRunsAhead();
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
