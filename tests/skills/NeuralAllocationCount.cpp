/*
 * Counts calls of the global operator new in one atomic counter, so a test can read it before and
 * after a stretch of code and compare.
 */
#include "NeuralAllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

long neural_test::allocationCount() { return allocations.load(); }

// Counting replacements of the global allocation functions for this program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A request for 0 bytes asks malloc for 1, so null means failure here.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
