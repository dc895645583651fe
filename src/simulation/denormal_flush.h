// Flush-to-zero and denormals-are-zero for the calling thread; set on the simulation and synthesiser threads,
// whose filters decay towards zero and would otherwise slow down on denormal values.
#pragma once

#include <immintrin.h>

inline void EnableDenormalFlush() {
    constexpr unsigned kFlushToZero = 0x8000;      // MXCSR bit 15
    constexpr unsigned kDenormalsAreZero = 0x0040; // MXCSR bit 6
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
}
