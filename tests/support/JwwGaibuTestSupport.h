// What the tests, the fuzz targets and the benchmarks check the module with, from the
// outside or through its internal headers: no part of the installed package.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace JwwGaibu {

// Empty when EntOrder counts exactly the stored elements and names those of each kind
// with Index 0, 1, 2, ... in reading order; otherwise what is wrong.
std::string CheckEntOrder();

// A run of pages a list holds: on POSIX systems mapped from the system, on Windows a
// block of the heap.
struct TJwwHeldRun {
  const void* Start;
  std::size_t Bytes;
};
// The runs that EntOrder and the element lists hold now.
std::vector<TJwwHeldRun> JwwListRuns();
// Their bytes, summed.
std::size_t JwwPageBytes();
// Whether any page of a run is still mapped: false once it went back to the system
// (POSIX systems only; elsewhere always false).
bool JwwRunMapped(const TJwwHeldRun& run);

}  // namespace JwwGaibu
