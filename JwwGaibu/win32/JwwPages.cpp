// Runs of list blocks on Windows: from the heap, which keeps zeroed pages ready itself.
#include <cstddef>
#include <new>

#include "JwwGaibu/internal/JwwPages.h"

namespace JwwGaibu {

void* TakeJwwPages(std::size_t bytes) {
  return ::operator new(bytes);
}

void GiveBackJwwPages(void* pages, std::size_t) noexcept {
  ::operator delete(pages);
}

// A block of the heap is given back whole or not at all.
std::size_t ShrinkJwwPages(void*, std::size_t bytes, std::size_t) noexcept {
  return bytes;
}

}  // namespace JwwGaibu
