#pragma once

// Included last in core .cpp files. It forbids, from here on, what must not be used:
// - sprintf, strcpy, gets: unbounded writes (use qtext::Format, std::string);
// - rand, srand: the C library's sequence differs between machines (use qrand::Next);
// - system, popen: programs are started only through the platform's opener, with an argument
//   list, never through a shell command line;
// - strtod, strtof, atof (outside platform/): they read numbers with the process locale, and the
//   program runs with the user's, where "1.5" may read as 1 (use qtext::Atof);
// - __builtin_prefetch: a call of a function that only prefetches may be dropped whole (use
//   qmem::Prefetch).
// The standard headers that declare or use them, the header that wraps the builtin and the
// vector intrinsics (whose prefetch macro names it) are included first, so that a later include
// of one of them (already guarded) cannot trip over the poisoned names. .clang-format keeps this
// include after all others.
#include "platform/Prefetch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#pragma GCC poison sprintf strcpy gets rand srand system popen __builtin_prefetch
#ifndef QOREMU_PLATFORM_SOURCE
#pragma GCC poison strtod strtof atof
#endif
