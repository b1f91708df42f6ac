#ifndef BENCH_SUPPORT_ALLOCATIONCOUNTER_H
#define BENCH_SUPPORT_ALLOCATIONCOUNTER_H

#include <atomic>

// Heap allocations made by the whole benchmark program so far. The counting
// replacements of the global allocation functions live in AllocationCounter.cpp,
// which every benchmark program links.
extern std::atomic<long> allocations;

#endif
