// Build switches shared by MyFunc and the exchange-file module: where SSE2 is used, and
// the hints on inlining and placement that hot paths take where the compiler has them.
#pragma once

// The SSE2 paths of number text and the line split, where the compiler offers SSE2
// (every x86-64 build, and x86 with -msse2 or /arch:SSE2). VT_PORTABLE builds the
// portable paths instead, as a compiler without SSE2 would, so that they are tested too.
#if !defined(VT_PORTABLE) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define MYFUNC_SSE2 1
#endif

// A hot function's first instruction at the start of a 64-byte block, a rare path kept
// out of its caller, a helper always inlined, and a function with all its callees
// inlined into it.
#if defined(__GNUC__)
#define VT_ALIGN_HOT __attribute__((aligned(64)))
#define VT_NOINLINE __attribute__((noinline))
#define VT_ALWAYS_INLINE inline __attribute__((always_inline))
#define VT_FLATTEN [[gnu::flatten]]
#elif defined(_MSC_VER)
#define VT_ALIGN_HOT
#define VT_NOINLINE __declspec(noinline)
#define VT_ALWAYS_INLINE __forceinline
#define VT_FLATTEN
#else
#define VT_ALIGN_HOT
#define VT_NOINLINE
#define VT_ALWAYS_INLINE inline
#define VT_FLATTEN
#endif
