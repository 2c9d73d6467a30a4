/*
 * Replaces the global operator new and delete so that each allocation adds its requested bytes and
 * one count to running totals, which HeapCount returns and delete never lowers.
 */
#include "heap_counter.h"

#include <cstdlib>
#include <new>

namespace {
THeapCount g_Count{};
}

THeapCount HeapCount() { return g_Count; }

void *operator new(std::size_t size) {
  g_Count.Bytes += size;
  ++g_Count.Allocations;
  // A zero-byte request still takes one byte, so new returns a real pointer; Bytes still counts
  // zero for it.
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
