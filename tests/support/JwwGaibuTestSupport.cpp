/*
 * Checks the module's lists for consistency and reports the memory they hold. CheckEntOrder sets
 * EntOrder against the element counts and returns the first mismatch as text. JwwListRuns gathers
 * the runs of EntOrder and of the lists that JWW_ELEMENT_LISTS names, and JwwPageBytes sums them.
 * A caller can keep those runs, change the lists, and then ask JwwRunMapped whether the pages are
 * still there.
 */
#include "JwwGaibuTestSupport.h"

#include <array>
#include <cstdint>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwListStore.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace JwwGaibu {

std::string CheckEntOrder() {
  const std::array<std::int32_t, kJwwEntKindCount + 1> counts = EntCounts();
  std::int64_t sum = 0;
  for (std::int32_t c : counts) sum += c;
  if (EntOrder.Count() != sum) {
    return "EntOrder holds " + std::to_string(EntOrder.Count()) + " entries for " +
           std::to_string(sum) + " elements";
  }
  // The next Index due for each kind: entries of kinds 1, 2, 1 must carry 0, 0, 1.
  std::array<std::int32_t, kJwwEntKindCount + 1> next{};
  for (std::int32_t i = 0; i < EntOrder.Count(); ++i) {
    const TJwwEntRef r = EntOrder[i];
    // Checked first, because Kind subscripts the array below.
    if (r.Kind < 1 || r.Kind > kJwwEntKindCount)
      return "entry " + std::to_string(i) + " has kind " + std::to_string(r.Kind);
    std::int32_t& expected = next[static_cast<std::size_t>(r.Kind)];
    if (r.Index != expected) {
      return "entry " + std::to_string(i) + " of kind " + std::to_string(r.Kind) + " has index " +
             std::to_string(r.Index) + ", not " + std::to_string(expected);
    }
    ++expected;
  }
  return {};
}

namespace {

template <class T>
void AddRuns(const TJwwList<T>& list, std::vector<TJwwHeldRun>& out) {
  // A null result adds nothing.
  if (const auto* runs = TJwwListStore<T>::Runs(list)) {
    for (const auto& run : *runs) out.push_back({run.Start, run.Bytes});
  }
}

}  // namespace

std::vector<TJwwHeldRun> JwwListRuns() {
  std::vector<TJwwHeldRun> runs;
  AddRuns(EntOrder, runs);
#define JWW_ADD_RUNS(kind, code, record, list, name) AddRuns(list, runs);
  JWW_ELEMENT_LISTS(JWW_ADD_RUNS)
#undef JWW_ADD_RUNS
  return runs;
}

std::size_t JwwPageBytes() {
  std::size_t bytes = 0;
  for (const TJwwHeldRun& run : JwwListRuns()) bytes += run.Bytes;
  return bytes;
}

bool JwwRunMapped(const TJwwHeldRun& run) {
#if defined(__unix__) || defined(__APPLE__)
  // mincore fails with ENOMEM on a range that holds an unmapped page: each page alone.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(run.Start);
  // mincore wants a page-aligned address, so Start must be one. With 4096-byte pages, 10000 bytes
  // are probed at offsets 0, 4096 and 8192.
  for (std::uintptr_t at = start; at < start + run.Bytes; at += page) {
#ifdef __APPLE__
    char resident = 0;
#else
    unsigned char resident = 0;
#endif
    // errno is read only after a failure. A failure other than ENOMEM counts as mapped.
    if (mincore(reinterpret_cast<void*>(at), 1, &resident) == 0 || errno != ENOMEM) return true;
  }
#else
  (void)run;
#endif
  return false;
}

}  // namespace JwwGaibu
