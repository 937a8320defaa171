// The operator delete of a program whose replaced operator new takes its memory from
// malloc. Included by exactly one source file of that program, before its operator new.
#pragma once

#include <cstddef>
#include <cstdlib>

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
