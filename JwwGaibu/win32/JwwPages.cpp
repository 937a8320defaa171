// Runs of list blocks on Windows: from the heap, which keeps what it is given back for
// the next lists itself. No state of its own.
#include <cstddef>
#include <new>

#include "JwwGaibu/internal/JwwPages.h"

namespace JwwGaibu {

void* TakeJwwPages(std::size_t bytes) {
  return ::operator new(bytes);
}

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

// The runs are the heap's blocks, counted with the rest of the heap.
std::size_t JwwPageBytes() noexcept {
  return 0;
}

}  // namespace JwwGaibu
