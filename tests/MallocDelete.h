// The operator delete of a program whose replaced operator new takes its memory from
// malloc, and the no-throw new that must then come from the same place (the library's
// temporary buffers take it and give it back through this delete). Included by exactly
// one source file of that program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// GCC pairs the inlined replacement new with free() below and calls it a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (...) {
    return nullptr;
  }
}
