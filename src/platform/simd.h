#pragma once

// FW_SSE2 is defined where the SSE2 scans are built. A build with FW_NO_SIMD defined takes the
// plain loops instead, so that they are built and tested too: on x86-64 SSE2 is always there.
#if defined(__SSE2__) && !defined(FW_NO_SIMD)
#define FW_SSE2 1
#include <emmintrin.h>
#endif
