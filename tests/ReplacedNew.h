// The heap this test program uses, counted, and one chosen allocation made to fail:
// the program's replacement of operator new. Included by one file of a program.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::size_t gHeapCalls = 0;
std::size_t gHeapBytes = 0;
std::size_t gFailCall = 0;  // 0: never fail; else the call number that fails
bool gFillNew = false;      // every allocation comes full of 0xA5 bytes
std::size_t gDeleteCalls = 0;
}  // namespace

// GCC pairs the inlined replacement new with free() below and calls it a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  ++gHeapCalls;
  gHeapBytes += n;
  if (gHeapCalls == gFailCall) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) {
    if (gFillNew) std::memset(p, 0xA5, n);
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p != nullptr) ++gDeleteCalls;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
